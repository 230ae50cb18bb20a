// The mailing handler object. On "mailing-fields" it adds the add-in's merge-field schema
// (cache/lists/template-fields.xml in its folder, when the file is there) to the mailing pages'
// schemas under "events-center-mailing-fields"; on "mailing-data" it registers, in the open
// database's dialect, the joins, field mappings and field lookups from which the merge-data
// preparation fills each recipient's event fields. Only constants enter the texts (true, the
// fiscal years' bounds as date literals, the participant statuses); a lookup's "<<donorId>>" is
// the recipient's donor id, which the preparation puts in as a number. Every other key is
// ignored; errors reach the caller.
#pragma once

#include <string>
#include <vector>

#include "integration/Handler.h"
#include "kit/Registrations.h"

namespace events::integration {

using MailingEntry = kit::MailingEntry;

// The registrations of "mailing-data" in order: 8 queries, 25 field mappings, 7 field lookups.
// The fiscal-year joins are as written, before their macros are replaced.
std::vector<MailingEntry> MailingEntries(bool sqlServer);

class MailingHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;
  void LoadMailingFields();
  void MailingInfoInit();
};

}  // namespace events::integration
