// The request grammar against the package's published schemas: a table of messages the
// schema of their version takes or refuses. The stand-in takes exactly the ones marked valid;
// where the schema folder is there, each mark is checked with libxml2's schema validator too.
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <map>
#include <memory>

#include "peer_fixture.h"
#include "qbxmlrp/errors.h"

namespace qbxmlrp_test {
namespace {

struct Case {
  const char* version;
  const char* requests;
  bool valid;
  bool subscription = false;  // sent in the subscription message set
};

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
    // What the schema refuses.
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
};

std::string MessageOf(const Case& c) {
  if (!c.subscription) return Message(c.requests, "continueOnError", c.version);
  return std::string("<?xml version=\"1.0\"?><?qbxml version=\"") + c.version +
         "\"?><QBXML><QBXMLSubscriptionMsgsRq>" + c.requests + "</QBXMLSubscriptionMsgsRq></QBXML>";
}

using ResponderGrammar = PeerTest;

TEST_F(ResponderGrammar, TakesExactlyTheMessagesTheSchemaOfTheirVersionTakes) {
  for (const Case& c : kCases) {
    const std::string text = MessageOf(c);
    const std::uint32_t error = ErrorOf([&] {
      if (c.subscription) rp->ProcessSubscription(text);
      else rp->ProcessRequest(ticket, text);
    });
    EXPECT_EQ(error, c.valid ? 0u : std::uint32_t(qbxmlrp::kErrParse)) << c.version << " " << c.requests;
  }
}

// A version's schema, parsed once; its root is qbxmlops<version>.xsd (1.0's has no number).
class Schemas {
 public:
  explicit Schemas(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~Schemas() {
    for (auto& [version, schema] : schemas_) xmlSchemaFree(schema);
  }
  // "" when `text` is valid, else the validator's first complaint.
  std::string Check(const std::string& version, const std::string& text) {
    xmlSchemaPtr& schema = schemas_[version];
    if (!schema) {
      std::string digits;
      for (char ch : version)
        if (ch != '.') digits += ch;
      const auto root = folder_ / ("qbxmlops" + (version == "1.0" ? std::string() : digits) + ".xsd");
      xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(root.c_str());
      schema = xmlSchemaParse(parser);
      xmlSchemaFreeParserCtxt(parser);
      if (!schema) return "the schema " + root.string() + " could not be read";
    }
    std::string complaint;
    xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "message.xml", nullptr, XML_PARSE_NONET);
    if (!doc) return "not well-formed";
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(
        valid,
        [](void* out, xmlError* e) {
          auto& s = *static_cast<std::string*>(out);
          if (s.empty() && e && e->message) s = e->message;
        },
        &complaint);
    const int result = xmlSchemaValidateDoc(valid, doc);
    xmlSchemaFreeValidCtxt(valid);
    xmlFreeDoc(doc);
    if (result != 0 && complaint.empty()) complaint = "invalid";
    return result == 0 ? std::string() : complaint;
  }

 private:
  std::filesystem::path folder_;
  std::map<std::string, xmlSchemaPtr> schemas_;
};

TEST(ResponderGrammarTable, EachMarkIsTheVerdictOfThePublishedSchema) {
  const std::filesystem::path folder = BENIVO_QBXML_SCHEMAS;
  if (!std::filesystem::exists(folder / "qbxmlops130.xsd"))
    GTEST_SKIP() << "The accounting package's schemas are not in " << folder
                 << " (BENIVO_QBXML_SCHEMAS): the table is not checked against them.";
  Schemas schemas(folder);
  for (const Case& c : kCases) {
    const std::string why = schemas.Check(c.version, MessageOf(c));
    EXPECT_EQ(why.empty(), c.valid) << c.version << " " << c.requests << (why.empty() ? "" : " -> " + why);
  }
}

}  // namespace
}  // namespace qbxmlrp_test
