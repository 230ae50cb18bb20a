// The handler library's module-wide state, one copy per thread: the destination connection text
// the handlers last copied from their import context, the donor-list table cache, the group cache
// and the loaded flags. Every cache remembers the destination it was read from; a handler that
// finds another destination reads it again, so ids of one database never answer for another.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"

namespace ado {
class Connection;
class Recordset;
}

namespace bvhandler {

struct LibraryState {
  std::string destinationDsn;

  // donor_lists: list kind -> table name.
  std::map<std::string, std::string, com::NoCaseLess> donorLists;
  bool donorListsLoaded = false;
  std::string donorListsDsn;

  // donor_list_group by name (keys ignore case), shared by both group handlers; made by the
  // first group handler of the thread.
  com::ComPtr<com::Collection> groups;
  bool groupsLoaded = false;
  std::string groupsDsn;

  // One flag for every attribute list of the thread.
  bool attribsLoaded = false;

  // The mappings the import pages add before a run (source name -> the application's record),
  // each made by the first handler object of its class on the thread.
  com::ComPtr<com::Collection> paymentTypes, membershipLevels, membershipStatuses;
};

LibraryState& State();

// Copies the context's OutDSN into the destination connection text; every handler does this
// before it touches a cache or the database. Answers the text.
const std::string& CopyDestination(const com::Variant& context);

// The destination a handler writes through: the run's own output connection while the context
// has it open on the same destination (so the handler's rows join the run's one transaction and
// no second writer waits on the document's lock), else the thread's pooled connection to that
// destination, opened on first use and kept while any handler object lives.
class DestinationConnection {
 public:
  DestinationConnection(const com::Variant& context, const std::string& dsn);
  ~DestinationConnection();
  DestinationConnection(const DestinationConnection&) = delete;
  DestinationConnection& operator=(const DestinationConnection&) = delete;

  ado::Connection& operator*() const { return *cn_; }
  ado::Connection* operator->() const { return cn_.get(); }
  // Runs a statement that gives no rows.
  void Run(const std::string& sql);
  // The rows of a query.
  com::ComPtr<ado::Recordset> Query(const std::string& sql);
  // The first column of the first row of a query; Empty when it gives no row.
  com::Variant Scalar(const std::string& sql);
  // True for a Jet document file, False for a SQL Server database.
  bool IsJet() const;

 private:
  com::ComPtr<ado::Connection> cn_;
};

// Every handler object holds one: the thread's pooled connections stay open while any handler
// lives and are closed with the last of them, that is when the import context that owns the
// handlers ends.
class PoolLease {
 public:
  PoolLease();
  ~PoolLease();
  PoolLease(const PoolLease&);
  PoolLease& operator=(const PoolLease&) { return *this; }
};

// The number of connections the thread's pool holds open (for tests and benchmarks).
std::size_t PooledConnections();

// While set, every statement the handlers send through a DestinationConnection on this thread
// is added to `log` as sent (null stops it); for the tests that pin the statements.
void LogStatementsForTesting(std::vector<std::string>* log);

}  // namespace bvhandler
