// The checks of one sign-in (see SigninChecks.h).
#include "datastore/SigninChecks.h"

#include <mutex>
#include <set>

namespace benivo::datastore {

namespace {

struct Checks {
  std::mutex guard;
  int depth = 0;
  std::set<std::string> valid;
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
  std::lock_guard lock(c.guard);
  if (--c.depth == 0) c.valid.clear();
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

}  // namespace benivo::datastore
