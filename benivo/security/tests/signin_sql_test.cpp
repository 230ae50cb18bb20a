// Sign-in and sign-out on a SQL Server database (the test run's PostgreSQL server).
#include "datastore/RecordLock.h"
#include "security/modSecurityHelper.h"
#include "signin_cases.h"
#include "rights_cases.h"
#include "users_cases.h"

namespace benivo::sectest {
namespace {

class SqlSignin : public SecurityTest {
 protected:
  bool OnServer() const override { return true; }
};
BV_SIGNIN_TESTS(SqlSignin)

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
