// The services object and its dialog factory (see addin/Volunteers.h).
#include "addin/Volunteers.h"

#include "addin/DialogControllers.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "kit/HostEvents.h"
#include "modkit/HostLink.h"
#include "procedures/text.h"
#include "volunteers/AssignmentManage.h"
#include "volunteers/HourManage.h"
#include "volunteers/JobManage.h"
#include "volunteers/ListManage.h"
#include "volunteers/Services.h"
#include "volunteers/VolunteerManage.h"

namespace volunteers::addin {

using events::kit::Held;

// The key is lowered and trimmed before the lookup, so " AssignVolunteer " finds
// "assignvolunteer". The job workflow relies on this, as it asks with capital letters.
com::Variant Dialogs::NewDialog(com::Variant& DialogClass) {
  const std::string key = benivo::TrimBlanks(com::AsciiLower(modkit::Text(DialogClass.Deref())));
  com::Variant dialog = NewVolunteerDialog(key);
  // Both tests are needed, because a variant can be of object type and still hold Nothing.
  if (dialog.IsObject() && !dialog.IsNothing()) return dialog;
  // ErrorUnexpected fails the call with its message once it has told the user.
  com::Call(modkit::Shell(), "ErrorUnexpected", kNoDialogKey);
  return {};
}

const com::DispatchTable& Dialogs::Table() const {
  static const auto table = com::DispatchTable::Build<Dialogs>("Dialogs").Method("NewDialog", &Dialogs::NewDialog).Done();
  return table;
}

// Runs when the object is created, before the host calls OnInitialize; Workflow and PageVerbs
// start the same way.
Volunteers::Volunteers() { UseVolunteersAddin(); }

// Passes false where Workflow and PageVerbs pass true, and it alone then registers itself as the
// services object. The cast hands the object over through its dispatch interface, so that callers
// reach its members by name.
void Volunteers::OnInitialize(com::Variant& oApp) {
  events::kit::OnInitialize(oApp, false);
  events::kit::SetServices(com::Variant(static_cast<com::IDispatch*>(this)));
}

// Each getter has its own member to hold its object, and two getters must not share one. The class
// is written with its namespace because inside this class the bare name means the getter.
com::Variant Volunteers::VolunteerManage() { return Held<volunteers::VolunteerManage>(volunteerManage_); }
com::Variant Volunteers::JobManage() { return Held<volunteers::JobManage>(jobManage_); }
com::Variant Volunteers::AssignmentManage() { return Held<volunteers::AssignmentManage>(assignmentManage_); }
com::Variant Volunteers::ListManage() { return Held<volunteers::ListManage>(listManage_); }
com::Variant Volunteers::HourManage() { return Held<volunteers::HourManage>(hourManage_); }
com::Variant Volunteers::Dialogs() { return Held<addin::Dialogs>(dialogs_); }
com::Variant Volunteers::Utils() { return Held<events::kit::Utils>(utils_); }

const com::DispatchTable& Volunteers::Table() const {
  using V = Volunteers;
  // These names are what late-bound callers use; Workflow asks for "JobManage" or "Dialogs" as
  // text, so renaming one here breaks it at run time and not at compile time.
  static const auto table = com::DispatchTable::Build<V>("Volunteers")
                                .Method("OnInitialize", &V::OnInitialize)
                                .Get("VolunteerManage", &V::VolunteerManage)
                                .Get("JobManage", &V::JobManage)
                                .Get("AssignmentManage", &V::AssignmentManage)
                                .Get("ListManage", &V::ListManage)
                                .Get("HourManage", &V::HourManage)
                                .Get("Dialogs", &V::Dialogs)
                                .Get("Utils", &V::Utils)
                                .Done();
  return table;
}

}  // namespace volunteers::addin
