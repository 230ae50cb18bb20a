// What the shell object's, the panels' and the load cycle's tests add to the shell fixture:
// the chrome pages recording the calls the shell makes on them, the main page's consent
// scripted by the test, message boxes answered as the test says and kept whole, and a user
// module ("nest") whose navigation the test writes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/ModuleRegistry.h"
#include "shell/Panels.h"
#include "shell/ShellFrame.h"
#include "shell/ShellObject.h"
#include "ShellTestSupport.h"
#include "shell/WebPanel.h"
#include "com/error.h"
#include "com/late.h"
#include "quorvane/interfaces.h"
#include "win/inprocess.h"

namespace quorvane::testing {

// The HRESULT a late-bound call raised, S_OK when it did not raise.
template <class F>
com::HRESULT Outcome(F call) {
  try {
    call();
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

// A control that eats Enter as the program's controls do (EatEnterOrEscape): a waiting call's
// messages that pass the shell's pre-translation have the eaten mark taken back.
class EnterEater {
 public:
  EnterEater() {
    win::WNDCLASS wc;
    wc.lpszClassName = "TestEnterEater";
    wc.lpfnWndProc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
      if (m == win::WM_KEYDOWN && w == win::VK_RETURN) {
        ++enters;
        Host().enterOrEscapeEaten = true;
      }
      return win::DefWindowProc(h, m, w, l);
    };
    win::RegisterClass(wc);
    window = win::CreateWindowEx(0, "TestEnterEater", "", 0, 0, 0, 10, 10, win::NullWindow);
  }
  ~EnterEater() {
    win::DestroyWindow(window);
    win::UnregisterClass("TestEnterEater");  // its procedure holds this object
  }
  EnterEater(const EnterEater&) = delete;
  EnterEater& operator=(const EnterEater&) = delete;
  void PostEnter() const { win::PostMessage(window, win::WM_KEYDOWN, win::VK_RETURN, 0); }

  win::HWND window = win::NullWindow;
  int enters = 0;
};

// The module "nest": its Navigate runs what the test put in `onNavigate`; the host events it
// is given are kept in `events`.
class ScriptedModule final : public com::Object, public IQuorvaneUserModule {
 public:
  static inline std::function<void(const std::string& url)> onNavigate;
  static inline bool saveTask = true;
  static inline com::HRESULT answer = com::S_OK;  // what Navigate answers
  static inline std::vector<std::string> events;
  QUORVANE_UNKNOWN_FROM_OBJECT
  com::HRESULT Load(std::string& hostname) override {
    hostname = "nest";
    return com::S_OK;
  }
  com::HRESULT Initialize(com::IDispatch*, com::IDispatch*) override { return com::S_OK; }
  com::HRESULT Terminate() override { return com::S_OK; }
  com::HRESULT Navigate(const std::string& url, bool& save) override {
    save = saveTask;
    if (onNavigate) onNavigate(url);
    return answer;
  }
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override {
    services.reset();
    return com::S_OK;
  }
  com::HRESULT Execute(const std::string& event, com::IDispatch*) override {
    events.push_back(event);
    return com::S_OK;
  }

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override {
    QUORVANE_ANSWER_INTERFACE(IQuorvaneUserModule, iid, out);
    return com::Object::QueryExtra(iid, out);
  }
};

// The helper library's control list, as the tests' stand-in: it notes what the panel asks.
class RecordingControls final : public com::Object {
 public:
  static inline std::vector<std::string> seen;
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<RecordingControls>("RecordingControls")
        .Method("Init", &RecordingControls::Init)
        .Method("RemoveAll", &RecordingControls::RemoveAll)
        .Done();
    return table;
  }
  void Init(com::IDispatch* panel) { seen.push_back(panel == TheShell()->Page().value.get() ? "Init panel" : "Init ?"); }
  void RemoveAll() { seen.push_back("RemoveAll"); }
};

// A control list that cannot be had, for the cases of a panel or dialog whose list fails: its
// factory under the helper library's ProgID, and the failure the owner's use then returns.
struct FailingControlList {
  const char* what;
  std::function<com::ComPtr<com::IUnknown>()> make;
  com::HRESULT expected;
};
// A factory that fails as a helper library that is not there, and one that makes a `T`.
inline com::ComPtr<com::IUnknown> MissingControlLibrary() { throw com::ComError(com::REGDB_E_CLASSNOTREG); }
template <class T>
com::ComPtr<com::IUnknown> MakeControlList() {
  return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<T>().get()));
}
inline void RegisterControlList(std::function<com::ComPtr<com::IUnknown>()> make) {
  com::ClassRegistry::Instance().Register("QUORVANE_1_12.ControlCollection",
                                          *com::ParseGuid("{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B20F3}"), std::move(make));
}

class ShellObjectFixture : public ShellFixture {
 protected:
  using Variant = com::Variant;
  enum class Consent { Allow, Refuse, Raise };

  void SetUp() override {
    ShellFixture::SetUp();
    desktop_->InProcess()->messageBoxAnswer = [this](const win::MessageBoxRequest& r) {
      requests.push_back(r);
      return boxAnswer;
    };
    engine->RegisterPage("res://qvapui.dll/toolbar", Recording("toolbar", {"EnableBack", "DisableBack", "EnableFront",
                                                                          "DisableFront", "EnableHome", "DisableHome",
                                                                          "OnPageBlur"}));
    engine->RegisterPage("res://qvapui.dll/statusbar",
                         Recording("status", {"SetStatusText", "ShowProgress", "HideProgress", "UpdateOnlineStatus"}));
    engine->RegisterPage("res://qvapui.dll/pageheader", Recording("title", {"SetTitleText"}));
    com::ClassRegistry::Instance().RegisterClass<ScriptedModule>(
        "QuorvaneShellTest.NestModule", *com::ParseGuid("{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B20F1}"));
    com::ClassRegistry::Instance().RegisterClass<RecordingControls>(
        "QUORVANE_1_12.ControlCollection", *com::ParseGuid("{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B20F2}"));
    RecordingControls::seen.clear();
    ScriptedModule::onNavigate = nullptr;
    ScriptedModule::saveTask = true;
    ScriptedModule::answer = com::S_OK;
    ScriptedModule::events.clear();
  }

  void TearDown() override {
    ScriptedModule::onNavigate = nullptr;
    ShellFixture::TearDown();
  }

  // A page whose functions record their first string argument under `who`.
  web::PageDefinition Recording(std::string who, std::initializer_list<const char*> functions) {
    web::PageDefinition page;
    for (const char* name : functions) {
      page.functions[name] = [this, who, name = std::string(name)](web::PageCall& c) {
        const bool text = c.ArgCount() && c.Arg(0).IsString() && !c.Arg(0).ToString().empty();
        calls.push_back(who + ": " + name + (text ? " " + c.Arg(0).ToString() : ""));
        return Variant();
      };
    }
    return page;
  }

  // The main page's first page: it answers the consent question as `consent` says, and has
  // the functions the test put in `mainFunctions`.
  web::PageDefinition MainPage() {
    web::PageDefinition page;
    page.functions["OnPageNavigateAway"] = [this](web::PageCall& c) -> Variant {
      asked.push_back(c.Arg(0).ToString());
      if (consent == Consent::Raise) c.Raise("the page broke");
      c.SetRef(1, Variant(consent == Consent::Allow));
      return Variant();
    };
    for (auto& [name, fn] : mainFunctions) page.functions[name] = fn;
    return page;
  }

  // The shell opened as the run opens it, with its modules initialized and "nest" among them.
  void OpenShellWithModules() {
    engine->RegisterPage(WebPanel::kBlankPage, MainPage());
    OpenedShell();
    com::ComPtr<com::IDispatch> nest;
    ASSERT_EQ(Host().modules->LoadModule("QuorvaneShellTest.NestModule", nest), com::S_OK);
    Host().modules->Initialize();
    shell = com::ComPtr<com::IDispatch>(TheShell());
    hostdoubles::Log().clear();
    calls.clear();
    trace_.clear();
    requests.clear();
    desktop_->InProcess()->beeps.clear();
  }

  Shell& TheShellObject() { return *TheShell(); }
  WebPanel& Main() { return *ShellPanel(Pane::MainPage); }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.text);
    return out;
  }
  bool Logged(const std::string& line) const { return LogIndex(line) != -1; }

  Consent consent = Consent::Allow;
  std::map<std::string, web::PageFunction, com::NoCaseLess> mainFunctions;
  com::ComPtr<com::IDispatch> shell;
  std::vector<win::MessageBoxRequest> requests;
  int boxAnswer = win::IDOK;
  std::vector<std::string> asked, calls;
};

}  // namespace quorvane::testing
