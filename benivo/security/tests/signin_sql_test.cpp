// Sign-in and sign-out on a SQL Server database (the test run's PostgreSQL server).
#include "datastore/RecordLock.h"
#include "security/modSecurityHelper.h"
#include "signin_cases.h"

namespace benivo::sectest {
namespace {

class SqlSignin : public SecurityTest {
 protected:
  void SetUp() override { SetUpHost(true); }
};
BV_SIGNIN_TESTS(SqlSignin)

}  // namespace
}  // namespace benivo::sectest
