// The DOM: reading names and values, namespaces, CDATA, attributes in document order,
// parse errors with their position, tree changes and their errors, nodes that outlive their
// tree or move to another document, loading and saving files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "xml/document.h"
#include "xml/node_list.h"
#include "parse.h"

namespace {

using com::ComPtr;
using com::Variant;
using xml::Document;
using xml::Node;

// Exercises the DOM by parsing short XML strings, then comparing what the nodes answer and how the
// tree is written back. Names joins the node names of a list with commas, so one string comparison
// covers both content and order. Some tests call the C++ methods directly, others go by member
// name through com::Get, com::Put and com::Call, as automation callers do. Each test builds its
// own documents, and the DomFiles tests also get a scratch directory that is removed afterwards.
// Where a test runs a table of cases, the case is printed with a failure.
std::string Names(const ComPtr<xml::NodeList>& list) {
  std::string out;
  for (const auto& n : list->Nodes()) out += (out.empty() ? "" : ",") + n->nodeName();
  return out;
}

TEST(Dom, NamesOfNamespacedNodes) {
  auto doc = Parse(
      "<r xmlns='urn:default' xmlns:q='urn:q'><q:item q:kind='a' plain='b'/><child/>"
      "<?pi data?><!--note--></r>");
  auto root = doc->documentElement();
  auto item = root->firstChild();
  auto kind = item->GetAttributeNode("q:kind");
  // The default namespace reaches the unprefixed element child but not the unprefixed attribute
  // plain, whose URI stays empty. Node kinds without a qualified name, such as comments and the
  // document, answer a fixed #name and an empty base name.
  struct Case {
    ComPtr<Node> node;
    const char* name;
    const char* base;
    const char* prefix;
    const char* uri;
    xml::NodeType type;
  } cases[] = {
      {root, "r", "r", "", "urn:default", xml::NodeType::Element},
      {item, "q:item", "item", "q", "urn:q", xml::NodeType::Element},
      {kind, "q:kind", "kind", "q", "urn:q", xml::NodeType::Attribute},
      {item->GetAttributeNode("plain"), "plain", "plain", "", "", xml::NodeType::Attribute},
      {item->nextSibling(), "child", "child", "", "urn:default", xml::NodeType::Element},
      {root->childNodes()->item(2), "pi", "pi", "", "", xml::NodeType::ProcessingInstruction},
      {root->lastChild(), "#comment", "", "", "", xml::NodeType::Comment},
      {ComPtr<Node>(doc), "#document", "", "", "", xml::NodeType::Document},
  };
  for (const auto& c : cases) {
    // Stops the test on a missing node, since the checks below dereference it.
    ASSERT_TRUE(c.node) << c.name;
    EXPECT_EQ(c.node->nodeName(), c.name);
    EXPECT_EQ(c.node->baseName(), c.base) << c.name;
    EXPECT_EQ(c.node->prefix(), c.prefix) << c.name;
    EXPECT_EQ(c.node->namespaceURI(), c.uri) << c.name;
    EXPECT_EQ(c.node->Type(), c.type) << c.name;
  }
  EXPECT_EQ(item->Attribute("xmlns:q"), std::nullopt);  // declared on the root, not here
  EXPECT_EQ(root->Attribute("xmlns:q"), "urn:q");
}

TEST(Dom, ValuesByNodeType) {
  // The element has four children: the text, the CDATA section, the comment and b. The attribute x
  // is not among them.
  auto doc = Parse("<a x='1'>one<![CDATA[ <two> & ]]><!--c--><b>three</b></a>");
  auto a = doc->documentElement();
  auto kids = a->childNodes();
  ASSERT_EQ(kids->length(), 4);
  // Elements and documents have no value of their own, so they answer Null instead of an empty
  // string.
  EXPECT_TRUE(a->nodeValue().IsNull());
  EXPECT_TRUE(doc->nodeValue().IsNull());
  EXPECT_EQ(kids->item(0)->nodeValue().ToString(), "one");
  // 4 is the DOM's number for a CDATA section.
  EXPECT_EQ(kids->item(1)->nodeType(), 4);
  EXPECT_EQ(kids->item(1)->nodeValue().ToString(), " <two> & ");
  EXPECT_EQ(kids->item(2)->nodeValue().ToString(), "c");
  // Text joins "one", " <two> & " and "three" in document order. The comment between them adds
  // nothing, and the spaces inside the section are kept.
  EXPECT_EQ(a->text(), "one <two> & three");
  EXPECT_EQ(doc->text(), "one <two> & three");
  EXPECT_EQ(a->GetAttributeNode("x")->nodeValue().ToString(), "1");
  EXPECT_FALSE(kids->item(4));  // past the end: nothing
  // Reading an element's value gives Null, but writing one is an error.
  EXPECT_THROW(a->put_nodeValue(Variant("x")), com::ComError);
}

TEST(Dom, PreferenceEntriesKeepTheirCDataUntilChanged) {
  auto doc = Parse("<prefs/>");
  auto pref = doc->CreateElement("pref");
  pref->SetAttribute("cat", "mailing");
  pref->SetAttribute("name", "server");
  // Two closing brackets are allowed inside a section, as only ]]> ends it. The value therefore
  // stays in one section and needs no escaping.
  pref->AppendChild(*doc->CreateCDATASection("smtp & <x> ]] \"q\""));
  doc->documentElement()->AppendChild(*pref);
  // The xml of a document ends with a line break, CR LF, while that of a single element does not,
  // as the last check of this test shows.
  EXPECT_EQ(doc->xml(),
            "<prefs><pref cat=\"mailing\" name=\"server\"><![CDATA[smtp & <x> ]] \"q\"]]></pref></prefs>\r\n");

  auto reread = Parse(doc->xml());
  auto entry = reread->documentElement()->firstChild();
  EXPECT_EQ(entry->text(), "smtp & <x> ]] \"q\"");
  // Setting the text replaces the section with an ordinary text node, so the < is now written as
  // an entity.
  entry->put_text("a<b");
  EXPECT_EQ(entry->xml(), "<pref cat=\"mailing\" name=\"server\">a&lt;b</pref>");
}

TEST(Dom, AttributesStayInDocumentOrder) {
  auto doc = Parse("<e zeta='1' alpha='2' mid='3'/>");
  auto e = doc->documentElement();
  e->SetAttribute("alpha", "changed");  // a change keeps its place
  e->SetAttribute("new", "4");          // a new one comes last
  auto attrs = e->attributes();
  std::string order;
  // Enumerates through the automation interface, so the order is checked both there and through
  // item() below.
  com::ForEach(Variant(attrs), [&](const Variant& a) {
    order += com::Get(a, "nodeName").ToString() + "=" + com::Get(a, "nodeValue").ToString() + ";";
  });
  EXPECT_EQ(order, "zeta=1;alpha=changed;mid=3;new=4;");
  EXPECT_EQ(attrs->length(), 4);
  EXPECT_EQ(attrs->item(3)->nodeName(), "new");
  EXPECT_EQ(e->xml(), "<e zeta=\"1\" alpha=\"changed\" mid=\"3\" new=\"4\"/>");
}

TEST(Dom, AMissingAttributeIsNullAnEmptyOneIsEmptyText) {
  auto doc = Parse("<e empty=''/>");
  Variant e(doc->documentElement());
  // A caller can tell an attribute that is present but empty from one that is absent: the first
  // gives a string of length zero, the second gives Null.
  Variant empty = com::Call(e, "getAttribute", "empty");
  Variant missing = com::Call(e, "getAttribute", "missing");
  EXPECT_TRUE(empty.IsString());
  EXPECT_EQ(empty.ToString(), "");
  EXPECT_TRUE(missing.IsNull());
  com::Call(e, "removeAttribute", "empty");
  EXPECT_TRUE(com::Call(e, "getAttribute", "empty").IsNull());
  com::Call(e, "removeAttribute", "never-there");  // no error
  // A number is accepted as the value and reads back as text.
  com::Call(e, "setAttribute", "n", 12);
  EXPECT_EQ(com::Call(e, "getAttribute", "n").ToString(), "12");
}

TEST(Dom, ParseErrorsGiveCodeReasonAndPosition) {
  struct Case {
    const char* text;
    int line;
    int linepos;
    const char* src;
  } cases[] = {
      {"<a>\n  <b>\n</a>", 3, 5, "</a>"},
      {"<a x='1' x='2'/>", 1, 0, "<a x='1' x='2'/>"},
      {"<a/><b/>", 1, 0, "<a/><b/>"},
      {"<?xml version='1.0'?>\r\n<a>&undefined;</a>", 2, 0, "<a>&undefined;</a>"},
  };
  for (const auto& c : cases) {
    // A new document for each case, so no error or tree is left over from the one before.
    auto doc = com::MakeObject<Document>();
    EXPECT_FALSE(doc->LoadXml(c.text)) << c.text;
    const xml::ParseError& e = doc->LastError();
    EXPECT_NE(e.errorCode, 0) << c.text;
    EXPECT_FALSE(e.reason.empty()) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text << ": " << e.reason;
    if (c.linepos) {
      EXPECT_EQ(e.linepos, c.linepos) << c.text;
    }
    EXPECT_EQ(e.srcText, c.src) << c.text;
    // A failed load leaves an empty document.
    EXPECT_FALSE(doc->documentElement()) << c.text;
    EXPECT_EQ(doc->xml(), "");
  }
  auto doc = com::MakeObject<Document>();
  // Empty and blank input have no element at all and get their own error code, so callers can tell
  // them from malformed markup.
  for (const char* blank : {"", "  \r\n"}) {
    EXPECT_FALSE(doc->LoadXml(blank));
    EXPECT_EQ(doc->LastError().errorCode, xml::kErrorNoTopElement);
  }
  // The same object has just failed twice, so this shows that a successful load clears the earlier
  // error.
  EXPECT_TRUE(doc->LoadXml("<ok/>"));
  EXPECT_EQ(com::Get(com::Get(Variant(ComPtr<Node>(doc)), "parseError"), "errorCode").ToInt32(), 0);
}

TEST(Dom, TextGivenToLoadXmlIsTakenAsItIs) {
  // The text is already decoded: a declared encoding does not apply to it.
  for (const char* text : {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9</a>",
                           "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"}) {
    // C3 A9 is é in UTF-8. Were the ISO-8859-1 declaration obeyed, the two bytes would read as two
    // characters, and under UTF-16 the text would not parse as markup at all.
    auto doc = com::MakeObject<Document>();
    EXPECT_TRUE(doc->LoadXml(text)) << text << ": " << doc->LastError().reason;
    EXPECT_EQ(doc->text(), "\xC3\xA9") << text;
  }
}

TEST(Dom, ADocumentTypeCanBeRemoved) {
  auto doc = Parse("<!DOCTYPE a [<!ELEMENT a ANY>]><a/>");
  // The document type is a child of the document, standing before the document element.
  auto dtd = doc->firstChild();
  ASSERT_EQ(dtd->Type(), xml::NodeType::DocumentType);
  doc->RemoveChild(*dtd);
  EXPECT_EQ(doc->xml(), "<a/>\r\n");
}

TEST(Dom, ExternalEntitiesAreNotRead) {
  auto doc = com::MakeObject<Document>();
  // The result of the load is not checked, because either outcome will do. What matters is that
  // the content of the named file does not show up in the text.
  doc->LoadXml("<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>");
  EXPECT_EQ(doc->text().find("root:"), std::string::npos);
}

// References stay references in the tree; what they stand for is budgeted against the input,
// so a small document cannot read as gigabytes of text.
TEST(Dom, EntityExpansionIsLimitedRelativeToTheInput) {
  // Builds a document declaring an entity e of entityChars characters. With nested set, f stands
  // for ten references to e, and the body refers to f instead, so each reference counts tenfold.
  auto document = [](int entityChars, int references, bool nested) {
    std::string xml = "<!DOCTYPE a [<!ENTITY e '" + std::string(static_cast<std::size_t>(entityChars), 'x') + "'>";
    if (nested) xml += "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>";
    xml += "]><a>";
    for (int i = 0; i < references; ++i) xml += nested ? "&f;" : "<b>&e;</b>";
    return xml + "</a>";
  };
  struct Case { const char* name; int chars, references; bool nested, loads; };
  // The expanded sizes are 5,000 characters, one billion, two billion and 10,000. The third takes
  // only about 70 KB of input: 10,000 characters for e and 20,000 references of three characters
  // each.
  const Case cases[] = {
      {"a few references", 100, 50, false, true},
      {"ten thousand characters a hundred thousand times", 10000, 100000, false, false},
      {"nested: ten thousand characters ten times, twenty thousand times", 10000, 20000, true, false},
      {"nested but small", 10, 100, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = com::MakeObject<Document>();
    EXPECT_EQ(doc->LoadXml(document(c.chars, c.references, c.nested)), c.loads);
    if (c.loads) {
      // Reading the text expands the references, so its size is the full product, for example 10 *
      // 100 * 10 = 10,000 for the small nested case.
      EXPECT_EQ(doc->text().size(), static_cast<std::size_t>(c.chars * c.references * (c.nested ? 10 : 1)));
    } else {
      // Parser errors are reported as a base plus libxml2's own code. 89 is its entity loop error,
      // which also stands for expansion beyond the limit, although nothing here refers to itself.
      EXPECT_EQ(doc->parseError()->ErrorCode(), xml::kErrorMalformedBase + 89);
      EXPECT_EQ(doc->parseError()->Reason(), "Detected an entity reference loop");
      EXPECT_FALSE(doc->documentElement());
    }
  }
}

TEST(Dom, TreeChangesThatAreRefused) {
  auto doc = Parse("<r><a><b/></a><c/></r>");
  auto r = doc->documentElement();
  auto a = r->firstChild();
  auto b = a->firstChild();
  auto c = r->lastChild();
  // The attribute and the text node are created but not yet attached, so the cases that use them
  // fail because of the place they are put in, not because of where they come from.
  auto attr = doc->CreateAttribute("x");
  auto text = doc->CreateTextNode("t");
  // Each entry holds one change that would break the tree: a cycle, a second document element, a
  // node kind where it cannot stand, or a reference node that is not a direct child.
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"ancestor under its descendant", [&] { b->AppendChild(*a); }},
      {"node under itself", [&] { a->AppendChild(*a); }},
      {"second document element", [&] { doc->AppendChild(*doc->CreateElement("two")); }},
      {"text at the top", [&] { doc->AppendChild(*text); }},
      {"attribute as a child", [&] { r->AppendChild(*attr); }},
      {"child under a text node", [&] { text->AppendChild(*c); }},
      {"remove a grandchild", [&] { r->RemoveChild(*b); }},
      {"insert before a non-child", [&] { r->InsertBefore(*text, b.get()); }},
      {"replace a non-child", [&] { r->ReplaceChild(*text, *b); }},
  };
  // All cases share one document, so a refused change must leave it exactly as it was. A half-done
  // removal in one case would also spoil the cases after it.
  std::string before = doc->xml();
  for (const auto& c2 : cases) {
    EXPECT_THROW(c2.change(), com::ComError) << c2.name;
    EXPECT_EQ(doc->xml(), before) << c2.name;
  }
}

// No XML document holds a NUL character: a text with one is refused, never kept cut short at it.
TEST(Dom, TextsHoldingANulCharacterAreRefused) {
  auto doc = Parse("<r a=\"x\">t<!--c--></r>");
  auto r = doc->documentElement();
  // The explicit length of 6 counts the NUL. Without it the string would end there and hold only
  // "A".
  const std::string nul("A\0dams", 6);
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"attribute", [&] { r->SetAttribute("a", nul); }},
      {"new attribute", [&] { r->SetAttribute("b", nul); }},
      {"element text", [&] { r->put_text(nul); }},
      {"text node", [&] { r->firstChild()->put_text(nul); }},
      {"comment", [&] { r->lastChild()->put_text(nul); }},
      {"created text", [&] { doc->CreateTextNode(nul); }},
      {"created section", [&] { doc->CreateCDATASection(nul); }},
      {"created comment", [&] { doc->CreateComment(nul); }},
  };
  const std::string before = doc->xml();
  for (const auto& c : cases) {
    // Uses try instead of EXPECT_THROW because the description of the error is checked as well.
    try {
      c.change();
      ADD_FAILURE() << c.name << ": taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), "The text holds a NUL character (code 0), which an XML document cannot hold.") << c.name;
    }
    // The old values must survive: a refusal that came after the old text was cleared would show
    // up here.
    EXPECT_EQ(doc->xml(), before) << c.name;
  }
}

TEST(Dom, InsertRemoveReplaceKeepNodeIdentity) {
  auto doc = Parse("<r><a/><b/><c/></r>");
  auto r = doc->documentElement();
  auto a = r->firstChild();
  auto c = r->lastChild();
  // c is already a child, so inserting it moves it: a,b,c becomes c,a,b without a removal first.
  r->InsertBefore(*c, a.get());
  EXPECT_EQ(Names(r->childNodes()), "c,a,b");
  auto removed = r->RemoveChild(*a);
  EXPECT_EQ(removed.get(), a.get());
  EXPECT_FALSE(a->parentNode());
  EXPECT_EQ(Names(r->childNodes()), "c,b");
  // The new node comes first and the replaced one second. The list goes from c,b to a,b, and the
  // node taken out is returned.
  auto old = r->ReplaceChild(*a, *c);
  EXPECT_EQ(old.get(), c.get());
  EXPECT_EQ(Names(r->childNodes()), "a,b");
  EXPECT_EQ(r->firstChild().get(), a.get());  // one wrapper per node
  EXPECT_EQ(a->parentNode().get(), r.get());
  // The document element can be swapped.
  doc->SetDocumentElement(*c);
  EXPECT_EQ(doc->xml(), "<c/>\r\n");
}

TEST(Dom, AdjacentTextNodesStaySeparate) {
  auto doc = Parse("<r/>");
  auto r = doc->documentElement();
  auto t1 = doc->CreateTextNode("one");
  auto t2 = doc->CreateTextNode("two");
  // libxml2's own xmlAddChild merges a text node into a text neighbour and frees the added one.
  // Here t2 is still held, so both nodes must stay in the tree as they are.
  r->AppendChild(*t1);
  r->AppendChild(*t2);
  EXPECT_EQ(r->childNodes()->length(), 2);
  EXPECT_EQ(t2->nodeValue().ToString(), "two");
  EXPECT_EQ(r->text(), "onetwo");
}

TEST(Dom, NodesOutliveTheirTreeAndTheirDocumentObject) {
  ComPtr<Node> kept, detached;
  {
    // The block ends the life of the document object, leaving only the two node pointers declared
    // outside it.
    auto doc = Parse("<r><a><b>text</b></a><c/></r>");
    kept = doc->documentElement()->firstChild();
    detached = doc->documentElement()->lastChild();
    doc->documentElement()->RemoveChild(*detached);
    doc->LoadXml("<other/>");  // the old tree lives on for the nodes still held
    EXPECT_EQ(doc->xml(), "<other/>\r\n");
  }
  EXPECT_EQ(kept->xml(), "<a><b>text</b></a>");
  // The held node still has its parent, so the whole old tree is alive, not only the part below
  // the node.
  EXPECT_EQ(kept->parentNode()->nodeName(), "r");
  // The owner document answers with the old tree, whose first child is r, although the object it
  // came from had already loaded another one.
  EXPECT_EQ(kept->ownerDocument()->firstChild()->nodeName(), "r");
  EXPECT_EQ(detached->xml(), "<c/>");
  // Text replaced under a held child: the child stays usable, out of the tree.
  auto b = kept->firstChild();
  kept->put_text("new");
  EXPECT_EQ(kept->xml(), "<a>new</a>");
  EXPECT_FALSE(b->parentNode());
  EXPECT_EQ(b->xml(), "<b>text</b>");
}

TEST(Dom, MovingNodesBetweenDocuments) {
  auto source = Parse("<s xmlns:m='urn:m'><m:item m:k='v'><deep>d</deep></m:item><keep/></s>");
  auto target = Parse("<t/>");
  auto item = source->documentElement()->firstChild();
  auto deep = item->firstChild();
  // Appending a node of another document moves it, with no import step. It leaves the source tree,
  // as the next check shows.
  target->documentElement()->AppendChild(*item);
  EXPECT_EQ(source->xml(), "<s xmlns:m=\"urn:m\"><keep/></s>\r\n");
  EXPECT_EQ(item->namespaceURI(), "urn:m");
  EXPECT_EQ(item->ownerDocument().get(), static_cast<Node*>(target.get()));
  // The change of owner reaches the descendants too, including one whose wrapper existed before
  // the move.
  EXPECT_EQ(deep->ownerDocument().get(), static_cast<Node*>(target.get()));
  source.reset();  // the source document goes; the moved nodes must not go with it
  // Uses local-name() because the target has no prefix registered for the namespace. The deep
  // element has no prefix and no default namespace around it, so its plain name matches.
  auto again = target->SelectSingleNode("/t/*[local-name()='item']/deep");
  EXPECT_EQ(again.get(), deep.get());
  std::string text = target->xml();
  // The declaration of m stood on the source's root, which did not move. The target needs a
  // declaration of its own, or its text would not parse again.
  EXPECT_NE(text.find("xmlns:m=\"urn:m\""), std::string::npos) << text;
  EXPECT_NE(text.find("m:k=\"v\""), std::string::npos) << text;
  auto reread = Parse(text);
  EXPECT_EQ(reread->documentElement()->firstChild()->namespaceURI(), "urn:m");
}

// A document that shares its names parses the same tree, and nodes moved out of it or into it
// keep their names after the document they came from has gone.
TEST(Dom, SharedNamesReadTheSameAndMoveEitherWay) {
  // Covers sharing on the source only, on the target only, and on both, since a moved node may
  // pass between different stores of names. The trace prints the flags as digits, so 10 is the
  // first case.
  struct Case {
    bool sourceShares, targetShares;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  const std::string text = "<s xmlns:m='urn:m'><m:item m:k='v' plain='p'><deep>d &amp; e</deep></m:item><keep/></s>";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceShares) + std::to_string(c.targetShares));
    auto source = com::MakeObject<Document>();
    // Set before the load, as it concerns how the names are kept while parsing.
    source->ShareNames(c.sourceShares);
    ASSERT_TRUE(source->LoadXml(text));
    EXPECT_EQ(source->xml(), Parse(text)->xml());
    auto target = com::MakeObject<Document>();
    target->ShareNames(c.targetShares);
    ASSERT_TRUE(target->LoadXml("<t/>"));
    auto item = source->documentElement()->firstChild();
    auto keep = source->documentElement()->lastChild();
    target->documentElement()->AppendChild(*item);
    // item moves to the target while keep is only detached, so after the source is released keep
    // belongs to no tree but must still have its name.
    source->documentElement()->RemoveChild(*keep);
    source.reset();
    ASSERT_TRUE(target->LoadXml(target->xml()));  // the moved nodes' first tree goes too
    EXPECT_EQ(item->nodeName(), "m:item");
    EXPECT_EQ(item->Attribute("plain"), "p");
    // The declaration of m now stands on the moved element itself, before its other attributes.
    EXPECT_EQ(item->xml(), "<m:item xmlns:m=\"urn:m\" m:k=\"v\" plain=\"p\"><deep>d &amp; e</deep></m:item>");
    EXPECT_EQ(keep->xml(), "<keep/>");
  }
}

TEST(Dom, CloneNodeShallowAndDeep) {
  auto doc = Parse("<r><a x='1'><b/></a></r>");
  auto a = doc->documentElement()->firstChild();
  // A shallow clone keeps the attributes and drops the children.
  auto shallow = a->CloneNode(false);
  auto deep = a->CloneNode(true);
  EXPECT_EQ(shallow->xml(), "<a x=\"1\"/>");
  EXPECT_EQ(deep->xml(), "<a x=\"1\"><b/></a>");
  // A clone starts without a parent and enters the tree only when it is appended.
  EXPECT_FALSE(deep->parentNode());
  doc->documentElement()->AppendChild(*deep);
  EXPECT_EQ(doc->documentElement()->childNodes()->length(), 2);
  // Cloning the document gives a separate object with equal content.
  auto copy = doc->CloneNode(true);
  EXPECT_NE(copy.get(), static_cast<Node*>(doc.get()));
  EXPECT_EQ(copy->xml(), doc->xml());
}

TEST(Dom, ChildListFollowsTheTreeAndEnumerates) {
  auto doc = Parse("<r><a/><b/></r>");
  auto r = doc->documentElement();
  // The list is fetched once, before the change. The later answers show that it follows the tree
  // and is not a snapshot.
  Variant list = com::Get(Variant(r), "childNodes");
  EXPECT_EQ(com::Get(list, "length").ToInt32(), 2);
  r->AppendChild(*doc->CreateElement("c"));
  EXPECT_EQ(com::Get(list, "length").ToInt32(), 3);
  // Indexes start at 0, so 2 is the element just added.
  EXPECT_EQ(com::Get(com::Call(list, "item", 2), "nodeName").ToString(), "c");
  std::string names;
  com::ForEach(list, [&](const Variant& n) { names += com::Get(n, "nodeName").ToString(); });
  EXPECT_EQ(names, "abc");
}

TEST(Dom, AutomationFaceBuildsADocument) {
  Variant doc(com::MakeObject<Document>());
  com::Put(doc, "async", false);
  EXPECT_TRUE(com::Call(doc, "loadXML", "<prefs/>").ToBool());
  // 4 is the state of a document that has finished loading.
  EXPECT_EQ(com::Get(doc, "readyState").ToInt32(), 4);
  Variant el = com::Call(doc, "createElement", "pref");
  com::Call(el, "setAttribute", "cat", "general");
  com::Call(el, "appendChild", com::Call(doc, "createTextNode", "v"));
  Variant root = com::Get(doc, "documentElement");
  com::Call(root, "appendChild", el);
  EXPECT_EQ(com::Get(doc, "xml").ToString(), "<prefs><pref cat=\"general\">v</pref></prefs>\r\n");
  com::Call(root, "removeChild", el);
  // An absent node is Nothing, an empty object reference, whereas an absent attribute value is
  // Null.
  EXPECT_TRUE(com::Get(root, "firstChild").IsNothing());
  // An element-only member on a text node is not supported.
  Variant textNode = com::Call(doc, "createTextNode", "x");
  try {
    com::Call(textNode, "getAttribute", "a");
    ADD_FAILURE() << "getAttribute on a text node";
  } catch (const com::ComError& e) {
    // 438 is the automation error for an object that does not support the property or method.
    EXPECT_EQ(e.number(), 438);
  }
}

// Gives each test an empty directory. The process id in its name keeps test programs running at
// the same time apart, and TearDown removes it so that the next test in the same process starts
// clean.
class DomFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("xml-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Opens the file in binary mode, so encodings and line breaks are compared byte for byte.
  std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir_;
};

TEST_F(DomFiles, SaveAndLoadRoundTrip) {
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>caf\xE9</a>\n";
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before it is loaded.
  std::ofstream(dir_ / "latin.xml", std::ios::binary) << latin;
  auto doc = com::MakeObject<Document>();
  // Either separator names the file.
  std::string windowsStyle = dir_.string() + "\\latin.xml";
  ASSERT_TRUE(doc->Load(windowsStyle)) << doc->LastError().reason;
  // The single byte E9 on disk becomes the UTF-8 pair C3 A9 in memory.
  EXPECT_EQ(doc->documentElement()->text(), "caf\xC3\xA9");
  doc->Save(dir_ / "copy.xml");
  EXPECT_NE(Read(dir_ / "copy.xml").find("caf\xE9"), std::string::npos);  // kept its encoding
  EXPECT_TRUE(doc->Load("file://" + (dir_ / "copy.xml").string()));

  // No declaration in, none out; UTF-8 by default.
  doc->LoadXml("<b>\xC3\xA9</b>");
  doc->Save(dir_ / "plain.xml");
  // A saved file ends with LF alone, unlike the xml property with its CR LF.
  EXPECT_EQ(Read(dir_ / "plain.xml"), "<b>\xC3\xA9</b>\n");
}

TEST_F(DomFiles, MissingFilesAndUnwritablePaths) {
  auto doc = com::MakeObject<Document>();
  // A missing file makes the load answer false with an error code to read, while a failed save
  // below throws.
  EXPECT_FALSE(doc->Load((dir_ / "none.xml").string()));
  EXPECT_EQ(doc->LastError().errorCode, xml::kErrorObjectNotFound);
  doc->LoadXml("<a/>");
  // Saving does not create the directories on the way.
  EXPECT_THROW(doc->Save(dir_ / "no" / "such" / "dir.xml"), com::ComError);
}

}  // namespace
