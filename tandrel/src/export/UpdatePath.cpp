#include "UpdatePath.h"

#include <algorithm>
#include <cstdint>

#include "ExportRun.h"
#include "ado/command.h"
#include "ado/connection.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/DeletedItems.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/LibraryState.h"
#include "tandrel/export/modAccess.h"
#include "xml/node.h"

namespace tandrel::exportdb {
namespace {

std::string HistoryName(const Run& run, const std::string& lower) {
  return lower == "check" ? run.dialect.CheckTableName() : lower;
}

bool IsMixed(const std::string& lower) { return lower == "items" || lower == "terms" || lower == "entity"; }

// A name the export's table enumeration does not know raises 0x800403F0 before any row goes.
void CheckTableName(const std::string& lower) {
  std::string name = lower;
  if (name == "billpaymentcheck" || name == "billpaymentcreditcard") name = "billpayment";
  if (name == "customermessage") name = "CustomerMessage";
  if (name == "dataextdef") name = "CustomFieldDefinitions";  // the definitions' table, tagged DataExtDef
  XmlToEnum(name, qoeDataBaseTableName);
}

// Puts `name` into the first empty place of `list`; a full list takes no more. The lists live as
// long as the library and every export loads the names again: a name already listed keeps its
// one place, so that repeats cannot fill the list and leave a field defined later without a
// column.
template <std::size_t N>
void AddCustomFieldName(std::array<std::string, N>& list, const std::string& name) {
  for (const auto& held : list)
    if (held == name) return;
  for (auto& place : list)
    if (place.empty()) {
      place = name;
      return;
    }
}

std::string KindOf(const xml::Node& record) { return com::AsciiLower(RecordType(record)); }

std::string FirstChildName(const xml::Node& record, std::string* text) {
  for (auto c = record.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) {
      if (text) *text = c->text();
      return c->baseName();
    }
  return {};
}

// The record's key column and key: its first child when that is its ListID or TxnID (a table's
// record whose first child is anything else is left out); an item of the mixed answer is
// searched for the first of the two among its children.
bool RecordKey(const xml::Node& record, bool search, std::string& column, std::string& key) {
  if (!search) {
    column = FirstChildName(record, &key);
    return column == "ListID" || column == "TxnID";
  }
  for (auto c = record.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && (c->baseName() == "ListID" || c->baseName() == "TxnID")) {
      column = c->baseName();
      key = c->text();
      return true;
    }
  return false;
}

// Writes the elements of one record into the new row `row` of its table and saves the row. A
// failure is logged under this label and raised again naming the element it met.
void UpdateEntryDB(Run& run, const xml::Node& record, TableWriter& w, TableWriter::Row& row, const std::string& kind) {
  struct Label {
    Run& run;
    std::string procedure;
    ~Label() { run.procedure = procedure; }
  } label{run, run.procedure};
  run.procedure = "UpdateEntryDB";
  try {
    run.WriteRecord(record, w, row, kind);
  } catch (const com::ComError& e) {
    // The record writer logs a failure and raises it again naming its element.
    run.LogError(e.number(), e.description());
    com::Raise(e.number(), e.source(), e.description() + " " + run.element);
  }
  w.Insert(row);
}

// Replaces the row of one record: its old row and detail rows go, its new ones are written.
void ReplaceRecord(Run& run, const xml::Node& record, const std::string& kind, const std::string& column,
                   const std::string& key) {
  run.key.clear();
  run.Execute(run.dialect.DeleteFrom(kind) + " WHERE " + run.dialect.Quote(column) + " = ?", {com::Variant(key)});
  auto& w = run.Writer(kind);
  auto row = w.NewRow();
  UpdateEntryDB(run, record, w, row, kind);
}

// A failure of a table's update: logged under the update's label with the current record's
// first element (none before the first record), then raised again with its number and source,
// its description naming the number and that element.
[[noreturn]] void RaiseRefreshFailure(Run& run, std::int32_t number, const std::string& source,
                                      const std::string& description, const std::string& first) {
  const std::string procedure = run.procedure, element = run.element;
  run.procedure = "RefreshDatabase";
  run.element = first;
  run.LogError(number, description);
  run.procedure = procedure;
  run.element = element;
  com::Raise(number, source, description + " err#:" + std::to_string(number) + " field:" + first);
}

// The index row of one record of a mixed answer (`items`, one row per ListID).
void UpdateItemsIndex(Run& run, const std::string& general, const xml::Node& record, const std::string& kind) {
  std::string listId, fullName;
  for (auto c = record.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    if (c->baseName() == "ListID") listId = c->text();
    else if (c->baseName() == "FullName" || c->baseName() == "Name") fullName = c->text();
  }
  if (listId.empty()) return;
  run.Execute(run.dialect.DeleteFrom(general) + " WHERE " + run.dialect.Quote("ListID") + " = ?", {com::Variant(listId)});
  auto& w = run.Writer(general);
  auto row = w.NewRow();
  run.SetColumn(w, row, "ListID", listId, false);
  run.SetColumn(w, row, "FullName", fullName.empty() ? Module().currentFullName : fullName, false);
  run.SetColumn(w, row, "TableName", kind, false);
  w.Insert(row);
}

}  // namespace

void WriteHistory(Run& run, const std::string& table) {
  if (State().session.databaseMode == qoDBReSynch) return;
  const std::string name = HistoryName(run, com::AsciiLower(table));
  const com::Variant now = com::Variant::FromDate(com::Now());
  const com::Variant file(State().session.companyPath);
  const auto& d = run.dialect;
  if (run.Execute("UPDATE " + d.Quote("history") + " SET " + d.Quote("ModifiedDate") + " = ?, " + d.Quote("QBWFile") +
                      " = ? WHERE " + d.Quote("TableName") + " = ?",
                  {now, file, com::Variant(name)}) == 0)
    run.Execute("INSERT INTO " + d.Quote("history") + " (" + d.Quote("TableName") + ", " + d.Quote("ModifiedDate") +
                    ", " + d.Quote("QBWFile") + ") VALUES (?, ?, ?)",
                {com::Variant(name), now, file});
}

bool DoDeleteQuery(Run& run, const std::string& table) {
  const std::string lower = com::AsciiLower(table);
  if (lower == "template") return true;  // deleted templates are never removed
  const std::string saved = run.procedure;
  run.procedure = "DoDeleteQuery";
  std::string id;
  bool deleting = false;
  try {
    const auto& d = run.dialect;
    com::Variant affected;
    // The history row of this table from this company file: the pass starts from its date.
    auto cmdText = "SELECT " + d.Quote("ModifiedDate") + " FROM " + d.Quote("history") + " WHERE " +
                   d.Quote("TableName") + " = ? AND " + d.Quote("QBWFile") + " = ?";
    double since = 0;
    {
      auto cmd = com::MakeObject<ado::Command>();
      cmd->SetActiveConnection(com::Variant(static_cast<com::IDispatch*>(run.connection.get())));
      cmd->SetCommandText(cmdText);
      for (const auto& v : {com::Variant(HistoryName(run, lower)), com::Variant(State().session.companyPath)})
        cmd->GetParameters()->Append(com::Variant(cmd->CreateParameter(
            com::Variant("p"), com::Variant(std::int32_t{ado::adVarWChar}), com::Variant(std::int32_t{ado::adParamInput}),
            com::Variant(std::max<std::int32_t>(static_cast<std::int32_t>(v.ToString().size()), 1)), v)));
      auto rs = cmd->Execute(affected, com::Missing(), com::Variant(std::int32_t{ado::adCmdText}));
      if (rs->EOF_()) {
        run.procedure = saved;
        return true;
      }
      since = rs->GetFields()->Item(com::Variant(std::int32_t{0}))->Value().ToDouble();
      rs->Close();
    }
    const std::int32_t type = TableObjectType(lower);
    if (type < 0) {
      // The package has no deleted-objects query for a table without an object type: the pass
      // is logged as the refused query and ends, and the table's history is written.
      LogExportError(kErrInvalidEnumValue, "An invalid enumeration value was supplied.", "DoDeleteQuery", lower, "",
                     "", "");
      run.procedure = saved;
      return true;
    }
    auto deleted = com::MakeObject<DeletedItems>();
    deleted->GetByDateSpan(com::Date{since - 30.0 / 1440.0}, com::Date{com::Now()}, type);
    // The table's own key column: a statement that fails would end the response's transaction on
    // a server, so the delete is not tried by one column and again by the other.
    auto& w = run.Writer(lower);
    const std::string keyColumn = KeyColumnOf(w);
    for (const auto& item : deleted->items()) {
      id = item->ListOrTxnId();
      deleting = true;
      run.Execute(d.DeleteFrom(lower) + " WHERE " + d.Quote(keyColumn) + " = ?", {com::Variant(id)});
      deleting = false;
      run.DeleteDetailRows(lower, id);
    }
  } catch (const com::ComError& e) {
    // A delete the provider cannot run at all (its key column missing too) ends the export as
    // it is; any other failure ends the pass, logged.
    if (deleting && (e.number() == ado::DB_E_PARAMNOTOPTIONAL || e.number() == ado::DB_E_ERRORSINCOMMAND)) {
      run.procedure = saved;
      throw;
    }
    LogExportError(e.number(), e.description(), "DoDeleteQuery", lower, "", "", id);
    run.procedure = saved;
    return false;
  }
  run.procedure = saved;
  return true;
}

namespace {

// One record of a mixed answer into its kind's table and the answer's index table. An item
// record without children only runs its kind's deletion pass; an item is found by the first
// ListID or TxnID among its children, and one without either is left out.
void RefreshRecord(Run& run, const xml::Node& record, const std::string& general, const std::string& kind) {
  const bool items = general == "items";
  if (items && FirstChildName(record, nullptr).empty()) {
    if (VersionAtLeast(20001)) DoDeleteQuery(run, kind);
    return;
  }
  std::string column, key;
  const bool keyed = RecordKey(record, items, column, key);
  if (items && !keyed) return;
  CheckTableName(kind);
  run.currentTableName = kind;
  run.recordType = RecordType(record);
  if (keyed) ReplaceRecord(run, record, kind, column, key);
  UpdateItemsIndex(run, general, record, kind);
}

// The update of one table from one answer: each record replaces its row (the first load of an
// empty table is an overwrite run), then the deletion pass and the history entry.
void RefreshDatabase(Run& run, const xml::Node& response, const std::vector<com::ComPtr<xml::Node>>& records,
                     const std::string& tableName, const std::string& lower) {
  auto& m = Module();
  const auto n = static_cast<std::int32_t>(records.size());
  if (n > 0 && run.Count(lower) == 0) {
    // First load of an empty table: an overwrite run with its history entry.
    auto& session = State().session;
    const std::int32_t mode = session.databaseMode;
    session.databaseMode = qoDBOverwrite;
    run.update = false;
    run.overwrite = true;
    std::string kindTable;
    try {
      OverwriteOrAppend(run, response, tableName, kindTable);
    } catch (const com::ComError& e) {
      session.databaseMode = mode;
      // The load is an export of its own: it logs and names its failure as one does, then the
      // update path logs it under its label, with no record of its own begun, and raises it
      // again with the number and an empty field.
      const std::string procedure = run.procedure;
      run.procedure = "GenMakeDBRecs";
      // A failed emptying wrote the load's line itself; the update path's driver still writes its own.
      if (!run.emptyingLogged) run.LogError(e.number(), e.description());
      run.emptyingLogged = false;
      run.procedure = procedure;
      RaiseRefreshFailure(run, e.number(), e.source(), LoadFailureText(run, e.description(), kindTable, lower), "");
    } catch (...) {
      session.databaseMode = mode;
      throw;
    }
    session.databaseMode = mode;
    return;
  }
  // Every failure of the table's update from here on, the table-name check's and the deletion
  // pass's included, is the update's: logged and raised again naming the current record.
  std::string first;
  try {
    if (n > 0) {
      CheckTableName(lower);
      for (std::int32_t i = 0; i < n; ++i) {
        // Every record raises the event in the update path.
        if (RaiseProgress(i, n)) {
          EndExportTxn(run, true);
          return;
        }
        const xml::Node& record = *records[static_cast<std::size_t>(i)];
        first = FirstChildName(record, nullptr);
        std::string column, key;
        if (!RecordKey(record, false, column, key)) continue;
        ReplaceRecord(run, record, lower, column, key);
      }
      if (m.fetchingReferences) {
        EndExportTxn(run, true);
        return;
      }
    }
    // A deletion pass that failed (logged) leaves the table's history as it was: a new date would
    // start the next pass after the deletions this one could not remove, and their rows would stay.
    const bool passed = !VersionAtLeast(20001) || DoDeleteQuery(run, lower);
    if (passed) WriteHistory(run, lower);
  } catch (const com::ComError& e) {
    RaiseRefreshFailure(run, e.number(), e.source(), e.description(), first);
  }
  EndExportTxn(run, true);
}

}  // namespace

void UpdatePath(Run& run, const xml::Node& response, const std::string& tableName) {
  auto& m = Module();
  std::string lower = com::AsciiLower(tableName);
  if (lower == "customermsg") lower = "customermessage";
  run.currentTableName = lower;
  run.procedure = "RefreshDatabase";
  std::vector<com::ComPtr<xml::Node>> records;
  for (auto r = response.firstChild(); r; r = r->nextSibling())
    if (r->Type() == xml::NodeType::Element) records.push_back(r);
  const auto n = static_cast<std::int32_t>(records.size());
  BeginExportTxn(run);
  if (IsMixed(lower)) {
    // Each record into its kind's table and the general table. Items record a kind when it
    // differs from the last item kind handled, across answers. A terms or entity answer records
    // the general table first, raises the event for every record, and after its last record runs
    // the deletion pass and records each kind it held; a cancel ends it before both.
    run.mixed = true;
    const bool items = lower == "items";
    if (!items && !records.empty()) WriteHistory(run, lower);
    std::vector<std::string> kinds;
    for (std::int32_t i = 0; i < n; ++i) {
      if (!items && RaiseProgress(i, n)) {
        EndExportTxn(run, true);
        return;
      }
      const xml::Node& record = *records[static_cast<std::size_t>(i)];
      const std::string kind = KindOf(record);
      if (!items) {
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
      } else if (kind != m.lastItemType) {
        WriteHistory(run, kind);
        m.lastItemType = kind;
      }
      RefreshRecord(run, record, lower, kind);
    }
    if (!m.fetchingReferences)
      for (const auto& kind : kinds)
        if (!VersionAtLeast(20001) || DoDeleteQuery(run, kind)) WriteHistory(run, kind);
    EndExportTxn(run, true);
    return;
  }
  RefreshDatabase(run, response, records, tableName, lower);
}

std::int32_t TableObjectType(const std::string& tableName) {
  static const std::pair<const char*, std::int32_t> kTypes[] = {
      {"account", 1}, {"salestaxcode", 2}, {"itemservice", 3}, {"iteminventory", 4}, {"itemnoninventory", 5},
      {"itemothercharge", 6}, {"itemsubtotal", 7}, {"itemgroup", 8}, {"itemdiscount", 9}, {"itempayment", 10},
      {"itemsalestax", 11}, {"itemsalestaxgroup", 12}, {"class", 13}, {"customer", 14}, {"paymentmethod", 15},
      {"customertype", 16}, {"jobtype", 17}, {"vendortype", 18}, {"shipmethod", 19}, {"vendor", 20},
      {"othername", 21}, {"journalentry", 22}, {"bill", 23}, {"standardterms", 24}, {"datedriventerms", 25},
      {"employee", 26}, {"check", 27}, {"[check]", 27}, {"`check`", 27}, {"salesrep", 28}, {"purchaseorder", 29},
      {"customermessage", 30}, {"todo", 31}, {"vendorcredit", 32}, {"creditcardcharge", 33},
      {"creditcardcredit", 34}, {"timetracking", 35}, {"invoice", 36}, {"payrollitemwage", 37},
      {"salesreceipt", 38}, {"creditmemo", 39}, {"estimate", 40}, {"receivepayment", 41},
      {"billpaymentcheck", 42}, {"billpaymentcreditcard", 42}, {"receivepaymenttodeposit", 43}, {"deposit", 44},
      {"item", 45}, {"dataextensiondefinition", 46}, {"dataextension", 47}, {"charge", 48}, {"itemassembly", 49},
      {"inventoryadjustment", 50}, {"salestaxpaymentcheck", 51}, {"salesorder", 52}, {"itemreceipt", 59},
      {"payrollitemnonwage", 60}, {"itemfixedasset", 61}, {"pricelevel", 64}};
  const std::string lower = com::AsciiLower(tableName);
  for (const auto& [name, type] : kTypes)
    if (lower == name) return type;
  return -1;
}

void LoadCustomFieldNames() {
  auto company = State().session.company;
  auto* typed = company ? dynamic_cast<Company*>(company.get()) : nullptr;
  if (!typed) return;
  auto definitions = typed->CustomFields();
  if (!definitions) return;
  auto& m = Module();
  for (std::int32_t i = 1; i <= definitions->Count(); ++i) {
    auto d = definitions->Item(com::Variant(i));
    for (std::int32_t type : d->AssignedTos()->Types()) {
      if (type == 45) AddCustomFieldName(m.itemFieldNames, d->Name());
      else if (type == 14) AddCustomFieldName(m.customerFieldNames, d->Name());
      else if (type == 20) AddCustomFieldName(m.vendorFieldNames, d->Name());
      else if (type == 26) AddCustomFieldName(m.employeeFieldNames, d->Name());
    }
  }
}

}  // namespace tandrel::exportdb
