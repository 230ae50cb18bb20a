// The company file's schema, opening and making one, and its ids.
#include "CompanyFile.h"
#include "Budgets.h"

#include "ListKinds.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace qbxmlrp {
namespace {

// The marker that tells a company file from any other SQLite database.
constexpr const char* kFormat = "benivo-company-1";

// The list tables share their first columns; each adds the columns its filters and records
// use. Amounts are whole cents.
constexpr const char* kListColumns =
    "list_id TEXT PRIMARY KEY, name TEXT NOT NULL, full_name TEXT NOT NULL, parent_id TEXT, "
    "sublevel INTEGER NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1, "
    "edit_sequence TEXT NOT NULL, time_created TEXT NOT NULL, time_modified TEXT NOT NULL";

// The text of every table of a new file, with the shared list columns spliced into each list
// table. Columns declared `position INTEGER PRIMARY KEY` are SQLite's row number, so rows inserted
// without one are numbered in the order of insertion. The `names` key ignores case, so one name
// can stand only once across the lists that share it.
std::string Schema() {
  std::string l = kListColumns;
  return
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
      // The company record and the preferences: element paths in reply order.
      "CREATE TABLE company_info(position INTEGER PRIMARY KEY, path TEXT NOT NULL, value TEXT NOT NULL);"
      "CREATE TABLE preferences(position INTEGER PRIMARY KEY, path TEXT NOT NULL, value TEXT NOT NULL);"
      "CREATE TABLE access_rules(app_name TEXT PRIMARY KEY, allowed INTEGER NOT NULL, "
      "allow_unattended INTEGER NOT NULL DEFAULT 0, personal_data INTEGER NOT NULL DEFAULT 1);"
      "CREATE TABLE accounts(" + l + ", account_type TEXT NOT NULL, account_number TEXT, bank_number TEXT, "
      "description TEXT);"
      "CREATE TABLE classes(" + l + ");"
      "CREATE TABLE customers(" + l + ", company_name TEXT, salutation TEXT, first_name TEXT, middle_name TEXT, "
      "last_name TEXT, bill_addr1 TEXT, bill_addr2 TEXT, bill_addr3 TEXT, bill_addr4 TEXT, bill_addr5 TEXT, "
      "bill_city TEXT, bill_state TEXT, bill_postal_code TEXT, bill_country TEXT, ship_addr1 TEXT, ship_addr2 TEXT, "
      "ship_addr3 TEXT, ship_addr4 TEXT, ship_addr5 TEXT, ship_city TEXT, ship_state TEXT, ship_postal_code TEXT, "
      "ship_country TEXT, phone TEXT, mobile TEXT, pager TEXT, alt_phone TEXT, fax TEXT, email TEXT, contact TEXT, "
      "alt_contact TEXT, "
      "customer_type_id TEXT, customer_type TEXT, terms_id TEXT, terms TEXT, sales_rep_id TEXT, sales_rep TEXT, "
      "sales_tax_code_id TEXT, sales_tax_code TEXT, item_sales_tax_id TEXT, item_sales_tax TEXT, "
      "resale_number TEXT, account_number TEXT, credit_limit TEXT, payment_method_id TEXT, payment_method TEXT, "
      "card_number TEXT, card_month TEXT, card_year TEXT, card_name TEXT, job_status TEXT, job_description TEXT, "
      "job_type_id TEXT, job_type TEXT, notes TEXT, statement_with_parent TEXT, delivery_method TEXT, "
      "price_level_id TEXT, price_level TEXT);"
      "CREATE TABLE vendors(" + l + ", company_name TEXT, first_name TEXT, last_name TEXT, phone TEXT, email TEXT);"
      "CREATE TABLE employees(" + l + ", first_name TEXT, last_name TEXT, phone TEXT, email TEXT, "
      "ssn TEXT, sin TEXT, ni_number TEXT);"
      "CREATE TABLE other_names(" + l + ", company_name TEXT, first_name TEXT, last_name TEXT, phone TEXT, email TEXT);"
      "CREATE UNIQUE INDEX accounts_full_name ON accounts(full_name COLLATE NOCASE);"
      "CREATE UNIQUE INDEX classes_full_name ON classes(full_name COLLATE NOCASE);"
      "CREATE INDEX customers_full_name ON customers(full_name COLLATE NOCASE);"
      "CREATE INDEX customers_modified ON customers(time_modified);"
      "CREATE INDEX accounts_modified ON accounts(time_modified);"
      // The names shared by the customer, vendor, employee and other-name lists.
      "CREATE TABLE names(full_name TEXT PRIMARY KEY COLLATE NOCASE, list_kind TEXT NOT NULL, list_id TEXT NOT NULL);"
      "CREATE TABLE journal_entries(txn_id TEXT PRIMARY KEY, txn_number INTEGER NOT NULL, txn_date TEXT NOT NULL, "
      "ref_number TEXT, memo TEXT, is_adjustment INTEGER NOT NULL DEFAULT 0, is_voided INTEGER NOT NULL DEFAULT 0, "
      "edit_sequence TEXT NOT NULL, time_created TEXT NOT NULL, time_modified TEXT NOT NULL);"
      "CREATE TABLE journal_lines(txn_line_id TEXT PRIMARY KEY, txn_id TEXT NOT NULL, position INTEGER NOT NULL, "
      "side TEXT NOT NULL, account_id TEXT NOT NULL, amount INTEGER NOT NULL, memo TEXT, entity_id TEXT, class_id TEXT);"
      "CREATE INDEX journal_lines_txn ON journal_lines(txn_id, position);"
      // Every transaction line posts here: debits positive, credits negative.
      "CREATE TABLE postings(id INTEGER PRIMARY KEY, txn_id TEXT NOT NULL, txn_type TEXT NOT NULL, "
      "txn_line_id TEXT, account_id TEXT NOT NULL, entity_id TEXT, class_id TEXT, txn_date TEXT NOT NULL, "
      "amount INTEGER NOT NULL, cleared_status TEXT NOT NULL DEFAULT 'NotCleared', is_voided INTEGER NOT NULL DEFAULT 0);"
      "CREATE INDEX postings_account ON postings(account_id);"
      "CREATE INDEX postings_entity ON postings(entity_id);"
      "CREATE INDEX postings_class ON postings(class_id);"
      "CREATE INDEX postings_txn ON postings(txn_id);"
      "CREATE TABLE data_ext_defs(owner_id TEXT NOT NULL, name TEXT NOT NULL COLLATE NOCASE, data_ext_type TEXT NOT NULL, "
      "assign_to TEXT NOT NULL, PRIMARY KEY(owner_id, name));"
      "CREATE TABLE data_ext_values(owner_id TEXT NOT NULL, name TEXT NOT NULL COLLATE NOCASE, object_id TEXT NOT NULL, "
      "value TEXT NOT NULL, PRIMARY KEY(owner_id, name, object_id));"
      "CREATE TABLE subscriptions(subscriber_id TEXT NOT NULL, kind TEXT NOT NULL, app_name TEXT NOT NULL, "
      "prog_id TEXT, clsid TEXT, delivery_policy TEXT NOT NULL, content TEXT NOT NULL, time_created TEXT NOT NULL, "
      "PRIMARY KEY(subscriber_id, kind));"
      // What a data subscription tracks: 'List' or 'Txn', the object type, the operation.
      "CREATE TABLE subscription_events(subscriber_id TEXT NOT NULL, family TEXT NOT NULL, event_type TEXT NOT NULL, "
      "operation TEXT NOT NULL);"
      "CREATE TABLE pending_events(id INTEGER PRIMARY KEY, subscriber_id TEXT NOT NULL, message TEXT NOT NULL);"
      "CREATE TABLE display_requests(id INTEGER PRIMARY KEY, request TEXT NOT NULL, time TEXT NOT NULL);"
      "CREATE TABLE deleted(object_type TEXT NOT NULL, id TEXT NOT NULL, full_name TEXT, time_deleted TEXT NOT NULL, "
      "time_created TEXT);";
}

// Each request is a savepoint: its undo pages stay in memory rather than in a temporary file.
constexpr const char* kTuning = "PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; PRAGMA cache_size=-65536;";

// What an added journal entry asks for: the highest entry number (a lookup, not a walk over
// every entry) and its lines' names by list id (without the index SQLite builds a temporary
// one over every name for each entry it answers). Files made before these get them when opened.
constexpr const char* kJournalIndexes =
    "CREATE INDEX IF NOT EXISTS journal_entries_number ON journal_entries(txn_number);"
    "CREATE INDEX IF NOT EXISTS names_list_id ON names(list_id);";

// The tables and columns the company files gained since older ones were made.
void AddMissingColumns(Database& db) {
  // Each step here has its own try, so a failure to make the budgets table does not keep the
  // column below from being looked for.
  try {
    EnsureBudgetTable(db);
  } catch (const SqlError&) {
    // A read-only file still opens; its budget reports have no amounts.
  }
  auto& info = db.Prepare("SELECT 1 FROM pragma_table_info('deleted') WHERE name = 'time_created'");
  const bool has = info.Step();
  // Ends the read of the table's columns before ALTER TABLE changes them.
  info.Reset();
  if (has) return;
  try {
    db.Exec("ALTER TABLE deleted ADD COLUMN time_created TEXT;");
  } catch (const SqlError&) {
    // A read-only file still opens; its deleted records answer without their creation times.
  }
}

}  // namespace

const char* ListTableColumns() { return kListColumns; }

// gmtime_r breaks the seconds down in UTC, which is why the offset can be the fixed text +00:00.
// For example 1767000000 gives "2025-12-29T09:20:00+00:00", 25 characters, well within the buffer.
std::string IsoDateTime(std::int64_t seconds) {
  std::time_t t = std::time_t(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+00:00", &tm);
  return text;
}

// The first ten characters are the year, month and day with their dashes, so this is the UTC date:
// 1767000000 gives "2025-12-29".
std::string IsoDate(std::int64_t seconds) { return IsoDateTime(seconds).substr(0, 10); }

// Takes over the database but keeps only a reference to the clock, so the clock must outlive the
// company file.
CompanyFile::CompanyFile(std::unique_ptr<Database> db, std::string path, ResponderClock& clock)
    : db_(std::move(db)), path_(std::move(path)), clock_(clock) {}

// Nothing is written until the Format setting has shown that the file is a company file; only then
// come the tuning, the indexes, the newer tables and columns, and the list tables. An older file
// is thus brought up to date by being opened.
std::unique_ptr<CompanyFile> CompanyFile::Open(const std::string& path, ResponderClock& clock) {
  // Tested before the database is opened, so that a missing path or a directory gets this message.
  if (!std::filesystem::is_regular_file(path)) throw SqlError("no such company file");
  auto db = std::make_unique<Database>(path, false);
  auto& s = db->Prepare("SELECT value FROM settings WHERE name = 'Format'");
  // The value is compared while the statement still stands on its row, and the reset follows
  // before either way out.
  bool ours = s.Step() && s.Text(0) == kFormat;
  s.Reset();
  if (!ours) throw SqlError("not a company file");
  db->Exec(kTuning);
  try {
    db->Exec(kJournalIndexes);
  } catch (const SqlError&) {
    // A file that cannot take them (read-only) still opens; its entries are only slower.
  }
  AddMissingColumns(*db);
  // The constructor is private, so std::make_unique could not call it. EnsureListTables takes the
  // finished object rather than the bare database, hence the order of these lines.
  std::unique_ptr<CompanyFile> file(new CompanyFile(std::move(db), path, clock));
  EnsureListTables(*file);
  return file;
}

// The order matters: the schema first, then the starting rows in one transaction, then the tuning
// and what Open also ensures, so that a new file and an opened older one end with the same indexes
// and budgets table.
std::unique_ptr<CompanyFile> CompanyFile::Create(const std::string& path, const std::string& companyName,
                                                 ResponderClock& clock) {
  // An existing file, of whatever kind, is refused rather than written over.
  if (std::filesystem::exists(path)) throw SqlError("the company file exists already");
  auto db = std::make_unique<Database>(path, true);
  // Runs before BEGIN because its first statement switches the journal to WAL, which SQLite cannot
  // do inside a transaction.
  db->Exec(Schema());
  // The settings, company record and preferences are committed together, which also spares a
  // separate commit for each row.
  db->Exec("BEGIN");
  auto& set = db->Prepare("INSERT INTO settings(name, value) VALUES(?, ?)");
  // The element type of the list is deduced from the first pair, the only one spelled out; the
  // other braces convert to it. It holds std::string since some values, such as the times, are
  // made here. The Format row is the marker that Open looks for.
  for (auto [k, v] : {std::pair<const char*, std::string>{"Format", kFormat},
                      {"ProductName", "Benivo Accounting Responder"},
                      {"MajorVersion", "13"},
                      {"MinorVersion", "0"},
                      {"Country", "US"},
                      {"SupportedQBXMLVersions", "1.0,1.1,2.0,2.1,3.0,4.0,4.1,5.0,6.0,7.0,8.0,9.0,10.0,11.0,12.0,13.0"},
                      {"LastRestoreTime", IsoDateTime(clock.Now())},
                      {"LastCondenseTime", IsoDateTime(clock.Now())}}) {
    set.Bind(1, std::string_view(k)).Bind(2, std::string_view(v)).Run();
  }
  // No position is given, so the rows are numbered from 1 in the order below, and PathRows reads
  // them back in that order. Moving a line here moves its element in the company reply of new
  // files.
  auto& info = db->Prepare("INSERT INTO company_info(path, value) VALUES(?, ?)");
  // FirstMonthFiscalYear must be a full English month name, since FirstMonthOfFiscalYear compares
  // it with such names and takes anything else for January.
  for (auto [p, v] : {std::pair<const char*, std::string>{"IsSampleCompany", "false"},
                      {"CompanyName", companyName},
                      {"LegalCompanyName", companyName},
                      {"Address/Country", "US"},
                      {"FirstMonthFiscalYear", "January"},
                      {"FirstMonthIncomeTaxYear", "January"},
                      {"CompanyType", "NonProfit"},
                      {"TaxForm", "OtherOrNone"}}) {
    info.Bind(1, std::string_view(p)).Bind(2, std::string_view(v)).Run();
  }
  auto& pref = db->Prepare("INSERT INTO preferences(path, value) VALUES(?, ?)");
  // These are numbered like the company record, so the paths that share a first part are kept next
  // to each other. The values are all literals, so plain character pointers are enough.
  for (auto [p, v] : {std::pair<const char*, const char*>{"AccountingPreferences/IsUsingAccountNumbers", "true"},
                      {"AccountingPreferences/IsRequiringAccounts", "true"},
                      {"AccountingPreferences/IsUsingClassTracking", "true"},
                      {"AccountingPreferences/IsUsingAuditTrail", "false"},
                      {"AccountingPreferences/IsAssigningJournalEntryNumbers", "true"},
                      {"FinanceChargePreferences/AnnualInterestRate", "0.00"},
                      {"FinanceChargePreferences/MinFinanceCharge", "0.00"},
                      {"FinanceChargePreferences/GracePeriod", "0"},
                      {"FinanceChargePreferences/IsAssessingForOverdueCharges", "false"},
                      {"FinanceChargePreferences/CalculateChargesFrom", "DueDate"},
                      {"FinanceChargePreferences/IsMarkedToBePrinted", "false"},
                      {"JobsAndEstimatesPreferences/IsUsingEstimates", "false"},
                      {"JobsAndEstimatesPreferences/IsUsingProgressInvoicing", "false"},
                      {"JobsAndEstimatesPreferences/IsPrintingItemsWithZeroAmounts", "false"},
                      {"PurchasesAndVendorsPreferences/IsUsingInventory", "false"},
                      {"PurchasesAndVendorsPreferences/DaysBillsAreDue", "10"},
                      {"PurchasesAndVendorsPreferences/IsAutomaticallyUsingDiscounts", "false"},
                      {"ReportsPreferences/AgingReportBasis", "AgeFromDueDate"},
                      {"ReportsPreferences/SummaryReportBasis", "Accrual"},
                      {"SalesAndCustomersPreferences/IsTrackingReimbursedExpensesAsIncome", "false"},
                      {"SalesAndCustomersPreferences/IsAutoApplyingPayments", "true"},
                      {"TimeTrackingPreferences/FirstDayOfWeek", "Monday"}}) {
    pref.Bind(1, std::string_view(p)).Bind(2, std::string_view(v)).Run();
  }
  db->Exec("COMMIT");
  // Comes after the commit, since SQLite does not let the synchronous level or the temporary store
  // be changed inside a transaction.
  db->Exec(kTuning);
  db->Exec(kJournalIndexes);
  EnsureBudgetTable(*db);
  std::unique_ptr<CompanyFile> file(new CompanyFile(std::move(db), path, clock));
  EnsureListTables(*file);
  return file;
}

// Reads the counter from the settings on first use and from memory afterwards. It starts one below
// `first` because NextCounter increments before it returns: for NextTxnId, with `first` 1, the map
// gets 0 and the first id takes 1. The reference stays valid when other counters are added, as a
// std::map does not move its elements.
std::int64_t& CompanyFile::Counter(const std::string& name, std::int64_t first) {
  auto it = counters_.find(name);
  if (it == counters_.end()) {
    // An absent setting reads as "", which means the counter was never saved. A saved one is
    // decimal text, as SaveCounters writes it; std::stoll throws if it is no number.
    std::string stored = Setting(name);
    it = counters_.emplace(name, stored.empty() ? first - 1 : std::stoll(stored)).first;
  }
  return it->second;
}

// Writes every counter loaded so far, changed or not. One that was only looked at is stored as
// `first` - 1, which reads back to the same state. An id given after the last save would be given
// again once the file is reopened, so the save belongs in the same commit as the records that use
// the ids.
void CompanyFile::SaveCounters() {
  for (auto& [name, value] : counters_) SetSetting(name, std::to_string(value));
}

std::string CompanyFile::IdText(std::int64_t counter) const {
  // "80000001-1767000000": the counter in capital hexadecimal, then the clock's second. Made
  // once per added record, so without the formatted printing's parsing of a format.
  char text[48];
  // Sixteen hexadecimal digits are the most a 64-bit counter needs, so 20 are enough; with the
  // dash and at most 20 characters of time the whole stays below 48. to_chars writes no
  // terminator, so `end` marks how far the text goes.
  char* end = std::to_chars(text, text + 20, static_cast<unsigned long long>(counter), 16).ptr;
  // to_chars writes small letters. Digits sort below 'a' and stay as they are: 26 is written "1a"
  // and becomes "1A".
  for (char* c = text; c < end; ++c)
    if (*c >= 'a') *c = char(*c - 'a' + 'A');
  *end++ = '-';
  end = std::to_chars(end, text + sizeof text, static_cast<long long>(clock_.Now())).ptr;
  return std::string(text, end);
}

// 0x80000001 does not fit a 32-bit int, so the literal is unsigned and widens to 2147483649
// instead of turning negative. All three list-id methods must pass the same name and start,
// because they share one counter.
std::string CompanyFile::NewListId() { return IdText(NextCounter("NextListId", 0x80000001)); }
// Looks one ahead without moving the counter, so repeated calls give the same number until
// TakeListId or NewListId moves it. The second half is the clock's time at the call and may differ
// from one call to the next, so a caller that has already written the id must keep this text and
// not ask again.
std::string CompanyFile::PendingListId() { return IdText(Counter("NextListId", 0x80000001) + 1); }
// Moves the counter past the number PendingListId showed; the text is not made a second time.
void CompanyFile::TakeListId() { NextCounter("NextListId", 0x80000001); }
// Transactions count separately from lists and from 1, so the first is "1-" followed by the
// second.
std::string CompanyFile::NewTxnId() { return IdText(NextCounter("NextTxnId", 1)); }

// The clock's second serves as the sequence unless the object already has that one or a later one.
// With the clock at 100, a previous "90" gives "100", "100" gives "101" and "105" gives "106", so
// two changes within one second, or a clock set back, still yield a larger number.
std::string CompanyFile::NextEditSequence(const std::string& previous) {
  std::int64_t now = clock_.Now();
  // strtoll does not throw: text that does not begin with a number counts as 0, and the clock's
  // time is then used.
  std::int64_t last = previous.empty() ? 0 : std::strtoll(previous.c_str(), nullptr, 10);
  return std::to_string(now > last ? now : last + 1);
}

// The fallback stands in only for a missing row; a setting stored as "" comes back as "". The
// value is held in a string of its own before the statement is reset.
std::string CompanyFile::Setting(const std::string& name, const std::string& fallback) {
  auto& get = db_->Prepare("SELECT value FROM settings WHERE name = ?");
  get.Bind(1, std::string_view(name));
  std::string value = get.Step() ? get.Text(0) : fallback;
  get.Reset();
  return value;
}

// The name is the table's primary key, so an existing setting takes the new value and a new one
// gets its row. `excluded` is SQLite's name for the row that could not be inserted.
void CompanyFile::SetSetting(const std::string& name, const std::string& value) {
  db_->Prepare("INSERT INTO settings(name, value) VALUES(?, ?) ON CONFLICT(name) DO UPDATE SET value = excluded.value")
      .Bind(1, std::string_view(name))
      .Bind(2, std::string_view(value))
      .Run();
}

}  // namespace qbxmlrp
