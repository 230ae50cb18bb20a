// HourManage: reads and writes volunteer hours (volunteer_volunteer_hours): one entry, the
// entries of a volunteer or a job (newest first, each with the volunteer's name and the job's
// title), the save of one entry or of a whole collection in one document transaction, deletes,
// the validation of an entry against its volunteer and job (under their record locks; no lock is
// taken for an id of 0, which names none), and whether a request on hours still fits the data.
// A collection's save validates and saves every entry as a single save does; a save reads no new
// key back and leaves the entry's flags as they were.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace volunteers {

class cHour;
class cHours;

class HourManage : public com::Object {
 public:
  com::Variant GetHour(const com::Variant& Id);
  com::Variant GetHoursBySearch(const com::Variant& SearchClass);
  bool UpdateHour(const com::Variant& Hour);
  bool DeleteHour(const com::Variant& Hour);
  void UpdateHours(const com::Variant& Hours);
  com::Variant GetNewHour();
  com::Variant GetNewHours();
  bool ValidateHour(const com::Variant& Hour);
  bool IsValidAction(const com::Variant& KeyId, const com::Variant& Action, com::Variant& Hour,
                     const com::Variant& DisplayPopup);

  // ---- the add-in's own code ----
  // The reading statement of the getters.
  static std::string ReadingSql();
  static std::string SearchSql(const com::Variant& donorId, const com::Variant& jobId);
  // The single save and delete (UpdateHour, DeleteHour), without a transaction of their own.
  static bool Save(const com::Variant& hour);
  static bool Delete(const com::Variant& hour);
  // The collection's entries through Save and its deleted entries through Delete, inside the
  // caller's transaction; a validation problem is told to the user and raised (Reported), any
  // other failure raised.
  static void SaveAll(cHours& hours);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "HourManage"; }
};

}  // namespace volunteers
