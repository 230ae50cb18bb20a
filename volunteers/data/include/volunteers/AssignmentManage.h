// AssignmentManage: reads and writes job assignments (volunteer_job_assignments), keeps the
// job's counters in volunteer_jobs, leaves the volunteer's notes of an assignment in the actions
// module (group "Job", the assignment's id as reference: "Assigned To Job: …" when it is
// created, "Assignment Was Completed: …" when it is completed, removed with it), and tells
// whether a request on an assignment still fits the stored data.
//
// The job's ActiveAssignments counts its assignments that are not completed: it moves only
// with a stored row that is not completed (a creation, a completion, a deletion, an edit that
// flips Completed or moves the assignment to another job), by relative statements, so two
// users' changes of one job never overwrite each other; NumberOfAssignments drops by one when an
// active place is completed or deleted without being refilled. A creation checks, under the
// job's and the donor's locks, that the job exists and is open, that the volunteer is available
// and has no active assignment to it, and that the job is not filled meanwhile. Every change is
// one document transaction with its note; after an insert the key is read back and the record is
// no longer new, so a second save updates; a saved record stays changed, and its every later save
// writes its row again. Record text in a note is HTML-escaped.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::kit::access {
class Unit;
}

namespace volunteers {

class cAssignment;
class cAssignments;

namespace detail {
using events::kit::access::Unit;
}

class AssignmentManage : public com::Object {
 public:
  // The assignment of the id; without a row (id 0 among them) a new one, IsNew set, for a page
  // to fill and hand to UpdateAssignment.
  com::Variant GetAssignment(const com::Variant& AssignmentId);
  com::Variant GetActiveAssignment(const com::Variant& FKDonorId, const com::Variant& FKJobId);
  void UpdateAssignment(const com::Variant& AssignmentClass);
  // RefillDeleted defaults to true: deleting keeps the job's places.
  void UpdateAssignments(const com::Variant& AssignmentsClass, const com::Variant& RefillDeleted);
  void CompleteAssignment(const com::Variant& AssignmentClass, const com::Variant& RefillPosition);
  void DeleteAssignment(const com::Variant& AssignmentClass, const com::Variant& RefillPosition);
  void CreateAssignmentInteractions();
  void DeleteAssignmentInteractions();
  bool IsValidAction(const com::Variant& AssignmentId, const com::Variant& Action, com::Variant& Assignment,
                     const com::Variant& State, const com::Variant& DisplayPopup);

  // ---- the add-in's own code: the same work inside the caller's unit, failures raised ----
  static void Save(cAssignment& a, detail::Unit& unit);
  static void SaveAll(cAssignments& list, bool refillDeleted, detail::Unit& unit);
  static void Complete(cAssignment& a, bool refill, detail::Unit& unit);
  static void Remove(cAssignment& a, bool refill, detail::Unit& unit);
  // The assignments `sql` reads (every column of volunteer_job_assignments), flags cleared, each
  // under its id.
  static com::Variant LoadList(const std::string& sql);
  // The body of a note: "Job Description: …<br>Start Date: …" or "Comments: …<rating><br>End
  // Date: …", with the record's text escaped.
  static std::string CreationNote(const com::Variant& job, const cAssignment& a);
  static std::string CompletionNote(const cAssignment& a);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "AssignmentManage"; }
};

}  // namespace volunteers
