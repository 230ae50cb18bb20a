// Sign-in and sign-out on a SQL Server database (the test run's PostgreSQL server).
#include "datastore/RecordLock.h"
#include "security/modSecurityHelper.h"
#include "signin_cases.h"
#include "rights_cases.h"
#include "users_cases.h"
#include "com/strings.h"
#include "testing/pg_server.h"

namespace benivo::sectest {
namespace {

class SqlSignin : public SecurityTest {
 protected:
  bool OnServer() const override { return true; }
};
BV_SIGNIN_TESTS(SqlSignin)

// A database of an older build (the donor flags without their default, rows holding NULL
// there, no unique index on the user names) is mended at its first sign-in and remembers it:
// the next sign-in alters nothing, so a default dropped meanwhile stays dropped.
TEST_F(SqlSignin, AnOlderDatabaseIsMendedAtItsFirstSignInOnly) {
  testing_support::PgClient pg(com::ToLower(path));
  auto state = [&] {
    return pg.Value("SELECT coalesce((SELECT column_default FROM information_schema.columns WHERE table_schema = 'dbo' "
                    "AND table_name = 'donor_donors' AND column_name = 'deleted'), 'no default') || ', ' || "
                    "(SELECT count(*) FROM dbo.donor_donors WHERE deleted IS NULL) || ' null, ' || "
                    "(SELECT count(*) FROM pg_indexes WHERE schemaname = 'dbo' AND tablename = 'internal_users' AND "
                    "indexdef LIKE 'CREATE UNIQUE INDEX%(fullname%') || ' unique, ' || "
                    "(SELECT count(*) FROM dbo.internal_settings WHERE settingname LIKE 'db_mended_%') || ' remembered'");
  };
  const std::string index = pg.Value(
      "SELECT indexname FROM pg_indexes WHERE schemaname = 'dbo' AND tablename = 'internal_users' AND indexdef LIKE "
      "'CREATE UNIQUE INDEX%(fullname%'");
  ASSERT_EQ(pg.Exec("DELETE FROM dbo.internal_settings WHERE settingname LIKE 'db_mended_%'; DROP INDEX dbo.\"" + index +
                    "\"; ALTER TABLE dbo.donor_donors ALTER COLUMN deleted DROP NOT NULL, ALTER COLUMN deleted DROP "
                    "DEFAULT; INSERT INTO dbo.donor_donors (display, deleted) VALUES ('Old Donor', NULL)"),
            "");
  ASSERT_EQ(state(), "no default, 1 null, 0 unique, 0 remembered");
  ASSERT_TRUE(SignInAs("Ada"));
  EXPECT_EQ(state(), "0, 0 null, 1 unique, 2 remembered");
  security->SignOut();

  ASSERT_EQ(pg.Exec("ALTER TABLE dbo.donor_donors ALTER COLUMN deleted DROP DEFAULT"), "");
  ASSERT_TRUE(SignInAs("Ada"));
  EXPECT_EQ(state(), "no default, 0 null, 1 unique, 2 remembered") << "the second sign-in altered the table";
  security->SignOut();
}

class SqlUsers : public UsersFixture {
 protected:
  bool OnServer() const override { return true; }
};
BV_USERS_TESTS(SqlUsers)

class SqlRights : public RightsFixture {
 protected:
  bool OnServer() const override { return true; }
};
BV_RIGHTS_TESTS(SqlRights)

}  // namespace
}  // namespace benivo::sectest
