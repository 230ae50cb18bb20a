// The Jet record lock (see RecordLockJet.h).
#include "datastore/RecordLockJet.h"

#include "com/strings.h"
#include "trim.h"

namespace benivo {

RecordLockJet::RecordLockJet(com::ComPtr<ConnectionManagerJet> manager)
    : RecordLock([manager] { return manager->GetConnection(); }) {}

bool RecordLockJet::ComputerConnected(const std::string& computer) {
  return helper_.IsConnectionOpen(Connection(), computer, 0);
}

bool RecordLockJet::HolderAlive(const RecordLockInfo& holder) {
  // This program is alive by definition: its row belongs to another user of it. Any other
  // holder lives exactly as long as its connection to the file, which the roster knows by
  // computer and process, so a process that ended (or a reused process id) never keeps a row.
  std::string computer = datastore::Trim(holder.computerName);
  if (com::NoCaseEqual{}(computer, OwnComputerName()) && holder.processId == OwnProcessId()) return true;
  return helper_.IsConnectionOpen(Connection(), computer, holder.processId);
}

bool RecordLockJet::OtherComputersConnected() {
  return helper_.GetConnectedCount(Connection(), OwnComputerName()) >= 1;
}

com::ComPtr<com::Collection> RecordLockJet::ReadRoster() {
  return helper_.GetConnectedUserRoster(Connection(), OwnComputerName());
}

const com::DispatchTable& RecordLockJet::Table() const { return LockTable<RecordLockJet>("RecordLockJet"); }

}  // namespace benivo
