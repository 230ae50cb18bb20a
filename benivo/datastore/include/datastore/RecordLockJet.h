// Record and database locks on a Jet document (the protocol is RecordLock's): which computers
// have the file open, and whether a holder's process still has it open, is read from the
// file's presence roster through the Jet helper object.
#pragma once

#include "datastore/ConnectionManagerJet.h"
#include "datastore/JetDatabaseHelper.h"
#include "datastore/RecordLock.h"

namespace benivo {

class RecordLockJet : public RecordLock {
 public:
  explicit RecordLockJet(com::ComPtr<ConnectionManagerJet> manager);
  // A client's own lock, bound to no database: each member that needs one raises 3704.
  RecordLockJet();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.RecordLockJet"; }

 protected:
  bool ComputerConnected(const std::string& computer) override;
  bool OthersConnected() override;
  com::ComPtr<com::Collection> ReadRoster() override;
  bool HolderAlive(const RecordLockInfo& holder) override;

 private:
  JetDatabaseHelper helper_;
};

}  // namespace benivo
