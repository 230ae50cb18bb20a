// The contact collections: temporary keys (never handed out twice, and the record's id),
// lookups and their differences per class, removal into the deleted items, the sorted array
// and its text-order sort. No database is needed.
#include <gtest/gtest.h>

#include <optional>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "contact/ContactLists.h"
#include "contact/ContactRecords.h"
#include "testing/member_names.h"

namespace donors::contact {
namespace {

using com::Variant;

Variant Phone(std::int32_t id, const std::string& name, std::int32_t order = 0) {
  auto p = com::MakeObject<PhoneNumber>();
  p->id = id, p->displayName = name, p->order = order;
  return Variant(p);
}

std::vector<std::string> SortedNames(const ContactList& list) {
  Variant array = list.SortedItems();
  const com::SafeArray* a = array.RawArray();
  std::vector<std::string> out;
  EXPECT_TRUE(a->Get({0}).IsEmpty());
  for (std::int32_t i = 1; i <= a->UBound(); ++i) out.push_back(com::Get(a->Get({i}), "DisplayName").ToString());
  return out;
}

TEST(ContactListTest, NewRecordsGetTheFirstFreeNegativeKeyAndKeepTheirOwnIds) {
  auto list = NewPhoneNumbers();
  std::vector<std::int32_t> keys;
  for (const char* name : {"a", "b", "c"}) {
    Variant key(0);
    list->Add(Phone(0, name), key);
    keys.push_back(key.ToInt32());
  }
  EXPECT_EQ(keys, (std::vector<std::int32_t>{-1, -2, -3}));
  // The key goes back through the argument only: the record is left as it was given.
  EXPECT_EQ(com::Get(list->Item(Variant("FK=-2")), "DisplayName").ToString(), "b");
  EXPECT_EQ(com::Get(list->Item(Variant("FK=-2")), "id").ToInt32(), 0);
  // Removing one new record takes only it out of the sorted array, and the next new record
  // takes the first key that is free again.
  list->RemoveByKey(Variant(-1), com::Missing());
  EXPECT_EQ(SortedNames(*list), (std::vector<std::string>{"b", "c"}));
  Variant key(0);
  list->Add(Phone(0, "d"), key);
  EXPECT_EQ(key.ToInt32(), -1);
  EXPECT_EQ(SortedNames(*list), (std::vector<std::string>{"b", "c", "d"}));
}

TEST(ContactListTest, KeysPositionsAndMissingKeysPerClass) {
  auto addresses = NewAddresses(), phones = NewPhoneNumbers(), emails = NewEmailAddresses();
  for (auto* list : {addresses.get(), phones.get(), emails.get()}) {
    Variant key(42);
    list->Add(Phone(42, "x"), key);
    Variant again(42);
    EXPECT_THROW(list->Add(Phone(42, "y"), again), com::ComError);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(SortedNames(*list), std::vector<std::string>{"x"});
    EXPECT_EQ(com::Get(list->Item(Variant(1)), "DisplayName").ToString(), "x");
    EXPECT_EQ(com::Get(list->ItemByKey(Variant(42)), "DisplayName").ToString(), "x");
  }
  EXPECT_TRUE(addresses->ItemByKey(Variant(7)).IsEmpty());
  EXPECT_TRUE(phones->ItemByKey(Variant(7)).IsEmpty());
  EXPECT_THROW(emails->ItemByKey(Variant(7)), com::ComError);
}

TEST(ContactListTest, RemovalFillsTheDeletedItemsAsEachClassSays) {
  auto addresses = NewAddresses(), phones = NewPhoneNumbers();
  for (auto* list : {addresses.get(), phones.get()}) {
    for (std::int32_t id : {1, 2, 3}) {
      Variant key(id);
      list->Add(Phone(id, std::to_string(id)), key);
    }
    list->Remove(Variant(1), Variant(false));
  }
  EXPECT_EQ(addresses->Deleted().Count(), 0u);  // only Addresses take AddToDeleted
  EXPECT_EQ(phones->Deleted().Count(), 1u);
  phones->RemoveAll();
  EXPECT_EQ(phones->Count(), 0);
  EXPECT_EQ(phones->Deleted().Count(), 3u);
  EXPECT_TRUE(SortedNames(*phones).empty());
  EXPECT_THROW(addresses->Remove(Variant(9), com::Missing()), com::ComError);
  EXPECT_EQ(addresses->Count(), 2);

  // Called by name, only Addresses' Remove takes a second argument.
  auto emails = NewEmailAddresses();
  for (std::int32_t id : {1, 2}) {
    Variant key(id);
    emails->Add(Phone(id, std::to_string(id)), key);
  }
  com::Call(Variant(addresses), "Remove", 1, false);
  EXPECT_EQ(addresses->Count(), 1);
  EXPECT_EQ(addresses->Deleted().Count(), 0u);
  for (const Variant& list : {Variant(emails), Variant(phones)}) {
    try {
      com::Call(list, "Remove", 1, false);
      ADD_FAILURE() << "AddToDeleted taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), com::DISP_E_BADPARAMCOUNT) << e.description();
    }
  }
  com::Call(Variant(emails), "Remove", 1);
  EXPECT_EQ(emails->Count(), 1);
  EXPECT_EQ(emails->Deleted().Count(), 1u);
}

// Addresses' AddToDeleted, by name: left out it is True; an explicit Empty or Null is False.
// RemoveByKey of every class reads it the same way.
TEST(ContactListTest, AnOmittedAddToDeletedIsTrueAndAnExplicitEmptyIsFalse) {
  const struct {
    const char* what;
    std::optional<Variant> flag;  // nullopt: left out of the call
    bool kept;
  } cases[] = {
      {"omitted", std::nullopt, true}, {"Empty", Variant(), false}, {"Null", Variant::Null(), false},
      {"True", Variant(true), true},   {"False", Variant(false), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto list : {NewAddresses(), NewPhoneNumbers()}) {
      for (std::int32_t id : {1, 2, 3}) {
        Variant key(id);
        list->Add(Phone(id, std::to_string(id)), key);
      }
      const Variant byName(list);
      if (c.flag) com::Call(byName, "RemoveByKey", 1, *c.flag);
      else com::Call(byName, "RemoveByKey", 1);
      EXPECT_EQ(list->Count(), 2);
      EXPECT_EQ(list->Deleted().Count(), c.kept ? 1u : 0u);
    }
    auto addresses = NewAddresses();
    Variant key(1);
    addresses->Add(Phone(1, "1"), key);
    if (c.flag) com::Call(Variant(addresses), "Remove", 1, *c.flag);
    else com::Call(Variant(addresses), "Remove", 1);
    EXPECT_EQ(addresses->Deleted().Count(), c.kept ? 1u : 0u);
  }
}

TEST(ContactListTest, SortOrdersByUpperCasedTextOfAnyProperty) {
  struct Case {
    const char* name;
    const char* column;
    std::vector<std::pair<const char*, std::int32_t>> items;
    std::vector<std::string> want;
  } cases[] = {
      {"letters without regard to case", "DisplayName", {{"b", 0}, {"A", 0}, {"c", 0}}, {"A", "b", "c"}},
      {"numbers as text", "Order", {{"two", 2}, {"ten", 10}, {"nine", 9}}, {"ten", "two", "nine"}},
      {"one item", "DisplayName", {{"z", 0}}, {"z"}},
      // Accented letters are upper-cased too, then ordered by their codes, after Z.
      {"accents upper-cased", "DisplayName", {{"\u00c1bc", 0}, {"Zed", 0}, {"\u00e1", 0}}, {"Zed", "\u00e1", "\u00c1bc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = NewAddresses();
    std::int32_t id = 0;
    for (const auto& [name, order] : c.items) {
      Variant key(++id);
      list->Add(Phone(id, name, order), key);
    }
    list->Sort(Variant(c.column));
    EXPECT_EQ(SortedNames(*list), c.want);
    // The order of addition is not touched.
    EXPECT_EQ(com::Get(list->Item(Variant(1)), "DisplayName").ToString(), c.items[0].first);
  }
  auto empty = NewAddresses();
  EXPECT_NO_THROW(empty->Sort(Variant("Nothing")));
  EXPECT_EQ(empty->SortedItems().RawArray()->dims(), 0u);  // never added to: no bounds
}

// Each class answers its members in their order, the enumerator by the name NewEnum (and by
// the enumerator's DISPID, which For Each uses), and no second enumerator beside it.
TEST(ContactListTest, TheCollectionsAnswerTheirMembersInOrder) {
  for (auto list : {NewAddresses(), NewEmailAddresses(), NewPhoneNumbers()}) {
    SCOPED_TRACE(std::string(list->ErrorSource()));
    EXPECT_EQ(testing_support::MemberNames(*list), (std::vector<std::string>{"Add", "Item", "ItemByKey", "SortedItems", "Count", "Remove",
                                               "RemoveByKey", "RemoveAll", "NewEnum", "DeletedItems", "Sort"}));
    Variant key(1);
    list->Add(Phone(1, "a"), key);
    const Variant byName = com::Get(Variant(list), "NewEnum");
    EXPECT_TRUE(byName.IsObject() && !byName.IsNothing());
    int seen = 0;
    Variant item;
    std::uint32_t fetched = 0;
    auto forEach = com::EnumeratorOf(Variant(list));
    while (forEach->Next(1, &item, &fetched) == com::S_OK && fetched == 1) ++seen;
    EXPECT_EQ(seen, 1);
  }
}

}  // namespace
}  // namespace donors::contact
