// The export's cases, run on every target (included once by each target's test program).
#pragma once

#include <fstream>
#include <iterator>

#include "export_fixture.h"
#include "tandrel/DataExtensions.h"
#include "com/late.h"
#include "tandrel/banking/BankingTxns.h"
#include "tandrel/simplelists/Classes.h"
#include "xml/document.h"

namespace tandrel::exporttest {

using exportdb::qoDBappend;
using exportdb::qoDBOverwrite;
using exportdb::qoDBReSynch;
using exportdb::qoDBUpdate;

TEST_P(ExportAgainstThePackage, OverwriteFillsTheTableAndRecordsItsHistory) {
  auto ann = customers->Add("Ann Smith");
  ann->SetText(Customer::kPhone, "555-0101");
  ann->BillTo()->SetCity("Springfield");
  ASSERT_EQ(customers->Commit(), 0);
  customers->Add("Roof", "Ann Smith");
  ASSERT_EQ(customers->Commit(), 0);
  for (int run = 0; run < 2; ++run) {  // a second overwrite replaces, it does not add
    customers->GetAll(0, target->Path());
    const std::string unset = target->UnsetLongText();  // on MySQL the texts but keys are long texts
    EXPECT_EQ(Rows("SELECT Name, FullName, ParentRef_FullName, Phone, BillAddress_City FROM customer ORDER BY FullName"),
              "Ann Smith|Ann Smith|" + unset + "|555-0101|Springfield;Roof|Ann Smith:Roof|Ann Smith|" + unset + "|;");
  }
  EXPECT_EQ(Rows("SELECT TableName, QBWFile FROM history"), "customer|" + State().session.companyPath + ";");
  // The answer went into the database; a full query empties the list before it sends.
  EXPECT_EQ(customers->Count(), 0);
}

// A full class query with a database path: the list is emptied first, the answer goes into the
// class table and the query answers 0.
TEST_P(ExportAgainstThePackage, AClassQueryIntoTheDatabaseLeavesTheListEmpty) {
  auto* classes = dynamic_cast<Classes*>(company->Collection("Classes").get());
  ASSERT_TRUE(classes);
  classes->Add("Dept");
  classes->Add("Payroll", true, "Dept");
  ASSERT_EQ(classes->Commit(), 0);
  ASSERT_EQ(classes->Count(), 2);
  EXPECT_EQ(classes->GetAll(0, target->Path()), 0);
  EXPECT_EQ(classes->Count(), 0);
  // The package's company holds classes of its own beside these two.
  EXPECT_EQ(Rows("SELECT Name, FullName, ParentRef_FullName FROM class WHERE Name IN ('Dept', 'Payroll') "
                 "ORDER BY FullName"),
            "Dept|Dept|" + target->UnsetLongText() + ";Payroll|Dept:Payroll|Dept;");
}

// A card number reaches its table masked to its last four characters, whatever the reply held;
// only the exchange with the package carries it whole. A number longer than its column (25) is
// cut first, then masked (a long-text column on MySQL keeps it whole); the card's other texts
// keep their quote marks.
TEST_P(ExportAgainstThePackage, ACardNumberIsMaskedInTheTable) {
  const std::string cut = target->SizesTexts() ? std::string(21, 'x') + "2345" : std::string(26, 'x') + "7890";
  const struct { const char* number; const char* name; std::string row; } cases[] = {
      {"4111111111111111", "A Smith", "Ann Smith|xxxxxxxxxxxx1111|A Smith;"},
      {"123456789012345678901234567890", "A O\u2018Brien", "Ann Smith|" + cut + "|A O\u2018Brien;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    auto doc = com::MakeObject<xml::Document>();
    ASSERT_TRUE(doc->LoadXml(std::string(
        "<QBXML><QBXMLMsgsRs><CustomerQueryRs requestID=\"1\" statusCode=\"0\"><CustomerRet><ListID>80000001-1</ListID>"
        "<Name>Ann Smith</Name><FullName>Ann Smith</FullName><CreditCardInfo><CreditCardNumber>") + c.number +
        "</CreditCardNumber><NameOnCard>" + c.name + "</NameOnCard></CreditCardInfo></CustomerRet></CustomerQueryRs>"
        "</QBXMLMsgsRs></QBXML>"));
    exportdb::ExportFirstResponse(*doc, target->Path(), "Customer");
    EXPECT_EQ(Rows("SELECT Name, CreditCardNumber, NameOnCard FROM customer"), c.row);
  }
}

// Columns a record leaves unset stay Null, but on MySQL a long-text column (the memo
// `Notes`) is written as an empty text, in a load and in the update path alike.
TEST_P(ExportAgainstThePackage, UnsetLongTextsAreEmptyOnlyOnMySql) {
  customers->Add("Ann Smith");
  ASSERT_EQ(customers->Commit(), 0);
  for (const std::int32_t mode : {qoDBOverwrite, qoDBUpdate}) {
    SCOPED_TRACE(mode);
    Mode(mode);
    customers->GetAll(0, target->Path());
    // A memo, a short text (not a long text on any target), a date, a number.
    EXPECT_EQ(Rows("SELECT Name, Notes, Suffix, JobStartDate, ExpirationMonth FROM customer"),
              "Ann Smith|" + target->UnsetLongText() + "|NULL|NULL|NULL;");
  }
}

// A failure or a cancel in the middle of an overwrite leaves the table as the last export
// left it; an append keeps what it wrote before the cancel.
TEST_P(ExportAgainstThePackage, AnOverwriteStoppedMidwayLeavesTheOldRows) {
  AddCustomers(1, 25);
  customers->GetAll(0, target->Path());
  ASSERT_EQ(CountOf("customer"), 25);
  const std::string history = Rows("SELECT ModifiedDate FROM history");
  AddCustomers(26, 30);
  struct Case {
    const char* what;
    std::int32_t mode;
    bool fail;
    std::int32_t number;  // 0: no error
    std::int32_t rows;
  };
  for (const Case c : {Case{"failure", qoDBOverwrite, true, static_cast<std::int32_t>(0x800403EBu), 25},
                        Case{"cancel", qoDBOverwrite, false, 0, 25},
                        Case{"append cancel", qoDBappend, false, 0, 35}}) {
    SCOPED_TRACE(c.what);
    Mode(c.mode);
    State().session.recordProcessed = [&](std::int32_t current, std::int32_t, bool& cancel) {
      if (current < 11) return;
      if (c.fail) com::Raise(static_cast<std::int32_t>(0x800403EBu), "test", "handler failed");
      cancel = true;
    };
    EXPECT_EQ(ExportCustomers(), c.number);
    EXPECT_EQ(CountOf("customer"), c.rows);
    EXPECT_EQ(Rows("SELECT ModifiedDate FROM history"), history);
  }
}

TEST_P(ExportAgainstThePackage, ProgressCountsEveryTenthRecordAcrossReplies) {
  AddCustomers(1, 25);
  std::vector<std::string> seen;
  State().session.recordProcessed = [&](std::int32_t current, std::int32_t total, bool&) {
    seen.push_back(std::to_string(current) + "/" + std::to_string(total));
  };
  customers->GetAll(0, target->Path());
  EXPECT_EQ(seen, (std::vector<std::string>{"1/25", "11/25", "21/25"}));
}

// The update path replaces the rows of re-exported records, and its deletion pass removes what
// the package deleted since the table's last export; the resynchronisation leaves `history`.
TEST_P(ExportAgainstThePackage, UpdateAndResynchReplaceRowsAndRemoveDeletedOnes) {
  for (const std::int32_t mode : {qoDBUpdate, qoDBReSynch}) {
    SCOPED_TRACE(mode);
    customers->Clear();
    AddCustomers(1, 3);
    Mode(qoDBOverwrite);
    customers->GetAll(0, target->Path());
    const std::string history = Rows("SELECT TableName, ModifiedDate FROM history");
    ASSERT_EQ(customers->GetAll(), 3);  // the export left the list empty: read it again
    auto first = customers->Item(com::Variant(std::int32_t{1}));
    first->SetText(Customer::kPhone, "555-0199");
    ASSERT_EQ(customers->Commit(), 0);
    const std::string gone = customers->Item(com::Variant(std::int32_t{2}))->ListID();
    ASSERT_EQ(customers->Delete(gone), 0);
    Mode(mode);
    std::this_thread::sleep_for(std::chrono::milliseconds(mode == qoDBUpdate ? 1100 : 0));
    customers->GetAll(0, target->Path());
    EXPECT_EQ(Rows("SELECT Name, Phone FROM customer ORDER BY Name"),
              "Donor 1001|555-0199;Donor 1003|" + target->UnsetLongText() + ";");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM customer WHERE ListID = '" + gone + "'"), "0;");
    if (mode == qoDBUpdate) EXPECT_NE(Rows("SELECT TableName, ModifiedDate FROM history"), history);
    else EXPECT_EQ(Rows("SELECT TableName, ModifiedDate FROM history"), history);
    // Clean up for the next mode: the remaining customers go from the package too.
    customers->GetAll();
    for (std::int32_t i = customers->Count(); i >= 1; --i) customers->Delete(customers->Item(com::Variant(i))->ListID());
  }
}

TEST_P(ExportAgainstThePackage, UpdateIntoAnEmptyTableIsAFirstLoad) {
  AddCustomers(1, 2);
  Mode(qoDBUpdate);
  customers->GetAll(0, target->Path());
  EXPECT_EQ(CountOf("customer"), 2);
  EXPECT_EQ(Rows("SELECT TableName FROM history"), "customer;");
  EXPECT_EQ(connection->DatabaseMode(), qoDBUpdate);
}

// A new entry of 25.00 from the gifts account to the checking account, under the number given.
inline com::ComPtr<JournalEntry> AddGiftEntry(JournalEntries& entries, const std::string& ref) {
  auto entry = entries.Add();
  entry->SetTxnDate(com::Date{46357});
  entry->SetRefNumber(ref);
  for (bool debit : {true, false}) {
    auto line = entry->Lines()->Add();
    line->SetAccount(debit ? "Checking" : "Contributions:Individual Gifts");
    line->SetAmount(com::Currency{250000});
    line->SetIsDebit(debit);
  }
  return entry;
}

TEST_P(ExportAgainstThePackage, JournalLinesGoToTheirDetailTablesOnce) {
  auto accounts = company->Collection("Accounts");
  for (int i = 0; i < 2; ++i) AddGiftEntry(*entries, "G-" + std::to_string(i));
  ASSERT_EQ(entries->Commit(), 0);
  const std::string detail =
      "SELECT d.AccountRef_FullName, d.Amount FROM journalentry e INNER JOIN journaldebitlinedetail d ON d.IDKey = "
      "e.TxnID ORDER BY e.RefNumber";
  // An overwrite empties the journal's own line tables whole, a line whose entry is gone too;
  // a check's line in the shared item-line table stays.
  com::Variant n;
  target->Reader().Execute("INSERT INTO journaldebitlinedetail (IDKey, TxnLineID) VALUES ('gone', 'gone-1')", n,
                           com::Missing());
  target->Reader().Execute("INSERT INTO txnitemlinedetail (IDKey, TxnLineID) VALUES ('CHK-1', 'CHK-1-1')", n,
                           com::Missing());
  for (const std::int32_t mode : {qoDBOverwrite, qoDBUpdate, qoDBOverwrite}) {
    SCOPED_TRACE(mode);
    Mode(mode);
    entries->GetAll(true, 0, target->Path());
    EXPECT_EQ(CountOf("journalentry"), 2);
    EXPECT_EQ(CountOf("journaldebitlinedetail"), 2);
    EXPECT_EQ(CountOf("journalcreditlinedetail"), 2);
    EXPECT_EQ(Rows("SELECT IDKey FROM txnitemlinedetail"), "CHK-1;");
  }
  EXPECT_EQ(Rows("SELECT RefNumber, TxnDate FROM journalentry ORDER BY RefNumber").substr(0, 4), "G-0|");
  EXPECT_EQ(Rows(detail), "Checking|25;Checking|25;");
}

// An exporting query hands the answer to the database and leaves the entries held as they
// were; by TxnID it asks the package even for an entry it holds, and hands back nothing.
TEST_P(ExportAgainstThePackage, AnExportingQueryLeavesTheHeldEntriesAlone) {
  auto entry = AddGiftEntry(*entries, "G-9");
  ASSERT_EQ(entries->Commit(), 0);
  ASSERT_EQ(entries->Count(), 1);
  Mode(qoDBOverwrite);
  EXPECT_EQ(entries->GetByRefNumber("A", "B", true, 0, target->Path()), 1);  // the package has none in range
  EXPECT_EQ(entries->Item(com::Variant(std::int32_t{1})).get(), entry.get());

  com::Variant n;
  target->Reader().Execute("DELETE FROM journalentry", n, com::Missing());
  EXPECT_FALSE(entries->GetByTxnID(entry->TxnId(), true, target->Path()));
  EXPECT_EQ(Rows("SELECT RefNumber FROM journalentry"), "G-9;");
  EXPECT_EQ(entries->Count(), 1);
}

TEST_P(ExportAgainstThePackage, TheItemsAnswerFillsEachKindAndTheIndex) {
  items->AddServiceWithSalesOrPurchase("Labor", "", "Staff time", 45, "Program Expenses");
  items->AddNonInventoryWithSalesOrPurchase("Mugs", "", "Logo mugs", 8, "Program Expenses");
  ASSERT_EQ(items->Commit(), 0);
  items->GetAll(0, 0, target->Path());
  EXPECT_EQ(Rows("SELECT FullName, TableName FROM items ORDER BY FullName"), "Labor|itemservice;Mugs|itemnoninventory;");
  EXPECT_EQ(Rows("SELECT Name FROM itemservice"), "Labor;");
  EXPECT_EQ(Rows("SELECT Price FROM salesorpurchasedetail ORDER BY Price"), "8;45;");
  EXPECT_EQ(Rows("SELECT TableName FROM history ORDER BY TableName"), "itemnoninventory;items;itemservice;");
}

// An items query into the database loads nothing: the held items stay (the whole-list queries
// empty them first) and the query answers the count. A name range or match of one kind goes to
// that kind's table alone; every other answer, of mixed kinds even when one kind was asked for,
// goes to the items index and each kind's table.
TEST_P(ExportAgainstThePackage, AnItemsQueryIntoTheDatabaseKeepsTheHeldItemsAndNamesItsTable) {
  items->AddServiceWithSalesOrPurchase("Labor", "", "Staff time", 45, "Program Expenses");
  items->AddNonInventoryWithSalesOrPurchase("Mugs", "", "Logo mugs", 8, "Program Expenses");
  ASSERT_EQ(items->Commit(), 0);
  ASSERT_EQ(items->GetAll(), 2);
  Mode(qoDBOverwrite);
  const std::string path = target->Path();
  struct Case {
    const char* what;
    std::function<std::int32_t()> query;
    std::int32_t count;
    const char* index;     // the items index: full name and kind table
    const char* services;  // the service items' table
  } cases[] = {
      {"a name range", [&] { return items->GetByNameRange("A", "Z", 0, path); }, 2,
       "Labor|itemservice;Mugs|itemnoninventory;", "Labor;"},
      {"a name range of services", [&] { return items->GetByNameRange("A", "Z", 0, path, 1); }, 2, "", "Labor;"},
      {"a name match", [&] { return items->GetByNameMatch("L", 1, 0, path); }, 2, "Labor|itemservice;", "Labor;"},
      {"a name match of services", [&] { return items->GetByNameMatch("L", 1, 0, path, 1); }, 2, "", "Labor;"},
      {"a date span of services", [&] { return items->GetByDateSpan(com::Date{1}, com::Date{2958465}, 0, path, 1); },
       2, "Labor|itemservice;", "Labor;"},
      {"the whole list", [&] { return items->GetAll(0, 0, path); }, 0, "Labor|itemservice;Mugs|itemnoninventory;",
       "Labor;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.query(), c.count);
    EXPECT_EQ(items->Count(), c.count);
    EXPECT_EQ(items->Errors()->Count(), 0);
    EXPECT_EQ(Rows("SELECT FullName, TableName FROM items ORDER BY FullName"), c.index);
    EXPECT_EQ(Rows("SELECT Name FROM itemservice"), c.services);
    for (const char* table : {"items", "itemservice", "itemnoninventory"}) Exec(std::string("DELETE FROM ") + table);
  }
}

TEST_P(ExportAgainstThePackage, DeletedItemsAnswersTheDeletedRecords) {
  AddCustomers(1, 2);
  const std::string id = customers->Item(com::Variant(std::int32_t{1}))->ListID();
  ASSERT_EQ(customers->Delete(id), 0);
  auto deleted = com::MakeObject<DeletedItems>();
  struct Case {
    std::int32_t type;
    std::int32_t count;
  };
  for (const Case c : {Case{0, 1}, Case{14, 1}, Case{20, 0}, Case{22, 0}}) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(deleted->GetAll(c.type), c.count);
  }
  deleted->GetAll();
  EXPECT_EQ(deleted->Item(com::Variant(std::int32_t{1}))->ListOrTxnId(), id);
  EXPECT_EQ(deleted->Item(com::Variant(std::int32_t{1}))->DeletedObjectType(), 14);
  EXPECT_EQ(deleted->Item(com::Variant(std::int32_t{1}))->FullNameOrRefNumber(), "Donor 1001");
}

// With recursive updates on, an update export collects what its records refer to; the fetch
// pass then writes those records (here the item of a check's line) without history entries.
TEST_P(ExportAgainstThePackage, TheFetchPassExportsReferencedRecords) {
  items->AddServiceWithSalesOrPurchase("Labor", "", "Staff time", 45, "Program Expenses");
  ASSERT_EQ(items->Commit(), 0);
  customers->Add("Ann Smith");
  ASSERT_EQ(customers->Commit(), 0);
  auto* checks = dynamic_cast<Checks*>(company->Collection("Checks").get());
  ASSERT_TRUE(checks);
  auto check = checks->Add("Checking", "Ann Smith", com::Date{46357}, {}, false, "Supplies");
  check->ItemLines()->Add("Labor", 2);
  ASSERT_EQ(checks->Commit(), 0);
  auto db = com::MakeObject<DBInterface>();
  db->SetDatabaseRecursiveUpdates(true);
  checks->GetAll(true, 0, 1, target->Path());  // a first load collects nothing: it is an overwrite
  Mode(qoDBUpdate);
  db->DynUpdateInit();
  checks->GetAll(true, 0, 1, target->Path());
  EXPECT_EQ(CountOf(target->CheckTable()), 1);
  EXPECT_EQ(Rows("SELECT ItemRef_FullName, Quantity FROM txnitemlinedetail"), "Labor|2;");
  EXPECT_EQ(CountOf("itemservice"), 0);
  db->DynProcessUpdates();
  EXPECT_EQ(Rows("SELECT Name FROM itemservice"), "Labor;");
  EXPECT_EQ(Rows("SELECT TableName FROM history ORDER BY TableName"), target->CheckTable() + ";");
  EXPECT_EQ(CountOf("items"), 1);
  EXPECT_EQ(connection->DatabaseMode(), qoDBUpdate);
}

// An element the table has no column for is left out and logged; the rest of the row is
// written.
TEST_P(ExportAgainstThePackage, AnElementWithoutAColumnIsLoggedAndSkipped) {
  customers->Add("Ann Smith")->SetText(Customer::kPhone, "555-0101");
  ASSERT_EQ(customers->Commit(), 0);
  com::Variant n;
  target->Reader().Execute("ALTER TABLE customer DROP COLUMN Phone", n, com::Missing());
  EXPECT_THROW(Rows("SELECT Phone FROM customer"), com::ComError);
  customers->GetAll(0, target->Path());
  EXPECT_EQ(Rows("SELECT Name FROM customer"), "Ann Smith;");
  std::ifstream in(log->LogPath());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ERROR: Item cannot be found in the collection corresponding to the requested name or "
                      "ordinal.(GenMakeDBRecs: Ann Smith Phone in table customer 555-0101 "),
            std::string::npos)
      << text;
}

// An export started while another runs on the thread (here from its progress handler) is
// refused, and the running one goes on.
TEST_P(ExportAgainstThePackage, ANestedExportIsRefused) {
  AddCustomers(1, 3);
  std::int32_t refused = 0;
  State().session.recordProcessed = [&](std::int32_t, std::int32_t, bool&) {
    try {
      customers->GetAll(0, target->Path());
    } catch (const com::ComError& e) {
      refused = e.number();
    }
  };
  customers->GetAll(0, target->Path());
  EXPECT_EQ(refused, exportdb::kErrNestedExport);
  EXPECT_EQ(CountOf("customer"), 3);
}

// A reply the caller holds, exported through SendOutputToDB in the mode set.
inline void SendReply(const std::string& response, const std::string& path, const std::string& table,
                      bool& cancelled) {
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml("<QBXML><QBXMLMsgsRs>" + response + "</QBXMLMsgsRs></QBXML>"));
  auto db = com::MakeObject<DBInterface>();
  db->SendOutputToDB(com::Variant(doc), path, table, 0, 0, cancelled);
}

// A reply the caller holds, exported as part of a larger list: the progress counts across
// replies, and a cancel is answered in bCancelRet, not raised. The cancelled append keeps the
// twenty rows written before it; the cancelled overwrite gives the emptied table back whole.
TEST_P(ExportAgainstThePackage, SendOutputToDBCountsAcrossReplies) {
  std::string text = "<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\">";
  for (int i = 0; i < 25; ++i)
    text += "<CustomerRet><ListID>" + std::to_string(100 + i) + "-1</ListID><Name>D" + std::to_string(i) +
            "</Name><FullName>D" + std::to_string(i) + "</FullName></CustomerRet>";
  text += "</CustomerQueryRs></QBXMLMsgsRs></QBXML>";
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml(text));
  bool cancelled = false;
  Mode(qoDBappend);
  SendReply("<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID><Name>Ann</Name></CustomerRet>"
            "</CustomerQueryRs>",
            target->Path(), "Customer", cancelled);
  const std::string history = Rows("SELECT TableName, ModifiedDate FROM history");
  struct Case {
    const char* what;
    std::int32_t mode;
    std::int32_t rows;
  };
  for (const Case& c : {Case{"append", qoDBappend, 21}, Case{"overwrite", qoDBOverwrite, 1}}) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM customer WHERE Name <> 'Ann'");
    std::vector<std::string> seen;
    State().session.recordProcessed = [&](std::int32_t current, std::int32_t total, bool& cancel) {
      seen.push_back(std::to_string(current) + "/" + std::to_string(total));
      cancel = current >= 121;
    };
    auto db = com::MakeObject<DBInterface>();
    cancelled = false;
    Mode(c.mode);
    EXPECT_NO_THROW(db->SendOutputToDB(com::Variant(doc), target->Path(), "Customer", 250, 100, cancelled));
    EXPECT_EQ(seen, (std::vector<std::string>{"101/250", "111/250", "121/250"}));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(CountOf("customer"), c.rows);
    EXPECT_EQ(Rows("SELECT TableName, ModifiedDate FROM history"), history);
  }
}

// A script reaches SendOutputToDB by name and gets the cancel back in its variable.
TEST_P(ExportAgainstThePackage, SendOutputToDBAnswersByName) {
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID>"
                           "<Name>Ann</Name></CustomerRet></CustomerQueryRs></QBXMLMsgsRs></QBXML>"));
  State().session.recordProcessed = [](std::int32_t, std::int32_t, bool& cancel) { cancel = true; };
  Mode(qoDBappend);
  com::Variant cancelled(false);
  com::Call(com::ComPtr<com::IDispatch>(com::MakeObject<DBInterface>().get()), "SendOutputToDB", com::Variant(doc),
            com::Variant(target->Path()), com::Variant("Customer"), com::Variant(1), com::Variant(0),
            com::Ref(cancelled));
  EXPECT_TRUE(cancelled.ToBool());
  EXPECT_EQ(CountOf("customer"), 0);
}

// A record exported again first loses the lines of its earlier export, for every kind whose
// records carry lines, not only the sales, purchase and journal kinds: a deposit, an inventory
// adjustment or a sales tax payment appended twice holds its lines once.
TEST_P(ExportAgainstThePackage, ARecordExportedAgainHoldsItsLinesOnce) {
  struct Case {
    const char* table;
    const char* kind;
    const char* line;
    const char* detail;
  };
  for (const Case c : {Case{"Deposit", "Deposit", "DepositLineRet", "depositlinedetail"},
                        Case{"InventoryAdjustment", "InventoryAdjustment", "InventoryAdjustmentLineRet",
                             "inventoryadjustmentlinedetail"},
                        Case{"SalesTaxPaymentCheck", "SalesTaxPaymentCheck", "SalesTaxPaymentCheckLine",
                             "salestaxpaymentchecklinedetail"}}) {
    SCOPED_TRACE(c.table);
    const std::string line = c.line;
    std::string record = std::string("<") + c.kind + "Ret><TxnID>T-1</TxnID>";
    for (const char* id : {"T-1-1", "T-1-2"}) record += "<" + line + "><TxnLineID>" + id + "</TxnLineID></" + line + ">";
    record += std::string("</") + c.kind + "Ret>";
    const std::string response =
        std::string("<") + c.kind + "QueryRs statusCode=\"0\">" + record + "</" + c.kind + "QueryRs>";
    Mode(qoDBappend);
    bool cancelled = false;
    for (int run = 0; run < 2; ++run) SendReply(response, target->Path(), c.table, cancelled);
    EXPECT_EQ(Rows(std::string("SELECT IDKey, TxnLineID FROM ") + c.detail + " ORDER BY TxnLineID"), "T-1|T-1-1;T-1|T-1-2;");
  }
}

// The definitions' table is named by the reply's own tag; the update path's table check knows
// it as the custom field definitions.
TEST_P(ExportAgainstThePackage, CustomFieldDefinitionsAreExportedAgainInTheUpdatePath) {
  const std::string reply =
      "<DataExtDefQueryRs statusCode=\"0\"><DataExtDefRet><OwnerID>0</OwnerID><DataExtName>Fund</DataExtName>"
      "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject></DataExtDefRet></DataExtDefQueryRs>";
  bool cancelled = false;
  Mode(qoDBOverwrite);
  SendReply(reply, target->Path(), "DataExtDef", cancelled);
  Mode(qoDBUpdate);
  EXPECT_NO_THROW(SendReply(reply, target->Path(), "DataExtDef", cancelled));
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(Rows("SELECT DISTINCT DataExtName FROM dataextdef"), "Fund;");
}

// A table the export's table enumeration does not know (the other editions' tax codes): its
// first load in the update mode is written all the same, but an update of its rows is refused
// with the enumeration's error before any row is replaced; the update logs the refusal under its
// label and raises it naming the number and no record's element.
TEST_P(ExportAgainstThePackage, AnUpdateOfATableOutsideTheEnumerationIsRefusedBeforeItsRows) {
  auto reply = [](const char* name) {
    return std::string("<TaxCodeQueryRs statusCode=\"0\"><TaxCodeRet><ListID>TC-1</ListID><Name>") + name +
           "</Name></TaxCodeRet></TaxCodeQueryRs>";
  };
  bool cancelled = false;
  Mode(qoDBUpdate);
  SendReply(reply("GST"), target->Path(), "TaxCode", cancelled);
  EXPECT_EQ(Rows("SELECT ListID, Name FROM taxcode"), "TC-1|GST;");
  try {
    SendReply(reply("HST"), target->Path(), "TaxCode", cancelled);
    ADD_FAILURE() << "the update of an unknown table was taken";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403F0u);
    EXPECT_EQ(e.description().rfind("An invalid enumeration string was supplied. err#:-2147220496 field:", 0), 0u)
        << e.description();
  }
  EXPECT_EQ(Rows("SELECT ListID, Name FROM taxcode"), "TC-1|GST;");
  std::ifstream in(log->LogPath());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ERROR: An invalid enumeration string was supplied.(RefreshDatabase  in table taxcode"),
            std::string::npos)
      << text;
}

// The items answer writes the general table's history entry when its first record is met, each
// kind's when the next kind starts or the answer ends; an answer without records still records
// the general table, and one cancelled before its first record records nothing.
TEST_P(ExportAgainstThePackage, AMixedAnswerRecordsHistoryFromItsFirstRecord) {
  const std::string service = "<ItemServiceRet><ListID>1-1</ListID><Name>Labor</Name><FullName>Labor</FullName></ItemServiceRet>";
  const std::string stock = "<ItemInventoryRet><ListID>2-1</ListID><Name>Mugs</Name><FullName>Mugs</FullName></ItemInventoryRet>";
  struct Case {
    const char* what;
    std::string records;
    bool cancel;
    const char* history;
    std::int32_t rows;
  };
  const Case cases[] = {
      {"no records", "", false, "items;", 0},
      {"two kinds", service + stock, false, "iteminventory;items;itemservice;", 2},
      {"cancelled before the first", service + stock, true, "", 0},
  };
  Mode(qoDBappend);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    com::Variant n;
    for (const char* table : {"history", "items", "itemservice", "iteminventory"})
      target->Reader().Execute(std::string("DELETE FROM ") + table, n, com::Missing());
    State().session.recordProcessed = [&](std::int32_t, std::int32_t, bool& cancel) { cancel = c.cancel; };
    bool cancelled = false;
    SendReply("<ItemQueryRs statusCode=\"0\">" + c.records + "</ItemQueryRs>", target->Path(), "Items", cancelled);
    EXPECT_EQ(cancelled, c.cancel);
    EXPECT_EQ(Rows("SELECT TableName FROM history ORDER BY TableName"), c.history);
    EXPECT_EQ(CountOf("items"), c.rows);
  }
}

// In the update path every terms answer records the general table and then each kind it holds,
// so a second answer from another company file moves both rows to that file. The event comes
// before every record; a cancel leaves the kind's row as it was.
TEST_P(ExportAgainstThePackage, EachTermsUpdateRecordsItsKinds) {
  const std::string terms =
      "<TermsQueryRs statusCode=\"0\"><StandardTermsRet><ListID>T-1</ListID><Name>Net 30</Name><StdDueDays>30"
      "</StdDueDays></StandardTermsRet><StandardTermsRet><ListID>T-2</ListID><Name>Net 10</Name><StdDueDays>10"
      "</StdDueDays></StandardTermsRet></TermsQueryRs>";
  struct Case {
    std::string file;
    bool cancel;
    std::string history;
    std::string events;
  };
  const Case cases[] = {
      {"/data/One.QBW", false, "standardterms|/data/One.QBW;terms|/data/One.QBW;", "1/2 2/2 "},
      {"/data/Two.QBW", false, "standardterms|/data/Two.QBW;terms|/data/Two.QBW;", "1/2 2/2 "},
      {"/data/Three.QBW", true, "standardterms|/data/Two.QBW;terms|/data/Three.QBW;", "1/2 "},
  };
  const std::string company = State().session.companyPath;
  Mode(qoDBUpdate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    State().session.companyPath = c.file;
    std::string events;
    State().session.recordProcessed = [&](std::int32_t current, std::int32_t total, bool& cancel) {
      events += std::to_string(current) + "/" + std::to_string(total) + " ";
      cancel = c.cancel;
    };
    bool cancelled = false;
    SendReply(terms, target->Path(), "Terms", cancelled);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(Rows("SELECT TableName, QBWFile FROM history ORDER BY TableName"), c.history);
  }
  State().session.recordProcessed = nullptr;
  State().session.companyPath = company;
  EXPECT_EQ(Rows("SELECT Name FROM standardterms ORDER BY Name"), "Net 10;Net 30;");
}

// A record's own reference keeps at most 255 characters of its full name and leaves a part
// without text unset (all of it when it has none); in the items, terms and entity answers the
// name's words are joined with single blanks and the texts are kept as they came, as they are
// in the update path, while a record of one kind is trimmed in an overwrite or append.
TEST_P(ExportAgainstThePackage, ReferenceNamesAndTextsOfEachPath) {
  const std::string longName(300, 'N'), unset = target->UnsetLongText();
  struct Case {
    const char* what;
    std::string response, table, query, rows;
    std::int32_t mode = qoDBOverwrite;
  };
  const Case cases[] = {
      {"one kind", "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID><Name> Ann  </Name>"
                   "<FullName> Ann  </FullName><ParentRef><ListID>4-1</ListID><FullName>" + longName +
                   "</FullName></ParentRef></CustomerRet></CustomerQueryRs>",
       "Customer", "SELECT Name, ParentRef_FullName FROM customer", "Ann|" + longName.substr(0, 255) + ";"},
      {"mixed kinds", "<ItemQueryRs statusCode=\"0\"><ItemServiceRet><ListID>1-1</ListID><Name> Labor</Name>"
                      "<FullName> Labor</FullName><ParentRef><ListID>3-1</ListID><FullName>Staff   time</FullName>"
                      "</ParentRef></ItemServiceRet></ItemQueryRs>",
       "Items", "SELECT Name, ParentRef_FullName FROM itemservice", " Labor|Staff time;"},
      {"no name", "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-2</ListID><Name>Cy</Name><ParentRef><ListID>4-1"
                  "</ListID><FullName> </FullName></ParentRef></CustomerRet></CustomerQueryRs>",
       "Customer", "SELECT ParentRef_ListID, ParentRef_FullName FROM customer", "4-1|" + unset + ";"},
      {"no text", "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-3</ListID><Name>Di</Name><ParentRef><ListID>"
                  "</ListID><FullName></FullName></ParentRef></CustomerRet></CustomerQueryRs>",
       "Customer", "SELECT ListID, ParentRef_ListID, ParentRef_FullName FROM customer",
       "5-3|" + unset + "|" + unset + ";"},
      {"by name alone", "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-4</ListID><Name>Ed</Name><ParentRef>"
                        "<FullName>Smith Family</FullName></ParentRef></CustomerRet></CustomerQueryRs>",
       "Customer", "SELECT ParentRef_ListID, ParentRef_FullName FROM customer WHERE ListID = '5-4'",
       unset + "|Smith Family;"},
      {"update", "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>6-1</ListID><Name> Bea</Name>"
                 "<FullName> Bea</FullName></CustomerRet></CustomerQueryRs>",
       "Customer", "SELECT Name FROM customer WHERE ListID = '6-1'", " Bea;", qoDBUpdate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mode(c.mode);
    bool cancelled = false;
    SendReply(c.response, target->Path(), c.table, cancelled);
    EXPECT_EQ(Rows(c.query), c.rows);
  }
}

// A line's own field keeps 20 characters spare in a text column of 255 or more and fills a
// smaller one; a single-kind record's field keeps 20 spare in any column of more than 20 (a
// smaller one it fills); a kind row of the items answer takes at most 255 and fills its column,
// but a long text (its notes) keeps the whole text.
TEST_P(ExportAgainstThePackage, TextsAreCutByWhereTheyAreWritten) {
  for (const char* column : {"Shade VARCHAR(255)", "Hue VARCHAR(50)", "Tinge VARCHAR(255)"})
    Exec("ALTER TABLE invoicelinedetail ADD " + std::string(column));
  for (const char* table : {"invoice", "itemservice"})
    for (const char* column : {"Shade VARCHAR(255)", "Tint VARCHAR(25)", "Tone VARCHAR(15)", "Wide VARCHAR(400)"})
      Exec("ALTER TABLE " + std::string(table) + " ADD " + column);
  // A line's text that fits its wide column is kept whole, also within the last 20 characters.
  const std::string text(300, 'x'), shorter(30, 'y'), wide(350, 'w'), fitting(240, 'f');
  const std::string fields = "<Shade>" + text + "</Shade><Tint>" + shorter + "</Tint><Tone>" + shorter +
                             "</Tone><Wide>" + wide + "</Wide>";
  bool cancelled = false;
  SendReply("<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber>" + fields +
                "<InvoiceLineRet><TxnLineID>8-1</TxnLineID><Shade>" + text + "</Shade><Hue>" + text +
                "</Hue><Tinge>" + fitting + "</Tinge></InvoiceLineRet></InvoiceRet></InvoiceQueryRs>",
            target->Path(), "Invoice", cancelled);
  EXPECT_EQ(Rows("SELECT Shade, Hue, Tinge FROM invoicelinedetail"),
            text.substr(0, 235) + "|" + text.substr(0, 50) + "|" + fitting + ";");
  EXPECT_EQ(Rows("SELECT Shade, Tint, Tone, Wide FROM invoice"),
            text.substr(0, 235) + "|" + shorter.substr(0, 5) + "|" + shorter.substr(0, 15) + "|" + wide.substr(0, 350) + ";");
  SendReply("<ItemQueryRs statusCode=\"0\"><ItemServiceRet><ListID>9-1</ListID><Name>Svc</Name><FullName>Svc</FullName>" +
                fields + "<Notes>" + wide + "</Notes></ItemServiceRet></ItemQueryRs>",
            target->Path(), "Items", cancelled);
  EXPECT_EQ(Rows("SELECT Shade, Tint, Tone, Wide, Notes FROM itemservice"),
            text.substr(0, 255) + "|" + shorter.substr(0, 25) + "|" + shorter.substr(0, 15) + "|" + wide.substr(0, 255) +
                "|" + wide + ";");
}

// A group line is a row of its group table holding its own fields; its member lines are rows of
// the line table, each under the record's key with the group's TxnLineID. A record's time is
// kept as its day, and an address's county goes to its province column.
TEST_P(ExportAgainstThePackage, GroupLinesKeyTheirMembersAndRecordsKeepTheirDays) {
  const auto members = [](const char* tag) {
    std::string out;
    for (const char* id : {"M-1", "M-2", "M-3"})
      out += std::string("<") + tag + "><TxnLineID>" + id + "</TxnLineID><Desc>" + id + "</Desc></" + tag + ">";
    return out;
  };
  struct Case {
    const char* what;
    std::string response, table, groups, lines;
  };
  const Case cases[] = {
      {"invoice", "<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID>"
                  "<TimeModified>2009-03-15T10:22:00-05:00</TimeModified><RefNumber>A-1</RefNumber>"
                  "<BillAddress><City>Leeds</City><County>West Yorkshire</County></BillAddress>"
                  "<InvoiceLineGroupRet><TxnLineID>G-1</TxnLineID><Desc>Kit</Desc>" + members("InvoiceLineRet") +
                      "</InvoiceLineGroupRet></InvoiceRet></InvoiceQueryRs>",
       "Invoice", "SELECT IDKey, TxnLineID FROM invoicelinegroupdetail",
       "SELECT IDKey, GroupIDKey, TxnLineID FROM invoicelinedetail ORDER BY TxnLineID"},
      {"bill", "<BillQueryRs statusCode=\"0\"><BillRet><TxnID>7-1</TxnID><RefNumber>B-1</RefNumber>"
               "<ItemGroupLineRet><TxnLineID>G-1</TxnLineID><Desc>Kit</Desc>" + members("ItemLineRet") +
                   "</ItemGroupLineRet></BillRet></BillQueryRs>",
       "Bill", "SELECT IDKey, TxnLineID FROM txnitemgrouplinedetail",
       "SELECT IDKey, GroupIDKey, TxnLineID FROM txnitemlinedetail ORDER BY TxnLineID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool cancelled = false;
    SendReply(c.response, target->Path(), c.table, cancelled);
    EXPECT_EQ(Rows(c.groups), "7-1|G-1;");
    EXPECT_EQ(Rows(c.lines), "7-1|G-1|M-1;7-1|G-1|M-2;7-1|G-1|M-3;");
  }
  EXPECT_EQ(Rows("SELECT TimeModified FROM invoice"), com::Variant(com::Date{39887}).ToString() + ";");
  EXPECT_EQ(Rows("SELECT BillAddress_City, BillAddress_Province FROM invoice"), "Leeds|West Yorkshire;");
}

// A group's member lines come after its own fields and end the group: whatever follows them is
// no field of the group's row.
TEST_P(ExportAgainstThePackage, AGroupsMemberLinesEndItsRow) {
  bool cancelled = false;
  SendReply("<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber>"
            "<InvoiceLineGroupRet><TxnLineID>G-1</TxnLineID><IsPrintItemsInGroup>true</IsPrintItemsInGroup>"
            "<InvoiceLineRet><TxnLineID>M-1</TxnLineID></InvoiceLineRet>"
            "<InvoiceLineRet><TxnLineID>M-2</TxnLineID></InvoiceLineRet><TotalAmount>5.00</TotalAmount>"
            "</InvoiceLineGroupRet></InvoiceRet></InvoiceQueryRs>",
            target->Path(), "Invoice", cancelled);
  EXPECT_EQ(Rows("SELECT TxnLineID, TotalAmount FROM invoicelinegroupdetail"), "G-1|NULL;");
  EXPECT_EQ(Rows("SELECT IDKey, GroupIDKey, TxnLineID FROM invoicelinedetail ORDER BY TxnLineID"),
            "7-1|G-1|M-1;7-1|G-1|M-2;");
}

// A detail row's "Desc" goes to the target's column for it, in a line, a group's member line
// and an item's aggregate alike.
TEST_P(ExportAgainstThePackage, ADetailRowsDescGoesToTheTargetsColumn) {
  bool cancelled = false;
  SendReply("<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber>"
            "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><Desc>Flowers</Desc></InvoiceLineRet>"
            "<InvoiceLineGroupRet><TxnLineID>G-1</TxnLineID><InvoiceLineRet><TxnLineID>M-1</TxnLineID><Desc>Vase</Desc>"
            "</InvoiceLineRet></InvoiceLineGroupRet></InvoiceRet></InvoiceQueryRs>",
            target->Path(), "Invoice", cancelled);
  const std::string desc = target->DescColumn();
  EXPECT_EQ(Rows("SELECT TxnLineID, " + desc + " FROM invoicelinedetail ORDER BY TxnLineID"), "L-1|Flowers;M-1|Vase;");
  SendReply("<ItemQueryRs statusCode=\"0\"><ItemServiceRet><ListID>1-1</ListID><Name>Labor</Name>"
            "<SalesOrPurchase><Desc>Hourly</Desc></SalesOrPurchase></ItemServiceRet></ItemQueryRs>",
            target->Path(), "Items", cancelled);
  EXPECT_EQ(Rows("SELECT " + desc + " FROM salesorpurchasedetail"), "Hourly;");
}

// A sales-tax group's items are rows of their table under the group's ListID, whether the group
// names them by reference or holds them as aggregates, in the group table's own export and in
// the items answer. Exported again in the update mode, the group's earlier rows go once, before
// its first new one: a group naming several items by reference keeps every one of them.
TEST_P(ExportAgainstThePackage, ASalesTaxGroupsItemsAreRowsOfTheirTable) {
  const std::string group =
      "<ItemSalesTaxGroupRet><ListID>4-1</ListID><Name>County</Name>"
      "<ItemSalesTaxRef><ListID>5-1</ListID><FullName>City tax</FullName></ItemSalesTaxRef>"
      "<ItemSalesTaxRet><ListID>5-2</ListID><FullName>State tax</FullName></ItemSalesTaxRet></ItemSalesTaxGroupRet>";
  const std::string byReference =
      "<ItemSalesTaxGroupRet><ListID>4-1</ListID><Name>County</Name>"
      "<ItemSalesTaxRef><ListID>5-1</ListID><FullName>City tax</FullName></ItemSalesTaxRef>"
      "<ItemSalesTaxRef><ListID>5-2</ListID><FullName>State tax</FullName></ItemSalesTaxRef></ItemSalesTaxGroupRet>";
  struct Case {
    const char* what;
    std::string response, table;
    std::int32_t mode;
  };
  const Case cases[] = {
      {"its own table", "<ItemSalesTaxGroupQueryRs statusCode=\"0\">" + group + "</ItemSalesTaxGroupQueryRs>",
       "ItemSalesTaxGroup", qoDBOverwrite},
      {"items answer", "<ItemQueryRs statusCode=\"0\">" + group + "</ItemQueryRs>", "Items", qoDBOverwrite},
      {"its own table, updated",
       "<ItemSalesTaxGroupQueryRs statusCode=\"0\">" + byReference + "</ItemSalesTaxGroupQueryRs>",
       "ItemSalesTaxGroup", qoDBUpdate},
      {"items answer, updated", "<ItemQueryRs statusCode=\"0\">" + byReference + "</ItemQueryRs>", "Items",
       qoDBUpdate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mode(c.mode);
    bool cancelled = false;
    SendReply(c.response, target->Path(), c.table, cancelled);
    EXPECT_EQ(Rows("SELECT IDKey, ItemSalesTaxRef_ListID, ItemSalesTaxRef_FullName FROM itemsalestaxgrouplinedetail "
                   "ORDER BY ItemSalesTaxRef_ListID"),
              "4-1|5-1|City tax;4-1|5-2|State tax;");
  }
}

// An item group's lines keep every field (the member item and its quantity) in the update mode
// as in an overwrite: exported again, the group's line is replaced, not cut to its item.
TEST_P(ExportAgainstThePackage, AnItemGroupsLinesKeepTheirQuantityWhenUpdated) {
  const auto answer = [](const char* quantity) {
    return std::string("<ItemQueryRs statusCode=\"0\"><ItemGroupRet><ListID>2-1</ListID><Name>Kit</Name>"
                       "<ItemGroupLine><ItemRef><ListID>1-1</ListID><FullName>Labor</FullName></ItemRef><Quantity>") +
           quantity + "</Quantity></ItemGroupLine></ItemGroupRet></ItemQueryRs>";
  };
  bool cancelled = false;
  Mode(qoDBOverwrite);
  SendReply(answer("2"), target->Path(), "Items", cancelled);
  Mode(qoDBUpdate);
  SendReply(answer("3"), target->Path(), "Items", cancelled);
  EXPECT_EQ(Rows("SELECT IDKey, ItemRef_ListID, ItemRef_FullName, Quantity FROM itemgrouplinedetail"), "2-1|1-1|Labor|3;");
}

// An overwrite of bills takes out the bills' rows of the line and link tables they share with
// checks, and only theirs: the bills' rows are not doubled and a check's rows stay.
TEST_P(ExportAgainstThePackage, AnOverwriteOfBillsKeepsTheChecksRowsOfTheSharedTables) {
  const std::string bills =
      "<BillQueryRs statusCode=\"0\"><BillRet><TxnID>7-1</TxnID><RefNumber>B-1</RefNumber>"
      "<LinkedTxn><TxnID>9-1</TxnID><TxnType>PurchaseOrder</TxnType></LinkedTxn>"
      "<ExpenseLineRet><TxnLineID>E-1</TxnLineID></ExpenseLineRet><ItemLineRet><TxnLineID>I-1</TxnLineID></ItemLineRet>"
      "</BillRet></BillQueryRs>";
  Mode(qoDBOverwrite);
  bool cancelled = false;
  SendReply(bills, target->Path(), "Bill", cancelled);
  for (const char* table : {"txnexpenselinedetail", "txnitemlinedetail", "linkedtxndetail"})
    Exec(std::string("INSERT INTO ") + table + " (IDKey) VALUES ('CHK-1')");
  SendReply(bills, target->Path(), "Bill", cancelled);
  for (const char* table : {"txnexpenselinedetail", "txnitemlinedetail", "linkedtxndetail"})
    EXPECT_EQ(Rows(std::string("SELECT IDKey FROM ") + table + " ORDER BY IDKey"), "7-1;CHK-1;") << table;
  EXPECT_EQ(CountOf("bill"), 1);
}

// An overwrite run again holds each detail row once: every detail table of a kind is emptied the
// first time the run meets it, a line table and its group table alike and each item kind's
// tables after another kind cleaned the shared ones, while a shared table loses only the rows
// of the records being replaced (here a stranger's row, put in after the first run, stays).
TEST_P(ExportAgainstThePackage, AnOverwriteRunAgainHoldsEachDetailRowOnce) {
  struct Check {
    const char* sql;
    const char* rows;
  };
  struct Case {
    const char* what;
    std::string response, table;
    const char* stranger;  // an insert into a shared table between the two runs, or nullptr
    std::vector<Check> checks;
  };
  const Case cases[] = {
      {"invoices",
       "<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber>"
       "<LinkedTxn><TxnID>9-1</TxnID><TxnType>ReceivePayment</TxnType></LinkedTxn>"
       "<InvoiceLineRet><TxnLineID>L-1</TxnLineID></InvoiceLineRet>"
       "<InvoiceLineGroupRet><TxnLineID>G-1</TxnLineID><InvoiceLineRet><TxnLineID>M-1</TxnLineID></InvoiceLineRet>"
       "</InvoiceLineGroupRet></InvoiceRet></InvoiceQueryRs>",
       "Invoice", "INSERT INTO linkedtxndetail (IDKey) VALUES ('EST-1')",
       {{"SELECT IDKey FROM linkedtxndetail ORDER BY IDKey", "7-1;EST-1;"},
        {"SELECT IDKey, TxnLineID FROM invoicelinedetail ORDER BY TxnLineID", "7-1|L-1;7-1|M-1;"},
        {"SELECT IDKey, TxnLineID FROM invoicelinegroupdetail", "7-1|G-1;"},
        {"SELECT TxnID FROM invoice", "7-1;"}}},
      {"employees",
       "<EmployeeQueryRs statusCode=\"0\"><EmployeeRet><ListID>3-1</ListID><Name>Al</Name><EmployeePayrollInfo>"
       "<SickHours><HoursAvailable>4</HoursAvailable></SickHours>"
       "<VacationHours><HoursAvailable>8</HoursAvailable></VacationHours>"
       "</EmployeePayrollInfo></EmployeeRet></EmployeeQueryRs>",
       "Employee", nullptr,
       {{"SELECT IDKey FROM employeepayrollinfodetail", "3-1;"},
        {"SELECT IDKey, HoursAvailable FROM sickhoursdetail", "3-1|4;"},
        {"SELECT IDKey, HoursAvailable FROM vacationhoursdetail", "3-1|8;"},
        {"SELECT ListID FROM employee", "3-1;"}}},
      {"items of two kinds",
       "<ItemQueryRs statusCode=\"0\"><ItemServiceRet><ListID>1-1</ListID><Name>Labor</Name>"
       "<SalesOrPurchase><Price>45.00</Price></SalesOrPurchase></ItemServiceRet>"
       "<ItemGroupRet><ListID>2-1</ListID><Name>Kit</Name><ItemGroupLine><ItemRef><FullName>Labor</FullName></ItemRef>"
       "<Quantity>2</Quantity></ItemGroupLine></ItemGroupRet></ItemQueryRs>",
       "Items", "INSERT INTO salesorpurchasedetail (IDKey) VALUES ('NI-1')",
       {{"SELECT IDKey FROM salesorpurchasedetail ORDER BY IDKey", "1-1;NI-1;"},
        {"SELECT IDKey, Quantity FROM itemgrouplinedetail", "2-1|2;"}}},
      {"customers",
       "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID><Name>Ann</Name><DataExtRet>"
       "<DataExtName>Color</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>Red</DataExtValue>"
       "</DataExtRet></CustomerRet></CustomerQueryRs>",
       "Customer", "INSERT INTO dataextdetail (OwnerType, DataExtValue) VALUES ('Vendor', 'Blue')",
       {{"SELECT OwnerType, DataExtValue FROM dataextdetail ORDER BY OwnerType", "Customer|Red;Vendor|Blue;"},
        {"SELECT ListID FROM customer", "5-1;"}}},
  };
  Mode(qoDBOverwrite);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool cancelled = false;
    SendReply(c.response, target->Path(), c.table, cancelled);
    if (c.stranger) Exec(c.stranger);
    SendReply(c.response, target->Path(), c.table, cancelled);
    for (const Check& check : c.checks) EXPECT_EQ(Rows(check.sql), check.rows) << check.sql;
  }
}

// A delete of the emptying that fails (here its link table is gone) ends the overwrite with the
// error, logged once under the emptying with the table's name: going on would write the new
// rows beside the old ones and call it done.
TEST_P(ExportAgainstThePackage, AFailingDeleteEndsTheOverwriteAndKeepsTheOldRows) {
  const std::string invoices =
      "<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber></InvoiceRet>"
      "</InvoiceQueryRs>";
  Mode(qoDBOverwrite);
  bool cancelled = false;
  SendReply(invoices, target->Path(), "Invoice", cancelled);
  Exec("DROP TABLE linkedtxndetail");
  std::int32_t number = 0;
  try {
    SendReply(invoices, target->Path(), "Invoice", cancelled);
  } catch (const com::ComError& e) {
    number = e.number();
  }
  EXPECT_NE(number, 0) << "the failed emptying was reported as done";
  EXPECT_EQ(Rows("SELECT TxnID FROM invoice"), "7-1;");
  std::ifstream in(log->LogPath());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t lines = 0;
  for (std::size_t at = text.find("ERROR: "); at != std::string::npos; at = text.find("ERROR: ", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << text;
  EXPECT_NE(text.find("(GenDeleteTable  in table invoice  )"), std::string::npos) << text;
}

// A line's own text has its typographic quote marks made apostrophes, and "?" and what the code
// page lacks made blanks; the aggregate of an item in the items answer, and a payroll detail,
// keep their texts as they came.
TEST_P(ExportAgainstThePackage, ALineCleansItsQuoteMarksWhereAnItemsAggregateKeepsThem) {
  const std::string quoted = "Bob\xE2\x80\x98s";
  struct Case {
    const char* what;
    std::string response, table, query;
    std::string rows;
  };
  const Case cases[] = {
      {"invoice line", "<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber>"
                       "<InvoiceLineRet><TxnLineID>8-1</TxnLineID><Other1>" + quoted + "?x\xC4\x83y</Other1></InvoiceLineRet>"
                       "</InvoiceRet></InvoiceQueryRs>",
       "Invoice", "SELECT Other1 FROM invoicelinedetail", "Bob's x y;"},
      {"item's aggregate", "<ItemQueryRs statusCode=\"0\"><ItemNonInventoryRet><ListID>1-1</ListID><Name>Mug</Name>"
                           "<SalesAndPurchase><SalesDesc>" + quoted + "</SalesDesc></SalesAndPurchase>"
                           "</ItemNonInventoryRet></ItemQueryRs>",
       "Items", "SELECT SalesDesc FROM salesandpurchasedetail", quoted + ";"},
      {"payroll detail", "<EmployeeQueryRs statusCode=\"0\"><EmployeeRet><ListID>3-1</ListID><Name>Al</Name>"
                         "<EmployeePayrollInfo><SickHours><HoursAvailable>" + quoted + "</HoursAvailable></SickHours>"
                         "</EmployeePayrollInfo></EmployeeRet></EmployeeQueryRs>",
       "Employee", "SELECT HoursAvailable FROM sickhoursdetail", quoted + ";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool cancelled = false;
    SendReply(c.response, target->Path(), c.table, cancelled);
    EXPECT_EQ(Rows(c.query), c.rows);
  }
}

// A data extension's row names its owner as the caller named the table, or in the items answer
// by the record's own type; an overwrite run again replaces the rows of that owner. One with an
// owner fills a record's custom-field columns only, but in the items answer it is a row all the
// same, its owner a column of it.
TEST_P(ExportAgainstThePackage, ADataExtensionRowNamesItsOwnerAsGiven) {
  auto ext = [](const char* owner) {
    return std::string("<DataExtRet>") + (owner ? std::string("<OwnerID>") + owner + "</OwnerID>" : "") +
           "<DataExtName>Color</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>Red</DataExtValue>"
           "</DataExtRet>";
  };
  auto customer = [](const std::string& e) {
    return "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID><Name>Ann</Name>" + e +
           "</CustomerRet></CustomerQueryRs>";
  };
  auto item = [](const std::string& e) {
    return "<ItemQueryRs statusCode=\"0\"><ItemServiceRet><ListID>1-1</ListID><Name>Labor</Name>" + e +
           "</ItemServiceRet></ItemQueryRs>";
  };
  struct Case {
    const char* what;
    std::string response, table;
    const char* owner;
    std::string rows;  // OwnerType, OwnerID and DataExtValue of the owner's rows
  };
  const Case cases[] = {
      {"one kind", customer(ext(nullptr)), "Customer", "Customer", "Customer|NULL|Red;"},
      {"items answer", item(ext(nullptr)), "Items", "ItemService", "ItemService|NULL|Red;"},
      {"one kind, with an owner", customer(ext("0")), "Customer", "Customer", ""},
      {"items answer, with an owner", item(ext("0")), "Items", "ItemService", "ItemService|0|Red;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int run = 0; run < 2; ++run) {
      bool cancelled = false;
      SendReply(c.response, target->Path(), c.table, cancelled);
    }
    EXPECT_EQ(Rows(std::string("SELECT OwnerType, OwnerID, DataExtValue FROM dataextdetail WHERE OwnerType = '") +
                   c.owner + "'"),
              c.rows);
  }
}

// An element the table has no column for is logged by the writer it reached: a detail row's
// under "DoLineItemUpdate" with its table's base name and the column (the row is still
// written); a record's element, also one with children that is no aggregate, under the export
// or the update path's writer with the record's table and the element's text.
TEST_P(ExportAgainstThePackage, ElementsWithoutAColumnAreLoggedByTheirWriter) {
  struct Case {
    const char* what;
    std::string response;
    const char* table;  // the caller's
    const char* query;
    const char* rows;
    const char* line;  // the log line's end
    std::int32_t mode = qoDBOverwrite;
  };
  const Case cases[] = {
      {"detail row",
       "<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><RefNumber>A-1</RefNumber><InvoiceLineRet>"
       "<TxnLineID>8-1</TxnLineID><Shade>red</Shade><Rate>25</Rate></InvoiceLineRet></InvoiceRet></InvoiceQueryRs>",
       "Invoice", "SELECT IDKey, TxnLineID, Rate FROM invoicelinedetail", "7-1|8-1|25;",
       "(DoLineItemUpdate Shade in table InvoiceLine Shade 7-1)"},
      {"element with children",
       "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID><Name>Ann</Name><FullName>Ann</FullName>"
       "<EmergencyContacts><PrimaryContact><ContactName>Bo</ContactName></PrimaryContact></EmergencyContacts>"
       "</CustomerRet></CustomerQueryRs>",
       "Customer", "SELECT ListID, Name FROM customer", "5-1|Ann;",
       "(GenMakeDBRecs: Ann EmergencyContacts in table customer Bo 5-1)"},
      // The key of the line is the last of the record's keys met before the element.
      {"record keys",
       "<ReceivePaymentToDepositQueryRs statusCode=\"0\"><ReceivePaymentToDepositRet><TxnID>9-1</TxnID>"
       "<TxnLineID>9-2</TxnLineID><TxnType>ReceivePayment</TxnType><Shade>red</Shade></ReceivePaymentToDepositRet>"
       "</ReceivePaymentToDepositQueryRs>",
       "ReceivePaymentToDeposit", "SELECT TxnID, TxnLineID, TxnType FROM receivepaymenttodeposit",
       "9-1|9-2|ReceivePayment;", "(GenMakeDBRecs:  Shade in table receivepaymenttodeposit red 9-2)"},
      {"update",
       "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID><Name>Ann</Name><FullName>Ann</FullName>"
       "<Shade>red</Shade></CustomerRet></CustomerQueryRs>",
       "Customer", "SELECT ListID, Name FROM customer", "5-1|Ann;", "(UpdateEntryDB Shade in table customer red 5-1)",
       qoDBUpdate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mode(c.mode);
    bool cancelled = false;
    SendReply(c.response, target->Path(), c.table, cancelled);
    EXPECT_EQ(Rows(c.query), c.rows);
    std::ifstream in(log->LogPath());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(std::string("ERROR: Item cannot be found in the collection corresponding to the requested "
                                    "name or ordinal.") + c.line),
              std::string::npos)
        << text;
  }
}

// A record the update path cannot write (here an aggregate without a detail table) fails the
// export: each writer it passed logs the failure and raises it again with what it names (the
// element, then the error's number and the record's first element, then the table), and the
// table keeps its rows.
TEST_P(ExportAgainstThePackage, AFailingRecordInTheUpdatePathNamesWhereItFailed) {
  const auto reply = [](const std::string& extra) {
    return "<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID><Name>Ann</Name>"
           "<FullName>Ann</FullName>" + extra + "</CustomerRet></CustomerQueryRs>";
  };
  bool cancelled = false;
  Mode(qoDBappend);
  SendReply(reply(""), target->Path(), "Customer", cancelled);
  Mode(qoDBUpdate);
  try {
    SendReply(reply("<ShadeRet><Tone>red</Tone></ShadeRet>"), target->Path(), "Customer", cancelled);
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    const std::string tail =
        " ShadeRet err#:" + std::to_string(e.number()) + " field:ListID:  ShadeRet in table customer";
    ASSERT_GT(e.description().size(), tail.size());
    EXPECT_EQ(e.description().substr(e.description().size() - tail.size()), tail) << e.description();
  }
  EXPECT_EQ(Rows("SELECT ListID, Name FROM customer"), "5-1|Ann;");
  std::ifstream in(log->LogPath());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string labels;
  for (const char* label : {"(UpdateEntryDB ShadeRet in table customer ", "(RefreshDatabase ListID in table customer ",
                            "(GenMakeDBRecs: Ann ShadeRet in table customer "})
    labels += text.find(label) != std::string::npos ? "x" : "-";
  EXPECT_EQ(labels, "xxx") << text;
}

// A first load in the update path that fails is named by each handler it passes, innermost
// first: the load's own (the element and the table), the update path's (the number, no record
// of its own yet), then the export's; each logs it, and the table stays empty.
TEST_P(ExportAgainstThePackage, AFailingFirstLoadInTheUpdatePathNamesEachStep) {
  bool cancelled = false;
  Mode(qoDBUpdate);
  try {
    SendReply("<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID><Name>Ann</Name><FullName>Ann</FullName>"
              "<ShadeRet><Tone>red</Tone></ShadeRet></CustomerRet></CustomerQueryRs>",
              target->Path(), "Customer", cancelled);
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    const std::string tail = ":  ShadeRet in table customer err#:" + std::to_string(e.number()) +
                             " field::  ShadeRet in table customer";
    ASSERT_GT(e.description().size(), tail.size());
    EXPECT_EQ(e.description().substr(e.description().size() - tail.size()), tail) << e.description();
  }
  EXPECT_EQ(CountOf("customer"), 0);
  EXPECT_EQ(connection->DatabaseMode(), qoDBUpdate);
  std::ifstream in(log->LogPath());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto count = [&](const std::string& label) {
    int n = 0;
    for (auto at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) ++n;
    return n;
  };
  // The load's emptying of the aggregate's table failed: its line, the update's, the driver's.
  EXPECT_EQ(count("(GenDeleteTable  in table shadedetail  )"), 1) << text;
  EXPECT_EQ(count("(RefreshDatabase  in table customer "), 1) << text;
  EXPECT_EQ(count("(GenMakeDBRecs: Ann ShadeRet in table customer "), 1) << text;
}

// A cancelled export lets go of the caller's own connection (a caller exporting through
// "ADOCON" again sets it first); one that runs to its end keeps it.
TEST_P(ExportAgainstThePackage, ACancelLetsGoOfTheCallersConnection) {
  struct Case {
    const char* what;
    std::int32_t mode;
    bool cancel, kept;
  };
  for (const Case& c : {Case{"to the end", qoDBappend, false, true}, Case{"append", qoDBappend, true, false},
                        Case{"overwrite", qoDBOverwrite, true, false}}) {
    SCOPED_TRACE(c.what);
    State().session.adoConnection = com::MakeObject<ado::Connection>();
    State().session.recordProcessed = [&](std::int32_t, std::int32_t, bool& cancel) { cancel = c.cancel; };
    Mode(c.mode);
    bool cancelled = false;
    EXPECT_NO_THROW(SendReply("<CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>5-1</ListID><Name>Ann</Name>"
                              "</CustomerRet></CustomerQueryRs>",
                              target->Path(), "Customer", cancelled));
    EXPECT_EQ(cancelled, c.cancel);
    EXPECT_EQ(State().session.adoConnection != nullptr, c.kept);
  }
  State().session.adoConnection = nullptr;
}

// The company's custom fields of customers go to the columns of their places among the
// customers' field names; "Other" has a column of its own.
TEST_P(ExportAgainstThePackage, CustomFieldsGoToTheirColumns) {
  auto fields = company->CustomFields();
  for (const char* name : {"Region", "Fund code", "Other"}) fields->Add(name, qbDataExtTypeSTR255TYPE)->AssignedTos()->Add(14);
  ASSERT_EQ(fields->Commit(), 0);
  customers->Add("Ann Smith");
  ASSERT_EQ(customers->Commit(), 0);
  auto values = com::MakeObject<DataExtensions>();
  values->SetOwnerId("0");
  values->SetOwnerType(14);
  for (auto [name, value] : {std::pair{"Region", "North"}, {"Fund code", "GEN-01"}, {"Other", "misc"}})
    values->Item(com::Variant(name))->SetValue(com::Variant(value));
  ASSERT_EQ(values->Commit(customers->Item(com::Variant(std::int32_t{1}))->ListID()), 0);
  customers->SetIncludeDataExtensions(true);
  customers->GetAll(0, target->Path());
  EXPECT_EQ(Rows("SELECT CustomField1, CustomField2, CustomField3, CustomField8 FROM customer"),
            "North|GEN-01|" + target->UnsetLongText() + "|misc;");
  // A public custom field carries no owner: it is also a detail row of the customer's.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM dataextdetail WHERE OwnerType = 'Customer'"), "3;");
}

// Every export run loads the company's custom fields again: a name already listed keeps its one
// place, so a field defined after two runs takes the next column and no repeat fills the list.
TEST_P(ExportAgainstThePackage, ALaterCustomFieldTakesTheNextColumnWhateverTheRunsBefore) {
  auto fields = company->CustomFields();
  for (const char* name : {"Region", "Fund code"}) fields->Add(name, qbDataExtTypeSTR255TYPE)->AssignedTos()->Add(14);
  ASSERT_EQ(fields->Commit(), 0);
  customers->Add("Ann Smith");
  ASSERT_EQ(customers->Commit(), 0);
  const std::string owner = customers->Item(com::Variant(std::int32_t{1}))->ListID();
  auto values = com::MakeObject<DataExtensions>();
  values->SetOwnerId("0");
  values->SetOwnerType(14);
  values->Item(com::Variant("Region"))->SetValue(com::Variant("North"));
  values->Item(com::Variant("Fund code"))->SetValue(com::Variant("GEN-01"));
  ASSERT_EQ(values->Commit(owner), 0);
  customers->SetIncludeDataExtensions(true);
  customers->GetAll(0, target->Path());
  customers->GetAll(0, target->Path());
  EXPECT_EQ(Rows("SELECT CustomField1, CustomField2 FROM customer"), "North|GEN-01;");
  fields->Add("Since", qbDataExtTypeSTR255TYPE)->AssignedTos()->Add(14);
  ASSERT_EQ(fields->Commit(), 0);
  auto since = com::MakeObject<DataExtensions>();
  since->SetOwnerId("0");
  since->SetOwnerType(14);
  since->Item(com::Variant("Since"))->SetValue(com::Variant("2019"));
  ASSERT_EQ(since->Commit(owner), 0);
  customers->GetAll(0, target->Path());
  EXPECT_EQ(Rows("SELECT CustomField1, CustomField2, CustomField3 FROM customer"), "North|GEN-01|2019;");
}

// An updated item's custom fields go by the items' field names, where "Other" is a name like any
// other and "Other1" has a column of its own; a field of another owner writes nothing.
TEST_P(ExportAgainstThePackage, AnUpdatedItemsCustomFieldsGoByTheItemsFieldNames) {
  auto fields = company->CustomFields();
  // Held by the company, not sent: the package's company file takes no public field of items.
  for (const char* name : {"Colour", "Other"}) fields->Add(name, qbDataExtTypeSTR255TYPE)->AssignedTos()->Add(45);
  auto field = [](const char* owner, const char* name, const char* value) {
    return std::string("<DataExtRet><OwnerID>") + owner + "</OwnerID><DataExtName>" + name +
           "</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>" + value + "</DataExtValue></DataExtRet>";
  };
  const std::string reply = "<ItemQueryRs statusCode=\"0\"><ItemServiceRet><ListID>I-1</ListID><Name>Design</Name>" +
                            field("0", "Other", "misc") + field("0", "Other1", "first") +
                            field("{A1000000-0000-0000-0000-000000000001}", "Colour", "red") +
                            "</ItemServiceRet></ItemQueryRs>";
  Mode(qoDBUpdate);
  bool cancelled = false;
  SendReply(reply, target->Path(), "Items", cancelled);
  EXPECT_EQ(Rows("SELECT CustomField1, CustomField2, CustomField6 FROM itemservice"),
            target->UnsetLongText() + "|misc|first;");
}

// A table of no object type has no deleted-objects query: its update logs the pass it could not
// ask for and records its history all the same.
TEST_P(ExportAgainstThePackage, AnUpdateOfATableWithoutAnObjectTypeLogsItsDeletionPass) {
  Mode(qoDBUpdate);
  bool cancelled = false;
  for (const char* name : {"Euro", "Euro zone"})  // a first load, then the update path
    SendReply(std::string("<CurrencyQueryRs statusCode=\"0\"><CurrencyRet><ListID>C-1</ListID><Name>") + name +
                  "</Name></CurrencyRet></CurrencyQueryRs>",
              target->Path(), "Currency", cancelled);
  EXPECT_EQ(Rows("SELECT Name FROM currency"), "Euro zone;");
  EXPECT_EQ(Rows("SELECT TableName FROM history"), "currency;");
  std::ifstream in(log->LogPath());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("An invalid enumeration value was supplied.(DoDeleteQuery"), std::string::npos) << text;
}

}  // namespace tandrel::exporttest
