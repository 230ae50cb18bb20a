// A second program for the lock tests: a child process that opens the database as another
// computer (or as a second program of this one), takes a record lock as user 9 and holds it
// until the test kills it, so that its lock row outlives it as a crashed program's would.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "datastore/DataStoreJet.h"
#include "host/Application.h"
#include "procedures/common.h"
#include "testing/contenders.h"
#include "testing/lock_holder_process.h"

namespace benivo::testds {

class ChildLockHolder {
 public:
  // `take` runs in the child with `computer` ("" for this one) as its name: it opens the store,
  // takes the lock and calls `hold` with whether it got it, while all of it is still open;
  // `hold` never returns.
  using Take = testing_support::LockHolderProcess::Take;

  ChildLockHolder(const std::string& computer, hostdouble::Application& app, const Take& take)
      : child_([&](const std::function<void(bool locked)>& hold) {
          if (!computer.empty()) ::setenv("BV_COMPUTER_NAME", computer.c_str(), 1);
          app.security->currentUser->userId = 9;
          take(hold);
        }) {}

  bool Locked() const { return child_.Holding(); }
  void Kill() { child_.Kill(); }

 private:
  testing_support::LockHolderProcess child_;
};

// A second program on the database file `path` that holds the record lock "donor" 1 as user 9
// from `computer` ("" for this computer) until killed.
class JetLockHolder : public ChildLockHolder {
 public:
  JetLockHolder(const std::string& path, const std::string& computer, hostdouble::Application& app)
      : ChildLockHolder(computer, app, [&path](const auto& hold) {
          auto store = com::MakeObject<DataStoreJet>();
          store->Attach(path);
          store->Connect();
          auto lock = store->GetNewRecordLock();
          lock->GetLock("donor", 1);
          hold(lock->Locked());
        }) {}
};

// Several programs contend for one record lock ("donor" 1) on the store `open` gives, in a
// table `tally` (id 1, n 0) the caller made: each holder bumps the counter by reading and
// writing it back (a double hold loses an increment), and every other holder then leaves its
// row looking like a gone holder's while it still has its lock object, so that the next
// takers race to replace a stale row and the old object's release must leave the new row
// alone. Checks that every hold counted once and that the only error a taker met is the
// duplicate key of a lost race to a stale row; answers the holds.
template <class OpenStore>
int ContendForOneLock(hostdouble::Application& app, int takers, int attempts, OpenStore open) {
  auto answers = testing_support::RunContenders(takers, [&](int index) {
    app.security->currentUser->userId = 20 + index;
    auto mine = open();
    mine->Connect();
    int holds = 0;
    for (int i = 0; i < attempts; ++i) {
      auto lock = mine->GetNewRecordLock();
      try {
        lock->GetLock("donor", 1);
      } catch (const com::ComError& e) {
        if (!modCommon::IsDuplicateKeyError(e.number(), com::Variant(false))) throw;
        continue;
      }
      if (!lock->Locked()) {
        ::usleep(100);
        continue;
      }
      ++holds;
      auto rs = mine->Query("SELECT n FROM tally WHERE id=1");
      int n = rs->Value(0).ToInt32();
      rs->Close();
      mine->Execute("UPDATE tally SET n=" + std::to_string(n + 1) + " WHERE id=1");
      if (i % 2) {
        mine->Execute("UPDATE INTERNAL_locks SET computername='PC-GONE', [process]=0 WHERE [key]='donor'");
        ::usleep(1000);
      }
    }
    return std::to_string(holds);
  });
  int holds = 0;
  for (const auto& a : answers) {
    EXPECT_EQ(a.find_first_not_of("0123456789"), std::string::npos) << a;
    if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) holds += std::stoi(a);
  }
  auto store = open();
  auto rs = store->Query("SELECT n FROM tally WHERE id=1");
  EXPECT_EQ(rs->Value(0).ToInt32(), holds);
  rs->Close();
  EXPECT_GT(holds, takers);
  return holds;
}

}  // namespace benivo::testds
