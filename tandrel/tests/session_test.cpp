// The connection's own requests over a canned processor (the package's forms) and the export
// log file: its entries, its rotation and its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fake_processor.h"
#include "member_names.h"
#include "schema_check.h"
#include "ado/connection.h"
#include "tandrel/AuthPreferences.h"
#include "tandrel/Company.h"
#include "tandrel/DataEventSubscriptions.h"
#include "tandrel/DebugLog.h"
#include "tandrel/Enumerations.h"
#include "tandrel/Lists.h"
#include "tandrel/Preferences.h"
#include "tandrel/TandrelGlobals.h"
#include "tandrel/UIExtensionSubscriptions.h"
#include "tandrel/UISubscriptions.h"
#include "tandrel/qbEvent.h"
#include "tandrel/qcErrors.h"
#include "tandrel/xmlBldr.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/LogFile.h"
#include "tandrel/QBConnection.h"
#include "test_list.h"
#include "testing/temp_dir.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "win/desktop.h"
#include "win/inprocess.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;

// Runs the callable and gives the number of the error it raised; the tests below rely on 0 when
// nothing was raised.
constexpr auto ErrorOf = testing::RaisedNumber;

// Binary mode keeps each CR LF as written, which the exact comparisons below need. A file that
// cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}


// Late binders that cache member numbers rely on each interface's order.
TEST(SessionInterfaces, ListTheirMembersInSlotOrder) {
  // Each string names the members of one interface, separated by spaces, in the order of their
  // slots. A name put in the middle moves the slots of all that follow it, so a change here is a
  // change for callers that kept the old numbers.
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<QBConnection>(),
       "UseRequestProcessor1 MainForm RequestProcessorProgId DBLog DBLogDetail DBUseTxns IsRemote "
       "UpdateDatabase Country IsAutomaticLogin QBFileMode TandrelVersion RegisterEventGUID "
       "RegisterDataExtensionsGUID version DebugLogPath CompanyPath Company qbxmlVersion ProductName "
       "QBMajorVersion QBMinorVersion ErrorMode LastOpenCompanyFile IsUSProduct ConnectForSubscriptions "
       "ConnectForWeb Connect CloseConnectionDB ConnectForDB MatchTypes Operators FieldNames ItemTypes "
       "AccountTypes Months ListTypes TxnTypes DateMacros AvailableFields ReportGroups ReportDateMacros "
       "ReportColumnSortFields EmployeeTypes GenderTypes EntityTypes DataExtensionDataTypes ObjectTypes "
       "ReportAccountFilters AvailableReports CloseConnection DisplayQBForm DatabaseMode adoConnection "
       "adoConnStr UIExtensionSubscriptions UISubscriptions DataEventSubscriptions qbXMLVersionNumber "
       "AuthPreferences Connect2 DBExcludeJobs ConnectForSubscriptions2 qbxmlVersionOverride"},
      {com::MakeObject<AuthPreferences>(),
       "GetPersonalDataPref PutPersonalDataPref GetUnattendedModePref PutUnattendedModePref GetIsReadOnly "
       "PutIsReadOnly PutAuthFlags GetAuthFlags WasAuthPreferencesObeyed"},
      {com::MakeObject<TandrelGlobals>(),
       "EStr eVal qbNullDate QBEnumerations QBConnection QBConnect Company Accounts Customers SalesOrders "
       "Items Vendors JournalEntries SalesTaxCodes PaymentMethods Classes CustomerTypes OtherNames Bills Terms "
       "Employees Checks SalesReps PurchaseOrders CustomerMessages ToDoList VendorCredits CreditCardCharges "
       "CreditCardCredits Invoices TimeTrackings ShipMethods SalesReceipts CreditMemos Estimates Entities "
       "JobTypes VendorTypes PayrollItemWages ReceivePayments BillPayments UndepositedFunds Deposits "
       "StatementCharges InventoryAdjustments SalesTaxPaymentChecks Templates ItemReceipts PayrollItemNonWages "
       "UIExtensionSubscriptions UISubscriptions TaxCodes PriceLevels EXMLStr GetDataPath"},
      {com::MakeObject<Preferences>(),
       "IsAutomaticLoginAllowed AutomaticLoginUserName IsSensitiveDataAccessAllowed ObjectState UserData "
       "IsUsingAccountNumbers IsRequiringAccounts IsUsingClassTracking IsUsingAuditTrail "
       "IsAssigningJournalNumbers ClosingDate AnnualInterestRate MinimumFinanceCharge GracePeriod "
       "FinanceChargeAccount IsAssessingForOverdueCharges CalculateChargesFrom IsMarkedToBePrinted "
       "IsUsingEstimates IsUsingProgressInvoicing IsPrintingItemsWithZeroAmounts IsUsingInventory "
       "DaysBillsAreDue IsAutomaticallyUsingDiscounts DefaultDiscountAccount AgingReportBasis "
       "SummaryReportBasis DefaultShipMethod DefaultFOB DefaultMarkup IsTrackingReimbursedExpensesAsIncome "
       "IsAutoApplyingPayments DefaultItemSalesTax PaySalesTax DefaultTaxableSalesTaxCode "
       "DefaultNonTaxableSalesTaxCode FirstDayOfWeek TimeTrackingEnabled HomeCurrency"},
      {com::MakeObject<LogFile>(),
       "MaxKB Source LogPath Clear LogEntry"},
      {com::MakeObject<DataEventSubcription>(),
       "SubscriberId AppName CLSID ProgId DeliveryAlways TrackLostEvents CollectionKey EventDescriptors "
       "ObjectState Validate"},
      {com::MakeObject<dataEventDescriptors>(),
       "ObjectState NewEnum Clear Add Item Count Remove"},
      {com::MakeObject<DataEventSubcriptions>(),
       "Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetAll Commit2 Commit Validate"},
      {com::MakeObject<UISubscription>(),
       "SubscriberId AppName CLSID ProgId DeliveryAlways CompanyFileOpenEvent CompanyFileCloseEvent "
       "CollectionKey ObjectState Validate"},
      {com::MakeObject<UISubscriptions>(),
       "Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetAll Commit2 Commit Validate"},
      {com::MakeObject<UIExtensionSubscription>(),
       "AppName CLSID ProgId AddToMenu DisplayConditions MenuItems CollectionKey SubscriberId ObjectState "
       "Validate"},
      {com::MakeObject<mnuDisplayCondition>(),
       "VisibleIfs VisibleIfNots EnabledIfs EnabledIfNots ToXML"},
      {com::MakeObject<mnuConditions>(),
       "ObjectState Clear Add Item Count Remove"},
      {com::MakeObject<mnuItem>(), "Text EventTag DisplayConditions ToXML"},
      {com::MakeObject<mnuItems>(),
       "ObjectState Clear Add Item Count Remove ToXML"},
      {com::MakeObject<UIExtensionSubscriptions>(),
       "Errors ItemExists Item Count NewEnum Remove Clear Add Delete GetAll Commit2 Commit Validate"},
      {com::MakeObject<qbEvent>(),
       "EventType CompanyPath ProductName MajorVersion MinorVersion CompanyfileOpened AutomaticLogin "
       "NewCompany DataEventRecoveryTime LastRestoreTime LastCondenseTime ListID AfterMergeListID TxnId "
       "RefNumber qbListEventOp qbTxnEventOp EventTag ParseXML"},
      {com::MakeObject<Company>(),
       "CompanyApplicationFields ObjectType SaveApplicationFields IsSampleCompany DefaultARAccount "
       "DefaultAPAccount DefaultBankAccount FirstMonthIncomeTaxYear FirstMonthFiscalYear Name LegalName "
       "Address AddressForCustomers LegalAddress Phone Fax Email EmailForCustomers WebSite qbEnumTaxForm "
       "CompanyType EIN Preferences Lists Errors SalesOrders Customers Accounts Classes SalesTaxCodes Items "
       "PaymentMethods CustomerTypes JournalEntries Vendors OtherNames Bills Terms Employees Checks "
       "SalesReps PurchaseOrders CustomerMessages ToDoList VendorCredits CreditCardCharges "
       "CreditCardCredits Invoices TimeTrackings ShipMethods JobTypes VendorTypes SalesReceipts CreditMemos "
       "Estimates Entities PayrollItemWages ReceivePayments BillPayments UndepositedFunds Deposits "
       "CustomFields ApplicationFields StatementCharges InventoryAdjustments SalesTaxPaymentChecks "
       "Templates ItemReceipts PayrollItemNonWages TaxCodes PriceLevels Commit ValidateAll XMLVendorQueryRs "
       "SetClearedStatus LastCondenseTime LastRestoreTime Refresh AssemblyBuilds"},
      {com::MakeObject<xmlBldr>(),
       "InsertRawXML ErrNumber ErrMsg GetXML Clear CreateRptTop CreateTop CreateElement2 CreateElement "
       "CreateDateElement CreateBlankTag OpenAggregate OpenAggregateOnly EndAggregate EnterValueOnly "
       "QueryFullTableExecute QuerySingleExecute InsertAccountFilter InsertEntityFilter InsertDateFilter "
       "InsertQueryRs InsertAddRq InsertModRq NewClearSubscriptions NewClear IOClear ReadXml SaveToFile "
       "XMLInsertBegin XMLInsertFinish SendToQB NewSendRequest NewSendSubscriptionRequest AddDataExtTag "
       "XMLQuerySingleExecute XMLSendToQB"},
      {com::MakeObject<qcError>(),
       "Key Number Field Description CollectionKey"},
      {com::MakeObject<qcErrors>(),
       "Clear Add Item Count NewEnum AddObject Remove"},
      {com::MakeObject<qcEventSink>(),
       "Raise Disabled"},
      {com::MakeObject<qcEnumValue>(),
       "XMLTag Code Description CollectionKey"},
      {com::MakeObject<QCEnum>(),
       "AddObject Add ItemExists Item ItemByCode NewEnum Count"},
      {com::MakeObject<Enumerations>(),
       "AddObject Item Count NewEnum"},
      {com::MakeObject<Lists>(),
       "AddObject Item Count NewEnum"},
  };
  for (const auto& [object, order] : cases) testing::ExpectOnlySlotOrder(object->Table(), order);
}

TEST(Forms, TheRequestFollowsTheObjectTypesFamily) {
  // The library's state outlives a test on the same thread, so the tests reset it both before and
  // after: what one leaves behind would otherwise decide the gates and the session of the next.
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  // Puts a ready session over the fake processor into the state without a connect. As the session
  // tests below show, its ticket is T-1 and its version 6.0, enough for the gates met here.
  testing::OpenCannedSession(processor);
  auto connection = com::MakeObject<QBConnection>();
  // An empty id asks for a blank form through an Add request, a given id for the stored object
  // through a Mod request. Lists name the object by ListID and transactions by TxnID: type 26 with
  // "80000001-1" gives ListDisplayModRq, type 22 with "T-5" gives TxnDisplayModRq.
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
    // Looks for the request inside the whole message, whose header and envelope are not of
    // interest here.
    EXPECT_NE(processor->sent.back().find(c.request), std::string::npos) << c.type;
  }
  // Both refusals below must come before anything is sent, so the count taken here has to hold
  // after them.
  const auto sent = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { connection->DisplayQBForm(30); }), 0x80040406u);
  // Type 14 was accepted above, so the refusal now comes from the version alone. The number is the
  // one RequireVersion raises, and a session at 20000 is still too old for showing a form.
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
  // The tail of a reply element: it completes an opening such as "<BillPaymentCheckQueryRs
  // requestID=..." with its status and closes it. Status 1 with severity Info says that nothing
  // matched; the search must take it as a reason to go on to the next kind and not as an error.
  const std::string none = "statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"No match\"/>";
  // The replies are given in the order of the queries, checks first. The first case has a single
  // reply because a payment found among the checks must not lead to a second query.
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
    // The list of sent messages keeps growing over the cases, so each case counts from where it
    // began.
    const auto sent = processor->sent.size();
    if (!c.type) {
      // With no match of either kind the call raises its own error, and the caller learns that the
      // id is unknown without a form request having gone out.
      EXPECT_EQ(ErrorOf([&] { connection->DisplayQBForm(42, "P-1"); }), 0x80040407u);
      EXPECT_EQ(processor->sent.size(), sent + 2);  // the two queries, no form
      continue;
    }
    connection->DisplayQBForm(42, "P-1");
    // The queries and then one form request: 1 + 1 = 2 messages for the check, 2 + 1 = 3 for the
    // card payment. It is an assertion because the next line reads the last message.
    ASSERT_EQ(processor->sent.size(), sent + c.replies.size() + 1);
    // The form request names the kind that was found, BillPaymentCheck or BillPaymentCreditCard. A
    // new payment, asked for without an id, goes by the plain BillPayment type in the test above.
    EXPECT_EQ(testing::MessageBody(processor->sent.back()),
              std::string("<TxnDisplayModRq><TxnDisplayModType>") + c.type +
                  "</TxnDisplayModType><TxnID>P-1</TxnID></TxnDisplayModRq>");
  }
  ResetLibraryState();
}

TEST(ExportLog, EntriesRotationAndFolder) {
  ::testing_support::TempDir dir;
  auto log = com::MakeObject<LogFile>();
  // Logging without a path must neither raise nor keep the entry for later; the first entry read
  // from the file further down is a different one.
  log->LogEntry(5, "dropped: no path yet");
  // A bare file name has no folder part and raises 9; the path then stays as it was, empty.
  EXPECT_EQ(ErrorOf([&] { log->SetLogPath("no-folder.log"); }), 9u);
  EXPECT_EQ(log->LogPath(), "");
  // A folder whose parent is missing is not made, and that raises nothing either.
  const std::string orphan = (dir.path() / "missing" / "deeper").string() + "\\export.log";
  EXPECT_EQ(ErrorOf([&] { log->SetLogPath(orphan); }), 0u);
  // The folder was not made, so this entry has no file to go to. It is dropped in silence, and
  // writing it must not create the folder either.
  log->LogEntry(4, "nowhere to go");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  // Here only the last folder is missing and its parent exists, which is the case in which the
  // folder is made.
  const auto path = dir.path() / "logs" / "export.log";
  log->SetLogPath((dir.path() / "logs").string() + "\\export.log");  // either separator; the folder is made
  // The path was given with a backslash before the file name and is read back in the platform's
  // own form.
  EXPECT_EQ(log->LogPath(), path.string());
  log->Source = "ModAccess";
  // The limit counts 1000 bytes to the KB, not 1024, as the sizes checked below show. The first
  // entry is far below it.
  log->MaxKB = 1;
  log->LogEntry(-2147217900, "Insert into Customers failed");
  const std::string first = Read(path);
  // The time stamp takes the first 19 characters. Its digits depend on the clock, so only its
  // separators are checked; the rest of the line is compared exactly: tab, status, tab, source,
  // tab, description, CR LF. The length is asserted first because substr throws when it starts
  // past the end.
  ASSERT_GT(first.size(), 19u);
  EXPECT_EQ(first.substr(19), "\t-2147217900\tModAccess\tInsert into Customers failed\r\n");
  for (std::size_t at : {4, 7}) EXPECT_EQ(first[at], '-');  // yyyy-mm-dd hh:nn:ss
  for (std::size_t at : {13, 16}) EXPECT_EQ(first[at], ':');
  // Clear leaves the file alone: what has been logged is still there afterwards, byte for byte.
  log->Clear();
  EXPECT_EQ(Read(path), first);  // entries stay
  log->SetLogPath(path.string());  // an existing log is taken as it is
  EXPECT_EQ(Read(path), first);

  // With MaxKB 1 a file of exactly 1000 bytes stays; the entry that takes it past 1000 is
  // still written to it, then the file becomes "-old" and the next entry starts a new file. A
  // second rotation replaces the older "-old".
  const std::string old = path.string() + "-old";
  // 19 for the stamp, 1 tab, 1 digit of status, 1 tab, 9 for "ModAccess", 1 tab and 2 for CR LF
  // make 34. Another source name or a status of more digits changes the sum, and with it the sizes
  // expected below.
  const std::size_t line = 34;  // an entry of status 1 and no description: stamp, tabs, source, CR LF
  // Fills the file to the limit exactly. The first entry has 72 bytes, so the description gets
  // 1000 - 72 - 34 = 894 characters.
  log->LogEntry(1, std::string(1000 - first.size() - line, 'x'));
  EXPECT_EQ(std::filesystem::file_size(path), 1000u);
  // Another 34 bytes take the file to 1034. The size is looked at after the write, so this entry
  // is still in the file that is renamed, and no new file exists until the next entry.
  log->LogEntry(2, "");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(old), 1000u + line);
  EXPECT_NE(Read(old).find(first), std::string::npos);
  // The new file starts directly with an entry; there is no heading line in front of it.
  log->LogEntry(99, "fresh");
  EXPECT_EQ(Read(path).substr(19), "\t99\tModAccess\tfresh\r\n");
  // One entry longer than the limit is written whole and causes the rotation by itself. The
  // renamed file now holds "fresh" and no longer "Customers", which shows that the older one was
  // replaced and not added to.
  log->LogEntry(3, std::string(2000, 'z'));
  EXPECT_NE(Read(old).find("fresh"), std::string::npos);
  EXPECT_EQ(Read(old).find("Customers"), std::string::npos);
}

}  // namespace
}  // namespace tandrel

namespace tandrel {
namespace {

// The session belongs to the thread: before a connect every version gate above 0 refuses; two
// connection objects see one ticket, version and company; a close ends the session and keeps
// the version for the gates.
TEST(SessionState, OneSetPerThreadWhoseVersionOutlivesTheClose) {
  ResetLibraryState();
  EXPECT_EQ(State().session.versionNumber, 0);
  // With no connect the version is 0, below every minimum asked for, so the gate raises before a
  // request could be built.
  EXPECT_EQ(ErrorOf([] { RequireVersion(20000); }), static_cast<std::int32_t>(0x800403EDu));
  struct Case {
    std::int64_t session, minimum;
    bool passes;
  };
  // The numbers are compared as they are: 20000 passes a minimum of 20000 and fails one of 20001,
  // while 21000 passes both. Each case writes the version into the state directly, so no connect
  // is needed.
  for (const Case& c : {Case{20000, 20000, true}, Case{20000, 20001, false}, Case{21000, 20000, true},
                        Case{21000, 20001, true}}) {
    State().session.versionNumber = c.session;
    EXPECT_EQ(ErrorOf([&] { RequireVersion(c.minimum); }) == 0, c.passes) << c.session << " " << c.minimum;
  }

  // The canned session replaces the version that the last case left in the state; the checks after
  // it read 6.0.
  auto processor = com::MakeObject<FakeProcessor>();
  auto company = com::MakeObject<Company>();
  testing::OpenCannedSession(processor, company);
  auto first = com::MakeObject<QBConnection>();
  auto second = com::MakeObject<QBConnection>();
  // Neither object was given the company: both read it from the shared state, so a change through
  // one is seen through the other.
  EXPECT_EQ(first->GetCompany().get(), company.get());
  EXPECT_EQ(second->GetCompany().get(), company.get());
  EXPECT_FLOAT_EQ(second->qbXMLVersionNumber(), 6.0f);
  // The close goes through the first object only, yet the second has to see its effects. The
  // session is ended once and the processor closed once, although two objects exist.
  first->CloseConnection();
  EXPECT_EQ(processor->ended, std::vector<std::string>{"T-1"});
  EXPECT_EQ(processor->closed, 1);
  EXPECT_TRUE(State().session.ticket.empty());
  // The version survives the close, so a gate of 60000 still passes with no ticket left. The
  // company stays as well; it is dropped when a connection object goes, as a later test shows.
  EXPECT_EQ(ErrorOf([] { RequireVersion(60000); }), 0);
  EXPECT_EQ(second->GetCompany().get(), company.get());
  // Released before the reset because the end of a connection object works on the shared state
  // itself: it tries to end the sessions stored there and drops the company.
  first = nullptr;
  second = nullptr;
  ResetLibraryState();
}

// Every run of the start-up routine gives the session settings their start values again.
// After a connect an override changes the version that later requests name; the gates keep
// the host's number.
TEST(SessionState, AVersionOverrideNamesLaterRequestsOnly) {
  ResetLibraryState();
  auto processor = com::MakeObject<FakeProcessor>();
  testing::OpenCannedSession(processor);
  auto connection = com::MakeObject<QBConnection>();
  // Set after the session is open, so the session keeps its version 6.0 and only the header of
  // later requests says 2.0.
  connection->qbxmlVersionOverride("2.0");
  // One reply for the single request sent below; the host query needs no content, since only the
  // message that goes out is looked at.
  processor->replies = {testing::Reply("<HostQueryRs requestID=\"1\" statusCode=\"0\"/>")};
  {
    // The pause ends with this block, so whatever is sent after it is checked again.
    const schema_check::Paused anyVersion;  // the header names a version the session does not have
    com::MakeObject<xmlBldr>()->QueryFullTableExecute("HostQueryRq", 0);
  }
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(processor->sent[0].find("<?qbxml version=\"2.0\"?>"), std::string::npos) << processor->sent[0];
  // The number still reads 6.0 and a gate of 60000 passes: the override does not touch the
  // session's version number. A request may therefore use what the host knows while its header
  // names an older version.
  EXPECT_FLOAT_EQ(connection->qbXMLVersionNumber(), 6.0f);
  EXPECT_EQ(ErrorOf([] { RequireVersion(60000); }), 0);
  connection = nullptr;
  ResetLibraryState();
}

// A close ends the session, then the numbering connection; a processor that cannot close
// raises its error and the numbering connection stays to be ended.
TEST(SessionState, ACloseEndsTheSessionThenTheNumberingConnection) {
  ResetLibraryState();
  // Both processors write into this one list, so it shows the order between them and not just the
  // calls of each. The ticket in an entry tells which of the two was called.
  std::vector<std::string> journal;
  auto processor = com::MakeObject<FakeProcessor>();
  auto numbering = com::MakeObject<FakeProcessor>();
  processor->journal = numbering->journal = &journal;
  auto connection = com::MakeObject<QBConnection>();
  testing::OpenCannedSession(processor);
  // The canned session sets up the main processor only; the numbering connection with its own
  // ticket is put into the state by hand.
  State().session.alternateProcessor = numbering;
  State().session.alternateTicket = "N-1";
  connection->CloseConnection();
  EXPECT_EQ(journal, (std::vector<std::string>{"EndSession T-1", "CloseConnection", "EndSession N-1", "CloseConnection"}));
  EXPECT_FALSE(State().session.alternateProcessor);
  journal.clear();
  // The first close left nothing stored to end, so a second one makes no calls and raises nothing.
  EXPECT_NO_THROW(connection->CloseConnection());
  EXPECT_TRUE(journal.empty());

  testing::OpenCannedSession(processor);
  State().session.alternateProcessor = numbering;
  State().session.alternateTicket = "N-2";
  // EndSession still succeeds and CloseConnection raises, so the failure falls in the middle of
  // the close. Both calls are in the journal, and the numbering connection's calls must be missing
  // from it.
  processor->failClose = true;
  EXPECT_EQ(ErrorOf([&] { connection->CloseConnection(); }), processor->failure);
  EXPECT_EQ(journal, (std::vector<std::string>{"EndSession T-1", "CloseConnection"}));
  EXPECT_EQ(State().session.alternateProcessor.get(), numbering.get());
  EXPECT_EQ(State().session.processor.get(), processor.get());  // nothing after the failure ran
  EXPECT_EQ(State().session.ticket, "T-1");
  // Because the failed close left the processors and tickets in place, calling it again is enough:
  // this time it runs through, ends N-2 and empties the processor.
  processor->failClose = false;
  EXPECT_NO_THROW(connection->CloseConnection());
  EXPECT_EQ(numbering->ended.back(), "N-2");
  EXPECT_FALSE(State().session.processor);

  // A session opened by Connect stays so until the close has run to its end: a numbering
  // connection that cannot close leaves the flag set, so the export's close still spares it.
  testing::OpenCannedSession(processor);
  State().session.openedByConnect = true;
  State().session.alternateProcessor = numbering;
  State().session.alternateTicket = "N-4";
  // Now the main processor closes well and the numbering connection fails, which is the last point
  // at which the close can stop. The flag must be cleared after that point and not before.
  numbering->failClose = true;
  EXPECT_EQ(ErrorOf([&] { connection->CloseConnection(); }), numbering->failure);
  EXPECT_TRUE(State().session.openedByConnect);
  numbering->failClose = false;
  EXPECT_NO_THROW(connection->CloseConnection());
  EXPECT_FALSE(State().session.openedByConnect);

  // A connection object that goes tries every call on its own and drops the company; the
  // processors and tickets stay stored.
  testing::OpenCannedSession(processor, com::MakeObject<Company>());
  State().session.alternateProcessor = numbering;
  State().session.alternateTicket = "N-3";
  // The same failure that stops CloseConnection must not stop the end of the object, where an
  // error has no caller to go to: the journal below has all four calls, including those for the
  // numbering connection.
  processor->failClose = true;
  journal.clear();
  // This is the last reference, so the assignment destroys the object.
  EXPECT_NO_THROW(connection = nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"EndSession T-1", "CloseConnection", "EndSession N-3", "CloseConnection"}));
  // The company is the one thing dropped. The stored processors and tickets stay in the state
  // after the object has gone, so the test clears them with the reset.
  EXPECT_FALSE(State().session.company);
  EXPECT_EQ(State().session.processor.get(), processor.get());
  EXPECT_EQ(State().session.ticket, "T-1");
  EXPECT_EQ(State().session.alternateProcessor.get(), numbering.get());
  EXPECT_EQ(State().session.alternateTicket, "N-3");
  ResetLibraryState();
}

// A processor that opens its session and then cannot create what an exchange needs (429).
class ParserlessProcessor : public com::Object {
 public:
  // The opening calls all succeed, so a connect gets as far as its first request before it meets
  // the failure.
  void OpenConnection(const std::string&, const std::string&) {}
  std::string BeginSession(const std::string&, std::int32_t) { return "T-9"; }
  std::string GetCurrentCompanyFileName(const std::string&) { return "/files/hope.qbw"; }
  // The versions come back as an array of variants, here with 13.0 as its only entry.
  com::Variant QBXMLVersionsForSession(const std::string&) {
    return com::Variant(com::SafeArray::FromVector(std::vector<com::Variant>{com::Variant("13.0")}, 0));
  }
  std::string ProcessRequest(const std::string&, const std::string&) {
    // Raises and never returns a reply, so every request through this processor fails in the same
    // way.
    com::Raise(429, "QBXMLRP2", "ActiveX component can't create object");
  }
  void EndSession(const std::string&) {}
  void CloseConnection() {}
  const com::DispatchTable& Table() const override { return Members(); }
  // Static and apart from Table so that the derived processor below can take over these rows for
  // its own table. The table is built on the first call and shared by all objects of the class.
  static const com::DispatchTable& Members() {
    using P = ParserlessProcessor;
    static const auto table = com::DispatchTable::Build<P>("ParserlessProcessor")
                                  .Method("OpenConnection", &P::OpenConnection)
                                  .Method("BeginSession", &P::BeginSession)
                                  .Method("GetCurrentCompanyFileName", &P::GetCurrentCompanyFileName)
                                  .Method("QBXMLVersionsForSession", &P::QBXMLVersionsForSession)
                                  .Method("ProcessRequest", &P::ProcessRequest)
                                  .Method("EndSession", &P::EndSession)
                                  .Method("CloseConnection", &P::CloseConnection)
                                  .Done();
    return table;
  }
};

// The first request of a connect that cannot create its objects brings the parser dialog up
// once and the connect fails with the parser's error; a second attempt shows it again.
TEST(SessionState, AConnectWithoutTheParserShowsTheDialogOnEachAttempt) {
  ResetLibraryState();
  // The connection makes its processor from a program id, so the class must be registered under
  // the name that is set on the connection below.
  com::ClassRegistry::Instance().RegisterClass<ParserlessProcessor>(
      "TandrelTests.ParserlessProcessor", com::MakeGuid("5B1E7C20-4D3A-4F19-9E61-2A7C0B9D4E11"));
  // The tests run over the in-process desktop, whose messageBoxes list holds the dialogs that were
  // raised, so that they can be counted and read.
  auto& ui = *win::Desktop::Current().InProcess();
  auto connection = com::MakeObject<QBConnection>();
  connection->RequestProcessorProgId = "TandrelTests.ParserlessProcessor";
  // Two rounds on the same object, with the list emptied before each: a dialog that came up once
  // per process or per object would leave the second round with none.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ui.messageBoxes.clear();
    // The raw 429 of the processor does not reach the caller; the connect raises the parser's
    // error in its place.
    EXPECT_EQ(ErrorOf([&] { connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, ""); }), 0x800407CFu)
        << attempt;
    ASSERT_EQ(ui.messageBoxes.size(), 1u) << attempt;
    EXPECT_EQ(ui.messageBoxes[0].caption, "ERROR - This application cannot continue.");
    // BeginSession had already given out T-9 when the request failed. A failed connect must not
    // leave that ticket behind, or the state would look like an open session.
    EXPECT_TRUE(State().session.ticket.empty());
  }
  connection = nullptr;
  ResetLibraryState();
}

// A processor without the parser that records how each connect opened it; only the opening
// is of interest. It is its own authorization preferences object.
class OpeningProcessor : public ParserlessProcessor {
 public:
  // Static because the connection makes the processor itself and the test never holds the object.
  // It is shared by all objects of the class, so a test has to clear it first.
  static inline std::vector<std::string> opened;
  void OpenConnection(const std::string&, const std::string&) { opened.push_back("OpenConnection"); }
  void OpenConnection2(const std::string&, const std::string&, std::int32_t preference) {
    opened.push_back("OpenConnection2 " + std::to_string(preference));
  }
  // The object answers for its own preferences, so the preference members stand in the same table
  // as the processor's.
  com::ComPtr<com::IDispatch> AuthPreferences() { return com::ComPtr<com::IDispatch>(this); }
  // The puts are taken and dropped, and the getters answer 0 and false whatever was put; these
  // calls only have to succeed for the connect to go on.
  void Put(std::int32_t) {}
  std::int32_t GetNumber() { return 0; }
  bool GetFlag() { return false; }
  const com::DispatchTable& Table() const override {
    using P = OpeningProcessor;
    // OpenConnection is in this table and in the inherited one. The one listed here must be found,
    // since the inherited one records nothing and the expected list below would lose its last
    // entry.
    static const auto table = com::DispatchTable::Build<P>("OpeningProcessor")
                                  .Method("OpenConnection", &P::OpenConnection)
                                  .Method("OpenConnection2", &P::OpenConnection2)
                                  .Get("AuthPreferences", &P::AuthPreferences)
                                  .Method("PutAuthFlags", &P::Put)
                                  .Method("PutPersonalDataPref", &P::Put)
                                  .Method("PutIsReadOnly", &P::Put)
                                  .Method("PutUnattendedModePref", &P::Put)
                                  .Method("GetIsReadOnly", &P::GetFlag)
                                  .Method("GetPersonalDataPref", &P::GetNumber)
                                  .Method("GetUnattendedModePref", &P::GetNumber)
                                  .Get("WasAuthPreferencesObeyed", &P::GetFlag)
                                  .Inherit(ParserlessProcessor::Members())
                                  .Done();
    return table;
  }
};

// Connect2 marks the object for good: its later plain Connect opens with OpenConnection2 and
// the preference it stored; another object opens with OpenConnection.
TEST(SessionState, AfterConnect2EveryConnectOfTheObjectOpensWithOpenConnection2) {
  ResetLibraryState();
  com::ClassRegistry::Instance().RegisterClass<OpeningProcessor>(
      "TandrelTests.OpeningProcessor", com::MakeGuid("5B1E7C20-4D3A-4F19-9E61-2A7C0B9D4E12"));
  OpeningProcessor::opened.clear();
  auto connection = com::MakeObject<QBConnection>();
  connection->RequestProcessorProgId = "TandrelTests.OpeningProcessor";
  // Each of the three connects fails at its first request, because ProcessRequest is inherited. By
  // then the opening has been recorded, which is all this test reads.
  EXPECT_EQ(ErrorOf([&] { connection->Connect2("Benivo", "Benivo", qbOpenModeDontCare, "", 3); }), 0x800407CFu);
  // The plain Connect has no preference argument, so the 3 expected for it can come only from the
  // Connect2 before. The object keeps both the mark and the preference although that Connect2
  // failed.
  EXPECT_EQ(ErrorOf([&] { connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, ""); }), 0x800407CFu);
  // A second object shows that the mark belongs to the connection object and not to the shared
  // state: it still opens with OpenConnection.
  auto other = com::MakeObject<QBConnection>();
  other->RequestProcessorProgId = "TandrelTests.OpeningProcessor";
  EXPECT_EQ(ErrorOf([&] { other->Connect("Benivo", "Benivo", qbOpenModeDontCare, ""); }), 0x800407CFu);
  EXPECT_EQ(OpeningProcessor::opened,
            (std::vector<std::string>{"OpenConnection2 3", "OpenConnection2 3", "OpenConnection"}));
  connection = other = nullptr;
  ResetLibraryState();
}

// Read before one is set, the export's connection is a new one that is not open, and it stays.
TEST(SessionState, TheExportConnectionIsMadeWhenFirstRead) {
  ResetLibraryState();
  auto connection = com::MakeObject<QBConnection>();
  const auto first = connection->adoConnection();
  ASSERT_TRUE(first);
  // The property hands out a general interface; this gets at the connection behind it, and the
  // assertion guards the read of its state.
  auto* typed = ado::AsConnection(first.get());
  ASSERT_NE(typed, nullptr);
  // 0 is ADO's number for a closed object.
  EXPECT_EQ(typed->State(), 0);
  // A second read gives the same object, so settings made on the first one are not lost.
  EXPECT_EQ(connection->adoConnection().get(), first.get());
  connection = nullptr;
  ResetLibraryState();
}

// A second log path ends the first file and goes on in the second without an opening line; a
// file that can no longer be written ends the log.
TEST(DebugLog, ASecondPathEndsTheFirstFileAndOpensNoNewOne) {
  ResetLibraryState();
  testing_support::TempDir dir;
  const auto first = dir.path() / "first.log", second = dir.path() / "second.log";
  auto connection = com::MakeObject<QBConnection>();
  // Setting a path while none is set starts the log with an opening line. Nothing is connected
  // yet, so its company, product and version attributes are empty and only the library's own
  // version is filled in.
  connection->SetDebugLogPath(first.string());
  WriteDebugLine("one");
  // The change of path writes the closing line to the first file; the second file gets no opening
  // line.
  connection->SetDebugLogPath(second.string());
  WriteDebugLine("two");
  // An empty path ends the log, and the second file gets its closing line although it never had an
  // opening one.
  connection->SetDebugLogPath("");
  EXPECT_EQ(Read(first), "<TandrelLog CompanyPath=\"\" qbXMLVersion=\"\" ProductName=\"\" MajorVersion=\"\" "
                         "MinorVersion = \"\" TandrelVersion=\"5.0.0\">\r\none\r\n</TandrelLog>\r\n");
  EXPECT_EQ(Read(second), "two\r\n</TandrelLog>\r\n");
  EXPECT_EQ(State().session.debugLogPath, "");

  const auto gone = dir.path() / "gone";
  std::filesystem::create_directory(gone);
  connection->SetDebugLogPath((gone / "log").string());
  // With the folder gone, the closing line due at the next change of path has nowhere to go.
  std::filesystem::remove_all(gone);
  connection->SetDebugLogPath(second.string());
  // The failure ends the log: the path is empty afterwards and not the second file that was asked
  // for.
  EXPECT_EQ(State().session.debugLogPath, "");
  connection = nullptr;
  ResetLibraryState();
}

// The preference record: its groups fill the properties; a tax group is not one of them. The
// first day of the week tells that time is tracked, and the personal-data answer gates later reads.
TEST(CompanyPreferences, TheRecordsGroupsFillTheProperties) {
  ResetLibraryState();
  // Wraps the groups in a preferences record and loads it into a new object, so no values carry
  // over from one object to the next. An error raised by the load comes through to the caller,
  // which the last checks need.
  const auto load = [](const std::string& groups) {
    auto preferences = com::MakeObject<Preferences>();
    xml::Document doc;
    doc.LoadXml("<PreferencesRet>" + groups + "</PreferencesRet>");
    preferences->LoadFromDom(*doc.documentElement());
    return preferences;
  };
  // Version 1.0 lets the record load but refuses the three gated properties when they are read.
  // The others keep their start values for an empty record: time is not tracked and the first day
  // is 0.
  State().session.versionNumber = 10000;
  auto untouched = load("");
  EXPECT_FALSE(untouched->TimeTrackingEnabled());
  EXPECT_EQ(untouched->Value("FirstDayOfWeek").ToInt32(), 0);
  for (const char* gated : {"IsAutomaticLoginAllowed", "AutomaticLoginUserName", "IsSensitiveDataAccessAllowed"})
    EXPECT_EQ(ErrorOf([&] { untouched->Value(std::string_view(gated)); }), static_cast<std::int32_t>(0x800403EDu))
        << gated;

  // 2.0 is enough for the access rights, which are read further down.
  State().session.versionNumber = 20000;
  auto loaded = load(
      "<TaxPreferences><IsUsingAccountNumbers>true</IsUsingAccountNumbers></TaxPreferences>"
      "<TimeTrackingPreferences><FirstDayOfWeek>Monday</FirstDayOfWeek></TimeTrackingPreferences>"
      "<CurrentAppAccessRights><IsPersonalDataAccessAllowed>false</IsPersonalDataAccessAllowed>"
      "</CurrentAppAccessRights>");
  // The element has a known name but stands in the tax group, so it must be passed over:
  // properties are filled from their own groups and not by name alone.
  EXPECT_FALSE(loaded->Value("IsUsingAccountNumbers").ToBool());
  // The record has no element that says whether time is tracked; the answer comes from the
  // presence of FirstDayOfWeek. Monday is read as 1, so the 0 of the empty record means that no
  // day was given.
  EXPECT_TRUE(loaded->TimeTrackingEnabled());
  EXPECT_EQ(loaded->Value("FirstDayOfWeek").ToInt32(), 1);
  EXPECT_FALSE(loaded->IsSensitiveDataAccessAllowed());
  // The function takes no preferences object: the load has stored the record's answer in the
  // shared state, where it refuses personal data to later reads until another answer or a reset
  // replaces it.
  EXPECT_EQ(ErrorOf(CheckPersonalDataAccess), kErrAccessDenied);

  // The home currency is the reference's full name, also from a reference that holds it alone or
  // holds no name at all (no second child to take).
  const std::pair<const char*, const char*> currencies[] = {
      {"<ListID>80000001-1</ListID><FullName>Euro</FullName>", "Euro"},
      {"<FullName>Euro</FullName>", "Euro"},
      {"<ListID>80000001-1</ListID>", ""}};
  for (const auto& [ref, expected] : currencies)
    EXPECT_EQ(load(std::string("<AccountingPreferences><HomeCurrencyRef>") + ref +
                   "</HomeCurrencyRef></AccountingPreferences>")->HomeCurrency(),
              expected)
        << ref;

  // A word that the enumeration does not have raises while the record is loaded, so a bad value
  // does not wait for the first read of its property.
  EXPECT_EQ(ErrorOf([&] { load("<ReportsPreferences><AgingReportBasis>Soon</AgingReportBasis></ReportsPreferences>"); }),
            kErrInvalidEnumString);
  // A Boolean field takes no other words either; 13 is Visual Basic's number for a type mismatch.
  EXPECT_EQ(ErrorOf([&] { load("<AccountingPreferences><IsUsingAuditTrail>maybe</IsUsingAuditTrail>"
                               "</AccountingPreferences>"); }),
            13);
  ResetLibraryState();
}

TEST(StartUp, ARunResetsTheSettingsAndKeepsTheSet) {
  ResetLibraryState();
  // A reference, so the checks after the run read the same settings object, which has to be reset
  // in place.
  auto& session = State().session;
  // Each setting gets the opposite of its start value, so that the run has something to change
  // back.
  session.errorMode = false;
  session.dbUseTxns = false;
  session.databaseRecursiveUpdates = true;
  BuildEnumerations();
  EXPECT_TRUE(session.errorMode);
  EXPECT_TRUE(session.dbUseTxns);
  EXPECT_FALSE(session.databaseRecursiveUpdates);
  // The number of enumeration sets the run builds; adding or removing one means changing it here.
  EXPECT_EQ(State().enumerations->Count(), 56);
  ResetLibraryState();
}

}  // namespace
}  // namespace tandrel
