// The smart lists' kept statements (see kept_statements.h).
#include "kept_statements.h"

#include <algorithm>

namespace sievra {

KeptStatements& KeptStatements::Instance() {
  // Never destroyed: nothing kept is let go while the program ends.
  static KeptStatements* kept = new KeptStatements;
  return *kept;
}

// A hit gets a fresh stamp, so a statement in use outlives idle ones in Keep's eviction. The
// shared pointer handed back stays valid after its entry is evicted or cleared.
std::shared_ptr<const KeptStatement> KeptStatements::Find(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  it->second.used = ++clock_;
  return it->second.statement;
}

void KeptStatements::Keep(const std::string& key, std::shared_ptr<const KeptStatement> statement) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[key] = Entry{std::move(statement), ++clock_};
  if (entries_.size() <= kMost) return;
  // The lowest stamp marks the entry longest unused: with stamps 3, 7 and 5, the entry stamped 3
  // goes. The entry just kept has the highest stamp. One removal is enough, because a call adds at
  // most one entry.
  const auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
  entries_.erase(oldest);
}

void KeptStatements::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

std::size_t KeptStatements::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

}  // namespace sievra
