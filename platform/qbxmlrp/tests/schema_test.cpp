// The request grammar against the package's published schemas: a table of messages the
// schema of their version takes or refuses. The stand-in takes exactly the ones marked valid
// (answering a request it cannot act on with a status, not refusing the message); where the
// schema folder is there, each mark is checked with libxml2's schema validator too. The list
// adds the responder reads flat are checked by its own grammar alone, so their limits and
// versions are here beside the other kinds'.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PublishedSchemas.h"
#include "peer_fixture.h"
#include "qbxmlrp/errors.h"

namespace qbxmlrp_test {
namespace {

// A table of messages, each marked as taken or refused by the schema of its version, is held
// against two judges: the running responder and the published schemas themselves. MessageOf builds
// the same text for both, so a disagreement comes from the judge or the mark and not from the
// envelope. The other tests cover what the table leaves open: how a message that is taken but
// partly beyond the responder is answered, and how PublishedSchemas treats missing or broken
// files. Each test first looks for the schema files it relies on and skips itself when they are
// absent.
struct Case {
  // The version goes into the message's own instruction and also selects the schema in the check
  // against the published files, so one field keeps the two in step.
  const char* version;
  // This is a string and not a pointer because some rows are built by concatenation, as with
  // std::string(25, 'f'). A pointer into such a temporary would dangle as soon as the table was
  // set up.
  std::string requests;
  // True means that the message as a whole is taken, not that its requests succeed. An invoice for
  // a customer that was never added is still valid here, since a status in the reply is no refusal
  // of the message.
  bool valid;
  // Rows that leave this out belong to the ordinary set. The choice alone can turn the verdict:
  // the DataEventSubscriptionQueryRq with a SubscriberID is taken with true here and refused, with
  // the same text and version, without it.
  bool subscription = false;  // sent in the subscription message set
};

// Many rows work in pairs that differ in one thing, so a change to one usually calls for a look at
// its partner. A customer name of 41 characters is taken and one of 42 refused. An Email of 88
// letters plus the 12 of "@example.org" makes 100, taken in 5.0 and refused in 4.0. An Amount of
// 100 in the balance filter is taken in 13.0 but refused in 6.0, where 100.00 passes. For a
// vendor, Notes before AccountNumber is the order of 1.0, and the reverse that of 13.0.
const Case kCases[] = {
    // What the schema takes.
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>Open Balance Ltd</Name><OpenBalance>120.00</OpenBalance>"
             "<OpenBalanceDate>2026-01-31</OpenBalanceDate></CustomerAdd></CustomerAddRq>", true},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>Hall Roof</Name><JobStatus>InProgress</JobStatus><JobStartDate>2026-02-01"
             "</JobStartDate><JobProjectedEndDate>2026-05-01</JobProjectedEndDate><JobEndDate>2026-06-01</JobEndDate>"
             "</CustomerAdd></CustomerAddRq>", true},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>A name of forty-one characters, no longer</Name></CustomerAdd>"
             "</CustomerAddRq>", true},
    {"13.0", "<CustomerQueryRq><TotalBalanceFilter><Operator>GreaterThan</Operator><Amount>100</Amount>"
             "</TotalBalanceFilter></CustomerQueryRq>", true},
    {"6.0", "<CustomerQueryRq><TotalBalanceFilter><Operator>GreaterThan</Operator><Amount>100.00</Amount>"
            "</TotalBalanceFilter></CustomerQueryRq>", true},
    {"13.0", "<DataExtDefModRq><DataExtDefMod><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
             "<DataExtNewName>Area</DataExtNewName><AssignToObject>Vendor</AssignToObject></DataExtDefMod></DataExtDefModRq>", true},
    {"13.0", "<DataExtDefDelRq><OwnerID>0</OwnerID><DataExtName>Area</DataExtName></DataExtDefDelRq>", true},
    {"2.0", "<EmployeeAddRq><EmployeeAdd><Name>Ada Brandt</Name><FirstName>Ada</FirstName></EmployeeAdd></EmployeeAddRq>", true},
    {"13.0", "<PriceLevelAddRq><PriceLevelAdd><Name>Members</Name><PriceLevelFixedPercentage>-10.5</PriceLevelFixedPercentage>"
             "</PriceLevelAdd></PriceLevelAddRq>", true},
    {"13.0", "<ItemServiceAddRq><ItemServiceAdd><Name>Tuition</Name><SalesOrPurchase><Price>12.34567</Price><AccountRef>"
             "<FullName>Program Income</FullName></AccountRef></SalesOrPurchase></ItemServiceAdd></ItemServiceAddRq>", true},
    {"13.0", "<InvoiceQueryRq><PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>", true},
    {"13.0", "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Ada</FullName></CustomerRef><InvoiceLineAdd><ItemRef><FullName>"
             "Tuition</FullName></ItemRef><Quantity>2</Quantity><Rate>12.34567</Rate><Amount>24.69</Amount></InvoiceLineAdd>"
             "</InvoiceAdd></InvoiceAddRq>", true},
    {"13.0", "<CheckQueryRq><MaxReturned>5</MaxReturned><IncludeLineItems>true</IncludeLineItems></CheckQueryRq>", true},
    {"6.0", "<BillAddRq><BillAdd><VendorRef><FullName>Print Co</FullName></VendorRef><ExpenseLineAdd><AccountRef><FullName>"
            "Program Expenses</FullName></AccountRef><Amount>5.10</Amount><SalesTaxCodeRef><FullName>Non</FullName>"
            "</SalesTaxCodeRef><BillableStatus>NotBillable</BillableStatus></ExpenseLineAdd><ItemLineAdd><ItemRef><FullName>"
            "Paper</FullName></ItemRef><Quantity>2.5</Quantity><Cost>1.23456</Cost></ItemLineAdd></BillAdd></BillAddRq>", true},
    {"6.0", "<InventoryAdjustmentAddRq><InventoryAdjustmentAdd><AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef>"
            "<InventoryAdjustmentLineAdd><ItemRef><FullName>Books</FullName></ItemRef><ValueAdjustment><NewQuantity>10"
            "</NewQuantity><NewValue>25.00</NewValue></ValueAdjustment></InventoryAdjustmentLineAdd></InventoryAdjustmentAdd>"
            "</InventoryAdjustmentAddRq>", true},
    {"13.0", "<TxnVoidRq><TxnVoidType>Charge</TxnVoidType><TxnID>1-1</TxnID></TxnVoidRq>", true},
    {"13.0", "<DataEventSubscriptionQueryRq><SubscriberID>{6B063959-81B0-4B9C-B2A7-8B4E6E2E0D6A}</SubscriberID>"
             "</DataEventSubscriptionQueryRq>", true, true},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>Ada Brandt Jr</Name><FirstName>Ada</FirstName><LastName>Brandt</LastName>"
             "<Suffix>Jr</Suffix></CustomerAdd></CustomerAddRq>", true},
    {"13.0", "<StandardTermsAddRq><StandardTermsAdd><Name>2% 10 Net 30</Name><StdDueDays>30</StdDueDays><StdDiscountDays>10"
             "</StdDiscountDays><DiscountPct>2.5</DiscountPct></StandardTermsAdd></StandardTermsAddRq>", true},
    {"13.0", "<DataExtAddRq><DataExtAdd><OwnerID>0</OwnerID><DataExtName>Appeal</DataExtName><TxnDataExtType>Invoice"
             "</TxnDataExtType><TxnID>1-1</TxnID><DataExtValue>Spring</DataExtValue></DataExtAdd></DataExtAddRq>", true},
    {"1.0", "<ChargeQueryRq><IncludeLineItems>true</IncludeLineItems></ChargeQueryRq>", true},
    {"2.0", "<EmployeeAddRq><EmployeeAdd><FirstName>Eve</FirstName><EmployeeAddress><Addr1>Flat 2</Addr1><Addr2>Mill House"
            "</Addr2><Addr3>Mill Lane</Addr3><City>York</City><Country>UK</Country></EmployeeAddress></EmployeeAdd>"
            "</EmployeeAddRq>", true},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>Printed As</Name><PrintAs>P. As</PrintAs><Phone>1</Phone></CustomerAdd>"
             "</CustomerAddRq>", true},
    {"13.0", "<InventoryAdjustmentAddRq><InventoryAdjustmentAdd><AccountRef><FullName>Cost of Goods Sold</FullName>"
             "</AccountRef><InventoryAdjustmentLineAdd><ItemRef><FullName>Books</FullName></ItemRef><QuantityAdjustment>"
             "<NewQuantity>5</NewQuantity></QuantityAdjustment></InventoryAdjustmentLineAdd></InventoryAdjustmentAdd>"
             "</InventoryAdjustmentAddRq>", true},
    {"13.0", "<CheckAddRq><CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef><Address><Addr1>1 Main St</Addr1>"
             "<Note>Side door</Note></Address><ExpenseLineAdd><AccountRef><FullName>Program Expenses</FullName></AccountRef>"
             "<Amount>5.00</Amount></ExpenseLineAdd></CheckAdd></CheckAddRq>", true},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>Long First</Name><FirstName>" + std::string(25, 'f') + "</FirstName></CustomerAdd>"
             "</CustomerAddRq>", true},
    {"5.0", "<CustomerAddRq><CustomerAdd><Name>Long Mail</Name><Email>" + std::string(88, 'm') + "@example.org</Email>"
            "</CustomerAdd></CustomerAddRq>", true},
    {"1.0", "<CustomerAddRq><CustomerAdd><Name>Noted</Name><Notes>Met at the fair</Notes></CustomerAdd></CustomerAddRq>", true},
    {"2.0", "<VendorAddRq><VendorAdd><Name>Print Co</Name><VendorAddress><Addr1>1</Addr1><Addr4>4</Addr4></VendorAddress>"
            "</VendorAdd></VendorAddRq>", true},
    {"6.0", "<AccountAddRq><AccountAdd><Name>Grants</Name><AccountType>Income</AccountType><Desc>" + std::string(30, 'd') +
            "</Desc></AccountAdd></AccountAddRq>", true},
    {"4.0", "<CustomerAddRq><CustomerAdd><Name>Priced</Name><PriceLevelRef><FullName>Members</FullName></PriceLevelRef>"
            "</CustomerAdd></CustomerAddRq>", true},
    {"6.0", "<BillAddRq><BillAdd><VendorRef><FullName>" + std::string(41, 'v') + "</FullName></VendorRef><ExpenseLineAdd>"
            "<AccountRef><FullName>Program Expenses</FullName></AccountRef><Amount>5.00</Amount></ExpenseLineAdd></BillAdd>"
            "</BillAddRq>", true},
    {"13.0", "<CheckAddRq><CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef><ExpenseLineAdd><Amount>5.00</Amount>"
             "</ExpenseLineAdd></CheckAdd></CheckAddRq>", true},
    {"13.0", "<PurchaseOrderAddRq><PurchaseOrderAdd><VendorRef><FullName>Print Co</FullName></VendorRef><PurchaseOrderLineAdd>"
             "<ItemRef><FullName>Paper</FullName></ItemRef><Quantity>2</Quantity><Rate>1.50</Rate></PurchaseOrderLineAdd>"
             "<PurchaseOrderLineGroupAdd><ItemGroupRef><FullName>Stationery</FullName></ItemGroupRef><Quantity>1</Quantity>"
             "</PurchaseOrderLineGroupAdd></PurchaseOrderAdd></PurchaseOrderAddRq>", true},
    {"13.0", "<PurchaseOrderAddRq><PurchaseOrderAdd><PurchaseOrderLineAdd><ItemRef><FullName>Paper</FullName></ItemRef>"
             "</PurchaseOrderLineAdd></PurchaseOrderAdd></PurchaseOrderAddRq>", true},
    {"13.0", "<VehicleAddRq><VehicleAdd><Name>Van</Name><Desc>Delivery van</Desc></VehicleAdd></VehicleAddRq>", true},
    {"13.0", "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Ada</FullName></CustomerRef><ExchangeRate>1.2</ExchangeRate>"
             "<InvoiceLineAdd><ItemRef><FullName>Tuition</FullName></ItemRef></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>", true},
    {"1.0", "<VendorAddRq><VendorAdd><Name>Print Co</Name><Notes>Prompt</Notes><AccountNumber>7</AccountNumber></VendorAdd>"
            "</VendorAddRq>", true},
    {"13.0", "<VendorAddRq><VendorAdd><Name>Print Co</Name><AccountNumber>7</AccountNumber><Notes>Prompt</Notes></VendorAdd>"
             "</VendorAddRq>", true},
    {"3.0", "<VendorAddRq><VendorAdd><Name>Print Co</Name><Email>print@example.org</Email><Notes>Prompt</Notes></VendorAdd>"
            "</VendorAddRq>", true},
    // What the schema refuses.
    {"1.0", "<VendorAddRq><VendorAdd><Name>Print Co</Name><AccountNumber>7</AccountNumber><Notes>Prompt</Notes></VendorAdd>"
            "</VendorAddRq>", false},
    {"13.0", "<CustomerQueryRq><TotalBalanceFilter><Operator>GreaterThan</Operator><Amount>100.005</Amount>"
             "</TotalBalanceFilter></CustomerQueryRq>", false},
    {"6.0", "<CustomerQueryRq><TotalBalanceFilter><Operator>GreaterThan</Operator><Amount>100</Amount>"
            "</TotalBalanceFilter></CustomerQueryRq>", false},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>A name of forty-two characters is too long</Name></CustomerAdd>"
             "</CustomerAddRq>", false},
    {"13.0", "<ItemServiceAddRq><ItemServiceAdd><Name>Thirty-two characters, too long!</Name></ItemServiceAdd>"
             "</ItemServiceAddRq>", false},
    {"13.0", "<ItemServiceAddRq><ItemServiceAdd><Name>Tuition</Name><SalesOrPurchase><Price>12.345678</Price>"
             "</SalesOrPurchase></ItemServiceAdd></ItemServiceAddRq>", false},
    {"13.0", "<PriceLevelAddRq><PriceLevelAdd><Name>Members</Name><PriceLevelType>FixedPercentage</PriceLevelType>"
             "<PriceLevelFixedPercentage>-10</PriceLevelFixedPercentage></PriceLevelAdd></PriceLevelAddRq>", false},
    {"13.0", "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Ada</FullName></CustomerRef><InvoiceLineAdd><ItemRef><FullName>"
             "Tuition</FullName></ItemRef><Amount>24.695</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>", false},
    {"2.0", "<SalesReceiptAddRq><SalesReceiptAdd><CustomerRef><FullName>Ada</FullName></CustomerRef><SalesReceiptLineAdd>"
            "<ItemRef><FullName>Tuition</FullName></ItemRef><Other1>x</Other1></SalesReceiptLineAdd></SalesReceiptAdd>"
            "</SalesReceiptAddRq>", false},
    {"6.0", "<BillAddRq><BillAdd><VendorRef><FullName>Print Co</FullName></VendorRef><ExpenseLineAdd><AccountRef><FullName>"
            "Program Expenses</FullName></AccountRef><Amount>5.125</Amount></ExpenseLineAdd></BillAdd></BillAddRq>", false},
    {"13.0", "<CheckQueryRq><PaidStatus>NotPaidOnly</PaidStatus></CheckQueryRq>", false},
    {"13.0", "<SalesReceiptQueryRq><PaidStatus>PaidOnly</PaidStatus></SalesReceiptQueryRq>", false},
    {"13.0", "<ChargeQueryRq><IncludeLineItems>true</IncludeLineItems></ChargeQueryRq>", false},
    {"13.0", "<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>"
             "<ReturnRows>All</ReturnRows></GeneralDetailReportQueryRq>", false},
    {"13.0", "<AgingReportQueryRq><AgingReportType>ARAgingSummary</AgingReportType><ReportBasis>Cash</ReportBasis>"
             "</AgingReportQueryRq>", false},
    {"13.0", "<TxnVoidRq><TxnVoidType>SalesOrder</TxnVoidType><TxnID>1-1</TxnID></TxnVoidRq>", false},
    {"2.0", "<ChargeQueryRq><IncludeLineItems>true</IncludeLineItems></ChargeQueryRq>", false},
    {"13.0", "<InventoryAdjustmentAddRq><InventoryAdjustmentAdd><AccountRef><FullName>Cost of Goods Sold</FullName>"
             "</AccountRef><InventoryAdjustmentLineAdd><ItemRef><FullName>Books</FullName></ItemRef><ValueAdjustment>"
             "<NewQuantity>10</NewQuantity><NewValue>25.00</NewValue></ValueAdjustment></InventoryAdjustmentLineAdd>"
             "</InventoryAdjustmentAdd></InventoryAdjustmentAddRq>", false},
    {"13.0", "<DataEventSubscriptionQueryRq><SubscriberID>{6B063959-81B0-4B9C-B2A7-8B4E6E2E0D6A}</SubscriberID>"
             "</DataEventSubscriptionQueryRq>", false},
    {"13.0", "<DataEventSubscriptionQueryRq/>", false, true},
    {"13.0", "<DataExtDefDelRq><DataExtDefDel><OwnerID>0</OwnerID><DataExtName>Area</DataExtName></DataExtDefDel>"
             "</DataExtDefDelRq>", false},
    {"13.0", "<CustomerModRq><CustomerMod><ListID>1-1</ListID><EditSequence>1</EditSequence><OpenBalance>5.00</OpenBalance>"
             "</CustomerMod></CustomerModRq>", false},
    {"13.0", "<CustomerAddRq><CustomerAdd><IsActive>true</IsActive><Name>Out of Order</Name></CustomerAdd></CustomerAddRq>", false},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>Unknown</Name><Nickname>Un</Nickname></CustomerAdd></CustomerAddRq>", false},
    {"13.0", "<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>Region</DataExtName><DataExtType>STR255TYPE"
             "</DataExtType><DisplayOnForm>true</DisplayOnForm></DataExtDefAdd></DataExtDefAddRq>", false},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>Long First</Name><FirstName>" + std::string(26, 'f') + "</FirstName></CustomerAdd>"
             "</CustomerAddRq>", false},
    {"4.0", "<CustomerAddRq><CustomerAdd><Name>Long Mail</Name><Email>" + std::string(88, 'm') + "@example.org</Email>"
            "</CustomerAdd></CustomerAddRq>", false},
    {"2.0", "<CustomerAddRq><CustomerAdd><Name>Noted</Name><Notes>Met at the fair</Notes></CustomerAdd></CustomerAddRq>", false},
    {"13.0", "<OtherNameAddRq><OtherNameAdd><Name>Mobile Ann</Name><Mobile>555</Mobile></OtherNameAdd></OtherNameAddRq>", false},
    {"1.0", "<VendorAddRq><VendorAdd><Name>Print Co</Name><VendorAddress><Addr1>1</Addr1><Addr4>4</Addr4></VendorAddress>"
            "</VendorAdd></VendorAddRq>", false},
    {"5.0", "<AccountAddRq><AccountAdd><Name>Grants</Name><AccountType>Income</AccountType><Desc>" + std::string(30, 'd') +
            "</Desc></AccountAdd></AccountAddRq>", false},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>Credit</Name><CreditLimit>100.005</CreditLimit></CustomerAdd></CustomerAddRq>", false},
    {"3.0", "<CustomerAddRq><CustomerAdd><Name>Priced</Name><PriceLevelRef><FullName>Members</FullName></PriceLevelRef>"
            "</CustomerAdd></CustomerAddRq>", false},
    {"13.0", "<CustomerAddRq><CustomerAdd><Name>Repped</Name><SalesRepRef><FullName>ABCDEF</FullName></SalesRepRef></CustomerAdd>"
             "</CustomerAddRq>", false},
    {"6.0", "<BillAddRq><BillAdd><VendorRef><FullName>" + std::string(42, 'v') + "</FullName></VendorRef><ExpenseLineAdd>"
            "<AccountRef><FullName>Program Expenses</FullName></AccountRef><Amount>5.00</Amount></ExpenseLineAdd></BillAdd>"
            "</BillAddRq>", false},
    {"2.0", "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>" + std::string(210, 'c') + "</FullName></CustomerRef>"
            "<InvoiceLineAdd><ItemRef><FullName>Tuition</FullName></ItemRef></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>", false},
    {"1.0", "<JournalEntryAddRq><JournalEntryAdd><TxnDate>2026-01-31</TxnDate><JournalDebitLine><AccountRef><FullName>" +
            std::string(160, 'a') + "</FullName></AccountRef><Amount>1.00</Amount></JournalDebitLine></JournalEntryAdd>"
            "</JournalEntryAddRq>", false},
    {"13.0", "<BillAddRq><BillAdd><ExpenseLineAdd><AccountRef><FullName>Program Expenses</FullName></AccountRef><Amount>5.00"
             "</Amount></ExpenseLineAdd></BillAdd></BillAddRq>", false},
    {"13.0", "<CheckAddRq><CheckAdd><PayeeEntityRef><FullName>Print Co</FullName></PayeeEntityRef><ExpenseLineAdd><Amount>5.00"
             "</Amount></ExpenseLineAdd></CheckAdd></CheckAddRq>", false},
    {"13.0", "<PurchaseOrderAddRq><PurchaseOrderAdd><VendorRef><FullName>Print Co</FullName></VendorRef>"
             "<PurchaseOrderLineGroupAdd><Quantity>1</Quantity></PurchaseOrderLineGroupAdd></PurchaseOrderAdd></PurchaseOrderAddRq>", false},
    {"2.0", "<VehicleAddRq><VehicleAdd><Name>Van</Name></VehicleAdd></VehicleAddRq>", false},
};

// Both tests of the table get their text from here. A change to the envelope therefore changes
// what the responder and the schemas are asked alike, and a fault in it would show up in rows that
// have nothing to do with it.
std::string MessageOf(const Case& c) {
  if (!c.subscription) return Message(c.requests, "continueOnError", c.version);
  // The subscription set has an element of its own and is written without onError, so Message
  // cannot serve for it. The first literal is made a std::string because two character pointers
  // cannot be added.
  return std::string("<?xml version=\"1.0\"?><?qbxml version=\"") + c.version +
         "\"?><QBXML><QBXMLSubscriptionMsgsRq>" + c.requests + "</QBXMLSubscriptionMsgsRq></QBXML>";
}

using ResponderGrammar = PeerTest;

// The published schemas beside the responder, which its grammar defers to for a message read
// as a document; without them some marks of the table are not the responder's verdicts.
bool SchemasBesideTheResponder() { return std::filesystem::exists(std::string(BV_APP_DIR) + "/qbxmlrp/schemas/qbxmlops130.xsd"); }

// Only the error of the call is compared, and the reply is dropped. A row therefore passes when
// its message is taken, whatever status its requests are answered with.
TEST_F(ResponderGrammar, TakesExactlyTheMessagesTheSchemaOfTheirVersionTakes) {
  // GTEST_SKIP returns from the test, so a run without the files is reported as skipped and not as
  // a list of failing rows. The folder looked at is the one beside the responder, which is named
  // separately from the folder the schema tests below read, so one group can run while the other
  // is skipped.
  if (!SchemasBesideTheResponder())
    GTEST_SKIP() << "No published schemas beside the responder in " << BV_APP_DIR << "/qbxmlrp/schemas.";
  // All rows go to one peer and one session, so the records of earlier rows are still there for
  // later ones. Print Co, for instance, is added as a vendor by several valid rows. This does no
  // harm as long as a clash is answered by a status, and it means that a row must not count on an
  // empty company.
  for (const Case& c : kCases) {
    const std::string text = MessageOf(c);
    // ErrorOf gives 0 when the call returns and the hr when it throws a com::ComError. Any other
    // exception passes through it and fails the whole test, leaving the remaining rows untried.
    const std::uint32_t error = ErrorOf([&] {
      // The subscription call takes no ticket, so these rows do not depend on the session opened
      // in SetUp, while the others do.
      if (c.subscription) rp->ProcessSubscription(text);
      else rp->ProcessRequest(ticket, text);
    });
    // An invoice line with the Amount 24.69 must give 0, and the one with 24.695 kErrParse. Any
    // other error fails the row even if it is marked as refused, so a lost connection cannot pass
    // for a verdict of the grammar. The version and the requests are printed because the rows have
    // no names.
    EXPECT_EQ(error, c.valid ? 0u : std::uint32_t(qbxmlrp::kErrParse)) << c.version << " " << c.requests;
  }
}

// A message the package takes runs even where the stand-in cannot act on a request of it: that
// request is answered with the package's status for a feature it does not offer and the others
// run. One request the schema refuses makes the whole message the parse error, and nothing runs.
TEST_F(ResponderGrammar, ARequestTheStandInCannotActOnIsAnsweredAndTheRestRun) {
  // The verdicts expected below depend on the same schema files as the table, so the test is bound
  // to the same condition.
  if (!SchemasBesideTheResponder())
    GTEST_SKIP() << "No published schemas beside the responder in " << BV_APP_DIR << "/qbxmlrp/schemas.";
  // The two requests that cannot be acted on fail at different depths. VehicleAddRq is a kind of
  // request the responder does not offer at all, while the third is an ordinary customer add that
  // carries one element too many for it, JobTitle. Good adds stand before and after them, so the
  // reply shows both that earlier work is kept and that later requests still run under Send's
  // continueOnError.
  const std::string reply =
      Send(CustomerAdd("Ada Brandt", "1") + "<VehicleAddRq requestID=\"2\"><VehicleAdd><Name>Van</Name></VehicleAdd></VehicleAddRq>" +
           CustomerAdd("Bo Titled", "3", "<JobTitle>Treasurer</JobTitle>") + CustomerAdd("Cy Dale", "4"));
  struct Answer {
    // This is the middle of an XPath. The loop puts the slashes before it and the status attribute
    // behind it, and the requestID picks out one of the three CustomerAddRs.
    const char* request;
    const char* status;
  } answers[] = {{"CustomerAddRs[@requestID='1']", "0"}, {"VehicleAddRs[@requestID='2']", "3250"},
                 {"CustomerAddRs[@requestID='3']", "3250"}, {"CustomerAddRs[@requestID='4']", "0"}};
  // At gives an empty string for a node that is absent, so a response left out altogether fails
  // here as well as one with the wrong status.
  for (const Answer& a : answers) EXPECT_EQ(At(reply, std::string("//") + a.request + "/@statusCode"), a.status) << a.request;
  EXPECT_EQ(At(reply, "//VehicleAddRs/@statusMessage"),
            "This feature is not enabled or not available in this version of QuickBooks.");

  // The first name of 26 letters is one more than the 25 the table shows as taken. Di Long is
  // valid and comes first, and Send uses continueOnError, so she would be kept if the refusal
  // concerned only the request that breaks the limit.
  EXPECT_EQ(ErrorOf([&] {
              Send(CustomerAdd("Di Long", "5") + CustomerAdd("Ed Long", "6", "<FirstName>" + std::string(26, 'e') + "</FirstName>"));
            }),
            std::uint32_t(qbxmlrp::kErrParse));
  // The query is sent after both messages, so one reply settles what each of them left behind.
  const std::string names = Send("<CustomerQueryRq/>");
  EXPECT_EQ(At(names, "count(//CustomerRet[Name='Ada Brandt' or Name='Cy Dale'])"), "2");
  // Bo Titled must be absent because a request with an element that cannot be acted on is refused
  // whole, not carried out without the title. Di Long and Ed Long must be absent because their
  // message was never run.
  EXPECT_EQ(At(names, "count(//CustomerRet[Name='Bo Titled' or Name='Di Long' or Name='Ed Long'])"), "0");
}

// The versions the published schemas are found for: each numbered file, 1.0's unnumbered one,
// none for the versions without a file or an edition's version, none from a missing folder.
TEST(ResponderPublishedSchemas, AVersionHasTheSchemaOfItsFile) {
  const std::filesystem::path folder = BENIVO_QBXML_SCHEMAS;
  // The file of 13.0 stands for the whole set: if it is there, the others the cases name are
  // expected too. A folder holding only part of them makes the cases fail, not skip.
  if (!std::filesystem::exists(folder / "qbxmlops130.xsd")) GTEST_SKIP() << "No schemas in " << folder << ".";
  // The second object is built on a folder that does not exist. Its constructor has to accept that
  // without throwing, since the lack of schemas is an ordinary state and is reported through Has.
  const qbxmlrp::PublishedSchemas schemas(folder.string()), none((folder / "missing").string());
  struct Case {
    const char* version;
    // This mark is for the real folder alone. The missing folder is expected to have nothing for
    // any of the versions, so it needs no column.
    bool has;
  } cases[] = {{"13.0", true}, {"2.1", true}, {"1.0", true}, {"6.0", true}, {"7.0", false}, {"CA3.0", false}, {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(schemas.Has(c.version), c.has) << c.version;
    // Asking for the same versions here shows that an answer of true comes from the files found in
    // the folder and not from a fixed list of known versions.
    EXPECT_FALSE(none.Has(c.version)) << c.version;
  }
  // The version in the message and the one given to Check are the same, as they are for each row
  // of the table.
  const std::string ok = Message("<HostQueryRq/>", "stopOnError", "2.1");
  // An empty string is the verdict that the message is taken; otherwise the text is the reason for
  // the refusal. Callers have to test it for emptiness and not read it as a success message.
  EXPECT_EQ(schemas.Check("2.1", ok), "");
  // Only one word of the reason is looked for, so the rest of the wording is free to differ. An
  // empty verdict fails as well, because the word is not found in it.
  EXPECT_NE(schemas.Check("2.1", Message("<HostQueryRq><Unknown/></HostQueryRq>", "stopOnError", "2.1")).find("content"),
            std::string::npos);
  // A text that cannot be parsed gets a fixed reason of its own, apart from those for a
  // well-formed message that breaks the schema. The element here is never closed, so there is no
  // document to validate.
  EXPECT_EQ(schemas.Check("2.1", "<QBXML>"), "the message is not well-formed");

  // A file that is no schema counts as none: the grammar then decides alone.
  const auto broken = std::filesystem::temp_directory_path() / ("qbxmlrp-broken-" + std::to_string(::getpid()));
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder, and create_directories does not mind a folder that is already there.
  std::filesystem::create_directories(broken);
  { std::ofstream(broken / "qbxmlops130.xsd") << "<xsd:schema"; }
  // The file has the right name for 13.0 but ends inside its first tag, so Has must depend on the
  // schema being readable and not just on the file being present. The stream that wrote it was a
  // temporary, destroyed at the end of its statement, so the text is on disk before it is read
  // here.
  EXPECT_FALSE(qbxmlrp::PublishedSchemas(broken.string()).Has("13.0"));
  // EXPECT_FALSE records a failure and goes on, so the folder is removed even when the check above
  // fails. An ASSERT in its place would return early and leave it behind.
  std::filesystem::remove_all(broken);
}

// No fixture is used, so no peer is started: this test checks the marks themselves, and the
// responder plays no part. Together with the test that sends the same rows, it tells a wrong mark
// from a wrong responder. If both fail on a row, the mark is the first thing to look at.
TEST(ResponderGrammarTable, EachMarkIsTheVerdictOfThePublishedSchema) {
  const std::filesystem::path folder = BENIVO_QBXML_SCHEMAS;
  if (!std::filesystem::exists(folder / "qbxmlops130.xsd"))
    GTEST_SKIP() << "The accounting package's schemas are not in " << folder
                 << " (BENIVO_QBXML_SCHEMAS): the table is not checked against them.";
  const qbxmlrp::PublishedSchemas schemas(folder.string());
  // The subscription rows are checked along with the others, since MessageOf gives each its own
  // envelope. No row uses 7.0, a version the test above shows to have no schema, and a new row
  // should keep to versions that have one.
  for (const Case& c : kCases) {
    const std::string why = schemas.Check(c.version, MessageOf(c));
    // The mark has to match whether the reason is empty. When a row marked valid is refused, the
    // reason is printed after the message. When a row marked invalid is taken there is no reason
    // to print, and only the version and the requests identify it.
    EXPECT_EQ(why.empty(), c.valid) << c.version << " " << c.requests << (why.empty() ? "" : " -> " + why);
  }
}

}  // namespace
}  // namespace qbxmlrp_test
