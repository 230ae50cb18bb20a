// Columns this program's new databases have and no earlier step makes, made first in the step
// to 31 on both engines so that an upgraded database reads as a new one.
//
// The gift's own figures: the money received on the gift (`Amount`), the date of its first
// payment received (`GiftDate`) and the deducted amount (`deductedAmount`, 0 until a gift is
// written). The donors module reads them for a donor's giving figures and writes them whenever it
// refreshes them; the server's aggregate procedures read them too, so they stand before those
// procedures are installed. The values are derived from the payments as the donors module
// derives them: a gift with payments holds the sum of the payments received (those with an
// actual date) and the first actual date; a gift without payments keeps Null.
//
// The donor's giving figures on its aggregates row (totals, counts, first and last gifts, this
// and last year's giving), which the donors module keeps and its pages and the donor list views
// read: a file from schema 22 has only the group and mailing-list texts there. Where the step
// adds them on a file, the donors module's refresh fills them at once (a server's refresh runs
// at the end of the step).
//
// The users' last sign-in time (`lastSignin`), which the sign-in writes: a file has it from the
// step to 24, a server database starts the chain at 29 without it.
//
// On a server, the donors' group names as long as the aggregate procedures write them: they join
// a donor's group names whole, as a new server database holds them (a long text), so a bounded
// column would refuse a donor whose names pass its width and fail the refresh.
#include <algorithm>
#include <string>
#include <vector>

#include "com/late.h"
#include "com/strings.h"
#include "procedures/common.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

const char* const kGifts = "donor_gifts";

// The gift indexes that hold the figures, by name, as a new database has them. On a server the
// received money stays out of them: a payment's write of it is then a heap-only update.
struct GiftIndex {
  const char* name;
  const char* server;
  const char* jet;
};
const GiftIndex kFigureIndexes[] = {
    {"idx_donor_gifts_donor", "DonorId, GiftDate, Id, [deleted], pledge, Acknowledged",
     "DonorId, GiftDate, Id, [deleted], pledge, Amount, Acknowledged"},
    {"idx_donor_gifts_date", "GiftDate, DonorId", "GiftDate, DonorId"},
};

struct AggregateColumn {
  const char* name;
  const char* server;
  const char* jet;
};
const AggregateColumn kGivingColumns[] = {
    {"TotalDonations", "[money] NOT NULL DEFAULT 0", "CURRENCY DEFAULT 0"},
    {"NumberDonations", "[int] NOT NULL DEFAULT 0", "LONG DEFAULT 0"},
    {"AverageDonation", "[money] NOT NULL DEFAULT 0", "CURRENCY DEFAULT 0"},
    {"LargestDonation", "[money] NOT NULL DEFAULT 0", "CURRENCY DEFAULT 0"},
    {"FirstDonationAmount", "[money] NOT NULL DEFAULT 0", "CURRENCY DEFAULT 0"},
    {"FirstDonationDate", "[datetime] NULL", "DATETIME"},
    {"LastDonationAmount", "[money] NOT NULL DEFAULT 0", "CURRENCY DEFAULT 0"},
    {"LastDonationDate", "[datetime] NULL", "DATETIME"},
    {"CYearTotalDonations", "[money] NOT NULL DEFAULT 0", "CURRENCY DEFAULT 0"},
    {"CYearNumberDonations", "[int] NOT NULL DEFAULT 0", "LONG DEFAULT 0"},
    {"PYearTotalDonations", "[money] NOT NULL DEFAULT 0", "CURRENCY DEFAULT 0"},
    {"PYearNumberDonations", "[int] NOT NULL DEFAULT 0", "LONG DEFAULT 0"},
    {"HasUnacknowledgedDonations", "[bit] NOT NULL DEFAULT 0", "YESNO"},
};

// The table's column names in lower case, read from an empty result.
std::vector<std::string> ColumnNames(const std::string& table) {
  const Variant rs = GetDataSet("SELECT * FROM " + Bracket(table) + " WHERE 1 = 0");
  const Variant fields = com::Get(rs, "Fields");
  const std::int32_t count = com::Get(fields, "Count").ToInt32();
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < count; ++i)
    names.push_back(com::AsciiLower(com::Get(com::Call(fields, "Item", i), "Name").ToDisplayString()));
  com::Call(rs, "Close");
  return names;
}

// Whether the table's column is a text of bounded width (not a long text).
bool BoundedText(const std::string& table, const std::string& column) {
  const Variant rs = GetDataSet("SELECT " + Bracket(column) + " FROM " + Bracket(table) + " WHERE 1 = 0");
  const bool bounded = com::Get(com::Call(com::Get(rs, "Fields"), "Item", 0), "Type").ToInt32() == 202;  // adVarWChar
  com::Call(rs, "Close");
  return bounded;
}

bool Holds(const std::vector<std::string>& names, const std::string& column) {
  return std::find(names.begin(), names.end(), com::AsciiLower(column)) != names.end();
}

}  // namespace

std::vector<std::string> GiftFigureStatements(bool server) {
  const std::string zero = VToSQL(Variant(std::int32_t{0}), icNUMBER);
  const std::string received =
      " FROM donor_gifts_payments AS p WHERE p.giftId = donor_gifts.Id AND p.actualDate IS NOT NULL)";
  std::vector<std::string> out = {
      server ? "ALTER TABLE [donor_gifts] ADD [Amount] [money] NULL, [GiftDate] [datetime] NULL, [deductedAmount] "
               "[money] NULL DEFAULT 0"
             : "ALTER TABLE [donor_gifts] ADD [Amount] CURRENCY, [GiftDate] DATETIME, [deductedAmount] CURRENCY "
               "DEFAULT 0",
      UpdateWhereDiffers(kGifts, {{"deductedAmount", zero}}),
      // The server joins the payments grouped once by gift; the file engine takes the gift's own
      // payments through their index.
      server ? "UPDATE donor_gifts SET Amount = r.received, GiftDate = r.firstReceived FROM donor_gifts INNER JOIN "
               "(SELECT p.giftId, SUM(CASE WHEN p.actualDate IS NOT NULL THEN p.actualAmount ELSE " + zero +
               " END) AS received, MIN(p.actualDate) AS firstReceived FROM donor_gifts_payments AS p GROUP BY "
               "p.giftId) AS r ON r.giftId = donor_gifts.Id"
             : "UPDATE donor_gifts SET Amount = (SELECT Nz(Sum(p.actualAmount), " + zero + ")" + received +
                   ", GiftDate = (SELECT Min(p.actualDate)" + received +
                   " WHERE Id IN (SELECT p.giftId FROM donor_gifts_payments AS p)"};
  for (const auto& index : kFigureIndexes)
    out.push_back(std::string("CREATE INDEX [") + index.name + "] ON donor_gifts (" + (server ? index.server : index.jet) +
                  ")");
  return out;
}

std::vector<std::string> GivingColumnStatements(bool server, const std::vector<std::string>& present) {
  std::vector<std::string> out;
  for (const auto& c : kGivingColumns)
    if (!Holds(present, c.name))
      out.push_back("ALTER TABLE [donor_ext_aggregates] ADD " + Bracket(c.name) + " " + (server ? c.server : c.jet));
  return out;
}

std::string SignInColumnStatement(bool server) {
  return server ? "ALTER TABLE [INTERNAL_users] ADD [lastSignin] [datetime] NULL"
                : "ALTER TABLE [INTERNAL_users] ADD [lastSignin] DATETIME";
}

std::string GroupNamesWideningStatement() {
  return "ALTER TABLE [donor_ext_aggregates] ALTER COLUMN [GroupNameString] [nvarchar](max) NULL";
}

void AddOwnColumns() {
  const bool server = modCommon::IsSqlServerDocument();
  // The figures are made afresh: a column already there (a step run before) goes with the
  // indexes holding it, and every value is derived again.
  for (const char* column : {"Amount", "GiftDate", "deductedAmount"}) DropColumn(kGifts, column);
  for (const auto& index : kFigureIndexes) DropIndex(index.name, kGifts);
  for (const auto& sql : GiftFigureStatements(server)) Execute(sql);
  // The giving figures and the sign-in times are the records' own: added only where missing.
  const auto giving = GivingColumnStatements(server, ColumnNames("donor_ext_aggregates"));
  for (const auto& sql : giving) Execute(sql);
  if (!giving.empty() && !server) com::Call(DonorModule("DonorManage"), "RefreshDonorAggregates", false);
  if (!Holds(ColumnNames("INTERNAL_users"), "lastSignin")) Execute(SignInColumnStatement(server));
  if (server && BoundedText("donor_ext_aggregates", "GroupNameString")) Execute(GroupNamesWideningStatement());
}

}  // namespace benivo::modUpgrade
