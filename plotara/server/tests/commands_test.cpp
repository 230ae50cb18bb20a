// The chart commands: the workspace function each calls and the shape of its one argument.
#include "server_fixture.h"

namespace plotara::server::test {
namespace {

// One row of the table: a member, its arguments in the order a caller writes them, and what the
// workspace must receive.
struct CommandCase {
  const char* member;
  std::vector<Variant> args;
  std::string call;  // "Call1 chBar" or "Call0 chClose"
  // The argument as Shape writes it: a VARIANT type number and the value, so 3:1 is the integer 1,
  // 5:2.5 a double and 8:n a text. An array shows its element type and bounds first, as in
  // I4[0..1](3,0), where V stands for VARIANT elements and S for texts.
  std::string argument;
};

// Rows with fewer arguments pin the defaults: Trellis with 3 alone sends (3,0), and WriteKey with
// nothing sends -32768 twice. Others pin a conversion: Note turns its position into doubles, while
// text passes 1 and 2.5 on as they came. An empty argument reaches chBar as Null but chInclude and
// chTable as Empty.
TEST_F(ServerTest, CommandsCallTheirFunctionWithTheArgumentShaped) {
  const std::string f = "/tmp/picture.bmp";
  const CommandCase cases[] = {
      {"Barchart", {Vec({Variant(1), Variant(2)})}, "Call1 chBar", "V[0..1](3:1,3:2)"},
      {"Barchart", {Variant()}, "Call1 chBar", "Null"},
      {"Include", {Variant()}, "Call1 chInclude", "Empty"},
      {"Table", {Variant()}, "Call1 chTable", "Empty"},
      {"Venn", {Vec({Variant(), Variant(1)})}, "Call1 chVenn", "V[0..1](Empty,3:1)"},
      {"Frequency", {Variant(1)}, "Call1 chFreq", "3:1"},
      {"Response", {Variant(1)}, "Call1 chResp", "3:1"},
      {"Linegraph", {Variant(1)}, "Call1 chPlot", "3:1"},
      {"MinMax", {Variant(1)}, "Call1 chVline", "3:1"},
      {"WriteKey", {}, "Call1 chWriteKey", "R8[0..1](-32768,-32768)"},
      {"WriteKey", {Variant(1.5), Variant(2)}, "Call1 chWriteKey", "R8[0..1](1.5,2)"},
      {"New", {Variant(1), Variant(2), Variant(3), Variant(4)}, "Call1 chNew", "I4[0..3](1,2,3,4)"},
      {"Trellis", {Variant(3)}, "Call1 chTrellis", "I4[0..1](3,0)"},
      {"Bookmark", {Variant("Top")}, "Call1 chBookmark", "V[0..3](8:Top,3:0,3:1,8:)"},
      {"Bookmark", {Variant("Top"), Variant(2), Variant(false), Variant("#a")}, "Call1 chBookmark",
       "V[0..3](8:Top,3:2,3:0,8:#a)"},
      {"Bitmap", {Variant(f), Variant(1), Variant(2)}, "Call1 chBitmap", "V[0..3](8:" + f + ",3:1,3:2,3:96)"},
      {"Metafile", {Variant(f), Variant(1), Variant(2)}, "Call1 chMetafile", "V[0..4](8:" + f + ",3:1,3:2,3:0,3:0)"},
      {"Hint", {Variant(1), Variant(2), Variant("h")}, "Call1 chHref", "V[0..2](3:1,3:2,8:h)"},
      {"HRef", {Variant(1), Variant(2), Variant("u")}, "Call1 chHref", "V[0..2](3:1,3:2,8:u)"},
      {"Tip", {Variant(1), Variant(2), Variant("t")}, "Call1 chTip", "V[0..2](3:1,3:2,8:t)"},
      {"DefineDash", {Variant(2), Variant(5)}, "Call1 chDefineDash", "V[0..1](3:2,R8[0..0](5))"},
      {"DefineFont", {Variant("A"), Variant("Arial")}, "Call1 chDefineFont", "S[0..2](A,Arial,)"},
      {"Note", {Variant("n"), Variant(1), Variant(2)}, "Call1 chNote", "V[0..4](8:n,5:1,5:2,5:0,5:0)"},
      {"JavaSet", {Variant("fill"), Variant(), Variant(1)}, "Call1 chJSet", "V[0..4](8:fill,Null,3:1,3:0,8:)"},
      {"text", {Variant("t"), Variant(1), Variant(2.5)}, "Call1 chText", "V[0..2](8:t,3:1,5:2.5)"},
      {"Name", {Variant("n")}, "Call1 chName", "8:n"},
      {"SetNewLine", {Variant("|")}, "Call1 chSetNewline", "8:|"},
      {"NewFrame", {}, "Call0 chClose", "Empty"},
      {"Null", {}, "Call0 chNul", "Empty"},
      {"YSec", {}, "Call0 chYsec", "Empty"},
  };
  // Gives chBar something to answer, so that the check for an empty result proves the answer was
  // dropped and not merely that there was none.
  engine->Answer("chBar", Variant("the workspace's answer"));
  for (const CommandCase& c : cases) {
    // Starts the record anew for each row, since OnlyCall below expects a single call.
    engine->Forget();
    // The span needs elements it may change, while the table is const, hence the cast.
    Variant result = com::InvokeByName(chart.get(), c.member, com::DISPATCH_METHOD,
                                       std::span<Variant>(const_cast<Variant*>(c.args.data()), c.args.size()));
    EXPECT_TRUE(result.IsEmpty()) << c.member;  // what the function answers never comes back
    const auto call = OnlyCall();
    // The kind is part of the check: members with nothing to pass must use Call0, and their right
    // argument then reads as Empty.
    EXPECT_EQ(call.kind + " " + call.name, c.call) << c.member;
    EXPECT_EQ(Shape(call.right), c.argument) << c.member;
  }
}

}  // namespace
}  // namespace plotara::server::test
