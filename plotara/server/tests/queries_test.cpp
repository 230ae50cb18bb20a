// The members that return the workspace's answer.
#include "server_fixture.h"

namespace plotara::server::test {
namespace {

// Checks what the query members send to the scripted engine and how its answers are converted on
// the way back. The first test runs a table by member name and compares the one recorded call,
// then the result, as Shape text, so type and value are checked together. The second covers
// failures. Answers must be scripted before the member is called.
TEST_F(ServerTest, QueriesPassTheirArgumentAndConvertArrayAnswers) {
  struct Case {
    const char* member;
    std::vector<Variant> args;
    const char* function;
    Variant answer;
    std::string argument, result;
  };
  const Case cases[] = {
      {"GetValue", {Variant("k")}, "chGetValue", Variant(com::SafeArray(com::VT_R8, {{1, 2}})), "8:k", "V[1..2](5:0,5:0)"},
      {"GetValue", {Variant("k")}, "chGetValue", Variant(2.5), "8:k", "5:2.5"},
      {"MapCoords", {Vec({Variant(1), Variant()})}, "chMapCoords", Vec({Variant(3)}), "V[0..1](3:1,Null)", "V[0..0](3:3)"},
      {"SetValue", {Variant("A"), Variant(std::int16_t{1})}, "chSetValue", Variant("ok"), "V[0..1](8:A,2:1)", "8:ok"},
      {"NextNote", {}, "chNextNote", Variant(std::int32_t{4}), "3:0", "3:4"},
      {"TextWidth", {Variant("12")}, "chTextWidth", Variant("31.5"), "8:12", "5:31.5"},
      {"Version", {}, "chVersion", Variant("1.0"), "Empty", "8:1.0"},
      {"LastError", {}, "chGetLastError", Variant("LENGTH ERROR"), "Empty", "8:LENGTH ERROR"},
  };
  for (const Case& c : cases) {
    // The rows share one engine: OnlyCall expects a single recorded call, and GetValue appears
    // twice with different answers.
    engine->Forget();
    engine->answers.clear();
    engine->Answer(c.function, c.answer);
    const Variant got = com::InvokeByName(chart.get(), c.member, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET,
                                          std::span<Variant>(const_cast<Variant*>(c.args.data()), c.args.size()));
    const auto call = OnlyCall();
    EXPECT_EQ(call.name, c.function);
    // Two arguments travel as one array: SetValue's "A" and 16-bit 1 arrive as V[0..1](8:A,2:1).
    EXPECT_EQ(Shape(call.right), c.argument) << c.member;
    EXPECT_EQ(Shape(got), c.result) << c.member;
  }
}

TEST_F(ServerTest, LastErrorNeverFailsAndTheOthersDo) {
  engine->Fail("chGetLastError", com::E_FAIL, "broken");
  EXPECT_EQ(com::Get(chart, "LastError").RawString(), "Unknown error!!!");
  // Text is converted when it reads as a number, as "31.5" does above; "wide" does not.
  engine->Answer("chTextWidth", Variant("wide"));
  EXPECT_EQ(FailureOf([&] { com::Call(chart, "TextWidth", "x"); }), com::E_UNEXPECTED);
  engine->Answer("chGetValue", Variant(com::SafeArray(com::VT_UI1, {{0, 2}, {0, 2}})));
  EXPECT_EQ(FailureOf([&] { com::Call(chart, "GetValue", "m"); }), com::E_UNEXPECTED);
}

}  // namespace
}  // namespace plotara::server::test
