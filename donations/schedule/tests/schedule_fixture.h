// The schedule tests' fixture: the payments fixture's host and new Jet database, a second fund
// with its own accounts (for money split over funds), the host dialog's clipboard, a fixed
// clock, and doubles of what the pledge-payment save reaches by name — the donation manager
// (new payment lists, the matching pledge's insert, credits), the donors module (small donors,
// the mailing manager, the gift row opened for editing) and the core's history and custom
// fields. Mailing-list rows and history entries are written to the database through the
// document, so a rolled-back save leaves none of them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "ledger/AccountingManage.h"
#include "ledger/Host.h"
#include "procedures/common.h"
#include "payments_fixture.h"
#include "procedures/clock.h"

namespace donations::testing {

inline std::string Lit(const com::Variant& v, std::int32_t kind) { return host::Sql(v, kind); }

// The gift row as GetEditableRecordset hands it out: fields by name, written back by Update.
class GiftField : public com::Object {
 public:
  com::Variant value;
  com::Variant Value() const { return value; }
  void SetValue(const com::Variant& v) { value = v; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<GiftField>("Field").Property("Value", &GiftField::Value, &GiftField::SetValue).Done();
    return t;
  }
};

class GiftFields : public com::Object {
 public:
  std::map<std::string, com::ComPtr<GiftField>> fields;
  com::ComPtr<GiftField> Item(const std::string& name) {
    auto& f = fields[name];
    if (!f) f = com::MakeObject<GiftField>();
    return f;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<GiftFields>("Fields").Method("Item", &GiftFields::Item).Done();
    return t;
  }
};

class GiftRow : public com::Object {
 public:
  std::int32_t id = 0;
  bool eof = false;
  com::ComPtr<GiftFields> fields = com::MakeObject<GiftFields>();
  com::ComPtr<GiftFields> Fields() const { return fields; }
  bool EOF_() const { return eof; }
  void Update() {
    std::string set;
    for (const char* column : {"FKMatch", "OriginalPledgeAmount", "AcknowledgedMailingList", "custom1"}) {
      auto it = fields->fields.find(column);
      if (it == fields->fields.end()) continue;
      const com::Variant& v = it->second->value;
      const std::int32_t kind = v.IsString() ? benivo::icSTRING : v.Deref().vt() == com::VT_BOOL ? benivo::icBOOLEAN
                                                                                                  : benivo::icNUMBER;
      set += (set.empty() ? "" : ", ") + std::string(column) + " = " + Lit(v, kind);
    }
    host::Execute("UPDATE donor_gifts SET " + set + " WHERE Id = " + std::to_string(id));
  }
  void Close() {}
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<GiftRow>("Recordset")
                              .Get("Fields", &GiftRow::Fields)
                              .Get("EOF", &GiftRow::EOF_)
                              .Method("Update", &GiftRow::Update)
                              .Method("Close", &GiftRow::Close)
                              .Done();
    return t;
  }
};

class ScheduleMailing : public com::Object {
 public:
  std::vector<std::string> calls;
  void AddToMailingList(std::int32_t id, std::int32_t list, const com::Variant& show) {
    calls.push_back(std::to_string(id) + ":" + std::to_string(list) + (show.ToBool() ? " shown" : ""));
    host::Execute("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (" + std::to_string(list) + ", " +
                  std::to_string(id) + ")");
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ScheduleMailing>("MailingManage")
                              .Method("AddToMailingList", &ScheduleMailing::AddToMailingList)
                              .Done();
    return t;
  }
};

class ScheduleDonorServices : public com::Object {
 public:
  com::ComPtr<TestDonorManage> manage = com::MakeObject<TestDonorManage>();
  com::ComPtr<ScheduleMailing> mailing = com::MakeObject<ScheduleMailing>();
  bool mailingInstalled = true;
  std::vector<com::ComPtr<GiftRow>> opened;
  com::ComPtr<TestDonorManage> DonorManage() const { return manage; }
  com::ComPtr<ScheduleMailing> MailingManage() const {
    if (!mailingInstalled) com::Raise(429, "DonorServices", "The MailingManage service is not installed.");
    return mailing;
  }
  bool GetEditableRecordset(const std::string& key, com::Variant& rs, std::int32_t id) {
    EXPECT_EQ(key, "gifts");
    auto row = com::MakeObject<GiftRow>();
    row->id = id;
    ado::RowReader rows(host::Query("SELECT FKFund FROM donor_gifts WHERE Id = " + std::to_string(id)));
    row->eof = rows.AtEnd();
    if (!row->eof) row->fields->Item("FKFund")->value = rows.Value(0);
    opened.push_back(row);
    rs = com::Variant(row);
    return true;
  }
  const com::DispatchTable& Table() const override {
    using S = ScheduleDonorServices;
    static const auto t = com::DispatchTable::Build<S>("DonorServices")
                              .Get("DonorManage", &S::DonorManage)
                              .Get("MailingManage", &S::MailingManage)
                              .Method("GetEditableRecordset", &S::GetEditableRecordset)
                              .Done();
    return t;
  }
};

// The donation manager of the payments tests, which also inserts the matching pledge (with
// the default fund 2) and can be told to refuse it as a missing right would.
class ScheduleDonations : public TestDonations {
 public:
  bool refuseInsert = false;
  std::int32_t InsertDefaultDonation(std::int32_t donor, const com::Variant& date, std::int32_t type,
                                     com::Variant& payments, const com::Variant& pledge, std::int32_t soft) {
    Note("InsertDefaultDonation " + std::to_string(donor) + " " + std::to_string(type) + " " +
         (pledge.ToBool() ? "pledge" : "gift") + " " + std::to_string(soft) + " " + date.ToString());
    if (refuseInsert) return 0;
    host::Execute("INSERT INTO donor_gifts (DonorId, FKCreditId, pledge, FKFund, created) VALUES (" + std::to_string(donor) +
                  ", " + std::to_string(soft) + ", " + Lit(pledge, benivo::icBOOLEAN) + ", 2, " +
                  Lit(date, benivo::icDATE) + ")");
    const std::int32_t id = host::LastIdentity().ToInt32();
    com::Call(payments, "Save", id);
    return id;
  }
  const com::DispatchTable& Table() const override {
    using D = ScheduleDonations;
    static const auto t = com::DispatchTable::Build<D>("DonationManage")
                              .Method("GetPaymentCredits", &D::GetPaymentCredits)
                              .Method("UpdatePaymentCredits", &D::UpdatePaymentCredits)
                              .Method("RemovePaymentFromMailingLists", &D::RemovePaymentFromMailingLists)
                              .Method("DeletePaymentInteractions", &D::DeletePaymentInteractions)
                              .Get("Payments", &D::GetPayments)
                              .Method("InsertDefaultDonation", &D::InsertDefaultDonation)
                              .Done();
    return t;
  }
};

// History entries are rows of `history` (so a rollback takes them back); one insert can fail.
class ScheduleHistory : public com::Object {
 public:
  bool fail = false;
  std::vector<std::string> descriptions;
  com::ComPtr<TestHistoryEntry> GetNewHistoryEntry() { return com::MakeObject<TestHistoryEntry>(); }
  void InsertHistoryEntry(const com::Variant& e) {
    auto* entry = dynamic_cast<TestHistoryEntry*>(e.RawDispatch());
    host::Execute("INSERT INTO history ([Source], [Group], [Action], Target, Description) VALUES (" +
                  entry->source.ToString() + ", " + entry->group.ToString() + ", " + entry->action.ToString() + ", " +
                  entry->target.ToString() + ", " + Lit(entry->description, benivo::icSTRING) + ")");
    descriptions.push_back(entry->description.ToString());
    if (fail) com::Raise(1717, "History", "injected failure in InsertHistoryEntry");
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ScheduleHistory>("History")
                              .Method("GetNewHistoryEntry", &ScheduleHistory::GetNewHistoryEntry)
                              .Method("InsertHistoryEntry", &ScheduleHistory::InsertHistoryEntry)
                              .Done();
    return t;
  }
};

class ScheduleCustomFields : public com::Object {
 public:
  std::vector<std::int32_t> sets;
  void SetCustomFields(std::int32_t set, const com::Variant& rs) {
    sets.push_back(set);
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", std::string("custom1")), "Value", std::string("default"));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ScheduleCustomFields>("CustomFields")
                              .Method("SetCustomFields", &ScheduleCustomFields::SetCustomFields)
                              .Done();
    return t;
  }
};

class ScheduleProvider : public com::Object {
 public:
  com::ComPtr<ScheduleHistory> history = com::MakeObject<ScheduleHistory>();
  com::ComPtr<ScheduleCustomFields> custom = com::MakeObject<ScheduleCustomFields>();
  com::Variant defaultValues;
  com::ComPtr<ScheduleHistory> History() const { return history; }
  com::ComPtr<ScheduleCustomFields> CustomFields() const { return custom; }
  com::Variant DefaultValues() const { return defaultValues; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ScheduleProvider>("ProviderServices")
                              .Get("History", &ScheduleProvider::History)
                              .Get("CustomFields", &ScheduleProvider::CustomFields)
                              .Get("DefaultValues", &ScheduleProvider::DefaultValues)
                              .Done();
    return t;
  }
};

// The payments fixture with this fixture's doubles in place of its own.
class ScheduleFixture : public PaymentsFixture {
 protected:
  void SetUp() override {
    PaymentsFixture::SetUp();
    provider->defaultValues = com::Variant(app->services->defaultValues);
    app->modules->Register("Provider", provider);
    donation->donations = donations;
    app->modules->Register("Donor", donor);
    benivo::clock::SetNowForTesting(Day(2024, 1, 31) + 0.5);
    clipboard = app->shell->dialog->ClipBoard();
  }
  void TearDown() override {
    benivo::clock::SetNowForTesting(std::nullopt);
    PaymentsFixture::TearDown();
  }

  static double Day(int y, int m, int d) {
    return com::Variant(std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y)).ToDate().days;
  }
  static com::Currency Cy(double v) { return com::Variant(v).ToCurrency(); }
  void Put(const std::string& key, const com::Variant& v) { app->shell->dialog->clipboard[key] = v; }

  // Fund 2 (class 7): money to accounts 3/1, pledges to 3/2; and a donor's pledge on fund 1.
  // Written on first use, into whichever database the test runs on.
  std::int32_t PledgeGift() {
    if (!seeded) {
      seeded = true;
      Sql("INSERT INTO donor_funds ([value], [description], FKClass, [order], [default], [visible]) VALUES "
          "('Building', '', 7, 2, " + Lit(com::Variant(false), benivo::icBOOLEAN) + ", " +
          Lit(com::Variant(true), benivo::icBOOLEAN) + ")");
      EXPECT_EQ(Scalar("SELECT MAX(Id) FROM donor_funds").ToInt32(), 2);
      Sql("INSERT INTO donor_funds_accounts (FKFund, DonationType, FKCreditAccount, FKDebitAccount, [Order]) VALUES (2, 1, 3, 1, 1)");
      Sql("INSERT INTO donor_funds_accounts (FKFund, DonationType, FKCreditAccount, FKDebitAccount, [Order]) VALUES (2, 4, 3, 2, 2)");
    }
    Sql("INSERT INTO donor_donors (display) VALUES ('Jane Doe')");
    const std::int32_t donorId = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
    Sql("INSERT INTO donor_gifts (DonorId, pledge, FKFund, created) VALUES (" + std::to_string(donorId) + ", " +
        Lit(com::Variant(true), benivo::icBOOLEAN) + ", 1, " + Lit(com::Variant(com::Date{Day(2024, 1, 2)}), benivo::icDATE) +
        ")");
    return Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  }

  // A pledge's schedule in memory: one expected payment per amount, a month apart from the
  // given day, each with its "Pledge" row on fund 1; the first is the next payment.
  com::ComPtr<Payments> Schedule(const std::vector<double>& amounts, const std::vector<double>& days) {
    auto list = com::MakeObject<Payments>();
    list->OnInitialize();
    list->SetGiftId(PledgeGift());
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      com::ComPtr<Payment> p = list->AddPayment(com::Variant::Missing());
      p->Set(Payment::kExpectedAmount, com::Variant(Cy(amounts[i])));
      p->SetExpectedDate(com::Variant(com::Date{days[i]}));
      p->Set(Payment::kFKFund, com::Variant(std::int32_t{1}));
      p->Set(Payment::kTypeId, com::Variant(std::int32_t{3}));
      com::ComPtr<Transaction> row = com::MakeObject<AccountingManage>()->GetNewTransaction(com::Variant(1), com::Variant(4));
      row->SetAction("Pledge");
      row->SetIsPledgePayment(true);
      row->SetAmount(Cy(amounts[i]));
      com::Variant key = com::Variant::Missing();
      p->GetTransactions()->Add(com::Variant(row), key);
    }
    Put("allPayments", com::Variant(list));
    Put("nextPayment", list->List()->Item(std::size_t{1}));
    return list;
  }
  static Payment& At(Payments& list, std::size_t i) { return *AsPayment(list.List()->Item(i)); }
  // The next payment receives `amount` on its expected date.
  void Receive(Payments& list, double amount, double receipted = -1) {
    Payment& next = At(list, 1);
    next.Set(Payment::kActualAmount, com::Variant(Cy(amount)));
    next.Set(Payment::kReceiptedAmount, com::Variant(Cy(receipted < 0 ? amount : receipted)));
    next.SetActualDate(next.ExpectedDate());
  }
  static void Working(Payments& list, const std::vector<double>& amounts) {
    for (std::size_t i = 0; i < amounts.size(); ++i)
      At(list, i + 1).Set(Payment::kWorkingAmount, com::Variant(Cy(amounts[i])));
  }

  static std::string Money(const com::Variant& v) { return v.IsNull() ? "0" : com::FormatCurrency(v.ToCurrency()); }
  // "expected/received" of each payment with its active ledger rows, "x" for one marked
  // deleted: "80/80 [Pledge Payment 80 f1 4/1]; 100/0 [Pledge 100 f1 4/2]".
  static std::string Describe(Payments& list) {
    std::string out;
    for (Payment* p : list.payments()) {
      if (!out.empty()) out += "; ";
      out += (p->Deleted() ? "x" : "") + Money(p->Get(Payment::kExpectedAmount)) + "/" +
             Money(p->Get(Payment::kActualAmount)) + " [";
      bool first = true;
      for (const com::Variant& item : p->GetTransactions()->items()) {
        const Transaction* t = AsTransaction(item);
        out += (first ? "" : ", ") + t->Action() + " " + com::FormatCurrency(t->Amount()) + " f" +
               std::to_string(t->FundId()) + " " + std::to_string(t->CreditAccount() ? t->CreditAccount()->id() : 0) +
               "/" + std::to_string(t->DebitAccount() ? t->DebitAccount()->id() : 0);
        first = false;
      }
      out += "]";
    }
    return out;
  }

  com::ComPtr<ScheduleProvider> provider = com::MakeObject<ScheduleProvider>();
  com::ComPtr<ScheduleDonations> donations = com::MakeObject<ScheduleDonations>();
  com::ComPtr<ScheduleDonorServices> donor = com::MakeObject<ScheduleDonorServices>();
  com::Variant clipboard;
  bool seeded = false;
};

}  // namespace donations::testing
