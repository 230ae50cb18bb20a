// Doubles of what the donor classes reach by name until the real subsystems exist: an
// application object (shell with its dialog, security, modules, provider handler, utilities,
// and the real document provider as App.Document), the core's services (history, default
// values, custom fields, dialogs), the SDK's donor extension registrations, the donors module's
// contact, relationship and group managers, and the grants, memberships and donations modules.
// Each records what it was asked, so tests can check the calls.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "host/Document.h"
#include "host/Modules.h"
#include "host/Security.h"
#include "host/Stores.h"

namespace donormodules {

// ---- the shell, its dialog and the module context ----
class Dialog : public com::Object {
 public:
  std::map<std::string, com::Variant> clipboard;
  bool waitForClose = false;
  com::Variant returnValue;
  int closes = 0, clears = 0;

  com::Variant ClipBoard();
  void ClearClipboard() { clipboard.clear(); ++clears; }
  void Close(const com::Variant&) { ++closes; }
  bool WaitForClose() const { return waitForClose; }
  void SetWaitForClose(bool v) { waitForClose = v; }
  com::Variant ReturnValue() const { return returnValue; }
  const com::DispatchTable& Table() const override;
};

class Shell : public com::Object {
 public:
  struct Report {
    std::string message;
    std::int32_t code;
  };
  std::vector<Report> errors;
  bool pageHandlesStop = true;  // true: the report returns normally; false: it raises
  int doEvents = 0;
  com::ComPtr<Dialog> dialog = com::MakeObject<Dialog>();

  void ErrorUnexpected(const std::string& message, const com::Variant& code);
  void DoEvents() { ++doEvents; }
  // The URLs the shell was sent to, in order.
  std::vector<std::string> navigations;
  void Navigate(const std::string& url) { navigations.push_back(url); }
  // Message boxes and prompts shown, each as "title: text" ("title (flags): text" for a
  // prompt); every prompt is answered with `promptAnswer`.
  std::vector<std::string> boxes, prompts;
  std::int32_t promptAnswer = 6;

  // The data store's calls: user errors are recorded like unexpected ones; trace lines are
  // dropped.
  void ErrorUser(const std::string& message, const com::Variant& code, const com::Variant& stop);
  void MsgBox(const std::string& text, const com::Variant& title) {
    boxes.push_back(Titled(title) + ": " + text);
  }
  std::int32_t MsgPrompt(const std::string& text, std::int32_t flags, const com::Variant& title) {
    prompts.push_back(Titled(title) + " (" + std::to_string(flags) + "): " + text);
    return promptAnswer;
  }
  void Trace(const std::string&, const std::string&, const com::Variant&) {}
  com::ComPtr<Dialog> GetDialog() const { return dialog; }
  const com::DispatchTable& Table() const override;

 private:
  static std::string Titled(const com::Variant& title) {
    return title.IsMissing() || title.IsEmpty() ? std::string() : title.ToDisplayString();
  }
};

class ModuleContext : public com::Object {
 public:
  struct Load {
    std::int32_t from;
    std::string file, title;
    std::int32_t width, height;
    std::string message;  // the clipboard's errorMessage when the dialog opened
  };
  std::vector<Load> dialogs;
  std::deque<com::Variant> answers;  // ReturnValue of each dialog in turn
  com::ComPtr<Dialog> dialog;

  void LoadDialog(std::int32_t from, const std::string& file, const std::string& title, const com::Variant& width,
                  const com::Variant& height, const com::Variant& flags);
  const com::DispatchTable& Table() const override;
};

// ---- the core's services (App.Modules.Provider) ----
class HistoryManage : public com::Object {
 public:
  int made = 0;
  com::ComPtr<com::IDispatch> GetNewHistoryEntry();
  const com::DispatchTable& Table() const override;
};

class DefaultValue : public com::Object {
 public:
  std::string value;
  std::string Value() const { return value; }
  const com::DispatchTable& Table() const override;
};

class DefaultValueManage : public com::Object {
 public:
  std::map<std::string, std::string> defaults;      // key → text, content type 0
  std::set<std::string> active;                     // "table:id" of visible codes
  com::ComPtr<com::IDispatch> GetDefaultValues();
  bool IsDefaultValueActive(const std::string& valueId, const std::string& table, const com::Variant& searchValue);
  com::ComPtr<com::IDispatch> ItemByKey(const std::string& type, const std::string& key);
  const com::DispatchTable& Table() const override;
};

// A donor field definition as Definitions hands it out: its slot and its type.
class FieldDefinition : public com::Object {
 public:
  std::int32_t id = 0, fieldType = 0;
  std::int32_t Id() const { return id; }
  std::int32_t FieldType() const { return fieldType; }
  const com::DispatchTable& Table() const override;
};

class CustomFields : public com::Object {
 public:
  std::map<std::string, com::Variant> defaults;  // member name → default, the visible donor fields
  std::vector<std::int32_t> types;               // DonorType of every call
  std::vector<std::pair<std::int32_t, std::int32_t>> definitions;  // id and FieldType of the visible donor fields
  bool definitionsFail = false;                  // Definitions raises
  void GetCustomFieldValues(std::int32_t donorType, com::Variant& object);
  com::ComPtr<com::Collection> Definitions();
  const com::DispatchTable& Table() const override;
};

class ProgressDialog : public com::Object {
 public:
  std::string title, heading, description;
  int creates = 0;
  std::string Title() const { return title; }
  void SetTitle(const std::string& v) { title = v; }
  std::string Heading() const { return heading; }
  void SetHeading(const std::string& v) { heading = v; }
  std::string Description() const { return description; }
  void SetDescription(const std::string& v) { description = v; }
  void Create() { ++creates; }
  const com::DispatchTable& Table() const override;
};

class Dialogs : public com::Object {
 public:
  std::vector<com::ComPtr<ProgressDialog>> made;
  com::ComPtr<com::IDispatch> NewDialog(const std::string& kind);
  const com::DispatchTable& Table() const override;
};

class ProviderServices : public com::Object {
 public:
  com::ComPtr<HistoryManage> history = com::MakeObject<HistoryManage>();
  com::ComPtr<DefaultValueManage> defaultValues = com::MakeObject<DefaultValueManage>();
  com::ComPtr<CustomFields> customFields = com::MakeObject<CustomFields>();
  com::ComPtr<Dialogs> dialogs = com::MakeObject<Dialogs>();
  com::ComPtr<HistoryManage> History() const { return history; }
  com::ComPtr<DefaultValueManage> DefaultValues() const { return defaultValues; }
  com::ComPtr<CustomFields> GetCustomFields() const { return customFields; }
  com::ComPtr<Dialogs> GetDialogs() const { return dialogs; }
  const com::DispatchTable& Table() const override;
};

// ---- the SDK's donor extension registrations (App.Modules.Benivo.Donors.DonorExtensions) ----
class ClassExtension : public com::Object {
 public:
  std::string className, progId;
  std::string ClassName() const { return className; }
  std::string ProgId() const { return progId; }
  const com::DispatchTable& Table() const override;
};

class SdkDonors : public com::Object {
 public:
  com::ComPtr<com::Collection> extensions = com::MakeObject<com::Collection>();
  void Register(const std::string& className, const std::string& progId);
  com::ComPtr<com::Collection> DonorExtensions() const { return extensions; }
  const com::DispatchTable& Table() const override;
};

class Sdk : public com::Object {
 public:
  com::ComPtr<SdkDonors> donors = com::MakeObject<SdkDonors>();
  com::ComPtr<SdkDonors> Donors() const { return donors; }
  const com::DispatchTable& Table() const override;
};

// An extension that counts its events ("DonorTest.Stats"); "DonorTest.Failing" fails OnChange.
class CountingExtension : public com::Object {
 public:
  static int news, changes;
  com::Variant parent;
  void OnNew(const com::Variant& p) { parent = p; ++news; }
  void OnChange() { ++changes; }
  com::Variant Parent() const { return parent; }
  const com::DispatchTable& Table() const override;
};
class FailingExtension : public com::Object {
 public:
  void OnChange();
  const com::DispatchTable& Table() const override;
};

// ---- the donors module's managers (by ProgID) and the other modules ----
struct ManagerLog {
  std::vector<std::string> calls;  // "GetAddresses(5)" …
  std::map<std::int32_t, std::vector<std::int32_t>> storedGroups;  // donor → group ids
  std::set<std::string> answerNothing;  // contact and relationship members that hand back Nothing
};
ManagerLog& Managers();

class Group : public com::Object {
 public:
  std::int32_t groupId = 0;
  std::int32_t Id() const { return groupId; }
  const com::DispatchTable& Table() const override;
};

// A criteria object and search of the grants, memberships or donations module.
class Criteria : public com::Object {
 public:
  com::Variant fkDonorId, customOrderBy;
  com::Variant DonorId() const { return fkDonorId; }
  void SetDonorId(const com::Variant& v) { fkDonorId = v; }
  com::Variant OrderBy() const { return customOrderBy; }
  void SetOrderBy(const com::Variant& v) { customOrderBy = v; }
  const com::DispatchTable& Table() const override;
};
class SearchModule : public com::Object {
 public:
  std::vector<com::ComPtr<Criteria>> searches;
  com::ComPtr<Criteria> NewCriteria() { return com::MakeObject<Criteria>(); }
  com::ComPtr<com::Collection> Search(const com::Variant& criteria);
  const com::DispatchTable& Table() const override;
};
// App.Modules.Grants (GrantsManage), .Memberships (MembershipsManage), .Donation (Donations).
class ModuleServices : public com::Object {
 public:
  explicit ModuleServices(std::string memberName) : member(std::move(memberName)) {}
  std::string member;
  com::ComPtr<SearchModule> search = com::MakeObject<SearchModule>();
  const com::DispatchTable& Table() const override;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;
};

// ---- the application object ----
class Utils : public com::Object {
 public:
  com::IDispatch* app = nullptr;  // not owned: the application owns this object
  com::ComPtr<com::IDispatch> NewItemList();
  com::ComPtr<com::IDispatch> NewParamList();
  const com::DispatchTable& Table() const override;
};

class App : public com::Object {
 public:
  App();
  com::ComPtr<Shell> shell = com::MakeObject<Shell>();
  com::ComPtr<hostdouble::Security> security = com::MakeObject<hostdouble::Security>();
  com::ComPtr<hostdouble::Modules> modules = com::MakeObject<hostdouble::Modules>();
  com::ComPtr<hostdouble::Session> session = com::MakeObject<hostdouble::Session>();
  com::ComPtr<hostdouble::Preferences> preferences = com::MakeObject<hostdouble::Preferences>();
  com::ComPtr<com::IDispatch> provider;  // the provider handler (GetDocumentType, Utils)
  com::ComPtr<hostdouble::ProviderHandler> handler;  // the same, typed
  com::ComPtr<hostdouble::User> user;
  com::ComPtr<com::IDispatch> document;  // the document provider
  com::ComPtr<Utils> utils = com::MakeObject<Utils>();
  com::ComPtr<ProviderServices> services = com::MakeObject<ProviderServices>();
  com::ComPtr<Sdk> sdk = com::MakeObject<Sdk>();
  com::ComPtr<ModuleServices> grants, memberships, donation;
  com::ComPtr<ModuleContext> context = com::MakeObject<ModuleContext>();
  std::string appDir = "/opt/benivo";
  std::string AppDir() const { return appDir; }
  com::ComPtr<Shell> GetShell() const { return shell; }
  com::ComPtr<hostdouble::Security> GetSecurity() const { return security; }
  com::ComPtr<hostdouble::Session> GetSession() const { return session; }
  com::ComPtr<hostdouble::Preferences> GetPreferences() const { return preferences; }
  com::ComPtr<hostdouble::Modules> GetModules() const { return modules; }
  com::ComPtr<com::IDispatch> GetProvider() const { return provider; }
  com::ComPtr<com::IDispatch> GetDocument() const { return document; }
  com::ComPtr<Utils> GetUtils() const { return utils; }

  const com::DispatchTable& Table() const override;
};

// A new application double installed as the host's application and module context: a
// signed-in administrator (id 7), the real utilities object behind App.Provider.Utils, a Jet
// document type until the caller sets another.
com::ComPtr<App> InstallApp();

// Registers the manager doubles, the extensions, the class extender, the item list and the
// image kit's bitmap under their ProgIDs.
void RegisterDoubles();

// A sound-alike coder for tests: the first letter and the consonant codes, padded with 0.
std::string TestSoundex(const std::string& word, int length);

}  // namespace donormodules
