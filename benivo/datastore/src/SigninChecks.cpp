// The checks of one sign-in (see SigninChecks.h).
#include "datastore/SigninChecks.h"

#include <mutex>
#include <set>
#include <utility>

#include "datastore/DataStoreJet.h"

namespace benivo::datastore {

namespace {

// Shares results among the steps that run while at least one SigninChecks object is alive: the
// keys found valid, and one store handed from one step to the next. The objects nest through a
// process-wide depth count under one mutex. At depth 0 nothing is recorded or answered, and the
// last destructor empties both.
struct Checks {
  std::mutex guard;
  int depth = 0;
  std::set<std::string> valid;
  com::ComPtr<DataStoreJet> handed;
};

Checks& TheChecks() {
  static Checks checks;
  return checks;
}

}  // namespace

SigninChecks::SigninChecks() {
  Checks& c = TheChecks();
  std::lock_guard lock(c.guard);
  ++c.depth;
}

SigninChecks::~SigninChecks() {
  Checks& c = TheChecks();
  com::ComPtr<DataStoreJet> handed;  // let go (and disconnected) outside the lock
  std::lock_guard lock(c.guard);
  if (--c.depth > 0) return;
  c.valid.clear();
  handed = std::move(c.handed);
}

bool SigninChecks::FoundValid(const std::string& key) {
  Checks& c = TheChecks();
  std::lock_guard lock(c.guard);
  return c.depth > 0 && c.valid.count(key) > 0;
}

void SigninChecks::RememberValid(const std::string& key) {
  Checks& c = TheChecks();
  std::lock_guard lock(c.guard);
  if (c.depth > 0) c.valid.insert(key);
}

void SigninChecks::HandOn(com::ComPtr<DataStoreJet> store) {
  if (!store || !store->IsValid()) return;
  Checks& c = TheChecks();
  // Declared before the lock and so destroyed after it: a displaced store is released with the
  // mutex free.
  com::ComPtr<DataStoreJet> earlier;
  std::lock_guard lock(c.guard);
  if (c.depth == 0) return;
  earlier = std::exchange(c.handed, std::move(store));
}

com::ComPtr<DataStoreJet> SigninChecks::TakeHanded(const std::string& key) {
  Checks& c = TheChecks();
  std::lock_guard lock(c.guard);
  // A store is given out once, to the caller whose key matches its path key; for another key it
  // stays.
  if (c.depth == 0 || !c.handed || DataStoreJet::PathKey(c.handed->Path()) != key) return nullptr;
  return std::exchange(c.handed, nullptr);
}

}  // namespace benivo::datastore
