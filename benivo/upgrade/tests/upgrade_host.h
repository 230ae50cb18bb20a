// The host around a schema step in these tests: a schema-22 Jet file opened through the core's
// document provider, the upgrade page's script (gate answers the test sets, every Increment and
// AddReport kept in order), the dialog's clipboard for the upgrade options, and the core's
// default-value manager behind App.Modules.Provider.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ado/catalog.h"
#include "com/late.h"
#include "com/safearray.h"
#include "datastore/DocumentProvider.h"
#include "host/FakeDialog.h"
#include "procedures/accessors.h"
#include "procedures/text.h"
#include "procedures/win_functions.h"
#include "schema22_fixture.h"
#include "services/CustomFields.h"
#include "services/DefaultValues.h"
#include "statement_recorder.h"
#include "store_fixture.h"
#include "upgrade/Schema27.h"
#include "upgrade/modUpgrade.h"

namespace benivo::testupgrade {

using com::Variant;

// The upgrade page: ExecuteStep answers what `byCall` holds for its call, else what `gates`
// holds for the step (`everyGate` when it holds nothing); the calls are kept as
// "Increment|caption|stage|step" and "AddReport|category|text".
class PageScript : public com::Object {
 public:
  std::map<std::int32_t, Variant> gates;
  Variant everyGate = Variant(true);
  std::vector<std::string> calls;
  std::vector<std::int32_t> asked;
  // When set, the answers by the order of asking (for a step that asks one id many times).
  std::vector<Variant> byCall;

  Variant ExecuteStep(Variant& step) {
    const std::int32_t number = step.Deref().ToInt32();
    asked.push_back(number);
    if (asked.size() <= byCall.size()) return byCall[asked.size() - 1];
    auto it = gates.find(number);
    return it == gates.end() ? everyGate : it->second;
  }
  void Increment(const std::string& caption, const std::string& stage, const std::string& step) {
    calls.push_back("Increment|" + caption + "|" + stage + "|" + step);
  }
  void AddReport(const std::string& category, const std::string& text) {
    calls.push_back("AddReport|" + category + "|" + text);
  }
  std::vector<std::string> Reports(const std::string& category) const {
    std::vector<std::string> lines;
    const std::string head = "AddReport|" + category + "|";
    for (const auto& c : calls)
      if (c.rfind(head, 0) == 0) lines.push_back(c.substr(head.size()));
    return lines;
  }
  std::vector<std::string> Steps() const {
    std::vector<std::string> lines;
    for (const auto& c : calls) {
      if (c.rfind("Increment|", 0) != 0) continue;
      const std::string rest = c.substr(c.find('|') + 1);  // caption|stage|step
      lines.push_back(rest.substr(rest.find('|') + 1));
    }
    return lines;
  }
  const com::DispatchTable& Table() const override {
    using S = PageScript;
    static const auto t = com::DispatchTable::Build<S>("Script")
                              .Method("ExecuteStep", &S::ExecuteStep)
                              .Method("Increment", &S::Increment)
                              .Method("AddReport", &S::AddReport)
                              .Done();
    return t;
  }
};

class UpgradeDialog : public hostdouble::FakeDialog {
 public:
  com::ComPtr<PageScript> script = com::MakeObject<PageScript>();
  com::ComPtr<PageScript> Script() const { return script; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<UpgradeDialog>("QuorvaneDialog")
                              .Inherit(hostdouble::FakeDialog::Table())
                              .Get("Script", &UpgradeDialog::Script)
                              .Done();
    return t;
  }
};

// App.Modules.Provider as far as the steps read it: the default values and the custom fields.
class ProviderModuleServices : public com::Object {
 public:
  com::ComPtr<DefaultValueManage> defaults = com::MakeObject<DefaultValueManage>();
  com::ComPtr<DefaultValueManage> DefaultValues() const { return defaults; }
  com::ComPtr<CustomFields> customFields = com::MakeObject<CustomFields>();
  com::ComPtr<CustomFields> GetCustomFields() const { return customFields; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ProviderModuleServices>("ProviderServices")
                              .Get("DefaultValues", &ProviderModuleServices::DefaultValues)
                              .Get("CustomFields", &ProviderModuleServices::GetCustomFields)
                              .Done();
    return t;
  }
};

// App.Modules.Donor as far as the steps call it: every manager is this one object, which keeps
// each call as a line ("remove 5 from list 3", "aggregates 7 groups of 7", …).
class DonorModuleDouble : public com::Object {
 public:
  std::vector<std::string> calls;
  com::ComPtr<DonorModuleDouble> Self() { return com::ComPtr<DonorModuleDouble>(this); }
  static std::string T(const Variant& v) { return v.Deref().ToDisplayString(); }
  void RemoveFromMailingList(const Variant& item, const Variant& list) {
    calls.push_back("remove " + T(item) + " from list " + T(list));
  }
  void AddToMailingList(const Variant& item, const Variant& list, const Variant& displayError) {
    calls.push_back("add " + T(item) + " to list " + T(list) + (displayError.Deref().ToBool() ? " telling" : ""));
  }
  Variant GetGroup(const Variant& id) { return Variant("group " + T(id)); }
  void DeleteDonorGroup(const Variant& group, const Variant& donor, const Variant&) {
    calls.push_back("take " + T(donor) + " out of " + T(group));
  }
  void InsertDonorGroup(const Variant& group, const Variant& donor, const Variant&, const Variant&) {
    calls.push_back("put " + T(donor) + " in " + T(group));
  }
  // Keeps "mailing-list aggregates of <n> donors from <first>" per call.
  void WriteDonorsMailingListsAggregates(const Variant& ids) {
    const auto* items = ids.Deref().RawArray();
    calls.push_back("mailing-list aggregates of " + std::to_string(items->size()) + " donors from " +
                    T(items->size() ? items->items().front() : Variant()));
  }
  void UpdateDonorsContactInformation(const Variant& a, const Variant& b, const Variant& c, const Variant& d) {
    calls.push_back("contact information " + T(a) + T(b) + T(c) + T(d));
  }
  // A donor is itself again: its id, and its groups as a text.
  Variant GetSmallDonor(const Variant& id) {
    auto donor = com::MakeObject<DonorModuleDouble>();
    donor->id = id.Deref();
    return Variant(com::ComPtr<com::IDispatch>(donor));
  }
  bool RefreshDonorAggregates(const Variant& showProgress) {
    calls.push_back("refresh " + showProgress.Deref().ToDisplayString());
    return true;
  }
  Variant id;
  Variant Id() const { return id; }
  Variant Groups() const { return Variant("groups of " + T(id)); }
  void UpdateDonorGroupsAggregates(const Variant& donor, const Variant& groups) {
    calls.push_back("aggregates " + T(donor) + " " + T(groups));
  }
  const com::DispatchTable& Table() const override {
    using D = DonorModuleDouble;
    static const auto t = com::DispatchTable::Build<D>("DonorServices")
                              .Get("MailingManage", &D::Self)
                              .Get("GroupManage", &D::Self)
                              .Get("ContactManage", &D::Self)
                              .Get("DonorManage", &D::Self)
                              .Get("ListManage", &D::Self)
                              .Method("WriteDonorsMailingListsAggregates", &D::WriteDonorsMailingListsAggregates)
                              .Method("RemoveFromMailingList", &D::RemoveFromMailingList)
                              .Method("AddToMailingList", &D::AddToMailingList)
                              .Method("GetGroup", &D::GetGroup)
                              .Method("DeleteDonorGroup", &D::DeleteDonorGroup)
                              .Method("InsertDonorGroup", &D::InsertDonorGroup)
                              .Method("UpdateDonorsContactInformation", &D::UpdateDonorsContactInformation)
                              .Method("GetSmallDonor", &D::GetSmallDonor)
                              .Method("RefreshDonorAggregates", &D::RefreshDonorAggregates)
                              .Get("id", &D::Id)
                              .Get("Groups", &D::Groups)
                              .Method("UpdateDonorGroupsAggregates", &D::UpdateDonorGroupsAggregates)
                              .Done();
    return t;
  }
};

// App.Modules.Donation as far as the step reaches it: Donations, Payments and the field-list test.
class DonationModuleDouble : public com::Object {
 public:
  com::ComPtr<DonationModuleDouble> Self() { return com::ComPtr<DonationModuleDouble>(this); }
  // True when one of the ";"-separated pieces is the number `type`.
  bool AreFieldsInFieldString(const Variant& fields, const Variant& type) {
    const std::string text = ValueText(fields) + ";";
    for (std::size_t b = 0, e; (e = text.find(';', b)) != std::string::npos; b = e + 1)
      if (e > b && text.substr(b, e - b) == std::to_string(type.Deref().ToInt32())) return true;
    return false;
  }
  const com::DispatchTable& Table() const override {
    using D = DonationModuleDouble;
    static const auto t = com::DispatchTable::Build<D>("DonationServices")
                              .Get("Donations", &D::Self)
                              .Get("Payments", &D::Self)
                              .Method("AreFieldsInFieldString", &D::AreFieldsInFieldString)
                              .Done();
    return t;
  }
};

// App.Modules.Donor as the last sub-steps reach it: the refresh runs the server's procedure as
// the donors module does, and each call is kept.
class RefreshingDonors : public com::Object {
 public:
  std::vector<std::string> calls;
  com::ComPtr<RefreshingDonors> Self() { return com::ComPtr<RefreshingDonors>(this); }
  bool RefreshDonorAggregates(const Variant& showProgress) {
    calls.push_back("refresh " + showProgress.Deref().ToDisplayString());
    com::Call(modProvider::GetDocumentProvider(), "Execute", std::string("exec sp_refresh_donor_aggregates"));
    return true;
  }
  const com::DispatchTable& Table() const override {
    using D = RefreshingDonors;
    static const auto t = com::DispatchTable::Build<D>("DonorServices")
                              .Get("DonorManage", &D::Self)
                              .Method("RefreshDonorAggregates", &D::RefreshDonorAggregates)
                              .Done();
    return t;
  }
};

class UpgradeTest : public testds::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    std::filesystem::remove(path);
    MakeFile();
    dialog = com::MakeObject<UpgradeDialog>();  // a fresh page and clipboard each time
    app->shell->dialog = dialog;
    app->modules->Register("Provider", com::ComPtr<com::IDispatch>(provider));
    donors = com::MakeObject<DonorModuleDouble>();
    app->modules->Register("Donor", com::ComPtr<com::IDispatch>(donors));
#ifdef BV_UPGRADE_APP_DIR
    app->appDir = BV_UPGRADE_APP_DIR;  // the program folder
#endif
    modUpgrade::AddUpgradeSqlFunctions();  // as the core's registration does, before the file opens
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
  }
  void TearDown() override {
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    StoreTest::TearDown();
  }
  // The schema-22 file the test opens: the fixture's tables, which the test fills with its case.
  virtual void MakeFile() { CreateSchema22File(path); }
  PageScript& page() { return *dialog->script; }
  // Only the listed gates open.
  void OnlyGates(std::initializer_list<std::int32_t> open) {
    page().everyGate = Variant(false);
    page().gates.clear();
    for (auto n : open) page().gates[n] = Variant(true);
  }
  // The file taken through the steps to 23 up to `last` as one run from 22, every gate open;
  // `after24` runs between the steps to 24 and 25.
  void RunFrom22Through(int last, const std::function<void()>& after24 = {}) {
    Schema22Queries();
    Exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleId");  // fix 10 adds them
    Exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleDisplay");
    page().everyGate = Variant(true);
    app->modules->Register("Donation", com::ComPtr<com::IDispatch>(com::MakeObject<DonationModuleDouble>()));
    ASSERT_TRUE(modUpgrade::UpgradeToSchema23());
    bool (*const steps[])(const std::string&) = {modUpgrade::UpgradeToSchema24, modUpgrade::UpgradeToSchema25,
                                                 modUpgrade::UpgradeToSchema26, modUpgrade::UpgradeToSchema27,
                                                 modUpgrade::UpgradeToSchema28, modUpgrade::UpgradeToSchema29,
                                                 modUpgrade::UpgradeToSchema30};
    for (int schema = 24; schema <= last; ++schema) {
      ASSERT_TRUE(steps[schema - 24]("22")) << schema;
      if (schema == 24 && after24) after24();
    }
  }
  void ClearPage() {
    page().calls.clear();
    page().asked.clear();
  }
  // What a whole run keeps: three donors with a custom text, a date text and a list value (donor
  // 1 on "North"), each with a gift and a card payment (card codes 0, 1 and 2).
  void SeedRecordsToKeep() {
    Exec("INSERT INTO donor_field_metadata (id, caption, [type], visible, [order]) VALUES (7, 'Region', 2, -1, 1)");
    Exec("INSERT INTO donor_list_custom7 (Id, [Value]) VALUES (1, '')");
    Exec("INSERT INTO donor_list_custom7 (Id, [Value]) VALUES (2, 'North')");
    Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Card')");
    // The subtype schema 23 keeps card fields of.
    Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (2, 'Visa', 1)");
    for (int d = 1; d <= 3; ++d) {
      const std::string id = std::to_string(d);
      Exec("INSERT INTO donor_donors (id, [type], display, custom1, custom6, FKCustom7, lastActionBy) VALUES (" + id +
           ", 0, 'Donor " + id + "', 'text " + id + "', '5/" + id + "/2021', " + (d == 1 ? "2" : "0") + ", " + id + ")");
      Exec("INSERT INTO donor_ext_inds (FKdonorId, fname, lName) VALUES (" + id + ", 'F" + id + "', 'L" + id + "')");
      Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, created, custom1) VALUES (" + id + ", " + id + ", " + id +
           ", #2024-01-0" + id + "#, 'g" + id + "')");
      Exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, actualDate, expectedAmount, actualAmount, "
           "creditCardType) VALUES (" + id + ", " + id + ", 2, #2024-01-0" + id + "#, " + id + "0, " + id + "0, " +
           std::to_string(d - 1) + ")");
    }
  }
  // The card fields of the Visa subtype, as a schema-24 file has them.
  void SetCardFields() { Exec("UPDATE donor_list_gifts_payment_subtype SET [fields] = '2;3' WHERE id = 2"); }
  // The two schema-22 queries the later gift queries read, as far as they read them.
  void Schema22Queries() {
    Exec("CREATE PROCEDURE vw_donor_list_query_simple AS SELECT id, [type], display, friendlyDisplay FROM donor_donors");
    Exec("CREATE PROCEDURE vw_donor_gift_summary_query AS SELECT id AS donorId, 0 AS totalGifts, 0 AS "
         "totalGiftAmount, 0 AS totalGiftExpectedAmount, Null AS donorSince, 0 AS averageGiftAmount, 0 AS "
         "topGiftAmount, Null AS topGiftDate, 0 AS lastPaymentAmount, Null AS lastPaymentDate, 0 AS lastPaymentGiftId "
         "FROM donor_donors");
  }
  void SetOption(const std::string& key, const Variant& value) { dialog->clipboard->values[key] = value; }
  // Runs `run` with `wrapper` as the document provider; the provider is the test's document
  // again afterwards.
  void OnDocument(const com::ComPtr<com::IDispatch>& wrapper, const std::function<void()>& run) {
    modProvider::SetDocumentProvider(wrapper);
    try {
      run();
    } catch (...) {
      modProvider::SetDocumentProvider(doc);
      throw;
    }
    modProvider::SetDocumentProvider(doc);
  }
  // The text of every statement `run` issues through the document provider, in order.
  template <typename Recorder>
  std::vector<std::string> StatementsOf(const std::function<void()>& run) {
    auto recorder = com::MakeObject<Recorder>(com::ComPtr<com::IDispatch>(doc), [] { return 0; });
    OnDocument(com::ComPtr<com::IDispatch>(recorder), run);
    std::vector<std::string> lines;
    for (const auto& line : recorder->lines) lines.push_back(line.substr(line.find(": ") + 2));
    return lines;
  }
  // Runs `run` on a document whose listed statements fail otherwise than "not found"; answers
  // the statements failed, in order.
  std::vector<std::string> WithFailing(std::set<std::string> failing, const std::function<void()>& run) {
    auto failingDoc = com::MakeObject<FailingDocument>(com::ComPtr<com::IDispatch>(doc), std::move(failing));
    OnDocument(com::ComPtr<com::IDispatch>(failingDoc), run);
    return failingDoc->failed;
  }
  void Exec(const std::string& sql) { com::Call(doc, "Execute", sql); }
  // The names of a table's indexes, as the catalog shows them.
  std::vector<std::string> IndexNames(const std::string& table) {
    auto catalog = com::MakeObject<ado::Catalog>();
    com::Variant connection = com::Call(modDocHelper::GetConnectionManager(), "GetConnection");
    catalog->SetActiveConnection(connection);
    Variant indexes = com::Get(catalog->Tables()->Item(Variant(table)), "Indexes");
    std::vector<std::string> names;
    const std::int32_t count = com::Get(indexes, "Count").ToInt32();
    for (std::int32_t i = 0; i < count; ++i) names.push_back(com::Get(com::Call(indexes, "Item", i), "Name").ToDisplayString());
    return names;
  }
  // The rows of a query as "a|b|c" texts (Null as "<null>").
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    Variant rs = com::Call(doc, "Execute", sql);
    const std::int32_t count = com::Get(com::Get(rs, "Fields"), "Count").ToInt32();
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      std::string row;
      for (std::int32_t i = 0; i < count; ++i) {
        Variant v = com::Get(com::Call(rs, "Fields", i), "Value");
        row += (i ? "|" : "") + (v.IsNull() ? std::string("<null>") : v.ToDisplayString());
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The column names of a query's result, in order, joined by blanks.
  std::string Columns(const std::string& sql) {
    Variant rs = com::Call(doc, "Execute", sql);  // kept open while its fields are read
    Variant fields = com::Get(rs, "Fields");
    std::string names;
    const std::int32_t count = com::Get(fields, "Count").ToInt32();
    for (std::int32_t i = 0; i < count; ++i)
      names += (i ? " " : "") + com::Get(com::Call(fields, "Item", i), "Name").ToDisplayString();
    return names;
  }
  std::string One(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() ? std::string("<no row>") : rows.front();
  }
  bool HasTable(const std::string& table) {
    try {
      Exec("SELECT COUNT(*) FROM " + table);
      return true;
    } catch (const com::ComError&) {
      return false;
    }
  }

  com::ComPtr<UpgradeDialog> dialog = com::MakeObject<UpgradeDialog>();
  com::ComPtr<ProviderModuleServices> provider = com::MakeObject<ProviderModuleServices>();
  com::ComPtr<DonorModuleDouble> donors;
  com::ComPtr<DocumentProvider> doc;
};

}  // namespace benivo::testupgrade
