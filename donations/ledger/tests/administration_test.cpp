// Accounts, classes and funds administered through AccountingManage on a new Jet database: the
// rows a new database starts with, refused records (missing data, a record still in use, a
// missing right), collection saves that run in one transaction and may run twice, and
// the mapping lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "com/late.h"
#include "fixture.h"
#include "ledger/AccountingManage.h"

namespace donations {
namespace {

using testing::LedgerFixture;

class AdministrationTest : public LedgerFixture {
 protected:
  com::ComPtr<AccountingManage> manage = com::MakeObject<AccountingManage>();
  com::ComPtr<Account> NewAccount(const std::string& name, const std::string& type) {
    auto a = manage->GetNewAccount();
    a->SetName(name);
    a->SetAccountType(type);
    return a;
  }
  std::string LastError() const { return app->shell->errors.empty() ? "" : app->shell->errors.back().message; }
};

TEST_F(AdministrationTest, ANewDatabaseHasTheChartFundAndPairs) {
  EXPECT_EQ(Count("donor_list_accounts"), 4);
  auto a = manage->GetAccount(com::Variant(4));
  EXPECT_EQ(a->Name(), "Contributions");
  EXPECT_EQ(a->AccountType(), "Income");
  auto fund = AsFund(manage->GetFund(com::Variant(1)));
  ASSERT_TRUE(fund);
  EXPECT_EQ(fund->Name(), "General Fund");
  auto pairs = fund->GetDonationTypeAccounts();
  ASSERT_TRUE(pairs);
  struct Pair { std::int32_t type, credit, debit; const char* name; };
  for (const Pair& p : {Pair{1, 4, 1, "Money"}, Pair{2, 3, 1, "In-Kind"}, Pair{3, 4, 1, "Security"}, Pair{4, 4, 2, "Pledge"}}) {
    DonationTypeAccount* pair = pairs->PairOf(p.type);
    ASSERT_TRUE(pair) << p.type;
    EXPECT_EQ(pair->CreditAccount()->id(), p.credit);
    EXPECT_EQ(pair->DebitAccount()->id(), p.debit);
    EXPECT_EQ(pair->Name(), p.name);
    EXPECT_EQ(pair->Order(), DonationTypeOrder(p.type).ToInt32());
  }
  EXPECT_FALSE(fund->IsDirty());
  EXPECT_EQ(fund->GetDonationTypeAccounts().get(), pairs.get());  // loaded once
}

// A fund not yet stored loads the pairs of fund 0 (none) on the first read, through the
// automation member as through the typed one; the same collection, with what the caller added,
// comes back on later reads, and the load leaves the fund's flags alone.
TEST_F(AdministrationTest, ANewFundLoadsItsPairsOnceOnFirstRead) {
  auto fund = manage->GetNewFund();
  const com::Variant f(fund);
  EXPECT_FALSE(com::Get(f, "DonationTypeAccountsLoaded").ToBool());
  const bool dirty = fund->IsDirty();
  com::Variant pairs = com::Get(f, "DonationTypeAccounts");
  ASSERT_TRUE(pairs.IsObject());
  EXPECT_TRUE(com::Get(f, "DonationTypeAccountsLoaded").ToBool());
  EXPECT_EQ(com::Get(pairs, "Count").ToInt32(), 0);
  EXPECT_EQ(fund->IsDirty(), dirty);
  com::Variant none = com::Variant::Missing();
  fund->GetDonationTypeAccounts()->Add(com::Variant(manage->GetNewDonationTypeAccount(com::Variant(2))), none);
  com::Variant again = com::Get(f, "DonationTypeAccounts");
  EXPECT_EQ(again.RawDispatch(), pairs.RawDispatch());
  EXPECT_EQ(com::Get(again, "Count").ToInt32(), 1);
}

TEST_F(AdministrationTest, RefusedAccountsAndClasses) {
  struct Case {
    const char* name;
    const char* type;
    bool insert;
    const char* message;
    std::int32_t code;
  };
  const Case cases[] = {
      {"   ", "Asset", true, "There was not enough information provided to create this account.", 1723},
      {"Bank", "", true, "There was not enough information provided to create this account.", 1723},
      {"Bank", " ", false, "There was not enough information provided to update this account.", 1722},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->errors.clear();
    auto a = NewAccount(c.name, c.type);
    if (!c.insert) a->SetId(1);
    EXPECT_FALSE(c.insert ? manage->InsertAccount(com::Variant(a)) : manage->UpdateAccount(com::Variant(a)));
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(LastError().rfind(c.message, 0), 0u) << LastError();
    EXPECT_EQ(app->shell->errors.back().code, c.code);
  }
  EXPECT_EQ(Count("donor_list_accounts"), 4);
  auto cls = com::MakeObject<Class>();
  cls->SetName("Programs");
  EXPECT_TRUE(manage->InsertClass(com::Variant(cls)));
  EXPECT_GT(cls->id(), 0);
  // A name another row has is no refusal.
  auto twin = com::MakeObject<Class>();
  twin->SetName("PROGRAMS");
  EXPECT_TRUE(manage->InsertClass(com::Variant(twin)));
  EXPECT_TRUE(manage->InsertAccount(com::Variant(NewAccount("contributions", "Income"))));
  EXPECT_EQ(Count("donor_list_classes"), 2);
  EXPECT_EQ(Count("donor_list_accounts"), 5);
}

TEST_F(AdministrationTest, ARecordInUseIsNotRemoved) {
  // Account 4 is named by the general fund's pairs; fund 1 by a gift.
  EXPECT_TRUE(manage->IsAccountInUse(com::Variant(4)));
  EXPECT_FALSE(manage->IsAccountPosted(com::Variant(4)));
  EXPECT_FALSE(manage->DeleteAccount(com::Variant(manage->GetAccount(com::Variant(4)))));
  EXPECT_EQ(Count("donor_list_accounts"), 4);
  GiftWithPayment(10);
  EXPECT_FALSE(manage->DeleteFund(manage->GetFund(com::Variant(1))));
  EXPECT_EQ(Count("donor_funds"), 1);
  auto spare = NewAccount("Spare", "Asset");
  ASSERT_TRUE(manage->InsertAccount(com::Variant(spare)));
  EXPECT_FALSE(manage->IsAccountInUse(com::Variant(spare->id())));
  EXPECT_TRUE(manage->DeleteAccount(com::Variant(spare)));
  EXPECT_EQ(Count("donor_list_accounts"), 4);
  // One never stored has no row to remove: no refusal, nothing goes.
  app->shell->errors.clear();
  EXPECT_TRUE(manage->DeleteAccount(com::Variant(NewAccount("Never", "Asset"))));
  EXPECT_TRUE(manage->DeleteClass(com::Variant(com::MakeObject<Class>())));
  EXPECT_TRUE(app->shell->errors.empty());
  EXPECT_EQ(Count("donor_list_accounts"), 4);
}

// A reading that fails is reported with the member's name and hands out no record.
TEST_F(AdministrationTest, AFailedReadingHandsOutNoRecord) {
  EXPECT_EQ(manage->GetAccount(com::Variant(99))->Name(), "");  // no row: a blank account
  Sql("DROP TABLE donor_list_classes");
  app->shell->errors.clear();
  EXPECT_FALSE(manage->GetClass(com::Variant(1)));
  ASSERT_FALSE(app->shell->errors.empty());  // the data store's own report comes first
  EXPECT_EQ(LastError().rfind("AccountingManage:GetClass:", 0), 0u) << LastError();
  EXPECT_EQ(app->shell->errors.back().code, 1717);
}

TEST_F(AdministrationTest, WithoutTheRightNoAccountIsWrittenAndFundsAre) {
  Rights({"donations/view"});
  EXPECT_FALSE(manage->InsertAccount(com::Variant(NewAccount("Bank", "Asset"))));
  EXPECT_EQ(Count("donor_list_accounts"), 4);
  // The funds' members check no right of their own: their page is the accounting right's task.
  com::Variant list = manage->GetFunds();
  com::Put(com::Get(list, "Item", 1), "Name", "Renamed");
  EXPECT_TRUE(manage->UpdateFunds(list));
  com::Variant added(manage->GetNewFund());
  com::Put(added, "Name", "Building Fund");
  EXPECT_TRUE(manage->InsertFund(added));
  EXPECT_TRUE(manage->DeleteFund(added));
  EXPECT_EQ(Scalar("SELECT [value] FROM donor_funds").ToString(), "Renamed");
  EXPECT_EQ(Count("donor_funds"), 1);
}

TEST_F(AdministrationTest, ACollectionSaveGoesOnPastARefusedRecordAndMayRunTwice) {
  com::Variant accounts = manage->GetAccounts(com::Missing(), com::Missing());
  auto* list = dynamic_cast<Accounts*>(accounts.RawDispatch());
  ASSERT_TRUE(list);
  auto good = NewAccount("Bank", "Asset");
  auto bad = NewAccount("", "Asset");
  com::Variant k1(0), k2(0);
  list->Add(com::Variant(good), k1);
  list->Add(com::Variant(bad), k2);
  com::Put(list->Item(1), "Name", "Undeposited");
  const int before = hostDocument->updates;
  // The refused record answers False; the new and the changed one are written all the same.
  app->shell->errors.clear();
  EXPECT_FALSE(manage->UpdateAccounts(accounts));
  EXPECT_EQ(LastError().rfind("There was not enough information provided to create this account.", 0), 0u);
  EXPECT_EQ(hostDocument->updates, before + 1);  // the pages refresh after a refusal too
  EXPECT_EQ(Count("donor_list_accounts"), 5);
  EXPECT_EQ(Scalar("SELECT [value] FROM donor_list_accounts WHERE id = 1").ToString(), "Undeposited");
  EXPECT_GT(good->id(), 4);
  EXPECT_TRUE(bad->IsNew());
  list->Remove(6);  // the refused one
  EXPECT_TRUE(manage->UpdateAccounts(accounts));
  EXPECT_TRUE(manage->UpdateAccounts(accounts));  // clean now: nothing twice
  EXPECT_EQ(Count("donor_list_accounts"), 5);
  EXPECT_EQ(hostDocument->updates, before + 3);

  // A new fund with its pairs: the fund row first, its pairs under the new id.
  com::Variant funds = manage->GetFunds();
  auto fund = manage->GetNewFund();
  fund->SetName("Building");
  auto pair = manage->GetNewDonationTypeAccount(com::Variant(1));
  pair->SetCreditAccount(com::Variant(manage->GetAccount(com::Variant(4))));
  pair->SetDebitAccount(com::Variant(manage->GetAccount(com::Variant(1))));
  pair->SetOrder(7);
  com::Variant none = com::Variant::Missing();
  fund->GetDonationTypeAccounts()->Add(com::Variant(pair), none);
  com::Variant key(0);
  com::Call(funds, "Add", com::Variant(fund), key);
  EXPECT_TRUE(manage->UpdateFunds(funds));
  EXPECT_TRUE(manage->UpdateFunds(funds));
  EXPECT_EQ(Count("donor_funds_accounts WHERE FKFund = " + std::to_string(fund->id())), 1);
  EXPECT_EQ(Scalar("SELECT [Order] FROM donor_funds_accounts WHERE FKFund = " + std::to_string(fund->id())).ToInt32(), 1);
  EXPECT_GT(pair->id(), 0);
  // A second pair of the same type for the fund is refused.
  auto twin = manage->GetNewDonationTypeAccount(com::Variant(1));
  twin->SetFundId(fund->id());
  twin->SetCreditAccount(com::Variant(manage->GetAccount(com::Variant(4))));
  twin->SetDebitAccount(com::Variant(manage->GetAccount(com::Variant(1))));
  EXPECT_THROW(manage->InsertDonationTypeAccount(com::Variant(twin)), com::ComError);
}

// Every record its list removed is deleted by a collection save, accounts and classes alike: a
// stored one loses its row, one never stored (which only the accounts' list keeps) writes
// nothing; the save answers True and the list of removed records is empty afterwards.
TEST_F(AdministrationTest, ACollectionSaveDeletesEveryRecordItsListRemoved) {
  for (const bool classes : {false, true}) {
    SCOPED_TRACE(classes ? "classes" : "accounts");
    const std::string table = classes ? "donor_list_classes" : "donor_list_accounts";
    auto make = [&](const std::string& name) {
      if (!classes) return com::Variant(NewAccount(name, "Asset"));
      auto c = com::MakeObject<Class>();
      c->SetIsNew(true);
      c->SetName(name);
      return com::Variant(c);
    };
    auto save = [&](const com::Variant& l) { return classes ? manage->UpdateClasses(l) : manage->UpdateAccounts(l); };
    const int before = Count(table);
    const com::Variant list =
        classes ? manage->GetClasses(com::Missing(), com::Missing()) : manage->GetAccounts(com::Missing(), com::Missing());
    com::Variant stored(0), draft(0);
    com::Call(list, "Add", make("Stored"), com::Ref(stored));
    ASSERT_TRUE(save(list));
    ASSERT_EQ(Count(table), before + 1);
    com::Call(list, "Add", make("Draft"), com::Ref(draft));
    const std::int32_t last = com::Get(list, "Count").ToInt32();
    com::Call(list, "Remove", last);      // the draft
    com::Call(list, "Remove", last - 1);  // the stored one
    EXPECT_EQ(com::Get(com::Get(list, "DeletedItems"), "Count").ToInt32(), classes ? 1 : 2);
    app->shell->errors.clear();
    EXPECT_TRUE(save(list));
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Count(table), before);
    EXPECT_EQ(com::Get(com::Get(list, "DeletedItems"), "Count").ToInt32(), 0);
  }
}

TEST_F(AdministrationTest, MappedAndUnmappedLists) {
  Sql("UPDATE donor_list_accounts SET accountingid = 'QB-1' WHERE id = 1");
  Sql("UPDATE donor_list_accounts SET accountingid = NULL WHERE id = 2");
  auto count = [](const com::Variant& list) { return com::Get(list, "Count").ToInt32(); };
  EXPECT_EQ(count(manage->GetMappedAccounts(com::Variant(false), com::Missing())), 1);
  EXPECT_EQ(count(manage->GetUnmappedAccounts(com::Variant(false), com::Missing())), 2);
  EXPECT_EQ(count(manage->GetAccounts(com::Variant("QB-1"), com::Variant(false))), 1);
  EXPECT_EQ(count(manage->GetAccounts(com::Missing(), com::Missing())), 4);
  EXPECT_TRUE(manage->ResetAccountsQBMapping());
  EXPECT_EQ(count(manage->GetMappedAccounts(com::Variant(false), com::Missing())), 0);
  EXPECT_TRUE(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 2").IsNull());
  Sql("UPDATE donor_funds SET FKClass = 3");
  EXPECT_TRUE(manage->ResetClassesQBMapping(com::Variant(true)));
  EXPECT_EQ(Scalar("SELECT FKClass FROM donor_funds").ToInt32(), 0);
}

// App.Modules.Donation.QBManage as far as the lists reach it: the account and class matching,
// answering `matches` and counting its calls.
class MatchingExport : public com::Object {
 public:
  bool matches = true;
  int calls = 0;
  bool Map(const com::Variant& list, const com::Variant& makeConnection) {
    ++calls;
    EXPECT_TRUE(list.IsMissing()) << "the export is given no list";
    lastConnect = makeConnection.ToBool();
    return matches;
  }
  bool lastConnect = false;
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<MatchingExport>("QBManage")
                              .Method("MapAccountsToQB", &MatchingExport::Map)
                              .Method("MapClassesToQB", &MatchingExport::Map)
                              .Done();
    return t;
  }
};
class DonationServices : public com::Object {
 public:
  com::ComPtr<MatchingExport> qb = com::MakeObject<MatchingExport>();
  com::ComPtr<MatchingExport> QBManage() const { return qb; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<DonationServices>("Donation").Get("QBManage", &DonationServices::QBManage).Done();
    return t;
  }
};

TEST_F(AdministrationTest, TheMappedListsLetTheExportMatchFirstUnlessToldNot) {
  auto services = com::MakeObject<DonationServices>();
  app->modules->Register("Donation", services);
  Sql("UPDATE donor_list_accounts SET accountingid = 'QB-1' WHERE id = 1");
  auto count = [](const com::Variant& list) { return com::Get(list, "Count").ToInt32(); };
  struct Case {
    bool matches;
    com::Variant map, connect;
    int calls;
    bool connected;
    int mapped;  // -1: Nothing
  };
  const Case cases[] = {{true, com::Missing(), com::Missing(), 1, true, 1},
                        {true, com::Variant(true), com::Variant(false), 1, false, 1},
                        {false, com::Missing(), com::Missing(), 1, true, -1},
                        {false, com::Variant(false), com::Missing(), 0, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.matches << " " << c.calls);
    services->qb->matches = c.matches;
    services->qb->calls = 0;
    services->qb->lastConnect = false;
    for (const com::Variant& list : {manage->GetMappedAccounts(c.map, c.connect), manage->GetMappedClasses(c.map, c.connect)}) {
      if (c.mapped < 0) EXPECT_TRUE(list.IsNothing());
      else ASSERT_TRUE(list.IsObject() && !list.IsNothing());
    }
    EXPECT_EQ(services->qb->calls, 2 * c.calls);
    EXPECT_EQ(services->qb->lastConnect, c.connected);
    if (c.mapped >= 0) EXPECT_EQ(count(manage->GetMappedAccounts(c.map, c.connect)), c.mapped);
  }
  // Unmapped lists: the same matching first; a failed one hands out no list.
  services->qb->matches = false;
  EXPECT_TRUE(manage->GetUnmappedAccounts(com::Missing(), com::Missing()).IsNothing());
  EXPECT_TRUE(manage->GetUnmappedClasses(com::Missing(), com::Missing()).IsNothing());
}

TEST_F(AdministrationTest, ResettingTheClassesLeavesTheFundsAloneUnlessAsked) {
  Sql("UPDATE donor_funds SET FKClass = 3");
  EXPECT_TRUE(manage->ResetClassesQBMapping(com::Missing()));
  EXPECT_EQ(Scalar("SELECT FKClass FROM donor_funds").ToInt32(), 3);
  EXPECT_TRUE(manage->ResetClassesQBMapping(com::Variant(false)));
  EXPECT_EQ(Scalar("SELECT FKClass FROM donor_funds").ToInt32(), 3);
}

TEST_F(AdministrationTest, AccountsOfOneOrderComeByName) {
  Sql("UPDATE donor_list_accounts SET [order] = 7");
  auto list = manage->GetAccounts(com::Missing(), com::Missing());
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= com::Get(list, "Count").ToInt32(); ++i)
    names.push_back(com::Get(com::Call(list, "Item", i), "Name").ToString());
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);
  EXPECT_EQ(names.size(), 4u);
}

TEST_F(AdministrationTest, DonationTypeCodes) {
  struct Case { std::int32_t code; const char* text; std::int32_t order; };
  for (const Case& c : {Case{1, "Money", 1}, Case{2, "In-Kind", 4}, Case{3, "Security", 3}, Case{4, "Pledge", 2}}) {
    EXPECT_EQ(manage->GetDonationTypeTextFromType(com::Variant(c.code)).ToString(), c.text);
    EXPECT_EQ(manage->GetDonationTypeOrder(com::Variant(c.code)).ToInt32(), c.order);
  }
  EXPECT_TRUE(manage->GetDonationTypeTextFromType(com::Variant(5)).IsEmpty());
  EXPECT_TRUE(manage->GetDonationTypeOrder(com::Variant(5)).IsEmpty());
}

// The stored order of a pair follows its donation type, never the record's own Order: a code
// without an order is stored with 0.
TEST_F(AdministrationTest, APairIsStoredWithItsTypesOrder) {
  struct Case { std::int32_t type, given, stored; };
  for (const Case& c : {Case{3, 7, 3}, Case{5, 7, 0}}) {
    SCOPED_TRACE(c.type);
    auto pair = manage->GetNewDonationTypeAccount(com::Variant(c.type));
    pair->SetFundId(1);
    pair->SetCreditAccount(com::Variant(manage->GetAccount(com::Variant(4))));
    pair->SetDebitAccount(com::Variant(manage->GetAccount(com::Variant(1))));
    pair->SetOrder(c.given);
    Sql("DELETE FROM donor_funds_accounts WHERE FKFund = 1 AND DonationType = " + std::to_string(c.type));
    ASSERT_TRUE(manage->InsertDonationTypeAccount(com::Variant(pair)));
    EXPECT_EQ(Scalar("SELECT [Order] FROM donor_funds_accounts WHERE FKFund = 1 AND DonationType = " +
                     std::to_string(c.type)).ToInt32(), c.stored);
  }
}

// The fund list holds hidden funds too, in their order; a fund id without a row reads as a
// blank fund, not as nothing.
TEST_F(AdministrationTest, TheFundListHoldsHiddenFundsAndAnUnknownIdReadsBlank) {
  Sql("INSERT INTO donor_funds ([value], [order], visible) VALUES ('Hidden', 0, 0)");
  com::Variant list = manage->GetFunds();
  ASSERT_EQ(com::Get(list, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Get(list, "Item", 1), "Name").ToString(), "Hidden");
  EXPECT_FALSE(com::Get(com::Get(list, "Item", 1), "Visible").ToBool());
  EXPECT_EQ(com::Get(com::Get(list, "Item", 2), "Name").ToString(), "General Fund");
  auto blank = AsFund(manage->GetFund(com::Variant(999)));
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->id(), 0);
  EXPECT_EQ(blank->Name(), "");
  EXPECT_FALSE(blank->IsNew());
}

}  // namespace
}  // namespace donations
