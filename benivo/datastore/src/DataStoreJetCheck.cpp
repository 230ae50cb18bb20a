// The readings the database check-up takes of a Jet file: the engine's own check of every page,
// row and index, and how much of the file deletions have left empty. Both only read; the check
// takes a while on a large file (every index is compared with its table).
#include <cmath>

#include "datastore/DataStoreJet.h"
#include "store_shared.h"

namespace benivo {

namespace {

// The first column of every row `sql` answers, as texts.
std::vector<std::string> FirstColumn(DataStoreJet& store, const std::string& sql) {
  return datastore::RetryWhileBusy([&] {
    std::vector<std::string> values;
    auto rs = store.Query(sql);
    for (; !rs->EOF_(); rs->MoveNext()) values.push_back(rs->Value(0).ToDisplayString());
    rs->Close();
    return values;
  });
}

double FirstNumber(DataStoreJet& store, const std::string& sql) {
  const auto values = FirstColumn(store, sql);
  return values.empty() ? 0 : std::stod(values.front());
}

}  // namespace

std::vector<std::string> DataStoreJet::IntegrityFindings(std::int32_t limit) {
  auto findings = FirstColumn(*this, "PRAGMA integrity_check(" + std::to_string(limit < 1 ? 1 : limit) + ")");
  if (findings.size() == 1 && findings.front() == "ok") findings.clear();
  return findings;
}

double DataStoreJet::FreeSpace() {
  const double bytes = FirstNumber(*this, "PRAGMA freelist_count") * FirstNumber(*this, "PRAGMA page_size");
  return std::nearbyint(bytes / 1024 / 1024 * 100) / 100;
}

}  // namespace benivo
