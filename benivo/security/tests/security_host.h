// The host the security tests run in: the real data store's document and the security provider
// under test behind App.Document and App.Security, and doubles of the shell (reports with the
// host's stop, LastError, message boxes, the page, history and dialog), the module context
// (scripted pages), the add-in engine's event bus and the provider module's services. A
// fixture makes a fresh database per test, on the Jet file engine or the test run's
// PostgreSQL server.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/object.h"
#include "datastore/DocumentProvider.h"
#include "host/Application.h"
#include "security/SecurityProvider.h"

namespace benivo::sectest {

struct Report {
  std::string kind;  // "user", "unexpected", "system"
  std::string message;
  std::int32_t code;
};

class LastError : public com::Object {
 public:
  std::string message;
  std::int32_t code = 0;
  std::string Message() const { return message; }
  std::int32_t Code() const { return code; }
  const com::DispatchTable& Table() const override;
};

class Page : public com::Object {
 public:
  bool initialized = true;
  bool IsInitialized() const { return initialized; }
  const com::DispatchTable& Table() const override;
};

class History : public com::Object {
 public:
  int clears = 0;
  void Clear() { ++clears; }
  const com::DispatchTable& Table() const override;
};

class Dialog : public com::Object {
 public:
  bool isOpen = false;
  com::Variant returnValue;
  com::ComPtr<hostdouble::Session> clipboard = com::MakeObject<hostdouble::Session>();
  std::vector<std::string> restorePoints, nextPages;
  com::ComPtr<com::IDispatch> handler;
  int clears = 0;
  bool IsOpen() const { return isOpen; }
  com::Variant ReturnValue() const { return returnValue; }
  void SetReturnValue(const com::Variant& v) { returnValue = v; }
  com::ComPtr<hostdouble::Session> ClipBoard() const { return clipboard; }
  void ClearClipboard() {
    ++clears;
    clipboard->values.clear();
  }
  std::vector<com::ComPtr<com::IDispatch>> savedHandlers;  // the opening page's, per restore point
  std::vector<std::string> restored;
  std::string SetRestorePoint(const std::string& name) {
    restorePoints.push_back(name);
    savedHandlers.push_back(handler);
    return name;
  }
  void Restore(const std::string& name) {
    restored.push_back(name);
    for (std::size_t i = restorePoints.size(); i-- > 0;)
      if (restorePoints[i] == name) {
        handler = savedHandlers[i];
        return;
      }
  }
  void GoNext(const com::Variant& url) { nextPages.push_back(url.ToDisplayString()); }
  com::ComPtr<com::IDispatch> Handler() const { return handler; }
  void SetHandler(com::IDispatch* h) { handler = com::ComPtr<com::IDispatch>(h); }
  // As the host closes the dialog window: its handler is offered the close first.
  void Close(const std::string& url);
  const com::DispatchTable& Table() const override;
};

class Shell : public com::Object {
 public:
  bool open = true;
  bool pageHandlesStop = false;
  std::vector<Report> reports;
  std::vector<std::pair<std::string, std::string>> boxes;  // message, title
  std::vector<std::string> navigations;
  int beeps = 0;
  com::ComPtr<LastError> lastError = com::MakeObject<LastError>();
  com::ComPtr<Page> page = com::MakeObject<Page>();
  com::ComPtr<History> history = com::MakeObject<History>();
  com::ComPtr<Dialog> dialog = com::MakeObject<Dialog>();

  void ErrorUser(const std::string& message, const com::Variant& code, const com::Variant& stop);
  void ErrorUnexpected(const std::string& message, const com::Variant& code);
  void ErrorSystem(const std::string& message, const com::Variant& code);
  void MsgBox(const std::string& message, const com::Variant& title) {
    boxes.emplace_back(message, title.IsMissing() ? std::string() : title.ToDisplayString());
  }
  void MsgBeep() { ++beeps; }
  std::int32_t MsgPrompt(const std::string&, std::int32_t, const com::Variant&) { return 6; }
  void Trace(const std::string&, const std::string&, const com::Variant&) {}
  void DoEvents() {}
  bool IsOpen() const { return open; }
  void Navigate(const std::string& url, const com::Variant&) { navigations.push_back(url); }
  com::ComPtr<LastError> GetLastError() const { return lastError; }
  com::ComPtr<Page> GetPage() const { return page; }
  com::ComPtr<History> GetHistory() const { return history; }
  com::ComPtr<Dialog> GetDialog() const { return dialog; }
  std::int32_t WindowHandle() const { return 1000; }
  const com::DispatchTable& Table() const override;

 private:
  void Record(const char* kind, const std::string& message, const com::Variant& code, bool stop);
};

// The module context: LoadDialog and LoadWindow run the page's script, which a test gives.
class ModuleContext : public com::Object {
 public:
  struct Load {
    std::string kind, file, title;
    std::int32_t width, height;
  };
  std::vector<Load> loads;
  std::function<void(const std::string& file)> page;  // what the page does before it closes
  Dialog* dialog = nullptr;                            // closed after the page, as the host does
  void LoadDialog(std::int32_t from, const std::string& file, const std::string& title, const com::Variant& width,
                  const com::Variant& height, const com::Variant& flags);
  void LoadWindow(std::int32_t from, const std::string& file, const std::string& id, const com::Variant& query,
                  const std::string& title, const com::Variant& width, const com::Variant& height,
                  const com::Variant& flags);
  const com::DispatchTable& Table() const override;
};

class LoaderEvent : public com::Object {
 public:
  std::string key;
  std::string Key() const { return key; }
  const com::DispatchTable& Table() const override;
};

// The add-in engine's bus: FireEvent records the key and runs the test's listener.
class Loader : public com::Object {
 public:
  std::vector<std::string> fired;
  std::function<void(const std::string&)> listener;
  com::ComPtr<LoaderEvent> current = com::MakeObject<LoaderEvent>();
  bool FireEvent(const std::string& key, const com::Variant& data, const com::Variant& module);
  com::ComPtr<LoaderEvent> CurrentEvent() const { return current; }
  const com::DispatchTable& Table() const override;
};

// App.Modules.Provider.Dialogs: the sign-in dialog answers from a script of typed names
// (an empty optional is a cancel).
class CoreDialogs : public com::Object {
 public:
  std::deque<std::optional<std::string>> signinAnswers;
  int signinShown = 0;
  bool SigninDialog(com::Variant& name);
  const com::DispatchTable& Table() const override;
};

class ProviderServices : public com::Object {
 public:
  com::ComPtr<CoreDialogs> dialogs = com::MakeObject<CoreDialogs>();
  bool upgradeAnswer = true;
  std::vector<std::int32_t> upgrades;
  int releases = 0;
  bool UpdateDBSchema(std::int32_t version, const std::string&) {
    upgrades.push_back(version);
    return upgradeAnswer;
  }
  void ReleaseServices() { ++releases; }
  com::ComPtr<CoreDialogs> Dialogs() const { return dialogs; }
  const com::DispatchTable& Table() const override;
};

class Notifications : public com::Object {
 public:
  bool enabled = true;
  bool Enabled() const { return enabled; }
  void SetEnabled(bool v) { enabled = v; }
  const com::DispatchTable& Table() const override;
};

class App : public com::Object {
 public:
  com::ComPtr<Shell> shell = com::MakeObject<Shell>();
  com::ComPtr<hostdouble::Session> session = com::MakeObject<hostdouble::Session>();
  com::ComPtr<hostdouble::Preferences> preferences = com::MakeObject<hostdouble::Preferences>();
  com::ComPtr<hostdouble::Modules> modules = com::MakeObject<hostdouble::Modules>();
  com::ComPtr<hostdouble::ProviderHandler> handler = com::MakeObject<hostdouble::ProviderHandler>();
  com::ComPtr<Notifications> notifications = com::MakeObject<Notifications>();
  com::ComPtr<DocumentProvider> document;
  com::ComPtr<SecurityProvider> security;
  std::string appDir, cacheDir;

  com::ComPtr<Shell> GetShell() const { return shell; }
  com::ComPtr<SecurityProvider> GetSecurity() const { return security; }
  com::ComPtr<hostdouble::Session> GetSession() const { return session; }
  com::ComPtr<DocumentProvider> GetDocument() const { return document; }
  com::ComPtr<hostdouble::Preferences> GetPreferences() const { return preferences; }
  com::ComPtr<hostdouble::Modules> GetModules() const { return modules; }
  com::ComPtr<hostdouble::ProviderHandler> GetProvider() const { return handler; }
  com::ComPtr<Notifications> GetNotifications() const { return notifications; }
  std::string AppDir() const { return appDir; }
  std::string CacheDir() const { return cacheDir; }
  std::string Flags() const { return std::string(); }
  com::ComPtr<com::IDispatch> GetUtils() const { return hostdouble::NewUtils(); }
  const com::DispatchTable& Table() const override;
};

// Whether `fn` fails with the runtime's error (usable inside the shared cases' macros, where
// EXPECT_THROW cannot be used twice).
inline bool RaisesComError(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const com::ComError&) {
    return true;
  }
  return false;
}

// The users a fixture database starts with, beside the creator "Ada" (user 1).
struct UserRow {
  std::string name;
  std::int32_t role = 2;
  bool active = true;
  std::string password;  // stored as given: "" none; use HashedPassword() for the hash form
};

class SecurityTest : public ::testing::Test {
  friend void HoldDatabaseLock(SecurityTest&, const std::string&, const std::function<void()>&);

 protected:
  // `server`: the PostgreSQL engine instead of a Jet file.
  void SetUpHost(bool server);
  // Fixtures of the PostgreSQL engine answer true.
  virtual bool OnServer() const { return false; }
  void SetUp() override { SetUpHost(OnServer()); }
  void TearDown() override;

  // Runs a statement on a connection of its own (no session needed).
  void Sql(const std::string& statement);
  // The first column of the first row, Empty when there is none.
  com::Variant Scalar(const std::string& query);
  // The query's rows, read on a connection of its own.
  com::ComPtr<ado::Recordset> Read(const std::string& query);
  // Every row of the query as text, "|" after each value and a line break after each row.
  std::string Rows(const std::string& query);
  void SetModel(const std::string& settingValue);
  // Adds a user row and its "assigned to" entry; answers the id.
  std::int32_t AddUserRow(const UserRow& row);
  // Signs in as `name` with `password` (Missing when not given); answers whether somebody is
  // signed in afterwards. A report that stops fails the call; that is caught here.
  bool SignInAs(const std::string& name, const com::Variant& password = com::Missing());
  void SetIdentity(const std::string& name) { app->preferences->identities->current->name = name; }

  com::ComPtr<App> app;
  com::ComPtr<ModuleContext> context;
  com::ComPtr<Loader> loader;
  com::ComPtr<ProviderServices> services;
  com::ComPtr<DocumentProvider> document;
  com::ComPtr<SecurityProvider> security;
  std::filesystem::path dir;
  std::string path;  // the Jet file, or the database's name on the server
  std::string host;
  bool server = false;
};

}  // namespace benivo::sectest
