// Record and database locks between two programs: a child process opens the same file as
// another computer (or as a second program on this one), takes a lock and waits; the test
// then checks that the lock is held, that the database lock is refused while the child is
// connected, and that the child's row is taken over once the child has died.
#include <gtest/gtest.h>

#include <cctype>
#include <unistd.h>

#include "com/late.h"
#include "datastore/DataStoreJet.h"
#include "datastore/RecordLockSQL.h"
#include "lock_holder.h"
#include "store_fixture.h"

namespace benivo::testds {
namespace {

class LockTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
    store->Connect();
  }
  void TearDown() override {
    store = nullptr;
    StoreTest::TearDown();
  }
  std::int32_t LockRows() {
    auto rs = store->Query("SELECT COUNT(*) FROM INTERNAL_locks");
    auto n = rs->Value(0).ToInt32();
    rs->Close();
    return n;
  }
  com::ComPtr<DataStoreJet> store;
};

// The holder on another computer or in another program of this one: held while it lives,
// taken over once it has died.
TEST_F(LockTest, HeldWhileHolderLivesTakenOverAfterItDies) {
  for (const char* computer : {"PC-OTHER", ""}) {
    SCOPED_TRACE(*computer ? computer : "this computer");
    JetLockHolder holder(path, computer, *app);
    ASSERT_TRUE(holder.Locked());
    {
      auto lock = store->GetNewRecordLock();
      lock->GetLock("donor", 1);
      EXPECT_FALSE(lock->Locked());
      EXPECT_EQ(lock->LockInfo()->UserId(), 9);
      EXPECT_EQ(lock->LockInfo()->ComputerName(), *computer ? computer : RecordLockJet::OwnComputerName());
      EXPECT_GT(lock->LockInfo()->Timestamp().days, 0);
    }
    holder.Kill();
    {
      auto lock = store->GetNewRecordLock();
      lock->GetLock("donor", 1);
      EXPECT_TRUE(lock->Locked());
      EXPECT_TRUE(lock->OwnsRow());
      EXPECT_EQ(LockRows(), 1);
      auto rs = store->Query("SELECT [user], computername FROM INTERNAL_locks");  // the new row is ours
      EXPECT_EQ(rs->Value(0).ToInt32(), 7);
      EXPECT_EQ(rs->Value(1).ToString(), RecordLockJet::OwnComputerName());
      rs->Close();
    }
    EXPECT_EQ(LockRows(), 0);  // released with the object
  }
}

// The whole-database lock needs the file to itself: another computer holding it refuses the
// lock, and so does another program (another user's or a second one) of this computer; the
// roster names the computer either is on.
TEST_F(LockTest, DatabaseLockRefusedWhileAnybodyElseIsConnected) {
  for (const char* computer : {"PC-OTHER", ""}) {
    SCOPED_TRACE(*computer ? computer : "this computer");
    {
      JetLockHolder holder(path, computer, *app);
      auto lock = store->GetNewRecordLock();
      lock->GetDBLock();
      EXPECT_FALSE(lock->Locked());
      ASSERT_TRUE(lock->ConnectedUserRoster());
      ASSERT_EQ(lock->ConnectedUserRoster()->Count(), 1);
      EXPECT_EQ(lock->ConnectedUserRoster()->Item(1).ToString(), *computer ? computer : RecordLockJet::OwnComputerName());
      EXPECT_EQ(LockRows(), 1);  // only the child's record lock; no database row was written
      com::Variant count, users("as passed");
      EXPECT_TRUE(com::Call(lock, "UsersConnected", com::Ref(count), com::Ref(users)).ToBool());
      EXPECT_EQ(count.ToInt32(), 1);
      EXPECT_EQ(users.ToString(), "as passed");
    }
    auto lock = store->GetNewRecordLock();
    lock->GetDBLock();
    EXPECT_TRUE(lock->Locked());
    com::Variant count(5), users;
    EXPECT_FALSE(com::Call(lock, "UsersConnected", com::Ref(count), com::Ref(users)).ToBool());
    EXPECT_EQ(count.ToInt32(), 0);
  }
}

// The store's Locked: no database row answers false and writes none; a row left by a computer
// that has gone is cleared by the test itself; while another holds the file it answers true.
TEST_F(LockTest, TheStoresLockedTestClearsADatabaseRowLeftBehind) {
  EXPECT_FALSE(store->Locked());
  EXPECT_EQ(LockRows(), 0);
  store->Execute("INSERT INTO INTERNAL_locks ([key],[record],[user],computername) VALUES ('database',1,9,'PC-GONE')");
  EXPECT_FALSE(store->Locked());
  EXPECT_EQ(LockRows(), 0);

  JetLockHolder holder(path, "PC-OTHER", *app);
  ASSERT_TRUE(holder.Locked());
  store->Execute("INSERT INTO INTERNAL_locks ([key],[record],[user],computername) VALUES ('database',1,9,'PC-OTHER')");
  EXPECT_TRUE(store->Locked());
  EXPECT_EQ(LockRows(), 2);  // the holder's record lock and its database row stay
}

// Nobody signed in: the database row names user 0.
TEST_F(LockTest, DatabaseLockWithNobodySignedInNamesUserZero) {
  app->security->signedIn = false;
  auto lock = store->GetNewRecordLock();
  lock->GetDBLock();
  ASSERT_TRUE(lock->Locked());
  auto rs = store->Query("SELECT [user], [record] FROM INTERNAL_locks WHERE [key]='database'");
  ASSERT_FALSE(rs->EOF_());
  EXPECT_EQ(rs->Value(0).ToInt32(), 0);
  EXPECT_EQ(rs->Value(1).ToInt32(), 1);
  rs->Close();
}

// Released after its user signed out: no session, nothing deleted.
TEST_F(LockTest, ReleasingWithoutASessionDeletesNothing) {
  auto lock = store->GetNewRecordLock();
  lock->GetLock("donor", 2);
  ASSERT_TRUE(lock->Locked());
  app->security->signedIn = false;
  app->security->hasSession = false;
  lock = nullptr;
  EXPECT_EQ(LockRows(), 1);
}

TEST_F(LockTest, SameProgramTwiceSharesTheRowOnlyTheFirstOwnsIt) {
  auto first = store->GetNewRecordLock();
  first->GetLock("don'or", 5);  // a quote in the key is written doubled
  ASSERT_TRUE(first->Locked());
  {
    auto second = store->GetNewRecordLock();
    second->GetLock("don'or", 5);
    EXPECT_TRUE(second->Locked());
    EXPECT_FALSE(second->OwnsRow());
  }
  EXPECT_EQ(LockRows(), 1);  // the second left the row alone
  first = nullptr;
  EXPECT_EQ(LockRows(), 0);
}

// Rows as other versions or hands leave them: this program's own row, and a row of this
// computer that names no program, count as held here whatever the case and surrounding blanks
// of the computer name; a row without time or computer is read as the zero date and empty text
// and, no computer having it open, is taken over.
TEST_F(LockTest, HolderRowsAreReadWithoutRegardToCaseBlanksOrMissingValues) {
  std::string lower = RecordLockJet::OwnComputerName();
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  store->Execute("INSERT INTO INTERNAL_locks ([key],[record],[user],computername,[process]) VALUES ('donor',4,7,'  " +
                 lower + " '," + std::to_string(::getpid()) + ")");
  store->Execute("INSERT INTO INTERNAL_locks ([key],[record],[user],computername) VALUES ('donor',5,8,'" + lower + "')");
  for (int record : {4, 5}) {  // this program's row; a row of this computer naming no program
    auto own = store->GetNewRecordLock();
    own->GetLock("donor", record);
    EXPECT_TRUE(own->Locked()) << record;
    EXPECT_FALSE(own->OwnsRow()) << record;
  }

  store->Execute("INSERT INTO INTERNAL_locks ([key],[record],[user]) VALUES ('donor',6,8)");
  auto taken = store->GetNewRecordLock();
  taken->GetLock("donor", 6);
  EXPECT_TRUE(taken->Locked());
  EXPECT_EQ(taken->LockInfo()->UserId(), 8);
  EXPECT_EQ(taken->LockInfo()->Timestamp().days, 0);
  EXPECT_EQ(taken->LockInfo()->ComputerName(), "");
  EXPECT_EQ(LockRows(), 3);
}

// The holder record is a plain record: callers read and fill its four fields by name.
TEST_F(LockTest, HolderRecordFieldsAreReadAndWrittenByName) {
  auto info = com::MakeObject<RecordLockInfo>();
  com::Put(info, "UserId", 12);
  com::Put(info, "Timestamp", com::Variant(com::Date{45000.25}));
  com::Put(info, "Locked", true);
  com::Put(info, "ComputerName", "PC-07");
  EXPECT_EQ(com::Get(info, "UserId").ToInt32(), 12);
  EXPECT_EQ(com::Get(info, "Timestamp").ToDouble(), 45000.25);
  EXPECT_TRUE(com::Get(info, "Locked").ToBool());
  EXPECT_EQ(com::Get(info, "ComputerName").ToString(), "PC-07");
}

// A lock a client makes of its own starts empty and is bound to no database: it takes no lock,
// what needs the database raises 3704, and dropping it touches no row.
TEST_F(LockTest, AClientsOwnLockStartsEmptyAndNeedsADatabase) {
  const com::ComPtr<RecordLock> locks[] = {com::MakeObject<RecordLockJet>(), com::MakeObject<RecordLockSQL>()};
  for (const auto& lock : locks) {
    SCOPED_TRACE(lock->ErrorSource());
    EXPECT_EQ(lock->LockKey(), "");
    EXPECT_EQ(lock->LockIndex(), 0);
    EXPECT_FALSE(lock->Locked());
    EXPECT_TRUE(lock->OwnsRow());
    ASSERT_TRUE(lock->LockInfo());
    EXPECT_EQ(lock->LockInfo()->UserId(), 0);
    com::Call(com::Variant(lock.get()), "GetLock", "donor", 1);  // placing fails: untaken, silently
    EXPECT_FALSE(lock->Locked());
    EXPECT_EQ(lock->LockKey(), "donor");
    try {
      com::Variant count, users;
      lock->UsersConnectedByRef(count, users);
      ADD_FAILURE() << "a lock without a database counted its users";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 3704);
    }
  }
  EXPECT_EQ(LockRows(), 0);
}

TEST_F(LockTest, AnotherUserOfThisProgramDoesNotShareTheLock) {
  auto first = store->GetNewRecordLock();
  first->GetLock("donor", 3);
  ASSERT_TRUE(first->Locked());
  app->security->currentUser->userId = 8;
  auto second = store->GetNewRecordLock();
  second->GetLock("donor", 3);
  EXPECT_FALSE(second->Locked());
  EXPECT_EQ(second->LockInfo()->UserId(), 7);
}

TEST_F(LockTest, InsertFailingForAnotherReasonLeavesUnlockedSilently) {
  store->Execute("DROP TABLE INTERNAL_locks");
  auto lock = store->GetNewRecordLock();
  EXPECT_NO_THROW(lock->GetLock("donor", 1));
  EXPECT_FALSE(lock->Locked());
}

TEST_F(LockTest, NoCurrentUserRaisesThePlacingError) {
  app->security->currentUser = nullptr;
  auto lock = store->GetNewRecordLock();
  try {
    lock->GetLock("donor", 1);
    FAIL() << "expected an error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1);
    EXPECT_EQ(e.description(), "An error occurred while attempting to place a lock");
  }
  EXPECT_FALSE(lock->Locked());
}

TEST_F(LockTest, DeleteAllLocksBySelection) {
  struct Case { std::int32_t user; bool ownComputer; std::int32_t left; };
  const Case cases[] = {{0, false, 0}, {-1, true, 1}, {9, false, 2}};
  for (const auto& c : cases) {
    store->Execute("DELETE FROM INTERNAL_locks");
    store->Execute("INSERT INTO INTERNAL_locks ([key],[record],[user],computername) VALUES ('donor',1,7," +
                   std::string("'") + RecordLockJet::OwnComputerName() + "')");
    store->Execute("INSERT INTO INTERNAL_locks ([key],[record],[user],computername) VALUES ('donor',2,8,'PC-OTHER')");
    auto lock = store->GetNewRecordLock();
    lock->DeleteAllLocks(c.user, c.ownComputer ? RecordLockJet::OwnComputerName() : "");
    EXPECT_FALSE(lock->Locked());
    EXPECT_EQ(LockRows(), c.left) << c.user;
  }
}

// Six programs contend for one record lock, replacing stale rows as they go (lock_holder.h):
// one holder at a time, and a lost race to a stale row raises only the duplicate-key error.
TEST_F(LockTest, ContendedLocksAreHeldByOneTakerAtATime) {
  store->Execute("CREATE TABLE tally (id LONG PRIMARY KEY, n LONG)");
  store->Execute("INSERT INTO tally (id, n) VALUES (1, 0)");
  ContendForOneLock(*app, 6, 100, [&] {
    auto mine = com::MakeObject<DataStoreJet>();
    mine->Attach(path);
    return mine;
  });
}

}  // namespace
}  // namespace benivo::testds
