// The database export into a database file (the Jet provider), against the responder.
#include <functional>

#include "ado/catalog.h"
#include "ado/command.h"
#include "com/dispatch.h"
#include "com/late.h"
#include "export_cases.h"
#include "fake_processor.h"
#include "test_list.h"
#include "tandrel/TandrelGlobals.h"
#include "tandrel/names/Entities.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/xmlBldr.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/ui.h"

namespace tandrel::exporttest {
namespace {

class FileTarget : public ExportTarget {
 public:
  FileTarget() {
    path_ = (dir_.path() / "export.mdb").string();
    auto catalog = com::MakeObject<ado::Catalog>();
    reader_ = catalog->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_);
    exportdb::CreateExportSchema(*reader_, exportdb::ExportDialect{exportdb::Target::JetFile});
  }
  std::string Path() override { return path_; }
  ado::Connection& Reader() override { return *reader_; }

 private:
  testing_support::TempDir dir_;
  std::string path_;
  com::ComPtr<ado::Connection> reader_;
};

INSTANTIATE_TEST_SUITE_P(File, ExportAgainstThePackage,
                         ::testing::Values(TargetParam{"File", [](const std::string&) {
                           return std::unique_ptr<ExportTarget>(new FileTarget);
                         }}),
                         ParamName);

// A reply the caller asked for itself goes into the table through the connection's
// `UpdateDatabase`; anything but a document is refused.
TEST_P(ExportAgainstThePackage, UpdateDatabaseExportsTheRepliesFirstResponse) {
  AddCustomers(1, 3);
  auto builder = com::MakeObject<xmlBldr>();
  auto reply = builder->QuerySingleExecute("CustomerQueryRq", "All", "ActiveStatus", 0, 14);
  ASSERT_EQ(builder->ErrNumber(), 0);
  EXPECT_TRUE(connection->UpdateDatabase(com::Variant(reply), target->Path(), "Customer").IsEmpty());
  EXPECT_EQ(Rows("SELECT Name FROM customer ORDER BY Name"), "Donor 1001;Donor 1002;Donor 1003;");
  EXPECT_EQ(Rows("SELECT TableName FROM history"), "customer;");
  try {
    connection->UpdateDatabase(com::Variant("<QBXML/>"), target->Path(), "Customer");
    ADD_FAILURE() << "a text was taken for a document";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 13);
  }
}

// A client's handler of the export's progress, as a script would write it: the flag comes by
// reference, and setting it stops the export.
class ProgressSink : public com::Object {
 public:
  std::int32_t stopAt = 0;  // 0: never
  std::vector<std::int32_t> seen;
  void RecordProcessed2(std::int32_t current, std::int32_t, bool& cancel) {
    seen.push_back(current);
    if (stopAt != 0 && current >= stopAt) cancel = true;
  }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<ProgressSink>("ProgressSink").Method("RecordProcessed2", &ProgressSink::RecordProcessed2).Done();
    return table;
  }
};

TEST_P(ExportAgainstThePackage, ASinkOfTheGlobalConnectionCancelsTheExport) {
  AddCustomers(1, 25);
  auto sink = com::MakeObject<ProgressSink>();
  auto global = com::MakeObject<TandrelGlobals>()->GetQBConnection();
  std::uint32_t cookie = 0;
  ASSERT_EQ(global->Events().Advise(sink.get(), cookie), com::S_OK);
  struct Case {
    const char* what;
    std::int32_t mode, stopAt;
    std::int32_t number;  // 0: no error
    std::int32_t rows;
  };
  for (const Case c : {Case{"runs to the end", qoDBOverwrite, 0, 0, 25},
                        Case{"overwrite cancelled", qoDBOverwrite, 11, 0, 25},
                        Case{"append cancelled", qoDBappend, 11, 0, 35}}) {
    SCOPED_TRACE(c.what);
    Mode(c.mode);
    sink->stopAt = c.stopAt;
    sink->seen.clear();
    EXPECT_EQ(ExportCustomers(), c.number);
    EXPECT_EQ(CountOf("customer"), c.rows);
    const std::vector<std::int32_t> seen = c.stopAt ? std::vector<std::int32_t>{1, 11} : std::vector<std::int32_t>{1, 11, 21};
    EXPECT_EQ(sink->seen, seen);
  }
  global->Events().Unadvise(cookie);
}

// Transactions asked for by their ids go into the database, not into the collection.
TEST_P(ExportAgainstThePackage, SalesAskedByIdsGoToTheDatabase) {
  items->AddServiceWithSalesOrPurchase("Dues", "", "Yearly dues", 25, "Membership Dues");
  ASSERT_EQ(items->Commit(), 0);
  AddCustomers(1, 2);
  auto* invoices = dynamic_cast<Invoices*>(company->Collection("Invoices").get());
  ASSERT_TRUE(invoices);
  std::vector<std::string> ids;
  for (const char* customer : {"Donor 1001", "Donor 1002"}) {
    auto invoice = invoices->Add({.Customer = customer});
    invoice->ItemLines()->Add("Dues", 2);
  }
  ASSERT_EQ(invoices->Commit(), 0);
  for (std::int32_t i = 1; i <= invoices->Count(); ++i) ids.push_back(invoices->Item(com::Variant(i))->TxnId());
  Invoices reader;
  reader.GetMultiple(ids, true, target->Path());
  EXPECT_EQ(reader.Count(), 0);
  EXPECT_EQ(Rows("SELECT CustomerRef_FullName FROM invoice ORDER BY CustomerRef_FullName"), "Donor 1001;Donor 1002;");
  EXPECT_EQ(CountOf("invoicelinedetail"), 2);
}

// A date query given a database hands its answer to the export under the kind's table; the
// collection keeps what it held and answers that count.
TEST_P(ExportAgainstThePackage, SalesAskedByDatesGoToTheDatabaseAndTheCollectionStays) {
  items->AddServiceWithSalesOrPurchase("Dues", "", "Yearly dues", 25, "Membership Dues");
  ASSERT_EQ(items->Commit(), 0);
  AddCustomers(1, 3);
  auto* invoices = dynamic_cast<Invoices*>(company->Collection("Invoices").get());
  ASSERT_TRUE(invoices);
  for (const char* customer : {"Donor 1002", "Donor 1003"}) {
    auto invoice = invoices->Add({.Customer = customer});
    invoice->ItemLines()->Add("Dues", 3);
  }
  ASSERT_EQ(invoices->Commit(), 0);
  const auto first = invoices->Item(com::Variant(1));
  EXPECT_EQ(invoices->GetByDateSpan(com::Date{}, com::Date{73050}, false, true, 0, 1, target->Path()), 2);
  EXPECT_EQ(invoices->Count(), 2);
  EXPECT_EQ(invoices->Item(com::Variant(1)).get(), first.get());
  EXPECT_EQ(Rows("SELECT CustomerRef_FullName FROM invoice ORDER BY CustomerRef_FullName"), "Donor 1002;Donor 1003;");
  EXPECT_EQ(CountOf("invoicelinedetail"), 2);
}

// Customers and names asked for by several names or ids go into the database; the lists
// keep what they held.
TEST_P(ExportAgainstThePackage, NamesAskedByKeysGoToTheDatabase) {
  AddCustomers(1, 3);
  const std::string first = customers->Item(com::Variant("Donor 1001"))->ListID();
  auto reader = com::MakeObject<Customers>();
  EXPECT_EQ(reader->GetByFullNames({"Donor 1002", "Donor 1003"}, target->Path()), 0);
  EXPECT_EQ(reader->Count(), 0);
  EXPECT_EQ(Rows("SELECT Name FROM customer ORDER BY Name"), "Donor 1002;Donor 1003;");
  // One by name or id through the automation interface: Nothing back, the record in the table.
  com::ComPtr<com::IDispatch> list(reader.get());
  for (auto [member, key] : {std::pair{"GetByFullName", std::string("Donor 1001")}, {"GetByListID", first}}) {
    SCOPED_TRACE(member);
    EXPECT_TRUE(com::Call(list, member, com::Variant(key), com::Variant(target->Path())).IsNothing());
  }
  EXPECT_EQ(reader->Count(), 0);
  EXPECT_EQ(CountOf("customer"), 1);  // each answer replaced the table's rows
  Entities names;
  EXPECT_EQ(names.GetByListIDs({first}, target->Path()), 0);
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(Rows("SELECT FullName, TableName FROM entity"), "Donor 1001|customer;");
}

// An entity answer in the update path runs the deletion pass of each kind it held: a customer
// deleted since the customers were exported leaves their table.
TEST_P(ExportAgainstThePackage, AnEntityUpdateRemovesTheDeletedOfItsKinds) {
  AddCustomers(1, 3);
  Mode(qoDBOverwrite);
  customers->GetAll(0, target->Path());
  ASSERT_EQ(customers->GetAll(), 3);
  const std::string kept = customers->Item(com::Variant(std::int32_t{1}))->ListID();
  const std::string gone = customers->Item(com::Variant(std::int32_t{2}))->ListID();
  ASSERT_EQ(customers->Delete(gone), 0);
  Mode(qoDBUpdate);
  Entities names;
  EXPECT_EQ(names.GetByListIDs({kept}, target->Path()), 0);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM customer WHERE ListID = '" + gone + "'"), "0;");
  EXPECT_EQ(CountOf("customer"), 2);
  EXPECT_EQ(Rows("SELECT FullName, TableName FROM entity"), "Donor 1001|customer;");
}

// In the update path an items answer's record with nothing in it removes the deleted items of
// its kind and writes no row.
TEST_P(ExportAgainstThePackage, AnEmptyItemRecordRemovesTheDeletedOfItsKind) {
  items->AddServiceWithSalesOrPurchase("Labor", "", "Staff time", 45, "Program Expenses");
  items->AddServiceWithSalesOrPurchase("Setup", "", "Room setup", 30, "Program Expenses");
  ASSERT_EQ(items->Commit(), 0);
  Mode(qoDBOverwrite);
  items->GetAll(0, 0, target->Path());
  ASSERT_EQ(Rows("SELECT Name FROM itemservice ORDER BY Name"), "Labor;Setup;");
  ASSERT_EQ(items->GetAll(), 2);
  const std::string gone = Rows("SELECT ListID FROM itemservice WHERE Name = 'Setup'");
  ASSERT_EQ(items->Delete(gone.substr(0, gone.size() - 1), 1), 0);  // a service item
  Mode(qoDBUpdate);
  bool cancelled = false;
  SendReply("<ItemQueryRs statusCode=\"0\"><ItemServiceRet/></ItemQueryRs>", target->Path(), "Items", cancelled);
  EXPECT_EQ(Rows("SELECT Name FROM itemservice"), "Labor;");
}

// An item of the update path is keyed by its first ListID wherever it stands among its
// children; an item without one writes nothing, whatever its kind.
TEST_P(ExportAgainstThePackage, AnUpdatedItemIsKeyedByItsListIDWhereverItStands) {
  Mode(qoDBUpdate);
  bool cancelled = false;
  SendReply("<ItemQueryRs statusCode=\"0\"><ItemServiceRet><Name>Design</Name><ListID>I-9</ListID>"
            "<IsActive>true</IsActive></ItemServiceRet><ItemMysteryRet><Name>Nobody</Name></ItemMysteryRet>"
            "</ItemQueryRs>",
            target->Path(), "Items", cancelled);
  EXPECT_EQ(Rows("SELECT ListID, Name FROM itemservice"), "I-9|Design;");
  EXPECT_EQ(Rows("SELECT ListID, FullName, TableName FROM items"), "I-9|Design|itemservice;");
}

// An update whose answer holds no record runs the deletion pass from the day of the table's last
// export from this company file, half an hour before it (the day before for an export at 00:10),
// then records the table; the entry of another company file asks nothing and takes the new file;
// below qbXML 3.0 only the history is written; a template table is never asked for; a check table
// is recorded by its quoted name and asks for deleted checks.
TEST_P(ExportAgainstThePackage, AnEmptyUpdateAsksForTheDeletedSinceTheTablesLastExportFromThisFile) {
  struct Case {
    const char* what;
    std::string response, table, stored;  // the history entry as the export names it
    std::string file;                      // the company file of the entry already held
    std::int32_t version;
    std::string asked;  // the deleted-objects query sent ("" for none)
  };
  const std::string current = "/data/Kim's Charity.QBW";
  const Case cases[] = {
      {"this file", "<CustomerQueryRs statusCode=\"0\"/>", "Customer", "customer", current, 30000,
       "<ListDeletedQueryRq><ListDelType>Customer</ListDelType><DeletedDateRangeFilter>"
       "<FromDeletedDate>2027-01-02</FromDeletedDate>"},
      {"another file", "<CustomerQueryRs statusCode=\"0\"/>", "Customer", "customer", "/data/Other.QBW", 30000, ""},
      {"qbXML 2.0", "<CustomerQueryRs statusCode=\"0\"/>", "Customer", "customer", current, 20000, ""},
      {"templates", "<TemplateQueryRs statusCode=\"0\"/>", "Template", "template", current, 30000, ""},
      {"checks", "<CheckQueryRs statusCode=\"0\"/>", "Check", target->CheckTable(), current, 30000,
       "<TxnDeletedQueryRq><TxnDelType>Check</TxnDelType><DeletedDateRangeFilter>"
       "<FromDeletedDate>2027-01-02</FromDeletedDate>"},
  };
  const auto saved = State().session;
  Mode(qoDBUpdate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM history");
    auto insert = com::MakeObject<ado::Command>();
    insert->SetActiveConnection(com::Variant(static_cast<com::IDispatch*>(&target->Reader())));
    insert->SetCommandText("INSERT INTO history (TableName, ModifiedDate, QBWFile) VALUES (?, ?, ?)");
    const com::Variant values[] = {com::Variant(c.stored), com::Variant::FromDate(46390 + 10.0 / 1440.0),
                                   com::Variant(c.file)};
    for (const auto& v : values)
      insert->GetParameters()->Append(com::Variant(insert->CreateParameter(
          com::Variant("p"), com::Variant(std::int32_t{v.IsString() ? ado::adVarWChar : ado::adDate}),
          com::Variant(std::int32_t{ado::adParamInput}), com::Variant(std::int32_t{255}), v)));
    com::Variant affected;
    insert->Execute(affected, com::Missing(), com::Variant(std::int32_t{ado::adCmdText}));
    auto fake = com::MakeObject<testing::FakeProcessor>();
    State().session.processor = fake;
    State().session.versionNumber = c.version;
    State().session.companyPath = current;
    bool cancelled = false;
    SendReply(c.response, target->Path(), c.table, cancelled);
    std::string asked;
    for (const auto& sent : fake->sent)
      if (const std::string body = testing::MessageBody(sent); body.find("Deleted") != std::string::npos) asked += body;
    if (c.asked.empty()) EXPECT_EQ(asked, "");
    else EXPECT_EQ(asked.substr(0, c.asked.size()), c.asked) << asked;
    EXPECT_EQ(Rows("SELECT TableName, QBWFile FROM history"), c.stored + "|" + current + ";");
  }
  State().session = saved;
}

// A deletion pass whose delete the provider cannot run (the table has lost its key column) ends
// the export with the provider's error as it is; the table's history stays as it was.
TEST_P(ExportAgainstThePackage, ADeleteTheProviderCannotRunEndsTheExport) {
  const auto saved = State().session;
  const std::string file = "/data/Kim's Charity.QBW";
  Exec("DELETE FROM history");
  auto insert = com::MakeObject<ado::Command>();
  insert->SetActiveConnection(com::Variant(static_cast<com::IDispatch*>(&target->Reader())));
  insert->SetCommandText("INSERT INTO history (TableName, ModifiedDate, QBWFile) VALUES (?, ?, ?)");
  for (const auto& v : {com::Variant("class"), com::Variant::FromDate(46390), com::Variant(file)})
    insert->GetParameters()->Append(com::Variant(insert->CreateParameter(
        com::Variant("p"), com::Variant(std::int32_t{v.IsString() ? ado::adVarWChar : ado::adDate}),
        com::Variant(std::int32_t{ado::adParamInput}), com::Variant(std::int32_t{255}), v)));
  com::Variant affected;
  insert->Execute(affected, com::Missing(), com::Variant(std::int32_t{ado::adCmdText}));
  Exec("DROP INDEX ix_class_ListID ON class");
  Exec("ALTER TABLE class DROP COLUMN ListID");
  const std::string history = Rows("SELECT TableName, ModifiedDate, QBWFile FROM history");
  auto fake = com::MakeObject<testing::FakeProcessor>();
  fake->replies = {testing::Reply("<DataExtDefQueryRs requestID=\"1\" statusCode=\"0\"/>"),
                   testing::Reply("<ListDeletedQueryRs requestID=\"1\" statusCode=\"0\"><ListDeletedRet><ListDelType>"
                                  "Class</ListDelType><ListID>C-1</ListID><FullName>Old</FullName></ListDeletedRet>"
                                  "</ListDeletedQueryRs>")};
  State().session.processor = fake;
  State().session.versionNumber = 30000;
  State().session.companyPath = file;
  Mode(qoDBUpdate);
  bool cancelled = false;
  try {
    SendReply("<ClassQueryRs statusCode=\"0\"/>", target->Path(), "Class", cancelled);
    ADD_FAILURE() << "the delete was taken";
  } catch (const com::ComError& e) {
    const auto number = static_cast<std::uint32_t>(e.number());
    EXPECT_TRUE(number == 0x80040E10u || number == 0x80040E14u) << std::hex << number;
    // The update raises the pass's failure naming its number and, with no record, no element.
    EXPECT_NE(e.description().find(" err#:" + std::to_string(e.number()) + " field:"), std::string::npos)
        << e.description();
  }
  ASSERT_EQ(fake->sent.size(), 2u);  // the company's field definitions, then the deleted classes
  EXPECT_NE(testing::MessageBody(fake->sent.back()).find("<ListDelType>Class</ListDelType>"), std::string::npos);
  EXPECT_EQ(Rows("SELECT TableName, ModifiedDate, QBWFile FROM history"), history);
  State().session = saved;
}

// A cancel at the fifth record of an update keeps the four before it and ends the call: no
// deletion pass (the row of a customer the package deleted stays) and no history entry.
TEST_P(ExportAgainstThePackage, ACancelInTheUpdatePathEndsItAtTheRecordItCameAt) {
  AddCustomers(1, 20);
  Mode(qoDBOverwrite);
  customers->GetAll(0, target->Path());
  const std::string history = Rows("SELECT TableName, ModifiedDate, QBWFile FROM history");
  ASSERT_EQ(customers->GetAll(), 20);
  ASSERT_EQ(customers->Delete(customers->Item(com::Variant("Donor 1020"))->ListID()), 0);
  Exec("DELETE FROM customer WHERE Name <> 'Donor 1020'");
  Mode(qoDBUpdate);
  std::string events;
  State().session.recordProcessed = [&](std::int32_t current, std::int32_t total, bool& cancel) {
    events += std::to_string(current) + "/" + std::to_string(total) + " ";
    cancel = current == 5;
  };
  EXPECT_NO_THROW(customers->GetAll(0, target->Path()));
  State().session.recordProcessed = nullptr;
  EXPECT_EQ(events, "1/19 2/19 3/19 4/19 5/19 ");
  EXPECT_EQ(Rows("SELECT Name FROM customer ORDER BY Name"),
            "Donor 1001;Donor 1002;Donor 1003;Donor 1004;Donor 1020;");
  EXPECT_EQ(Rows("SELECT TableName, ModifiedDate, QBWFile FROM history"), history);
}

// The requests of the fetch pass after the replies (response, table) were exported twice:
// appended, then in the update mode with recursive updates on. The package answers none.
// The package's first answers are `answers`; the rest find nothing.
std::vector<std::string> FetchRequests(const std::vector<std::pair<std::string, std::string>>& replies,
                                       const std::string& path, std::int32_t version,
                                       const std::vector<std::string>& answers = {}) {
  bool cancelled = false;
  State().session.databaseMode = qoDBappend;
  for (const auto& [response, table] : replies) SendReply(response, path, table, cancelled);
  auto fake = com::MakeObject<testing::FakeProcessor>();
  State().session.processor = fake;
  State().session.versionNumber = version;
  State().session.databaseMode = qoDBUpdate;
  auto db = com::MakeObject<DBInterface>();
  db->SetDatabaseRecursiveUpdates(true);
  db->DynUpdateInit();
  for (const auto& [response, table] : replies) SendReply(response, path, table, cancelled);
  fake->sent.clear();
  for (const auto& answer : answers) fake->replies.push_back(testing::Reply(answer));
  for (int i = 0; i < 8; ++i)
    fake->replies.push_back(testing::Reply("<ItemQueryRs statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"none\"/>"));
  db->DynProcessUpdates();
  std::vector<std::string> out;
  for (const auto& sent : fake->sent)
    if (const std::string body = testing::MessageBody(sent); body.find("Deleted") == std::string::npos) out.push_back(body);
  return out;
}

// The fetch pass asks for the sales and purchase orders that exported records link to with
// their lines, their links and their custom fields (purchase orders' links from 3.0 on).
TEST_P(ExportAgainstThePackage, TheFetchPassAsksForLinkedOrdersWithTheirLinks) {
  const std::vector<std::pair<std::string, std::string>> replies = {
      {"<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber><LinkedTxn>"
       "<TxnID>SO-1</TxnID><TxnType>SalesOrder</TxnType></LinkedTxn></InvoiceRet></InvoiceQueryRs>",
       "Invoice"},
      {"<BillQueryRs statusCode=\"0\"><BillRet><TxnID>8-1</TxnID><RefNumber>B-1</RefNumber><LinkedTxn>"
       "<TxnID>PO-1</TxnID><TxnType>PurchaseOrder</TxnType></LinkedTxn></BillRet></BillQueryRs>",
       "Bill"}};
  const std::string salesOrder =
      "<SalesOrderQueryRq><TxnID>SO-1</TxnID><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true"
      "</IncludeLinkedTxns><OwnerID>0</OwnerID></SalesOrderQueryRq>";
  struct Case {
    std::int32_t version;
    std::string purchaseOrder;
  };
  for (const Case& c :
       {Case{30000, "<PurchaseOrderQueryRq><TxnID>PO-1</TxnID><IncludeLineItems>true</IncludeLineItems>"
                    "<IncludeLinkedTxns>true</IncludeLinkedTxns><OwnerID>0</OwnerID></PurchaseOrderQueryRq>"},
        Case{21000, "<PurchaseOrderQueryRq><TxnID>PO-1</TxnID><IncludeLineItems>true</IncludeLineItems>"
                    "<OwnerID>0</OwnerID></PurchaseOrderQueryRq>"}}) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(FetchRequests(replies, target->Path(), c.version), (std::vector<std::string>{salesOrder, c.purchaseOrder}));
  }
}

// A fetch the package refuses exports nothing and raises nothing; one whose statusCode is no
// number is no refusal, and its records are exported. Either way the pass goes on with its next
// step, and the mode comes back.
TEST_P(ExportAgainstThePackage, TheFetchPassExportsWhatTheStatusDoesNotRefuseAndGoesOn) {
  const std::vector<std::pair<std::string, std::string>> replies = {
      {"<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber><LinkedTxn>"
       "<TxnID>SO-1</TxnID><TxnType>SalesOrder</TxnType></LinkedTxn><LinkedTxn><TxnID>PO-1</TxnID><TxnType>"
       "PurchaseOrder</TxnType></LinkedTxn></InvoiceRet></InvoiceQueryRs>",
       "Invoice"}};
  struct Case {
    const char* what;
    const char* status;
    std::int32_t rows;
  };
  for (const Case& c : {Case{"refused", "3120", 0}, Case{"no number", "OK", 1}}) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM salesorder");
    const std::string answer = std::string("<SalesOrderQueryRs statusCode=\"") + c.status +
                               "\" statusSeverity=\"Error\" statusMessage=\"The answer\"><SalesOrderRet><TxnID>SO-1"
                               "</TxnID><RefNumber>S-1</RefNumber></SalesOrderRet></SalesOrderQueryRs>";
    std::vector<std::string> sent;
    ASSERT_NO_THROW(sent = FetchRequests(replies, target->Path(), 30000, {answer}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].find("<SalesOrderQueryRq>"), std::string::npos);
    EXPECT_NE(sent[1].find("<PurchaseOrderQueryRq><TxnID>PO-1</TxnID>"), std::string::npos);
    EXPECT_EQ(CountOf("salesorder"), c.rows);
    EXPECT_EQ(State().session.databaseMode, qoDBUpdate);
  }
}

// The items of the lines are asked for by ListID in one query; an item that a line names by full
// name alone is asked for in a query of its own, the package taking one or the other.
TEST_P(ExportAgainstThePackage, TheFetchPassAsksForItemsByListIdThenByFullName) {
  const auto invoice = [](const std::string& lines) {
    return std::pair<std::string, std::string>{
        "<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber>" + lines +
            "</InvoiceRet></InvoiceQueryRs>",
        "Invoice"};
  };
  const std::string byId = "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><ItemRef><ListID>I-1</ListID><FullName>Labor"
                           "</FullName></ItemRef></InvoiceLineRet><InvoiceLineRet><TxnLineID>L-2</TxnLineID><ItemRef>"
                           "<ListID>I-2</ListID><FullName>Setup</FullName></ItemRef></InvoiceLineRet>";
  const std::string byName = "<InvoiceLineRet><TxnLineID>L-3</TxnLineID><ItemRef><FullName>Tent</FullName></ItemRef>"
                             "</InvoiceLineRet>";
  const std::string ids = "<ItemQueryRq><ListID>I-1</ListID><ListID>I-2</ListID><OwnerID>0</OwnerID></ItemQueryRq>";
  const std::string names = "<ItemQueryRq><FullName>Tent</FullName><OwnerID>0</OwnerID></ItemQueryRq>";
  struct Case {
    const char* what;
    std::string lines;
    std::vector<std::string> sent;
  };
  for (const Case& c : {Case{"by ListID", byId, {ids}}, Case{"by name alone", byName, {names}},
                        Case{"both", byId + byName, {ids, names}}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FetchRequests({invoice(c.lines)}, target->Path(), 30000), c.sent);
  }
}

// What a record refers to is collected by its kind: a sales receipt's customer is not fetched
// but the item of its line is; a payment fetches the invoices it pays and not a statement
// charge; a customer that ten invoices name is asked for once.
TEST_P(ExportAgainstThePackage, TheFetchPassAsksForWhatEachKindRefersTo) {
  const std::string receipt =
      "<SalesReceiptQueryRs statusCode=\"0\"><SalesReceiptRet><TxnID>9-1</TxnID><RefNumber>S-1</RefNumber>"
      "<CustomerRef><ListID>C-1</ListID><FullName>Ann</FullName></CustomerRef><SalesReceiptLineRet><TxnLineID>L-1"
      "</TxnLineID><ItemRef><ListID>I-1</ListID><FullName>Labor</FullName></ItemRef></SalesReceiptLineRet>"
      "</SalesReceiptRet></SalesReceiptQueryRs>";
  std::string payment = "<ReceivePaymentQueryRs statusCode=\"0\"><ReceivePaymentRet><TxnID>10-1</TxnID>";
  for (const auto& [id, type] : {std::pair{"INV-1", "Invoice"}, {"SC-1", "StatementCharge"}, {"INV-2", "Invoice"}})
    payment += std::string("<AppliedToTxnRet><TxnID>") + id + "</TxnID><TxnType>" + type + "</TxnType></AppliedToTxnRet>";
  payment += "</ReceivePaymentRet></ReceivePaymentQueryRs>";
  std::string invoices = "<InvoiceQueryRs statusCode=\"0\">";
  for (int i = 1; i <= 10; ++i)
    invoices += "<InvoiceRet><TxnID>7-" + std::to_string(i) + "</TxnID><RefNumber>A-" + std::to_string(i) +
                "</RefNumber><CustomerRef><ListID>C-1</ListID><FullName>Ann</FullName></CustomerRef></InvoiceRet>";
  invoices += "</InvoiceQueryRs>";
  struct Case {
    const char* what;
    std::pair<std::string, std::string> reply;
    std::string sent;
  };
  for (const Case& c :
       {Case{"a sales receipt", {receipt, "SalesReceipt"},
             "<ItemQueryRq><ListID>I-1</ListID><OwnerID>0</OwnerID></ItemQueryRq>"},
        Case{"a payment", {payment, "ReceivePayment"},
             "<InvoiceQueryRq><TxnID>INV-1</TxnID><TxnID>INV-2</TxnID><IncludeLineItems>true</IncludeLineItems>"
             "<IncludeLinkedTxns>true</IncludeLinkedTxns><OwnerID>0</OwnerID></InvoiceQueryRq>"},
        Case{"ten invoices", {invoices, "Invoice"}, "<EntityQueryRq><ListID>C-1</ListID></EntityQueryRq>"}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FetchRequests({c.reply}, target->Path(), 30000), std::vector<std::string>{c.sent});
  }
}

// The pass runs only in the update mode with recursive updates on; an init with them off keeps
// what was collected, and the sets keep their contents after a pass, so a second one asks again.
TEST_P(ExportAgainstThePackage, TheFetchPassRunsOnlyInTheUpdateModeWithRecursiveUpdatesOn) {
  const std::string invoice =
      "<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber><InvoiceLineRet>"
      "<TxnLineID>L-1</TxnLineID><ItemRef><ListID>I-1</ListID><FullName>Labor</FullName></ItemRef></InvoiceLineRet>"
      "</InvoiceRet></InvoiceQueryRs>";
  const std::string items = "<ItemQueryRq><ListID>I-1</ListID><OwnerID>0</OwnerID></ItemQueryRq>";
  bool cancelled = false;
  State().session.databaseMode = qoDBappend;
  SendReply(invoice, target->Path(), "Invoice", cancelled);
  auto fake = com::MakeObject<testing::FakeProcessor>();
  State().session.processor = fake;
  State().session.versionNumber = 30000;
  auto db = com::MakeObject<DBInterface>();
  db->SetDatabaseRecursiveUpdates(true);
  State().session.databaseMode = qoDBUpdate;
  db->DynUpdateInit();
  SendReply(invoice, target->Path(), "Invoice", cancelled);
  struct Case {
    const char* what;
    std::function<void()> before;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"not the update mode", [&] { State().session.databaseMode = qoDBappend; }, {}},
      {"recursive updates off", [&] { db->SetDatabaseRecursiveUpdates(false); }, {}},
      {"an init with them off", [&] {
         db->SetDatabaseRecursiveUpdates(false);
         db->DynUpdateInit();
         db->SetDatabaseRecursiveUpdates(true);
       },
       {items}},
      {"a second pass", [] {}, {items}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State().session.databaseMode = qoDBUpdate;
    db->SetDatabaseRecursiveUpdates(true);
    c.before();
    fake->sent.clear();
    fake->replies.push_back(testing::Reply("<ItemQueryRs statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"none\"/>"));
    db->DynProcessUpdates();
    std::vector<std::string> sent;
    for (const auto& text : fake->sent)
      if (const std::string body = testing::MessageBody(text); body.find("Deleted") == std::string::npos)
        sent.push_back(body);
    EXPECT_EQ(sent, c.sent);
    fake->replies.clear();
  }
}

// Customers and vendors are fetched in the order the names' answer gives them, a customer with
// its ancestors, shortest first. The names are looked up as a list of several: an answer that
// finds only some of them (500) loads none, and no name is fetched.
TEST_P(ExportAgainstThePackage, TheFetchPassTakesNamesInTheOrderOfTheirAnswer) {
  const std::vector<std::pair<std::string, std::string>> replies = {
      {"<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber><CustomerRef>"
       "<ListID>C-1</ListID><FullName>Ann:Gala:Table</FullName></CustomerRef></InvoiceRet></InvoiceQueryRs>",
       "Invoice"},
      {"<BillQueryRs statusCode=\"0\"><BillRet><TxnID>8-1</TxnID><RefNumber>B-1</RefNumber><VendorRef>"
       "<ListID>V-1</ListID><FullName>Acme</FullName></VendorRef></BillRet></BillQueryRs>",
       "Bill"}};
  const std::string lookup = "<EntityQueryRq><ListID>C-1</ListID><ListID>V-1</ListID></EntityQueryRq>";
  const std::string both = "<VendorRet><ListID>V-1</ListID><Name>Acme</Name></VendorRet><CustomerRet>"
                           "<ListID>C-1</ListID><Name>Table</Name><FullName>Ann:Gala:Table</FullName><ParentRef><ListID>C-2</ListID>"
                           "<FullName>Ann:Gala</FullName></ParentRef><Sublevel>2</Sublevel></CustomerRet>";
  struct Case {
    const char* what;
    std::string names;
    std::vector<std::string> sent;
  };
  for (const Case& c :
       {Case{"all found", "<EntityQueryRs statusCode=\"0\">" + both + "</EntityQueryRs>",
             {lookup, "<VendorQueryRq><ListID>V-1</ListID><OwnerID>0</OwnerID></VendorQueryRq>",
              "<CustomerQueryRq><ListID>C-1</ListID><OwnerID>0</OwnerID></CustomerQueryRq>",
              "<CustomerQueryRq><FullName>Ann</FullName><OwnerID>0</OwnerID></CustomerQueryRq>",
              "<CustomerQueryRq><FullName>Ann:Gala</FullName><OwnerID>0</OwnerID></CustomerQueryRq>"}},
        Case{"some not found",
             "<EntityQueryRs statusCode=\"500\" statusSeverity=\"Warn\" statusMessage=\"not found\">"
             "<CustomerRet><ListID>C-1</ListID><Name>Ann</Name><FullName>Ann</FullName></CustomerRet></EntityQueryRs>",
             {lookup}}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FetchRequests(replies, target->Path(), 30000, {c.names}), c.sent);
  }
}

// An invoice written again keeps both its line and its group's member line, whichever comes
// first; the items of its lines are fetched, those of its groups' member lines are not.
TEST_P(ExportAgainstThePackage, AnUpdatedInvoiceKeepsItsLinesAndFetchesOnlyTheirItems) {
  const std::string line =
      "<InvoiceLineRet><TxnLineID>1-1</TxnLineID><ItemRef><ListID>I-1</ListID><FullName>Dues</FullName></ItemRef>"
      "</InvoiceLineRet>";
  const std::string group =
      "<InvoiceLineGroupRet><TxnLineID>2-1</TxnLineID><ItemGroupRef><ListID>G-1</ListID><FullName>Kit</FullName>"
      "</ItemGroupRef><InvoiceLineRet><TxnLineID>3-1</TxnLineID><ItemRef><ListID>I-9</ListID><FullName>Mug</FullName>"
      "</ItemRef></InvoiceLineRet></InvoiceLineGroupRet>";
  for (const auto& [id, lines] : {std::pair{"7-1", line + group}, {"7-2", group + line}}) {
    SCOPED_TRACE(id);
    const auto sent = FetchRequests({{std::string("<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>") + id +
                                          "</TxnID><RefNumber>A-1</RefNumber>" + lines + "</InvoiceRet></InvoiceQueryRs>",
                                      "Invoice"}},
                                    target->Path(), 30000);
    EXPECT_EQ(sent, (std::vector<std::string>{"<ItemQueryRq><ListID>I-1</ListID><OwnerID>0</OwnerID></ItemQueryRq>"}));
    EXPECT_EQ(Rows("SELECT GroupIDKey, ItemRef_ListID FROM invoicelinedetail WHERE IDKey = '" + std::string(id) +
                   "' ORDER BY TxnLineID"),
              "NULL|I-1;2-1|I-9;");
    EXPECT_EQ(Rows("SELECT ItemGroupRef_ListID FROM invoicelinegroupdetail WHERE IDKey = '" + std::string(id) + "'"),
              "G-1;");
  }
}

// A file that is not there is raised under the caller's table name; "ADOCON" without a
// connection tells the user and writes nothing.
TEST(ExportTargets, ATargetThatCannotBeOpened) {
  ResetLibraryState();
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml("<QBXML><QBXMLMsgsRs><AccountQueryRs statusCode=\"0\"/></QBXMLMsgsRs></QBXML>"));
  try {
    exportdb::ExportFirstResponse(*doc, "/nonexistent/export.mdb", "Account");
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), exportdb::kErrDatabaseFileMissing);
    EXPECT_EQ(e.source(), "Account");
    EXPECT_EQ(e.description(),
              "Could not find the database file specified. Make sure you typed the path and filename correctly.:   in table Account");
  }
  auto& ui = *win::Desktop::Current().InProcess();
  ui.messageBoxes.clear();
  EXPECT_NO_THROW(exportdb::ExportFirstResponse(*doc, "ADOCON", "Account"));
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].text,
            "Not a valid connection.If you are trying to populate SQL Server database, then please set the \n"
            "ADOConnection property of the Connection object to your SQL database connection and then try again.");
  EXPECT_EQ(ui.messageBoxes[0].type, win::MB_OK | win::MB_ICONERROR);
  ResetLibraryState();
}

}  // namespace
}  // namespace tandrel::exporttest
