// Connecting against the private responder: the session state after a connect, a close and
// each refusal the package's state gives; the host's edition and version; the company.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "qbxmlrp/errors.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/TandrelGlobals.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"
#include "testing/accounting_peer.h"

namespace tandrel {
namespace {

using testing_support::AccountingPeer;

class Connection : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    peer = std::make_unique<AccountingPeer>(BV_APP_DIR);
  }
  void TearDown() override {
    connection = nullptr;
    peer.reset();
    ResetLibraryState();
  }
  // The connect's error number, 0 when it succeeded.
  std::uint32_t ConnectError(const std::string& path = {}) {
    try {
      connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, path);
      return 0;
    } catch (const com::ComError& e) {
      lastSource = e.source();
      lastDescription = e.description();
      return static_cast<std::uint32_t>(e.number());
    }
  }
  static void ExpectNoSession(bool processorStays = false) {
    const auto& s = State().session;
    EXPECT_EQ(s.processor != nullptr, processorStays);
    EXPECT_EQ(s.ticket, "");
    try {
      RequireSession();
      ADD_FAILURE() << "a session is still required";
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403E8u);
    }
  }
  std::unique_ptr<AccountingPeer> peer;
  com::ComPtr<QBConnection> connection = com::MakeObject<QBConnection>();
  std::string lastSource, lastDescription;
};

// A client's handler of the connection's events.
class Listener : public com::Object {
 public:
  std::vector<std::string> heard;
  void ConnectionOpened() { heard.push_back("opened"); }
  void ConnectionClosed() { heard.push_back("closed"); }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Listener>("Listener")
                                  .Method("ConnectionOpened", &Listener::ConnectionOpened)
                                  .Method("ConnectionClosed", &Listener::ConnectionClosed)
                                  .Done();
    return table;
  }
};

TEST_F(Connection, ConnectsReadsTheHostAndTheCompanyAndCloses) {
  auto listener = com::MakeObject<Listener>();
  std::uint32_t cookie = 0;
  connection->Events().Advise(listener.get(), cookie);
  const auto log = std::filesystem::temp_directory_path() / ("connect-" + std::to_string(::getpid()) + ".log");
  connection->SetDebugLogPath(log.string());
  ASSERT_EQ(ConnectError(), 0u);
  connection->SetDebugLogPath("");
  EXPECT_EQ(listener->heard, std::vector<std::string>{"opened"});
  {
    // The connect asks for the company as Refresh does: no request id, no owner while none is registered.
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<QBXMLMsgsRq onError = \"continueOnError\"><CompanyQueryRq></CompanyQueryRq></QBXMLMsgsRq>"),
              std::string::npos)
        << text;
    std::filesystem::remove(log);
  }
  EXPECT_EQ(connection->CompanyPath(), peer->DefaultCompany().string());
  EXPECT_EQ(connection->ProductName(), "Benivo Accounting Responder");
  EXPECT_EQ(connection->QBMajorVersion(), 13);
  EXPECT_EQ(connection->qbxmlVersion(), "13.0");
  EXPECT_FLOAT_EQ(connection->qbXMLVersionNumber(), 13.0f);
  EXPECT_TRUE(connection->IsUSProduct());
  ASSERT_TRUE(connection->GetCompany());
  EXPECT_EQ(connection->GetCompany()->Name(), "Company");
  EXPECT_NO_THROW(RequireSession());

  // A request through the session: the seed's accounts, read by element.
  auto builder = com::MakeObject<xmlBldr>();
  auto reply = builder->QuerySingleExecute("AccountQueryRq", "Checking", "FullName", 0, 1);
  EXPECT_EQ(builder->ErrNumber(), 0);
  ASSERT_TRUE(reply->documentElement());
  EXPECT_NE(reply->documentElement()->xml().find("<AccountNumber>1000</AccountNumber>"), std::string::npos);

  connection->CloseConnection();
  ExpectNoSession();
  EXPECT_EQ(connection->CompanyPath(), "");
  EXPECT_NO_THROW(connection->CloseConnection());  // twice is no error
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"opened", "closed", "closed"}));
  connection->Events().Unadvise(cookie);
}

// By member name: ConnectForWeb connects as Connect does, and MainForm keeps the caller's object.
TEST_F(Connection, TheWebConnectIsTheConnectAndTheMainFormIsKept) {
  auto listener = com::MakeObject<Listener>();
  std::uint32_t cookie = 0;
  connection->Events().Advise(listener.get(), cookie);
  com::ComPtr<com::IDispatch> late(connection.get());
  EXPECT_TRUE(com::Get(late, "MainForm").IsNothing());
  com::PutRef(late, "MainForm", com::Variant(listener));
  EXPECT_EQ(com::Get(late, "MainForm").ToDispatch().get(), static_cast<com::IDispatch*>(listener.get()));
  EXPECT_EQ(com::Call(late, "ConnectForWeb", com::Variant("Benivo"), com::Variant("Benivo"),
                      com::Variant(std::int32_t{qbOpenModeDontCare}))
                .ToInt32(),
            0);
  EXPECT_EQ(listener->heard, std::vector<std::string>{"opened"});
  EXPECT_TRUE(connection->GetCompany());
  connection->CloseConnection();
  connection->Events().Unadvise(cookie);
}

struct RefusalCase {
  const char* name;
  std::function<void(AccountingPeer&)> setUp;
  std::uint32_t expected;
  const char* source = "Tandrel";
};

TEST_F(Connection, EachRefusalLeavesNoSession) {
  const RefusalCase cases[] = {
      {"no company open", [](AccountingPeer& p) { p.Control({"close"}); }, qbxmlrp::kErrNoCompanyOpen},
      {"access not allowed", [](AccountingPeer& p) { p.Control({"rule", "Benivo", "0", "0"}); },
       qbxmlrp::kErrAccessNotAllowed},
      {"user denies", [](AccountingPeer& p) { p.Control({"prompt", "deny"}); }, qbxmlrp::kErrUserDenied},
      {"first access without administrator", [](AccountingPeer& p) { p.Control({"user", "Clerk", "plain"}); },
       qbxmlrp::kErrFirstAccessNeedsAdmin},
      {"host too old", [](AccountingPeer& p) { p.Control({"host", "US", "9", "0", "1.0,2.0"}); }, 0x800403ECu},
      {"a host reply that does not parse", [](AccountingPeer& p) { p.Control({"unparsable"}); }, 0x80040000u,
       "tandrel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    peer.reset();  // a fresh package and company for each state
    peer = std::make_unique<AccountingPeer>(BV_APP_DIR);
    c.setUp(*peer);
    EXPECT_EQ(ConnectError(), c.expected) << std::hex << ConnectError();
    EXPECT_EQ(lastSource, c.source);
    // "Not installed" leaves the processor for a close to end its connection; any other
    // failure closes and drops it.
    const bool notInstalled = c.expected == 0x80040000u;
    ExpectNoSession(notInstalled);
    EXPECT_FALSE(State().session.company);  // a connect that fails builds none
    EXPECT_EQ(connection->CompanyPath(), "");
    if (notInstalled) {
      EXPECT_NO_THROW(connection->CloseConnection());
      ExpectNoSession();
    }
  }
}

// A connect that fails before its company query leaves the last company readable; there is
// no session all the same.
TEST_F(Connection, ARefusedConnectKeepsTheLastCompany) {
  ASSERT_EQ(ConnectError(), 0u);
  const auto company = connection->GetCompany();
  ASSERT_TRUE(company);
  connection->CloseConnection();
  peer->Control({"close"});
  EXPECT_EQ(ConnectError(), static_cast<std::uint32_t>(qbxmlrp::kErrNoCompanyOpen));
  ExpectNoSession();
  EXPECT_EQ(connection->GetCompany().get(), company.get());
}

// A processor that cannot be created is no missing object: its own error reaches the client,
// through the connect with the library's source, through a subscription connect unchanged.
TEST_F(Connection, AProcessorThatCannotBeCreatedRaisesItsOwnError) {
  connection->RequestProcessorProgId = "NoSuch.RequestProcessor";
  EXPECT_EQ(ConnectError(), 429u);
  EXPECT_EQ(lastSource, "Tandrel");
  EXPECT_EQ(lastDescription, "ActiveX component can't create object");
  ExpectNoSession();
  EXPECT_FALSE(State().session.company);  // a connect that fails builds none
  try {
    connection->ConnectForSubscriptions("Benivo", "Benivo");
    ADD_FAILURE() << "a subscription connect without a processor";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 429);
    EXPECT_FALSE(State().session.subscriptionsOnly);
  }
}

// What the connect and later requests send, read from the debug log.
class ConnectionLog : public Connection {
 protected:
  void Start() { connection->SetDebugLogPath(path.string()); }
  std::string Stop() {
    connection->SetDebugLogPath("");
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return text;
  }
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("connect-log-" + std::to_string(::getpid()) + ".log");
};

// The preferences are asked for above qbXML 1.0 only; at 1.1, whose published messages are
// 1.0's, the query is refused before it is sent and the connect goes on without them.
TEST_F(ConnectionLog, ThePreferencesAreAskedForAboveVersionOne) {
  const struct {
    const char* versions;
    bool asked;
  } cases[] = {{"1.0", false}, {"1.0,1.1", false}, {"1.0,2.0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.versions);
    peer->Control({"host", "US", "13", "0", c.versions});
    Start();
    ASSERT_EQ(ConnectError(), 0u) << lastSource << ": " << lastDescription;
    EXPECT_EQ(Stop().find("PreferencesQueryRq") != std::string::npos, c.asked);
    connection->CloseConnection();
  }
}

// An override before the connect is replaced by the host's version.
TEST_F(Connection, AVersionOverrideBeforeTheConnectDoesNotLast) {
  connection->qbxmlVersionOverride("2.0");
  ASSERT_EQ(ConnectError(), 0u);
  EXPECT_EQ(State().session.qbxmlVersion, "13.0");
  EXPECT_FLOAT_EQ(connection->qbXMLVersionNumber(), 13.0f);
  EXPECT_EQ(connection->LastOpenCompanyFile(), "");  // no package's settings file on this machine
}

// The host's version texts are whole numbers rounded half to even: 9.5 is 10 and passes the
// oldest-host check, 10.5 is 10 too.
TEST_F(Connection, HostVersionsRoundToWholeNumbers) {
  const struct {
    const char* major;
    const char* minor;
    std::int16_t majorNumber, minorNumber;
  } cases[] = {{"9.5", "0.5", 10, 0}, {"10.5", "1.6", 10, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.major);
    peer->Control({"host", "US", c.major, c.minor, "1.0,2.0"});
    ASSERT_EQ(ConnectError(), 0u) << lastDescription;
    EXPECT_EQ(connection->QBMajorVersion(), c.majorNumber);
    EXPECT_EQ(connection->QBMinorVersion(), c.minorNumber);
    connection->CloseConnection();
  }
}

// The host's automatic-login flag converts as a Boolean does: either word in any case, or a
// number that is not 0.
TEST_F(Connection, TheHostsAutomaticLoginConvertsAsABoolean) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {{"True", true}, {"TRUE", true}, {"1", true}, {"-1", true}, {"false", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    peer->Control({"canned", "HostQueryRq",
                   std::string("<HostQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
                               "<HostRet><ProductName>QuickBooks Pro 2005</ProductName><MajorVersion>15</MajorVersion>"
                               "<MinorVersion>0</MinorVersion><SupportedQBXMLVersion>4.0</SupportedQBXMLVersion>"
                               "<IsAutomaticLogin>") + c.text + "</IsAutomaticLogin><QBFileMode>SingleUser</QBFileMode>"
                               "</HostRet></HostQueryRs>"});
    ASSERT_EQ(ConnectError(), 0u) << lastDescription;
    EXPECT_EQ(connection->IsAutomaticLogin(), c.expected);
    EXPECT_EQ(connection->QBFileMode(), "SingleUser");
    connection->CloseConnection();
  }
}

TEST_F(Connection, TheEditionComesFromTheVersionText) {
  struct EditionCase {
    const char* country;
    const char* versions;
    const char* text;
    float number;
    bool us, uk, australian;
  };
  const EditionCase cases[] = {
      {"US", "1.0,1.1,2.0,3.0", "3.0", 3.0f, true, false, false},
      {"CA", "1.0,2.0,CA3.0", "CA3.0", 3.0f, false, false, false},
      {"UK", "1.0,UK2.0", "UK2.0", 2.0f, false, true, false},
      {"AU", "1.0,OZ2.0", "OZ2.0", 2.0f, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    peer->Control({"host", c.country, "13", "0", c.versions});
    ASSERT_EQ(ConnectError(), 0u) << std::hex << ConnectError();
    EXPECT_EQ(connection->qbxmlVersion(), c.text);
    EXPECT_FLOAT_EQ(connection->qbXMLVersionNumber(), c.number);
    EXPECT_EQ(connection->IsUSProduct(), c.us);
    EXPECT_EQ(State().session.isUK, c.uk);
    EXPECT_EQ(State().session.isAustralian, c.australian);
    connection->CloseConnection();
  }
}

TEST_F(ConnectionLog, ACompanyQueryThatFailsLeavesNoCompanyButTheConnect) {
  peer->Control({"status", "CompanyQueryRq", "3100", "refused"});
  Start();
  ASSERT_EQ(ConnectError(), 0u);
  // The preferences are still asked for; with no company nothing takes them.
  EXPECT_NE(Stop().find("PreferencesQueryRq"), std::string::npos);
  EXPECT_FALSE(connection->GetCompany());
  EXPECT_FALSE(State().session.ticket.empty());
  EXPECT_THROW(RequireSession(), com::ComError);  // a session without a company is no session
}

// A company answer whose statusCode is no number names no failure: the company is made from its
// record. A record that fails part-way keeps the company with what it read before, and the
// connect goes on.
TEST_F(Connection, TheCompanyIsMadeFromAnyAnswerTheStatusDoesNotRefuse) {
  struct Case {
    const char* what;
    const char* status;
    const char* fields;
    const char* name;
    const char* legalName;
  };
  const Case cases[] = {
      {"a status that is no number", "OK", "<CompanyName>Oak Trust</CompanyName><LegalCompanyName>Oak Trust Inc"
       "</LegalCompanyName>", "Oak Trust", "Oak Trust Inc"},
      {"a month the record cannot hold", "0", "<CompanyName>Oak Trust</CompanyName><FirstMonthFiscalYear>Smarch"
       "</FirstMonthFiscalYear><LegalCompanyName>Oak Trust Inc</LegalCompanyName>", "Oak Trust", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer->Control({"canned", "CompanyQueryRq",
                   std::string("<CompanyQueryRs statusCode=\"") + c.status +
                       "\" statusSeverity=\"Info\" statusMessage=\"Status OK\"><CompanyRet>" + c.fields +
                       "</CompanyRet></CompanyQueryRs>"});
    ASSERT_EQ(ConnectError(), 0u) << lastSource << ": " << lastDescription;
    const auto company = connection->GetCompany();
    ASSERT_TRUE(company);
    EXPECT_EQ(company->Name(), c.name);
    EXPECT_EQ(company->LegalName(), c.legalName);
    EXPECT_NO_THROW(RequireSession());
    connection->CloseConnection();
  }
}

// The global guard tests the ticket only: a session whose company query failed passes it, has
// no company, and its collections fail as an unset object would.
TEST_F(Connection, TheGlobalGuardPassesASessionWithoutACompany) {
  peer->Control({"status", "CompanyQueryRq", "3100", "refused"});
  auto globals = com::MakeObject<TandrelGlobals>();
  ASSERT_EQ(globals->QBConnect("Benivo", "Benivo", qbOpenModeDontCare, std::nullopt), 0);
  EXPECT_NO_THROW(TandrelGlobals::RequireSession());
  EXPECT_FALSE(globals->GetCompany());
  try {
    com::Get(globals, "Customers");
    ADD_FAILURE() << "a collection of no company";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
  // The tax codes ask for the edition before the company is reached.
  State().session.isUSProduct = true;
  try {
    com::Get(globals, "TaxCodes");
    ADD_FAILURE() << "the tax codes on a US edition";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040408u);
  }
  globals->GetQBConnection()->CloseConnection();
  EXPECT_THROW(TandrelGlobals::RequireSession(), com::ComError);
}

TEST_F(Connection, TheGlobalObjectConnectsAndGuardsTheCompany) {
  auto globals = com::MakeObject<TandrelGlobals>();
  EXPECT_THROW(globals->GetCompany(), com::ComError);
  EXPECT_EQ(globals->QBConnect("Benivo", "Benivo", qbOpenModeDontCare, std::nullopt), 0);
  ASSERT_TRUE(globals->GetCompany());
  EXPECT_EQ(globals->GetCompany().get(), globals->GetQBConnection()->GetCompany().get());
  EXPECT_EQ(globals->GetQBConnection().get(), globals->GetQBConnection().get());
  auto company = globals->GetCompany();
  globals->GetQBConnection()->CloseConnection();
  EXPECT_THROW(globals->GetCompany(), com::ComError);
  EXPECT_EQ(globals->GetQBConnection()->GetCompany().get(), company.get());  // the last company stays
  EXPECT_EQ(globals->qbNullDate().days, 0);
}

// The global tax codes are for editions outside the US only, asked after the session guard.
TEST_F(Connection, TheGlobalTaxCodesAnswerOutsideTheUSOnly) {
  struct EditionCase {
    const char* country;
    const char* versions;
    bool refused;
  };
  const EditionCase cases[] = {
      {"US", "1.0,2.0,3.0", true}, {"CA", "1.0,2.0,CA3.0", false}, {"UK", "1.0,UK2.0", false}, {"AU", "1.0,OZ2.0", false}};
  auto globals = com::MakeObject<TandrelGlobals>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    peer->Control({"host", c.country, "13", "0", c.versions});
    ASSERT_EQ(globals->QBConnect("Benivo", "Benivo", qbOpenModeDontCare, std::nullopt), 0);
    try {
      const auto codes = com::Get(globals, "TaxCodes").ToDispatch();
      EXPECT_FALSE(c.refused) << "the tax codes on a US edition";
      EXPECT_EQ(codes.get(), com::Get(globals->GetCompany(), "TaxCodes").ToDispatch().get());
    } catch (const com::ComError& e) {
      EXPECT_TRUE(c.refused) << e.description();
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040408u);
      EXPECT_EQ(e.description(), "This property is only supported for non-US versions of QuickBooks.");
    }
    globals->GetQBConnection()->CloseConnection();
  }
}

TEST_F(Connection, Connect2HandsOverTheAuthorizationPreferences) {
  auto preferences = connection->GetAuthPreferences();
  preferences->PutIsReadOnly(true);
  preferences->PutPersonalDataPref(pdpNotNeeded);
  preferences->PutUnattendedModePref(umpOptional);
  EXPECT_FALSE(preferences->WasAuthPreferencesObeyed());
  ASSERT_EQ(connection->Connect2("Benivo", "Benivo", qbOpenModeDontCare, "", localQBD), 0);
  EXPECT_TRUE(preferences->WasAuthPreferencesObeyed());
  EXPECT_TRUE(preferences->GetIsReadOnly());
  EXPECT_EQ(preferences->GetPersonalDataPref(), pdpNotNeeded);
  EXPECT_TRUE(connection->GetCompany());
  connection->CloseConnection();
  EXPECT_EQ(connection->ConnectForSubscriptions2("Benivo", "Benivo", localQBD), 0);
  EXPECT_TRUE(State().session.subscriptionsOnly);
  EXPECT_EQ(State().session.ticket, "");
}

// A connect replaces the processor and the ticket of a session left open without ending it; a
// subscription connect before it no longer keeps a close from ending the new session.
TEST_F(Connection, AConnectReplacesTheSessionLeftOpenWithoutEndingIt) {
  connection->ConnectForSubscriptions("Benivo", "Benivo");
  EXPECT_TRUE(State().session.subscriptionsOnly);
  EXPECT_EQ(connection->qbxmlVersion(), "13.0");
  ASSERT_EQ(ConnectError(), 0u);
  EXPECT_FALSE(State().session.subscriptionsOnly);
  const std::string first = State().session.ticket;
  const auto firstProcessor = State().session.processor;
  ASSERT_EQ(ConnectError(), 0u);
  const std::string current = State().session.ticket;
  EXPECT_NE(current, first);
  EXPECT_NE(State().session.processor.get(), firstProcessor.get());
  // The first ticket's session is still open at the package, through its own processor.
  const auto currentProcessor = State().session.processor;
  const auto askHost = [&](const com::ComPtr<com::IDispatch>& processor, const std::string& ticket) {
    State().session.processor = processor;
    State().session.ticket = ticket;
    com::MakeObject<xmlBldr>()->QueryFullTableExecute("HostQueryRq", 0);
  };
  EXPECT_NO_THROW(askHost(firstProcessor, first));
  EXPECT_NO_THROW(askHost(currentProcessor, current));
  // The close ends the current session only; the first one is closed on its own.
  connection->CloseConnection();
  EXPECT_THROW(askHost(currentProcessor, current), com::ComError);
  EXPECT_NO_THROW(askHost(firstProcessor, first));
  connection->CloseConnection();
}

// A connection object that goes ends the session another one opened and leaves its ticket
// stored; that one's close then asks the processor, whose connection is gone, to end the ticket
// again. Its refusal reaches the caller, and nothing after the failing call runs: processor and
// ticket stay.
TEST_F(Connection, ACloseAfterAnotherObjectWentEndsTheEndedSessionAgain) {
  ASSERT_EQ(ConnectError(), 0u);
  const std::string ticket = State().session.ticket;
  const auto processor = State().session.processor;
  { auto other = com::MakeObject<QBConnection>(); }
  EXPECT_FALSE(State().session.company);
  EXPECT_EQ(State().session.ticket, ticket);
  std::uint32_t number = 0;
  try {
    connection->CloseConnection();
  } catch (const com::ComError& e) {
    number = static_cast<std::uint32_t>(e.number());
  }
  EXPECT_EQ(number, static_cast<std::uint32_t>(qbxmlrp::kErrNoConnection));
  EXPECT_EQ(State().session.processor.get(), processor.get());
  EXPECT_EQ(State().session.ticket, ticket);
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// The commit protocol against the package: an add and a modify in one message, each response
// read back into its element; a name in use recorded on the element; the list read back.
TEST_F(Connection, CommitsAListAndReadsItBack) {
  ASSERT_EQ(ConnectError(), 0u);
  auto classes = com::MakeObject<testing::TestClasses>();
  classes->SetIsMaster(true);
  auto added = classes->Add("Scholarships");
  EXPECT_EQ(classes->Commit(), 0);
  EXPECT_EQ(added->ObjectState(), qoObjectStateClean);
  ASSERT_NE(added->ListID(), "");
  const std::string firstSequence = added->EditSequence();

  added->SetIsActive(false);
  auto taken = classes->Add("Unrestricted");  // a seed class
  State().session.errorMode = false;
  EXPECT_EQ(classes->Commit(), 1);
  EXPECT_FALSE(added->IsActive());
  EXPECT_NE(added->EditSequence(), firstSequence);
  EXPECT_EQ(taken->ObjectState(), qoObjectStateNew);
  ASSERT_EQ(taken->Errors()->Count(), 1);
  EXPECT_EQ(taken->Errors()->Item(com::Variant(1))->Field(), "Name");
  EXPECT_EQ(classes->Errors()->Item(com::Variant(1))->Field(), "Unrestricted");

  EXPECT_EQ(classes->GetAll(), 4);
  EXPECT_FALSE(dynamic_cast<testing::TestClass*>(classes->Item(com::Variant("scholarships")).get())->IsActive());
  EXPECT_EQ(classes->GetActive(), 3);
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// The connect reads the preferences; the company's custom fields are defined, given a value
// on an account and read back through the package.
TEST_F(Connection, PreferencesAndCustomFieldsThroughThePackage) {
  ASSERT_EQ(ConnectError(), 0u);
  auto company = connection->GetCompany();
  auto preferences = company->GetPreferences();
  EXPECT_TRUE(preferences->Value("IsUsingClassTracking").ToBool());
  EXPECT_TRUE(preferences->Value("IsUsingAccountNumbers").ToBool());
  EXPECT_TRUE(preferences->IsSensitiveDataAccessAllowed());
  EXPECT_TRUE(State().session.personalDataAllowed);  // the gate of personal data reads it

  auto fields = company->CustomFields();
  auto defined = fields->Add("Fund code", qbDataExtTypeSTR255TYPE);
  defined->AssignedTos()->Add(1);
  EXPECT_EQ(fields->Commit(), 0);
  EXPECT_EQ(defined->ObjectState(), qoObjectStateClean);

  auto builder = com::MakeObject<xmlBldr>();
  auto reply = builder->QuerySingleExecute("AccountQueryRq", "Checking", "FullName", 0, 1);
  const std::string text = reply->documentElement()->xml();
  const auto at = text.find("<ListID>") + 8;
  const std::string listID = text.substr(at, text.find("</ListID>") - at);

  auto values = com::MakeObject<DataExtensions>();
  values->SetOwnerId("0");
  values->SetOwnerType(1);
  values->Item(com::Variant("Fund code"))->SetValue(com::Variant("GEN-01"));
  EXPECT_EQ(values->Commit(listID), 0);
  EXPECT_EQ(values->Item(com::Variant(1))->ObjectState(), qoObjectStateClean);

  // Read back with the account: the value comes as a data extension of the record.
  auto readBack = builder->QuerySingleExecute("AccountQueryRq", "Checking", "FullName", 0, 1, {}, true);
  EXPECT_NE(readBack->documentElement()->xml().find("<DataExtValue>GEN-01</DataExtValue>"), std::string::npos);
}

TEST_F(Connection, CompanyRequestsThroughThePackage) {
  ASSERT_EQ(ConnectError(), 0u);
  auto company = connection->GetCompany();
  EXPECT_GT(company->LastRestoreTime().days, 40000.0);
  EXPECT_EQ(company->DefaultBankAccount(), "Checking");
  company->SetClearedStatus(1, "no-such-transaction", "");
  EXPECT_EQ(company->Errors()->Count(), 1);
  EXPECT_NO_THROW(company->Refresh());
  EXPECT_EQ(company->Name(), "Company");
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// The global object hands out the company's collections behind the session guard.
TEST_F(Connection, TheGlobalObjectsCollectionsNeedASession) {
  auto globals = com::MakeObject<TandrelGlobals>();
  try {
    com::Get(globals, "Accounts");
    ADD_FAILURE() << "a collection without a session";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403E8u);
    EXPECT_EQ(e.source(), "Tandrel");
    EXPECT_EQ(e.description(), "QBConnect has not been called, or it failed");
  }
  EXPECT_TRUE(com::Get(globals, "UISubscriptions").ToDispatch());  // no session needed
  ASSERT_EQ(globals->QBConnect("Benivo", "Benivo", qbOpenModeDontCare, std::nullopt), 0);
  auto classes = com::Get(globals, "Classes").ToDispatch();
  EXPECT_EQ(classes.get(), globals->GetCompany()->Collection("Classes").get());
  EXPECT_EQ(classes.get(), com::Get(globals, "Classes").ToDispatch().get());  // the same object on every call
  EXPECT_EQ(com::Get(classes, "GetAll").ToInt32(), 3);  // the seed's classes, through the stand-in list
  EXPECT_TRUE(com::Get(globals, "salesorders").ToDispatch());
  EXPECT_FALSE(com::HasMember(globals, "CustomFields"));  // through the company only
}

// The export's connect raises no event and leaves the session to `Connect`'s owner.
TEST_F(Connection, TheExportsConnectAndClose) {
  auto listener = com::MakeObject<Listener>();
  std::uint32_t cookie = 0;
  connection->Events().Advise(listener.get(), cookie);
  ASSERT_EQ(connection->ConnectForDB("Benivo", "Benivo", qbOpenModeDontCare), 0);
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_TRUE(connection->GetCompany());
  connection->CloseConnectionDB();
  ExpectNoSession();

  ASSERT_EQ(ConnectError(), 0u);
  connection->CloseConnectionDB();  // opened by Connect: kept
  EXPECT_TRUE(connection->GetCompany());
  connection->Events().Unadvise(cookie);

  const std::string missing = (peer->dir() / "missing.sqlite").string();
  try {
    connection->ConnectForDB("Benivo", "Benivo", qbOpenModeDontCare, missing);
    ADD_FAILURE() << "a missing company file connected";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.source(), "TandrelDB");
  }
  EXPECT_EQ(State().session.ticket, "");
  EXPECT_EQ(connection->CompanyPath(), missing);  // named before the processor was created
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// A data event subscription added, listed and deleted at the package.
TEST_F(Connection, DataEventSubscriptionsThroughThePackage) {
  ASSERT_EQ(ConnectError(), 0u);
  connection->RegisterEventGUID("{B0A1F0E2-0000-4000-8000-000000000001}");
  auto subscriptions = connection->DataEventSubscriptions();
  EXPECT_EQ(subscriptions.get(), connection->DataEventSubscriptions().get());
  auto s = subscriptions->Add("Benivo", "Benivo.GiftEvents");
  s->SubscriberId = "{B0A1F0E2-0000-4000-8000-000000000001}";
  s->EventDescriptors()->Add(14, true, true, false, false);
  EXPECT_EQ(subscriptions->Commit(), 0);
  EXPECT_EQ(s->ObjectState(), qoObjectStateClean);

  EXPECT_EQ(subscriptions->GetAll(), 1);
  EXPECT_EQ(subscriptions->Item(com::Variant(1))->SubscriberId, "{B0A1F0E2-0000-4000-8000-000000000001}");
  auto again = subscriptions->Add("Benivo", "Benivo.GiftEvents");
  EXPECT_EQ(again->CollectionKey(), "2");
  again->SubscriberId = s->SubscriberId;
  again->EventDescriptors()->Add(1, true, false, false, false);
  State().session.errorMode = false;
  EXPECT_EQ(subscriptions->Commit(), 2);  // a second subscription of the subscriber: 3100
  EXPECT_EQ(subscriptions->Errors()->Item(com::Variant(2))->Field(), "Name");

  subscriptions->Delete();
  EXPECT_EQ(subscriptions->GetAll(), 0);
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// A company-file event subscription added, listed and deleted at the package.
TEST_F(Connection, UIEventSubscriptionsThroughThePackage) {
  ASSERT_EQ(ConnectError(), 0u);
  connection->RegisterEventGUID("{B0A1F0E2-0000-4000-8000-000000000002}");
  auto subscriptions = connection->UISubscriptions();
  auto s = subscriptions->Add("Benivo", "Benivo.FileEvents");
  s->CompanyFileOpenEvent = true;
  EXPECT_EQ(subscriptions->Commit(), 0);
  EXPECT_EQ(s->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(subscriptions->GetAll(), 1);
  subscriptions->Delete();
  EXPECT_EQ(subscriptions->GetAll(), 0);
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// A menu item added to the package's menu, listed and deleted.
TEST_F(Connection, MenuExtensionsThroughThePackage) {
  ASSERT_EQ(ConnectError(), 0u);
  connection->RegisterEventGUID("{B0A1F0E2-0000-4000-8000-000000000003}");
  auto subscriptions = connection->UIExtensionSubscriptions();
  auto s = subscriptions->Add("Benivo", 3, "Benivo.Menu");
  auto item = s->MenuItems()->Add();
  item->Text = "Post gifts";
  item->EventTag = "post";
  EXPECT_EQ(subscriptions->Commit(), 0);
  EXPECT_EQ(s->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(subscriptions->GetAll(), 1);
  subscriptions->Delete();
  EXPECT_EQ(subscriptions->GetAll(), 0);
}

}  // namespace
}  // namespace tandrel
