// The check every sent message passes: either header form, a refused element, a broken text.
#include "schema_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tandrel::schema_check::Check;

// The public id stands without a system literal, so these messages parse only because Check
// removes the DOCTYPE first.
std::string Doctype(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD " + version +
         "//EN' >";
}
std::string Instruction(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><?qbxml version=\"" + version + "\"?>";
}
std::string Body(const std::string& request) {
  return "<QBXML><QBXMLMsgsRq onError=\"continueOnError\">" + request + "</QBXMLMsgsRq></QBXML>";
}

const std::string kClassQuery = "<ClassQueryRq requestID=\"1\"><MaxReturned>5</MaxReturned></ClassQueryRq>";
// The 13.0 schema refuses the PriceLevelType element in this request, and the reason is expected
// to name it.
const std::string kPriceLevelAdd =
    "<PriceLevelAddRq requestID=\"1\"><PriceLevelAdd><Name>Members</Name><PriceLevelType>FixedPercentage"
    "</PriceLevelType><PriceLevelFixedPercentage>-10.0</PriceLevelFixedPercentage></PriceLevelAdd></PriceLevelAddRq>";

TEST(SchemaCheck, ValidMessagesPassAndRefusedOnesGiveTheReason) {
  // Without the folder Check gives nullopt for every message, and the has_value assertion below
  // would fail for a cause that has nothing to do with the messages.
  if (!tandrel::schema_check::SchemasPresent())
    GTEST_SKIP() << "the qbXML schemas folder " << tandrel::schema_check::SchemaFolder() << " is missing";
  // reasonHas is a fragment to look for and not the whole reason, because the rest of the wording
  // and the line numbers come from the validator.
  struct Case {
    const char* what;
    std::string message;
    std::optional<std::string> reasonHas;  // nullopt: passes
  } cases[] = {
      {"the DOCTYPE header at 13.0", Doctype("13.0") + Body(kClassQuery), std::nullopt},
      {"the instruction header at 13.0", Instruction("13.0") + Body(kClassQuery), std::nullopt},
      {"1.0's unnumbered schema", Doctype("1.0") + Body(kClassQuery), std::nullopt},
      {"an element the request lacks", Doctype("13.0") + Body(kPriceLevelAdd), "PriceLevelType"},
      {"a request kind the version lacks", Doctype("2.0") + Body("<PriceLevelQueryRq requestID=\"1\"/>"),
       "PriceLevelQueryRq"},
      {"a text that does not parse", Doctype("13.0") + "<QBXML><QBXMLMsgsRq>", "not well-formed"},
      {"no version declared", "<?xml version=\"1.0\"?>" + Body(kClassQuery), "declares no qbXML version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto reason = Check(c.message);
    // nullopt would mean that the message was not checked at all, which is neither a pass nor a
    // refusal; the assertion also guards the dereferences below.
    ASSERT_TRUE(reason.has_value());
    if (!c.reasonHas) {
      EXPECT_EQ(*reason, "");
    } else {
      EXPECT_NE(reason->find(*c.reasonHas), std::string::npos) << *reason;
    }
  }
}

TEST(SchemaCheck, AVersionWithoutAPublishedSchemaIsNotChecked) {
  if (!tandrel::schema_check::SchemasPresent())
    GTEST_SKIP() << "the qbXML schemas folder " << tandrel::schema_check::SchemaFolder() << " is missing";
  // "8.0" leads to qbxmlops80.xsd, and the test counts on the folder having no such file. The
  // message is otherwise the valid one from above, so nullopt can come only from the version.
  EXPECT_EQ(Check(Doctype("8.0") + Body(kClassQuery)), std::nullopt);
}

}  // namespace
