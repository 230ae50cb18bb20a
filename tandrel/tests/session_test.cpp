// The connection's own requests over a canned processor (the package's forms) and the export
// log file: its entries, its rotation and its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fake_processor.h"
#include "tandrel/LibraryState.h"
#include "tandrel/LogFile.h"
#include "tandrel/QBConnection.h"
#include "test_list.h"
#include "testing/temp_dir.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;

constexpr auto ErrorOf = testing::RaisedNumber;

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Forms, TheRequestFollowsTheObjectTypesFamily) {
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  auto connection = com::MakeObject<QBConnection>();
  struct Case {
    std::int32_t type;
    const char* id;
    const char* request;
  };
  const Case cases[] = {
      {14, "", "<ListDisplayAddRq><ListDisplayAddType>Customer</ListDisplayAddType></ListDisplayAddRq>"},
      {26, "80000001-1", "<ListDisplayModRq><ListDisplayModType>Employee</ListDisplayModType><ListID>80000001-1"
                         "</ListID></ListDisplayModRq>"},
      {22, "T-5", "<TxnDisplayModRq><TxnDisplayModType>JournalEntry</TxnDisplayModType><TxnID>T-5</TxnID>"
                  "</TxnDisplayModRq>"},
      {42, "", "<TxnDisplayAddRq><TxnDisplayAddType>BillPayment</TxnDisplayAddType></TxnDisplayAddRq>"},
  };
  for (const auto& c : cases) {
    connection->DisplayQBForm(c.type, c.id);
    EXPECT_NE(processor->sent.back().find(c.request), std::string::npos) << c.type;
  }
  const auto sent = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { connection->DisplayQBForm(30); }), 0x80040406u);
  State().session.versionNumber = 20000;
  EXPECT_EQ(ErrorOf([&] { connection->DisplayQBForm(14); }), 0x800403EDu);
  EXPECT_EQ(processor->sent.size(), sent);
  ResetLibraryState();
}

// A stored bill payment's form is the one of its kind, found by asking for checks and then card
// payments; an id the package does not know shows no form.
TEST(Forms, AStoredBillPaymentShowsTheFormOfItsKind) {
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  auto connection = com::MakeObject<QBConnection>();
  const std::string none = "statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"No match\"/>";
  struct Case {
    std::vector<std::string> replies;
    const char* type;  // null: refused
  };
  const Case cases[] = {
      {{testing::Reply("<BillPaymentCheckQueryRs requestID=\"1\" statusCode=\"0\"><BillPaymentCheckRet><TxnID>P-1"
                       "</TxnID><BankAccountRef><FullName>Checking</FullName></BankAccountRef></BillPaymentCheckRet>"
                       "</BillPaymentCheckQueryRs>")},
       "BillPaymentCheck"},
      {{testing::Reply("<BillPaymentCheckQueryRs requestID=\"1\" " + none),
        testing::Reply("<BillPaymentCreditCardQueryRs requestID=\"1\" statusCode=\"0\"><BillPaymentCreditCardRet>"
                       "<TxnID>P-1</TxnID><CreditCardAccountRef><FullName>Visa</FullName></CreditCardAccountRef>"
                       "</BillPaymentCreditCardRet></BillPaymentCreditCardQueryRs>")},
       "BillPaymentCreditCard"},
      {{testing::Reply("<BillPaymentCheckQueryRs requestID=\"1\" " + none),
        testing::Reply("<BillPaymentCreditCardQueryRs requestID=\"1\" " + none)},
       nullptr},
  };
  for (const auto& c : cases) {
    processor->replies.assign(c.replies.begin(), c.replies.end());
    const auto sent = processor->sent.size();
    if (!c.type) {
      EXPECT_EQ(ErrorOf([&] { connection->DisplayQBForm(42, "P-1"); }), 0x80040407u);
      EXPECT_EQ(processor->sent.size(), sent + 2);  // the two queries, no form
      continue;
    }
    connection->DisplayQBForm(42, "P-1");
    ASSERT_EQ(processor->sent.size(), sent + c.replies.size() + 1);
    EXPECT_EQ(testing::MessageBody(processor->sent.back()),
              std::string("<TxnDisplayModRq><TxnDisplayModType>") + c.type +
                  "</TxnDisplayModType><TxnID>P-1</TxnID></TxnDisplayModRq>");
  }
  ResetLibraryState();
}

TEST(ExportLog, EntriesRotationAndFolder) {
  ::testing_support::TempDir dir;
  auto log = com::MakeObject<LogFile>();
  log->LogEntry(5, "dropped: no path yet");
  EXPECT_EQ(ErrorOf([&] { log->SetLogPath("no-folder.log"); }), 9u);
  const auto path = dir.path() / "logs" / "export.log";
  log->SetLogPath((dir.path() / "logs").string() + "\\export.log");  // either separator; the folder is made
  EXPECT_EQ(log->LogPath(), path.string());
  log->Source = "ModAccess";
  log->MaxKB = 1;
  log->LogEntry(-2147217900, "Insert into Customers failed");
  const std::string first = Read(path);
  ASSERT_GT(first.size(), 19u);
  EXPECT_EQ(first.substr(19), "\t-2147217900\tModAccess\tInsert into Customers failed\r\n");
  for (std::size_t at : {4, 7}) EXPECT_EQ(first[at], '-');  // yyyy-mm-dd hh:nn:ss
  for (std::size_t at : {13, 16}) EXPECT_EQ(first[at], ':');
  log->Clear();
  EXPECT_EQ(Read(path), first);  // entries stay

  // Past 1000 bytes (MaxKB 1: past 2000 bytes counted in thousands) the file becomes "-old";
  // the next entry starts a new file, and a second rotation replaces the older "-old".
  const std::string old = path.string() + "-old";
  log->LogEntry(1, std::string(1000, 'x'));
  EXPECT_TRUE(std::filesystem::exists(path));
  log->LogEntry(2, std::string(1000, 'y'));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_NE(Read(old).find(first), std::string::npos);
  log->LogEntry(99, "fresh");
  EXPECT_EQ(Read(path).substr(19), "\t99\tModAccess\tfresh\r\n");
  log->LogEntry(3, std::string(2000, 'z'));
  EXPECT_NE(Read(old).find("fresh"), std::string::npos);
  EXPECT_EQ(Read(old).find("Customers"), std::string::npos);
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// Every run of the start-up routine gives the session settings their start values again.
TEST(StartUp, ARunResetsTheSettingsAndKeepsTheSet) {
  ResetLibraryState();
  auto& session = State().session;
  session.errorMode = false;
  session.dbUseTxns = false;
  session.databaseRecursiveUpdates = true;
  BuildEnumerations();
  EXPECT_TRUE(session.errorMode);
  EXPECT_TRUE(session.dbUseTxns);
  EXPECT_FALSE(session.databaseRecursiveUpdates);
  EXPECT_EQ(State().enumerations->Count(), 56);
  ResetLibraryState();
}

}  // namespace
}  // namespace tandrel
