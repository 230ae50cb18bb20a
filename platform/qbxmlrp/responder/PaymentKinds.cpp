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
      "amount INTEGER NOT NULL, discount INTEGER NOT NULL, credit_id TEXT, PRIMARY KEY(txn_id, position));");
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
struct Applied {
  std::string txnId;
  std::int64_t cents = 0, discount = 0;
  std::optional<std::string> creditId;
};

void WritePayments(RequestContext& ctx, const std::string& clause, const std::vector<std::string>& params, long limit,
                   bool withLines, std::size_t& n) {
  CompanyFile& c = ctx.company;
  const std::string selected = "SELECT p.txn_id FROM received_payments p " + clause + " ORDER BY p.txn_number" +
                               (limit >= 0 ? " LIMIT " + std::to_string(limit) : std::string());
  const auto bindAll = [&](Statement& s) {
    for (std::size_t i = 0; i < params.size(); ++i) s.Bind(int(i + 1), std::string_view(params[i]));
  };
  std::map<std::string, std::string> lineText;
  if (withLines) {
    // The credits go on the invoice line they were set with; one line per invoice.
    auto& read = c.db().Prepare(
        "SELECT l.txn_id, l.applied_id, s.kind, s.txn_date, s.ref_number, s.total - s.applied, "
        "SUM(CASE WHEN l.credit_id IS NULL THEN l.amount ELSE 0 END), SUM(l.discount) FROM payment_lines l "
        "JOIN sales_txns s ON s.txn_id = l.applied_id WHERE l.txn_id IN (" + selected + ") "
        "GROUP BY l.txn_id, l.applied_id ORDER BY l.txn_id, MIN(l.position)");
    bindAll(read);
    while (read.Step()) {
      Reply line(lineText[read.Text(0)]);
      line.Open("AppliedToTxnRet");
      line.Leaf("TxnID", read.Text(1));
      line.Leaf("TxnType", read.Text(2));
      line.Leaf("TxnDate", read.Text(3));
      if (!read.IsNull(4)) line.Leaf("RefNumber", read.Text(4));
      line.Leaf("BalanceRemaining", AmountText(read.Int(5)));
      line.Leaf("Amount", AmountText(read.Int(6)));
      if (read.Int(7) != 0) line.Leaf("DiscountAmount", AmountText(read.Int(7)));
      line.Close("AppliedToTxnRet");
    }
  }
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
    out.Leaf("TxnID", s.Text(0));
    out.Leaf("TimeCreated", s.Text(1));
    out.Leaf("TimeModified", s.Text(2));
    out.Leaf("EditSequence", s.Text(3));
    out.Leaf("TxnNumber", s.Text(4));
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
  const auto open = [&](const std::string& id, const char* kind) -> std::optional<SalesBalance> {
    auto balance = FindSalesBalance(c, id);
    if (!balance || balance->kind != kind || balance->customerId != *customerId) return std::nullopt;
    return balance;
  };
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
    for (const auto& line : Children(*body, "AppliedToTxnAdd")) {
      const std::string id = ChildText(*line, "TxnID").value_or("");
      auto balance = open(id, "Invoice");
      if (!balance) return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
      Applied a{id, Cents(ChildText(*line, "PaymentAmount").value_or("0")),
                Cents(ChildText(*line, "DiscountAmount").value_or("0")), std::nullopt};
      std::int64_t credited = 0;
      std::vector<Applied> credits;
      for (const auto& credit : Children(*line, "SetCredit")) {
        const std::string memoId = ChildText(*credit, "CreditTxnID").value_or("");
        auto memo = open(memoId, "CreditMemo");
        const std::int64_t cents = Cents(ChildText(*credit, "AppliedAmount").value_or("0"));
        if (!memo || cents > memo->total - memo->applied)
          return Error(3120, "Object \"" + memoId + "\" specified in the request cannot be found.");
        credits.push_back({id, cents, 0, memoId});
        credited += cents;
      }
      if (a.cents + a.discount + credited > balance->total - balance->applied)
        return Error(3250, "The amount applied to \"" + id + "\" is more than its open balance.");
      used += a.cents;
      applied.push_back(a);
      applied.insert(applied.end(), credits.begin(), credits.end());
    }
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
  auto& insert = c.db().Prepare("INSERT INTO payment_lines(txn_id, position, applied_id, amount, discount, credit_id) "
                                "VALUES(?, ?, ?, ?, ?, ?)");
  for (std::size_t i = 0; i < applied.size(); ++i) {
    const Applied& a = applied[i];
    insert.Bind(1, std::string_view(txnId)).Bind(2, std::int64_t(i)).Bind(3, std::string_view(a.txnId))
        .Bind(4, a.cents).Bind(5, a.discount).Bind(6, a.creditId).Run();
    AddApplied(c, a.txnId, a.cents + a.discount);
    if (a.creditId) AddApplied(c, *a.creditId, a.cents);
  }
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
  auto ids = ChildTexts(rq, "TxnID");
  auto refs = ChildTexts(rq, "RefNumber");
  if (!ids.empty()) w.In("p.txn_id", ids);
  if (!refs.empty()) w.In("p.ref_number", refs);
  AddDateFilters(w, rq, ctx.company.clock().Now(), "p.");
  const auto nameFilter = [&](const char* filter, const char* table, const std::string& matches) {
    auto f = Child(rq, filter);
    if (!f) return;
    const Where names = NameConditions(*f, "r");
    w.And(std::string("EXISTS (SELECT 1 FROM ") + table + " r WHERE (" + matches + ") AND " + names.Conditions() + ")",
          names.params);
  };
  nameFilter("EntityFilter", "customers", "r.list_id = p.customer_id");
  nameFilter("AccountFilter", "accounts", "r.list_id = p.ar_account_id OR r.list_id = p.deposit_id");
  if (auto f = Child(rq, "RefNumberFilter"))
    w.And("p.ref_number LIKE ? ESCAPE '\\'",
          {LikePattern(ChildText(*f, "RefNumber").value_or(""), ChildText(*f, "MatchCriterion").value_or(""))});
  if (auto f = Child(rq, "RefNumberRangeFilter")) {
    if (auto from = ChildText(*f, "FromRefNumber"); from && !from->empty()) w.And("p.ref_number >= ?", {*from});
    if (auto to = ChildText(*f, "ToRefNumber"); to && !to->empty()) w.And("p.ref_number <= ?", {*to});
  }
  // A payment counts as paid once nothing of it is left unused.
  const std::string paid = ChildText(rq, "PaidStatus").value_or("All");
  if (paid == "PaidOnly") w.And("p.unused = 0");
  else if (paid == "NotPaidOnly") w.And("p.unused <> 0");
  long limit = -1;
  if (auto max = ChildText(rq, "MaxReturned")) limit = std::atol(max->c_str());
  std::size_t n = 0;
  WritePayments(ctx, w.Clause(), w.params, limit, IsTrue(ChildText(rq, "IncludeLineItems").value_or("false")), n);
  return n ? Ok() : NothingFound();
}

}  // namespace

bool IsPaymentTxn(CompanyFile& c, const std::string& type, const std::string& txnId) {
  if (type != "ReceivePayment") return false;
  EnsureTables(c);
  auto& s = c.db().Prepare("SELECT 1 FROM received_payments WHERE txn_id = ?");
  s.Bind(1, std::string_view(txnId));
  const bool found = s.Step();
  s.Reset();
  return found;
}

void RemovePaymentTxn(CompanyFile& c, const std::string& txnId) {
  // What the payment applied is owed again.
  auto& s = c.db().Prepare("SELECT applied_id, amount, discount, credit_id FROM payment_lines WHERE txn_id = ?");
  s.Bind(1, std::string_view(txnId));
  std::vector<Applied> lines;
  while (s.Step()) lines.push_back({s.Text(0), s.Int(1), s.Int(2), s.IsNull(3) ? std::nullopt : std::optional(s.Text(3))});
  s.Reset();
  for (const auto& a : lines) {
    AddApplied(c, a.txnId, -(a.cents + a.discount));
    if (a.creditId) AddApplied(c, *a.creditId, -a.cents);
  }
  for (const char* sql : {"DELETE FROM payment_lines WHERE txn_id = ?", "DELETE FROM received_payments WHERE txn_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(txnId)).Run();
}

void AddPaymentKinds(Kinds& k) {
  Descriptions& d = k.descriptions();
  d.Define("SetCredit", "CreditTxnID!:id AppliedAmount!:amount Override:bool");
  d.Define("AppliedToTxnAdd",
           "TxnID!:id PaymentAmount:amount SetCredit*:SetCredit DiscountAmount:amount DiscountAccountRef:Ref");
  d.Define("ReceivePaymentAdd",
           "CustomerRef!:Ref ARAccountRef:Ref TxnDate:date RefNumber TotalAmount:amount PaymentMethodRef:Ref Memo "
           "DepositToAccountRef:Ref IsAutoApply:bool|AppliedToTxnAdd*:AppliedToTxnAdd");
  k.Add("ReceivePaymentAddRq", "ReceivePaymentAdd!:ReceivePaymentAdd IncludeRetElement*@4.0", PaymentAdd);
  k.Add("ReceivePaymentQueryRq",
        "TxnID*:id|RefNumber* MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|"
        "TxnDateRangeFilter:TxnDateRangeFilter EntityFilter:TxnNameFilter AccountFilter:TxnNameFilter "
        "RefNumberFilter:RefNumberFilter|RefNumberRangeFilter:RefNumberRangeFilter "
        "PaidStatus:enum(All,PaidOnly,NotPaidOnly)|IncludeLineItems:bool IncludeRetElement*@4.0 OwnerID*:guid@2.0",
        PaymentQuery);
}

}  // namespace qbxmlrp
