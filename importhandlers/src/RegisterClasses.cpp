/*
 * Enters the import handlers and their helper classes in the class registry, each under a
 * "BVHandler." name and a fixed class id, so that a caller can ask for them without knowing the
 * C++ types.
 */
#include "com/guid.h"
#include "com/registry.h"
#include "importhandlers/AttribHandler.h"
#include "importhandlers/CustomFieldHandler.h"
#include "importhandlers/DonorInfoHandler.h"
#include "importhandlers/FieldHandler.h"
#include "importhandlers/GroupHandler.h"
#include "importhandlers/ImportHandler.h"
#include "importhandlers/MembershipHandler.h"
#include "importhandlers/PaymentTypeHandler.h"
#include "importhandlers/RecurringHandler.h"
#include "importhandlers/Register.h"
#include "importhandlers/UserHandler.h"
#include "importhandlers/cMapFields.h"

namespace bvhandler {

// Name and class id together identify a class to its callers, so an existing pair must stay as it
// is: code that asks by the old name or id would no longer find the class. The ids differ only in
// their last byte, which counts up in hexadecimal from 01 to 13, so a class added at the end would
// take 14.
void RegisterHandlerClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<cGroupHandler>("BVHandler.cGroupHandler", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B01"));
  registry.RegisterClass<cGroupHandlerOutlook>("BVHandler.cGroupHandlerOutlook",
                                               com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B02"));
  registry.RegisterClass<cAttribHandler>("BVHandler.cAttribHandler", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B03"));
  registry.RegisterClass<cAttribs>("BVHandler.cAttribs", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B04"));
  registry.RegisterClass<cMapFields>("BVHandler.cMapFields", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B05"));
  registry.RegisterClass<cCustomHandler>("BVHandler.cCustomHandler", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B06"));
  // Gift fields have a handler apart from the donor fields because they use their own metadata
  // tables and cache: field 2 here is not field 2 of cCustomHandler.
  registry.RegisterClass<cCustomDonationHandler>("BVHandler.cCustomDonationHandler",
                                                 com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B07"));
  registry.RegisterClass<cCustomField>("BVHandler.cCustomField", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B08"));
  registry.RegisterClass<cCustomListItem>("BVHandler.cCustomListItem",
                                          com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B09"));
  // The last byte is hexadecimal, so 09 is followed by 0A and, further down, 0F by 10.
  registry.RegisterClass<cParseName>("BVHandler.cParseName", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B0A"));
  registry.RegisterClass<cImportHandler>("BVHandler.cImportHandler", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B0B"));
  // cUser, the item type of this handler, gets no entry: the handler creates those objects itself
  // while filling its caches.
  registry.RegisterClass<cUserHandler>("BVHandler.cUserHandler", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B0C"));
  registry.RegisterClass<cPaymentTypeHandler>("BVHandler.cPaymentTypeHandler",
                                              com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B0D"));
  registry.RegisterClass<cPaymentType>("BVHandler.cPaymentType", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B0E"));
  registry.RegisterClass<cMembershipLevelHandler>("BVHandler.cMembershipLevelHandler",
                                                  com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B0F"));
  registry.RegisterClass<cMembershipHandler>("BVHandler.cMembershipHandler",
                                             com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B10"));
  registry.RegisterClass<cFieldHandler>("BVHandler.cFieldHandler", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B11"));
  registry.RegisterClass<cRecurringHandler>("BVHandler.cRecurringHandler",
                                            com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B12"));
  registry.RegisterClass<cDonorInfoHandler>("BVHandler.cDonorInfoHandler",
                                            com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B13"));
}

}  // namespace bvhandler
