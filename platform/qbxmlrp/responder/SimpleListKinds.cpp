// The smaller lists: customer, job and vendor types, ship and payment methods, customer
// messages, sales reps, to-do notes, form templates, the two kinds of terms (one name space,
// read together by TermsQueryRq), sales-tax codes, price levels, payroll items, currencies and
// the tax codes of the editions outside the US. Each is a row of the list table; their
// tables are made from their fields.
#include <set>

#include "Kinds.h"
#include "ListKinds.h"

namespace qbxmlrp {
namespace {

// Builds a kind with the settings these lists start from: a table of its own, which
// EnsureListTables creates from `fields` when it is missing, and no modify request. The caller
// then changes whatever differs, so a setting made here holds for each kind below unless its block
// overrides it.
ListKind Simple(std::string name, std::string table, bool hierarchical, std::vector<ListField> fields = {}) {
  ListKind k{std::move(name), std::move(table), true, hierarchical, false, "", std::move(fields), ""};
  k.ownTable = true;
  k.modifiable = false;
  return k;
}

// Answers the size of `fields` when no path matches, which is one past the last valid index. The
// comparison is exact, so case and the full "Tag/Child" form matter.
std::size_t FieldIndex(const std::vector<ListField>& fields, const std::string& path) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].path == path) return i;
  return fields.size();
}

// Resolves the reference `tag` of a record through `find` and stores both its ListID and full
// name; a reference naming nothing `find` accepts refuses the request with 3140.
using Finder = std::function<std::optional<std::pair<std::string, std::string>>(CompanyFile&, const Ref&)>;
// `fields` must hold both `tag`/ListID and `tag`/FullName, because the returned function uses the
// two positions as indexes into `values` unchecked. `fields` itself is read only during this call;
// the function keeps the positions and copies of the names and of `find`, so the kind may be moved
// afterwards.
auto ResolveRef(const std::vector<ListField>& fields, const std::string& tag, const std::string& listName,
                const std::string& owner, Finder find) {
  const std::size_t id = FieldIndex(fields, tag + "/ListID"), name = FieldIndex(fields, tag + "/FullName");
  return [=](RequestContext& ctx, std::vector<std::optional<std::string>>& values) -> std::optional<Status> {
    Ref ref;
    // The ListID wins when both are sent, and the full name is then not consulted. An empty string
    // counts as absent, so a reference with two empty parts is treated as no reference: the values
    // stay as they came and the request goes on.
    if (values[id] && !values[id]->empty()) ref.listId = values[id];
    else if (values[name] && !values[name]->empty()) ref.fullName = values[name];
    if (ref.empty()) return std::nullopt;
    auto found = find(ctx.company, ref);
    if (!found)
      return Error(3140, "There is an invalid reference to QuickBooks " + listName + " \"" + RefText(ref) + "\" in the " +
                             owner + ".");
    // Both parts are overwritten with what the company file holds, so a reference sent by name
    // alone gains its ListID, and one sent by ListID has its name replaced by the stored one.
    values[id] = found->first;
    values[name] = found->second;
    return std::nullopt;
  };
}

// Reads the first row of a two-column query whose single parameter is `id`; no row gives an empty
// optional.
std::optional<std::pair<std::string, std::string>> Row(CompanyFile& c, const std::string& sql, const std::string& id) {
  auto& s = c.db().Prepare(sql);
  s.Bind(1, std::string_view(id));
  std::optional<std::pair<std::string, std::string>> row;
  if (s.Step()) row.emplace(s.Text(0), s.Text(1));
  // Only one row is read, so the statement has not run to its end and would stay open on that row.
  // The texts were copied into `row` before this, as a reset invalidates the column values.
  s.Reset();
  return row;
}

// An account of the chart, by ListID or full name.
std::optional<std::pair<std::string, std::string>> FindAccount(CompanyFile& c, const Ref& ref) {
  auto id = Resolve(c, *FindListKind("Account"), ref);
  if (!id) return std::nullopt;
  return Row(c, "SELECT list_id, full_name FROM accounts WHERE list_id = ?", *id);
}

// A sales rep stands for an employee, a vendor or an other name, never a customer.
std::optional<std::pair<std::string, std::string>> FindRepEntity(CompanyFile& c, const Ref& ref) {
  // A customer may well resolve here; the condition in the query below then drops it, so the
  // caller sees the same empty result as for an unknown name and answers 3140.
  auto id = ResolveEntity(c, ref);
  if (!id) return std::nullopt;
  return Row(c, "SELECT list_id, full_name FROM names WHERE list_id = ? AND list_kind <> 'Customer'", *id);
}

// Makes the pair of fields that ResolveRef looks for. With "SalesRepEntityRef" and "entity", the
// ListID goes to column entity_id and the full name to column entity.
std::vector<ListField> RefFields(const std::string& tag, const std::string& column) {
  return {{tag + "/ListID", column + "_id", "text"}, {tag + "/FullName", column, "text"}};
}

// Stands as the type of the WageType field, so the permitted values are part of the field's
// description.
constexpr const char* kWageTypes =
    "enum(Bonus,Commission,HourlyOvertime,HourlyRegular,HourlySick,HourlyVacation,SalaryRegular,SalarySick,"
    "SalaryVacation)";

}  // namespace

// Appends to `t` and relies on nothing already in it. Each kind must be finished before its
// push_back, since the local is moved from there.
void AddSimpleListKinds(std::vector<ListKind>& t) {
  t.push_back(Simple("CustomerType", "customer_types", true));
  t.push_back(Simple("JobType", "job_types", true));
  t.push_back(Simple("VendorType", "vendor_types", true));
  t.push_back(Simple("ShipMethod", "ship_methods", false));
  t.push_back(Simple("PaymentMethod", "payment_methods", false));
  t.push_back(Simple("CustomerMsg", "customer_messages", false));

  auto rep = Simple("SalesRep", "sales_reps", false, RefFields("SalesRepEntityRef", "entity"));
  rep.nameElement = "Initial";
  // The positions are looked up in rep.fields as they stand now, so the fields must not be
  // reordered after this.
  rep.complete = ResolveRef(rep.fields, "SalesRepEntityRef", "Entity", "SalesRep", FindRepEntity);
  t.push_back(std::move(rep));

  auto todo = Simple("ToDo", "to_dos", false,
                     {{"Notes", "notes", "text", true}, {"IsDone", "is_done", "bool"}, {"ReminderDate", "reminder_date", "date"}});
  // A to-do note has no name element, and its names are not held unique, so two notes may carry
  // the same text.
  todo.nameElement.clear();
  todo.uniqueNames = false;
  todo.addLine = "Notes!:text(4095) IsActive:bool IsDone:bool ReminderDate:date";
  todo.queryFilters = "DoneStatus:enum(All,DoneOnly,NotDoneOnly)";
  // Adds at most one condition. "All", or no DoneStatus, adds none, and both done and open notes
  // are answered.
  todo.filter = [](const xml::Node& rq, std::vector<std::pair<std::string, std::vector<std::string>>>& conditions) {
    const std::string done = ChildText(rq, "DoneStatus").value_or("All");
    if (done == "DoneOnly") conditions.push_back({"is_done = 'true'", {}});
    // A row whose is_done is NULL counts as not done. Comparing it directly with 'false' would
    // yield NULL, and the note would be missing from both DoneOnly and NotDoneOnly.
    if (done == "NotDoneOnly") conditions.push_back({"COALESCE(is_done, 'false') = 'false'", {}});
  };
  t.push_back(std::move(todo));

  auto templates = Simple("Template", "templates", false, {{"TemplateType", "template_type", "text"}});
  // No add request is offered; the rows come from EnsureListTables, which seeds them when it
  // creates the table.
  templates.addable = false;
  t.push_back(std::move(templates));

  auto standard = Simple("StandardTerms", "standard_terms", false,
                         {{"StdDueDays", "due_days", "int"}, {"StdDiscountDays", "discount_days", "int"},
                          {"DiscountPct", "discount_pct", "percent"}});
  // Each of the two terms kinds names the other, so that the shared name space holds whichever of
  // them a new name is meant for.
  standard.nameShared = {"DateDrivenTerms"};
  t.push_back(std::move(standard));
  auto dateDriven = Simple("DateDrivenTerms", "date_driven_terms", false,
                           {{"DayOfMonthDue", "day_of_month_due", "int"}, {"DueNextMonthDays", "due_next_month_days", "int"},
                            {"DiscountDayOfMonth", "discount_day_of_month", "int"}, {"DiscountPct", "discount_pct", "percent"}});
  dateDriven.nameShared = {"StandardTerms"};
  t.push_back(std::move(dateDriven));

  t.push_back(Simple("SalesTaxCode", "sales_tax_codes", false, {{"IsTaxable", "is_taxable", "bool"}, {"Desc", "description", "text"}}));
  auto taxCodes = Simple("TaxCode", "tax_codes", false,
                         {{"Desc", "description", "text"}, {"Tax1Rate", "tax1_rate", "text"}, {"Tax2Rate", "tax2_rate", "text"},
                          {"IsTax1Exempt", "tax1_exempt", "bool"}, {"IsTax2Exempt", "tax2_exempt", "bool"}});
  taxCodes.addable = false;
  t.push_back(std::move(taxCodes));

  // The per-item prices kept as sent, answered as `PriceLevelPerItemRet`. The add names no
  // type: a level is of the kind its add holds, a fixed percentage or prices per item.
  auto levels = Simple("PriceLevel", "price_levels", false,
                       {{"PriceLevelType", "price_level_type", "enum(FixedPercentage,PerItem)"},
                        {"PriceLevelFixedPercentage", "fixed_percentage", "percent"},
                        {"PriceLevelPerItem", "per_item_prices", "kept", false, false, "PriceLevelPerItem",
                         "PriceLevelPerItemRet"}});
  levels.addTail = " PriceLevelPerItem*:any";
  levels.modTail = " PriceLevelPerItem*:any";
  // The type is taken from neither an add nor a modify message; `complete` works it out instead.
  // Index 0 is PriceLevelType, so it must stay the first field.
  levels.fields[0].inAdd = levels.fields[0].inMod = false;
  // Depends on the field order above: values[0] is the type and values[1] the fixed percentage. A
  // level sent with a percentage of 10 becomes FixedPercentage; one sent with only per-item prices
  // has no values[1] and becomes PerItem. If both are present, the percentage decides.
  levels.complete = [](RequestContext&, std::vector<std::optional<std::string>>& values) -> std::optional<Status> {
    values[0] = values[1] ? "FixedPercentage" : "PerItem";
    return std::nullopt;
  };
  t.push_back(std::move(levels));

  std::vector<ListField> wage{{"WageType", "wage_type", kWageTypes, true}};
  for (auto& f : RefFields("ExpenseAccountRef", "expense_account")) wage.push_back(f);
  auto wages = Simple("PayrollItemWage", "payroll_wage_items", false, wage);
  // With WageType at index 0, the account's ListID is found at 1 and its full name at 2. Since the
  // lookup goes by path, further fields may be put before or after the pair.
  wages.complete = ResolveRef(wages.fields, "ExpenseAccountRef", "Account", "PayrollItemWage", FindAccount);
  t.push_back(std::move(wages));

  std::vector<ListField> nonWage{{"NonWageType", "non_wage_type", "text"}};
  for (auto& f : RefFields("ExpenseAccountRef", "expense_account")) nonWage.push_back(f);
  for (auto& f : RefFields("LiabilityAccountRef", "liability_account")) nonWage.push_back(f);
  auto nonWages = Simple("PayrollItemNonWage", "payroll_non_wage_items", false, nonWage);
  // Neither addable nor modifiable, so no ResolveRef is set for its two account references.
  nonWages.addable = false;
  t.push_back(std::move(nonWages));

  t.push_back(Simple("Currency", "currencies", false));
}

// Brings the tables in line with the kinds: a missing table is created, an existing one only gains
// columns. Nothing is dropped, renamed or retyped, so running it again on an up-to-date file
// changes nothing.
void EnsureListTables(CompanyFile& company) {
  Database& db = company.db();
  bool seedTemplates = false;
  for (const ListKind& k : ListKindTable()) {
    auto& exists = db.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    exists.Bind(1, std::string_view(k.table));
    const bool there = exists.Step();
    // Ends the read of sqlite_master, which a found row leaves open, before any table is altered.
    exists.Reset();
    if (there) {
      // A company file made before a kind gained fields gets their columns.
      std::set<std::string> columns;
      auto& info = db.Prepare("SELECT name FROM pragma_table_info(?)");
      info.Bind(1, std::string_view(k.table));
      while (info.Step()) columns.insert(info.Text(0));
      for (const auto& f : k.fields)
        if (!columns.count(f.column)) db.Exec("ALTER TABLE " + k.table + " ADD COLUMN " + f.column + " TEXT;");
      continue;
    }
    // A kind without a table of its own is passed over when its table is absent, though an
    // existing table has already had its missing columns added above.
    if (!k.ownTable) continue;
    // SQLite takes no parameters for table or column names, so they are joined into the text; they
    // come from the table of kinds, not from a request.
    std::string sql = "CREATE TABLE " + k.table + "(" + ListTableColumns();
    for (const auto& f : k.fields) sql += ", " + f.column + " TEXT";
    // The index carries NOCASE because SQLite uses an index for a comparison only when their
    // collations agree.
    db.Exec(sql + ");CREATE INDEX " + k.table + "_full_name ON " + k.table + "(full_name COLLATE NOCASE);");
    // Set only when the table is created in this call, so a later run does not insert the forms a
    // second time.
    if (k.name == "Template") seedTemplates = true;
  }
  if (!seedTemplates) return;
  // The package's own forms: there is no request that adds one.
  db.Exec("BEGIN");
  // Read once, so the five forms share one time, and each has equal creation and modification
  // times.
  const std::string now = company.NowText();
  for (auto [name, type] : {std::pair<const char*, const char*>{"Donation Receipt", "SalesReceipt"},
                            {"Pledge Invoice", "Invoice"},
                            {"Standard Credit Memo", "CreditMemo"},
                            {"Standard Estimate", "Estimate"},
                            {"Standard Purchase Order", "PurchaseOrder"}}) {
    // The name is bound twice because the list is flat: the full name is the name itself.
    db.Prepare("INSERT INTO templates(list_id, name, full_name, edit_sequence, time_created, time_modified, template_type) "
               "VALUES(?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, std::string_view(company.NewListId())).Bind(2, std::string_view(name)).Bind(3, std::string_view(name))
        .Bind(4, std::string_view(company.NextEditSequence())).Bind(5, std::string_view(now)).Bind(6, std::string_view(now))
        .Bind(7, std::string_view(type)).Run();
  }
  // Called before the commit so that whatever it writes through this connection is kept or lost
  // together with the new rows.
  company.SaveCounters();
  db.Exec("COMMIT");
}

void AddTermsKinds(Kinds& kinds) {
  kinds.Add("TermsQueryRq",
            "ListID*:id|FullName* MaxReturned:int ActiveStatus:enum(ActiveOnly,InactiveOnly,All) "
            "FromModifiedDate:datetime ToModifiedDate:datetime NameFilter:NameFilter|NameRangeFilter:NameRangeFilter "
            "IncludeRetElement*:text(50)@4.0",
            [](RequestContext& ctx) {
              // The kinds are looked up when a request arrives, not at registration, so the table
              // of kinds need not be filled when AddTermsKinds runs.
              return UnionQuery(ctx, {FindListKind("StandardTerms"), FindListKind("DateDrivenTerms")});
            });
}

}  // namespace qbxmlrp
