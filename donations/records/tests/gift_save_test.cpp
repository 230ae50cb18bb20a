// Saving gifts on a Jet file: what an insert and an edit write (gift and payment rows, ledger
// rows, the acknowledgement list, history), the ledger kept in line through edits, deletes
// and restores, and every save rolled back whole when any of its statements fails.
#include <algorithm>
#include <fstream>
#include <functional>

#include "ado/connection.h"
#include "com/error.h"
#include "com/strings.h"
#include "whole_actions.h"

namespace donations::testing {
namespace {

class GiftSaveTest : public WholeActionFixture {
 protected:
  void SetUp() override {
    GiftFixture::SetUp();
    OpenJet();
  }
  com::ComPtr<benivo::DocumentProvider> OpenAgain() override {
    auto other = com::MakeObject<benivo::DocumentProvider>();
    other->SetDocumentType(0, true);
    other->Load((dir / "gifts.bds").string(), "Ada");
    other->OpenDataStore();
    return other;
  }
};

TEST_F(GiftSaveTest, InsertWritesGiftPaymentAndOneLedgerRowPerSplit) {
  auto gift = NewGift({{7, 30}, {9, 70}}, 90);
  gift->SetByName("CreatedBy", com::Variant(12));  // entered for another user than the one signed in (7)
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::int32_t id = gift->Long("GiftId");
  EXPECT_GT(id, 0);
  EXPECT_EQ(gift->Long("id"), 0);
  EXPECT_FALSE(gift->IsNew());
  EXPECT_FALSE(gift->IsDirty());
  EXPECT_EQ(Scalar("SELECT FKfund FROM donor_gifts WHERE Id = " + std::to_string(id)).ToInt32(), 1000);
  EXPECT_EQ(Scalar("SELECT actualAmount FROM donor_gifts_payments WHERE GiftId = " + std::to_string(id)).ToCurrency().scaled,
            1000000);
  EXPECT_EQ(Active(id, 7), 300000);
  EXPECT_EQ(Active(id, 9), 700000);
  EXPECT_EQ(Scalar("SELECT FKDebitAccount FROM donor_gifts_payments_transactions WHERE FKFund = 7").ToInt32(), 11);
  // The ledger rows are recorded for the user who wrote them, not the gift's creator.
  EXPECT_EQ(Count("donor_gifts_payments_transactions", "lastActionBy = 7"), 2);
  EXPECT_EQ(Count("history", "Description LIKE 'Added donation of $100.00 given on 3/1/2023 by \"Lee, Ann\".'"), 1);
}

// Each split of a new gift gets its own active "Gift" row, in the splits' order (fund 9 before
// fund 7 here), with its fund's accounts for the payment's type, which is asked once per split.
// A split whose fund has no accounts for that type stores nothing of the gift.
TEST_F(GiftSaveTest, InsertBooksEachSplitInOrderAndAFundWithoutAccountsStoresNothing) {
  auto& accounting = *app->donation->accounting;
  auto gift = NewGift({{9, 25}, {7, 75}});
  accounting.subTypeLookups = 0;
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_EQ(accounting.subTypeLookups, 2);
  com::Variant rows(doc->Execute("SELECT FKFund, FKDebitAccount, FKCreditAccount, FKClass, Amount, [Action] FROM "
                                 "donor_gifts_payments_transactions WHERE NOT [Active] = 0 ORDER BY Id"));
  auto* rs = dynamic_cast<ado::Recordset*>(rows.RawDispatch());
  struct Row {
    std::int32_t fund, debit, credit, cls;
    std::int64_t amount;
  };
  const Row expected[] = {{9, 33, 44, 90, 250000}, {7, 11, 22, 70, 750000}};
  for (const auto& e : expected) {
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->Value(0).ToInt32(), e.fund);
    EXPECT_EQ(rs->Value(1).ToInt32(), e.debit);
    EXPECT_EQ(rs->Value(2).ToInt32(), e.credit);
    EXPECT_EQ(rs->Value(3).ToInt32(), e.cls);
    EXPECT_EQ(rs->Value(4).ToCurrency().scaled, e.amount);
    EXPECT_EQ(rs->Value(5).ToString(), "Gift");
    rs->MoveNext();
  }
  EXPECT_TRUE(rs->EOF_());
  rs->Close();

  // Fund 12 (class 120) has no accounts for any payment type.
  auto unbooked = NewGift({{7, 10}, {12, 5}});
  EXPECT_FALSE(Save(*unbooked));
  EXPECT_NE(LastError().find("has no accounts for the payment's type"), std::string::npos) << LastError();
  EXPECT_TRUE(unbooked->IsNew());
  EXPECT_EQ(Count("donor_gifts"), 1);
  EXPECT_EQ(Count("donor_gifts_payments"), 1);
  EXPECT_EQ(Count("donor_gifts_payments_transactions"), 2);
}

TEST_F(GiftSaveTest, GiftLevelFundAndTotalFollowTheSplits) {
  struct Case {
    std::vector<std::pair<std::int32_t, double>> splits;
    double amount;
    std::int32_t storedFund;
    std::int64_t storedTotal;  // ten-thousandths
    std::int32_t splitsAfter;
  };
  const Case cases[] = {
      {{}, 250, 7, 2500000, 1},                 // one split of the gift's fund with the whole amount
      {{{7, 30}, {9, 70}}, 90, 1000, 1000000, 2},  // the splits win over the amount
      {{{9, 40}}, 40, 9, 400000, 1},            // one split: its fund, whatever FKFund says
      {{{7, 0.1}, {9, 0.2}}, 0, 1000, 3000, 2},  // money adds exactly: 0.1 + 0.2 is 0.3
  };
  for (const auto& c : cases) {
    auto gift = NewGift({}, c.amount);
    for (auto [f, a] : c.splits) gift->AddFund(com::Variant(f), com::Variant(a));
    ASSERT_TRUE(Save(*gift)) << LastError();
    const std::string id = std::to_string(gift->Long("GiftId"));
    EXPECT_EQ(Scalar("SELECT FKfund FROM donor_gifts WHERE Id = " + id).ToInt32(), c.storedFund);
    EXPECT_EQ(Scalar("SELECT FKFund FROM donor_gifts_payments WHERE GiftId = " + id).ToInt32(), c.storedFund);
    EXPECT_EQ(Scalar("SELECT expectedAmount FROM donor_gifts_payments WHERE GiftId = " + id).ToCurrency().scaled, c.storedTotal);
    EXPECT_EQ(Scalar("SELECT SUM(Amount) FROM donor_gifts_payments_transactions T INNER JOIN donor_gifts_payments P ON "
                     "P.Id = T.FKPayment WHERE P.GiftId = " + id).ToCurrency().scaled,
              c.storedTotal);
    EXPECT_EQ(gift->Funds()->Count(), c.splitsAfter);
  }
}

TEST_F(GiftSaveTest, ValidationRulesStopAtTheFirstBrokenOne) {
  struct Case {
    const char* allowZero;  // the "allowzerodollar" setting; nullptr: none
    std::vector<std::pair<std::int32_t, double>> splits;
    double date;
    std::int32_t paymentType;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {nullptr, {{7, 10}}, 0, 1, "to have a valid donation date"},
      {nullptr, {{1000, 0}}, 0, 0, "to have a valid donation date"},  // the date comes first
      {nullptr, {{7, 10}}, 44986, 0, "to have a valid payment type"},
      {nullptr, {{1000, 10}}, 44986, 1, "to have valid funds"},
      {nullptr, {{-3, 10}}, 44986, 1, "to have valid funds"},
      {nullptr, {{0, 10}}, 44986, 1, "to have valid funds"},
      {"True", {{7, 0}}, 44986, 1, nullptr},
      {"True", {{7, -1}}, 44986, 1, "greater than or equal to 0"},
      {"True", {{7, 10}, {9, 0}}, 44986, 1, "fund amounts greater than 0"},
      {nullptr, {{7, 0}}, 44986, 1, "fund amounts greater than 0"},
      {"", {{7, 0}}, 44986, 1, "fund amounts greater than 0"},
  };
  for (const auto& c : cases) {
    app->provider->defaults->values.clear();
    if (c.allowZero) app->provider->defaults->values["-2:allowzerodollar"] = c.allowZero;
    app->shell->errors.clear();
    auto gift = NewGift({});
    gift->SetByName("DonationDate", com::Variant(com::Date{c.date}));
    gift->SetByName("PaymentType", com::Variant(c.paymentType));
    for (auto [f, a] : c.splits) gift->AddFund(com::Variant(f), com::Variant(a));
    const bool saved = Save(*gift);
    if (c.message) {
      EXPECT_FALSE(saved);
      EXPECT_NE(LastError().find(c.message), std::string::npos) << LastError();
      EXPECT_EQ(LastError().rfind("DonationManage:ValidateDonation:", 0), 0u) << LastError();
    } else {
      EXPECT_TRUE(saved) << LastError();
    }
  }
  EXPECT_EQ(Count("donor_gifts"), 1);
}

TEST_F(GiftSaveTest, ReservationClearsTheEventLinkAndHistoryPresetsWin) {
  auto gift = NewGift({{7, 10}});
  gift->SetInternal(FieldId("FKReservationId"), com::Variant(12));
  gift->SetInternal(FieldId("FKEventId"), com::Variant(5));
  com::Put(gift->HistoryEntry(), "Description", "Given at the gala");
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_EQ(Scalar("SELECT FKEventId FROM donor_gifts").ToInt32(), 0);
  EXPECT_EQ(Count("history", "Description = 'Given at the gala'"), 1);
  auto quiet = NewGift({{7, 10}});
  quiet->SetHistoryRecord(false);
  ASSERT_TRUE(Save(*quiet));
  EXPECT_EQ(Count("history"), 1);
}

TEST_F(GiftSaveTest, RefusedRightWritesNothing) {
  app->security->allowAll = false;
  auto gift = NewGift({{7, 10}});
  EXPECT_FALSE(Save(*gift));
  ASSERT_EQ(app->shell->messageBoxes.size(), 1u);
  EXPECT_EQ(app->shell->messageBoxes[0].title, "Not Authorized To Add Donation");
  EXPECT_EQ(Count("donor_gifts"), 0);
  EXPECT_EQ(Count("INTERNAL_locks"), 0);
}

// A new gift takes the donor's lock before anything else: with the donor held by another
// program, a record that would also fail its checks (no payment type) meets the lock's message
// alone, and stays as it was given: no audit members, no "Created", no split for its amount.
TEST_F(GiftSaveTest, ADonorHeldElsewhereRefusesANewGiftBeforeItIsFilledOrChecked) {
  auto holder = HoldDonorElsewhere(donor);
  ASSERT_TRUE(holder->Holding());
  auto gift = NewGift({}, 250);
  gift->SetByName("PaymentType", com::Variant(0));
  app->shell->errors.clear();
  EXPECT_FALSE(Save(*gift));
  ASSERT_EQ(app->shell->errors.size(), 1u) << LastError();
  EXPECT_NE(LastError().find("currently being edited by"), std::string::npos) << LastError();
  EXPECT_TRUE(gift->IsNew());
  EXPECT_EQ(gift->Funds()->Count(), 0);
  EXPECT_EQ(gift->Field(FieldId("LastAction")).ToString(), "");
  EXPECT_EQ(gift->Field(FieldId("DateEntered")).RawDate().days, 0);
  EXPECT_EQ(Count("donor_gifts"), 0);
  holder->Kill();
  // Once the donor is free the same record is checked, and refused for its payment type; with
  // one it is stored, its amount as its one split.
  EXPECT_FALSE(Save(*gift));
  EXPECT_NE(LastError().find("to have a valid payment type"), std::string::npos) << LastError();
  gift->SetByName("PaymentType", com::Variant(1));
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_EQ(gift->Funds()->Count(), 1);
  EXPECT_EQ(Active(gift->Long("GiftId"), 7), 2500000);
  EXPECT_EQ(Count("INTERNAL_locks"), 0);
}

// An edit that changes anything takes the donor's lock before it reads the stored gift, fills
// its audit members and runs its checks: with the donor held elsewhere, a record that would
// also fail its checks meets the lock's message alone and keeps its last action as loaded.
TEST_F(GiftSaveTest, ADonorHeldElsewhereRefusesAnEditBeforeItIsFilledOrChecked) {
  auto stored = NewGift({{7, 10}});
  ASSERT_TRUE(Save(*stored)) << LastError();
  auto gift = Load(stored->Long("GiftId"));
  const std::string lastAction = gift->Field(FieldId("LastAction")).ToString();
  gift->SetByName("PaymentType", com::Variant(0));
  auto holder = HoldDonorElsewhere(donor);
  ASSERT_TRUE(holder->Holding());
  app->shell->errors.clear();
  EXPECT_FALSE(Save(*gift));
  ASSERT_EQ(app->shell->errors.size(), 1u) << LastError();
  EXPECT_NE(LastError().find("currently being edited by"), std::string::npos) << LastError();
  EXPECT_EQ(gift->Field(FieldId("LastAction")).ToString(), lastAction);
  EXPECT_FALSE(gift->DateLastActionGiven());
  holder->Kill();
  EXPECT_FALSE(Save(*gift));
  EXPECT_NE(LastError().find("to have a valid payment type"), std::string::npos) << LastError();
  EXPECT_EQ(gift->Field(FieldId("LastAction")).ToString(), "Edited");
  gift->SetByName("PaymentType", com::Variant(1));
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_EQ(Count("INTERNAL_locks"), 0);
}

// Every refusal a save shows while its transaction is open waits until the outermost one has
// ended: while the box is up, another user writes to the file through a connection of their
// own (waiting a second at most). The message keeps its text and number.
TEST_F(GiftSaveTest, NoRefusalWaitsWithTheFileHeld) {
  const std::string path = (dir / "gifts.bds").string();
  std::vector<bool> writes;  // whether the other user's write went through, per box shown
  app->shell->onShow = [&] {
    auto elsewhere = com::MakeObject<ado::Connection>();
    elsewhere->SetCommandTimeout(1);
    elsewhere->Open(com::Variant("provider=microsoft.jet.oledb.4.0;data source=" + path + ";"), com::Variant(""),
                    com::Variant(""), com::Missing());
    try {
      com::Variant affected;
      elsewhere->Execute("INSERT INTO donor_list_status ([value], [order]) VALUES ('Written elsewhere', 9)", affected,
                         com::Missing());
      writes.push_back(true);
    } catch (const com::ComError&) {
      writes.push_back(false);
    }
    elsewhere->Close();
  };
  auto stored = NewGift({{7, 10}});
  ASSERT_TRUE(Save(*stored)) << LastError();
  const std::int32_t id = stored->Long("GiftId");
  const std::string validation =
      "1717 DonationManage:ValidateDonation:The ValidateDonation method requires the donation class to have a valid "
      "payment type";
  auto withoutPaymentType = [&](com::ComPtr<Donation> g) {
    g->SetByName("PaymentType", com::Variant(0));
    return Save(*g);
  };
  struct Case {
    const char* name;
    std::function<bool()> save;
    std::vector<std::string> shown;  // "<code> <message>" of a report, "<title>: <message>" of a box
  };
  const Case cases[] = {
      {"a new gift failing its checks", [&] { return withoutPaymentType(NewGift({{7, 10}})); }, {validation}},
      {"an edit failing its checks", [&] { return withoutPaymentType(Load(id)); }, {validation}},
      {"an edit of a gift deleted since it was read",
       [&] {
         auto g = Load(id);
         Sql("UPDATE donor_gifts SET deleted = -1 WHERE id = " + std::to_string(id));
         g->SetByName("Notes", com::Variant("late"));
         const bool saved = Save(*g);
         Sql("UPDATE donor_gifts SET deleted = 0 WHERE id = " + std::to_string(id));
         return saved;
       },
       {"Donation Deleted: This donation has been deleted.  Restore it before editing it."}},
      {"an edit saved elsewhere since it was read",
       [&] {
         auto g = Load(id);
         Sql("UPDATE donor_gifts SET dateLastAction = #3/2/2024 10:00:00# WHERE id = " + std::to_string(id));
         g->SetByName("Notes", com::Variant("mine"));
         return Save(*g);
       },
       {"Donation Changed: This donation was changed by another user after you opened it.  Open it again to see those "
        "changes, then make yours."}},
      {"a list whose second gift fails its checks",
       [&] {
         auto list = com::MakeObject<Donations>();
         auto good = NewGift({{7, 10}}), bad = NewGift({{9, 10}});
         bad->SetByName("PaymentType", com::Variant(0));
         com::Call(com::Variant(list.get()), "Add", com::Variant(good.get()), com::Missing());
         com::Call(com::Variant(list.get()), "Add", com::Variant(bad.get()), com::Missing());
         manage->UpdateDonations(com::Variant(list.get()), com::Variant(false));
         return Count("donor_gifts") > 1;
       },
       {validation}},
      {"a new gift without the right",
       [&] {
         app->security->allowAll = false;
         auto g = NewGift({{7, 10}});
         const bool saved = Save(*g);
         app->security->allowAll = true;
         return saved;
       },
       {"Not Authorized To Add Donation: Based on your current security settings, you are not authorized to add a "
        "donation.  Contact your database administrator"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->errors.clear();
    app->shell->messageBoxes.clear();
    writes.clear();
    EXPECT_FALSE(c.save());
    std::vector<std::string> shown;
    for (const auto& e : app->shell->errors) shown.push_back(std::to_string(e.code) + " " + e.message);
    for (const auto& b : app->shell->messageBoxes) shown.push_back(b.title + ": " + b.message);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(writes, std::vector<bool>(c.shown.size(), true));
    EXPECT_EQ(Count("donor_gifts"), 1);
    EXPECT_EQ(Count("INTERNAL_locks"), 0);
  }
  // A donor held by another live program: the lock's refusal (1000) is shown once the save has
  // rolled back, and the file is free meanwhile.
  auto holder = HoldDonorElsewhere(donor);
  ASSERT_TRUE(holder->Holding());
  app->shell->errors.clear();
  writes.clear();
  auto g = NewGift({{7, 10}});
  EXPECT_FALSE(Save(*g));
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].code, 1000);
  EXPECT_NE(LastError().find("currently being edited by"), std::string::npos) << LastError();
  EXPECT_EQ(writes, std::vector<bool>{true});
  holder->Kill();
  EXPECT_EQ(Count("donor_list_status", "[value] = 'Written elsewhere'"), static_cast<std::int32_t>(std::size(cases)) + 1);
  app->shell->onShow = nullptr;
}

TEST_F(GiftSaveTest, LoadReadsEveryColumnBackAndTheCardClearButStoredProtected) {
  auto gift = NewGift({{7, 30}, {9, 70}});
  std::size_t i = 0;
  for (const auto& f : DonationFields()) {
    ++i;
    if (f.readOnly || f.name == "DonorId" || f.name == "FKFund" || f.name == "DonationAmount" ||
        f.name == "PaymentType" || f.name == "DonationDate" || f.name == "FKReservationId")
      continue;
    com::Variant v;
    switch (f.type) {
      case FieldType::Long: v = com::Variant(static_cast<std::int32_t>(100 + i)); break;
      case FieldType::Boolean: v = com::Variant(i % 2 == 0); break;
      case FieldType::String: v = com::Variant("t" + std::to_string(i) + " O'Neil"); break;
      case FieldType::Date: v = com::Variant(com::Date{44000.0 + static_cast<double>(i)}); break;
      case FieldType::Double: v = com::Variant(static_cast<double>(i) + 0.25); break;
      case FieldType::Currency: v = com::Variant(com::Currency{static_cast<std::int64_t>(i) * 10000 + 1234}); break;
    }
    gift->SetByName(f.name, v);
  }
  gift->SetByName("CreditAccountNumber", com::Variant("4111111111111111"));
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_EQ(Scalar("SELECT creditAccountNumber FROM donor_gifts_payments").ToString(), "enc1:1111111111111114");
  auto loaded = Load(gift->Long("GiftId"));
  for (const auto& f : DonationFields()) {
    // The inserted record keeps 0 in id; a split gift loads with fund 0 and the payment's amount.
    if (f.name == "id" || f.name == "FKFund" || f.name == "DonationAmount") continue;
    EXPECT_EQ(loaded->GetByName(f.name).ToDisplayString(), gift->GetByName(f.name).ToDisplayString()) << f.name;
  }
  EXPECT_EQ(loaded->Long("id"), gift->Long("GiftId"));
  EXPECT_EQ(loaded->Long("FKFund"), 0);
  EXPECT_EQ(loaded->Money("DonationAmount").scaled, 1000000);
  EXPECT_EQ(loaded->CardNumber(), "4111111111111111");
  EXPECT_FALSE(loaded->IsDirty());
  EXPECT_FALSE(loaded->DateEnteredGiven());
  ASSERT_EQ(loaded->Funds()->Count(), 2);
  auto splits = loaded->Funds()->Splits();
  EXPECT_EQ(splits[0]->FKFund(), 7);
  EXPECT_EQ(splits[0]->FKDebitAccount(), 11);
  EXPECT_EQ(splits[0]->FKCreditAccount(), 22);
  EXPECT_EQ(splits[0]->FKClass(), 70);
  EXPECT_GT(splits[0]->TransactionId(), 0);
  // A number older data holds in clear is read unchanged.
  Sql("UPDATE donor_gifts_payments SET creditAccountNumber = '5500000000000004'");
  EXPECT_EQ(Load(gift->Long("GiftId"))->CardNumber(), "5500000000000004");
}

TEST_F(GiftSaveTest, LoadCases) {
  auto gift = NewGift({{7, 30}});
  ASSERT_TRUE(Save(*gift));
  const std::int32_t id = gift->Long("GiftId");
  const std::string payment = std::to_string(gift->Long("PaymentId"));
  EXPECT_EQ(Load(0)->Long("GiftId"), 0);
  auto row = [&](const char* fund, const char* active) {
    Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKDebitAccount, FKCreditAccount, FKClass, Amount, "
        "[Action], [Active]) VALUES (" + payment + ", " + fund + ", 0, 0, 0, 5, 'Gift', " + active + ")");
  };
  // Inactive rows give no split; two active rows of fund 0 take free keys and both load.
  row("9", "0");
  row("0", "-1");
  row("0", "-1");
  auto loaded = Load(id);
  ASSERT_EQ(loaded->Funds()->Count(), 3);
  EXPECT_EQ(loaded->Funds()->Splits()[0]->FundAmount().scaled, 300000);
  for (const auto& split : loaded->Funds()->Splits()) {
    EXPECT_TRUE(split->IsNew());
    EXPECT_FALSE(split->IsDirty());
  }
  Sql("DELETE FROM donor_gifts_payments_transactions WHERE FKFund = 0");
  // A second active row of a fund already listed fails the load on the list's duplicate key.
  row("7", "-1");
  app->shell->errors.clear();
  EXPECT_TRUE(manage->GetDonation(com::Variant(id)).IsEmpty());
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].code, 1717);
  EXPECT_EQ(LastError().rfind("DonationManage:GetDonation:", 0), 0u) << LastError();
  // A row without its accounts or class (as an import writes for a fund with no account for the
  // payment's type) still loads, each of them 0, so the gift can be edited and deleted.
  Sql("DELETE FROM donor_gifts_payments_transactions WHERE Amount = 5");
  Sql("UPDATE donor_gifts_payments_transactions SET FKClass = NULL, FKDebitAccount = NULL, FKCreditAccount = NULL");
  {
    auto open = Load(id);
    ASSERT_EQ(open->Funds()->Count(), 1);
    const auto split = open->Funds()->Splits()[0];
    EXPECT_EQ(split->FKClass(), 0);
    EXPECT_EQ(split->FKDebitAccount(), 0);
    EXPECT_EQ(split->FKCreditAccount(), 0);
  }
  Sql("UPDATE donor_gifts_payments_transactions SET FKClass = 0");
  // A gift without active ledger rows is the gift the lists show, with no splits.
  Sql("UPDATE donor_gifts_payments_transactions SET [Active] = 0");
  {
    auto bare = Load(id);
    EXPECT_EQ(bare->Long("GiftId"), id);
    EXPECT_EQ(bare->Funds()->Count(), 0);
  }
  Sql("UPDATE donor_gifts_payments_transactions SET [Active] = -1");
  Sql("UPDATE donor_gifts SET deleted = -1");
  EXPECT_TRUE(Load(id)->Flag("Deleted"));
  Sql("UPDATE donor_gifts SET pledge = -1");
  EXPECT_EQ(Load(id)->Long("GiftId"), 0);
}

// A Null column leaves its member as a new record has it while the others load; a gift without
// its payment row is not found.
TEST_F(GiftSaveTest, ANullColumnLeavesItsMemberAndAGiftWithoutItsPaymentIsNotFound) {
  auto gift = NewGift({{7, 30}});
  gift->SetByName("Notes", com::Variant("thanks"));
  gift->SetByName("Solicitor", com::Variant("Kim"));
  gift->SetByName("FKCampaign", com::Variant(4));
  gift->SetByName("Custom50", com::Variant(com::Date{45000}));
  gift->SetByName("Description", com::Variant("a painting"));
  gift->SetByName("receiptNumber", com::Variant(81));
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::string id = std::to_string(gift->Long("GiftId"));
  Sql("UPDATE donor_gifts SET notes = NULL, FKcampaign = NULL, custom50 = NULL WHERE Id = " + id);
  Sql("UPDATE donor_gifts_payments SET description = NULL, receiptNumber = NULL WHERE GiftId = " + id);
  auto loaded = Load(gift->Long("GiftId"));
  struct Case {
    const char* member;
    std::string shown;
  } cases[] = {{"Notes", ""},       {"FKCampaign", "0"}, {"Custom50", com::Variant(com::Date{0}).ToDisplayString()},
               {"Description", ""}, {"receiptNumber", "0"}, {"Solicitor", "Kim"}};
  for (const auto& c : cases) EXPECT_EQ(loaded->GetByName(c.member).ToDisplayString(), c.shown) << c.member;
  EXPECT_EQ(loaded->Long("GiftId"), gift->Long("GiftId"));
  EXPECT_FALSE(loaded->IsDirty());
  Sql("DELETE FROM donor_gifts_payments WHERE GiftId = " + id);
  EXPECT_EQ(Load(gift->Long("GiftId"))->Long("GiftId"), 0);
}

TEST_F(GiftSaveTest, PaymentSplitsAreItsActiveLedgerRowsOneEach) {
  auto gift = NewGift({{7, 60}, {9, 40}});
  ASSERT_TRUE(Save(*gift));
  const std::int32_t payment = gift->Long("PaymentId");
  auto funds = [&] { return manage->GetDonationFunds(com::Variant(payment)); };
  com::Variant got = funds();
  auto* list = dynamic_cast<DonationFunds*>(got.RawDispatch());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);
  for (auto [fund, amount] : {std::pair{7, 600000}, std::pair{9, 400000}}) {
    auto* split = dynamic_cast<DonationFund*>(list->Fund(com::Variant(fund)).RawDispatch());
    ASSERT_NE(split, nullptr) << fund;
    EXPECT_EQ(split->Id(), fund);
    EXPECT_EQ(split->FundAmount().scaled, amount);
    EXPECT_EQ(split->TransactionId() + split->FKDebitAccount() + split->FKCreditAccount() + split->FKClass(), 0);
    EXPECT_FALSE(split->IsNew());
    EXPECT_FALSE(split->IsDirty());
  }
  // A second active row of a listed fund fails the read on the list's duplicate key.
  Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, Amount, [Action], [Active]) VALUES (" +
      std::to_string(payment) + ", 7, 5, 'Gift', -1)");
  EXPECT_TRUE(funds().IsNothing());
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].code, 1717);
  EXPECT_EQ(LastError().rfind("DonationManage:GetDonationFunds:", 0), 0u) << LastError();
  // Without active rows the payment has an empty list, never nothing.
  Sql("UPDATE donor_gifts_payments_transactions SET [Active] = 0");
  got = funds();
  ASSERT_TRUE(got.IsObject());
  EXPECT_EQ(dynamic_cast<DonationFunds*>(got.RawDispatch())->Count(), 0);
}

TEST_F(GiftSaveTest, EditReconcilesTheLedger) {
  struct Step {
    std::vector<std::pair<std::int32_t, double>> splits;
    std::int32_t paymentType;
    std::int64_t fund7, fund9;   // active "Gift" sums afterwards
    std::int32_t voids;          // "Void" rows written by the step
  };
  const Step steps[] = {
      {{{7, 120}}, 1, 1200000, 0, 1},            // amount changed: voided and booked anew
      {{{7, 60}, {9, 40}}, 1, 600000, 400000, 1},  // a second fund: fund 7 rebooked, fund 9 booked
      {{{7, 40}, {9, 60}}, 1, 400000, 600000, 2},  // both amounts changed
      {{{7, 40}, {9, 60}}, 1, 400000, 600000, 0},  // nothing changed in the ledger
      {{{7, 40}, {9, 60}}, 2, 400000, 600000, 0},  // another payment type alone: the rows stay
      {{{7, 100}}, 2, 1000000, 0, 2},            // fund 9 removed, fund 7 rebooked
  };
  auto gift = NewGift({{7, 100}});
  gift->SetByName("CreatedBy", com::Variant(12));  // the edits are saved by the signed-in user (7)
  ASSERT_TRUE(Save(*gift));
  const std::int32_t id = gift->Long("GiftId");
  int step = 0;
  for (const auto& s : steps) {
    ++step;
    auto edit = Load(id);
    edit->RemoveAllFunds();
    for (auto [f, a] : s.splits) edit->AddFund(com::Variant(f), com::Variant(a));
    edit->SetByName("PaymentType", com::Variant(s.paymentType));
    edit->SetByName("Notes", com::Variant("step " + std::to_string(step)));
    const std::int32_t voidsBefore = Count("donor_gifts_payments_transactions", "[Action] = 'Void'");
    ASSERT_TRUE(Save(*edit)) << step << " " << LastError();
    EXPECT_EQ(Active(id, 7), s.fund7) << step;
    EXPECT_EQ(Active(id, 9), s.fund9) << step;
    EXPECT_EQ(Count("donor_gifts_payments_transactions", "[Action] = 'Void'") - voidsBefore, s.voids) << step;
    EXPECT_EQ(Count("donor_gifts_payments_transactions", "[Action] = 'Void' AND NOT [Active] = 0"), 0) << step;
  }
  EXPECT_EQ(Scalar("SELECT FKDebitAccount FROM donor_gifts_payments_transactions WHERE NOT [Active] = 0").ToInt32(), 55);
  // A fund that lost its accounts for the payment's type fails every save of the gift, even one
  // that leaves its split as stored, and nothing of that save stays.
  app->donation->accounting->pairs.erase({7, 2});
  const std::int32_t rows = Count("donor_gifts_payments_transactions", "Id > 0");
  auto failing = Load(id);
  failing->SetByName("Notes", com::Variant(std::string("not stored")));
  EXPECT_FALSE(Save(*failing));
  EXPECT_NE(LastError().find("has no accounts for the payment's type"), std::string::npos) << LastError();
  EXPECT_EQ(Count("donor_gifts", "notes = 'not stored'"), 0);
  EXPECT_EQ(Count("donor_gifts_payments_transactions", "Id > 0"), rows);
  // "Gift" and "Void" rows alike are recorded for the user who saved the edit, not the creator.
  EXPECT_EQ(Count("donor_gifts_payments_transactions", "lastActionBy = 7"),
            Count("donor_gifts_payments_transactions", "Id > 0"));
  EXPECT_EQ(Count("history", "Description LIKE 'Edited donation of $120.00 given on 3/1/2023 by \"Lee, Ann\".'"), 1);
}

// A changed split is reversed: the "Void" row swaps the old row's accounts and keeps its amount
// positive, and both it and the old row are left inactive.
TEST_F(GiftSaveTest, AVoidSwapsTheAccountsAndSwitchesTheOldRowOff) {
  auto gift = NewGift({{7, 100}});  // fund 7, payment type 1: debit 11, credit 22
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::int32_t id = gift->Long("GiftId");
  const char* gift100 = "[Action] = 'Gift' AND Amount = 100 AND FKDebitAccount = 11 AND FKCreditAccount = 22";
  EXPECT_EQ(Count("donor_gifts_payments_transactions", std::string(gift100) + " AND NOT [Active] = 0"), 1);
  auto edit = Load(id);
  edit->RemoveAllFunds();
  edit->AddFund(com::Variant(7), com::Variant(120.0));
  ASSERT_TRUE(Save(*edit)) << LastError();
  EXPECT_EQ(Count("donor_gifts_payments_transactions", std::string(gift100) + " AND [Active] = 0"), 1);
  EXPECT_EQ(Count("donor_gifts_payments_transactions",
                  "[Action] = 'Void' AND Amount = 100 AND FKDebitAccount = 22 AND FKCreditAccount = 11 AND [Active] = 0"),
            1);
  EXPECT_EQ(Active(id, 7), 1200000);
}

// An edit writes the gift's creator as stored on insert, except a creator of 0, which it
// writes as NULL.
TEST_F(GiftSaveTest, AnEditWritesACreatorOfZeroAsNull) {
  auto gift = NewGift({{7, 100}});
  gift->SetByName("CreatedBy", com::Variant(0));
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::int32_t id = gift->Long("GiftId");
  const std::string row = "Id = " + std::to_string(id);
  EXPECT_EQ(Count("donor_gifts", row + " AND createdBy = 0"), 1);
  for (std::int32_t creator : {0, 12}) {
    SCOPED_TRACE(creator);
    auto edit = Load(id);
    edit->SetByName("CreatedBy", com::Variant(creator));
    edit->SetByName("Notes", com::Variant("by " + std::to_string(creator)));
    ASSERT_TRUE(Save(*edit)) << LastError();
    EXPECT_EQ(Count("donor_gifts", row + (creator == 0 ? " AND createdBy IS NULL" : " AND createdBy = 12")), 1);
    EXPECT_EQ(Count("donor_gifts", row + " AND userId = " + std::to_string(creator)), 1);
  }
}

// An edit rewrites the gift row in two statements and the payment row in one, each naming its
// columns in this order and spelling, keyed by the row's id.
TEST_F(GiftSaveTest, AnEditRewritesTheGiftAndPaymentColumnsInOrder) {
  auto gift = NewGift({{7, 100}});
  ASSERT_TRUE(Save(*gift)) << LastError();
  auto edit = Load(gift->Long("GiftId"));
  edit->SetByName("Notes", com::Variant("edited"));
  faulty->statements.clear();
  ASSERT_TRUE(Save(*edit)) << LastError();

  auto range = [](std::vector<std::string> names, const char* prefix, int from, int to) {
    for (int n = from; n <= to; ++n) names.push_back(prefix + std::to_string(n));
    return names;
  };
  std::vector<std::string> customs = range({}, "Custom", 1, 25);
  customs = range(customs, "Custom", 50, 59);
  customs = range(customs, "FKCustom", 100, 119);
  customs = range(customs, "Custom", 150, 159);
  customs = range(customs, "Custom", 200, 209);
  for (const char* link : {"FKGrantId", "FKEventId", "FKReservationId", "FKMembershipId"}) customs.push_back(link);
  const std::string giftKey = " WHERE donor_gifts.id = " + std::to_string(edit->Long("GiftId"));
  const std::string paymentKey = " WHERE donor_gifts_payments.id = " + std::to_string(edit->Long("PaymentId"));
  struct Case {
    std::string table, key;
    std::vector<std::string> columns;
  };
  const Case cases[] = {
      {"donor_gifts", giftKey,
       {"created", "userId", "donorId", "FKcreditId", "anonymous", "notes", "directed", "directedPurpose", "solicitor",
        "FKsource", "FKfund", "FKcampaign", "FKhonorarium", "acknowledged", "howAcknowledged", "acknowledgedDate",
        "acknowledgedMailingList", "createdBy", "dateEntered", "dateLastAction", "lastActionBy", "lastAction"}},
      {"donor_gifts", giftKey, customs},
      {"donor_gifts_payments", paymentKey,
       {"paymentType", "expectedDate", "actualDate", "expectedAmount", "actualAmount", "receiptedAmount", "description",
        "equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition", "equipmentModel", "transactionId",
        "creditAccountNumber", "creditNameOnCard", "creditBillingAddress", "creditBillingCity", "creditBillingState",
        "creditBillingZip", "creditExpiresMonth", "creditExpiresYear", "creditCardType", "checkNumber", "checkDate",
        "securityCompany", "securityShares", "acknowledged", "howAcknowledged", "acknowledgedDate",
        "acknowledgedMailingList", "FKFund", "receiptDate", "receiptNumber", "receipt", "FKreceiptGroup",
        "appraiserName", "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip", "FKRecurringProfileId",
        "VaredIdadidContactId", "VaredIdadidEventId", "VaredIdadidSource", "VaredIdadidTeamId", "FundraiserId",
        "VaredIdadidFundraiserId"}},
  };
  std::vector<std::string> updates;
  for (const auto& statement : faulty->statements)
    if (statement.rfind("UPDATE donor_gifts SET ", 0) == 0 || statement.rfind("UPDATE donor_gifts_payments SET ", 0) == 0)
      updates.push_back(statement);
  ASSERT_EQ(updates.size(), 3u);
  ASSERT_EQ(cases[1].columns.size(), 79u);
  ASSERT_EQ(cases[2].columns.size(), 46u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string& statement = updates[i];
    const std::string head = "UPDATE " + cases[i].table + " SET ";
    ASSERT_EQ(statement.rfind(head, 0), 0u) << statement;
    ASSERT_GT(statement.size(), cases[i].key.size());
    EXPECT_EQ(statement.substr(statement.size() - cases[i].key.size()), cases[i].key);
    // The values here hold no "= ", so each column is the word before one.
    std::vector<std::string> columns;
    for (std::size_t at = statement.find("= "); at != std::string::npos && at + 2 < statement.size() - cases[i].key.size();
         at = statement.find("= ", at + 2)) {
      const std::size_t start = statement.find_last_of(" ", at - 1) + 1;
      columns.push_back(statement.substr(start, at - start));
    }
    EXPECT_EQ(columns, cases[i].columns);
  }
}

// An insert names the gift row's 103 columns and the payment row's 47 in this order and spelling;
// the columns it fills itself read back as written: the creator as the user, the donor as its own
// credit, nothing deducted, receipt group 1, "Created", the gift's day as both payment days and
// its amount as both payment amounts, the new gift's key on the payment. Here on a leap day, for
// a donor and notes with letters beyond ASCII and a quote.
TEST_F(GiftSaveTest, AnInsertNamesTheGiftAndPaymentColumnsInOrderAndFillsItsOwn) {
  auto range = [](std::vector<std::string> names, const char* prefix, int from, int to) {
    for (int n = from; n <= to; ++n) names.push_back(prefix + std::to_string(n));
    return names;
  };
  std::vector<std::string> giftColumns = {
      "created", "userId", "donorId", "FKcreditId", "anonymous", "deductedAmount", "notes", "directed",
      "directedPurpose", "solicitor", "FKsource", "FKfund", "FKcampaign", "FKhonorarium", "acknowledged",
      "howAcknowledged", "acknowledgedDate", "acknowledgedMailingList"};
  giftColumns = range(giftColumns, "custom", 1, 25);
  giftColumns = range(giftColumns, "custom", 50, 59);
  giftColumns = range(giftColumns, "FKcustom", 100, 119);
  giftColumns = range(giftColumns, "custom", 150, 159);
  giftColumns = range(giftColumns, "custom", 200, 209);
  for (const char* c : {"FKdefaultReceiptGroup", "createdBy", "dateEntered", "dateLastAction", "lastActionBy",
                        "lastAction", "FKGrantId", "FKEventId", "FKReservationId", "FKMembershipId"})
    giftColumns.push_back(c);
  const std::vector<std::string> paymentColumns = {
      "giftid", "paymentType", "expectedDate", "actualDate", "expectedAmount", "actualAmount", "receiptedAmount",
      "description", "equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition", "equipmentModel",
      "transactionId", "creditAccountNumber", "creditNameOnCard", "creditBillingAddress", "creditBillingCity",
      "creditBillingState", "creditBillingZip", "creditExpiresMonth", "creditExpiresYear", "creditCardType",
      "checkNumber", "checkDate", "securityCompany", "securityShares", "acknowledged", "howAcknowledged",
      "acknowledgedDate", "acknowledgedMailingList", "FKFund", "receiptDate", "receiptNumber", "receipt",
      "FKreceiptGroup", "appraiserName", "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip",
      "FKRecurringProfileId", "VaredIdadidContactId", "VaredIdadidEventId", "VaredIdadidSource", "VaredIdadidTeamId",
      "FundraiserId", "VaredIdadidFundraiserId"};
  ASSERT_EQ(giftColumns.size(), 103u);
  ASSERT_EQ(paymentColumns.size(), 47u);

  donor = InsertDonor("Ștefan, Zoë");
  auto gift = NewGift({}, 250);
  gift->SetByName("DonationDate", com::Variant(com::Date{45351}));  // 2/29/2024
  gift->SetByName("Notes", com::Variant("Zoë's crème brûlée night"));
  faulty->statements.clear();
  ASSERT_TRUE(Save(*gift)) << LastError();

  auto columnsOf = [&](const std::string& table) {
    const std::string head = "INSERT INTO " + table + " (";
    std::vector<std::string> columns;
    for (const auto& statement : faulty->statements) {
      if (statement.rfind(head, 0) != 0) continue;
      const std::string list = statement.substr(head.size(), statement.find(") VALUES (") - head.size());
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find(", ", at), list.size());
        columns.push_back(list.substr(at, end - at));
        at = end + 2;
      }
    }
    return columns;
  };
  // Column names are compared as the databases read them, without regard to case.
  auto lower = [](std::vector<std::string> names) {
    for (auto& n : names) n = com::AsciiLower(n);
    return names;
  };
  EXPECT_EQ(lower(columnsOf("donor_gifts")), lower(giftColumns));
  EXPECT_EQ(lower(columnsOf("donor_gifts_payments")), lower(paymentColumns));

  const std::string id = std::to_string(gift->Long("GiftId"));
  const struct {
    std::string query, expected;
  } cases[] = {
      {"SELECT created FROM donor_gifts WHERE id = ", "2/29/2024"},
      {"SELECT userId FROM donor_gifts WHERE id = ", "7"},
      {"SELECT createdBy FROM donor_gifts WHERE id = ", "7"},
      {"SELECT lastActionBy FROM donor_gifts WHERE id = ", "7"},
      {"SELECT donorId FROM donor_gifts WHERE id = ", std::to_string(donor)},
      {"SELECT FKcreditId FROM donor_gifts WHERE id = ", std::to_string(donor)},
      {"SELECT deductedAmount FROM donor_gifts WHERE id = ", "0"},
      {"SELECT FKdefaultReceiptGroup FROM donor_gifts WHERE id = ", "1"},
      {"SELECT lastAction FROM donor_gifts WHERE id = ", "Created"},
      {"SELECT notes FROM donor_gifts WHERE id = ", "Zoë's crème brûlée night"},
      {"SELECT FKfund FROM donor_gifts WHERE id = ", "7"},
      {"SELECT expectedDate FROM donor_gifts_payments WHERE giftid = ", "2/29/2024"},
      {"SELECT actualDate FROM donor_gifts_payments WHERE giftid = ", "2/29/2024"},
      {"SELECT expectedAmount FROM donor_gifts_payments WHERE giftid = ", "250"},
      {"SELECT actualAmount FROM donor_gifts_payments WHERE giftid = ", "250"},
      {"SELECT FKFund FROM donor_gifts_payments WHERE giftid = ", "7"},
      {"SELECT COUNT(*) FROM donor_gifts_payments WHERE id = " + std::to_string(gift->Long("PaymentId")) + " AND giftid = ",
       "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Scalar(c.query + id).ToDisplayString(), c.expected) << c.query;
  EXPECT_EQ(Count("history", "Description = 'Added donation of $250.00 given on 2/29/2024 by \"Ștefan, Zoë\".'"), 1);
}

// A gift given to another donor on its edit page: the gift row names the new donor, its payment,
// ledger rows and credits stay on the gift (a soft credit to the new donor would count it twice
// and goes), it leaves the former donor's recurring gift, and both donors' figures are asked for.
TEST_F(GiftSaveTest, AGiftGivenToAnotherDonorTakesItsPaymentsCreditsAndLedgerAlong) {
  const std::int32_t third = InsertDonor("Tay, Cy");
  Sql("INSERT INTO donor_recurring_donation_profiles (FKDonorId, [name], amount) VALUES (" + std::to_string(donor) +
      ", 'Monthly', 20)");
  const std::int32_t profile = Scalar("SELECT MAX(Id) FROM donor_recurring_donation_profiles").ToInt32();
  struct Case {
    const char* name;
    std::vector<std::int32_t> creditsTo;  // soft credits of the gift before the change
    bool recurring;                       // the gift is under the former donor's profile
    std::vector<std::int32_t> creditsAfter;
  };
  const Case cases[] = {
      {"a plain gift", {}, false, {}},
      {"soft credited to the new donor and a third", {other, third}, false, {third}},
      {"part of the former donor's recurring gift", {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto gift = NewGift({{7, 60}, {9, 40}});
    for (std::int32_t to : c.creditsTo) {
      auto credit = manage->GetNewPaymentCredit(com::Variant(0));
      com::Put(credit, "CreditDonorId", to);
      com::Put(credit, "CreditAmount", 10);
      com::Call(gift->PaymentCredits(), "Add", credit, com::Missing());
    }
    if (c.recurring) gift->SetByName("FKRecurringProfileId", com::Variant(profile));
    ASSERT_TRUE(Save(*gift)) << LastError();
    const std::string id = std::to_string(gift->Long("GiftId")), payment = std::to_string(gift->Long("PaymentId"));
    const std::int32_t ledgerRows = Count("donor_gifts_payments_transactions", "FKPayment = " + payment);
    app->donor->donors->aggregates.clear();

    auto edit = Load(gift->Long("GiftId"));
    edit->SetByName("DonorId", com::Variant(other));
    ASSERT_TRUE(Save(*edit)) << LastError();

    EXPECT_EQ(Count("donor_gifts", "Id = " + id + " AND DonorId = " + std::to_string(other) +
                                       " AND FKcreditId = " + std::to_string(other)), 1);
    EXPECT_EQ(Count("donor_gifts_payments", "giftId = " + id), 1);
    EXPECT_EQ(Count("donor_gifts_payments_transactions", "FKPayment = " + payment), ledgerRows);  // nothing rebooked
    EXPECT_EQ(Active(gift->Long("GiftId"), 7), 600000);
    EXPECT_EQ(Active(gift->Long("GiftId"), 9), 400000);
    std::vector<std::int32_t> credits;
    com::Variant rs(doc->Execute("SELECT CreditDonorId FROM donor_gifts_payments_credits WHERE FKPayment = " + payment +
                                 " ORDER BY CreditDonorId"));
    for (auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch()); !r->EOF_(); r->MoveNext()) credits.push_back(r->Value(0).ToInt32());
    EXPECT_EQ(credits, c.creditsAfter);
    EXPECT_EQ(Scalar("SELECT FKRecurringProfileId FROM donor_gifts_payments WHERE Id = " + payment).ToInt32(), 0);
    EXPECT_EQ(app->donor->donors->aggregates, (std::vector<std::int32_t>{other, donor}));
    EXPECT_EQ(Count("INTERNAL_locks"), 0);
  }
}

// A program without the mailing lists' manager keeps no list memberships: an edit has none to
// take off and is stored; a gift that asks to go on the thank-you list is refused by name.
TEST_F(GiftSaveTest, WithoutTheMailingListsAnEditIsStoredAndAListRequestRefused) {
  auto gift = NewGift({{7, 100}});
  ASSERT_TRUE(Save(*gift));
  app->donor->mailingInstalled = false;
  auto edit = Load(gift->Long("GiftId"));
  edit->SetByName("Notes", com::Variant("edited"));
  ASSERT_TRUE(Save(*edit)) << LastError();
  EXPECT_EQ(Scalar("SELECT notes FROM donor_gifts WHERE Id = " + std::to_string(gift->Long("GiftId"))).ToString(), "edited");
  auto listed = NewGift({{7, 20}});
  listed->SetByName("AcknowledgedMailingList", com::Variant(true));
  EXPECT_FALSE(Save(*listed));
  EXPECT_NE(LastError().find("MailingManage service is not installed"), std::string::npos) << LastError();
}

// An inserted record is clean; an edited one stays changed, so saving it again writes its rows
// and another history entry, while its ledger rows and credits are stored once.
TEST_F(GiftSaveTest, AnEditedRecordStaysChangedAndSavesAgain) {
  auto gift = NewGift({{7, 50}});
  auto credit = manage->GetNewPaymentCredit(com::Variant(0));
  com::Put(credit, "CreditDonorId", other);
  com::Put(credit, "CreditAmount", 20);
  com::Call(gift->PaymentCredits(), "Add", credit, com::Missing());
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_FALSE(Save(*gift));  // nothing changed since
  gift->SetByName("Notes", com::Variant("thanks"));
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_TRUE(gift->IsDirty());
  EXPECT_FALSE(gift->IsNew());
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_EQ(Count("donor_gifts"), 1);
  EXPECT_EQ(Count("donor_gifts", "notes = 'thanks'"), 1);
  EXPECT_EQ(Count("donor_gifts_payments_credits"), 1);
  EXPECT_EQ(Count("donor_gifts_payments_transactions"), 1);
  EXPECT_EQ(Count("history"), 3);
  EXPECT_EQ(Count("history", "Description LIKE 'Edited donation of %'"), 2);
  EXPECT_EQ(Scalar("SELECT CreditAmount FROM donor_gifts_payments_credits").ToCurrency().scaled, 200000);
}

// The pages are asked to refresh unless told not to, whether or not the gift was stored; an
// inserted record's next save goes to the edit. The insert makes the record clean but not its
// splits: the edit writes nothing unless a split is still marked changed.
TEST_F(GiftSaveTest, TheSavingEntryRefreshesAsToldAndSendsAStoredRecordToTheEdit) {
  struct Case {
    double date;           // 0: refused by the validation
    com::Variant refresh;  // Missing: the default
    bool saved;
    int refreshes;
  };
  const Case cases[] = {
      {44986, com::Variant(false), true, 0},
      {44986, com::Variant::Missing(), true, 1},
      {0, com::Variant::Missing(), false, 1},
      {0, com::Variant(true), false, 1},
      {0, com::Variant(false), false, 0},
  };
  for (const auto& c : cases) {
    auto gift = NewGift({{7, 50}});
    gift->SetByName("DonationDate", com::Variant(com::Date{c.date}));
    gift->SetIsDirty(false);
    const int before = faulty->forceUpdates;
    EXPECT_EQ(manage->UpdateDonation(com::Variant(static_cast<com::IDispatch*>(gift.get())), c.refresh).ToBool(), c.saved)
        << c.date;
    EXPECT_EQ(faulty->forceUpdates - before, c.refreshes) << c.date;
    EXPECT_EQ(gift->IsNew(), !c.saved);
  }
  for (const bool splitDirty : {false, true}) {
    auto gift = NewGift({{7, 50}});
    gift->Funds()->Splits()[0]->SetIsDirty(splitDirty);
    ASSERT_TRUE(Save(*gift)) << LastError();
    EXPECT_FALSE(gift->IsNew());
    EXPECT_FALSE(gift->IsDirty());
    EXPECT_EQ(gift->Funds()->Splits()[0]->IsDirty(), splitDirty) << "the insert leaves the split's flag";
    const std::int32_t entries = Count("history");
    const std::int32_t rows = Count("donor_gifts");
    EXPECT_EQ(Save(*gift), splitDirty) << splitDirty;
    EXPECT_EQ(Count("history"), entries + (splitDirty ? 1 : 0)) << "the edit's history entry";
    EXPECT_EQ(Count("donor_gifts"), rows) << "an edit, not a second gift";
  }
}

// What is no gift record is reported by the saving entry's handler (code 1717) with the error
// its use raises, answers false and asks for no page refresh.
TEST_F(GiftSaveTest, TheSavingEntryReportsWhatIsNoGiftRecord) {
  const struct {
    const char* name;
    com::Variant given;
    const char* description;
  } cases[] = {
      {"Nothing", com::Variant::Nothing(), "Object variable or With block variable not set"},
      {"Empty", com::Variant(), "Object variable or With block variable not set"},
      {"Null", com::Variant::Null(), "Object variable or With block variable not set"},
      {"another object", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<DonationFund>().get())),
       "Type mismatch"},
      {"a text", com::Variant("gift"), "Type mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->errors.clear();
    const int before = faulty->forceUpdates;
    EXPECT_FALSE(manage->UpdateDonation(c.given, com::Variant::Missing()).ToBool());
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].message, std::string("DonationManage:UpdateDonation:") + c.description);
    EXPECT_EQ(app->shell->errors[0].code, 1717);
    EXPECT_EQ(faulty->forceUpdates, before);
  }
  EXPECT_EQ(Count("donor_gifts"), 0);
}

// A save whose figures refresh fails answers false, reported as the saving entry's own error,
// and keeps nothing of the gift; the pages were asked to refresh before the figures failed.
TEST_F(GiftSaveTest, AFailedFiguresRefreshAnswersFalseAfterThePageRefresh) {
  auto gift = NewGift({{7, 50}});
  app->donor->donors->failFor = donor;
  const int before = faulty->forceUpdates;
  EXPECT_FALSE(manage->UpdateDonation(com::Variant(static_cast<com::IDispatch*>(gift.get())), com::Variant::Missing()).ToBool());
  app->donor->donors->failFor = 0;
  EXPECT_EQ(faulty->forceUpdates - before, 1);
  EXPECT_NE(LastError().find("DonationManage:UpdateDonation:"), std::string::npos) << LastError();
  EXPECT_EQ(Count("donor_gifts"), 0);
  EXPECT_TRUE(gift->IsNew()) << "a retry inserts it";
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_EQ(Count("donor_gifts"), 1);
}

// An edit lowers each credit above the gift's amount to it; the others stay, whatever their sum.
TEST_F(GiftSaveTest, AnEditCapsEachCreditAtTheGiftAmount) {
  auto gift = NewGift({{7, 100}});
  ASSERT_TRUE(Save(*gift));
  const std::int32_t id = gift->Long("GiftId");
  for (double amount : {80.0, 30.0}) {
    auto credit = manage->GetNewPaymentCredit(com::Variant(gift->Long("PaymentId")));
    com::Put(credit, "CreditDonorId", other);
    com::Put(credit, "CreditAmount", amount);
    com::Variant ref = credit;
    manage->UpdatePaymentCredit(ref);
  }
  auto edit = Load(id);
  edit->SetByName("DonationAmount", com::Variant(50));
  ASSERT_TRUE(Save(*edit)) << LastError();
  com::Variant rs(doc->Execute("SELECT CreditAmount FROM donor_gifts_payments_credits ORDER BY Id"));
  auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
  std::vector<std::int64_t> amounts;
  for (; !r->EOF_(); r->MoveNext()) amounts.push_back(r->Value(0).ToCurrency().scaled);
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{500000, 300000}));
}

// The public credit writers: a new credit is inserted (an empty acknowledgement date as NULL),
// deleting a credit never stored writes nothing, and a collection's save removes the credits
// taken out of it and stores the ones added.
TEST_F(GiftSaveTest, CreditWritersStoreNewRemoveTakenOutAndLeaveUnstoredAlone) {
  auto gift = NewGift({{7, 100}});
  ASSERT_TRUE(Save(*gift)) << LastError();
  const com::Variant payment(gift->Long("PaymentId"));
  com::Variant first = manage->GetNewPaymentCredit(payment);
  com::Put(first, "CreditDonorId", other);
  com::Put(first, "CreditAmount", 20);
  manage->UpdatePaymentCredit(first);
  EXPECT_EQ(Count("donor_gifts_payments_credits", "AcknowledgedDate IS NULL AND CreditAmount = 20"), 1) << LastError();

  com::Variant unstored = manage->GetNewPaymentCredit(payment);
  com::Put(unstored, "CreditDonorId", other);
  manage->DeletePaymentCredit(unstored);
  EXPECT_EQ(Count("donor_gifts_payments_credits"), 1);

  com::Variant credits = manage->GetPaymentCredits(payment, com::Missing(), com::Missing());
  ASSERT_EQ(com::Get(credits, "Count").ToInt32(), 1);
  com::Call(credits, "Remove", 1);
  com::Variant added = manage->GetNewPaymentCredit(payment);
  com::Put(added, "CreditDonorId", other);
  com::Put(added, "CreditAmount", 30);
  com::Call(credits, "Add", added, com::Missing());
  manage->UpdatePaymentCredits(credits);
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
  EXPECT_EQ(Count("donor_gifts_payments_credits"), 1);
  EXPECT_EQ(Count("donor_gifts_payments_credits", "CreditAmount = 30"), 1);
}

// On SQL Server every credit write refreshes the credited donor's figures, a stored credit that
// is not dirty too (with no statement); a credit moved to another donor refreshes the one it
// left first, and a delete refreshes the donor it was loaded with. On Jet nothing is refreshed.
TEST_F(GiftSaveTest, CreditWritesRefreshTheDonorsTheyTouchOnSqlServer) {
  auto gift = NewGift({{7, 100}});
  ASSERT_TRUE(Save(*gift)) << LastError();
  const com::Variant payment(gift->Long("PaymentId"));
  com::Variant credit = manage->GetNewPaymentCredit(payment);
  com::Put(credit, "CreditDonorId", other);
  com::Put(credit, "CreditAmount", 20);
  auto& refreshed = app->donor->donors->aggregates;
  refreshed.clear();
  manage->UpdatePaymentCredit(credit);
  EXPECT_TRUE(refreshed.empty()) << "Jet";

  app->handler->documentType = 1;
  com::Variant stored = manage->GetPaymentCredit(com::Get(credit, "id").ToInt32());
  faulty->executes = 0;
  manage->UpdatePaymentCredit(stored);
  EXPECT_EQ(faulty->executes, 0) << "a clean credit writes no statement";
  EXPECT_EQ(refreshed, std::vector<std::int32_t>{other});

  refreshed.clear();
  com::Put(stored, "CreditDonorId", donor);
  manage->UpdatePaymentCredit(stored);
  EXPECT_EQ(refreshed, (std::vector<std::int32_t>{other, donor}));
  EXPECT_EQ(Count("donor_gifts_payments_credits", "CreditDonorId = " + std::to_string(donor)), 1) << LastError();

  refreshed.clear();
  com::Variant again = manage->GetPaymentCredit(com::Get(stored, "id").ToInt32());
  manage->DeletePaymentCredit(again);
  EXPECT_EQ(refreshed, std::vector<std::int32_t>{donor});
  EXPECT_EQ(Count("donor_gifts_payments_credits"), 0);
  app->handler->documentType = 0;
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

TEST_F(GiftSaveTest, AcknowledgementListFollowsTheFlag) {
  auto gift = NewGift({{7, 10}});
  gift->SetByName("AcknowledgedMailingList", com::Variant(true));
  ASSERT_TRUE(Save(*gift));
  const std::string where = "FKListId = 2 AND FKContentId = " + std::to_string(gift->Long("PaymentId"));
  EXPECT_EQ(Count("donor_mailing_lists", where), 1);
  gift->SetByName("Notes", com::Variant("again"));
  ASSERT_TRUE(Save(*gift));
  EXPECT_EQ(Count("donor_mailing_lists", where), 1);
  gift->SetByName("AcknowledgedMailingList", com::Variant(false));
  ASSERT_TRUE(Save(*gift));
  EXPECT_EQ(Count("donor_mailing_lists", where), 0);
}

TEST_F(GiftSaveTest, EditRefusesDeletedGiftsAndUnsavedRecords) {
  auto gift = NewGift({{7, 10}});
  ASSERT_TRUE(Save(*gift));
  auto unsaved = com::MakeObject<Donation>();
  unsaved->SetByName("Notes", com::Variant("x"));
  EXPECT_FALSE(Save(*unsaved));
  EXPECT_EQ(LastError(), "DonationManage:EditDonation:The EditDonation method requires a valid donation class");
  auto edit = Load(gift->Long("GiftId"));
  ASSERT_TRUE(manage->DeleteGift(gift->Long("GiftId"), false, false, true, true));
  edit->SetByName("Notes", com::Variant("too late"));
  EXPECT_FALSE(Save(*edit));
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Donation Deleted");
  EXPECT_EQ(Count("donor_gifts", "notes = 'too late'"), 0);
}

// A stored gift that cannot be read is reported by the read, then by the edit, which stores nothing.
TEST_F(GiftSaveTest, AnUnreadableStoredGiftIsReportedByTheReadAndByTheEdit) {
  auto gift = NewGift({{7, 10}});
  ASSERT_TRUE(Save(*gift));
  auto edit = Load(gift->Long("GiftId"));
  // A second active row of a listed fund fails the read on the list's duplicate key.
  Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, Amount, [Action], [Active]) VALUES (" +
      std::to_string(gift->Long("PaymentId")) + ", 7, 5, 'Gift', -1)");
  edit->SetByName("Notes", com::Variant("unread"));
  app->shell->errors.clear();
  EXPECT_FALSE(Save(*edit));
  ASSERT_EQ(app->shell->errors.size(), 2u);
  EXPECT_EQ(app->shell->errors[0].message.rfind("DonationManage:GetDonation:", 0), 0u) << app->shell->errors[0].message;
  EXPECT_EQ(app->shell->errors[1].message, "DonationManage:EditDonation:Object variable or With block variable not set");
  EXPECT_EQ(app->shell->errors[1].code, 1717);
  EXPECT_EQ(Count("donor_gifts", "notes = 'unread'"), 0);
  EXPECT_EQ(Count("INTERNAL_locks"), 0);
}

// Two programs edit one gift they both read: the second save finds the first one's change
// and is refused, however close together they come.
TEST_F(GiftSaveTest, AnEditSavedByAnotherProgramSinceTheReadIsNotOverwritten) {
  const std::string path = (dir / "gifts.bds").string();
  auto gift = NewGift({{7, 10}});
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::int32_t id = gift->Long("GiftId");
  const auto answers = TwoEditsOneAfterTheOther(id, [&] {
    auto d = com::MakeObject<benivo::DocumentProvider>();
    d->SetDocumentType(0, true);
    d->Load(path, "Ada");
    d->OpenDataStore();
    return d;
  });
  EXPECT_EQ(answers, (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(Scalar("SELECT notes FROM donor_gifts WHERE id = " + std::to_string(id)).ToString(), "Writer 0");
  // Read again, the gift saves, and saves again after its own save.
  auto fresh = Load(id);
  fresh->SetByName("Notes", com::Variant("Mine"));
  EXPECT_TRUE(Save(*fresh)) << LastError();
  fresh->SetByName("Notes", com::Variant("Mine again"));
  EXPECT_TRUE(Save(*fresh)) << LastError();
}

// Every statement of every gift action in turn is made to fail: nothing of the action stays
// stored, the donor's lock is gone, and the next run works.
TEST_F(GiftSaveTest, AFailureAtAnyStatementRollsTheWholeSaveBack) { EveryFaultLeavesNothingOfTheAction(); }
TEST_F(GiftSaveTest, TheDailyRefreshPicksTheProfilesNotRefreshedToday) { TheDailyRefreshPicksTheProfilesNotRefreshedToday(); }

TEST_F(GiftSaveTest, ADonorLockOfAnotherLiveProgramRefusesEveryAction) { LiveHolderElsewhereRefusesEveryAction(); }

// The lock row, the gift with its splits, credit, list entry and history, and the lock's
// release reach the file in one commit (the file's change counter moves by one).
TEST_F(GiftSaveTest, AGiftSaveIsOneCommit) {
  auto counter = [&] {
    std::ifstream file(dir / "gifts.bds", std::ios::binary);
    unsigned char b[28] = {};
    file.read(reinterpret_cast<char*>(b), sizeof b);
    return (std::uint32_t{b[24]} << 24) | (std::uint32_t{b[25]} << 16) | (std::uint32_t{b[26]} << 8) | b[27];
  };
  auto first = GiftWithEverything();
  ASSERT_TRUE(Save(*first));  // the first save may create what later ones reuse
  struct Case {
    const char* name;
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"insert", [&] { auto g = GiftWithEverything(); return Save(*g); }},
      {"edit", [&] {
         auto g = Load(first->Long("GiftId"));
         g->SetByName("Notes", com::Variant("again"));
         g->SetByName("AcknowledgedMailingList", com::Variant(false));
         return Save(*g);
       }},
  };
  for (const auto& c : cases) {
    const std::uint32_t before = counter();
    ASSERT_TRUE(c.run()) << c.name;
    EXPECT_EQ(counter() - before, 1u) << c.name;
    EXPECT_EQ(Count("INTERNAL_locks"), 0) << c.name;
  }
}

}  // namespace
}  // namespace donations::testing
