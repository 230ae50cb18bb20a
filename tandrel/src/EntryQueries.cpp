/*
 * Runs list and transaction queries whose results are read as a table of strings, with one column
 * for each field code the caller chose and one row for each record. Both query classes turn the
 * codes into requested elements, send the request, pick the cells out of the first response and
 * hand the rows to SetRows, from which FieldValueStrings builds its array. The fields must
 * therefore be set before the query runs. ListEntries can also walk records as objects through
 * GetFirst and GetNext, which share the count with the table but not its rows.
 */
#include "tandrel/EntryQueries.h"

#include <algorithm>
#include <map>

#include "com/error.h"
#include "com/safearray.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"
#include "xml/document.h"
#include "xml/node.h"

namespace tandrel {
namespace {

// List types that need their own treatment: two of them return records of mixed kinds, and three
// have custom fields.
constexpr std::int32_t kItemsList = 4, kCustomersList = 5, kVendorsList = 3, kEntityList = 13;

// The element each plain field code reads.
const std::map<std::int32_t, std::string>& FieldElements() {
  // A code that is not here has no single element of its own. ListEntries handles some of those by
  // other means, such as custom fields and the record's kind; the rest leave their cells blank.
  static const std::map<std::int32_t, std::string> m = {
      {1, "FullName"}, {2, "ListID"}, {3, "SalesDesc"}, {5, "TxnID"}, {6, "IsActive"}, {14, "Name"},
      {100, "CompanyName"}, {102, "Salutation"}, {103, "FirstName"}, {104, "LastName"}, {105, "Phone"},
      {106, "AltPhone"}, {107, "Fax"}, {108, "Email"}, {109, "Contact"}, {110, "AltContact"},
      {111, "CustomerTypeRef"}, {112, "TermsRef"}, {113, "SalesRepRef"}, {114, "Balance"}, {115, "TotalBalance"},
      {118, "ResaleNumber"}, {119, "AccountNumber"}, {120, "BillAddress"}, {200, "QuantityOnHand"},
      {201, "QuantityOnSalesOrder"}, {202, "QuantityOnOrder"}, {203, "SalesPrice"}};
  return m;
}

// The seven codes must be consecutive: ReadTable subtracts the first one to get a position among
// the custom-field names.
bool IsCustom(std::int32_t code) { return code >= qoFldCustom1 && code <= qoFldCustom7; }

// Skips text and comment nodes, so white space between elements is never taken for a record.
com::ComPtr<xml::Node> FirstElement(const xml::Node& n) {
  for (auto c = n.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) return c;
  return nullptr;
}

// Looks at direct children only. A missing child and an empty one both give an empty string.
std::string ChildText(const xml::Node& n, const std::string& name) {
  for (auto c = n.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && c->baseName() == name) return c->text();
  return {};
}

// The first response of a reply: QBXML › QBXMLMsgsRs › its first child.
com::ComPtr<xml::Node> FirstResponse(const com::ComPtr<xml::Document>& reply) {
  // Each step passes a null on, so no reply, an empty reply and a reply without responses all come
  // out as null, and the callers make an empty table of it.
  auto root = reply ? reply->documentElement() : nullptr;
  auto list = root ? FirstElement(*root) : nullptr;
  return list ? FirstElement(*list) : nullptr;
}

// The children's XML without the element's own tags; characters escaped in the document are still
// escaped here.
std::string InnerMarkup(const xml::Node& n) {
  std::string out;
  for (auto c = n.firstChild(); c; c = c->nextSibling()) out += c->xml();
  return out;
}

// The first element of the name anywhere inside `n`, in document order.
com::ComPtr<xml::Node> FirstDescendant(const xml::Node& n, const std::string& name) {
  // Depth first: a match nested inside an earlier child wins over a later direct child of the same
  // name.
  for (auto c = n.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    if (c->baseName() == name) return c;
    if (auto inner = FirstDescendant(*c, name)) return inner;
  }
  return nullptr;
}

// A cell as the reply holds it between the element's tags, its references resolved: the text,
// or an aggregate's inner markup.
std::string CellText(const xml::Node& element) {
  // An element with no child elements is plain text, which the parser has already resolved. Only
  // markup still holds references that must be replaced by hand below.
  if (!FirstElement(element)) return element.text();
  const std::string markup = InnerMarkup(element);
  if (markup.find('&') == std::string::npos) return markup;
  std::string out;
  static const std::pair<const char*, char> kReferences[] = {{"&amp;", '&'}, {"&lt;", '<'},  {"&gt;", '>'},
                                                             {"&quot;", '"'}, {"&apos;", '\''}, {"&#64;", '@'}};
  // One pass from left to right, and replaced text is not scanned again. An escaped ampersand
  // followed by "lt;" thus ends as the literal text of a reference and not as a less-than sign,
  // which replacing one reference after another over the whole string could produce.
  for (std::size_t i = 0; i < markup.size();) {
    bool replaced = false;
    for (const auto& [reference, c] : kReferences)
      if (markup.compare(i, std::char_traits<char>::length(reference), reference) == 0) {
        out += c;
        i += std::char_traits<char>::length(reference);
        replaced = true;
        break;
      }
    if (!replaced) out += markup[i++];
  }
  return out;
}

}  // namespace

// Gives the codes as an array that starts at 1, the same base as the columns of FieldValueStrings.
com::Variant EntryTable::FieldsMember() const {
  std::vector<com::Variant> codes(fields_.begin(), fields_.end());
  return com::Variant(com::SafeArray::FromVector(std::move(codes), 1));
}

// The position of a code in the array becomes its column. The codes are converted into a local
// vector first, so one that cannot be converted leaves the earlier fields in place.
void EntryTable::SetFieldsMember(const com::Variant& codes) {
  const com::SafeArray* array = codes.IsArray() ? codes.RawArray() : nullptr;
  if (!array) com::RaiseTypeMismatch("Fields");
  std::vector<std::int32_t> copied;
  for (const auto& code : array->items()) copied.push_back(code.ToInt32());
  fields_ = std::move(copied);
}

// Empty until a query has stored its rows. The column comes first and both indexes start at 1:
// with two fields and three records, cell (2, 3) is the second field of the third record,
// rows_[2][1].
com::Variant EntryTable::FieldValueStrings() const {
  if (!allocated_) return {};
  com::SafeArray cells(com::VT_BSTR, {{1, static_cast<std::uint32_t>(columns_)}, {1, static_cast<std::uint32_t>(rows_.size())}});
  for (std::size_t r = 0; r < rows_.size(); ++r)
    for (std::size_t c = 0; c < columns_ && c < rows_[r].size(); ++c)
      cells.Put({static_cast<std::int32_t>(c + 1), static_cast<std::int32_t>(r + 1)}, com::Variant(rows_[r][c]));
  return com::Variant(std::move(cells));
}

// Fixes the column count at the time of the query, so changing Fields afterwards does not reshape
// a table already read. An empty set of rows still counts as a table.
void EntryTable::SetRows(std::vector<std::vector<std::string>> rows) {
  rows_ = std::move(rows);
  columns_ = fields_.size();
  count_ = static_cast<std::int32_t>(rows_.size());
  allocated_ = true;
}

// All custom codes share one element, since the reply holds every custom field as a DataExtRet.
// The transaction id and unknown codes give an empty string.
std::string RetElementOf(std::int32_t code) {
  if (IsCustom(code)) return "DataExtRet";
  if (code == qoFldTxnId) return {};
  auto it = FieldElements().find(code);
  return it == FieldElements().end() ? std::string() : it->second;
}

// The name that the request and its closing tag are built from; type 20 is named here instead of
// through the enumeration.
std::string ListEntries::Key() const {
  if (listType_ == 20) return "CustomerMsg";
  return EnumToXml(listType_, qoeListType);
}

// Fills customNames_ in the order of the definitions, and ReadTable relies on that order: the name
// at index 0 belongs to the first custom column, index 1 to the second. Only customers, vendors
// and items have an owner code; for other lists, or with no company in the session, the names end
// up empty.
void ListEntries::CollectCustomFieldNames() {
  customNames_.clear();
  const std::int32_t owner = listType_ == kCustomersList ? 14 : listType_ == kVendorsList ? 20 : listType_ == kItemsList ? 45 : 0;
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  if (!company || owner == 0) return;
  auto definitions = company->CustomFields();
  for (std::int32_t i = 1; definitions && i <= definitions->Count(); ++i) {
    auto d = definitions->Item(com::Variant(i));
    // Only seven custom-field columns exist: later definitions are left out.
    if (d->AssignedTos()->Contains(owner) && customNames_.size() < 7) customNames_.push_back(d->Name());
  }
}

// Queries the list and replaces the table. The return value is 0 whenever the call returns; the
// number of rows is read from Count.
std::int32_t ListEntries::GetByActiveStatus(std::int32_t ActiveStatus, std::int32_t MaxReturned) {
  if (listType_ == 0)
    com::Raise(kErrListTypeNotSet, "ListEntries", "The ListType property has not been set or is invalid");
  const std::string name = Key() + "QueryRq";
  const std::string active = EnumToXml(ActiveStatus, qoeActiveStatus);
  xmlBldr b;
  com::ComPtr<xml::Document> reply;
  // Sessions below this version get the plain query and so whole records, from which ReadTable
  // picks the columns. Later ones are asked only for the elements that the chosen fields need.
  if (!VersionAtLeast(40000)) {
    reply = b.QuerySingleExecute(name, active, "ActiveStatus", MaxReturned, 0);
  } else {
    b.NewClear();
    b.OpenAggregateOnly(name);
    b.WriteMaxReturned(MaxReturned);
    b.CreateElement("ActiveStatus", active);
    for (std::int32_t code : fields_) {
      // A custom-field column asks for the custom fields; the older query sends no fields.
      if (IsCustom(code)) includeCustomFields_ = true;
      // These columns request nothing here: the kind is read from the record's own element name,
      // and custom fields are asked for once, after the loop.
      if (code == qoFldItemType || code == qoFldEntityType || IsCustom(code)) continue;
      if (code == qoFldFullName) {
        b.CreateElement("IncludeRetElement", "FullName");
        // Not every kind of item has a FullName; a subtotal, for example, has only a Name.
        // ReadTable accepts either for this column.
        if (listType_ == kItemsList) b.CreateElement("IncludeRetElement", "Name");
      } else if (code == qoFldItemSalesDesc || code == qoFldItemPrice) {
        // Where the description or price sits depends on the kind of item, so every place that
        // ReadTable looks in must be requested here.
        for (const char* e : code == qoFldItemSalesDesc
                                 ? std::vector<const char*>{"SalesDesc", "ItemDesc", "SalesOrPurchase", "SalesAndPurchase"}
                                 : std::vector<const char*>{"SalesPrice", "SalesOrPurchase", "SalesAndPurchase"})
          b.CreateElement("IncludeRetElement", e);
      } else {
        auto it = FieldElements().find(code);
        b.CreateElement("IncludeRetElement", it == FieldElements().end() || code == qoFldTxnId ? "" : it->second);
      }
    }
    // The names have to be collected before the reply is read, because ReadTable assigns custom
    // values to columns by comparing names.
    if (includeCustomFields_) {
      CollectCustomFieldNames();
      b.CreateElement("IncludeRetElement", "DataExtRet");
      b.CreateElement("OwnerID", "0");
    }
    b.EndAggregate(name);
    reply = b.NewSendRequest();
  }
  std::vector<std::vector<std::string>> rows;
  // Without a response the rows stay empty but are stored all the same, so the table of an earlier
  // query does not outlive a failed one.
  if (auto response = FirstResponse(reply)) rows = ReadTable(*response);
  SetRows(std::move(rows));
  return 0;
}

// Builds one row per record by offering each child element to the columns. A column that nothing
// matches keeps its empty string, so every row has as many cells as there are fields.
std::vector<std::vector<std::string>> ListEntries::ReadTable(const xml::Node& response) const {
  std::vector<std::vector<std::string>> rows;
  // Items and entities come back as several kinds of record. For other lists the first record sets
  // the name, and elements of a different name are left out.
  const bool mixed = listType_ == kItemsList || listType_ == kEntityList;
  auto firstRecord = FirstElement(response);
  const std::string recordName = firstRecord ? firstRecord->baseName() : "";
  for (auto r = firstRecord; r; r = r->nextSibling()) {
    if (r->Type() != xml::NodeType::Element) continue;
    if (!mixed && r->baseName() != recordName) continue;
    if (!r->hasChildNodes()) continue;  // an empty record is no record
    std::vector<std::string> row(fields_.size());
    const std::string kind = r->baseName();
    for (auto c = r->firstChild(); c; c = c->nextSibling()) {
      if (c->Type() != xml::NodeType::Element) continue;
      const std::string name = c->baseName();
      for (std::size_t f = 0; f < fields_.size(); ++f) {
        const std::int32_t code = fields_[f];
        if (code == qoFldItemType || code == qoFldEntityType) {
          const bool hasItemType = std::find(fields_.begin(), fields_.end(), qoFldItemType) != fields_.end();
          // When both kind columns are chosen, only the item type is filled and the entity type
          // stays blank.
          if (code == qoFldEntityType && hasItemType) continue;
          // Cuts the three letters of "Ret" off the record name: CustomerRet gives Customer. An
          // item type loses its prefix as well, so ItemServiceRet becomes ItemService and then
          // Service.
          std::string t = kind.size() > 3 ? kind.substr(0, kind.size() - 3) : kind;
          if (code == qoFldItemType && t.rfind("Item", 0) == 0) t = t.substr(4);
          row[f] = t;
          continue;
        }
        if (code == qoFldFullName && listType_ == kItemsList) {
          if (name == "FullName" || name == "Name") row[f] = c->text();
          continue;
        }
        if (code == qoFldItemSalesDesc) {
          // An item that is both bought and sold has a SalesDesc inside SalesAndPurchase; one that
          // is either bought or sold has a Desc inside SalesOrPurchase.
          if (name == "SalesDesc" || name == "ItemDesc") row[f] = c->text();
          else if (name == "SalesAndPurchase") row[f] = ChildText(*c, "SalesDesc");
          else if (name == "SalesOrPurchase") row[f] = ChildText(*c, "Desc");
          continue;
        }
        if (code == qoFldItemPrice) {
          if (name == "SalesPrice") row[f] = c->text();
          else if (name == "SalesAndPurchase") row[f] = ChildText(*c, "SalesPrice");
          else if (name == "SalesOrPurchase") {
            const std::string price = ChildText(*c, "Price");
            // An item priced as a percentage has no Price element, so a PricePercent of 5.0 is
            // shown as "5.0%".
            row[f] = price.empty() ? ChildText(*c, "PricePercent") + "%" : price;
          }
          continue;
        }
        if (IsCustom(code)) {
          if (name != "DataExtRet") continue;
          const std::string ext = ChildText(*c, "DataExtName");
          // The third custom column has position 2 and takes the value whose DataExtName equals
          // customNames_[2]. Matching by name is needed because a record may leave out fields that
          // have no value. A column beyond the collected names stays blank.
          const auto p = static_cast<std::size_t>(code - qoFldCustom1);
          if (p < customNames_.size() && customNames_[p] == ext) row[f] = ChildText(*c, "DataExtValue");
          continue;
        }
        auto it = FieldElements().find(code);
        if (it == FieldElements().end() || it->second != name) continue;
        // These elements are references that hold an id and a name; the cell gets the name.
        if (code == qoFldCustType || code == qoFldCustTerms || code == qoFldCustSalesRep) row[f] = ChildText(*c, "FullName");
        else if (code == qoFldCustBillToAddress) {
          // Stored un-escaped as every cell: markup that holds a reference gives its text.
          const std::string markup = InnerMarkup(*c);
          row[f] = markup.find('&') == std::string::npos ? markup : c->text();
        }
        else row[f] = c->text();
        break;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Starts a walk over all records, active or not, and returns the first, or null if there are none.
// It replaces Count, but the rows of an earlier table query stay as they were.
com::ComPtr<qcListObject> ListEntries::GetFirst(std::int32_t MaxReturned) {
  xmlBldr b;
  iteratorReply_ = b.QuerySingleExecute(Key() + "QueryRq", "All", "ActiveStatus", MaxReturned, 0);
  iteratorRecords_.clear();
  if (auto response = FirstResponse(iteratorReply_))
    for (auto r = response->firstChild(); r; r = r->nextSibling())
      if (r->Type() == xml::NodeType::Element) iteratorRecords_.push_back(r);
  count_ = static_cast<std::int32_t>(iteratorRecords_.size());
  cursor_ = 0;
  return GetNext();
}

com::ComPtr<qcListObject> ListEntries::GetNext() {
  // The iterator ends at Count, which a table query in between replaces; never past its records.
  if (cursor_ >= static_cast<std::size_t>(std::max(count_, 0)) || cursor_ >= iteratorRecords_.size()) return nullptr;
  auto customer = com::MakeObject<Customer>();
  // The cursor moves on before the record is read, so if reading raises, the next call goes on
  // with the following record.
  customer->FromDom(*iteratorRecords_[cursor_++]);
  return customer;
}

// Accepts two transaction types. Any other value raises and leaves the current type unchanged; as
// 0 is refused too, a type once set can be changed but not cleared.
void TxnEntries::SetTxnType(std::int32_t v) {
  if (v != 2 && v != 13) com::Raise(kErrNotSupported, "TxnEntries", "This version of tandrel does not support this feature.");
  txnType_ = v;
}

std::int32_t TxnEntries::GetAll(std::int32_t MaxReturned) {
  if (txnType_ == 0) com::Raise(kErrTxnTypeNotSet, "TxnEntries", "The TxnType property has not been set");
  const std::string name = EnumToXml(txnType_, qoeTxnType) + "QueryRq";
  xmlBldr b;
  b.NewClear();
  b.OpenAggregateOnly(name);
  b.WriteMaxReturned(MaxReturned);
  // From this version on only the transaction id may be requested, and another field raises before
  // anything is sent, leaving the earlier table in place. Older sessions send no field list, get
  // whole records and can fill any column that has a plain element.
  if (VersionAtLeast(40000))
    for (std::int32_t code : fields_) {
      if (code != qoFldTxnId)
        com::Raise(kErrNotSupported, "TxnEntries:FieldTag", "This version of tandrel does not support this feature.");
      b.CreateElement("IncludeRetElement", "TxnID");
    }
  b.EndAggregate(name);
  auto reply = b.NewSendRequest();
  std::vector<std::vector<std::string>> rows;
  auto response = FirstResponse(reply);
  for (auto r = response ? response->firstChild() : nullptr; r; r = r->nextSibling()) {
    if (r->Type() != xml::NodeType::Element) continue;
    std::vector<std::string> row(fields_.size());
    // A field is the first element of its name inside the record, at any depth.
    for (std::size_t f = 0; f < fields_.size(); ++f) {
      auto it = FieldElements().find(fields_[f]);
      // A code without a plain element, such as a custom field, leaves its cell blank here.
      if (it == FieldElements().end()) continue;
      if (auto element = FirstDescendant(*r, it->second)) row[f] = CellText(*element);
    }
    rows.push_back(std::move(row));
  }
  SetRows(std::move(rows));
  return 0;
}

const com::DispatchTable& ListEntries::Table() const {
  using L = ListEntries;
  // Fields is bound to the Member versions, which carry the codes as a Variant array for callers
  // that go through dispatch.
  static const auto table = com::DispatchTable::Build<L>("ListEntries")
                                .Property("IncludeCustomFields", &L::IncludeCustomFields, &L::SetIncludeCustomFields)
                                .Property("ListType", &L::ListType, &L::SetListType)
                                .Property("Fields", &L::FieldsMember, &L::SetFieldsMember)
                                .Get("Count", &L::Count)
                                .Get("FieldValueStrings", &L::FieldValueStrings)
                                .Method("GetNext", &L::GetNext)
                                .Method("GetFirst", &L::GetFirst)
                                .Method("GetByActiveStatus", &L::GetByActiveStatus)
                                .Done();
  return table;
}

const com::DispatchTable& TxnEntries::Table() const {
  using T = TxnEntries;
  static const auto table = com::DispatchTable::Build<T>("TxnEntries")
                                .Property("TxnType", &T::TxnType, &T::SetTxnType)
                                .Property("Fields", &T::FieldsMember, &T::SetFieldsMember)
                                .Get("Count", &T::Count)
                                .Get("FieldValueStrings", &T::FieldValueStrings)
                                .Method("GetAll", &T::GetAll)
                                .Done();
  return table;
}

}  // namespace tandrel
