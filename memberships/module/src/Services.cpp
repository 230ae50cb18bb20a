// The services object (see mshipsmodule/Services.h).
#include "mshipsmodule/Services.h"

#include "kit/DetailsPage.h"
#include "memberships/LevelManage.h"
#include "memberships/ListManage.h"
#include "memberships/MembershipsManage.h"
#include "memberships/ProgramManage.h"
#include "mshipsmodule/Dialogs.h"
#include "mshipsmodule/Workflow.h"

namespace memberships {

namespace {
// Creates the object on the first request and hands back the same one afterwards. The slot is what
// keeps it alive between calls, so state held in a manager or dialog factory lasts as long as the
// services object keeps its slot.
template <class T>
com::Variant Kept(com::Variant& slot) {
  if (slot.IsEmpty()) slot = com::Variant(com::MakeObject<T>().get());
  return slot;
}
}  // namespace

// The namespace qualifier is needed: inside the class, plain Workflow would name this method and
// not the type. The same holds for the other getters named after their class.
com::Variant Services::Workflow() { return Kept<memberships::Workflow>(workflow_); }
com::Variant Services::Dialogs() { return Kept<memberships::Dialogs>(dialogs_); }
com::Variant Services::MembershipDetailsPage() { return Kept<events::kit::DetailsPage>(detailsPage_); }
com::Variant Services::MembershipsManage() { return Kept<memberships::MembershipsManage>(memberships_); }
com::Variant Services::ProgramManage() { return Kept<memberships::ProgramManage>(programs_); }
com::Variant Services::LevelManage() { return Kept<memberships::LevelManage>(levels_); }
com::Variant Services::ListManage() { return Kept<memberships::ListManage>(lists_); }

// Callers reach these getters by text, as Workflow.cpp does with "Dialogs" and
// "MembershipsManage", so renaming an entry breaks them at run time and not at compile time.
const com::DispatchTable& Services::Table() const {
  using S = Services;
  // Built once, on the first call, and shared by every instance; it holds member pointers, not the
  // objects themselves.
  static const auto t = com::DispatchTable::Build<S>("Services")
                            .Get("Workflow", &S::Workflow)
                            .Get("MembershipsManage", &S::MembershipsManage)
                            .Get("ProgramManage", &S::ProgramManage)
                            .Get("LevelManage", &S::LevelManage)
                            .Get("ListManage", &S::ListManage)
                            .Get("Dialogs", &S::Dialogs)
                            .Get("MembershipDetailsPage", &S::MembershipDetailsPage)
                            .Done();
  return t;
}

}  // namespace memberships
