// The memberships data's tests' host: the events records' test host (a real document of this
// build's back end with the core's schema, which holds the membership tables; the shell's
// messages recorded; rights the test decides) with the core's code lists' tables (from the
// lists' registry), the donors module's short donor, the core's
// history written to its tables in the document (so it rolls back with the save), the whole donor
// with its member-since date and its save, and the donations module's gift deletion, which a test may refuse.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "memberships/LevelManage.h"
#include "memberships/ListManage.h"
#include "memberships/Membership.h"
#include "memberships/MembershipsManage.h"
#include "memberships/ProgramManage.h"
#include "testing/lock_holder_process.h"

namespace memberships::testing {

using testing_support::Fake;

// One history entry as written: its five fields and the entities it names ("id:category").
struct Entry {
  std::int32_t source, group, action, target;
  std::string description;
  std::vector<std::string> entities;
};

class MembershipsDb : public events::testing::EventsDb {
 public:
  MembershipsDb();
  void SetUp() override;
  void TearDown() override;

  // Rows straight in SQL.
  std::int32_t Program(const std::string& name);
  std::int32_t Level(std::int32_t program, const std::string& name, std::int32_t units, std::int32_t duration,
                     double dues = 50);
  // A gift (with one payment) tied to a membership: received on `actual` (0: not yet), a pledge
  // payment expected on `expected`.
  std::int32_t Gift(std::int32_t donor, std::int32_t membership, double amount, double actual, double expected = 0,
                    bool pledge = false, bool deleted = false);
  std::string Date(double day) const;
  std::string Count(const std::string& table, const std::string& where = "");

  // A new membership of `donor` at `level` of `program` from `start` to `expire` (0: none) in
  // status `status`, saved through the manager.
  com::ComPtr<cMembership> Add(std::int32_t donor, std::int32_t program, std::int32_t level, double start,
                               double expire, std::int32_t status = 1);

  // Another program holding the membership's lock on a document of its own, until the answer
  // goes; its Holding() tells whether it got the lock.
  std::unique_ptr<testing_support::LockHolderProcess> HeldElsewhere(std::int32_t membership);

  com::ComPtr<MembershipsManage> manage = com::MakeObject<MembershipsManage>();
  // The history entries written, oldest first.
  std::vector<Entry> Entries();
  std::string nameSuffix;              // a test that opens more than one database names each
  std::set<std::int32_t> refusedGifts;  // gifts the donations module will not delete
  std::vector<std::int32_t> deletedGifts;
  std::vector<std::string> donorSaves;  // the donors module's saves: "<refresh>,<last action>"
};

}  // namespace memberships::testing
