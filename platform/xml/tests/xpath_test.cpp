// Selection: XPath 1.0 from documents and elements, values with quotes carried in as
// literals, namespace prefixes, and expressions that are refused.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "xml/document.h"
#include "xml/node_list.h"
#include "parse.h"
#include "xml/xpath.h"

namespace {

using com::ComPtr;
using xml::Document;

// XPath 1.0 literals have no escape character, so the quoting depends on the value. Without an
// apostrophe it goes in single quotes, with apostrophes alone in double quotes, and with both
// kinds it is split at the apostrophes and joined by concat. The last case shows that empty pieces
// are left out: an apostrophe at either end adds no empty argument.
TEST(XPathLiteral, QuotesEveryValue) {
  struct Case {
    const char* value;
    const char* literal;
  } cases[] = {
      {"plain", "'plain'"},
      {"", "''"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"it's \"x\"", "concat('it', \"'\", 's \"x\"')"},
      {"'", "\"'\""},
      {"'\"'", "concat(\"'\", '\"', \"'\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(xml::XPathLiteral(c.value), c.literal) << c.value;
}

// Checks the literals by evaluating them. For a'b'c"d the expression compares @name with
// concat('a', "'", 'b', "'", 'c"d'). Each element's text names its value, so finding the wrong
// entry fails as clearly as finding none.
TEST(XPathLiteral, SelectsTheEntryWhoseValueHasQuotes) {
  const char* values[] = {"plain", "it's", "say \"hi\"", "it's \"x\"", "'\"'", "a'b'c\"d"};
  auto doc = Parse("<prefs/>");
  for (const char* v : values) {
    auto pref = doc->CreateElement("pref");
    pref->SetAttribute("name", v);
    pref->put_text(std::string("value of ") + v);
    doc->documentElement()->AppendChild(*pref);
  }
  for (const char* v : values) {
    auto found = doc->SelectSingleNode("/prefs/pref[@name=" + xml::XPathLiteral(v) + "]");
    ASSERT_TRUE(found) << v;
    EXPECT_EQ(found->text(), std::string("value of ") + v);
  }
}

// Relative paths start at the node asked, while a leading slash starts at the document, so
// //version finds both versions even from inside a module.
TEST(XPath, SelectsInDocumentOrderFromAnyContext) {
  auto doc = Parse(
      "<qvml id='k'><info><versions><version match='3.*' module='m1'/>"
      "<version match='*' module='m2'/></versions></info>"
      "<module id='m1'><page/></module><module id='m2'/></qvml>");
  doc->SetProperty("SelectionLanguage", com::Variant("XPath"));
  auto rows = doc->SelectNodes("/qvml/info/versions/version");
  ASSERT_EQ(rows->length(), 2);
  // Positions in a node list count from 0, so item(1) is the second version, the one for m2.
  EXPECT_EQ(rows->item(1)->Attribute("module"), "m2");
  auto module = doc->SelectSingleNode("/qvml/module[@id='m1']");
  ASSERT_TRUE(module);
  EXPECT_EQ(module->SelectNodes("page")->length(), 1);          // relative to the element
  EXPECT_EQ(module->SelectNodes("//version")->length(), 2);     // absolute from anywhere
  EXPECT_EQ(module->SelectNodes("../module")->length(), 2);
  EXPECT_FALSE(doc->SelectSingleNode("/qvml/module[@id='none']"));
  auto attrs = doc->SelectNodes("//module/@id");
  ASSERT_EQ(attrs->length(), 2);
  // 2 is the DOM's node type for an attribute. Such a node has text but no parent, although it was
  // found through its element.
  EXPECT_EQ(attrs->item(0)->nodeType(), 2);
  EXPECT_EQ(attrs->item(0)->text(), "m1");
  EXPECT_EQ(attrs->item(0)->parentNode(), nullptr);
}

// The expressions fail for different reasons. In the first the literal ends after "it" and leaves
// stray text; count(//module) is valid XPath but gives a number, not nodes; the last uses a prefix
// bound to no namespace.
TEST(XPath, RefusesBadExpressions) {
  auto doc = Parse("<qvml><module id='a'/></qvml>");
  for (const char* bad : {"/qvml/module[@id='it's']", "//module[", "count(//module)", "",
                          "/qvml/nope:module"}) {
    EXPECT_THROW(doc->SelectNodes(bad), com::ComError) << bad;
  }
  com::Variant d{ComPtr<xml::Node>(doc)};
  // The same refusal must come through when the member is called by name.
  EXPECT_THROW(com::Call(d, "selectSingleNode", "//["), com::ComError);
  EXPECT_THROW(doc->SetProperty("SelectionLanguage", com::Variant("SQL")), com::ComError);
  EXPECT_THROW(doc->SetProperty("NoSuchProperty", com::Variant(true)), com::ComError);
}

// An unprefixed name in XPath 1.0 means no namespace, even where the document has a default one.
// The prefixes are the caller's own: y finds the element the document writes as x:a, because both
// stand for urn:x.
TEST(XPath, PrefixesComeFromSelectionNamespaces) {
  auto doc = Parse("<r xmlns='urn:d' xmlns:x='urn:x'><x:a/><b/></r>");
  EXPECT_EQ(doc->SelectNodes("/r/b")->length(), 0);  // no prefix: no namespace
  // The declarations are written as in a start tag, and either kind of quote is accepted.
  doc->SetProperty("SelectionNamespaces", com::Variant("xmlns:d='urn:d' xmlns:y=\"urn:x\""));
  EXPECT_EQ(doc->SelectNodes("/d:r/d:b")->length(), 1);
  EXPECT_EQ(doc->SelectNodes("/d:r/y:a")->length(), 1);
  // The settings survive a reload.
  doc->LoadXml("<r xmlns='urn:d'><b/><b/></r>");
  EXPECT_EQ(doc->SelectNodes("//d:b")->length(), 2);
  EXPECT_EQ(doc->GetProperty("SelectionLanguage").ToString(), "XPath");
}

}  // namespace
