// Checks and credit-card charges and credits: added with their expense and item lines, the
// amount the sum of the lines, the account of the kind checked (a bank account for a check, a
// credit-card account for a card), every line posted against the header account; a check also
// modified with its edit sequence (lines named by TxnLineID kept and changed, "-1" added, the
// others dropped). Queried by TxnID, number, dates, entity, account and paid status, with
// their lines when asked; deleted and voided through TxnDelRq and TxnVoidRq.
#include <map>

#include "Kinds.h"
#include "ListKinds.h"
#include "TxnFilters.h"

namespace qbxmlrp {
namespace {

struct KindOf {
  const char* kind;         // "Check"
  const char* accountType;  // the type its account must have
  int sign;                 // the header account's posting: -1 money out, +1 money back
  bool hasAddress;
};
constexpr KindOf kBanking[] = {
    {"Check", "Bank", -1, true},
    {"CreditCardCharge", "CreditCard", -1, false},
    {"CreditCardCredit", "CreditCard", 1, false},
};

const KindOf* FindKind(const std::string& kind) {
  for (const auto& k : kBanking)
    if (kind == k.kind) return &k;
  return nullptr;
}

void EnsureTables(CompanyFile& c) {
  c.db().Exec(
      "CREATE TABLE IF NOT EXISTS banking_txns(txn_id TEXT PRIMARY KEY, kind TEXT NOT NULL, txn_number INTEGER NOT NULL, "
      "txn_date TEXT NOT NULL, account_id TEXT NOT NULL, payee_id TEXT, ref_number TEXT, memo TEXT, "
      "amount INTEGER NOT NULL, is_to_be_printed INTEGER NOT NULL DEFAULT 0, address TEXT, "
      "edit_sequence TEXT NOT NULL, time_created TEXT NOT NULL, time_modified TEXT NOT NULL, "
      "is_voided INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE IF NOT EXISTS banking_lines(txn_line_id TEXT PRIMARY KEY, txn_id TEXT NOT NULL, "
      "position INTEGER NOT NULL, line_kind TEXT NOT NULL, account_id TEXT, item TEXT, description TEXT, "
      "quantity TEXT, cost TEXT, amount INTEGER NOT NULL, memo TEXT, customer_id TEXT, class_id TEXT, "
      "billable_status TEXT);"
      "CREATE INDEX IF NOT EXISTS banking_lines_txn ON banking_lines(txn_id, position);");
}

struct Line {
  std::string id, kind, memo, description;
  std::optional<std::string> accountId, item, quantity, cost, customerId, classId, billable;
  std::int64_t cents = 0;
};

struct Header {
  std::string date, accountId, memo, address;
  std::optional<std::string> payeeId, refNumber;
  bool toBePrinted = false;
};

Status Invalid(const KindOf& k, const std::string& what, const Ref& ref) {
  return Error(3140, "There is an invalid reference to QuickBooks " + what + " \"" + RefText(ref) + "\" in the " +
                         k.kind + ".");
}

// Reads the lines of an add or modify body; a modify's line named by its TxnLineID keeps that
// id, one named "-1" (or an add's) gets a new one.
std::optional<Status> ReadLines(CompanyFile& c, const KindOf& k, const xml::Node& body, std::vector<Line>& lines) {
  for (auto n = body.firstChild(); n; n = n->nextSibling()) {
    const std::string name = n->nodeName();
    const bool expense = name == "ExpenseLineAdd" || name == "ExpenseLineMod";
    const bool item = name == "ItemLineAdd" || name == "ItemLineMod";
    if (!expense && !item) continue;
    Line l;
    l.kind = expense ? "Expense" : "Item";
    const std::string given = ChildText(*n, "TxnLineID").value_or("-1");
    l.id = given == "-1" ? c.NewTxnId() : given;
    if (expense) {
      const Ref account = RefOf(*n, "AccountRef");
      l.accountId = Resolve(c, *FindListKind("Account"), account);
      if (!l.accountId) return Invalid(k, "Account", account);
      l.memo = ChildText(*n, "Memo").value_or("");
    } else {
      if (Child(*n, "ItemRef")) l.item = RefText(RefOf(*n, "ItemRef"));
      l.description = ChildText(*n, "Desc").value_or("");
      l.quantity = ChildText(*n, "Quantity");
      l.cost = ChildText(*n, "Cost");
    }
    l.cents = Cents(ChildText(*n, "Amount").value_or("0"));
    if (Child(*n, "CustomerRef")) {
      const Ref customer = RefOf(*n, "CustomerRef");
      l.customerId = Resolve(c, *FindListKind("Customer"), customer);
      if (!l.customerId) return Invalid(k, "Customer", customer);
    }
    if (Child(*n, "ClassRef")) {
      const Ref klass = RefOf(*n, "ClassRef");
      l.classId = Resolve(c, *FindListKind("Class"), klass);
      if (!l.classId) return Invalid(k, "Class", klass);
    }
    l.billable = ChildText(*n, "BillableStatus");
    lines.push_back(std::move(l));
  }
  return std::nullopt;
}

std::optional<Status> ReadHeader(CompanyFile& c, const KindOf& k, const xml::Node& body, Header& h) {
  const Ref account = RefOf(body, "AccountRef");
  auto accountId = Resolve(c, *FindListKind("Account"), account);
  if (!accountId) return Invalid(k, "Account", account);
  auto& type = c.db().Prepare("SELECT account_type FROM accounts WHERE list_id = ?");
  type.Bind(1, std::string_view(*accountId));
  const bool fits = type.Step() && type.Text(0) == k.accountType;
  type.Reset();
  if (!fits) return Invalid(k, "Account", account);
  h.accountId = *accountId;
  if (Child(body, "PayeeEntityRef")) {
    const Ref payee = RefOf(body, "PayeeEntityRef");
    h.payeeId = ResolveEntity(c, payee);
    if (!h.payeeId) return Invalid(k, "Entity", payee);
  }
  h.refNumber = ChildText(body, "RefNumber");
  h.date = ChildText(body, "TxnDate").value_or(IsoDate(c.clock().Now()));
  h.memo = ChildText(body, "Memo").value_or("");
  h.toBePrinted = IsTrue(ChildText(body, "IsToBePrinted").value_or("false"));
  if (auto address = Child(body, "Address")) {
    Reply kept(h.address);
    for (auto part = address->firstChild(); part; part = part->nextSibling())
      if (part->Type() == xml::NodeType::Element) kept.Leaf(part->nodeName(), part->text());
  }
  return std::nullopt;
}

// Stores the lines and posts them and the header: each line's amount on its account (an item
// line on its item's account, when the item is kept), the total on the header account.
void StoreLines(CompanyFile& c, const KindOf& k, const std::string& txnId, const Header& h,
                const std::vector<Line>& lines) {
  for (const char* sql : {"DELETE FROM banking_lines WHERE txn_id = ?", "DELETE FROM postings WHERE txn_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(txnId)).Run();
  auto& insert = c.db().Prepare(
      "INSERT INTO banking_lines(txn_line_id, txn_id, position, line_kind, account_id, item, description, quantity, "
      "cost, amount, memo, customer_id, class_id, billable_status) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  auto& post = c.db().Prepare("INSERT INTO postings(txn_id, txn_type, txn_line_id, account_id, entity_id, class_id, "
                              "txn_date, amount) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  // A company without items yet has no table of them.
  auto& hasItems = c.db().Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'items'");
  const bool itemsKept = hasItems.Step();
  hasItems.Reset();
  std::int64_t total = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    insert.Bind(1, std::string_view(l.id)).Bind(2, std::string_view(txnId)).Bind(3, std::int64_t(i))
        .Bind(4, std::string_view(l.kind)).Bind(5, l.accountId).Bind(6, l.item).Bind(7, std::string_view(l.description))
        .Bind(8, l.quantity).Bind(9, l.cost).Bind(10, l.cents).Bind(11, std::string_view(l.memo))
        .Bind(12, l.customerId).Bind(13, l.classId).Bind(14, l.billable).Run();
    total += l.cents;
    std::optional<std::string> account = l.accountId;
    if (!account && l.item && itemsKept) {
      auto& itemAccount = c.db().Prepare("SELECT COALESCE(expense_id, account_id) FROM items WHERE full_name = ?");
      itemAccount.Bind(1, std::string_view(*l.item));
      if (itemAccount.Step() && !itemAccount.IsNull(0)) account = itemAccount.Text(0);
      itemAccount.Reset();
    }
    if (account)
      post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind)).Bind(3, std::string_view(l.id))
          .Bind(4, std::string_view(*account)).Bind(5, l.customerId).Bind(6, l.classId).Bind(7, std::string_view(h.date))
          .Bind(8, -k.sign * l.cents).Run();
  }
  post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind)).Bind(3, std::optional<std::string>())
      .Bind(4, std::string_view(h.accountId)).Bind(5, h.payeeId).Bind(6, std::optional<std::string>())
      .Bind(7, std::string_view(h.date)).Bind(8, k.sign * total).Run();
  c.db().Prepare("UPDATE banking_txns SET amount = ? WHERE txn_id = ?").Bind(1, total).Bind(2, std::string_view(txnId)).Run();
}

// Writes each transaction of the kind the clause selects, in number order, with its lines
// when asked; two statements whatever the count.
std::size_t WriteTxns(RequestContext& ctx, const KindOf& k, const std::string& clause,
                      const std::vector<std::string>& params, long limit, bool withLines) {
  CompanyFile& c = ctx.company;
  std::vector<std::string> bound{k.kind};
  bound.insert(bound.end(), params.begin(), params.end());
  const std::string selected = "SELECT t.txn_id FROM banking_txns t WHERE t.kind = ?" +
                               (clause.empty() ? std::string() : " AND " + clause.substr(6)) + " ORDER BY t.txn_number" +
                               (limit >= 0 ? " LIMIT " + std::to_string(limit) : std::string());
  std::map<std::string, std::string> lineText;
  if (withLines) {
    auto& read = c.db().Prepare(
        "SELECT l.txn_id, l.txn_line_id, l.line_kind, l.account_id, a.full_name, l.item, l.description, l.quantity, "
        "l.cost, l.amount, l.memo, l.customer_id, cu.full_name, l.class_id, k.full_name, l.billable_status "
        "FROM banking_lines l LEFT JOIN accounts a ON a.list_id = l.account_id LEFT JOIN customers cu ON "
        "cu.list_id = l.customer_id LEFT JOIN classes k ON k.list_id = l.class_id WHERE l.txn_id IN (" +
        selected + ") ORDER BY l.txn_id, l.position");
    for (std::size_t i = 0; i < bound.size(); ++i) read.Bind(int(i + 1), std::string_view(bound[i]));
    while (read.Step()) {
      Reply line(lineText[read.Text(0)]);
      const bool expense = read.Text(2) == "Expense";
      const char* tag = expense ? "ExpenseLineRet" : "ItemLineRet";
      line.Open(tag);
      line.Leaf("TxnLineID", read.Text(1));
      if (expense) {
        line.Ref("AccountRef", read.Text(3), read.Text(4));
        line.Leaf("Amount", AmountText(read.Int(9)));
        if (!read.Text(10).empty()) line.Leaf("Memo", read.Text(10));
      } else {
        if (!read.IsNull(5)) line.NamedRef("ItemRef", read.Text(5));
        if (!read.Text(6).empty()) line.Leaf("Desc", read.Text(6));
        if (!read.IsNull(7)) line.Leaf("Quantity", read.Text(7));
        if (!read.IsNull(8)) line.Leaf("Cost", read.Text(8));
        line.Leaf("Amount", AmountText(read.Int(9)));
      }
      if (!read.IsNull(11)) line.Ref("CustomerRef", read.Text(11), read.Text(12));
      if (!read.IsNull(13)) line.Ref("ClassRef", read.Text(13), read.Text(14));
      if (!read.IsNull(15)) line.Leaf("BillableStatus", read.Text(15));
      line.Close(tag);
    }
  }
  auto& s = c.db().Prepare(
      "SELECT t.txn_id, t.time_created, t.time_modified, t.edit_sequence, t.txn_number, t.account_id, a.full_name, "
      "t.payee_id, n.full_name, t.ref_number, t.txn_date, t.amount, t.memo, t.address, t.is_to_be_printed "
      "FROM banking_txns t JOIN accounts a ON a.list_id = t.account_id LEFT JOIN names n ON n.list_id = t.payee_id "
      "WHERE t.txn_id IN (" + selected + ") ORDER BY t.txn_number");
  for (std::size_t i = 0; i < bound.size(); ++i) s.Bind(int(i + 1), std::string_view(bound[i]));
  Reply& out = ctx.out;
  const std::string ret = std::string(k.kind) + "Ret";
  std::size_t n = 0;
  while (s.Step()) {
    out.Open(ret);
    out.TxnHead(s);
    out.Ref("AccountRef", s.Text(5), s.Text(6));
    if (!s.IsNull(7)) out.Ref("PayeeEntityRef", s.Text(7), s.Text(8));
    if (!s.IsNull(9)) out.Leaf("RefNumber", s.Text(9));
    out.Leaf("TxnDate", s.Text(10));
    out.Leaf("Amount", AmountText(s.Int(11)));
    if (!s.Text(12).empty()) out.Leaf("Memo", s.Text(12));
    if (k.hasAddress && !s.Text(13).empty()) {
      out.Open("Address");
      out.Raw(s.Text(13));
      out.Close("Address");
    }
    if (k.hasAddress) out.Leaf("IsToBePrinted", s.Int(14) ? "true" : "false");
    if (auto lines = lineText.find(s.Text(0)); lines != lineText.end()) out.Raw(lines->second);
    out.Close(ret);
    ++n;
  }
  return n;
}

Status BankingAdd(RequestContext& ctx, const KindOf& k) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto body = FirstElement(ctx.rq);
  Header h;
  std::vector<Line> lines;
  if (auto refused = ReadHeader(c, k, *body, h)) return *refused;
  if (auto refused = ReadLines(c, k, *body, lines)) return *refused;
  if (lines.empty()) return Error(3020, std::string("A ") + k.kind + " must have at least one line.");
  const std::string txnId = c.NewTxnId(), now = c.NowText(), sequence = c.NextEditSequence();
  std::int64_t number = 1;
  auto& last = c.db().Prepare("SELECT COALESCE(MAX(txn_number), 0) + 1 FROM banking_txns WHERE kind = ?");
  last.Bind(1, std::string_view(k.kind));
  if (last.Step()) number = last.Int(0);
  last.Reset();
  c.db().Prepare("INSERT INTO banking_txns(txn_id, kind, txn_number, txn_date, account_id, payee_id, ref_number, memo, "
                 "amount, is_to_be_printed, address, edit_sequence, time_created, time_modified) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind)).Bind(3, number)
      .Bind(4, std::string_view(h.date)).Bind(5, std::string_view(h.accountId)).Bind(6, h.payeeId)
      .Bind(7, h.refNumber).Bind(8, std::string_view(h.memo)).Bind(9, std::int64_t(h.toBePrinted))
      .Bind(10, std::string_view(h.address)).Bind(11, std::string_view(sequence)).Bind(12, std::string_view(now))
      .Bind(13, std::string_view(now)).Run();
  StoreLines(c, k, txnId, h, lines);
  ctx.events.push_back({"Txn", k.kind, "Add", txnId, ""});
  WriteTxns(ctx, k, "WHERE t.txn_id = ?", {txnId}, -1, true);
  return Ok();
}

// A modify replaces the header and the lines it names; lines it leaves out are dropped.
Status CheckMod(RequestContext& ctx) {
  const KindOf& k = kBanking[0];
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto body = FirstElement(ctx.rq);
  const std::string txnId = ChildText(*body, "TxnID").value_or("");
  auto& held = c.db().Prepare("SELECT edit_sequence FROM banking_txns WHERE txn_id = ? AND kind = 'Check'");
  held.Bind(1, std::string_view(txnId));
  if (!held.Step()) return Error(3120, "Object \"" + txnId + "\" specified in the request cannot be found.");
  const std::string stored = held.Text(0);
  held.Reset();
  const std::string given = ChildText(*body, "EditSequence").value_or("");
  if (given != stored) return Error(3200, "The provided edit sequence \"" + given + "\" is out-of-date.");
  Header h;
  std::vector<Line> lines;
  if (auto refused = ReadHeader(c, k, *body, h)) return *refused;
  if (auto refused = ReadLines(c, k, *body, lines)) return *refused;
  c.db().Prepare("UPDATE banking_txns SET txn_date = ?, account_id = ?, payee_id = ?, ref_number = COALESCE(?, ref_number), "
                 "memo = ?, is_to_be_printed = ?, address = ?, edit_sequence = ?, time_modified = ? WHERE txn_id = ?")
      .Bind(1, std::string_view(h.date)).Bind(2, std::string_view(h.accountId)).Bind(3, h.payeeId).Bind(4, h.refNumber)
      .Bind(5, std::string_view(h.memo)).Bind(6, std::int64_t(h.toBePrinted)).Bind(7, std::string_view(h.address))
      .Bind(8, std::string_view(c.NextEditSequence(stored))).Bind(9, std::string_view(c.NowText()))
      .Bind(10, std::string_view(txnId)).Run();
  StoreLines(c, k, txnId, h, lines);
  ctx.events.push_back({"Txn", k.kind, "Modify", txnId, ""});
  WriteTxns(ctx, k, "WHERE t.txn_id = ?", {txnId}, -1, true);
  return Ok();
}

Status BankingQuery(RequestContext& ctx, const KindOf& k) {
  EnsureTables(ctx.company);
  const xml::Node& rq = ctx.rq;
  Where w;
  // A name on the header or on a line; an account on the header or on an expense line.
  const long limit = AddTxnFilters(
      w, rq, ctx.company.clock().Now(), "t.",
      {"names", "r.list_id = t.payee_id OR r.list_id IN (SELECT customer_id FROM banking_lines WHERE txn_id = t.txn_id)"},
      {"accounts",
       "r.list_id = t.account_id OR r.list_id IN (SELECT account_id FROM banking_lines WHERE txn_id = t.txn_id)"});
  const bool lines = IsTrue(ChildText(rq, "IncludeLineItems").value_or("false"));
  return WriteTxns(ctx, k, w.Clause(), w.params, limit, lines) ? Ok() : NothingFound();
}

template <int I>
Status AddOf(RequestContext& ctx) {
  return BankingAdd(ctx, kBanking[I]);
}
template <int I>
Status QueryOf(RequestContext& ctx) {
  return BankingQuery(ctx, kBanking[I]);
}

}  // namespace

bool IsBankingTxn(CompanyFile& c, const std::string& type, const std::string& txnId, bool& voided) {
  if (!FindKind(type)) return false;
  EnsureTables(c);
  auto& s = c.db().Prepare("SELECT is_voided FROM banking_txns WHERE txn_id = ? AND kind = ?");
  s.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(type));
  const bool found = s.Step();
  if (found) voided = s.Int(0) != 0;
  s.Reset();
  return found;
}

void RemoveBankingTxn(CompanyFile& c, const std::string& txnId) {
  for (const char* sql : {"DELETE FROM banking_lines WHERE txn_id = ?", "DELETE FROM banking_txns WHERE txn_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(txnId)).Run();
}

void VoidBankingTxn(CompanyFile& c, const std::string& txnId, const std::string& now) {
  c.db().Prepare("UPDATE banking_txns SET is_voided = 1, amount = 0, time_modified = ? WHERE txn_id = ?")
      .Bind(1, std::string_view(now)).Bind(2, std::string_view(txnId)).Run();
  c.db().Prepare("UPDATE banking_lines SET amount = 0 WHERE txn_id = ?").Bind(1, std::string_view(txnId)).Run();
}

void AddBankingKinds(Kinds& k) {
  Descriptions& d = k.descriptions();
  d.Define("BankingAddress", "Addr1 Addr2 Addr3 Addr4@2.0 Addr5@6.0 City State|Province|County PostalCode Country Note@6.0");
  // The lines in the package's order with the version each element came with; the other
  // editions' tax code beside the sales-tax code of the US one.
  const std::string billable = "SalesTaxCodeRef:Ref@6.0 BillableStatus:enum(Billable,NotBillable,HasBeenBilled)@2.0 "
                               "TaxCodeRef:Ref ";
  const std::string expense = "AccountRef:Ref Amount:amount TaxAmount:amount@13.0 Memo:text(4095) CustomerRef:Ref "
                              "ClassRef:Ref " + billable + "SalesRepRef:Ref@13.0";
  const std::string itemHead = "ItemRef:Ref InventorySiteRef:Ref@13.0 InventorySiteLocationRef:Ref@13.0 "
                               "SerialNumber:text(4095)@13.0|LotNumber:text(40)@13.0 Desc:text(4095) Quantity:quantity "
                               "UnitOfMeasure:text(31)@13.0 ";
  const std::string itemTail = "Cost:price Amount:amount TaxAmount:amount@13.0 CustomerRef:Ref ClassRef:Ref " + billable +
                               "OverrideItemAccountRef:Ref@2.0 ";
  d.Define("LinkToTxn", "TxnID!:id TxnLineID!:id");
  d.Define("ExpenseLineAdd", expense + " DataExt*:any@13.0");
  d.Define("ExpenseLineMod", "TxnLineID!:id " + expense);
  d.Define("ItemLineAdd", itemHead + itemTail + "LinkToTxn:LinkToTxn@4.0 SalesRepRef:Ref@13.0 DataExt*:any@13.0");
  d.Define("ItemLineMod", "TxnLineID!:id " + itemHead + "OverrideUOMSetRef:Ref@13.0 " + itemTail + "SalesRepRef:Ref@13.0");
  const std::string taxes = "Tax1Total:amount Tax2Total:amount AmountIncludesVAT:bool|IsTaxIncluded:bool@6.0";
  const std::string checkLines = "ExpenseLineAdd*:ExpenseLineAdd ItemLineAdd*:ItemLineAdd ";
  d.Define("CheckAdd", "AccountRef!:Ref PayeeEntityRef:Ref RefNumber TxnDate:date Memo Address:BankingAddress "
                       "IsToBePrinted:bool " + checkLines + taxes);
  d.Define("CheckMod", "TxnID!:id EditSequence!:text(16) AccountRef:Ref PayeeEntityRef:Ref RefNumber TxnDate:date Memo "
                       "Address:BankingAddress IsToBePrinted:bool ExpenseLineMod*:ExpenseLineMod "
                       "ItemLineMod*:ItemLineMod " + taxes);
  const std::string card = "AccountRef!:Ref PayeeEntityRef:Ref TxnDate:date RefNumber Memo " + checkLines + taxes;
  d.Define("CreditCardChargeAdd", card);
  d.Define("CreditCardCreditAdd", card);
  const std::string query =
      "TxnID*:id|RefNumber* MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|"
      "TxnDateRangeFilter:TxnDateRangeFilter EntityFilter:TxnNameFilter AccountFilter:TxnNameFilter "
      "RefNumberFilter:RefNumberFilter|RefNumberRangeFilter:RefNumberRangeFilter "
      "IncludeLineItems:bool IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0";
  k.Add("CheckAddRq", "CheckAdd!:CheckAdd IncludeRetElement*:text(50)@4.0", AddOf<0>);
  k.Add("CheckModRq", "CheckMod!:CheckMod IncludeRetElement*:text(50)@4.0", CheckMod);
  k.Add("CheckQueryRq", query, QueryOf<0>);
  k.Add("CreditCardChargeAddRq", "CreditCardChargeAdd!:CreditCardChargeAdd IncludeRetElement*:text(50)@4.0", AddOf<1>);
  k.Add("CreditCardChargeQueryRq", query, QueryOf<1>);
  k.Add("CreditCardCreditAddRq", "CreditCardCreditAdd!:CreditCardCreditAdd IncludeRetElement*:text(50)@4.0", AddOf<2>);
  k.Add("CreditCardCreditQueryRq", query, QueryOf<2>);
}

}  // namespace qbxmlrp
