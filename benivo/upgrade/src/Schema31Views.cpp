// The gift and donation row sources of schema 31 (810), made anew with the online fundraising
// links, the fundraiser and the recurring profile of a payment; their texts are shared with new
// databases (schema/GiftRowSources.h). On a file the payments' figure index comes first.
#include "procedures/common.h"
#include "schema/GiftRowSources.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/StoredQueries.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

std::vector<RowSource> GiftRowSources(bool server) { return schema::GiftRowSources(server); }

namespace {
const char* const kGiftFigureIndex = "idx_gift_figures";
const char* const kPayments = "donor_gifts_payments";
}  // namespace

// The figures' columns after the gift and the payment type, so that the list's sub-selects of a
// gift's payments (and the test for a payment of a listed type) read the index alone; on both
// engines, as a new database has it.
std::string GiftFigureIndexStatement() {
  return std::string("CREATE INDEX [") + kGiftFigureIndex + "] ON " + kPayments +
         " (giftId, paymentType, expectedAmount, actualAmount, receiptedAmount, expectedDate, actualDate)";
}

// The seven, the gift list's unordered twin, then the three summaries the program reads that no
// earlier step made, so that an upgraded database has every row source a new one has, with the
// same columns.
void ReplaceGiftRowSources(SchemaStep& s) {
  if (!s.Gate(10)) return;
  const schema::Target target = DocumentTarget();
  DropIndex(kGiftFigureIndex, kPayments);
  Execute(GiftFigureIndexStatement());
  // Each of the seven is dropped (any failure passed over) and made in the dialect the provider
  // names just before its creation.
  const std::vector<RowSource> named = GiftRowSources(target.server);
  for (std::size_t i = 0; i < named.size(); ++i) {
    target.ExecuteIgnoringErrors("DROP VIEW " + named[i].name);
    Execute(GiftRowSources(modCommon::IsSqlServerDocument())[i].create);
  }
  // The gift list's unordered twin, which the program's own readers (the donor summary among
  // them) read.
  schema::InstallRowSources({schema::GiftListRows(target.server)}, target);
  // The file's donor summary reads the gift list's payments and the donors' last and top
  // payments by key from here on.
  if (!target.server) ReplaceStoredQuery("vw_donor_gift_summary_query", kSchema31);
  schema::InstallRowSources(schema::SummaryRowSources(), target);
}

}  // namespace benivo::modUpgrade
