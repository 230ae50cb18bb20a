/*
 * Describes the company's collections as one constant table: each row gives a property name, the
 * traits of the records, the place in `Lists` if it has one, flags for how the collection is set
 * up, and a factory that makes it. `Company` walks the rows in its constructor to build most
 * collections, and again when a property is read, to make those left for later. A row's index is
 * its identity: `Company` keeps the made object under the same index, and its dispatch entries and
 * row constants are written as plain numbers. The table holds no state of its own; the objects
 * belong to whoever calls the factories.
 */
#include "tandrel/CollectionStubs.h"

#include "com/dispatch.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/banking/BankingTxns.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/banking/TimeTrackings.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/payroll/PayrollItemNonWages.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/pricing/PriceLevels.h"
#include "tandrel/payments/Deposits.h"
#include "tandrel/payments/ReceivePayments.h"
#include "tandrel/payments/SalesTaxPaymentChecks.h"
#include "tandrel/payments/StatementCharges.h"
#include "tandrel/payments/UndepositedFunds.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/names/Employees.h"
#include "tandrel/names/Entities.h"
#include "tandrel/names/OtherNames.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/simplelists/Classes.h"
#include "tandrel/simplelists/CustomerMessages.h"
#include "tandrel/simplelists/CustomerTypes.h"
#include "tandrel/simplelists/SalesReps.h"
#include "tandrel/simplelists/ShipMethods.h"
#include "tandrel/simplelists/Templates.h"
#include "tandrel/simplelists/ToDoList.h"
#include "tandrel/payments/BillPayments.h"
#include "tandrel/purchasing/AssemblyBuilds.h"
#include "tandrel/purchasing/InventoryAdjustments.h"
#include "tandrel/purchasing/PurchaseKinds.h"
#include "tandrel/simplelists/VendorTypes.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/taxes/TaxCodes.h"

namespace tandrel {

namespace {

// {property, {kind, list type, object type, hierarchical, modifiable}, key in Lists, place,
//  list, master, on first read, factory}
constexpr CollectionFactory D = [](const CollectionRow&) -> com::ComPtr<com::Object> {
  // Makes the collection for both the CustomFields and the ApplicationFields row. Each call gives
  // a new object, so the two rows never share one and each can carry its own owner id, although
  // their traits are identical. The row passed in is ignored, as in the template below: the class
  // made depends on the factory chosen, not on the traits beside it.
  return com::MakeObject<DataExtensionDefinitions>();
};
// A row whose collection has its own class.
template <class C>
constexpr CollectionFactory Made = [](const CollectionRow&) -> com::ComPtr<com::Object> { return com::MakeObject<C>(); };
// Append new rows at the end. Inserting one before CustomFields would shift indexes 36 and 37, and
// any insertion shifts the `CollectionAt<N>` entries after it. Places in `Lists` run from 1 to 22
// without gaps or repeats, independent of row order: Customers is row 1 but place 2, Accounts row
// 2 but place 1. Place 0 with a null key keeps a collection out of `Lists`, as for
// PayrollItemNonWages, which is a list all the same. A row made on first read must not be marked
// master, because the constructor marks masters when that object does not exist yet.
constexpr std::array<CollectionRow, kCompanyCollectionCount> kRows{{
    {"SalesOrders", {"SalesOrder", 0, 52, false, true}, nullptr, 0, false, true, false, Made<SalesOrders>},
    {"Customers", kCustomerTraits, "Customer", 2, true, true, false, Made<Customers>},
    {"Accounts", kAccountTraits, "Account", 1, true, true, false, Made<Accounts>},
    {"Classes", kClassTraits, "Class", 12, true, true, false, Made<Classes>},
    {"SalesTaxCodes", kSalesTaxCodeTraits, "SalesTaxCode", 3, true, true, false, Made<SalesTaxCodes>},
    {"Items", kItemTraits, "Item", 4, true, true, false, Made<Items>},
    {"PaymentMethods", kPaymentMethodTraits, "PaymentMethod", 13, true, true, false, Made<PaymentMethods>},
    {"CustomerTypes", kCustomerTypeTraits, "CustomerType", 14, true, true, false, Made<CustomerTypes>},
    {"JournalEntries", {"JournalEntry", 0, 22, false, false}, nullptr, 0, false, true, false, Made<JournalEntries>},
    {"Vendors", kVendorTraits, "Vendor", 5, true, true, false, Made<Vendors>},
    {"OtherNames", kOtherNameTraits, "OtherName", 6, true, true, false, Made<OtherNames>},
    {"Bills", {"Bill", 0, 23, false, true}, nullptr, 0, false, true, false, Made<Bills>},
    {"Terms", kTermsTraits, "Terms", 7, true, true, false, Made<Terms>},
    {"Employees", kEmployeeTraits, "Employee", 8, true, true, false, Made<Employees>},
    {"Checks", {"Check", 0, 27, false, true}, nullptr, 0, false, true, false, Made<Checks>},
    {"SalesReps", kSalesRepTraits, "SalesRep", 9, true, true, false, Made<SalesReps>},
    {"PurchaseOrders", {"PurchaseOrder", 0, 29, false, true}, nullptr, 0, false, true, false, Made<PurchaseOrders>},
    {"CustomerMessages", kCustomerMessageTraits, "CustomerMessage", 10, true, true, false, Made<CustomerMessages>},
    {"ToDoList", kToDoTraits, "ToDo", 11, true, true, false, Made<ToDoList>},
    {"VendorCredits", {"VendorCredit", 0, 32, false, true}, nullptr, 0, false, true, false, Made<VendorCredits>},
    {"CreditCardCharges", {"CreditCardCharge", 0, 33, false, false}, nullptr, 0, false, true, false,
     Made<CreditCardCharges>},
    {"CreditCardCredits", {"CreditCardCredit", 0, 34, false, false}, nullptr, 0, false, true, false,
     Made<CreditCardCredits>},
    {"Invoices", {"Invoice", 0, 36, false, true}, nullptr, 0, false, true, false, Made<Invoices>},
    {"TimeTrackings", {"TimeTracking", 0, 35, false, true}, nullptr, 0, false, true, false, Made<TimeTrackings>},
    {"ShipMethods", kShipMethodTraits, "ShipMethod", 17, true, true, false, Made<ShipMethods>},
    {"JobTypes", kJobTypeTraits, "JobType", 15, true, true, false, Made<JobTypes>},
    {"VendorTypes", kVendorTypeTraits, "VendorType", 16, true, true, false, Made<VendorTypes>},
    {"SalesReceipts", {"SalesReceipt", 0, 38, false, true}, nullptr, 0, false, true, false, Made<SalesReceipts>},
    {"CreditMemos", {"CreditMemo", 0, 39, false, true}, nullptr, 0, false, true, false, Made<CreditMemos>},
    {"Estimates", {"Estimate", 0, 40, false, true}, nullptr, 0, false, true, false, Made<Estimates>},
    {"Entities", kEntityTraits, "Entity", 19, true, true, false, Made<Entities>},
    {"PayrollItemWages", kPayrollItemWageTraits, "PayrollItemWage", 20, true, true, false, Made<PayrollItemWages>},
    {"ReceivePayments", {"ReceivePayment", 0, 41, false, true}, nullptr, 0, false, true, false, Made<ReceivePayments>},
    {"BillPayments", {"BillPayment", 0, 42, false, true}, nullptr, 0, false, true, false, Made<BillPayments>},
    {"UndepositedFunds", {"UndepositedFund", 0, 43, false, false}, nullptr, 0, false, true, false, Made<UndepositedFunds>},
    {"Deposits", {"Deposit", 0, 44, false, true}, nullptr, 0, false, true, false, Made<Deposits>},
    {"CustomFields", {"DataExtDef", 0, 46, false, true}, nullptr, 0, false, true, false, D},
    {"ApplicationFields", {"DataExtDef", 0, 46, false, true}, nullptr, 0, false, true, false, D},
    {"StatementCharges", {"StatementCharge", 0, 48, false, true}, nullptr, 0, false, true, false, Made<StatementCharges>},
    {"InventoryAdjustments", {"InventoryAdjustment", 0, 50, false, false}, nullptr, 0, false, true, false, Made<InventoryAdjustments>},
    {"SalesTaxPaymentChecks", {"SalesTaxPaymentCheck", 0, 51, false, false}, nullptr, 0, false, false, true, Made<SalesTaxPaymentChecks>},
    {"Templates", kTemplateTraits, "Template", 18, true, false, false, Made<Templates>},
    {"ItemReceipts", {"ItemReceipt", 0, 59, false, true}, nullptr, 0, false, true, false, Made<ItemReceipts>},
    {"PayrollItemNonWages", kPayrollItemNonWageTraits, nullptr, 0, true, false, true, Made<PayrollItemNonWages>},
    {"TaxCodes", kTaxCodeTraits, "TaxCodes", 21, true, false, false, Made<TaxCodes>},
    {"PriceLevels", kPriceLevelTraits, "PriceLevels", 22, true, false, false, Made<PriceLevels>},
    {"AssemblyBuilds", {"BuildAssembly", 0, 69, false, true}, nullptr, 0, false, true, false, Made<AssemblyBuilds>},
}};

}  // namespace

// Hands out the table itself, not a copy, so the reference stays valid for the whole run and an
// index found through it can be used in any later call. The array's length comes from
// `kCompanyCollectionCount`: too many rows fail to compile, but too few can leave blank rows at
// the end, with no property name and no factory, so the count and the rows must change together.
const std::array<CollectionRow, kCompanyCollectionCount>& CompanyCollections() { return kRows; }

}  // namespace tandrel
