// "integration database changes" (804 to 809): what the program takes over from the online
// fundraising service — its events and teams as code lists with their registrations, the
// events' participants, the teams' members, the service's contacts (the tables a new database
// makes too, `schema/IntegrationSchema.h`), and six columns tying a payment to the service. Each
// table is dropped (any failure passed over: where the table still stands, its creation fails)
// and made anew, so a sub-step can run again; its rows are gone then.
#include <string>
#include <utility>
#include <vector>

#include "com/variant.h"
#include "procedures/common.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

std::string Number(std::int32_t n) { return VToSQL(Variant(n), icNUMBER); }
std::string Text(const std::string& s) { return VToSQL(Variant(s), icSTRING); }

const char* const kJetText50 = "TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\"";

// The payment links, in the order they are added, with the index over each (none over the
// fundraiser's id at the service).
struct PaymentLink {
  const char* column;
  bool text;
  const char* index;
};
const PaymentLink kPaymentLinks[] = {
    {"VaredIdadidSource", true, "idx_frontstreamsource"},   {"FundraiserId", false, "idx_fundraiserid"},
    {"VaredIdadidFundraiserId", true, nullptr},              {"VaredIdadidEventId", false, "idx_frontstreameventid"},
    {"VaredIdadidTeamId", false, "idx_frontstreamteamid"},   {"VaredIdadidContactId", true, "idx_frontstreamcontactid"},
};

// A code list's registration at the end of its table's statements: its DELETE and its INSERT.
constexpr std::size_t kRegistrationStatements = 2;

}  // namespace

std::vector<IntegrationTable> IntegrationTables(bool server) {
  return schema::IntegrationTables(schema::Target{server, schema::Catalogue::Upgraded, {}});
}

std::vector<std::string> PaymentLinkStatements(bool server) {
  std::vector<std::string> out;
  for (const auto& link : kPaymentLinks)
    out.push_back(std::string("ALTER TABLE [donor_gifts_payments] ADD ") + Bracket(link.column) + " " +
                  (link.text ? (server ? "NVARCHAR(50) NOT NULL DEFAULT ('')" : kJetText50)
                             : (server ? "INT NOT NULL DEFAULT 0" : "INT NOT NULL DEFAULT 0")));
  for (const auto& link : kPaymentLinks) {
    if (!link.index) continue;
    out.push_back(server ? std::string("CREATE NONCLUSTERED INDEX [") + link.index + "] ON [dbo].[donor_gifts_payments] ([" +
                               link.column + "] ASC)"
                         : std::string("CREATE INDEX [") + link.index + "] ON donor_gifts_payments ([" + link.column + "])");
  }
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& link : kPaymentLinks) values.emplace_back(link.column, link.text ? Text("") : Number(0));
  // Every payment leaves the step unlinked, whatever it held.
  out.push_back(UpdateEveryRow("donor_gifts_payments", values));
  return out;
}

// The dialect is asked after each table's drop, and again before a code list's registration
// (the last two statements of the events' and the teams' tables).
void AddIntegrationTables(SchemaStep& s) {
  const auto names = IntegrationTables(false);  // the same names on both back ends
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!s.Gate(static_cast<std::int16_t>(4 + i))) continue;
    ExecuteIgnoringErrors("DROP TABLE " + names[i].table);
    const auto table = IntegrationTables(modCommon::IsSqlServerDocument())[i].statements;
    const std::size_t registration = (i == 0 || i == 2) ? kRegistrationStatements : 0;
    for (std::size_t j = 0; j + registration < table.size(); ++j) Execute(table[j]);
    if (registration == 0) continue;
    const auto registered = IntegrationTables(modCommon::IsSqlServerDocument())[i].statements;
    for (std::size_t j = registered.size() - registration; j < registered.size(); ++j) Execute(registered[j]);
  }
  if (!s.Gate(9)) return;
  for (const auto& link : kPaymentLinks) DropColumn("donor_gifts_payments", link.column);
  for (const auto& link : kPaymentLinks)
    if (link.index) DropIndex(link.index, "donor_gifts_payments");
  for (const auto& sql : PaymentLinkStatements(modCommon::IsSqlServerDocument())) Execute(sql);
}

}  // namespace benivo::modUpgrade
