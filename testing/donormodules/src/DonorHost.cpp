// The doubles of DonorHost.h.
#include "donormodules/DonorHost.h"

#include <cctype>

#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/registry.h"
#include "helpers/helpers.h"
#include "image/BitmapObject.h"
#include "procedures/CollectionTemplate.h"
#include "procedures/accessors.h"
#include "qvapui/qvapui.h"
#include "utilities/Utils.h"

namespace donormodules {

namespace {

// The clipboard's Value(name) as a property with an index.
class ClipBoard : public com::Object {
 public:
  // A bare pointer to the dialog whose clipboard this object reads and writes. `keep` refers to
  // the same dialog, so the pointer stays good for as long as a caller holds the clipboard object.
  Dialog* owner = nullptr;
  com::ComPtr<com::IDispatch> keep;
  // A name not stored answers Empty and raises nothing. The second argument is accepted so that
  // callers may pass it, but it is ignored.
  com::Variant Value(const std::string& name, const com::Variant&) const {
    auto it = owner->clipboard.find(name);
    return it == owner->clipboard.end() ? com::Variant() : it->second;
  }
  void SetValue(const std::string& name, const com::Variant& value) { owner->clipboard[name] = value; }
  const com::DispatchTable& Table() const override {
    // The table is built on the first call and then shared by the instances of the class. It can
    // hold nothing that differs from one object to the next, which is why ModuleServices resolves
    // its member name in another way.
    static const auto t = com::DispatchTable::Build<ClipBoard>("ClipBoard")
                              .Get("Value", &ClipBoard::Value)
                              .Put("Value", &ClipBoard::SetValue)
                              .Done();
    return t;
  }
};

class Soundex : public com::Object {
 public:
  // A missing length means 4, and the third argument is ignored. The code under test gets this
  // object from the factory that RegisterDoubles sets, not by a registered class name.
  std::string SoundEx2(const std::string& word, const com::Variant& length, const com::Variant&) {
    return TestSoundex(word, length.IsMissing() ? 4 : length.ToInt32());
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Soundex>("Soundex").Method("SoundEx2", &Soundex::SoundEx2).Done();
    return t;
  }
};

class HistoryEntry : public com::Object {
 public:
  std::string source;
  std::string Source() const { return source; }
  void SetSource(const std::string& s) { source = s; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<HistoryEntry>("HistoryEntry").Property("Source", &HistoryEntry::Source, &HistoryEntry::SetSource).Done();
    return t;
  }
};

// The code under test creates this class by name, so a test has no pointer to the instance. Calls
// and scripted answers therefore go through the shared Managers() log.
class ContactManage : public com::Object {
 public:
  com::ComPtr<com::Collection> Log(const std::string& member, const com::Variant& id) {
    // The call is logged before the answer is chosen, so a call that answers nothing is still on
    // record. GetPhones with id 7 is logged as "GetPhones(7)".
    Managers().calls.push_back(member + "(" + id.ToString() + ")");
    // A member named in `answerNothing` gets a null pointer, which differs from the new, empty
    // collection of the normal answer. Tests can drive both cases.
    if (Managers().answerNothing.count(member)) return {};
    return com::MakeObject<com::Collection>();
  }
  com::ComPtr<com::Collection> GetAddresses(const com::Variant& id) { return Log("GetAddresses", id); }
  com::ComPtr<com::Collection> GetPhones(const com::Variant& id) { return Log("GetPhones", id); }
  com::ComPtr<com::Collection> GetEmails(const com::Variant& id) { return Log("GetEmails", id); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ContactManage>("ContactManage")
                              .Method("GetAddresses", &ContactManage::GetAddresses)
                              .Method("GetPhones", &ContactManage::GetPhones)
                              .Method("GetEmails", &ContactManage::GetEmails)
                              .Done();
    return t;
  }
};

class RelationshipManage : public com::Object {
 public:
  // Follows the same rule as ContactManage::Log: first the record, then a null pointer if the
  // member is named in `answerNothing`, else an empty collection.
  com::ComPtr<com::Collection> GetRelationships(const com::Variant& id) {
    Managers().calls.push_back("GetRelationships(" + id.ToString() + ")");
    if (Managers().answerNothing.count("GetRelationships")) return {};
    return com::MakeObject<com::Collection>();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<RelationshipManage>("RelationshipManage")
                              .Method("GetRelationships", &RelationshipManage::GetRelationships)
                              .Done();
    return t;
  }
};

// Initialize has to run before the collection is handed out. Both GetGroups and the class
// registered as "Donors.Groups" get their collections here, so neither can skip that step.
com::ComPtr<benivo::CollectionTemplate> NewGroups() {
  auto groups = com::MakeObject<benivo::CollectionTemplate>();
  groups->Initialize();
  return groups;
}

com::ComPtr<Group> NewGroup(std::int32_t id) {
  auto g = com::MakeObject<Group>();
  g->groupId = id;
  return g;
}

class GroupManage : public com::Object {
 public:
  // Builds a new collection on each call from the ids stored for the donor. Changes a caller makes
  // to the collection do not reach `storedGroups`.
  com::ComPtr<benivo::CollectionTemplate> GetGroups(const com::Variant& donorId) {
    Managers().calls.push_back("GetGroups(" + donorId.ToString() + ")");
    auto groups = NewGroups();
    for (std::int32_t id : Managers().storedGroups[donorId.ToInt32()]) {
      // The key is a variant holding the number itself, not its text, and it equals the group's
      // own id.
      com::Variant key(id);
      groups->Add(com::Variant(NewGroup(id)), key);
    }
    return groups;
  }
  // Does not look in `storedGroups`: whatever id is asked for comes back as a new group with that
  // id. The second argument is ignored.
  com::ComPtr<Group> GetGroup(std::int32_t id, const com::Variant&) {
    Managers().calls.push_back("GetGroup(" + std::to_string(id) + ")");
    return NewGroup(id);
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<GroupManage>("GroupManage")
                              .Method("GetGroups", &GroupManage::GetGroups)
                              .Method("GetGroup", &GroupManage::GetGroup)
                              .Done();
    return t;
  }
};

}  // namespace

// ---- shell ----

com::Variant Dialog::ClipBoard() {
  // Each read makes a new wrapper, but the values live in the dialog's `clipboard` map, so two
  // wrappers see the same contents. The namespace is spelled out because inside this method the
  // plain name means the method itself.
  auto c = com::MakeObject<donormodules::ClipBoard>();
  c->owner = this;
  // Takes a reference to the dialog so that `owner` cannot outlive it.
  c->keep = com::ComPtr<com::IDispatch>(this);
  return com::Variant(c);
}

const com::DispatchTable& Dialog::Table() const {
  static const auto t = com::DispatchTable::Build<Dialog>("Dialog")
                            .Get("ClipBoard", &Dialog::ClipBoard)
                            .Method("ClearClipboard", &Dialog::ClearClipboard)
                            .Method("Close", &Dialog::Close)
                            .Property("WaitForClose", &Dialog::WaitForClose, &Dialog::SetWaitForClose)
                            .Get("ReturnValue", &Dialog::ReturnValue)
                            .Done();
  return t;
}

void Shell::ErrorUnexpected(const std::string& message, const com::Variant& code) {
  // A missing code is recorded as -1 but raised as 1717. With code 5, both the record and the
  // raised error carry 5; with no code, the test reads -1 and the caller catches 1717.
  const std::int32_t c = code.IsMissing() ? -1 : code.ToInt32();
  // Recorded before the raise, since nothing after the raise would run and the test would find no
  // entry.
  errors.push_back({message, c});
  // With `pageHandlesStop` set the method returns to its caller, so the code after the error call
  // goes on running.
  if (!pageHandlesStop) com::Raise(c == -1 ? 1717 : c, "Shell", message);
}

void Shell::ErrorUser(const std::string& message, const com::Variant& code, const com::Variant& stop) {
  const std::int32_t c = code.IsMissing() ? -1 : code.ToInt32();
  errors.push_back({message, c});
  // A missing `stop` counts as True. The error is raised only if a stop is wanted and
  // `pageHandlesStop` is off; with `stop` False the message is recorded and the caller goes on.
  if ((stop.IsMissing() || stop.ToBool()) && !pageHandlesStop) com::Raise(c == -1 ? 1717 : c, "Shell", message);
}

const com::DispatchTable& Shell::Table() const {
  static const auto t = com::DispatchTable::Build<Shell>("Shell")
                            .Method("ErrorUnexpected", &Shell::ErrorUnexpected)
                            .Method("ErrorUser", &Shell::ErrorUser)
                            .Method("MsgBox", &Shell::MsgBox)
                            .Method("MsgPrompt", &Shell::MsgPrompt)
                            .Method("Trace", &Shell::Trace)
                            .Method("DoEvents", &Shell::DoEvents)
                            .Method("Navigate", &Shell::Navigate)
                            .Get("Dialog", &Shell::GetDialog)
                            .Done();
  return t;
}

// Opens no window: it takes the place of the whole visit to the dialog. When it returns, the
// scripted answer is already in the dialog's return value.
void ModuleContext::LoadDialog(std::int32_t from, const std::string& file, const std::string& title,
                               const com::Variant& width, const com::Variant& height, const com::Variant&) {
  std::string message;
  if (dialog) {
    // The message is copied at the moment of opening, because the caller may clear or overwrite
    // the clipboard afterwards. It stays empty if no "errorMessage" was stored.
    auto it = dialog->clipboard.find("errorMessage");
    if (it != dialog->clipboard.end()) message = it->second.ToString();
    // Answers are used up in order, one for each opening. With True and False queued, the first
    // opening returns True, the second False and the third Empty, so an old answer is not left
    // over from the opening before.
    dialog->returnValue = answers.empty() ? com::Variant() : answers.front();
    if (!answers.empty()) answers.pop_front();
  }
  // Recorded even without a dialog, in which case the message is empty. A width or height not
  // passed is recorded as 0.
  dialogs.push_back({from, file, title, width.IsMissing() ? 0 : width.ToInt32(), height.IsMissing() ? 0 : height.ToInt32(),
                     message});
}

const com::DispatchTable& ModuleContext::Table() const {
  static const auto t =
      com::DispatchTable::Build<ModuleContext>("ModuleContext").Method("LoadDialog", &ModuleContext::LoadDialog).Done();
  return t;
}

// ---- core services ----

com::ComPtr<com::IDispatch> HistoryManage::GetNewHistoryEntry() {
  // Counts the entries handed out. The entry itself is not kept here, so a test that needs it must
  // get it from the code under test.
  ++made;
  return com::MakeObject<HistoryEntry>();
}
const com::DispatchTable& HistoryManage::Table() const {
  static const auto t = com::DispatchTable::Build<HistoryManage>("HistoryManage")
                            .Method("GetNewHistoryEntry", &HistoryManage::GetNewHistoryEntry)
                            .Done();
  return t;
}

const com::DispatchTable& DefaultValue::Table() const {
  // Late-bound callers read the property "DefaultValue", which is answered by the method Value.
  static const auto t = com::DispatchTable::Build<DefaultValue>("DefaultValue").Get("DefaultValue", &DefaultValue::Value).Done();
  return t;
}

// The manager is its own list of default values, so ItemByKey on the result reads the same
// `defaults` that the test filled.
com::ComPtr<com::IDispatch> DefaultValueManage::GetDefaultValues() { return com::ComPtr<com::IDispatch>(this); }

bool DefaultValueManage::IsDefaultValueActive(const std::string& valueId, const std::string& table, const com::Variant&) {
  // An empty id or table counts as active, before `active` is looked at.
  if (valueId.empty() || table.empty()) return true;
  // Entries of `active` are written as table, colon, id. For id "12" in table "Titles" the test
  // must have stored "Titles:12"; otherwise the value is inactive.
  return active.count(table + ":" + valueId) > 0;
}

com::ComPtr<com::IDispatch> DefaultValueManage::ItemByKey(const std::string& type, const std::string& key) {
  auto v = com::MakeObject<DefaultValue>();
  // Only type "0" is looked up in `defaults`. Another type, or an unknown key, still gives a
  // DefaultValue object with its initial value, so the caller does not get a null pointer.
  if (type == "0") {
    auto it = defaults.find(key);
    if (it != defaults.end()) v->value = it->second;
  }
  return v;
}

const com::DispatchTable& DefaultValueManage::Table() const {
  static const auto t = com::DispatchTable::Build<DefaultValueManage>("DefaultValueManage")
                            .Method("GetDefaultValues", &DefaultValueManage::GetDefaultValues)
                            .Method("IsDefaultValueActive", &DefaultValueManage::IsDefaultValueActive)
                            .Method("ItemByKey", &DefaultValueManage::ItemByKey)
                            .Done();
  return t;
}

void CustomFields::GetCustomFieldValues(std::int32_t donorType, com::Variant& object) {
  // The type is noted before the early return, so a test sees calls for types that fill in
  // nothing.
  types.push_back(donorType);
  if (donorType != -1) return;
  // Each default is written by name through late binding, so `object` must be an object that
  // accepts every member named in `defaults`.
  for (const auto& [member, value] : defaults) com::Put(object, member, value);
}

com::ComPtr<com::Collection> CustomFields::Definitions() {
  // Raised before the collection is made, so the caller gets either all definitions or an error,
  // not a partial list.
  if (definitionsFail) com::Raise(3021, "CustomFields", "The field definitions could not be read.");
  auto out = com::MakeObject<com::Collection>();
  for (const auto& [id, type] : definitions) {
    auto d = com::MakeObject<FieldDefinition>();
    d->id = id;
    d->fieldType = type;
    // The collection holds its own reference to the definition, which therefore lives on when `d`
    // goes out of scope at the end of the pass.
    out->Add(com::Variant(com::ComPtr<com::IDispatch>(d.get())));
  }
  return out;
}

const com::DispatchTable& FieldDefinition::Table() const {
  static const auto t = com::DispatchTable::Build<FieldDefinition>("FieldDefinition")
                            .Get("id", &FieldDefinition::Id)
                            .Get("FieldType", &FieldDefinition::FieldType)
                            .Done();
  return t;
}

const com::DispatchTable& CustomFields::Table() const {
  static const auto t = com::DispatchTable::Build<CustomFields>("CustomFields")
                            .Method("GetCustomFieldValues", &CustomFields::GetCustomFieldValues)
                            .Method("Definitions", &CustomFields::Definitions)
                            .Done();
  return t;
}

const com::DispatchTable& ProgressDialog::Table() const {
  static const auto t =
      com::DispatchTable::Build<ProgressDialog>("ProgressBarDialog")
          .Property("Title", &ProgressDialog::Title, &ProgressDialog::SetTitle)
          .Property("Heading", &ProgressDialog::Heading, &ProgressDialog::SetHeading)
          .Property("Description", &ProgressDialog::Description, &ProgressDialog::SetDescription)
          .Method("Create", &ProgressDialog::Create)
          .Done();
  return t;
}

com::ComPtr<com::IDispatch> Dialogs::NewDialog(const std::string& kind) {
  // The comparison is exact, including case. A kind other than "progressbar" raises error 5 and
  // adds nothing to `made`.
  if (kind != "progressbar") com::Raise(5, "Dialogs", "Unknown dialog " + kind);
  // The test and the caller share this object. `made` keeps it alive, so its title, heading and
  // description can be read after the caller has let go of it.
  made.push_back(com::MakeObject<ProgressDialog>());
  return made.back();
}
const com::DispatchTable& Dialogs::Table() const {
  static const auto t = com::DispatchTable::Build<Dialogs>("Dialogs").Method("NewDialog", &Dialogs::NewDialog).Done();
  return t;
}

const com::DispatchTable& ProviderServices::Table() const {
  static const auto t =
      com::DispatchTable::Build<ProviderServices>("ProviderServices")
          .Get("History", &ProviderServices::History)
          .Get("DefaultValues", &ProviderServices::DefaultValues)
          .Get("CustomFields", &ProviderServices::GetCustomFields)
          .Get("Dialogs", &ProviderServices::GetDialogs)
          .Done();
  return t;
}

// ---- SDK ----

const com::DispatchTable& ClassExtension::Table() const {
  static const auto t = com::DispatchTable::Build<ClassExtension>("ClassExtension")
                            .Get("ClassName", &ClassExtension::ClassName)
                            .Get("ProgId", &ClassExtension::ProgId)
                            .Done();
  return t;
}

void SdkDonors::Register(const std::string& className, const std::string& progId) {
  auto e = com::MakeObject<ClassExtension>();
  e->className = className;
  e->progId = progId;
  // Entries are added without a key and without a check for duplicates, so registering a class
  // twice lists it twice.
  extensions->Add(com::Variant(e));
}
const com::DispatchTable& SdkDonors::Table() const {
  static const auto t =
      com::DispatchTable::Build<SdkDonors>("Donors").Get("DonorExtensions", &SdkDonors::DonorExtensions).Done();
  return t;
}
const com::DispatchTable& Sdk::Table() const {
  // The SDK is reached step by step: the module registered as "Benivo", then Donors, then
  // DonorExtensions, which lists what Register added.
  static const auto t = com::DispatchTable::Build<Sdk>("Benivo").Get("Donors", &Sdk::Donors).Done();
  return t;
}

// The counters are static because the extension is created by name and the test holds no instance.
// They last for the whole process and InstallApp does not reset them, so a test should set them to
// zero or compare with the values at its start.
int CountingExtension::news = 0;
int CountingExtension::changes = 0;
const com::DispatchTable& CountingExtension::Table() const {
  static const auto t = com::DispatchTable::Build<CountingExtension>("DonorStats")
                            .Method("OnNew", &CountingExtension::OnNew)
                            .Method("OnChange", &CountingExtension::OnChange)
                            .Get("Parent", &CountingExtension::Parent)
                            .Done();
  return t;
}
// Fails on each call, so that tests can see how the code under test copes with an extension that
// raises. OnChange is the only member in its table.
void FailingExtension::OnChange() { com::Raise(1717, "DonorTest.Failing", "statistics are not available"); }
const com::DispatchTable& FailingExtension::Table() const {
  static const auto t =
      com::DispatchTable::Build<FailingExtension>("Failing").Method("OnChange", &FailingExtension::OnChange).Done();
  return t;
}

// ---- managers and modules ----

ManagerLog& Managers() {
  // One log for the whole process, made on first use. InstallApp leaves it as it is, so calls,
  // stored groups and `answerNothing` from an earlier test in the process remain until a test
  // clears them.
  static ManagerLog log;
  return log;
}

const com::DispatchTable& Group::Table() const {
  static const auto t = com::DispatchTable::Build<Group>("Group").Get("id", &Group::Id).Done();
  return t;
}

const com::DispatchTable& Criteria::Table() const {
  static const auto t =
      com::DispatchTable::Build<Criteria>("Criteria")
          .Property("FKDonorId", &Criteria::DonorId, &Criteria::SetDonorId)
          .Property("CustomOrderBy", &Criteria::OrderBy, &Criteria::SetOrderBy)
          .Done();
  return t;
}

com::ComPtr<com::Collection> SearchModule::Search(const com::Variant& criteria) {
  // The cast gives null both for no object and for an object of another class. Either way error 5
  // is raised, and nothing is added to `searches`.
  auto* c = dynamic_cast<Criteria*>(criteria.RawDispatch());
  if (!c) com::Raise(5, "Search", "The search requires a valid search class");
  // Keeps the criteria object itself, not a copy, so a test can read the donor id and the order
  // after the search. A change made to it later shows here too.
  searches.push_back(com::ComPtr<Criteria>(c));
  return com::MakeObject<com::Collection>();
}

const com::DispatchTable& SearchModule::Table() const {
  // Three criteria names lead to one method and three search names to another. `searches`
  // therefore does not tell which of the names was called; that shows from which module's `search`
  // holds the entry.
  static const auto t = com::DispatchTable::Build<SearchModule>("Manage")
                            .Method("GetNewGrantsCriteria", &SearchModule::NewCriteria)
                            .Method("GetNewMembershipsCriteria", &SearchModule::NewCriteria)
                            .Method("GetNewRecurringProfilesCriteria", &SearchModule::NewCriteria)
                            .Method("GetGrantsBySearch", &SearchModule::Search)
                            .Method("GetMembershipsBySearch", &SearchModule::Search)
                            .Method("GetRecurringProfilesBySearch", &SearchModule::Search)
                            .Done();
  return t;
}

const com::DispatchTable& ModuleServices::Table() const {
  // The table is left empty on purpose of the design: the one member's name is given to the
  // constructor and differs by instance, so ResolveName and InvokeDynamic answer for it.
  static const auto t = com::DispatchTable::Build<ModuleServices>("ModuleServices").Done();
  return t;
}
com::HRESULT ModuleServices::ResolveName(std::string_view name, com::DISPID& id) {
  // Names are compared without regard to case, as late-bound callers expect. The instance made
  // with "GrantsManage" also answers to "grantsmanage", and to no other name.
  if (!com::EqualsNoCase(name, member)) return com::DISP_E_UNKNOWNNAME;
  // The number only has to match the one InvokeDynamic tests for; change both together.
  id = 500;
  return com::S_OK;
}
com::HRESULT ModuleServices::InvokeDynamic(com::DISPID id, com::WORD, std::span<com::Variant>, com::Variant* result,
                                           com::ExcepInfo*) {
  if (id != 500) return com::DISP_E_MEMBERNOTFOUND;
  // A caller that does not want the value may pass no result, and the call still succeeds. The
  // call kind and arguments are ignored, so a property read and a method call get the same
  // `search`.
  if (result) *result = com::Variant(search);
  return com::S_OK;
}

// ---- application ----

com::ComPtr<com::IDispatch> Utils::NewItemList() {
  // Created by name through the class registry, so the class must be registered before this is
  // read. OnInitialize then gives the list its application. As the member is a property, each read
  // makes a new list.
  auto list = com::CreateObject("QUORVANE_1_12.ItemList");
  com::Call(list, "OnInitialize", com::Variant(app));
  return list;
}
com::ComPtr<com::IDispatch> Utils::NewParamList() { return com::CreateObject("QUORVANE_1_12.ParamList"); }
const com::DispatchTable& Utils::Table() const {
  static const auto t = com::DispatchTable::Build<Utils>("Utils")
                            .Get("NewItemList", &Utils::NewItemList)
                            .Get("NewParamList", &Utils::NewParamList)
                            .Done();
  return t;
}

App::App() {
  // NewItemList passes this on to OnInitialize, so it is set before the application can be used.
  utils->app = this;
  // These three must exist before the Register calls below, which would otherwise enter null
  // pointers. Each constructor argument is the member name that the module answers to.
  grants = com::MakeObject<ModuleServices>("GrantsManage");
  memberships = com::MakeObject<ModuleServices>("MembershipsManage");
  donation = com::MakeObject<ModuleServices>("Donations");
  modules->Register("Provider", services);
  modules->Register("Benivo", sdk);
  modules->Register("Grants", grants);
  modules->Register("Memberships", memberships);
  // The module's name and its member's name differ here: "Donation" is looked up in the registry,
  // and "Donations" is then read on the object found.
  modules->Register("Donation", donation);
  // Shell and module context share one dialog. That is how a return value set by LoadDialog
  // reaches code that reads it through Shell.Dialog.
  context->dialog = shell->dialog;
}

const com::DispatchTable& App::Table() const {
  static const auto t = com::DispatchTable::Build<App>("QuorvaneApplication")
                            .Get("Shell", &App::GetShell)
                            .Get("Security", &App::GetSecurity)
                            .Get("Session", &App::GetSession)
                            .Get("Preferences", &App::GetPreferences)
                            .Get("Modules", &App::GetModules)
                            .Get("Provider", &App::GetProvider)
                            .Get("Document", &App::GetDocument)
                            .Get("Utils", &App::GetUtils)
                            .Get("AppDir", &App::AppDir)
                            .Done();
  return t;
}

com::ComPtr<App> InstallApp() {
  auto app = com::MakeObject<App>();
  // Held both as the typed `handler`, for the test to script, and as `provider`. Replacing one of
  // them later does not change the other.
  app->handler = com::MakeObject<hostdouble::ProviderHandler>();
  app->handler->utils = com::MakeObject<benivo::Utils>();
  app->provider = app->handler;
  // The default is a signed-in user who may do everything. A test of refused rights or of a
  // missing session turns these off after the call.
  app->security->signedIn = true;
  app->security->hasSession = true;
  app->security->allowAll = true;
  app->user = com::MakeObject<hostdouble::User>();
  app->user->userId = 7;
  app->user->name = "Ada";
  app->user->role = 4;
  // The current user and the entry in the user list are one object, so a change to `app->user`
  // shows in both.
  app->security->currentUser = app->user;
  app->security->users->users.push_back(app->user);
  // The globals are set last, when the application is fully wired. They replace those of an
  // earlier test and stay set until EndTestHost clears them.
  benivo::modQuorvane::SetApplication(app);
  benivo::modQuorvane::SetModuleContext(app->context);
  return app;
}

// Has to run before code creates one of these classes by name. StartTestHost calls it through a
// static, so it runs once however many tests follow.
void RegisterDoubles() {
  auto& r = com::ClassRegistry::Instance();
  qvapui::RegisterQvapuiClasses(r);
  helpers::RegisterHelperClasses(r);
  image::RegisterImageClasses(r);
  r.Register("Donors.ContactManage", com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-000000000001"),
             [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<ContactManage>().get())); });
  r.Register("Donors.RelationshipManage", com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-000000000002"), [] {
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<RelationshipManage>().get()));
  });
  r.Register("Donors.GroupManage", com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-000000000003"),
             [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<GroupManage>().get())); });
  r.Register("Donors.Groups", com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-000000000004"),
             [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(NewGroups().get())); });
  // The extensions are registered under names that a test can pass to SdkDonors::Register, so the
  // code under test creates them as it would a real extension.
  r.RegisterClass<CountingExtension>("DonorTest.Stats", com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-000000000005"));
  r.RegisterClass<FailingExtension>("DonorTest.Failing", com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-000000000006"));
  benivo::Utils::SetSoundexFactory([] { return com::ComPtr<com::IDispatch>(com::MakeObject<Soundex>()); });
}

// Keeps the first letter, then adds a digit for each later letter whose code is neither 0 nor the
// code just before it, and pads with zeros. "Robert" gives R, 1, 6, 3, so "R163"; "Ada" gives
// "A3", padded to "A300" for length 4.
std::string TestSoundex(const std::string& word, int length) {
  static const char* codes = "01230120022455012623010202";  // a..z
  std::string out;
  char last = 0;
  for (char ch : word) {
    // Characters that are not letters are skipped without touching `last`, so "O'Brien" and
    // "OBrien" both give "O165". The cast is needed because isalpha is undefined for negative char
    // values.
    if (!std::isalpha(static_cast<unsigned char>(ch))) continue;
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    char code = codes[up - 'A'];
    if (out.empty()) {
      out += up;
    } else if (code != '0' && code != last) {
      out += code;
    }
    // Set for the first letter and for code 0 as well. In "Pfister" the f has the same code as the
    // P and is dropped, giving "P236". In "Jackson" the a resets `last`, so c adds a 2, while k
    // and s repeat it and add nothing: "J250".
    last = code;
  }
  // A word without letters gives an empty string, not a row of zeros.
  if (out.empty()) return "";
  while (static_cast<int>(out.size()) < length) out += '0';
  // Longer codes are cut here, since the loop reads the whole word whatever the length asked for.
  return out.substr(0, static_cast<std::size_t>(length));
}

}  // namespace donormodules
