// The Jet refresh with the donors' rows made on several connections at once: the work of the
// refresh is the engine's (one core a connection), so the donor ids are split into ranges and
// each range's rows are made by a connection of its own to the file, side by side.
#pragma once

#include <cstdint>

#include "com/variant.h"

namespace donors::aggregates {

struct ParallelRefreshOptions {
  int connections = 8;             // at most (and at most 8); fewer on a machine with fewer cores
  std::int64_t minDonors = 50000;  // below this one connection is quicker than opening others
};

// Runs the refresh on the Jet document `document` with the rows made in parallel, the writes
// in one transaction of the document's own connection, and answers true; or answers false,
// having written nothing, where that path cannot serve and the one-connection statements
// (JetRefresh) must: a transaction of a caller is open (the other connections would not see
// its changes), gifts wait for their money to be summed from their payments (a write the
// other connections would not see either), the file cannot be opened a second time, or there
// are too few donors. The caller holds the database lock, so nothing commits meanwhile.
bool RefreshInParallel(const com::Variant& document, const ParallelRefreshOptions& options = {});

}  // namespace donors::aggregates
