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
#include <functional>
#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace benivo {

// What the check-up reads of a database file that the document answers in C++ only: the
// integrity check's findings (one a line, empty for a sound file) and the megabytes of unused
// space.
struct FileReadings {
  std::function<std::string()> integrity;
  std::function<double()> freeSpace;
};

// The check-up of `document` (the program's document, late-bound, for its size and settings)
// with the file's readings; `server` says whether it is a database on a server.
com::ComPtr<com::IDispatch> RunDatabaseCheckup(const com::Variant& document, const FileReadings& file, bool server);

// A file whose unused space is at least this part of it, and at least a megabyte, is worth
// compacting.
constexpr double kCompactShare = 0.2;

}  // namespace benivo
