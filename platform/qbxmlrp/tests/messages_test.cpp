// Messages: onError, requestID echoed, the status attributes in the package's order, the
// description check before anything runs, one request one transaction, and the control
// channel's statuses, canned replies, unparsable replies and delays against the time-out.
#include <signal.h>

#include <chrono>

#include "MessageProcessor.h"
#include "peer_fixture.h"
#include "qbxmlrp/errors.h"
#include "testing/sqlite_query.h"

namespace qbxmlrp_test {
namespace {

// Each test sends messages to a responder started for it alone and judges the reply by XPath, so
// the expectations rest on what a client gets back: status codes, node counts, or the error that
// ends the call. Send wraps requests in the envelope and passes them through the fixture's
// session, while ErrorOf turns a refusal of the whole message into its hr. What a message left in
// the company is read by a later query, mostly through CustomerCount, because the reply under test
// cannot show it. Tests that need unusual behaviour set it on the peer's control channel first,
// and the order of those settings matters.
std::string CustomerCount(PeerTest& t) {
  return At(t.rp->ProcessRequest(t.ticket, Message("<CustomerQueryRq><ActiveStatus>All</ActiveStatus></CustomerQueryRq>")),
            "count(//CustomerRet)");
}

using ResponderMessages = PeerTest;

// The package reads a reference of 128 to 159 as the Windows-1252 character of that byte, in
// texts and attribute values, decimal or hexadecimal; other references, an escaped ampersand,
// comments, CDATA sections and processing instructions stay as they are.
TEST(PackageCharacters, ReferencesOfTheCodePagesUpperHalfAreItsCharacters) {
  // The literals are split after \xA9 because a hexadecimal escape takes in all hex digits that
  // follow, and the c of "cole" would be one of them.
  const struct {
    const char* sent;
    // Decimal 146 is byte 0x92, which becomes 8217. The same byte written &#x92; is read too, but
    // &#X92; with a capital X stays. &#0150; shows that a leading zero does no harm, and 127 and
    // 160 sit just outside the range on either side.
    const char* read;
  } cases[] = {
      {"<N>l&#146;\xC3\xA9" "cole &#147;A&#148; &#150; &#128;5</N>", "<N>l&#8217;\xC3\xA9" "cole &#8220;A&#8221; &#8211; &#8364;5</N>"},
      {"<N a=\"&#x92;&#X92;\">&#x80;&#0150;</N>", "<N a=\"&#8217;&#X92;\">&#8364;&#8211;</N>"},
      {"<N>&#127;&#160;&#8217;&#233;&#x9;</N>", "<N>&#127;&#160;&#8217;&#233;&#x9;</N>"},
      {"<N>&amp;#146; &#146</N>", "<N>&amp;#146; &#146</N>"},
      {"<?pi &#146;?><!-- &#146; --><N><![CDATA[&#146;]]>&#146;</N>",
       "<?pi &#146;?><!-- &#146; --><N><![CDATA[&#146;]]>&#8217;</N>"},
      {"<N>&#129;&#157;</N>", "<N>&#129;&#157;</N>"},  // the bytes Windows-1252 leaves unassigned
      {"<N>no reference</N>", "<N>no reference</N>"},
  };
  for (const auto& c : cases) {
    const std::string sent = c.sent;
    std::string rewritten;
    EXPECT_EQ(qbxmlrp::WithPackageCharacters(sent, rewritten), c.read) << c.sent;
  }
  // A message without such references is read as it came, not copied.
  const std::string plain = "<N>&#233;</N>";
  std::string unused;
  // The addresses are compared, not the texts, since an equal copy would pass a comparison of
  // texts. The result refers to the input here, so the input must outlive it.
  EXPECT_EQ(&qbxmlrp::WithPackageCharacters(plain, unused), &plain);
}


TEST_F(ResponderMessages, StatusAttributesComeInThePackagesOrderWithTheRequestIdEchoed) {
  std::string reply = Send(CustomerAdd("Ada Brandt", "7"));
  // The raw text is searched because XPath finds an attribute whatever its position, so a parsed
  // reply could not show the order.
  EXPECT_NE(reply.find("<CustomerAddRs requestID=\"7\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"),
            std::string::npos)
      << reply;
  EXPECT_EQ(At(reply, "//CustomerRet/FullName"), "Ada Brandt");
}

TEST_F(ResponderMessages, AContinuedMessageKeepsTheGoodRequestsAndChangesNothingForTheRefusedOne) {
  // The second request adds its customer and then fails on its parent: nothing of it stays.
  std::string reply = Send(CustomerAdd("Ada", "1") +
                           "<CustomerAddRq requestID=\"2\"><CustomerAdd><Name>Bo</Name><ParentRef><FullName>Nobody</FullName>"
                           "</ParentRef></CustomerAdd></CustomerAddRq>" +
                           CustomerAdd("Cy", "3"));
  EXPECT_EQ(At(reply, "//CustomerAddRs[@requestID='2']/@statusCode"), "3140");
  EXPECT_EQ(At(reply, "//CustomerAddRs[@requestID='3']/@statusCode"), "0");
  // A refused add has no children in its response, so no record is echoed for a customer that was
  // not kept.
  EXPECT_EQ(At(reply, "count(//CustomerAddRs[@requestID='2']/*)"), "0");
  EXPECT_EQ(CustomerCount(*this), "2");
}

// A list add runs without a savepoint of its own: when the second of its rows cannot be
// written, the first is taken out again, and the message goes on.
TEST_F(ResponderMessages, AnAddWhoseSharedNameCannotBeWrittenLeavesNoRecordBehind) {
  const auto books = peer->MakeCompany("Books.sqlite");
  // The trigger fires for a full_name of Bo alone, so Ada and Cy pass through the same table
  // untouched.
  testing_support::SqliteQuery(books, "CREATE TRIGGER refuse_bo BEFORE INSERT ON names WHEN NEW.full_name = 'Bo' "
                                      "BEGIN SELECT RAISE(ABORT, 'no room for Bo'); END;");
  // The session from SetUp is ended before the other company is opened, and the new ticket goes
  // into the fixture's member because Send uses that one.
  rp->EndSession(ticket);
  peer->Control({"open", books.string()});
  ticket = rp->BeginSession("", 2);
  std::string reply = Send(CustomerAdd("Ada", "1") + CustomerAdd("Bo", "2") + CustomerAdd("Cy", "3"));
  EXPECT_EQ(At(reply, "//CustomerAddRs[@requestID='2']/@statusCode"), "3180");
  EXPECT_EQ(At(reply, "count(//CustomerAddRs[@requestID='2']/*)"), "0");
  EXPECT_EQ(At(reply, "//CustomerAddRs[@requestID='3']/@statusCode"), "0");
  EXPECT_EQ(CustomerCount(*this), "2");
  // The file is asked directly, because CustomerCount tells only what the responder answers and
  // not what rows are left in the table.
  EXPECT_EQ(testing_support::SqliteQuery(books, "SELECT count(*) FROM customers WHERE name = 'Bo'"), "0");
  // Its name is free for a later add once the file takes it.
  testing_support::SqliteQuery(books, "DROP TRIGGER refuse_bo;");
  EXPECT_EQ(At(Send(CustomerAdd("Bo", "4")), "//CustomerAddRs/@statusCode"), "0");
}

TEST_F(ResponderMessages, OnErrorDecidesWhatFollowsARefusal) {
  // The second add repeats the first one's name and is refused with 3100. Stopping gives two
  // responses and keeps the first customer; continuing gives three and keeps the first and third;
  // rolling back gives two responses and keeps none, so the first add is undone although its
  // response is still in the reply.
  struct Case {
    const char* onError;
    const char* responses;  // how many responses the message gets
    const char* kept;       // customers kept
  } cases[] = {{"stopOnError", "2", "1"}, {"continueOnError", "3", "2"}, {"rollbackOnError", "2", "0"}};
  int round = 0;
  for (const Case& c : cases) {
    // The round number keeps names apart between cases. Without it the first add of the second
    // round would clash with the customer kept by the first.
    const std::string r = std::to_string(round++);
    const std::string before = CustomerCount(*this);
    std::string reply = Send(CustomerAdd("A" + r, "1") + CustomerAdd("A" + r, "2") + CustomerAdd("B" + r, "3"), c.onError);
    EXPECT_EQ(At(reply, "count(//QBXMLMsgsRs/*)"), c.responses) << c.onError;
    EXPECT_EQ(At(reply, "//CustomerAddRs[@requestID='2']/@statusCode"), "3100") << c.onError;
    // The rounds share one company, so the difference counts, not the total: the totals before
    // each round are 0, 1 and 3, and after the last still 3.
    EXPECT_EQ(std::stoi(CustomerCount(*this)) - std::stoi(before), std::stoi(c.kept)) << c.onError;
  }
}

TEST_F(ResponderMessages, AMisfitMakesTheWholeMessageAParseErrorAndChangesNothing) {
  struct Case {
    const char* name;
    std::string requests;
    const char* version;
  } cases[] = {
      {"out of order", "<CustomerAddRq><CustomerAdd><IsActive>true</IsActive><Name>X</Name></CustomerAdd></CustomerAddRq>", "13.0"},
      {"above the version", "<CustomerQueryRq><OwnerID>0</OwnerID></CustomerQueryRq>", "1.0"},
      {"required missing", "<CustomerAddRq><CustomerAdd><CompanyName>X</CompanyName></CustomerAdd></CustomerAddRq>", "13.0"},
      {"value form", "<CustomerQueryRq><MaxReturned>ten</MaxReturned></CustomerQueryRq>", "13.0"},
      {"unknown request", "<WidgetAddRq/>", "13.0"},
      {"unknown version", "<HostQueryRq/>", "14.0"},
  };
  for (const Case& c : cases) {
    // A good add comes first and onError is continueOnError, so a refusal of the misfit request
    // alone would leave "Kept out" in the company. The count after the loop covers all cases at
    // once.
    std::uint32_t hr = ErrorOf([&] { Send(CustomerAdd("Kept out") + c.requests, "continueOnError", c.version); });
    EXPECT_EQ(hr, qbxmlrp::kErrParse) << c.name;
  }
  EXPECT_EQ(CustomerCount(*this), "0");
  // The same element at its version passes.
  EXPECT_EQ(At(Send("<CustomerQueryRq><OwnerID>0</OwnerID></CustomerQueryRq>", "stopOnError", "2.0"),
               "//CustomerQueryRs/@statusCode"),
            "1");
}

// The version comes from the package's instruction or from a DOCTYPE, with or without its
// system literal; an element of 2.0 is refused in a message of 1.0 and taken in one of 2.0.
TEST_F(ResponderMessages, EitherHeaderNamesTheVersion) {
  struct Case {
    const char* header;
    bool ownerIdTaken;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN' >", false},
      {"<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 2.0//EN' 'qbxml20.dtd'>", true},
      {"<?xml version=\"1.0\" ?><?qbxml version=\"1.0\"?>", false},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><?qbxml version=\"2.0\"?>", true},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<?qbxml version = '2.0' ?>\n", true},
  };
  for (const Case& c : cases) {
    // The envelope is written out here because Message always puts in its own instruction. The
    // spaces around the equals sign of onError are part of what must be read.
    const std::string text = std::string(c.header) +
                             "<QBXML><QBXMLMsgsRq onError = \"continueOnError\"><CustomerQueryRq><OwnerID>0</OwnerID>"
                             "</CustomerQueryRq></QBXMLMsgsRq></QBXML>";
    if (c.ownerIdTaken) {
      // Status 1 shows that the request was taken and ran, finding no customer in the empty
      // company.
      EXPECT_EQ(At(rp->ProcessRequest(ticket, text), "//CustomerQueryRs/@statusCode"), "1") << c.header;
    } else {
      EXPECT_EQ(ErrorOf([&] { rp->ProcessRequest(ticket, text); }), qbxmlrp::kErrParse) << c.header;
    }
  }
  // The host still reports major version 13 to a message of 1.0, so this value does not follow the
  // version of the message.
  EXPECT_EQ(At(rp->ProcessRequest(ticket, Message("<HostQueryRq/>", "stopOnError", "1.0")), "//HostRet/MajorVersion"), "13");
}

TEST_F(ResponderMessages, TheControlChannelSetsAStatusACannedReplyAndAnUnparsableReply) {
  peer->Control({"status", "CustomerAddRq", "3175", "The record is in use."});
  std::string reply = Send(CustomerAdd("Ada"));
  EXPECT_EQ(At(reply, "//CustomerAddRs/@statusCode"), "3175");
  EXPECT_EQ(At(reply, "//CustomerAddRs/@statusMessage"), "The record is in use.");
  // The set status replaces the add itself, not just its answer. This count must come before the
  // canned reply is set, because CustomerCount sends a CustomerQueryRq too.
  EXPECT_EQ(CustomerCount(*this), "0");

  peer->Control({"canned", "CustomerQueryRq", "<CustomerQueryRs requestID=\"99\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"/>"});
  // The request carries 1 and the answer 99: a canned reply goes out as given, without the
  // request's own id.
  EXPECT_EQ(At(Send("<CustomerQueryRq requestID=\"1\"/>"), "//CustomerQueryRs/@requestID"), "99");

  peer->Control({"unparsable"});
  // Parse would record a failure when loading fails, which is the wanted outcome here, so the
  // document is loaded by hand.
  auto d = com::MakeObject<xml::Document>(4);
  EXPECT_FALSE(d->LoadXml(Send("<HostQueryRq/>")));
  // The four are the add, the query inside CustomerCount, the canned query and the host query.
  EXPECT_EQ(peer->Control({"recorded"}).size(), 4u);  // every message, the overridden ones too
}

TEST_F(ResponderMessages, AHungPeerEndsProcessRequestAtTheTimeOut) {
  // The value is set before a second processor connects, since the fixture's rp was already
  // connected in SetUp.
  peer->SetDword("RequestTimeout", 1);
  auto slow = Connect();
  std::string t = slow->BeginSession("", 2);
  peer->Control({"delay", "5000"});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { slow->ProcessRequest(t, Message("<HostQueryRq/>")); }), qbxmlrp::kErrNoAccess);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // A call that runs out of time also ends the connection, so the processor cannot simply send the
  // next message on it.
  EXPECT_FALSE(slow->Connected());
  // The delay is taken back before TearDown, because rp is still connected to the same peer.
  peer->Control({"delay", "0"});
}

TEST_F(ResponderMessages, ADeadPeerRaisesTheProcessorsError) {
  ::kill(peer->pid(), SIGKILL);
  // ErrorOf keeps only the hr, and the description is checked here too, so the exception is caught
  // in place.
  try {
    rp->ProcessRequest(ticket, Message("<HostQueryRq/>"));
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(std::uint32_t(e.hr()), qbxmlrp::kErrNoAccess);
    EXPECT_EQ(e.description(), qbxmlrp::kCutText);
  }
}

TEST_F(ResponderMessages, AUserWithoutRightsGets3260) {
  peer->Control({"rights", "none"});
  EXPECT_EQ(At(Send(CustomerAdd("Ada")), "//CustomerAddRs/@statusCode"), "3260");
  // The lack of rights is judged for each request: the host query still succeeds.
  EXPECT_EQ(At(Send("<HostQueryRq/>"), "//HostQueryRs/@statusCode"), "0");
}

TEST_F(ResponderMessages, AReadOnlySessionChangesNothing) {
  auto reader = Connect();
  // The preference is set before BeginSession, and whether it was obeyed is asked only once the
  // session is open.
  reader->GetAuthPreferences()->PutIsReadOnly(true);
  std::string t = reader->BeginSession("", 2);
  EXPECT_TRUE(reader->GetAuthPreferences()->WasAuthPreferencesObeyed());
  std::string reply = reader->ProcessRequest(t, Message(CustomerAdd("Ada") + "<CustomerQueryRq/>"));
  EXPECT_EQ(At(reply, "//CustomerAddRs/@statusCode"), "3260");
  // The query in the same message still runs, and its status 1 shows that the refused add left no
  // customer.
  EXPECT_EQ(At(reply, "//CustomerQueryRs/@statusCode"), "1");
}

TEST_F(ResponderMessages, HostCompanyPreferencesAndActivityAreAnswered) {
  std::string reply = Send("<HostQueryRq/><CompanyQueryRq/><PreferencesQueryRq/><CompanyActivityQueryRq/>");
  EXPECT_EQ(At(reply, "//HostRet/SupportedQBXMLVersion[last()]"), "13.0");
  EXPECT_EQ(At(reply, "//HostRet/Country"), "US");
  EXPECT_EQ(At(reply, "//HostRet/QBFileMode"), "SingleUser");
  EXPECT_EQ(At(reply, "//CompanyRet/CompanyName"), "Company");
  EXPECT_EQ(At(reply, "//PreferencesRet/AccountingPreferences/IsUsingClassTracking"), "true");
  EXPECT_EQ(At(reply, "//PreferencesRet/CurrentAppAccessRights/IsPersonalDataAccessAllowed"), "true");
  EXPECT_FALSE(At(reply, "//CompanyActivityRet/LastRestoreTime").empty());
  peer->Control({"host", "CA", "12", "0", "1.0,1.1,CA2.0,CA3.0"});
  // The ticket is the one from SetUp, so the changed host is seen by a session that was already
  // open.
  EXPECT_EQ(rp->VersionsForSession(ticket).back(), "CA3.0");
  EXPECT_EQ(At(Send("<HostQueryRq/>", "stopOnError", "CA3.0"), "//HostRet/Country"), "CA");
}

}  // namespace
}  // namespace qbxmlrp_test
