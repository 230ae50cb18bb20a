// The element-description check on its own: order, repeats, required elements, value forms,
// versions and places shared by several elements.
#include <gtest/gtest.h>

#include "Descriptions.h"
#include "com/object.h"
#include "xml/document.h"

namespace {

// The check of the element `text` against the description of `aggregate`.
std::string CheckOf(const qbxmlrp::Descriptions& d, const std::string& text, const std::string& aggregate,
                    double version = 13.0) {
  // The text goes through the full XML document first, so the descriptions see a parsed element
  // and not the raw text.
  auto doc = com::MakeObject<xml::Document>(4);
  EXPECT_TRUE(doc->LoadXml(text)) << text;
  // The fallback is not empty, so a text that fails to load can never pass for one that fits.
  return doc->documentElement() ? d.Check(*doc->documentElement(), aggregate, version) : "not loaded";
}

TEST(ResponderDescriptions, AnElementFitsOrSaysWhyNot) {
  qbxmlrp::Descriptions d;
  d.Define("Ref", "ListID:id FullName");
  // The exclamation mark makes AccountRef required: a Debit holding just an Amount is answered
  // with "AccountRef is missing", while a Line without an Amount fits.
  d.Define("Line", "AccountRef!:Ref Amount:amount");
  d.Define("Entry", "TxnDate:date IsAdjustment:bool Debit*:Line|Credit*:Line Kind:enum(A,B) Note@2.0 Sin:text#CA");
  struct Case {
    const char* xml;
    const char* fault;  // words of the answer, "" when it fits
  } cases[] = {
      {"<E><TxnDate>2026-12-01</TxnDate><Debit><AccountRef><FullName>C</FullName></AccountRef><Amount>1.50</Amount></Debit>"
       "<Credit><AccountRef><ListID>1</ListID></AccountRef></Credit><Debit><AccountRef/></Debit><Note>n</Note></E>", ""},
      {"<E><IsAdjustment>true</IsAdjustment><TxnDate>2026-12-01</TxnDate></E>", "TxnDate is not expected"},
      {"<E><TxnDate>2026-12-01</TxnDate><TxnDate>2026-12-02</TxnDate></E>", "repeated"},
      {"<E><Debit><Amount>1</Amount></Debit></E>", "AccountRef is missing"},
      {"<E><TxnDate>1 Dec</TxnDate></E>", "not of the form date"},
      {"<E><Debit><AccountRef/><Amount>1.5x</Amount></Debit></E>", "not of the form amount"},
      {"<E><Kind>C</Kind></E>", "not of the form enum"},
      {"<E><IsAdjustment>yes</IsAdjustment></E>", "not of the form bool"},
      {"<E><TxnDate><Y>2026</Y></TxnDate></E>", "holds elements"},
      {"<E><Note>n</Note></E>@1.0", "needs version 2.0"},
      {"<E><Sin>1</Sin></E>", "belongs to the CA edition"},
  };
  for (const Case& c : cases) {
    std::string text = c.xml;
    double version = 13.0;
    // A case may end in a version, as in "</E>@1.0", which gives version 1.0 and is cut off before
    // parsing. An @ counts only after the last closing bracket, so one inside the XML stays part
    // of the text.
    if (auto at = text.rfind('@'); at != std::string::npos && at > text.rfind('>')) {
      version = std::stod(text.substr(at + 1));
      text.resize(at);
    }
    const std::string why = CheckOf(d, text, "Entry", version);
    // A fitting element must give an empty answer. For the others a few words are looked for, so
    // the rest of the message can be reworded without breaking the test.
    if (*c.fault == 0) EXPECT_EQ(why, "") << text;
    else EXPECT_NE(why.find(c.fault), std::string::npos) << text << " -> " << why;
  }
}

// The number forms and their widening at 7.0, a name's length in characters, an element
// dropped at a version, and one described for two spans of versions, in one place or two.
TEST(ResponderDescriptions, ValuesFitTheFormOfTheirVersion) {
  qbxmlrp::Descriptions d;
  // A caret ends an element's span and an @ starts one, the named version belonging to the later
  // side: Old fits at 9.0 and no longer at 10.0. Mail has two spans that meet at 5.0, so "abcd" is
  // too long at 4.0 and fits at 5.0. Back has a gap from 2.0 up to 3.0, and Moved returns on the
  // other side of Anchor.
  d.Define("V", "Amount:amount Price:price Quantity:quantity Percent:percent Name:text(5) Old:amount^10.0 "
                "Mail:text(3)^5.0|Mail:text(6)@5.0 Back:text^2.0|Back:text@3.0 Moved^2.0 Anchor Moved@3.0");
  // The rows come in pairs around a limit. An amount of "12" is refused at 6.0 and accepted at
  // 13.0, yet "12.5" is still refused at 13.0. "Zoë K" is five characters but six bytes in UTF-8,
  // so it fits text(5) only when characters are counted.
  struct Case {
    const char* element;
    const char* value;
    double version;
    bool fits;
  } cases[] = {
      {"Amount", "12.50", 13.0, true},      {"Amount", "-12", 13.0, true},        {"Amount", "12.505", 13.0, false},
      {"Amount", "12.5", 13.0, false},      {"Amount", "12", 6.0, false},         {"Amount", "12.50", 6.0, true},
      {"Amount", "123456789.00", 6.0, false}, {"Amount", "1234567890123.00", 13.0, true}, {"Amount", "", 6.0, true},
      {"Amount", "1,50", 13.0, false},      {"Price", "12.34567", 13.0, true},    {"Price", "12.345678", 13.0, false},
      {"Price", "12345678.5", 6.0, true},   {"Price", "12345678.555", 6.0, false}, {"Quantity", "1234567.5", 6.0, true},
      {"Quantity", "12345678", 6.0, false}, {"Quantity", "12345678", 13.0, true}, {"Percent", "-7.25", 13.0, true},
      {"Name", "Zoë K", 13.0, true},       {"Name", "Zoë Ka", 13.0, false},      {"Old", "1.00", 9.0, true},
      {"Old", "1.00", 10.0, false},
      // An element whose limit widened, or which was dropped and came back, has two spans.
      {"Mail", "abcd", 4.0, false},         {"Mail", "abcd", 5.0, true},          {"Mail", "abcdefg", 13.0, false},
      {"Mail", "abc", 1.0, true},           {"Back", "b", 1.0, true},             {"Back", "b", 2.1, false},
      {"Back", "b", 3.0, true},             {"Moved", "m", 1.0, true},            {"Moved", "m", 2.0, false},
      {"Moved", "m", 3.0, true},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("<V><") + c.element + ">" + c.value + "</" + c.element + "></V>";
    // Only fitting or not is compared here; the wording of a refusal is covered by the test above.
    EXPECT_EQ(CheckOf(d, text, "V", c.version).empty(), c.fits) << text << " at " << c.version;
  }
}

// A form specialised by element name: each reference takes the limit of its own list.
TEST(ResponderDescriptions, AReferenceTakesTheFormOfItsList) {
  qbxmlrp::Descriptions d;
  d.Define("Ref", "ListID:id FullName");
  d.Define("Ref3", "ListID:id FullName:text(3)");
  // Where a description says Ref, an element named SalesTaxCodeRef is checked against Ref3
  // instead. "Non" then fits and "None", at four characters, does not, while AccountRef keeps the
  // unlimited name of Ref.
  d.Specialise("Ref", {{"SalesTaxCodeRef", "Ref3"}});
  d.Define("Line", "SalesTaxCodeRef:Ref AccountRef:Ref");
  struct Case {
    const char* xml;
    bool fits;
  } cases[] = {
      {"<L><SalesTaxCodeRef><FullName>Non</FullName></SalesTaxCodeRef></L>", true},
      {"<L><SalesTaxCodeRef><FullName>None</FullName></SalesTaxCodeRef></L>", false},
      {"<L><AccountRef><FullName>A long account name of any length</FullName></AccountRef></L>", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckOf(d, c.xml, "Line").empty(), c.fits) << c.xml;
}

TEST(ResponderDescriptions, VersionTextsCountByTheirNumber) {
  EXPECT_DOUBLE_EQ(qbxmlrp::VersionNumber("13.0"), 13.0);
  // The letters of an edition in front are skipped, so "CA3.0" can be compared with plain versions
  // as 3.0.
  EXPECT_DOUBLE_EQ(qbxmlrp::VersionNumber("CA3.0"), 3.0);
  EXPECT_DOUBLE_EQ(qbxmlrp::VersionNumber("UK2.1"), 2.1);
}

}  // namespace
