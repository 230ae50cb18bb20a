// Data-extension definitions and values: DataExtDefAddRq, DataExtDefModRq, DataExtDefQueryRq,
// DataExtDefDelRq, DataExtAddRq, DataExtModRq, DataExtDelRq, and the DataExtRet elements
// of the records they extend.
#include "DataExt.h"

#include <algorithm>

#include "Kinds.h"
#include "ListKinds.h"
#include "Sql.h"

namespace qbxmlrp {
namespace {

constexpr const char* kTypes = "enum(AMTTYPE,DATETIMETYPE,INTTYPE,PERCENTTYPE,PRICETYPE,QUANTYPE,STR1024TYPE,STR255TYPE)";
// The transactions a value may extend (only journal entries are found here yet).
constexpr const char* kTxnTypes =
    "enum(ARRefundCreditCard,Bill,BillPaymentCheck,BillPaymentCreditCard,BuildAssembly,Charge,Check,CreditCardCharge,"
    "CreditCardCredit,CreditMemo,Deposit,Estimate,InventoryAdjustment,Invoice,ItemReceipt,JournalEntry,PurchaseOrder,"
    "ReceivePayment,SalesOrder,SalesReceipt,SalesTaxPaymentCheck,VendorCredit)";
// Used both for the kinds a definition is assigned to and for the kind named with a value, so a
// kind added here is accepted in both places.
constexpr const char* kObjects =
    "enum(Account,Class,Company,Customer,Employee,OtherName,Vendor,JournalEntry)";

// Puts a comma before each piece but the first: Account and Class become "Account,Class". Nothing
// is escaped, which works because the joined names come from the kObjects list and hold no commas.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += (s.empty() ? "" : ",") + x;
  return s;
}

// Undoes Join: "Account,Class" gives the two names. Empty text gives no pieces at all, so a
// definition assigned to nothing writes no AssignToObject.
std::vector<std::string> Split(const std::string& joined) {
  std::vector<std::string> out;
  for (std::size_t start = 0; start < joined.size();) {
    std::size_t comma = joined.find(',', start);
    if (comma == std::string::npos) comma = joined.size();
    out.push_back(joined.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// The answer of one definition from its row (owner, name, type, the objects it is assigned to).
void WriteDef(RequestContext& ctx, const Statement& s) {
  ctx.out.Open("DataExtDefRet");
  ctx.out.Leaf("OwnerID", s.Text(0));
  ctx.out.Leaf("DataExtName", s.Text(1));
  ctx.out.Leaf("DataExtType", s.Text(2));
  for (const auto& a : Split(s.Text(3))) ctx.out.Leaf("AssignToObject", a);
  ctx.out.Close("DataExtDefRet");
}

// Refuses a name the owner already uses, stores the definition and answers from the request's
// values without reading the row back.
Status DefAdd(RequestContext& ctx) {
  auto body = FirstElement(ctx.rq);
  const std::string owner = ChildText(*body, "OwnerID").value_or("0"), name = ChildText(*body, "DataExtName").value_or("");
  // The name column is declared NOCASE, so "color" is taken when "Color" exists. The same name
  // under another owner is a different definition.
  auto& exists = ctx.company.db().Prepare("SELECT 1 FROM data_ext_defs WHERE owner_id = ? AND name = ?");
  exists.Bind(1, std::string_view(owner)).Bind(2, std::string_view(name));
  bool taken = exists.Step();
  exists.Reset();
  if (taken) return Error(3100, "The name \"" + name + "\" of the list element is already in use.");
  const std::string type = ChildText(*body, "DataExtType").value_or("");
  const auto assign = ChildTexts(*body, "AssignToObject");
  ctx.company.db()
      .Prepare("INSERT INTO data_ext_defs(owner_id, name, data_ext_type, assign_to) VALUES(?, ?, ?, ?)")
      .Bind(1, std::string_view(owner)).Bind(2, std::string_view(name)).Bind(3, std::string_view(type))
      .Bind(4, std::string_view(Join(assign))).Run();
  ctx.out.Open("DataExtDefRet");
  ctx.out.Leaf("OwnerID", owner);
  ctx.out.Leaf("DataExtName", name);
  ctx.out.Leaf("DataExtType", type);
  for (auto& a : assign) ctx.out.Leaf("AssignToObject", a);
  ctx.out.Close("DataExtDefRet");
  return Ok();
}

// Without an OwnerID the request gets the definitions of all owners. The filter is applied to the
// rows as they are read, and `n` counts those written, so a request whose owners have none is
// answered as nothing found.
Status DefQuery(RequestContext& ctx) {
  auto owners = ChildTexts(ctx.rq, "OwnerID");
  auto& s = ctx.company.db().Prepare("SELECT owner_id, name, data_ext_type, assign_to FROM data_ext_defs ORDER BY owner_id, name");
  std::size_t n = 0;
  while (s.Step()) {
    const std::string owner = s.Text(0);
    if (!owners.empty() && std::find(owners.begin(), owners.end(), owner) == owners.end()) continue;
    WriteDef(ctx, s);
    ++n;
  }
  return n ? Ok() : NothingFound();
}

// A definition renamed, assigned to more objects or taken off some; its values follow a new name.
Status DefMod(RequestContext& ctx) {
  auto body = FirstElement(ctx.rq);
  Database& db = ctx.company.db();
  const std::string owner = ChildText(*body, "OwnerID").value_or(""), name = ChildText(*body, "DataExtName").value_or("");
  auto& def = db.Prepare("SELECT assign_to FROM data_ext_defs WHERE owner_id = ? AND name = ?");
  def.Bind(1, std::string_view(owner)).Bind(2, std::string_view(name));
  if (!def.Step()) {
    def.Reset();
    return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  }
  // The list is copied out as strings before the reset, since it is changed and stored again
  // further down.
  std::vector<std::string> assigned = Split(def.Text(0));
  def.Reset();
  // Without a new name the old one stands in, so the updates below need no case of their own for a
  // change that only touches the assignments.
  const std::string newName = ChildText(*body, "DataExtNewName").value_or(name);
  if (newName != name) {
    auto& taken = db.Prepare("SELECT 1 FROM data_ext_defs WHERE owner_id = ? AND name = ?");
    taken.Bind(1, std::string_view(owner)).Bind(2, std::string_view(newName));
    const bool inUse = taken.Step();
    taken.Reset();
    if (inUse) return Error(3100, "The name \"" + newName + "\" of the list element is already in use.");
  }
  // An object already assigned is not added twice. Removals follow the additions, so an object
  // named in both ends up removed: "Account" with Class added and Account removed becomes "Class".
  for (const auto& a : ChildTexts(*body, "AssignToObject"))
    if (std::find(assigned.begin(), assigned.end(), a) == assigned.end()) assigned.push_back(a);
  for (const auto& r : ChildTexts(*body, "RemoveFromObject")) std::erase(assigned, r);
  // Finds the row by its old name while setting the new one, so both names are bound.
  db.Prepare("UPDATE data_ext_defs SET name = ?, assign_to = ? WHERE owner_id = ? AND name = ?")
      .Bind(1, std::string_view(newName)).Bind(2, std::string_view(Join(assigned))).Bind(3, std::string_view(owner))
      .Bind(4, std::string_view(name)).Run();
  // Values refer to their definition by owner and name, not by an id. Left under the old name they
  // would drop out of the join in WriteDataExtRets.
  db.Prepare("UPDATE data_ext_values SET name = ? WHERE owner_id = ? AND name = ?")
      .Bind(1, std::string_view(newName)).Bind(2, std::string_view(owner)).Bind(3, std::string_view(name)).Run();
  // Reads the row under its new name so that the reply shows what is stored, including the type,
  // which the request does not carry. The columns stand in the order WriteDef expects, and the
  // reset waits until WriteDef has read them.
  auto& row = db.Prepare("SELECT owner_id, name, data_ext_type, assign_to FROM data_ext_defs WHERE owner_id = ? AND name = ?");
  row.Bind(1, std::string_view(owner)).Bind(2, std::string_view(newName));
  row.Step();
  WriteDef(ctx, row);
  row.Reset();
  return Ok();
}

// The definition's owner and name stand in the request itself.
Status DefDel(RequestContext& ctx) {
  const std::string owner = ChildText(ctx.rq, "OwnerID").value_or(""), name = ChildText(ctx.rq, "DataExtName").value_or("");
  ctx.company.db().Prepare("DELETE FROM data_ext_defs WHERE owner_id = ? AND name = ?")
      .Bind(1, std::string_view(owner)).Bind(2, std::string_view(name)).Run();
  // Changes counts the rows of the latest statement, so it is asked before the next DELETE
  // replaces that count. Zero means there was no such definition.
  if (ctx.company.db().Changes() == 0) return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  // The schema ties no values to definitions by a foreign key, so they are deleted here. Otherwise
  // a later definition of the same owner and name would bring the old values back.
  ctx.company.db().Prepare("DELETE FROM data_ext_values WHERE owner_id = ? AND name = ?")
      .Bind(1, std::string_view(owner)).Bind(2, std::string_view(name)).Run();
  ctx.out.Leaf("OwnerID", owner);
  ctx.out.Leaf("DataExtName", name);
  return Ok();
}

// The object a value belongs to: "Company", a list record or a transaction.
std::optional<std::string> Target(RequestContext& ctx, const xml::Node& body, std::string& failed) {
  // The first type element present decides: a list record, then a transaction, then the company.
  // Each way of finding nothing fills `failed` with the message that the callers put into their
  // error.
  if (auto type = ChildText(body, "ListDataExtType")) {
    Ref ref = RefOf(body, "ListObjRef");
    const ListKind* k = FindListKind(*type);
    // An unknown list kind gives a null pointer, so it is tested before the reference is resolved;
    // it ends in the same message as a record that is not found.
    auto id = k ? Resolve(ctx.company, *k, ref) : std::nullopt;
    if (!id) failed = "There is an invalid reference to QuickBooks " + *type + " \"" + RefText(ref) + "\" in the data extension.";
    return id;
  }
  if (auto type = ChildText(body, "TxnDataExtType")) {
    std::string id = ChildText(body, "TxnID").value_or("");
    // The lookup goes to the journal entries whichever transaction type was named; the type only
    // appears in the message.
    auto& s = ctx.company.db().Prepare("SELECT 1 FROM journal_entries WHERE txn_id = ?");
    s.Bind(1, std::string_view(id));
    bool found = s.Step();
    s.Reset();
    if (!found) {
      failed = "There is an invalid reference to QuickBooks " + *type + " \"" + id + "\" in the data extension.";
      return std::nullopt;
    }
    return id;
  }
  // The company has no id of its own, so this fixed word serves as one. It cannot meet a ListID or
  // TxnID, which begin with a hexadecimal number and a dash.
  if (ChildText(body, "OtherDataExtType")) return std::string("Company");
  failed = "The data extension names no object.";
  return std::nullopt;
}

// Serves both adding and modifying a value. The definition is checked first, then the object, then
// whether a value is there already; the flag only decides which answer to that last question is an
// error.
Status ValueSet(RequestContext& ctx, bool add) {
  auto body = FirstElement(ctx.rq);
  const std::string owner = ChildText(*body, "OwnerID").value_or("0"), name = ChildText(*body, "DataExtName").value_or("");
  auto& def = ctx.company.db().Prepare("SELECT data_ext_type FROM data_ext_defs WHERE owner_id = ? AND name = ?");
  def.Bind(1, std::string_view(owner)).Bind(2, std::string_view(name));
  if (!def.Step()) return Error(3140, "There is an invalid reference to QuickBooks data extension \"" + name + "\".");
  const std::string type = def.Text(0);
  def.Reset();
  std::string failed;
  auto target = Target(ctx, *body, failed);
  if (!target) return Error(3140, failed);
  const std::string value = ChildText(*body, "DataExtValue").value_or("");
  auto& has = ctx.company.db().Prepare("SELECT 1 FROM data_ext_values WHERE owner_id = ? AND name = ? AND object_id = ?");
  has.Bind(1, std::string_view(owner)).Bind(2, std::string_view(name)).Bind(3, std::string_view(*target));
  bool exists = has.Step();
  has.Reset();
  // An add needs the value to be absent and a modification needs it to be present, so past these
  // two lines the request and the table agree.
  if (add && exists) return Error(3100, "The name \"" + name + "\" of the list element is already in use.");
  if (!add && !exists) return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  // One statement does for both: after the checks above, an add takes the insert and a
  // modification takes the update of the row with the same owner, name and object.
  ctx.company.db()
      .Prepare("INSERT INTO data_ext_values(owner_id, name, object_id, value) VALUES(?, ?, ?, ?) "
               "ON CONFLICT(owner_id, name, object_id) DO UPDATE SET value = excluded.value")
      .Bind(1, std::string_view(owner)).Bind(2, std::string_view(name)).Bind(3, std::string_view(*target))
      .Bind(4, std::string_view(value)).Run();
  ctx.out.Open("DataExtRet");
  ctx.out.Leaf("OwnerID", owner);
  ctx.out.Leaf("DataExtName", name);
  // The type comes from the definition, as the request for a value does not give one.
  ctx.out.Leaf("DataExtType", type);
  ctx.out.Leaf("DataExtValue", value);
  ctx.out.Close("DataExtRet");
  return Ok();
}

// Deletes the value of one object and leaves the definition in place. No separate look at the
// definition is needed: without a matching value nothing is deleted, and the count below turns
// that into the error.
Status ValueDel(RequestContext& ctx) {
  auto body = FirstElement(ctx.rq);
  const std::string owner = ChildText(*body, "OwnerID").value_or("0"), name = ChildText(*body, "DataExtName").value_or("");
  std::string failed;
  auto target = Target(ctx, *body, failed);
  if (!target) return Error(3140, failed);
  ctx.company.db().Prepare("DELETE FROM data_ext_values WHERE owner_id = ? AND name = ? AND object_id = ?")
      .Bind(1, std::string_view(owner)).Bind(2, std::string_view(name)).Bind(3, std::string_view(*target)).Run();
  if (ctx.company.db().Changes() == 0) return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  ctx.out.Leaf("OwnerID", owner);
  ctx.out.Leaf("DataExtName", name);
  return Ok();
}

}  // namespace

// Writes only the extensions of the owners asked for, so an empty list writes none, unlike
// DefQuery, where it means all owners. The join supplies the type, which is stored with the
// definition and not with the value.
void WriteDataExtRets(RequestContext& ctx, const std::string& objectId, const std::vector<std::string>& ownerIds) {
  auto& s = ctx.company.db().Prepare(
      "SELECT v.owner_id, v.name, d.data_ext_type, v.value FROM data_ext_values v "
      "JOIN data_ext_defs d ON d.owner_id = v.owner_id AND d.name = v.name WHERE v.object_id = ? ORDER BY v.owner_id, v.name");
  s.Bind(1, std::string_view(objectId));
  while (s.Step()) {
    const std::string owner = s.Text(0);
    if (std::find(ownerIds.begin(), ownerIds.end(), owner) == ownerIds.end()) continue;
    ctx.out.Open("DataExtRet");
    // Owner "0" is also what DefAdd, ValueSet and ValueDel assume when no OwnerID is given; its
    // values are written without the element.
    if (owner != "0") ctx.out.Leaf("OwnerID", owner);
    ctx.out.Leaf("DataExtName", s.Text(1));
    ctx.out.Leaf("DataExtType", s.Text(2));
    ctx.out.Leaf("DataExtValue", s.Text(3));
    ctx.out.Close("DataExtRet");
  }
}

void AddDataExtKinds(Kinds& k) {
  Descriptions& d = k.descriptions();
  d.Define("DataExtDefAdd", std::string("OwnerID!:guid DataExtName!:text(31) DataExtType!:") + kTypes + " AssignToObject*:" + kObjects);
  d.Define("DataExtDefMod", std::string("OwnerID!:guid DataExtName!:text(31) DataExtNewName:text(31) AssignToObject*:") +
                                kObjects + " RemoveFromObject*:" + kObjects);
  // The three requests about a value name their object in the same way, so they share this text;
  // adding and modifying append the value itself, deleting does not.
  const std::string value = std::string("OwnerID!:guid DataExtName!:text(31) ListDataExtType:") + kObjects +
                            "|TxnDataExtType:" + kTxnTypes + "|OtherDataExtType:enum(Company) ListObjRef:Ref|TxnID:id";
  d.Define("DataExtAdd", value + " DataExtValue!");
  d.Define("DataExtMod", value + " DataExtValue!");
  d.Define("DataExtDel", value);
  k.Add("DataExtDefAddRq", "DataExtDefAdd!:DataExtDefAdd@2.0", DefAdd);
  k.Add("DataExtDefModRq", "DataExtDefMod!:DataExtDefMod@2.0 IncludeRetElement*:text(50)@4.0", DefMod);
  k.Add("DataExtDefQueryRq", "OwnerID*:guid AssignToObject*", DefQuery);
  k.Add("DataExtDefDelRq", "OwnerID!:guid@2.0 DataExtName!:text(31)", DefDel);
  // The handlers take only the context, so these two lambdas supply the flag that makes ValueSet
  // add or modify.
  k.Add("DataExtAddRq", "DataExtAdd!:DataExtAdd@2.0", [](RequestContext& c) { return ValueSet(c, true); });
  k.Add("DataExtModRq", "DataExtMod!:DataExtMod", [](RequestContext& c) { return ValueSet(c, false); });
  k.Add("DataExtDelRq", "DataExtDel!:DataExtDel", ValueDel);
}

}  // namespace qbxmlrp
