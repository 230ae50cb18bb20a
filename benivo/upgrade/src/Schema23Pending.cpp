// The numbered steps of the schema-23 step this version does not carry yet. A page that lets
// one of them run gets a clear failure, so the driver puts the database back as it was rather
// than going on with a database that lacks that step's changes.
#include "com/error.h"
#include "upgrade/Schema23.h"

namespace benivo::modUpgrade {

namespace {
[[noreturn]] void NotYet(int step) {
  com::Raise(1717, "Upgrade",
             "Step " + std::to_string(step) + " of the upgrade to schema 23 is not available in this version.");
}
}  // namespace

void Schema23Run::ApplySchema22Fixes() { NotYet(1); }
void Schema23Run::ModifyViews() { NotYet(16); }

}  // namespace benivo::modUpgrade
