// The Jet record lock (see RecordLockJet.h).
#include "datastore/RecordLockJet.h"

#include "com/strings.h"
#include "trim.h"

namespace benivo {

RecordLockJet::RecordLockJet(com::ComPtr<ConnectionManagerJet> manager)
    : RecordLock([manager] { return manager->GetConnection(); }) {}

RecordLockJet::RecordLockJet() : RecordLock([] { return com::ComPtr<ado::Connection>(); }) {}

bool RecordLockJet::ComputerConnected(const std::string& computer) {
  return helper_.IsUserConnected(Connection(), computer);
}

bool RecordLockJet::HolderAlive(const RecordLockInfo& holder) {
  // This program is alive by definition: its row belongs to another user of it. Any other
  // holder lives exactly as long as its connection to the file, which the roster knows by
  // computer and process, so a process that ended (or a reused process id) never keeps a row.
  std::string computer = datastore::Trim(holder.computerName);
  if (com::NoCaseEqual{}(computer, OwnComputerName()) && holder.processId == OwnProcessId()) return true;
  return helper_.IsConnectionOpen(Connection(), computer, holder.processId);
}

// Every connection but the document's own counts: a second program (or another person's
// program) on this computer needs the database as much as one elsewhere.
bool RecordLockJet::OthersConnected() { return helper_.GetOtherConnectionCount(Connection()) >= 1; }

// The other computers, and this one when another program of it has the file open.
com::ComPtr<com::Collection> RecordLockJet::ReadRoster() {
  auto roster = helper_.GetConnectedUserRoster(Connection(), OwnComputerName());
  if (helper_.IsConnectionOpen(Connection(), OwnComputerName(), 0)) roster->Add(com::Variant(OwnComputerName()));
  return roster;
}

const com::DispatchTable& RecordLockJet::Table() const { return LockTable<RecordLockJet>("RecordLockJet"); }

}  // namespace benivo
