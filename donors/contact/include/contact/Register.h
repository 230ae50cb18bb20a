// The creatable classes of the contact part of the donors module, registered by ProgID.
#pragma once

#include "com/registry.h"

namespace donors::contact {

// "Donors.ContactManage", "Donors.RelationshipManage", "Donors.GroupManage", "Donors.Groups" and
// the module's other contact, relationship, group and VaredIdadid classes (each ".1" with its
// version-independent name).
void RegisterContactClasses(com::ClassRegistry& registry);

}  // namespace donors::contact
