// The contact tests' host: an application object whose shell records reports and boxes, whose
// security answers scripted rights, whose document is the real data store (a Jet file here, a
// PostgreSQL database in the pg tests), whose modules are the donors module's services (the real
// managers of this folder and the entity layer's DonorManage), the core's code lists and an SDK
// without donor extensions, and whose dialog is the module kit's fake dialog with a page script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/DocumentProvider.h"
#include "fake_dialog.h"
#include "host/Application.h"
#include "host/Document.h"
#include "host/Modules.h"
#include "host/Security.h"
#include "host/Shell.h"
#include "host/Stores.h"

namespace donors::contact::testing {

using com::Variant;

// The host dialog with what the contact code asks of it besides the kit's fake: whether the
// open call waits, closing, and the page's script (SetProgress calls recorded).
class PageScript : public com::Object {
 public:
  std::vector<std::string> progress;  // "count/total/text"
  void SetProgress(const Variant& count, const Variant& total, const Variant& text) {
    progress.push_back(count.ToDisplayString() + "/" + total.ToDisplayString() + "/" + text.ToDisplayString());
  }
  // The mailing progress page's functions: "UpdateProgress:<text>", "ShowCancelButton:False", …
  std::vector<std::string> calls;
  void UpdateProgress(const Variant& message) { calls.push_back("UpdateProgress:" + message.ToDisplayString()); }
  // Arguments given by reference: a page function reads one as a reference object, not its
  // value (a text shown as "[object Object]").
  int byReference = 0;
  com::HRESULT Invoke(com::DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                      com::ExcepInfo* error) override {
    for (const auto& a : args) byReference += a.IsByRef() ? 1 : 0;
    return com::Object::Invoke(id, flags, args, result, error);
  }
  void UpdateDescription(const Variant& text) { calls.push_back("UpdateDescription:" + text.ToDisplayString()); }
  void ShowCancelButton(const Variant& show) { calls.push_back("ShowCancelButton:" + show.ToDisplayString()); }
  const com::DispatchTable& Table() const override;
};
class PageDocument : public com::Object {
 public:
  com::ComPtr<PageScript> script = com::MakeObject<PageScript>();
  com::ComPtr<PageScript> Script() const { return script; }
  const com::DispatchTable& Table() const override;
};
class HostDialog : public modkit_test::FakeDialog {
 public:
  bool waitForClose = false, isOpen = false;
  int closes = 0, waits = 0;
  bool IsOpen() const { return isOpen; }
  std::string Page() const { return page; }
  // A page that never loads: the wait fails when a test says so.
  bool failWait = false;
  bool WaitUntilInitialized(const Variant&) {
    ++waits;
    if (failWait) com::Raise(5, "Dialog", "The dialog's page did not load.");
    return true;
  }
  com::ComPtr<PageDocument> document = com::MakeObject<PageDocument>();
  bool GetWaitForClose() const { return waitForClose; }
  void SetWaitForClose(bool v) { waitForClose = v; }
  void Close(const Variant&) { ++closes, isOpen = false; }
  com::ComPtr<PageDocument> Document() const { return document; }
  com::ComPtr<PageScript> Script() const { return document->script; }
  const com::DispatchTable& Table() const override;
};

// App.Document as the host gives it: the data store's members forwarded, ForceUpdate counted,
// and a fault to inject: the `failAt`-th statement whose text holds `failOn` fails.
class HostDocument : public com::Object {
 public:
  com::ComPtr<benivo::DocumentProvider> real;
  std::string failOn;
  int failAt = 1, seen = 0, forceUpdates = 0;
  // Other computers still connected: the database lock is refused and names them.
  std::string otherComputers;
  std::vector<std::string> statements;

  void Check(const std::string& sql);
  Variant GetDataSet(const std::string& sql, Variant& cursor, Variant& lock, Variant& location);
  Variant Execute(const std::string& sql);
  Variant GetNewRecord(const std::string& table) { return Variant(real->GetNewRecord(table)); }
  // The stored preferences by "section|key"; any other reader takes its default.
  std::map<std::string, Variant> preferences;
  Variant Preferences(const std::string& section, const std::string& key, const Variant&) {
    auto it = preferences.find(section + "|" + key);
    return it == preferences.end() ? Variant() : it->second;
  }
  // The settings read, by key.
  std::map<std::string, int> settingReads;
  Variant Setting(const std::string& key) {
    ++settingReads[key];
    return real->Setting(key);
  }
  void SetSetting(const std::string& key, const Variant& v) { real->SetSetting(key, v); }
  Variant BeginTrans() { return real->BeginTrans(); }
  void CommitTrans() { real->CommitTrans(); }
  void RollbackTrans() { real->RollbackTrans(); }
  com::ComPtr<com::IDispatch> GetDatabaseLock(Variant& message, const Variant& show);
  // A lock request that fails with this text, when a test gives one.
  std::string lockFailure;
  com::ComPtr<com::IDispatch> GetLock(const std::string& key, std::int32_t index, Variant& message, const Variant& show) {
    if (!lockFailure.empty()) com::Raise(5, "Document", lockFailure);
    return real->GetLock(key, index, message, show);
  }
  void ForceUpdate() { ++forceUpdates; }
  const com::DispatchTable& Table() const override;
};

// App.Modules.donor as far as these classes use it.
class Services : public com::Object {
 public:
  com::ComPtr<com::IDispatch> contacts, donors, relationships, groups, attributes, lists, mailing, email, dialogs;
  com::ComPtr<com::IDispatch> Dialogs() const { return dialogs; }
  com::ComPtr<com::IDispatch> EmailService() const { return email; }
  com::ComPtr<com::IDispatch> ListManage() const { return lists; }
  com::ComPtr<com::IDispatch> MailingManage() const { return mailing; }
  com::ComPtr<com::IDispatch> ContactManage() const { return contacts; }
  com::ComPtr<com::IDispatch> DonorManage() const { return donors; }
  com::ComPtr<com::IDispatch> RelationshipManage() const { return relationships; }
  com::ComPtr<com::IDispatch> GroupManage() const { return groups; }
  com::ComPtr<com::IDispatch> AttributeManage() const { return attributes; }
  const com::DispatchTable& Table() const override;
};
class CoreServices : public com::Object {
 public:
  com::ComPtr<com::IDispatch> codes, defaults, fields, history;
  com::ComPtr<com::IDispatch> Codes() const { return codes; }
  // A new donor's defaults (DonorManage.GetNewDonor), when a test gives them.
  com::ComPtr<com::IDispatch> DefaultValues() const { return defaults; }
  com::ComPtr<com::IDispatch> CustomFields() const { return fields; }
  com::ComPtr<com::IDispatch> History() const { return history; }
  const com::DispatchTable& Table() const override;
};
class SdkDonors : public com::Object {
 public:
  com::ComPtr<com::Collection> extensions = com::MakeObject<com::Collection>();
  com::ComPtr<com::Collection> DonorExtensions() const { return extensions; }
  const com::DispatchTable& Table() const override;
};
class Sdk : public com::Object {
 public:
  com::ComPtr<SdkDonors> donors = com::MakeObject<SdkDonors>();
  com::ComPtr<SdkDonors> Donors() const { return donors; }
  const com::DispatchTable& Table() const override;
};

// App.Security with Signout, counted.
class HostSecurity : public hostdouble::Security {
 public:
  int signouts = 0;
  void Signout() { ++signouts, signedIn = false; }
  const com::DispatchTable& Table() const override;
};

class App : public com::Object {
 public:
  App();
  com::ComPtr<hostdouble::Shell> shell = com::MakeObject<hostdouble::Shell>();
  com::ComPtr<HostDialog> dialog = com::MakeObject<HostDialog>();
  com::ComPtr<HostSecurity> security = com::MakeObject<HostSecurity>();
  com::ComPtr<hostdouble::Modules> modules = com::MakeObject<hostdouble::Modules>();
  com::ComPtr<hostdouble::Session> session = com::MakeObject<hostdouble::Session>();
  com::ComPtr<hostdouble::Preferences> preferences = com::MakeObject<hostdouble::Preferences>();
  com::ComPtr<hostdouble::User> user = com::MakeObject<hostdouble::User>();
  com::ComPtr<hostdouble::ProviderHandler> provider = com::MakeObject<hostdouble::ProviderHandler>();
  com::ComPtr<HostDocument> document = com::MakeObject<HostDocument>();
  com::ComPtr<Services> services = com::MakeObject<Services>();
  com::ComPtr<CoreServices> core = com::MakeObject<CoreServices>();
  com::ComPtr<Sdk> sdk = com::MakeObject<Sdk>();

  com::ComPtr<hostdouble::Shell> GetShell() const { return shell; }
  com::ComPtr<HostSecurity> GetSecurity() const { return security; }
  com::ComPtr<hostdouble::Modules> GetModules() const { return modules; }
  com::ComPtr<hostdouble::Session> GetSession() const { return session; }
  com::ComPtr<hostdouble::Preferences> GetPreferences() const { return preferences; }
  std::string AppDir() const { return appDir; }
  std::string appDir = "/opt/benivo";
  com::ComPtr<hostdouble::ProviderHandler> GetProvider() const { return provider; }
  com::ComPtr<HostDocument> GetDocument() const { return document; }
  // App.Utils as the host double hands it out (its FileSystem, which the core's file helpers use).
  com::ComPtr<com::IDispatch> GetUtils() const { return com::MakeObject<hostdouble::Application>()->GetUtils(); }
  const com::DispatchTable& Table() const override;
};

class ContactFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A Jet database from the schema description, open as the document.
  void OpenJet();
  // Opens `provider` as the document.
  void UseDocument(com::ComPtr<benivo::DocumentProvider> provider, std::int32_t type);
  // Makes the core's code lists read the open document.
  void StartCodes();

  void Sql(const std::string& statement);
  Variant Scalar(const std::string& query);
  std::vector<std::string> Column(const std::string& query);
  // A donor row with the given columns (names and SQL literals); answers its id.
  std::int32_t InsertDonor(const std::map<std::string, std::string>& columns = {});
  // A contact row of the donor; answers its id.
  std::int32_t InsertAddress(std::int32_t donor, const std::string& name, const std::string& extra = "");
  std::int32_t InsertPhone(std::int32_t donor, const std::string& name, const std::string& number);
  std::int32_t InsertEmail(std::int32_t donor, const std::string& name, const std::string& address);
  // Stores a VaredIdadid event and three gifts of `donor` (the first with two payments from the
  // event, the second with one and its event set by hand, the third from elsewhere), carries the
  // event's link over twice (12, then 0) and checks that only the event's gifts took it.
  void ExpectTheEventLinkReachesOnlyTheEventsGifts(std::int32_t donor);

  // The messages of the shell's reports and boxes, in order.
  std::vector<std::string> Reports() const;
  std::vector<std::string> Boxes() const;

  // The dialog's page for the dialogs opened next: it remembers the clipboard it finds (Seen),
  // writes `outputs` into it and answers `answer`.
  void Page(Variant answer, std::map<std::string, Variant> outputs = {});
  // A value the page found on the clipboard: "<none>" when there was none, "<nothing>" for
  // Nothing, "<object>" for an object, else its text.
  std::string Seen(const char* name) const;
  std::map<std::string, Variant, com::NoCaseLess> pageClipboard;  // what the page found
  // A dialog controller made by ProgID with the `set` properties, opened twice on Page: cancelled,
  // then confirmed. Each time it loads `page` once (of `height`, when not 0), the page finds the
  // `clipboard` values, and the `readBack` properties hold the page's values after the confirmed
  // open only (the cancelled one leaves them as they were).
  struct ControllerCase {
    const char* progId;
    std::vector<std::pair<const char*, Variant>> set;
    const char* page;
    int height;
    std::vector<std::pair<const char*, const char*>> clipboard;
    std::map<std::string, Variant> outputs;
    std::vector<std::pair<const char*, const char*>> readBack;
  };
  void ExpectReadBackOnlyOnConfirm(const ControllerCase& c);

  com::ComPtr<App> app;
  com::ComPtr<benivo::DocumentProvider> doc;
  modkit_test::FakeContext* context = nullptr;
  com::ComPtr<modkit_test::FakeContext> contextHolder;
  std::filesystem::path dir;
};


}  // namespace donors::contact::testing
