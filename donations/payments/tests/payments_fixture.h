// The payments tests' fixture: the ledger fixture's host and new Jet database, plus doubles of
// the neighbours a payment reaches by name — the donation manager (credits, mailing lists,
// interactions, new payment lists, recurring profiles), the donor manager (small donors,
// aggregates) and the core's history — each recording what it was asked.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "com/late.h"
#include "fixture.h"
#include "payments/Payment.h"
#include "payments/PaymentCredit.h"

namespace donations::testing {

// Stands in for one history record. Code under test fills it through late-bound names, and a test
// reads the public fields directly, so it sees exactly what was set, including whether a field was
// never set at all.
class TestHistoryEntry : public com::Object {
 public:
  com::Variant source, group, action, target, description;
  // Filled by AddEntity in call order as (id, category) pairs; duplicates are kept.
  std::vector<std::pair<std::int32_t, std::int32_t>> entities;
  // The getters go through here, so a field nobody has set reads as an empty string to late-bound
  // callers, while the raw field stays Empty for the test to check.
  com::Variant Get(const com::Variant& v) const { return v.IsEmpty() ? com::Variant("") : v; }
  com::Variant Source() const { return Get(source); }
  void SetSource(const com::Variant& v) { source = v; }
  com::Variant Group() const { return Get(group); }
  void SetGroup(const com::Variant& v) { group = v; }
  com::Variant Action() const { return Get(action); }
  void SetAction(const com::Variant& v) { action = v; }
  com::Variant Target() const { return Get(target); }
  void SetTarget(const com::Variant& v) { target = v; }
  com::Variant Description() const { return Get(description); }
  void SetDescription(const com::Variant& v) { description = v; }
  void AddEntity(std::int32_t id, std::int32_t category) { entities.emplace_back(id, category); }
  const com::DispatchTable& Table() const override {
    using H = TestHistoryEntry;
    // Built once, on the first call, and shared by all instances: it holds member pointers, not
    // object state. The quoted strings are the names late-bound callers use, so renaming a C++
    // method is harmless but changing a string breaks those callers.
    static const auto t = com::DispatchTable::Build<H>("HistoryEntry")
                              .Property("Source", &H::Source, &H::SetSource)
                              .Property("Group", &H::Group, &H::SetGroup)
                              .Property("Action", &H::Action, &H::SetAction)
                              .Property("Target", &H::Target, &H::SetTarget)
                              .Property("Description", &H::Description, &H::SetDescription)
                              .Method("AddEntity", &H::AddEntity)
                              .Done();
    return t;
  }
};

class TestHistory : public com::Object {
 public:
  // Entries in the order they were inserted. An entry that was created but never inserted does not
  // show up here.
  std::vector<com::ComPtr<TestHistoryEntry>> stored;
  com::ComPtr<TestHistoryEntry> GetNewHistoryEntry() { return com::MakeObject<TestHistoryEntry>(); }
  void InsertHistoryEntry(const com::Variant& e) {
    // The cast gives null for an object of another class, so entries are expected to come from
    // GetNewHistoryEntry.
    stored.emplace_back(dynamic_cast<TestHistoryEntry*>(e.RawDispatch()));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TestHistory>("History")
                              .Method("GetNewHistoryEntry", &TestHistory::GetNewHistoryEntry)
                              .Method("InsertHistoryEntry", &TestHistory::InsertHistoryEntry)
                              .Done();
    return t;
  }
};

class TestProvider : public com::Object {
 public:
  // One history for the provider's whole life: History() hands out this same object, so a test can
  // look at history->stored after a save.
  com::ComPtr<TestHistory> history = com::MakeObject<TestHistory>();
  // Empty until PaymentsFixture::SetUp fills it from the application's services.
  com::Variant defaultValues;
  com::ComPtr<TestHistory> History() const { return history; }
  com::Variant DefaultValues() const { return defaultValues; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TestProvider>("ProviderServices")
                              .Get("History", &TestProvider::History)
                              .Get("DefaultValues", &TestProvider::DefaultValues)
                              .Done();
    return t;
  }
};

// The donation manager's members a payment uses; credits are stored in memory by payment id.
class TestRecurringProfile : public com::Object {
 public:
  std::string type;
  std::string FKPaymentType() const { return type; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TestRecurringProfile>("RecurringProfile")
                              .Get("FKPaymentType", &TestRecurringProfile::FKPaymentType)
                              .Done();
    return t;
  }
};

// Calls that change something are recorded as text through Note, which can also make them fail;
// credit loads are only counted, and the Payments and recurring profile reads leave no trace.
class TestDonations : public com::Object {
 public:
  // One string per noted call, in call order: the method name, then its arguments, as in
  // "DeletePaymentInteractions 7". Tests can check both content and sequence.
  std::vector<std::string> calls;
  // Only ever appended to: saving the same credit twice lists the donor twice under that payment.
  std::map<std::int32_t, std::vector<std::int32_t>> storedCredits;  // payment → credited donors
  // Compared as a prefix of the noted text. "Delete" would fail both "Delete 7" and
  // "DeletePaymentInteractions 7"; "Delete " with its trailing space fails only the first. Empty
  // means nothing fails.
  std::string failOn;  // a call that raises, to see the save roll back
  void Note(const std::string& call) {
    // Recorded before the raise, so the call that failed is also the last one in the list.
    calls.push_back(call);
    if (!failOn.empty() && call.rfind(failOn, 0) == 0) com::Raise(1717, "TestDonations", "injected failure in " + call);
  }
  int creditLoads = 0;
  // Answers with a new, empty list whatever payment is asked for; storedCredits is not read back.
  com::ComPtr<PaymentCredits> GetPaymentCredits(const com::Variant&) {
    ++creditLoads;
    return com::MakeObject<PaymentCredits>();
  }
  // Credits go into storedCredits before Note runs, so they stay there even when failOn makes this
  // call raise. A rollback test should look at the database or at calls, not at this map.
  void UpdatePaymentCredits(const com::Variant& credits) {
    auto* list = dynamic_cast<PaymentCredits*>(credits.RawDispatch());
    std::string call = "UpdatePaymentCredits";
    // Item counts from 1, as the late-bound collections do. When the argument is not a
    // PaymentCredits list the loop is skipped and the bare method name is still noted.
    for (std::int32_t i = 1; list && i <= list->Count(); ++i) {
      auto* c = AsCredit(list->Item(com::Variant(i)));
      // Two credits on payment 5 for donors 12 and 13 give "UpdatePaymentCredits 5:12 5:13".
      call += " " + std::to_string(c->PaymentId()) + ":" + std::to_string(c->CreditDonorId());
      storedCredits[c->PaymentId()].push_back(c->CreditDonorId());
    }
    Note(call);
  }
  void RemovePaymentFromMailingLists(std::int32_t id) { Note("RemovePaymentFromMailingLists " + std::to_string(id)); }
  void DeletePaymentInteractions(std::int32_t id) { Note("DeletePaymentInteractions " + std::to_string(id)); }
  com::ComPtr<Payments> GetPayments() {
    auto p = com::MakeObject<Payments>();
    // MakeObject alone does not run OnInitialize here, so it is called by hand, as
    // PaymentsFixture::NewList also does.
    p->OnInitialize();
    return p;
  }
  std::map<std::int32_t, std::string> profileTypes;  // recurring profile → its FKPaymentType
  // An id missing from profileTypes answers Nothing. A known one gets a new object each time, so
  // changing a returned profile does not affect later calls.
  com::Variant GetRecurringProfile(std::int32_t id) {
    auto it = profileTypes.find(id);
    if (it == profileTypes.end()) return com::Variant::Nothing();
    auto profile = com::MakeObject<TestRecurringProfile>();
    profile->type = it->second;
    return com::Variant(profile);
  }
  // Only the id is noted; the other two arguments are accepted and ignored.
  void Delete(std::int32_t id, const com::Variant&, const com::Variant&) { Note("Delete " + std::to_string(id)); }
  const com::DispatchTable& Table() const override {
    using D = TestDonations;
    static const auto t = com::DispatchTable::Build<D>("DonationManage")
                              .Method("GetPaymentCredits", &D::GetPaymentCredits)
                              .Method("UpdatePaymentCredits", &D::UpdatePaymentCredits)
                              .Method("RemovePaymentFromMailingLists", &D::RemovePaymentFromMailingLists)
                              .Method("DeletePaymentInteractions", &D::DeletePaymentInteractions)
                              .Get("Payments", &D::GetPayments)
                              .Method("GetRecurringProfile", &D::GetRecurringProfile)
                              .Method("Delete", &D::Delete)
                              .Done();
    return t;
  }
};

class TestSmallDonor : public com::Object {
 public:
  std::int32_t id = 0;
  std::string display = "Jane Doe";
  std::int32_t Id() const { return id; }
  std::string Display() const { return display; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TestSmallDonor>("SmallDonor")
                              .Get("id", &TestSmallDonor::Id)
                              .Get("Display", &TestSmallDonor::Display)
                              .Done();
    return t;
  }
};

class TestDonorManage : public com::Object {
 public:
  // Donors whose refresh succeeded, in order and with repeats. Its size is also the counter
  // failAfter is measured against, so clearing it restarts that count.
  std::vector<std::int32_t> refreshed;
  bool failRefresh = false;  // the refresh raises, to see the save roll back
  // With failRefresh set and failAfter 2, the first two refreshes are recorded and the third
  // raises. With 0 the first one raises already.
  std::size_t failAfter = 0;  // when not 0: only the refreshes after this many raise
  std::set<std::int32_t> unknown;  // donors the module does not have: GetSmallDonor answers Nothing
  com::Variant GetSmallDonor(std::int32_t id) {
    if (unknown.count(id)) return com::Variant::Nothing();
    auto d = com::MakeObject<TestSmallDonor>();
    d->id = id;
    return com::Variant(static_cast<com::IDispatch*>(d.get()));
  }
  void UpdateDonorAggregates(std::int32_t id, const com::Variant&) {
    // Raises before the donor is recorded, so the size stops growing and later refreshes keep
    // failing until failRefresh is turned off.
    if (failRefresh && refreshed.size() >= failAfter) com::Raise(1717, "TestDonorManage", "injected failure in UpdateDonorAggregates");
    refreshed.push_back(id);
  }
  const com::DispatchTable& Table() const override {
    using M = TestDonorManage;
    static const auto t = com::DispatchTable::Build<M>("DonorManage")
                              .Method("GetSmallDonor", &M::GetSmallDonor)
                              .Method("UpdateDonorAggregates", &M::UpdateDonorAggregates)
                              .Done();
    return t;
  }
};

// A dialog controller double for "deletematch": answers as told. The removal sets only its GiftId.
class TestDeleteMatch : public com::Object {
 public:
  // What Create returns; set it before the code under test opens the dialog.
  com::Variant answer = com::Variant(true);
  // deleteAction is the choice the caller reads after Create; the unlinking test pairs 1 with a
  // matching gift that is kept. giftId is written by the caller.
  std::int32_t deleteAction = 1, giftId = 0;
  int creates = 0;
  com::Variant Create() { ++creates; return answer; }
  std::int32_t DeleteAction() const { return deleteAction; }
  void SetGiftId(std::int32_t v) { giftId = v; }
  const com::DispatchTable& Table() const override {
    using M = TestDeleteMatch;
    static const auto t = com::DispatchTable::Build<M>("DialogDeleteMatch")
                              .Method("Create", &M::Create)
                              .Get("DeleteAction", &M::DeleteAction)
                              .Put("GiftId", &M::SetGiftId)
                              .Done();
    return t;
  }
};

class TestDialogs : public com::Object {
 public:
  // Every NewDialog call returns this one object whatever name is asked for, so creates adds up
  // over all dialogs opened in a test.
  com::ComPtr<TestDeleteMatch> match = com::MakeObject<TestDeleteMatch>();
  com::Variant NewDialog(const std::string&) { return com::Variant(match); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TestDialogs>("Dialogs").Method("NewDialog", &TestDialogs::NewDialog).Done();
    return t;
  }
};

class TestDonationServices : public com::Object {
 public:
  com::ComPtr<TestDonations> donations = com::MakeObject<TestDonations>();
  com::ComPtr<TestDialogs> dialogs = com::MakeObject<TestDialogs>();
  com::ComPtr<TestDonations> Donations() const { return donations; }
  com::ComPtr<TestDialogs> Dialogs() const { return dialogs; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<TestDonationServices>("DonationServices")
                              .Get("Donations", &TestDonationServices::Donations)
                              .Get("Dialogs", &TestDonationServices::Dialogs)
                              .Done();
    return t;
  }
};

class TestDonorServices : public com::Object {
 public:
  com::ComPtr<TestDonorManage> manage = com::MakeObject<TestDonorManage>();
  com::ComPtr<TestDonorManage> DonorManage() const { return manage; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<TestDonorServices>("DonorServices").Get("DonorManage", &TestDonorServices::DonorManage).Done();
    return t;
  }
};

// Tests configure and inspect the doubles through the members below, while the code under test
// finds the same objects through the module registry.
class PaymentsFixture : public LedgerFixture {
 protected:
  void SetUp() override {
    // Must come first: the lines after it use dir and app, which the base fixture provides.
    LedgerFixture::SetUp();
    ::setenv("BENIVO_DATA_DIR", (dir / "data").c_str(), 1);
    provider->defaultValues = com::Variant(app->services->defaultValues);
    // The names are the keys modules are looked up by. The registry gets the very objects the
    // fixture holds, so flags set later in a test still take effect.
    app->modules->Register("Provider", provider);
    app->modules->Register("Donation", donation);
    app->modules->Register("Donor", donor);
  }

  com::ComPtr<Payments> NewList() {
    auto list = com::MakeObject<Payments>();
    list->OnInitialize();
    return list;
  }
  // Adds a new donor with each gift and returns the gift's id, not the donor's. The -1 for true
  // and the #...# date are Jet SQL, which is why the server tests have their own version.
  std::int32_t NewGift(bool pledge = false) {
    Sql("INSERT INTO donor_donors (display) VALUES ('Jane Doe')");
    // The row just inserted has the highest id, as nothing else writes to the test's database in
    // between.
    const std::int32_t donorId = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
    Sql("INSERT INTO donor_gifts (DonorId, pledge, FKFund, created) VALUES (" + std::to_string(donorId) + ", " +
        (pledge ? "-1" : "0") + ", 1, #1/2/2021#)");
    return Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  }
  // Reads the stored row, not the Payment object, so it shows what a save really wrote or a
  // rollback left. The column text goes into the SQL as it is.
  com::Variant Column(std::int32_t payment, const std::string& column) {
    return Scalar("SELECT " + column + " FROM donor_gifts_payments WHERE Id = " + std::to_string(payment));
  }

  // GoogleTest builds a new fixture object for each test, so the doubles start with empty records
  // and no failures switched on.
  com::ComPtr<TestProvider> provider = com::MakeObject<TestProvider>();
  com::ComPtr<TestDonationServices> donation = com::MakeObject<TestDonationServices>();
  com::ComPtr<TestDonorServices> donor = com::MakeObject<TestDonorServices>();
};

}  // namespace donations::testing
