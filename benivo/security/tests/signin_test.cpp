// Sign-in and sign-out on a Jet file.
#include "datastore/RecordLock.h"
#include "security/modSecurityHelper.h"
#include "signin_cases.h"

namespace benivo::sectest {
namespace {

class JetSignin : public SecurityTest {};
BV_SIGNIN_TESTS(JetSignin)

}  // namespace
}  // namespace benivo::sectest
