// How the volunteers add-in's records and managers reach its services object (Volunteers) and
// the managers on it: the add-in kit's module-wide references under the volunteers add-in's
// names (App.Modules.volunteer.Objects("Volunteers") while no services object is stored).
#pragma once

#include "com/variant.h"

namespace volunteers {

// Names the add-in in the kit's references ("volunteer", "Volunteers"); the add-in's objects
// call it before their OnInitialize.
void UseVolunteersAddin();

// The services object: the stored one, or the add-in's object looked up (not stored).
com::Variant GetVolunteersServices();

// A member of the services object: "VolunteerManage", "JobManage", "ListManage", "HourManage",
// "AssignmentManage", "Dialogs", "Utils".
com::Variant Service(const char* member);

}  // namespace volunteers
