/*
 * Asks the company file which list entries and transactions were deleted and keeps one DeletedItem
 * for each record of the reply. GetByDateSpan empties the collection, writes a list query, a
 * transaction query or both into the shared builder, and sends them as one request. Each response
 * then goes through AddFromDom, which has a new item read its own fields from the record. A second
 * query replaces the results of the first, so a caller that needs both must hold on to the items
 * it took.
 */
#include "tandrel/DeletedItems.h"

#include <iterator>

#include "KeyedLookup.h"

#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "xml/document.h"
#include "xml/node.h"

namespace tandrel {
namespace {

// Two object types that no single wire name covers: the first is sent as two transaction types,
// the second as every list type from kFirstItemListType on.
constexpr std::int32_t kBillPayment = 42;
constexpr std::int32_t kAnyItem = 45;
// Where the item kinds begin among the list types; the package names no type for every item.
constexpr std::size_t kFirstItemListType = 17;

// The order matters: the item kinds must stay together at the end, with ItemService at index 17,
// because a query for any item starts there and runs to the end of the array.
const char* const kAllListTypes[] = {
    "Account", "Customer", "Employee", "OtherName", "Vendor", "StandardTerms", "DateDrivenTerms", "Class", "SalesRep",
    "CustomerType", "VendorType", "JobType", "CustomerMsg", "PaymentMethod", "ShipMethod", "SalesTaxCode", "ToDo",
    "ItemService", "ItemNonInventory", "ItemOtherCharge", "ItemInventory", "ItemInventoryAssembly", "ItemSubtotal",
    "ItemDiscount", "ItemPayment", "ItemSalesTax", "ItemSalesTaxGroup", "ItemGroup"};
const char* const kAllTxnTypes[] = {
    "Bill", "BillPaymentCheck", "BillPaymentCreditCard", "Charge", "Check", "CreditCardCharge", "CreditCardCredit",
    "CreditMemo", "Deposit", "Estimate", "Invoice", "InventoryAdjustment", "JournalEntry", "PurchaseOrder",
    "ReceivePayment", "SalesReceipt", "TimeTracking", "VendorCredit"};

// Zero days means that side of the range is open. With only `to` set, the filter holds
// ToDeletedDate alone; with neither set no filter is written, so deletions of any date match.
void DateRange(xmlBldr& b, com::Date from, com::Date to) {
  if (from.days == 0 && to.days == 0) return;
  b.OpenAggregateOnly("DeletedDateRangeFilter");
  if (from.days != 0) b.CreateElement("FromDeletedDate", DateToXml(from));
  if (to.days != 0) b.CreateElement("ToDeletedDate", DateToXml(to));
  b.EndAggregate("DeletedDateRangeFilter");
}

}  // namespace

// Reads list and transaction records alike, since the two differ only in the names for type, id
// and name. An element that is absent leaves its field as it was, and an unknown one is traced and
// passed over, so a newer reply can still be read.
void DeletedItem::FromDom(const xml::Node& record) {
  for (auto c = record.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "ListDelType" || name == "TxnDelType")
      type_ = XmlToObjectType(text);
    else if (name == "ListID" || name == "TxnID") id_ = text;
    else if (name == "TimeCreated") created_ = XmlToDate(text);
    else if (name == "TimeDeleted") deleted_ = XmlToDate(text);
    else if (name == "FullName" || name == "RefNumber") name_ = text;
    else TraceUnknownField("DeletedItem", "Unknown Field: " + name);
  }
}

const com::DispatchTable& DeletedItem::Table() const {
  using D = DeletedItem;
  static const auto table = com::DispatchTable::Build<D>("DeletedItem")
                                .Get("DeletedObjectType", &D::DeletedObjectType)
                                .Get("ListOrTxnId", &D::ListOrTxnId)
                                .Get("TimeCreated", &D::TimeCreated)
                                .Get("TimeDeleted", &D::TimeDeleted)
                                .Get("FullNameOrRefNumber", &D::FullNameOrRefNumber)
                                .Done();
  return table;
}

// Made on first use, so callers get an object even before a query has run, and the same one from
// then on.
com::ComPtr<qcErrors> DeletedItems::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// The items have no keys: only a position finds one, and a text finds nothing.
bool DeletedItems::ItemExists(const com::Variant& key) const { return HasPosition(key, items_.size()); }

com::ComPtr<DeletedItem> DeletedItems::Item(const com::Variant& key) const {
  return items_[LocatePosition(key, items_.size())];
}

// Decides which of the two queries an object type belongs to; whatever fails here is sent as a
// transaction type. For example 24 is a list type, while 22 is not. kAnyItem fails as well, which
// is why GetByDateSpan tests for it separately.
bool DeletedItems::IsListType(std::int32_t t) {
  return (t >= 1 && t <= 21) || t == 24 || t == 25 || t == 26 || t == 28 || t == 30 || t == 31 || t == 49 || t == 55 ||
         t == 64;
}

// An ObjectType of 0 sends both queries with all their types, a list type or kAnyItem sends the
// list query, and any other value sends the transaction query. Returns the number of items
// collected.
std::int32_t DeletedItems::GetByDateSpan(com::Date FromDate, com::Date ToDate, std::int32_t ObjectType) {
  Errors()->Clear();
  // Emptied before anything can fail, so a call that raises or gets no reply leaves no items of an
  // earlier query behind.
  items_.clear();
  xmlBldr& b = builder_;
  b.NewClear();
  const bool anyItem = ObjectType == kAnyItem;
  if (ObjectType == 0 || anyItem || IsListType(ObjectType)) {
    b.OpenAggregateOnly("ListDeletedQueryRq");
    if (ObjectType == 0 || anyItem)
      for (std::size_t i = anyItem ? kFirstItemListType : 0; i < std::size(kAllListTypes); ++i)
        b.CreateElement("ListDelType", kAllListTypes[i]);
    else
      b.CreateElement("ListDelType", EnumToXml(ObjectType, qoeObjectType));
    // The filter follows the types because qbXML fixes the order of elements inside a request.
    DateRange(b, FromDate, ToDate);
    b.EndAggregate("ListDeletedQueryRq");
  }
  // Not the plain opposite of the list condition: 0 passes both tests and so puts two queries into
  // one request.
  if (ObjectType == 0 || (!anyItem && !IsListType(ObjectType))) {
    b.OpenAggregateOnly("TxnDeletedQueryRq");
    if (ObjectType == 0) {
      for (const char* t : kAllTxnTypes) b.CreateElement("TxnDelType", t);
    } else if (ObjectType == kBillPayment) {
      b.CreateElement("TxnDelType", "BillPaymentCheck");
      b.CreateElement("TxnDelType", "BillPaymentCreditCard");
    } else {
      const std::string type = EnumToXml(ObjectType, qoeObjectType);
      // The session's qbXML refuses a type it does not know yet, and a refused query would
      // read as nothing deleted.
      RequireVersion(TxnDelTypeVersion(type));
      b.CreateElement("TxnDelType", type);
    }
    DateRange(b, FromDate, ToDate);
    b.EndAggregate("TxnDeletedQueryRq");
  }
  auto reply = b.NewSendRequest();
  // QBXML › QBXMLMsgsRs › the two responses; one that failed has no records.
  com::ComPtr<xml::Node> qbxml = reply ? reply->documentElement() : nullptr;
  com::ComPtr<xml::Node> list;
  for (auto c = qbxml ? qbxml->firstChild() : nullptr; c && !list; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) list = c;
  // At most two queries were sent, so at most two responses are read. Text nodes between them do
  // not count towards the two.
  int taken = 0;
  for (auto r = list ? list->firstChild() : nullptr; r && taken < 2; r = r->nextSibling())
    if (r->Type() == xml::NodeType::Element) {
      AddFromDom(*r);
      ++taken;
    }
  return Count();
}

// Appends and never clears, so that the records of both responses end up in one collection, list
// deletions ahead of transactions. A response without record elements adds nothing.
void DeletedItems::AddFromDom(const xml::Node& response) {
  for (auto c = response.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    auto item = com::MakeObject<DeletedItem>();
    item->FromDom(*c);
    items_.push_back(item);
  }
}

const com::DispatchTable& DeletedItems::Table() const {
  using D = DeletedItems;
  // DISPID_VALUE makes Item the default member and DISPID_NEWENUM lets For Each walk the
  // collection; both rest on these ids and not on the names.
  static const auto table = com::DispatchTable::Build<D>("DeletedItems")
                                .Get("Errors", &D::Errors)
                                .Method("ItemExists", &D::ItemExists)
                                .Method("Item", &D::Item, com::DISPID_VALUE)
                                .Get("Count", &D::Count)
                                .Get("NewEnum", &D::NewEnum, com::DISPID_NEWENUM)
                                .Method("Clear", &D::Clear)
                                .Method("GetByDateSpan", &D::GetByDateSpan)
                                .Method("GetAll", &D::GetAll)
                                .Done();
  return table;
}

}  // namespace tandrel
