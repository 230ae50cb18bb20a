// The builder's texts as golden strings, and sending through a canned processor: the status
// read by attribute name, responses paired with their requests by id, the debug log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "com/late.h"
#include "com/safearray.h"
#include "fake_processor.h"
#include "files/shell_open.h"
#include "schema_check.h"
#include "tandrel/DebugLog.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"
#include "testing/temp_dir.h"
#include "win/desktop.h"
#include "win/inprocess.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;

// The opening written when the session's version text is "6.0". Expected texts put it in front so
// that they spell out just what follows; a case that changes the version has to write its own
// opening.
constexpr const char* kTop60 =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><?qbxml version=\"6.0\"?>";

// The builder reads version, processor and ticket from the library-wide session, not from
// arguments, so each test starts from a reset state and leaves one behind. Without the reset in
// TearDown, a fake processor or a version set here could reach the next test.
class Builder : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    Session("6.0", 60000);
  }
  void TearDown() override { ResetLibraryState(); }
  // Sets the two forms of the version, which do separate work: the text goes into the message's
  // opening, the number is compared with the minimum version an element asks for. The number is
  // major times 10000 plus minor times 1000, so "6.0" goes with 60000 and "1.1" with 11000.
  // Nothing here keeps the two in step.
  static void Session(const char* text, std::int64_t number) {
    State().session.qbxmlVersion = text;
    State().session.versionNumber = number;
  }
  // Puts a fake processor and a ticket straight into the session, with no real connection opened.
  // The caller and the session share the one object, so replies can be queued and failures
  // switched on after this returns. A test that leaves this call out runs unconnected.
  com::ComPtr<FakeProcessor> Connect() {
    auto p = com::MakeObject<FakeProcessor>();
    State().session.processor = p;
    State().session.ticket = "T-1";
    return p;
  }
  // The pieces still being built. After a successful send this is empty, while MessageText() still
  // gives the message that went out.
  std::string Text() { return b->GetXML().ToString(); }
  com::ComPtr<xmlBldr> b = com::MakeObject<xmlBldr>();
};

// Late binders that cache member numbers rely on the interface's order.
TEST_F(Builder, TheInterfaceListsItsMembersInSlotOrder) {
  // The whole sequence is compared, so a member that is added, removed, renamed or moved fails
  // here. Where a new member is put matters as much as its name.
  const std::vector<std::string> order{
      "InsertRawXML", "ErrNumber", "ErrMsg", "GetXML", "Clear", "CreateRptTop", "CreateTop",
      "CreateElement2", "CreateElement", "CreateDateElement", "CreateBlankTag", "OpenAggregate",
      "OpenAggregateOnly", "EndAggregate", "EnterValueOnly", "QueryFullTableExecute",
      "QuerySingleExecute", "InsertAccountFilter", "InsertEntityFilter", "InsertDateFilter",
      "InsertQueryRs", "InsertAddRq", "InsertModRq", "NewClearSubscriptions", "NewClear", "IOClear",
      "ReadXml", "SaveToFile", "XMLInsertBegin", "XMLInsertFinish", "SendToQB", "NewSendRequest",
      "NewSendSubscriptionRequest", "AddDataExtTag", "XMLQuerySingleExecute", "XMLSendToQB"};
  std::vector<std::string> names;
  for (const auto& m : com::MakeObject<xmlBldr>()->Table().members()) names.push_back(m.name);
  EXPECT_EQ(names, order);
}

TEST_F(Builder, EnvelopesAndAggregates) {
  b->NewClear();
  // This form writes the attribute with spaces around the equals sign, while the metaData and
  // iterator attributes further down have none. The golden texts are compared character by
  // character, so the difference must be kept.
  b->OpenAggregate("CustomerAddRq", "requestID", "1");
  b->OpenAggregateOnly("CustomerAdd");
  b->CreateElement("Name", "A & B");
  b->EndAggregate("CustomerAdd");
  b->EndAggregate("CustomerAddRq");
  // The message is still open at this point: the closing QBXMLMsgsRq and QBXML tags are not in the
  // pieces and appear in the texts that were sent.
  EXPECT_EQ(Text(), std::string(kTop60) +
                        "<QBXML><QBXMLMsgsRq onError = \"continueOnError\"><CustomerAddRq requestID = \"1\">"
                        "<CustomerAdd><Name>A &amp; B</Name></CustomerAdd></CustomerAddRq>");

  struct TopCase {
    const char* version;
    const char* top;
  };
  // No version text and "1.0" give the same opening, without an encoding. Otherwise the encoding
  // is named and the version text is copied as it stands, prefix included.
  const TopCase tops[] = {
      {"", "<?xml version=\"1.0\" ?><?qbxml version=\"1.0\"?>"},
      {"1.0", "<?xml version=\"1.0\" ?><?qbxml version=\"1.0\"?>"},
      {"CA3.0", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><?qbxml version=\"CA3.0\"?>"},
  };
  for (const auto& t : tops) {
    // The number stays at 30000 in all three rounds while the opening changes, so the opening
    // follows the text alone.
    Session(t.version, 30000);
    // Nothing is cleared between the rounds, yet the text is just the new opening each time:
    // CreateTop discards what was built before it.
    b->CreateTop();
    EXPECT_EQ(Text(), t.top);
  }
  Session("6.0", 60000);
  b->NewClearSubscriptions();
  EXPECT_EQ(Text(), std::string(kTop60) + "<QBXML><QBXMLSubscriptionMsgsRq>");
  // Starts the form used for files: a root of its own and no XML declaration or version
  // instruction.
  b->IOClear();
  EXPECT_EQ(Text(), "<Tandrel><QBXMLMsgsRq onError = \"continueOnError\">");
}

TEST_F(Builder, ElementWriters) {
  struct Case {
    std::function<void(xmlBldr&)> write;
    const char* text;
  };
  // Static, so that the lambdas below can name them without capturing anything; that keeps each
  // case free of the test's locals.
  static const ElementName kName("Name"), kAmount("Amount"), kA("A"), kB("B");
  // A trailing number on an element is its minimum version: against a session of 60000, 70000
  // writes nothing and 60000 itself is still written. An empty value is written by CreateElement,
  // but by CreateElement2 only when its flag is true. Date 0 counts as no date and writes nothing;
  // 38418 is 2005-03-07, and a fraction of .5 adds noon. The account filter with children takes
  // the first name and drops the rest, while the entity filter without children writes every name.
  const Case cases[] = {
      {[](xmlBldr& x) { x.CreateElement("Name", ""); }, "<Name></Name>"},
      // The tags made once write what the name gives.
      {[](xmlBldr& x) { x.CreateElement(kName, ""); }, "<Name></Name>"},
      {[](xmlBldr& x) { x.CreateElement(kName, "A & B"); }, "<Name>A &amp; B</Name>"},
      {[](xmlBldr& x) { x.CreatePlainElement(kAmount, "-25.00"); }, "<Amount>-25.00</Amount>"},
      {[](xmlBldr& x) {
         // An end without a name closes the aggregate opened last, here B. The outer one has to be
         // closed by name, because the builder remembers one name and does not go back to A.
         x.OpenAggregateOnly(kA);
         x.OpenAggregateOnly(kB);
         x.EndAggregate();
         x.EndAggregate(kA);
       },
       "<A><B></B></A>"},
      {[](xmlBldr& x) {
         x.OpenAggregateOnly(kA);
         x.OpenAggregateOnly("C");
         x.EndAggregate();
         x.EndAggregate();  // the last aggregate opened, not a stack: C again
       },
       "<A><C></C></C>"},
      {[](xmlBldr& x) { x.CreateElement2("Name", "", false, 0); }, ""},
      {[](xmlBldr& x) { x.CreateElement2("Name", "", true, 0); }, "<Name></Name>"},
      {[](xmlBldr& x) { x.CreateElement("Fax", "1", 70000); }, ""},
      {[](xmlBldr& x) { x.CreateElement("Fax", "1", 60000); }, "<Fax>1</Fax>"},
      {[](xmlBldr& x) { x.CreateDateElement("TxnDate", com::Date{0}, 0); }, ""},
      {[](xmlBldr& x) { x.CreateDateElement("TxnDate", com::Date{38418}, 0); }, "<TxnDate>2005-03-07</TxnDate>"},
      {[](xmlBldr& x) { x.CreateBlankTag("Empty"); }, "<Empty/>"},
      {[](xmlBldr& x) { x.EnterValueOnly("a<b"); }, "a&lt;b"},
      {[](xmlBldr& x) { x.InsertRawXML("<Raw>&</Raw>"); }, "<Raw>&</Raw>"},
      {[](xmlBldr& x) { x.OpenAggregateOnly("CustomerQueryRq", "MetaDataOnly", "Start"); },
       "<CustomerQueryRq metaData=\"MetaDataOnly\" iterator=\"Start\" >"},
      {[](xmlBldr& x) { x.OpenAggregateOnly("CustomerQueryRq", "MetaDataAndResponseData", "Continue", "{a\"b}"); },
       "<CustomerQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Continue\" iteratorID=\"{a&quot;b}\" >"},
      {[](xmlBldr& x) {
         // Nothing balances the tags: A was never ended, so it stays open in the text.
         x.OpenAggregateOnly("A");
         x.OpenAggregateOnly("B");
         x.EndAggregate();
       },
       "<A><B></B>"},
      {[](xmlBldr& x) { x.InsertDateFilter("Txn"); }, "<TxnDateRangeFilter></TxnDateRangeFilter>"},
      {[](xmlBldr& x) { x.InsertDateFilter("Modified", com::Date{38418.5}, {}, 8); },
       "<ModifiedDateRangeFilter><FromModifiedDate>2005-03-07T12:00:00</FromModifiedDate>"
       "<DateMacro>LastFiscalYear</DateMacro></ModifiedDateRangeFilter>"},
      {[](xmlBldr& x) { x.InsertAccountFilter({"Bank", "Cash", "Petty"}, true); },
       "<AccountFilter><FullNameWithChildren>Bank</FullNameWithChildren></AccountFilter>"},
      {[](xmlBldr& x) { x.InsertEntityFilter({"A", "B"}, false); },
       "<EntityFilter><FullName>A</FullName><FullName>B</FullName></EntityFilter>"},
      {[](xmlBldr& x) { x.AddDataExtTag(true, 14); }, "<OwnerID>0</OwnerID>"},
      {[](xmlBldr& x) { x.AddDataExtTag(false, 14); }, ""},
  };
  for (const auto& c : cases) {
    // The builder is shared by all cases, so it is emptied before each; otherwise the texts would
    // pile up.
    b->Clear();
    c.write(*b);
    EXPECT_EQ(Text(), c.text);
  }
  // An empty string passed to EndAggregate comes back holding the name of the aggregate it closed,
  // so it must be a variable and not a literal.
  std::string name;
  b->OpenAggregateOnly("CustomerQueryRq");
  b->EndAggregate(name);
  EXPECT_EQ(name, "CustomerQueryRq");
  // Emptied again because the string still holds the first name, and a name that is given is the
  // one that gets closed.
  name.clear();
  // An aggregate opened through a ready-made ElementName is remembered in the same way as one
  // opened by text.
  b->OpenAggregateOnly(kA);
  b->EndAggregate(name);
  EXPECT_EQ(name, "A");
  // The same call wrote OwnerID at 60000; at 11000 the session is below what the tag needs, so
  // nothing is written.
  Session("1.1", 11000);
  b->Clear();
  b->AddDataExtTag(true, 14);
  EXPECT_EQ(Text(), "");
  Session("", 0);  // before any session only elements without a minimum are written
  b->CreateElement("Fax", "1", 1);
  b->CreateElement("Name", "n");
  EXPECT_EQ(Text(), "<Name>n</Name>");
}

TEST_F(Builder, QueriesAndTheirStatus) {
  // A named local, so that it lasts until the end of the test; a temporary would be gone before
  // the first send.
  const schema_check::Paused anyText;  // the builder's own texts, not the package's requests
  auto p = Connect();
  struct Case {
    const char* attributes;
    std::int32_t number;
    const char* message;
  };
  // The order of the rows matters, since one builder runs them all and keeps what a reply leaves
  // out. The "in use" of the third row is still expected three rows later, and the row without a
  // status code keeps the 500 before it. The 3100 rows between the unreadable codes put a non-zero
  // number back, so that the 0 after each shows a real change and not a leftover.
  const Case cases[] = {
      {"requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"", 0, "Status OK"},
      {"statusMessage=\"nothing\" statusCode=\"1\" requestID=\"1\"", 0, "nothing"},  // another order
      {"statusCode=\"3100\" statusMessage=\"in use\"", 3100, "in use"},
      {"statusSeverity=\"Warn\" statusCode=\"500\"", 500, "in use"},  // no message: the last one stays
      {"requestID=\"1\"", 500, "in use"},                  // neither: both stay as they were
      {"statusCode=\" +3100 \"", 3100, "in use"},           // read as the platform reads a Long
      {"statusCode=\"x\" statusMessage=\"odd\"", 0, "odd"},  // no number: success, as no match is
      {"statusCode=\"3100\"", 3100, "odd"},
      {"statusCode=\"\"", 0, "odd"},
      {"statusCode=\"3100\"", 3100, "odd"},
      {"statusCode=\"12ab\"", 0, "odd"},  // not its leading digits
  };
  for (const auto& c : cases) {
    // The line breaks and the second element are there on purpose: the status must come from the
    // first element under the message set, not from white space, and the 9 must never show.
    p->replies.push_back(std::string("<?xml version=\"1.0\" ?><QBXML>\n <QBXMLMsgsRs>\n  <HostQueryRs ") +
                         c.attributes + "/><Other statusCode=\"9\"/></QBXMLMsgsRs></QBXML>");
    auto reply = b->QueryFullTableExecute("HostQueryRq", 0);
    EXPECT_EQ(b->ErrNumber(), c.number) << c.attributes;
    // The late-bound property has to give the same number as the direct call.
    EXPECT_EQ(com::Get(com::ComPtr<com::IDispatch>(b), "ErrNumber").ToInt32(), c.number) << c.attributes;
    EXPECT_EQ(b->ErrMsg(), c.message) << c.attributes;
    // A status such as 3100 is not raised as an error. The reply is returned all the same, so a
    // caller has to look at ErrNumber.
    ASSERT_TRUE(reply);
  }
  EXPECT_EQ(p->sent.front(), std::string(kTop60) +
                                 "<QBXML><QBXMLMsgsRq onError = \"continueOnError\"><HostQueryRq requestID = \"1\">"
                                 "</HostQueryRq></QBXMLMsgsRq></QBXML>");
  EXPECT_EQ(p->calls.front(), "request T-1");
  EXPECT_EQ(b->GetXML().ToString(), "");  // a sent message leaves the builder empty

  // The limit is written ahead of the name filter. qbXML fixes the order of elements within a
  // request, so the two cannot be swapped.
  b->XMLQuerySingleExecute("CustomerQueryRq", "Bob", "FullName", 25, 14);
  EXPECT_NE(p->sent.back().find("<CustomerQueryRq requestID = \"1\"><MaxReturned>25</MaxReturned><FullName>Bob"),
            std::string::npos);
  b->XMLQuerySingleExecute("CustomerQueryRq", "Bob", "FullName", 0, 14);  // no limit, no element
  EXPECT_NE(p->sent.back().find("<CustomerQueryRq requestID = \"1\"><FullName>Bob"), std::string::npos);
  // The wrapping name goes around the filter only: OwnerID follows after ListFilter is closed,
  // still inside the request.
  b->QuerySingleExecute("AccountQueryRq", "All", "ActiveStatus", 0, 1, "ListFilter", true);
  EXPECT_NE(p->sent.back().find("<AccountQueryRq requestID = \"1\"><ListFilter><ActiveStatus>All</ActiveStatus>"
                                "</ListFilter><OwnerID>0</OwnerID></AccountQueryRq>"),
            std::string::npos);

  b->NewClearSubscriptions();
  b->CreateElement("Note", "x");
  b->NewSendSubscriptionRequest();
  b->NewClear();
  b->CreateElement("Memo", "QBXMLSubscriptionMsgsRq");  // the marker anywhere routes it
  b->NewSendRequest();
  // Both messages went out by the subscription call, although the second was sent with
  // NewSendRequest.
  EXPECT_EQ(p->calls[p->calls.size() - 2], "subscription");
  EXPECT_EQ(p->calls.back(), "subscription");
}

TEST_F(Builder, ResponsesArePairedByRequestID) {
  const schema_check::Paused anyText;  // the builder's own texts, not the package's requests
  auto p = Connect();
  b->NewClear();
  // Three requests in one message; the ids given here are what the pairing later works from.
  for (const char* id : {"1", "2", "3"}) {
    b->OpenAggregate("CustomerAddRq", "requestID", id);
    b->EndAggregate("CustomerAddRq");
  }
  // Out of order, another attribute order, a stray id, text between the elements.
  p->replies.push_back(
      "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>"
      "<CustomerAddRs statusMessage=\"taken\" statusCode=\"3100\" requestID=\"3\" statusSeverity=\"Error\"/>\n"
      "<CustomerAddRs requestID=\"9\" statusCode=\"0\"/>"
      "<CustomerAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"/>"
      "</QBXMLMsgsRs></QBXML>");
  // The send has emptied the pieces, yet the pairing still knows which ids and tags were asked
  // for, so the builder keeps these apart from the text.
  auto reply = b->NewSendRequest();
  const auto paired = b->PairResponses(*reply);
  // One slot for each request, in the order sent and not the order answered: id 3 comes first in
  // the reply but lands at index 2. An unanswered request keeps its slot with a null element, so
  // check the element before reading the status.
  ASSERT_EQ(paired.responses.size(), 3u);
  EXPECT_EQ(paired.responses[0].statusCode, 0);
  EXPECT_EQ(paired.responses[0].statusMessage, "Status OK");
  EXPECT_FALSE(paired.responses[1].element);  // nothing answered request 2
  EXPECT_EQ(paired.responses[2].statusCode, 3100);
  EXPECT_EQ(paired.responses[2].statusSeverity, "Error");
  EXPECT_EQ(paired.responses[2].requestTag, "CustomerAddRq");
  // An answer to an id that was not asked for is listed apart and takes no slot.
  EXPECT_EQ(paired.strayIDs, std::vector<std::string>{"9"});
  // The first response in the reply is the one the status fields show.
  EXPECT_EQ(b->ErrNumber(), 3100);
}

TEST_F(Builder, FailuresAreRecordedAndRaisedAgain) {
  b->NewClear();
  b->CreateElement("Name", "x");
  const std::string before = Text();
  try {
    b->NewSendRequest();  // no connection
    FAIL();
  } catch (const com::ComError& e) {
    // This is 0x80040000, the base for a program's own COM errors, plus 1000. The literal does not
    // fit a signed 32-bit number, hence the cast.
    EXPECT_EQ(e.number(), static_cast<std::int32_t>(0x800403E8));
    EXPECT_EQ(e.source(), "XMLBldr");
  }
  EXPECT_EQ(b->ErrNumber(), static_cast<std::int32_t>(0x800403E8));
  // Searched for and not compared, because a failed send can leave closing tags behind the pieces.
  EXPECT_NE(Text().find(before), std::string::npos);  // the pieces stay

  auto p = Connect();
  p->fail = true;
  // Opens the message, the request and the inner aggregate in one call. XMLInsertFinish closes the
  // last two and sends, so both calls need the same two names.
  b->XMLInsertBegin("CustomerAddRq", "CustomerAdd");
  // A new message leaves the last failure's status standing until its own reply.
  EXPECT_EQ(b->ErrNumber(), static_cast<std::int32_t>(0x800403E8));
  b->CreateElement("Name", "x");
  // Failure comes back as false here, where NewSendRequest raises it. The number and text are then
  // found in the status fields.
  EXPECT_FALSE(b->XMLInsertFinish("CustomerAddRq", "CustomerAdd"));
  EXPECT_EQ(b->ErrNumber(), static_cast<std::int32_t>(0x80040401));
  EXPECT_EQ(b->ErrMsg(), "The connection to the accounting package was cut.");
  EXPECT_NE(p->sent.back().find("<CustomerAddRq requestID = \"2\"><CustomerAdd><Name>x</Name></CustomerAdd>"),
            std::string::npos);
}

// An object the transport cannot create (429) stops the program: the dialog comes up once for
// each attempt, and the send fails with the parser's own error, the status left as it stood.
// The dialog has no link: the XML layer is built into the program, there is no installer.
TEST_F(Builder, AnObjectTheTransportCannotCreateShowsTheParserDialog) {
  auto& ui = *win::Desktop::Current().InProcess();
  auto p = Connect();
  p->fail = true;
  p->failure = 429;
  // Two different query calls go through the same checks, as each must end in the dialog and the
  // same error.
  const std::function<void()> sends[] = {
      [&] { b->QueryFullTableExecute("HostQueryRq", 0); },
      [&] { b->XMLQuerySingleExecute("CustomerQueryRq", "Ann", "FullName", 0, 14); },
  };
  for (const auto& send : sends) {
    ui.messageBoxes.clear();
    // Answers the dialog in place of a user. It is removed again below, before the checks, so that
    // it does not answer anything shown later.
    ui.messageBoxAnswer = [&](const win::MessageBoxRequest&) { return win::IDOK; };
    try {
      send();
      ADD_FAILURE() << "the send raised nothing";
    } catch (const com::ComError& e) {
      // 0x80040000 plus 1999, and not the 429 the processor failed with: the original number does
      // not reach the caller.
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800407CFu);
      EXPECT_EQ(e.source(), "tandrel");
      EXPECT_EQ(e.description(), "Microsoft XML 4.0 parser not installed.");
    }
    ui.messageBoxAnswer = nullptr;
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    const auto& box = ui.messageBoxes[0];
    EXPECT_EQ(box.caption, "ERROR - This application cannot continue.");
    EXPECT_EQ(box.type, win::MB_OK);
    EXPECT_EQ(box.okCaption, "Ok");
    // Compared letter for letter, including the two spaces between sentences.
    EXPECT_EQ(box.text,
              "The installation of the Microsoft XML Parser version 4.0 is either missing or corrupted.  This "
              "application will not function until the parser installation has been corrected.  Click on the "
              "following link to upgrade your installation and then select \"Open\" when prompted.  After upgrading "
              "your parser installation you will need to restart this application.");
    EXPECT_FALSE(box.link);
    // Unlike a cut connection, this failure leaves no trace in the status fields, so a caller has
    // to catch the error and cannot rely on ErrNumber.
    EXPECT_EQ(b->ErrNumber(), 0);
    EXPECT_EQ(b->ErrMsg(), "");
  }
}

TEST_F(Builder, TheMessageSentIsTheProcessorsAndStaysReadable) {
  const schema_check::Paused anyText;  // the builder's own texts, not the package's requests
  auto p = Connect();
  // A long message and then a short one in the same builder: each goes out whole and alone,
  // and the text sent last is what the builder shows.
  for (const std::string& memo : {std::string(300'000, 'm'), std::string("short")}) {
    // The long memo goes first: if any of its 300,000 characters stayed in a reused buffer, they
    // would show up in the short message.
    b->NewClear();
    b->CreateElement("Memo", memo);
    b->NewSendRequest();
    ASSERT_FALSE(p->sent.empty());
    EXPECT_EQ(p->sent.back(), std::string(kTop60) + "<QBXML><QBXMLMsgsRq onError = \"continueOnError\"><Memo>" + memo +
                                  "</Memo></QBXMLMsgsRq></QBXML>");
    EXPECT_EQ(b->MessageText(), p->sent.back());
    EXPECT_EQ(Text(), "");
  }
  // A processor that fails: the message it was lent is the builder's again, text and pieces.
  p->fail = true;
  b->NewClear();
  b->CreateElement("Memo", "kept");
  // The fake records a message even when it fails, so the last one in its list is the one just
  // refused.
  EXPECT_THROW(b->NewSendRequest(), com::ComError);
  EXPECT_EQ(b->MessageText(), p->sent.back());
  EXPECT_NE(b->MessageText().find("<Memo>kept</Memo>"), std::string::npos);
  // The pieces now hold the complete message with its closing tags, not just what was written
  // before the send.
  EXPECT_EQ(Text(), p->sent.back());
}

TEST_F(Builder, SavedFilesReadBack) {
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "objects.xml").string();
  b->IOClear();
  b->OpenAggregateOnly("CustomerRet");
  b->CreateElement("Name", "Ann");
  b->EndAggregate("CustomerRet");
  // The test never closes the root or the message set that IOClear opened. Saving must do so, or
  // the file would not parse below.
  b->SaveToFile(path);
  auto doc = b->ReadXml(path);
  ASSERT_TRUE(doc->documentElement());
  EXPECT_EQ(doc->documentElement()->nodeName(), "Tandrel");
  EXPECT_EQ(doc->documentElement()->text(), "Ann");
  // A file that is not there gives a document without a root element and raises nothing, so
  // callers test documentElement().
  EXPECT_FALSE(b->ReadXml((dir.path() / "none.xml").string())->documentElement());
}

TEST_F(Builder, TheDebugLogMasksSecretsAndIsPrivate) {
  const schema_check::Paused anyText;  // the builder's own texts, not the package's requests
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "debug.log").string();
  auto p = Connect();
  // The values become attributes of the log's first line: company path, version, product name,
  // major and minor version.
  SetDebugLogPath(path, {"C:\\Caf\u00e9 A&B's.QBW", "6.0", "Stand-in <US>", "13", "0"});
  b->NewClear();
  b->OpenAggregate("EmployeeAddRq", "requestID", "1");
  // Masking keeps the last four characters and puts an x for each one before them: eleven
  // characters become seven x's and four digits, sixteen become twelve and four. A value of three
  // characters has nothing ahead of its last four and is written unchanged.
  b->CreateElement("SSN", "123-45-6789");
  b->CreateElement("CreditCardNumber", "4111111111111111");
  b->CreateElement("SIN", "123");
  b->EndAggregate("EmployeeAddRq");
  // The reply is masked by the same rule, so it carries a sensitive element too, along with
  // characters inside and outside the ANSI code page.
  p->replies.push_back("<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><EmployeeAddRs requestID=\"1\" statusCode=\"0\">"
                       "<NiNumber>AB123456C</NiNumber><Name>Ren\u00e9e \u20ac \u4e2d</Name></EmployeeAddRs></QBXMLMsgsRs></QBXML>");
  b->NewSendRequest();
  // An empty path ends the log. This has to come before the file is read, since the closing tag is
  // checked at its end.
  SetDebugLogPath("");
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  const std::string log = all.str();
  // The two texts are treated differently: an ampersand in the path becomes a plus sign, while
  // angle brackets in the product name become entities.
  EXPECT_EQ(log.substr(0, log.find("\r\n")),
            "<TandrelLog CompanyPath=\"C:\\Caf\xe9 A+B's.QBW\" qbXMLVersion=\"6.0\" ProductName=\"Stand-in &lt;US&gt;\" "
            "MajorVersion=\"13\" "
            "MinorVersion = \"0\" TandrelVersion=\"5.0.0\">");
  // The log leaves out the qbxml version instruction that the sent message has between the
  // declaration and the root.
  EXPECT_NE(log.find("\r\n<OUTGOING>\r\n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><QBXML>"), std::string::npos);
  EXPECT_NE(log.find("<SSN>xxxxxxx6789</SSN><CreditCardNumber>xxxxxxxxxxxx1111</CreditCardNumber><SIN>123</SIN>"),
            std::string::npos);
  // The lines are in the ANSI code page: what it lacks is written as "?" (the builder's own
  // messages are ASCII, their other characters written as references).
  EXPECT_NE(log.find("<Name>Ren\xe9" "e \x80 ?</Name>"), std::string::npos);
  // For a reply the XML declaration is dropped as well, so the root follows directly.
  EXPECT_NE(log.find("\r\n<RETURNS>\r\n<QBXML>"), std::string::npos);
  EXPECT_NE(log.find("<NiNumber>xxxxx456C</NiNumber>"), std::string::npos);
  // Looks through the whole log, so the unmasked start must not appear anywhere, not just be
  // missing from its own element.
  EXPECT_EQ(log.find("123-45"), std::string::npos);
  // Fifteen characters: thirteen for the closing tag and two for the line end.
  EXPECT_EQ(log.substr(log.size() - 15), "</TandrelLog>\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner and
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Builder, ALogInAMissingFolderIsNoError) {
  auto p = Connect();
  SetDebugLogPath("/nonexistent-folder/debug.log");
  // A path that cannot be opened is emptied in the session and not raised, so later sends go on
  // without a log.
  EXPECT_EQ(State().session.debugLogPath, "");
  p->replies.push_back("<QBXML><QBXMLMsgsRs><HostQueryRs statusCode=\"0\"/></QBXMLMsgsRs></QBXML>");
  EXPECT_NO_THROW(b->QueryFullTableExecute("HostQueryRq", 0));
  // A log whose folder went away after it was opened: each line is lost, the send goes on.
  State().session.debugLogPath = "/nonexistent-folder/debug.log";
  // The path was put into the session directly, because SetDebugLogPath would have emptied it. The
  // 3100 differs from the 0 before it, which shows that this reply was still read after the log
  // line was lost.
  p->replies.push_back("<QBXML><QBXMLMsgsRs><HostQueryRs statusCode=\"3100\"/></QBXMLMsgsRs></QBXML>");
  EXPECT_TRUE(b->QueryFullTableExecute("HostQueryRq", 0));
  EXPECT_EQ(b->ErrNumber(), 3100);
}

// Late-bound, the filters take an array of names from its lower to its upper bound.
TEST_F(Builder, FiltersTakeAnArrayLateBound) {
  // This array starts at 1 and the next one at 0, so the names must be read from each array's own
  // lower bound.
  com::SafeArray names(com::VT_VARIANT, {{1, 2}});
  names.items() = {com::Variant("Checking"), com::Variant("Savings & Loans")};
  com::Call(b, "InsertAccountFilter", com::Variant(std::move(names)), false);
  com::SafeArray one(com::VT_VARIANT, {{0, 1}});
  one.items() = {com::Variant("Smith")};
  com::Call(b, "InsertEntityFilter", com::Variant(std::move(one)), true);
  // Nothing is cleared between the two calls, so both filters stand in one text in the order they
  // were called.
  EXPECT_EQ(Text(), "<AccountFilter><FullName>Checking</FullName><FullName>Savings &amp; Loans</FullName>"
                    "</AccountFilter><EntityFilter><FullNameWithChildren>Smith</FullNameWithChildren></EntityFilter>");
  // A plain string is not taken as a list of one name; late-bound callers must pass an array even
  // for a single name.
  EXPECT_THROW(com::Call(b, "InsertAccountFilter", com::Variant("Checking"), false), com::ComError);
}

}  // namespace
}  // namespace tandrel
