// The assignment record (see volunteers/Assignment.h).
#include "volunteers/Assignment.h"

#include <cmath>

#include "com/error.h"
#include "procedures/clock.h"
#include "volunteers/Enums.h"

namespace volunteers {

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

// Goes into the third slot of a field's definition, its tracked flag. The four create and update
// stamps carry it, and they are the same four fields that kCopied leaves out.
constexpr bool kUntracked = false;

// Row order matters here: Table() places IsNew, IsDirty and CopyFrom relative to Notes and
// LastUpdateDate, so a row added or moved can shift their dispatch ids.
constexpr FieldDef kAssignmentFields[] = {{"Id", FieldType::Int32},
                                          {"FKJobId", FieldType::Int32},
                                          {"FKDonorId", FieldType::Int32},
                                          {"StartDate", FieldType::Date},
                                          {"EndDate", FieldType::Date},
                                          {"Completed", FieldType::Bool},
                                          {"Grade", FieldType::Int16},
                                          {"Notes", FieldType::Text},
                                          {"CreateUser", FieldType::Int32, kUntracked},
                                          {"CreateDate", FieldType::Date, kUntracked},
                                          {"LastUpdateUser", FieldType::Int32, kUntracked},
                                          {"LastUpdateDate", FieldType::Date, kUntracked}};

// CopyFrom's list is kept by hand, so a new field in the table above is not copied until it is
// named here too.
constexpr const char* kCopied[] = {"Completed", "EndDate", "FKDonorId", "FKJobId", "Grade", "Id", "Notes", "StartDate"};

}  // namespace

cAssignment::cAssignment() : FieldRecord("cAssignment", kAssignmentFields) {}

// An assignment not completed is active whatever its end date. AssignmentManage::IsValidAction
// tests the result with a bitwise and against a mask of accepted states.
std::int32_t cAssignment::State() const {
  if (!Flag("Completed")) return stateActiveAssignment;
  // Today without its time of day, against the end date as stored.
  const double today = std::floor(benivo::clock::Now());
  // A completed assignment stays pending through its whole end day. With an end date of 45000.0
  // and the clock at 45000.6, today is 45000 and the state is pending closure; at 45001.2 it is
  // closed. Without the floor, 45000.6 would already count as past the end.
  return today <= When("EndDate").days ? statePendingClosureAssignment : stateClosedAssignment;
}

std::string cAssignment::StateString() const {
  switch (State()) {
    case stateActiveAssignment: return "Active";
    case statePendingClosureAssignment: return "Pending Closure";
    case stateClosedAssignment: return "Closed";
    default: return {};
  }
}

// Anything but a cAssignment, a null object included, raises a type mismatch before a field is
// touched. IsNew is not carried over, so this record keeps its own.
void cAssignment::CopyFrom(const com::Variant& Master) {
  const com::Variant& m = Master.Deref();
  auto* master = m.IsObject() && !m.IsNothing() ? dynamic_cast<cAssignment*>(m.RawDispatch()) : nullptr;
  if (!master) com::RaiseTypeMismatch("cAssignment");
  for (const char* field : kCopied) Put(field, master->Field(field));
}

const com::DispatchTable& cAssignment::Table() const {
  using A = cAssignment;
  // The interface's order: the state, the row's fields with the flags after Notes, CopyFrom last.
  const com::DISPID flags = SlotAfter(kAssignmentFields, "Notes", 0);
  // Built on the first call and shared by every assignment after that.
  static const auto t = com::DispatchTable::Build<A>("cAssignment")
                            .Get("State", &A::State)
                            .Get("StateString", &A::StateString)
                            .Property("IsNew", &A::IsNew, &A::SetIsNew, flags + 1)
                            .Property("IsDirty", &A::IsDirty, &A::SetIsDirty, flags + 2)
                            .Method("CopyFrom", &A::CopyFrom, SlotAfter(kAssignmentFields, "LastUpdateDate", 1))
                            .Done();
  return t;
}

}  // namespace volunteers
