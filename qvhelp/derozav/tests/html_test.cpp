// The SGMLNORM and HTML document types: tag lists, fields and presentation.
#include <gtest/gtest.h>

#include "doctypes/Html.h"
#include "doctypes/SgmlNorm.h"
#include "doctype_fixture.h"
#include "fixture.h"
#include "idb/Messages.h"

namespace {


// Feeds short markup texts to the HTML and SGMLNORM document types and compares the fields and
// messages that Parse collects, each field written as its name, a space and its text. A last test
// goes through Present instead, with a RESULT that points at a real file. Tag names match in
// either case and come out in capitals, and malformed input is checked by the exact wording of its
// message.
TEST(HtmlTest, FieldsOfTheHelpElements) {
  FieldDb db;
  HTML html(&db);
  // Blank titles give no field, and a start tag must match a whole name while </titles> still
  // closes <title>. With nested <content>, both elements end at the first </content>, so the outer
  // text is "a <content>b" and the rest is ignored without a message.
  const struct { const char* text; Fields fields; } cases[] = {
      {"<TITLE>  Help  </TITLE>", {"TITLE Help"}},
      {"<title></title><title>   </title>", {}},
      {"<title lang=en>Help</title>", {"TITLE Help"}},
      {"<title>Help</titles>", {"TITLE Help"}},
      {"<!-- note --><title>Help</title>", {"TITLE Help"}},
      {"<!DOCTYPE x [ <!ENTITY a b> ]><title>Help</title>", {"TITLE Help"}},
      {"<content>a <content>b</content> c</content>", {"CONTENT a <content>b", "CONTENT b"}},
      {"<b>bold</b><p>para</p><task>print</task>", {"TASK print"}},
      {"<titles>not a field tag</titles>", {}},
      {"<html><module>donors</module><keywords>gift</keywords><filename>a.htm</filename></html>",
       {"HTML <module>donors</module><keywords>gift</keywords><filename>a.htm</filename>", "MODULE donors",
        "KEYWORDS gift", "FILENAME a.htm"}},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(html, c.text);
    EXPECT_EQ(p.fields, c.fields) << c.text;
    EXPECT_TRUE(p.messages.empty()) << c.text;
  }
  // One FieldDb serves all the cases, so the front entry is the field that the first case defined.
  EXPECT_EQ(db.Defined.front(), "TITLE");
}

TEST(HtmlTest, ACommentEndsOnlyWhereTheThreeByteStepMeetsIt) {
  FieldDb db;
  HTML html(&db);
  // After "<!--" the scan takes the bytes in threes; "--->" here is not where a step lands.
  const Parsed p = Parse(html, "<!-- a ---><title>Hidden</title> --><title>Shown</title>");
  EXPECT_EQ(p.fields, (Fields{"TITLE Shown"}));
}

TEST(HtmlTest, MissingEndTagsAndOpenTags) {
  FieldDb db;
  HTML html(&db);
  Parsed p = Parse(html, "<html><title>Help</html>");
  EXPECT_EQ(p.fields, (Fields{"HTML <title>Help"}));
  // The offset is that of the tag's name, not of its "<": <html> fills bytes 0 to 5, "<" is byte 6
  // and "title" starts at 7. Only the unclosed element is lost; the enclosing HTML field is kept.
  EXPECT_EQ(p.messages, (Fields{"HTML Warning: \"page.htm\" offset 7: No end tag for <title> found, skipping field."}));
  p = Parse(html, "<title>Help</title");
  EXPECT_TRUE(p.fields.empty());
  // A tag cut off before its ">" fails the whole parse, so not even the complete <title> before it
  // yields a field.
  EXPECT_EQ(p.messages, (Fields{"Unable to parse HTML file \"page.htm\""}));
  p = Parse(html, "<html><title>Whole file</title></html>", true);
  EXPECT_EQ(p.fields, (Fields{"HTML <title>Whole file</title>", "TITLE Whole file"}));
}

TEST(SgmlNormTest, AttributesBecomeFields) {
  FieldDb db;
  SGMLNORM sgml(&db);
  Parsed p = Parse(sgml, "<title lang=en>Help</title>");
  // A tag with attributes gives its own field, then NAME@ with the whole attribute text, then one
  // NAME@ATTRIBUTE field for each attribute. Quotes stay part of a value, as in 'x y' below.
  EXPECT_EQ(p.fields, (Fields{"TITLE Help", "TITLE@ lang=en", "TITLE@LANG en"}));
  p = Parse(sgml, "<a href='x y' id=7>z</a>");
  EXPECT_EQ(p.fields, (Fields{"A z", "A@ href='x y' id=7", "A@HREF 'x y'", "A@ID 7"}));
  p = Parse(sgml, "<doc><open>text</doc>");
  EXPECT_EQ(p.fields, (Fields{"DOC <open>text"}));
  EXPECT_EQ(p.messages, (Fields{"HTML Warning: \"page.htm\" offset 6: No end tag for <open> found, skipping field."}));
  p = Parse(sgml, "<doc>text</doc");
  EXPECT_EQ(p.messages, (Fields{"Unable to parse `HTML' tags in file page.htm"}));
}

TEST(HtmlTest, BriefIsTheTitleOrTheFileName) {
  TempDir dir;
  dir.Write("page.htm", "<title>x</title>");
  FieldDb db;
  HTML html(&db);
  RESULT result;
  result.SetPath(STRING(dir.Path().c_str()));
  result.SetFileName(STRING("page.htm"));
  result.SetRecordStart(0);
  // Record ends are inclusive: the file has 16 bytes, so its last is 15.
  result.SetRecordEnd(15);
  STRING out;
  html.Present(result, STRING("B"), &out);
  EXPECT_EQ(out.Str(), "page.htm");  // no title field stored for it
  html.Present(result, STRING("F"), &out);
  EXPECT_EQ(out.Str(), "<title>x</title>");
  html.Present(result, STRING("F"), STRING("SUTRS"), 0, &out);
  EXPECT_EQ(out.Str(), "<title>x</title>");
  // The result is the length of the matched name without a leading slash or attributes, or 0 when
  // the name only begins like a field tag.
  EXPECT_EQ(HTML::IsFieldTag("/Title"), 5);
  EXPECT_EQ(HTML::IsFieldTag("title2"), 0);
  EXPECT_EQ(HTML::IsFieldTag("content class=x"), 7);
}

}  // namespace
