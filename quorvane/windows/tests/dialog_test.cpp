// The dialog object on the headless engine: a dialog's life from Load to its close, modal and
// not, its page steps and their queue while a page loads, restore points, the handler's say,
// the clipboard and return value, and a dialog whose page never loads or whose owner goes first.
#include "windows/Dialog.h"
#include "windows/DialogWindow.h"
#include "windows/HostWindow.h"
#include "windows/ModuleContext.h"
#include "ShellObjectTestSupport.h"
#include "tasks/Task.h"
#include "windows/WindowParts.h"
#include "com/error.h"
#include "web/headless_dom.h"

namespace quorvane::testing {
namespace {

// Drives the dialog object mostly as a script would, by late-bound calls on `dlg`, and goes to the
// Dialog class directly where a result code or inner state is wanted. Modal() schedules a test's
// steps and then calls Load, which blocks until those steps have closed the dialog: checks inside
// the steps see the open dialog, checks after Modal see what is left of it. Page loads advance by
// engine turns, so what is done before Settle() happens while a page is still loading. The handler
// classes stand in for a module's controller and note the calls they get.
constexpr const char* kBase = "res://donorui.dll/HTML/";
std::string Page(const std::string& name) { return kBase + name; }

// A handler as a module's dialog controller: each member it has answers the handled flag it
// was told to, or raises; it notes every call.
class ScriptedHandler final : public com::Object {
 public:
  enum class Answer { Take, Leave, Raise };
  // Read at each call, so a test can change the answer between two steps of the same dialog.
  Answer next = Answer::Take;
  std::vector<std::string> calls;
  const com::DispatchTable& Table() const override {
    // Late-bound calls find only what is listed here. There is no OnDialogBack, so a GoBack under
    // this handler is neither noted nor taken over.
    static const auto t = com::DispatchTable::Build<ScriptedHandler>("Handler")
        .Method("OnDialogNext", &ScriptedHandler::OnDialogNext)
        .Method("OnDialogClose", &ScriptedHandler::OnDialogClose)
        .Done();
    return t;
  }
  void OnDialogNext(com::Variant& url, com::Variant& handled) { Reply("next " + url.ToString(), handled); }
  void OnDialogClose(com::Variant& url, com::Variant& handled) { Reply("close " + url.ToString(), handled); }

 private:
  void Reply(std::string call, com::Variant& handled) {
    // Noted before the throw, so a call that raises still appears in the list.
    calls.push_back(std::move(call));
    if (next == Answer::Raise) throw com::ComError(com::E_FAIL, "Handler", "the handler broke");
    // Take gives True and Leave gives False; after a raise the flag stays as the dialog passed it.
    handled = com::Variant(next == Answer::Take);
  }
};

// The module kit's dialog controller as the dialog meets it: a controller for a nested
// sequence under a restore point closes the sequence itself when Back would leave it, and
// hands the sequence's result to its parent's DialogChildComplete.
class TemplateHandler final : public com::Object {
 public:
  using Variant = com::Variant;
  Variant dialog;
  std::string restorePoint;
  com::ComPtr<TemplateHandler> parent;
  std::function<bool(const Variant& result)> childComplete;  // the parent's; true: it took the close over
  std::vector<std::string> calls;
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TemplateHandler>("DialogTemplate")
        .Method("OnDialogBack", &TemplateHandler::OnDialogBack)
        .Method("OnDialogClose", &TemplateHandler::OnDialogClose)
        .Method("DialogChildComplete", &TemplateHandler::DialogChildComplete)
        .Done();
    return t;
  }
  void OnDialogBack(Variant& url, Variant& handled) {
    calls.push_back("back " + url.ToString());
    // The url is the page Back would lead to. With a restore point at p1, Back from c2 brings c1,
    // which differs, and the dialog goes on by itself; Back from c1 brings p1, which matches, so
    // the sequence ends instead. OnDialogClose then sets the flag for both.
    if (!restorePoint.empty() &&
        url.ToString() == com::Get(com::Call(dialog, "GetRestoreTask", restorePoint), "Url").ToString())
      return OnDialogClose(url, handled);
    handled = Variant(false);
  }
  void OnDialogClose(Variant& url, Variant& handled) {
    calls.push_back("close " + url.ToString());
    // Read before Restore and the parent's callback run, so nothing they do to the dialog can
    // change the result handed on.
    const Variant result = com::Get(dialog, "ReturnValue");
    bool takenOver = false;
    if (!restorePoint.empty()) {
      // Restore comes before the parent is told: by then the dialog has the parent's handler
      // again, and steps the parent takes from its callback meet that handler.
      com::Call(dialog, "Restore", restorePoint);
      takenOver = com::Call(Variant(com::ComPtr<com::IDispatch>(parent.get())), "DialogChildComplete", result).ToBool();
    }
    // A controller without a restore point gets here with False, which lets the dialog close.
    handled = Variant(takenOver);
  }
  // An empty childComplete counts as "not taken over"; calling an empty std::function would throw.
  bool DialogChildComplete(const Variant& result) { return childComplete && childComplete(result); }
};

class DialogTest : public ShellObjectFixture {
 protected:
  void SetUp() override {
    ShellObjectFixture::SetUp();
    for (const char* name : {"p1.htm", "p2.htm", "p3.htm", "p4.htm", "c1.htm", "c2.htm"}) {
      web::PageDefinition page;
      // Calls back into SetModified from inside the notification. If the dialog let that through,
      // the count would pass one and the flag would end up False.
      page.functions["OnPageModified"] = [this](web::PageCall&) {
        ++modifiedCalls;
        com::Call(dlg, "SetModified", false);  // ignored: no recursion
        return Variant();
      };
      engine->RegisterPage(Page(name), page);
    }
    // Five turns are fewer than the eight of Settle(), so the page is still loading right after
    // GoNext and has loaded after one Settle().
    engine->RegisterPage(Page("slow.htm"), {.loadTurns = 5});
    engine->RegisterPage(Page("never.htm"), {.loadTurns = web::kLoadNever});
    OpenShellWithModules();
    // The same object as D(), reached through the shell's Dialog property as a page would reach
    // it.
    dlg = com::Get(shell, "Dialog");
    // The task the shell ran last, on which the dialog records what it does.
    ASSERT_EQ(TheShellObject().Navigate("quorvane://donor/view", Variant::Missing()), com::S_OK);
  }

  Dialog& D() { return *Parts().dialog; }
  WebPanel* DialogPanel() { return D().OpenPanel(); }
  // The address the engine really has in the panel, in full, where the dialog's own Page property
  // gives a bare name such as p1.htm for the program's pages. Empty when no dialog is open.
  std::string Shown() {
    WebPanel* panel = DialogPanel();
    return panel ? engine->BrowserIn(panel->Window())->Page()->Location() : std::string();
  }
  // Loads p1 modally and runs `steps` inside the dialog's loop once its page has loaded.
  void Modal(std::function<void()> steps, const std::string& first = "p1.htm") {
    // Shows that the steps ran at all; a Load that returned early would otherwise skip every check
    // inside them unnoticed.
    bool ran = false;
    // Scheduled before Load because Load does not return while the dialog is open. For the same
    // reason the steps have to end the dialog, and may capture the caller's locals by reference.
    During(50, [&] {
      ran = true;
      steps();
    });
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "Load", Page(first), "Wizard"); }), com::S_OK);
    EXPECT_TRUE(ran);
  }
  // Enough turns for the slow page to load and for a step that waited on it to run.
  void Settle() { engine->Turn(8); }
  std::vector<std::string> RecordedActions() {
    auto* usage = dynamic_cast<Tasks*>(Host().tasks.get());
    std::vector<std::string> out;
    // Collections count from one, so Item(Count()) is the task that was run last.
    Actions* actions = usage->Item(usage->Count()).value->record()->actions();
    for (std::int32_t i = 1; i <= actions->Count(); ++i)
      out.push_back(com::Get(com::Variant(com::ComPtr<com::IDispatch>(actions->Item(i).value.get())), "Description").ToString());
    return out;
  }

  // Stays usable after a dialog has closed: the object outlives its windows, and the tests read
  // results from it afterwards.
  Variant dlg;
  int modifiedCalls = 0;
};

TEST_F(DialogTest, AModalDialogStepsThroughItsPagesAndHandsItsResultsBack) {
  std::vector<std::string> seen;
  Modal([&] {
    EXPECT_FALSE(win::IsWindowEnabled(Host().shellWindow)) << "the shell waits behind the dialog";
    EXPECT_TRUE(com::Get(dlg, "IsOpen").ToBool());
    win::RECT box;
    win::GetWindowRect(D().OpenPanel() ? GetDialogWindow() : win::NullWindow, box);
    // Load was given no size, so these are the default measures; the height goes through
    // AdjustWindowHeight, the width does not.
    EXPECT_EQ(box.Width(), 440);
    EXPECT_EQ(box.Height(), AdjustWindowHeight(375));
    EXPECT_EQ(com::Get(dlg, "Title").ToString(), "Wizard");
    seen.push_back(com::Get(dlg, "Page").ToString() + " back=" + com::Get(dlg, "CanGoBack").ToString());
    // NextPage supplies the target for a GoNext without an argument.
    com::Put(dlg, "NextPage", "p2.htm");
    com::Call(dlg, "GoNext");  // a bare name from the first page joins its folder
    Settle();
    seen.push_back(Shown() + " back=" + com::Get(dlg, "CanGoBack").ToString());
    com::Call(dlg, "GoNext", Page("p3.htm"));
    Settle();
    seen.push_back(com::Get(dlg, "Page").ToString());
    com::Call(dlg, "GoBack");
    Settle();
    seen.push_back(com::Get(dlg, "Page").ToString());
    com::Call(dlg, "SetModified");
    EXPECT_TRUE(com::Get(dlg, "Modified").ToBool());
    com::Put(dlg, "ReturnValue", 42);
    com::Put(com::Get(dlg, "ClipBoard"), "Value", "DonorId", 7);
    // IsOpen turns False within the call, although the window itself goes later, once the loop has
    // control again.
    com::Call(dlg, "Close");
    EXPECT_FALSE(com::Get(dlg, "IsOpen").ToBool()) << "closing: no longer the open dialog";
  });
  // The path is p1, p2, p3 and back to p2. Back is possible from the second page on, and GoBack
  // returns to the page before, not to the first.
  EXPECT_EQ(seen, (std::vector<std::string>{"p1.htm back=False", Page("p2.htm") + " back=True", "p3.htm", "p2.htm"}));
  EXPECT_EQ(modifiedCalls, 1) << "a SetModified from OnPageModified does not recurse";
  EXPECT_TRUE(com::Get(dlg, "Modified").ToBool()) << "and changed nothing";
  EXPECT_EQ(com::Get(dlg, "ReturnValue").ToInt32(), 42);
  EXPECT_EQ(com::Get(com::Get(dlg, "ClipBoard"), "Value", "donorid").ToInt32(), 7) << "names without regard to case";
  com::Call(dlg, "ClearClipboard");
  EXPECT_EQ(com::Get(com::Get(dlg, "ClipBoard"), "Count").ToInt32(), 0);
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
  EXPECT_EQ(Parts().currentDialogWindow, nullptr);
  // The opening and the three steps are recorded; SetModified and Close leave no entry.
  EXPECT_EQ(RecordedActions(), (std::vector<std::string>{"dialog-open", "dialog-gonext", "dialog-gonext", "dialog-goback"}));
  EXPECT_TRUE(Traced("QUORVANE:DIALOG:Opening dialog: " + Page("p1.htm")));
}

// A control list with only one of the two members the dialog calls on it.
template <bool kWithInit>
class HalfControls final : public com::Object {
 public:
  void Init(const com::Variant&) {}
  void RemoveAll() {}
  const com::DispatchTable& Table() const override {
    // Both methods exist in the class, but a late-bound call sees only the table:
    // HalfControls<true> answers for Init alone, HalfControls<false> for RemoveAll alone. Each
    // instantiation has its own static table.
    static const auto t = kWithInit
        ? com::DispatchTable::Build<HalfControls>("HalfControls").Method("Init", &HalfControls::Init).Done()
        : com::DispatchTable::Build<HalfControls>("HalfControls").Method("RemoveAll", &HalfControls::RemoveAll).Done();
    return t;
  }
};

TEST_F(DialogTest, ALoadWhoseControlListCannotBeMadeOrClearedFailsAndOpensNothing) {
  const FailingControlList cases[] = {
      {"a missing library", MissingControlLibrary, com::REGDB_E_CLASSNOTREG},
      {"a list without Init", MakeControlList<HalfControls<false>>, com::DISP_E_MEMBERNOTFOUND},
      {"a list without RemoveAll", MakeControlList<HalfControls<true>>, com::DISP_E_MEMBERNOTFOUND},
  };
  for (const auto& c : cases) {
    // Registered before the object is made, and a fresh Dialog is used for each case, so that no
    // list from an earlier case can be picked up.
    RegisterControlList(c.make);
    auto fresh = com::MakeObject<Dialog>();  // makes its list on first use
    const Variant dialog(com::ComPtr<com::IDispatch>(fresh.get()));
    EXPECT_EQ(Outcome([&] { com::Call(dialog, "Load", Page("p1.htm"), "Wizard"); }), c.expected) << c.what;
    EXPECT_FALSE(com::Get(dialog, "IsOpen").ToBool()) << c.what;
    EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow)) << c.what;
    // The failure has to come before the opening is recorded, or the task would list a dialog
    // nobody saw.
    EXPECT_EQ(RecordedActions(), std::vector<std::string>{}) << c.what << ": no dialog-open";
  }
}

TEST_F(DialogTest, AModalWindowFromInsideTheDialogHoldsTheDialogAsTheDialogHoldsTheShell) {
  auto context = com::MakeObject<ModuleContext>("donor");
  Variant ctx{com::ComPtr<com::IDispatch>(context.get())};
  bool dialogHeld = false, dialogBack = false;
  Modal([&] {
    const win::HWND dialogWindow = GetDialogWindow();
    com::Put(dlg, "ReturnValue", 42);
    // Scheduled before LoadWindow, which blocks until the nested window has gone; this callback is
    // what closes it.
    During(100, [&, dialogWindow] {
      HostWindow* window = FindWindowById("confirm");
      ASSERT_NE(window, nullptr);
      dialogHeld = !win::IsWindowEnabled(dialogWindow) && win::GetWindow(window->Window(), win::GW_OWNER) == dialogWindow;
      // Posted, not sent, so the callback has finished before the window is taken down.
      win::PostMessage(window->Window(), win::WM_CLOSE, 0, 0);
    });
    com::Call(ctx, "LoadWindow", 1, "confirm.htm", "confirm", Variant(), "Confirm", 300, 160,
              static_cast<std::int32_t>(HostWindow::kDefaultStyle | HostWindow::kStyleModal));
    // Read between the end of the nested window and the dialog's own Close, the only stretch in
    // which the dialog should be enabled again.
    dialogBack = win::IsWindowEnabled(dialogWindow);
    com::Call(dlg, "Close");
  });
  EXPECT_TRUE(dialogHeld) << "owned by the dialog, which it disables";
  EXPECT_TRUE(dialogBack);
  EXPECT_EQ(com::Get(dlg, "ReturnValue").ToInt32(), 42);
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
}

TEST_F(DialogTest, AModelessDialogReturnsOnceItsFirstPageHasLoaded) {
  // With False, Load returns when the first page has loaded instead of when the dialog closes, so
  // this test calls Load directly and not through Modal.
  com::Put(dlg, "WaitForClose", false);
  ASSERT_EQ(Outcome([&] { com::Call(dlg, "Load", Page("slow.htm"), "Find", 300, 200); }), com::S_OK);
  EXPECT_TRUE(com::Get(dlg, "IsOpen").ToBool());
  EXPECT_TRUE(com::Call(dlg, "IsInitialized").ToBool()) << "the page has loaded";
  EXPECT_FALSE(win::IsWindowEnabled(Host().shellWindow)) << "disabled until the dialog goes";
  EXPECT_TRUE(win::IsWindowVisible(GetDialogWindow()));
  EXPECT_EQ(Outcome([&] { com::Call(dlg, "Load", Page("p1.htm"), "Again"); }), com::E_UNEXPECTED)
      << "one dialog at a time";
  com::Call(dlg, "Close");
  // No dialog loop is running here, so the turns are what let the close finish.
  Settle();
  EXPECT_FALSE(com::Get(dlg, "IsOpen").ToBool());
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
  EXPECT_TRUE(com::Get(dlg, "WaitForClose").ToBool()) << "False holds for one dialog only";
}

TEST_F(DialogTest, StepsAskedForWhileAPageLoadsRunWhenTheLoadEndsOnlyTheLastOne) {
  struct Case {
    const char* what;
    std::function<void(Variant&)> whileLoading;
    std::string shown;  // empty: the dialog closed
    bool canGoBack;
  };
  const std::vector<Case> cases{
      {"two steps forward: the second", [](Variant& d) {
         com::Call(d, "GoNext", Page("p3.htm"));
         com::Call(d, "GoNext", Page("p4.htm"));
       }, Page("p4.htm"), true},
      {"back: from the first page again", [](Variant& d) { com::Call(d, "GoBack"); }, Page("p1.htm"), false},
      {"close", [](Variant& d) { com::Call(d, "Close"); }, "", false},
  };
  for (const Case& c : cases) {
    std::string shown;
    bool back = false;
    int queued = -1;
    Modal([&] {
      // No Settle() after this: the page has to be loading still when the case asks for its steps.
      com::Call(dlg, "GoNext", Page("slow.htm"));
      c.whileLoading(dlg);
      // Read before the turns run, since the queued operation is carried out as soon as the load
      // ends; zero would mean nothing was queued.
      queued = D().QueuedOperationCode();
      Settle();
      shown = Shown();
      // A closed dialog is not asked for CanGoBack; it counts as False.
      back = !com::Get(dlg, "IsOpen").ToBool() ? false : com::Get(dlg, "CanGoBack").ToBool();
      // From the page reached, back leads past the slow page, which was never kept.
      if (!shown.empty() && back) {
        com::Call(dlg, "GoBack");
        Settle();
        EXPECT_EQ(Shown(), Page("p1.htm")) << c.what;
      }
      if (com::Get(dlg, "IsOpen").ToBool()) com::Call(dlg, "Close");
    });
    EXPECT_NE(queued, 0) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
    // For the first case: p3 is queued, then p4 replaces it, so p4 is shown and Back is possible.
    // GoBack from there gives p1, not slow.htm. For the second case the queued GoBack leaves
    // slow.htm for p1, where nothing lies before.
    EXPECT_EQ(back, c.canGoBack) << c.what;
  }
  EXPECT_TRUE(Traced("QUORVANE:DIALOG:GoNext dialog QUEUED: nexturl=" + Page("p4.htm")));
  EXPECT_TRUE(Traced("QUORVANE:DIALOG:QUEUED GoNext dialog: m_queuedurl=" + Page("p4.htm")));
}

TEST_F(DialogTest, ARestorePointNestsASequenceThatRestoreUnwinds) {
  auto handler = com::MakeObject<ScriptedHandler>();
  // Leave lets every step go ahead; Take would hold the dialog on its page.
  handler->next = ScriptedHandler::Answer::Leave;
  Modal([&] {
    com::PutRef(dlg, "Handler", Variant(com::ComPtr<com::IDispatch>(handler.get())));
    com::Put(dlg, "NextPage", "p2.htm");
    com::Call(dlg, "SetModified");
    Variant page;
    // The answer is the address of the page the point was set on. Handler, NextPage and Modified
    // are put aside with the point and start empty for the nested sequence.
    EXPECT_EQ(com::Call(dlg, "SetRestorePoint", "child").ToString(), Page("p1.htm"));
    EXPECT_TRUE(com::Get(dlg, "Handler").IsNothing()) << "the nested sequence starts without a handler";
    EXPECT_EQ(com::Get(dlg, "NextPage").ToString(), "");
    EXPECT_FALSE(com::Get(dlg, "Modified").ToBool());
    com::Call(dlg, "GoNext", Page("c1.htm"));
    Settle();
    com::Call(dlg, "GoNext", Page("c2.htm"));
    Settle();
    // Brings the state back but loads no page: c2 stays on screen until the GoBack further down,
    // which then leads to p1 and not to c1.
    com::Call(dlg, "Restore", "child");
    // Restore does not use the point up; it can still be asked for until the dialog closes.
    EXPECT_EQ(com::Get(com::Call(dlg, "GetRestoreTask", "child"), "Url").ToString(), Page("p1.htm"));
    EXPECT_EQ(com::Get(dlg, "NextPage").ToString(), "p2.htm");
    EXPECT_TRUE(com::Get(dlg, "Modified").ToBool());
    EXPECT_EQ(com::Get(dlg, "Handler").RawDispatch(), handler.get());
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "Restore", "other"); }), com::E_UNEXPECTED);
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "GetRestoreTask", "Child"); }), com::E_UNEXPECTED)
        << "restore point names keep their case";
    // Back from the nested pages leads to the page of the restore point.
    com::Call(dlg, "GoBack");
    Settle();
    EXPECT_EQ(Shown(), Page("p1.htm"));
    com::Call(dlg, "Close");
  });
  EXPECT_EQ(Outcome([&] { com::Call(dlg, "GetRestoreTask", "child"); }), com::E_UNEXPECTED) << "Close frees them";
}

TEST_F(DialogTest, ANestedSequenceEndsThroughItsControllerBackToTheParent) {
  auto parentHandler = com::MakeObject<TemplateHandler>();
  auto child = com::MakeObject<TemplateHandler>();
  Variant childResult;
  std::vector<std::string> shown;
  Modal([&] {
    parentHandler->dialog = child->dialog = dlg;
    parentHandler->childComplete = [&](const Variant& result) {
      // Kept for the check after the dialog: this is the ReturnValue the child's controller read
      // before it unwound.
      childResult = result;
      com::Call(dlg, "GoNext", Page("p2.htm"));  // the parent goes on with its own pages
      return true;
    };
    com::PutRef(dlg, "Handler", Variant(com::ComPtr<com::IDispatch>(parentHandler.get())));
    // The order matters. The parent's handler must be set before the point, to be saved with it,
    // and the child's after it, because setting the point clears the handler.
    com::Call(dlg, "SetRestorePoint", "address");
    child->restorePoint = "address";
    child->parent = parentHandler;
    com::PutRef(dlg, "Handler", Variant(com::ComPtr<com::IDispatch>(child.get())));
    com::Call(dlg, "GoNext", Page("c1.htm"));
    Settle();
    com::Call(dlg, "GoNext", Page("c2.htm"));
    Settle();
    com::Call(dlg, "GoBack");  // within the sequence: the host goes back by itself
    Settle();
    shown.push_back(Shown());
    com::Put(dlg, "ReturnValue", "12 High Street");
    // Back from c1 leads to p1, the page of the restore point. The child restores, the parent's
    // callback steps on to p2 and answers True, so neither the Back nor a close is carried out.
    com::Call(dlg, "GoBack");  // would leave the sequence: its controller ends it
    Settle();
    shown.push_back(Shown());
    EXPECT_EQ(com::Get(dlg, "Handler").RawDispatch(), parentHandler.get()) << "the parent's again";
    // Without a handler the Close that follows is not put to any controller.
    com::PutRef(dlg, "Handler", Variant::Nothing());
    com::Call(dlg, "Close");
  });
  EXPECT_EQ(shown, (std::vector<std::string>{Page("c1.htm"), Page("p2.htm")}));
  EXPECT_EQ(childResult.ToString(), "12 High Street");
  // The "close" entry comes from OnDialogBack calling OnDialogClose itself, hence the same address
  // as the "back" before it. GoNext leaves no entry, as this handler's table has no OnDialogNext.
  EXPECT_EQ(child->calls, (std::vector<std::string>{"back " + Page("c1.htm"), "back " + Page("p1.htm"),
                                                    "close " + Page("p1.htm")}));
}

TEST_F(DialogTest, TheHandlerTakesAStepOverOnlyWhenItLeavesTheFlagSet) {
  struct Case {
    ScriptedHandler::Answer answer;
    std::string shown;
  };
  // A handler that raises counts as one that left the step alone: the dialog goes on to p2.
  const std::vector<Case> cases{{ScriptedHandler::Answer::Take, Page("p1.htm")},
                                {ScriptedHandler::Answer::Leave, Page("p2.htm")},
                                {ScriptedHandler::Answer::Raise, Page("p2.htm")}};
  for (const Case& c : cases) {
    auto handler = com::MakeObject<ScriptedHandler>();
    handler->next = c.answer;
    std::string shown;
    Modal([&] {
      com::PutRef(dlg, "Handler", Variant(com::ComPtr<com::IDispatch>(handler.get())));
      com::Call(dlg, "GoNext", Page("p2.htm"));
      Settle();
      shown = Shown();
      // The answer is changed before Close because a handler still on Take would take the close
      // over too, and the dialog would stay open.
      handler->next = ScriptedHandler::Answer::Leave;
      com::Call(dlg, "Close");
    });
    EXPECT_EQ(shown, c.shown) << static_cast<int>(c.answer);
    // The close carries an empty address, since Close was called without one.
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"next " + Page("p2.htm"), "close "}));
  }
}

TEST_F(DialogTest, ArgumentsAndStepsWithoutAPlaceToGoAreRefused) {
  EXPECT_EQ(Outcome([&] { com::Call(dlg, "Load", Page("p1.htm"), "Find", 300); }), com::DISP_E_TYPEMISMATCH)
      << "a width needs a height";
  EXPECT_EQ(Outcome([&] { com::Call(dlg, "Load", "", "Empty"); }), com::E_INVALIDARG);
  EXPECT_EQ(Parts().currentDialogWindow, nullptr) << "no window for a page that does not exist";
  EXPECT_EQ(Outcome([&] { com::Get(dlg, "QueryString"); }), com::E_UNEXPECTED) << "none before a dialog loaded";
  EXPECT_EQ(Outcome([&] { com::Get(dlg, "Title"); }), com::E_UNEXPECTED) << "no window";
  Modal([&] {
    EXPECT_EQ(Outcome([&] { com::Get(dlg, "QueryString"); }), com::S_OK) << "the shell's, taken by Load";
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "GoBack"); }), com::S_OK);
    // The same GoBack as the line before. S_FALSE is a success code, so the late-bound call looks
    // like S_OK and only the direct call shows that nothing was done.
    EXPECT_EQ(D().GoBack().hr, com::S_FALSE) << "nothing before the first page";
    EXPECT_EQ(D().GoNext(Variant::Missing()).hr, com::E_INVALIDARG) << "no next page given or set";
    EXPECT_FALSE(D().Loading());
    // One more than the largest signed 32-bit number, 2147483647, and refused as a waiting time.
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "WaitUntilInitialized", 0x80000000u); }), com::E_INVALIDARG);
    // The answer says whether the wait timed out, so False is the good outcome.
    EXPECT_FALSE(com::Call(dlg, "WaitUntilInitialized", 100).ToBool()) << "idle already";
    com::Call(dlg, "SetPosition", 300, 200, 15, 25);
    win::RECT box;
    win::GetWindowRect(GetDialogWindow(), box);
    EXPECT_EQ(box.left, 15);
    EXPECT_EQ(box.top, 25);
    EXPECT_EQ(box.Width(), 300);
    EXPECT_EQ(box.Height(), AdjustWindowHeight(200));
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "SetPosition", 300, 200, 15); }), com::DISP_E_TYPEMISMATCH)
        << "an X needs a Y";
    com::Call(dlg, "Close");
  });
}

TEST_F(DialogTest, StopEndsTheCallingScriptWhenThePageStops) {
  engine->RegisterPage(Page("stopping.htm"), {.functions = {{"OnShellStop", [](web::PageCall& c) -> Variant {
                                                c.Raise("__quorvane_stop");
                                              }}}});
  Modal([&] {
    // Caught here and not through Outcome, because the description and source must reach the
    // caller too and not only the code.
    try {
      com::Call(dlg, "Stop");
      ADD_FAILURE() << "Stop did not raise";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), com::DISP_E_EXCEPTION);
      EXPECT_EQ(e.description(), "__quorvane_stop");
      EXPECT_EQ(e.source(), "Quorvane.Dialog");
    }
    com::Call(dlg, "Close");
  }, "stopping.htm");
  Modal([&] {
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "Stop"); }), com::S_OK) << "a page without OnShellStop";
    com::Call(dlg, "Close");
  });
}

TEST_F(DialogTest, ADialogOnAPageFromOutsideTheProgramGivesItNoWindowExternal) {
  // Each flag starts as the opposite of what is expected, so steps that do not run cannot pass.
  bool ownHas = false, remoteHas = true;
  Modal([&] {
    ownHas = web::PageCall(*engine->BrowserIn(DialogPanel()->Window())->Page(), {}).HasExternal();
    // The same dialog moves from the program's own page to an outside one, so the object has to be
    // withdrawn during the dialog's life and not just left out when it opens.
    com::Call(dlg, "GoNext", "https://example.org/form");
    Settle();
    remoteHas = web::PageCall(*engine->BrowserIn(DialogPanel()->Window())->Page(), {}).HasExternal();
    com::Call(dlg, "Close");
  });
  EXPECT_TRUE(ownHas);
  EXPECT_FALSE(remoteHas);
}

TEST_F(DialogTest, CloseWithAUrlSendsTheShellThereOnceTheDialogHasGone) {
  // Emptied first, so that an entry found later stems from this dialog.
  hostdoubles::Log().clear();
  Modal([&] { com::Call(dlg, "Close", "quorvane://donor/after"); });
  EXPECT_TRUE(Logged("module donor: Navigate /after"));
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
}

// A handler that lets the dialog close and leaves an address in its Url argument sends the
// shell there (a module's wizard ends on its edit page).
TEST_F(DialogTest, AHandlerThatLetsTheDialogCloseNamesWhereTheShellGoes) {
  class Redirect final : public com::Object {
   public:
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Redirect>("Handler").Method("OnDialogClose", &Redirect::OnDialogClose).Done();
      return t;
    }
    void OnDialogClose(com::Variant& url, com::Variant& handled) {
      // The argument is passed by reference: what is written here is what the dialog reads after
      // the call.
      url = com::Variant(std::string("quorvane://donor/edited"));
      // False lets the close go on. With True the handler would have taken it over.
      handled = com::Variant(false);
    }
  };
  auto handler = com::MakeObject<Redirect>();
  hostdoubles::Log().clear();
  Modal([&] {
    com::PutRef(dlg, "Handler", Variant(com::ComPtr<com::IDispatch>(handler.get())));
    com::Call(dlg, "Close");
  });
  EXPECT_TRUE(Logged("module donor: Navigate /edited"));
}

TEST_F(DialogTest, TheCloseBoxAsksThePageUnlessItIsStillLoading) {
  bool cancelAsked = false;
  engine->RegisterPage(Page("cancel.htm"), {.functions = {{"OnPageCancel", [&](web::PageCall&) {
                                              cancelAsked = true;
                                              // A page with OnPageCancel decides for itself: the
                                              // close box only calls the function, and the dialog
                                              // goes because the function closes it.
                                              com::Call(dlg, "Close");
                                              return Variant();
                                            }}}});
  Modal([&] {
    win::SendMessage(GetDialogWindow(), win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    Settle();
  }, "cancel.htm");
  EXPECT_TRUE(cancelAsked);
  // Without OnPageCancel the close box closes; while loading it only beeps.
  Modal([&] {
    com::Call(dlg, "GoNext", Page("slow.htm"));
    // Emptied so that the count below holds only the beep of the close box.
    desktop_->InProcess()->beeps.clear();
    win::SendMessage(GetDialogWindow(), win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    EXPECT_EQ(desktop_->InProcess()->beeps.size(), 1u);
    EXPECT_TRUE(com::Get(dlg, "IsOpen").ToBool());
    Settle();
    // The same message as before, now with the page loaded: slow.htm has no OnPageCancel, so the
    // dialog closes directly.
    win::SendMessage(GetDialogWindow(), win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    Settle();
    EXPECT_FALSE(com::Get(dlg, "IsOpen").ToBool());
  });
}

// Enter goes to the page's OnPageEnter and Escape to its OnPageEscape; a page without them
// gets nothing from either key: no OnPageCancel, no close, the dialog stays as it was.
TEST_F(DialogTest, EnterAndEscapeReachOnlyThePagesOwnFunctions) {
  std::vector<std::string> said;
  auto record = [&said](std::string name) {
    // `name` is copied because it ends when `record` returns; `said` outlives the pages' calls
    // within the test and is shared by reference.
    return [&said, name](web::PageCall&) {
      said.push_back(name);
      return Variant();
    };
  };
  engine->RegisterPage(Page("takes-keys.htm"),
                       {.functions = {{"OnPageEnter", record("enter")}, {"OnPageEscape", record("escape")}}});
  engine->RegisterPage(Page("cancels.htm"), {.functions = {{"OnPageCancel", record("cancel")}}});
  engine->RegisterPage(Page("plain.htm"), {.title = "Plain"});
  struct Case {
    const char* page;
    win::WPARAM key;
    std::vector<std::string> heard;
  } cases[] = {{"takes-keys.htm", win::VK_RETURN, {"enter"}}, {"takes-keys.htm", win::VK_ESCAPE, {"escape"}},
               {"cancels.htm", win::VK_ESCAPE, {}},          {"cancels.htm", win::VK_RETURN, {}},
               {"plain.htm", win::VK_ESCAPE, {}},            {"plain.htm", win::VK_RETURN, {}}};
  for (const Case& c : cases) {
    said.clear();
    bool open = false;
    Modal([&] {
      // What the dialog's loop does with the key from its page.
      win::MSG key{.hwnd = DialogPanel()->Window(), .message = win::WM_KEYDOWN, .wParam = c.key, .lParam = 1,
                   .time = 0, .pt = {}};
      // The answer is 0 for each case, also where the page's function runs, so the return value
      // does not tell whether the key was heard; `said` does.
      EXPECT_EQ(win::SendMessage(GetDialogWindow(), win::WM_FORWARDMSG, 0, reinterpret_cast<win::LPARAM>(&key)), 0)
          << c.page << " " << c.key;
      // Forty turns in all, to give an unwanted cancel or close time to show itself before IsOpen
      // is read.
      for (int i = 0; i < 5; ++i) Settle();
      open = com::Get(dlg, "IsOpen").ToBool();
      if (open) com::Call(dlg, "Close");
    }, c.page);
    EXPECT_EQ(said, c.heard) << c.page << " " << c.key;
    EXPECT_TRUE(open) << c.page << " " << c.key;
  }
}

// The window shows when its page has loaded, however long that takes, and keeps the caption it
// was given: an empty one stays empty whatever the page's title.
TEST_F(DialogTest, TheWindowShowsOnceItsPageHasLoadedWithTheCaptionItWasGiven) {
  engine->RegisterPage(Page("titled.htm"), {.title = "Titled Page"});
  engine->RegisterPage(Page("titled-never.htm"), {.title = "Never There", .loadTurns = web::kLoadNever});
  struct Case {
    const char* page;
    const char* title;
    bool loads;
  } cases[] = {{"titled.htm", "", true}, {"titled.htm", "Given", true}, {"titled-never.htm", "", false}};
  for (const Case& c : cases) {
    // Starting values that fail for the page that never loads, should the callback not run.
    bool visible = true, busy = false;
    std::string caption = "unread";
    During(50, [&] {
      // A full second passes and the waiting messages are handled, so a window shown by elapsed
      // time and not by its page's load would be visible by now.
      win::Sleep(1000);
      PumpPendingMessages();
      busy = DialogPanel()->IsBusy();
      visible = win::IsWindowVisible(GetDialogWindow());
      caption = com::Get(dlg, "Title").ToString();
      if (busy) D().CloseForShutdown();  // a page that never loads queues a Close for ever
      else com::Call(dlg, "Close");
      Settle();
    });
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "Load", Page(c.page), c.title); }), com::S_OK) << c.page;
    // Close on a dialog that has already gone succeeds.
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "Close"); }), com::S_OK) << c.page;
    EXPECT_EQ(busy, !c.loads) << c.page;
    EXPECT_EQ(visible, c.loads) << c.page << ": shown while its page is still loading";
    EXPECT_EQ(caption, c.title) << c.page;
  }
}

// While WaitUntilInitialized waits for a busy page, the messages that arrive pass the shell's
// pre-translation: an Enter that its control eats ends there, the eaten mark cleared.
TEST_F(DialogTest, WaitingForThePagePreTranslatesTheMessagesThatArrive) {
  EnterEater eater;
  bool timedOut = false;
  Modal([&] {
    ASSERT_TRUE(DialogPanel()->IsBusy());
    // Posted before the wait begins, so the message can only be taken out by the pump inside
    // WaitUntilInitialized.
    eater.PostEnter();
    // The page never gets ready, so the 30 run out and the answer is True.
    timedOut = com::Call(dlg, "WaitUntilInitialized", 30).ToBool();
    D().CloseForShutdown();  // a page that never loads queues a Close for ever
    Settle();
  }, "never.htm");
  EXPECT_EQ(Outcome([&] { com::Call(dlg, "Close"); }), com::S_OK);
  EXPECT_TRUE(timedOut);
  // Exactly once: the key is neither passed over nor handled a second time after the
  // pre-translation.
  EXPECT_EQ(eater.enters, 1);
  EXPECT_FALSE(Host().enterOrEscapeEaten) << "the pre-translation took the mark back";
}

TEST_F(DialogTest, ADialogWhosePageNeverLoadsOrWhoseOwnerGoesLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::function<void()> end;
  };
  const std::vector<Case> cases{
      {"the shell closes while the page loads", [this] {
         D().CloseForShutdown();
         Settle();
       }},
      {"the owner is destroyed first", [] { DestroyShell(); }},
  };
  for (const Case& c : cases) {
    // After a case that destroyed the shell, the next one needs a new shell and must fetch the
    // dialog again from it.
    if (win::IsNull(Host().shellWindow)) {
      Restart();
      OpenShellWithModules();
      dlg = com::Get(shell, "Dialog");
    }
    com::ComPtr<web::IWebBrowser2> browser;
    win::HWND window = win::NullWindow;
    Modal([&] {
      window = GetDialogWindow();
      // A reference kept beyond the dialog's end, so that the browser can still be asked for its
      // count afterwards.
      browser = com::ComPtr<web::IWebBrowser2>(DialogPanel()->Browser());
      EXPECT_TRUE(DialogPanel()->IsBusy()) << c.what;
      c.end();
    }, "never.htm");
    EXPECT_FALSE(win::IsWindow(window)) << c.what;
    EXPECT_EQ(Parts().currentDialogWindow, nullptr) << c.what;
    ASSERT_NE(browser, nullptr);
    browser->AddRef();
    // Release answers with the count that remains. AddRef and Release cancel out, so 1 means
    // `browser` holds the only reference; a panel or event sink left over would make it 2 or more.
    EXPECT_EQ(browser->Release(), 1u) << c.what << ": neither panel nor sink holds the browser";
    browser.reset();
    EXPECT_EQ(Outcome([&] { com::Call(dlg, "Close"); }), com::S_OK) << c.what << ": cleans up";
    // False after DestroyShell, where there is no owner left to be enabled or to carry another
    // dialog.
    if (!win::IsNull(Host().shellWindow)) {
      EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow)) << c.what;
      // Ready for the next dialog.
      Modal([&] { com::Call(dlg, "Close"); });
    }
  }
}

}  // namespace
}  // namespace quorvane::testing
