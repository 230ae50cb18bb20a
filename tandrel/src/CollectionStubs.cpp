#include "tandrel/CollectionStubs.h"

#include "com/dispatch.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/banking/TimeTrackings.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Entities.h"
#include "tandrel/simplelists/Classes.h"
#include "tandrel/simplelists/CustomerTypes.h"
#include "tandrel/simplelists/ShipMethods.h"
#include "tandrel/simplelists/VendorTypes.h"

namespace tandrel {

namespace {

// {property, {kind, list type, object type, hierarchical, modifiable}, key in Lists, place,
//  list, master, on first read, factory}
constexpr CollectionFactory S = &MakeCollectionStub;
constexpr CollectionFactory D = [](const CollectionRow&) -> com::ComPtr<com::Object> {
  return com::MakeObject<DataExtensionDefinitions>();
};
// A row whose collection has its own class.
template <class C>
constexpr CollectionFactory Made = [](const CollectionRow&) -> com::ComPtr<com::Object> { return com::MakeObject<C>(); };
constexpr std::array<CollectionRow, kCompanyCollectionCount> kRows{{
    {"SalesOrders", {"SalesOrder", 0, 52, false, true}, nullptr, 0, false, true, false, S},
    {"Customers", kCustomerTraits, "Customer", 2, true, true, false, Made<Customers>},
    {"Accounts", kAccountTraits, "Account", 1, true, true, false, Made<Accounts>},
    {"Classes", kClassTraits, "Class", 12, true, true, false, Made<Classes>},
    {"SalesTaxCodes", {"SalesTaxCode", 2, 2, false, false}, "SalesTaxCode", 3, true, true, false, S},
    {"Items", kItemTraits, "Item", 4, true, true, false, Made<Items>},
    {"PaymentMethods", kPaymentMethodTraits, "PaymentMethod", 13, true, true, false, Made<PaymentMethods>},
    {"CustomerTypes", kCustomerTypeTraits, "CustomerType", 14, true, true, false, Made<CustomerTypes>},
    {"JournalEntries", {"JournalEntry", 0, 22, false, false}, nullptr, 0, false, true, false, Made<JournalEntries>},
    {"Vendors", {"Vendor", 3, 20, false, true}, "Vendor", 5, true, true, false, S},
    {"OtherNames", {"OtherName", 17, 21, false, true}, "OtherName", 6, true, true, false, S},
    {"Bills", {"Bill", 0, 23, false, true}, nullptr, 0, false, true, false, S},
    {"Terms", {"Terms", 15, 58, false, false}, "Terms", 7, true, true, false, S},
    {"Employees", {"Employee", 19, 26, false, true}, "Employee", 8, true, true, false, S},
    {"Checks", {"Check", 0, 27, false, true}, nullptr, 0, false, true, false, S},
    {"SalesReps", {"SalesRep", 16, 28, false, false}, "SalesRep", 9, true, true, false, S},
    {"PurchaseOrders", {"PurchaseOrder", 0, 29, false, true}, nullptr, 0, false, true, false, S},
    {"CustomerMessages", {"CustomerMsg", 20, 30, false, false}, "CustomerMessage", 10, true, true, false, S},
    {"ToDoList", {"ToDo", 21, 31, false, false}, "ToDo", 11, true, true, false, S},
    {"VendorCredits", {"VendorCredit", 0, 32, false, true}, nullptr, 0, false, true, false, S},
    {"CreditCardCharges", {"CreditCardCharge", 0, 33, false, false}, nullptr, 0, false, true, false, S},
    {"CreditCardCredits", {"CreditCardCredit", 0, 34, false, false}, nullptr, 0, false, true, false, S},
    {"Invoices", {"Invoice", 0, 36, false, true}, nullptr, 0, false, true, false, S},
    {"TimeTrackings", {"TimeTracking", 0, 35, false, true}, nullptr, 0, false, true, false, Made<TimeTrackings>},
    {"ShipMethods", kShipMethodTraits, "ShipMethod", 17, true, true, false, Made<ShipMethods>},
    {"JobTypes", kJobTypeTraits, "JobType", 15, true, true, false, Made<JobTypes>},
    {"VendorTypes", kVendorTypeTraits, "VendorType", 16, true, true, false, Made<VendorTypes>},
    {"SalesReceipts", {"SalesReceipt", 0, 38, false, true}, nullptr, 0, false, true, false, S},
    {"CreditMemos", {"CreditMemo", 0, 39, false, true}, nullptr, 0, false, true, false, S},
    {"Estimates", {"Estimate", 0, 40, false, true}, nullptr, 0, false, true, false, S},
    {"Entities", kEntityTraits, "Entity", 19, true, true, false, Made<Entities>},
    {"PayrollItemWages", {"PayrollItemWage", 22, 37, false, false}, "PayrollItemWage", 20, true, true, false, S},
    {"ReceivePayments", {"ReceivePayment", 0, 41, false, true}, nullptr, 0, false, true, false, S},
    {"BillPayments", {"BillPayment", 0, 42, false, true}, nullptr, 0, false, true, false, S},
    {"UndepositedFunds", {"UndepositedFund", 0, 43, false, false}, nullptr, 0, false, true, false, S},
    {"Deposits", {"Deposit", 0, 44, false, true}, nullptr, 0, false, true, false, S},
    {"CustomFields", {"DataExtDef", 0, 46, false, true}, nullptr, 0, false, true, false, D},
    {"ApplicationFields", {"DataExtDef", 0, 46, false, true}, nullptr, 0, false, true, false, D},
    {"StatementCharges", {"StatementCharge", 0, 48, false, true}, nullptr, 0, false, true, false, S},
    {"InventoryAdjustments", {"InventoryAdjustment", 0, 50, false, false}, nullptr, 0, false, true, false, S},
    {"SalesTaxPaymentChecks", {"SalesTaxPaymentCheck", 0, 51, false, false}, nullptr, 0, false, false, true, S},
    {"Templates", {"Template", 0, 55, false, false}, "Template", 18, true, false, false, S},
    {"ItemReceipts", {"ItemReceipt", 0, 59, false, true}, nullptr, 0, false, true, false, S},
    {"PayrollItemNonWages", {"PayrollItemNonWage", 0, 60, false, false}, nullptr, 0, true, false, true, S},
    {"TaxCodes", {"TaxCodes", 0, 54, false, false}, "TaxCodes", 21, true, false, false, S},
    {"PriceLevels", {"PriceLevel", 0, 64, false, true}, "PriceLevels", 22, true, false, false, S},
    {"AssemblyBuilds", {"BuildAssembly", 0, 69, false, true}, nullptr, 0, false, true, false, S},
}};

}  // namespace

const std::array<CollectionRow, kCompanyCollectionCount>& CompanyCollections() { return kRows; }

com::ComPtr<com::Object> MakeCollectionStub(const CollectionRow& row) {
  if (row.list) return com::MakeObject<StubList>(row.traits);
  return com::MakeObject<CollectionStub>(row.traits);
}

com::ComPtr<qcErrors> CollectionStub::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

const com::DispatchTable& CollectionStub::Table() const {
  using C = CollectionStub;
  static const auto table = com::DispatchTable::Build<C>("CollectionStub")
                                .Get("Count", &C::Count)
                                .Get("Errors", &C::Errors)
                                .Done();
  return table;
}

}  // namespace tandrel
