// The mailing handler object. "mailing-fields" adds the add-in's merge-field schema
// (cache/lists/template-fields.xml in its folder) as "volunteer-center-mailing-fields" when the
// file is there; "mailing-data" registers the seven joins onto the merge query, the nine field
// mappings and the three table lookups, reading the open database's dialect after the first
// three joins and again before the lookups (a failure there keeps what came before). The joins over a donor's
// hours are key joins: the total as a correlated sum and the latest hours as a probe of the one
// hour row that no other of the donor's follows (latest day, then highest id), so a merge reads
// only its recipients' hours. Only constants enter the texts; a lookup's `<<donorId>>` is the
// recipient's id, which the merge preparation puts in as a number.
#pragma once

#include <vector>

#include "addin/Handler.h"
#include "kit/Registrations.h"

namespace volunteers::addin {

// Every registration of "mailing-data" in order, in one dialect.
std::vector<events::kit::MailingEntry> VolunteerMailingEntries(bool sqlServer);

class MailingHandler : public HandlerObject {
 public:
  void EventHandler(com::Variant& Ev) override;
  // "mailing-fields": the merge-field schema, when its file is there.
  void LoadMailingFields();
  // "mailing-data": the joins, mappings and lookups into the registry taken once.
  void MailingInfoInit();
  const com::DispatchTable& Table() const override;
};

}  // namespace volunteers::addin
