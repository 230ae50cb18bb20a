// The list kinds: add, modify, query (filters, iterators, IncludeRetElement, data
// extensions), the entity query across the name lists, and ListDelRq. Names are unique
// within a list, and across the customer, vendor, employee and other-name lists (3100).
#include <algorithm>
#include <cctype>
#include <forward_list>
#include <map>
#include <unordered_map>
#include <set>
#include <type_traits>

#include "DataExt.h"
#include "Kinds.h"
#include "ListKinds.h"
#include "xml/node_view.h"

namespace qbxmlrp {
namespace {

constexpr const char* kAccountTypes =
    "enum(AccountsPayable,AccountsReceivable,Bank,CostOfGoodsSold,CreditCard,Equity,Expense,FixedAsset,Income,"
    "LongTermLiability,NonPosting,OtherAsset,OtherCurrentAsset,OtherCurrentLiability,OtherExpense,OtherIncome)";

constexpr const char* kCommonColumns =
    "list_id, name, full_name, parent_id, sublevel, is_active, edit_sequence, time_created, time_modified";
constexpr int kFirstField = 9;

// The balance of a record of table `t` from its postings (in cents): an account's ("account"),
// what a name owes, its postings to receivable accounts ("entity"; its other postings are the
// other side of the same transactions), or what is owed to a vendor, its postings to payables
// accounts turned positive ("payable": bills less payments and credits).
std::string BalanceOf(const std::string& balance) {
  if (balance == "account")
    return "(SELECT COALESCE(SUM(amount), 0) FROM postings p WHERE p.account_id = t.list_id AND p.is_voided = 0)";
  const bool payable = balance == "payable";
  return std::string("(SELECT ") + (payable ? "-" : "") +
         "COALESCE(SUM(amount), 0) FROM postings p WHERE p.entity_id = t.list_id AND p.is_voided = 0 AND "
         "p.account_id IN (SELECT list_id FROM accounts WHERE account_type = '" +
         (payable ? "AccountsPayable" : "AccountsReceivable") + "'))";
}

// A `TotalBalanceFilter` compares the balance the record is answered with.
ListKind::Filter BalanceFilterOf(const std::string& balance) {
  return [balance](const xml::Node& rq, std::vector<std::pair<std::string, std::vector<std::string>>>& conditions) {
    static const std::map<std::string, std::string> ops{
        {"LessThan", "<"}, {"LessThanEqual", "<="}, {"Equal", "="}, {"GreaterThan", ">"}, {"GreaterThanEqual", ">="}};
    auto f = Child(rq, "TotalBalanceFilter");
    if (!f) return;
    auto op = ops.find(ChildText(*f, "Operator").value_or(""));
    if (op == ops.end()) return;  // the description admits only these
    conditions.push_back({BalanceOf(balance) + " " + op->second + " CAST(? AS INTEGER)",
                          {std::to_string(Cents(ChildText(*f, "Amount").value_or("0")))}});
  };
}

// "AltPhone" → "alt_phone", "Addr1" → "addr1".
std::string ColumnOf(const std::string& element) {
  std::string column;
  for (std::size_t i = 0; i < element.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(element[i]);
    if (std::isupper(c) && i > 0) column += '_';
    column += char(std::tolower(c));
  }
  return column;
}

// A field of the add request only, which no answer holds (the opening balance).
ListField AddOnly(ListField f) {
  f.inMod = f.answered = false;
  return f;
}

std::vector<ListKind> MakeTable() {
  std::vector<ListKind> t;
  t.push_back({"Account", "accounts", true, true, false, "account",
               {{"AccountType", "account_type", kAccountTypes, true},
                {"AccountNumber", "account_number", "text"},
                {"BankNumber", "bank_number", "text"},
                {"Desc", "description", "text"},
                AddOnly({"OpenBalance", "open_balance", "amount"}),
                AddOnly({"OpenBalanceDate", "open_balance_date", "date"})},
               std::string("AccountType*:") + kAccountTypes});
  t.push_back({"Class", "classes", true, true, false, "", {}, ""});
  // A customer's fields in the order of its add request (the modify request's are a part of it).
  std::vector<ListField> customer{{"CompanyName", "company_name", "text"},
                                  {"Salutation", "salutation", "text"},
                                  {"FirstName", "first_name", "text"},
                                  {"MiddleName", "middle_name", "text"},
                                  {"LastName", "last_name", "text"},
                                  {"Suffix", "suffix", "text"}};
  for (const char* side : {"Bill", "Ship"}) {
    const std::string tag = std::string(side) + "Address/", col = side == std::string("Bill") ? "bill_" : "ship_";
    for (const char* part : {"Addr1", "Addr2", "Addr3", "Addr4", "Addr5", "City", "State", "PostalCode", "Country"}) {
      std::string column = part;
      for (auto& c : column) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (column == "postalcode") column = "postal_code";
      customer.push_back({tag + part, col + column, "text"});
    }
  }
  const auto ref = [&customer](const std::string& tag, const std::string& column) {
    customer.push_back({tag + "/ListID", column + "_id", "text"});
    customer.push_back({tag + "/FullName", column, "text"});
  };
  customer.push_back({"PrintAs", "print_as", "text"});
  for (const char* f : {"Phone", "Mobile", "Pager", "AltPhone", "Fax", "Email", "Contact", "AltContact"}) {
    std::string column;
    for (const char* c = f; *c; ++c) {
      if (std::isupper(static_cast<unsigned char>(*c)) && c != f) column += '_';
      column += char(std::tolower(static_cast<unsigned char>(*c)));
    }
    customer.push_back({f, column, "text"});
  }
  ref("CustomerTypeRef", "customer_type");
  ref("TermsRef", "terms");
  ref("SalesRepRef", "sales_rep");
  customer.push_back(AddOnly({"OpenBalance", "open_balance", "amount"}));
  customer.push_back(AddOnly({"OpenBalanceDate", "open_balance_date", "date"}));
  ref("SalesTaxCodeRef", "sales_tax_code");
  ref("ItemSalesTaxRef", "item_sales_tax");
  customer.push_back({"ResaleNumber", "resale_number", "text"});
  customer.push_back({"AccountNumber", "account_number", "text"});
  customer.push_back({"CreditLimit", "credit_limit", "amount"});
  ref("PreferredPaymentMethodRef", "payment_method");
  customer.push_back({"CreditCardInfo/CreditCardNumber", "card_number", "text", false, true});
  customer.push_back({"CreditCardInfo/ExpirationMonth", "card_month", "int"});
  customer.push_back({"CreditCardInfo/ExpirationYear", "card_year", "int"});
  customer.push_back({"CreditCardInfo/NameOnCard", "card_name", "text"});
  customer.push_back({"JobStatus", "job_status", "enum(Awarded,Closed,InProgress,None,NotAwarded,Pending)"});
  for (const char* f : {"JobStartDate", "JobProjectedEndDate", "JobEndDate"}) customer.push_back({f, ColumnOf(f), "date"});
  customer.push_back({"JobDesc", "job_description", "text"});
  ref("JobTypeRef", "job_type");
  customer.push_back({"Notes", "notes", "text"});
  customer.push_back({"IsStatementWithParent", "statement_with_parent", "bool"});
  customer.push_back({"DeliveryMethod", "delivery_method", "enum(Email,Fax,Print)"});
  ref("PriceLevelRef", "price_level");
  ListKind customers{"Customer", "customers", true, true, true, "entity", customer,
                     "TotalBalanceFilter:TotalBalanceFilter"};
  customers.filter = BalanceFilterOf("entity");
  t.push_back(std::move(customers));
  // A vendor's fields in the order of its add request.
  std::vector<ListField> vendor;
  for (const char* f : {"CompanyName", "Salutation", "FirstName", "MiddleName", "LastName", "Suffix"}) vendor.push_back({f, ColumnOf(f), "text"});
  for (const char* part : {"Addr1", "Addr2", "Addr3", "Addr4", "Addr5", "City", "State", "PostalCode", "Country"})
    vendor.push_back({std::string("VendorAddress/") + part, "address_" + ColumnOf(part), "text"});
  for (const char* f : {"Phone", "Mobile", "Pager", "AltPhone", "Fax", "Email", "Contact", "AltContact", "NameOnCheck",
                        "AccountNumber", "Notes"})
    vendor.push_back({f, ColumnOf(f), "text"});
  for (const char* refTag : {"VendorTypeRef", "TermsRef"}) {
    const std::string column = ColumnOf(std::string(refTag).substr(0, std::string(refTag).size() - 3));
    vendor.push_back({std::string(refTag) + "/ListID", column + "_id", "text"});
    vendor.push_back({std::string(refTag) + "/FullName", column, "text"});
  }
  vendor.push_back({"CreditLimit", "credit_limit", "amount"});
  vendor.push_back({"VendorTaxIdent", "tax_ident", "text"});
  vendor.push_back({"IsVendorEligibleFor1099", "eligible_1099", "bool"});
  vendor.push_back(AddOnly({"OpenBalance", "open_balance", "amount"}));
  vendor.push_back(AddOnly({"OpenBalanceDate", "open_balance_date", "date"}));
  ListKind vendors{"Vendor", "vendors", true, false, true, "payable", vendor, "TotalBalanceFilter:TotalBalanceFilter"};
  vendors.filter = BalanceFilterOf("payable");
  t.push_back(std::move(vendors));
  // An employee's fields in the order of its add request; the national id of each edition.
  std::vector<ListField> employee;
  for (const char* f : {"Salutation", "FirstName", "MiddleName", "LastName", "Suffix"}) employee.push_back({f, ColumnOf(f), "text"});
  for (const char* part : {"Addr1", "Addr2", "Addr3", "Addr4", "City", "State", "PostalCode", "Country"})
    employee.push_back({std::string("EmployeeAddress/") + part, "address_" + ColumnOf(part), "text"});
  for (const char* f : {"PrintAs", "Phone", "Mobile", "Pager", "PagerPIN", "AltPhone"}) employee.push_back({f, ColumnOf(f), "text"});
  employee.push_back({"SSN", "ssn", "text#US", false, true});
  employee.push_back({"SIN", "sin", "text#CA", false, true});
  employee.push_back({"NiNumber", "ni_number", "text#UK", false, true});
  employee.push_back({"Email", "email", "text"});
  employee.push_back({"EmployeeType", "employee_type", "enum(Officer,Owner,Regular,Statutory)"});
  employee.push_back({"Gender", "gender", "enum(Male,Female)"});
  for (const char* f : {"HiredDate", "ReleasedDate", "BirthDate"}) employee.push_back({f, ColumnOf(f), "date"});
  employee.push_back({"AccountNumber", "account_number", "text"});
  employee.push_back({"Notes", "notes", "text"});
  ListKind employees{"Employee", "employees", false, false, true, "", employee, ""};
  // The payroll details (pay period, class, earnings, sick and vacation hours) kept as sent.
  employees.fields.push_back({"EmployeePayrollInfo", "payroll_info", "kept", false, false, "EmployeePayrollInfoMod",
                              "EmployeePayrollInfo"});
  employees.addTail = " EmployeePayrollInfo:any";
  employees.modTail = " EmployeePayrollInfoMod:any";
  t.push_back(std::move(employees));
  // An other name's fields in the order of its add request.
  std::vector<ListField> other;
  for (const char* f : {"CompanyName", "Salutation", "FirstName", "MiddleName", "LastName", "Suffix"}) other.push_back({f, ColumnOf(f), "text"});
  for (const char* part : {"Addr1", "Addr2", "Addr3", "Addr4", "Addr5", "City", "State", "PostalCode", "Country"})
    other.push_back({std::string("OtherNameAddress/") + part, "address_" + ColumnOf(part), "text"});
  for (const char* f : {"Phone", "Mobile", "Pager", "AltPhone", "Fax", "Email", "Contact", "AltContact", "AccountNumber"})
    other.push_back({f, ColumnOf(f), "text"});
  t.push_back({"OtherName", "other_names", true, false, true, "", other, ""});
  AddSimpleListKinds(t);
  return t;
}

std::string Head(const std::string& path) {
  auto slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
std::string Tail(const std::string& path) {
  auto slash = path.find('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest text the package takes in a list field where it differs by list or by place,
// by the field's element (a reference's full name by the reference's list); the form
// "text(N)", or with a second form from the version the limit widened at. Any other field
// stays "text", which the descriptions limit where the package limits it alike everywhere.
std::string TextForm(const ListKind& k, const ListField& f) {
  if (f.form != "text") return f.form;
  static const std::map<std::string, std::string, std::less<>> byKind{
      {"Account/AccountNumber", "text(7)"},
      {"Account/Desc", "text(29)^6.0|Desc:text(200)@6.0"}, {"SalesTaxCode/Desc", "text(31)"}};
  if (auto it = byKind.find(k.name + "/" + f.path); it != byKind.end()) return it->second;
  // The elements whose limit is not the same wherever they stand (the others have theirs from
  // the descriptions' own table of text limits).
  static const std::map<std::string, std::string, std::less<>> byElement{
      {"Addr3", "text(41)"}, {"Addr4", "text(41)"}, {"Country", "text(31)"}, {"Note", "text(41)"},
      {"Email", "text(99)^5.0|Email:text(1023)@5.0"}, {"AccountNumber", "text(99)"},
      {"CreditCardNumber", "text(25)"}, {"CreditCardPostalCode", "text(41)"}};
  const std::string tail = Tail(f.path);
  if (tail == "FullName") {
    const auto& limits = ReferenceNameLimits();
    auto it = limits.find(Head(f.path));
    return it == limits.end() ? f.form : "text(" + std::to_string(it->second) + ")";
  }
  if (tail == "ListID") return "text(36)";
  auto it = byElement.find(tail);
  return it == byElement.end() ? f.form : it->second;
}

// The versions a list field or aggregate of the add and modify requests is taken at, as
// marks after its form: "@3.0" (came with it), a second span of versions for an element the
// package dropped and took again, or an element of its own that stood after it in the
// versions before its later place (a vendor's notes came before its account number at 1.0).
// "" for every version.
std::string VersionMarks(const ListKind& k, const std::string& path) {
  static const std::map<std::string, std::string, std::less<>> marks{
      {"Customer/BillAddress/Addr4", "@2.0"},     {"Customer/BillAddress/Addr5", "@6.0"},
      {"Customer/ShipAddress/Addr4", "@2.0"},     {"Customer/ShipAddress/Addr5", "@6.0"},
      {"Customer/PreferredPaymentMethodRef", "@3.0"}, {"Customer/CreditCardInfo", "@3.0"},
      {"Customer/PriceLevelRef", "@4.0"},         {"Customer/Notes", "^2.0|Notes:text(4095)@3.0"},
      {"Vendor/VendorAddress/Addr4", "@2.0"},     {"Vendor/VendorAddress/Addr5", "@6.0"},
      {"Vendor/NameOnCheck", " Notes:text(4095)^2.0"}, {"Vendor/Notes", "@3.0"}, {"OtherName/Suffix", "^6.0"},
      {"OtherName/Mobile", "^6.0"},               {"OtherName/Pager", "^6.0"},
      {"OtherName/OtherNameAddress/Addr4", "@2.0"}, {"OtherName/OtherNameAddress/Addr5", "@6.0"}};
  auto it = marks.find(k.name + "/" + path);
  return it == marks.end() ? std::string() : it->second;
}

// The description tokens of a kind's fields: plain fields as they are, the fields of one
// aggregate as one token of an aggregate described beside it.
std::string FieldTokens(Descriptions& d, const ListKind& k, bool add) {
  std::string line;
  for (std::size_t i = 0; i < k.fields.size();) {
    const auto& f = k.fields[i];
    if (f.form == "kept" || !(add ? f.inAdd : f.inMod)) {  // described by the kind's tails, or not here
      ++i;
      continue;
    }
    std::string head = Head(f.path);
    if (head.empty()) {
      line += " " + f.path + (add && f.required ? "!" : "") + ":" + TextForm(k, f) + VersionMarks(k, f.path);
      ++i;
      continue;
    }
    std::string inner;
    for (; i < k.fields.size() && Head(k.fields[i].path) == head; ++i)
      if (add ? k.fields[i].inAdd : k.fields[i].inMod)
        inner += " " + Tail(k.fields[i].path) + ":" + TextForm(k, k.fields[i]) + VersionMarks(k, k.fields[i].path);
    d.Define(k.name + head, inner);
    line += " " + head + ":" + k.name + head + VersionMarks(k, head);
  }
  return line;
}

std::string MakeSelectColumns(const ListKind& k) {
  std::string cols = std::string(kCommonColumns);
  for (auto& f : k.fields) cols += ", t." + f.column;
  if (!k.balance.empty()) cols += ", " + BalanceOf(k.balance);
  return cols;
}

// The columns of a kind's records, made once per kind.
const std::string& SelectColumns(const ListKind& k) {
  static std::map<const ListKind*, std::string> made;
  auto it = made.find(&k);
  if (it == made.end()) it = made.emplace(&k, MakeSelectColumns(k)).first;
  return it->second;
}

bool CreditNormal(const std::string& accountType) {
  static const std::set<std::string> credit{"AccountsPayable", "CreditCard", "Equity", "Income",
                                            "LongTermLiability", "OtherCurrentLiability", "OtherIncome"};
  return credit.count(accountType) != 0;
}

// A record not read back: views of the values just written, in the order of SelectColumns.
struct ValuesRow {
  std::vector<std::optional<std::string_view>> columns;
  std::string Text(int i) const { return std::string(View(i)); }
  std::string_view View(int i) const { return columns[std::size_t(i)].value_or(std::string_view()); }
  std::int64_t Int(int i) const {
    const auto& c = columns[std::size_t(i)];
    return c ? std::stoll(std::string(*c)) : 0;
  }
  bool IsNull(int i) const { return !columns[std::size_t(i)]; }
};

// One returned record from a row of SelectColumns (a statement's, or one just written).
// What answering a record needs of each of its kind's fields, worked out once per kind.
struct FieldPlan {
  bool kept = false, accountType = false;
  std::string element;  // the element the field is in at the record's top ("BillAddress"), or its own
  // Its own element ("City"); "" for every field of a kind with a path deeper than one
  // aggregate, whose records the general writer of paths writes.
  std::string leaf;
};

const std::vector<FieldPlan>& PlanOf(const ListKind& k) {
  static std::map<const ListKind*, std::vector<FieldPlan>> plans;
  auto& plan = plans[&k];
  if (plan.empty()) {
    bool deeper = false;
    for (const auto& f : k.fields) {
      const std::string head = Head(f.path), rest = head.empty() ? f.path : f.path.substr(head.size() + 1);
      deeper = deeper || rest.find('/') != std::string::npos;
      plan.push_back({f.form == "kept", f.column == "account_type", head.empty() ? f.path : head, rest});
    }
    if (deeper)
      for (auto& f : plan) f.leaf.clear();
  }
  return plan;
}

// Writes a record's field values in field order, opening and closing the aggregate each is in
// (as Reply::Paths does, with the paths split once per kind).
class FieldWriter {
 public:
  FieldWriter(Reply& out, const std::vector<FieldPlan>& plan) : out_(out), plan_(plan) {}
  void Put(std::size_t field, std::string_view path, std::string_view value) {
    const FieldPlan& f = plan_[field];
    if (f.leaf.empty()) {  // a kind of deeper paths: the general writer takes them all
      deeper_.emplace_back(path, value);
      return;
    }
    const std::string_view aggregate = f.leaf.size() == path.size() ? std::string_view() : std::string_view(f.element);
    if (aggregate != open_) {
      if (!open_.empty()) out_.Close(open_);
      if (!aggregate.empty()) out_.Open(aggregate);
      open_ = aggregate;
    }
    out_.Leaf(f.leaf, value);
  }
  // Closes what is open; the record's fields are written.
  void Flush() {
    if (!open_.empty()) out_.Close(open_);
    open_ = {};
    if (!deeper_.empty()) out_.Paths(deeper_);
    deeper_.clear();
  }

 private:
  Reply& out_;
  const std::vector<FieldPlan>& plan_;
  std::string_view open_;
  std::vector<std::pair<std::string_view, std::string_view>> deeper_;
};

// A record's data extensions; an add read flat asks for none.
void WriteOwnerRets(RequestContext& ctx, const std::string& listId, const std::vector<std::string>& ownerIds) {
  WriteDataExtRets(ctx, listId, ownerIds);
}
void WriteOwnerRets(RequestState&, const std::string&, const std::vector<std::string>&) {}

template <class Ctx, class Row>
void WriteRet(Ctx& ctx, const ListKind& k, const Row& row, const std::vector<std::string>& include,
              const std::vector<std::string>& ownerIds) {
  auto wanted = [&](std::string_view name) {
    return include.empty() || std::find(include.begin(), include.end(), name) != include.end();
  };
  Reply& out = ctx.out;
  out.Open(k.name + "Ret");
  // Values are read in place (a row's texts last until it is stepped), not copied.
  const std::string_view listId = row.View(0);
  if (wanted("ListID")) out.Leaf("ListID", listId);
  if (wanted("TimeCreated")) out.Leaf("TimeCreated", row.View(7));
  if (wanted("TimeModified")) out.Leaf("TimeModified", row.View(8));
  if (wanted("EditSequence")) out.Leaf("EditSequence", row.View(6));
  if (!k.nameElement.empty() && wanted(k.nameElement)) out.Leaf(k.nameElement, row.View(1));
  if (k.hierarchical && wanted("FullName")) out.Leaf("FullName", row.View(2));
  if (wanted("IsActive")) out.Leaf("IsActive", row.Int(5) ? "true" : "false");
  if (k.hierarchical && !row.IsNull(3) && wanted("ParentRef")) {
    const std::string_view full = row.View(2);
    out.Ref("ParentRef", row.View(3), full.substr(0, full.rfind(':')));
  }
  if (k.hierarchical && wanted("Sublevel")) out.Leaf("Sublevel", std::to_string(row.Int(4)));
  // The secret fields' answers, which the views point into: a list keeps them in place and
  // costs nothing for a record without one.
  std::forward_list<std::string> masked;
  std::string accountType, kept;
  const std::vector<FieldPlan>& plan = PlanOf(k);
  FieldWriter fields(out, plan);
  for (std::size_t i = 0; i < k.fields.size(); ++i) {
    const int col = kFirstField + int(i);
    if (plan[i].kept) {
      if (!row.IsNull(col) && wanted(k.fields[i].retElement)) kept += row.View(col);
      continue;
    }
    if (plan[i].accountType) accountType = row.Text(col);
    if (row.IsNull(col) || !k.fields[i].answered || !wanted(plan[i].element)) continue;
    std::string_view v = row.View(col);
    if (k.fields[i].secret) v = masked.emplace_front(ctx.secrets.Masked(std::string(v)));
    fields.Put(i, k.fields[i].path, v);
  }
  fields.Flush();
  out.Raw(kept);
  if (!k.balance.empty() && wanted("Balance")) {
    std::int64_t b = row.Int(kFirstField + int(k.fields.size()));
    out.Leaf("Balance", AmountText(CreditNormal(accountType) ? -b : b));
  }
  if (!ownerIds.empty()) WriteOwnerRets(ctx, std::string(listId), ownerIds);
  out.Close(k.name + "Ret");
}

std::string LikePattern(const std::string& text, const std::string& criterion) {
  std::string esc;
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') esc += '\\';
    esc += c;
  }
  if (criterion == "StartsWith") return esc + "%";
  if (criterion == "EndsWith") return "%" + esc;
  return "%" + esc + "%";
}

struct Query {
  std::string where;
  std::vector<std::string> params;
  std::vector<std::string> named;  // ListIDs or full names asked for by name
  long limit = -1;
};

void AddIn(Query& q, const std::string& expr, const std::vector<std::string>& values) {
  q.where += q.where.empty() ? " WHERE " : " AND ";
  q.where += expr + " IN (";
  for (std::size_t i = 0; i < values.size(); ++i) {
    q.where += i ? ", ?" : "?";
    q.params.push_back(values[i]);
  }
  q.where += ")";
}

void AddCondition(Query& q, const std::string& cond, std::vector<std::string> values = {}) {
  q.where += q.where.empty() ? " WHERE " : " AND ";
  q.where += cond;
  for (auto& v : values) q.params.push_back(std::move(v));
}

Query BuildQuery(const ListKind& k, const xml::Node& rq) {
  Query q;
  auto ids = ChildTexts(rq, "ListID");
  auto names = ChildTexts(rq, "FullName");
  if (!ids.empty()) {
    AddIn(q, "list_id", ids);
    q.named = ids;
  } else if (!names.empty()) {
    AddIn(q, "full_name COLLATE NOCASE", names);
    q.named = names;
  } else {
    std::string active = ChildText(rq, "ActiveStatus").value_or("ActiveOnly");
    if (active == "ActiveOnly") AddCondition(q, "is_active = 1");
    if (active == "InactiveOnly") AddCondition(q, "is_active = 0");
    if (auto from = ChildText(rq, "FromModifiedDate")) AddCondition(q, "time_modified >= ?", {*from});
    if (auto to = ChildText(rq, "ToModifiedDate")) {
      std::string bound = *to;
      if (bound.size() == 10) bound += "T99";  // a date includes its whole day
      AddCondition(q, "time_modified <= ?", {bound});
    }
    if (auto f = Child(rq, "NameFilter"))
      AddCondition(q, "full_name LIKE ? ESCAPE '\\'",
                   {LikePattern(ChildText(*f, "Name").value_or(""), ChildText(*f, "MatchCriterion").value_or(""))});
    if (auto r = Child(rq, "NameRangeFilter")) {
      if (auto from = ChildText(*r, "FromName")) AddCondition(q, "full_name >= ? COLLATE NOCASE", {*from});
      if (auto to = ChildText(*r, "ToName")) AddCondition(q, "full_name <= ? COLLATE NOCASE", {*to});
    }
    if (k.name == "Account") {
      auto types = ChildTexts(rq, "AccountType");
      if (!types.empty()) AddIn(q, "account_type", types);
    }
    if (k.filter) {
      std::vector<std::pair<std::string, std::vector<std::string>>> conditions;
      k.filter(rq, conditions);
      for (auto& [cond, values] : conditions) AddCondition(q, cond, std::move(values));
    }
  }
  if (auto max = ChildText(rq, "MaxReturned")) q.limit = std::atol(max->c_str());
  return q;
}

void BindAll(Statement& s, const std::vector<std::string>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) s.Bind(int(i + 1), std::string_view(params[i]));
}

std::string JsonArray(const std::vector<std::string>& ids, std::size_t from, std::size_t to) {
  std::string j = "[";
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) j += ',';
    j += '"';
    for (char c : ids[i]) {
      if (c == '"' || c == '\\') j += '\\';
      j += c;
    }
    j += '"';
  }
  return j + "]";
}

// Writes the records of `ids[from, to)` in name order.
std::size_t WritePage(RequestContext& ctx, const ListKind& k, const std::vector<std::string>& ids, std::size_t from,
                      std::size_t to, const std::vector<std::string>& include, const std::vector<std::string>& owners) {
  auto& s = ctx.company.db().Prepare("SELECT " + SelectColumns(k) + " FROM " + k.table +
                                     " t WHERE list_id IN (SELECT value FROM json_each(?)) ORDER BY full_name COLLATE NOCASE");
  s.Bind(1, std::string_view(JsonArray(ids, from, to)));
  std::size_t n = 0;
  while (s.Step()) {
    WriteRet(ctx, k, s, include, owners);
    ++n;
  }
  return n;
}

Status IteratorPage(RequestContext& ctx, const ListKind& k, Iterator& it, const std::string& id) {
  std::size_t end = std::min(it.ids.size(), it.position + (it.pageSize ? it.pageSize : it.ids.size()));
  WritePage(ctx, k, it.ids, it.position, end, it.include, it.ownerIds);
  it.position = end;
  ctx.attributes.emplace_back("iteratorRemainingCount", std::to_string(it.ids.size() - it.position));
  ctx.attributes.emplace_back("iteratorID", id);
  return end == 0 ? NothingFound() : Ok();
}

Status RunQuery(RequestContext& ctx, const ListKind& k) {
  const xml::Node& rq = ctx.rq;
  const std::string iterator = rq.Attribute("iterator").value_or("");
  if (!iterator.empty()) {
    if (iterator == "Continue" || iterator == "Stop") {
      std::string id = rq.Attribute("iteratorID").value_or("");
      auto found = ctx.session.iterators.find(id);
      if (found == ctx.session.iterators.end() || found->second.kind != k.name)
        return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
      if (iterator == "Stop") {
        ctx.session.iterators.erase(found);
        return Ok();
      }
      Status s = IteratorPage(ctx, k, found->second, id);
      if (found->second.position >= found->second.ids.size()) ctx.session.iterators.erase(found);
      return s;
    }
  }
  Query q = BuildQuery(k, rq);
  const auto include = ChildTexts(rq, "IncludeRetElement");
  const auto owners = ChildTexts(rq, "OwnerID");
  if (iterator == "Start") {
    Iterator it{k.name, {}, 0, q.limit > 0 ? std::size_t(q.limit) : 0, owners, include};
    auto& s = ctx.company.db().Prepare("SELECT list_id FROM " + k.table + " t" + q.where + " ORDER BY full_name COLLATE NOCASE");
    BindAll(s, q.params);
    while (s.Step()) it.ids.push_back(s.Text(0));
    char id[64];
    std::snprintf(id, sizeof id, "{%08d-0000-4000-8000-%012d}", ctx.session.nextIterator++, ctx.session.connection);
    auto& stored = ctx.session.iterators[id] = std::move(it);
    Status st = IteratorPage(ctx, k, stored, id);
    if (stored.position >= stored.ids.size()) ctx.session.iterators.erase(id);
    return st;
  }
  std::string sql = "SELECT " + SelectColumns(k) + " FROM " + k.table + " t" + q.where + " ORDER BY full_name COLLATE NOCASE";
  if (q.limit >= 0) sql += " LIMIT " + std::to_string(q.limit);
  auto& s = ctx.company.db().Prepare(sql);
  BindAll(s, q.params);
  std::size_t n = 0;
  while (s.Step()) {
    WriteRet(ctx, k, s, include, owners);
    ++n;
  }
  if (n == 0) return NothingFound();
  if (!q.named.empty() && n < q.named.size())
    return Error(500, "The query request has not been fully completed. There was a required element that could not be found in QuickBooks.");
  return Ok();
}

// The record's own values from an add or modify element, in field order; absent fields
// are nullopt.
// The aggregates of a kept field in a request's element, in their answer's form; none when the
// element has none of them.
std::optional<std::string> KeptText(const ListField& f, xml::NodeView body) {
  std::optional<std::string> text;
  for (auto c = body.FirstElement(); c; c = c.NextElement()) {
    if (!c.NameIs(f.path) && !c.NameIs(f.modElement)) continue;
    std::string inner;
    for (auto g = c.FirstElement(); g; g = g.NextElement()) inner += g.Wrap()->xml();
    text = text.value_or("") + "<" + f.retElement + ">" + inner + "</" + f.retElement + ">";
  }
  return text;
}

// The kind's fields by path ("BillAddress/City") and the fields whose values are completed,
// worked out once per kind, so that one walk over the element puts each value straight into
// its field's place and a value is completed without comparing form names.
struct ValuePlan {
  std::unordered_map<std::string, std::vector<std::size_t>> places;
  std::vector<std::size_t> completed;  // the secret and boolean fields
};

const ValuePlan& ValuePlanOf(const ListKind& k) {
  static std::map<const ListKind*, ValuePlan> plans;
  ValuePlan& plan = plans[&k];
  if (plan.places.empty())
    for (std::size_t i = 0; i < k.fields.size(); ++i) {
      const ListField& f = k.fields[i];
      if (f.form == "kept") continue;
      plan.places[f.path].push_back(i);
      if (f.secret || f.form == "bool") plan.completed.push_back(i);
    }
  return plan;
}

// Calls `take(fields, node)` for each element of `body` that holds the value of fields.
// Written once for a request element of a document and one read flat (whose kinds keep no
// aggregates whole: see AddListKinds).
template <class View, class Take>
void WalkValues(const ValuePlan& plan, View body, Take take) {
  auto put = [&](const std::string& path, View node) {
    if (auto it = plan.places.find(path); it != plan.places.end()) take(it->second, node);
  };
  std::string path;
  for (auto c = body.FirstElement(); c; c = c.NextElement()) {
    const std::string name = c.Name();
    bool aggregate = false;
    for (auto g = c.FirstElement(); g; g = g.NextElement()) {
      aggregate = true;
      path.assign(name).append(1, '/').append(g.Name());
      put(path, g);
    }
    if (!aggregate) put(name, c);
  }
}

// The record's own values from an add or modify element of a document, in field order;
// absent fields are nullopt.
std::vector<std::optional<std::string>> FieldValues(RequestState& ctx, const ListKind& k, xml::NodeView body) {
  const ValuePlan& plan = ValuePlanOf(k);
  std::vector<std::optional<std::string>> v(k.fields.size());
  WalkValues(plan, body, [&v](const std::vector<std::size_t>& fields, xml::NodeView node) {
    std::string text = node.Text();
    for (std::size_t n = 0; n + 1 < fields.size(); ++n) v[fields[n]] = text;
    v[fields.back()] = std::move(text);
  });
  for (std::size_t i = 0; i < k.fields.size(); ++i)
    if (k.fields[i].form == "kept") v[i] = KeptText(k.fields[i], body);
  for (std::size_t i : plan.completed) {
    const ListField& f = k.fields[i];
    std::optional<std::string>& value = v[i];
    if (value && f.secret && !value->empty()) value = ctx.secrets.Protect(*value);
    if (value && f.form == "bool") value = IsTrue(*value) ? "true" : "false";
  }
  return v;
}

// The values of an add read flat: views of the texts where they lie in the message, which
// outlives the add, and the few values made anew (a text in pieces, a protected secret).
struct FlatValues {
  std::vector<std::optional<std::string_view>> views;
  std::forward_list<std::string> made;
  std::size_t size() const { return views.size(); }
  const std::optional<std::string_view>& operator[](std::size_t i) const { return views[i]; }
};

FlatValues FieldValues(RequestState& ctx, const ListKind& k, FlatMessage::View body) {
  const ValuePlan& plan = ValuePlanOf(k);
  FlatValues v;
  v.views.resize(k.fields.size());
  WalkValues(plan, body, [&v](const std::vector<std::size_t>& fields, FlatMessage::View node) {
    std::optional<std::string_view> text = node.TextInPlace();
    if (!text) text = v.made.emplace_front(node.Text());
    for (std::size_t i : fields) v.views[i] = text;
  });
  for (std::size_t i : plan.completed) {
    const ListField& f = k.fields[i];
    std::optional<std::string_view>& value = v.views[i];
    if (value && f.secret && !value->empty()) value = v.made.emplace_front(ctx.secrets.Protect(std::string(*value)));
    if (value && f.form == "bool") value = IsTrue(std::string(*value)) ? "true" : "false";
  }
  return v;
}

// A value of either kind as a view.
std::optional<std::string_view> ViewOf(const std::optional<std::string>& v) {
  return v ? std::optional<std::string_view>(*v) : std::nullopt;
}
std::optional<std::string_view> ViewOf(const std::optional<std::string_view>& v) { return v; }

Status NameInUse(const std::string& full) {
  return Error(3100, "The name \"" + full + "\" of the list element is already in use.");
}

// `byKey`: the caller checks the names the name lists share itself, by the key of `names`.
bool NameTaken(CompanyFile& c, const ListKind& k, const std::string& full, const std::string& except,
               bool byKey = false) {
  if (!k.uniqueNames) return false;
  for (const auto& other : k.nameShared) {
    auto& s = c.db().Prepare("SELECT 1 FROM " + FindListKind(other)->table + " WHERE full_name = ? COLLATE NOCASE AND list_id <> ?");
    s.Bind(1, std::string_view(full)).Bind(2, std::string_view(except));
    bool taken = s.Step();
    s.Reset();
    if (taken) return true;
  }
  static std::map<const ListKind*, std::string> own;
  auto sql = own.find(&k);
  if (sql == own.end())
    sql = own.emplace(&k, "SELECT list_id FROM " + k.table + " WHERE full_name = ? COLLATE NOCASE AND list_id <> ?").first;
  if (byKey && k.nameList) return false;
  static const std::string shared = "SELECT list_id FROM names WHERE full_name = ? AND list_id <> ?";
  auto& s = c.db().Prepare(k.nameList ? shared : sql->second);
  s.Bind(1, std::string_view(full)).Bind(2, std::string_view(except));
  bool taken = s.Step();
  s.Reset();
  return taken;
}

void WriteRecord(RequestContext& ctx, const ListKind& k, const std::string& listId) {
  static std::map<const ListKind*, std::string> sql;
  auto it = sql.find(&k);
  if (it == sql.end()) it = sql.emplace(&k, "SELECT " + SelectColumns(k) + " FROM " + k.table + " t WHERE list_id = ?").first;
  auto& s = ctx.company.db().Prepare(it->second);
  s.Bind(1, std::string_view(listId));
  if (s.Step()) WriteRet(ctx, k, s, ChildTexts(ctx.rq, "IncludeRetElement"), {});
  s.Reset();
}

struct Placed {
  std::string name, full;
  std::optional<std::string> parentId;
  std::int64_t sublevel = 0;
};

// Where a record's name and parent put it; a failed status when the parent is unknown.
// `listId` is the record being modified ("" for a new one): an employee's name keeps the
// part of it a modification leaves out.
template <class View>
std::optional<std::string> ChildTextOf(View node, std::string_view name) {
  auto c = node.Child(name);
  if (!c) return std::nullopt;
  return c.Text();
}

template <class View>
std::vector<std::string> ChildTextsOf(View node, std::string_view name) {
  std::vector<std::string> out;
  for (auto c = node.FirstElement(); c; c = c.NextElement())
    if (c.NameIs(name)) out.push_back(c.Text());
  return out;
}

template <class View>
std::optional<Status> Place(RequestState& ctx, const ListKind& k, View body, Placed& p, const std::string& listId = {}) {
  if (!k.hasName) {
    std::string first, last;
    if (!listId.empty()) {
      auto& s = ctx.company.db().Prepare("SELECT first_name, last_name FROM " + k.table + " WHERE list_id = ?");
      s.Bind(1, std::string_view(listId));
      if (s.Step()) {
        first = s.Text(0);
        last = s.Text(1);
      }
      s.Reset();
    }
    first = ChildTextOf(body, "FirstName").value_or(first);
    last = ChildTextOf(body, "LastName").value_or(last);
    if (auto given = ChildTextOf(body, "Name"); given && !given->empty()) p.name = *given;
    else if (!first.empty() || !last.empty()) p.name = first.empty() ? last : last.empty() ? first : first + " " + last;
  } else if (auto n = k.nameElement.empty() ? std::nullopt : ChildTextOf(body, k.nameElement)) {
    p.name = *n;
  }
  p.full = p.name;
  if (auto parentRef = k.hierarchical ? body.Child("ParentRef") : View()) {
    Ref ref{ChildTextOf(parentRef, "ListID"), ChildTextOf(parentRef, "FullName")};
    auto parent = Resolve(ctx.company, k, ref);
    if (!parent)
      return Error(3140, "There is an invalid reference to QuickBooks " + k.name + " \"" + RefText(ref) +
                             "\" in the " + k.name + ".");
    auto& s = ctx.company.db().Prepare("SELECT full_name, sublevel FROM " + k.table + " WHERE list_id = ?");
    s.Bind(1, std::string_view(*parent));
    s.Step();
    p.full = s.Text(0) + ":" + p.name;
    p.sublevel = s.Int(1) + 1;
    s.Reset();
    p.parentId = parent;
  }
  return std::nullopt;
}

// The kind's own completion of an add's values; an add read flat is of a kind that has none.
std::optional<Status> Complete(RequestContext& ctx, const ListKind& k, std::vector<std::optional<std::string>>& values) {
  return k.complete ? k.complete(ctx, values) : std::nullopt;
}
std::optional<Status> Complete(RequestState&, const ListKind&, FlatValues&) { return std::nullopt; }

// An add, from the request element of a document or read flat.
template <class Ctx, class View>
Status AddRecord(Ctx& ctx, const ListKind& k, View rq) {
  const View body = rq.FirstElement();
  Placed p;
  if (auto failed = Place(ctx, k, body, p)) return *failed;
  if (p.name.empty() && !k.nameElement.empty())
    return Error(3180, "There was an error when saving a " + k.name + ": the name is empty.");
  // A name list's add with nothing to check after its name lets the key of the shared names
  // refuse a name in use (one insert instead of a look-up and an insert).
  const bool nameByKey = k.nameList && k.uniqueNames && !k.complete;
  if (NameTaken(ctx.company, k, p.full, "", nameByKey)) return NameInUse(p.full);
  auto values = FieldValues(ctx, k, body);
  if (auto refused = Complete(ctx, k, values)) return *refused;
  CompanyFile& c = ctx.company;
  // A refused add takes no id: the pending one is taken once the name is written.
  const std::string id = nameByKey ? c.PendingListId() : c.NewListId(), now = c.NowText();
  static std::map<const ListKind*, std::string> inserts;
  auto made = inserts.find(&k);
  if (made == inserts.end()) {
    std::string cols = kCommonColumns, marks = "?, ?, ?, ?, ?, ?, ?, ?, ?";
    for (auto& f : k.fields) {
      cols += ", " + f.column;
      marks += ", ?";
    }
    made = inserts.emplace(&k, "INSERT INTO " + k.table + "(" + cols + ") VALUES(" + marks + ")").first;
  }
  const bool active = IsTrue(ChildTextOf(body, "IsActive").value_or("true"));
  const std::string sequence = c.NextEditSequence();
  // The request has no savepoint of its own (see AddListKinds): the shared name is written
  // first, after the last other check, and taken out again when the record cannot be written.
  if (k.nameList) {
    static const std::string insertName = "INSERT INTO names(full_name, list_kind, list_id) VALUES(?, ?, ?)";
    static const std::string insertNameUnlessTaken =
        "INSERT OR IGNORE INTO names(full_name, list_kind, list_id) VALUES(?, ?, ?)";
    c.db().Prepare(nameByKey ? insertNameUnlessTaken : insertName)
        .BindInPlace(1, std::string_view(p.full)).BindInPlace(2, std::string_view(k.name)).BindInPlace(3, std::string_view(id))
        .Run();
    if (nameByKey && c.db().Changes() == 0) return NameInUse(p.full);
  }
  if (nameByKey) c.TakeListId();
  // The values outlive the insert: bound in place.
  auto& ins = c.db().Prepare(made->second);
  ins.BindInPlace(1, std::string_view(id)).BindInPlace(2, std::string_view(p.name)).BindInPlace(3, std::string_view(p.full));
  ins.BindInPlace(4, p.parentId).Bind(5, p.sublevel).Bind(6, std::int64_t(active));
  ins.BindInPlace(7, std::string_view(sequence)).BindInPlace(8, std::string_view(now)).BindInPlace(9, std::string_view(now));
  for (std::size_t i = 0; i < values.size(); ++i) ins.BindInPlace(int(10 + i), values[i]);
  try {
    ins.Run();
  } catch (const SqlError&) {
    static const std::string deleteName = "DELETE FROM names WHERE list_id = ?";
    if (k.nameList) c.db().Prepare(deleteName).Bind(1, std::string_view(id)).Run();
    throw;
  }
  ctx.events.push_back({"List", k.name, "Add", id, p.full});
  // The new record as written (a new record has no balance yet).
  const std::string sublevel = std::to_string(p.sublevel);
  ValuesRow row;
  row.columns.reserve(kFirstField + values.size() + 1);
  row.columns.insert(row.columns.end(), {id, p.name, p.full, std::nullopt, sublevel, active ? "1" : "0", sequence, now, now});
  if (p.parentId) row.columns[3] = *p.parentId;
  for (std::size_t i = 0; i < values.size(); ++i) row.columns.push_back(ViewOf(values[i]));
  row.columns.emplace_back("0");
  WriteRet(ctx, k, row, ChildTextsOf(rq, "IncludeRetElement"), {});
  return Ok();
}

Status AddList(RequestContext& ctx, const ListKind& k) { return AddRecord(ctx, k, xml::NodeView(ctx.rq)); }

Status NotFound(const std::string& id) {
  return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
}

Status ModList(RequestContext& ctx, const ListKind& k) {
  auto body = FirstElement(ctx.rq);
  CompanyFile& c = ctx.company;
  const std::string id = ChildText(*body, "ListID").value_or("");
  const std::string sequence = ChildText(*body, "EditSequence").value_or("");
  auto& get = c.db().Prepare("SELECT edit_sequence, name, full_name, parent_id, sublevel FROM " + k.table + " WHERE list_id = ?");
  get.Bind(1, std::string_view(id));
  if (!get.Step()) return NotFound(id);
  const std::string oldSequence = get.Text(0), oldName = get.Text(1), oldFull = get.Text(2);
  Placed p{oldName, oldFull, get.IsNull(3) ? std::nullopt : std::optional<std::string>(get.Text(3)), get.Int(4)};
  get.Reset();
  if (sequence != oldSequence) return Error(3200, "The provided edit sequence \"" + sequence + "\" is out of date.");
  bool moved = (!k.nameElement.empty() && Child(*body, k.nameElement)) || Child(*body, "ParentRef") ||
               (!k.hasName && (Child(*body, "Name") || Child(*body, "FirstName") || Child(*body, "LastName")));
  if (moved) {
    Placed fresh;
    if (auto failed = Place(ctx, k, xml::NodeView(*body), fresh, id)) return *failed;
    if (fresh.name.empty()) fresh.name = oldName;
    if (!Child(*body, "ParentRef") && k.hierarchical) {  // the name changes, the parent stays
      fresh.parentId = p.parentId;
      fresh.sublevel = p.sublevel;
      auto colon = oldFull.rfind(':');
      fresh.full = colon == std::string::npos ? fresh.name : oldFull.substr(0, colon + 1) + fresh.name;
    }
    if (fresh.parentId && *fresh.parentId == id)
      return Error(3140, "There is an invalid reference to QuickBooks " + k.name + " \"" + id + "\" in the " + k.name + ".");
    if (NameTaken(c, k, fresh.full, id)) return NameInUse(fresh.full);
    p = fresh;
  }
  auto values = FieldValues(ctx, k, xml::NodeView(*body));
  if (auto refused = Complete(ctx, k, values)) return *refused;
  std::string sql = "UPDATE " + k.table + " SET name = ?, full_name = ?, parent_id = ?, sublevel = ?, edit_sequence = ?, time_modified = ?";
  auto active = ChildText(*body, "IsActive");
  if (active) sql += ", is_active = ?";
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i]) sql += ", " + k.fields[i].column + " = ?";
  sql += " WHERE list_id = ?";
  auto& up = c.db().Prepare(sql);
  up.Bind(1, std::string_view(p.name)).Bind(2, std::string_view(p.full)).Bind(3, p.parentId).Bind(4, p.sublevel);
  up.Bind(5, std::string_view(c.NextEditSequence(oldSequence))).Bind(6, std::string_view(c.NowText()));
  int n = 7;
  if (active) up.Bind(n++, std::int64_t(IsTrue(*active)));
  for (auto& v : values)
    if (v) up.Bind(n++, v);
  up.Bind(n++, std::string_view(id));
  up.Run();
  if (p.full != oldFull) {
    // The records below it move with it.
    c.db().Prepare("UPDATE " + k.table + " SET full_name = ? || substr(full_name, ?), sublevel = sublevel + ? "
                   "WHERE substr(full_name, 1, ?) = ? COLLATE NOCASE")
        .Bind(1, std::string_view(p.full)).Bind(2, std::int64_t(oldFull.size() + 1))
        .Bind(3, p.sublevel - std::count(oldFull.begin(), oldFull.end(), ':'))
        .Bind(4, std::int64_t(oldFull.size() + 1)).Bind(5, std::string_view(oldFull + ":")).Run();
    if (k.nameList)
      c.db().Prepare("UPDATE names SET full_name = ? WHERE list_id = ?")
          .Bind(1, std::string_view(p.full)).Bind(2, std::string_view(id)).Run();
  }
  ctx.events.push_back({"List", k.name, "Modify", id, p.full});
  WriteRecord(ctx, k, id);
  return Ok();
}

Status ListDel(RequestContext& ctx) {
  const std::string type = ChildText(ctx.rq, "ListDelType").value_or("");
  const std::string id = ChildText(ctx.rq, "ListID").value_or("");
  if (IsKeptItemKind(type)) return DeleteItem(ctx, type, id).value_or(Ok());
  const ListKind* k = FindListKind(type);
  CompanyFile& c = ctx.company;
  auto& get = c.db().Prepare("SELECT full_name, time_created FROM " + k->table + " WHERE list_id = ?");
  get.Bind(1, std::string_view(id));
  if (!get.Step()) return NotFound(id);
  const std::string full = get.Text(0), created = get.Text(1);
  get.Reset();
  auto& used = c.db().Prepare(
      "SELECT 1 FROM postings WHERE account_id = ?1 OR entity_id = ?1 OR class_id = ?1 "
      "UNION ALL SELECT 1 FROM " + k->table + " WHERE parent_id = ?1 LIMIT 1");
  used.Bind(1, std::string_view(id));
  bool inUse = used.Step();
  used.Reset();
  if (inUse) return Error(3170, "The " + type + " \"" + full + "\" cannot be deleted: it is in use.");
  c.db().Prepare("DELETE FROM " + k->table + " WHERE list_id = ?").Bind(1, std::string_view(id)).Run();
  c.db().Prepare("DELETE FROM names WHERE list_id = ?").Bind(1, std::string_view(id)).Run();
  c.db().Prepare("DELETE FROM data_ext_values WHERE object_id = ?").Bind(1, std::string_view(id)).Run();
  const std::string now = c.NowText();
  c.db().Prepare("INSERT INTO deleted(object_type, id, full_name, time_deleted, time_created) VALUES(?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(type)).Bind(2, std::string_view(id)).Bind(3, std::string_view(full)).Bind(4, std::string_view(now))
      .Bind(5, std::string_view(created)).Run();
  ctx.events.push_back({"List", type, "Delete", id, full});
  ctx.out.Leaf("ListDelType", type);
  ctx.out.Leaf("ListID", id);
  ctx.out.Leaf("TimeDeleted", now);
  ctx.out.Leaf("FullName", full);
  return Ok();
}

// The name lists together; a user who may see only customers and other names gets those
// with 3260.
Status EntityQuery(RequestContext& ctx) {
  std::vector<const ListKind*> kinds;
  for (const char* name : {"Customer", "Vendor", "Employee", "OtherName"})
    if (!ctx.noRights || std::string_view(name) == "Customer" || std::string_view(name) == "OtherName")
      kinds.push_back(FindListKind(name));
  Status st = UnionQuery(ctx, kinds);
  if (ctx.noRights)
    return Error(3260, "Insufficient permissions to fully perform requested operation. Only Customer and OtherNames returned.");
  return st;
}

}  // namespace

const std::vector<ListKind>& ListKindTable() {
  static const std::vector<ListKind> table = MakeTable();
  return table;
}

const ListKind* FindListKind(std::string_view name) {
  for (auto& k : ListKindTable())
    if (k.name == name) return &k;
  return nullptr;
}

std::optional<std::string> Resolve(CompanyFile& company, const ListKind& kind, const Ref& ref) {
  if (ref.empty()) return std::nullopt;
  auto& s = ref.listId ? company.db().Prepare("SELECT list_id FROM " + kind.table + " WHERE list_id = ?")
                       : company.db().Prepare("SELECT list_id FROM " + kind.table + " WHERE full_name = ? COLLATE NOCASE");
  s.Bind(1, std::string_view(ref.listId ? *ref.listId : *ref.fullName));
  std::optional<std::string> id;
  if (s.Step()) id = s.Text(0);
  s.Reset();
  return id;
}

std::optional<std::string> ResolveEntity(CompanyFile& company, const Ref& ref) {
  if (ref.empty()) return std::nullopt;
  auto& s = ref.listId ? company.db().Prepare("SELECT list_id FROM names WHERE list_id = ?")
                       : company.db().Prepare("SELECT list_id FROM names WHERE full_name = ?");
  s.Bind(1, std::string_view(ref.listId ? *ref.listId : *ref.fullName));
  std::optional<std::string> id;
  if (s.Step()) id = s.Text(0);
  s.Reset();
  return id;
}

Status UnionQuery(RequestContext& ctx, const std::vector<const ListKind*>& kinds) {
  std::size_t n = 0;
  long limit = -1;
  if (auto max = ChildText(ctx.rq, "MaxReturned")) limit = std::atol(max->c_str());
  for (const ListKind* kp : kinds) {
    const ListKind& k = *kp;
    Query q = BuildQuery(k, ctx.rq);
    std::string sql = "SELECT " + SelectColumns(k) + " FROM " + k.table + " t" + q.where + " ORDER BY full_name COLLATE NOCASE";
    if (limit >= 0) sql += " LIMIT " + std::to_string(std::max<long>(0, limit - long(n)));
    auto& s = ctx.company.db().Prepare(sql);
    BindAll(s, q.params);
    while (s.Step()) {
      WriteRet(ctx, k, s, ChildTexts(ctx.rq, "IncludeRetElement"), ChildTexts(ctx.rq, "OwnerID"));
      ++n;
    }
  }
  return n ? Ok() : NothingFound();
}

std::string RefText(const Ref& ref) { return ref.listId ? *ref.listId : ref.fullName.value_or(""); }

// The longest name the package takes for a record of the list.
std::size_t NameLength(const std::string& kind) {
  static const std::map<std::string, std::size_t, std::less<>> longer{
      {"Customer", 41}, {"Vendor", 41}, {"OtherName", 41}, {"CustomerMsg", 101},
      {"ShipMethod", 15}, {"SalesTaxCode", 3},  {"Currency", 64}, {"SalesRep", 5}};
  auto it = longer.find(kind);
  return it == longer.end() ? 31 : it->second;
}

void AddListKinds(Kinds& kinds) {
  Descriptions& d = kinds.descriptions();
  d.Define("TotalBalanceFilter",
           "Operator!:enum(LessThan,LessThanEqual,Equal,GreaterThan,GreaterThanEqual) Amount!:amount");
  std::string delTypes;
  for (const ListKind& k : ListKindTable()) {
    // Templates come with the package and are not deleted through the list delete.
    if (k.name != "Template") delTypes += (delTypes.empty() ? "" : ",") + k.name;
    const bool named = k.hasName && !k.nameElement.empty();
    // A list made of person names (employees) takes a name of its own beside them.
    const std::string length = ":text(" + std::to_string(NameLength(k.name)) + ")";
    const std::string name = named ? k.nameElement + length : !k.hasName ? "Name" : "";
    const std::string tail = k.hierarchical ? " IsActive:bool ParentRef:Ref" : " IsActive:bool";
    const std::string head = (named ? k.nameElement + "!" + length : name) + tail;
    const std::string modHead = name + tail;
    const std::string addFields = FieldTokens(d, k, true) + k.addTail, modFields = FieldTokens(d, k, false) + k.modTail;
    if (k.addable) {
      d.Define(k.name + "Add", k.addLine.empty() ? head + addFields : k.addLine);
      kinds.Add(k.name + "AddRq", k.name + "Add!:" + k.name + "Add IncludeRetElement*:text(50)@4.0",
                [&k](RequestContext& ctx) { return AddList(ctx, k); }, Kinds::Set::Ordinary, Kinds::Undo::ByHandler);
      // The kinds that keep no aggregate whole and complete nothing are also answered read
      // flat, which a large add message of them gains most from.
      const bool keeps = std::any_of(k.fields.begin(), k.fields.end(), [](const ListField& f) { return f.form == "kept"; });
      if (!keeps && !k.complete)
        kinds.AddFlat(k.name + "AddRq", [&k](RequestState& state, FlatMessage::View rq) { return AddRecord(state, k, rq); });
    }
    if (k.modifiable) {
      d.Define(k.name + "Mod", "ListID!:id EditSequence!:text(16) " + modHead + modFields);
      kinds.Add(k.name + "ModRq", k.name + "Mod!:" + k.name + "Mod IncludeRetElement*:text(50)@4.0",
                [&k](RequestContext& ctx) { return ModList(ctx, k); });
    }
    kinds.Add(k.name + "QueryRq",
              "ListID*:id|FullName* MaxReturned:int ActiveStatus:enum(ActiveOnly,InactiveOnly,All) "
              "FromModifiedDate:datetime ToModifiedDate:datetime NameFilter:NameFilter|NameRangeFilter:NameRangeFilter " +
                  k.queryFilters + " IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0",
              [&k](RequestContext& ctx) { return RunQuery(ctx, k); });
  }
  kinds.Add("EntityQueryRq",
            "ListID*:id|FullName* MaxReturned:int ActiveStatus:enum(ActiveOnly,InactiveOnly,All) "
            "FromModifiedDate:datetime ToModifiedDate:datetime NameFilter:NameFilter|NameRangeFilter:NameRangeFilter "
            "IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0",
            EntityQuery);
  // Items are deleted through this request too (their kinds keep their own tables).
  for (const char* item : {"ItemService", "ItemNonInventory", "ItemOtherCharge", "ItemSubtotal", "ItemDiscount",
                           "ItemPayment", "ItemSalesTax", "ItemSalesTaxGroup", "ItemGroup", "ItemInventory",
                           "ItemInventoryAssembly", "ItemFixedAsset"})
    delTypes += std::string(",") + item;
  kinds.Add("ListDelRq", "ListDelType!:enum(" + delTypes + ") ListID!:id", ListDel);
  AddTermsKinds(kinds);
}

}  // namespace qbxmlrp
