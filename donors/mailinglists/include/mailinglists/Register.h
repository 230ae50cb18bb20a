// The creatable classes of the donors module's mailing lists, registered by ProgID.
#pragma once

#include "com/registry.h"

namespace donors::mailinglists {

// "Donors.ListManage", "Donors.MailingList", "Donors.MailingLists", "Donors.EmailServiceManage"
// and the two services' classes (each ".1" with its version-independent name).
void RegisterMailingListClasses(com::ClassRegistry& registry);

}  // namespace donors::mailinglists
