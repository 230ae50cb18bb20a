// The ledger's records and collections in memory: keys, removal rules, the sorted list of
// accounts and classes, the dirty rule and the lookups by fund and by donation type.
#include <gtest/gtest.h>

#include "com/enum.h"
#include "com/late.h"
#include "com/safearray.h"
#include "ledger/Account.h"
#include "ledger/Fund.h"
#include "ledger/Transaction.h"
#include "testing/member_names.h"

namespace donations {
namespace {

// The result is a Transaction wrapped in a Variant, ready for Add. `stored` is the opposite of the
// IsNew flag, which decides whether a removed line is handed to DeletedItems.
com::Variant Line(bool stored, std::int32_t fund = 0) {
  auto t = com::MakeObject<Transaction>();
  t->SetIsNew(!stored);
  t->SetFundId(fund);
  return com::Variant(t);
}

TEST(LedgerRecords, KeysOfTheTransactionsCollection) {
  struct Case {
    com::Variant key;
    const char* stored;
  };
  // Fractional keys are rounded to a whole number, a half going to the even neighbour: 7.5 is
  // found under "8" and 6.5 under "6". A negative key given by the caller is kept as it is.
  const Case cases[] = {{com::Variant(5), "5"}, {com::Variant("7"), "7"}, {com::Variant(7.5), "8"},
                        {com::Variant(6.5), "6"}, {com::Variant(-3), "-3"}};
  for (const Case& c : cases) {
    auto list = com::MakeObject<Transactions>();
    // Add can write the key it picked back into its argument, so it gets a copy and not the
    // constant table entry.
    com::Variant key = c.key;
    com::Variant t = Line(true);
    list->Add(t, key);
    EXPECT_EQ(list->ItemByKey(c.stored).RawDispatch(), t.RawDispatch()) << c.stored;
  }
  auto list = com::MakeObject<Transactions>();
  // With -1 already taken by explicitKey, the two zero keys become -2 and -3, and the caller reads
  // the picked key from its own variant afterwards.
  com::Variant explicitKey(-1), zero1(0), zero2(0), empty, zeroText("0"), no(false);
  list->Add(Line(false), explicitKey);
  list->Add(Line(false), zero1);
  list->Add(Line(false), zero2);
  EXPECT_EQ(zero1.ToInt32(), -2);
  EXPECT_EQ(zero2.ToInt32(), -3);
  // Whatever equals 0 lets the collection pick the key.
  for (com::Variant* key : {&empty, &zeroText, &no}) list->Add(Line(false), *key);
  // The picked keys go on downwards in the order of the adds: Empty gets -4, the text "0" gets -5
  // and False gets -6.
  EXPECT_EQ(empty.ToInt32(), -4);
  EXPECT_EQ(zeroText.ToInt32(), -5);
  EXPECT_EQ(no.ToInt32(), -6);
  // Two separate variants hold the same key 5, so the second Add meets a duplicate and throws.
  com::Variant again(5), five(5);
  list->Add(Line(true), five);
  EXPECT_THROW(list->Add(Line(true), again), com::ComError);
  // One explicit key, two zeros, three values equal to zero and one 5 make 7; the refused
  // duplicate left nothing behind.
  EXPECT_EQ(list->Count(), 7);
}

// A stored record goes to DeletedItems when removed, whatever the collection. A new one follows it
// only in DonationTypeAccounts and Accounts; the other three drop it.
TEST(LedgerRecords, WhichRemovedItemsAreKeptForDeletion) {
  struct Case {
    const char* collection;
    com::ComPtr<KeyedRecords> list;
    bool newGoesToDeleted;
  };
  // The five collections are held through their common base KeyedRecords, so one loop can run the
  // same steps on them.
  auto make = [](auto obj) { return com::ComPtr<KeyedRecords>(obj.get()); };
  const Case cases[] = {{"Transactions", make(com::MakeObject<Transactions>()), false},
                        {"Funds", make(com::MakeObject<Funds>()), false},
                        {"DonationTypeAccounts", make(com::MakeObject<DonationTypeAccounts>()), true},
                        {"Accounts", make(com::MakeObject<Accounts>()), true},
                        {"Classes", make(com::MakeObject<Classes>()), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collection);
    // Builds the kind of record that belongs in the collection under test, marked as stored or
    // new. Exactly one of the name checks matches, so the variant never stays empty for the cases
    // above.
    auto record = [&](bool stored) -> com::Variant {
      std::string name = c.collection;
      com::Variant v;
      if (name == "Transactions") v = Line(stored);
      if (name == "Funds") { auto f = com::MakeObject<Fund>(); f->SetIsNewInternal(!stored); v = com::Variant(f); }
      if (name == "DonationTypeAccounts") { auto p = com::MakeObject<DonationTypeAccount>(); p->SetIsNewInternal(!stored); v = com::Variant(p); }
      if (name == "Accounts") { auto a = com::MakeObject<Account>(); a->SetIsNew(!stored); v = com::Variant(a); }
      // The stored class gets id 1 and the new one id 2, so the two differ by id as well as by
      // key.
      if (name == "Classes") { auto k = com::MakeObject<Class>(); k->SetIsNew(!stored); k->SetId(stored ? 1 : 2); v = com::Variant(k); }
      return v;
    };
    com::Variant k1(1), k2(2);
    // The order matters below: the stored record stands at position 1 and the new one at position
    // 2.
    c.list->Add(record(true), k1);
    c.list->Add(record(false), k2);
    // Positions count from 1, so 0 is outside the list and is ignored without an error.
    c.list->Remove(0);
    c.list->Remove(3);  // outside 1…Count: nothing
    EXPECT_EQ(c.list->Count(), 2);
    // This takes out the new record, so DeletedItems holds 1 or 0 afterwards, depending on the
    // collection's rule.
    c.list->Remove(2);
    EXPECT_EQ(c.list->DeletedItems()->Count(), c.newGoesToDeleted ? 1u : 0u);
    // RemoveAll adds the remaining stored record to what DeletedItems already holds: 1 + 1 = 2
    // where new records are kept, 0 + 1 = 1 where they are not.
    c.list->RemoveAll();
    EXPECT_EQ(c.list->Count(), 0);
    EXPECT_EQ(c.list->DeletedItems()->Count(), c.newGoesToDeleted ? 2u : 1u);
    // An unknown key is an error, unlike a position outside the list, which does nothing.
    EXPECT_THROW(c.list->RemoveByKey("9"), com::ComError);
  }
}

TEST(LedgerRecords, AccountsSortByUpperCasedText) {
  auto list = com::MakeObject<Accounts>();
  // Before the first Add the sorted array has no slots at all, not even the unused slot 0 that it
  // has later.
  com::Variant before = list->SortedItems();
  EXPECT_EQ(before.RawArray()->size(), 0u);
  const char* names[] = {"beta", "Alpha", "gamma"};
  const std::int32_t orders[] = {10, 9, 100};
  for (int i = 0; i < 3; ++i) {
    auto a = com::MakeObject<Account>();
    a->SetName(names[i]);
    a->SetOrder(orders[i]);
    a->SetId(i + 1);
    com::Variant key(i + 1);
    list->Add(com::Variant(a), key);
  }
  // Sorts by the property, then joins its values in sorted order. Slot 0 of the array is an empty
  // placeholder, so reading starts at 1 and the last valid index equals the number of accounts.
  auto sorted = [&](const char* property) {
    list->Sort(com::Variant(property));
    std::string out;
    com::Variant items = list->SortedItems();
    const com::SafeArray* array = items.RawArray();
    EXPECT_TRUE(array->items()[0].IsEmpty());
    for (std::size_t i = 1; i < array->size(); ++i) out += com::Get(array->items()[i], property).ToString() + " ";
    return out;
  };
  EXPECT_EQ(sorted("Name"), "Alpha beta gamma ");
  // Numbers are compared as text too, so "10" comes before "100" and both come before "9".
  EXPECT_EQ(sorted("Order"), "10 100 9 ");
  EXPECT_EQ(com::Get(list->Item(1), "Name").ToString(), "beta");  // the items keep their order
  // Key "2" belongs to Alpha, the second account added; its removal must reach the sorted list as
  // well as the items.
  list->RemoveByKey("2");
  EXPECT_EQ(sorted("Name"), "beta gamma ");
  list->RemoveAll();
  com::Variant after = list->SortedItems();
  // Emptied after use, the array keeps its slot 0, so its size is 1 here and not 0 as before the
  // first Add.
  EXPECT_EQ(after.RawArray()->size(), 1u);
}

// Accented letters are upper-cased too: "édith" and "Édouard" meet at their second letter.
TEST(LedgerRecords, AccountsSortAccentedNamesByTheirUpperCase) {
  auto list = com::MakeObject<Accounts>();
  // The names go in as the exact reverse of the expected order, so a list left unsorted cannot
  // pass.
  const char* names[] = {"\u00c9douard", "\u00e9dith", "Zed"};
  for (int i = 0; i < 3; ++i) {
    auto a = com::MakeObject<Account>();
    a->SetName(names[i]);
    a->SetId(i + 1);
    com::Variant key(i + 1);
    list->Add(com::Variant(a), key);
  }
  list->Sort(com::Variant("Name"));
  com::Variant items = list->SortedItems();
  std::string out;
  for (std::size_t i = 1; i < items.RawArray()->size(); ++i)
    out += com::Get(items.RawArray()->items()[i], "Name").ToString() + " ";
  EXPECT_EQ(out, "Zed \u00e9dith \u00c9douard ");
}

// Accounts and classes keep a key as its text; lookups ignore letter case.
TEST(LedgerRecords, AccountKeysAreTheirTextAndFoundInAnyCase) {
  auto list = com::MakeObject<Accounts>();
  com::Variant text("80000001-Cash"), number(12), zero(0);
  const com::Variant a(com::MakeObject<Account>()), b(com::MakeObject<Account>()), c(com::MakeObject<Account>());
  list->Add(a, text);
  list->Add(b, number);
  list->Add(c, zero);
  EXPECT_EQ(list->ItemByKey("80000001-CASH").RawDispatch(), a.RawDispatch());
  EXPECT_EQ(list->ItemByKey("12").RawDispatch(), b.RawDispatch());
  // The picked key is -1 although two accounts are already in the list: it does not depend on how
  // many records are held.
  EXPECT_EQ(zero.ToInt32(), -1);
  EXPECT_EQ(list->ItemByKey("-1").RawDispatch(), c.RawDispatch());
  com::Variant again("80000001-cash");
  // A key that differs from an existing one only in letter case counts as a duplicate.
  EXPECT_THROW(list->Add(com::Variant(com::MakeObject<Account>()), again), com::ComError);
  EXPECT_EQ(list->Count(), 3);
  // Slot 0 plus three accounts. Add fills the sorted list itself, with no call to Sort, and the
  // refused account entered neither list.
  EXPECT_EQ(list->SortedItems().RawArray()->size(), 4u);
}

// A removal leaves the sorted list by the record's identity: a package account by its list id,
// any other record (an object type in other letters included) by its id.
TEST(LedgerRecords, RemovalLeavesTheSortedListByIdentity) {
  // These three fields decide which entry of the sorted list a removal matches.
  struct Row {
    const char* objectType;
    std::int32_t id;
    const char* listId;
  };
  struct Case {
    Row removed, other;
    // False means that removing the first record takes the other out of the sorted list too,
    // because both have the same identity.
    bool otherStays;
  } cases[] = {
      {{"QBAccount", 0, "80000001"}, {"QBAccount", 0, "80000002"}, true},  // package accounts share id 0
      {{"", 7, "80000001"}, {"", 8, "80000001"}, true},                    // stored ones share a list id
      {{"qbaccount", 3, "80000001"}, {"QBAccount", 0, "80000001"}, true},  // known by its id 3
      {{"", 7, ""}, {"qbaccount", 7, "80000009"}, false},                  // both known by id 7
  };
  for (const Case& c : cases) {
    auto list = com::MakeObject<Accounts>();
    for (const Row& r : {c.removed, c.other}) {
      auto a = com::MakeObject<Account>();
      a->SetObjectType(r.objectType);
      a->SetId(r.id);
      a->SetAccountingId(r.listId);
      // Each Add gets its own key variant: the collection may write a picked key into it, and a
      // reused variant could then bring the first record's key to the second.
      com::Variant none = com::Variant::Missing();
      list->Add(com::Variant(a), none);
    }
    list->Remove(1);
    // Slot 0 always counts here, so 2 means the other record is still listed and 1 means both
    // entries are gone.
    const std::size_t slots = list->SortedItems().RawArray()->size();
    EXPECT_EQ(slots, c.otherStays ? 2u : 1u) << c.removed.objectType << " " << c.removed.id;
    // Even when both entries leave the sorted list, only the record actually removed is handed
    // over for deletion.
    EXPECT_EQ(list->DeletedItems()->Count(), 1u);
  }
}

// Assigning a property marks the record dirty even if the value does not change, while a refused
// assignment leaves the flag alone.
TEST(LedgerRecords, TheDirtyRuleAndObjectTypes) {
  auto t = com::MakeObject<Transaction>();
  EXPECT_EQ(t->ObjectType(), "Transaction");
  EXPECT_FALSE(t->IsNew());
  EXPECT_FALSE(t->IsDirty());
  com::Put(com::Variant(t), "Amount", 0);  // its own value
  EXPECT_TRUE(t->IsDirty());
  // The flag is cleared first, so the check after the failed assignment can tell whether that
  // assignment set it.
  t->SetIsDirty(false);
  EXPECT_THROW(com::Put(com::Variant(t), "Amount", "many"), com::ComError);
  EXPECT_FALSE(t->IsDirty());
  EXPECT_THROW(com::PutRef(com::Variant(t), "CreditAccount", com::Variant(com::MakeObject<Fund>())), com::ComError);
  auto a = com::MakeObject<Account>();
  EXPECT_EQ(a->ObjectType(), "Account");
  EXPECT_EQ(com::MakeObject<Class>()->ObjectType(), "Class");
  // An account's ObjectType can be written, and doing so does not mark the account dirty, unlike
  // Selected below.
  com::Put(com::Variant(a), "ObjectType", "QBAccount");
  EXPECT_FALSE(a->IsDirty());
  com::Put(com::Variant(a), "Selected", true);
  EXPECT_TRUE(a->IsDirty());
}

// A ledger line and its collection answer their members in slot order; Item is the
// collection's default member, and RemoveAll hands the stored lines to DeletedItems in the
// order they stood, the new line left out.
TEST(LedgerRecords, TransactionMembersInSlotOrderAndRemoveAllKeepsTheOrder) {
  using Names = std::vector<std::string>;
  // The lists are compared in order and by exact spelling, so a member that is added, renamed or
  // moved fails here.
  EXPECT_EQ(testing_support::MemberNames(*com::MakeObject<Transaction>()),
            (Names{"ObjectType", "IsDirty", "IsNew", "id", "PaymentId", "FundId", "ClassId", "CreditAccount",
                   "DebitAccount", "Posted", "PostedDate", "TransactionDate", "DonationPledgeDate", "Action", "Amount",
                   "Active", "IsPledgePayment", "PaymentTypeId", "checkNumber", "UserId"}));
  auto lines = com::MakeObject<Transactions>();
  EXPECT_EQ(testing_support::MemberNames(*lines),
            (Names{"Add", "Remove", "RemoveByKey", "Item", "ItemByKey", "ItemByFund", "Count", "NewEnum", "RemoveAll",
                   "DeletedItems"}));
  // The new line stands between two stored ones, so the check on DeletedItems shows both that it
  // is skipped and that the others keep their order.
  const com::Variant first = Line(true, 1), fresh = Line(false, 2), second = Line(true, 3);
  for (const com::Variant& line : {first, fresh, second}) {
    com::Variant none = com::Variant::Missing();
    lines->Add(line, none);
  }
  // Calling the default member with 2 returns the second line, so Item counts from 1.
  EXPECT_EQ(com::CallId(com::Variant(lines), com::DISPID_VALUE, 2).RawDispatch(), fresh.RawDispatch());
  lines->RemoveAll();
  EXPECT_EQ(lines->Count(), 0);
  const auto deleted = lines->DeletedItems();
  ASSERT_EQ(deleted->Count(), 2u);
  EXPECT_EQ(deleted->Item(std::size_t{1}).RawDispatch(), first.RawDispatch());
  EXPECT_EQ(deleted->Item(std::size_t{2}).RawDispatch(), second.RawDispatch());
}

// The account sides of a line and of a fund's pair take an Account, shared and not copied, and
// an empty reference clears them; any other value, Empty too, fails and leaves them as they were.
TEST(LedgerRecords, AccountSidesTakeAnAccountOrAnEmptyReference) {
  const auto account = com::MakeObject<Account>();
  // `takes` tells whether the assignment succeeds; `cleared` matters only when it does, and tells
  // an emptied side from one that holds the account.
  const struct {
    const char* name;
    com::Variant value;
    bool takes;
    bool cleared;
  } cases[] = {
      {"an account", com::Variant(account), true, false},
      {"an empty reference", com::Variant::Nothing(), true, true},
      {"Empty", com::Variant(), false, false},
      {"a number", com::Variant(4), false, false},
      {"another record", com::Variant(com::MakeObject<Fund>()), false, false},
  };
  const com::Variant records[] = {com::Variant(com::MakeObject<Transaction>()),
                                  com::Variant(com::MakeObject<DonationTypeAccount>())};
  for (const com::Variant& record : records) {
    for (const char* side : {"CreditAccount", "DebitAccount"}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(side) + ", " + c.name);
        // A fresh account is put on the side before each case, so a refused value can be shown to
        // leave that very object in place, and no case depends on the one before it.
        const auto before = com::MakeObject<Account>();
        com::PutRef(record, side, com::Variant(before));
        if (!c.takes) {
          EXPECT_THROW(com::PutRef(record, side, c.value), com::ComError);
          EXPECT_EQ(com::Get(record, side).RawDispatch(), static_cast<com::IDispatch*>(before.get()));
          continue;
        }
        com::PutRef(record, side, c.value);
        if (c.cleared)
          EXPECT_TRUE(com::Get(record, side).IsNothing());
        else
          EXPECT_EQ(com::Get(record, side).RawDispatch(), static_cast<com::IDispatch*>(account.get()));
      }
    }
  }
}

// Accounts, classes and their collections answer their members in slot order; Item is the
// collections' default member.
TEST(LedgerRecords, AccountAndClassMembersInSlotOrder) {
  using Names = std::vector<std::string>;
  auto names = [](const com::Object& o) { return testing_support::MemberNames(o); };
  EXPECT_EQ(names(*com::MakeObject<Account>()), (Names{"ObjectType", "IsDirty", "IsNew", "id", "Name", "AccountType",
                                                       "AccountingId", "Number", "Order", "Default", "Visible", "Selected"}));
  EXPECT_EQ(names(*com::MakeObject<Class>()), (Names{"ObjectType", "IsDirty", "IsNew", "id", "Name", "AccountingId",
                                                     "Order", "Default", "Visible", "Selected"}));
  // Accounts and Classes share one member list; SortedItems and Sort come last, after the members
  // that Funds has too.
  const Names collection{"Add", "Remove", "RemoveByKey", "Item", "ItemByKey", "Count", "NewEnum", "RemoveAll",
                         "DeletedItems", "SortedItems", "Sort"};
  auto classes = com::MakeObject<Classes>();
  EXPECT_EQ(names(*com::MakeObject<Accounts>()), collection);
  EXPECT_EQ(names(*classes), collection);
  auto k = com::MakeObject<Class>();
  com::Variant none = com::Variant::Missing();
  classes->Add(com::Variant(k), none);
  EXPECT_EQ(com::CallId(com::Variant(classes), com::DISPID_VALUE, 1).RawDispatch(), static_cast<com::IDispatch*>(k.get()));
}

// The fund records and their collections answer their members in slot order; the records'
// ObjectType is read-only.
TEST(LedgerRecords, FundMembersInSlotOrderAndReadOnlyObjectTypes) {
  using Names = std::vector<std::string>;
  auto names = [](const com::Object& o) { return testing_support::MemberNames(o); };
  auto fund = com::MakeObject<Fund>();
  auto pair = com::MakeObject<DonationTypeAccount>();
  EXPECT_EQ(names(*fund), (Names{"ObjectType", "IsDirty", "IsNew", "id", "Name", "FKClass", "Order", "Default",
                                 "Visible", "DonationTypeAccountsLoaded", "DonationTypeAccounts"}));
  EXPECT_EQ(names(*pair), (Names{"ObjectType", "IsDirty", "IsNew", "id", "FundId", "Name", "DonationType", "Order",
                                 "CreditAccount", "DebitAccount"}));
  // This list has neither a sorted view nor a lookup of its own, unlike DonationTypeAccounts,
  // which puts ItemByType after ItemByKey.
  const Names funds{"Add", "Remove", "RemoveByKey", "Item", "ItemByKey", "Count", "NewEnum", "RemoveAll", "DeletedItems"};
  EXPECT_EQ(names(*com::MakeObject<Funds>()), funds);
  EXPECT_EQ(names(*com::MakeObject<DonationTypeAccounts>()),
            (Names{"Add", "Remove", "RemoveByKey", "Item", "ItemByKey", "ItemByType", "Count", "NewEnum", "RemoveAll",
                   "DeletedItems"}));
  for (const com::Variant& record : {com::Variant(fund), com::Variant(pair)})
    EXPECT_THROW(com::Put(record, "ObjectType", "Other"), com::ComError);
  EXPECT_EQ(com::Get(com::Variant(fund), "ObjectType").ToString(), "Fund");
  EXPECT_EQ(com::Get(com::Variant(pair), "ObjectType").ToString(), "DonationTypeAccount");
  // The refused write to ObjectType did not mark the fund dirty.
  EXPECT_FALSE(fund->IsDirty());
}

TEST(LedgerRecords, LookupsByFundAndByDonationType) {
  auto lines = com::MakeObject<Transactions>();
  com::Variant none1 = com::Variant::Missing(), none2 = com::Variant::Missing();
  // Both lines belong to fund 3, so the lookup has to choose; it returns the one added first.
  com::Variant first = Line(true, 3), second = Line(true, 3);
  lines->Add(first, none1);
  lines->Add(second, none2);
  EXPECT_EQ(lines->ItemByFund(3).RawDispatch(), first.RawDispatch());
  // A fund without a line gives Nothing, while ItemByType below gives Empty for a type it lacks.
  // Callers must test for the right one.
  EXPECT_TRUE(lines->ItemByFund(4).IsNothing());

  auto pairs = com::MakeObject<DonationTypeAccounts>();
  // Type 3 occurs at positions 2 and 3, and the lookup returns position 2, the first match.
  for (std::int32_t type : {1, 3, 3}) {
    auto p = com::MakeObject<DonationTypeAccount>();
    p->SetDonationType(type);
    com::Variant none = com::Variant::Missing();
    pairs->Add(com::Variant(p), none);
  }
  EXPECT_EQ(pairs->ItemByType(3).RawDispatch(), pairs->Item(2).RawDispatch());
  EXPECT_TRUE(pairs->ItemByType(2).IsEmpty());
  // Funds has no default member; DonationTypeAccounts has Item as its default.
  EXPECT_THROW(com::CallId(com::Variant(com::MakeObject<Funds>()), com::DISPID_VALUE, 1), com::ComError);
  EXPECT_EQ(com::CallId(com::Variant(pairs), com::DISPID_VALUE, 1).RawDispatch(), pairs->Item(1).RawDispatch());
}

// Every ledger collection names its enumeration NewEnum, the member that for-each walks.
TEST(LedgerRecords, TheCollectionsEnumerateThroughNewEnum) {
  const com::Variant lists[] = {com::Variant(com::MakeObject<Transactions>()), com::Variant(com::MakeObject<Funds>()),
                                com::Variant(com::MakeObject<DonationTypeAccounts>()),
                                com::Variant(com::MakeObject<Accounts>()), com::Variant(com::MakeObject<Classes>())};
  for (const com::Variant& list : lists) {
    // For-each finds the enumerator by this reserved dispatch id and not by the name, so both must
    // lead to the same member.
    EXPECT_EQ(com::DispIdOf(list.RawDispatch(), "NewEnum"), com::DISPID_NEWENUM);
    com::Variant none = com::Variant::Missing();
    // The same ledger line goes into all five collections, so Add does not insist on the record
    // type that the collection is meant for.
    com::Call(list, "Add", Line(true), none);
    std::int32_t walked = 0;
    com::ForEach(list, [&](const com::Variant&) { ++walked; });
    EXPECT_EQ(walked, 1);
  }
}

}  // namespace
}  // namespace donations
