// Collection: 1-based items with optional case-insensitive keys, the two error flavours seen
// through Invoke and through the late-bound helpers, Before/After, Remove, the enumerator
// snapshot, and a specific collection built on the generic one.
#include "com/collection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/enum.h"
#include "com/late.h"

namespace com {
namespace {

// Runs f and hands back the ComError it raised, so that a test can check several of its fields. If
// nothing is raised, the test is marked as failed and an S_OK error is returned, which lets the
// remaining checks still run. Exceptions of other types pass through.
ComError Caught(const std::function<void()>& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return ComError(S_OK);
}

// Lists the items in collection order as text, so one comparison checks both content and
// positions.
std::vector<std::string> Texts(const Collection& c) {
  std::vector<std::string> out;
  for (const Variant& v : c) out.push_back(v.ToString());
  return out;
}

// a (key "K1"), b (key "K2"), c (no key).
ComPtr<Collection> Abc(CollectionErrors errors = CollectionErrors::Language) {
  auto c = MakeObject<Collection>(errors);
  c->Add("a", "K1");
  c->Add("b", "K2");
  c->Add("c");
  return c;
}

TEST(CollectionTest, ItemsByPositionAndByKeyWithoutRegardToCase) {
  auto c = Abc();
  Variant v(c);
  EXPECT_EQ(Get(v, "Count").ToInt32(), 3);
  EXPECT_EQ(Get(v, "Item", 1).ToString(), "a");
  EXPECT_EQ(Get(v, "item", 3).ToString(), "c");
  EXPECT_EQ(Get(v, "Item", "k2").ToString(), "b");
  // 2.5 becomes 2 and finds "b"; rounding half up would give 3 and find "c".
  EXPECT_EQ(Get(v, "Item", 2.5).ToString(), "b");  // numbers round half to even
  EXPECT_EQ(c->Item("K1").ToString(), "a");
  EXPECT_TRUE(c->Exists("k1"));
  // "c" is the value of the third item, which was added without a key; Exists looks at keys, not
  // values.
  EXPECT_FALSE(c->Exists("c"));
  EXPECT_EQ(c->IndexOf("K2"), 2u);
  EXPECT_EQ(c->KeyOf(2).value(), "K2");
  EXPECT_FALSE(c->KeyOf(3).has_value());

  // Item is the default member: c(2).
  Variant args[] = {Variant(2)};
  Variant result;
  // Invoked directly with DISPID_VALUE, so no name lookup can hide a wrong default member.
  ASSERT_EQ(c->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, args, &result, nullptr), S_OK);
  EXPECT_EQ(result.ToString(), "b");

  // Added late-bound, with a key.
  Call(v, "Add", "d", "Key D");
  EXPECT_EQ(c->Item("KEY d").ToString(), "d");
}

// One failing call on the collection built by Abc. The arguments are in the order of the member's
// parameters, with Missing() holding the place of an optional one left out, and the last two
// fields are what the Language flavour reports.
struct ErrorCase {
  const char* what;
  const char* member;
  std::vector<Variant> args;
  HRESULT languageHr;
  const char* languageText;
};

// The low 16 bits carry the error number the language sees: 0x0005 is 5 and 0x01C9 is 457, the
// numbers the typed API test expects for an unknown and a duplicate key.
const HRESULT kInvalidCall = MakeHResult(0x800A0005);
const HRESULT kDuplicateKey = MakeHResult(0x800A01C9);

std::vector<ErrorCase> ErrorCases() {
  return {
      {"Item 0", "Item", {Variant(0)}, DISP_E_BADINDEX, "Subscript out of range"},
      {"Item past the end", "Item", {Variant(4)}, DISP_E_BADINDEX, "Subscript out of range"},
      {"Item negative", "Item", {Variant(-1)}, DISP_E_BADINDEX, "Subscript out of range"},
      {"Item unknown key", "Item", {Variant("nope")}, kInvalidCall, "Invalid procedure call or argument"},
      {"Item number as text is a key", "Item", {Variant("2")}, kInvalidCall, "Invalid procedure call or argument"},
      {"Remove 0", "Remove", {Variant(0)}, DISP_E_BADINDEX, "Subscript out of range"},
      {"Remove past the end", "Remove", {Variant(4)}, DISP_E_BADINDEX, "Subscript out of range"},
      {"Remove unknown key", "Remove", {Variant("nope")}, kInvalidCall, "Invalid procedure call or argument"},
      {"Add duplicate key", "Add", {Variant("x"), Variant("k1")}, kDuplicateKey,
       "This key is already associated with an element of this collection"},
      {"Add Before and After", "Add", {Variant("x"), Missing(), Variant(1), Variant(2)}, kInvalidCall,
       "Invalid procedure call or argument"},
      {"Add Before past the end", "Add", {Variant("x"), Missing(), Variant(4)}, DISP_E_BADINDEX,
       "Subscript out of range"},
      {"Add After unknown key", "Add", {Variant("x"), Missing(), Missing(), Variant("nope")}, kInvalidCall,
       "Invalid procedure call or argument"},
  };
}

TEST(CollectionTest, LanguageErrorsThroughInvokeAndLateBinding) {
  for (ErrorCase& tc : ErrorCases()) {
    SCOPED_TRACE(tc.what);
    auto c = Abc(CollectionErrors::Language);
    DISPID id = DispIdOf(c.get(), tc.member);

    // Invoke takes a span of modifiable Variants, so each call gets a fresh copy of the case's
    // arguments and the second call cannot depend on what the first did to them.
    std::vector<Variant> args = tc.args;
    ExcepInfo excep;
    Variant result;
    // Both flags are passed so that one call serves methods and property reads alike. The return
    // value only says that an exception was raised; the actual code and text arrive in excep.
    EXPECT_EQ(c->Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &result, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, tc.languageHr);
    EXPECT_EQ(excep.description, tc.languageText);

    args = tc.args;
    // The same failure through the checked helper has to surface as a ComError with the code and
    // text that Invoke put in excep.
    ComError e = Caught([&] { InvokeChecked(c.get(), id, DISPATCH_METHOD, args); });
    EXPECT_EQ(e.hr(), tc.languageHr);
    EXPECT_EQ(e.number(), ErrorNumberFromHResult(tc.languageHr));
    EXPECT_EQ(e.description(), tc.languageText);
    EXPECT_EQ(Texts(*c), (std::vector<std::string>{"a", "b", "c"}));  // nothing changed
  }
}

TEST(CollectionTest, HostErrorsArePlainInvalidArg) {
  for (ErrorCase& tc : ErrorCases()) {
    SCOPED_TRACE(tc.what);
    auto c = Abc(CollectionErrors::Host);
    DISPID id = DispIdOf(c.get(), tc.member);

    std::vector<Variant> args = tc.args;
    ExcepInfo excep;
    Variant result;
    // In the Host flavour the failure is the return value itself, not DISP_E_EXCEPTION, and excep
    // must stay as it was constructed, with no code and no text.
    EXPECT_EQ(c->Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &result, &excep), E_INVALIDARG);
    EXPECT_EQ(excep.scode, S_OK);
    EXPECT_TRUE(excep.description.empty());

    args = tc.args;
    EXPECT_EQ(Caught([&] { InvokeChecked(c.get(), id, DISPATCH_METHOD, args); }).hr(), E_INVALIDARG);
    EXPECT_EQ(Texts(*c), (std::vector<std::string>{"a", "b", "c"}));
  }
}

// Calls the C++ methods directly, without Invoke, so the errors are raised by the collection and
// not translated from an ExcepInfo. The same kinds of mistake give numbers 9, 5 and 457 in one
// flavour and E_INVALIDARG in the other.
TEST(CollectionTest, TypedApiRaisesInTheFlavourOfTheCollection) {
  auto lang = Abc(CollectionErrors::Language);
  EXPECT_EQ(Caught([&] { lang->Item(0); }).number(), 9);
  EXPECT_EQ(Caught([&] { lang->Item("nope"); }).number(), 5);
  EXPECT_EQ(Caught([&] { lang->Add("x", "K2"); }).number(), 457);
  EXPECT_EQ(Caught([&] { lang->Insert(5, "x"); }).number(), 9);

  auto host = Abc(CollectionErrors::Host);
  EXPECT_EQ(Caught([&] { host->Item(4); }).hr(), E_INVALIDARG);
  EXPECT_EQ(Caught([&] { host->Remove("nope"); }).hr(), E_INVALIDARG);
}

TEST(CollectionTest, KeyMustBeTextAndEmptyMeansNone) {
  auto c = Abc();
  // A number is refused as a key and not turned into the text "5".
  EXPECT_EQ(Caught([&] { Call(c, "Add", "x", 5); }).hr(), DISP_E_TYPEMISMATCH);
  Call(c, "Add", "x", Variant());
  // Three items from Abc plus the one just added make 4, which also shows that the refused call
  // above added nothing.
  EXPECT_EQ(c->Count(), 4u);
  EXPECT_FALSE(c->KeyOf(4).has_value());
}

TEST(CollectionTest, BeforeAndAfterPlaceTheItemAndKeysFollow) {
  // Either position may be a number or a key, and Missing() stands for the one not given. Before 3
  // puts x third and pushes c to fourth; After 3 appends it.
  struct Case {
    Variant before, after;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {Variant(1), Missing(), {"x", "a", "b", "c"}},
      {Variant(3), Missing(), {"a", "b", "x", "c"}},
      {Missing(), Variant(3), {"a", "b", "c", "x"}},
      {Missing(), Variant(1), {"a", "x", "b", "c"}},
      {Variant("k2"), Missing(), {"a", "x", "b", "c"}},
      {Missing(), Variant("K2"), {"a", "b", "x", "c"}},
  };
  for (const Case& tc : cases) {
    auto c = Abc();
    // A new collection for each case, because the insertion shifts the positions the next case
    // relies on.
    Call(c, "Add", "x", "KX", tc.before, tc.after);
    EXPECT_EQ(Texts(*c), tc.expected);
    // Keys still find their own items after the shift.
    EXPECT_EQ(c->Item("K1").ToString(), "a");
    EXPECT_EQ(c->Item("K2").ToString(), "b");
    // Goes from key to position and back to the item, so the key index and the item order must
    // agree on where x landed.
    EXPECT_EQ(c->Item(c->IndexOf("KX")).ToString(), "x");
  }
}

TEST(CollectionTest, RemoveShiftsLaterItemsAndDropsTheKey) {
  auto c = Abc();
  Call(c, "Remove", 1);
  EXPECT_EQ(Texts(*c), (std::vector<std::string>{"b", "c"}));
  EXPECT_FALSE(c->Exists("K1"));
  // "b" moved from position 2 to 1 when "a" was removed, and its key has to follow it.
  EXPECT_EQ(c->IndexOf("K2"), 1u);
  Call(c, "Remove", "k2");
  EXPECT_EQ(Texts(*c), (std::vector<std::string>{"c"}));
  c->Add("again", "K1");  // a removed key is free again
  // After both removals only "c" is left, so the new item lands at position 2.
  EXPECT_EQ(c->Item(2).ToString(), "again");
  c->Clear();
  EXPECT_TRUE(c->empty());
  EXPECT_FALSE(c->Exists("K1"));
}

// Makes an object's destruction visible to the test: the destructor adds one to a counter owned by
// the caller, which must outlive the object.
class Counted final : public Object {
 public:
  explicit Counted(int* destroyed) : destroyed_(destroyed) {}
  ~Counted() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(CollectionTest, RemovedItemIsReleasedUnlessAnEnumeratorStillHoldsIt) {
  int destroyed = 0;
  auto c = MakeObject<Collection>();
  // The temporary pointers end with each statement, so afterwards the collection holds the only
  // references and the counter shows exactly when it lets go.
  c->Add(Variant(MakeObject<Counted>(&destroyed)), "obj");
  c->Add(Variant(MakeObject<Counted>(&destroyed)));

  // Taken before the removal, so the snapshot contains both objects.
  ComPtr<IEnumVARIANT> e = c->NewEnum();
  c->Remove("obj");
  EXPECT_EQ(destroyed, 0);  // the enumerator's snapshot holds it
  e.reset();
  // Only the removed object goes with the enumerator; the second is still held by the collection
  // until the reset below.
  EXPECT_EQ(destroyed, 1);
  c.reset();
  EXPECT_EQ(destroyed, 2);
}

TEST(CollectionTest, EnumeratorWalksTheItemsAsTheyWereWhenTaken) {
  auto c = Abc();
  // The enumerator is fetched before the two changes that follow, and is read only after them.
  Variant enumerator = Get(c, "_NewEnum");
  Call(c, "Add", "d");
  Call(c, "Remove", 1);

  // RawUnknown lends its pointer; the Variant named enumerator keeps the object alive meanwhile.
  // The interface is then asked for IEnumVARIANT, as a late-bound caller would do.
  auto e = ComPtr<IUnknown>(enumerator.RawUnknown()).As<IEnumVARIANT>();
  ASSERT_TRUE(e);
  std::vector<std::string> seen;
  Variant item;
  std::uint32_t fetched = 0;
  while (e->Next(1, &item, &fetched) == S_OK) seen.push_back(item.ToString());
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));

  std::vector<std::string> now;
  // A new enumeration sees the current items: "a" is gone and "d" is at the end.
  ForEach(Variant(c), [&](const Variant& v) { now.push_back(v.ToString()); });
  EXPECT_EQ(now, (std::vector<std::string>{"b", "c", "d"}));
}

// A specific collection: the generic members plus one of its own.
class Donors final : public Collection {
 public:
  double Total() const {
    double sum = 0;
    for (const Variant& v : *this) sum += v.ToDouble();
    return sum;
  }
  const DispatchTable& Table() const override {
    // Built once, on the first call, and shared by all Donors objects. Inherit brings in the
    // generic members, so Count, Item and Add work by name next to Total.
    static const auto table = DispatchTable::Build<Donors>("Donors")
        .Get("Total", &Donors::Total)
        .Inherit(Collection::Members())
        .Done();
    return table;
  }
};

TEST(CollectionTest, SpecificCollectionInheritsTheGenericMembers) {
  auto d = MakeObject<Donors>();
  Variant v(d);
  Call(v, "Add", 10.5, "Ada");
  Call(v, "Add", 4.5);
  EXPECT_EQ(Get(v, "Count").ToInt32(), 2);
  EXPECT_EQ(Get(v, "Item", "ada").ToDouble(), 10.5);
  // 10.5 + 4.5 = 15.0, all exact in binary, so comparing for equality is sound.
  EXPECT_EQ(Get(v, "Total").ToDouble(), 15.0);
  EXPECT_EQ(Items(v).size(), 2u);
  // Position 3 of two items: the inherited Item still raises number 9, the Language flavour, as
  // Donors was created without naming one.
  EXPECT_EQ(Caught([&] { Get(v, "Item", 3); }).number(), 9);
}

}  // namespace
}  // namespace com
