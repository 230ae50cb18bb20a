// The Jet data store's users: the security model, sign-in names and hints, adding and deleting
// a user with its "assigned to" entry, and the rollback when a step inside fails.
#include <gtest/gtest.h>

#include "com/error.h"
#include "datastore/DataStoreJet.h"
#include "store_fixture.h"
#include "user_race.h"

namespace benivo::testds {
namespace {

using com::Variant;

// Each test gets a new Jet file from StoreTest and one store attached to it, so user ids and
// settings never carry over. Results are checked both through the store's own answers and by SQL
// on the same file.
class UsersTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
  }
  void TearDown() override {
    // The store is released before the base class deletes the folder, because the file it is
    // attached to lies in there.
    store = nullptr;
    StoreTest::TearDown();
  }
  // Reads the first column of the first row, so it serves for a single value such as [order] as
  // well as for COUNT(*). The query must return a row, as the end of the recordset is not tested.
  std::int32_t Count(const std::string& sql) {
    auto rs = store->Query(sql);
    auto n = rs->Value(0).ToInt32();
    rs->Close();
    return n;
  }
  com::ComPtr<DataStoreJet> store;
};

TEST_F(UsersTest, SecurityModelFromTheSetting) {
  struct Case { const char* text; std::int32_t model; };
  // A nullptr text leaves the row out altogether, which must give 0 just as the unknown "other"
  // does. "USERS" shows that upper case is accepted.
  const Case cases[] = {{"protected", 1}, {"USERS", 2}, {"UsersAndRoles", 4}, {"", 0}, {"other", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    // settingName is the primary key, so the previous case's row has to go before the next insert.
    store->Execute("DELETE FROM INTERNAL_settings WHERE settingName='security'");
    if (c.text)
      store->Execute(std::string("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', '") +
                     c.text + "')");
    EXPECT_EQ(store->SecurityModel(), c.model) << (c.text ? c.text : "no row");
  }
}

TEST_F(UsersTest, NamesAndHints) {
  // Cy is inactive, Ann appears twice and Bo is deleted. "users" must list Ann once and leave Cy
  // out, "protected" adds Cy, and Bo shows up under neither. Cy is inserted first yet expected
  // last, so insertion order does not decide the list.
  store->Execute("INSERT INTO INTERNAL_users (fullName, deleted, active, hint) VALUES ('Cy', 0, 0, NULL)");
  store->Execute("INSERT INTO INTERNAL_users (fullName, deleted, active, hint) VALUES ('Ann', 0, -1, 'first')");
  store->Execute("INSERT INTO INTERNAL_users (fullName, deleted, active, hint) VALUES ('Ann', 0, -1, 'second')");
  store->Execute("INSERT INTO INTERNAL_users (fullName, deleted, active) VALUES ('Bo', 1, -1)");
  struct Case { const char* model; std::vector<std::string> names; };
  const Case cases[] = {{"users", {"Ann"}}, {"protected", {"Ann", "Cy"}}};
  for (const auto& c : cases) {
    store->Execute("DELETE FROM INTERNAL_settings WHERE settingName='security'");
    store->Execute(std::string("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', '") +
                   c.model + "')");
    auto names = store->Usernames();
    std::vector<std::string> got;
    for (const auto& v : names->Items()) got.push_back(v.ToString());
    EXPECT_EQ(got, c.names) << c.model;
  }
  EXPECT_EQ(store->UserHint("Ann"), "first");  // the lower id
  EXPECT_EQ(store->UserHint("Cy"), "");        // null hint
  EXPECT_EQ(store->UserHint("Nobody"), "");
}

TEST_F(UsersTest, AddUserMakesItsAssignedToEntry) {
  store->Execute("INSERT INTO donor_list_assignedto ([value], [order], [default], [visible], FKuserid) "
                 "VALUES ('someone else', 4, 0, -1, 0)");
  // The apostrophe has to survive the store's SQL: it is stored once, and doubled only in the
  // query's literal below.
  std::int32_t id = store->AddUser("Dan O'Neil");
  EXPECT_GT(id, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM INTERNAL_users WHERE fullName='Dan O''Neil' AND roleId=2"), 1);
  // The highest [order] so far is 4, so the new entry gets 5.
  EXPECT_EQ(Count("SELECT [order] FROM donor_list_assignedto WHERE FKuserid=" + std::to_string(id)), 5);
  try {
    store->AddUser("Dan O'Neil");
    FAIL() << "a second user of the same name";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Could not add user. A user with the same name already exists.");
  }
}

// An older database takes the unique index on the user names at the mend, once it holds no
// two users of one name; then programs adding one name at once end with one user of that name,
// kept exactly as typed, and every other program is told the name is taken.
TEST_F(UsersTest, OneNameIsAddedOnceEvenByProgramsAddingItAtOnce) {
  // These rows get userId 1 and 2 from the new table's counter, which the delete and the final
  // query below rely on. Jet compares text without regard to case, so the two names clash.
  store->Execute("INSERT INTO INTERNAL_users (fullName) VALUES ('Ann')");
  store->Execute("INSERT INTO INTERNAL_users (fullName) VALUES ('ANN')");
  auto mended = [&] { return Count("SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName='db_mended_user_names'"); };
  store->MendDatabase();
  EXPECT_EQ(mended(), 0) << "two users share a name: the index waits";
  store->Execute("DELETE FROM INTERNAL_users WHERE userId=2");
  store->MendDatabase();
  EXPECT_EQ(mended(), 1);
  EXPECT_THROW(store->Execute("INSERT INTO INTERNAL_users (fullName) VALUES ('ann')"), com::ComError);

  const std::string name = "  Hal O'Hara ";
  // Each contender opens its own store on the same file, so the race runs between separate stores
  // and not inside one. With 4 programs the sorted answers are three refusals, then "added", since
  // "C" sorts before "a".
  EXPECT_EQ(AddOneNameAtOnce(4, name,
                             [&] {
                               auto mine = com::MakeObject<DataStoreJet>();
                               mine->Attach(path);
                               return mine;
                             }),
            OneAddedOthersRefused(4));
  // Ids above 2 leave out the first Ann, so only rows made by the race can appear.
  auto rs = store->Query("SELECT fullName FROM INTERNAL_users WHERE userId > 2");
  ASSERT_FALSE(rs->EOF_());
  EXPECT_EQ(rs->Value(0).ToString(), name);
  rs->MoveNext();
  EXPECT_TRUE(rs->EOF_());
  rs->Close();
}

TEST_F(UsersTest, AddUserTakesOverAnEntryOfTheSameName) {
  store->Execute("INSERT INTO donor_list_assignedto ([value], [order], [default], [visible], FKuserid) "
                 "VALUES ('eve adams', 1, 0, -1, 0)");
  // The entry is matched despite its lower case, then takes the new spelling, the user's id and
  // the default flag, which was 0.
  std::int32_t id = store->AddUser("Eve Adams");
  auto rs = store->Query("SELECT [value], FKuserid, [default] FROM donor_list_assignedto");
  EXPECT_EQ(rs->Value(0).ToString(), "Eve Adams");
  EXPECT_EQ(rs->Value(1).ToInt32(), id);
  EXPECT_TRUE(rs->Value(2).ToBool());
  rs->MoveNext();
  EXPECT_TRUE(rs->EOF_());  // no second entry
  rs->Close();
}

TEST_F(UsersTest, FailureInsideAddUserRollsBack) {
  // Without this table AddUser cannot write the entry, so the user row must be undone too. Level 0
  // afterwards shows that no transaction stays open to swallow later statements.
  store->Execute("DROP TABLE donor_list_assignedto");
  EXPECT_THROW(store->AddUser("Fay"), com::ComError);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM INTERNAL_users"), 0);
  EXPECT_EQ(store->Manager()->TransactionLevel(), 0);
}

TEST_F(UsersTest, DeleteUserKeepsTheEntryWithoutUser) {
  std::int32_t id = store->AddUser("Gus");
  auto gus = com::MakeObject<hostdouble::User>();
  gus->userId = id;
  // DeleteUser judges the user by this list as well as the file. The list shares the object, so
  // changes to gus below reach it.
  app->security->users->users.push_back(gus);

  gus->lastSignin = Variant("3/1/2026 9:00:00");
  EXPECT_THROW(store->DeleteUser(id), com::ComError);
  // A refusal is both thrown and recorded by the shell; only the start of this message is
  // compared.
  EXPECT_EQ(app->shell->errors.back().message.rfind("Once a user has signed in, you may not delete them.", 0), 0u);
  EXPECT_THROW(store->DeleteUser(id + 100), com::ComError);
  EXPECT_EQ(app->shell->errors.back().message, "Could not delete user. The user does not exist.");

  // An empty sign-in value means never signed in, which lets the same call succeed.
  gus->lastSignin = Variant();
  store->DeleteUser(id);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM INTERNAL_users"), 0);
  // The entry outlives its user with FKuserid and [default] back at 0, the state in which AddUser
  // can take it over again.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_list_assignedto WHERE [value]='Gus' AND FKuserid=0 AND [default]=0"), 1);
}

}  // namespace
}  // namespace benivo::testds
