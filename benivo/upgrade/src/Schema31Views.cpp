// The gift and donation row sources of schema 31 (810), made anew with the online fundraising
// links, the fundraiser and the recurring profile of a payment; their texts are shared with new
// databases (schema/GiftRowSources.h).
#include "schema/GiftRowSources.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

std::vector<RowSource> GiftRowSources(bool server) { return schema::GiftRowSources(server); }

// The seven, then the three summaries the program reads that no earlier step made, so that an
// upgraded database has every row source a new one has, with the same columns.
void ReplaceGiftRowSources(SchemaStep& s) {
  if (!s.Gate(10)) return;
  const schema::Target target = DocumentTarget();
  schema::InstallRowSources(GiftRowSources(target.server), target);
  schema::InstallRowSources(schema::SummaryRowSources(), target);
}

}  // namespace benivo::modUpgrade
