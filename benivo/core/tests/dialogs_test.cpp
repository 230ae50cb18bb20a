// The dialog template's life cycle with a scripted page, the controllers' inputs and outputs,
// the factory's keys and the named dialogs, on the fake host dialog.
#include <gtest/gtest.h>

#include <functional>

#include "com/error.h"
#include "com/late.h"
#include "core/CoreParts.h"
#include "core/DialogControllers.h"
#include "core/DialogTemplate.h"
#include "core/Dialogs.h"
#include "core_fakes.h"

namespace benivo::testcore {
namespace {

// A controller of the test's own: it writes one input, names its page and records its events.
class TestController : public com::Object, public DialogTemplateEvents {
 public:
  // The template is given this controller as a plain pointer for its events, and is itself a
  // counted object that others can hold, as the fake dialog's handler does in the child page test.
  TestController() : tmpl(com::MakeObject<DialogTemplate>(this)) {}
  // Other holders may keep the template alive after the controller is gone, so the event pointer
  // is cleared here. Without this a later close would call into a destroyed object.
  ~TestController() override { tmpl->SetEvents(nullptr); }
  com::ComPtr<DialogTemplate> tmpl;
  Variant input{"hello"};
  // Passed to the template with the input. Together with an Empty `input` it makes Invoke fail
  // before any page is loaded.
  bool required = false;
  std::vector<std::string> events;
  // The answer given when a child completes; false refuses, and the host's Back then reports the
  // step as handled.
  bool allowClose = true;
  Variant lastChild, lastCookie;

  void OnHandleInputValues() override {
    events.push_back("inputs");
    // `name` is the wording used in the error message, while `dlgName` is the clipboard key the
    // page reads. They differ in case here, "Greeting" and "greeting", so a test can tell which
    // one was used.
    Variant name("Greeting"), dlgName("greeting"), isRequired(required);
    tmpl->SetInputValue(input, name, dlgName, isRequired);
    tmpl->SetContentFile("dialog-test.htm");
  }
  // Records the value as display text, so Variant(true) becomes "return:True" in the event list.
  void OnHandleReturnValue(Variant& value) override { events.push_back("return:" + value.ToDisplayString()); }
  void OnDialogChildComplete(Variant& child, const Variant& cookie, Variant& allow) override {
    events.push_back("child:" + cookie.ToDisplayString());
    lastChild = child;
    // `allow` is an output: the template reads the parent's decision back from it after this call.
    allow = Variant(allowClose);
  }
  // Invoke wants its controller as a Variant holding an object, so this wraps the counted pointer
  // for it.
  Variant Self() { return Variant(com::ComPtr<com::IDispatch>(this)); }
  const com::DispatchTable& Table() const override {
    // No members are registered, since the tests reach this controller through its C++ interface
    // and its identity as an object.
    static const auto t = com::DispatchTable::Build<TestController>("TestController").Done();
    return t;
  }
};

class DialogTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so tests start from a fresh host. Within one
  // test the loads, errors and clipboard pile up, which is why the loops below clear them.
  FakeHost host;
  // The page: answers `value`, writes `outputs`, then closes as its OK button would.
  void PageAnswers(Variant value, std::map<std::string, Variant> outputs = {}) {
    // The script runs later, when a page is loaded, so `value` and `outputs` are captured by copy.
    // Setting it replaces the script of an earlier PageAnswers, and it stays in force for later
    // loads until it is replaced again.
    host.context->page = [this, value, outputs](const LoadCall& call) {
      if (call.member != "LoadDialog") return;
      // The snapshot is taken before the outputs are written, so `pageSaw` holds what the
      // controller handed in and nothing the page added.
      pageSaw = host.dialog().clipboard->values;
      for (const auto& [k, v] : outputs) host.dialog().clipboard->values[k] = v;
      // The outputs and the return value must be in place before Close, because closing is what
      // leads to the controller's return handler, which reads them.
      host.dialog().returnValue = value;
      host.dialog().Close(Variant());
    };
  }
  // Lookup ignores case, so finding a key does not prove its spelling. Indexing with [] also
  // inserts an Empty value for an absent key, so a test for presence has to use count or find. The
  // whole map is replaced at each scripted load.
  std::map<std::string, Variant, com::NoCaseLess> pageSaw;
};

TEST_F(DialogTest, ATopLevelDialogRunsItsPageAndAnswersItsReturnValue) {
  auto controller = com::MakeObject<TestController>();
  PageAnswers(Variant(true), {{"out", Variant("x")}});
  // A missing height and width select the template's default size, checked below as 550 wide and
  // 468 high.
  Variant self = controller->Self(), recursive(false), none = com::Missing(), h = com::Missing(), w = com::Missing();
  // With `recursive` false the scripted page runs and closes inside this call, so the result, the
  // events and the load can be checked as soon as it returns.
  Variant result = controller->tmpl->Invoke(self, recursive, none, h, w);
  EXPECT_TRUE(result.ToBool());
  ASSERT_EQ(host.context->loads.size(), 1u);
  const LoadCall& load = host.context->loads[0];
  EXPECT_EQ(load.file, "dialog-test.htm");
  EXPECT_EQ(load.title, "");
  EXPECT_EQ(load.width, 550);
  EXPECT_EQ(load.height, 468);
  EXPECT_EQ(pageSaw["greeting"].ToDisplayString(), "hello");
  // The order matters: inputs are gathered before the page loads and the return value is handled
  // after it closes.
  EXPECT_EQ((std::vector<std::string>{"inputs", "return:True"}), controller->events);
  EXPECT_FALSE(controller->tmpl->IsChild());
  // The clipboard is emptied once the value is read.
  EXPECT_TRUE(host.dialog().clipboard->values.empty());
  // The dialog closed: a second close of the same dialog is refused.
  std::string url;
  bool handled = true;
  try {
    controller->tmpl->OnDialogClose(url, handled);
    FAIL() << "a second close went through";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 51);
    EXPECT_EQ(e.description(), "Dialog has already been closed");
  }
}

// Shows that validation comes before loading, and in what state the failure leaves the template.
TEST_F(DialogTest, ARequiredInputThatIsEmptyStopsTheDialogBeforeItOpens) {
  auto controller = com::MakeObject<TestController>();
  // A default Variant is Empty, which counts as not specified; the fixture's usual "hello" would
  // pass.
  controller->input = Variant();
  controller->required = true;
  Variant self = controller->Self(), recursive(false), none = com::Missing(), h(300), w(200);
  EXPECT_THROW(controller->tmpl->Invoke(self, recursive, none, h, w), com::ComError);
  // No load was recorded, so the check ran before the host was asked for a page.
  EXPECT_TRUE(host.context->loads.empty());
  // The failure is reported to the shell as well as thrown. The ASSERT stops the test before it
  // indexes an empty list.
  ASSERT_FALSE(host.shell().errors.empty());
  EXPECT_EQ(host.shell().errors[0].message, "The Greeting parameter must be specified before creating the dialog");
  EXPECT_EQ(host.shell().errors[0].code, 1717);
  // The template still holds its controller, as an Invoke that failed leaves it; its close
  // lets go.
  EXPECT_TRUE(controller->tmpl->IsOpen());
  std::string url;
  bool handled = true;
  // This is the template's first close, so it goes through even though no page was ever loaded.
  // The refusal with error 51 applies to a close after the template has already let go.
  controller->tmpl->OnDialogClose(url, handled);
  EXPECT_FALSE(controller->tmpl->IsOpen());
}

TEST_F(DialogTest, OutputsTheyNeverWroteGiveTheDefault) {
  // GetOutputValue needs neither a controller nor an open page: it reads the host dialog's
  // clipboard, which is filled by hand below.
  DialogTemplate tmpl;
  host.dialog().clipboard->values["given"] = Variant("yes");
  Variant given("given"), never("never"), none = com::Missing(), seven(7);
  EXPECT_EQ(tmpl.GetOutputValue(given, none).ToDisplayString(), "yes");
  // With no default given, an output that was never written reads as empty text; with the default
  // 7 in the next line it comes back as 7.
  EXPECT_EQ(tmpl.GetOutputValue(never, none).ToDisplayString(), "");
  EXPECT_EQ(tmpl.GetOutputValue(never, seven).ToInt32(), 7);
}

TEST_F(DialogTest, AChildPageCompletesWhenTheDialogGoesBackToItsRestorePoint) {
  // Both answers of the parent are run, because the handler and the page go back to the parent in
  // either case and only the result of Back differs.
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow);
    auto parent = com::MakeObject<TestController>();
    auto child = com::MakeObject<TestController>();
    parent->allowClose = allow;
    // A parent page has to be showing first: it is the page the child's restore point leads back
    // to.
    host.dialog().Show("dialog-parent.htm");
    // The parent's template is installed as handler by hand, since the parent is never invoked
    // here. That is also why its event list holds no "inputs" entry later.
    host.dialog().handler = com::ComPtr<com::IDispatch>(parent->tmpl);
    // `recursive` true opens the page inside the dialog that is already showing, and the cookie is
    // the text the parent gets back to tell which child has finished.
    Variant self = child->Self(), recursive(true), cookie("subdialog"), h = com::Missing(), w = com::Missing();
    // For a child page, true means only that the page was opened. The child is still showing at
    // this point and completes later through Back.
    Variant result = child->tmpl->Invoke(self, recursive, cookie, h, w);
    EXPECT_TRUE(result.ToBool());
    EXPECT_TRUE(child->tmpl->IsChild());
    EXPECT_EQ(host.dialog().pages.back(), "dialog-test.htm");
    // While the child is showing, its own template receives the host's events in place of the
    // parent's.
    EXPECT_EQ(host.dialog().handler.get(), static_cast<com::IDispatch*>(child->tmpl.get()));
    // Going back between pages of the child is the host's own business.
    EXPECT_FALSE(host.dialog().Back("dialog-test-step1.htm"));
    EXPECT_TRUE(parent->events.empty());
    // Back onto the parent's page (written with a backslash) completes the child.
    const bool handled = host.dialog().Back("dialog-parent.htm");
    // Back returns true when the template dealt with the step itself. With `allow` true this
    // expects false and the host carries on; with `allow` false it expects true.
    EXPECT_EQ(handled, !allow) << "a parent that refuses keeps the dialog open";
    EXPECT_EQ(parent->events, std::vector<std::string>{"child:subdialog"});
    // The parent is handed the child's controller, not its template, so it can read the child's
    // outputs from it.
    EXPECT_EQ(parent->lastChild.RawDispatch(), static_cast<com::IDispatch*>(child.get()));
    EXPECT_EQ(host.dialog().handler.get(), static_cast<com::IDispatch*>(parent->tmpl.get()));
    EXPECT_EQ(host.dialog().pages.back(), "dialog-parent.htm");
  }
}

// The backup flag is an output that counts only after a true return value, and then the page must
// have written it as something that converts to a Boolean.
TEST_F(DialogTest, TheCompactDialogReadsTheBackupChoiceOnlyWhenTheUserGoesAhead) {
  struct Case {
    const char* name;
    Variant returned;
    std::map<std::string, Variant> outputs;
    // What GetBackupDatabase must give afterwards. In "cancel" the page writes true but returns
    // false, so the expected flag is still false.
    bool backup;
    // True when Create must throw. With nothing written, the missing output has no Boolean value
    // and the conversion fails.
    bool fails;
  } cases[] = {
      {"cancel", Variant(false), {{"backupdatabase", Variant(true)}}, false, false},
      {"ahead with backup", Variant(true), {{"backupdatabase", Variant(true)}}, true, false},
      {"ahead without backup", Variant(true), {{"backupdatabase", Variant(false)}}, false, false},
      {"ahead, page wrote nothing", Variant(true), {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.context->loads.clear();
    // A new controller for each case, so a flag set to true by one case cannot carry over into the
    // next.
    auto dialog = com::MakeObject<CompactDatabaseDialog>();
    dialog->SetBackupPath("/data/Club.bbf");
    PageAnswers(c.returned, c.outputs);
    if (c.fails) {
      // The type mismatch of the return handler reaches the host's close, not the caller.
      EXPECT_THROW(dialog->Create(), com::ComError);
    } else {
      EXPECT_EQ(dialog->Create().ToBool(), c.returned.ToBool());
    }
    // Checked for the failing case too: an output that cannot be converted leaves the flag false.
    EXPECT_EQ(dialog->GetBackupDatabase(), c.backup);
    ASSERT_EQ(host.context->loads.size(), 1u);
    EXPECT_EQ(host.context->loads[0].file, "dialog-compact-database.htm");
    EXPECT_EQ(pageSaw["backuppath"].ToDisplayString(), "/data/Club.bbf");
    // Title and heading never set reach the page as Empty.
    EXPECT_TRUE(pageSaw.count("title") && pageSaw["title"].IsEmpty());
    EXPECT_TRUE(pageSaw.count("heading") && pageSaw["heading"].IsEmpty());
  }
}

TEST_F(DialogTest, TheFactoryMakesControllersByTrimmedKeyWithoutRegardToCase) {
  auto dialogs = com::MakeObject<Dialogs>();
  Variant key(" ProgressBar ");
  Variant made = dialogs->NewDialog(key);
  // RawDispatch gives the bare interface pointer. It is cast to the common object base first, and
  // the dynamic_cast from there checks the concrete class.
  EXPECT_NE(dynamic_cast<ProgressBarDialog*>(static_cast<com::Object*>(made.RawDispatch())), nullptr);
  Variant folder("choosefolder");
  // Both results are kept alive together, so different addresses prove that each call made its own
  // controller.
  Variant a = dialogs->NewDialog(folder), b = dialogs->NewDialog(folder);
  EXPECT_NE(a.RawDispatch(), b.RawDispatch());
  // With this set, the error for a bad key is recorded in the shell and NewDialog comes back with
  // Empty, so the loop can check both.
  host.shell().pageHandlesStop = true;
  // "progress" shows that the start of a valid key is not enough, and the leading tab shows that
  // trimming takes off spaces but not tabs.
  for (const char* wrong : {"progress", "\tprogressbar"}) {
    SCOPED_TRACE(wrong);
    host.shell().errors.clear();
    Variant partial(wrong);
    EXPECT_TRUE(dialogs->NewDialog(partial).IsEmpty());
    ASSERT_FALSE(host.shell().errors.empty());
    EXPECT_EQ(host.shell().errors.back().message, "A valid dialog key must be provided.");
  }
  // A key of another library of the core whose controller is not installed fails as creating its
  // class would, and is no invalid key.
  RegisterDialogMaker("adduser", nullptr);  // as before the security library hands in its own
  host.shell().errors.clear();
  try {
    // The call goes through late binding, and the error that arrives carries the source
    // "Benivo.Dialogs". The key is padded and in mixed case to show it is normalised before the
    // maker is looked up.
    com::Call(Variant(com::ComPtr<com::IDispatch>(dialogs)), "NewDialog", std::string(" AddUser "));
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 429);
    EXPECT_EQ(e.source(), "Benivo.Dialogs");
    EXPECT_EQ(e.description(), "ActiveX component can't create object");
  }
  // An invalid key would have left a message in the shell, so an empty list shows the two failures
  // are kept apart.
  EXPECT_TRUE(host.shell().errors.empty());
  // The maker is registered after `dialogs` was created and is still found, so makers are looked
  // up when a dialog is asked for. The folder dialog merely stands in for a real product of this
  // key.
  RegisterDialogMaker("adduser", [] { return com::ComPtr<com::IDispatch>(com::MakeObject<ChooseFolderDialog>()); });
  Variant other("adduser");
  Variant first = dialogs->NewDialog(other), second = dialogs->NewDialog(other);
  EXPECT_TRUE(first.IsObject());
  EXPECT_NE(first.RawDispatch(), second.RawDispatch());
}

// Runs each controller through its key and late-bound members, checking the page, the size and the
// clipboard name of its description.
TEST_F(DialogTest, SmallControllersHandTheirPagesTheirInputs) {
  struct Case {
    const char* key;
    const char* page;
    std::int32_t width, height;
    // The exact spelling of the clipboard key; "changemypreferences" writes "Description" with a
    // capital where the others use lower case.
    const char* descriptionName;
  } cases[] = {
      {"choosefolder", "dialog-choose-folder.htm", 550, 468, "description"},
      {"changestoragefolder", "dialog-change-storage-folder.htm", 550, 468, "description"},
      {"progressbar", "dialog-progress-bar.htm", 435, 200, "description"},
      {"smartimportedittransaction", "dialog-edit-transaction.htm", 550, 468, "description"},
      {"changemypreferences", "dialog-change-my-preferences.htm", 550, 468, "Description"},
      {"socialmessage", "dialog-social-message.htm", 450, 350, "description"},
      {"socialsearch", "dialog-social-search.htm", 450, 350, "description"},
      {"requiredfields", "../provider/dialog-required-fields.htm", 550, 468, "description"},
  };
  auto dialogs = com::MakeObject<Dialogs>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    host.context->loads.clear();
    Variant key(c.key);
    Variant dialog = dialogs->NewDialog(key);
    com::Put(dialog, "Description", std::string("Pick one"));
    // A refusing page is enough here, since the inputs are handed over before the page answers.
    PageAnswers(Variant(false));
    com::Call(dialog, "Create");
    ASSERT_EQ(host.context->loads.size(), 1u);
    EXPECT_EQ(host.context->loads[0].file, c.page);
    EXPECT_EQ(host.context->loads[0].width, c.width);
    EXPECT_EQ(host.context->loads[0].height, c.height);
    ASSERT_TRUE(pageSaw.count(c.descriptionName));
    // The map finds "Description" and "description" alike, so the stored key itself is compared to
    // catch a change of case.
    EXPECT_EQ(pageSaw.find(c.descriptionName)->first, c.descriptionName);
    EXPECT_EQ(pageSaw[c.descriptionName].ToDisplayString(), "Pick one");
  }
}

// A refused page leaves a controller's properties as they were, and an accepted one overwrites
// only the properties that are outputs.
TEST_F(DialogTest, ControllerOutputsFollowTheReturnValue) {
  auto folder = com::MakeObject<ChooseFolderDialog>();
  folder->SetPath("/home/ada");
  // The page writes "/tmp" but returns false, so the path stays "/home/ada".
  PageAnswers(Variant(false), {{"path", Variant("/tmp")}});
  folder->Create();
  EXPECT_EQ(pageSaw["path"].ToDisplayString(), "/home/ada");
  EXPECT_EQ(folder->GetPath(), "/home/ada");
  PageAnswers(Variant(true), {{"path", Variant("/srv/files")}});
  folder->Create();
  EXPECT_EQ(folder->GetPath(), "/srv/files");
  // An output written as Empty is still taken when the page goes ahead: "/srv/files" is replaced
  // by empty text, not kept.
  PageAnswers(Variant(true), {{"path", Variant()}});
  folder->Create();
  EXPECT_EQ(folder->GetPath(), "");

  auto storage = com::MakeObject<ChangeFileStorageDialog>();
  storage->SetStorageFolder("/old");
  // The page writes both names, but only "path" is read back. "storagefolder" is an input alone
  // and keeps "/old".
  PageAnswers(Variant(true), {{"path", Variant("/new")}, {"storagefolder", Variant("/changed")}});
  storage->Create();
  EXPECT_EQ(storage->GetPath(), "/new");
  EXPECT_EQ(storage->GetStorageFolder(), "/old");

  auto message = com::MakeObject<SocialMessageDialog>();
  PageAnswers(Variant(true), {{"message", Variant("Thanks!")}});
  // Create takes the height before the width: 500 and 600 give a page 600 wide and 500 high.
  com::Call(message, "Create", std::int32_t{500}, std::int32_t{600});
  EXPECT_EQ(host.context->loads.back().width, 600);
  EXPECT_EQ(host.context->loads.back().height, 500);
  EXPECT_EQ(message->GetMessage(), "Thanks!");

  auto required = com::MakeObject<RequiredFieldsDialog>();
  // A number is put into a Boolean property to check the conversion: 1 reads back as true.
  com::Put(required, "InDialog", std::int32_t{1});
  EXPECT_TRUE(required->GetInDialog());

  // Load opens the page inside the open dialog under "subdialog" and answers at once.
  auto child = com::MakeObject<ChooseFolderDialog>();
  // Load opens a child page, so a dialog must already be showing a page to return to.
  host.dialog().Show("dialog-parent.htm");
  EXPECT_TRUE(com::Call(child, "Load").ToBool());
  // The restore point is stored under the cookie, and it is what later lets Back recognise the
  // parent's page.
  EXPECT_TRUE(host.dialog().restorePoints.count("subdialog"));
  EXPECT_EQ(host.dialog().pages.back(), "dialog-choose-folder.htm");
}

// The edit-transaction and social-search pages work on the caller's own object, and the search
// hands back the person's id only when the page goes ahead.
TEST_F(DialogTest, ObjectInputsReachThePageAsTheCallersOwnObject) {
  auto dialogs = com::MakeObject<Dialogs>();
  auto object = com::MakeObject<ChooseFolderDialog>();  // any object stands for the caller's
  const Variant given{com::ComPtr<com::IDispatch>(object)};
  struct Case {
    const char* key;
    const char* member;
    const char* dialogName;
  } cases[] = {
      {"smartimportedittransaction", "Transaction", "transaction"},
      {"socialsearch", "Content", "content"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Variant key(c.key);
    Variant dialog = dialogs->NewDialog(key);
    // PutRef assigns the object itself, as opposed to Put, which the plain values below use.
    com::PutRef(dialog, c.member, given);
    PageAnswers(Variant(true));
    com::Call(dialog, "Create");
    // Comparing addresses proves the page gets the very same object, so changes it makes are seen
    // by the caller.
    EXPECT_EQ(pageSaw[c.dialogName].RawDispatch(), static_cast<com::IDispatch*>(object.get()));
  }

  auto search = com::MakeObject<SocialSearchDialog>();
  com::Put(Variant(com::ComPtr<com::IDispatch>(search)), "SearchValue", std::string("Ada Lovelace"));
  com::Put(Variant(com::ComPtr<com::IDispatch>(search)), "SearchSite", std::string("social.example"));
  com::Put(Variant(com::ComPtr<com::IDispatch>(search)), "Icon", std::string("social.gif"));
  // The refusal runs first because both rounds share one controller: after an accepted round the
  // id would already be "ada-1815" and a refusal could not be seen to leave it empty.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    PageAnswers(Variant(ok), {{"socialid", Variant("ada-1815")}});
    search->Create();
    EXPECT_EQ(pageSaw["searchvalue"].ToDisplayString(), "Ada Lovelace");
    EXPECT_EQ(pageSaw["searchsite"].ToDisplayString(), "social.example");
    EXPECT_EQ(pageSaw["icon"].ToDisplayString(), "social.gif");
    EXPECT_EQ(search->GetSocialId(), ok ? "ada-1815" : "");
  }
}

TEST_F(DialogTest, TheCategoryDialogHandsItsInputsAndReadsOnlyTheName) {
  auto dialogs = com::MakeObject<Dialogs>();
  Variant key("EditCustomFieldCategory");
  // The core parts are installed before this key is asked for; the factory has to know a maker by
  // the time NewDialog runs.
  InstallCoreParts();
  Variant dialog = dialogs->NewDialog(key);
  auto categories = com::MakeObject<ChooseFolderDialog>();  // any object stands for the collection
  com::Put(dialog, "Title", std::string("Rename Category"));
  com::Put(dialog, "Action", std::string("edit"));
  com::Put(dialog, "Name", std::string("Interests"));
  com::Put(dialog, "CategoryId", std::int32_t{4});
  com::PutRef(dialog, "CustomFieldCategories", Variant(com::ComPtr<com::IDispatch>(categories)));
  // Refusal comes first again: an accepted round changes Name from "Interests" to "Hobbies" for
  // good.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    // The page also writes 9 as the category id, so the check for 4 below shows that this output
    // is ignored rather than merely absent.
    PageAnswers(Variant(ok), {{"name", Variant("Hobbies")}, {"categoryid", Variant(9)}});
    com::Call(dialog, "Create");
    EXPECT_EQ(host.context->loads.back().file, "dialog-edit-customfield-category.htm");
    EXPECT_EQ(pageSaw["title"].ToDisplayString(), "Rename Category");
    EXPECT_EQ(pageSaw["action"].ToDisplayString(), "edit");
    EXPECT_EQ(pageSaw["categoryid"].ToInt32(), 4);
    EXPECT_EQ(pageSaw["customfieldcategories"].RawDispatch(), static_cast<com::IDispatch*>(categories.get()));
    EXPECT_EQ(com::Get(dialog, "Name").ToDisplayString(), ok ? "Hobbies" : "Interests");
    EXPECT_EQ(com::Get(dialog, "CategoryId").ToInt32(), 4) << "nothing but the name is read back";
    if (!ok) EXPECT_EQ(pageSaw["name"].ToDisplayString(), "Interests");
  }
  // Action is a variant like Title and Heading: it takes an object too, and hands it on.
  com::PutRef(dialog, "Action", Variant(com::ComPtr<com::IDispatch>(categories)));
  EXPECT_EQ(com::Get(dialog, "Action").RawDispatch(), static_cast<com::IDispatch*>(categories.get()));
  PageAnswers(Variant(false), {});
  com::Call(dialog, "Create");
  EXPECT_EQ(pageSaw["action"].RawDispatch(), static_cast<com::IDispatch*>(categories.get()));
}

TEST_F(DialogTest, TheProgressBarCallsItsPagesScript) {
  // No Create is needed: these methods pass straight through to the script of the document in the
  // host's dialog.
  auto bar = com::MakeObject<ProgressBarDialog>();
  com::Call(bar, "SetProgress", std::int32_t{3}, std::int32_t{10}, std::string("Working"));
  com::Call(bar, "SetDescription", std::string("Importing"));
  com::Call(bar, "DisableProgressBar");
  // The fake script records each call as its name and arguments joined by bars, so a call without
  // arguments is the bare name.
  EXPECT_EQ(host.dialog().document->script->calls,
            (std::vector<std::string>{"SetProgress|3|10|Working", "SetDescription|Importing", "DisableProgressBar"}));
}

// One table for the page, title and size of each named dialog and for the two states it may leave
// behind: the waiting mode and the clipboard.
TEST_F(DialogTest, EachNamedDialogOpensItsPageAndKeepsOrEmptiesTheClipboard) {
  auto dialogs = com::MakeObject<Dialogs>();
  Variant none;
  // Any object will do for the settings, because no page here looks inside it.
  Variant settings(com::ComPtr<com::IDispatch>(com::MakeObject<ChooseFolderDialog>()));
  // kUnset marks members that leave the waiting mode alone, kModal those that switch it on.
  enum Wait { kUnset, kModal };
  struct Case {
    const char* page;
    // A closure for each case, since the members differ in their parameters and return types; what
    // they return is not checked in this table.
    std::function<void()> open;
    const char* title;
    std::int32_t width, height;  // 0: the host's default
    Wait wait;
    // Whether the member empties the clipboard after the page closes. Where it is false, the
    // values stay there for the caller to read.
    bool cleared;
  } cases[] = {
      {"dialog-signin1.htm", [&] { dialogs->SigninDialog(none); }, "New or Unknown User", 0, 0, kUnset, true},
      {"dialog-add-edit-identity.htm", [&] { dialogs->EditIdentityDialog(settings); }, "User Properties", 350, 200,
       kUnset, true},
      {"dialog-add-edit-identity.htm", [&] { dialogs->AddIdentityDialog(); }, "New User", 350, 200, kUnset, true},
      {"dialog-change-identity-name.htm", [&] { dialogs->ChangeIdentityNameDialog(); }, "", 380, 400, kUnset, true},
      {"dialog-backup-database.htm", [&] { dialogs->BackupDatabase(); }, "Back Up Database", 550, 468, kUnset, true},
      {"dialog-restore-database.htm", [&] { dialogs->RestoreDatabase(Variant(false)); }, "Restore Database", 550, 468,
       kUnset, true},
      {"dialog-rename-database.htm", [&] { dialogs->RenameDatabase(); }, "Rename Database", 415, 175, kUnset, true},
      {"import-dialogcustomfield.htm", [&] { dialogs->ImportAddCustomFieldDialog(Variant("donor"), none); },
       "Custom Fields", 0, 0, kModal, true},
      {"import-dialoggroup1.htm", [&] { dialogs->ImportGroupDialog("a", "A"); }, "Custom Fields", 0, 0, kModal, false},
      {"import-dialogpaymenttype.htm", [&] { dialogs->ImportPaymentTypeDialog("a", "A"); }, "Payment Type Options", 0,
       0, kModal, false},
      {"import-dialogfieldoptions.htm", [&] { dialogs->ImportOptionsDialog("a"); }, "Import Options", 0, 0, kModal,
       true},
      {"import-dialog-sourcemenu.htm", [&] { dialogs->ImportSourceMenuDialog(); }, "Import Options", 550, 468, kModal,
       false},
      {"import-dialog-parsename.htm", [&] { dialogs->ImportParseNameDialog("a", settings); }, "Import Options", 525,
       440, kModal, false},
      {"dialog-update-database-prompt.htm", [&] { dialogs->UpdateDBPrompt(Variant("28")); }, "Benivo Database Upgrade",
       550, 468, kModal, false},
      {"dialog-update-database-news.htm", [&] { dialogs->UpdateDBNews(); }, "Welcome to Benivo", 575, 475, kModal,
       false},
      {"dialog-homepage-customize.htm", [&] { dialogs->CustomizeHomePage(settings, "Home"); }, "Customize Home Page",
       550, 468, kUnset, true},
      {"import-dialog-membershipstatus.htm", [&] { dialogs->ImportMembershipStatusDialog("a", "A"); },
       "Membership Status Options", 550, 468, kModal, false},
      {"import-dialog-membershiplevel.htm", [&] { dialogs->ImportMembershipLevelDialog("a", "A"); },
       "Membership Level Options", 550, 468, kModal, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    host.context->loads.clear();
    host.dialog().clipboard->values.clear();
    // A member that does not set the mode leaves the one it found.
    host.dialog().waitForClose = false;
    // The mark guarantees the clipboard holds something when the page closes, so finding it empty
    // afterwards shows that the member cleared it.
    PageAnswers(Variant(true), {{"mark", Variant("left by the page")}});
    c.open();
    ASSERT_EQ(host.context->loads.size(), 1u);
    ExpectLoad(host.context->loads[0], "LoadDialog", c.page, c.title, c.width, c.height);
    // The mode was set to false before the call, so true can only come from the member, and a
    // kUnset member must still show false.
    EXPECT_EQ(host.dialog().waitForClose, c.wait == kModal);
    EXPECT_EQ(host.dialog().clipboard->values.empty(), c.cleared);
  }
}

TEST_F(DialogTest, NamedDialogs) {
  auto dialogs = com::MakeObject<Dialogs>();
  // A refused sign-in dialog gives no name and leaves the clipboard empty.
  PageAnswers(Variant(false), {{"new-username", Variant("Ada")}});
  // The name is passed in and out. Starting from "stale" shows that a refusal overwrites it with
  // empty text instead of leaving it.
  Variant name("stale");
  EXPECT_FALSE(dialogs->SigninDialog(name).ToBool());
  EXPECT_EQ(name.ToDisplayString(), "");
  EXPECT_TRUE(host.dialog().clipboard->values.empty());
  PageAnswers(Variant(true), {{"new-username", Variant("Ada")}});
  name = Variant("Bob");
  EXPECT_TRUE(dialogs->SigninDialog(name).ToBool());
  EXPECT_EQ(name.ToDisplayString(), "Ada");
  // The page starts from an empty clipboard: the caller's name is not handed to it.
  EXPECT_TRUE(pageSaw.empty());
  EXPECT_TRUE(host.dialog().clipboard->values.empty());

  // The group dialog leaves its inputs and the page's values; the options dialog empties it.
  PageAnswers(Variant(true), {{"group", Variant("Members")}});
  dialogs->ImportGroupDialog("grp", "Group");
  // The inputs are still on the clipboard after the page has closed, next to the "group" value the
  // page wrote.
  EXPECT_EQ(host.dialog().Clip("sourceFieldName").ToDisplayString(), "grp");
  EXPECT_EQ(host.dialog().Clip("group").ToDisplayString(), "Members");
  EXPECT_TRUE(host.dialog().waitForClose);
  // The same page script is still in force and writes "group" again, so the empty clipboard is the
  // work of this call.
  dialogs->ImportOptionsDialog("City");
  EXPECT_TRUE(host.dialog().clipboard->values.empty());

  // The upgrade's pages are larger only for a version written exactly "22".
  struct Size {
    const char* version;
    // "022" is the telling case: as a number it equals 22, but the version is compared as text, so
    // it gets the smaller size.
    std::int32_t width, height;
  } sizes[] = {{"22", 575, 475}, {"28", 550, 468}, {"022", 550, 468}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.version);
    // The page returns Empty, which the member converts to false.
    PageAnswers(Variant());
    EXPECT_FALSE(dialogs->UpdateDBPrompt(Variant(s.version)));
    EXPECT_EQ(host.context->loads.back().width, s.width);
    EXPECT_EQ(host.context->loads.back().height, s.height);
    EXPECT_EQ(pageSaw["version"].ToDisplayString(), s.version);
  }
  // The Boolean members convert the page's return value: any number but 0 is true.
  struct Answer {
    Variant returned;
    bool result;
  } answers[] = {{Variant(), false}, {Variant(std::int32_t{1}), true}, {Variant(std::int32_t{-1}), true},
                 {Variant(std::int32_t{0}), false}, {Variant(true), true}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.returned.ToDisplayString());
    PageAnswers(a.returned);
    EXPECT_EQ(dialogs->UpdateDBNews(), a.result);
    EXPECT_EQ(host.context->loads.back().width, 575);
  }
  // The progress page opens without waiting, at the larger size for version 22, and stays open
  // with its version on the clipboard.
  host.context->page = nullptr;
  // Set to true beforehand, so that false after the call shows the member switched waiting off
  // itself.
  host.dialog().waitForClose = true;
  host.dialog().clipboard->values.clear();
  dialogs->UpdateDBDialog(true, Variant("22"));
  ExpectLoad(host.context->loads.back(), "LoadDialog", "dialog-update-database.htm", "Benivo Database Upgrade", 575, 475);
  EXPECT_FALSE(host.dialog().waitForClose);
  EXPECT_EQ(host.dialog().Clip("version").ToDisplayString(), "22");
  // Closing the progress page closes the dialog and opens nothing.
  const auto loads = host.context->loads.size();
  const int closes = host.dialog().closes;
  // Drops the template that an earlier dialog may have left as handler, so this close involves the
  // host's dialog alone.
  host.dialog().handler.reset();
  dialogs->UpdateDBDialog(false, Variant("28"));
  EXPECT_EQ(host.context->loads.size(), loads);
  EXPECT_EQ(host.dialog().closes, closes + 1);
  EXPECT_FALSE(host.dialog().waitForClose);

  PageAnswers(Variant(true));
  // With the argument left out the page is told the user is signed in: "signedin" reaches it as
  // true.
  dialogs->RestoreDatabase(com::Missing());
  EXPECT_EQ(pageSaw["signedin"].ToBool(), true);
  EXPECT_EQ(host.context->loads.back().title, "Restore Database");
}

}  // namespace
}  // namespace benivo::testcore
