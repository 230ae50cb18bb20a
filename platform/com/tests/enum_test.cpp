// Snapshot enumerators (Next/Skip/Reset/Clone, one object behind both interfaces) and the
// For Each walk over collections, arrays and things that are not collections.
#include "com/enum.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/safearray.h"

namespace com {
namespace {

// The values run from 1 to n, so an item's value also tells its place in the sequence.
std::vector<Variant> Numbers(int n) {
  std::vector<Variant> v;
  for (int i = 1; i <= n; ++i) v.emplace_back(i);
  return v;
}

TEST(EnumTest, NextSkipResetCloneAnswerSFalseAtTheEnd) {
  ComPtr<IEnumVARIANT> e = MakeSnapshotEnum(Numbers(5));
  Variant out[4];
  // Starts at a value no call here can report, so a count that was never written would be noticed.
  std::uint32_t fetched = 99;

  EXPECT_EQ(e->Next(2, out, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(out[1].ToInt32(), 2);

  ComPtr<IEnumVARIANT> clone;
  // Taken after 1 and 2 have been read, so the clone's next item is 3, whatever e does from here
  // on.
  ASSERT_EQ(e->Clone(clone.put()), S_OK);

  EXPECT_EQ(e->Skip(1), S_OK);
  // A short read still delivers what is there: four are asked for, 4 and 5 come back, and S_FALSE
  // tells that the end was reached.
  EXPECT_EQ(e->Next(4, out, &fetched), S_FALSE);  // only 4 and 5 left
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(out[0].ToInt32(), 4);
  EXPECT_EQ(e->Next(1, out, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(e->Skip(1), S_FALSE);

  // The clone kept its own position.
  EXPECT_EQ(clone->Next(1, out, &fetched), S_OK);
  EXPECT_EQ(out[0].ToInt32(), 3);
  EXPECT_EQ(clone->Skip(10), S_FALSE);

  EXPECT_EQ(e->Reset(), S_OK);
  // The count may be null when a single item is asked for.
  EXPECT_EQ(e->Next(1, out, nullptr), S_OK);
  EXPECT_EQ(out[0].ToInt32(), 1);
}

TEST(EnumTest, EnumeratorIsAnObjectWithOneIdentity) {
  ComPtr<IEnumVARIANT> e = MakeSnapshotEnum(Numbers(1));
  auto disp = e.As<IDispatch>();
  ASSERT_TRUE(disp);
  auto back = disp.As<IEnumVARIANT>();
  EXPECT_EQ(back.get(), e.get());
  EXPECT_EQ(e.As<IUnknown>().get(), disp.As<IUnknown>().get());
  // The two IUnknown pointers compared above were temporaries and have already given back their
  // references.
  EXPECT_EQ(static_cast<Object*>(disp.get())->RefCount(), 3u);  // e, disp, back
}

TEST(EnumTest, ForEachWalksCollectionsAndArrays) {
  auto c = MakeObject<Collection>();
  for (const Variant& v : Numbers(70)) c->Add(v);  // more than one batch of Items
  Variant array(SafeArray::FromVector({Variant("x"), Variant("y")}));

  std::vector<Variant> items = Items(Variant(c));
  ASSERT_EQ(items.size(), 70u);
  EXPECT_EQ(items[69].ToInt32(), 70);

  std::string joined;
  ForEach(array, [&](const Variant& v) { joined += v.ToString(); });
  EXPECT_EQ(joined, "xy");

  int visited = 0;
  // A callback that returns bool decides whether to go on: the first two visits give true, the
  // third gives false, and the other 67 items are not visited.
  ForEach(Variant(c), [&](Variant& v) { return ++visited < 3 && v.ToInt32() > 0; });
  EXPECT_EQ(visited, 3);  // false ends the walk
}

// An object with no _NewEnum.
class Plain final : public Object {};

TEST(EnumTest, NonCollectionsRaise) {
  struct Case {
    const char* what;
    Variant value;
    std::int32_t number;
  };
  // Nothing is an object reference with no object behind it, so it gives 91; the other values are
  // there but cannot be enumerated, which gives 451.
  const Case cases[] = {
      {"object without _NewEnum", Variant(MakeObject<Plain>()), 451},
      {"number", Variant(5), 451},
      {"text", Variant("abc"), 451},
      {"Empty", Variant(), 451},
      {"Nothing", Variant::Nothing(), 91},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    try {
      ForEach(tc.value, [](const Variant&) {});
      ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), tc.number);
      if (tc.number == 451) {
        EXPECT_EQ(e.description(), "Object not a collection");
      }
    }
  }
}

}  // namespace
}  // namespace com
