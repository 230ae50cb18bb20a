// The export's module state, the table writers and the run's statements.
#include "ExportRun.h"

#include <cmath>
#include <cstdlib>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/export/modAccess.h"
#include "win/queue.h"
#include "xml/node.h"

namespace tandrel::exportdb {

ModuleState& Module() {
  auto& state = State().exportState;
  if (!state) state = std::make_shared<ModuleState>();
  return *state;
}

void YieldByTime() {
  auto& m = Module();
  const auto now = std::chrono::steady_clock::now();
  if (now - m.lastYield < std::chrono::milliseconds(50)) return;
  m.lastYield = now;
  win::PumpMessages();
}

void LogExportError(std::int32_t number, const std::string& description, const std::string& label,
                    const std::string& table, const std::string& element, const std::string& column,
                    const std::string& key) {
  auto log = State().dbLog;
  if (!log) return;
  log->LogEntry(number, "ERROR: " + description + "(" + label + " " + element + " in table " + table + " " + column +
                            " " + key + ")");
}

void Run::LogError(std::int32_t number, const std::string& description, const std::string& column) {
  // A detail row's line names the column it was writing; the record writers' lines name the
  // element's text.
  LogExportError(number, description, procedure == "GenMakeDBRecs" ? "GenMakeDBRecs: " + lastNameOrRef : procedure,
                 detailTable.empty() ? currentTableName : detailTable, element,
                 detailTable.empty() || column.empty() ? elementText : column, key);
}

namespace {

com::Variant ConnectionArg(ado::Connection* c) { return com::Variant(static_cast<com::IDispatch*>(c)); }

std::int32_t ParameterType(const com::Variant& v) {
  switch (v.vt()) {
    case com::VT_DATE: return ado::adDate;
    case com::VT_R8: return ado::adDouble;
    case com::VT_CY: return ado::adCurrency;
    case com::VT_BOOL: return ado::adBoolean;
    case com::VT_I4: case com::VT_I2: return ado::adInteger;
    default: return ado::adVarWChar;
  }
}

bool IsTextType(std::int32_t t) {
  return t == ado::adBSTR || t == ado::adChar || t == ado::adVarChar || t == ado::adLongVarChar || t == ado::adWChar ||
         t == ado::adVarWChar || t == ado::adLongVarWChar;
}
bool IsMoneyType(std::int32_t t) { return t == ado::adCurrency || t == ado::adNumeric || t == ado::adDecimal; }
bool IsNumberType(std::int32_t t) { return t == ado::adDouble || t == ado::adSingle; }
bool IsWholeType(std::int32_t t) {
  return t == ado::adInteger || t == ado::adSmallInt || t == ado::adTinyInt || t == ado::adBigInt ||
         t == ado::adUnsignedTinyInt;
}

std::size_t CharCount(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string CutChars(const std::string& text, std::size_t chars) {
  std::size_t n = 0, i = 0;
  while (i < text.size() && n < chars) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++n;
  }
  return text.substr(0, std::min(i, text.size()));
}

std::string RecordType(const xml::Node& record) {
  std::string type = record.baseName();
  if (EndsWith(type, "Ret")) type.resize(type.size() - 3);
  return type;
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// ---- table writers ----

TableWriter::TableWriter(Run& run, std::string table) : run_(run), table_(std::move(table)) {
  com::Variant affected;
  auto rs = run_.connection->Execute(run_.dialect.OneRowQuery(table_), affected, com::Variant(std::int32_t{ado::adCmdText}));
  auto fields = rs->GetFields();
  for (std::int32_t i = 0; i < fields->Count(); ++i) {
    auto f = fields->Item(com::Variant(i));
    columns_.push_back({f->Name(), f->Type(), f->DefinedSize()});
    byName_.emplace(com::AsciiLower(f->Name()), i);
  }
  rs->Close();
  // As many rows to a statement as keep it under 2,000 values (both engines take far more).
  batch_ = std::max<std::size_t>(1, std::min<std::size_t>(100, 2000 / std::max<std::size_t>(columns_.size(), 1)));
}

com::ComPtr<ado::Command> TableWriter::InsertOf(std::size_t rows) {
  std::string names, marks;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    names += (i ? ", " : "") + run_.dialect.Quote(columns_[i].name);
    marks += i ? ", ?" : "?";
  }
  std::string values;
  for (std::size_t r = 0; r < rows; ++r) values += (r ? ", (" : "(") + marks + ")";
  auto cmd = com::MakeObject<ado::Command>();
  cmd->SetActiveConnection(ConnectionArg(run_.connection.get()));
  auto params = cmd->GetParameters();
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t i = 0; i < columns_.size(); ++i)
      params->Append(com::Variant(cmd->CreateParameter(
          com::Variant("p" + std::to_string(i)), com::Variant(columns_[i].type),
          com::Variant(std::int32_t{ado::adParamInput}), com::Variant(std::max<std::int32_t>(columns_[i].size, 1)),
          com::Variant::Null())));
  cmd->SetCommandText("INSERT INTO " + run_.dialect.Quote(table_) + " (" + names + ") VALUES " + values);
  return cmd;
}

TableWriter::~TableWriter() = default;

int TableWriter::Find(std::string_view name) const {
  auto it = byName_.find(com::AsciiLower(name));
  return it == byName_.end() ? -1 : it->second;
}

TableWriter::Row TableWriter::NewRow() const {
  return Row{std::vector<com::Variant>(columns_.size(), com::Variant::Null()), std::vector<bool>(columns_.size(), false)};
}

void TableWriter::Insert(Row row) {
  pending_.push_back(std::move(row));
  if (pending_.size() >= batch_) Flush();
}

void TableWriter::Flush() {
  if (pending_.empty()) return;
  std::vector<Row> rows;
  rows.swap(pending_);
  com::ComPtr<ado::Command> cmd;
  if (rows.size() == batch_) {
    if (!full_) full_ = InsertOf(batch_);
    cmd = full_;
  } else {
    cmd = InsertOf(rows.size());
  }
  const auto& items = cmd->GetParameters()->items();
  std::size_t k = 0;
  for (const auto& row : rows)
    for (std::size_t i = 0; i < columns_.size(); ++i) items[k++]->SetValue(row.values[i]);
  com::Variant affected;
  cmd->Execute(affected, com::Missing(), com::Variant(std::int32_t{ado::adExecuteNoRecords}));
}

// ---- the run's statements ----

TableWriter& Run::Writer(const std::string& table) {
  const std::string lower = com::AsciiLower(table);
  auto it = writers_.find(lower);
  if (it == writers_.end()) it = writers_.emplace(lower, std::make_unique<TableWriter>(*this, lower)).first;
  return *it->second;
}

void Run::FlushAll() {
  for (auto& [name, writer] : writers_) writer->Flush();
}

void Run::DiscardAll() {
  for (auto& [name, writer] : writers_) writer->Discard();
}

std::int32_t Run::Execute(const std::string& sql, const std::vector<com::Variant>& values) {
  FlushAll();  // the statement sees every row queued before it
  auto cmd = com::MakeObject<ado::Command>();
  cmd->SetActiveConnection(ConnectionArg(connection.get()));
  cmd->SetCommandText(sql);
  cmd->SetCommandTimeout(60);
  auto params = cmd->GetParameters();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::int32_t size = values[i].vt() == com::VT_BSTR ? static_cast<std::int32_t>(values[i].ToString().size()) : 8;
    params->Append(com::Variant(cmd->CreateParameter(com::Variant("p" + std::to_string(i)),
                                                     com::Variant(ParameterType(values[i])),
                                                     com::Variant(std::int32_t{ado::adParamInput}),
                                                     com::Variant(std::max<std::int32_t>(size, 1)), values[i])));
  }
  com::Variant affected;
  cmd->Execute(affected, com::Missing(), com::Variant(std::int32_t{ado::adExecuteNoRecords}));
  return affected.IsEmpty() || affected.IsNull() ? 0 : affected.ToInt32();
}

std::int32_t Run::Count(const std::string& table) {
  FlushAll();
  com::Variant affected;
  auto rs = connection->Execute("SELECT COUNT(*) FROM " + dialect.Quote(table), affected,
                                com::Variant(std::int32_t{ado::adCmdText}));
  const std::int32_t n = rs->GetFields()->Item(com::Variant(std::int32_t{0}))->Value().ToInt32();
  rs->Close();
  return n;
}

std::optional<com::Variant> Run::ColumnValue(const TableWriter::Column& c, const std::string& name,
                                             const std::string& text) {
  const bool dateName = EndsWith(name, "Date") || name == "TimeCreated" || name == "TimeModified";
  if (c.type == ado::adDate || c.type == ado::adDBTimeStamp) {
    if (text.empty()) return com::Variant::Null();
    std::string day = text.substr(0, dateName ? 10 : text.size());
    try {
      const com::Date d = XmlToDate(day);
      return d.days == 0 ? com::Variant::Null() : com::Variant(d);
    } catch (const com::ComError&) {
      return std::nullopt;
    }
  }
  if (c.type == ado::adBoolean) {
    if (text == "true" || text == "1") return com::Variant(true);
    if (text == "false" || text == "0") return com::Variant(false);
    return text.empty() ? std::optional<com::Variant>(com::Variant::Null()) : std::nullopt;
  }
  if (IsMoneyType(c.type) || IsNumberType(c.type) || IsWholeType(c.type)) {
    if (text.empty()) return com::Variant::Null();
    if (IsWholeType(c.type) && (text == "true" || text == "false"))  // a flag kept as a number
      return com::Variant(std::int32_t{text == "true" ? 1 : 0});
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    if (IsWholeType(c.type)) {
      if (v != std::floor(v) || std::fabs(v) > 2147483647.0) return std::nullopt;
      return com::Variant(static_cast<std::int32_t>(v));
    }
    if (IsMoneyType(c.type)) return com::Variant(com::Currency{static_cast<std::int64_t>(std::llround(v * 10000.0))});
    return com::Variant(v);
  }
  // Text: cut to the column's size, counted in characters (every target stores Unicode).
  if (c.size > 0 && c.size < 1073741823 && CharCount(text) > static_cast<std::size_t>(c.size))
    return com::Variant(CutChars(text, static_cast<std::size_t>(c.size)));
  return com::Variant(text);
}

void Run::SetColumn(TableWriter& table, TableWriter::Row& row, const std::string& name, const std::string& text,
                    bool clean, Cut cut) {
  const int i = table.Find(name);
  if (i < 0) {
    LogError(3265, "Item cannot be found in the collection corresponding to the requested name or ordinal.", name);
    return;
  }
  std::string value = text;
  const auto& c = table.column(i);
  // A long text column (a memo) takes the whole text, whatever size its target reports.
  const bool longText = c.type == ado::adLongVarChar || c.type == ado::adLongVarWChar || c.size >= 1073741823;
  if (IsTextType(c.type) && !longText) {
    const std::size_t chars = CharCount(value);
    const auto size = static_cast<std::size_t>(c.size);
    // Only a text longer than its column is cut; in a wide column it is cut 20 characters short.
    if (cut == Cut::LineSpare && size >= 255 && chars > size) value = CutChars(value, size - 20);
    if (cut == Cut::RecordSpare && size > 4 && chars > size) value = CutChars(value, size > 20 ? size - 20 : size);
    if (cut == Cut::Capped && chars > 255) value = CutChars(value, 255);
  }
  if (clean && IsTextType(c.type)) value = CleanExportText(value);
  auto v = ColumnValue(c, name, value);
  if (!v) {
    LogError(static_cast<std::int32_t>(0x80040E21u), "Multiple-step operation generated errors. Check each status value.",
             name);
    return;
  }
  row.values[static_cast<std::size_t>(i)] = std::move(*v);
  row.assigned[static_cast<std::size_t>(i)] = true;
}

void Run::SetValue(TableWriter& table, TableWriter::Row& row, const std::string& name, const com::Variant& value) {
  const int i = table.Find(name);
  if (i < 0) {
    LogError(3265, "Item cannot be found in the collection corresponding to the requested name or ordinal.", name);
    return;
  }
  row.values[static_cast<std::size_t>(i)] = value;
  row.assigned[static_cast<std::size_t>(i)] = true;
}

std::string KeyColumnOf(TableWriter& table) { return table.Has("TxnID") ? "TxnID" : "ListID"; }

// The detail tables a record of each kind writes its rows into. A kind whose repeating parts the
// writers put into tables of their own (the sales-tax group's items, an item's sales and purchase
// parts, deposit lines, payroll info and the like) lists them too: a record exported again would
// otherwise keep its earlier rows beside the new ones.
std::vector<std::string> DetailTablesOf(const std::string& kindUpper) {
  const std::string k = kindUpper == "[CHECK]" || kindUpper == "`CHECK`" ? "CHECK" : kindUpper;
  auto sales = [](const char* p) {
    return std::vector<std::string>{std::string(p) + "linedetail", std::string(p) + "linegroupdetail", "linkedtxndetail"};
  };
  if (k == "CHARGE") return {"linkedtxndetail"};
  if (k == "INVOICE") return sales("invoice");
  if (k == "CREDITMEMO") return sales("creditmemo");
  if (k == "ESTIMATE") return sales("estimate");
  if (k == "SALESORDER") return sales("salesorder");
  if (k == "PURCHASEORDER") return sales("purchaseorder");
  if (k == "SALESRECEIPT") return {"salesreceiptlinedetail", "salesreceiptlinegroupdetail"};
  if (k == "BILL" || k == "VENDORCREDIT" || k == "ITEMRECEIPT" || k == "CHECK")
    return {"linkedtxndetail", "txnitemlinedetail", "txnexpenselinedetail", "txnitemgrouplinedetail"};
  if (k == "CREDITCARDCREDIT" || k == "CREDITCARDCHARGE")
    return {"txnitemlinedetail", "txnexpenselinedetail", "txnitemgrouplinedetail"};
  if (k == "ITEMGROUP") return {"itemgrouplinedetail"};
  if (k == "ITEMINVENTORYASSEMBLY") return {"iteminventoryassemblylinedetail"};
  if (k == "ITEMSALESTAXGROUP") return {"itemsalestaxgrouplinedetail"};
  if (k == "ITEMFIXEDASSET") return {"fixedassetsalesinfodetail"};
  if (k == "ITEMSERVICE" || k == "ITEMNONINVENTORY" || k == "ITEMOTHERCHARGE")
    return {"salesandpurchasedetail", "salesorpurchasedetail"};
  if (k == "RECEIVEPAYMENT" || k == "BILLPAYMENTCHECK" || k == "BILLPAYMENTCREDITCARD") return {"appliedtotxndetail"};
  if (k == "JOURNALENTRY") return {"journalcreditlinedetail", "journaldebitlinedetail"};
  if (k == "EMPLOYEE") return {"employeepayrollinfodetail", "earningsdetail", "sickhoursdetail", "vacationhoursdetail"};
  if (k == "PRICELEVEL") return {"pricelevelperitemdetail"};
  if (k == "DEPOSIT") return {"depositlinedetail", "cashbackinfodetail"};
  if (k == "SALESTAXPAYMENTCHECK") return {"salestaxpaymentchecklinedetail"};
  if (k == "INVENTORYADJUSTMENT") return {"inventoryadjustmentlinedetail"};
  if (k == "BUILDASSEMBLY") return {"componentitemlinedetail"};
  return {};
}

void Run::DeleteDetailRows(const std::string& kind, const std::string& recordKey) {
  const std::string lower = com::AsciiLower(kind);
  // An overwrite emptied the table with its detail rows already: no per-record deletes.
  if (overwrite && emptied.count(lower)) return;
  for (const auto& detail : DetailTablesOf(AsciiUpper(kind)))
    Execute(dialect.DeleteFrom(detail) + " WHERE " + dialect.Quote("IDKey") + " = ?", {com::Variant(recordKey)});
}

namespace {
// Detail tables that hold the rows of several kinds.
bool SharedDetailTable(const std::string& detail) {
  static const std::set<std::string> shared = {"linkedtxndetail",      "appliedtotxndetail",     "txnitemlinedetail",
                                               "txnexpenselinedetail", "txnitemgrouplinedetail", "salesandpurchasedetail",
                                               "salesorpurchasedetail"};
  return shared.count(detail) > 0;
}
}  // namespace

// Empties `table` with its detail rows: a detail table of its kind alone is emptied whole, one
// shared with other kinds loses only the rows of this table's records (one statement over the
// owners' keys); then the data extensions of its kind, then the table. All of a kind's detail
// tables go here, each once per run: a gate shared by a line table and its group table, or one
// that stopped whole emptyings once a shared table was cleaned, would leave old detail rows
// beside the new ones.
void Run::GenDeleteTable(const std::string& table) {
  const std::string lower = com::AsciiLower(table);
  if (!emptied.insert(lower).second) return;
  try {
    const auto details = DetailTablesOf(AsciiUpper(lower));
    if (!details.empty()) {
      auto& w = Writer(lower);
      const std::string keys = "SELECT " + dialect.Quote(KeyColumnOf(w)) + " FROM " + dialect.Quote(lower);
      for (const auto& d : details) {
        if (SharedDetailTable(d))
          Execute(dialect.DeleteFrom(d) + " WHERE " + dialect.Quote("IDKey") + " IN (" + keys + ")");
        else
          Execute(dialect.DeleteFrom(d));
        emptied.insert(d);
      }
    }
    static const std::set<std::string> withDataExt = {
        "customer", "vendor", "othername", "employee", "itemservice", "itemnoninventory", "itemothercharge",
        "itemsubtotal", "itemdiscount", "itempayment", "itemsalestax", "itemsalestaxgroup", "itemgroup",
        "iteminventory", "iteminventoryassembly"};
    if (withDataExt.count(lower))
      Execute(dialect.DeleteFrom("dataextdetail") + " WHERE " + dialect.EqualsLowered("OwnerType"), {com::Variant(lower)});
    Execute(dialect.DeleteFrom(lower));
  } catch (const com::ComError& e) {
    LogEmptyingFailure(e, lower);
    throw;
  }
}

// A detail table the kind's emptying did not cover (shared by several kinds, or its
// aggregates' own): emptied once per run, the data extensions by their owner kind only.
void Run::EmptyDetailTableOnce(const std::string& detail, const std::string& kind) {
  const std::string lower = com::AsciiLower(detail);
  if (!overwrite || emptied.count(lower)) return;
  try {
    if (lower == "dataextdetail") {
      if (!emptied.insert("dataextdetail:" + kind).second) return;
      Execute(dialect.DeleteFrom(lower) + " WHERE " + dialect.EqualsLowered("OwnerType"),
              {com::Variant(com::AsciiLower(kind))});
      return;
    }
    emptied.insert(lower);
    Execute(dialect.DeleteFrom(lower));
  } catch (const com::ComError& e) {
    LogEmptyingFailure(e, lower);
    throw;
  }
}

// One line for the failure, written where it happened; the run then ends with the error, so
// that no new row is written beside the old ones of a table that was not emptied.
void Run::LogEmptyingFailure(const com::ComError& e, const std::string& table) {
  LogExportError(e.number(), e.description(), "GenDeleteTable", table, "", "", "");
  emptyingLogged = true;
}

}  // namespace tandrel::exportdb
