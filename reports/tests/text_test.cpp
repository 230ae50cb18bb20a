// The pure text work of the reports module: CSV fields and lines read back, template parts,
// report-script markers, the RTF escape and the charts' SVG.
#include <gtest/gtest.h>

#include "reports/Chart.h"
#include "reports/Csv.h"
#include "reports/Template.h"
#include "xml/document.h"
#include "xml/node.h"

namespace reports {
namespace {

TEST(Csv, FieldsWithSeparatorsQuotesAndLineBreaksAreQuotedAndReadBack) {
  const std::vector<std::string> fields = {"plain", "a, b", "say \"hi\"", "two\r\nlines", "", "one\nline", "tab\there"};
  const std::string line = CsvLine(fields);
  EXPECT_EQ(line, "plain,\"a, b\",\"say \"\"hi\"\"\",\"two\r\nlines\",,\"one\nline\",tab\there\r\n");
  const auto back = CsvRead(line + CsvLine({"x", "y"}));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], fields);
  EXPECT_EQ(back[1], (std::vector<std::string>{"x", "y"}));
}

TEST(Template, MarkersAreParsedOnceIntoParts) {
  struct Case {
    const char* text;
    std::vector<std::pair<TemplatePart::Kind, std::string>> parts;
  };
  const Case cases[] = {
      {"<b><%=Report.caption%></b>", {{TemplatePart::kLiteral, "<b>"}, {TemplatePart::kCaption, ""}, {TemplatePart::kLiteral, "</b>"}}},
      {"%%=Report.SubCaption%%", {{TemplatePart::kSubCaption, ""}}},
      {"<%=Report.settings(\"abc\")%>", {{TemplatePart::kSetting, "abc"}}},  // the whole quoted path: none of it is dropped
      {"<%=Report.colour%>", {{TemplatePart::kError, ""}}},
      {"<%=Field(\"Name\")%>", {{TemplatePart::kField, "Name"}}},
      {"<%=Field(\"\")%>x", {{TemplatePart::kLiteral, "x"}}},
      {"<%=Script.fmt.upper%>", {{TemplatePart::kScript, "fmt"}}},
      {"<%=Script.fmt%>", {{TemplatePart::kNoFunction, ""}}},  // no function: raised on expanding
      {"<%=Script.fmt.%>", {{TemplatePart::kScript, "fmt"}}},  // an empty function name fails when run
      {"<%Column(\"total\")%><th>Total</th><%End Column%>",
       {{TemplatePart::kColumn, "total"}, {TemplatePart::kLiteral, "<th>Total</th>"}, {TemplatePart::kEndColumn, ""}}},
      {"<%Column(\"\")%>x", {{TemplatePart::kLiteral, "x"}}},
      {"<%=Script.%>", {}},
      {"<%something else%>", {}},
      {"<td><%=Total(\"amount\")%></td>", {{TemplatePart::kLiteral, "<td>"}, {TemplatePart::kLiteral, "</td>"}}},  // sums are a script's
  };
  for (const Case& c : cases) {
    const auto parts = ParseTemplate(c.text);
    ASSERT_EQ(parts.size(), c.parts.size()) << c.text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].kind, c.parts[i].first) << c.text;
      if (parts[i].kind != TemplatePart::kLiteral || !c.parts[i].second.empty())
        EXPECT_EQ(parts[i].text, c.parts[i].second) << c.text;
    }
  }
  EXPECT_EQ(ParseTemplate("<%=Script.fmt.upper%>")[0].function, "upper");
}

TEST(Template, ScriptMarkersBecomeTheIncludesNames) {
  EXPECT_EQ(TranslateScript("%%Report.ReturnVal = ignored%% = 1"), "ReturnValue = 1");
  EXPECT_EQ(TranslateScript("x = %%Report.Settings(\"view\", \"index\")%%;"),
            "x = ReportEngine.GetSetting(\"view\", \"index\");");
  EXPECT_EQ(TranslateScript("a%%Other%%b"), "ab");
}

TEST(Template, ValuesAreEscapedForTheViewTheyEnter) {
  EXPECT_EQ(EscapeFor(Escape::kHtml, "<b>\"x\" & 'y'</b>"), "&lt;b&gt;&quot;x&quot; &amp; &#39;y&#39;&lt;/b&gt;");
  EXPECT_EQ(EscapeFor(Escape::kRtf, "{\\b} x\r\ny \xC3\xA9 \xF0\x9F\x98\x80"),
            "\\{\\\\b\\} x\\line y \\u233? \\u-10179?\\u-8704?");
  EXPECT_EQ(EscapeFor(Escape::kNone, "<b>"), "<b>");
}

// The chart engine draws the labels as shapes: no label's markup reaches the page, every kind
// is well-formed SVG, and bars and points come one per label; an empty chart says so.
TEST(Chart, TheEngineDrawsEachKindAndNoLabelReachesThePageAsMarkup) {
  for (const ChartKind kind : {ChartKind::kBar, ChartKind::kLine, ChartKind::kPie}) {
    const std::string svg = ChartSvg(kind, "Donors <all>", {{"<script>", 3}, {"B&B", 1}});
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    xml::Document doc;
    EXPECT_TRUE(doc.LoadXml(svg)) << static_cast<int>(kind);
    EXPECT_EQ(doc.documentElement() ? doc.documentElement()->nodeName() : std::string(), "svg");
    const bool points = kind != ChartKind::kPie;
    EXPECT_EQ(svg.find("id=\"point-2-1\"") != std::string::npos, points) << static_cast<int>(kind);
    EXPECT_EQ(svg.find("id=\"point-3-1\""), std::string::npos);
  }
  EXPECT_NE(ChartSvg(ChartKind::kBar, "x", {}).find("No records to display"), std::string::npos);
}

}  // namespace
}  // namespace reports
