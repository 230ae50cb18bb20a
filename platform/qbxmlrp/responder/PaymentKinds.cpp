// Received payments: added with their applied-to lines (each an open invoice, with credits of
// the customer's credit memos and a discount) or applied by the package itself to the
// customer's open invoices, oldest first; the open balances reduced and the unused payment
// kept; posted from the receivable account to the deposit account (undeposited funds unless one
// is named). Queried with the transaction filters, lines when asked; deleted through TxnDelRq,
// which gives back what the payment applied.
#include <map>

#include "Kinds.h"
#include "ListKinds.h"
#include "TxnFilters.h"

namespace qbxmlrp {
namespace {

void EnsureTables(CompanyFile& c) {
  c.db().Exec(
      "CREATE TABLE IF NOT EXISTS received_payments(txn_id TEXT PRIMARY KEY, txn_number INTEGER NOT NULL, "
      "txn_date TEXT NOT NULL, customer_id TEXT NOT NULL, ar_account_id TEXT, ref_number TEXT, total INTEGER NOT NULL, "
      "payment_method TEXT, memo TEXT, deposit_id TEXT, unused INTEGER NOT NULL, edit_sequence TEXT NOT NULL, "
      "time_created TEXT NOT NULL, time_modified TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS payment_lines(txn_id TEXT NOT NULL, position INTEGER NOT NULL, applied_id TEXT NOT NULL, "
      "amount INTEGER NOT NULL, discount INTEGER NOT NULL, credit_id TEXT, PRIMARY KEY(txn_id, position));"
      "CREATE TABLE IF NOT EXISTS deposits(txn_id TEXT PRIMARY KEY, txn_number INTEGER NOT NULL, txn_date TEXT NOT NULL, "
      "account_id TEXT NOT NULL, memo TEXT, total INTEGER NOT NULL, cash_account_id TEXT, cash_memo TEXT, "
      "cash_amount INTEGER NOT NULL DEFAULT 0, is_voided INTEGER NOT NULL DEFAULT 0, edit_sequence TEXT NOT NULL, "
      "time_created TEXT NOT NULL, time_modified TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS deposit_lines(txn_line_id TEXT PRIMARY KEY, txn_id TEXT NOT NULL, position INTEGER NOT NULL, "
      "payment_id TEXT, payment_type TEXT, entity_id TEXT, account_id TEXT, memo TEXT, check_number TEXT, "
      "payment_method TEXT, class_id TEXT, amount INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS deposit_lines_txn ON deposit_lines(txn_id, position);"
      // A payment or sales receipt waiting in undeposited funds leaves them once a deposit names it.
      "CREATE TABLE IF NOT EXISTS deposited(txn_id TEXT PRIMARY KEY, deposit_id TEXT NOT NULL);");
}

std::optional<std::string> One(CompanyFile& c, const std::string& sql, const std::string& value) {
  auto& s = c.db().Prepare(sql);
  s.Bind(1, std::string_view(value));
  std::optional<std::string> out;
  if (s.Step() && !s.IsNull(0)) out = s.Text(0);
  s.Reset();
  return out;
}

Status Invalid(const std::string& what, const Ref& ref) {
  return Error(3140, "There is an invalid reference to QuickBooks " + what + " \"" + RefText(ref) +
                         "\" in the ReceivePayment.");
}

// One application: what goes onto a sales transaction (an invoice's payment or discount, a
// credit memo's credit), kept so a delete can give it back.
using Applied = AppliedLine;

void WritePayments(RequestContext& ctx, const std::string& clause, const std::vector<std::string>& params, long limit,
                   bool withLines, std::size_t& n) {
  CompanyFile& c = ctx.company;
  const std::string selected = SelectedTxnIds("received_payments", "p", clause, limit);
  const auto bindAll = [&](Statement& s) { BindAll(s, params); };
  std::map<std::string, std::string> lineText;
  if (withLines) lineText = AppliedRets(c, "payment_lines", selected, params);
  auto& s = c.db().Prepare(
      "SELECT p.txn_id, p.time_created, p.time_modified, p.edit_sequence, p.txn_number, p.customer_id, cu.full_name, "
      "p.ar_account_id, a.full_name, p.txn_date, p.ref_number, p.total, p.payment_method, p.memo, p.deposit_id, "
      "d.full_name, p.unused FROM received_payments p JOIN customers cu ON cu.list_id = p.customer_id LEFT JOIN "
      "accounts a ON a.list_id = p.ar_account_id LEFT JOIN accounts d ON d.list_id = p.deposit_id WHERE p.txn_id IN (" +
      selected + ") ORDER BY p.txn_number");
  bindAll(s);
  Reply& out = ctx.out;
  while (s.Step()) {
    out.Open("ReceivePaymentRet");
    out.TxnHead(s);
    out.Ref("CustomerRef", s.Text(5), s.Text(6));
    if (!s.IsNull(7)) out.Ref("ARAccountRef", s.Text(7), s.Text(8));
    out.Leaf("TxnDate", s.Text(9));
    if (!s.IsNull(10)) out.Leaf("RefNumber", s.Text(10));
    out.Leaf("TotalAmount", AmountText(s.Int(11)));
    if (!s.IsNull(12)) out.NamedRef("PaymentMethodRef", s.Text(12));
    if (!s.IsNull(13) && !s.Text(13).empty()) out.Leaf("Memo", s.Text(13));
    if (!s.IsNull(14)) out.Ref("DepositToAccountRef", s.Text(14), s.Text(15));
    out.Leaf("UnusedPayment", AmountText(s.Int(16)));
    out.Leaf("UnusedCredits", "0.00");
    if (auto lines = lineText.find(s.Text(0)); lines != lineText.end()) out.Raw(lines->second);
    out.Close("ReceivePaymentRet");
    ++n;
  }
}

Status PaymentAdd(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto body = FirstElement(ctx.rq);
  const Ref customer = RefOf(*body, "CustomerRef");
  auto customerId = Resolve(c, *FindListKind("Customer"), customer);
  if (!customerId) return Invalid("Customer", customer);
  std::optional<std::string> arId, depositId;
  if (Child(*body, "ARAccountRef")) {
    const Ref account = RefOf(*body, "ARAccountRef");
    arId = Resolve(c, *FindListKind("Account"), account);
    if (!arId || One(c, "SELECT account_type FROM accounts WHERE list_id = ?", *arId) !=
                     std::optional<std::string>("AccountsReceivable"))
      return Invalid("Account", account);
  } else {
    arId = One(c, "SELECT list_id FROM accounts WHERE account_type = ? ORDER BY full_name", "AccountsReceivable");
  }
  if (Child(*body, "DepositToAccountRef")) {
    const Ref account = RefOf(*body, "DepositToAccountRef");
    depositId = Resolve(c, *FindListKind("Account"), account);
    if (!depositId) return Invalid("Account", account);
  } else {
    depositId = One(c, "SELECT list_id FROM accounts WHERE full_name = ? COLLATE NOCASE", "Undeposited Funds");
  }
  const std::int64_t total = Cents(ChildText(*body, "TotalAmount").value_or("0"));
  std::vector<Applied> applied;
  std::int64_t used = 0;
  if (IsTrue(ChildText(*body, "IsAutoApply").value_or("false"))) {
    // The package's own application: the oldest open invoices first, as far as the money goes.
    std::int64_t left = total;
    for (const auto& id : OpenInvoicesOf(c, *customerId)) {
      if (left <= 0) break;
      const auto balance = FindSalesBalance(c, id);
      const std::int64_t share = std::min(left, balance->total - balance->applied);
      applied.push_back({id, share, 0, std::nullopt});
      left -= share;
      used += share;
    }
  } else {
    if (auto refused = ReadAppliedLines(c, *body, *customerId, "Invoice", "CreditMemo", applied, used)) return *refused;
    if (used > total) return Error(3250, "The payment applies more than its total.");
  }
  const std::string txnId = c.NewTxnId(), now = c.NowText(), sequence = c.NextEditSequence();
  std::int64_t number = 1;
  auto& last = c.db().Prepare("SELECT COALESCE(MAX(txn_number), 0) + 1 FROM received_payments");
  if (last.Step()) number = last.Int(0);
  last.Reset();
  const std::string date = ChildText(*body, "TxnDate").value_or(IsoDate(c.clock().Now()));
  std::optional<std::string> method =
      Child(*body, "PaymentMethodRef") ? std::optional<std::string>(RefText(RefOf(*body, "PaymentMethodRef"))) : std::nullopt;
  c.db().Prepare("INSERT INTO received_payments(txn_id, txn_number, txn_date, customer_id, ar_account_id, ref_number, "
                 "total, payment_method, memo, deposit_id, unused, edit_sequence, time_created, time_modified) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(txnId)).Bind(2, number).Bind(3, std::string_view(date))
      .Bind(4, std::string_view(*customerId)).Bind(5, arId).Bind(6, ChildText(*body, "RefNumber")).Bind(7, total)
      .Bind(8, method).Bind(9, ChildText(*body, "Memo")).Bind(10, depositId).Bind(11, total - used)
      .Bind(12, std::string_view(sequence)).Bind(13, std::string_view(now)).Bind(14, std::string_view(now)).Run();
  StoreAppliedLines(c, "payment_lines", txnId, applied);
  auto& post = c.db().Prepare("INSERT INTO postings(txn_id, txn_type, txn_line_id, account_id, entity_id, class_id, "
                              "txn_date, amount) VALUES(?, 'ReceivePayment', NULL, ?, ?, NULL, ?, ?)");
  if (arId) post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(*arId)).Bind(3, std::string_view(*customerId))
                .Bind(4, std::string_view(date)).Bind(5, -total).Run();
  if (depositId)
    post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(*depositId)).Bind(3, std::string_view(*customerId))
        .Bind(4, std::string_view(date)).Bind(5, total).Run();
  ctx.events.push_back({"Txn", "ReceivePayment", "Add", txnId, ""});
  std::size_t n = 0;
  WritePayments(ctx, "WHERE p.txn_id = ?", {txnId}, -1, true, n);
  return Ok();
}

Status PaymentQuery(RequestContext& ctx) {
  EnsureTables(ctx.company);
  const xml::Node& rq = ctx.rq;
  Where w;
  const long limit = AddTxnFilters(w, rq, ctx.company.clock().Now(), "p.", {"customers", "r.list_id = p.customer_id"},
                                   {"accounts", "r.list_id = p.ar_account_id OR r.list_id = p.deposit_id"});
  std::size_t n = 0;
  WritePayments(ctx, w.Clause(), w.params, limit, IsTrue(ChildText(rq, "IncludeLineItems").value_or("false")), n);
  return n ? Ok() : NothingFound();
}

std::optional<std::string> UndepositedFunds(CompanyFile& c) {
  return One(c, "SELECT list_id FROM accounts WHERE full_name = ? COLLATE NOCASE", "Undeposited Funds");
}

// What waits in undeposited funds: each payment or sales receipt posted there and not yet
// deposited, with its customer and amount, in date order.
const char* const kUndeposited =
    "SELECT p.txn_id, p.txn_type, p.entity_id, p.txn_date, p.amount FROM postings p WHERE p.account_id = ? AND "
    "p.txn_line_id IS NULL AND p.txn_type IN ('ReceivePayment', 'SalesReceipt') AND p.is_voided = 0 AND "
    "p.txn_id NOT IN (SELECT txn_id FROM deposited)";

void WriteDeposits(RequestContext& ctx, const std::string& clause, const std::vector<std::string>& params, long limit,
                   bool withLines, std::size_t& n) {
  CompanyFile& c = ctx.company;
  const std::string selected = SelectedTxnIds("deposits", "d", clause, limit);
  const auto bindAll = [&](Statement& s) { BindAll(s, params); };
  std::map<std::string, std::string> lineText;
  if (withLines) {
    auto& read = c.db().Prepare(
        "SELECT l.txn_id, l.txn_line_id, l.payment_id, l.payment_type, l.entity_id, n.full_name, l.account_id, "
        "a.full_name, l.memo, l.check_number, l.payment_method, l.class_id, k.full_name, l.amount FROM deposit_lines l "
        "LEFT JOIN names n ON n.list_id = l.entity_id LEFT JOIN accounts a ON a.list_id = l.account_id LEFT JOIN "
        "classes k ON k.list_id = l.class_id WHERE l.txn_id IN (" + selected + ") ORDER BY l.txn_id, l.position");
    bindAll(read);
    while (read.Step()) {
      Reply line(lineText[read.Text(0)]);
      line.Open("DepositLineRet");
      if (!read.IsNull(3)) line.Leaf("TxnType", read.Text(3));
      if (!read.IsNull(2)) line.Leaf("TxnID", read.Text(2));
      line.Leaf("TxnLineID", read.Text(1));
      if (!read.IsNull(4)) line.Ref("EntityRef", read.Text(4), read.Text(5));
      if (!read.IsNull(6)) line.Ref("AccountRef", read.Text(6), read.Text(7));
      if (!read.IsNull(8) && !read.Text(8).empty()) line.Leaf("Memo", read.Text(8));
      if (!read.IsNull(9) && !read.Text(9).empty()) line.Leaf("CheckNumber", read.Text(9));
      if (!read.IsNull(10)) line.NamedRef("PaymentMethodRef", read.Text(10));
      if (!read.IsNull(11)) line.Ref("ClassRef", read.Text(11), read.Text(12));
      line.Leaf("Amount", AmountText(read.Int(13)));
      line.Close("DepositLineRet");
    }
  }
  auto& s = c.db().Prepare(
      "SELECT d.txn_id, d.time_created, d.time_modified, d.edit_sequence, d.txn_number, d.txn_date, d.account_id, "
      "a.full_name, d.memo, d.total, d.cash_account_id, ca.full_name, d.cash_memo, d.cash_amount FROM deposits d JOIN "
      "accounts a ON a.list_id = d.account_id LEFT JOIN accounts ca ON ca.list_id = d.cash_account_id WHERE "
      "d.txn_id IN (" + selected + ") ORDER BY d.txn_number");
  bindAll(s);
  Reply& out = ctx.out;
  while (s.Step()) {
    out.Open("DepositRet");
    out.TxnHead(s);
    out.Leaf("TxnDate", s.Text(5));
    out.Ref("DepositToAccountRef", s.Text(6), s.Text(7));
    if (!s.IsNull(8) && !s.Text(8).empty()) out.Leaf("Memo", s.Text(8));
    out.Leaf("DepositTotal", AmountText(s.Int(9)));
    if (s.Int(13) != 0) {
      out.Open("CashBackInfoRet");
      if (!s.IsNull(10)) out.Ref("AccountRef", s.Text(10), s.Text(11));
      if (!s.IsNull(12) && !s.Text(12).empty()) out.Leaf("Memo", s.Text(12));
      out.Leaf("Amount", AmountText(s.Int(13)));
      out.Close("CashBackInfoRet");
    }
    if (auto lines = lineText.find(s.Text(0)); lines != lineText.end()) out.Raw(lines->second);
    out.Close("DepositRet");
    ++n;
  }
}

Status DepositAdd(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto body = FirstElement(ctx.rq);
  const Ref accountRef = RefOf(*body, "DepositToAccountRef");
  const auto accountId = Resolve(c, *FindListKind("Account"), accountRef);
  const auto invalid = [](const std::string& what, const Ref& ref) {
    return Error(3140, "There is an invalid reference to QuickBooks " + what + " \"" + RefText(ref) + "\" in the Deposit.");
  };
  if (!accountId) return invalid("Account", accountRef);
  const std::string txnId = c.NewTxnId(), now = c.NowText(), sequence = c.NextEditSequence();
  const std::string date = ChildText(*body, "TxnDate").value_or(IsoDate(c.clock().Now()));
  const auto undeposited = UndepositedFunds(c);
  struct Line {
    std::string id;
    std::optional<std::string> paymentId, paymentType, entityId, account, memo, check, method, classId;
    std::int64_t cents = 0;
  };
  std::vector<Line> lines;
  std::map<std::string, bool> named;
  for (const auto& n : Children(*body, "DepositLineAdd")) {
    Line l;
    l.id = c.NewTxnId();
    if (auto payment = ChildText(*n, "PaymentTxnID")) {
      // A payment line deposits what the payment holds in undeposited funds, whatever it says.
      auto& waiting = c.db().Prepare(std::string(kUndeposited) + " AND p.txn_id = ?");
      const std::string fund = undeposited.value_or("");
      waiting.Bind(1, std::string_view(fund)).Bind(2, std::string_view(*payment));
      const bool found = waiting.Step();
      if (found) {
        l.paymentType = waiting.Text(1);
        l.entityId = waiting.Text(2);
        l.cents = waiting.Int(4);
      }
      waiting.Reset();
      if (!found || named.count(*payment))
        return Error(3120, "Object \"" + *payment + "\" specified in the request cannot be found.");
      named[*payment] = true;
      l.paymentId = *payment;
      l.account = undeposited;
    } else {
      if (Child(*n, "EntityRef")) {
        const Ref entity = RefOf(*n, "EntityRef");
        l.entityId = ResolveEntity(c, entity);
        if (!l.entityId) return invalid("Entity", entity);
      }
      const Ref account = RefOf(*n, "AccountRef");
      l.account = Resolve(c, *FindListKind("Account"), account);
      if (!l.account) return invalid("Account", account);
      if (Child(*n, "ClassRef")) {
        const Ref klass = RefOf(*n, "ClassRef");
        l.classId = Resolve(c, *FindListKind("Class"), klass);
        if (!l.classId) return invalid("Class", klass);
      }
      l.memo = ChildText(*n, "Memo");
      l.check = ChildText(*n, "CheckNumber");
      if (Child(*n, "PaymentMethodRef")) l.method = RefText(RefOf(*n, "PaymentMethodRef"));
      l.cents = Cents(ChildText(*n, "Amount").value_or("0"));
    }
    lines.push_back(std::move(l));
  }
  if (lines.empty()) return Error(3020, "A Deposit must have at least one line.");
  std::optional<std::string> cashAccount, cashMemo;
  std::int64_t cash = 0;
  if (auto back = Child(*body, "CashBackInfoAdd")) {
    const Ref account = RefOf(*back, "AccountRef");
    cashAccount = Resolve(c, *FindListKind("Account"), account);
    if (!cashAccount) return invalid("Account", account);
    cashMemo = ChildText(*back, "Memo");
    cash = Cents(ChildText(*back, "Amount").value_or("0"));
  }
  std::int64_t total = -cash;
  for (const auto& l : lines) total += l.cents;
  std::int64_t number = 1;
  auto& last = c.db().Prepare("SELECT COALESCE(MAX(txn_number), 0) + 1 FROM deposits");
  if (last.Step()) number = last.Int(0);
  last.Reset();
  c.db().Prepare("INSERT INTO deposits(txn_id, txn_number, txn_date, account_id, memo, total, cash_account_id, "
                 "cash_memo, cash_amount, edit_sequence, time_created, time_modified) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(txnId)).Bind(2, number).Bind(3, std::string_view(date))
      .Bind(4, std::string_view(*accountId)).Bind(5, ChildText(*body, "Memo")).Bind(6, total).Bind(7, cashAccount)
      .Bind(8, cashMemo).Bind(9, cash).Bind(10, std::string_view(sequence)).Bind(11, std::string_view(now))
      .Bind(12, std::string_view(now)).Run();
  auto& insert = c.db().Prepare(
      "INSERT INTO deposit_lines(txn_line_id, txn_id, position, payment_id, payment_type, entity_id, account_id, memo, "
      "check_number, payment_method, class_id, amount) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  auto& post = c.db().Prepare("INSERT INTO postings(txn_id, txn_type, txn_line_id, account_id, entity_id, class_id, "
                              "txn_date, amount) VALUES(?, 'Deposit', ?, ?, ?, ?, ?, ?)");
  auto& mark = c.db().Prepare("INSERT INTO deposited(txn_id, deposit_id) VALUES(?, ?)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    insert.Bind(1, std::string_view(l.id)).Bind(2, std::string_view(txnId)).Bind(3, std::int64_t(i))
        .Bind(4, l.paymentId).Bind(5, l.paymentType).Bind(6, l.entityId).Bind(7, l.account).Bind(8, l.memo)
        .Bind(9, l.check).Bind(10, l.method).Bind(11, l.classId).Bind(12, l.cents).Run();
    if (l.account)
      post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(l.id)).Bind(3, std::string_view(*l.account))
          .Bind(4, l.entityId).Bind(5, l.classId).Bind(6, std::string_view(date)).Bind(7, -l.cents).Run();
    if (l.paymentId) mark.Bind(1, std::string_view(*l.paymentId)).Bind(2, std::string_view(txnId)).Run();
  }
  if (cashAccount)
    post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view("cash")).Bind(3, std::string_view(*cashAccount))
        .Bind(4, std::optional<std::string>()).Bind(5, std::optional<std::string>()).Bind(6, std::string_view(date))
        .Bind(7, cash).Run();
  post.Bind(1, std::string_view(txnId)).Bind(2, std::optional<std::string>()).Bind(3, std::string_view(*accountId))
      .Bind(4, std::optional<std::string>()).Bind(5, std::optional<std::string>()).Bind(6, std::string_view(date))
      .Bind(7, total).Run();
  ctx.events.push_back({"Txn", "Deposit", "Add", txnId, ""});
  std::size_t n = 0;
  WriteDeposits(ctx, "WHERE d.txn_id = ?", {txnId}, -1, true, n);
  return Ok();
}

Status DepositQuery(RequestContext& ctx) {
  EnsureTables(ctx.company);
  const xml::Node& rq = ctx.rq;
  Where w;
  const long limit = AddTxnFilters(
      w, rq, ctx.company.clock().Now(), "d.",
      {"names", "r.list_id IN (SELECT entity_id FROM deposit_lines WHERE txn_id = d.txn_id)"},
      {"accounts", "r.list_id = d.account_id OR r.list_id IN (SELECT account_id FROM deposit_lines WHERE txn_id = d.txn_id)"});
  std::size_t n = 0;
  WriteDeposits(ctx, w.Clause(), w.params, limit, IsTrue(ChildText(rq, "IncludeLineItems").value_or("false")), n);
  return n ? Ok() : NothingFound();
}

Status UndepositedQuery(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto& s = c.db().Prepare(
      "SELECT u.txn_id, u.txn_type, u.entity_id, cu.full_name, u.txn_date, u.amount, COALESCE(rp.ref_number, "
      "st.ref_number) FROM (" + std::string(kUndeposited) + ") u LEFT JOIN customers cu ON cu.list_id = u.entity_id "
      "LEFT JOIN received_payments rp ON rp.txn_id = u.txn_id LEFT JOIN sales_txns st ON st.txn_id = u.txn_id "
      "ORDER BY u.txn_date, u.txn_id");
  const std::string fund = UndepositedFunds(c).value_or("");
  s.Bind(1, std::string_view(fund));
  std::size_t n = 0;
  while (s.Step()) {
    ctx.out.Open("ReceivePaymentToDepositRet");
    ctx.out.Leaf("TxnID", s.Text(0));
    ctx.out.Leaf("TxnType", s.Text(1));
    if (!s.IsNull(2)) ctx.out.Ref("CustomerRef", s.Text(2), s.Text(3));
    ctx.out.Leaf("TxnDate", s.Text(4));
    if (!s.IsNull(6)) ctx.out.Leaf("RefNumber", s.Text(6));
    ctx.out.Leaf("Amount", AmountText(s.Int(5)));
    ctx.out.Close("ReceivePaymentToDepositRet");
    ++n;
  }
  return n ? Ok() : NothingFound();
}

}  // namespace

void ReleaseDeposit(CompanyFile& c, const std::string& txnId) {
  c.db().Prepare("DELETE FROM deposited WHERE deposit_id = ?").Bind(1, std::string_view(txnId)).Run();
}

bool IsPaymentTxn(CompanyFile& c, const std::string& type, const std::string& txnId) {
  if (type != "ReceivePayment" && type != "Deposit") return false;
  EnsureTables(c);
  auto& s = c.db().Prepare(type == "Deposit" ? "SELECT 1 FROM deposits WHERE txn_id = ?"
                                             : "SELECT 1 FROM received_payments WHERE txn_id = ?");
  s.Bind(1, std::string_view(txnId));
  const bool found = s.Step();
  s.Reset();
  return found;
}

void RemovePaymentTxn(CompanyFile& c, const std::string& txnId) {
  // A deposit gives back what it deposited; a payment that a deposit holds goes with it.
  ReleaseDeposit(c, txnId);
  for (const char* sql : {"DELETE FROM deposit_lines WHERE txn_id = ?", "DELETE FROM deposits WHERE txn_id = ?",
                          "DELETE FROM deposited WHERE txn_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(txnId)).Run();
  // What the payment applied is owed again.
  ReleaseAppliedLines(c, "payment_lines", txnId);
  for (const char* sql : {"DELETE FROM payment_lines WHERE txn_id = ?", "DELETE FROM received_payments WHERE txn_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(txnId)).Run();
}

std::optional<Status> ReadAppliedLines(CompanyFile& c, const xml::Node& body, const std::string& entityId,
                                       const char* paidKind, const char* creditKind, std::vector<AppliedLine>& applied,
                                       std::int64_t& used) {
  const auto open = [&](const std::string& id, const char* kind) -> std::optional<SalesBalance> {
    auto balance = FindSalesBalance(c, id);
    if (!balance || balance->kind != kind || balance->customerId != entityId) return std::nullopt;
    return balance;
  };
  for (const auto& line : Children(body, "AppliedToTxnAdd")) {
    const std::string id = ChildText(*line, "TxnID").value_or("");
    auto balance = open(id, paidKind);
    if (!balance) return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
    AppliedLine a{id, Cents(ChildText(*line, "PaymentAmount").value_or("0")),
                  Cents(ChildText(*line, "DiscountAmount").value_or("0")), std::nullopt};
    std::int64_t credited = 0;
    std::vector<AppliedLine> credits;
    for (const auto& credit : Children(*line, "SetCredit")) {
      const std::string creditId = ChildText(*credit, "CreditTxnID").value_or("");
      auto held = open(creditId, creditKind);
      const std::int64_t cents = Cents(ChildText(*credit, "AppliedAmount").value_or("0"));
      if (!held || cents > held->total - held->applied)
        return Error(3120, "Object \"" + creditId + "\" specified in the request cannot be found.");
      credits.push_back({id, cents, 0, creditId});
      credited += cents;
    }
    if (a.cents + a.discount + credited > balance->total - balance->applied)
      return Error(3250, "The amount applied to \"" + id + "\" is more than its open balance.");
    used += a.cents;
    applied.push_back(a);
    applied.insert(applied.end(), credits.begin(), credits.end());
  }
  return std::nullopt;
}

std::map<std::string, std::string> AppliedRets(CompanyFile& c, const char* table, const std::string& selected,
                                               const std::vector<std::string>& params) {
  // The credits go on the line they were set with; one line per transaction paid.
  auto& read = c.db().Prepare(
      "SELECT l.txn_id, l.applied_id, s.kind, s.txn_date, s.ref_number, s.total - s.applied, "
      "SUM(CASE WHEN l.credit_id IS NULL THEN l.amount ELSE 0 END), SUM(l.discount) FROM " + std::string(table) +
      " l JOIN sales_txns s ON s.txn_id = l.applied_id WHERE l.txn_id IN (" + selected + ") "
      "GROUP BY l.txn_id, l.applied_id ORDER BY l.txn_id, MIN(l.position)");
  BindAll(read, params);
  std::map<std::string, std::string> lineText;
  while (read.Step()) {
    Reply line(lineText[read.Text(0)]);
    line.Open("AppliedToTxnRet");
    line.TxnOther(read, 1);
    line.Leaf("BalanceRemaining", AmountText(read.Int(5)));
    line.Leaf("Amount", AmountText(read.Int(6)));
    if (read.Int(7) != 0) line.Leaf("DiscountAmount", AmountText(read.Int(7)));
    line.Close("AppliedToTxnRet");
  }
  return lineText;
}

void StoreAppliedLines(CompanyFile& c, const char* table, const std::string& txnId,
                       const std::vector<AppliedLine>& lines) {
  auto& insert = c.db().Prepare(std::string("INSERT INTO ") + table +
                                "(txn_id, position, applied_id, amount, discount, credit_id) VALUES(?, ?, ?, ?, ?, ?)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const AppliedLine& a = lines[i];
    insert.Bind(1, std::string_view(txnId)).Bind(2, std::int64_t(i)).Bind(3, std::string_view(a.txnId))
        .Bind(4, a.cents).Bind(5, a.discount).Bind(6, a.creditId).Run();
    AddApplied(c, a.txnId, a.cents + a.discount);
    if (a.creditId) AddApplied(c, *a.creditId, a.cents);
  }
}

void ReleaseAppliedLines(CompanyFile& c, const char* table, const std::string& txnId) {
  auto& s = c.db().Prepare(std::string("SELECT applied_id, amount, discount, credit_id FROM ") + table +
                           " WHERE txn_id = ?");
  s.Bind(1, std::string_view(txnId));
  std::vector<AppliedLine> lines;
  while (s.Step()) lines.push_back({s.Text(0), s.Int(1), s.Int(2), s.IsNull(3) ? std::nullopt : std::optional(s.Text(3))});
  s.Reset();
  for (const auto& a : lines) {
    AddApplied(c, a.txnId, -(a.cents + a.discount));
    if (a.creditId) AddApplied(c, *a.creditId, -a.cents);
  }
}

void VoidDeposit(CompanyFile& c, const std::string& txnId, const std::string& now) {
  ReleaseDeposit(c, txnId);
  c.db().Prepare("UPDATE deposits SET is_voided = 1, total = 0, cash_amount = 0, time_modified = ? WHERE txn_id = ?")
      .Bind(1, std::string_view(now)).Bind(2, std::string_view(txnId)).Run();
  c.db().Prepare("UPDATE deposit_lines SET amount = 0 WHERE txn_id = ?").Bind(1, std::string_view(txnId)).Run();
}

void AddPaymentKinds(Kinds& k) {
  Descriptions& d = k.descriptions();
  d.Define("SetCredit", "CreditTxnID!:id AppliedAmount!:amount Override:bool");
  d.Define("AppliedToTxnAdd",
           "TxnID!:id PaymentAmount:amount SetCredit*:SetCredit DiscountAmount:amount DiscountAccountRef:Ref");
  d.Define("ReceivePaymentAdd",
           "CustomerRef!:Ref ARAccountRef:Ref TxnDate:date RefNumber TotalAmount:amount PaymentMethodRef:Ref Memo "
           "DepositToAccountRef:Ref IsAutoApply:bool|AppliedToTxnAdd*:AppliedToTxnAdd");
  k.Add("ReceivePaymentAddRq", "ReceivePaymentAdd!:ReceivePaymentAdd IncludeRetElement*:text(50)@4.0", PaymentAdd);
  k.Add("ReceivePaymentQueryRq",
        "TxnID*:id|RefNumber* MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|"
        "TxnDateRangeFilter:TxnDateRangeFilter EntityFilter:TxnNameFilter AccountFilter:TxnNameFilter "
        "RefNumberFilter:RefNumberFilter|RefNumberRangeFilter:RefNumberRangeFilter "
        "IncludeLineItems:bool IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0",
        PaymentQuery);
  d.Define("CashBackInfoAdd", "AccountRef!:Ref Memo Amount:amount");
  d.Define("DepositLineAdd", "PaymentTxnID:id|EntityRef:Ref PaymentTxnLineID:id|AccountRef:Ref Memo CheckNumber "
                             "PaymentMethodRef:Ref ClassRef:Ref Amount:amount");
  d.Define("DepositAdd", "TxnDate:date DepositToAccountRef!:Ref Memo CashBackInfoAdd:CashBackInfoAdd "
                         "DepositLineAdd*:DepositLineAdd");
  k.Add("DepositAddRq", "DepositAdd!:DepositAdd IncludeRetElement*:text(50)@4.0", DepositAdd);
  k.Add("DepositQueryRq",
        "TxnID*:id MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|TxnDateRangeFilter:TxnDateRangeFilter "
        "EntityFilter:TxnNameFilter AccountFilter:TxnNameFilter IncludeLineItems:bool IncludeRetElement*:text(50)@4.0 "
        "OwnerID*:guid@2.0",
        DepositQuery);
  k.Add("ReceivePaymentToDepositQueryRq", "IncludeRetElement*:text(50)@4.0", UndepositedQuery);
  // Sales tax is paid through the package's own pay-sales-tax window, which nothing here plays:
  // a company's checks of that kind are none, and the query says so.
  k.Add("SalesTaxPaymentCheckQueryRq",
        "TxnID*:id|RefNumber* MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|"
        "TxnDateRangeFilter:TxnDateRangeFilter EntityFilter:TxnNameFilter AccountFilter:TxnNameFilter "
        "RefNumberFilter:RefNumberFilter|RefNumberRangeFilter:RefNumberRangeFilter "
        "IncludeLineItems:bool IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0",
        [](RequestContext&) { return NothingFound(); });
}

}  // namespace qbxmlrp
