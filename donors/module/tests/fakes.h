// The module tests' scriptable stand-in for the host objects the module calls by name: the
// shared test fake (testing/fake.h). Made with a name, it logs every call and put in a log its
// children share ("App.shell.errorunexpected(…)"), answers what the test gave a member, reads
// puts back, and answers an unknown property read with a new child fake kept under that name.
#pragma once

#include "testing/fake.h"

namespace donors::module::testing {

using testing_support::Fake;
using testing_support::V;

}  // namespace donors::module::testing
