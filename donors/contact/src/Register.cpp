// The ProgIDs of the contact classes (see Register.h).
#include "contact/Register.h"

#include "com/guid.h"
#include "contact/ContactManage.h"

namespace donors::contact {

void RegisterContactClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<ContactManage>("Donors.ContactManage.1", com::MakeGuid("6E2A4C30-1B7D-4E5A-8C13-3A0F5B2D7E01"));
}

}  // namespace donors::contact
