#include "importhandlers/LibraryState.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/late.h"

#include <map>

namespace bvhandler {

namespace {

// The thread's own connections, by destination connection text.
struct ConnectionPool {
  std::map<std::string, com::ComPtr<ado::Connection>> connections;
  long leases = 0;
};

ConnectionPool& Pool() {
  thread_local ConnectionPool pool;
  return pool;
}

}  // namespace

LibraryState& State() {
  thread_local LibraryState state;
  return state;
}

const std::string& CopyDestination(const com::Variant& context) {
  auto& state = State();
  state.destinationDsn = com::Get(context, "OutDSN").ToString();
  return state.destinationDsn;
}

DestinationConnection::DestinationConnection(const com::Variant& context, const std::string& dsn) {
  const com::Variant& c = context.Deref();
  if (c.IsObject() && c.ToDispatch()) {
    com::Variant run = com::Get(c, "OutputConnection");
    auto* open = run.IsObject() ? dynamic_cast<ado::Connection*>(run.ToDispatch().get()) : nullptr;
    if (open && com::Get(c, "OutDSN").ToString() == dsn) {
      cn_ = com::ComPtr<ado::Connection>(open);
      return;
    }
  }
  auto& pooled = Pool().connections[dsn];
  if (!pooled || pooled->State() == 0) {
    pooled = com::MakeObject<ado::Connection>();
    pooled->Open(dsn, std::string(), std::string(), std::int32_t{-1});
  }
  cn_ = pooled;
}

DestinationConnection::~DestinationConnection() = default;

PoolLease::PoolLease() { ++Pool().leases; }
PoolLease::PoolLease(const PoolLease&) { ++Pool().leases; }
PoolLease::~PoolLease() {
  auto& pool = Pool();
  if (--pool.leases > 0) return;
  for (auto& [dsn, cn] : pool.connections) {
    try {
      if (cn && cn->State() != 0) cn->Close();
    } catch (const com::ComError&) {
    }
  }
  pool.connections.clear();
}

std::size_t PooledConnections() { return Pool().connections.size(); }

namespace {
thread_local std::vector<std::string>* statementLog = nullptr;
}

void LogStatementsForTesting(std::vector<std::string>* log) { statementLog = log; }

void DestinationConnection::Run(const std::string& sql) { Query(sql); }

com::ComPtr<ado::Recordset> DestinationConnection::Query(const std::string& sql) {
  if (statementLog) statementLog->push_back(sql);
  com::Variant affected;
  return cn_->Execute(sql, affected, com::Variant(std::int32_t{-1}));
}

com::Variant DestinationConnection::Scalar(const std::string& sql) {
  auto rs = Query(sql);
  com::Variant value;
  if (!rs->EOF_()) value = rs->GetFields()->Item(com::Variant(std::int32_t{0}))->Value();
  rs->Close();
  return value;
}

bool DestinationConnection::IsJet() const {
  const std::string provider = com::ToUpper(cn_->Provider());
  return provider.rfind("MICROSOFT.JET", 0) == 0 || provider.rfind("MICROSOFT.ACE", 0) == 0;
}

}  // namespace bvhandler
