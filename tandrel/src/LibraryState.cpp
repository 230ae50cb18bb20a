#include "tandrel/LibraryState.h"

#include <memory>

#include "EnumerationData.h"
#include "com/error.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/modSystem.h"
#include "tandrel/rptDescriptor.h"

namespace tandrel {

namespace {

thread_local std::unique_ptr<LibraryState> tState;

// The database export's log, each step on its own: the object, its size and source, then its
// file under the common data folder. A path that cannot be made leaves the log without one; with
// no common data folder the file is not looked for at the root of the file system (the drive's
// root of the original is, here, the root every program shares, and a run as root would make the
// folder there).
void OpenExportLog() {
  auto log = com::MakeObject<LogFile>();
  log->MaxKB = 100;
  log->Source = "ModAccess";
  State().dbLog = log;
  const std::string folder = modSystem::CommonAppDataFolder();
  if (folder.empty()) return;
  try {
    log->SetLogPath(folder + "/Veradyne/TandrelDB.Log");
  } catch (const com::ComError&) {
  }
}

}  // namespace

void RaiseLibraryError(const std::string& source, const std::string& description) {
  com::Raise(kErrLibrary, "Tandrel: " + source, description);
}

LibraryState& State() {
  if (!tState) {
    tState = std::make_unique<LibraryState>();
    BuildEnumerations();
  }
  return *tState;
}

QCEnum& Enum(int type) { return *State().enumerations->Item(type); }

void BuildEnumerations() {
  auto& session = State().session;
  session.errorMode = true;
  session.dbUseTxns = true;
  session.databaseRecursiveUpdates = false;
  auto& set = *State().enumerations;
  if (set.Count() > 0) return;
  // Every enumeration first, at its position, then the values in the table's order; the report
  // kinds follow the report groups' values.
  for (const auto& row : EnumerationRows()) set.AddObject(com::MakeObject<QCEnum>(), row.key);
  for (const auto& row : EnumerationRows()) {
    auto& e = *set.Item(row.type);
    for (const auto& v : row.values) e.Add(v.code, v.description, v.xmlTag);
    if (row.type == qoeReportGroup) BuildReportList();
  }
  OpenExportLog();
}

void ResetLibraryState() {
  if (tState) tState->globalConnection = nullptr;  // while the state it ends is still there
  tState.reset();
}

}  // namespace tandrel
