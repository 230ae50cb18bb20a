// Record and database locks on a SQL Server document (the protocol is RecordLock's): which
// computers have the database open is read from the server's sessions of this program; the
// database lock is refused while any session other than the document's own is there, a
// second program of this computer included.
#pragma once

#include "datastore/ConnectionManagerSQL.h"
#include "datastore/RecordLock.h"

namespace benivo {

class RecordLockSQL : public RecordLock {
 public:
  // `database`: the database's name on the server, as the sessions name it.
  RecordLockSQL(com::ComPtr<ConnectionManagerSQL> manager, std::string database);
  // A client's own lock, bound to no database: each member that needs one raises 3704.
  RecordLockSQL();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.RecordLockSQL"; }

 protected:
  bool ComputerConnected(const std::string& computer) override;
  bool OthersConnected() override;
  com::ComPtr<com::Collection> ReadRoster() override;

 private:
  std::int32_t Count(const std::string& sql) const;
  // " FROM … WHERE …" of the sessions of this program other than the document's own.
  std::string OtherSessions() const;

  std::string database_;
};

}  // namespace benivo
