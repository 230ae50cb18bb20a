// The export database's tables as one table of shapes. A shape is a list of tokens:
// `Name` (text of 255), `Name:tN` (text of N), `Name:m` (long text), `Name:d` (date),
// `Name:$` (money), `Name:q` (number), `Name:i` (whole number), `Name:b` (Boolean), and the
// groups `@ref:X` (X_ListID, X_FullName), `@addr:X` (X_Addr1 … X_Note), `@cf7` and `@cf10`
// (the custom-field columns), `@list` and `@txn` (the identity of a list element or a
// transaction). Every element the answers carry that has no column here is skipped by the
// export and logged.
#include "tandrel/export/ExportSchema.h"

#include <algorithm>
#include <sstream>

#include "ado/connection.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/variant.h"

namespace tandrel::exportdb {
namespace {

// Turns compact token strings into table descriptions, and those into the CREATE statements that
// set up an export database. Build expands one shape into columns and a list of indexed columns,
// and MakeTables does so for the whole shape table plus the line and group tables of the sales
// kinds. ExportTables keeps that result in one static list, which both the lookup by name and the
// statement writer read. The dialect supplies quoting and type names, so the shapes hold no SQL.
// CreateExportSchema finally runs the statements in list order over a connection that the caller
// provides.
struct Shape {
  // Written in lower case, because FindExportTable compares exactly. The name also steers the
  // indexing: Build treats a name that contains "detail" differently from the rest.
  const char* table;
  // Separated by white space and read from left to right; the order of the tokens becomes the
  // order of the columns in CREATE TABLE.
  const char* tokens;
};

// Four columns, put in where a shape says `%L`. These are pointers and not string literals, so
// they cannot simply be joined to the neighbouring literals in the table; Build splices them in at
// run time.
constexpr const char* kList = "ListID:t40 TimeCreated:d TimeModified:d EditSequence:t20 ";
// Seven columns, put in where a shape says `%T`. TxnNumber, TxnDate and RefNumber therefore must
// not be repeated in a shape that starts with this mark, or the table would get the same column
// twice.
constexpr const char* kTxn = "TxnID:t40 TimeCreated:d TimeModified:d EditSequence:t20 TxnNumber:i TxnDate:d RefNumber:t20 ";

// Shapes of the kinds; `%L` and `%T` stand for the list and transaction identity.
const Shape kShapes[] = {
    {"history", "TableName:t64 ModifiedDate:d QBWFile:t255"},
    {"items", "ListID:t40 FullName TableName:t64"},
    {"terms", "ListID:t40 FullName TableName:t64 Notes:m"},
    {"entity", "ListID:t40 FullName TableName:t64"},
    {"account", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i AccountType:t40 SpecialAccountType:t40 "
                "AccountNumber:t7 BankNumber:t25 Desc Balance:$ TotalBalance:$ CashFlowClassification:t40 "
                "@ref:TaxLineInfo TaxLineInfo TaxLineID:i @ref:CurrencyRef OpenBalance:$ OpenBalanceDate:d"},
    {"customer", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i CompanyName:t41 Salutation:t15 FirstName:t25 "
                 "MiddleName:t5 LastName:t25 Suffix:t10 JobTitle:t41 @addr:BillAddress @addr:ShipAddress Phone:t21 "
                 "AltPhone:t21 Fax:t21 Email:t1023 Cc:t1023 Contact:t41 AltContact:t41 @ref:CustomerTypeRef @ref:TermsRef "
                 "@ref:SalesRepRef Balance:$ TotalBalance:$ @ref:SalesTaxCodeRef @ref:ItemSalesTaxRef ResaleNumber:t15 "
                 "AccountNumber:t99 CreditLimit:$ @ref:PreferredPaymentMethodRef CreditCardNumber:t25 ExpirationMonth:i "
                 "ExpirationYear:i NameOnCard:t41 CreditCardAddress:t41 CreditCardPostalCode:t41 JobStatus:t20 "
                 "JobStartDate:d JobProjectedEndDate:d JobEndDate:d JobDesc:t99 @ref:JobTypeRef Notes:m IsStatementWithParent:b "
                 "DeliveryMethod:t20 @ref:PriceLevelRef @ref:CurrencyRef @cf7"},
    {"vendor", "%L Name IsActive:b CompanyName:t41 Salutation:t15 FirstName:t25 MiddleName:t5 LastName:t25 Suffix:t10 "
               "JobTitle:t41 @addr:VendorAddress @addr:ShipAddress Phone:t21 AltPhone:t21 Fax:t21 Email:t1023 Cc:t1023 "
               "Contact:t41 AltContact:t41 NameOnCheck:t41 AccountNumber:t99 Notes:m @ref:VendorTypeRef @ref:TermsRef "
               "CreditLimit:$ VendorTaxIdent:t15 IsVendorEligibleFor1099:b Balance:$ @ref:BillingRateRef "
               "@ref:SalesTaxCodeRef @ref:CurrencyRef @cf7"},
    {"employee", "%L Name IsActive:b Salutation:t15 FirstName:t25 MiddleName:t5 LastName:t25 Suffix:t10 JobTitle:t41 "
                 "@addr:EmployeeAddress PrintAs:t41 Phone:t21 Mobile:t21 Pager:t21 PagerPIN:t10 AltPhone:t21 Fax:t21 "
                 "SSN:t11 Email:t1023 EmployeeType:t20 Gender:t10 HiredDate:d ReleasedDate:d BirthDate:d AccountNumber:t99 "
                 "Notes:m @ref:BillingRateRef @cf7"},
    {"othername", "%L Name IsActive:b CompanyName:t41 Salutation:t15 FirstName:t25 MiddleName:t5 LastName:t25 "
                  "Suffix:t10 @addr:OtherNameAddress Phone:t21 AltPhone:t21 Fax:t21 Email:t1023 Contact:t41 "
                  "AltContact:t41 AccountNumber:t99 Notes:m @cf7"},
    {"class", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i"},
    {"customertype", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i"},
    {"vendortype", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i"},
    {"jobtype", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i"},
    {"shipmethod", "%L Name IsActive:b"},
    {"paymentmethod", "%L Name IsActive:b PaymentMethodType:t40"},
    {"customermessage", "%L Name IsActive:b"},
    {"salesrep", "%L Initial:t5 IsActive:b @ref:SalesRepEntityRef"},
    {"todo", "%L Notes:m IsActive:b ReminderDate:d IsDone:b"},
    {"template", "%L Name IsActive:b TemplateType:t40"},
    {"salestaxcode", "%L Name:t3 IsActive:b IsTaxable:b Desc:t31 @ref:ItemPurchaseTaxRef @ref:ItemSalesTaxRef"},
    {"taxcode", "%L Name IsActive:b Desc TaxRate:q"},
    {"payrollitemwage", "%L Name IsActive:b WageType:t40 @ref:ExpenseAccountRef"},
    {"payrollitemnonwage", "%L Name IsActive:b NonWageType:t40 @ref:ExpenseAccountRef @ref:LiabilityAccountRef"},
    {"pricelevel", "%L Name IsActive:b PriceLevelType:t40 PriceLevelFixedPercentage:q @ref:CurrencyRef"},
    {"currency", "%L Name IsActive:b CurrencyCode:t3 ExchangeRate:q AsOfDate:d"},
    {"standardterms", "%L Name IsActive:b StdDueDays:i StdDiscountDays:i DiscountPct:q"},
    {"datedriventerms", "%L Name IsActive:b DayOfMonthDue:i DueNextMonthDays:i DiscountDayOfMonth:i DiscountPct:q"},
    {"dataextdef", "OwnerID:t40 DataExtID:i DataExtName:t31 DataExtType:t20 AssignToObject:t40 DataExtListRequire:b "
                   "DataExtTxnRequire:b DataExtFormatString:t255"},
    // Items: the kinds of the mixed answer, each with its own table.
    {"itemservice", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i @ref:UnitOfMeasureSetRef @ref:SalesTaxCodeRef "
                    "@ref:TaxCodeForSaleRef @ref:TaxCodeForPurchaseRef Notes:m @cf10"},
    {"itemnoninventory", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i ManufacturerPartNumber:t31 "
                         "@ref:SalesTaxCodeRef @ref:TaxCodeForSaleRef @ref:TaxCodeForPurchaseRef Notes:m @cf10"},
    {"itemothercharge", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i @ref:SalesTaxCodeRef "
                        "@ref:TaxCodeForSaleRef @ref:TaxCodeForPurchaseRef Notes:m @cf10"},
    {"itemsubtotal", "%L Name IsActive:b ItemDesc:m SpecialItemType:t40 Notes:m @cf10"},
    {"itemdiscount", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i ItemDesc:m @ref:SalesTaxCodeRef "
                     "DiscountRate:$ DiscountRatePercent:q @ref:AccountRef Notes:m @cf10"},
    {"itempayment", "%L Name IsActive:b ItemDesc:m @ref:DepositToAccountRef @ref:PaymentMethodRef Notes:m @cf10"},
    {"itemsalestax", "%L Name IsActive:b ItemDesc:m TaxRate:q @ref:TaxVendorRef @ref:SalesTaxReturnLineRef Notes:m @cf10"},
    {"itemsalestaxgroup", "%L Name IsActive:b ItemDesc:m Notes:m @cf10"},
    {"itemgroup", "%L Name IsActive:b ItemDesc:m @ref:UnitOfMeasureSetRef IsPrintItemsInGroup:b SpecialItemType:t40 "
                  "Notes:m @cf10"},
    {"iteminventory", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i ManufacturerPartNumber:t31 "
                      "@ref:SalesTaxCodeRef @ref:TaxCodeForSaleRef @ref:TaxCodeForPurchaseRef SalesDesc:m SalesPrice:$ "
                      "@ref:IncomeAccountRef PurchaseDesc:m PurchaseCost:$ @ref:COGSAccountRef @ref:PrefVendorRef "
                      "@ref:AssetAccountRef ReorderPoint:q QuantityOnHand:q AverageCost:$ QuantityOnOrder:q "
                      "QuantityOnSalesOrder:q Notes:m @cf10"},
    {"iteminventoryassembly", "%L Name FullName IsActive:b @ref:ParentRef Sublevel:i ManufacturerPartNumber:t31 "
                              "@ref:SalesTaxCodeRef @ref:TaxCodeForSaleRef @ref:TaxCodeForPurchaseRef SalesDesc:m "
                              "SalesPrice:$ @ref:IncomeAccountRef PurchaseDesc:m PurchaseCost:$ @ref:COGSAccountRef "
                              "@ref:PrefVendorRef @ref:AssetAccountRef BuildPoint:q QuantityOnHand:q AverageCost:$ "
                              "QuantityOnOrder:q QuantityOnSalesOrder:q Notes:m @cf10"},
    {"itemfixedasset", "%L Name IsActive:b AcquiredAs:t10 PurchaseDesc:m PurchaseDate:d PurchaseCost:$ VendorOrPayeeName:t50 "
                       "@ref:AssetAccountRef AssetDesc:t50 Location:t50 PONumber:t30 SerialNumber:t30 WarrantyExpDate:d "
                       "Notes:m AssetNumber:t10 CostBasis:$ YearEndAccumulatedDepreciation:$ YearEndBookValue:$ @cf10"},
    // Transactions.
    {"journalentry", "%T IsAdjustment:b Memo:m IsHomeCurrencyAdjustment:b IsAmountsEnteredInHomeCurrency:b "
                     "@ref:CurrencyRef ExchangeRate:q @cf7"},
    {"timetracking", "%T @ref:EntityRef @ref:CustomerRef @ref:ItemServiceRef Duration:t20 @ref:ClassRef "
                     "@ref:PayrollItemWageRef Notes:m BillableStatus:t20 IsBillable:b IsBilled:b"},
    {"check", "%T @ref:AccountRef @ref:PayeeEntityRef Amount:$ Memo:m @addr:Address IsToBePrinted:b "
              "IsTaxIncluded:b @ref:SalesTaxCodeRef @ref:CurrencyRef ExchangeRate:q @cf7"},
    {"creditcardcharge", "%T @ref:AccountRef @ref:PayeeEntityRef Amount:$ Memo:m IsTaxIncluded:b @ref:SalesTaxCodeRef "
                         "@ref:CurrencyRef @cf7"},
    {"creditcardcredit", "%T @ref:AccountRef @ref:PayeeEntityRef Amount:$ Memo:m IsTaxIncluded:b @ref:SalesTaxCodeRef "
                         "@ref:CurrencyRef @cf7"},
    {"invoice", "%T @ref:CustomerRef @ref:ClassRef @ref:ARAccountRef @ref:TemplateRef @addr:BillAddress "
                "@addr:ShipAddress IsPending:b IsFinanceCharge:b PONumber:t25 @ref:TermsRef DueDate:d @ref:SalesRepRef "
                "FOB:t13 ShipDate:d @ref:ShipMethodRef Subtotal:$ @ref:ItemSalesTaxRef SalesTaxPercentage:q "
                "SalesTaxTotal:$ AppliedAmount:$ BalanceRemaining:$ Memo:m IsPaid:b @ref:CustomerMsgRef "
                "@ref:CustomerMessageRef IsToBePrinted:b IsToBeEmailed:b IsTaxIncluded:b "
                "@ref:CustomerSalesTaxCodeRef SuggestedDiscountAmount:$ SuggestedDiscountDate:d Other:t29 @cf7"},
    {"salesreceipt", "%T @ref:CustomerRef @ref:ClassRef @ref:TemplateRef @addr:BillAddress @addr:ShipAddress "
                     "IsPending:b CheckNumber:t25 @ref:PaymentMethodRef DueDate:d @ref:SalesRepRef ShipDate:d "
                     "@ref:ShipMethodRef FOB:t13 Subtotal:$ @ref:ItemSalesTaxRef SalesTaxPercentage:q SalesTaxTotal:$ "
                     "TotalAmount:$ Memo:m @ref:CustomerMessageRef IsToBePrinted:b IsToBeEmailed:b IsTaxIncluded:b "
                     "@ref:CustomerSalesTaxCodeRef @ref:DepositToAccountRef Other:t29 @cf7"},
    {"creditmemo", "%T @ref:CustomerRef @ref:ClassRef @ref:ARAccountRef @ref:TemplateRef @addr:BillAddress "
                   "@addr:ShipAddress IsPending:b PONumber:t25 @ref:TermsRef DueDate:d @ref:SalesRepRef ShipDate:d "
                   "@ref:ShipMethodRef FOB:t13 Subtotal:$ @ref:ItemSalesTaxRef SalesTaxPercentage:q SalesTaxTotal:$ "
                   "TotalAmount:$ CreditRemaining:$ Memo:m @ref:CustomerMessageRef IsToBePrinted:b IsToBeEmailed:b "
                   "IsTaxIncluded:b @ref:CustomerSalesTaxCodeRef Other:t29 @cf7"},
    {"estimate", "%T @ref:CustomerRef @ref:ClassRef @ref:TemplateRef @addr:BillAddress @addr:ShipAddress IsActive:b "
                 "PONumber:t25 @ref:TermsRef DueDate:d @ref:SalesRepRef FOB:t13 Subtotal:$ @ref:ItemSalesTaxRef "
                 "SalesTaxPercentage:q SalesTaxTotal:$ TotalAmount:$ Memo:m @ref:CustomerMessageRef IsToBeEmailed:b "
                 "IsTaxIncluded:b @ref:CustomerSalesTaxCodeRef Other:t29 @cf7"},
    {"salesorder", "%T @ref:CustomerRef @ref:ClassRef @ref:TemplateRef @addr:BillAddress @addr:ShipAddress "
                   "PONumber:t25 @ref:TermsRef DueDate:d @ref:SalesRepRef FOB:t13 ShipDate:d @ref:ShipMethodRef "
                   "Subtotal:$ @ref:ItemSalesTaxRef SalesTaxPercentage:q SalesTaxTotal:$ TotalAmount:$ IsManuallyClosed:b "
                   "IsFullyInvoiced:b Memo:m @ref:CustomerMessageRef IsToBePrinted:b IsToBeEmailed:b IsTaxIncluded:b "
                   "@ref:CustomerSalesTaxCodeRef Other:t29 @cf7"},
    {"purchaseorder", "%T @ref:VendorRef @ref:ClassRef @ref:ShipToEntityRef @ref:TemplateRef @addr:VendorAddress "
                      "@addr:ShipAddress @ref:TermsRef DueDate:d ExpectedDate:d @ref:ShipMethodRef FOB:t13 TotalAmount:$ "
                      "IsManuallyClosed:b IsFullyReceived:b Memo:m VendorMsg:t99 IsToBePrinted:b IsToBeEmailed:b "
                      "IsTaxIncluded:b @ref:SalesTaxCodeRef Other1:t25 Other2:t29 @cf7"},
    {"bill", "%T @ref:VendorRef @ref:APAccountRef DueDate:d AmountDue:$ Memo:m IsTaxIncluded:b @ref:SalesTaxCodeRef "
             "IsPaid:b @ref:TermsRef OpenAmount:$ @cf7"},
    {"vendorcredit", "%T @ref:VendorRef @ref:APAccountRef CreditAmount:$ Memo:m IsTaxIncluded:b @ref:SalesTaxCodeRef @cf7"},
    {"itemreceipt", "%T @ref:VendorRef @ref:APAccountRef TotalAmount:$ Memo:m IsTaxIncluded:b @ref:SalesTaxCodeRef @cf7"},
    {"receivepayment", "%T @ref:CustomerRef @ref:ARAccountRef TotalAmount:$ @ref:PaymentMethodRef Memo:m "
                       "@ref:DepositToAccountRef UnusedPayment:$ UnusedCredits:$ @cf7"},
    {"billpaymentcheck", "%T @ref:PayeeEntityRef @ref:APAccountRef @ref:BankAccountRef Amount:$ IsToBePrinted:b Memo:m "
                         "@addr:Address @cf7"},
    {"billpaymentcreditcard", "%T @ref:PayeeEntityRef @ref:APAccountRef @ref:CreditCardAccountRef Amount:$ Memo:m @cf7"},
    {"deposit", "%T @ref:DepositToAccountRef Memo:m DepositTotal:$ @cf7"},
    {"charge", "%T @ref:CustomerRef @ref:ItemRef Quantity:q Rate:$ Amount:$ BalanceRemaining:$ Desc:m @ref:ARAccountRef "
               "@ref:ClassRef BilledDate:d DueDate:d IsPaid:b"},
    {"salestaxpaymentcheck", "%T @ref:PayeeEntityRef @ref:BankAccountRef Amount:$ Memo:m IsToBePrinted:b @addr:Address"},
    {"inventoryadjustment", "%T @ref:AccountRef @ref:CustomerRef @ref:ClassRef Memo:m"},
    {"buildassembly", "%T @ref:ItemInventoryAssemblyRef @ref:InventorySiteRef IsPending:b QuantityToBuild:q "
                      "QuantityCanBuild:q QuantityOnHand:q QuantityOnSalesOrder:q Memo:m"},
    {"receivepaymenttodeposit", "TxnID:t40 TxnLineID:t40 TxnType:t40 @ref:CustomerRef TxnDate:d RefNumber:t20 Amount:$"},
    // Detail tables: the lines and other repeating parts, keyed by their owner's IDKey.
    {"journaldebitlinedetail", "IDKey:t40 TxnLineID:t40 @ref:AccountRef Amount:$ Memo:m @ref:EntityRef @ref:ClassRef "
                               "BillableStatus:t20"},
    {"journalcreditlinedetail", "IDKey:t40 TxnLineID:t40 @ref:AccountRef Amount:$ Memo:m @ref:EntityRef @ref:ClassRef "
                                "BillableStatus:t20"},
    {"txnexpenselinedetail", "IDKey:t40 TxnLineID:t40 @ref:AccountRef Amount:$ Memo:m @ref:CustomerRef @ref:ClassRef "
                             "@ref:SalesTaxCodeRef BillableStatus:t20 @cf10"},
    {"txnitemlinedetail", "IDKey:t40 GroupIDKey:t40 TxnLineID:t40 @ref:ItemRef Desc:m Quantity:q UnitOfMeasure:t31 "
                          "Cost:$ Amount:$ @ref:CustomerRef @ref:ClassRef @ref:SalesTaxCodeRef BillableStatus:t20 @cf10"},
    {"txnitemgrouplinedetail", "IDKey:t40 TxnLineID:t40 @ref:ItemGroupRef Desc:m Quantity:q UnitOfMeasure:t31 TotalAmount:$"},
    {"linkedtxndetail", "IDKey:t40 TxnID:t40 TxnType:t40 TxnDate:d RefNumber:t20 LinkType:t20 Amount:$"},
    {"appliedtotxndetail", "IDKey:t40 TxnID:t40 TxnType:t40 TxnDate:d RefNumber:t20 BalanceRemaining:$ Amount:$ "
                           "DiscountAmount:$ @ref:DiscountAccountRef"},
    {"dataextdetail", "IDKey:t40 OwnerType:t64 OwnerID:t40 DataExtName:t31 DataExtType:t20 DataExtValue:m"},
    {"salesorpurchasedetail", "IDKey:t40 Desc:m Price:$ PricePercent:q @ref:AccountRef"},
    {"salesandpurchasedetail", "IDKey:t40 SalesDesc:m SalesPrice:$ @ref:IncomeAccountRef PurchaseDesc:m PurchaseCost:$ "
                               "@ref:ExpenseAccountRef @ref:PrefVendorRef"},
    {"itemgrouplinedetail", "IDKey:t40 @ref:ItemRef Quantity:q UnitOfMeasure:t31"},
    {"iteminventoryassemblylinedetail", "IDKey:t40 @ref:ItemInventoryRef Quantity:q"},
    {"itemsalestaxgrouplinedetail", "IDKey:t40 @ref:ItemSalesTaxRef"},
    {"fixedassetsalesinfodetail", "IDKey:t40 SalesDesc:m SalesDate:d SalesPrice:$ SalesExpense:$"},
    {"employeepayrollinfodetail", "IDKey:t40 PayPeriod:t20 @ref:ClassRef ClearEarnings:b IsUsingTimeDataToCreatePaychecks:b "
                                  "UseTimeDataToCreatePaychecks:t20"},
    {"earningsdetail", "IDKey:t40 @ref:PayrollItemWageRef Rate:$ RatePercent:q"},
    {"sickhoursdetail", "IDKey:t40 HoursAvailable:t20 AccrualPeriod:t20 HoursAccrued:t20 MaximumHours:t20 "
                        "IsResettingHoursEachNewYear:b HoursUsed:t20 AccrualStartDate:d"},
    {"vacationhoursdetail", "IDKey:t40 HoursAvailable:t20 AccrualPeriod:t20 HoursAccrued:t20 MaximumHours:t20 "
                            "IsResettingHoursEachNewYear:b HoursUsed:t20 AccrualStartDate:d"},
    {"pricelevelperitemdetail", "IDKey:t40 @ref:ItemRef CustomPrice:$ CustomPricePercent:q"},
    {"depositlinedetail", "IDKey:t40 TxnType:t40 TxnID:t40 TxnLineID:t40 PaymentTxnLineID:t40 @ref:EntityRef "
                          "@ref:AccountRef Memo:m CheckNumber:t25 @ref:PaymentMethodRef @ref:ClassRef Amount:$"},
    {"cashbackinfodetail", "IDKey:t40 TxnLineID:t40 @ref:AccountRef Memo:m Amount:$"},
    {"salestaxpaymentchecklinedetail", "IDKey:t40 TxnLineID:t40 @ref:ItemSalesTaxRef Amount:$"},
    {"inventoryadjustmentlinedetail", "IDKey:t40 TxnLineID:t40 @ref:ItemRef QuantityDifference:q ValueDifference:$"},
    {"componentitemlinedetail", "IDKey:t40 TxnLineID:t40 @ref:ItemRef Desc:m QuantityOnHand:q QuantityNeeded:q"},
};

// The sales kinds' line and group tables share one shape each.
const char* const kSalesLineKinds[] = {"invoice", "salesreceipt", "creditmemo", "estimate", "salesorder", "purchaseorder"};
// Gives 31 columns once expanded: 21 from the named fields and the three references, and ten
// custom fields. A change here reaches the line table of every kind in kSalesLineKinds, so a field
// that only one kind carries still becomes a column in all of them.
constexpr const char* kLineShape = "IDKey:t40 GroupIDKey:t40 TxnLineID:t40 @ref:ItemRef Desc:m Quantity:q UnitOfMeasure:t31 "
                                   "Rate:$ RatePercent:q @ref:ClassRef Amount:$ ServiceDate:d @ref:SalesTaxCodeRef "
                                   "IsManuallyClosed:b ReceivedQuantity:q Invoiced:q Other1:t29 Other2:t29 @cf10";
// Has no GroupIDKey and no custom fields, unlike the line shape, and comes to nine columns. IDKey
// gets an index here as it does in the line tables.
constexpr const char* kGroupShape = "IDKey:t40 TxnLineID:t40 @ref:ItemGroupRef Desc:m Quantity:q UnitOfMeasure:t31 "
                                    "IsPrintItemsInGroup:b TotalAmount:$";

// Appends without looking for an existing column of that name, so a shape that yields one name
// twice would produce a CREATE TABLE with a duplicate column, which databases refuse. The size
// matters for text alone; for the other kinds it stays at 255 and ColumnType ignores it.
void AddColumn(SchemaTable& t, const std::string& name, char kind, int size = 255) {
  t.columns.push_back({name, kind, size});
}

// Expands the identity marks first, then reads the text token by token. The three group forms are
// tested before the plain `Name:kind` form, since a group token also holds a colon or an at sign
// and would otherwise pass as an ordinary column. For example "%L Name IsActive:b" gives six
// columns, ListID to IsActive, with ListID indexed.
SchemaTable Build(const std::string& name, const std::string& shape) {
  SchemaTable t{name, {}, {}};
  std::string text = shape;
  // Replaces just the first occurrence of each mark, so a shape may hold a mark once. The 2 is the
  // length of the mark. This has to happen before the text is split, because the replacement is
  // itself a run of several tokens that the loop below must see one by one.
  for (auto [mark, with] : {std::pair<const char*, const char*>{"%L", kList}, {"%T", kTxn}})
    if (auto at = text.find(mark); at != std::string::npos) text.replace(at, 2, with);
  // Reading with >> skips runs of blanks, so the double space left where an identity text ends in
  // a blank and the shape goes on with another does no harm, and an empty token cannot occur.
  std::istringstream in(text);
  for (std::string token; in >> token;) {
    // rfind with position 0 is a test for a prefix: it looks at the start of the token only.
    if (token.rfind("@ref:", 0) == 0) {
      // `@ref:ParentRef` becomes ParentRef_ListID and ParentRef_FullName. The first has the same
      // width as ListID itself, 40, so that it can hold the identity of the element referred to.
      // Neither is indexed, as this branch never reaches the indexing test.
      AddColumn(t, token.substr(5) + "_ListID", 't', 40);
      AddColumn(t, token.substr(5) + "_FullName", 't', 255);
    } else if (token.rfind("@addr:", 0) == 0) {
      // The prefix keeps several addresses in one table apart: a customer has BillAddress_City and
      // ShipAddress_City, 22 address columns in all.
      const std::string a = token.substr(6);
      for (const char* part : {"Addr1", "Addr2", "Addr3", "Addr4", "Addr5", "City", "State", "PostalCode", "Country",
                               "Province", "Note"})
        AddColumn(t, a + "_" + part, 't', 41);
    } else if (token == "@cf7" || token == "@cf10") {
      // Both tokens give the same ten columns, CustomField1 to CustomField10. The count starts at
      // 1 because the number is part of the column name.
      for (int i = 1; i <= 10; ++i) AddColumn(t, "CustomField" + std::to_string(i), 't', 255);
    } else {
      // A token without a colon leaves this at npos, and substr(0, npos) then takes the whole
      // token as the name. Such a column keeps the defaults below, text of 255, as FullName does.
      const auto colon = token.find(':');
      const std::string col = token.substr(0, colon);
      char kind = 't';
      int size = 255;
      if (colon != std::string::npos) {
        // The kind is the single character after the colon. In "AccountNumber:t7" the colon is at
        // 13, the kind 't' at 14, and the width is read from 15 on, giving 7.
        kind = token[colon + 1];
        // The length test lets a bare `:t` keep 255, where stoi on an empty string would throw. A
        // width that does not start with a number throws too, and that exception leaves through
        // the first call of ExportTables.
        if (kind == 't' && token.size() > colon + 2) size = std::stoi(token.substr(colon + 2));
      }
      AddColumn(t, col, kind, size);
      // IDKey is indexed wherever it appears. ListID and TxnID are indexed only outside the detail
      // tables: in "invoice" TxnID is the record's own identity, while in "linkedtxndetail" it
      // names another transaction and the rows are found by IDKey. A table with none of the three,
      // such as "history", gets no index.
      if (col == "IDKey" || ((col == "ListID" || col == "TxnID") && name.find("detail") == std::string::npos))
        t.indexed.push_back(col);
    }
  }
  return t;
}

// The shapes come first, in the order written, followed by two tables for each sales kind. Nothing
// checks for a name that occurs twice; FindExportTable would return the first, and the second
// CREATE TABLE would fail.
std::vector<SchemaTable> MakeTables() {
  std::vector<SchemaTable> tables;
  for (const auto& s : kShapes) tables.push_back(Build(s.table, s.tokens));
  for (const char* kind : kSalesLineKinds) {
    // "invoice" gives "invoicelinedetail" and "invoicelinegroupdetail". Both names contain
    // "detail", so the rule for detail tables in Build applies to them.
    tables.push_back(Build(std::string(kind) + "linedetail", kLineShape));
    tables.push_back(Build(std::string(kind) + "linegroupdetail", kGroupShape));
  }
  return tables;
}

// Maps a kind letter to the type name of the target database. The keyed flag tells the dialect
// that an index will cover the column, and it is passed on for text only.
std::string ColumnType(const ExportDialect& d, const SchemaColumn& c, bool keyed) {
  switch (c.kind) {
    case 'm': return d.MemoType();
    case 'd': return d.DateType();
    case '$': return d.MoneyType();
    case 'q': return d.NumberType();
    case 'i': return d.IntegerType();
    case 'b': return d.BooleanType();
    // Takes 't' and also any letter not listed above, so a mistyped kind in a shape raises no
    // error but turns into a text column.
    default: return d.TextType(c.size, keyed);
  }
}

}  // namespace

// Built on the first call and kept until the program ends, so references and pointers into the
// list stay valid. The language guarantees that threads calling at the same time build it once. If
// building throws, nothing is kept and the next call tries again.
const std::vector<SchemaTable>& ExportTables() {
  static const std::vector<SchemaTable> tables = MakeTables();
  return tables;
}

// The caller must pass the name in lower case: "invoice" is found, "Invoice" is not. An unknown
// name gives a null pointer, which the caller has to test for. The caller does not own the result.
const SchemaTable* FindExportTable(const std::string& lowerName) {
  // The loop variable must stay a reference, since its address is returned; with a copy the
  // pointer would dangle.
  for (const auto& t : ExportTables())
    if (t.name == lowerName) return &t;
  return nullptr;
}

// Only builds text and touches no database. Each table's CREATE TABLE is followed directly by its
// CREATE INDEX statements, an order that must hold because an index needs its table.
std::vector<std::string> ExportSchemaStatements(const ExportDialect& d) {
  std::vector<std::string> out;
  for (const auto& t : ExportTables()) {
    std::string create = "CREATE TABLE " + d.Quote(t.name) + " (";
    // The separator is left out for the first column only. On MySQL a column named Desc is created
    // as Description, but the shared table description keeps the name Desc, so code that writes
    // rows there has to make the same change. The index statements need no such step, as Desc is
    // never an indexed column.
    for (std::size_t i = 0; i < t.columns.size(); ++i)
      create += (i ? ", " : "") + d.Quote(d.IsMySql() && t.columns[i].name == "Desc" ? "Description" : t.columns[i].name) +
                " " + ColumnType(d, t.columns[i], std::find(t.indexed.begin(), t.indexed.end(), t.columns[i].name) != t.indexed.end());
    out.push_back(create + ")");
    // The index name joins table and column, as in ix_invoice_TxnID, which keeps it distinct even
    // where a database wants index names unique across all tables.
    for (const auto& col : t.indexed)
      out.push_back("CREATE INDEX " + d.Quote("ix_" + t.name + "_" + col) + " ON " + d.Quote(t.name) + " (" +
                    d.Quote(col) + ")");
  }
  return out;
}

// Expects a database without these tables: the statements have no IF NOT EXISTS, so an existing
// table of the same name makes its statement fail. No transaction is opened here. An exception
// from Execute ends the loop and reaches the caller, and this function does not undo the
// statements already run.
void CreateExportSchema(ado::Connection& connection, const ExportDialect& dialect) {
  com::Variant affected;
  // adExecuteNoRecords tells ADO not to build a recordset, as these statements return no rows. The
  // count of affected rows is a required output of the call and is not read.
  for (const auto& statement : ExportSchemaStatements(dialect))
    connection.Execute(statement, affected, com::Variant(std::int32_t{ado::adExecuteNoRecords}));
}

}  // namespace tandrel::exportdb
