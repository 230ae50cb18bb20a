// The export driver: opening the target, the overwrite and append runs (one kind, or the
// mixed items, terms and entity answers), progress and cancel, the transaction, failures.
#include <filesystem>

#include "ExportRun.h"
#include "UpdatePath.h"
#include "ado/connection.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/export/modAccess.h"
#include "win/ui.h"
#include "xml/node.h"

namespace tandrel::exportdb {
namespace {

std::string QuotedValue(const std::string& v) {
  if (v.find_first_of(";\"'") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// False when there is no connection to export through: the user is told and nothing is written.
bool OpenTarget(Run& run, const std::string& table) {
  auto& session = State().session;
  if (run.target == "ADOCON") {
    auto* typed = session.adoConnection ? ado::AsConnection(session.adoConnection.get()) : nullptr;
    if (typed && !typed->ConnectionString().empty()) {
      run.connection = com::ComPtr<ado::Connection>(typed);  // used as the caller left it
    } else if (!session.adoConnStr.empty()) {
      run.connection = com::MakeObject<ado::Connection>();
      try {
        run.connection->Open(com::Variant(session.adoConnStr), com::Variant(""), com::Variant(""), com::Missing());
      } catch (const com::ComError&) {
      }
      if (run.connection->State() == 0)
        com::Raise(kErrNoDatabaseConnection, "Tandrel", "Unable to open database connection.");
    } else {
      win::MessageBox(win::NullWindow,
                      "Not a valid connection.If you are trying to populate SQL Server database, then please set the \n"
                      "ADOConnection property of the Connection object to your SQL database connection and then try again.",
                      "", win::MB_OK | win::MB_ICONERROR);
      return false;
    }
    run.dialect = ExportDialect::ForConnectionString(run.connection->ConnectionString());
    run.dialect.callerConnection = true;
    return true;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(run.target, ec))
    com::Raise(kErrDatabaseFileMissing, table,
               "Could not find the database file specified. Make sure you typed the path and filename correctly.");
  run.connection = com::MakeObject<ado::Connection>();
  run.connection->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuotedValue(run.target)),
                       com::Variant(""), com::Variant(""), com::Missing());
  run.dialect = ExportDialect{Target::JetFile};
  return true;
}

QBConnection* GlobalConnection() {
  auto& state = State();
  if (!state.globalConnection) state.globalConnection = com::MakeObject<QBConnection>();
  return dynamic_cast<QBConnection*>(state.globalConnection.get());
}

}  // namespace

bool RaiseProgress(std::int32_t i, std::int32_t n) {
  auto& m = Module();
  bool cancel = false;
  const std::int32_t current = m.sendTotalRecs != 0 ? m.sendCurrentRec + i + 1 : i + 1;
  const std::int32_t total = m.sendTotalRecs != 0 ? m.sendTotalRecs : n;
  GlobalConnection()->RaiseRecordProcessed2(current, total, cancel);
  return cancel;
}

namespace {

bool IsMixedTable(const std::string& lower) { return lower == "items" || lower == "terms" || lower == "entity"; }

// The table a caller's name stands for: "CustomerMsg" is the customer message table.
std::string TableFor(const std::string& name) {
  std::string lower = com::AsciiLower(name);
  if (lower == "customermsg") lower = "customermessage";
  return lower;
}

}  // namespace

void BeginExportTxn(Run& run) {
  auto& session = State().session;
  if (!session.dbUseTxns || run.inTransaction) return;
  try {
    run.connection->BeginTrans();
    run.inTransaction = true;
  } catch (const com::ComError&) {
    session.dbUseTxns = false;  // until the caller sets it again
  }
}

void EndExportTxn(Run& run, bool commit) {
  if (commit) run.FlushAll();
  else run.DiscardAll();
  if (!run.inTransaction) return;
  run.inTransaction = false;
  if (commit) run.connection->CommitTrans();
  else run.connection->RollbackTrans();
}

// Overwrite and append: one transaction over the emptying and the rows.
void OverwriteOrAppend(Run& run, const xml::Node& response, const std::string& table, std::string& kindTable) {
  auto& m = Module();
  const std::string lower = TableFor(table);
  run.currentTableName = lower;
  BeginExportTxn(run);
  if (run.overwrite) run.GenDeleteTable(lower);
  const bool mixed = IsMixedTable(lower);
  run.mixed = mixed;
  TableWriter& main = run.Writer(lower);
  m.exportCancelled = false;
  std::vector<const xml::Node*> records;
  std::vector<com::ComPtr<xml::Node>> hold;
  for (auto r = response.firstChild(); r; r = r->nextSibling())
    if (r->Type() == xml::NodeType::Element) hold.push_back(r);
  const auto n = static_cast<std::int32_t>(hold.size());
  std::string kind;  // the mixed answer's current record kind
  for (std::int32_t i = 0; i < n; ++i) {
    YieldByTime();
    if (i % 10 == 0 && RaiseProgress(i, n)) m.exportCancelled = true;
    if (m.exportCancelled) {
      // A cancel is the user's answer, not a failure: the call returns and the caller reads the
      // flag (`SendOutputToDB`'s bCancelRet). An overwrite rolls back, so the emptied table
      // comes back whole; an append keeps the rows written.
      State().session.adoConnection = nullptr;  // a cancel lets go of the caller's connection too
      EndExportTxn(run, !run.overwrite);
      return;
    }
    const xml::Node& record = *hold[static_cast<std::size_t>(i)];
    run.key.clear();
    if (!mixed) {
      auto row = main.NewRow();
      run.WriteRecord(record, main, row, lower);
      main.Insert(row);
      continue;
    }
    if (i == 0) WriteHistory(run, lower);  // the general table's entry, once the first record is met
    run.recordType = RecordType(record);
    const std::string recordKind = com::AsciiLower(run.recordType);
    if (recordKind != kind) {
      if (!kind.empty()) WriteHistory(run, kind);
      kind = recordKind;
      kindTable = kind;
      if (run.overwrite) run.GenDeleteTable(kind);
    }
    run.currentTableName = kind;
    TableWriter& kindWriter = run.Writer(kind);
    auto kindRow = kindWriter.NewRow();
    run.WriteRecord(record, kindWriter, kindRow, kind);
    kindWriter.Insert(kindRow);
    auto general = main.NewRow();
    std::string listId, fullName, notes;
    for (auto c = record.firstChild(); c; c = c->nextSibling()) {
      if (c->Type() != xml::NodeType::Element) continue;
      const std::string name = c->baseName();
      if (name == "ListID") listId = c->text();
      else if (name == "FullName" || name == "Name") fullName = c->text();
      else if (name == "Notes" && lower == "terms") notes = c->text();
    }
    if (!listId.empty()) run.SetColumn(main, general, "ListID", listId, false);
    if (!fullName.empty()) run.SetColumn(main, general, "FullName", fullName, false);
    run.SetColumn(main, general, "TableName", kind, false);
    if (!notes.empty()) run.SetColumn(main, general, "Notes", notes);
    run.FillUnsetLongTexts(main, general);
    main.Insert(general);
    run.currentTableName = lower;
  }
  WriteHistory(run, kind.empty() ? lower : kind);
  EndExportTxn(run, true);
}

void GenMakeDBRecs(const xml::Node& response, const std::string& target, const std::string& tableName) {
  auto& m = Module();
  if (m.depth > 0 && !m.nestingAllowed)
    com::Raise(kErrNestedExport, "Tandrel", "A database export is running on this thread; a nested export is refused.");
  struct Depth {
    ModuleState& m;
    bool allowed;
    explicit Depth(ModuleState& s) : m(s), allowed(s.nestingAllowed) {
      ++m.depth;
      m.nestingAllowed = false;
    }
    ~Depth() {
      --m.depth;
      m.nestingAllowed = allowed;
    }
  } depth(m);
  Run run;
  run.target = target;
  run.exportTableName = tableName;
  run.currentTableName = TableFor(tableName);
  m.exportTarget = target;
  std::string kindTable;
  const std::int32_t mode = State().session.databaseMode;
  try {
    if (!OpenTarget(run, tableName)) return;
    run.opened = true;
    if (VersionAtLeast(20000)) LoadCustomFieldNames();
    if (mode == qoDBUpdate || mode == qoDBReSynch) {
      run.update = true;
      UpdatePath(run, response, tableName);
    } else {
      run.overwrite = mode != qoDBappend;
      OverwriteOrAppend(run, response, tableName, kindTable);
    }
  } catch (const com::ComError& e) {
    const std::int32_t number = e.number();
    if (!run.emptyingLogged)  // a failed emptying wrote its own line
      LogExportError(number, e.description(), "GenMakeDBRecs: " + run.lastNameOrRef, run.currentTableName,
                     run.element, run.elementText, run.key);
    const bool lost = number == static_cast<std::int32_t>(0x80004005u) &&
                      com::AsciiLower(e.description()).find("lost connection to mysql server during query") != std::string::npos;
    // An overwrite and the update path are one unit: a failure leaves the tables as they were;
    // an append keeps what it wrote. Every failure reaches the caller, the database's general
    // one (0x80004005) too: ending the call quietly would report a failed export as done.
    try {
      EndExportTxn(run, !lost && mode == qoDBappend);
    } catch (const com::ComError&) {
    }
    if (lost)
      com::Raise(number, e.source(), e.description() + "\n(Please reconnect to your database server and try again.)");
    com::Raise(number, e.source(), LoadFailureText(run, e.description(), kindTable, run.opened ? TableFor(tableName) : tableName));
  }
}

std::string LoadFailureText(const Run& run, const std::string& description, const std::string& kindTable,
                            const std::string& table) {
  return description + ": " + kindTable + " " + run.element + " in table " + table;
}

void ExportFirstResponse(const xml::Node& reply, const std::string& target, const std::string& tableName) {
  // The reply document: its QBXML element, the message list, the first response.
  com::ComPtr<xml::Node> qbxml;
  for (auto c = reply.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) qbxml = c;
  if (!qbxml && reply.Type() == xml::NodeType::Element) qbxml = com::ComPtr<xml::Node>(const_cast<xml::Node*>(&reply));
  com::ComPtr<xml::Node> list, response;
  for (auto c = qbxml ? qbxml->firstChild() : nullptr; c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) {
      list = c;
      break;
    }
  for (auto c = list ? list->firstChild() : nullptr; c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) {
      response = c;
      break;
    }
  if (!response) com::Raise(static_cast<std::int32_t>(0x800403EBu), "Tandrel", "The reply holds no response to export.");
  GenMakeDBRecs(*response, target, tableName);
}

}  // namespace tandrel::exportdb
