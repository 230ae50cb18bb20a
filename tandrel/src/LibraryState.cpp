#include "tandrel/LibraryState.h"

#include <memory>

#include "EnumerationData.h"
#include "com/error.h"
#include "tandrel/Errors.h"
#include "tandrel/rptDescriptor.h"

namespace tandrel {

namespace {

thread_local std::unique_ptr<LibraryState> tState;

void BuildReportList(QCEnum& reports) {
  for (const auto& row : ReportRows()) reports.AddObject(com::MakeObject<rptDescriptor>(row));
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
  for (const auto& row : EnumerationRows()) {
    auto e = com::MakeObject<QCEnum>();
    set.AddObject(e, row.key);
    for (const auto& v : row.values) e->Add(v.code, v.description, v.xmlTag);
    if (row.type == 30) BuildReportList(*e);
  }
}

void ResetLibraryState() {
  if (tState) tState->globalConnection = nullptr;  // while the state it ends is still there
  tState.reset();
}

}  // namespace tandrel
