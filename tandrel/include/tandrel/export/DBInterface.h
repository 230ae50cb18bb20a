// The caller's side of the database export: the recursive update of referenced records
// (`DynUpdateInit`, `DynProcessUpdates`, `DatabaseRecursiveUpdates`) and `SendOutputToDB`,
// which exports a reply the caller holds with progress counted across replies.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace tandrel {

class DBInterface : public com::Object {
 public:
  // Empties the six reference sets (unless recursive updates are off or the fetch pass runs).
  void DynUpdateInit();
  // The fetch pass: asks the package for the records the update exports referred to and
  // writes them into the same target in the resynchronisation mode.
  void DynProcessUpdates();
  bool DatabaseRecursiveUpdates() const;
  void SetDatabaseRecursiveUpdates(bool v);
  void SendOutputToDB(const com::Variant& oDomDoc, const std::string& MDBPath, const std::string& TableName,
                      std::int32_t TotalRecs, std::int32_t CurrentRec, bool& bCancelRet);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.DBInterface"; }
};

}  // namespace tandrel
