// The database check-up: three tests of the open database (the file's integrity, the space
// compacting would give back, the version of its design), each with what it checks and what
// it found, as one XML document the check-up page lists and its "More Info" dialog details:
//
//   <checkup>
//     <test id="integrity" name="Database integrity">
//       <check>what the test looks at</check>
//       <result status="passed|attention|failed|skipped" summary="one sentence">the details</result>
//     </test>
//     …
//   </checkup>
//
// The tests only read. A database on a server is checked and compacted by the server itself, so
// the first two are skipped there.
#pragma once
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

// The check-up of `document` (the program's document, late-bound); `server` says whether it is
// a database on a server.
com::ComPtr<com::IDispatch> RunDatabaseCheckup(const com::Variant& document, bool server);

// A file whose unused space is at least this part of it, and at least a megabyte, is worth
// compacting.
constexpr double kCompactShare = 0.2;

}  // namespace benivo
