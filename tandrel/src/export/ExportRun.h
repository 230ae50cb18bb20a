// The export's working parts, shared by the driver, the writers, the table emptying, the
// update path and the recursive update: the module state kept per thread, one table's
// columns and its insert statement, and one run (one response exported).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "com/error.h"
#include "com/object.h"
#include "com/variant.h"
#include "tandrel/export/ExportDialect.h"

namespace ado {
class Connection;
class Command;
}  // namespace ado
namespace xml {
class Node;
}

namespace tandrel::exportdb {

// A keyed set of texts that keeps its order of insertion; a text goes in once.
struct KeySet {
  std::vector<std::string> order;
  std::unordered_set<std::string> seen;
  void Add(const std::string& text) {
    if (seen.insert(text).second) order.push_back(text);
  }
  bool empty() const { return order.empty(); }
};

struct ModuleState {
  // Custom field names by owner kind; a name's column is its position (from 1).
  std::array<std::string, 7> customerFieldNames, vendorFieldNames, employeeFieldNames;
  std::array<std::string, 10> itemFieldNames;
  std::string lastItemType;     // the item kind the update path handled last
  std::string currentFullName;  // the last Name or FullName the update path met
  bool fetchingReferences = false;
  // Exports on a thread run one at a time; the fetch pass and the first load of an empty table
  // in the update path are the only nesting, and they say so.
  int depth = 0;
  bool nestingAllowed = false;
  std::int32_t sendTotalRecs = 0, sendCurrentRec = 0;
  std::string exportTarget;  // the target of the last export, which the fetch pass writes to
  bool exportCancelled = false;
  // The reference sets of the recursive update.
  bool setsCreated = false;
  KeySet invoices, bills, salesOrders, purchaseOrders, entities, items, itemNames;
  std::chrono::steady_clock::time_point lastYield{};
};
ModuleState& Module();

// Yields to the thread's message loop when 50 ms passed since the last time.
void YieldByTime();

class Run;

// One table of the export database: its columns (name, type, defined size) read from a query
// of no more than one row, and one insert statement over all of them.
class TableWriter {
 public:
  struct Column {
    std::string name;
    std::int32_t type = 0;
    std::int32_t size = 0;
  };
  TableWriter(Run& run, std::string table);
  ~TableWriter();
  const std::string& table() const { return table_; }
  int Find(std::string_view name) const;  // -1 when the table has no such column
  const Column& column(int i) const { return columns_[static_cast<std::size_t>(i)]; }
  bool Has(std::string_view name) const { return Find(name) >= 0; }

  struct Row {
    std::vector<com::Variant> values;
    std::vector<bool> assigned;
  };
  Row NewRow() const;
  // Queues the row; rows go out many to a statement (a multi-row VALUES list).
  void Insert(Row row);
  void Flush();
  void Discard() { pending_.clear(); }

 private:
  com::ComPtr<ado::Command> InsertOf(std::size_t rows);
  Run& run_;
  std::string table_;
  std::vector<Column> columns_;
  std::map<std::string, int, std::less<>> byName_;  // lower-case name to position
  std::vector<Row> pending_;
  std::size_t batch_ = 1;
  com::ComPtr<ado::Command> full_;  // the statement of a full batch
};

// The export of one response: its connection and dialect, the table writers, the tables the
// run emptied, and where it is (for the error lines).
class Run {
 public:
  com::ComPtr<ado::Connection> connection;
  ExportDialect dialect;
  std::string target;           // "ADOCON" or a file path
  std::string exportTableName;  // the table name the caller gave
  std::string currentTableName; // the table whose rows are written (lower case)
  std::string recordType;       // in the items, terms or entity answer: the record's own type ("ItemService")
  bool overwrite = false;       // the run empties the tables it fills
  bool update = false;          // the update path (records replace their rows)
  bool mixed = false;           // a record of the items, terms or entity answer
  bool inTransaction = false;
  bool opened = false;          // the target is open: from here on the table name is lower case
  std::set<std::string> emptied;  // tables emptied in this run (lower case)
  std::string procedure = "GenMakeDBRecs";
  std::string detailTable;  // while a record's detail rows are written: their table's base name
  std::string lastNameOrRef, element, elementText, key;
  std::vector<std::string> aggregatesOfRecord;  // the detail tables the update path cleared for the record
  bool emptyingLogged = false;  // a failed emptying wrote its own error line; the driver writes none

  TableWriter& Writer(const std::string& table);
  // Sends every queued row (before any other statement, and before a commit).
  void FlushAll();
  void DiscardAll();
  // Runs one statement with its values as parameters.
  std::int32_t Execute(const std::string& sql, const std::vector<com::Variant>& values = {});
  std::int32_t Count(const std::string& table);

  // A value for a column from an element's text; nothing when the column takes no such value.
  std::optional<com::Variant> ColumnValue(const TableWriter::Column& column, const std::string& name,
                                          const std::string& text);
  // How a text longer than its column is cut before it is stored.
  enum class Cut {
    ToColumn,     // to the column's size
    LineSpare,    // a detail row's own field longer than a column of 255 or more: to 20 short of it
    RecordSpare,  // a single-kind record's field: 20 characters spare in a column of more than
                  // 20 (of more than 4 at all), else to the column's size
    Capped,       // a mixed answer's kind row: at most 255 characters, then to the column's size
  };
  // Puts `text` into the column `name` of `row`; a missing column or a refused value is logged
  // and the rest of the record goes on.
  void SetColumn(TableWriter& table, TableWriter::Row& row, const std::string& name, const std::string& text,
                 bool clean = true, Cut cut = Cut::ToColumn);
  void SetValue(TableWriter& table, TableWriter::Row& row, const std::string& name, const com::Variant& value);

  // Writes the children of `record` into `row` of `table` and its detail rows (`kind` is the
  // record's table, lower case).
  void WriteRecord(const xml::Node& record, TableWriter& table, TableWriter::Row& row, const std::string& kind);
  // The record's reference `name` (its text in `elementText`): the `_ListID` and `_FullName`
  // columns of the record's row, the full name cut to 255 characters; in a sales-tax group
  // (`kind`), a row of the group's items under `key` instead. Nothing for a reference without text.
  void WriteRefColumns(const xml::Node& ref, const std::string& kind, const std::string& name, const std::string& key,
                       TableWriter& table, TableWriter::Row& row);
  // A line's reference `name`: the column `<name>_<child>` of each child whose column name ends
  // in "ID" or "FullName", trimmed.
  void WriteLineRefColumns(const std::string& name, const xml::Node& ref, TableWriter& table, TableWriter::Row& row);
  void WriteAddressColumns(const xml::Node& address, TableWriter& table, TableWriter::Row& row,
                           const std::string& name);
  // One member line of a group: a row of `members` under the record's key and, when there is
  // one, the group's TxnLineID as `GroupIDKey`. The row is queued; the caller sends the group's.
  void WriteLineRow(const xml::Node& line, TableWriter& members, const std::string& key, const std::string& groupKey);
  // The row of one line or aggregate in `<base>detail` (with a group's member lines and an
  // employee's payroll details) in a single kind's export and in the update path; its
  // failures are logged under "DoLineItemUpdate" with the table's base name.
  void DoLineItemUpdate(const xml::Node& aggregate, const std::string& base, const std::string& key);
  // The row of one aggregate in `<name>detail` in an overwrite or append of the items, terms
  // and entity answers: every child kept as it came, trimmed; a data extension's owner is
  // `ownerType`, the record's own type.
  void WriteAggregateDetailRow(const xml::Node& aggregate, const std::string& name, const std::string& key,
                               const std::string& ownerType);
  // The custom-field columns of one data extension (the children of a `DataExtRet`): only a
  // public custom field is written, its value by its name's place in the owner kind's list.
  // By the owner kind of the running export (the table name the caller gave it).
  void WriteCustomFields(const xml::Node& dataExt, TableWriter& table, TableWriter::Row& row);
  // Customers, vendors, employees and their transactions: "Other1" and "Other" in CustomField8,
  // "Other2" in CustomField9 where the table has one.
  void WriteNamedCustomFields(const std::array<std::string, 7>& list, const xml::Node& dataExt, TableWriter& table,
                              TableWriter::Row& row);
  // Items: "Other1" in CustomField6, "Other2" in CustomField7.
  void WriteItemCustomFields(const xml::Node& dataExt, TableWriter& table, TableWriter::Row& row);
  // A line's or detail row's data extension, by the items' rule.
  void WriteLineCustomFields(const xml::Node& dataExt, TableWriter& table, TableWriter::Row& row) {
    WriteItemCustomFields(dataExt, table, row);
  }
  // On MySQL, the long-text columns a record's row left unset become empty texts (not Null).
  void FillUnsetLongTexts(const TableWriter& table, TableWriter::Row& row) const;

  // In the update path: the record's earlier rows of an aggregate's detail table
  // (`<aggregate>detail`, and a line group's `…linedetail` too), once per table and record.
  void ClearAggregateRows(const std::string& aggregateName, const std::string& idKey);
  // The detail tables a record of `kind` owns, and the emptying of a table with them.
  void DeleteDetailRows(const std::string& kind, const std::string& key);
  void GenDeleteTable(const std::string& table);
  void EmptyDetailTableOnce(const std::string& detail, const std::string& kind);
  // The error line of a failed emptying, under "GenDeleteTable" with the table's name; the
  // caller raises the error again, which ends the run.
  void LogEmptyingFailure(const com::ComError& e, const std::string& table);

  void LogError(std::int32_t number, const std::string& description, const std::string& column = {});

 private:
  // An element's column name: on MySQL "Desc" is "Description".
  std::string ElementName(const xml::Node& element) const;
  TableWriter::Row NewDetailRow(TableWriter& table, const std::string& base, const std::string& key,
                                const std::string& ownerType);
  // A member of a sales-tax group given as an aggregate: its part `name` in `ItemSalesTaxRef_<name>`.
  void WriteSalesTaxMember(const xml::Node& part, const std::string& name, TableWriter& table, TableWriter::Row& row);
  // An employee's Earnings, SickHours or VacationHours: a row of `<name>detail` under the key,
  // its texts kept as they came.
  void WritePayrollDetailRow(const xml::Node& payroll, const std::string& name, const std::string& key);
  std::map<std::string, std::unique_ptr<TableWriter>> writers_;
};

std::string AsciiUpper(std::string_view s);
// The first `chars` characters of UTF-8 text.
std::string CutChars(const std::string& text, std::size_t chars);
// A record's own type: its element's name without "Ret" ("ItemService").
std::string RecordType(const xml::Node& record);

// The collectors of the recursive update (they act only in the update mode with recursive
// updates on, and not while the fetch pass runs).
void CollectAppliedToTxn(const std::string& table, const xml::Node& appliedTo);
void CollectLinkedOrder(const std::string& txnId, const std::string& txnType);
void CollectListReference(const std::string& table, const std::string& refName, const xml::Node& ref);

// The table names the detail tables of a kind (upper case in, lower case out).
std::vector<std::string> DetailTablesOf(const std::string& kind);
// "TxnID" for a table of transactions, else "ListID".
std::string KeyColumnOf(TableWriter& table);
// The export log's line for a failure.
void LogExportError(std::int32_t number, const std::string& description, const std::string& label,
                    const std::string& table, const std::string& element, const std::string& column,
                    const std::string& key);

}  // namespace tandrel::exportdb
