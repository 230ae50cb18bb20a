// The contact tests' host (see fixture.h).
#include "fixture.h"

#include <unistd.h>

#include "com/enum.h"
#include "com/registry.h"
#include "contact/ContactManage.h"
#include "contact/Register.h"
#include "contact/VaredIdadid.h"
#include "datastore/JetTemplate.h"
#include "donors/DonorManage.h"
#include "procedures/accessors.h"
#include "qvapui/qvapui.h"
#include "services/Codes.h"
#include "testing/test_folder.h"

namespace donors::contact::testing {

// The table maps the names used in late-bound calls to the C++ methods, so a method the module
// calls by name must be listed here as well as declared. The static local is built on the first
// call and shared by all instances; the other Table methods work the same way.
const com::DispatchTable& PageScript::Table() const {
  static const auto t =
      com::DispatchTable::Build<PageScript>("Script")
          .Method("SetProgress", &PageScript::SetProgress)
          .Method("UpdateProgress", &PageScript::UpdateProgress)
          .Method("UpdateDescription", &PageScript::UpdateDescription)
          .Method("ShowCancelButton", &PageScript::ShowCancelButton)
          .Done();
  return t;
}
// Lets a caller go through Document.Script to reach the page's functions; HostDialog also offers
// Script directly.
const com::DispatchTable& PageDocument::Table() const {
  static const auto t = com::DispatchTable::Build<PageDocument>("Document").Get("Script", &PageDocument::Script).Done();
  return t;
}
// Takes over the entries of FakeDialog and adds the host's own. The call to FakeDialog::Table is
// qualified on purpose: a plain virtual call would come back into this function while its static
// is still being built.
const com::DispatchTable& HostDialog::Table() const {
  static const auto t = com::DispatchTable::Build<HostDialog>("QuorvaneDialog")
                            .Inherit(FakeDialog::Table())
                            .Property("WaitForClose", &HostDialog::GetWaitForClose, &HostDialog::SetWaitForClose)
                            .Method("Close", &HostDialog::Close)
                            .Get("Document", &HostDialog::Document)
                            .Get("Script", &HostDialog::Script)
                            .Get("IsOpen", &HostDialog::IsOpen)
                            .Get("Page", &HostDialog::Page)
                            .Method("WaitUntilInitialized", &HostDialog::WaitUntilInitialized)
                            .Done();
  return t;
}
const com::DispatchTable& HostSecurity::Table() const {
  static const auto t = com::DispatchTable::Build<HostSecurity>("QuorvaneSecurity")
                            .Inherit(hostdouble::Security::Table())
                            .Method("Signout", &HostSecurity::Signout)
                            .Done();
  return t;
}
// Notes each statement before deciding whether to fail it, so the failing one is in the list too.
// With failOn "UPDATE" and failAt 2, the first matching statement passes, the second raises and a
// third passes again, because the count must equal failAt. An empty failOn turns failures off.
void HostDocument::Check(const std::string& sql) {
  statements.push_back(sql);
  if (failOn.empty() || sql.find(failOn) == std::string::npos) return;
  if (++seen == failAt) com::Raise(3146, "Test", "An injected failure at: " + sql);
}
Variant HostDocument::GetDataSet(const std::string& sql, Variant& cursor, Variant& lock, Variant& location) {
  // Runs before the real call, so a statement that is made to fail never reaches the database.
  Check(sql);
  return Variant(real->GetDataSet(sql, cursor, lock, location));
}
Variant HostDocument::Execute(const std::string& sql) {
  Check(sql);
  return Variant(real->Execute(sql));
}
namespace {
// The holder a refused lock names: a user on the first of the other computers.
class RefusedLockInfo : public com::Object {
 public:
  std::string computer;
  // A different user from the signed-in one, whose id is 7, so the lock belongs to somebody else.
  std::int32_t UserId() const { return 2; }
  std::string ComputerName() const { return computer; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<RefusedLockInfo>("LockInfo")
                              .Get("UserId", &RefusedLockInfo::UserId)
                              .Get("ComputerName", &RefusedLockInfo::ComputerName)
                              .Done();
    return t;
  }
};
class RefusedLock : public com::Object {
 public:
  // Created together with the lock, so LockInfo has an object to return from the start.
  com::ComPtr<RefusedLockInfo> info = com::MakeObject<RefusedLockInfo>();
  bool Locked() const { return false; }
  com::ComPtr<RefusedLockInfo> LockInfo() const { return info; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<RefusedLock>("Lock")
                              .Get("Locked", &RefusedLock::Locked)
                              .Get("LockInfo", &RefusedLock::LockInfo)
                              .Done();
    return t;
  }
};
}  // namespace

com::ComPtr<com::IDispatch> HostDocument::GetDatabaseLock(Variant& message, const Variant& show) {
  // Without other computers the real document gives the lock; naming some in otherComputers is how
  // a test gets a refusal.
  if (otherComputers.empty()) return real->GetDatabaseLock(message, show);
  std::string text = message.ToDisplayString();
  const auto at = text.find("<<LOCKDBUSERS>>");
  // 15 is the length of the <<LOCKDBUSERS>> marker. Just the first marker is replaced, and a
  // message without one stays as it is.
  if (at != std::string::npos) text.replace(at, 15, otherComputers);
  // Message is passed by reference, so the caller gets the filled-in text back and can show it.
  message = Variant(text);
  auto lock = com::MakeObject<RefusedLock>();
  // Takes the text up to the first comma: "PC-1,PC-2" gives "PC-1". With one computer find returns
  // npos and substr takes the whole text.
  lock->info->computer = otherComputers.substr(0, otherComputers.find(','));
  return lock;
}

// Callers that use the document by name come in through these entries, so their GetDataSet and
// Execute calls pass through Check.
const com::DispatchTable& HostDocument::Table() const {
  using D = HostDocument;
  static const auto t = com::DispatchTable::Build<D>("QuorvaneDocument")
                            .Method("GetDataSet", &D::GetDataSet)
                            .Method("Execute", &D::Execute)
                            .Method("GetNewRecord", &D::GetNewRecord)
                            .Get("Preferences", &D::Preferences)
                            .Property("Setting", &D::Setting, &D::SetSetting)
                            .Method("BeginTrans", &D::BeginTrans)
                            .Method("CommitTrans", &D::CommitTrans)
                            .Method("RollbackTrans", &D::RollbackTrans)
                            .Method("GetDatabaseLock", &D::GetDatabaseLock)
                            .Method("GetLock", &D::GetLock)
                            .Method("ForceUpdate", &D::ForceUpdate)
                            .Done();
  return t;
}

// Relationship and RelationshipManage lead to the same getter, so both names reach one object. The
// managers behind these getters are set in ContactFixture::SetUp.
const com::DispatchTable& Services::Table() const {
  static const auto t = com::DispatchTable::Build<Services>("DonorServices")
                            .Get("ContactManage", &Services::ContactManage)
                            .Get("DonorManage", &Services::DonorManage)
                            .Get("RelationshipManage", &Services::RelationshipManage)
                            .Get("Relationship", &Services::RelationshipManage)
                            .Get("GroupManage", &Services::GroupManage)
                            .Get("AttributeManage", &Services::AttributeManage)
                            .Get("ListManage", &Services::ListManage)
                            .Get("MailingManage", &Services::MailingManage)
                            .Get("EmailService", &Services::EmailService)
                            .Get("Dialogs", &Services::Dialogs)
                            .Done();
  return t;
}
// Codes returns the object that StartCodes last put in place.
const com::DispatchTable& CoreServices::Table() const {
  static const auto t = com::DispatchTable::Build<CoreServices>("ProviderServices")
                            .Get("Codes", &CoreServices::Codes)
                            .Get("DefaultValues", &CoreServices::DefaultValues)
                            .Get("CustomFields", &CoreServices::CustomFields)
                            .Get("History", &CoreServices::History)
                            .Done();
  return t;
}
// With Sdk below it forms the path by name from the Benivo module through Donors to
// DonorExtensions.
const com::DispatchTable& SdkDonors::Table() const {
  static const auto t =
      com::DispatchTable::Build<SdkDonors>("Donors").Get("DonorExtensions", &SdkDonors::DonorExtensions).Done();
  return t;
}
const com::DispatchTable& Sdk::Table() const {
  static const auto t = com::DispatchTable::Build<Sdk>("Benivo").Get("Donors", &Sdk::Donors).Done();
  return t;
}

App::App() {
  // The shell and the app share one dialog, and SetUp gives the same one to the module context. A
  // value put on its clipboard through one of them is therefore seen through the others.
  shell->dialog = dialog;
  shell->pageHandlesStop = true;
  // Tests start with a signed-in user who is allowed everything; a test about refusal has to
  // change this itself.
  security->signedIn = security->hasSession = true;
  security->allowAll = true;
  user->userId = 7, user->name = "Ada", user->role = 4;
  // The current user and the entry in the user list are one object, so a change to one shows in
  // the other.
  security->currentUser = user;
  security->users->users.push_back(user);
  // The services object is registered before it has its managers. SetUp fills in the same object
  // later, so lookups by module name find them.
  modules->Register("donor", services);
  modules->Register("Provider", core);
  modules->Register("Benivo", sdk);
}

const com::DispatchTable& App::Table() const {
  static const auto t = com::DispatchTable::Build<App>("QuorvaneApplication")
                            .Get("Shell", &App::GetShell)
                            .Get("Security", &App::GetSecurity)
                            .Get("Modules", &App::GetModules)
                            .Get("Session", &App::GetSession)
                            .Get("Preferences", &App::GetPreferences)
                            .Get("AppDir", &App::AppDir)
                            .Get("Provider", &App::GetProvider)
                            .Get("Document", &App::GetDocument)
                            .Get("Utils", &App::GetUtils)
                            .Done();
  return t;
}

void ContactFixture::SetUp() {
  // The class registry is shared by the whole process, so a static initialiser registers the
  // classes once, for the first test, and later tests skip it.
  static bool registered = [] {
    auto& r = com::ClassRegistry::Instance();
    qvapui::RegisterQvapuiClasses(r);
    RegisterContactClasses(r);
    return true;
  }();
  (void)registered;
  // A new app for each test, so error reports, message boxes and recorded statements start empty.
  app = com::MakeObject<App>();
  contextHolder = com::MakeObject<modkit_test::FakeContext>();
  context = contextHolder.get();
  // Page writes its answers to the app's dialog, and the controllers must read them from the same
  // one.
  context->dialog = app->dialog;
  context->closeAfterPage = false;
  app->services->contacts = com::CreateObject("Donors.ContactManage");
  app->services->donors = com::MakeObject<donors::DonorManage>();
  for (const char* name : {"Donors.RelationshipManage", "Donors.GroupManage", "Donors.AttributeManage"}) {
    com::CLSID clsid;
    // A class that isn't registered is skipped and its service stays unset, so the fixture also
    // works without it.
    if (com::ClassRegistry::Instance().CLSIDFromProgID(name, clsid) != com::S_OK) continue;
    auto made = com::CreateObject(name);
    // The cast to std::string makes this compare the text; comparing two const char* would compare
    // addresses.
    if (std::string(name) == "Donors.RelationshipManage") app->services->relationships = made;
    if (std::string(name) == "Donors.GroupManage") app->services->groups = made;
    if (std::string(name) == "Donors.AttributeManage") app->services->attributes = made;
  }
  // The module's application and context are global, so each test sets them and TearDown clears
  // them; otherwise the next test could meet objects of this one.
  benivo::modQuorvane::SetApplication(app);
  benivo::modQuorvane::SetModuleContext(contextHolder);
  dir = testing_support::TestFolder("bv-contact");
  // Clears what a run that was cut short may have left in the folder. It does nothing if the
  // folder isn't there.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
}

void ContactFixture::TearDown() {
  app->dialog->handler.reset();
  // The app's document and the fixture both hold the provider (see UseDocument), so both let go
  // before the folder with the database file is removed.
  app->document->real = nullptr;
  doc = nullptr;
  benivo::modQuorvane::SetApplication(nullptr);
  benivo::modQuorvane::SetModuleContext(nullptr);
  std::filesystem::remove_all(dir);
}

void ContactFixture::OpenJet() {
  // The schema is built once per run and copied for each test: building it is the slow part.
  static const std::filesystem::path made = [] {
    // The process id keeps test programs that run at the same time from writing the same template.
    auto p = std::filesystem::temp_directory_path() / ("bv-contact-template-" + std::to_string(::getpid()) + ".bds");
    // A killed run leaves its template behind, and a later run can get the same process id.
    std::error_code stale;
    // The overload with an error code doesn't throw, and a file that isn't there is no error.
    std::filesystem::remove(p, stale);
    benivo::JetTemplate::Write(p.string());
    return p;
  }();
  // Static objects are destroyed in reverse order of construction. Cleanup is constructed after
  // made, so its destructor runs while the path still exists.
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      // An exception leaving a destructor here would end the program, so the error goes into ec
      // and is ignored.
      std::filesystem::remove(made, ec);
    }
  } cleanup;
  const std::string path = (dir / "contacts.bds").string();
  // Each test works on its own copy, so its writes reach neither the template nor another test.
  std::filesystem::copy_file(made, path, std::filesystem::copy_options::overwrite_existing);
  doc = com::MakeObject<benivo::DocumentProvider>();
  // The type is set before Load and the store is opened after it; UseDocument then gets a provider
  // that is ready for queries.
  doc->SetDocumentType(0, true);
  doc->Load(path, "Ada");
  doc->OpenDataStore();
  UseDocument(doc, 0);
}

// The same provider is kept twice: as doc for the fixture's own SQL, and behind the app's document
// for the code under test. StartCodes comes last, so the code lists initialise with the new
// document in place.
void ContactFixture::UseDocument(com::ComPtr<benivo::DocumentProvider> provider, std::int32_t type) {
  doc = provider;
  app->document->real = provider;
  app->provider->documentType = type;
  StartCodes();
}

void ContactFixture::StartCodes() {
  auto codes = com::MakeObject<benivo::Codes>();
  // Initialised before it goes into the app, so nobody reaches half-filled lists. The Codes of an
  // earlier document is replaced.
  codes->OnInitialize();
  app->core->codes = codes;
}

// Goes straight to the provider and not through HostDocument, so a test's own set-up statements
// are neither recorded nor made to fail.
void ContactFixture::Sql(const std::string& statement) { doc->Execute(statement); }

// Returns the first column of the first row. No row gives an Empty Variant, which differs from the
// Null of a row whose column is NULL. Fields counts from 0, while the module's own lists count
// from 1.
Variant ContactFixture::Scalar(const std::string& query) {
  Variant rs = doc->Execute(query);
  Variant v;
  if (!com::Get(rs, "EOF").ToBool()) v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
  com::Call(rs, "Close");
  return v;
}

// Collects the first column of all rows in query order, so a query needs ORDER BY if the test
// compares several rows. NULL becomes "<null>" to tell it from an empty text.
std::vector<std::string> ContactFixture::Column(const std::string& query) {
  std::vector<std::string> out;
  Variant rs = doc->Execute(query);
  while (!com::Get(rs, "EOF").ToBool()) {
    Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
    out.push_back(v.IsNull() ? "<null>" : v.ToDisplayString());
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  return out;
}

// The map's values go into the statement as SQL, so texts need their own quotes: {"display",
// "'Ann'"} becomes (deleted, display) VALUES (0, 'Ann'). Starting with deleted keeps the lists
// from being empty and fills that column when the caller doesn't.
std::int32_t ContactFixture::InsertDonor(const std::map<std::string, std::string>& columns) {
  std::string names = "deleted", values = "0";
  for (const auto& [n, v] : columns) {
    if (n == "deleted") continue;
    names += ", " + n;
    values += ", " + v;
  }
  // The default is the first character of values, so replacing one character at position 0 puts
  // the caller's value in its place.
  if (columns.count("deleted")) values.replace(0, 1, columns.at("deleted"));
  Sql("INSERT INTO donor_donors (" + names + ") VALUES (" + values + ")");
  // The highest id is the new row's as long as ids grow and nothing else writes to the test's
  // database; the other Insert helpers rely on this too.
  return Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
}

// Extra is "columns|values", split at the first bar: with donor 5, name Work and extra "state|18"
// the lists become "FKdonorId, [name], state" and "5, 'Work', 18". A non-empty extra needs the bar
// and as many values as columns.
std::int32_t ContactFixture::InsertAddress(std::int32_t donor, const std::string& name, const std::string& extra) {
  // The name is put between quotes as it is, so it can't hold an apostrophe. The values in extra
  // bring their own quotes.
  std::string names = "FKdonorId, [name]", values = std::to_string(donor) + ", '" + name + "'";
  if (!extra.empty()) {
    const auto bar = extra.find('|');
    names += ", " + extra.substr(0, bar);
    values += ", " + extra.substr(bar + 1);
  }
  Sql("INSERT INTO donor_contactInfo_addresses (" + names + ") VALUES (" + values + ")");
  return Scalar("SELECT MAX(id) FROM donor_contactInfo_addresses").ToInt32();
}

// Adds the phone record alone. A test that wants it as the donor's main phone also has to set
// FKPhone on the donor, as the refresh tests do.
std::int32_t ContactFixture::InsertPhone(std::int32_t donor, const std::string& name, const std::string& number) {
  Sql("INSERT INTO donor_contactInfo_phones (FKdonorId, [name], [value]) VALUES (" + std::to_string(donor) + ", '" +
      name + "', '" + number + "')");
  return Scalar("SELECT MAX(id) FROM donor_contactInfo_phones").ToInt32();
}

std::int32_t ContactFixture::InsertEmail(std::int32_t donor, const std::string& name, const std::string& address) {
  Sql("INSERT INTO donor_contactInfo_emails (FKdonorId, [name], [value]) VALUES (" + std::to_string(donor) + ", '" +
      name + "', '" + address + "')");
  return Scalar("SELECT MAX(id) FROM donor_contactInfo_emails").ToInt32();
}

// The error messages shown since the app was made, oldest first. The list isn't cleared between
// calls, so a later check in a test also sees earlier reports.
std::vector<std::string> ContactFixture::Reports() const {
  std::vector<std::string> out;
  for (const auto& e : app->shell->errors) out.push_back(e.message);
  return out;
}
// Each box reads "title: message", so a test can check both in one text.
std::vector<std::string> ContactFixture::Boxes() const {
  std::vector<std::string> out;
  for (const auto& m : app->shell->messageBoxes) out.push_back(m.title + ": " + m.message);
  return out;
}

// Stands in for the user at the next page: the function stored here runs when the controller loads
// it. Answer and outputs are captured by value because Page has returned by then.
void ContactFixture::Page(Variant answer, std::map<std::string, Variant> outputs) {
  context->page = [this, answer, outputs] {
    // Taken before the outputs are written, so Seen shows what the controller handed to the page
    // and not what the page answered.
    pageClipboard = app->dialog->clipboard->values;
    for (const auto& [k, v] : outputs) app->dialog->clipboard->values[k] = v;
    app->dialog->returnValue = answer;
  };
}

void ContactFixture::ExpectReadBackOnlyOnConfirm(const ControllerCase& c) {
  SCOPED_TRACE(c.progId);
  // Each pass makes a new controller, first cancelled and then confirmed, so nothing read back in
  // one can be mistaken for a result of the other.
  for (bool confirm : {false, true}) {
    context->loads.clear();
    Variant controller(com::CreateObject(c.progId));
    for (const auto& [name, value] : c.set) com::Put(controller, name, value);
    std::map<std::string, std::string> before;
    // The values before the page opens are what a cancelled dialog must leave in place.
    for (const auto& [name, want] : c.readBack) before[name] = com::Get(controller, name).ToDisplayString();
    // The outputs go on the clipboard in the cancelled pass too. A controller that read them
    // without looking at the answer would fail there.
    Page(Variant(confirm), c.outputs);
    EXPECT_EQ(com::Call(controller, "Create").ToBool(), confirm);
    // Stops here if no page was loaded, since the next line uses loads[0].
    ASSERT_EQ(context->loads.size(), 1u);
    EXPECT_EQ(context->loads[0].file, c.page);
    // A height of 0 in the case means that the height isn't checked.
    if (c.height) {
      EXPECT_EQ(context->loads[0].height, c.height);
    }
    for (const auto& [name, want] : c.clipboard) EXPECT_EQ(Seen(name), want) << name;
    for (const auto& [name, want] : c.readBack)
      EXPECT_EQ(com::Get(controller, name).ToDisplayString(), confirm ? std::string(want) : before[name]) << name;
  }
}

std::string ContactFixture::Seen(const char* name) const {
  auto it = pageClipboard.find(name);
  if (it == pageClipboard.end()) return "<none>";
  if (it->second.IsNothing()) return "<nothing>";
  return it->second.IsObject() ? "<object>" : it->second.ToDisplayString();
}

void ContactFixture::ExpectTheEventLinkReachesOnlyTheEventsGifts(std::int32_t donor) {
  auto events = NewVaredIdadidEventManage();
  Variant walk = events->GetNew();
  com::Put(walk, "Name", "Walk");
  com::Put(walk, "Visible", true);
  ASSERT_TRUE(events->Update(walk));
  const std::string walkId = com::Get(walk, "id").ToDisplayString();
  std::vector<std::string> gifts;
  // Each gift starts with a different event id, so the checks below show for each one whether it
  // was changed or left alone. The ids are kept in insertion order, which is also the order byId
  // returns.
  for (const char* fk : {"0", "77", "55", "33", "44"}) {
    Sql("INSERT INTO donor_gifts (DonorId, FKEventId) VALUES (" + std::to_string(donor) + ", " + fk + ")");
    gifts.push_back(Scalar("SELECT MAX(id) FROM donor_gifts").ToDisplayString());
  }
  // Two payments of the first gift come from the event; the fourth gift's payment from another
  // event; the fifth gift has one payment from each.
  const std::string other = std::to_string(std::stoi(walkId) + 1000);
  for (const auto& [gift, event] : {std::pair{gifts[0], walkId}, std::pair{gifts[0], walkId}, std::pair{gifts[1], walkId},
                                    std::pair{gifts[3], other}, std::pair{gifts[4], other}, std::pair{gifts[4], walkId}})
    Sql("INSERT INTO donor_gifts_payments (giftid, VaredIdadidEventId) VALUES (" + gift + ", " + event + ")");
  const std::string byId = "SELECT FKEventId FROM donor_gifts WHERE DonorId = " + std::to_string(donor) + " ORDER BY id";
  com::Put(walk, "LinkedEventId", 12);
  events->UpdateVaredIdadidEventDonations(walk);
  // Gifts 1, 2 and 5 have at least one payment from the event and get 12; for gift 5 the payment
  // from the other event doesn't matter. Gift 3 has no payments and keeps 55, and gift 4 has one
  // from the other event alone and keeps 33.
  EXPECT_EQ(Column(byId), (std::vector<std::string>{"12", "12", "55", "33", "12"}));
  com::Put(walk, "LinkedEventId", 0);
  events->UpdateVaredIdadidEventDonations(walk);
  // Unlinking writes 0 to the same three gifts. It doesn't bring back the 77 and 44 that two of
  // them held at the start.
  EXPECT_EQ(Column(byId), (std::vector<std::string>{"0", "0", "55", "33", "0"}));
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

}  // namespace donors::contact::testing
