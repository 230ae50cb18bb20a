// The gift record without a database: defaults, conversion and change tracking, the split
// operations, the lists, and money kept exact (sums of splits) and shown rounded (two
// decimals, half away from zero).
#include <gtest/gtest.h>

#include "com/enum.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/late.h"
#include "doubles.h"
#include "ledger/MoneyText.h"
#include "procedures/accessors.h"
#include "testing/slot_order.h"
#include "records/Donation.h"
#include "records/DonationFields.h"
#include "records/DonationManage.h"

namespace donations::testing {
namespace {

using com::Variant;

class DonationRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { app = giftdoubles::InstallApp(); }
  void TearDown() override { benivo::modQuorvane::SetApplication(nullptr); }
  static Variant V(Donation& d) { return Variant(static_cast<com::IDispatch*>(&d)); }
  com::ComPtr<giftdoubles::App> app;
};

// The members are numbered in the interface's order: the class's own members stand between
// the fields (the splits after FKFund, the history entry after FKRecurringProfileId), and each
// one still reads its own value.
TEST_F(DonationRecordTest, MembersAreNumberedInTheInterfaceOrder) {
  auto d = com::MakeObject<Donation>();
  const char* order[] = {"id", "GiftId", "DonorId", "FKAppeal", "FKFund", "DonationFunds", "AddFund",
                         "RemoveFund", "UpdateFund", "RemoveAllFunds", "FKCampaign", "AcknowledgedMailingList",
                         "Deleted", "Custom1", "Custom25", "Custom50", "FKCustom100", "Custom150", "Custom209",
                         "FKmatch", "DateEntered", "CreatedBy", "FKGrantId", "PaymentId", "PaymentType",
                         "appraiserZip", "FKRecurringProfileId", "HistoryRecord", "HistoryEntry",
                         "VaredIdadidSource", "VaredIdadidFundraiserId"};
  // Starting below zero lets the first member have id 0. The comparison is strict, so two names
  // sharing one id fail just as two names out of order do.
  com::DISPID last = -1;
  for (const char* name : order) {
    const com::DISPID id = com::DispIdOf(d.get(), name);
    EXPECT_GT(id, last) << name;
    last = id;
  }
  // The three fields stand before the split members, after them and after the history entry. Their
  // values differ, so a read that lands on a neighbour's slot shows up.
  com::Put(V(*d), "FKFund", 7);
  com::Put(V(*d), "FKCampaign", 3);
  com::Put(V(*d), "VaredIdadidSource", std::string("web"));
  EXPECT_EQ(com::Get(V(*d), "FKFund").ToInt32(), 7);
  EXPECT_EQ(com::Get(V(*d), "FKCampaign").ToInt32(), 3);
  EXPECT_EQ(com::Get(V(*d), "VaredIdadidSource").ToString(), "web");
  EXPECT_TRUE(com::Get(V(*d), "HistoryRecord").ToBool());
}

TEST_F(DonationRecordTest, StartsBlankCleanWithHistoryOnAndNoSplits) {
  auto d = com::MakeObject<Donation>();
  EXPECT_TRUE(d->HistoryRecord());
  EXPECT_FALSE(d->IsNew());
  EXPECT_FALSE(d->IsDirty());
  for (const auto& f : DonationFields()) {
    Variant v = com::Get(V(*d), f.name);
    // The type is checked apart from the text because values of different types can display alike.
    EXPECT_EQ(v.vt(), VarTypeOf(f.type)) << f.name;
    EXPECT_EQ(v.ToDisplayString(), DefaultOf(f.type).ToDisplayString()) << f.name;
  }
  EXPECT_EQ(com::Get(com::Get(V(*d), "DonationFunds"), "Count").ToInt32(), 0);
  EXPECT_EQ(DonationFields().size(), 142u);  // every column the load reads has its member
}

TEST_F(DonationRecordTest, AssignmentsConvertMarkAndRecordTheGivenAuditFields) {
  struct Case {
    const char* member;
    Variant value;
    const char* stored;
    bool dirty;
  };
  // The text "12" becomes a number, 1 becomes True, and 12.3456 keeps all four decimals a currency
  // can hold. The two halves show the rounding: 7.5 goes up to 8 but 6.5 goes down to 6, where
  // rounding half up would give 7.
  const Case cases[] = {{"DonorId", Variant("12"), "12", true},
                        {"Anonymous", Variant(1), "True", true},
                        {"DonationAmount", Variant("12.3456"), "12.3456", true},
                        {"Custom150", Variant(2), "2", true},
                        {"receiptNumber", Variant(7.5), "8", true},  // banker's rounding to the even 8
                        {"securityShares", Variant(6.5), "6", true}};
  for (const auto& c : cases) {
    // A new record for each case keeps the dirty flag of one assignment from answering for the
    // next.
    auto d = com::MakeObject<Donation>();
    com::Put(V(*d), c.member, c.value);
    EXPECT_EQ(com::Get(V(*d), c.member).ToDisplayString(), c.stored) << c.member;
    EXPECT_EQ(d->IsDirty(), c.dirty) << c.member;
  }
  auto d = com::MakeObject<Donation>();
  // The history switch is a setting of the object and not gift data, so changing it leaves the
  // record clean.
  com::Put(V(*d), "HistoryRecord", false);
  EXPECT_FALSE(d->IsDirty());
  // The conversion fails before anything is stored or marked: the donor stays 0 and the record
  // stays clean.
  EXPECT_THROW(com::Put(V(*d), "DonorId", "abc"), com::ComError);
  EXPECT_EQ(d->Long("DonorId"), 0);
  EXPECT_FALSE(d->IsDirty());
  EXPECT_THROW(com::Put(V(*d), "GiftId", 5), com::ComError);  // read-only on the interface
  com::Put(V(*d), "DateEntered", com::Date{45000});
  com::Put(V(*d), "LastActionBy", 3);
  EXPECT_TRUE(d->DateEnteredGiven());
  EXPECT_TRUE(d->LastActionByGiven());
  EXPECT_FALSE(d->CreatedByGiven());
  // Clearing the dirty flag also forgets which audit fields were assigned, so code that needs to
  // know must ask before it clears the flag.
  d->SetIsDirty(false);
  EXPECT_FALSE(d->DateEnteredGiven());
  EXPECT_FALSE(d->LastActionByGiven());
  // Two reads must give the very same object; with a new entry for each read, whatever was set
  // through the first would be missing from the second.
  EXPECT_TRUE(com::Get(V(*d), "HistoryEntry").RawDispatch() == com::Get(V(*d), "HistoryEntry").RawDispatch());
}

TEST_F(DonationRecordTest, SplitOperationsKeepOneSplitPerFundAndTheirDirtyRules) {
  auto d = com::MakeObject<Donation>();
  d->AddFund(Variant(12), Variant(60));
  d->AddFund(Variant(12), Variant(99));  // the first amount stays
  d->AddFund(Variant(15), Variant(40));
  auto funds = d->Funds();
  ASSERT_EQ(funds->Count(), 2);
  // The cast reaches the split's own C++ methods. The pointer owns nothing and relies on the list
  // to keep the split alive; the ASSERT below stops the test before a null is used.
  auto* split = dynamic_cast<DonationFund*>(funds->Fund(Variant(12)).RawDispatch());
  ASSERT_NE(split, nullptr);
  // 60 is held as 60 x 10000 = 600000, which also shows that the second AddFund with 99 changed
  // nothing.
  EXPECT_EQ(split->FundAmount().scaled, 600000);
  EXPECT_EQ(split->Id(), 12);
  EXPECT_TRUE(split->IsNew());
  EXPECT_FALSE(split->IsDirty());
  EXPECT_EQ(split->TransactionId(), 0);
  // Asking for a fund without a split gives Empty and raises no error, so callers have to test the
  // result before using it.
  EXPECT_TRUE(funds->Fund(Variant(99)).IsEmpty());
  EXPECT_TRUE(funds->ToString(Variant()).IsEmpty());
  d->SetIsDirty(false);
  // Updating or removing a fund that has no split does nothing and leaves the gift clean.
  d->UpdateFund(Variant(77), Variant(1));
  d->RemoveFund(Variant(77));
  EXPECT_FALSE(d->IsDirty());
  d->UpdateFund(Variant(12), Variant(61));
  EXPECT_TRUE(split->IsDirty());
  // The removed split moves to the deleted items, so the count falls to 1 while the deleted list
  // grows to 1.
  d->RemoveFund(Variant(12));
  EXPECT_EQ(funds->Count(), 1);
  EXPECT_EQ(funds->DeletedItems()->Count(), 1u);
  funds->RemoveByKey(Variant(15), Variant(false));
  EXPECT_EQ(funds->DeletedItems()->Count(), 1u);  // removed without keeping it
  d->SetIsDirty(false);
  d->RemoveAllFunds();
  EXPECT_TRUE(d->IsDirty());  // also without splits
}

// A split's own members: an amount assigned makes it dirty, a value that is no number changes
// nothing, and the dirty flag set from outside touches nothing else. A split removed by its fund
// leaves the display order and waits among the deleted items, unless asked not to.
TEST_F(DonationRecordTest, ASplitsAmountDirtyFlagAndRemovalByFund) {
  auto d = com::MakeObject<Donation>();
  d->AddFund(Variant(12), Variant(60));
  d->AddFund(Variant(15), Variant(40));
  auto funds = d->Funds();
  Variant split = funds->Fund(Variant(12));
  com::Put(split, "FundAmount", Variant(std::string("70.5")));
  EXPECT_EQ(com::Get(split, "FundAmount").ToCurrency().scaled, 705000);
  EXPECT_TRUE(com::Get(split, "IsDirty").ToBool());
  // Cleared here so that the failed assignment below can be seen to leave the flag alone.
  com::Put(split, "IsDirty", Variant(false));
  // A try block is used in place of EXPECT_THROW because the error number is checked too.
  // ADD_FAILURE covers the case where nothing is thrown.
  try {
    com::Put(split, "FundAmount", Variant(std::string("seventy")));
    ADD_FAILURE() << "a text that is no number was taken as an amount";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 13);
  }
  EXPECT_EQ(com::Get(split, "FundAmount").ToCurrency().scaled, 705000);
  EXPECT_FALSE(com::Get(split, "IsDirty").ToBool());
  com::Put(split, "IsDirty", Variant(true));
  EXPECT_EQ(com::Get(split, "FKFund").ToInt32(), 12);
  EXPECT_EQ(com::Get(split, "FundAmount").ToCurrency().scaled, 705000);
  EXPECT_TRUE(com::Get(split, "IsNew").ToBool());
  EXPECT_EQ(com::Get(split, "TransactionId").ToInt32(), 0);

  auto sortedFunds = [&] {
    std::vector<std::int32_t> out;
    // The array is held in a named variable because the loop walks its items by reference; a
    // temporary could be gone before the first step. Slots that hold no object are skipped.
    const Variant sorted = funds->SortedItems();
    for (const Variant& v : sorted.RawArray()->items())
      if (v.IsObject() && !v.IsNothing()) out.push_back(com::Get(v, "FKFund").ToInt32());
    return out;
  };
  // Missing stands for an argument left out, and the default is to keep the removed split among
  // the deleted items. The False further down drops the split, so that count stays at 1.
  funds->RemoveByKey(Variant(12), com::Missing());
  EXPECT_EQ(funds->Count(), 1);
  EXPECT_EQ(funds->DeletedItems()->Count(), 1u);
  EXPECT_EQ(sortedFunds(), std::vector<std::int32_t>{15});
  funds->RemoveByKey(Variant(15), Variant(false));
  EXPECT_EQ(funds->Count(), 0);
  EXPECT_EQ(funds->DeletedItems()->Count(), 1u);
  EXPECT_TRUE(sortedFunds().empty());
}

TEST_F(DonationRecordTest, FundAndAmountAssignmentsEmptyTheSplits) {
  struct Case {
    std::int32_t fund;
    const char* member;
    Variant value;
    std::int32_t fundAfter;
  };
  // Assigning the amount turns fund 1000 into 0 but leaves fund 7 as it is, while assigning the
  // fund simply stores the new one. In all four cases the two splits are emptied.
  const Case cases[] = {{1000, "DonationAmount", Variant(50), 0},
                        {7, "DonationAmount", Variant(50), 7},
                        {7, "FKFund", Variant(7), 7},  // the same fund again still empties them
                        {7, "FKFund", Variant(9), 9}};
  for (const auto& c : cases) {
    auto d = com::MakeObject<Donation>();
    d->SetInternal(FieldId("FKFund"), Variant(c.fund));
    d->AddFund(Variant(3), Variant(10));
    d->AddFund(Variant(5), Variant(20));
    // Adding the splits may have marked the gift, so the flag is cleared to make the last check
    // depend on the assignment alone.
    d->SetIsDirty(false);
    com::Put(V(*d), c.member, c.value);
    EXPECT_EQ(d->Long("FKFund"), c.fundAfter) << c.member << " " << c.fund;
    EXPECT_EQ(d->Funds()->Count(), 0);
    // Both splits are kept as deleted items and not just dropped, so the list still knows which
    // ones went.
    EXPECT_EQ(d->Funds()->DeletedItems()->Count(), 2u);
    EXPECT_TRUE(d->IsDirty());
  }
}

TEST_F(DonationRecordTest, ListsForwardToTheirTemplateInOrder) {
  auto list = com::MakeObject<Donations>();
  // The ids are out of numeric order on purpose: 30, 10, 20 must come back as added, which a list
  // sorted by key would fail.
  for (int id : {30, 10, 20}) {
    auto d = com::MakeObject<Donation>();
    // GiftId is read-only on the interface, where a Put throws, so the test sets it through the
    // internal setter.
    d->SetInternal(FieldId("GiftId"), Variant(id));
    list->AddKeyed(V(*d), id);
  }
  std::vector<std::int32_t> seen;
  com::ForEach(Variant(static_cast<com::IDispatch*>(list.get())),
               [&](const Variant& d) { seen.push_back(com::Get(d, "GiftId").ToInt32()); });
  EXPECT_EQ(seen, (std::vector<std::int32_t>{30, 10, 20}));
  EXPECT_EQ(com::Get(list->ItemByKey(Variant(10)), "GiftId").ToInt32(), 10);
  EXPECT_TRUE(list->ItemByKey(Variant(11)).IsEmpty());
}

// The lists have no default member: `Item` is named like every other member, and `NewEnum` is
// the one enumerator.
TEST_F(DonationRecordTest, SplitsAndListsKeepTheirInterfaceOrder) {
  // Both lists share this run of names, and the splits' list adds Fund at its end. A new member
  // put in the middle would move every slot after it.
  const std::string lists =
      "Add Item ItemByKey SortedItems Count Remove RemoveByKey RemoveAll NewEnum DeletedItems Items Move MoveByKey Sort "
      "ToString";
  testing_support::ExpectSlotOrder(com::MakeObject<DonationFunds>()->Table(), lists + " Fund");
  testing_support::ExpectSlotOrder(com::MakeObject<Donations>()->Table(), lists);
  testing_support::ExpectSlotOrder(com::MakeObject<DonationFund>()->Table(),
                                   "id FKFund FundAmount TransactionId FKDebitAccount FKCreditAccount FKClass IsDirty IsNew");
  auto list = com::MakeObject<Donations>();
  // DISPID_VALUE marks a default member, so Item must have some other id. DISPID_NEWENUM is the id
  // a For Each loop asks for.
  EXPECT_NE(com::DispIdOf(list.get(), "Item"), com::DISPID_VALUE);
  EXPECT_EQ(com::DispIdOf(list.get(), "NewEnum"), com::DISPID_NEWENUM);
}

TEST(MoneyTextTest, TwoDecimalsHalfAwayFromZeroWithGrouping) {
  struct Case {
    std::int64_t scaled;
    const char* text;
  };
  // The amounts are in ten-thousandths: 1250 is 0.125 and becomes $0.13, where rounding to even
  // would give $0.12. A negative amount goes in parentheses, but -49 rounds to zero and loses
  // them.
  const Case cases[] = {{1250, "$0.13"},   {1350, "$0.14"},   {-1250, "($0.13)"},   {50, "$0.01"},
                        {49, "$0.00"},     {-49, "$0.00"},    {12345678910, "$1,234,567.89"},
                        {1000000, "$100.00"}, {0, "$0.00"}};
  for (const auto& c : cases) EXPECT_EQ(MoneyText(com::Currency{c.scaled}), c.text) << c.scaled;
}

TEST_F(DonationRecordTest, CardNumberReachesPagesMaskedWithoutTheEditRight) {
  struct Case {
    bool allowed;
    const char* read;
  };
  for (const Case& c : {Case{true, "4111111111111111"}, Case{false, "************1111"}}) {
    // Both cases share one application, so the rights are set afresh each time; with allowAll left
    // on, the set of allowed rights might not decide the outcome.
    app->security->allowAll = false;
    app->security->allowed.clear();
    if (c.allowed) app->security->allowed.insert("donations/edit");
    auto d = com::MakeObject<Donation>();
    d->SetByName("CreditAccountNumber", Variant("4111111111111111"));
    EXPECT_EQ(com::Get(V(*d), "CreditAccountNumber").ToString(), c.read);
    // The masked text handed back keeps the number.
    com::Put(V(*d), "CreditAccountNumber", "************1111");
    // CardNumber gives the full stored digits in both cases, with or without the right; the mask
    // applies to the late-bound read.
    EXPECT_EQ(d->CardNumber(), "4111111111111111");
  }
}

}  // namespace
}  // namespace donations::testing
