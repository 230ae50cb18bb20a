// The Jet helper objects over the presence roster and the engine (see access_database.h).
#include "ado/access_database.h"

#include <filesystem>
#include <set>
#include <vector>

#include "ado/connection.h"
#include "com/strings.h"
#include "connection_string.h"
#include "engine.h"
#include "object_errors.h"
#include "presence.h"

namespace ado {

// Answers questions about who has a database file open, and does upkeep on the file: renaming
// tables, passwords, backup and compaction. Most automation methods take the connection as a
// Variant, turn it into a Connection through ConnectionOf, and then either read the engine's
// presence roster or run work on its engine. Compaction can also start from a path or connection
// string, in which case it opens an exclusive engine of its own for the length of the call. The
// dispatch tables bind these methods to the names late-bound callers use.
std::string PresenceFilePath(const std::string& databasePath) { return detail::Presence::PathFor(databasePath); }

bool RemoveIdleRoster(const std::string& databasePath) { return detail::Presence::RemoveIfIdle(databasePath); }

using com::Variant;

namespace {

// Looks through a by-reference Variant first, and tests for Nothing before the pointer is handed
// to AsConnection. Whatever does not turn out to be a connection raises adErrInvalidConnection, so
// callers need no null check. The reference is borrowed: the caller's Variant must keep the
// connection alive.
Connection& ConnectionOf(const Variant& v) {
  const Variant& c = v.Deref();
  Connection* conn = c.IsObject() && !c.IsNothing() ? AsConnection(c.RawDispatch()) : nullptr;
  if (!conn) detail::RaiseObjectError(adErrInvalidConnection, "QUORVANE_1_12.AccessDatabase");
  return *conn;
}

// Distinct computers holding the file, without regard to case.
std::set<std::string, com::NoCaseLess> Computers(Connection& c) {
  // The set's own comparison merges spellings, so holders "PC1" and "pc1" become one entry, under
  // the spelling met first.
  std::set<std::string, com::NoCaseLess> out;
  // An engine may have no roster; the set then stays empty, and the counts built on it are 0.
  if (detail::Presence* p = c.engine().presence())
    for (auto& h : p->Holders()) out.insert(std::move(h.computer));
  return out;
}

// One entry per holder, not merged by computer as Computers does; empty when the engine has no
// roster.
std::vector<detail::Holder> OtherConnections(Connection& c) {
  detail::Presence* p = c.engine().presence();
  return p ? p->Others() : std::vector<detail::Holder>{};
}

}  // namespace

// Counts computers, not connections, leaving out the one named. With holders PC1, pc1 and PC2 and
// the name "PC1", the set is {PC1, PC2} and the answer 1. A name not in the roster removes
// nothing.
std::int32_t AccessDatabase::GetConnectedCount(const Variant& connection, const std::string& computerName) {
  auto all = Computers(ConnectionOf(connection));
  all.erase(computerName);
  return static_cast<std::int32_t>(all.size());
}

// Unlike the count and the roster, this leaves no computer out, so asking about the caller's own
// can answer true.
bool AccessDatabase::IsUserConnected(const Variant& connection, const std::string& computerName) {
  return Computers(ConnectionOf(connection)).count(computerName) > 0;
}

com::ComPtr<com::Collection> AccessDatabase::GetConnectedUserRoster(const Variant& connection, const std::string& computerName) {
  auto all = Computers(ConnectionOf(connection));
  all.erase(computerName);
  auto out = com::MakeObject<com::Collection>();
  for (const auto& name : all) out->Add(Variant(name));
  return out;
}

// Two connections from the same other computer count as 2 here, but as 1 in GetConnectedCount.
std::int32_t AccessDatabase::GetOtherConnectionCount(const Variant& connection) {
  return static_cast<std::int32_t>(OtherConnections(ConnectionOf(connection)).size());
}

// A processId of 0 matches any process on that computer; otherwise both the computer and the
// process must agree.
bool AccessDatabase::IsConnectionOpen(const Variant& connection, const std::string& computerName, std::int32_t processId) {
  com::NoCaseEqual same;
  for (const auto& h : OtherConnections(ConnectionOf(connection)))
    if (same(h.computer, computerName) && (processId == 0 || h.process == processId)) return true;
  return false;
}

void AccessDatabase::RenameTable(const Variant& connection, const std::string& oldName, const std::string& newName) {
  Connection& c = ConnectionOf(connection);
  c.Recording([&] {
    // Table names cannot be bound as statement parameters, so both are quoted into the text.
    c.engine().Run("ALTER TABLE " + detail::QuoteIdentifier(oldName) + " RENAME TO " + detail::QuoteIdentifier(newName), {},
                   nullptr);
  });
}

bool AccessDatabase::VerifyDatabasePassword(const Variant& connection, const std::string& password) {
  Connection& c = ConnectionOf(connection);
  return c.Recording([&] { return detail::AsSqlite(c.engine()).PasswordMatches(password); });
}

// The new password comes first and the old one second. Both are strings, so swapped arguments
// still compile.
void AccessDatabase::ChangeDatabasePassword(const Variant& connection, const std::string& newPassword,
                                            const std::string& oldPassword) {
  Connection& c = ConnectionOf(connection);
  c.Recording([&] { c.engine().ChangePassword(newPassword, oldPassword); });
}

void AccessDatabase::BackupDatabase(const Variant& connection, const std::string& targetPath) {
  detail::AsSqlite(ConnectionOf(connection).engine()).BackupTo(detail::NormalisePath(targetPath));
}

// Takes an open connection or a file path. Answers 0 with an empty errorText, or 1 with the
// message of the com::ComError that stopped it; other exceptions pass through. The sizes are set
// only once the vacuum has gone through, so after an error they may still hold what the caller put
// there.
std::int32_t AccessDatabase::Compact(const Variant& target, Variant& errorText, Variant& sizeBefore,
                                     Variant& sizeAfter, const Variant& password) {
  // With an error_code, file_size does not throw filesystem_error, which the handler for ComError
  // would not catch.
  std::error_code ec;
  try {
    // Sizes of the file alone, with no pages waiting in a write-ahead log.
    auto vacuum = [&](detail::SqliteEngine& engine) {
      const std::string& path = engine.options().path;
      engine.Checkpoint();
      auto before = std::filesystem::file_size(path, ec);
      // SQLite refuses VACUUM inside an open transaction, so a connection passed in must have none
      // pending.
      engine.Run("VACUUM", {}, nullptr);
      // With a write-ahead log the rebuilt pages land in the log first; the file itself shrinks
      // only at this checkpoint, so it must come before the second size is read.
      engine.Checkpoint();
      // A double, because a file can outgrow a 32-bit integer: 3,000,000,000 bytes is past
      // 2,147,483,647 but exact as a double.
      sizeBefore = Variant(static_cast<double>(before));
      sizeAfter = Variant(static_cast<double>(std::filesystem::file_size(path, ec)));
    };
    const Variant& t = target.Deref();
    if (t.IsObject()) {
      detail::SqliteEngine& engine = detail::AsSqlite(ConnectionOf(t).engine());
      // A connection that shares the file is turned down before any work, matching the exclusive
      // open in the path branch.
      if (!engine.options().exclusive)
        detail::RaiseProvider(com::E_FAIL, "Could not use '" + engine.options().path + "'; file already in use.");
      vacuum(engine);
    } else {
      detail::OpenOptions o;
      o.path = detail::NormalisePath(t.ToString());
      o.exclusive = true;  // refused while anyone else has the file open
      o.computerName = detail::LocalComputerName();
      // An omitted or Null password is settled here and never reaches ToString.
      o.password = password.IsMissing() || password.IsNull() ? std::string() : password.ToString();
      detail::SqliteEngine engine(o);
      vacuum(engine);
    }
    errorText = Variant("");
    return 0;
  } catch (const com::ComError& e) {
    errorText = Variant(e.description());
    return 1;
  }
}

const com::DispatchTable& AccessDatabase::Table() const {
  // Built once, on the first call, and shared by all instances. The strings are what late-bound
  // callers ask for: a C++ method can be renamed freely, its string cannot.
  static const auto table = com::DispatchTable::Build<AccessDatabase>("AccessDatabase")
                                .Method("GetConnectedCount", &AccessDatabase::GetConnectedCount)
                                .Method("IsUserConnected", &AccessDatabase::IsUserConnected)
                                .Method("GetConnectedUserRoster", &AccessDatabase::GetConnectedUserRoster)
                                .Method("GetOtherConnectionCount", &AccessDatabase::GetOtherConnectionCount)
                                .Method("IsConnectionOpen", &AccessDatabase::IsConnectionOpen)
                                .Method("RenameTable", &AccessDatabase::RenameTable)
                                .Method("VerifyDatabasePassword", &AccessDatabase::VerifyDatabasePassword)
                                .Method("ChangeDatabasePassword", &AccessDatabase::ChangeDatabasePassword)
                                .Method("BackupDatabase", &AccessDatabase::BackupDatabase)
                                .Method("Compact", &AccessDatabase::Compact)
                                .Done();
  return table;
}

// Both arguments are connection strings, not bare paths. From the target only "Data Source" is
// read; the source also gives the database password.
void JetEngine::CompactDatabase(const std::string& source, const std::string& target) {
  auto from = detail::ConnectionString::Parse(source), to = detail::ConnectionString::Parse(target);
  std::string out = detail::NormalisePath(to.GetOr("Data Source"));
  std::error_code ec;
  // Checked before the source is opened, so a taken or empty target path fails without touching
  // it. VACUUM INTO itself will not write over a file that has content.
  if (out.empty() || std::filesystem::exists(out, ec)) detail::RaiseProvider(com::E_FAIL, "Database already exists: '" + out + "'.");
  detail::OpenOptions o;
  o.path = detail::NormalisePath(from.GetOr("Data Source"));
  o.password = from.GetOr("Jet OLEDB:Database Password");
  o.exclusive = true;
  o.computerName = detail::LocalComputerName();
  detail::SqliteEngine engine(o);
  // The path is bound as a parameter, so an apostrophe in a folder name needs no escaping.
  Variant args[] = {Variant(out)};
  engine.Run("VACUUM INTO ?", args, nullptr);
}

const com::DispatchTable& JetEngine::Table() const {
  static const auto table = com::DispatchTable::Build<JetEngine>("JetEngine")
                                .Method("CompactDatabase", &JetEngine::CompactDatabase)
                                .Done();
  return table;
}

std::string ComputerInfo::Name() const { return detail::LocalComputerName(); }

const com::DispatchTable& ComputerInfo::Table() const {
  // DISPID_VALUE makes Name the default member, so the object used where a value is expected gives
  // the computer's name.
  static const auto table = com::DispatchTable::Build<ComputerInfo>("ComputerInfo")
                                .Get("Name", &ComputerInfo::Name, com::DISPID_VALUE)
                                .Done();
  return table;
}

}  // namespace ado
