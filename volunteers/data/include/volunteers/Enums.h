// The enumerations of the volunteers add-in's records and managers. The states are single bits,
// so a set of states (a search's filter, the states a caller saw) is their sum. The actions share
// member names (Create, Edit, ...), so each is held in a scope of its enumeration's name.
#pragma once

#include <cstdint>

namespace volunteers {

enum VolunteerProfileStates : std::int32_t {
  stateNotAVolunteer = 1,
  stateUnscreenedVolunteer = 2,
  stateAvailableVolunteer = 4,
  stateInactiveVolunteer = 8,
  stateRejectedVolunteer = 16,
};

enum VolunteerProfileStatuses : std::int32_t { statusVolunteerActive = 0, statusVolunteerInactive = 1 };

struct VolunteerActions {
  enum : std::int32_t { Create = 1, Edit = 2, View = 3, Delete = 4, Screen = 5, Rescreen = 6, AssignJob = 7 };
};

enum JobStates : std::int32_t { stateOpenJob = 1, stateFilledjob = 2, stateInactiveJob = 4, stateClosedJob = 8 };

enum JobStatuses : std::int32_t { statusJobActive = 0, statusJobInactive = 1 };

struct JobActions {
  enum : std::int32_t { Create = 1, Edit = 2, View = 3, Delete = 4, AssignVolunteer = 8 };
};

enum AssignmentStates : std::int32_t {
  stateActiveAssignment = 1,
  statePendingClosureAssignment = 2,
  stateClosedAssignment = 4,
};

struct AssignmentActions {
  enum : std::int32_t { Manage = 1, Complete = 2, Edit = 3, Delete = 4 };
};

struct HourActions {
  enum : std::int32_t { RecordJobHours = 1, RecordVolunteerHours = 2, ViewJobHours = 3, ViewVolunteerHours = 4, Edit = 5, Delete = 6 };
};

}  // namespace volunteers
