// The SmartEntry dialogs against a small dialog host: the inputs each page receives, the
// outputs read back only when the page closes with True, and the restore point of a sub-page.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "com/late.h"
#include "donors/SmartEntryDialogs.h"
#include "procedures/accessors.h"

namespace donors::writetest {
namespace {

// A clipboard kept in a plain map, so a test can fill or inspect it directly while the dialogs
// reach it through late-bound calls. Reading a name that was never set gives an empty Variant
// instead of an error, so a missing output reaches the dialog as an empty value.
class ClipBoard : public com::Object {
 public:
  std::map<std::string, com::Variant> values;
  com::Variant Value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? com::Variant() : it->second;
  }
  void SetValue(const std::string& name, const com::Variant& v) { values[name] = v; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<ClipBoard>("ClipBoard").Get("Value", &ClipBoard::Value).Put("Value", &ClipBoard::SetValue).Done();
    return t;
  }
};

// The host's dialog: its clipboard, handler, return value and restore points.
class Dialog : public com::Object {
 public:
  // One clipboard lives as long as the dialog, so what one SmartEntry dialog puts there is still
  // present for the next unless ClearClipboard runs in between.
  com::ComPtr<ClipBoard> clip = com::MakeObject<ClipBoard>();
  com::Variant handler, returnValue;
  std::vector<std::string> restorePoints, pages;
  std::map<std::string, com::Variant> lastInputs;  // the clipboard as the page saw it
  com::Variant Clip() { return com::Variant(static_cast<com::IDispatch*>(clip.get())); }
  com::Variant Handler() const { return handler; }
  // The handler is called later, from LoadDialog and from the tests, so a by-reference argument is
  // resolved to its value before it is stored.
  void SetHandler(const com::Variant& v) { handler = v.Deref(); }
  com::Variant ReturnValue() const { return returnValue; }
  void ClearClipboard() { clip->values.clear(); }
  void SetRestorePoint(const std::string& name) { restorePoints.push_back(name); }
  void GoNext(const std::string& page) { pages.push_back(page); }
  const com::DispatchTable& Table() const override {
    using D = Dialog;
    // Handler is registered for both plain and object assignment, and both end in SetHandler.
    static const auto t = com::DispatchTable::Build<D>("Dialog")
                              .Get("ClipBoard", &D::Clip)
                              .Property("Handler", &D::Handler, &D::SetHandler)
                              .PutRef("Handler", &D::SetHandler)
                              .Get("ReturnValue", &D::ReturnValue)
                              .Method("ClearClipboard", &D::ClearClipboard)
                              .Method("SetRestorePoint", &D::SetRestorePoint)
                              .Method("GoNext", &D::GoNext)
                              .Done();
    return t;
  }
};

class Shell : public com::Object {
 public:
  com::ComPtr<Dialog> dialog = com::MakeObject<Dialog>();
  com::Variant GetDialog() { return com::Variant(static_cast<com::IDispatch*>(dialog.get())); }
  // Raises instead of recording, so an error reported to the shell interrupts the code that
  // reported it.
  void ErrorUnexpected(const std::string& m, const com::Variant&) { com::Raise(1717, "Shell", m); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Shell>("Shell")
                              .Get("Dialog", &Shell::GetDialog)
                              .Method("ErrorUnexpected", &Shell::ErrorUnexpected)
                              .Done();
    return t;
  }
};

class App : public com::Object {
 public:
  com::ComPtr<Shell> shell = com::MakeObject<Shell>();
  com::Variant GetShell() { return com::Variant(static_cast<com::IDispatch*>(shell.get())); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<App>("App").Get("Shell", &App::GetShell).Done();
    return t;
  }
};

// Opens a page: the "page" reads its inputs, writes its outputs and closes with an answer.
class Context : public com::Object {
 public:
  // Must be set before LoadDialog runs; SetUp points it at the dialog owned by the shell, so the
  // application and the module context lead to the same host.
  com::ComPtr<Dialog> dialog;
  std::vector<std::string> files;
  // May be left empty, for a page that closes without writing any output.
  std::function<void(ClipBoard&)> page;
  com::Variant answer;
  // Plays the whole life of a page in one call: by the time it returns, the page has run and the
  // handler has been told of the close. The handler must already be set on the dialog.
  void LoadDialog(std::int32_t, const std::string& file, const std::string&, const com::Variant&, const com::Variant&,
                  const com::Variant&) {
    files.push_back(file);
    // Copied before the page runs; afterwards the same map also holds the outputs, and the two
    // could not be told apart.
    dialog->lastInputs = dialog->clip->values;
    if (page) page(*dialog->clip);
    // Set before the handler is called, so the answer is there to be read while OnDialogClose
    // runs.
    dialog->returnValue = answer;
    std::string url = file;
    bool handled = false;
    // com::Ref needs variables to refer to. Whatever the handler writes back into them is ignored
    // here.
    com::Variant u(url), h(handled);
    com::Call(dialog->handler, "OnDialogClose", com::Ref(u), com::Ref(h));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Context>("Context").Method("LoadDialog", &Context::LoadDialog).Done();
    return t;
  }
};

class DialogsTest : public ::testing::Test {
 protected:
  // Both objects are members of the fixture, so they exist before this runs. The dialog classes
  // take no host as an argument; the tests give it to them through these two module-wide settings.
  void SetUp() override {
    context->dialog = app->shell->dialog;
    benivo::modQuorvane::SetApplication(app);
    benivo::modQuorvane::SetModuleContext(context);
  }
  // The settings outlive a single test, so they are cleared to keep the next one from reaching
  // this fixture's objects.
  void TearDown() override {
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::modQuorvane::SetModuleContext(nullptr);
  }
  Dialog& dialog() { return *app->shell->dialog; }
  com::ComPtr<App> app = com::MakeObject<App>();
  com::ComPtr<Context> context = com::MakeObject<Context>();
};

// Values that differ from what the dialog holds beforehand, such as "Friday batch" against "draft"
// and action 2 against 0, so a read that should not have happened shows up.
void FillSaveOutputs(ClipBoard& c) {
  c.values["entrysaveid"] = com::Variant(std::int32_t{12});
  c.values["entrysavename"] = com::Variant("Friday batch");
  c.values["entryshared"] = com::Variant(true);
  c.values["entryallowedit"] = com::Variant(false);
  c.values["entryuserid"] = com::Variant(std::int32_t{7});
  c.values["saveaction"] = com::Variant(std::int32_t{2});
}

// One dialog object goes through all the rows. EntrySaveName is set back to "draft" in each round
// but SaveAction is not, so the rows that expect 0 have to come before those that read 2.
TEST_F(DialogsTest, TheSaveDialogPassesTheEntryAndReadsItBackOnlyOnTrue) {
  auto save = com::MakeObject<SaveSmartEntryDialog>();
  com::Variant d(static_cast<com::IDispatch*>(save.get()));
  com::Put(d, "Title", "Save");
  context->page = FillSaveOutputs;
  // The outputs are read when the answer equals True: the Boolean, or the number True stands for.
  struct Case {
    com::Variant answer;
    bool read;
  };
  // The number 1 is not zero, yet it does not equal True, so its row expects nothing to be read;
  // -1 does equal True.
  const Case cases[] = {{com::Variant(false), false},
                        {com::Variant(std::int32_t{1}), false},
                        {com::Variant(std::int16_t{-1}), true},
                        {com::Variant(true), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.ToDisplayString());
    com::Put(d, "EntrySaveName", "draft");
    context->answer = c.answer;
    // Create returns the page's answer. Both sides are converted to numbers, so Boolean and
    // integer rows share one check.
    EXPECT_EQ(com::Call(d, "Create").ToInt32(), c.answer.ToInt32());
    EXPECT_EQ(context->files.back(), "dialog-smartentry-save.htm");
    EXPECT_EQ(dialog().lastInputs["title"].ToString(), "Save");
    EXPECT_FALSE(dialog().lastInputs["showdontsave"].ToBool());
    // From the second round on, the clipboard still held "Friday batch" from the page before, so
    // this also shows that Create writes its inputs anew.
    EXPECT_EQ(dialog().lastInputs["entrysavename"].ToString(), "draft");
    EXPECT_EQ(com::Get(d, "EntrySaveName").ToString(), c.read ? "Friday batch" : "draft");
    EXPECT_EQ(com::Get(d, "SaveAction").ToInt32(), c.read ? 2 : 0);
  }
}

TEST_F(DialogsTest, EachDialogSendsItsOwnInputsAndOpensItsPage) {
  context->answer = com::Variant(false);
  auto leave = com::MakeObject<LeaveSmartEntryDialog>();
  leave->Create();
  EXPECT_EQ(context->files.back(), "dialog-smartentry-leave.htm");
  // Checked with count, because looking a key up with [] would add it to the map and spoil later
  // counts.
  EXPECT_EQ(dialog().lastInputs.count("showdontsave"), 0u);
  EXPECT_EQ(dialog().lastInputs.count("entrysaveid"), 1u);
  auto pick = com::MakeObject<SavedSmartEntryDialog>();
  pick->SetSavedSmartEntryId(5);
  pick->Create();
  EXPECT_EQ(context->files.back(), "dialog-smartentry-select-saved.htm");
  // The clipboard is shared with the leave dialog above, so a size of 2 also proves that its
  // entrysaveid was cleared away. The id 5 set on this dialog is not sent to the page.
  EXPECT_EQ(dialog().lastInputs.size(), 2u);  // title and heading only
  EXPECT_EQ(pick->SavedSmartEntryId(), 5);
  context->answer = com::Variant(true);
  // The same object is opened again, this time with True, so 9 has to replace the 5 that survived
  // the refused round.
  context->page = [](ClipBoard& c) {
    c.values["savedsmartentryid"] = com::Variant(std::int32_t{9});
    c.values["smartentryid"] = com::Variant(std::int32_t{3});
  };
  EXPECT_TRUE(pick->Create().ToBool());
  EXPECT_EQ(pick->SavedSmartEntryId(), 9);
  EXPECT_EQ(pick->SmartEntryId(), 3);
}

// The outputs are taken in the members' order: those before the one the page left unset are
// stored, and the failure is raised. (The inputs stay on the clipboard, so the one output a
// page can leave unset is "saveaction", which has no input.)
TEST_F(DialogsTest, APageThatClosesWithTrueButLeavesAnOutputUnsetFailsThere) {
  auto save = com::MakeObject<SaveSmartEntryDialog>();
  // Starting values that would still be there if nothing had been stored before the failure; the
  // page overwrites both.
  save->SetEntrySaveName("kept");
  save->SetEntryUserId(3);
  context->answer = com::Variant(true);
  context->page = [](ClipBoard& c) {
    c.values["entrysaveid"] = com::Variant(std::int32_t{4});
    c.values["entrysavename"] = com::Variant("half");
    c.values["entryuserid"] = com::Variant(std::int32_t{9});
  };
  EXPECT_THROW(save->Create(), com::ComError);
  EXPECT_EQ(save->EntrySaveId(), 4);
  EXPECT_EQ(save->EntrySaveName(), "half");
  EXPECT_EQ(save->EntryUserId(), 9);
  // Still the starting value: "saveaction" is the output the page never wrote.
  EXPECT_EQ(save->SaveAction(), 0);
}

TEST_F(DialogsTest, LoadShowsTheNextPageUnderTheRestorePoint) {
  auto save = com::MakeObject<SaveSmartEntryDialog>();
  // Without a cookie the restore point gets the default name "subdialog"; the second Load below
  // passes a name, which is used as given.
  com::Variant cookie = com::Missing();
  EXPECT_TRUE(save->Load(cookie).ToBool());
  EXPECT_EQ(dialog().restorePoints, std::vector<std::string>{"subdialog"});
  EXPECT_EQ(dialog().pages, std::vector<std::string>{"dialog-smartentry-save.htm"});
  com::Variant named("mine");
  save->Load(named);
  EXPECT_EQ(dialog().restorePoints.back(), "mine");
}

// The page talks to the donors module's template, whose IsChild tells a page shown in a window
// of its own from a next page of the open dialog.
TEST_F(DialogsTest, ThePageSeesWhetherItIsAChildPage) {
  struct Case {
    const char* name;
    bool child;
  };
  for (const Case& c : {Case{"a window of its own", false}, Case{"the next page", true}}) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case, so the first case's state cannot decide the second's answer.
    auto pick = com::MakeObject<SavedSmartEntryDialog>();
    com::Variant seen;
    // In the first case IsChild has to be read while the page is open, hence inside the page
    // function.
    context->page = [&](ClipBoard&) { seen = com::Get(dialog().handler, "IsChild"); };
    context->answer = com::Variant(false);
    if (c.child) {
      com::Variant cookie("mine");
      // Load moves on through GoNext, which only records the page name and never runs the page
      // function, so IsChild is read from the handler after the call.
      EXPECT_TRUE(pick->Load(cookie).ToBool());
      seen = com::Get(dialog().handler, "IsChild");
    } else {
      pick->Create();
    }
    EXPECT_EQ(seen.ToBool(), c.child);
  }
}

}  // namespace
}  // namespace donors::writetest
