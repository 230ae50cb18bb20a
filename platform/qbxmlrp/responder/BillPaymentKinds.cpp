// Bill payments by check and by card: a payee's bills paid from a bank or card account, each
// applied-to line reducing its bill's open amount (a vendor credit set against it reducing the
// credit's), posted against the payables account; queried with the transaction filters (lines
// only when asked) and deleted, a delete giving the open amounts back.
#include <map>

#include "Kinds.h"
#include "ListKinds.h"
#include "TxnFilters.h"

namespace qbxmlrp {
namespace {

struct PaymentKind {
  const char* kind;     // "BillPaymentCheck"
  const char* account;  // the paying account's element
};
constexpr PaymentKind kCheck{"BillPaymentCheck", "BankAccountRef"};
constexpr PaymentKind kCard{"BillPaymentCreditCard", "CreditCardAccountRef"};

void EnsureTables(CompanyFile& c) {
  c.db().Exec(
      "CREATE TABLE IF NOT EXISTS bill_payments(txn_id TEXT PRIMARY KEY, kind TEXT NOT NULL, txn_number INTEGER NOT "
      "NULL, txn_date TEXT NOT NULL, payee_id TEXT NOT NULL, ap_account_id TEXT, account_id TEXT NOT NULL, "
      "ref_number TEXT, memo TEXT, to_print INTEGER NOT NULL, amount INTEGER NOT NULL, edit_sequence TEXT NOT NULL, "
      "time_created TEXT NOT NULL, time_modified TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS bill_payment_lines(txn_id TEXT NOT NULL, position INTEGER NOT NULL, applied_id TEXT "
      "NOT NULL, amount INTEGER NOT NULL, discount INTEGER NOT NULL, credit_id TEXT, PRIMARY KEY(txn_id, position));");
}

Status Invalid(const PaymentKind& k, const std::string& what, const Ref& ref) {
  return Error(3140, "There is an invalid reference to QuickBooks " + what + " \"" + RefText(ref) + "\" in the " +
                         k.kind + ".");
}

std::size_t Write(RequestContext& ctx, const PaymentKind& k, const std::string& clause,
                  const std::vector<std::string>& params, long limit, bool withLines) {
  CompanyFile& c = ctx.company;
  std::vector<std::string> bound{k.kind};
  bound.insert(bound.end(), params.begin(), params.end());
  const std::string selected = "SELECT t.txn_id FROM bill_payments t WHERE t.kind = ?" +
                               (clause.empty() ? std::string() : " AND " + clause.substr(6)) + " ORDER BY t.txn_number" +
                               (limit >= 0 ? " LIMIT " + std::to_string(limit) : std::string());
  std::map<std::string, std::string> lineText;
  if (withLines) lineText = AppliedRets(c, "bill_payment_lines", selected, bound);
  auto& s = c.db().Prepare(
      "SELECT t.txn_id, t.time_created, t.time_modified, t.edit_sequence, t.txn_number, t.payee_id, n.full_name, "
      "t.ap_account_id, ap.full_name, t.txn_date, t.account_id, a.full_name, t.amount, t.ref_number, t.memo, "
      "t.to_print FROM bill_payments t JOIN names n ON n.list_id = t.payee_id LEFT JOIN accounts ap ON ap.list_id = "
      "t.ap_account_id JOIN accounts a ON a.list_id = t.account_id WHERE t.txn_id IN (" + selected + ") ORDER BY "
      "t.txn_number");
  BindAll(s, bound);
  const std::string ret = std::string(k.kind) + "Ret";
  std::size_t n = 0;
  while (s.Step()) {
    ctx.out.Open(ret);
    ctx.out.TxnHead(s);
    ctx.out.Ref("PayeeEntityRef", s.Text(5), s.Text(6));
    if (!s.IsNull(7)) ctx.out.Ref("APAccountRef", s.Text(7), s.Text(8));
    ctx.out.Leaf("TxnDate", s.Text(9));
    ctx.out.Ref(k.account, s.Text(10), s.Text(11));
    ctx.out.Leaf("Amount", AmountText(s.Int(12)));
    if (!s.IsNull(13)) ctx.out.Leaf("RefNumber", s.Text(13));
    if (!s.IsNull(14)) ctx.out.Leaf("Memo", s.Text(14));
    if (&k == &kCheck) ctx.out.Leaf("IsToBePrinted", s.Int(15) ? "true" : "false");
    if (auto lines = lineText.find(s.Text(0)); lines != lineText.end()) ctx.out.Raw(lines->second);
    ctx.out.Close(ret);
    ++n;
  }
  return n;
}

Status PaymentAdd(RequestContext& ctx, const PaymentKind& k) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto body = FirstElement(ctx.rq);
  const Ref payee = RefOf(*body, "PayeeEntityRef");
  const auto payeeId = Resolve(c, *FindListKind("Vendor"), payee);
  if (!payeeId) return Invalid(k, "Vendor", payee);
  std::optional<std::string> apId;
  if (Child(*body, "APAccountRef")) {
    const Ref account = RefOf(*body, "APAccountRef");
    if (!(apId = Resolve(c, *FindListKind("Account"), account))) return Invalid(k, "Account", account);
  } else {
    auto& s = c.db().Prepare("SELECT list_id FROM accounts WHERE account_type = 'AccountsPayable' ORDER BY full_name");
    if (s.Step()) apId = s.Text(0);
    s.Reset();
  }
  const Ref paying = RefOf(*body, k.account);
  const auto accountId = Resolve(c, *FindListKind("Account"), paying);
  if (!accountId) return Invalid(k, "Account", paying);
  // Each line's bill must be the payee's and open for what it pays, its discount and credits.
  std::vector<AppliedLine> applied;
  std::int64_t total = 0;
  if (auto refused = ReadAppliedLines(c, *body, *payeeId, "Bill", "VendorCredit", applied, total)) return *refused;
  if (applied.empty()) return Error(3020, std::string("A ") + k.kind + " must pay at least one bill.");
  const std::string txnId = c.NewTxnId(), now = c.NowText();
  std::int64_t number = 1;
  auto& last = c.db().Prepare("SELECT COALESCE(MAX(txn_number), 0) + 1 FROM bill_payments WHERE kind = ?");
  last.Bind(1, std::string_view(k.kind));
  if (last.Step()) number = last.Int(0);
  last.Reset();
  std::string date = ChildText(*body, "TxnDate").value_or(IsoDate(c.clock().Now()));
  if (date == "None") date = IsoDate(c.clock().Now());
  c.db().Prepare("INSERT INTO bill_payments(txn_id, kind, txn_number, txn_date, payee_id, ap_account_id, account_id, "
                 "ref_number, memo, to_print, amount, edit_sequence, time_created, time_modified) VALUES(?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind)).Bind(3, number).Bind(4, std::string_view(date))
      .Bind(5, std::string_view(*payeeId)).Bind(6, apId).Bind(7, std::string_view(*accountId))
      .Bind(8, ChildText(*body, "RefNumber")).Bind(9, ChildText(*body, "Memo"))
      .Bind(10, std::int64_t(IsTrue(ChildText(*body, "IsToBePrinted").value_or("false")))).Bind(11, total)
      .Bind(12, std::string_view(c.NextEditSequence())).Bind(13, std::string_view(now)).Bind(14, std::string_view(now))
      .Run();
  StoreAppliedLines(c, "bill_payment_lines", txnId, applied);
  // The payables account owes less, the paying account holds less.
  auto& post = c.db().Prepare("INSERT INTO postings(txn_id, txn_type, txn_line_id, account_id, entity_id, class_id, "
                              "txn_date, amount) VALUES(?, ?, NULL, ?, ?, NULL, ?, ?)");
  if (apId)
    post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind)).Bind(3, std::string_view(*apId))
        .Bind(4, std::string_view(*payeeId)).Bind(5, std::string_view(date)).Bind(6, total).Run();
  post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind)).Bind(3, std::string_view(*accountId))
      .Bind(4, std::string_view(*payeeId)).Bind(5, std::string_view(date)).Bind(6, -total).Run();
  ctx.events.push_back({"Txn", k.kind, "Add", txnId, ""});
  Write(ctx, k, "WHERE t.txn_id = ?", {txnId}, -1, true);
  return Ok();
}

Status PaymentQuery(RequestContext& ctx, const PaymentKind& k) {
  EnsureTables(ctx.company);
  Where w;
  const long limit = AddTxnFilters(w, ctx.rq, ctx.company.clock().Now(), "t.", {"vendors", "r.list_id = t.payee_id"},
                                   {"accounts", "r.list_id = t.account_id OR r.list_id = t.ap_account_id"});
  const bool lines = IsTrue(ChildText(ctx.rq, "IncludeLineItems").value_or("false"));
  return Write(ctx, k, w.Clause(), w.params, limit, lines) ? Ok() : NothingFound();
}

}  // namespace

bool IsBillPayment(CompanyFile& c, const std::string& type, const std::string& txnId) {
  if (type != kCheck.kind && type != kCard.kind) return false;
  EnsureTables(c);
  auto& s = c.db().Prepare("SELECT 1 FROM bill_payments WHERE txn_id = ? AND kind = ?");
  s.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(type));
  const bool found = s.Step();
  s.Reset();
  return found;
}

void RemoveBillPayment(CompanyFile& c, const std::string& txnId) {
  ReleaseAppliedLines(c, "bill_payment_lines", txnId);
  for (const char* sql : {"DELETE FROM bill_payment_lines WHERE txn_id = ?", "DELETE FROM bill_payments WHERE txn_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(txnId)).Run();
}

void AddBillPaymentKinds(Kinds& kinds) {
  Descriptions& d = kinds.descriptions();
  d.Define("BillSetCredit", "CreditTxnID!:id AppliedAmount!:amount Override:bool");
  d.Define("BillAppliedToTxnAdd",
           "TxnID!:id PaymentAmount:amount SetCredit*:BillSetCredit DiscountAmount:amount DiscountAccountRef:Ref");
  const std::string query =
      "TxnID*:id|RefNumber* MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|"
      "TxnDateRangeFilter:TxnDateRangeFilter EntityFilter:TxnNameFilter AccountFilter:TxnNameFilter "
      "RefNumberFilter:RefNumberFilter|RefNumberRangeFilter:RefNumberRangeFilter "
      "PaidStatus:enum(All,PaidOnly,NotPaidOnly)|IncludeLineItems:bool IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0";
  d.Define("BillPaymentCheckAdd",
           "PayeeEntityRef!:Ref APAccountRef:Ref TxnDate:date BankAccountRef!:Ref IsToBePrinted:bool|RefNumber Memo "
           "AppliedToTxnAdd*:BillAppliedToTxnAdd");
  d.Define("BillPaymentCreditCardAdd",
           "PayeeEntityRef!:Ref APAccountRef:Ref TxnDate:date CreditCardAccountRef!:Ref RefNumber Memo "
           "AppliedToTxnAdd*:BillAppliedToTxnAdd");
  kinds.Add("BillPaymentCheckAddRq", "BillPaymentCheckAdd!:BillPaymentCheckAdd IncludeRetElement*:text(50)@4.0",
            [](RequestContext& ctx) { return PaymentAdd(ctx, kCheck); });
  kinds.Add("BillPaymentCreditCardAddRq", "BillPaymentCreditCardAdd!:BillPaymentCreditCardAdd IncludeRetElement*:text(50)@4.0",
            [](RequestContext& ctx) { return PaymentAdd(ctx, kCard); });
  kinds.Add("BillPaymentCheckQueryRq", query, [](RequestContext& ctx) { return PaymentQuery(ctx, kCheck); });
  kinds.Add("BillPaymentCreditCardQueryRq", query, [](RequestContext& ctx) { return PaymentQuery(ctx, kCard); });
}

}  // namespace qbxmlrp
