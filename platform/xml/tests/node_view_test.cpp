// Views over a parsed tree answer what the nodes answer: names with their prefix, the text
// below a node whatever it is made of, attributes, and the node itself when asked for it.
#include <gtest/gtest.h>

#include "xml/node_view.h"
#include "parse.h"

namespace {

// Compares NodeView, which reads a parsed tree directly, with the DOM nodes of the same document.
// Views are reached from the root by child name or by stepping through elements, and Wrap leads
// back to the DOM node. A view of nothing tests false, which ends the loops and marks a failed
// lookup.
TEST(NodeView, TextIsWhatTheNodeAnswersWhateverItIsMadeOf) {
  auto doc = Parse(
      "<r><empty/><plain>Ada &amp; Bo</plain><cdata><![CDATA[a<b]]></cdata><mixed>x<b>y</b>z</mixed>"
      "<parts>one<!--c-->two</parts><charref>&#233;t&#233;</charref></r>");
  const xml::NodeView root(*doc->documentElement());
  // Counted because the loop would also pass if it visited nothing.
  int seen = 0;
  for (auto e = root.FirstElement(); e; e = e.NextElement(), ++seen)
    EXPECT_EQ(e.Text(), e.Wrap()->text()) << e.Name();
  EXPECT_EQ(seen, 6);
  EXPECT_EQ(root.Child("plain").Text(), "Ada & Bo");
  EXPECT_EQ(root.Child("mixed").Text(), "xyz");
  EXPECT_EQ(root.Child("parts").Text(), "onetwo");
  EXPECT_TRUE(root.Child("mixed").HasElementChildren());
  EXPECT_FALSE(root.Child("plain").HasElementChildren());
}

TEST(NodeView, NamesAreMatchedWithTheirPrefix) {
  // The prefixed element comes first, so matching by local name alone would answer "prefixed" for
  // Name.
  auto doc = Parse("<r xmlns:q='urn:q'><q:Name>prefixed</q:Name><Name>plain</Name><Names>longer</Names></r>");
  const xml::NodeView root(*doc->documentElement());
  EXPECT_EQ(root.Child("Name").Text(), "plain");
  EXPECT_EQ(root.Child("q:Name").Text(), "prefixed");
  EXPECT_EQ(root.FirstElement().Name(), "q:Name");
  // Near misses: a longer and a shorter name, an unknown prefix, and names with one half empty.
  for (const char* other : {"q:Names", "x:Name", "Nam", ":Name", "q:"})
    EXPECT_FALSE(root.Child(other)) << other;
}

TEST(NodeView, AttributesAnswerAsTheElementsDo) {
  auto doc = Parse("<r><a requestID='7' empty='' amp='x&amp;y' xmlns:p='urn:p' p:id='9'/><b requestID='8'/></r>");
  const xml::NodeView root(*doc->documentElement());
  for (const char* element : {"a", "b"}) {
    auto e = root.Child(element);
    auto node = e.Wrap();
    // Includes a namespace declaration and an absent name, where both must still agree.
    for (const char* name : {"requestID", "empty", "amp", "p:id", "xmlns:p", "missing"})
      EXPECT_EQ(e.Attribute(name), node->Attribute(name)) << element << " " << name;
  }
  EXPECT_EQ(root.Child("b").Attribute("requestID"), "8");
  EXPECT_EQ(root.Child("a").Attribute("empty"), "");
  EXPECT_EQ(root.Child("b").Attribute("empty"), std::nullopt);
}

TEST(NodeView, TheNodeOfAViewIsTheDocumentsOwn) {
  auto doc = Parse("<r>\n  <a/>\n  <!--note-->\n  <b/>\n</r>");
  auto b = xml::NodeView(*doc->documentElement()).Child("b");
  ASSERT_TRUE(b);
  // The trailing line break would be the last child if blank text were kept in the tree.
  EXPECT_EQ(b.Wrap().get(), doc->documentElement()->lastChild().get());
  EXPECT_FALSE(b.NextElement());
  EXPECT_FALSE(xml::NodeView(*doc->documentElement()).Child("c"));
}

}  // namespace
