// The stock kinds: inventory adjustments (each line a quantity difference, its value moving at
// the item's average cost, or a new quantity and value) and assembly builds (the components
// one assembly takes, times the quantity, leave their stock and their value goes into the
// assembly's; a build short of a component is refused). Both are added, queried with the
// transaction filters (lines only when asked) and deleted, a delete giving the stock back.
#include <cmath>
#include <map>

#include "Kinds.h"
#include "ListKinds.h"
#include "TxnFilters.h"

namespace qbxmlrp {
namespace {

// Makes the tables when a company file has none yet; IF NOT EXISTS makes a repeated call harmless,
// so both adds, the query and IsInventoryTxn call it before their own SQL. A header's item_id and
// quantity are filled for a build and stay NULL for an adjustment. A line's quantity and value are
// signed differences, which is what lets RemoveInventoryTxn undo a transaction by subtracting
// them.
void EnsureTables(CompanyFile& c) {
  c.db().Exec(
      "CREATE TABLE IF NOT EXISTS inventory_txns(txn_id TEXT PRIMARY KEY, kind TEXT NOT NULL, txn_number INTEGER NOT "
      "NULL, txn_date TEXT NOT NULL, account_id TEXT, customer_id TEXT, class_id TEXT, item_id TEXT, ref_number TEXT, "
      "memo TEXT, quantity TEXT, edit_sequence TEXT NOT NULL, time_created TEXT NOT NULL, time_modified TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS inventory_txns_kind ON inventory_txns(kind, txn_number);"
      "CREATE TABLE IF NOT EXISTS inventory_lines(txn_id TEXT NOT NULL, position INTEGER NOT NULL, txn_line_id TEXT "
      "NOT NULL, item_id TEXT NOT NULL, quantity TEXT NOT NULL, value REAL NOT NULL, PRIMARY KEY(txn_id, position));");
}

// Gives at most five decimals: 2.5 is printed as 2.50000 and trimmed to 2.5, while 10 goes from
// 10.00000 to "10." and then to 10. The decimal point stops the trimming, so the zero of 10 itself
// stays. A tiny negative such as -0.000001 would end as -0 and is given as 0.
std::string Number(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.5f", v);
  std::string out = buffer;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}
// Rounds to the nearest cent instead of cutting off: -33.338 becomes -3334.
std::int64_t ToCents(double v) { return std::llround(v * 100); }

// What one line does to one item: its stock as read before the change, and the signed amounts to
// add to it. The add handlers fill these and Store turns each into a stored line and a new stock.
struct Change {
  ItemStock stock;
  double quantity = 0, value = 0;  // the differences
};

// The header every stock kind shares, stored with its lines; the stock moved by `changes`.
std::string Store(RequestContext& ctx, const char* kind, const xml::Node& body, const std::optional<std::string>& accountId,
                  const std::optional<std::string>& customerId, const std::optional<std::string>& classId,
                  const std::optional<std::string>& itemId, const std::optional<std::string>& quantity,
                  const std::vector<Change>& changes) {
  // Writes the header, then a line and the moved stock for each change, and returns the new id. It
  // refuses nothing, so the handlers must finish their checks before calling it. For a build the
  // assembly is not among the changes; BuildAdd moves that stock itself.
  CompanyFile& c = ctx.company;
  const std::string txnId = c.NewTxnId(), now = c.NowText();
  // Numbers run separately for each kind, one above the highest still stored: after 1, 2 and 3
  // comes 4, but if 3 was deleted the next is 3 again. COALESCE makes the first one 1, as MAX over
  // no rows is NULL.
  std::int64_t number = 1;
  auto& last = c.db().Prepare("SELECT COALESCE(MAX(txn_number), 0) + 1 FROM inventory_txns WHERE kind = ?");
  last.Bind(1, std::string_view(kind));
  if (last.Step()) number = last.Int(0);
  last.Reset();
  // A missing date and the literal text None both mean today by the company file's clock.
  std::string date = ChildText(body, "TxnDate").value_or(IsoDate(c.clock().Now()));
  if (date == "None") date = IsoDate(c.clock().Now());
  // Some bound views point into temporaries, such as the edit sequence, that live until the end of
  // this statement, so Run has to stay in the same chain as the binds.
  c.db().Prepare("INSERT INTO inventory_txns(txn_id, kind, txn_number, txn_date, account_id, customer_id, class_id, "
                 "item_id, ref_number, memo, quantity, edit_sequence, time_created, time_modified) VALUES(?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(txnId)).Bind(2, std::string_view(kind)).Bind(3, number).Bind(4, std::string_view(date))
      .Bind(5, accountId).Bind(6, customerId).Bind(7, classId).Bind(8, itemId).Bind(9, ChildText(body, "RefNumber"))
      .Bind(10, ChildText(body, "Memo")).Bind(11, quantity).Bind(12, std::string_view(c.NextEditSequence()))
      .Bind(13, std::string_view(now)).Bind(14, std::string_view(now)).Run();
  auto& line = c.db().Prepare("INSERT INTO inventory_lines(txn_id, position, txn_line_id, item_id, quantity, value) "
                              "VALUES(?, ?, ?, ?, ?, ?)");
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Change& ch = changes[i];
    line.Bind(1, std::string_view(txnId)).Bind(2, std::int64_t(i)).Bind(3, std::string_view(c.NewTxnId()))
        .Bind(4, std::string_view(ch.stock.listId)).Bind(5, std::string_view(Number(ch.quantity)))
        .Bind(6, std::string_view(Number(ch.value))).Run();
    ItemStock moved = ch.stock;
    moved.quantity += ch.quantity;
    moved.value += ch.value;
    SetStock(c, moved);
  }
  ctx.events.push_back({"Txn", kind, "Add", txnId, ""});
  return txnId;
}

// The stock kinds' answers: three statements whatever the count (headers, lines when asked).
std::size_t Write(RequestContext& ctx, const std::string& kind, const std::string& clause,
                  const std::vector<std::string>& params, long limit, bool withLines) {
  // Serves the queries and also the adds, which pass their new id as the condition and so answer
  // in the same form as a query. The count returned is of headers, not lines.
  CompanyFile& c = ctx.company;
  std::vector<std::string> bound{kind};
  bound.insert(bound.end(), params.begin(), params.end());
  // The clause brings its own WHERE, whose six characters are cut off so that it can follow the
  // kind with AND: "WHERE t.txn_id = ?" becomes "t.txn_id = ?". The kind's placeholder stands
  // first, hence its place at the front of the bound values. A negative limit means none. Lines
  // and headers both select through this text, order and limit included, so they cover the same
  // transactions.
  const std::string selected = "SELECT t.txn_id FROM inventory_txns t WHERE t.kind = ?" +
                               (clause.empty() ? std::string() : " AND " + clause.substr(6)) + " ORDER BY t.txn_number" +
                               (limit >= 0 ? " LIMIT " + std::to_string(limit) : std::string());
  const bool build = kind == "BuildAssembly";
  // The lines are written out first, gathered by transaction id, so the header loop can put them
  // in place without a further query for each transaction.
  std::map<std::string, std::string> lineText;
  if (withLines) {
    auto& read = c.db().Prepare(
        "SELECT l.txn_id, l.txn_line_id, l.item_id, i.full_name, l.quantity, l.value, (SELECT value FROM item_fields "
        "WHERE list_id = l.item_id AND tag = 'QuantityOnHand') FROM inventory_lines l JOIN items i ON i.list_id = "
        "l.item_id WHERE l.txn_id IN (" + selected + ") ORDER BY l.txn_id, l.position");
    BindAll(read, bound);
    while (read.Step()) {
      Reply line(lineText[read.Text(0)]);
      if (build) {
        // A component as the build took it: what it has left and what the build needed.
        line.Open("ComponentItemLineRet");
        line.Ref("ItemRef", read.Text(2), read.Text(3));
        line.Leaf("QuantityOnHand", read.IsNull(6) ? "0" : Number(std::atof(read.Text(6).c_str())));
        // A build stores what it took as a negative difference, so the sign is turned: a stored
        // -10 is answered as 10 needed.
        line.Leaf("QuantityNeeded", Number(-std::atof(read.Text(4).c_str())));
        line.Close("ComponentItemLineRet");
      } else {
        line.Open("InventoryAdjustmentLineRet");
        line.Leaf("TxnLineID", read.Text(1));
        line.Ref("ItemRef", read.Text(2), read.Text(3));
        line.Leaf("QuantityDifference", read.Text(4));
        line.Leaf("ValueDifference", AmountText(ToCents(std::atof(read.Text(5).c_str()))));
        line.Close("InventoryAdjustmentLineRet");
      }
    }
  }
  // The columns are read by position below: 5 and 6 the account, 9 and 10 the customer, 11 and 12
  // the class, 14 and 15 the assembly. A column added in the middle would shift them. The left
  // joins keep a header whose optional references are NULL.
  auto& s = c.db().Prepare(
      "SELECT t.txn_id, t.time_created, t.time_modified, t.edit_sequence, t.txn_number, t.account_id, a.full_name, "
      "t.txn_date, t.ref_number, t.customer_id, cu.full_name, t.class_id, k.full_name, t.memo, t.item_id, i.full_name, "
      "t.quantity, (SELECT value FROM item_fields WHERE list_id = t.item_id AND tag = 'QuantityOnHand') FROM "
      "inventory_txns t LEFT JOIN accounts a ON a.list_id = t.account_id LEFT JOIN customers cu ON cu.list_id = "
      "t.customer_id LEFT JOIN classes k ON k.list_id = t.class_id LEFT JOIN items i ON i.list_id = t.item_id WHERE "
      "t.txn_id IN (" + selected + ") ORDER BY t.txn_number");
  BindAll(s, bound);
  const std::string ret = kind + "Ret";
  std::size_t n = 0;
  while (s.Step()) {
    ctx.out.Open(ret);
    ctx.out.TxnHead(s);
    if (build) {
      ctx.out.Ref("ItemInventoryAssemblyRef", s.Text(14), s.Text(15));
      ctx.out.Leaf("TxnDate", s.Text(7));
      if (!s.IsNull(8)) ctx.out.Leaf("RefNumber", s.Text(8));
      if (!s.IsNull(13)) ctx.out.Leaf("Memo", s.Text(13));
      ctx.out.Leaf("IsPending", "false");
      ctx.out.Leaf("QuantityToBuild", s.Text(16));
      ctx.out.Leaf("QuantityOnHand", s.IsNull(17) ? "0" : Number(std::atof(s.Text(17).c_str())));
      ctx.out.Leaf("QuantityOnSalesOrder", "0");
    } else {
      if (!s.IsNull(5)) ctx.out.Ref("AccountRef", s.Text(5), s.Text(6));
      ctx.out.Leaf("TxnDate", s.Text(7));
      if (!s.IsNull(8)) ctx.out.Leaf("RefNumber", s.Text(8));
      if (!s.IsNull(9)) ctx.out.Ref("CustomerRef", s.Text(9), s.Text(10));
      if (!s.IsNull(11)) ctx.out.Ref("ClassRef", s.Text(11), s.Text(12));
      if (!s.IsNull(13)) ctx.out.Leaf("Memo", s.Text(13));
    }
    // A transaction has no entry here when lines were not asked for or none were found, and is
    // then answered as a header alone.
    if (auto lines = lineText.find(s.Text(0)); lines != lineText.end()) ctx.out.Raw(lines->second);
    ctx.out.Close(ret);
    ++n;
  }
  return n;
}

Status Invalid(const std::string& what, const Ref& ref, const char* kind) {
  return Error(3140, "There is an invalid reference to QuickBooks " + what + " \"" + RefText(ref) + "\" in the " +
                         kind + ".");
}

// Works out every line's change before Store is called, so a bad reference or quantity in a later
// line refuses the whole adjustment with no header, line or stock written.
Status AdjustmentAdd(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto body = FirstElement(ctx.rq);
  const char* kind = "InventoryAdjustment";
  const Ref account = RefOf(*body, "AccountRef");
  const auto accountId = Resolve(c, *FindListKind("Account"), account);
  if (!accountId) return Invalid("Account", account, kind);
  std::optional<std::string> customerId, classId;
  // A customer or class left out is stored as NULL and later left out of the answer; one that is
  // given but cannot be resolved refuses the request.
  if (Child(*body, "CustomerRef")) {
    const Ref customer = RefOf(*body, "CustomerRef");
    if (!(customerId = Resolve(c, *FindListKind("Customer"), customer))) return Invalid("Customer", customer, kind);
  }
  if (Child(*body, "ClassRef")) {
    const Ref klass = RefOf(*body, "ClassRef");
    if (!(classId = Resolve(c, *FindListKind("Class"), klass))) return Invalid("Class", klass, kind);
  }
  std::vector<Change> changes;
  for (const auto& line : Children(*body, "InventoryAdjustmentLineAdd")) {
    const Ref itemRef = RefOf(*line, "ItemRef");
    auto stock = StockOf(c, RefText(itemRef));
    if (!stock || (stock->itemType != "ItemInventory" && stock->itemType != "ItemInventoryAssembly"))
      return Invalid("Item", itemRef, kind);
    Change ch{*stock};
    if (auto q = Child(*line, "QuantityAdjustment")) {
      // The value moves with the quantity at the average cost; a new quantity is its difference.
      if (auto next = ChildText(*q, "NewQuantity")) ch.quantity = std::atof(next->c_str()) - stock->quantity;
      else ch.quantity = std::atof(ChildText(*q, "QuantityDifference").value_or("0").c_str());
      // With 10 on hand worth 50, a new quantity of 8 gives a difference of -2 and moves the value
      // by -2 * 50 / 10 = -10. With nothing on hand there is no average cost to divide out, so the
      // value stays as it is.
      ch.value = stock->quantity != 0 ? ch.quantity * stock->value / stock->quantity : 0;
    } else if (auto v = Child(*line, "ValueAdjustment")) {
      // Here quantity and value are set independently of the average cost: 10 on hand worth 50,
      // set to 12 and 66, gives +2 and +16. A part that is not given leaves its difference at
      // zero.
      ch.quantity = ChildText(*v, "NewQuantity") ? std::atof(ChildText(*v, "NewQuantity")->c_str()) - stock->quantity : 0;
      ch.value = ChildText(*v, "NewValue") ? std::atof(ChildText(*v, "NewValue")->c_str()) - stock->value : 0;
    }
    // Falling to exactly zero is allowed.
    if (stock->quantity + ch.quantity < 0)
      return Error(3370, "The quantity on hand of \"" + stock->fullName + "\" cannot fall below zero.");
    changes.push_back(ch);
  }
  // The request's description lets the line element be absent, so an adjustment without lines has
  // to be refused here.
  if (changes.empty()) return Error(3020, "An InventoryAdjustment must have at least one line.");
  const std::string id = Store(ctx, kind, *body, accountId, customerId, classId, std::nullopt, std::nullopt, changes);
  Write(ctx, kind, "WHERE t.txn_id = ?", {id}, -1, true);
  return Ok();
}

// Takes the components out at their average cost and puts the same total value into the assembly.
// With 2 of a component in each assembly, a build of 5 takes 10; if 40 are on hand worth 100, that
// moves 25 of value. The header keeps the assembly and the quantity built, and the lines keep the
// components.
Status BuildAdd(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto body = FirstElement(ctx.rq);
  const Ref itemRef = RefOf(*body, "ItemInventoryAssemblyRef");
  auto assembly = StockOf(c, RefText(itemRef));
  if (!assembly || assembly->itemType != "ItemInventoryAssembly") return Invalid("Item", itemRef, "BuildAssembly");
  const std::string quantityText = ChildText(*body, "QuantityToBuild").value_or("0");
  const double quantity = std::atof(quantityText.c_str());
  std::vector<Change> changes;
  double consumed = 0;
  for (const auto& [name, each] : ComponentsOf(c, assembly->listId)) {
    auto component = StockOf(c, name);
    // A component for which no stock is found neither limits the build nor gets a line.
    if (!component) continue;
    const double needed = each * quantity;
    // Short of a component, nothing is built.
    if (component->quantity < needed)
      return Error(3370, "There are not enough of \"" + name + "\" on hand to build " + Number(quantity) + " of \"" +
                             assembly->fullName + "\".");
    Change ch{*component, -needed, 0};
    ch.value = component->quantity != 0 ? -needed * component->value / component->quantity : 0;
    // The component's change is negative, so subtracting it adds to the total: a change of -25
    // raises consumed by 25.
    consumed -= ch.value;
    changes.push_back(ch);
  }
  const std::string id = Store(ctx, "BuildAssembly", *body, std::nullopt, std::nullopt, std::nullopt, assembly->listId,
                               Number(quantity), changes);
  // The assembly's gain is kept in no line of its own; RemoveInventoryTxn works it out again from
  // the header's quantity and the sum of the line values.
  ItemStock built = *assembly;
  built.quantity += quantity;
  built.value += consumed;
  SetStock(c, built);
  Write(ctx, "BuildAssembly", "WHERE t.txn_id = ?", {id}, -1, IsTrue(ChildText(ctx.rq, "IncludeComponentLineItems").value_or("false")));
  return Ok();
}

// Turns the request's filters into conditions on the header, aliased t as in Write. The kind text
// must be the one Store wrote, since Write selects by it.
Status Query(RequestContext& ctx, const std::string& kind) {
  EnsureTables(ctx.company);
  Where w;
  const bool build = kind == "BuildAssembly";
  // A build has neither customer nor account, so it passes empty shapes for those two filters.
  const long limit = AddTxnFilters(w, ctx.rq, ctx.company.clock().Now(), "t.",
                                   build ? NameFilterShape{} : NameFilterShape{"customers", "r.list_id = t.customer_id"},
                                   build ? NameFilterShape{} : NameFilterShape{"accounts", "r.list_id = t.account_id"});
  if (auto item = Child(ctx.rq, "ItemFilter")) {
    Where names = NameConditions(*item, "r");
    // An item matches as the assembly in the header or as the item of a line, so a build is found
    // by its components too. The conditions stand twice in the SQL and their values must be bound
    // twice, in the same order: one placeholder in the conditions needs two values here.
    w.And("(t.item_id IN (SELECT r.list_id FROM items r WHERE " + names.Conditions() + ") OR t.txn_id IN (SELECT "
          "l.txn_id FROM inventory_lines l JOIN items r ON r.list_id = l.item_id WHERE " + names.Conditions() + "))",
          [&] {
            auto both = names.params;
            both.insert(both.end(), names.params.begin(), names.params.end());
            return both;
          }());
  }
  const bool lines = IsTrue(ChildText(ctx.rq, build ? "IncludeComponentLineItems" : "IncludeLineItems").value_or("false"));
  return Write(ctx, kind, w.Clause(), w.params, limit, lines) ? Ok() : NothingFound();
}

}  // namespace

// Other transaction types are turned away before any table is made or read. The id must also be
// stored under the kind asked for, so a build's id given as an adjustment is not found.
bool IsInventoryTxn(CompanyFile& c, const std::string& type, const std::string& txnId) {
  if (type != "InventoryAdjustment" && type != "BuildAssembly") return false;
  EnsureTables(c);
  auto& s = c.db().Prepare("SELECT 1 FROM inventory_txns WHERE txn_id = ? AND kind = ?");
  s.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(type));
  const bool found = s.Step();
  // The step may have left the statement on a row, so it is reset before returning.
  s.Reset();
  return found;
}

// Reads all the differences first, then changes the stock, and deletes the rows last because they
// are the record of what to give back. The caller is expected to have a stock transaction's id;
// the kind is not checked here.
void RemoveInventoryTxn(CompanyFile& c, const std::string& txnId) {
  // Every difference taken back, a build's assembly too.
  std::vector<std::tuple<std::string, double, double>> back;
  auto& lines = c.db().Prepare("SELECT i.full_name, l.quantity, l.value FROM inventory_lines l JOIN items i ON "
                               "i.list_id = l.item_id WHERE l.txn_id = ?");
  lines.Bind(1, std::string_view(txnId));
  double consumed = 0;
  while (lines.Step()) {
    back.emplace_back(lines.Text(0), std::atof(lines.Text(1).c_str()), std::atof(lines.Text(2).c_str()));
    // Sums the value the components gave up, as BuildAdd did: a line value of -25 counts as 25.
    consumed -= std::atof(lines.Text(2).c_str());
  }
  auto& head = c.db().Prepare("SELECT i.full_name, t.quantity FROM inventory_txns t JOIN items i ON i.list_id = "
                              "t.item_id WHERE t.txn_id = ?");
  head.Bind(1, std::string_view(txnId));
  // An adjustment has no item in its header, so this join yields no row and the sum is not used.
  // For a build of 5 that took 25 of value, the assembly loses 5 and 25.
  if (head.Step()) back.emplace_back(head.Text(0), std::atof(head.Text(1).c_str()), consumed);
  head.Reset();
  for (const auto& [name, quantity, value] : back) {
    // The stock is read afresh for each entry, so an item that appears twice gives back both
    // differences, and movements made since the transaction are kept.
    if (auto stock = StockOf(c, name)) {
      stock->quantity -= quantity;
      stock->value -= value;
      SetStock(c, *stock);
    }
  }
  for (const char* sql : {"DELETE FROM inventory_lines WHERE txn_id = ?", "DELETE FROM inventory_txns WHERE txn_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(txnId)).Run();
}

// Describes the requests and ties each to its handler. Both query kinds share Query, and their
// lambdas supply the kind name that picks the record's form and the flag asking for lines.
void AddInventoryKinds(Kinds& kinds) {
  Descriptions& d = kinds.descriptions();
  d.Define("QuantityAdjustment", "NewQuantity:quantity|QuantityDifference:quantity");
  // From 10.0 on a value adjustment takes the new quantity alone.
  d.Define("ValueAdjustment", "NewQuantity:quantity NewValue:amount^10.0");
  d.Define("InventoryAdjustmentLineAdd",
           "ItemRef!:Ref QuantityAdjustment:QuantityAdjustment|ValueAdjustment:ValueAdjustment");
  d.Define("InventoryAdjustmentAdd",
           "AccountRef!:Ref TxnDate:date RefNumber CustomerRef:Ref ClassRef:Ref Memo "
           "InventoryAdjustmentLineAdd*:InventoryAdjustmentLineAdd");
  kinds.Add("InventoryAdjustmentAddRq", "InventoryAdjustmentAdd!:InventoryAdjustmentAdd IncludeRetElement*:text(50)@4.0",
            AdjustmentAdd);
  d.Define("BuildAssemblyAdd",
           "ItemInventoryAssemblyRef!:Ref TxnDate:date RefNumber Memo QuantityToBuild!:quantity MarkPendingIfRequired:bool");
  kinds.Add("BuildAssemblyAddRq", "BuildAssemblyAdd!:BuildAssemblyAdd IncludeRetElement*:text(50)@4.0", BuildAdd);
  // The shared filters are joined around those of each kind; the blanks at the ends of these
  // pieces keep neighbouring fields apart.
  const std::string filters =
      "TxnID*:id|RefNumber* MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|"
      "TxnDateRangeFilter:TxnDateRangeFilter ";
  const std::string tail = " RefNumberFilter:RefNumberFilter|RefNumberRangeFilter:RefNumberRangeFilter ";
  kinds.Add("InventoryAdjustmentQueryRq",
            filters + "EntityFilter:TxnNameFilter AccountFilter:TxnNameFilter ItemFilter:TxnNameFilter" + tail +
                "IncludeLineItems:bool IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0",
            [](RequestContext& ctx) { return Query(ctx, "InventoryAdjustment"); });
  kinds.Add("BuildAssemblyQueryRq",
            filters + "ItemFilter:TxnNameFilter" + tail + "IncludeComponentLineItems:bool IncludeRetElement*:text(50)@4.0",
            [](RequestContext& ctx) { return Query(ctx, "BuildAssembly"); });
}

}  // namespace qbxmlrp
