// The volunteers data's tests' host: the events records' test host (a real document of this
// build's back end, the shell's messages recorded, rights and GetDonor) with the volunteers
// add-in's schema installed, its services object holding the real managers, the date utility,
// a state dialog the test scripts, and the actions module's notes kept in memory.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "volunteers/AssignmentManage.h"
#include "volunteers/HourManage.h"
#include "volunteers/JobManage.h"
#include "volunteers/ListManage.h"
#include "volunteers/VolunteerManage.h"

namespace volunteers::testing {

using testing_support::Fake;

// A note of the actions module with its one record assignee.
struct Note {
  std::int32_t id;
  std::string group, title, body, reference;
  std::int32_t entity;
  double created;
};

class VolunteersDb : public events::testing::EventsDb {
 public:
  VolunteersDb();
  void SetUp() override;
  void TearDown() override;

  // Rows of the volunteers data, straight in SQL.
  std::int32_t Profile(const std::string& display, std::int32_t screenUser = 7, bool accepted = true,
                       std::int32_t status = 0);
  std::int32_t Job(const std::string& title, std::int32_t wanted, std::int32_t status = 0);
  std::int32_t Category(const std::string& name, bool visible = true);
  std::int32_t Skill(std::int32_t category, const std::string& name, bool visible = true);
  // A date literal of this back end for an OLE day number.
  std::string Date(double day) const;
  std::string Count(const std::string& table, const std::string& where = "");
  // Another user (99), signed in to a live program on this computer, holds the lock (key, record).
  void HoldElsewhere(const std::string& key, std::int32_t record);
  // Each job's ActiveAssignments against the recount of its assignments that are not completed.
  void ExpectCountersMatchRows();
  // The plan's lines of `query` (in the engine's own SQL), on the engine under the document.
  std::vector<std::string> Plan(const std::string& query);
  // Whether a line of `plan` reads the table `name` (by its name or alias) whole.
  static bool ScansWhole(const std::vector<std::string>& plan, const std::string& name);

  com::ComPtr<Fake> services = com::MakeObject<Fake>("Volunteers");
  com::ComPtr<VolunteerManage> volunteers = com::MakeObject<VolunteerManage>();
  com::ComPtr<JobManage> jobs = com::MakeObject<JobManage>();
  com::ComPtr<ListManage> lists = com::MakeObject<ListManage>();
  com::ComPtr<AssignmentManage> assignments = com::MakeObject<AssignmentManage>();
  com::ComPtr<HourManage> hours = com::MakeObject<HourManage>();
  std::vector<Note> notes;
  // The state dialogs opened ("handlevolunteerstate" or "handlejobstate" with their inputs) and
  // what the next one does when it is shown: whether it completes, its PreAssignment, and any
  // change of the data it makes meanwhile.
  std::vector<std::string> dialogs;
  std::function<void()> onDialog;
  bool dialogCompletes = true, dialogAllows = true;
  Fake* shownDialog = nullptr;  // the dialog being shown, for `onDialog`
};

}  // namespace volunteers::testing
