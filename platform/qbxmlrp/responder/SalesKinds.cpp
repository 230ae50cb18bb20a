// The trading kinds: invoices, sales receipts, credit memos, estimates, sales orders and
// statement charges on the customer side; bills, vendor credits, purchase orders and item
// receipts on the vendor side; one row each. Added with their lines (amounts from the quantity and rate when none is given),
// the customer and the accounts-receivable account checked, a number given to an add without
// one, the tax from the header's sales-tax item on the taxable lines, the total and an
// invoice's balance kept, the posting kinds posted (receivable or deposit account against the
// items' accounts); modified with the edit sequence (lines named by TxnLineID kept, "-1"
// added, the others dropped); queried with every filter, lines only when asked and linked
// transactions when asked; deleted and voided through TxnDelRq and TxnVoidRq.
#include <cmath>
#include <map>
#include <sstream>

#include "DataExt.h"
#include "Kinds.h"
#include "ListKinds.h"
#include "TxnFilters.h"

namespace qbxmlrp {
namespace {

// The rows of kSales are filled by position, so a new member belongs at the end with a default;
// put in the middle it would shift the values of the rows that follow the old order.
struct SalesRow {
  // Serves both as the stored kind column and as the stem of element names: Invoice gives
  // InvoiceAdd, InvoiceLineRet and InvoiceRet. Renaming one would cut it off from the transactions
  // already stored.
  const char* kind;
  // Non-zero also tells ReadHeader to look up the receivable or payable account. A sales receipt
  // has 0 here and posts through its deposit account instead.
  int arSign;          // the receivable account's posting: +1 owed, -1 owed back, 0 none
  bool deposits;       // the total goes to the deposit account (a sales receipt)
  bool posts;          // estimates and sales orders post nothing
  bool modifiable;
  bool hasBalance;     // an invoice: applied amount, balance, paid
  bool hasCredit;      // a credit memo: the credit left
  // The header elements of the answer in their order; the amounts kept by the responder
  // are among them by name.
  const char* reply;
  bool singleItem = false;  // a statement charge: one item in the header, no lines
  // The name the transaction belongs to and the account it owes through.
  const char* entity = "Customer";  // its list kind; `entity` + "Ref" in bodies and answers
  const char* entityTable = "customers";
  // Null for purchase orders, which owe nothing yet. ReadHeader uses it unchecked when arSign is
  // not 0, so a row with a sign must name both the reference and the account type.
  const char* accountRef = "ARAccountRef";
  const char* accountType = "AccountsReceivable";
  // The vendor side's lines: `ExpenseLine…`, `ItemLine…` and `ItemGroupLine…` instead of the
  // kind's own `…Line` and `…LineGroup`.
  bool purchaseLines = false;
};

// A stored line's form: an item line, a group, or (vendor side) an expense line.
enum LineForm : std::int64_t { kItemLine = 0, kGroupLine = 1, kExpenseLine = 2 };

constexpr SalesRow kSales[] = {
    {"Invoice", 1, false, true, true, true, false,
     "CustomerRef ClassRef ARAccountRef TemplateRef TxnDate RefNumber BillAddress ShipAddress IsPending "
     "IsFinanceCharge PONumber TermsRef DueDate SalesRepRef FOB ShipDate ShipMethodRef Subtotal ItemSalesTaxRef "
     "SalesTaxPercentage SalesTaxTotal AppliedAmount BalanceRemaining Memo IsPaid CustomerMsgRef IsToBePrinted "
     "IsToBeEmailed IsTaxIncluded AmountIncludesVAT CustomerSalesTaxCodeRef CustomerTaxCodeRef Other"},
    {"SalesReceipt", 0, true, true, false, false, false,
     "CustomerRef ClassRef TemplateRef TxnDate RefNumber BillAddress ShipAddress IsPending CheckNumber "
     "PaymentMethodRef DueDate SalesRepRef ShipDate ShipMethodRef FOB Subtotal ItemSalesTaxRef SalesTaxPercentage "
     "SalesTaxTotal TotalAmount Memo CustomerMsgRef IsToBePrinted IsToBeEmailed IsTaxIncluded AmountIncludesVAT "
     "CustomerSalesTaxCodeRef CustomerTaxCodeRef DepositToAccountRef Other"},
    {"CreditMemo", -1, false, true, true, false, true,
     "CustomerRef ClassRef ARAccountRef TemplateRef TxnDate RefNumber BillAddress ShipAddress IsPending PONumber "
     "TermsRef DueDate SalesRepRef FOB ShipDate ShipMethodRef Subtotal ItemSalesTaxRef SalesTaxPercentage "
     "SalesTaxTotal TotalAmount CreditRemaining Memo CustomerMsgRef IsToBePrinted IsToBeEmailed "
     "CustomerSalesTaxCodeRef CustomerTaxCodeRef Other"},
    {"Estimate", 0, false, false, true, false, false,
     "CustomerRef ClassRef TemplateRef TxnDate RefNumber BillAddress IsActive PONumber TermsRef DueDate SalesRepRef "
     "FOB Subtotal ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal TotalAmount Memo CustomerMsgRef IsToBeEmailed "
     "CustomerSalesTaxCodeRef CustomerTaxCodeRef Other"},
    {"SalesOrder", 0, false, false, true, false, false,
     "CustomerRef ClassRef TemplateRef TxnDate RefNumber BillAddress ShipAddress PONumber TermsRef DueDate "
     "SalesRepRef FOB ShipDate ShipMethodRef Subtotal ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal TotalAmount "
     "IsManuallyClosed IsFullyInvoiced Memo CustomerMsgRef IsToBePrinted IsToBeEmailed CustomerSalesTaxCodeRef "
     "CustomerTaxCodeRef Other"},
    {"Charge", 1, false, true, true, true, false,
     "CustomerRef TxnDate RefNumber ItemRef Quantity Rate Amount BalanceRemaining Desc ARAccountRef ClassRef BilledDate "
     "DueDate IsPaid",
     true},
    {"Bill", -1, false, true, true, true, false,
     "VendorRef APAccountRef TxnDate DueDate AmountDue RefNumber TermsRef Memo IsTaxIncluded AmountIncludesVAT "
     "Tax1Total Tax2Total ExchangeRate OpenAmount IsPaid",
     false, "Vendor", "vendors", "APAccountRef", "AccountsPayable", true},
    {"VendorCredit", 1, false, true, true, false, true,
     "VendorRef APAccountRef TxnDate CreditAmount RefNumber Memo IsTaxIncluded AmountIncludesVAT Tax1Total "
     "Tax2Total ExchangeRate OpenAmount",
     false, "Vendor", "vendors", "APAccountRef", "AccountsPayable", true},
    {"ItemReceipt", -1, false, true, true, false, false,
     "VendorRef APAccountRef TxnDate TotalAmount RefNumber Memo IsTaxIncluded AmountIncludesVAT Tax1Total "
     "Tax2Total ExchangeRate",
     false, "Vendor", "vendors", "APAccountRef", "AccountsPayable", true},
    {"PurchaseOrder", 0, false, false, true, false, false,
     "VendorRef ClassRef ShipToEntityRef TemplateRef TxnDate RefNumber VendorAddress ShipAddress TermsRef DueDate "
     "ExpectedDate ShipMethodRef FOB TotalAmount Memo VendorMsg IsToBePrinted IsToBeEmailed IsTaxIncluded "
     "AmountIncludesVAT IsManuallyClosed IsFullyReceived Other1 Other2 Tax1Total Tax2Total ExchangeRate",
     false, "Vendor", "vendors", nullptr, nullptr, false},
};

// Compares the exact spelling and gives null for a kind outside the table, which is how IsSalesTxn
// tells other transaction types apart.
const SalesRow* FindSales(const std::string& kind) {
  for (const auto& k : kSales)
    if (kind == k.kind) return &k;
  return nullptr;
}

// The tables are made on first use, so whatever may be the first to touch them calls this.
// AddApplied, RemoveSalesTxn and VoidSalesTxn do not, and need an earlier call that did. The
// columns are shared by both sides: customer_id holds a vendor's id for vendor kinds,
// ar_account_id the payable account, is_group a LineForm, and amounts are whole cents.
void EnsureTables(CompanyFile& c) {
  c.db().Exec(
      "CREATE TABLE IF NOT EXISTS sales_txns(txn_id TEXT PRIMARY KEY, kind TEXT NOT NULL, txn_number INTEGER NOT NULL, "
      "txn_date TEXT NOT NULL, customer_id TEXT NOT NULL, ar_account_id TEXT, ref_number TEXT, header TEXT NOT NULL, "
      "subtotal INTEGER NOT NULL, tax_rate TEXT, tax_total INTEGER NOT NULL, total INTEGER NOT NULL, "
      "applied INTEGER NOT NULL DEFAULT 0, is_voided INTEGER NOT NULL DEFAULT 0, edit_sequence TEXT NOT NULL, "
      "time_created TEXT NOT NULL, time_modified TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS sales_txns_kind ON sales_txns(kind, txn_number);"
      "CREATE TABLE IF NOT EXISTS sales_lines(txn_line_id TEXT PRIMARY KEY, txn_id TEXT NOT NULL, "
      "position INTEGER NOT NULL, is_group INTEGER NOT NULL, body TEXT NOT NULL, amount INTEGER NOT NULL, "
      "taxable INTEGER NOT NULL, account_id TEXT);"
      "CREATE INDEX IF NOT EXISTS sales_lines_txn ON sales_lines(txn_id, position);"
      "CREATE TABLE IF NOT EXISTS sales_links(txn_id TEXT NOT NULL, position INTEGER NOT NULL, linked_id TEXT NOT NULL, "
      "PRIMARY KEY(txn_id, position));");
}

// Header elements kept as given, each with its markup: "name\x1fmarkup\x1e…".
std::string Kept(const std::vector<std::pair<std::string, std::string>>& parts) {
  std::string out;
  // The two separators are control characters that XML 1.0 does not allow in a document, so
  // neither a name nor its markup can contain them and no escaping is needed.
  for (const auto& [name, markup] : parts) out += name + '\x1f' + markup + '\x1e';
  return out;
}
// Reads back what Kept wrote. The order is lost and a repeated name keeps its last markup, which
// suits WriteSales, since it looks elements up by name in the order the kind's reply gives.
std::map<std::string, std::string> Unkept(const std::string& text) {
  std::map<std::string, std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t sep = text.find('\x1f', at), end = text.find('\x1e', at);
    // A part without both separators ends the reading; the parts before it are still returned.
    if (sep == std::string::npos || end == std::string::npos) break;
    out[text.substr(at, sep - at)] = text.substr(sep + 1, end - sep - 1);
    at = end + 1;
  }
  return out;
}

// The body is the markup of the line's children without its TxnLineID, which WriteSales writes
// afresh. The cents are worked out beside it, and a line without an account is left out of the
// postings.
struct Line {
  std::string id, body;
  LineForm form = kItemLine;
  bool taxable = false;
  std::int64_t cents = 0;
  std::optional<std::string> accountId;
};

// For vendor kinds customerId and arAccountId hold the vendor and the payable account. depositId
// goes into the postings alone; an answer shows DepositToAccountRef when the request gave one,
// because it is then among the kept elements.
struct Header {
  std::string customerId, date;
  std::optional<std::string> arAccountId, depositId, refNumber, taxRate;
  std::vector<std::pair<std::string, std::string>> kept;
  std::vector<std::string> links;
  bool taxableCustomer = true;
};

Status Invalid(const SalesRow& k, const std::string& what, const Ref& ref) {
  return Error(3140, "There is an invalid reference to QuickBooks " + what + " \"" + RefText(ref) + "\" in the " +
                         k.kind + ".");
}

// Looks up one value with a statement of exactly one parameter. No row and a null column both come
// back empty, and rows after the first are ignored, so the order in the statement decides which
// one wins.
std::optional<std::string> One(CompanyFile& c, const std::string& sql, const std::string& value) {
  auto& s = c.db().Prepare(sql);
  s.Bind(1, std::string_view(value));
  std::optional<std::string> out;
  if (s.Step() && !s.IsNull(0)) out = s.Text(0);
  s.Reset();
  return out;
}

// The items table may not exist in a company, and preparing a statement on a missing table fails,
// so item lookups ask this first.
bool ItemsKept(CompanyFile& c) {
  return One(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", "items").has_value();
}

// A missing table, an unknown code and a code without a value all count as not taxable. The name
// is compared without regard to case.
bool CodeTaxable(CompanyFile& c, const std::string& code) {
  if (!One(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", "sales_tax_codes")) return false;
  return One(c, "SELECT is_taxable FROM sales_tax_codes WHERE full_name = ? COLLATE NOCASE", code).value_or("0") == "1";
}

// The form of a line element of an add or modify body, or nullopt for another element.
std::optional<LineForm> LineFormOf(const SalesRow& k, const std::string& name) {
  // The names are compared whole, so InvoiceLineGroupAdd is not mistaken for InvoiceLineAdd.
  // Vendor kinds with purchaseLines share the same three stems, while a purchase order uses its
  // own kind name like the customer side.
  const auto is = [&](const std::string& stem) { return name == stem + "Add" || name == stem + "Mod"; };
  if (k.purchaseLines) {
    if (is("ExpenseLine")) return kExpenseLine;
    if (is("ItemGroupLine")) return kGroupLine;
    if (is("ItemLine")) return kItemLine;
    return std::nullopt;
  }
  if (is(std::string(k.kind) + "LineGroup")) return kGroupLine;
  if (is(std::string(k.kind) + "Line")) return kItemLine;
  return std::nullopt;
}

// Gives back a status when the request must be refused and nothing when it may go on. It reads the
// company but writes nothing, so the callers can stop on a refusal before any row has changed.
std::optional<Status> ReadHeader(CompanyFile& c, const SalesRow& k, const xml::Node& body, Header& h) {
  const std::string entityRef = std::string(k.entity) + "Ref";
  const Ref customer = RefOf(body, entityRef);
  auto customerId = Resolve(c, *FindListKind(k.entity), customer);
  if (!customerId) return Invalid(k, k.entity, customer);
  h.customerId = *customerId;
  if (k.arSign != 0) {
    if (Child(body, k.accountRef)) {
      const Ref account = RefOf(body, k.accountRef);
      // An account that resolves must also have the kind's type: a bank account named as an
      // invoice's receivable account is refused just like an unknown one.
      h.arAccountId = Resolve(c, *FindListKind("Account"), account);
      if (!h.arAccountId || One(c, "SELECT account_type FROM accounts WHERE list_id = ?", *h.arAccountId) !=
                                std::optional<std::string>(k.accountType))
        return Invalid(k, "Account", account);
    } else {
      // With several accounts of the type, the first by full name is taken, so the choice does not
      // vary from one request to the next.
      h.arAccountId = One(c, "SELECT list_id FROM accounts WHERE account_type = ? ORDER BY full_name", k.accountType);
    }
  }
  if (k.deposits) {
    // Money taken at the sale waits in undeposited funds unless an account is named.
    if (Child(body, "DepositToAccountRef")) {
      const Ref account = RefOf(body, "DepositToAccountRef");
      h.depositId = Resolve(c, *FindListKind("Account"), account);
      if (!h.depositId) return Invalid(k, "Account", account);
    } else {
      h.depositId = One(c, "SELECT list_id FROM accounts WHERE full_name = ? COLLATE NOCASE", "Undeposited Funds");
    }
  }
  h.date = ChildText(body, "TxnDate").value_or(IsoDate(c.clock().Now()));
  // The word None in place of a date counts as no date. Today comes from the responder's clock,
  // which the control channel can set.
  if (h.date == "None") h.date = IsoDate(c.clock().Now());
  h.refNumber = ChildText(body, "RefNumber");
  // The tax item's price is its percentage, kept as text so that an answer shows it as stored.
  // Without an item, or without an items table, the rate stays empty and Store reckons no tax.
  if (auto item = Child(body, "ItemSalesTaxRef"); item && ItemsKept(c))
    h.taxRate = One(c, "SELECT price FROM items WHERE full_name = ? COLLATE NOCASE AND item_type = 'ItemSalesTax'",
                    RefText(RefOf(body, "ItemSalesTaxRef")));
  // A customer code that is not taxable switches the tax off for all the lines, whatever their own
  // codes say.
  if (auto code = Child(body, "CustomerSalesTaxCodeRef")) h.taxableCustomer = CodeTaxable(c, RefText(RefOf(body, "CustomerSalesTaxCodeRef")));
  for (auto n = body.firstChild(); n; n = n->nextSibling()) {
    if (n->Type() != xml::NodeType::Element) continue;
    const std::string name = n->nodeName();
    if (name == "LinkToTxnID") {
      h.links.push_back(n->text());
      continue;
    }
    // These elements have columns of their own or are stored as lines; keeping their markup too
    // would hold the same value twice.
    if (name == "TxnID" || name == "EditSequence" || name == entityRef || (k.accountRef && name == k.accountRef) ||
        name == "TxnDate" || name == "RefNumber" || LineFormOf(k, name))
      continue;
    // What is left is stored as sent, which lets the reply return elements that the responder does
    // not interpret, such as addresses and memos.
    h.kept.emplace_back(name, n->xml());
  }
  return std::nullopt;
}

// The lines of an add or modify body; a modify's line named by its TxnLineID keeps that id.
void ReadLines(CompanyFile& c, const SalesRow& k, const xml::Node& body, const Header& h, std::vector<Line>& lines) {
  // Asked once here rather than for each line.
  const bool items = ItemsKept(c);
  if (k.singleItem) {
    // The charge's one item is its one posting line: its amount as given, or rate times quantity.
    Line l;
    // A charge's line takes a new id each time, on a modify too, as the request has no line to
    // name. Its body stays empty because the item, quantity and rate are kept in the header.
    l.id = c.NewTxnId();
    // A given amount wins over a computed one. Otherwise a rate of 12.50 and a quantity of 3 give
    // 3750 cents, and a missing quantity counts as 1.
    if (auto amount = ChildText(body, "Amount")) l.cents = Cents(*amount);
    else if (auto rate = ChildText(body, "Rate"))
      l.cents = std::llround(std::atof(ChildText(body, "Quantity").value_or("1").c_str()) * std::atof(rate->c_str()) * 100);
    if (Child(body, "ItemRef") && items)
      l.accountId = One(c, "SELECT account_id FROM items WHERE full_name = ? COLLATE NOCASE", RefText(RefOf(body, "ItemRef")));
    (void)h;
    lines.push_back(std::move(l));
    return;
  }
  // The order of the elements in the request becomes the stored position and so the order in later
  // answers. Elements that are no lines are passed over, as ReadHeader has dealt with them.
  for (auto n = body.firstChild(); n; n = n->nextSibling()) {
    if (n->Type() != xml::NodeType::Element) continue;
    const auto form = LineFormOf(k, n->nodeName());
    if (!form) continue;
    Line l;
    l.form = *form;
    const std::string given = ChildText(*n, "TxnLineID").value_or("-1");
    // A line without an id, or with -1, is new. Any other id is kept, so a modified line can still
    // be found under the id that callers remember.
    l.id = given == "-1" ? c.NewTxnId() : given;
    for (auto part = n->firstChild(); part; part = part->nextSibling())
      if (part->Type() == xml::NodeType::Element && part->nodeName() != "TxnLineID") l.body += part->xml();
    if (auto amount = ChildText(*n, "Amount")) {
      l.cents = Cents(*amount);
    } else if (auto rate = ChildText(*n, "Rate")) {
      // A rate of 0.25 times a quantity of 4 gives 100 cents, rounded half away from zero where
      // needed. A line with neither amount nor rate stays at 0 and posts nothing.
      const double quantity = std::atof(ChildText(*n, "Quantity").value_or("1").c_str());
      l.cents = std::llround(quantity * std::atof(rate->c_str()) * 100);
    }
    // The line's own tax code comes first; the item's code is looked up further down when the line
    // names none.
    std::optional<std::string> code = ChildText(*n, "SalesTaxCodeRef") ? RefText(RefOf(*n, "SalesTaxCodeRef"))
                                                                         : std::optional<std::string>();
    // An expense line names its account directly, while an item line takes the account of its
    // item.
    if (*form == kExpenseLine && Child(*n, "AccountRef")) {
      l.accountId = Resolve(c, *FindListKind("Account"), RefOf(*n, "AccountRef"));
    } else if (Child(*n, "ItemRef") && items) {
      const std::string item = RefText(RefOf(*n, "ItemRef"));
      if (!code) code = One(c, "SELECT sales_tax_code FROM items WHERE full_name = ? COLLATE NOCASE", item);
      l.accountId = One(c, "SELECT account_id FROM items WHERE full_name = ? COLLATE NOCASE", item);
    }
    // Three things must agree: a taxable customer, a code from the line or its item, and that code
    // being marked taxable. A line without any code is therefore not taxed.
    l.taxable = h.taxableCustomer && code && CodeTaxable(c, *code);
    lines.push_back(std::move(l));
  }
}

// Stores the lines and links, keeps the amounts and posts what the kind posts.
void Store(CompanyFile& c, const SalesRow& k, const std::string& txnId, const Header& h, const std::vector<Line>& lines) {
  // Adds and modifies both come through here, and a modify replaces the lines, links and postings
  // as a whole. The old rows must go first: a kept TxnLineID is the table's primary key and would
  // collide with its own earlier row. For an add the deletes find nothing.
  for (const char* sql : {"DELETE FROM sales_lines WHERE txn_id = ?", "DELETE FROM sales_links WHERE txn_id = ?",
                          "DELETE FROM postings WHERE txn_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(txnId)).Run();
  auto& insert = c.db().Prepare("INSERT INTO sales_lines(txn_line_id, txn_id, position, is_group, body, amount, "
                                "taxable, account_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  std::int64_t subtotal = 0, taxable = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    insert.Bind(1, std::string_view(l.id)).Bind(2, std::string_view(txnId)).Bind(3, std::int64_t(i))
        .Bind(4, std::int64_t(l.form)).Bind(5, std::string_view(l.body)).Bind(6, l.cents)
        .Bind(7, std::int64_t(l.taxable)).Bind(8, l.accountId).Run();
    subtotal += l.cents;
    // The taxable part is summed apart from the subtotal, because the rate applies to it alone.
    if (l.taxable) taxable += l.cents;
  }
  auto& link = c.db().Prepare("INSERT INTO sales_links(txn_id, position, linked_id) VALUES(?, ?, ?)");
  for (std::size_t i = 0; i < h.links.size(); ++i)
    link.Bind(1, std::string_view(txnId)).Bind(2, std::int64_t(i)).Bind(3, std::string_view(h.links[i])).Run();
  // The tax is rounded once, on the sum, not line by line. With 100.00 taxable, 50.00 untaxed and
  // a rate of 8.25, the tax is 825 cents and the total 15825.
  const double rate = h.taxRate ? std::atof(h.taxRate->c_str()) : 0;
  const std::int64_t tax = std::llround(static_cast<double>(taxable) * rate / 100);
  const std::int64_t total = subtotal + tax;
  // Updates the transaction's row, so the caller must have inserted it already. The applied amount
  // is not touched, which keeps payments recorded earlier when a transaction is modified.
  c.db().Prepare("UPDATE sales_txns SET subtotal = ?, tax_rate = ?, tax_total = ?, total = ? WHERE txn_id = ?")
      .Bind(1, subtotal).Bind(2, h.taxRate).Bind(3, tax).Bind(4, total).Bind(5, std::string_view(txnId)).Run();
  // Estimates, sales orders and purchase orders end here with their amounts stored.
  if (!k.posts) return;
  std::optional<std::string> header = h.arAccountId;
  // The header account gets the sign times the total and each line's account the opposite sign. An
  // untaxed invoice over 100.00 posts +10000 to receivables and -10000 to the item's account; a
  // bill turns both round.
  int sign = k.arSign;
  if (k.deposits) {
    // A receipt's arSign is 0, which would post zeros, so the sign is set here for the deposit
    // account.
    sign = 1;
    header = h.depositId;
  }
  auto& post = c.db().Prepare("INSERT INTO postings(txn_id, txn_type, txn_line_id, account_id, entity_id, class_id, "
                              "txn_date, amount) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  // Lines without an account or with a zero amount leave no posting.
  for (const Line& l : lines)
    if (l.accountId && l.cents != 0)
      post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind)).Bind(3, std::string_view(l.id))
          .Bind(4, std::string_view(*l.accountId)).Bind(5, std::string_view(h.customerId))
          .Bind(6, std::optional<std::string>()).Bind(7, std::string_view(h.date)).Bind(8, -sign * l.cents).Run();
  // The header's posting carries no line id, which tells it apart from the postings of the lines.
  if (header)
    post.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind)).Bind(3, std::optional<std::string>())
        .Bind(4, std::string_view(*header)).Bind(5, std::string_view(h.customerId))
        .Bind(6, std::optional<std::string>()).Bind(7, std::string_view(h.date)).Bind(8, sign * total).Run();
}

// Splits on blanks. The reply lists in kSales are string literals joined across source lines, so
// each piece but the last must end in a blank or two element names would run together.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Writes each transaction of the kind the clause selects, in number order; three statements
// whatever the count (headers, lines when asked, links when asked).
const std::string kExpenseTag = "ExpenseLineRet";

std::size_t WriteSales(RequestContext& ctx, const SalesRow& k, const std::string& clause,
                       const std::vector<std::string>& params, long limit, bool withLines, bool withLinks,
                       const std::vector<std::string>& owners) {
  CompanyFile& c = ctx.company;
  // The kind fills the first placeholder and the caller's parameters follow, so they must stand in
  // the order in which the clause uses them.
  std::vector<std::string> bound{k.kind};
  bound.insert(bound.end(), params.begin(), params.end());
  // The clause is either empty or starts with the six characters of "WHERE ", which are cut off so
  // the rest can follow AND. A negative limit means no limit. The same selection sits inside all
  // three statements, and its order by number makes a limit pick the same transactions each time.
  const std::string selected = "SELECT t.txn_id FROM sales_txns t WHERE t.kind = ?" +
                               (clause.empty() ? std::string() : " AND " + clause.substr(6)) + " ORDER BY t.txn_number" +
                               (limit >= 0 ? " LIMIT " + std::to_string(limit) : std::string());
  const auto bindAll = [&](Statement& s) {
    for (std::size_t i = 0; i < bound.size(); ++i) s.Bind(int(i + 1), std::string_view(bound[i]));
  };
  // Markup for lines and links is gathered per transaction id first and put into the reply once
  // its header is written.
  std::map<std::string, std::string> lineText, linkText;
  withLines = withLines && !k.singleItem;
  const std::string lineTag = k.purchaseLines ? "ItemLineRet" : std::string(k.kind) + "LineRet";
  const std::string groupTag = k.purchaseLines ? "ItemGroupLineRet" : std::string(k.kind) + "LineGroupRet";
  if (withLines) {
    auto& read = c.db().Prepare("SELECT txn_id, txn_line_id, is_group, body, amount FROM sales_lines WHERE txn_id IN (" +
                                selected + ") ORDER BY txn_id, position");
    bindAll(read);
    while (read.Step()) {
      // The subscript makes an empty text for a transaction's first line, and further lines are
      // appended to it in position order.
      Reply line(lineText[read.Text(0)]);
      const std::int64_t form = read.Int(2);
      const std::string& tag = form == kExpenseLine ? kExpenseTag : form == kGroupLine ? groupTag : lineTag;
      line.Open(tag);
      line.Leaf("TxnLineID", read.Text(1));
      const std::string body = read.Text(3);
      line.Raw(body);
      // A line sent with a rate but no amount is answered with the computed one: quantity 3 at
      // 12.50 adds an Amount of 37.50. A group line is left as it was sent.
      if (form != kGroupLine && body.find("<Amount>") == std::string::npos) line.Leaf("Amount", AmountText(read.Int(4)));
      line.Close(tag);
    }
  }
  if (withLinks) {
    // The inner join drops links whose target is not among the sales transactions. The four
    // columns from the second on stand in the order that TxnOther reads them.
    auto& read = c.db().Prepare(
        "SELECT l.txn_id, o.txn_id, o.kind, o.txn_date, o.ref_number, o.total FROM sales_links l JOIN sales_txns o ON "
        "o.txn_id = l.linked_id WHERE l.txn_id IN (" + selected + ") ORDER BY l.txn_id, l.position");
    bindAll(read);
    while (read.Step()) {
      Reply link(linkText[read.Text(0)]);
      link.Open("LinkedTxn");
      link.TxnOther(read, 1);
      link.Leaf("LinkType", "QUANTYPE");
      link.Leaf("Amount", AmountText(read.Int(5)));
      link.Close("LinkedTxn");
    }
  }
  // The first five columns are in the order TxnHead expects, and the later reads go by number too,
  // so a new column belongs at the end. The account is a left join because estimates, orders and
  // receipts have none. Names come from one table, which serves customers and vendors alike.
  auto& s = c.db().Prepare(
      "SELECT t.txn_id, t.time_created, t.time_modified, t.edit_sequence, t.txn_number, t.customer_id, cu.full_name, "
      "t.ar_account_id, a.full_name, t.txn_date, t.ref_number, t.header, t.subtotal, t.tax_rate, t.tax_total, t.total, "
      "t.applied FROM sales_txns t JOIN names cu ON cu.list_id = t.customer_id LEFT JOIN accounts a ON "
      "a.list_id = t.ar_account_id WHERE t.txn_id IN (" + selected + ") ORDER BY t.txn_number");
  bindAll(s);
  Reply& out = ctx.out;
  const std::string ret = std::string(k.kind) + "Ret";
  const std::string entityRef = std::string(k.entity) + "Ref";
  // Each kind's reply list is split once and then reused, keyed by the address of its row. This
  // relies on handlers running one at a time, as they do under the mutex in Serve.
  static std::map<const SalesRow*, std::vector<std::string>> orders;
  auto& order = orders[&k];
  if (order.empty()) order = Words(k.reply);
  std::vector<std::string> ids;
  std::size_t n = 0;
  while (s.Step()) {
    const std::string id = s.Text(0);
    out.Open(ret);
    out.TxnHead(s);
    const auto kept = Unkept(s.Text(11));
    // What is open is the total less the applied amount: 100.00 with 40.00 applied leaves 60.00.
    // IsPaid is true once nothing is left, so a transaction with a zero total and nothing applied
    // counts as paid.
    const std::int64_t total = s.Int(15), applied = s.Int(16);
    // The list fixes the order of the answer. Names with a column or a computed value are tried
    // first and the kept markup last; a name found in neither is left out.
    for (const auto& name : order) {
      if (name == entityRef) out.Ref(entityRef, s.Text(5), s.Text(6));
      else if (k.accountRef && name == k.accountRef) {
        if (!s.IsNull(7)) out.Ref(k.accountRef, s.Text(7), s.Text(8));
      } else if (name == "TxnDate") out.Leaf("TxnDate", s.Text(9));
      else if (name == "RefNumber") {
        if (!s.IsNull(10)) out.Leaf("RefNumber", s.Text(10));
      } else if (name == "Subtotal") out.Leaf("Subtotal", AmountText(s.Int(12)));
      else if (name == "SalesTaxPercentage") out.Leaf("SalesTaxPercentage", s.IsNull(13) ? "0" : s.Text(13));
      else if (name == "SalesTaxTotal") out.Leaf("SalesTaxTotal", AmountText(s.Int(14)));
      else if (name == "TotalAmount") out.Leaf("TotalAmount", AmountText(total));
      else if (name == "AmountDue") out.Leaf("AmountDue", AmountText(total));
      else if (name == "CreditAmount") out.Leaf("CreditAmount", AmountText(total));
      else if (name == "OpenAmount") out.Leaf("OpenAmount", AmountText(total - applied));
      else if (name == "AppliedAmount") out.Leaf("AppliedAmount", AmountText(applied));
      else if (name == "BalanceRemaining") out.Leaf("BalanceRemaining", AmountText(total - applied));
      else if (name == "CreditRemaining") out.Leaf("CreditRemaining", AmountText(total - applied));
      else if (name == "Amount" && k.singleItem) out.Leaf("Amount", AmountText(total));
      else if (name == "IsPaid") out.Leaf("IsPaid", total - applied <= 0 ? "true" : "false");
      else if (auto found = kept.find(name); found != kept.end()) out.Raw(found->second);
    }
    // The links, the lines and then the data extensions follow the header in this order, and each
    // is written only when there is something to write.
    if (auto links = linkText.find(id); links != linkText.end()) out.Raw(links->second);
    if (auto lines = lineText.find(id); lines != lineText.end()) out.Raw(lines->second);
    if (!owners.empty()) WriteDataExtRets(ctx, id, owners);
    out.Close(ret);
    ++n;
  }
  return n;
}

// The next number of the kind for an add that names none: one more than the largest number
// in use that is all digits.
std::string NextRefNumber(CompanyFile& c, const SalesRow& k) {
  // Numbers holding anything but digits, empty ones and missing ones are ignored: with 7, INV-12
  // and 0041 in use the next is 42. Leading zeros are not carried on, and each kind counts for
  // itself.
  auto& s = c.db().Prepare(
      "SELECT COALESCE(MAX(CAST(ref_number AS INTEGER)), 0) + 1 FROM sales_txns WHERE kind = ? AND ref_number <> '' "
      "AND ref_number NOT GLOB '*[^0-9]*'");
  s.Bind(1, std::string_view(k.kind));
  std::string next = "1";
  if (s.Step()) next = std::to_string(s.Int(0));
  s.Reset();
  return next;
}

Status SalesAdd(RequestContext& ctx, const SalesRow& k) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto body = FirstElement(ctx.rq);
  Header h;
  std::vector<Line> lines;
  // The header is read before anything is written, so a refused reference leaves no row behind.
  if (auto refused = ReadHeader(c, k, *body, h)) return *refused;
  ReadLines(c, k, *body, h, lines);
  // A body without lines is accepted when it links to another transaction. A statement charge
  // passes too, as ReadLines gives it one line.
  if (lines.empty() && h.links.empty())
    return Error(3020, std::string("A ") + k.kind + " must have at least one line.");
  if (!h.refNumber) h.refNumber = NextRefNumber(c, k);
  const std::string txnId = c.NewTxnId(), now = c.NowText(), sequence = c.NextEditSequence();
  std::int64_t number = 1;
  // This number orders the answers and is separate from the reference number callers see. It
  // counts per kind, and the first transaction gets 1 because the maximum of no rows is null.
  auto& last = c.db().Prepare("SELECT COALESCE(MAX(txn_number), 0) + 1 FROM sales_txns WHERE kind = ?");
  last.Bind(1, std::string_view(k.kind));
  if (last.Step()) number = last.Int(0);
  last.Reset();
  // The row goes in with zero amounts, since Store fills them in by an update that needs the row
  // to be there.
  c.db().Prepare("INSERT INTO sales_txns(txn_id, kind, txn_number, txn_date, customer_id, ar_account_id, ref_number, "
                 "header, subtotal, tax_total, total, edit_sequence, time_created, time_modified) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?)")
      .Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind)).Bind(3, number)
      .Bind(4, std::string_view(h.date)).Bind(5, std::string_view(h.customerId)).Bind(6, h.arAccountId)
      .Bind(7, h.refNumber).Bind(8, std::string_view(Kept(h.kept))).Bind(9, std::string_view(sequence))
      .Bind(10, std::string_view(now)).Bind(11, std::string_view(now)).Run();
  Store(c, k, txnId, h, lines);
  ctx.events.push_back({"Txn", k.kind, "Add", txnId, ""});
  // The answer is read back from the tables by the same writer that serves queries, so it has to
  // come after Store.
  WriteSales(ctx, k, "WHERE t.txn_id = ?", {txnId}, -1, true, false, {});
  return Ok();
}

Status SalesMod(RequestContext& ctx, const SalesRow& k) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  auto body = FirstElement(ctx.rq);
  const std::string txnId = ChildText(*body, "TxnID").value_or("");
  // The id must belong to this kind: an invoice's id in a bill's modify is answered as not found,
  // and so is a missing id, which reads as empty.
  auto& held = c.db().Prepare("SELECT edit_sequence, ref_number FROM sales_txns WHERE txn_id = ? AND kind = ?");
  held.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(k.kind));
  if (!held.Step()) {
    held.Reset();
    return Error(3120, "Object \"" + txnId + "\" specified in the request cannot be found.");
  }
  // Both values are copied out before the reset, because the row they come from is gone
  // afterwards.
  const std::string stored = held.Text(0);
  const std::optional<std::string> storedRef = held.IsNull(1) ? std::nullopt : std::optional<std::string>(held.Text(1));
  held.Reset();
  const std::string given = ChildText(*body, "EditSequence").value_or("");
  // The caller must send the sequence it last read. A change made in between has given the
  // transaction a new one, so the older copy is turned away before it can overwrite that change.
  if (given != stored) return Error(3200, "The provided edit sequence \"" + given + "\" is out-of-date.");
  Header h;
  std::vector<Line> lines;
  if (auto refused = ReadHeader(c, k, *body, h)) return *refused;
  ReadLines(c, k, *body, h, lines);
  // A modify that names no number keeps the stored one; unlike an add, it does not draw a new one.
  if (!h.refNumber) h.refNumber = storedRef;
  // The creation time and the transaction number are not in the update, so a modified transaction
  // keeps its place in query answers.
  c.db().Prepare("UPDATE sales_txns SET txn_date = ?, customer_id = ?, ar_account_id = ?, ref_number = ?, header = ?, "
                 "edit_sequence = ?, time_modified = ? WHERE txn_id = ?")
      .Bind(1, std::string_view(h.date)).Bind(2, std::string_view(h.customerId)).Bind(3, h.arAccountId)
      .Bind(4, h.refNumber).Bind(5, std::string_view(Kept(h.kept)))
      .Bind(6, std::string_view(c.NextEditSequence(stored))).Bind(7, std::string_view(c.NowText()))
      .Bind(8, std::string_view(txnId)).Run();
  Store(c, k, txnId, h, lines);
  ctx.events.push_back({"Txn", k.kind, "Modify", txnId, ""});
  WriteSales(ctx, k, "WHERE t.txn_id = ?", {txnId}, -1, true, false, {});
  return Ok();
}

Status SalesQuery(RequestContext& ctx, const SalesRow& k) {
  EnsureTables(ctx.company);
  const xml::Node& rq = ctx.rq;
  Where w;
  // The customer; the receivable account, or an account a line posts to.
  const long limit = AddTxnFilters(
      w, rq, ctx.company.clock().Now(), "t.", {k.entityTable, "r.list_id = t.customer_id"},
      {"accounts",
       "r.list_id = t.ar_account_id OR r.list_id IN (SELECT account_id FROM sales_lines WHERE txn_id = t.txn_id)"});
  const std::string paid = ChildText(rq, "PaidStatus").value_or("All");
  // The same reckoning as IsPaid in the answer, so the filter and the element agree; an amount
  // applied beyond the total counts as paid.
  if (paid == "PaidOnly") w.And("t.total - t.applied <= 0");
  else if (paid == "NotPaidOnly") w.And("t.total - t.applied > 0");
  const bool lines = IsTrue(ChildText(rq, "IncludeLineItems").value_or("false"));
  const bool links = IsTrue(ChildText(rq, "IncludeLinkedTxns").value_or("false"));
  // Unlike the answers to an add or a modify, which show their lines, a query writes lines and
  // links when asked. A count of zero becomes the nothing-found status.
  return WriteSales(ctx, k, w.Clause(), w.params, limit, lines, links, ChildTexts(rq, "OwnerID")) ? Ok()
                                                                                                  : NothingFound();
}

// Taking the row's index as a template argument gives each kind a plain function that fits Handler
// and needs no captured state.
template <int I>
Status AddOf(RequestContext& ctx) {
  return SalesAdd(ctx, kSales[I]);
}
template <int I>
Status ModOf(RequestContext& ctx) {
  return SalesMod(ctx, kSales[I]);
}
template <int I>
Status QueryOf(RequestContext& ctx) {
  return SalesQuery(ctx, kSales[I]);
}

// The add bodies as the library writes them, element by element.
const char* const kAddLines[] = {
    "CustomerRef!:Ref ClassRef:Ref ARAccountRef:Ref TemplateRef:Ref@3.0 TxnDate:date RefNumber "
    "BillAddress:SalesAddress ShipAddress:SalesAddress IsPending:bool PONumber TermsRef:Ref DueDate:date "
    "SalesRepRef:Ref FOB ShipDate:date ShipMethodRef:Ref ItemSalesTaxRef:Ref Memo CustomerMsgRef:Ref "
    "IsToBePrinted:bool IsToBeEmailed:bool@6.0 CustomerSalesTaxCodeRef:Ref|CustomerTaxCodeRef:Ref Other@6.0 "
    "LinkToTxnID*:id",
    "CustomerRef:Ref ClassRef:Ref TemplateRef:Ref@3.0 TxnDate:date RefNumber BillAddress:SalesAddress "
    "ShipAddress:SalesAddress IsPending:bool CheckNumber PaymentMethodRef:Ref DueDate:date SalesRepRef:Ref "
    "ShipDate:date ShipMethodRef:Ref FOB ItemSalesTaxRef:Ref Memo CustomerMsgRef:Ref IsToBePrinted:bool "
    "IsToBeEmailed:bool@6.0 CustomerSalesTaxCodeRef:Ref|CustomerTaxCodeRef:Ref DepositToAccountRef:Ref Other@6.0",
    "CustomerRef!:Ref ClassRef:Ref ARAccountRef:Ref TemplateRef:Ref@3.0 TxnDate:date RefNumber "
    "BillAddress:SalesAddress ShipAddress:SalesAddress IsPending:bool PONumber TermsRef:Ref DueDate:date "
    "SalesRepRef:Ref FOB ShipDate:date ShipMethodRef:Ref ItemSalesTaxRef:Ref Memo CustomerMsgRef:Ref "
    "IsToBePrinted:bool IsToBeEmailed:bool@6.0 CustomerSalesTaxCodeRef:Ref|CustomerTaxCodeRef:Ref Other@6.0",
    "CustomerRef!:Ref ClassRef:Ref TemplateRef:Ref@3.0 TxnDate:date RefNumber BillAddress:SalesAddress "
    "IsActive:bool@3.0 PONumber TermsRef:Ref DueDate:date SalesRepRef:Ref FOB ItemSalesTaxRef:Ref Memo "
    "CustomerMsgRef:Ref IsToBeEmailed:bool@6.0 CustomerSalesTaxCodeRef:Ref|CustomerTaxCodeRef:Ref Other@6.0",
    "CustomerRef!:Ref ClassRef:Ref TemplateRef:Ref@3.0 TxnDate:date RefNumber BillAddress:SalesAddress "
    "ShipAddress:SalesAddress PONumber TermsRef:Ref DueDate:date SalesRepRef:Ref FOB ShipDate:date ShipMethodRef:Ref "
    "ItemSalesTaxRef:Ref IsManuallyClosed:bool Memo CustomerMsgRef:Ref IsToBePrinted:bool IsToBeEmailed:bool@6.0 "
    "CustomerSalesTaxCodeRef:Ref|CustomerTaxCodeRef:Ref Other@6.0",
    "CustomerRef!:Ref TxnDate:date RefNumber ItemRef:Ref Quantity Rate:price Amount:amount Desc ARAccountRef:Ref "
    "ClassRef:Ref BilledDate:date DueDate:date OverrideItemAccountRef:Ref",
    "VendorRef!:Ref APAccountRef:Ref TxnDate:date DueDate:date RefNumber TermsRef:Ref Memo LinkToTxnID*:id",
    "VendorRef!:Ref APAccountRef:Ref TxnDate:date RefNumber Memo",
    "VendorRef!:Ref APAccountRef:Ref TxnDate:date RefNumber Memo LinkToTxnID*:id",
    "VendorRef!:Ref ClassRef:Ref ShipToEntityRef:Ref TemplateRef:Ref@3.0 TxnDate:date RefNumber "
    "VendorAddress:SalesAddress ShipAddress:SalesAddress TermsRef:Ref DueDate:date ExpectedDate:date ShipMethodRef:Ref "
    "FOB IsManuallyClosed:bool Memo VendorMsg IsToBePrinted:bool IsToBeEmailed:bool@6.0 Other1@6.0 Other2@6.0",
};
// Entry i describes the header of row i, for its modify as well as its add. A forgotten comma
// would join two entries and is caught here, but the check compares lengths alone, so the order
// must be kept by hand.
static_assert(std::size(kAddLines) == std::size(kSales));

// The bills a payment could pay and the credits it could take, of one payee (and one
// payables account when named): bills with an amount still open, oldest due first, then
// vendor credits with credit left.
Status BillToPayQuery(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  EnsureTables(c);
  const Ref payee = RefOf(ctx.rq, "PayeeEntityRef");
  const auto payeeId = Resolve(c, *FindListKind("Vendor"), payee);
  if (!payeeId) return Error(3140, "There is an invalid reference to QuickBooks Vendor \"" + RefText(payee) + "\" in the query.");
  // Stays empty when the request names no payables account, and the query then takes the payee's
  // transactions of any account.
  std::optional<std::string> accountId;
  if (Child(ctx.rq, "APAccountRef")) {
    const Ref account = RefOf(ctx.rq, "APAccountRef");
    accountId = Resolve(c, *FindListKind("Account"), account);
    if (!accountId) return Error(3140, "There is an invalid reference to QuickBooks Account \"" + RefText(account) + "\" in the query.");
  }
  // Sorting by kind puts Bill before VendorCredit because the names fall in that order; within a
  // kind the transaction date decides, then the number. The account is bound twice so that a null
  // one switches its condition off. Voided and fully applied transactions are left out.
  auto& s = c.db().Prepare(
      "SELECT t.txn_id, t.kind, t.ar_account_id, a.full_name, t.txn_date, t.ref_number, t.header, t.total - t.applied "
      "FROM sales_txns t LEFT JOIN accounts a ON a.list_id = t.ar_account_id WHERE t.kind IN ('Bill', 'VendorCredit') "
      "AND t.customer_id = ? AND t.is_voided = 0 AND t.total - t.applied > 0 AND (? IS NULL OR t.ar_account_id = ?) "
      "ORDER BY t.kind, t.txn_date, t.txn_number");
  s.Bind(1, std::string_view(*payeeId)).Bind(2, accountId).Bind(3, accountId);
  std::size_t n = 0;
  while (s.Step()) {
    const bool bill = s.Text(1) == "Bill";
    const char* tag = bill ? "BillToPay" : "CreditToApply";
    ctx.out.Open("BillToPayRet");
    ctx.out.Open(tag);
    ctx.out.Leaf("TxnID", s.Text(0));
    ctx.out.Leaf("TxnType", s.Text(1));
    if (!s.IsNull(2)) ctx.out.Ref("APAccountRef", s.Text(2), s.Text(3));
    ctx.out.Leaf("TxnDate", s.Text(4));
    if (!s.IsNull(5)) ctx.out.Leaf("RefNumber", s.Text(5));
    if (bill) {
      const auto kept = Unkept(s.Text(6));
      // The due date has no column of its own, so it is taken from the kept header and written as
      // it was sent; a bill without one is answered without it.
      if (auto due = kept.find("DueDate"); due != kept.end()) ctx.out.Raw(due->second);
      // The amount is what is still open, not the bill's total: 100.00 with 40.00 already applied
      // shows 60.00.
      ctx.out.Leaf("AmountDue", AmountText(s.Int(7)));
    } else {
      ctx.out.Leaf("CreditRemaining", AmountText(s.Int(7)));
    }
    ctx.out.Close(tag);
    ctx.out.Close("BillToPayRet");
    ++n;
  }
  return n ? Ok() : NothingFound();
}

}  // namespace

// An unknown id and a voided transaction both give an empty result, so a caller cannot tell them
// apart here. A missing reference number comes back as an empty string.
std::optional<SalesBalance> FindSalesBalance(CompanyFile& c, const std::string& txnId) {
  EnsureTables(c);
  auto& s = c.db().Prepare("SELECT kind, txn_date, ref_number, total, applied, customer_id FROM sales_txns WHERE "
                           "txn_id = ? AND is_voided = 0");
  s.Bind(1, std::string_view(txnId));
  std::optional<SalesBalance> out;
  if (s.Step())
    out = SalesBalance{s.Text(0), s.Text(1), s.IsNull(2) ? std::string() : s.Text(2), s.Int(3), s.Int(4), s.Text(5)};
  s.Reset();
  return out;
}

// Adds to what is already applied, so a negative amount takes some of it back. Neither the edit
// sequence nor the modified time changes, and the amount is not compared with the total here. An
// unknown id changes nothing.
void AddApplied(CompanyFile& c, const std::string& txnId, std::int64_t cents) {
  c.db().Prepare("UPDATE sales_txns SET applied = applied + ? WHERE txn_id = ?").Bind(1, cents)
      .Bind(2, std::string_view(txnId)).Run();
}

// Oldest first by transaction date, then by number. Statement charges are not included although
// they carry a balance too, and a voided or fully applied invoice is passed over.
std::vector<std::string> OpenInvoicesOf(CompanyFile& c, const std::string& customerId) {
  EnsureTables(c);
  auto& s = c.db().Prepare("SELECT txn_id FROM sales_txns WHERE kind = 'Invoice' AND customer_id = ? AND "
                           "is_voided = 0 AND total - applied > 0 ORDER BY txn_date, txn_number");
  s.Bind(1, std::string_view(customerId));
  std::vector<std::string> out;
  while (s.Step()) out.push_back(s.Text(0));
  s.Reset();
  return out;
}

bool IsSalesTxn(CompanyFile& c, const std::string& type, const std::string& txnId, bool& voided) {
  // Types outside the table are turned away before the sales tables are made or read.
  if (!FindSales(type)) return false;
  EnsureTables(c);
  auto& s = c.db().Prepare("SELECT is_voided FROM sales_txns WHERE txn_id = ? AND kind = ?");
  s.Bind(1, std::string_view(txnId)).Bind(2, std::string_view(type));
  const bool found = s.Step();
  // The flag is set only when the transaction is found; otherwise the caller's value stays as it
  // was.
  if (found) voided = s.Int(0) != 0;
  s.Reset();
  return found;
}

// Postings are not touched here. Links that other transactions hold to this one stay stored too,
// but they no longer show, because WriteSales joins them to the transaction's row.
void RemoveSalesTxn(CompanyFile& c, const std::string& txnId) {
  for (const char* sql : {"DELETE FROM sales_lines WHERE txn_id = ?", "DELETE FROM sales_links WHERE txn_id = ?",
                          "DELETE FROM sales_txns WHERE txn_id = ?"})
    c.db().Prepare(sql).Bind(1, std::string_view(txnId)).Run();
}

// The row stays with its numbers, so a voided transaction's reference number still counts when the
// next one is drawn. The flag keeps it out of the balance lookup, the open invoices and the bills
// to pay.
void VoidSalesTxn(CompanyFile& c, const std::string& txnId, const std::string& now) {
  c.db().Prepare("UPDATE sales_txns SET is_voided = 1, subtotal = 0, tax_total = 0, total = 0, time_modified = ? "
                 "WHERE txn_id = ?")
      .Bind(1, std::string_view(now)).Bind(2, std::string_view(txnId)).Run();
  c.db().Prepare("UPDATE sales_lines SET amount = 0 WHERE txn_id = ?").Bind(1, std::string_view(txnId)).Run();
}

// The lines of the sales kinds, in the package's order, with the version each element came
// with; `add` the add's line, otherwise the modify's (which names its line and keeps no
// data extensions).
std::string SalesLine(const std::string& kind, bool add) {
  const bool estimate = kind == "Estimate", order = kind == "SalesOrder", memo = kind == "CreditMemo";
  // The pieces are appended in the order in which the elements stand in a line, so a new element
  // has to go in at its place rather than at the end.
  std::string line = add ? "" : "TxnLineID!:id ";
  line += "ItemRef:Ref Desc:text(4095) Quantity:quantity UnitOfMeasure:text(31)@13.0 ";
  if (!add) line += "OverrideUOMSetRef:Ref@13.0 ";
  line += estimate ? "Rate:price|RatePercent:percent " : "Rate:price|RatePercent:percent|PriceLevelRef:Ref@4.0 ";
  line += "ClassRef:Ref Amount:amount TaxAmount:amount@13.0 ";
  if (!memo) line += "OptionForPriceRuleConflict:enum(Zero,BasePrice)@13.0 ";
  line += "InventorySiteRef:Ref@13.0 InventorySiteLocationRef:Ref@13.0 ";
  if (!estimate) line += "SerialNumber:text(4095)@13.0|LotNumber:text(40)@13.0 ";
  // The condition covers both kinds before the choice is made: estimates and sales orders get no
  // service date, the other kinds do.
  line += estimate || order ? "SalesTaxCodeRef:Ref " : "ServiceDate:date SalesTaxCodeRef:Ref ";
  if (estimate) line += "MarkupRate:price|MarkupRatePercent:percent|PriceLevelRef:Ref@13.0 ";
  // Sales orders can close a line by hand and take no account override. Otherwise an estimate's
  // add gets the override alone and its modify nothing, an invoice's add gets the taxable flag and
  // the override, and its modify the override without a version.
  if (order) line += "IsManuallyClosed:bool ";
  else if (add && !estimate) line += "IsTaxable:bool@4.0 OverrideItemAccountRef:Ref@2.0 ";
  else if (add || !estimate) line += add ? "OverrideItemAccountRef:Ref@2.0 " : "OverrideItemAccountRef:Ref ";
  line += "Other1:text(29)@6.0 Other2:text(29)@6.0";
  // A modify line ends here, before the transaction link, the card details and the data
  // extensions.
  if (!add) return line;
  if (kind == "Invoice") line += " LinkToTxn:any@6.0";
  if (kind == "SalesReceipt" || memo) line += " CreditCardTxnInfo:any@13.0";
  return line + " DataExt*:any@5.0";
}

void AddSalesKinds(Kinds& kinds) {
  // The descriptions are built from the same table that the handlers run on, so a kind's request
  // format and its handler are registered together.
  Descriptions& d = kinds.descriptions();
  d.Define("SalesAddress", "Addr1 Addr2 Addr3 Addr4@2.0 Addr5@6.0 City State|Province|County PostalCode Country "
                           "Note@6.0");
  const std::string taxes = " Tax1Total:amount Tax2Total:amount AmountIncludesVAT:bool|IsTaxIncluded:bool@6.0";
  // Only invoices, bills and statement charges are asked for by paid status; a statement
  // charge has no lines to include from 2.0 on.
  const auto query = [](const std::string& kind) {
    // The kinds named here accept PaidStatus; for the others SalesQuery finds no such element and
    // falls back to All.
    const bool paid = kind == "Invoice" || kind == "Bill" || kind == "Charge";
    return std::string("TxnID*:id|RefNumber* MaxReturned:int ModifiedDateRangeFilter:ModifiedDateRangeFilter|"
                       "TxnDateRangeFilter:TxnDateRangeFilter EntityFilter:TxnNameFilter AccountFilter:TxnNameFilter "
                       "RefNumberFilter:RefNumberFilter|RefNumberRangeFilter:RefNumberRangeFilter ") +
           (paid ? "PaidStatus:enum(All,PaidOnly,NotPaidOnly) " : "") +
           (kind == "Charge" ? "IncludeLineItems:bool^2.0 " : "IncludeLineItems:bool ") +
           "IncludeLinkedTxns:bool IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0";
  };
  const Handler adds[] = {AddOf<0>, AddOf<1>, AddOf<2>, AddOf<3>, AddOf<4>, AddOf<5>, AddOf<6>, AddOf<7>, AddOf<8>,
                          AddOf<9>};
  const Handler mods[] = {ModOf<0>, ModOf<1>, ModOf<2>, ModOf<3>, ModOf<4>, ModOf<5>, ModOf<6>, ModOf<7>, ModOf<8>,
                          ModOf<9>};
  const Handler queries[] = {QueryOf<0>, QueryOf<1>, QueryOf<2>, QueryOf<3>, QueryOf<4>, QueryOf<5>, QueryOf<6>,
                             QueryOf<7>, QueryOf<8>, QueryOf<9>};
  // A new row in kSales needs an entry at the same place in all three lists, since the loop below
  // indexes each of them by row. This check measures the adds alone.
  static_assert(std::size(adds) == std::size(kSales));
  for (std::size_t i = 0; i < std::size(kSales); ++i) {
    const std::string kind = kSales[i].kind;
    const bool single = kSales[i].singleItem;
    const auto lineSet = [&](const char* form) {
      if (single) return std::string();
      if (kSales[i].purchaseLines)
        return std::string(" ExpenseLine") + form + "*:ExpenseLine" + form + " ItemLine" + form + "*:ItemLine" + form +
               "|ItemGroupLine" + form + "*:any" + taxes;
      // A purchase order's lines are kept as sent.
      std::string lineForm = "any";
      // The other kinds with lines of their own get a described line form, defined here under a
      // name such as InvoiceLineAdd before it is used in the line set.
      if (kind != "PurchaseOrder") {
        lineForm = kind + "Line" + form;
        d.Define(lineForm, SalesLine(kind, form == std::string("Add")));
      }
      return " " + kind + "Line" + form + "*:" + lineForm + "|" + kind + "LineGroup" + form + "*:any" + taxes;
    };
    // Building a line set also defines its line form, so the modify form is defined for a sales
    // receipt too, although that kind registers no modify request.
    const std::string lines = lineSet("Add"), modLines = lineSet("Mod");
    d.Define(kind + "Add", std::string(kAddLines[i]) + lines);
    kinds.Add(kind + "AddRq", kind + "Add!:" + kind + "Add IncludeRetElement*:text(50)@4.0", adds[i]);
    // Rows that are not modifiable, here the sales receipt, get no modify request at all.
    if (kSales[i].modifiable) {
      // A modify takes the same header elements as the add, led by the transaction's id and the
      // edit sequence that SalesMod checks.
      d.Define(kind + "Mod", "TxnID!:id EditSequence!:text(16) " + std::string(kAddLines[i]) + modLines);
      kinds.Add(kind + "ModRq", kind + "Mod!:" + kind + "Mod IncludeRetElement*:text(50)@4.0", mods[i]);
    }
    kinds.Add(kind + "QueryRq", query(kind), queries[i]);
  }
  // Registered outside the loop because it spans two kinds, bills and vendor credits, and belongs
  // to no single row.
  kinds.Add("BillToPayQueryRq", "PayeeEntityRef!:Ref APAccountRef:Ref DueDate:date IncludeRetElement*:text(50)@4.0",
            BillToPayQuery);
}

}  // namespace qbxmlrp
