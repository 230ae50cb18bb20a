// The SQL Server record lock (see RecordLockSQL.h).
#include "datastore/RecordLockSQL.h"

#include "ado/constants.h"
#include "ado/recordset.h"
#include "procedures/common.h"
#include "store_shared.h"

namespace benivo {

using com::Variant;

namespace {

// Answers the shared lock protocol's questions from SQL Server's process list: whether a computer
// is connected, whether anyone else is, and which computers those are. Every query is limited to
// this program's sessions on the one database. OthersConnected and ReadRoster share the condition
// built by OtherSessions, so the two agree on whose sessions count.
std::string Literal(const std::string& text) { return modCommon::VToSQL(Variant(text), icSTRING); }

// The server pads program_name with blanks, hence the trimming; lowering it makes the match
// independent of case.
constexpr const char* kOwnProgram = "Lower(Rtrim(LTrim(program_name))) = 'benivo'";

}  // namespace

RecordLockSQL::RecordLockSQL(com::ComPtr<ConnectionManagerSQL> manager, std::string database)
    : RecordLock([manager] { return manager->GetConnection(); }), database_(std::move(database)) {}

// Has no connection to give, so any query raises error 3704 from Connection().
RecordLockSQL::RecordLockSQL() : RecordLock([] { return com::ComPtr<ado::Connection>(); }) {}

std::int32_t RecordLockSQL::Count(const std::string& sql) const {
  Variant affected;
  return datastore::FirstInt(*Connection()->Execute(sql, affected, com::Missing()));
}

// Does not leave out the document's own session, so it also answers yes for this computer while
// connected.
bool RecordLockSQL::ComputerConnected(const std::string& computer) {
  return Count("SELECT count(*) FROM master.dbo.sysprocesses WHERE DB_NAME(dbid) = " + Literal(database_) +
               " AND dbid > 0 AND hostname = " + Literal(computer) + " AND " + kOwnProgram) >= 1;
}

// Sessions of this program on the database other than the document's own (spid <> @@SPID):
// a second program of this computer counts as much as another computer.
std::string RecordLockSQL::OtherSessions() const {
  return " FROM master.dbo.sysprocesses WHERE DB_NAME(dbid) = " + Literal(database_) +
         " AND dbid > 0 AND spid <> @@SPID AND " + kOwnProgram;
}

bool RecordLockSQL::OthersConnected() { return Count("SELECT count(*)" + OtherSessions()) >= 1; }

com::ComPtr<com::Collection> RecordLockSQL::ReadRoster() {
  Variant affected;
  // Two sessions on one computer and one on another give two entries, with the keys "1" and "2".
  // Sessions without a host name are counted by OthersConnected but not listed.
  auto rs = Connection()->Execute("SELECT DISTINCT hostname" + OtherSessions() + " AND hostname <> ''", affected,
                                  com::Missing());
  auto roster = com::MakeObject<com::Collection>();
  for (int n = 1; !rs->EOF_(); rs->MoveNext(), ++n) roster->Add(Variant(rs->Value(0).ToDisplayString()), std::to_string(n));
  rs->Close();
  return roster;
}

const com::DispatchTable& RecordLockSQL::Table() const { return LockTable<RecordLockSQL>("RecordLockSQL"); }

}  // namespace benivo
