// The donors collection: keys of the core's keyed collection, provisional keys written back,
// removal into the deleted items, and the text form of the list.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "donors/Donors.h"
#include "donors/Register.h"
#include "fixture.h"
#include "procedures/ListItems.h"

namespace donors::testing {
namespace {

using com::Variant;

class DonorsCollectionTest : public HostFixture {
 protected:
  Variant Named(const char* display) {
    auto d = Donor::Create();
    com::Put(d, "Display", display);
    return Variant(static_cast<com::IDispatch*>(d.get()));
  }
  com::ComPtr<Donors> list = com::MakeObject<Donors>();
};

TEST_F(DonorsCollectionTest, KeysAreFoundByIdAndByInnerKey) {
  Variant ann = Named("Ann"), key(12);
  com::Call(list, "Add", ann, com::Ref(key));
  EXPECT_EQ(com::Get(list, "ItemByKey", 12).RawDispatch(), ann.RawDispatch());
  EXPECT_EQ(com::Get(list, "Item", "FK=12").RawDispatch(), ann.RawDispatch());
  EXPECT_EQ(com::Get(list, "Item", 1).RawDispatch(), ann.RawDispatch());
  EXPECT_TRUE(com::Get(list, "ItemByKey", 13).IsEmpty());
  Variant again(12);
  EXPECT_THROW(com::Call(list, "Add", Named("Bob"), com::Ref(again)), com::ComError);
  EXPECT_EQ(list->Count(), 1);
}

TEST_F(DonorsCollectionTest, KeyZeroTakesTheNextFreeProvisionalKey) {
  Variant first(0), second(0);
  com::Call(list, "Add", Named("Ann"), com::Ref(first));
  com::Call(list, "Add", Named("Bob"), com::Ref(second));
  EXPECT_EQ(first.ToInt32(), -1);
  EXPECT_EQ(second.ToInt32(), -2);
  EXPECT_EQ(com::Get(com::Get(list, "Item", "FK=-2"), "Display").ToString(), "Bob");
}

TEST_F(DonorsCollectionTest, TheManagersListsKeyEachDonorByItsIdAsAddDoes) {
  for (std::int32_t id : {12, -3, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    auto filled = com::MakeObject<Donors>();
    filled->AddUnderId(Named("Ann"), id);
    EXPECT_EQ(com::Get(com::Get(filled, "Item", "FK=" + std::to_string(id)), "Display").ToString(), "Ann") << id;
    EXPECT_EQ(com::Get(com::Get(filled, "ItemByKey", id), "Display").ToString(), "Ann") << id;
    EXPECT_THROW(filled->AddUnderId(Named("Bob"), id), com::ComError) << id;  // an id once
    EXPECT_EQ(filled->Count(), 1) << id;
  }
  list->AddUnderId(Named("Ann"), 0);  // no id yet: the first free provisional key
  EXPECT_EQ(com::Get(com::Get(list, "Item", "FK=-1"), "Display").ToString(), "Ann");
}

TEST_F(DonorsCollectionTest, RemovalsAreRecordedUnlessAskedNotTo) {
  for (int id : {11, 12, 13}) list->AddUnderId(Named(("D" + std::to_string(id)).c_str()), id);
  com::Call(list, "RemoveByKey", 12, false);
  EXPECT_EQ(list->DeletedItems()->Count(), 0u);
  com::Call(list, "RemoveByKey", 11);
  EXPECT_EQ(list->DeletedItems()->Count(), 1u);
  EXPECT_THROW(com::Call(list, "RemoveByKey", 99), com::ComError);
  list->AddUnderId(Named("D14"), 14);
  com::Call(list, "RemoveAll");
  EXPECT_EQ(list->Count(), 0);
  ASSERT_EQ(list->DeletedItems()->Count(), 3u);
  EXPECT_EQ(com::Get(list->DeletedItems()->Item(2), "Display").ToString(), "D13");
  EXPECT_EQ(com::Get(list->DeletedItems()->Item(3), "Display").ToString(), "D14");
}

TEST_F(DonorsCollectionTest, ToStringJoinsTheDisplayNames) {
  Variant none = com::Missing();
  EXPECT_EQ(list->ToString(none), "");
  list->AddUnderId(Named("Ann"), 1);
  list->AddUnderId(Named("Bob"), 2);
  Variant sep = com::Missing();
  EXPECT_EQ(list->ToString(sep), "Ann, Bob");
  EXPECT_EQ(sep.ToString(), ", ");  // the default reaches the caller's variable
  Variant semicolon(";");
  EXPECT_EQ(com::Call(list, "ToString", com::Ref(semicolon)).ToString(), "Ann;Bob");
  // The entries are read as donors: another object with a Display of its own is a type error.
  auto other = com::MakeObject<Donors>();
  Variant noKey = com::Missing();
  auto row = com::MakeObject<benivo::ListItem>();
  row->SetDisplay("Ann");
  other->Add(Variant(static_cast<com::IDispatch*>(row.get())), noKey);
  try {
    other->ToString(sep);
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 13);
  }
}

// The enumerator is the member NewEnum under the enumeration's dispatch id; a walk by it meets the
// entries in their order.
TEST_F(DonorsCollectionTest, NewEnumWalksTheEntriesInOrder) {
  list->AddUnderId(Named("Ann"), 7);
  list->AddUnderId(Named("Bob"), 3);
  EXPECT_EQ(com::DispIdOf(list.get(), "NewEnum"), com::DISPID_NEWENUM);
  std::vector<std::string> seen;
  com::ForEach(Variant(static_cast<com::IDispatch*>(list.get())),
               [&](const Variant& d) { seen.push_back(com::Get(d, "Display").ToString()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"Ann", "Bob"}));
}

// A list filled from a record set's rows makes their keys only when a key is first needed; each
// member answers as on a list whose every entry was keyed when added (an entry without a key
// and keyed ones ahead of the rows included).
TEST_F(DonorsCollectionTest, RowsKeyedLateAnswerAsRowsKeyedWhenAdded) {
  struct Case {
    const char* what;
    std::function<std::string(Donors&)> act;
  };
  auto display = [](const Variant& d) { return d.IsObject() ? com::Get(d, "Display").ToString() : std::string("-"); };
  auto failure = [](const std::function<std::string()>& f) {
    try {
      return f();
    } catch (const com::ComError& e) {
      return "error " + std::to_string(e.number());
    }
  };
  const std::vector<Case> cases = {
      {"Item by key", [&](Donors& l) { return display(com::Get(Variant(&l), "Item", "fk=2")); }},
      {"Item by position", [&](Donors& l) { return display(l.Item(Variant(3))) + display(l.ItemByKey(Variant(9))); }},
      {"ItemByKey", [&](Donors& l) { return display(l.ItemByKey(Variant(9))) + display(l.ItemByKey(Variant(4))); }},
      {"Remove by position", [&](Donors& l) { l.Remove(Variant(3)); return display(l.ItemByKey(Variant(2))); }},
      {"RemoveByKey", [&](Donors& l) { l.RemoveByKey(Variant(9), com::Missing()); return display(l.Item(Variant(3))); }},
      {"Add under a key held", [&](Donors& l) { return failure([&] { Variant k(2); l.Add(Named("Dup"), k); return std::string("added"); }); }},
      {"AddUnderId of an id held", [&](Donors& l) { return failure([&] { l.AddUnderId(Named("Dup"), 9); return std::string("added"); }); }},
      {"Add a provisional key", [&](Donors& l) { Variant k(0); l.Add(Named("New"), k); return std::to_string(k.ToInt32()) + display(l.ItemByKey(k)); }},
      {"RemoveAll", [&](Donors& l) { l.RemoveAll(); l.AddUnderId(Named("New"), 9); return display(l.ItemByKey(Variant(9))); }},
  };
  for (const auto& c : cases) {
    std::string answers[2];
    for (int late = 0; late < 2; ++late) {
      auto l = com::MakeObject<Donors>();
      l->AddUnderId(Named("Ann"), 5);
      Variant none = com::Missing();
      l->Add(Named("Nokey"), none);
      for (auto [name, id] : {std::pair{"Bob", 9}, std::pair{"Cy", 2}}) late ? l->AddRowUnderId(Named(name), id) : l->AddUnderId(Named(name), id);
      answers[late] = c.act(*l);
      Variant sep(std::string(","));
      answers[late] += " | " + l->ToString(sep) + " | deleted " + std::to_string(l->DeletedItems()->Count());
    }
    EXPECT_EQ(answers[1], answers[0]) << c.what;
  }
  // Rows keyed late are walked in order, keyed or not yet; an id repeated against the contract
  // leaves the later row without a key rather than losing it.
  list->AddRowUnderId(Named("Ann"), 4);
  list->AddRowUnderId(Named("Bob"), 4);
  EXPECT_EQ(display(list->ItemByKey(Variant(4))), "Ann");
  Variant sep(std::string(","));
  EXPECT_EQ(list->ToString(sep), "Ann,Bob");
}

}  // namespace
}  // namespace donors::testing

namespace donors::testing {
namespace {

TEST_F(DonorsCollectionTest, TheClassesAreCreatedByProgId) {
  RegisterDonorClasses(com::ClassRegistry::Instance());
  auto manage = com::CreateObject("Donors.DonorManage");
  com::Variant criteria = com::Call(manage, "GetNewDonorCriteria");
  EXPECT_EQ(com::Get(criteria, "MaxResults").vt(), com::VT_I2);
  EXPECT_EQ(com::Get(criteria, "SearchString").ToString(), "");
  EXPECT_EQ(com::Get(com::CreateObject("Donors.Donors"), "Count").ToInt32(), 0);
}

}  // namespace
}  // namespace donors::testing
