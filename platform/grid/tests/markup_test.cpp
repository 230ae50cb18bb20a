// Cell markup that reaches pages: the sanitiser keeps a few formatting tags and nothing that
// runs, and link cells escape their text and accept only plain colours.
#include <gtest/gtest.h>

#include "grid/markup.h"

namespace grid {
namespace {

// One input and the exact markup expected back. The name becomes part of the gtest test name, so
// it must be unique in the suite and hold only letters, digits and underscores.
struct SanitizeCase {
  const char* name;
  const char* in;
  const char* out;
};

class Sanitize : public ::testing::TestWithParam<SanitizeCase> {};

// The whole output is compared, so a stray space or a changed quote style in a kept tag fails too.
TEST_P(Sanitize, KeepsOnlyTheFormattingTags) { EXPECT_EQ(SanitizeHtml(GetParam().in), GetParam().out); }

// Script, style and iframe elements go with their contents, while a dropped link leaves its text:
// "go" survives without its tag. An existing &amp; stays single, and only the bare ampersand in
// "Jerry & co" is escaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sanitize,
    ::testing::Values(
        SanitizeCase{"KeptTags", "<b>Bold</b> and <i>it</i><br>", "<b>Bold</b> and <i>it</i><br>"},
        SanitizeCase{"ScriptDropped", "<script>external.Quit()</script>x", "x"},
        SanitizeCase{"UpperCaseScriptDropped", "<SCRIPT src=a.js></SCRIPT >y", "y"},
        SanitizeCase{"ImageHandlerDropped", "<img src=x onerror=\"external.Quit()\">z", "z"},
        SanitizeCase{"HandlerAttributeDropped", "<b onclick='external.Quit()'>b</b>", "<b>b</b>"},
        SanitizeCase{"FontColourKept", "<font color='#FF0000' face=x>r</font>", "<font color='#FF0000'>r</font>"},
        SanitizeCase{"ScriptColourRefused", "<font color=\"javascript:alert(1)\">r</font>", "<font>r</font>"},
        SanitizeCase{"LinkDropped", "<a href='javascript:external.Quit()'>go</a>", "go"},
        SanitizeCase{"EntitiesKept", "Tom &amp; Jerry & co", "Tom &amp; Jerry &amp; co"},
        SanitizeCase{"StrayMarksEscaped", "1 < 2 > 0 \"q\"", "1 &lt; 2 &gt; 0 &quot;q&quot;"},
        SanitizeCase{"CommentDropped", "<!-- <script> -->ok", "ok"},
        SanitizeCase{"StyleDropped", "<style>body{}</style><u>u</u>", "<u>u</u>"},
        SanitizeCase{"FrameDropped", "<iframe src=x>inner</iframe>after", "after"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LinkMarkup, EscapesTheTextAndRefusesOddColours) {
  // An empty colour gives the default, #0000FF.
  EXPECT_EQ(LinkMarkup("", "Open"), "<font color='#0000FF'><u>Open</u></font>");
  EXPECT_EQ(LinkMarkup("#FF0000", "Open"), "<font color='#FF0000'><u>Open</u></font>");
  // The quote in this colour would end the attribute and start an onclick, so the whole value
  // gives way to the default instead of being escaped.
  EXPECT_EQ(LinkMarkup("red' onclick='x", "<script>x</script>"),
            "<font color='#0000FF'><u>&lt;script&gt;x&lt;/script&gt;</u></font>");
}

}  // namespace
}  // namespace grid
