// Fakes of the host's dialog, shell parts and module context for the core's tests, built on the
// host double: the host's dialog (host/FakeDialog.h) with its page's document, a module context
// whose LoadDialog plays the page the test scripts, and a shell and application with the members
// the core's helpers use (caption, menu, last error, history, task menu).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "host/Application.h"
#include "host/FakeDialog.h"
#include "procedures/accessors.h"

namespace benivo::testcore {

using com::Variant;

// What the core loaded through the module context.
struct LoadCall {
  // The member is the name of the context method called, such as "LoadDialog", so one list can
  // hold loads of different kinds.
  std::string member, file, title;
  // A size the caller left out is recorded as 0.
  std::int32_t width = 0, height = 0;
  std::int32_t flags = 0;
  // Filled by LoadWindow alone; the other loads leave it empty.
  std::string id;
};

// What one load opened: which member, the page, its caption and its size.
inline void ExpectLoad(const LoadCall& load, const std::string& member, const std::string& file,
                       const std::string& title, std::int32_t width, std::int32_t height) {
  // EXPECT checks carry on after a mismatch, so one run shows all the fields that differ. Flags
  // and id are not compared; a test that cares about them must check them itself.
  EXPECT_EQ(load.member, member);
  EXPECT_EQ(load.file, file);
  EXPECT_EQ(load.title, title);
  EXPECT_EQ(load.width, width);
  EXPECT_EQ(load.height, height);
}

using FakeTask = hostdouble::FakeTask;

// Records the script functions the core calls on a dialog page.
class FakeScript : public com::Object {
 public:
  // One line per call, the function name followed by its arguments, joined by bars: Refresh with 1
  // and "abc" is "Refresh|1|abc".
  std::vector<std::string> calls;
  // Names are compared exactly as the caller wrote them, case included.
  std::set<std::string> failing;  // functions that raise
  // Accepts whatever name is asked for and hands out its position in the list, counted from 1, as
  // the id. Asking twice for one name gives two ids that both lead back to the same text, so no
  // lookup for duplicates is needed.
  com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID& id) override {
    names.emplace_back(name);
    id = static_cast<com::DISPID>(names.size());
    return com::S_OK;
  }
  com::HRESULT Invoke(com::DISPID id, com::WORD, std::span<Variant> args, Variant* result, com::ExcepInfo*) override {
    // Ids start at 1 and the list at 0. An id that GetIDsOfNames never gave makes at() throw
    // instead of reading past the list.
    std::string line = names.at(static_cast<std::size_t>(id - 1));
    for (auto& a : args) line += "|" + a.Deref().ToDisplayString();
    // Recorded before the failure check, so a test also sees the calls that were made to fail.
    calls.push_back(line);
    if (failing.count(names.at(static_cast<std::size_t>(id - 1)))) return com::E_FAIL;
    // The caller may pass no result pointer when it wants no value; otherwise each successful call
    // answers true.
    if (result) *result = Variant(true);
    return com::S_OK;
  }
  // The table has no members because the two overrides above answer names and calls themselves.
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeScript>("Script").Done();
    return t;
  }

 private:
  // Entries are only ever appended: an id already handed out is a position here, so removing or
  // reordering names would make it run another function.
  std::vector<std::string> names;
};

// Stands for the page's document and owns the script recorder. Code under test reaches the
// recorder late-bound as "Script", while tests read the same object through the field.
class FakeDialogDocument : public com::Object {
 public:
  com::ComPtr<FakeScript> script = com::MakeObject<FakeScript>();
  com::ComPtr<FakeScript> Script() const { return script; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeDialogDocument>("Document")
        .Get("Script", &FakeDialogDocument::Script)
        .Done();
    return t;
  }
};

// The host's dialog (host/FakeDialog.h) with the document of its page, whose scripts the core
// calls.
class FakeDialog : public hostdouble::FakeDialog {
 public:
  // Made once per dialog, not per page, so script calls from several loads in one test gather in
  // the same list.
  com::ComPtr<FakeDialogDocument> document = com::MakeObject<FakeDialogDocument>();
  com::ComPtr<FakeDialogDocument> Document() const { return document; }
  // Gives the very object that Document().Script gives, so calls by either route land in one
  // record.
  com::ComPtr<FakeScript> Script() const { return document->script; }
  const com::DispatchTable& Table() const override {
    using D = FakeDialog;
    // The table is built on the first call and shared by all instances. Inherit brings in the base
    // dialog's members, to which the page's document and script are added.
    static const auto t = com::DispatchTable::Build<D>("QuorvaneDialog")
        .Inherit(hostdouble::FakeDialog::Table())
        .Get("Document", &D::Document)
        .Get("Script", &D::Script)
        .Done();
    return t;
  }
};

// One class plays several host parts: the shell's menu, history and task menu and the
// application's notifications. Each part has its own instance, so their call lists stay apart.
class FakeRecorder : public com::Object {
 public:
  std::vector<std::string> calls;
  std::string staticContent;
  std::string StaticContent() const { return staticContent; }
  void SetStaticContent(const std::string& s) { staticContent = s; }
  // Only notes the call; staticContent keeps its text, so a test must not take an unchanged text
  // as a sign that Clear was not called.
  void Clear() { calls.push_back("Clear"); }
  void GoHome(const Variant&) { calls.push_back("GoHome"); }
  // Id 7 with module "m" is noted as "ShowMenu|7|m". UpdateAppMenu's choice between its two menus
  // can be checked from this line.
  void ShowMenu(std::int32_t id, const Variant& module) {
    calls.push_back("ShowMenu|" + std::to_string(id) + "|" + module.ToDisplayString());
  }
  // One task for the recorder's whole life, so what the code changes on CurrentTask can be read
  // back here.
  com::ComPtr<FakeTask> task = com::MakeObject<FakeTask>("");
  com::ComPtr<FakeTask> CurrentTask() const { return task; }
  bool enabled = false;
  bool Enabled() const { return enabled; }
  void SetEnabled(bool e) { enabled = e; }
  const com::DispatchTable& Table() const override {
    using R = FakeRecorder;
    static const auto t = com::DispatchTable::Build<R>("Recorder")
        .Property("StaticContent", &R::StaticContent, &R::SetStaticContent)
        .Method("Clear", &R::Clear)
        .Method("GoHome", &R::GoHome)
        .Method("ShowMenu", &R::ShowMenu)
        .Get("CurrentTask", &R::CurrentTask)
        .Property("Enabled", &R::Enabled, &R::SetEnabled)
        .Done();
    return t;
  }
};

// Plays the shell's last error. Code under test can read Message and Type but write only Reported;
// a test sets the others through the fields.
class FakeError : public com::Object {
 public:
  std::string message;
  // Not 0, so ShowPageError takes the technical error window by default; a test of the user error
  // window sets 0.
  std::int32_t type = 2;
  bool reported = false;
  std::string Message() const { return message; }
  std::int32_t Type() const { return type; }
  bool Reported() const { return reported; }
  void SetReported(bool r) { reported = r; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeError>("Error")
        .Get("Message", &FakeError::Message)
        .Get("Type", &FakeError::Type)
        .Property("Reported", &FakeError::Reported, &FakeError::SetReported)
        .Done();
    return t;
  }
};

// The shell's main page: counts the stops of its loading.
class FakePage : public com::Object {
 public:
  int stops = 0;
  void Stop() { ++stops; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakePage>("Page").Method("Stop", &FakePage::Stop).Done();
    return t;
  }
};

class FakeShell : public hostdouble::Shell {
 public:
  // Member initialisers run before this body, so fakeDialog already exists. Assigning it to the
  // base's dialog makes the base and the test work on one object, with the derived type still at
  // hand for the test.
  FakeShell() { dialog = fakeDialog; }
  com::ComPtr<FakeDialog> fakeDialog = com::MakeObject<FakeDialog>();
  com::ComPtr<FakeRecorder> appmenu = com::MakeObject<FakeRecorder>();
  com::ComPtr<FakeRecorder> history = com::MakeObject<FakeRecorder>();
  com::ComPtr<FakeRecorder> taskmenu = com::MakeObject<FakeRecorder>();
  com::ComPtr<FakeError> lastError = com::MakeObject<FakeError>();
  com::ComPtr<FakePage> page = com::MakeObject<FakePage>();
  // A start value that ShellCaption does not produce for signed-out use, so a test can tell a
  // caption that was written from one that was not.
  std::string caption = "untouched";
  int beeps = 0;
  // Set to false, it plays a page that refuses to be left, which makes ChooseTheme stop before
  // signing out.
  bool canNavigateAway = true;
  std::vector<std::string> navigations;
  std::vector<std::string> themes;  // every Theme the code set, in order

  std::string Caption() const { return caption; }
  void SetTheme(const std::string& theme) { themes.push_back(theme); }
  void Transfer(const std::string& url) { navigations.push_back("transfer:" + url); }
  void Navigate(const std::string& url) { navigations.push_back("navigate:" + url); }
  void SetCaption(const std::string& c) { caption = c; }
  void MsgBeep(const Variant&) { ++beeps; }
  bool CanNavigateAway(const std::string& url) {
    // Noted before the answer is given, so a refused question is on record as well.
    navigations.push_back("ask:" + url);
    return canNavigateAway;
  }
  com::ComPtr<FakeRecorder> Appmenu() const { return appmenu; }
  com::ComPtr<FakeRecorder> History() const { return history; }
  com::ComPtr<FakeRecorder> Taskmenu() const { return taskmenu; }
  com::ComPtr<FakeError> LastError() const { return lastError; }
  com::ComPtr<FakePage> Page() const { return page; }
  // The current address's query string (none unless a test gives one).
  com::ComPtr<com::IDispatch> queryString;
  // A null pointer unless a test sets one; ShowNotifications passes this value on to its window.
  com::ComPtr<com::IDispatch> QueryString() const { return queryString; }

  const com::DispatchTable& Table() const override {
    using S = FakeShell;
    // Members come from the base shell's table plus the ones listed here. A method of this class
    // that is not listed cannot be reached by name through this table, so a new fake member needs
    // both.
    static const auto t = com::DispatchTable::Build<S>("QuorvaneShell")
        .Inherit(hostdouble::Shell::Table())
        .Property("Caption", &S::Caption, &S::SetCaption)
        .Put("Theme", &S::SetTheme)
        .Method("MsgBeep", &S::MsgBeep)
        .Method("CanNavigateAway", &S::CanNavigateAway)
        .Method("Transfer", &S::Transfer)
        .Method("Navigate", &S::Navigate)
        .Get("Appmenu", &S::Appmenu)
        .Get("History", &S::History)
        .Get("Taskmenu", &S::Taskmenu)
        .Get("LastError", &S::LastError)
        .Get("Page", &S::Page)
        .Get("QueryString", &S::QueryString)
        .Done();
    return t;
  }
};

// Adds a Signout that changes the state as well as counting, so code that goes on after a sign-out
// meets a signed-out session.
class FakeSecurity : public hostdouble::Security {
 public:
  int signouts = 0;
  void Signout() {
    ++signouts;
    signedIn = false;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeSecurity>("QuorvaneSecurity")
        .Inherit(hostdouble::Security::Table())
        .Method("Signout", &FakeSecurity::Signout)
        .Done();
    return t;
  }
};

// The session, walked by its keys as the host's is.
class FakeSession : public hostdouble::Session {
 public:
  // Hands out keys, not values; the caller looks each value up by its key. The keys are copied
  // first, so adding or removing session entries during the walk does not disturb it.
  com::ComPtr<com::IEnumVARIANT> NewEnum() const {
    std::vector<Variant> keys;
    for (const auto& [k, v] : values) keys.emplace_back(k);
    return com::MakeSnapshotEnum(std::move(keys));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeSession>("QuorvaneSession")
        .Inherit(hostdouble::Session::Table())
        .NewEnum(&FakeSession::NewEnum)
        .Done();
    return t;
  }
};

class FakeDocument : public hostdouble::Document {
 public:
  std::map<std::string, Variant> settings;
  // An unknown key gives an empty text instead of an error and is not added to the map. So
  // UpdateShellCaption sees no sample database until a test sets "sample_database" to "1".
  Variant Setting(const std::string& key) const {
    auto it = settings.find(key);
    return it == settings.end() ? Variant("") : it->second;
  }
  // Deref takes the value out of a by-reference argument, so the stored setting does not hang on
  // the caller's variable.
  void SetSetting(const std::string& key, const Variant& value) { settings[key] = value.Deref(); }
  std::vector<std::int32_t> documentTypes;  // what the provider handler asked for
  // Only the type is kept, in the order of the calls; the second argument is ignored.
  void SetDocumentType(std::int32_t type, const Variant&) { documentTypes.push_back(type); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeDocument>("QuorvaneDocument")
        .Inherit(hostdouble::Document::Table())
        .Property("Setting", &FakeDocument::Setting, &FakeDocument::SetSetting)
        .Method("SetDocumentType", &FakeDocument::SetDocumentType)
        .Done();
    return t;
  }
};

// A query string: Item(name).Item is the item's text; an absent item fails as the host's does.
class FakeQueryValue : public com::Object {
 public:
  explicit FakeQueryValue(std::string value) : text(std::move(value)) {}
  std::string text;
  std::string Item() const { return text; }
  const com::DispatchTable& Table() const override {
    // DISPID_VALUE makes Item the default member, so the object can be read as its text without
    // naming Item.
    static const auto t = com::DispatchTable::Build<FakeQueryValue>("QueryValue")
        .Get("Item", &FakeQueryValue::Item, com::DISPID_VALUE)
        .Done();
    return t;
  }
};
class FakeQueryString : public com::Object {
 public:
  // The comparison ignores case, so "ID" and "id" are the same item.
  std::map<std::string, std::string, com::NoCaseLess> items;
  // Each call makes a new value object holding a copy of the text, so a later change to items does
  // not reach values already given out. An absent name raises error 5 rather than giving an empty
  // text.
  com::ComPtr<FakeQueryValue> Item(const std::string& name) const {
    auto it = items.find(name);
    if (it == items.end()) com::Raise(5, "QueryString", "Invalid procedure call or argument");
    return com::MakeObject<FakeQueryValue>(it->second);
  }
  const com::DispatchTable& Table() const override {
    // Item is the default member here as well, so the query string can be indexed by name
    // directly.
    static const auto t = com::DispatchTable::Build<FakeQueryString>("QueryString")
        .Get("Item", &FakeQueryString::Item, com::DISPID_VALUE)
        .Done();
    return t;
  }
};

class FakeApplication : public hostdouble::Application {
 public:
  // Puts this class's fakes into the base application's slots; they were made by the member
  // initialisers before this body runs. The typed fields below point to the same objects, so tests
  // reach the fake-only members without a cast.
  FakeApplication() {
    document = fakeDocument;
    shell = fakeShell;
    security = fakeSecurity;
    session = fakeSession;
  }
  com::ComPtr<FakeSession> fakeSession = com::MakeObject<FakeSession>();
  com::ComPtr<FakeDocument> fakeDocument = com::MakeObject<FakeDocument>();
  com::ComPtr<FakeSecurity> fakeSecurity = com::MakeObject<FakeSecurity>();
  com::ComPtr<FakeShell> fakeShell = com::MakeObject<FakeShell>();
  com::ComPtr<FakeRecorder> notifications = com::MakeObject<FakeRecorder>();
  com::ComPtr<FakeRecorder> Notifications() const { return notifications; }
  // App.Messages: how often the message service was polled.
  int polls = 0;
  // The application plays its own message service: it returns itself, so App.Messages.SendReceive
  // ends in the counter above.
  com::ComPtr<FakeApplication> Messages() { return com::ComPtr<FakeApplication>(this); }
  void SendReceive() { ++polls; }
  // Plain fields, so a test can put in another server or version before the code reads them.
  std::string server = "https://www.benivo.example", version = "7.1.2";
  std::string Server() const { return server; }
  std::string Version() const { return version; }
  // App.CreateObject: a class of the process's registry, by ProgID.
  com::ComPtr<com::IDispatch> CreateObject(const std::string& progId) const { return com::CreateObject(progId); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeApplication>("QuorvaneApplication")
        .Inherit(hostdouble::Application::Table())
        .Method("CreateObject", &FakeApplication::CreateObject)
        .Get("Notifications", &FakeApplication::Notifications)
        .Get("Messages", &FakeApplication::Messages)
        .Method("SendReceive", &FakeApplication::SendReceive)
        .Get("Server", &FakeApplication::Server)
        .Get("Version", &FakeApplication::Version)
        .Done();
    return t;
  }
};

// The module context: records what is loaded; LoadDialog and LoadWindow run the page the test
// scripts (it writes the clipboard or session, sets the return value, closes the dialog).
class FakeContext : public com::Object {
 public:
  // Kept in call order; a load made from within the page callback comes after the load that opened
  // it.
  std::vector<LoadCall> loads;
  // Optional: with none set, loads are only recorded. It is called for every kind of load, task
  // menus and toolbars included, so a callback meant for one page should look at the call's member
  // or file first.
  std::function<void(const LoadCall&)> page;

  // The module number is dropped, so a test cannot tell from the record which module a page was
  // loaded from.
  void LoadDialog(std::int32_t, const std::string& file, const std::string& title, const Variant& w,
                  const Variant& h, const Variant& flags) {
    Record("LoadDialog", file, title, w, h, flags, "");
  }
  void LoadErrorWindow(std::int32_t, const std::string& file, const std::string& title, const Variant& w,
                       const Variant& h, const Variant& flags) {
    Record("LoadErrorWindow", file, title, w, h, flags, "");
  }
  // Here the id comes before the query and the title, unlike Record, which takes it last. The
  // query itself is not recorded.
  void LoadWindow(std::int32_t, const std::string& file, const std::string& id, const Variant&,
                  const std::string& title, const Variant& w, const Variant& h, const Variant& flags) {
    Record("LoadWindow", file, title, w, h, flags, id);
  }
  // A task menu has no title or size, so those fields stay empty and 0. The number argument, such
  // as the origin LoadProgramTaskmenu passes, is not kept.
  void LoadTaskmenu(std::int32_t, const std::string& file) { Record("LoadTaskmenu", file, "", {}, {}, {}, ""); }
  void LoadToolbar(std::int32_t, const std::string& file) { Record("LoadToolbar", file, "", {}, {}, {}, ""); }
  void LoadPanel(std::int32_t, const std::string& file) { Record("LoadPanel", file, "", {}, {}, {}, ""); }
  void LoadNavbar(std::int32_t, const std::string& file) { Record("LoadNavbar", file, "", {}, {}, {}, ""); }
  // The one optional argument is a height, so it goes into the second size slot and the width
  // stays 0.
  void LoadTitlebar(std::int32_t, const std::string& file, const Variant& h) {
    Record("LoadTitlebar", file, "", {}, h, {}, "");
  }
  const com::DispatchTable& Table() const override {
    using C = FakeContext;
    static const auto t = com::DispatchTable::Build<C>("Context")
        .Method("LoadDialog", &C::LoadDialog)
        .Method("LoadErrorWindow", &C::LoadErrorWindow)
        .Method("LoadWindow", &C::LoadWindow)
        .Method("LoadTaskmenu", &C::LoadTaskmenu)
        .Method("LoadToolbar", &C::LoadToolbar)
        .Method("LoadPanel", &C::LoadPanel)
        .Method("LoadNavbar", &C::LoadNavbar)
        .Method("LoadTitlebar", &C::LoadTitlebar)
        .Done();
    return t;
  }

 private:
  // The common end of all the loads: turns optional arguments into plain numbers, stores the call,
  // then lets the test's page act. It runs synchronously, so whatever the page does has happened
  // by the time the code under test gets control back.
  void Record(const char* member, const std::string& file, const std::string& title, const Variant& w,
              const Variant& h, const Variant& flags, const std::string& id) {
    // Left-out arguments count as 0; others are converted, and a text that is no number raises the
    // conversion error.
    auto number = [](const Variant& v) { return v.IsMissing() || v.IsEmpty() ? 0 : v.ToInt32(); };
    LoadCall call{member, file, title, number(w), number(h), number(flags), id};
    // Stored before the page runs, so the callback already finds its own load in the list.
    loads.push_back(call);
    // The callback gets the local copy, not the list's element: a load made inside it can grow the
    // vector and move its elements.
    if (page) page(call);
  }
};

// A setting row of the open document ("<none>" without one), and whether a table is there.
inline std::string DocumentSetting(com::IDispatch* document, const std::string& name) {
  Variant rs = com::Call(document, "GetDataSet",
                         "SELECT settingValue FROM INTERNAL_settings WHERE settingName='" + name + "'");
  return com::Get(rs, "EOF").ToBool() ? std::string("<none>") : com::Get(rs, "Collect", std::int32_t{0}).ToDisplayString();
}
// COUNT(*) gives a row even for an empty table, so a table without rows still counts as there.
// Whatever ComError the query raises is taken as absence.
inline bool DocumentHasTable(com::IDispatch* document, const std::string& table) {
  try {
    com::Call(document, "GetDataSet", "SELECT COUNT(*) FROM " + table);
    return true;
  } catch (const com::ComError&) {
    return false;
  }
}

// Installs the fakes as the host for one test.
struct FakeHost {
  // app and context are declared further down but are made before this body runs, so both exist
  // when they are installed. Code under test finds them through the process-wide accessors, so
  // only one FakeHost should be alive at a time.
  FakeHost() {
    modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app));
    modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context));
  }
  // Clears the accessors before the members are released, so the next test does not start with
  // this one's host. From then on RequireModuleContext raises error 91.
  ~FakeHost() {
    modQuorvane::SetModuleContext(nullptr);
    modQuorvane::SetApplication(nullptr);
  }
  // The reference is valid only as long as this FakeHost and the shell's dialog are; it must not
  // be kept beyond the test.
  FakeDialog& dialog() { return *app->fakeShell->fakeDialog; }
  FakeShell& shell() { return *app->fakeShell; }
  com::ComPtr<FakeApplication> app = com::MakeObject<FakeApplication>();
  com::ComPtr<FakeContext> context = com::MakeObject<FakeContext>();
};

}  // namespace benivo::testcore
