// The enumerations of the volunteers add-in's records and managers. The states are single bits,
// so a set of states (a search's filter, the states a caller saw) is their sum.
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

enum VolunteerActions : std::int32_t {
  volunteerCreate = 1,
  volunteerEdit = 2,
  volunteerView = 3,
  volunteerDelete = 4,
  volunteerScreen = 5,
  volunteerRescreen = 6,
  volunteerAssignJob = 7,
};

enum JobStates : std::int32_t { stateOpenJob = 1, stateFilledjob = 2, stateInactiveJob = 4, stateClosedJob = 8 };

enum JobStatuses : std::int32_t { statusJobActive = 0, statusJobInactive = 1 };

enum JobActions : std::int32_t { jobCreate = 1, jobEdit = 2, jobView = 3, jobDelete = 4, jobAssignVolunteer = 8 };

enum AssignmentStates : std::int32_t {
  stateActiveAssignment = 1,
  statePendingClosureAssignment = 2,
  stateClosedAssignment = 4,
};

enum AssignmentActions : std::int32_t { assignmentManage = 1, assignmentComplete = 2, assignmentEdit = 3, assignmentDelete = 4 };

enum HourActions : std::int32_t {
  hourRecordJobHours = 1,
  hourRecordVolunteerHours = 2,
  hourViewJobHours = 3,
  hourViewVolunteerHours = 4,
  hourEdit = 5,
  hourDelete = 6,
};

}  // namespace volunteers
