// Dispatch through member tables: names, DISPIDs, argument conversion, optional and
// by-reference arguments, default members, dynamic names and errors through Invoke.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>

#include "com/dispatch.h"
#include "com/dynamic_members.h"
#include "com/late.h"
#include "com/one_table.h"
#include "com/strings.h"

namespace com {
namespace {

// A bank account whose members cover the signatures the table has to bind: typed and Variant
// parameters, optional and by-reference ones, a parameter array, status results and raised errors.
// A late-bound call reaches a method through Table(), and the tests then read the effect back
// through another member or straight from the public fields.
class Account : public Object {
 public:
  // The counter belongs to the test and must outlive the object, since the destructor writes to
  // it. Null, the default, means nobody is counting.
  explicit Account(int* destroyed = nullptr) : destroyed_(destroyed) {}
  ~Account() override { if (destroyed_) ++*destroyed_; }

  const DispatchTable& Table() const override {
    // Built once, on the first call, and shared by all Account objects. The order counts: Owner
    // comes first because a test expects the first member without a given DISPID to be number 1.
    // Entry's getter and setter are registered separately, so both have to name DISPID_VALUE to
    // stay one default member.
    static const auto table = DispatchTable::Build<Account>("Bank.Account")
        .Property("Owner", &Account::Owner, &Account::SetOwner)
        .Get("Balance", &Account::Balance)
        .Method("Deposit", &Account::Deposit)
        .Method("Describe", &Account::Describe)
        .Method("Split", &Account::Split)
        .Method("Swap", &Account::Swap)
        .Method("Fail", &Account::Fail)
        .Method("Probe", &Account::Probe)
        .Method("Lookup", &Account::Lookup)
        .Get("Entry", &Account::Entry, DISPID_VALUE)
        .Put("Entry", &Account::SetEntry, DISPID_VALUE)
        .PutRef("Partner", &Account::SetPartner)
        .Get("Partner", &Account::Partner)
        .Method("Sum3", &Account::Sum3, 42)
        .Get("Self", &Account::Self)
        .Method("Join", &Account::Join)
        .Method("FailWithoutSource", &Account::FailWithoutSource)
        .Done();
    return table;
  }

  std::string Owner() const { return owner_; }
  void SetOwner(const std::string& v) { owner_ = v; }
  Currency Balance() const { return balance_; }
  // Optional memo; answers the new balance.
  Currency Deposit(Currency amount, std::optional<std::string> memo) {
    // Currency holds ten-thousandths, so scaled values add without rounding: 125000 (12.5) plus
    // 25000 (2.5) gives 150000 (15).
    balance_.scaled += amount.scaled;
    // An argument left out and an explicit Missing() both arrive as an empty optional, so either
    // one replaces the previous memo with "(none)".
    lastMemo_ = memo.value_or("(none)");
    return balance_;
  }
  std::string Describe(const Variant& detail) {
    // A Variant parameter has no empty optional to show that nothing was given; the omitted
    // argument arrives as a Variant marked missing, and the callee has to ask.
    if (detail.IsMissing()) return owner_;
    return owner_ + " " + detail.ToString();
  }
  // Writes both halves back through by-reference arguments.
  void Split(std::int32_t total, std::int32_t& half, Variant& rest) {
    // The division truncates, and rest takes what is left over, so the two parts add up to total
    // again: 9 gives 4 and 5. One parameter is a typed reference and the other a Variant, so both
    // kinds of write-back are covered.
    half = total / 2;
    rest = total - half;
  }
  void Swap(Variant& a, Variant& b) { std::swap(a, b); }
  void Fail(std::int32_t number) { Raise(number, "Account.Fail", "It failed on purpose"); }
  // The status is the answer of Invoke itself and not a value in the result, so S_FALSE reaches
  // the caller without counting as an error.
  Status Probe(bool nothingToDo) { return nothingToDo ? S_FALSE : S_OK; }
  // A value with a regular answer of its own: S_FALSE and False when the name is unknown.
  WithStatus<bool> Lookup(const std::string& name) {
    if (name == owner_) return {S_OK, true};
    return {S_FALSE, false};
  }
  std::string Entry(std::int32_t index) const { return "entry" + std::to_string(index); }
  // The index comes before the new value, the order in which a put passes them: 4 and "four" are
  // kept as "4=four".
  void SetEntry(std::int32_t index, const std::string& value) { lastEntry_ = std::to_string(index) + "=" + value; }
  void SetPartner(ComPtr<IDispatch> p) { partner_ = std::move(p); }
  ComPtr<IDispatch> Partner() const { return partner_; }
  std::int32_t Sum3(std::int32_t a, std::int32_t b, std::int32_t c) { return a + b + c; }
  // The returned pointer counts as a reference of its own, which the caller gives back. A test
  // checks that the count is 1 again after the call.
  ComPtr<IDispatch> Self() { return ComPtr<IDispatch>(this); }
  // A separator, then any number of parts; a part given by reference may be rewritten.
  std::string Join(const std::string& sep, const ParamArray& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // The separator goes before each part but the first, so no parts give an empty string and
      // one part stands alone.
      if (i) out += sep;
      // A missing argument inside the array keeps its place instead of being dropped, so "a",
      // Missing, "c" joined with a comma gives "a,(missing),c".
      out += parts[i].IsMissing() ? "(missing)" : parts[i].ToString();
    }
    return out;
  }
  // An error without a source: raised as the member's own, or handed on as another object left it.
  void FailWithoutSource(bool passedOn) {
    if (passedOn) throw ComError::PassedOn(E_FAIL, "", "The provider failed");
    throw ComError(E_FAIL, "", "The member failed");
  }

  // Public so that a test can see what the callee received without another trip through Invoke.
  std::string lastMemo_;
  std::string lastEntry_;

 private:
  int* destroyed_;
  std::string owner_;
  Currency balance_;
  // An owning reference: two accounts that are each other's partner stay alive until one of the
  // links is cleared.
  ComPtr<IDispatch> partner_;
};

TEST(Dispatch, NamesResolveWithoutRegardToCase) {
  auto acct = MakeObject<Account>();
  DISPID a = 0, b = 0;
  ASSERT_EQ(acct->GetIDsOfNames("owner", a), S_OK);
  ASSERT_EQ(acct->GetIDsOfNames("OWNER", b), S_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(acct->GetIDsOfNames("Nope", a), DISP_E_UNKNOWNNAME);
  EXPECT_TRUE(HasMember(acct.get(), "deposit"));
  EXPECT_FALSE(HasMember(acct.get(), "Withdraw"));
  // The cast gives the null pointer its interface type. A null object simply has no members, so
  // the answer is false and not an error.
  EXPECT_FALSE(HasMember(static_cast<IDispatch*>(nullptr), "Deposit"));
}

TEST(Dispatch, RepeatedLookupsKeepEachTablesOwnAnswer) {
  // Late-bound code asks the same names over and over; what a thread remembers of recent
  // lookups must answer for the table asked, the name as written and nothing else.
  const DispatchTable& own = Account{}.Table();
  // A second table over the same class, with other numbers for the same names. A remembered answer
  // that ignored which table was asked would give Owner as 1 here instead of 9.
  const auto other = DispatchTable::Build<Account>("Other")
      .Get("Balance", &Account::Balance, 7)
      .Get("Owner", &Account::Owner, 9)
      .Done();
  DISPID ownOwner = 0;
  ASSERT_EQ(own.IdOfName("Owner", ownOwner), S_OK);
  // The first round can fill whatever is remembered; the later rounds ask again with those answers
  // in place.
  for (int round = 0; round < 3; ++round) {
    // Neighbouring cases switch table or spelling on purpose. "Ozzer" has the length and the first
    // and last letters of "Owner", and "Oner" is one letter shorter, so a comparison that looked
    // at less than the whole name would answer wrongly. DISPID_UNKNOWN marks a name that must not
    // be found.
    const std::pair<const DispatchTable*, std::pair<const char*, DISPID>> cases[] = {
        {&own, {"Owner", ownOwner}}, {&other, {"Owner", 9}},   {&other, {"OWNER", 9}}, {&own, {"owner", ownOwner}},
        {&other, {"Balance", 7}},    {&own, {"Sum3", 42}},     {&other, {"Sum3", DISPID_UNKNOWN}},
        {&own, {"Ozzer", DISPID_UNKNOWN}}, {&other, {"Oner", DISPID_UNKNOWN}},
    };
    for (const auto& [table, c] : cases) {
      DISPID id = DISPID_UNKNOWN;
      HRESULT hr = table->IdOfName(c.first, id);
      if (c.second == DISPID_UNKNOWN) {
        EXPECT_EQ(hr, DISP_E_UNKNOWNNAME) << c.first;
      } else {
        EXPECT_EQ(hr, S_OK) << c.first;
        EXPECT_EQ(id, c.second) << table->ClassName() << " " << c.first;
      }
    }
  }
}

TEST(Dispatch, GivenDispidsAreKeptAndOthersNumberedFromOne) {
  auto acct = MakeObject<Account>();
  DISPID id = 0;
  ASSERT_EQ(acct->GetIDsOfNames("Sum3", id), S_OK);
  EXPECT_EQ(id, 42);
  ASSERT_EQ(acct->GetIDsOfNames("Entry", id), S_OK);
  EXPECT_EQ(id, DISPID_VALUE);
  ASSERT_EQ(acct->GetIDsOfNames("Owner", id), S_OK);
  // Owner is the first member registered without a DISPID, so it gets 1.
  EXPECT_EQ(id, 1);
  // The table has far fewer than 42 members, so numbering that carried on from Sum3's given 42
  // would break this bound.
  EXPECT_LE(acct->Table().members().back().id, static_cast<DISPID>(acct->Table().size()));
}

TEST(Dispatch, PropertyGetPutAndMethodResults) {
  auto acct = MakeObject<Account>();
  Put(acct, "Owner", "Ada");
  EXPECT_EQ(Get(acct, "owner").ToString(), "Ada");
  // 125000 is 12.5 in ten-thousandths. The result must come back as VT_CY, not as a floating-point
  // number, or the exact amount could be lost.
  Variant total = Call(acct, "Deposit", Currency{125000}, "gift");
  EXPECT_EQ(total.vt(), VT_CY);
  EXPECT_EQ(total.RawCurrency().scaled, 125000);
  EXPECT_EQ(acct->lastMemo_, "gift");
  // Argument conversion: a number given as text.
  Call(acct, "Deposit", "2.5");
  // The text "2.5" became 25000 on its way into the Currency parameter, which added to 125000
  // makes 150000.
  EXPECT_EQ(Get(acct, "Balance").RawCurrency().scaled, 150000);
  EXPECT_EQ(acct->lastMemo_, "(none)");
}

TEST(Dispatch, OptionalAndMissingArguments) {
  auto acct = MakeObject<Account>();
  Put(acct, "Owner", "Ada");
  EXPECT_EQ(Call(acct, "Describe").ToString(), "Ada");
  EXPECT_EQ(Call(acct, "Describe", Missing()).ToString(), "Ada");
  EXPECT_EQ(Call(acct, "Describe", 7).ToString(), "Ada 7");
  Call(acct, "Deposit", 1, Missing());
  EXPECT_EQ(acct->lastMemo_, "(none)");
}

TEST(Dispatch, ArgumentFailuresAnswerPlainHResults) {
  auto acct = MakeObject<Account>();
  DISPID id = 0;
  acct->GetIDsOfNames("Sum3", id);
  struct Case {
    std::vector<Variant> args;
    HRESULT expected;
  };
  // A Missing passed for a required parameter fails just as leaving it out does. "x" cannot become
  // a number at all, whereas 3e10 is a number but lies beyond the 32-bit limit of 2147483647,
  // hence the two different codes.
  std::vector<Case> cases = {
      {{1, 2, 3}, S_OK},
      {{1, 2}, DISP_E_PARAMNOTOPTIONAL},
      {{1, 2, Variant::Missing()}, DISP_E_PARAMNOTOPTIONAL},
      {{1, 2, 3, 4}, DISP_E_BADPARAMCOUNT},
      {{1, "x", 3}, DISP_E_TYPEMISMATCH},
      {{1, 3e10, 3}, DISP_E_OVERFLOW},
  };
  for (auto& c : cases) {
    Variant result;
    // Arguments are given in the order they are written, not reversed as in a raw DISPPARAMS.
    // These failures come back as the HRESULT itself, not wrapped in DISP_E_EXCEPTION, so no
    // ExcepInfo is needed.
    HRESULT hr = acct->Invoke(id, DISPATCH_METHOD, c.args, &result, nullptr);
    EXPECT_EQ(hr, c.expected) << HResultName(hr);
  }
}

TEST(Dispatch, AParameterArrayTakesEveryArgumentFromItsPlaceOn) {
  auto acct = MakeObject<Account>();
  struct Case {
    std::vector<Variant> args;
    std::string joined;
  };
  // The first argument is always the separator and the rest are parts: none, one, twelve, and
  // three with a gap in the middle.
  std::vector<Case> cases = {
      {{"-"}, ""},
      {{"-", "a"}, "a"},
      {{"/", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "1/2/3/4/5/6/7/8/9/10/11/12"},
      {{",", "a", Variant::Missing(), "c"}, "a,(missing),c"},
  };
  DISPID id = 0;
  ASSERT_EQ(acct->GetIDsOfNames("Join", id), S_OK);
  for (auto& c : cases) {
    Variant result;
    ASSERT_EQ(acct->Invoke(id, DISPATCH_METHOD, c.args, &result, nullptr), S_OK) << c.joined;
    EXPECT_EQ(result.ToString(), c.joined);
  }
  Variant part = "by reference";
  EXPECT_EQ(Call(acct, "Join", "+", Ref(part), "x").ToString(), "by reference+x");
  // The arguments before it keep their own rules.
  Variant none[1];
  EXPECT_EQ(acct->Invoke(id, DISPATCH_METHOD, std::span<Variant>(none, 0), nullptr, nullptr),
            DISP_E_PARAMNOTOPTIONAL);
}

TEST(Dispatch, ByReferenceArgumentsAreWrittenBack) {
  auto acct = MakeObject<Account>();
  // Both start out Empty. The int32 reference must accept that on the way in and still hand its
  // number back to the caller's Variant.
  Variant half, rest;
  Call(acct, "Split", 9, Ref(half), Ref(rest));
  EXPECT_EQ(half.ToInt32(), 4);
  EXPECT_EQ(rest.ToInt32(), 5);

  Variant a = "left", b = 2;
  // The values trade places together with their types: a turns from text into a number and b from
  // a number into text.
  Call(acct, "Swap", Ref(a), Ref(b));
  EXPECT_EQ(a.ToInt32(), 2);
  EXPECT_EQ(b.ToString(), "left");

  // Passed by value, the callee's writes stay with the callee.
  Variant c = "keep";
  Call(acct, "Swap", c, 1);
  EXPECT_EQ(c.ToString(), "keep");
}

TEST(Dispatch, DefaultMemberWithIndexForGetAndPut) {
  auto acct = MakeObject<Account>();
  // The 3 is the index of Entry, reached by DISPID_VALUE alone without looking up a name.
  Variant args[] = {3};
  Variant result;
  ASSERT_EQ(acct->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, args, &result, nullptr), S_OK);
  EXPECT_EQ(result.ToString(), "entry3");
  Put(acct, "Entry", 4, "four");
  EXPECT_EQ(acct->lastEntry_, "4=four");
  // A Variant holding the object converts through its default member... which needs an index.
  Variant obj(acct);
  EXPECT_THROW(obj.ToString(), ComError);
}

TEST(Dispatch, ArgumentsToAPropertyWithoutParametersGoToItsResultsDefaultMember) {
  auto acct = MakeObject<Account>();
  // Self takes no parameters, so the 5 cannot be meant for it. It is passed on to the default
  // member of the object Self returns, which is Entry, and Entry(5) answers "entry5".
  EXPECT_EQ(Get(acct, "Self", 5).ToString(), "entry5");
}

TEST(Dispatch, PutAndPutRefFallBackToEachOther) {
  auto acct = MakeObject<Account>();
  auto other = MakeObject<Account>();
  PutRef(acct, "Partner", other);
  EXPECT_EQ(Get(acct, "Partner").RawDispatch(), other.get());
  // Partner has a setter registered with PutRef and none with Put, so this plain put gets to
  // SetPartner only through the fallback. Nothing arrives there as an empty pointer and clears the
  // partner.
  Put(acct, "Partner", Variant::Nothing());
  EXPECT_TRUE(Get(acct, "Partner").IsNothing());
}

TEST(Dispatch, StatusResultsAreAnsweredByInvoke) {
  auto acct = MakeObject<Account>();
  DISPID id = 0;
  acct->GetIDsOfNames("Probe", id);
  Variant yes[] = {true}, no[] = {false};
  // Probe has no value to hand back, so the result pointer may be null; the status still comes
  // through as the return value.
  EXPECT_EQ(acct->Invoke(id, DISPATCH_METHOD, yes, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(acct->Invoke(id, DISPATCH_METHOD, no, nullptr, nullptr), S_OK);

  Put(acct, "Owner", "Ada");
  acct->GetIDsOfNames("Lookup", id);
  Variant known[] = {"Ada"}, unknown[] = {"Bo"};
  Variant result;
  EXPECT_EQ(acct->Invoke(id, DISPATCH_METHOD, known, &result, nullptr), S_OK);
  EXPECT_EQ(result.vt(), VT_BOOL);
  EXPECT_TRUE(result.ToBool());
  // S_FALSE is a success code, so the value is filled in as well. The result still holds True from
  // the call before, and reading False shows that it was overwritten.
  EXPECT_EQ(acct->Invoke(id, DISPATCH_METHOD, unknown, &result, nullptr), S_FALSE);
  EXPECT_FALSE(result.ToBool());
}

TEST(Dispatch, RaisedErrorsRoundTripThroughInvoke) {
  auto acct = MakeObject<Account>();
  DISPID id = 0;
  acct->GetIDsOfNames("Fail", id);
  struct Case {
    std::int32_t number;
    HRESULT scode;
  };
  // An ordinary number such as 1000 (0x3E8) goes into the low word of 0x800A0000, while 13 has an
  // HRESULT of its own. A number from kObjectErrorBase upwards already is an HRESULT and passes
  // through unchanged.
  for (Case c : {Case{1000, MakeHResult(0x800A03E8)}, Case{13, DISP_E_TYPEMISMATCH},
                 Case{kObjectErrorBase + 513, kObjectErrorBase + 513}}) {
    Variant args[] = {c.number};
    ExcepInfo info;
    // Clears what an earlier round left on the thread, so the error information read below can
    // only come from this Invoke.
    ClearErrorInfo();
    // Invoke answers the general DISP_E_EXCEPTION; the code that was actually raised is in
    // info.scode.
    ASSERT_EQ(acct->Invoke(id, DISPATCH_METHOD, args, nullptr, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, c.scode);
    EXPECT_EQ(info.source, "Account.Fail");
    EXPECT_EQ(info.description, "It failed on purpose");
    auto thread = TakeErrorInfo();
    ASSERT_TRUE(thread.has_value());
    EXPECT_EQ(thread->description, "It failed on purpose");
    // ...and back into the same error through the late-bound helper.
    try {
      Call(acct, "Fail", c.number);
      // Reached only if the call did not throw. Without it, a helper that swallowed the error
      // would pass the test.
      ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.hr(), c.scode);
      EXPECT_EQ(e.source(), "Account.Fail");
    }
  }
}

TEST(Dispatch, AnEmptySourceNamesTheClassUnlessTheErrorIsHandedOn) {
  auto acct = MakeObject<Account>();
  DISPID id = 0;
  ASSERT_EQ(acct->GetIDsOfNames("FailWithoutSource", id), S_OK);
  struct Case {
    bool passedOn;
    std::string source, description;
  };
  // An error of the member's own with an empty source gets the name given to Build,
  // "Bank.Account". One marked as passed on keeps its empty source, so another object's failure is
  // not put down to this class.
  for (const Case& c : {Case{false, "Bank.Account", "The member failed"}, Case{true, "", "The provider failed"}}) {
    Variant args[] = {c.passedOn};
    ExcepInfo info;
    ClearErrorInfo();
    ASSERT_EQ(acct->Invoke(id, DISPATCH_METHOD, args, nullptr, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.source, c.source);
    EXPECT_EQ(info.description, c.description);
    auto thread = TakeErrorInfo();
    ASSERT_TRUE(thread.has_value());
    EXPECT_EQ(thread->source, c.source);
    // The late-bound helpers' direct call of a member they have seen answers the same.
    try {
      Call(acct, "FailWithoutSource", c.passedOn);
      ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
      EXPECT_EQ(e.source(), c.source);
      EXPECT_EQ(e.description(), c.description);
    }
  }
}

TEST(Dispatch, UnknownMembersAndNonObjectsRaiseTheLanguagesErrors) {
  auto acct = MakeObject<Account>();
  struct Case {
    // Wrapping the call lets the loop below run it inside its own try block, so one case that
    // fails to throw does not stop the others.
    std::function<void()> call;
    std::int32_t number;
  };
  // The number tells what was wrong: 438 when the object lacks the member or cannot be used that
  // way, 424 when the value is not an object, and 91 when it is an object reference that is
  // Nothing.
  std::vector<Case> cases = {
      {[&] { Call(acct, "Withdraw"); }, 438},
      {[&] { Call(Variant(5), "Deposit"); }, 424},
      {[&] { Call(Variant::Nothing(), "Deposit"); }, 91},
      {[&] { Put(acct, "Balance", 1); }, 438},  // read-only: DISP_E_MEMBERNOTFOUND
  };
  for (auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "expected error " << c.number;
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), c.number) << e.what();
    }
  }
}

// A class with dynamic names above its table's DISPIDs, the way a registry exposes the
// names it holds as members.
class Bag : public Object {
 public:
  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Bag>("Bag").Get("Count", &Bag::Count).Done();
    return table;
  }
  std::int32_t Count() const { return 2; }

 protected:
  // Comes into play for names the table does not have. The numbers 101 and 102 lie well above
  // Count's 1, so a DISPID belongs either to the table or to this method.
  HRESULT ResolveName(std::string_view name, DISPID& id) override {
    // The comma sets id first and then makes S_OK the returned value.
    if (EqualsAscii(name, "alpha")) return id = 101, S_OK;
    if (EqualsAscii(name, "beta")) return id = 102, S_OK;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT InvokeDynamic(DISPID id, WORD, std::span<Variant>, Variant* result, ExcepInfo*) override {
    // Raise throws, so beta never gets as far as the checks below. The error must reach the caller
    // just like one from a member in the table.
    if (id == 102) Raise(5, "Bag", "beta is broken");
    if (id != 101) return DISP_E_MEMBERNOTFOUND;
    // The caller may pass a null result when it does not want the value.
    if (result) *result = "A";
    return S_OK;
  }

 private:
  // Only the first argument is lowered, so the second must already be in lower case: "ALPHA"
  // matches "alpha", but nothing with a letter in it would match "ALPHA" as the second.
  static bool EqualsAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Each character goes through unsigned char because std::tolower is undefined for negative
    // values, which a plain char can hold.
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
  }
};

TEST(Dispatch, DynamicNamesResolveAfterTheTable) {
  auto bag = MakeObject<Bag>();
  EXPECT_EQ(Get(bag, "Count").ToInt32(), 2);
  EXPECT_EQ(Get(bag, "ALPHA").ToString(), "A");
  EXPECT_TRUE(HasMember(bag.get(), "beta"));
  EXPECT_FALSE(HasMember(bag.get(), "gamma"));
  try {
    Get(bag, "beta");
    ADD_FAILURE();
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_EQ(e.description(), "beta is broken");
  }
}

// The same names, where "beta" is a method: a caller that reads members before it calls them
// learns so from the object rather than from a table it does not have.
class VerbBag : public Bag, public DynamicMemberKinds {
 public:
  // Answers for the dynamic members alone. Count is in the table, where it is registered as a Get,
  // and so is still read and not called.
  bool IsCalledDynamic(DISPID id) override { return id == 102; }
};

TEST(Dispatch, DynamicMembersAreCalledWhenTheObjectSaysSo) {
  auto plain = MakeObject<Bag>();
  auto verbs = MakeObject<VerbBag>();
  struct Case {
    // Borrowed pointers: plain and verbs hold the references and outlive the array.
    IDispatch* object;
    const char* name;
    bool called;
  } cases[] = {{plain.get(), "alpha", false}, {plain.get(), "beta", false}, {verbs.get(), "alpha", false},
               {verbs.get(), "BETA", true},   {verbs.get(), "Count", false}};
  for (const auto& c : cases) EXPECT_EQ(IsCalledMember(c.object, DispIdOf(c.object, c.name)), c.called) << c.name;
}

// Objects of one class, each with a table of its own (a class may build its members at run
// time): "Which" is each object's number on the first and twice it on the second.
class Shaped : public Object {
 public:
  // The names trade places according to n. Shaped(1) reads Which through Number (1) and Other
  // through Twice (2); Shaped(2) reads Which through Twice (4) and Other through Number (2). The
  // order of registration differs too, so even the DISPID of a name differs between the two
  // objects.
  explicit Shaped(std::int32_t n)
      : n_(n),
        table_(DispatchTable::Build<Shaped>("Shaped")
                   .Get(n == 1 ? "Which" : "Other", &Shaped::Number)
                   .Get(n == 1 ? "Other" : "Which", &Shaped::Twice)
                   .Done()) {}
  // This table lives and dies with its object, unlike the static tables of the other classes here.
  const DispatchTable& Table() const override { return table_; }
  std::int32_t Number() const { return n_; }
  std::int32_t Twice() const { return 2 * n_; }

 private:
  std::int32_t n_;
  DispatchTable table_;
};

TEST(Dispatch, LateBoundCallsByNameKeepEachObjectsOwnAnswer) {
  // Calls by name remember the members a thread called last; each round after the first meets
  // what the rounds before left there.
  auto acct = MakeObject<Account>();
  auto one = MakeObject<Shaped>(1), two = MakeObject<Shaped>(2);
  auto bag = MakeObject<Bag>();
  for (int round = 0; round < 3; ++round) {
    // The value changes with the round, so an answer remembered in place of the member would show
    // up as the text of an earlier round.
    Put(acct, "Owner", "Ann" + std::to_string(round));
    EXPECT_EQ(Get(acct, "Owner").ToString(), "Ann" + std::to_string(round));
    EXPECT_EQ(Get(acct, "OWNER").ToString(), "Ann" + std::to_string(round));
    std::string name = "Owner";  // one buffer, another name in it
    EXPECT_EQ(Get(acct, name).ToString(), "Ann" + std::to_string(round));
    // The buffer keeps its address and length while the text becomes "Swner". Recognising a name
    // by its pointer would wrongly find Owner again.
    name[0] = 'S';
    try {
      Get(acct, name);
      ADD_FAILURE() << "Swner answered";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), 438);
    }
    // One class, two objects, two tables: a member remembered by class and name alone would give 2
    // here for the second object instead of 4.
    EXPECT_EQ(Get(one, "Which").ToInt32(), 1);
    EXPECT_EQ(Get(two, "Which").ToInt32(), 4);
    EXPECT_EQ(Get(one, "Other").ToInt32(), 2);
    EXPECT_EQ(Get(bag, "alpha").ToString(), "A");
    EXPECT_EQ(Call(acct, "Sum3", 1, 2, 3).ToInt32(), 6);
    // A remembered member still passes arguments on to its result's default member, puts
    // and puts by reference, and answers failed conversions with the language's errors.
    EXPECT_EQ(Get(acct, "Self", 5).ToString(), "entry5");
    EXPECT_EQ(acct->RefCount(), 1u);  // what the member handed back was released once
    PutRef(acct, "Partner", one);
    EXPECT_EQ(Get(acct, "Partner").RawDispatch(), one.get());
    Put(acct, "Partner", Variant::Nothing());
    EXPECT_TRUE(Get(acct, "Partner").IsNothing());
    // The last three go through a property without parameters. Self hands "x" to Entry's index,
    // which cannot convert it (13), and 1, 2 are one argument too many for Entry (450). Owner
    // returns text, which has no default member to take the 1, so that is a wrong argument count
    // as well (450).
    for (auto [call, number] : {std::pair<std::function<void()>, std::int32_t>{[&] { Call(acct, "Sum3", "x", 2, 3); }, 13},
                                {[&] { Call(acct, "Sum3", 1, 2); }, 449},
                                {[&] { Call(acct, "Sum3", 1, 2, 3, 4); }, 450},
                                {[&] { Put(acct, "Balance", 1); }, 438},
                                {[&] { Get(acct, "Self", "x"); }, 13},
                                {[&] { Get(acct, "Self", 1, 2); }, 450},
                                {[&] { Get(acct, "Owner", 1); }, 450}}) {
      try {
        call();
        ADD_FAILURE() << "no error " << number;
      } catch (const ComError& e) {
        EXPECT_EQ(e.number(), number) << e.what();
      }
    }
    try {
      Call(acct, "Fail", 1000);
      ADD_FAILURE() << "Fail answered";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), 1000);
      EXPECT_EQ(e.source(), "Account.Fail");
      EXPECT_EQ(e.description(), "It failed on purpose");
    }
  }
}

// A class that declares its one table for all its objects, and a class derived from it whose
// objects answer a table of their own under the same name.
class Counter : public Object {
 public:
  explicit Counter(std::int32_t n) : n_(n) {}
  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Counter>("Counter").Get("Which", &Counter::Number).Done();
    // The comma expression runs OneTableForAll once, when the first object is asked, and after the
    // table has been built. The declaration is valid only because this method returns the same
    // table for any Counter.
    static const bool forAll = (OneTableForAll(table), true);
    (void)forAll;
    return table;
  }
  std::int32_t Number() const { return n_; }

 protected:
  std::int32_t n_;
};
// Overriding Table() means that what Counter declared does not cover these objects. Which is the
// first member in both tables, so a caller that took Counter's table for a Doubled would find a
// member and quietly answer n instead of 2n.
class Doubled : public Counter {
 public:
  using Counter::Counter;
  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Doubled>("Doubled").Get("Which", &Doubled::Twice).Done();
    return table;
  }
  std::int32_t Twice() const { return 2 * n_; }
};

TEST(Dispatch, ClassesWithOneTableForAllStillAnswerEachObject) {
  auto one = MakeObject<Counter>(1), two = MakeObject<Counter>(2);
  // Holds 2 and must answer 4; the answer 2 would mean that Counter's member was used.
  auto four = MakeObject<Doubled>(2);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Get(one, "Which").ToInt32(), 1);
    EXPECT_EQ(Get(two, "which").ToInt32(), 2);
    EXPECT_EQ(Get(four, "Which").ToInt32(), 4);
    EXPECT_EQ(Get(Variant(four), "WHICH").ToInt32(), 4);
  }
}

TEST(Objects, FreedOnLastReleaseAndWeakReferencesExpire) {
  int destroyed = 0;
  WeakRef<Account> weak;
  {
    auto acct = MakeObject<Account>(&destroyed);
    weak = WeakRef<Account>(acct);
    // The weak reference adds nothing to the count.
    EXPECT_EQ(acct->RefCount(), 1u);
    {
      Variant held(acct);
      Variant copy = held;
      // One reference each for acct, held and copy: copying a Variant takes another reference to
      // the object and does not duplicate it.
      EXPECT_EQ(acct->RefCount(), 3u);
      EXPECT_TRUE(weak.Lock());
    }
    EXPECT_EQ(acct->RefCount(), 1u);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(weak.Lock());
}

// An object that, as it goes, looks at the Variant that held it.
class Watched : public Object {
 public:
  Watched(const Variant* holder, std::vector<std::string>* seen) : holder_(holder), seen_(seen) {}
  // Runs during the last release, so both the Variant and the list must still exist at that
  // moment. It records whether the Variant still points at an object.
  ~Watched() override { seen_->push_back(holder_->IsObject() && holder_->RawUnknown() ? "still held" : "let go"); }

 private:
  const Variant* holder_;
  std::vector<std::string>* seen_;
};

TEST(Objects, AVariantLetsGoOfItsObjectOnceAndHoldsItNoLongerAsItGoes) {
  // Every way a Variant lets go of its object, held as IDispatch or as IUnknown: the one
  // reference goes, and the object, as it goes, finds the Variant no longer holding it.
  const struct {
    const char* how;
    // Lambdas without captures convert to this plain function pointer. The "destroyed" way builds
    // a new Variant in the same place, because holder is checked afterwards and destroyed once
    // more at the end of its scope.
    void (*letGo)(Variant&);
  } ways[] = {{"cleared", [](Variant& v) { v.Clear(); }},
              {"copied over", [](Variant& v) { const Variant seven(7); v = seven; }},
              {"moved over", [](Variant& v) { v = Variant::Null(); }},
              {"destroyed", [](Variant& v) { v.~Variant(); ::new (static_cast<void*>(&v)) Variant(); }}};
  for (const bool asUnknown : {false, true})
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.how) + (asUnknown ? " (IUnknown)" : " (IDispatch)"));
      std::vector<std::string> seen;
      Variant holder;
      {
        auto object = MakeObject<Watched>(&holder, &seen);
        holder = asUnknown ? Variant::FromUnknown(object.get()) : Variant(object);
        // One reference is the local pointer's and one is the Variant's. After the block only the
        // Variant's is left, so letting go of it must free the object.
        EXPECT_EQ(object->RefCount(), 2u);
      }
      EXPECT_TRUE(seen.empty());
      way.letGo(holder);
      // Exactly one entry: the destructor ran once, and by then the Variant no longer held the
      // object.
      EXPECT_EQ(seen, std::vector<std::string>{"let go"});
      EXPECT_FALSE(holder.IsObject());
    }
}

TEST(Objects, ReferenceCyclesThroughPropertiesAreTheOwnersToBreak) {
  int destroyed = 0;
  {
    auto a = MakeObject<Account>(&destroyed);
    auto b = MakeObject<Account>(&destroyed);
    PutRef(a, "Partner", b);
    PutRef(b, "Partner", a);
    // Without this, each account would keep a reference to the other after both locals are gone,
    // and destroyed would stay 0. With it, a is freed at the end of the block and releases b in
    // turn, which makes 2.
    PutRef(b, "Partner", Variant::Nothing());  // the owner breaks the cycle
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(Objects, QueryInterfaceAnswersIUnknownAndIDispatchOnly) {
  auto acct = MakeObject<Account>();
  EXPECT_TRUE(ComPtr<IDispatch>(acct).As<IUnknown>());
  EXPECT_TRUE(ComPtr<IDispatch>(acct).As<IDispatch>());
  EXPECT_FALSE(ComPtr<IDispatch>(acct).As<IEnumVARIANT>());
  // Starts as a non-null value, so the null afterwards shows that the refusal itself cleared the
  // pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(acct->QueryInterface(IID_ISupportErrorInfo, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace com
