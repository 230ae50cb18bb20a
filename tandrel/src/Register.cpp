// The module library: registers the library's creatable classes when the host loads it.
#include "com/guid.h"
#include "com/registry.h"
#include "tandrel/DataEventSubscriptions.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/Enumerations.h"
#include "tandrel/LogFile.h"
#include "tandrel/QBConnection.h"
#include "tandrel/TandrelGlobals.h"
#include "tandrel/UIExtensionSubscriptions.h"
#include "tandrel/UISubscriptions.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/banking/BankingTxns.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/banking/TimeTrackings.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Employees.h"
#include "tandrel/names/OtherNames.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/payroll/PayrollItemNonWages.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/pricing/CurrencyTypes.h"
#include "tandrel/pricing/PriceLevels.h"
#include "tandrel/names/Entities.h"
#include "tandrel/payments/BillPayments.h"
#include "tandrel/payments/Deposits.h"
#include "tandrel/payments/ReceivePayments.h"
#include "tandrel/payments/SalesTaxPaymentChecks.h"
#include "tandrel/payments/StatementCharges.h"
#include "tandrel/payments/UndepositedFunds.h"
#include "tandrel/purchasing/AssemblyBuilds.h"
#include "tandrel/purchasing/InventoryAdjustments.h"
#include "tandrel/purchasing/PurchaseKinds.h"
#include "tandrel/qbEvent.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/simplelists/Classes.h"
#include "tandrel/simplelists/CustomerTypes.h"
#include "tandrel/simplelists/CustomerMessages.h"
#include "tandrel/simplelists/SalesReps.h"
#include "tandrel/simplelists/ShipMethods.h"
#include "tandrel/simplelists/Templates.h"
#include "tandrel/simplelists/ToDoList.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/taxes/TaxCodes.h"
#include "tandrel/simplelists/VendorTypes.h"
#include "tandrel/xmlBldr.h"
#include "tandrel/DeletedItems.h"
#include "tandrel/EntryQueries.h"
#include "tandrel/export/DBInterface.h"
#include "tandrel/reports/Report.h"

namespace tandrel {

// Fills the class registry it is given with one entry for each class a client may create by name.
// Each call ties three things together: the C++ type to construct, the ProgID a late-bound client
// passes as text, and the CLSID that identifies the class in COM. The calls share no state but the
// registry, and none uses a result of another, so an entry is complete in itself. The export line
// at the bottom hands this function to the module's loading code; nothing else in this file calls
// it. A type left out can still be made inside the library with com::MakeObject, as the connection
// does for its own helpers.
void RegisterTandrelClasses(com::ClassRegistry& registry) {
  // The ProgID and the CLSID are a contract with clients: scripts hold the first as a string, and
  // compiled programs may hold the second as a constant. Changing either one makes existing
  // clients fail to create the class, while renaming the C++ type alone changes neither.
  registry.RegisterClass<QCEnum>("Tandrel50.QCEnum", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A11"));
  // The ProgID is in capitals while the type is not. COM looks ProgIDs up in the Windows registry
  // without regard to case, but the string need not match the type's name in any way.
  registry.RegisterClass<xmlBldr>("Tandrel50.XMLBLDR", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A12"));
  // Clients may create several connections, yet the processor, ticket and company belong to
  // State().session and not to the object. A second connection therefore works on the same session
  // as the first, and destroying either one ends that session and drops the company for both. The
  // company path, product name, version texts and event sinks are kept per object, so
  // ConnectionOpened fires on the object whose Connect was called.
  registry.RegisterClass<QBConnection>("Tandrel50.QBConnection", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A13"));
  registry.RegisterClass<TandrelGlobals>("Tandrel50.TandrelGlobals", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A14"));
  registry.RegisterClass<LogFile>("Tandrel50.LogFile", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A15"));
  registry.RegisterClass<DataExtensionDefinitions>("Tandrel50.DataExtensionDefinitions",
                                                   com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A16"));
  registry.RegisterClass<DataExtensions>("Tandrel50.DataExtensions", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A17"));
  // The one entry whose ProgID names something other than its type: clients ask for qcBase and get
  // a qcBaseShell. Searching the code for the ProgID's name alone will not lead to the class that
  // is built.
  registry.RegisterClass<qcBaseShell>("Tandrel50.qcBase", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A18"));
  registry.RegisterClass<qbEvent>("Tandrel50.qbEvent", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A19"));
  // The ProgID is matched as text, so the spelling "Subcription" is part of what clients must
  // write and has to stay the same here.
  registry.RegisterClass<DataEventSubcription>("Tandrel50.DataEventSubcription",
                                               com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1A"));
  // A collection made through this entry does not pass through
  // QBConnection::DataEventSubscriptions, which calls SetIsMaster(true) on the one it creates and
  // then keeps for the connection's lifetime.
  registry.RegisterClass<DataEventSubcriptions>("Tandrel50.DataEventSubcriptions",
                                                com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1B"));
  // This gives a client an object of its own. The connection's UISubscriptions property makes a
  // separate one on first use and returns that same one afterwards, so what is added to one is not
  // in the other's instance.
  registry.RegisterClass<UISubscriptions>("Tandrel50.UISubscriptions", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1C"));
  // Clients may make every class of the menu extensions themselves.
  registry.RegisterClass<UIExtensionSubscriptions>("Tandrel50.UIExtensionSubscriptions",
                                                   com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1D"));
  registry.RegisterClass<UIExtensionSubscription>("Tandrel50.UIExtensionSubscription",
                                                  com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1E"));
  registry.RegisterClass<mnuItems>("Tandrel50.mnuItems", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A1F"));
  // The last digits of these CLSIDs count in hexadecimal, so the value after 1F on the entry above
  // is 20, not 1G or 30.
  registry.RegisterClass<mnuItem>("Tandrel50.mnuItem", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A20"));
  registry.RegisterClass<mnuDisplayCondition>("Tandrel50.mnuDisplayCondition",
                                              com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A21"));
  registry.RegisterClass<mnuConditions>("Tandrel50.mnuConditions", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A22"));
  // The list collections clients may make to query on their own.
  registry.RegisterClass<Accounts>("Tandrel50.Accounts", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A23"));
  registry.RegisterClass<Customers>("Tandrel50.Customers", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A24"));
  registry.RegisterClass<Entities>("Tandrel50.Entities", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A25"));
  // Ends in 2D although the entry before it ends in 25. The values between are in use further
  // down: 26 to 29 by the tax code, price level and currency classes, 2A to 2C by other names,
  // vendors and employees. To pick a new value, search the whole function rather than adding one
  // to a neighbour's.
  registry.RegisterClass<CreditCard>("Tandrel50.CreditCard", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A2D"));
  // The transaction collections and the classes clients create to fill in.
  registry.RegisterClass<JournalEntries>("Tandrel50.JournalEntries", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B01"));
  // Registered beside its collection so that a client can create a single entry and fill it in,
  // without getting it from JournalEntries first. The time tracking pair below follows the same
  // pattern.
  registry.RegisterClass<JournalEntry>("Tandrel50.JournalEntry", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B02"));
  registry.RegisterClass<TimeTrackings>("Tandrel50.TimeTrackings", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B03"));
  registry.RegisterClass<TimeTracking>("Tandrel50.TimeTracking", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B04"));
  // The sales collections; their transactions come only from a collection.
  registry.RegisterClass<Invoices>("Tandrel50.Invoices", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704D01"));
  registry.RegisterClass<SalesReceipts>("Tandrel50.SalesReceipts", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704D02"));
  registry.RegisterClass<CreditMemos>("Tandrel50.CreditMemos", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704D03"));
  registry.RegisterClass<Estimates>("Tandrel50.Estimates", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704D04"));
  registry.RegisterClass<SalesOrders>("Tandrel50.SalesOrders", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704D05"));
  registry.RegisterClass<ReceivePayments>("Tandrel50.ReceivePayments",
                                          com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704E01"));
  registry.RegisterClass<Deposits>("Tandrel50.Deposits", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704E02"));
  // The 704E values do not follow the order of the calls: this one is E05, followed by E04, E03
  // and then E06 for bill payments. Together with the two entries above, E01 to E06 are all taken.
  registry.RegisterClass<SalesTaxPaymentChecks>("Tandrel50.SalesTaxPaymentChecks",
                                                com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704E05"));
  registry.RegisterClass<StatementCharges>("Tandrel50.StatementCharges",
                                           com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704E04"));
  registry.RegisterClass<UndepositedFunds>("Tandrel50.UndepositedFunds",
                                           com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704E03"));
  // The purchasing collections and bill payments; their transactions come only from a collection,
  // but for the item receipt, which a client may create on its own (its collection's commit then
  // takes it for no member).
  registry.RegisterClass<BillPayments>("Tandrel50.BillPayments", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704E06"));
  registry.RegisterClass<Bills>("Tandrel50.Bills", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704F01"));
  registry.RegisterClass<PurchaseOrders>("Tandrel50.PurchaseOrders", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704F02"));
  registry.RegisterClass<VendorCredits>("Tandrel50.VendorCredits", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704F03"));
  registry.RegisterClass<ItemReceipts>("Tandrel50.ItemReceipts", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704F04"));
  // Takes F07 because F05 and F06 belong to the two entries below. Two classes must not share a
  // CLSID, since a client asking by CLSID could then reach only one of them.
  registry.RegisterClass<ItemReceipt>("Tandrel50.ItemReceipt", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704F07"));
  registry.RegisterClass<InventoryAdjustments>("Tandrel50.InventoryAdjustments",
                                               com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704F05"));
  registry.RegisterClass<AssemblyBuilds>("Tandrel50.AssemblyBuilds", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704F06"));
  // Unlike the sales and purchasing groups, these three kinds register both the collection and its
  // single transaction. The values run in pairs, the odd one for the collection and the even one
  // for the transaction: C01 and C02 for checks, C03 and C04 for charges, C05 and C06 for credits.
  registry.RegisterClass<Checks>("Tandrel50.Checks", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704C01"));
  registry.RegisterClass<Check>("Tandrel50.Check", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704C02"));
  registry.RegisterClass<CreditCardCharges>("Tandrel50.CreditCardCharges",
                                            com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704C03"));
  registry.RegisterClass<CreditCardCharge>("Tandrel50.CreditCardCharge",
                                           com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704C04"));
  registry.RegisterClass<CreditCardCredits>("Tandrel50.CreditCardCredits",
                                            com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704C05"));
  registry.RegisterClass<CreditCardCredit>("Tandrel50.CreditCardCredit",
                                           com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704C06"));
  // Continues the 704B series begun by the journal entries and time trackings, which use B01 to
  // B04, so B05 is taken although it stands far from them.
  registry.RegisterClass<Items>("Tandrel50.Items", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704B05"));
  // From here on, many CLSIDs are unrelated to the numbered series above. They carry no pattern to
  // extend; the full value is the identity and must be kept digit for digit.
  registry.RegisterClass<Classes>("Tandrel50.Classes", com::MakeGuid("1FB2CE04-F4EA-4E21-BF53-D88A889991F0"));
  registry.RegisterClass<CustomerTypes>("Tandrel50.CustomerTypes", com::MakeGuid("6AAD60F5-AC59-4BAC-8CE1-B08B7AEF1F89"));
  // JobTypes, like PaymentMethods below, has no include bearing its own name at the top, so its
  // declaration arrives through another header. Removing an include that seems unused can break
  // these calls.
  registry.RegisterClass<JobTypes>("Tandrel50.JobTypes", com::MakeGuid("486EA026-3226-49C7-9C4B-1708820143D9"));
  registry.RegisterClass<VendorTypes>("Tandrel50.VendorTypes", com::MakeGuid("A9C7CFBE-2793-487E-81B4-09DA59ACB03F"));
  registry.RegisterClass<ShipMethods>("Tandrel50.ShipMethods", com::MakeGuid("56AD14E1-99E9-4DC1-9548-738BF7CA609F"));
  registry.RegisterClass<PaymentMethods>("Tandrel50.PaymentMethods", com::MakeGuid("57400C03-09B9-4E69-84C9-060C833C7446"));
  registry.RegisterClass<Terms>("Tandrel50.Terms", com::MakeGuid("86FB7791-93E8-4617-A54B-8D87AB4DEF2D"));
  // Back in the 704A series, now counting down: 2C here, then 2B and 2A.
  registry.RegisterClass<Employees>("Tandrel50.Employees", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A2C"));
  registry.RegisterClass<Vendors>("Tandrel50.Vendors", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A2B"));
  registry.RegisterClass<OtherNames>("Tandrel50.OtherNames", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A2A"));
  registry.RegisterClass<PayrollItemWages>("Tandrel50.PayrollItemWages",
                                           com::MakeGuid("E926D2B7-B77F-4E54-9ADD-03AF65DC22BB"));
  registry.RegisterClass<PayrollItemNonWages>("Tandrel50.PayrollItemNonWages",
                                              com::MakeGuid("71B9D05C-F959-4743-8C2F-3B3315C2EAEA"));
  // SalesTaxCodes and TaxCodes are two separate types with their own ProgIDs and CLSIDs, 26 and
  // 27; neither name is an alias for the other.
  registry.RegisterClass<SalesTaxCodes>("Tandrel50.SalesTaxCodes", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A26"));
  registry.RegisterClass<TaxCodes>("Tandrel50.TaxCodes", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A27"));
  registry.RegisterClass<PriceLevels>("Tandrel50.PriceLevels", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A28"));
  registry.RegisterClass<CurrencyTypes>("Tandrel50.CurrencyTypes", com::MakeGuid("7A1C3E52-4B0D-4F6A-9E21-5C8B2D704A29"));
  registry.RegisterClass<CustomerMessages>("Tandrel50.CustomerMessages",
                                           com::MakeGuid("0B821BE2-2456-41DA-9654-3E4D8A638D4D"));
  registry.RegisterClass<SalesReps>("Tandrel50.SalesReps", com::MakeGuid("941DBF23-978B-4C48-A905-ECC0222ECE5F"));
  registry.RegisterClass<ToDoList>("Tandrel50.ToDoList", com::MakeGuid("DFE03240-9164-4296-BE94-75460438ED9E"));
  registry.RegisterClass<Templates>("Tandrel50.Templates", com::MakeGuid("15CC9E49-98F6-4B17-B40B-CBA20D7A16A3"));
  registry.RegisterClass<DeletedItems>("Tandrel50.DeletedItems", com::MakeGuid("6F2B391F-8A27-4E78-A4E4-689DB1A241AC"));
  // ListEntries and TxnEntries are likewise not included under their own names.
  registry.RegisterClass<ListEntries>("Tandrel50.ListEntries", com::MakeGuid("BB1FC7CC-5400-4637-8B2D-65229845526D"));
  registry.RegisterClass<TxnEntries>("Tandrel50.TxnEntries", com::MakeGuid("71006E17-600E-4432-9746-967E4037DECF"));
  registry.RegisterClass<DBInterface>("Tandrel50.DBInterface", com::MakeGuid("609E1CD6-50D4-4C40-AD59-5A1BE7B41D10"));
  registry.RegisterClass<Report>("Tandrel50.Report", com::MakeGuid("2F1BDD19-1D48-4D38-9EBB-C98B08ED613C"));
  // A class added after this needs its header included above, a ProgID with the same "Tandrel50."
  // prefix as the others, and a CLSID used nowhere else in the function.
  registry.RegisterClass<qcIdList>("Tandrel50.qcIdList", com::MakeGuid("1B1805A8-857A-44CC-A1C8-62C1BD05C911"));
}

}  // namespace tandrel

// Stands outside the namespace, so the function needs its qualified name. Without this line the
// function would still compile, but nothing here would pass it on to be run, and the classes would
// not be offered to clients.
BV_EXPORT_CLASSES(tandrel::RegisterTandrelClasses)
