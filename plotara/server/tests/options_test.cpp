// The option properties: each read through "chQuery" and written through "chFix" with its
// code, values shaped by the property's kind.
#include "server/OptionTable.h"
#include "server_fixture.h"

namespace plotara::server::test {
namespace {

// The kind of the property decides the form, not the type the caller used: BarLimit sends the
// integer 12 as the text "12", Gap sends the text "0.5" as a double, and ArrowStyle wraps a single
// 3 in an array. Whole-number arrays round halves to the even neighbour, so CellSize turns 2.5 and
// 3.5 into 2 and 4.
TEST_F(ServerTest, WritesSendTheCodeLeftAndTheValueShapedByTheKind) {
  struct Case {
    const char* property;
    Variant value;
    const char* code;
    std::string sent;
  };
  const Case cases[] = {
      {"ArrowStyle", Variant(std::int32_t{3}), "AS", "R8[0..0](3)"},
      {"ArrowStyle", Vec({Variant(1), Variant(2), Variant(3)}, 1), "AS", "R8[1..3](1,2,3)"},
      {"ILabels", Vec({Variant(1), Variant(2.5)}), "IL", "S[0..1](1,2.5)"},
      {"XLabels", Vec({Variant(1), Variant(2.5)}), "XL", "V[0..1](3:1,5:2.5)"},
      {"CellSize", Vec({Variant(2.5), Variant(3.5)}), "CE", "I4[0..1](2,4)"},
      {"PieCentre", Vec({Variant(0.5)}), "PI", "R4[0..0](0.5)"},
      {"BarLimit", Variant(std::int32_t{12}), "BL", "8:12"},
      {"IndexOrigin", Variant(std::int32_t{-3}), "IO", "8:-3"},
      {"Heading", Variant(std::int32_t{5}), "HE", "8:5"},
      {"Gap", Variant("0.5"), "GA", "5:0.5"},
      {"MarginLeft", Variant(std::int32_t{12}), "ML", "5:12"},
      {"TowerAspect", Variant(0.5), "TA", "5:0.5"},
      {"Colours", Vec({Variant(255), Variant()}), "CO", "V[0..1](3:255,Empty)"},  // not cleaned
      {"PieRadii", Variant(2.0), "RA", "V[0..0](5:2)"},
      {"Radii", Variant(2.0), "RA", "V[0..0](5:2)"},
      {"ZoneAttribs", Variant("z"), "ZA", "8:z"},
      {"ZoneAttributes", Variant("z"), "ZA", "8:z"},
  };
  for (const Case& c : cases) {
    engine->Forget();
    com::Put(chart, c.property, c.value);
    const auto call = OnlyCall();
    EXPECT_EQ(call.kind + " " + call.name, "Call chFix") << c.property;
    // The code goes on the left as a text and the value on the right; swapping them would change
    // what chFix is asked to do.
    EXPECT_EQ(Shape(call.left), std::string("8:") + c.code) << c.property;
    EXPECT_EQ(Shape(call.right), c.sent) << c.property;
  }
}

// The value is shaped before the engine is called, so a failure leaves the option in the workspace
// as it was. Both an array of two dimensions and a text that is no number are refused.
TEST_F(ServerTest, AWriteThatCannotBeShapedFailsAndSendsNothing) {
  com::SafeArray twoDims(com::VT_VARIANT, {{0, 2}, {0, 2}});
  EXPECT_EQ(FailureOf([&] { com::Put(chart, "XRange", Variant(std::move(twoDims))); }), com::E_UNEXPECTED);
  EXPECT_EQ(FailureOf([&] { com::Put(chart, "XRange", Vec({Variant("low")})); }), com::E_UNEXPECTED);
  EXPECT_TRUE(engine->calls.empty());
  // Read-only options have no write.
  EXPECT_NE(FailureOf([&] { com::Put(chart, "Equation", Variant("y=x")); }), com::S_OK);
}

// The answer is converted to the property's own type whatever type the workspace used: BarLimit
// takes a small integer, a byte, 2.5 (read as 2) or the text "17". An XRange answer keeps its
// form, but a typed array comes back as one of VARIANTs with the same bounds.
TEST_F(ServerTest, ReadsAskChQueryAndConvertTheAnswer) {
  struct Case {
    const char* property;
    Variant answer;
    std::string read;  // empty: fails with E_UNEXPECTED
  };
  const Case cases[] = {
      {"MarginTop", Variant(13.5), "5:14"},
      {"MarginTop", Variant(12.5), "5:12"},
      {"BarLimit", Variant(std::int16_t{-2}), "3:-2"},
      {"BarLimit", Variant(std::uint8_t{200}), "3:200"},
      {"BarLimit", Variant(2.5), "3:2"},
      {"BarLimit", Variant("17"), "3:17"},
      {"BarLimit", Variant("many"), ""},
      {"Heading", Variant(std::int32_t{4}), "8:4"},
      {"Heading", Variant::Null(), ""},
      {"Gap", Variant("0.25"), "5:0.25"},
      {"TowerAspect", Variant(0.5), "4:0.5"},
      {"XRange", Variant(com::SafeArray(com::VT_R8, {{1, 2}})), "V[1..2](5:0,5:0)"},
      {"XRange", Vec({Variant(1)}), "V[0..0](3:1)"},
      {"XRange", Variant(7.0), "5:7"},
  };
  for (const Case& c : cases) {
    engine->Forget();
    engine->Answer("chQuery", c.answer);
    Variant got;
    // The result is assigned only if the read does not throw, so it is compared only for the rows
    // expected to succeed.
    const com::HRESULT hr = FailureOf([&] { got = com::Get(chart, c.property); });
    // The query is made in the failing rows too, since there it is the answer that cannot be
    // converted.
    const auto call = OnlyCall();
    EXPECT_EQ(call.kind + " " + call.name, "Call chQuery");
    EXPECT_EQ(Shape(call.left), "3:0");
    EXPECT_EQ(Shape(call.right).size(), 4u);  // "8:" and the two-letter code
    if (c.read.empty()) EXPECT_EQ(hr, com::E_UNEXPECTED) << c.property;
    else EXPECT_EQ(Shape(got), c.read) << c.property;
  }
}

// 149 properties less one for each of the two shared codes leave 147. A new property that reuses a
// code by mistake breaks this sum.
TEST(OptionTableTest, EveryPropertyHasItsOwnCodeButTheTwoPairsThatShareOne) {
  std::map<std::string, std::vector<std::string>> byCode;
  for (const auto& o : kOptions) byCode[o.code].push_back(o.name);
  EXPECT_EQ(kOptionCount, 149u);
  // This count must come before the lookups below, because operator[] adds an entry for a code it
  // does not find.
  EXPECT_EQ(byCode.size(), 147u);
  EXPECT_EQ(byCode["RA"], (std::vector<std::string>{"PieRadii", "Radii"}));
  EXPECT_EQ(byCode["ZA"], (std::vector<std::string>{"ZoneAttribs", "ZoneAttributes"}));
}

}  // namespace
}  // namespace plotara::server::test
