// The payments library's creatable classes.
#include "payments/Register.h"

#include "com/guid.h"
#include "com/registry.h"

namespace donations {

void RegisterPaymentClasses(com::ClassRegistry&) {}

}  // namespace donations
