// A fake of the host's object model for the add-in engine's tests: the application object
// with its shell (trace, error reports, page, task menu, toolbar, start page, help, history,
// dialog), security (rights and zones), proxy, module registry (which creates add-in modules
// for "QVML:<key>" and routes App.Execute to them) and module contexts that record what they
// were asked to show.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"
#include "quorvane/interfaces.h"
#include "testing/named_members.h"

namespace fake {

// The first id the fakes give a name of their own.
inline constexpr com::DISPID kFirstDynamic = 5000;

class Value : public com::Object {
 public:
  std::string value;
  std::string Get() const { return value; }
  const com::DispatchTable& Table() const override;
};

class QueryString : public com::Object {
 public:
  std::vector<std::pair<std::string, std::string>> params;
  std::int32_t Count() const { return static_cast<std::int32_t>(params.size()); }
  com::ComPtr<Value> Item(const std::string& name) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  const com::DispatchTable& Table() const override;
};

// Any object whose properties are kept by name (buttons, widgets, task items, …).
class Bag : public testing_support::NamedMembers {
 public:
  Bag() : NamedMembers(kFirstDynamic) {}
  std::map<std::string, com::Variant, com::NoCaseLess> values;
  // Members that answer a new value each time they are read (a host's object makers).
  std::map<std::string, std::function<com::Variant()>, com::NoCaseLess> makers;
  com::Variant& operator[](const std::string& name) { return values[name]; }
 protected:
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;
};

class Shell;
class Application;

// The dialog's value store: Value(name) read and written; each call recorded, and the dialog's
// ClearClipboard too. Like the host's store it has no ClearClipboard of its own.
class ClipBoard : public com::Object {
 public:
  std::map<std::string, com::Variant> values;
  std::vector<std::string> calls;
  com::Variant Value(const std::string& name, const com::Variant& fallback);
  void SetValue(const std::string& name, const com::Variant& value);
  const com::DispatchTable& Table() const override;
};

// The application dialog: its clipboard (emptied by ClearClipboard), caption, return value,
// GoNext and Close (recorded).
class Dialog : public com::Object {
 public:
  com::ComPtr<ClipBoard> clipboard = com::MakeObject<ClipBoard>();
  std::string title;
  com::Variant returnValue = true;
  std::vector<std::string> calls;
  com::Variant GetClipBoard() const { return com::Variant(clipboard); }
  com::Variant ReturnValue() const { return returnValue; }
  void SetReturnValue(const com::Variant& v) { returnValue = v; }
  std::string Title() const { return title; }
  void SetTitle(const std::string& t) { title = t; }
  void GoNext(const std::string& url) { calls.push_back("GoNext(" + url + ")"); }
  void Close(const com::Variant&) { calls.push_back("Close()"); }
  void ClearClipboard();
  const com::DispatchTable& Table() const override;
};

// App.Document: counts ForceUpdate.
class Document : public com::Object {
 public:
  int forceUpdates = 0;
  void ForceUpdate() { ++forceUpdates; }
  const com::DispatchTable& Table() const override;
};

// What enumerating the module registry yields: the module's wrapper with its Name.
class ModuleItem : public com::Object {
 public:
  std::string name;
  std::string Name() const { return name; }
  const com::DispatchTable& Table() const override;
};

// The shell's page: records each AllowUpdates it is given.
class Page : public com::Object {
 public:
  std::vector<bool>* updates = nullptr;
  void SetAllowUpdates(bool v) { if (updates) updates->push_back(v); }
  const com::DispatchTable& Table() const override;
};

// One method-recording object: every call is written as "Name(arg, arg…)" into `calls`, and
// answers are given by `answer` (name → result).
class Recorder : public testing_support::NamedMembers {
 public:
  Recorder() : NamedMembers(kFirstDynamic) {}
  std::vector<std::string> calls;
  std::map<std::string, std::function<com::Variant(std::span<com::Variant>)>, com::NoCaseLess> answer;
 protected:
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;
};

class Context : public com::Object {
 public:
  std::string name, uiKey, debugFolder, resLibrary;
  bool debugMode = false;
  std::vector<std::string> shown;  // "LoadPanel <file>", …
  std::string UIKey() { if (uiKey.empty()) uiKey = name; return uiKey; }
  void SetUIKey(const std::string& k) { uiKey = k; }
  bool UIDebugMode() const { return debugMode; }
  void SetUIDebugMode(bool v) { debugMode = v; }
  std::string UIDebugFolder() const { return debugFolder; }
  void SetUIDebugFolder(const std::string& v) { debugFolder = v; }
  void SetUIResLibrary(const std::string& v) { resLibrary = v; }
  std::string GetUIFile(std::int32_t from, const std::string& file) { (void)from; return file; }
  void LoadTitlebar(std::int32_t, const std::string& file, std::int16_t height);
  void LoadPanel(std::int32_t, const std::string& file, const com::Variant&);
  void LoadNavbar(std::int32_t, const std::string& file, const com::Variant&);
  void LoadWindow(std::int32_t, const std::string& file, const std::string& id, const com::Variant& query,
                  const std::string& title, const com::Variant& w, const com::Variant& h, const com::Variant& flags);
  void LoadDialog(std::int32_t from, const std::string& file, const std::string& title, const com::Variant& w,
                  const com::Variant& h, const com::Variant& flags);
  const com::DispatchTable& Table() const override;
};

class Modules : public testing_support::NamedMembers {
 public:
  Modules() : NamedMembers(kFirstDynamic) {}
  struct Entry {
    std::string name;
    com::ComPtr<com::IUnknown> object;
    quorvane::IQuorvaneUserModule* module = nullptr;
    com::ComPtr<Context> context;
    com::ComPtr<ModuleItem> item;  // what enumerating the registry yields for it
    bool initialized = false;
  };
  std::vector<Entry> entries;
  bool initialized = false;
  std::set<std::string, com::NoCaseLess> failingKeys;  // Load("QVML:<key>") fails for these
  Application* app = nullptr;

  // Registers `module` under `name` (as the host does after Load).
  void Add(const std::string& name, com::ComPtr<com::IUnknown> object);
  // Initialises every module in load order, also those appended meanwhile.
  void InitializeAll();
  Entry* Find(const std::string& name);
  void Route(const std::string& name, const std::string& path, com::IDispatch* query);

  bool IsModuleLoaded(const std::string& name) { return Find(name) != nullptr; }
  void Load(const std::string& moduleString);
  void Unload(const std::string& name);
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  const com::DispatchTable& Table() const override;

 protected:
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;
 private:
  void Reindex();
  std::map<std::string, std::size_t, com::NoCaseLess> index_;  // name → position, as the host keeps it
};

class Shell : public com::Object {
 public:
  struct Report { std::string kind, message; std::int32_t code; };
  Shell();
  std::vector<std::pair<std::string, std::string>> traces;
  std::vector<Report> reports;
  std::vector<std::string> boxes;
  std::vector<bool> allowUpdates;
  bool reportsFail = false;  // ErrorUnexpected/ErrorSystem fail as the standard page library makes them
  std::function<void()> whileUserReportShown;  // runs inside ErrorUser, as a page would while the box is up
  int doEvents = 0;
  std::string theme = "Blue";
  std::string taskmenuXml = "<taskmenu/>";
  com::ComPtr<Bag> currentItem, currentTask;
  com::ComPtr<Recorder> toolbar, startPage, help, buttons, widgets;
  com::ComPtr<Dialog> dialog = com::MakeObject<Dialog>();
  com::ComPtr<Page> page;
  std::vector<com::ComPtr<Bag>> buttonList, widgetList;
  com::ComPtr<QueryString> queryString;

  void Trace(const std::string& filter, const std::string& message, const com::Variant&);
  void ErrorUnexpected(const std::string& message, const com::Variant& code);
  void ErrorSystem(const std::string& message, const com::Variant& code);
  void ErrorUser(const std::string& message, const com::Variant& code, const com::Variant& stop);
  void MsgBox(const std::string& message, const com::Variant& title);
  // Answers Yes (6) unless a test set another answer.
  std::int32_t MsgPrompt(const std::string& message, std::int32_t flags, const com::Variant& title);
  std::int32_t promptAnswer = 6;
  std::vector<std::string> prompts;
  void DoEvents() { ++doEvents; }
  // Shell.Execute: what was handed to the desktop to open.
  std::vector<std::string> executed;
  void Execute(const std::string& target, const com::Variant&) { executed.push_back(target); }
  std::vector<std::string> TraceLines(const std::string& filter) const;
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<Bag> taskmenuObject_, historyObject_;
  friend class TaskmenuAccess;
 public:
  com::Variant GetPage() const { return com::Variant(page); }
  com::Variant GetToolbar() const { return com::Variant(toolbar); }
  com::Variant GetStartPage() const { return com::Variant(startPage); }
  com::Variant GetHelp() const { return com::Variant(help); }
  com::Variant GetDialog() const { return com::Variant(dialog); }
  com::Variant GetTaskmenu();
  com::Variant GetHistory();
  com::Variant GetQueryString() const { return com::Variant(queryString); }
  std::string Theme() const { return theme; }
};

class Security : public com::Object {
 public:
  bool signedIn = false;
  bool allowAll = true;
  std::set<std::string, com::NoCaseLess> allowed;
  std::vector<std::string> asked;
  com::ComPtr<Recorder> zones = com::MakeObject<Recorder>();
  com::ComPtr<Recorder> currentUser = com::MakeObject<Recorder>();  // answer["Role"] gives the role
  bool SignedIn() const { return signedIn; }
  com::Variant CurrentUser() const { return com::Variant(currentUser); }
  bool IsAllowed(const std::string& key);
  com::Variant Zones() const { return com::Variant(zones); }
  const com::DispatchTable& Table() const override;
};

class Application : public com::Object {
 public:
  Application();
  ~Application() override;
  com::ComPtr<Shell> shell = com::MakeObject<Shell>();
  com::ComPtr<Security> security = com::MakeObject<Security>();
  com::ComPtr<Modules> modules = com::MakeObject<Modules>();
  com::ComPtr<Bag> proxy = com::MakeObject<Bag>();
  com::ComPtr<Document> document = com::MakeObject<Document>();
  // Utils.FileSystem: the real file-system library.
  com::ComPtr<Bag> utils = com::MakeObject<Bag>();
  bool online = true;
  std::string version = "3.1.0.1250";
  std::string classDir, cacheDir, appDir;
  std::vector<std::string> executed;
  bool recordExecuted = true;
  std::map<std::string, std::function<com::ComPtr<com::IDispatch>()>, com::NoCaseLess> classes;

  void Execute(const std::string& url);
  com::Variant CreateObject(const std::string& progId);
  const com::DispatchTable& Table() const override;

  com::Variant GetShell() const { return com::Variant(shell); }
  com::Variant GetSecurity() const { return com::Variant(security); }
  com::Variant GetModules() const { return com::Variant(modules); }
  com::Variant GetProxy() const { return com::Variant(proxy); }
  com::Variant GetDocument() const { return com::Variant(document); }
  com::Variant GetUtils() const { return com::Variant(utils); }
  bool Online() const { return online; }
  std::string Version() const { return version; }
  std::string ClassDir() const { return classDir; }
  std::string CacheDir() const { return cacheDir; }
  std::string AppDir() const { return appDir; }
};

// A user module whose Execute calls `onExecute` with the path.
class Listener : public com::Object, public quorvane::IQuorvaneUserModule {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  std::function<void(const std::string&)> onExecute;
  com::HRESULT Load(std::string& h) override { h = "listener"; return com::S_OK; }
  com::HRESULT Initialize(com::IDispatch*, com::IDispatch*) override { return com::S_OK; }
  com::HRESULT Terminate() override { return com::S_OK; }
  com::HRESULT Navigate(const std::string&, bool& s) override { s = true; return com::S_OK; }
  com::HRESULT Services(com::ComPtr<com::IDispatch>& s) override { s = nullptr; return com::S_OK; }
  com::HRESULT Execute(const std::string& url, com::IDispatch*) override;
 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override {
    QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneUserModule, iid, out)
    return com::E_NOINTERFACE;
  }
};

}  // namespace fake
