// SafeArray: bounds and subscripts, element order, byte arrays, ReDim Preserve, and the deep
// copy a Variant makes of its array.
#include <gtest/gtest.h>

#include <functional>

#include "com/error.h"
#include "com/safearray.h"

namespace com {
namespace {

// Runs f and returns the number of the ComError it throws, or 0 when it throws nothing. An
// exception of another type passes through and fails the test.
std::int32_t ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e.number();
  }
  return 0;
}

TEST(SafeArrayTest, BoundsAndElementOrder) {
  // Each inner pair is a lower bound and an element count, not two bounds: {-1, 2} ends at -1 + 2
  // - 1 = 0. The size is the product of the counts, 3 * 2 = 6.
  SafeArray a(VT_VARIANT, {{1, 3}, {-1, 2}});  // (1 To 3, -1 To 0)
  EXPECT_EQ(a.dims(), 2u);
  EXPECT_EQ(a.size(), 6u);
  EXPECT_EQ(a.LBound(1), 1);
  EXPECT_EQ(a.UBound(1), 3);
  EXPECT_EQ(a.LBound(2), -1);
  EXPECT_EQ(a.UBound(2), 0);
  // The value i * 10 + j encodes both subscripts, so the storage order can be read back: {1, -1}
  // holds 9 and {2, 0} holds 20.
  for (std::int32_t j = -1; j <= 0; ++j)
    for (std::int32_t i = 1; i <= 3; ++i) a.Put({i, j}, Variant(i * 10 + j));
  // The first subscript varies fastest in storage.
  std::vector<std::int32_t> stored;
  for (const auto& v : a.items()) stored.push_back(v.ToInt32());
  EXPECT_EQ(stored, (std::vector<std::int32_t>{9, 19, 29, 10, 20, 30}));
  EXPECT_EQ(a.Get({2, 0}).ToInt32(), 20);
  // At gives access to the stored element itself, so the assignment must show in the next Get.
  a.At({3, -1}) = Variant("x");
  EXPECT_EQ(a.Get({3, -1}).ToString(), "x");
}

TEST(SafeArrayTest, SubscriptsOutsideTheBoundsRaiseError9) {
  SafeArray a(VT_VARIANT, {{1, 3}, {0, 2}});
  // The valid subscripts are 1 to 3 and 0 to 1, so {1, 2} is one past the end. Dimensions are
  // numbered from 1, which puts both 0 and 3 outside this two-dimensional array.
  const std::function<void()> bad[] = {
      [&] { (void)a.Get({0, 0}); },
      [&] { (void)a.Get({4, 0}); },
      [&] { (void)a.Get({1, 2}); },
      [&] { (void)a.Get({1}); },  // wrong number of dimensions
      [&] { a.Put({1, 0, 0}, Variant(1)); },
      [&] { (void)a.LBound(0); },
      [&] { (void)a.UBound(3); },
      [&] { a.RedimPreserve(-5); },
  };
  for (const auto& f : bad) EXPECT_EQ(ErrorOf(f), 9);
  // Without dimensions the size is 0, not the 1 an empty product would give, and there is no first
  // dimension to ask for a bound.
  SafeArray none(VT_VARIANT, {});
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(ErrorOf([&] { (void)none.UBound(); }), 9);
  EXPECT_THROW(SafeArray(VT_DISPATCH, {{0, 1}}), ComError);
}

TEST(SafeArrayTest, ByteArraysConvertWhatIsStored) {
  const std::uint8_t data[] = {1, 2, 3};
  SafeArray a = SafeArray::FromBytes(data);
  EXPECT_EQ(a.elementType(), VT_UI1);
  EXPECT_EQ(a.UBound(), 2);
  // Text is read as a number, so "65" is stored as the byte 65 and not as character codes.
  a.Put({0}, Variant("65"));
  a.Put({1}, Variant(2.5));  // rounds to even
  EXPECT_EQ(a.bytes(), (std::vector<std::uint8_t>{65, 2, 3}));
  const Variant got = a.Get({0});
  EXPECT_EQ(got.vt(), VT_UI1);
  EXPECT_EQ(got.ToInt32(), 65);
  // A number above 255 is an overflow (6), while text that is no number is a type mismatch (13).
  EXPECT_EQ(ErrorOf([&] { a.Put({2}, Variant(300)); }), 6);
  EXPECT_EQ(ErrorOf([&] { a.Put({2}, Variant("x")); }), 13);
  // The elements are plain bytes, so there is no stored Variant for At to refer to.
  EXPECT_EQ(ErrorOf([&] { (void)a.At({0}); }), 13);
}

TEST(SafeArrayTest, RedimPreserveKeepsElements) {
  // The second argument is the lower bound: the elements sit at 1, 2 and 3.
  SafeArray v = SafeArray::FromVector({Variant(1), Variant(2), Variant(3)}, 1);
  // RedimPreserve takes the new upper bound, not a count.
  v.RedimPreserve(5);
  EXPECT_EQ(v.UBound(), 5);
  EXPECT_EQ(v.Get({3}).ToInt32(), 3);
  EXPECT_TRUE(v.Get({5}).IsEmpty());
  v.RedimPreserve(1);
  EXPECT_EQ(v.size(), 1u);
  EXPECT_EQ(v.Get({1}).ToInt32(), 1);
  v.RedimPreserve(0);  // empty, as ReDim Preserve a(1 To 0)
  EXPECT_EQ(v.size(), 0u);

  SafeArray grid(VT_VARIANT, {{0, 2}, {0, 2}});
  grid.Put({1, 1}, Variant("kept"));
  // Only the last dimension changes: the bounds become 0 To 1 and 0 To 3, so 2 * 4 = 8 elements.
  grid.RedimPreserve(3);
  EXPECT_EQ(grid.size(), 8u);
  EXPECT_EQ(grid.Get({1, 1}).ToString(), "kept");
  EXPECT_TRUE(grid.Get({1, 3}).IsEmpty());
}

TEST(SafeArrayTest, VariantsCopyTheirArraysAndStoreValuesNotReferences) {
  Variant original(SafeArray::FromVector({Variant(1), Variant(2)}));
  Variant copy = original;
  copy.RawArray()->Put({0}, Variant(99));
  EXPECT_EQ(original.RawArray()->Get({0}).ToInt32(), 1);
  EXPECT_EQ(copy.RawArray()->Get({0}).ToInt32(), 99);

  Variant caller(5);
  SafeArray a = SafeArray::FromVector({Variant()});
  // Put stores the value the reference has at that moment, so the later change of caller to 6 must
  // not reach the array.
  a.Put({0}, Ref(caller));
  caller = Variant(6);
  EXPECT_FALSE(a.Get({0}).IsByRef());
  EXPECT_EQ(a.Get({0}).ToInt32(), 5);
}


TEST(SafeArrayTest, TypedArraysConvertWhatIsPutAndRefuseWhatCannotBeHeld) {
  struct Case {
    VARTYPE type;
    Variant put;
    Variant held;  // Empty: the put fails
  };
  const Case cases[] = {
      {VT_R8, Variant(std::int32_t{3}), Variant(3.0)},
      {VT_R8, Variant("2.5"), Variant(2.5)},
      {VT_R8, Variant("abc"), Variant()},
      {VT_R8, Variant::Null(), Variant()},
      {VT_I4, Variant(2.5), Variant(std::int32_t{2})},
      {VT_BSTR, Variant(std::int32_t{12}), Variant("12")},
      {VT_R4, Variant(0.5), Variant(0.5f)},
  };
  for (const Case& c : cases) {
    SafeArray a(c.type, {{1, 1}});
    if (c.held.IsEmpty()) {
      EXPECT_THROW(a.Put({1}, c.put), ComError) << c.put.ToDisplayString();
      continue;
    }
    a.Put({1}, c.put);
    const Variant got = a.Get({1});
    // The type is checked apart from the text, since the number 12 and the string "12" can display
    // alike.
    EXPECT_EQ(got.vt(), c.type);
    EXPECT_EQ(got.ToDisplayString(), c.held.ToDisplayString());
  }
  // New elements hold the kind's zero; the Variant carries the kind with the array flag.
  SafeArray texts(VT_BSTR, {{0, 2}});
  // A new string element is an empty string, not Empty as in a VT_VARIANT array.
  EXPECT_EQ(texts.Get({1}).vt(), VT_BSTR);
  EXPECT_EQ(texts.Get({1}).RawString(), "");
  EXPECT_EQ(Variant(SafeArray(VT_I4, {{0, 4}})).vt(), VT_ARRAY | VT_I4);
  EXPECT_THROW(SafeArray(VT_UNKNOWN, {{0, 1}}), ComError);
}

}  // namespace
}  // namespace com
