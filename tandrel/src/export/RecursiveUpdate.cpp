// The recursive update: references collected while update exports run, and the fetch pass
// that exports the referenced records afterwards, one level deep.
#include <functional>
#include <string>
#include <vector>

#include "ExportRun.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/LibraryState.h"
#include "tandrel/export/DBInterface.h"
#include "tandrel/export/modAccess.h"
#include "tandrel/names/Entities.h"
#include "tandrel/xmlBldr.h"
#include "xml/document.h"
#include "xml/node.h"

namespace tandrel {
namespace exportdb {
namespace {

constexpr std::int32_t kCustomerType = 14, kVendorType = 20;

bool Collecting() {
  const auto& s = State().session;
  return s.databaseRecursiveUpdates && s.databaseMode == qoDBUpdate && Module().setsCreated;
}

std::vector<std::string> ChildTexts(const xml::Node& n) {
  std::vector<std::string> out;
  for (auto c = n.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) out.push_back(c->text());
  return out;
}

std::string Child(const xml::Node& n, std::string_view name) {
  for (auto c = n.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && c->baseName() == name) return c->text();
  return {};
}

// One query of the fetch pass; its answer goes into the export's target. A query the package
// refuses exports nothing and raises nothing, as any query does with a status: the pass goes on
// with its next step (a statusCode that is no number reads as 0 and refuses nothing). A failure
// of the exchange itself reaches the caller.
void FetchAndExport(const std::string& rq, const std::function<void(xmlBldr&)>& body, const std::string& table) {
  xmlBldr b;
  b.NewClear();
  b.OpenAggregateOnly(rq);
  body(b);
  b.EndAggregate(rq);
  auto reply = b.NewSendRequest();
  if (!reply || b.ErrNumber() != 0) return;
  auto& m = Module();
  m.nestingAllowed = true;
  ExportFirstResponse(*reply, m.exportTarget, table);
}

// One name by its ListID or full name, with its custom fields.
void FetchName(const char* rq, const char* element, const std::string& value, const std::string& table) {
  FetchAndExport(rq, [&](xmlBldr& q) {
    q.CreateElement(element, value);
    q.CreateElement("OwnerID", "0", 20000);  // custom fields from 2.0
  }, table);
}

void Ids(xmlBldr& b, const char* element, const std::vector<std::string>& ids) {
  for (const auto& id : ids) b.CreateElement(element, id);
}

}  // namespace

void CollectAppliedToTxn(const std::string& table, const xml::Node& appliedTo) {
  if (!Collecting()) return;
  const auto texts = ChildTexts(appliedTo);
  if (texts.size() < 2) return;
  auto& m = Module();
  if (table == "receivepayment" && texts[1] == "Invoice") m.invoices.Add(texts[0]);
  if ((table == "billpaymentcheck" || table == "billpaymentcreditcard") && texts[1] == "Bill") m.bills.Add(texts[0]);
}

void CollectLinkedOrder(const std::string& txnId, const std::string& txnType) {
  if (!Collecting()) return;
  auto& m = Module();
  if (txnType == "SalesOrder") m.salesOrders.Add(txnId);
  else if (txnType == "PurchaseOrder") m.purchaseOrders.Add(txnId);
}

void CollectListReference(const std::string& table, const std::string& refName, const xml::Node& ref) {
  auto& m = Module();
  if (!Collecting() || m.fetchingReferences) return;
  const std::string upper = AsciiUpper(table);
  if (refName == "CustomerRef" || refName == "VendorRef") {
    if (upper == "PURCHASEORDER" || upper == "PURCHASEORDERLINE" || upper == "ITEMRECEIPT" || upper == "TXNITEMLINE" ||
        upper == "SALESRECEIPT")
      return;
    const std::string id = Child(ref, "ListID");
    if (!id.empty()) m.entities.Add(id + ":" + Child(ref, "FullName"));
  } else if (refName == "ItemRef") {
    // A reference that names its item by full name alone is fetched by that name.
    const std::string id = Child(ref, "ListID");
    if (!id.empty()) m.items.Add(id);
    else if (const std::string name = Child(ref, "FullName"); !name.empty()) m.itemNames.Add(name);
  }
}

}  // namespace exportdb

using namespace exportdb;

bool DBInterface::DatabaseRecursiveUpdates() const { return State().session.databaseRecursiveUpdates; }
void DBInterface::SetDatabaseRecursiveUpdates(bool v) { State().session.databaseRecursiveUpdates = v; }

void DBInterface::DynUpdateInit() {
  auto& m = Module();
  if (!State().session.databaseRecursiveUpdates || m.fetchingReferences) return;
  m.invoices = {};
  m.bills = {};
  m.salesOrders = {};
  m.purchaseOrders = {};
  m.entities = {};
  m.items = {};
  m.itemNames = {};
  m.setsCreated = true;
}

void DBInterface::DynProcessUpdates() {
  auto& session = State().session;
  auto& m = Module();
  if (!session.databaseRecursiveUpdates || session.databaseMode != qoDBUpdate || m.fetchingReferences) return;
  m.fetchingReferences = true;
  session.databaseMode = qoDBReSynch;
  struct Restore {
    ~Restore() {
      State().session.databaseMode = qoDBUpdate;
      Module().fetchingReferences = false;
    }
  } restore;
  if (!m.entities.empty()) {
    // Which names are customers and which vendors: looked up into a list of their own, which is
    // not exported. Each is then fetched in the list's order: a customer with its ancestors,
    // shortest first, a vendor alone; employees and other names are not fetched.
    std::vector<std::string> ids;
    ids.reserve(m.entities.order.size());
    for (const auto& entry : m.entities.order) ids.push_back(entry.substr(0, entry.find(':')));
    auto names = com::MakeObject<Entities>();
    names->GetByListIDs(ids);
    for (const auto& name : names->Elements()) {
      if (name->ObjectType() == kVendorType) FetchName("VendorQueryRq", "ListID", name->ListID(), "Vendor");
      if (name->ObjectType() != kCustomerType) continue;
      FetchName("CustomerQueryRq", "ListID", name->ListID(), "Customer");
      const std::string fullName = name->FullName();
      for (auto at = fullName.find(':'); at != std::string::npos; at = fullName.find(':', at + 1))
        FetchName("CustomerQueryRq", "FullName", fullName.substr(0, at), "Customer");
    }
  }
  // An item query names its items by ListID or by FullName, never both: the items named by full
  // name alone go in a query of their own after the one by ListID.
  for (const auto& [element, set] : {std::pair{"ListID", &m.items}, std::pair{"FullName", &m.itemNames}}) {
    if (set->empty()) continue;
    FetchAndExport("ItemQueryRq", [&](xmlBldr& q) {
      Ids(q, element, set->order);
      q.CreateElement("OwnerID", "0", 20000);  // custom fields from 2.0
    }, "Items");
  }
  struct Txns {
    KeySet* set;
    const char* rq;
    const char* table;
    std::int32_t linkedFrom;  // the version whose query has IncludeLinkedTxns
  };
  for (const Txns& t : {Txns{&m.invoices, "InvoiceQueryRq", "Invoice", 0}, Txns{&m.bills, "BillQueryRq", "Bill", 0},
                        Txns{&m.salesOrders, "SalesOrderQueryRq", "SalesOrder", 0},
                        Txns{&m.purchaseOrders, "PurchaseOrderQueryRq", "PurchaseOrder", 30000}}) {
    if (t.set->empty()) continue;
    FetchAndExport(t.rq, [&](xmlBldr& q) {
      Ids(q, "TxnID", t.set->order);
      q.CreateElement("IncludeLineItems", "true");
      q.CreateElement("IncludeLinkedTxns", "true", t.linkedFrom);
      q.CreateElement("OwnerID", "0", 20000);  // custom fields from 2.0
    }, t.table);
  }
}

void DBInterface::SendOutputToDB(const com::Variant& oDomDoc, const std::string& MDBPath, const std::string& TableName,
                                 std::int32_t TotalRecs, std::int32_t CurrentRec, bool& bCancelRet) {
  auto& m = Module();
  auto* node = oDomDoc.vt() == com::VT_DISPATCH ? xml::Node::FromDispatch(oDomDoc.ToDispatch().get()) : nullptr;
  if (!node) com::Raise(13, "DBInterface", "Type mismatch");
  m.sendTotalRecs = TotalRecs;
  m.sendCurrentRec = CurrentRec;
  struct Reset {
    ~Reset() { Module().sendTotalRecs = 0; }
  } reset;
  m.exportCancelled = false;
  ExportFirstResponse(*node, MDBPath, TableName);
  bCancelRet = m.exportCancelled;
}

const com::DispatchTable& DBInterface::Table() const {
  using D = DBInterface;
  static const auto table = com::DispatchTable::Build<D>("DBInterface")
                                .Method("DynUpdateInit", &D::DynUpdateInit)
                                .Method("DynProcessUpdates", &D::DynProcessUpdates)
                                .Property("DatabaseRecursiveUpdates", &D::DatabaseRecursiveUpdates,
                                          &D::SetDatabaseRecursiveUpdates)
                                .Method("SendOutputToDB", &D::SendOutputToDB)
                                .Done();
  return table;
}

}  // namespace tandrel
