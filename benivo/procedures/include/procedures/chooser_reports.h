// A report offered in the report chooser of a smart list: made by the SDK's report registry
// (`App.Modules.Benivo.Reports.GetNewReport`), named, given its right, and added to the event's
// report collection. Every user module's AddReport is this; a module whose definitions lie in a
// folder of its own names that folder as the report's `path`.
#pragma once

#include <string>

#include "com/late.h"
#include "com/variant.h"

namespace benivo::modModule {

inline void AddChooserReport(const com::Variant& sdk, const com::Variant& name, const com::Variant& key,
                             const com::Variant& eventData, const com::Variant& operation,
                             const std::string& path = {}) {
  const com::Variant report = com::Call(com::Get(sdk, "Reports"), "GetNewReport");
  com::Put(report, "Key", key.Deref());
  com::Put(report, "Name", name.Deref());
  if (!path.empty()) com::Put(report, "Path", path);
  com::Put(report, "Operation", operation.Deref().IsMissing() ? com::Variant(std::string()) : operation.Deref());
  com::Call(com::Get(eventData.Deref(), "Reports"), "Add", report);
}

}  // namespace benivo::modModule
