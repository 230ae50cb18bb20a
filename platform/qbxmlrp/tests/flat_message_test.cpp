// A message read flat: the plain forms read as the document reads them (names, texts,
// attributes, the blanks it keeps), the description check answers the same on both, and
// every other form is left to the document.
#include <gtest/gtest.h>

#include "Descriptions.h"
#include "FlatMessage.h"
#include "com/object.h"
#include "xml/document.h"
#include "xml/node_view.h"

namespace {

using qbxmlrp::FlatMessage;

// The two trees hold the same elements, texts and attributes, in the same order.
void ExpectSame(xml::NodeView doc, FlatMessage::View flat, const std::string& where) {
  // A failed assertion returns from this call alone. It has to come first, because the lines below
  // read from both views.
  ASSERT_EQ(bool(doc), bool(flat)) << where;
  ASSERT_EQ(doc.Type(), flat.Type()) << where;
  EXPECT_EQ(doc.Text(), flat.Text()) << where;
  EXPECT_EQ(doc.TextIsBlank(), flat.TextIsBlank()) << where;
  // A text node has no name, attributes or children to compare, so the recursion ends here.
  if (!doc.IsElement()) return;
  EXPECT_EQ(doc.Name(), flat.Name()) << where;
  // Attributes are looked up by these names and not listed from the element, so a case using
  // another name is not compared on it until the name is added here.
  for (const char* a : {"a", "b", "requestID"}) EXPECT_EQ(doc.Attribute(a), flat.Attribute(a)) << where << " @" << a;
  auto d = doc.FirstChild();
  auto f = flat.FirstChild();
  for (; d && f; d = d.Next(), f = f.Next()) ExpectSame(d, f, where + "/" + d.Name());
  // The loop stops at the shorter list, so one view still being set here means that the other tree
  // had fewer children.
  EXPECT_EQ(bool(d), bool(f)) << where << ": one has more children";
}

TEST(ResponderFlatMessage, ReadsThePlainFormsAsTheDocumentDoes) {
  // The cases cover both quote styles, the five named entities, blanks inside and between
  // elements, and a byte order mark. One writes é directly, as &#233; and as &#xE9;, which all
  // have to read alike.
  const char* cases[] = {
      "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
      "<CustomerAddRq requestID=\"7\"><CustomerAdd><Name>Ada</Name></CustomerAdd></CustomerAddRq></QBXMLMsgsRq></QBXML>",
      "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<R>\n  <N>A &amp; B &lt;C&gt; &quot;d&quot; &apos;e&apos;</N>\n</R>\n",
      "<R><N>Caf\xC3\xA9 &#233;&#xE9; &#x1F600;</N><M a='x &amp; y' b=\"&#65;\"/></R>",
      "\xEF\xBB\xBF<R>\n\t<N>  </N>\n\t<E/><F></F>\n</R>",
      "<R>text <N>n</N>  </R>",  // blanks beside a text stay
      "<R a=\"1\" b = '2' >\n  <N>x</N>\n</R  >",
  };
  for (const char* text : cases) {
    auto doc = com::MakeObject<xml::Document>(4);
    ASSERT_TRUE(doc->LoadXml(text)) << text;
    FlatMessage flat;
    // The comparison below would mean nothing if the flat reader had declined the text, so the
    // test stops here in that case.
    ASSERT_TRUE(flat.Read(text)) << text;
    ExpectSame(xml::NodeView(*doc->documentElement()), flat.Root(), text);
  }
}

TEST(ResponderFlatMessage, LeavesEveryOtherFormToTheDocument) {
  // The list mixes well-formed XML, such as comments, CDATA and namespaces, with broken texts such
  // as a wrong end tag or a doubled attribute. The flat reader gives the same false for both.
  const char* cases[] = {
      "<!DOCTYPE R><R/>",
      "<R><!-- a note --><N>x</N></R>",
      "<R><N><![CDATA[x]]></N></R>",
      "<R>\r\n<N>x</N></R>",
      "<q:R xmlns:q=\"urn:x\"/>",
      "<R xmlns=\"urn:x\"/>",
      "<R><N>&nbsp;</N></R>",
      "<R><N>&#0;</N></R>",
      "<R><N>x]]>y</N></R>",
      "<R><N>x</M></R>",
      "<R><N>x</N>",
      "<R/><S/>",
      "<R/>tail",
      "<R>\xC3(</R>",
      "<R>\x01</R>",
      "<R a=\"x\ty\"/>",
      "<R a=\"1\" a=\"2\"/>",
      "<R a=\"1\"b=\"2\"/>",
      "<R a=\"<\"/>",
      " <?xml version=\"1.0\"?><R/>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R/>",
      "<?xml encoding=\"utf-8\"?><R/>",
      "<R><?pi x?></R>",
      "",
  };
  for (const char* text : cases) {
    FlatMessage flat;
    // False says only that the text was not read flat, not that it is malformed; telling those
    // apart is left to the document.
    EXPECT_FALSE(flat.Read(text)) << text;
  }
}

TEST(ResponderFlatMessage, TheDescriptionCheckAnswersAsForTheDocument) {
  qbxmlrp::Descriptions d;
  d.Define("Ref", "ListID:id FullName");
  // Beside valid values, the cases bring wrong order, a repeat, bad forms, nested elements, loose
  // text, another edition's element and an unknown one, so many kinds of answer are compared.
  d.Define("Entry", "TxnDate:date IsAdjustment:bool ParentRef:Ref Kind:enum(A,B) Note@2.0 Sin:text#CA");
  const char* cases[] = {
      "<E><TxnDate>2026-12-01</TxnDate><ParentRef><FullName>C &amp; D</FullName></ParentRef><Note>n</Note></E>",
      "<E>\n  <TxnDate>2026-12-01</TxnDate>\n  <IsAdjustment>true</IsAdjustment>\n</E>",
      "<E><IsAdjustment>true</IsAdjustment><TxnDate>2026-12-01</TxnDate></E>",
      "<E><TxnDate>2026-12-01</TxnDate><TxnDate>2026-12-02</TxnDate></E>",
      "<E><TxnDate>1 Dec</TxnDate></E>",
      "<E><Kind>C</Kind></E>",
      "<E><TxnDate><Y>2026</Y></TxnDate></E>",
      "<E>loose text<Note>n</Note></E>",
      "<E><Sin>1</Sin></E>",
      "<E><Other/></E>",
  };
  for (const char* text : cases) {
    auto doc = com::MakeObject<xml::Document>(4);
    ASSERT_TRUE(doc->LoadXml(text)) << text;
    FlatMessage flat;
    ASSERT_TRUE(flat.Read(text)) << text;
    // Note begins at 2.0, so the first case is refused at 1.0 and fits at 13.0. The two answers
    // are compared as whole texts, so the wording of a refusal must match too.
    for (double version : {1.0, 13.0})
      EXPECT_EQ(d.Check(*doc->documentElement(), "Entry", version), d.Check(flat.Root(), "Entry", version))
          << text << " @" << version;
  }
}

}  // namespace
