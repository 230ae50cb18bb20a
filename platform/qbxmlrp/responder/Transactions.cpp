// Journal entries (balanced, every reference checked, each line posted), their query, and
// the transaction-wide requests: TxnDelRq, TxnVoidRq and ClearedStatusModRq.
#include <map>

#include "Kinds.h"
#include "ListKinds.h"
#include "TxnFilters.h"

namespace qbxmlrp {
namespace {

Status InvalidRef(const std::string& what, const Ref& ref) {
  return Error(3140, "There is an invalid reference to QuickBooks " + what + " \"" + RefText(ref) +
                         "\" in the Journal Entry.");
}

// One checked journal line, held until the entire entry is known to balance. The amount is kept as
// sent, and `side` decides which total it joins and which sign its posting gets.
struct Line {
  std::string side, accountId, memo;
  std::optional<std::string> entityId, classId;
  std::int64_t cents = 0;
};

// Writes each entry the clause selects as a `JournalEntryRet`, in number order, with its lines
// when asked; two statements whatever the count. Returns how many were written.
std::size_t WriteEntries(CompanyFile& c, Reply& out, const std::string& clause, const std::vector<std::string>& params,
                         long limit, bool withLines) {
  // The same selection is placed in both statements below, so they agree on the entries. The limit
  // sits inside it and therefore counts entries, not lines: a limit of 10 gives the first ten
  // entries by number with however many lines they have.
  const std::string selected = "SELECT e.txn_id FROM journal_entries e " + clause + " ORDER BY e.txn_number" +
                               (limit >= 0 ? " LIMIT " + std::to_string(limit) : std::string());
  // Finished line text by txn_id. It is gathered first so that the second statement can drop each
  // entry's lines into place without a query per entry.
  std::map<std::string, std::string> lineText;
  if (withLines) {
    // Account is required on a line, hence the plain JOIN; entity and class may be NULL and need
    // LEFT JOIN to keep the line. Sorting by position within an entry gives the lines back in the
    // order they were entered.
    auto& read = c.db().Prepare(
        "SELECT l.txn_id, l.txn_line_id, l.side, l.account_id, a.full_name, l.amount, l.memo, l.entity_id, n.full_name, "
        "l.class_id, k.full_name FROM journal_lines l JOIN accounts a ON a.list_id = l.account_id "
        "LEFT JOIN names n ON n.list_id = l.entity_id LEFT JOIN classes k ON k.list_id = l.class_id "
        "WHERE l.txn_id IN (" + selected + ") ORDER BY l.txn_id, l.position");
    // The selection stands once in each statement, so the same values are bound once to each.
    for (std::size_t i = 0; i < params.size(); ++i) read.Bind(int(i + 1), std::string_view(params[i]));
    while (read.Step()) {
      // The first line of an entry creates its empty text, and later lines of that entry find the
      // same string and add to it.
      std::string& text = lineText[read.Text(0)];
      Reply line(text);
      // The stored side makes the tag: "Debit" gives JournalDebitLine, the name JournalEntryAdd
      // reads. Changing the stored words would change the answer's element names.
      const std::string tag = "Journal" + read.Text(2) + "Line";
      line.Open(tag);
      line.Leaf("TxnLineID", read.Text(1));
      line.Ref("AccountRef", read.Text(3), read.Text(4));
      line.Leaf("Amount", AmountText(read.Int(5)));
      if (!read.Text(6).empty()) line.Leaf("Memo", read.Text(6));
      if (!read.IsNull(7)) line.Ref("EntityRef", read.Text(7), read.Text(8));
      if (!read.IsNull(9)) line.Ref("ClassRef", read.Text(9), read.Text(10));
      line.Close(tag);
    }
  }
  auto& s = c.db().Prepare("SELECT txn_id, time_created, time_modified, edit_sequence, txn_number, txn_date, ref_number, "
                           "memo, is_adjustment FROM journal_entries e WHERE e.txn_id IN (" + selected +
                           ") ORDER BY e.txn_number");
  for (std::size_t i = 0; i < params.size(); ++i) s.Bind(int(i + 1), std::string_view(params[i]));
  std::size_t n = 0;
  while (s.Step()) {
    out.Open("JournalEntryRet");
    out.TxnHead(s);
    out.Leaf("TxnDate", s.Text(5));
    out.Leaf("RefNumber", s.Text(6));
    if (!s.IsNull(7)) out.Leaf("Memo", s.Text(7));
    out.Leaf("IsAdjustment", s.Int(8) ? "true" : "false");
    // When lines were not asked for the map is empty, so the entry is written without them.
    if (auto lines = lineText.find(s.Text(0)); lines != lineText.end()) out.Raw(lines->second);
    out.Close("JournalEntryRet");
    ++n;
  }
  return n;
}

// Works in two passes: the first reads and resolves all lines and adds up both sides, the second
// writes the entry, its lines and their postings. No write of this method comes before the balance
// check, so the early returns leave no half-made entry.
Status JournalEntryAdd(RequestContext& ctx) {
  auto body = FirstElement(ctx.rq);
  CompanyFile& c = ctx.company;
  std::vector<Line> lines;
  std::int64_t debits = 0, credits = 0;
  // A reference the entry's lines repeat (the customer on both sides) is resolved once.
  std::map<std::string, std::optional<std::string>> resolved;
  // The key joins the kind with the id or the name, as in "Account#" plus an id or "Account=Cash".
  // The kind keeps an account and a class of the same name apart, and the different signs keep an
  // id from being taken for a name. `resolve` runs when the key is new.
  auto once = [&](const char* kind, const Ref& ref, auto&& resolve) -> std::optional<std::string> {
    const std::string key = std::string(kind) + (ref.listId ? "#" + *ref.listId : "=" + ref.fullName.value_or(""));
    auto it = resolved.find(key);
    if (it == resolved.end()) it = resolved.emplace(key, resolve()).first;
    return it->second;
  };
  // Debit and credit lines may be mixed, and their order in the request becomes their position.
  // Other children, such as TxnDate and Memo, are passed over here and read by name further down.
  for (auto n = body->firstChild(); n; n = n->nextSibling()) {
    const std::string name = n->nodeName();
    if (name != "JournalDebitLine" && name != "JournalCreditLine") continue;
    Line l;
    l.side = name == "JournalDebitLine" ? "Debit" : "Credit";
    Ref account = RefOf(*n, "AccountRef");
    auto accountId = once("Account", account, [&] { return Resolve(c, *FindListKind("Account"), account); });
    if (!accountId) return InvalidRef("Account", account);
    l.accountId = *accountId;
    if (Child(*n, "EntityRef")) {
      Ref entity = RefOf(*n, "EntityRef");
      l.entityId = once("Entity", entity, [&] { return ResolveEntity(c, entity); });
      if (!l.entityId) return InvalidRef("Entity", entity);
    }
    if (Child(*n, "ClassRef")) {
      Ref klass = RefOf(*n, "ClassRef");
      l.classId = once("Class", klass, [&] { return Resolve(c, *FindListKind("Class"), klass); });
      if (!l.classId) return InvalidRef("Class", klass);
    }
    // A line without an amount counts as zero. Sums are kept in whole cents, so the two sides can
    // be compared exactly.
    l.cents = Cents(ChildText(*n, "Amount").value_or("0"));
    l.memo = ChildText(*n, "Memo").value_or("");
    (l.side == "Debit" ? debits : credits) += l.cents;
    lines.push_back(std::move(l));
  }
  // An entry with no lines has 0 on both sides and would pass the comparison, so it is refused
  // separately. A debit of 100.00 against credits of 60.00 and 40.00 passes, as 10000 = 6000 +
  // 4000.
  if (lines.empty() || debits != credits)
    return Error(3180, "There was an error when saving a Journal Entry. The transaction is not in balance: debits " +
                           AmountText(debits) + ", credits " + AmountText(credits) + ".");
  const std::string txnId = c.NewTxnId(), now = c.NowText();
  // This one date goes to the entry and to its postings, so the two agree even when it is filled
  // in from the clock.
  const std::string date = ChildText(*body, "TxnDate").value_or(IsoDate(c.clock().Now()));
  std::int64_t number = 1;
  auto& last = c.db().Prepare("SELECT COALESCE(MAX(txn_number), 0) + 1 FROM journal_entries");
  if (last.Step()) number = last.Int(0);
  last.Reset();
  // An entry sent without a RefNumber takes its own transaction number as one, so entry 12 gets
  // "12".
  std::string ref = ChildText(*body, "RefNumber").value_or(std::to_string(number));
  const std::string sequence = c.NextEditSequence();
  c.db().Prepare("INSERT INTO journal_entries(txn_id, txn_number, txn_date, ref_number, memo, is_adjustment, "
                 "edit_sequence, time_created, time_modified) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(txnId)).Bind(2, number).Bind(3, std::string_view(date)).Bind(4, std::string_view(ref))
      .Bind(5, ChildText(*body, "Memo")).Bind(6, std::int64_t(IsTrue(ChildText(*body, "IsAdjustment").value_or("false"))))
      .Bind(7, std::string_view(sequence)).Bind(8, std::string_view(now)).Bind(9, std::string_view(now)).Run();
  // Both statements are prepared once and bound anew for each line. The loop binds every
  // placeholder on every pass, NULLs included, so no value carries over from the line before.
  auto& line = c.db().Prepare("INSERT INTO journal_lines(txn_line_id, txn_id, position, side, account_id, amount, memo, "
                              "entity_id, class_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
  auto& post = c.db().Prepare("INSERT INTO postings(txn_id, txn_type, txn_line_id, account_id, entity_id, class_id, "
                              "txn_date, amount) VALUES(?, 'JournalEntry', ?, ?, ?, ?, ?, ?)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    // The line and its posting share this id, which lets ClearedStatusMod find the posting of a
    // single line.
    const std::string lineId = c.NewTxnId();
    line.Bind(1, std::string_view(lineId)).Bind(2, std::string_view(txnId)).Bind(3, std::int64_t(i))
        .Bind(4, std::string_view(l.side)).Bind(5, std::string_view(l.accountId)).Bind(6, l.cents)
        .Bind(7, std::string_view(l.memo)).Bind(8, l.entityId).Bind(9, l.classId).Run();
    // Debits are posted as positive and credits as negative amounts, so the postings of a balanced
    // entry add up to zero: 10000 - 6000 - 4000. The journal line itself keeps the unsigned form
    // with its side.
    post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(lineId)).Bind(3, std::string_view(l.accountId))
        .Bind(4, l.entityId).Bind(5, l.classId).Bind(6, std::string_view(date))
        .Bind(7, l.side == "Debit" ? l.cents : -l.cents).Run();
  }
  ctx.events.push_back({"Txn", "JournalEntry", "Add", txnId, ""});
  WriteEntries(c, ctx.out, "WHERE e.txn_id = ?", {txnId}, -1, true);
  return Ok();
}

// The entries a query names: by TxnID or RefNumber, else by its filters, each with its lines
// when asked.
Status JournalEntryQuery(RequestContext& ctx) {
  const xml::Node& rq = ctx.rq;
  Where w;
  auto ids = ChildTexts(rq, "TxnID");
  auto refs = ChildTexts(rq, "RefNumber");
  // The conditions are joined by AND, so a request that gives ids and also a filter gets the
  // entries that meet both.
  if (!ids.empty()) w.In("e.txn_id", ids);
  if (!refs.empty()) w.In("e.ref_number", refs);
  AddDateFilters(w, rq, ctx.company.clock().Now(), "e.");
  // A name filter holds when any line names one of its records.
  auto lineFilter = [&](const char* filter, const char* column, const char* table) {
    auto f = Child(rq, filter);
    if (!f) return;
    // The alias r is whichever list table is joined to the line. The entity and account filters
    // each make their own EXISTS, so one line may satisfy the first and another line the second.
    const Where names = NameConditions(*f, "r");
    w.And(std::string("EXISTS (SELECT 1 FROM journal_lines l JOIN ") + table + " r ON r.list_id = l." + column +
              " WHERE l.txn_id = e.txn_id AND " + names.Conditions() + ")",
          names.params);
  };
  lineFilter("EntityFilter", "entity_id", "names");
  lineFilter("AccountFilter", "account_id", "accounts");
  // LikePattern puts a backslash before wildcard characters in the text, which works because the
  // condition names the backslash as its ESCAPE.
  if (auto f = Child(rq, "RefNumberFilter"))
    w.And("e.ref_number LIKE ? ESCAPE '\\'",
          {LikePattern(ChildText(*f, "RefNumber").value_or(""), ChildText(*f, "MatchCriterion").value_or(""))});
  // Both ends are inclusive, and a bound that is missing or empty leaves that end open.
  if (auto f = Child(rq, "RefNumberRangeFilter")) {
    if (auto from = ChildText(*f, "FromRefNumber"); from && !from->empty()) w.And("e.ref_number >= ?", {*from});
    if (auto to = ChildText(*f, "ToRefNumber"); to && !to->empty()) w.And("e.ref_number <= ?", {*to});
  }
  long limit = -1;
  if (auto max = ChildText(rq, "MaxReturned")) limit = std::atol(max->c_str());
  const bool lines = IsTrue(ChildText(rq, "IncludeLineItems").value_or("false"));
  const std::size_t n = WriteEntries(ctx.company, ctx.out, w.Clause(), w.params, limit, lines);
  return n ? Ok() : NothingFound();
}

// Answers for journal entries alone and returns false for other types without reading the table.
// `voided` is set when the entry is found and otherwise keeps the caller's value.
bool KnownTxn(CompanyFile& c, const std::string& type, const std::string& id, bool& voided) {
  if (type != "JournalEntry") return false;
  auto& s = c.db().Prepare("SELECT is_voided FROM journal_entries WHERE txn_id = ?");
  s.Bind(1, std::string_view(id));
  bool found = s.Step();
  if (found) voided = s.Int(0) != 0;
  s.Reset();
  return found;
}

Status TxnNotFound(const std::string& id) {
  return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
}

// When a transaction was made: the time kept by the table of its kind (the tables a company
// file has not made yet are passed over).
std::string TxnTimeCreated(CompanyFile& c, const std::string& id) {
  static const char* const kTables[] = {"journal_entries", "banking_txns", "sales_txns", "received_payments",
                                        "deposits",        "inventory_txns", "bill_payments", "time_tracking"};
  // The check comes first because SQLite can't prepare a SELECT on a table that doesn't exist. A
  // table name can't be a bound value either, so it is joined into the SQL from the fixed list
  // above.
  auto& exists = c.db().Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  for (const char* table : kTables) {
    exists.Bind(1, std::string_view(table));
    const bool made = exists.Step();
    // The statement must be reset before the next pass can bind another name to it.
    exists.Reset();
    if (!made) continue;
    auto& s = c.db().Prepare(std::string("SELECT time_created FROM ") + table + " WHERE txn_id = ?");
    s.Bind(1, std::string_view(id));
    if (s.Step()) {
      // Copied before the reset ends the row. The first table holding the id settles the answer;
      // if none does, the caller gets empty text.
      std::string created = s.Text(0);
      s.Reset();
      return created;
    }
  }
  return {};
}

// The first branch that recognises the type and id removes the rows of its own kind. A journal
// entry gets past the last test with nothing removed yet, as the shared deletes below take care of
// it. An unknown id returns before those deletes and leaves no record of a deletion.
Status TxnDel(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  const std::string type = ChildText(ctx.rq, "TxnDelType").value_or("");
  const std::string id = ChildText(ctx.rq, "TxnID").value_or("");
  bool voided = false;
  // Must be read before the removals below, since afterwards the row that holds the time is gone.
  const std::string created = TxnTimeCreated(c, id);
  if (type == "TimeTracking") {
    if (!DeleteTimeTracking(c, id)) return TxnNotFound(id);
  } else if (IsBankingTxn(c, type, id, voided)) {
    RemoveBankingTxn(c, id);
  } else if (IsSalesTxn(c, type, id, voided)) {
    RemoveSalesTxn(c, id);
  } else if (IsPaymentTxn(c, type, id)) {
    RemovePaymentTxn(c, id);
  } else if (IsInventoryTxn(c, type, id)) {
    RemoveInventoryTxn(c, id);
  } else if (IsBillPayment(c, type, id)) {
    RemoveBillPayment(c, id);
  } else if (!KnownTxn(c, type, id, voided)) {
    return TxnNotFound(id);
  }
  // These run for every type. For a transaction that is no journal entry the journal deletes match
  // no rows, while its postings and its data_ext_values rows go.
  for (const char* sql : {"DELETE FROM postings WHERE txn_id = ?", "DELETE FROM journal_lines WHERE txn_id = ?",
                          "DELETE FROM journal_entries WHERE txn_id = ?", "DELETE FROM data_ext_values WHERE object_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(id)).Run();
  const std::string now = c.NowText();
  // Keeps a trace of the removed transaction. A creation time that wasn't found is stored as NULL
  // and not as empty text.
  c.db().Prepare("INSERT INTO deleted(object_type, id, time_deleted, time_created) VALUES(?, ?, ?, ?)")
      .Bind(1, std::string_view(type)).Bind(2, std::string_view(id)).Bind(3, std::string_view(now))
      .Bind(4, created.empty() ? std::optional<std::string>() : std::optional<std::string>(created)).Run();
  ctx.events.push_back({"Txn", type, "Delete", id, ""});
  ctx.out.Leaf("TxnDelType", type);
  ctx.out.Leaf("TxnID", id);
  ctx.out.Leaf("TimeDeleted", now);
  return Ok();
}

// A voided entry stays with its lines at nothing: its postings stop counting.
Status TxnVoid(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  const std::string type = ChildText(ctx.rq, "TxnVoidType").value_or("");
  const std::string id = ChildText(ctx.rq, "TxnID").value_or("");
  bool voided = false;
  // Each test runs when the ones before it failed, so at most one of the three flags is true and
  // the choice of void function below is clear. If none is, the transaction has to be a journal
  // entry.
  const bool banking = IsBankingTxn(c, type, id, voided);
  const bool sales = !banking && IsSalesTxn(c, type, id, voided);
  const bool deposit = !banking && !sales && type == "Deposit" && IsPaymentTxn(c, type, id);
  if (!banking && !sales && !deposit && !KnownTxn(c, type, id, voided)) return TxnNotFound(id);
  // Voiding a transaction already marked as voided writes nothing and raises no event, yet gets
  // the same answer as the first time. The postings keep their amounts and are merely flagged.
  if (!voided) {
    c.db().Prepare("UPDATE postings SET is_voided = 1 WHERE txn_id = ?").Bind(1, std::string_view(id)).Run();
    if (banking)
      VoidBankingTxn(c, id, c.NowText());
    else if (sales)
      VoidSalesTxn(c, id, c.NowText());
    else if (deposit)
      VoidDeposit(c, id, c.NowText());
    else
      c.db().Prepare("UPDATE journal_entries SET is_voided = 1, time_modified = ? WHERE txn_id = ?")
          .Bind(1, std::string_view(c.NowText())).Bind(2, std::string_view(id)).Run();
    // Reported as a Modify, because the transaction remains in its table and nothing goes to
    // `deleted`.
    ctx.events.push_back({"Txn", type, "Modify", id, ""});
  }
  ctx.out.Leaf("TxnVoidType", type);
  ctx.out.Leaf("TxnID", id);
  return Ok();
}

// The cleared status lives on the postings. With a TxnLineID one line's posting is marked, without
// it those of the whole transaction.
Status ClearedStatusMod(RequestContext& ctx) {
  auto body = FirstElement(ctx.rq);
  CompanyFile& c = ctx.company;
  const std::string id = ChildText(*body, "TxnID").value_or("");
  const auto lineId = ChildText(*body, "TxnLineID");
  const std::string status = ChildText(*body, "ClearedStatus").value_or("");
  // Both forms have the status and the transaction as their first two placeholders, so those binds
  // are shared and the line id is the third when there is one.
  auto& up = lineId ? c.db().Prepare("UPDATE postings SET cleared_status = ? WHERE txn_id = ? AND txn_line_id = ?")
                    : c.db().Prepare("UPDATE postings SET cleared_status = ? WHERE txn_id = ?");
  up.Bind(1, std::string_view(status)).Bind(2, std::string_view(id));
  if (lineId) up.Bind(3, std::string_view(*lineId));
  up.Run();
  // SQLite counts the rows an UPDATE matches even if the value stays the same, so sending the same
  // status twice still succeeds. Zero means no such posting, and the error names the line when one
  // was given.
  if (c.db().Changes() == 0) return TxnNotFound(lineId ? *lineId : id);
  ctx.out.Open("ClearedStatusRet");
  ctx.out.Leaf("TxnID", id);
  if (lineId) ctx.out.Leaf("TxnLineID", *lineId);
  ctx.out.Leaf("ClearedStatus", status);
  ctx.out.Close("ClearedStatusRet");
  return Ok();
}

}  // namespace

// Definitions are looked up by the names used in the k.Add texts, so the two must be changed
// together. The date range filters defined here are named by the time tracking query as well.
void AddTransactionKinds(Kinds& k) {
  Descriptions& d = k.descriptions();
  d.Define("JournalLine", "TxnLineID:id AccountRef!:Ref Amount:amount Memo EntityRef:Ref ClassRef:Ref BillableStatus@2.0");
  d.Define("JournalEntryAdd", "TxnDate:date RefNumber IsAdjustment:bool Memo JournalDebitLine*:JournalLine|JournalCreditLine*:JournalLine");
  const std::string macro = "DateMacro:enum(All,Today,ThisWeekToDate,ThisMonthToDate,ThisFiscalQuarterToDate,"
                            "ThisFiscalYearToDate,LastWeek,LastMonth,LastFiscalQuarter,LastFiscalYear)";
  d.Define("TxnDateRangeFilter", "FromTxnDate:date ToTxnDate:date " + macro);
  d.Define("ModifiedDateRangeFilter", "FromModifiedDate:datetime ToModifiedDate:datetime " + macro);
  // The children listed here are the ones NameConditions reads.
  d.Define("TxnNameFilter", "ListID*:id|FullName*|FullNameWithChildren");
  d.Define("RefNumberFilter", "MatchCriterion!:enum(StartsWith,Contains,EndsWith) RefNumber!");
  d.Define("RefNumberRangeFilter", "FromRefNumber ToRefNumber");
  d.Define("ClearedStatusMod", "TxnID!:id TxnLineID:id ClearedStatus!:enum(Cleared,NotCleared,Pending)");
  k.Add("JournalEntryAddRq", "JournalEntryAdd!:JournalEntryAdd IncludeRetElement*:text(50)@4.0", JournalEntryAdd);
  k.Add("JournalEntryQueryRq",
        "TxnID*:id|RefNumber* MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|"
        "TxnDateRangeFilter:TxnDateRangeFilter EntityFilter:TxnNameFilter AccountFilter:TxnNameFilter "
        "RefNumberFilter:RefNumberFilter|RefNumberRangeFilter:RefNumberRangeFilter IncludeLineItems:bool "
        "IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0",
        JournalEntryQuery);
  // The type names are compared as text in TxnDel and the tests it calls, so a type added here
  // also needs a branch that recognises it.
  k.Add("TxnDelRq",
        "TxnDelType!:enum(JournalEntry,TimeTracking,Check,CreditCardCharge,CreditCardCredit,Invoice,SalesReceipt,"
        "CreditMemo,Estimate,SalesOrder,ReceivePayment,Deposit,Charge,Bill,VendorCredit,ItemReceipt,PurchaseOrder,"
        "InventoryAdjustment,BuildAssembly,BillPaymentCheck,BillPaymentCreditCard) TxnID!:id",
        TxnDel);
  // TimeTracking is not in this list, in line with TxnVoid, which has no branch for it.
  k.Add("TxnVoidRq",
        "TxnVoidType!:enum(ARRefundCreditCard,Bill,BillPaymentCheck,BillPaymentCreditCard,Charge,Check,CreditCardCharge,"
        "CreditCardCredit,CreditMemo,Deposit,InventoryAdjustment,Invoice,ItemReceipt,JournalEntry,SalesReceipt,"
        "VendorCredit) TxnID!:id",
        TxnVoid);
  k.Add("ClearedStatusModRq", "ClearedStatusMod!:ClearedStatusMod", ClearedStatusMod);
}

}  // namespace qbxmlrp
