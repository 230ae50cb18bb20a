// User accounts and their administration on a Jet file.
#include "users_cases.h"

namespace benivo::sectest {
namespace {

class JetUsers : public UsersFixture {};
BV_USERS_TESTS(JetUsers)

}  // namespace
}  // namespace benivo::sectest
