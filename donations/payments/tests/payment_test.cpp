// Payments on a new Jet database: the field groups a save keeps and clears, card numbers at
// rest and on pages, the ledger rows and soft credits of a save, history texts, deletes, a
// failure at a step rolling the whole save back, and the payments list's schedule questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "com/late.h"
#include "ledger/AccountingManage.h"
#include "ledger/Host.h"
#include "payments/CardProtection.h"
#include "payments_fixture.h"

namespace donations {
namespace {

using testing::PaymentsFixture;

com::Variant Day(int y, int m, int d) {
  com::Variant v;
  v = com::Variant(std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y)).ToDate();
  return v;
}

class PaymentTest : public PaymentsFixture {
 protected:
  // A pledge saved with one payment a month, expected on the 1st, of as many units as its month.
  std::int32_t SavedPledge(std::initializer_list<int> months) {
    const std::int32_t gift = NewGift(true);
    auto list = NewList();
    for (int month : months) {
      auto p = list->AddPayment(com::Missing());
      p->SetExpectedDate(Day(2021, month, 1));
      p->Set(Payment::kExpectedAmount, com::Variant(month));
    }
    list->Save(com::Variant(gift));
    return gift;
  }
  // A received payment of the type with every detail member filled.
  com::ComPtr<Payment> Filled(Payments& list, std::int16_t type) {
    auto p = list.AddPayment(com::Missing());
    p->Set(Payment::kTypeId, com::Variant(type));
    p->Set(Payment::kExpectedAmount, com::Variant(25));
    p->Set(Payment::kActualAmount, com::Variant(25));
    p->SetExpectedDate(Day(2021, 3, 3));
    p->SetActualDate(Day(2021, 3, 3));
    for (Payment::Field f : {Payment::kDescription, Payment::kTransactionId, Payment::kCreditNameOnCard,
                             Payment::kCreditBillingCity, Payment::kCheckNumber, Payment::kSecurityCompany,
                             Payment::kAppraiserName, Payment::kEquipmentModel})
      p->Set(f, com::Variant("x"));
    p->Set(Payment::kCreditExpiresMonth, com::Variant(12));
    p->Set(Payment::kCreditTypeId, com::Variant(3));
    p->Set(Payment::kSecurityShares, com::Variant(40));
    p->SetCheckDate(Day(2021, 3, 1));
    p->SetCardNumber("4111111111111111");
    return p;
  }
  // A scheduled payment of 50 expected on 2 January 2021.
  com::ComPtr<Payment> Scheduled(Payments& list) {
    auto p = list.AddPayment(com::Missing());
    p->Set(Payment::kTypeId, com::Variant(std::int16_t{3}));
    p->Set(Payment::kExpectedAmount, com::Variant(50));
    p->SetExpectedDate(Day(2021, 1, 2));
    return p;
  }
};

TEST_F(PaymentTest, ASaveKeepsOnlyTheTypesFieldGroups) {
  struct Case {
    std::int16_t type;  // 1 cash "", 2 card "3;4;", 3 check "5", 7 stocks "2;7", 9 online "1;3;4"
    bool description, transaction, card, billing, check, security;
  };
  const Case cases[] = {{1, false, false, false, false, false, false}, {2, false, false, true, true, false, false},
                        {3, false, false, false, false, true, false},  {7, true, false, false, false, false, true},
                        {9, false, true, true, true, false, false}};
  // The save writes the row itself; SynchWithRS writes the same values into a record set's row.
  auto saved = [&](Payments& list, Payment&, std::int32_t gift) {
    list.Save(com::Variant(gift));
    return list.List()->Count() ? AsPayment(list.List()->Item(1))->id() : 0;
  };
  auto throughRecordset = [&](Payments&, Payment& p, std::int32_t gift) {
    com::Variant rs = com::Call(host::Document(), "GetDataSet", "SELECT * FROM donor_gifts_payments WHERE 0=1",
                                std::int32_t{1}, std::int32_t{3});
    com::Call(rs, "AddNew");
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", "giftId"), "Value", gift);
    p.SynchWithRS(rs, synchNew);
    com::Call(rs, "Update");
    com::Call(rs, "Close");
    return Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32();
  };
  for (const auto& write : {std::function<std::int32_t(Payments&, Payment&, std::int32_t)>(saved),
                            std::function<std::int32_t(Payments&, Payment&, std::int32_t)>(throughRecordset)})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::int32_t gift = NewGift();
    auto list = NewList();
    auto p = Filled(*list, c.type);
    const std::int32_t id = write(*list, *p, gift);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Column(id, "giftId").ToInt32(), gift);
    EXPECT_EQ(cards::Reveal(Column(id, "creditAccountNumber").ToString()), c.card ? "4111111111111111" : "");
    EXPECT_EQ(Column(id, "[description]").ToString(), c.description ? "x" : "");
    EXPECT_EQ(Column(id, "transactionId").ToString(), c.transaction ? "x" : "");
    EXPECT_EQ(Column(id, "creditNameOnCard").ToString(), c.card ? "x" : "");
    EXPECT_EQ(Column(id, "creditExpiresMonth").ToInt32(), c.card ? 12 : 0);
    EXPECT_EQ(Column(id, "creditCardType").ToInt32(), c.card ? 3 : 1);
    EXPECT_EQ(Column(id, "creditBillingCity").ToString(), c.billing ? "x" : "");
    EXPECT_EQ(Column(id, "checkNumber").ToString(), c.check ? "x" : "");
    EXPECT_EQ(Column(id, "checkDate").IsNull(), !c.check);
    EXPECT_EQ(Column(id, "securityShares").ToInt32(), c.security ? 40 : 0);
    EXPECT_EQ(Column(id, "creditAccountNumber").ToString().empty(), !c.card);
    EXPECT_EQ(Column(id, "expectedAmount").ToCurrency().scaled, 250000);
  }
}

// A column that reads Null leaves its member as it was; a check type keeps its number with an
// empty check date stored as Null; credits assigned before any read are the ones saved, never
// loaded.
TEST_F(PaymentTest, NullColumnsLeaveMembersAndAssignedCreditsAreNeverLoaded) {
  const std::int32_t gift = NewGift();
  auto list = NewList();
  auto p = Scheduled(*list);  // type 3, check: field group "5"
  p->Set(Payment::kCheckNumber, com::Variant("101"));
  p->SetCheckDate(com::Variant(""));
  auto credits = com::MakeObject<PaymentCredits>();
  p->SetPaymentCredits(com::Variant(credits));
  list->Save(com::Variant(gift));
  EXPECT_EQ(Column(p->id(), "checkNumber").ToString(), "101");
  EXPECT_TRUE(Column(p->id(), "checkDate").IsNull());
  EXPECT_EQ(donation->donations->creditLoads, 0);
  EXPECT_EQ(p->PaymentCredits().RawDispatch(), static_cast<com::IDispatch*>(credits.get()));

  Sql("UPDATE donor_gifts_payments SET [description] = NULL WHERE Id = " + std::to_string(p->id()));
  com::Variant rs = com::Call(host::Document(), "GetDataSet",
                              "SELECT * FROM vw_donor_gift_payment_query WHERE Id = " + std::to_string(p->id()));
  auto loaded = com::MakeObject<Payment>();
  loaded->Set(Payment::kDescription, com::Variant("kept"));
  loaded->SynchWithRS(rs, synchLoad);
  com::Call(rs, "Close");
  EXPECT_EQ(loaded->id(), p->id());
  EXPECT_TRUE(loaded->ActualDate().IsEmpty());
  EXPECT_EQ(loaded->Get(Payment::kDescription).ToString(), "kept");
  EXPECT_EQ(loaded->Get(Payment::kCheckNumber).ToString(), "101");
  EXPECT_TRUE(loaded->checkDate().IsEmpty());
}

TEST_F(PaymentTest, CardNumbersAreProtectedAtRestAndMaskedOnPages) {
  const std::int32_t gift = NewGift();
  auto list = NewList();
  auto p = Filled(*list, 2);
  list->Save(com::Variant(gift));
  const std::string stored = Column(p->id(), "creditAccountNumber").ToString();
  EXPECT_EQ(stored.find("4111"), std::string::npos);
  EXPECT_EQ(stored.rfind("bvsec1:", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(cards::KeyFile()));

  auto loaded = NewList();
  loaded->Load(gift, com::Missing());
  com::Variant page(loaded->List()->Item(1));
  EXPECT_EQ(com::Get(page, "CreditAccountNumber").ToString(), "************1111");
  com::Put(page, "CreditAccountNumber", "************1111");  // written back by a page as shown
  EXPECT_EQ(AsPayment(page)->CardNumber(), "4111111111111111");
  com::DISPID reveal = 0;
  EXPECT_EQ(AsPayment(page)->GetIDsOfNames("RevealCreditAccountNumber", reveal), com::DISP_E_UNKNOWNNAME)
      << "no member hands the clear number out";

  // A number an earlier version stored in clear is read, and protected at its next save.
  Sql("UPDATE donor_gifts_payments SET creditAccountNumber = '5500000000000004' WHERE Id = " + std::to_string(p->id()));
  auto legacy = NewList();
  legacy->Load(gift, com::Missing());
  EXPECT_EQ(legacy->payments()[0]->CardNumber(), "5500000000000004");
  legacy->Save(com::Missing());
  EXPECT_EQ(Column(p->id(), "creditAccountNumber").ToString().rfind("bvsec1:", 0), 0u);

  // Without its key a protected number is refused, never shown as cipher text.
  std::filesystem::remove(cards::KeyFile());
  auto keyless = NewList();
  EXPECT_THROW(keyless->Load(gift, com::Missing()), com::ComError);
  for (const auto& e : app->shell->errors) EXPECT_EQ(e.message.find("5500"), std::string::npos);
}

TEST_F(PaymentTest, LedgerRowsAndCreditsOfANewPayment) {
  for (bool pledgeIsNew : {true, false}) {
    SCOPED_TRACE(pledgeIsNew);
    const std::int32_t gift = NewGift();
    auto list = NewList();
    list->SetIsNew(pledgeIsNew);
    auto p = Filled(*list, 1);
    auto line = com::MakeObject<AccountingManage>()->GetNewTransaction(com::Variant(std::int32_t{1}), com::Variant(std::int32_t{1}));
    line->SetAmount(com::Variant(25).ToCurrency());
    line->SetAction("Gift");
    com::Variant key(0);
    p->GetTransactions()->Add(com::Variant(line), key);
    auto credits = com::MakeObject<PaymentCredits>();
    auto credit = com::MakeObject<PaymentCredit>();
    credit->SetIsNew(com::Variant(true));
    credit->SetCreditDonorId(55);
    com::Variant none = com::Variant::Missing();
    credits->Add(com::Variant(credit), none);
    p->SetPaymentCredits(com::Variant(credits));
    list->Save(com::Variant(gift));
    EXPECT_EQ(Count("donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(p->id())), pledgeIsNew ? 0 : 1);
    EXPECT_EQ(credit->PaymentId(), p->id());  // the credit points at the new row
    list->Save(com::Variant(gift));  // again: an update writes the lines it holds, once
    EXPECT_EQ(Count("donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(p->id())), 1);
    list->Save(com::Variant(gift));
    EXPECT_EQ(Count("donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(p->id())), 1);
    EXPECT_EQ(Count("donor_gifts_payments WHERE giftId = " + std::to_string(gift)), 1);
  }
}

TEST_F(PaymentTest, HistoryTextsOfInsertReceiptEditAndDelete) {
  const std::int32_t gift = NewGift();
  auto list = NewList();
  auto p = Scheduled(*list);
  p->SetHistoryRecord(com::Variant(true));
  list->Save(com::Variant(gift));
  p->Set(Payment::kActualAmount, com::Variant(45));
  p->SetActualDate(Day(2021, 1, 5));
  list->Save(com::Variant(gift));
  list->Save(com::Variant(gift));
  p->SetDeleted(true);
  list->Save(com::Variant(gift));
  auto& h = provider->history->stored;
  ASSERT_EQ(h.size(), 4u);
  struct Want { std::int32_t action, target; const char* text; };
  const Want want[] = {
      {1, 10, "Added scheduled payment of $50.00 expected on 1/2/2021 for \"Jane Doe\""},
      {1, 11, "Added received payment of $45.00 given on 1/5/2021 by \"Jane Doe\""},
      {2, 11, "Edited received payment of $45.00 given on 1/5/2021 by \"Jane Doe\""},
      // a deletion names the schedule, received or not
      {3, 10, "Deleted scheduled payment of $50.00 expected on 1/2/2021 for \"Jane Doe\""},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(h[i]->action.ToInt32(), want[i].action) << i;
    EXPECT_EQ(h[i]->target.ToInt32(), want[i].target) << i;
    EXPECT_EQ(h[i]->description.ToString(), want[i].text) << i;
  }
  EXPECT_EQ(h[3]->entities.front().second, 9);
  EXPECT_EQ(Count("donor_gifts_payments"), 0);
}

// A text the caller put in the payment's own history entry stands for the built one on insert
// and update, not on delete; without HistoryRecord no entry is written on any path.
TEST_F(PaymentTest, TheCallersHistoryTextServesInsertAndUpdateOnly) {
  const std::int32_t gift = NewGift();
  auto list = NewList();
  auto p = Scheduled(*list);
  com::Put(p->HistoryEntry(), "Description", std::string("Moved from the bank file"));
  struct Step {
    bool history, deleted;
    const char* text;  // nullptr: no entry
  };
  const Step steps[] = {{true, false, "Moved from the bank file"},
                        {true, false, "Moved from the bank file"},
                        {false, false, nullptr},
                        {true, true, "Deleted scheduled payment of $50.00 expected on 1/2/2021 for \"Jane Doe\""}};
  auto& h = provider->history->stored;
  for (const Step& s : steps) {
    const std::size_t before = h.size();
    p->SetHistoryRecord(com::Variant(s.history));
    p->SetDeleted(s.deleted);
    list->Save(com::Variant(gift));
    ASSERT_EQ(h.size(), before + (s.text ? 1 : 0));
    if (s.text) EXPECT_EQ(h.back()->description.ToString(), s.text);
  }
}

TEST_F(PaymentTest, ADeletedPaymentDropsOrVoidsItsRowsClearsTheMatchAndMovesWhenTakenOver) {
  const std::int32_t gift = NewGift(), matching = NewGift();
  // A stored payment with one ledger line of the given amount.
  auto stored = [&](double amount) {
    auto list = NewList();
    auto p = Filled(*list, 1);
    list->SetIsNew(false);
    auto line = com::MakeObject<AccountingManage>()->GetNewTransaction(com::Variant(std::int32_t{1}), com::Variant(std::int32_t{1}));
    line->SetAmount(com::Variant(amount).ToCurrency());
    com::Variant key(0);
    p->GetTransactions()->Add(com::Variant(line), key);
    list->Save(com::Variant(gift));
    return std::make_pair(list, p);
  };
  auto ledgerRows = [&](std::int32_t payment) {
    return "donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(payment);
  };

  // The list's delete removes the payment's unposted ledger rows for good.
  auto [list, p] = stored(25);
  p->Set(Payment::kFKmatch, com::Variant(matching));
  list->Save(com::Variant(gift));
  Sql("UPDATE donor_gifts SET FKMatch = " + std::to_string(p->id()) + " WHERE Id = " + std::to_string(matching));
  list->DeletePayment(com::Variant(1));
  EXPECT_TRUE(p->Deleted());
  EXPECT_TRUE(p->PermDeleted());
  list->Save(com::Variant(gift));
  EXPECT_EQ(Count(ledgerRows(p->id())), 0);
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts WHERE Id = " + std::to_string(matching)).ToInt32(), 0);
  const auto& calls = donation->donations->calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "RemovePaymentFromMailingLists " + std::to_string(p->id())), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "DeletePaymentInteractions " + std::to_string(p->id())), calls.end());

  // Deleted but not for good: its rows are voided (each with its reversal), none left in force.
  auto [kept, r] = stored(10);
  r->SetDeleted(true);
  kept->Save(com::Variant(gift));
  EXPECT_EQ(Count(ledgerRows(r->id())), 2);
  EXPECT_EQ(Count(ledgerRows(r->id()) + " AND [Active] <> 0"), 0);

  // A payment whose rows another payment takes over: voided, then moved.
  auto [second, q] = stored(5);
  q->SetDeleted(true);
  q->Set(Payment::kUpdatePaymentID, com::Variant(57));
  second->Save(com::Variant(gift));
  EXPECT_EQ(Count(ledgerRows(57)), 2);
}

TEST_F(PaymentTest, AFailureAtAnyStepLeavesNothingWritten) {
  for (const char* step : {"UpdatePaymentCredits"}) {
    SCOPED_TRACE(step);
    const std::int32_t gift = NewGift();
    auto list = NewList();
    list->SetIsNew(false);
    auto p = Filled(*list, 1);
    auto line = com::MakeObject<AccountingManage>()->GetNewTransaction(com::Variant(std::int32_t{1}), com::Variant(std::int32_t{1}));
    line->SetAmount(com::Variant(25).ToCurrency());
    com::Variant key(0);
    p->GetTransactions()->Add(com::Variant(line), key);
    donation->donations->failOn = step;
    EXPECT_THROW(list->Save(com::Variant(gift)), com::ComError);
    donation->donations->failOn.clear();
    EXPECT_EQ(Count("donor_gifts_payments"), 0);
    EXPECT_EQ(Count("donor_gifts_payments_transactions"), 0);
  }
  // A list of two payments whose second fails: the first is rolled back too.
  const std::int32_t gift = NewGift();
  auto list = NewList();
  Filled(*list, 1);
  auto bad = Filled(*list, 1);
  bad->SetIsNew(false);  // an update of a row that does not exist
  bad->Set(Payment::kId, com::Variant(999));
  try {
    list->Save(com::Variant(gift));
    ADD_FAILURE() << "a payment without its row was updated";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 3021) << e.what();  // its row is read at its end
  }
  EXPECT_EQ(Count("donor_gifts_payments"), 0);
  EXPECT_TRUE(list->payments()[0]->IsNew());  // still new: it can be saved again
  EXPECT_EQ(list->payments()[0]->id(), -1);
}

// The donor's stored giving figures (what smart lists by total or last gift read) follow every
// payment save on the embedded database too, in the save's transaction.
TEST_F(PaymentTest, EverySaveRefreshesTheDonorsStoredGivingInItsTransaction) {
  const std::int32_t gift = NewGift(), matching = NewGift();
  auto donorOf = [&](std::int32_t g) {
    return Scalar("SELECT donorId FROM donor_gifts WHERE Id = " + std::to_string(g)).ToInt32();
  };
  const std::int32_t donorId = donorOf(gift);
  auto list = NewList();
  auto p = Filled(*list, 1);
  p->Set(Payment::kFKmatch, com::Variant(matching));
  list->Save(com::Variant(gift));  // insert
  p->Set(Payment::kActualAmount, com::Variant(30));
  list->Save(com::Variant(gift));  // edit
  Sql("UPDATE donor_gifts SET FKMatch = " + std::to_string(p->id()) + " WHERE Id = " + std::to_string(matching));
  p->SetDeleted(true);
  list->Save(com::Variant(gift));  // delete: the matching gift's donor too
  const std::vector<std::int32_t> want = {donorId, donorId, donorOf(matching), donorId};
  EXPECT_EQ(donor->manage->refreshed, want);

  // A refresh that fails leaves the payment unsaved.
  auto again = NewList();
  Filled(*again, 1);
  donor->manage->failRefresh = true;
  EXPECT_THROW(again->Save(com::Variant(gift)), com::ComError);
  donor->manage->failRefresh = false;
  EXPECT_EQ(Count("donor_gifts_payments"), 0);
}

// The members are numbered in the interface's order, the stored fields among the class's own
// members; each id still reaches its member.
TEST_F(PaymentTest, MembersAreNumberedInTheInterfaceOrder) {
  auto list = NewList();
  auto p = list->AddPayment(com::Missing());
  const char* order[] = {"IsNew", "Parent", "Deleted", "PermDeleted", "TypeId", "id", "GiftId", "ExpectedAmount",
                         "actualAmount", "workingAmount", "updatePaymentID", "receiptedAmount", "Description",
                         "TransactionId", "CreditAccountNumber", "creditNameOnCard", "creditTypeId", "checkNumber",
                         "appraiserZip", "Acknowledged", "AcknowledgedDate", "receiptNumber", "FKreceiptAction",
                         "FKmatch", "FKFund", "FKRecurringProfileId", "MailingList", "HistoryRecord", "HistoryEntry",
                         "PaymentCredits", "TransactionsLoaded", "Transactions", "HtmlSummary", "SynchWithRS",
                         "Save", "Validate", "DisplayName", "checkDate", "ExpectedDate", "ActualDate", "Pledge",
                         "VaredIdadidSource", "FundraiserId", "VaredIdadidEventId", "VaredIdadidTeamId",
                         "VaredIdadidContactId", "VaredIdadidFundraiserId"};
  com::DISPID last = -1;
  for (const char* name : order) {
    const com::DISPID id = com::DispIdOf(p.get(), name);
    EXPECT_GT(id, last) << name;
    last = id;
  }
  const com::Variant v(static_cast<com::IDispatch*>(p.get()));
  com::Put(v, "workingAmount", 12);
  com::Put(v, "VaredIdadidContactId", std::string("c-7"));
  EXPECT_EQ(com::Get(v, "workingAmount").ToInt32(), 12);
  EXPECT_EQ(com::Get(v, "VaredIdadidContactId").ToString(), "c-7");
  EXPECT_FALSE(com::Get(v, "IsNew").IsEmpty());
}

TEST_F(PaymentTest, DatesDisplayAndValidation) {
  auto list = NewList();
  auto p = list->AddPayment(com::Missing());
  EXPECT_TRUE(p->Validate().ToBool());  // no type, no amounts, no dates: a payment applies no rules
  EXPECT_EQ(list->ValidateList(), 0);
  p->Set(Payment::kTypeId, com::Variant(std::int16_t{3}));
  p->Set(Payment::kExpectedAmount, com::Variant(25));
  EXPECT_THROW(p->DisplayName(), com::ComError);
  p->SetExpectedDate(com::Variant(com::Date{Day(2021, 3, 3).RawDate().days + 14.5 / 24}));
  EXPECT_DOUBLE_EQ(p->ExpectedDate().RawDate().days, Day(2021, 3, 3).RawDate().days);
  EXPECT_EQ(p->DisplayName(), "$25.00 on 3/3/2021 - Check");
  {
    // Stored value -> the day read back (no day reads Empty).
    auto q = com::MakeObject<Payment>();
    for (const auto [stored, day] : {std::pair{0.0, 0.0}, {0.75, 0.0}, {-1.25, -1.0}, {44258.6, 44258.0}}) {
      q->SetActualDate(com::Variant(com::Date{stored}));
      if (day == 0) EXPECT_TRUE(q->ActualDate().IsEmpty()) << stored;
      else EXPECT_DOUBLE_EQ(q->ActualDate().RawDate().days, day) << stored;
    }
  }
  {
    auto alone = com::MakeObject<Payment>();  // no list to name its type
    alone->SetExpectedDate(com::Variant(com::Date{Day(2021, 3, 3).RawDate().days}));
    try {
      alone->DisplayName();
      ADD_FAILURE() << "a payment outside a list was named";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 91);
    }
  }
  EXPECT_TRUE(p->Validate().ToBool());
  p->Set(Payment::kActualAmount, com::Variant(-1));
  EXPECT_TRUE(p->Validate().ToBool());
  EXPECT_EQ(list->ValidateList(), 0);
  EXPECT_THROW(p->SetExpectedDate(com::Variant("")), com::ComError);
  p->SetCheckDate(com::Variant(""));
  EXPECT_TRUE(p->checkDate().IsEmpty());
  EXPECT_EQ(com::Get(com::Variant(p), "HtmlSummary").ToString(), "This is the HTML summary");
  EXPECT_FALSE(p->TransactionsLoaded().ToBool());
  com::Variant first = p->TransactionsValue();
  EXPECT_TRUE(p->TransactionsLoaded().ToBool());
  EXPECT_EQ(p->TransactionsValue().RawDispatch(), first.RawDispatch());
}

// A new payment takes the first temporary id no payment of the list holds, so a gap left by a
// removed new payment is filled before the next lower id is taken.
TEST_F(PaymentTest, ANewPaymentTakesTheFirstFreeTemporaryId) {
  auto list = NewList();
  for (int i = 0; i < 3; ++i) list->AddPayment(com::Missing());
  list->DeletePayment(com::Variant(2));  // -2, never stored, leaves the list
  EXPECT_EQ(list->AddPayment(com::Missing())->id(), -2);
  EXPECT_EQ(list->AddPayment(com::Missing())->id(), -4);
}

TEST_F(PaymentTest, TheListsScheduleQuestions) {
  auto list = NewList();
  EXPECT_EQ(list->GiftId(), -1);
  EXPECT_TRUE(list->NextPayment().IsNothing());
  EXPECT_EQ(list->TotalAmount().scaled, 0);
  EXPECT_THROW(list->LastPayment(com::Missing(), com::Missing()), com::ComError);
  try {
    list->Save(com::Missing());
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "You must specify a gift id if this list of payments was not loaded from the database.");
  }
  auto a = list->AddPayment(com::Missing()), b = list->AddPayment(com::Missing()), c = list->AddPayment(com::Missing());
  EXPECT_EQ(a->id(), -1);
  EXPECT_EQ(b->id(), -2);
  EXPECT_EQ(c->id(), -3);
  EXPECT_EQ(a->Get(Payment::kTypeId).ToInt32(), 1);
  try {  // an empty gift id is one handed in: gift 0, which has no row
    list->Save(com::Variant());
    ADD_FAILURE() << "a list was saved to gift 0";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 3021) << e.what();  // the data store's "no current record"
  }
  EXPECT_EQ(a->id(), -1);
  {
    // A gift whose donor the donors module does not know: nothing is written.
    const std::int32_t orphan = NewGift();
    donor->manage->unknown.insert(Scalar("SELECT DonorId FROM donor_gifts WHERE Id = " + std::to_string(orphan)).ToInt32());
    try {
      list->Save(com::Variant(orphan));
      ADD_FAILURE() << "a payment was saved without its donor";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 91) << e.what();
    }
    EXPECT_EQ(Count("donor_gifts_payments"), 0);
    EXPECT_EQ(a->id(), -1);
    donor->manage->unknown.clear();
  }
  a->SetExpectedDate(Day(2021, 5, 1));
  b->SetExpectedDate(Day(2021, 5, 1));
  c->SetExpectedDate(Day(2021, 4, 1));
  c->SetActualDate(Day(2021, 4, 1));
  a->Set(Payment::kExpectedAmount, com::Variant(0.1));
  b->Set(Payment::kExpectedAmount, com::Variant(0.2));
  EXPECT_EQ(list->TotalAmount().scaled, 3000);
  EXPECT_EQ(AsPayment(list->NextPayment()), a.get());
  EXPECT_EQ(list->LastPayment(com::Variant(true), com::Missing()).get(), b.get());
  EXPECT_DOUBLE_EQ(list->FirstPaymentDate().days, Day(2021, 4, 1).RawDate().days);
  list->DeletePayment(com::Variant(0));
  list->DeletePayment(com::Variant(4));
  list->DeletePayment(com::Variant(2));  // a new payment goes
  EXPECT_EQ(list->List()->Count(), 2u);
  struct Case { const char* fields; std::int32_t id; bool in; };
  for (const Case& k : {Case{"3;4;", 4, true}, Case{"", 1, false}, Case{"3;4;", 5, false}, Case{"13;4", 3, false}})
    EXPECT_EQ(list->AreFieldsInFieldString(com::Variant(k.fields), com::Variant(k.id)).ToBool(), k.in) << k.fields;
  EXPECT_EQ(list->GetTypeString(com::Variant(3)), "Check");
  EXPECT_EQ(list->GetTypeCategory(com::Variant(7)), 3);
  EXPECT_EQ(list->GetTypeInstructions(com::Variant(9)), "Enter details about the online payment below.");
  EXPECT_EQ(list->GetCreditCardTypeString(com::Variant(1)), "Visa");
  EXPECT_EQ(list->GetTypeString(com::Variant(99)), "");
}

// An unpaid payment without an expected date counts as the earliest, whichever comes first.
TEST_F(PaymentTest, AnUndatedUnpaidPaymentIsTheNextAndTheDatedOneTheLast) {
  for (const bool undatedFirst : {true, false}) {
    SCOPED_TRACE(undatedFirst ? "undated first" : "dated first");
    auto list = NewList();
    auto x = list->AddPayment(com::Missing()), y = list->AddPayment(com::Missing());
    const auto& undated = undatedFirst ? x : y;
    const auto& dated = undatedFirst ? y : x;
    dated->SetExpectedDate(Day(2021, 5, 1));
    EXPECT_EQ(AsPayment(list->NextPayment()), undated.get());
    EXPECT_EQ(list->LastPayment(com::Variant(true), com::Missing()).get(), dated.get());
  }
}

TEST_F(PaymentTest, ANewPaymentTakesItsRecurringProfilesType) {
  donation->donations->profileTypes = {{7, "4"}, {8, "0"}};
  struct Case {
    com::Variant recurringId;
    std::int32_t type;  // 0: the call raises "Object variable not set"
  } cases[] = {
      {com::Missing(), 1},  // no profile and no default type: cash
      {com::Variant(0), 1},
      {com::Variant(7), 4},  // the profile's own type
      {com::Variant(8), 1},  // a profile type of "0" falls back to the default
      {com::Variant(9), 0},  // a profile that is gone
  };
  for (const Case& c : cases) {
    auto list = NewList();
    if (c.type == 0) {
      try {
        list->AddPayment(c.recurringId);
        ADD_FAILURE() << "a payment was added for a gone profile";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 91);
      }
      EXPECT_EQ(list->List()->Count(), 0u);
      continue;
    }
    auto p = list->AddPayment(c.recurringId);
    EXPECT_EQ(p->Get(Payment::kTypeId).ToInt32(), c.type) << c.recurringId.ToDisplayString();
    EXPECT_EQ(p->Get(Payment::kFKreceiptGroup).ToInt32(), 1);
    EXPECT_EQ(p->Get(Payment::kCreditTypeId).ToInt32(), 1);
  }
}

TEST_F(PaymentTest, ReadingAndSavingNeedTheirRights) {
  const std::int32_t gift = NewGift();
  auto list = NewList();
  Filled(*list, 1);
  Rights({"donations/view"});
  EXPECT_THROW(list->Save(com::Variant(gift)), com::ComError);
  EXPECT_EQ(Count("donor_gifts_payments"), 0);
  Rights({"donations/view", "donations/edit"});
  list->Save(com::Variant(gift));
  Rights({});
  EXPECT_THROW(NewList()->Load(gift, com::Missing()), com::ComError);
}

TEST_F(PaymentTest, LoadingReadsInExpectedDateOrder) {
  const std::int32_t gift = SavedPledge({5, 3, 4});
  auto loaded = NewList();
  loaded->Load(gift, com::Missing());
  ASSERT_EQ(loaded->payments().size(), 3u);
  EXPECT_EQ(loaded->payments()[0]->Get(Payment::kExpectedAmount).ToInt32(), 3);
  EXPECT_TRUE(loaded->payments()[0]->Get(Payment::kPledge).ToBool());
  EXPECT_TRUE(loaded->payments()[0]->ActualDate().IsEmpty());
  auto one = NewList();
  one->Load(loaded->payments()[2]->id(), com::Variant(true));
  EXPECT_EQ(one->GiftId(), gift);
  EXPECT_EQ(one->payments().size(), 1u);
}

// A loaded list: loading again appends the rows again; a new payment's temporary id is -1
// beside stored ones; a stored payment deleted stays listed, marked deleted for good, and the
// schedule questions pass over it; Save() goes to the loaded gift.
TEST_F(PaymentTest, ALoadedListAppendsOnEachLoadAndKeepsAStoredDeletionMarked) {
  const std::int32_t gift = SavedPledge({3, 4});
  auto twice = NewList();
  twice->Load(gift, com::Missing());
  twice->Load(gift, com::Missing());
  EXPECT_EQ(twice->payments().size(), 4u);
  EXPECT_TRUE(twice->IsNew()) << "loading leaves the owner's flag";

  auto loaded = NewList();
  loaded->Load(gift, com::Missing());
  EXPECT_EQ(loaded->GiftId(), gift);
  EXPECT_EQ(loaded->AddPayment(com::Missing())->id(), -1);
  loaded->DeletePayment(com::Variant(3));  // the new one goes
  loaded->DeletePayment(com::Variant(1));  // the stored March payment stays, marked
  ASSERT_EQ(loaded->payments().size(), 2u);
  Payment* march = loaded->payments()[0];
  Payment* april = loaded->payments()[1];
  EXPECT_TRUE(march->Deleted());
  EXPECT_TRUE(march->PermDeleted());
  EXPECT_EQ(loaded->TotalAmount().scaled, 40000);
  EXPECT_DOUBLE_EQ(loaded->FirstPaymentDate().days, Day(2021, 4, 1).RawDate().days);
  EXPECT_EQ(AsPayment(loaded->NextPayment()), april);
  EXPECT_EQ(loaded->LastPayment(com::Variant(true), com::Missing()).get(), april);
  EXPECT_EQ(loaded->LastPayment(com::Missing(), com::Missing()).get(), april) << "the last position";
  loaded->Save(com::Missing());
  EXPECT_EQ(Count("donor_gifts_payments WHERE giftId = " + std::to_string(gift)), 1);
}

}  // namespace
}  // namespace donations
