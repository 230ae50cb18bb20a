// Connecting: every refusal the export maps comes from a real state of the package, and the
// processor starts the responder when none answers and the setting allows it.
#include <filesystem>
#include <fstream>

#include "peer_fixture.h"
#include "com/late.h"
#include "com/registry.h"
#include "qbxmlrp/errors.h"

namespace qbxmlrp_test {
namespace {

using testing_support::AccountingPeer;

// A row runs in a fixed order: options build the peer, setUp changes its state, path names the
// file for BeginSession, and the resulting error is compared with expected, where 0 means the
// session must open. setUp may be null, as the test checks it first; path is called without a
// check, so a row has to supply one.
struct ConnectCase {
  const char* name;
  AccountingPeer::Options options;
  std::function<void(AccountingPeer&)> setUp;
  std::function<std::string(AccountingPeer&)> path;
  std::uint32_t expected;
};

// An empty path makes the session name no file, so the outcome rests on what the peer has open or
// can open by default.
std::string Empty(AccountingPeer&) { return ""; }

class ResponderConnectTable : public ::testing::TestWithParam<ConnectCase> {};

// OpenConnection and BeginSession sit in one lambda, so a row passes whichever of the two raises
// the expected error.
TEST_P(ResponderConnectTable, EachRefusalComesFromItsState) {
  const ConnectCase& c = GetParam();
  AccountingPeer peer(BV_APP_DIR, c.options);
  // The state has to be in place before the processor exists, or the connection would meet the
  // peer as its options left it.
  if (c.setUp) c.setUp(peer);
  std::uint32_t hr = ErrorOf([&] {
    auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
    rp->OpenConnection("Benivo", "Benivo");
    // The path is worked out here, after OpenConnection, so rows that write a file do so with the
    // connection already open.
    rp->BeginSession(c.path(peer), 2);
  });
  // The hex flag affects the failure message only, which makes the code easy to match with the
  // constants.
  EXPECT_EQ(hr, c.expected) << std::hex << hr;
}

// The last argument turns a row's name into the test's suffix, so a new row needs a name that is
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Responder, ResponderConnectTable,
    ::testing::Values(
        ConnectCase{"NotRunningLaunchingOff", {std::nullopt, false, false}, nullptr, Empty, qbxmlrp::kErrCouldNotStart},
        ConnectCase{"StartedWithoutAPathOpensTheDefaultCompany", {std::nullopt, true, true}, nullptr, Empty, 0},
        ConnectCase{"StartedWithoutAPathAndNoDefaultCompanyToOpen", {std::nullopt, true, false},
                    [](AccountingPeer& p) {
                      // An ofstream makes no folders. Without this the write below would fail
                      // silently and leave no bad file to find.
                      std::filesystem::create_directories(p.DefaultCompany().parent_path());
                      // The stream is a temporary, closed at the end of this statement, so the
                      // text is on disk before the start below.
                      std::ofstream(p.DefaultCompany()) << "not a company";
                      // The start comes last, so that the responder finds a default company file
                      // already there which it cannot open.
                      p.Start();
                    },
                    Empty, qbxmlrp::kErrNotRunningNoPath},
        ConnectCase{"NoCompanyOpen", {}, [](AccountingPeer& p) { p.Control({"close"}); }, Empty, qbxmlrp::kErrNoCompanyOpen},
        ConnectCase{"NoCompanyOpenAndNobodyLoggedIn", {},
                    [](AccountingPeer& p) {
                      // The row above stops after this same call and expects kErrNoCompanyOpen;
                      // taking the user away as well is what turns the answer into
                      // kErrNobodyToOpen.
                      p.Control({"close"});
                      p.Control({"user", "", "none"});
                    },
                    Empty, qbxmlrp::kErrNobodyToOpen},
        ConnectCase{"AnotherCompanyOpen", {}, nullptr,
                    [](AccountingPeer& p) { return p.MakeCompany("Other.sqlite").string(); }, qbxmlrp::kErrOtherFileOpen},
        ConnectCase{"MissingFile", {std::nullopt, true, true}, nullptr,
                    [](AccountingPeer& p) { return (p.dir() / "Missing.sqlite").string(); }, qbxmlrp::kErrCannotOpenFile},
        ConnectCase{"ForeignFile", {std::nullopt, true, true}, nullptr,
                    [](AccountingPeer& p) {
                      // This file exists but holds plain text, and it has to give the same error
                      // as the missing file of the row above.
                      std::ofstream(p.dir() / "notes.sqlite") << "not a company";
                      return (p.dir() / "notes.sqlite").string();
                    },
                    qbxmlrp::kErrCannotOpenFile},
        ConnectCase{"AccessNotAllowed", {}, [](AccountingPeer& p) { p.Control({"rule", "Benivo", "0", "0"}); }, Empty,
                    qbxmlrp::kErrAccessNotAllowed},
        ConnectCase{"FirstAccessWithoutAdministrator", {}, [](AccountingPeer& p) { p.Control({"user", "Clerk", "plain"}); },
                    Empty, qbxmlrp::kErrFirstAccessNeedsAdmin},
        ConnectCase{"UserDenies", {}, [](AccountingPeer& p) { p.Control({"prompt", "deny"}); }, Empty,
                    qbxmlrp::kErrUserDenied},
        ConnectCase{"NobodyLoggedInAndNoUnattendedRight", {},
                    [](AccountingPeer& p) {
                      // With the rule's first figure at 0, as in AccessNotAllowed, the application
                      // is refused outright. At 1 it gets past that check, and the refusal comes
                      // from having no user logged in.
                      p.Control({"rule", "Benivo", "1", "0"});
                      p.Control({"user", "", "none"});
                    },
                    Empty, qbxmlrp::kErrNoUnattendedLogin},
        ConnectCase{"GrantedOnce", {}, nullptr, Empty, 0}),
    [](const ::testing::TestParamInfo<ConnectCase>& p) { return std::string(p.param.name); });

TEST(ResponderConnect, StartsTheResponderWhenNoneAnswers) {
  AccountingPeer peer(BV_APP_DIR, {std::nullopt, false, false});
  const std::string company = peer.MakeCompany("Books.sqlite").string();
  // The setting is written before the processor is made, as it has to be there when the processor
  // finds no responder answering.
  peer.SetDword("StartResponder", 1);
  auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
  rp->OpenConnection("Benivo", "Benivo");
  // A refusal is thrown, so reaching the next line already shows that the responder was started
  // and opened the file.
  std::string ticket = rp->BeginSession(company, 0);
  EXPECT_EQ(rp->GetCurrentCompanyFileName(ticket), company);
  EXPECT_EQ(rp->VersionsForSession(ticket).back(), "13.0");
  // Started for a processor, it ends with the last connection.
  rp->EndSession(ticket);
  rp->CloseConnection();
  bool gone = false;
  // The responder ends in its own time after the close, so the socket's disappearance is polled
  // for: 200 turns of 10 ms, about two seconds at the most.
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = !std::filesystem::exists(peer.socket());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
}

// What a user who never started the package by hand gets: the processor starts it, the
// session that names no file finds the user's default company (made from the seed), and the
// package ends with the last connection.
TEST(ResponderConnect, StartedByTheProcessorItOpensTheUsersDefaultCompany) {
  AccountingPeer peer(BV_APP_DIR, {std::nullopt, false, false});
  peer.SetDword("StartResponder", 1);
  // The path is spelled out instead of taken from the peer, which pins where a user's default
  // company is kept.
  const auto company = peer.dir() / "data-home" / "benivo" / "accounting" / "Company.sqlite";
  for (int round = 0; round < 2; ++round) {  // made on the first start, opened again on the next
    // A new processor for each round, so that the second round begins with no connection left from
    // the first.
    auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
    rp->OpenConnection("Benivo", "Benivo");
    const std::string ticket = rp->BeginSession("", 2);
    // The reported name is compared with links and dots resolved, since the temporary folder may
    // itself be reached through a link.
    EXPECT_EQ(rp->GetCurrentCompanyFileName(ticket), std::filesystem::weakly_canonical(company).string()) << round;
    rp->EndSession(ticket);
    // The company closed with its session; a second session of the connection opens it again.
    rp->EndSession(rp->BeginSession("", 2));
    rp->CloseConnection();
    bool gone = false;
    // This wait also separates the rounds: if the first responder were still answering, the second
    // round could join it and never test opening the existing file after a new start.
    for (int i = 0; i < 200 && !gone; ++i) {
      gone = !std::filesystem::exists(peer.socket());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << round;
  }
}

TEST(ResponderConnect, AGrantIsRememberedInTheCompany) {
  AccountingPeer peer(BV_APP_DIR);
  {
    // The block destroys this processor before the user changes, so the later session cannot lean
    // on its connection.
    auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
    rp->OpenConnection("Benivo", "Benivo");
    rp->EndSession(rp->BeginSession("", 2));
  }
  // A later user who could not grant access still gets in: the rule was kept.
  peer.Control({"user", "Clerk", "plain"});
  auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
  rp->OpenConnection("Benivo", "Benivo");
  // The same plain user is refused with kErrFirstAccessNeedsAdmin in the table above, where no
  // grant came first. A refusal here would throw and fail the test.
  EXPECT_FALSE(rp->BeginSession("", 2).empty());
}

}  // namespace
}  // namespace qbxmlrp_test

namespace qbxmlrp_test {
namespace {

TEST(ResponderConnect, TheLibraryInTheProgramsFolderRegistersTheThreeProcessors) {
  testing_support::TempDir folder;
  // The link keeps the library's file name and is the sole entry in the folder, so what gets
  // registered can come from nowhere else.
  std::filesystem::create_symlink(QBXMLRP_LIBRARY, folder / std::filesystem::path(QBXMLRP_LIBRARY).filename().string());
  // A registry of its own, apart from the shared instance, so that classes registered elsewhere in
  // the test program cannot satisfy the checks.
  com::ClassRegistry loaded;
  ASSERT_EQ(loaded.LoadLibraries(folder.path()), com::S_OK);
  for (const char* progId : {"QBXMLRP.RequestProcessor", "QBXMLRP2.RequestProcessor", "tandrelRqP.RequestProcessor"})
    EXPECT_TRUE(loaded.IsRegistered(progId)) << progId;
}

TEST(ResponderConnect, ALateBoundCallerConnectsAndSendsByName) {
  testing_support::AccountingPeer peer(BV_APP_DIR);
  auto processor = com::CreateObject("QBXMLRP2.RequestProcessor");
  // A borrowed pointer: processor holds the reference and has to outlive the calls made through
  // rp.
  com::IDispatch* rp = processor.get();
  EXPECT_EQ(com::Get(rp, "MajorVersion").ToInt32(), 13);
  // The preferences object is fetched before the connection opens and asked again once a session
  // runs, so it has to stay tied to the same processor throughout.
  auto auth = com::Get(rp, "AuthPreferences");
  com::Call(auth.ToDispatch().get(), "PutIsReadOnly", com::Variant(false));
  com::Call(rp, "OpenConnection2", com::Variant(std::string("Benivo")), com::Variant(std::string("Benivo")), com::Variant(1));
  std::string ticket = com::Call(rp, "BeginSession", com::Variant(std::string("")), com::Variant(2)).ToString();
  EXPECT_TRUE(com::Call(auth.ToDispatch().get(), "WasAuthPreferencesObeyed").ToBool());
  com::Variant versions = com::Call(rp, "QBXMLVersionsForSession", com::Variant(ticket));
  EXPECT_TRUE(versions.IsArray());
  std::string reply = com::Call(rp, "ProcessRequest", com::Variant(ticket), com::Variant(Message("<HostQueryRq/>"))).ToString();
  EXPECT_EQ(At(reply, "//HostRet/MajorVersion"), "13");
  com::Call(rp, "EndSession", com::Variant(ticket));
  com::Call(rp, "CloseConnection");
}

}  // namespace
}  // namespace qbxmlrp_test

namespace qbxmlrp_test {
namespace {

TEST(ResponderConnect, AResponderStartedForAProcessorAnswersNoControlCalls) {
  AccountingPeer peer(BV_APP_DIR, {std::nullopt, false, false});
  peer.SetDword("StartResponder", 1);
  auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
  rp->OpenConnection("Benivo", "Benivo");
  // The connection itself succeeds; it is the control call that fails, whereas the peers in the
  // tests above accept such calls.
  EXPECT_EQ(ErrorOf([&] { rp->Control({"rights", "none"}); }), qbxmlrp::kErrUnexpected);
  rp->CloseConnection();
}

}  // namespace
}  // namespace qbxmlrp_test
