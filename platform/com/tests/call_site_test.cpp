// Call sites that keep the member their name reached: the same answers, errors and references as
// a call by name, for every object they meet, on any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "com/call_site.h"
#include "com/dispatch.h"
#include "com/late.h"
#include "com/one_table.h"

namespace com {
namespace {

class Ledger : public Object {
 public:
  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Ledger>("Test.Ledger")
        .Get("Owner", &Ledger::Owner)
        .Method("Sum3", &Ledger::Sum3)
        .Method("Fail", &Ledger::Fail)
        .Get("Entry", &Ledger::Entry, DISPID_VALUE)
        .Get("Self", &Ledger::Self)
        .Method("Note", &Ledger::Note)
        .Done();
    return table;
  }
  std::string Owner() const { return "Ann"; }
  std::int32_t Sum3(std::int32_t a, std::int32_t b, std::int32_t c) { return a + b + c; }
  void Fail(std::int32_t number) { Raise(number, "Ledger.Fail", "It failed on purpose"); }
  std::string Entry(std::int32_t index) const { return "entry" + std::to_string(index); }
  ComPtr<IDispatch> Self() { return ComPtr<IDispatch>(this); }
  std::string Note(std::optional<std::string> text) { return text.value_or("(none)"); }
};

// One table for all the objects of the class, and a derived class answering its own under the
// same name; and a class whose every object has a table of its own.
class Counter : public Object {
 public:
  explicit Counter(std::int32_t n) : n_(n) {}
  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Counter>("Test.Counter").Get("Which", &Counter::Number).Done();
    static const bool forAll = (OneTableForAll(table), true);
    (void)forAll;
    return table;
  }
  std::int32_t Number() const { return n_; }

 protected:
  std::int32_t n_;
};
class Doubled : public Counter {
 public:
  using Counter::Counter;
  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Doubled>("Test.Doubled").Get("Which", &Doubled::Twice).Done();
    return table;
  }
  std::int32_t Twice() const { return 2 * n_; }
};
class Shaped : public Object {
 public:
  explicit Shaped(std::int32_t n)
      : n_(n),
        table_(DispatchTable::Build<Shaped>("Test.Shaped")
                   .Get(n == 1 ? "Which" : "Other", &Shaped::Number)
                   .Get(n == 1 ? "Other" : "Which", &Shaped::Twice)
                   .Done()) {}
  const DispatchTable& Table() const override { return table_; }
  std::int32_t Number() const { return n_; }
  std::int32_t Twice() const { return 3 * n_; }

 private:
  std::int32_t n_;
  DispatchTable table_;
};
// A name the class answers itself, outside its table.
class Named : public Object {
 public:
  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Named>("Test.Named").Done();
    return table;
  }

 protected:
  HRESULT ResolveName(std::string_view name, DISPID& id) override {
    if (name != "Which") return DISP_E_UNKNOWNNAME;
    id = 101;
    return S_OK;
  }
  HRESULT InvokeDynamic(DISPID, WORD, std::span<Variant>, Variant* result, ExcepInfo*) override {
    if (result) *result = ++calls_;
    return S_OK;
  }

 private:
  std::int32_t calls_ = 0;
};

// What a call answered: its value, or its error's number, source and description.
std::string Outcome(const std::function<Variant()>& call) {
  try {
    const Variant v = call();
    return v.IsObject() ? "object" : v.ToDisplayString();
  } catch (const ComError& e) {
    return "error " + std::to_string(e.number()) + " " + e.source() + ": " + e.description();
  }
}

TEST(CallSite, AnswersAsTheCallByNameDoesEveryTime) {
  auto ledger = MakeObject<Ledger>();
  const Variant v(ledger);
  // Each case one site, called in rounds: the first finds the member, the rest use the kept one.
  static const CallSite owner("Owner"), ownerUpper("OWNER"), sum("Sum3"), fail("Fail"), self("Self"), note("Note"),
      missing("Nobody");
  struct Case {
    const char* what;
    std::function<Variant()> site, byName;
  } cases[] = {
      {"a property", [&] { return owner(v); }, [&] { return Get(v, "Owner"); }},
      {"another spelling", [&] { return ownerUpper(ledger); }, [&] { return Get(ledger, "OWNER"); }},
      {"a method's arguments", [&] { return sum(v, 1, 2, 3); }, [&] { return Call(v, "Sum3", 1, 2, 3); }},
      {"an argument that does not convert", [&] { return sum(v, "x", 2, 3); }, [&] { return Call(v, "Sum3", "x", 2, 3); }},
      {"too few arguments", [&] { return sum(v, 1, 2); }, [&] { return Call(v, "Sum3", 1, 2); }},
      {"too many arguments", [&] { return sum(v, 1, 2, 3, 4); }, [&] { return Call(v, "Sum3", 1, 2, 3, 4); }},
      {"the member's own error", [&] { return fail(v, 1000); }, [&] { return Call(v, "Fail", 1000); }},
      {"arguments to the result's default member", [&] { return self(v, 5); }, [&] { return Get(v, "Self", 5); }},
      {"no arguments after some", [&] { return self(v); }, [&] { return Get(v, "Self"); }},
      {"an optional argument left out", [&] { return note(v); }, [&] { return Call(v, "Note"); }},
      {"an optional argument given", [&] { return note(v, "memo"); }, [&] { return Call(v, "Note", "memo"); }},
      {"an unknown name", [&] { return missing(v); }, [&] { return Get(v, "Nobody"); }},
      {"Nothing", [&] { return owner(Variant::Nothing()); }, [&] { return Get(Variant::Nothing(), "Owner"); }},
      {"no object", [&] { return owner(Variant(3)); }, [&] { return Get(Variant(3), "Owner"); }},
  };
  for (int round = 0; round < 3; ++round)
    for (const auto& c : cases) EXPECT_EQ(Outcome(c.site), Outcome(c.byName)) << c.what << ", round " << round;
  EXPECT_EQ(Outcome(cases[0].site), "Ann");
  EXPECT_EQ(Outcome(cases[6].site), "error 1000 Ledger.Fail: It failed on purpose");
  EXPECT_EQ(Outcome(cases[7].site), "entry5");
  // What the members handed back was let go once, as the caller let go of it: the test's own
  // two references are left.
  EXPECT_EQ(ledger->RefCount(), 2u);
}

TEST(CallSite, AnswersEachObjectItMeets) {
  auto one = MakeObject<Counter>(1), two = MakeObject<Counter>(2);
  auto four = MakeObject<Doubled>(2);
  auto shapedOne = MakeObject<Shaped>(1), shapedTwo = MakeObject<Shaped>(2);
  auto named = MakeObject<Named>();
  static const CallSite which("Which");
  // Alternating classes, more of them than a site finds members for, and objects of one class
  // with tables of their own.
  for (int round = 0; round < 4; ++round) {
    EXPECT_EQ(which(one).ToInt32(), 1);
    EXPECT_EQ(which(two).ToInt32(), 2);
    EXPECT_EQ(which(four).ToInt32(), 4);
    EXPECT_EQ(which(shapedOne).ToInt32(), 1);
    EXPECT_EQ(which(shapedTwo).ToInt32(), 6);
    EXPECT_EQ(which(named).ToInt32(), round + 1);  // answered by the object itself each time
    EXPECT_EQ(which(Variant(two)).ToInt32(), 2);
  }
}

TEST(CallSite, ServesManyThreadsAtOnce) {
  // Each thread calls one site on objects of two classes, its own and shared ones.
  static const CallSite which("Which");
  auto shared = MakeObject<Counter>(7);
  auto sharedDoubled = MakeObject<Doubled>(7);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      auto own = MakeObject<Counter>(t);
      for (int i = 0; i < 20000; ++i) {
        if (which(own).ToInt32() != t) ++wrong;
        if (which(i % 2 ? ComPtr<Counter>(shared) : ComPtr<Counter>(sharedDoubled)).ToInt32() != (i % 2 ? 7 : 14)) ++wrong;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(shared->RefCount(), 1u);
}

}  // namespace
}  // namespace com
