// The reset of references to deleted codes (see integration/CodeReferences.h).
#include "integration/CodeReferences.h"

#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/document_transaction.h"

namespace events::integration {

namespace {

// Builds and runs the UPDATE statements that give a fallback value to fund, campaign, appeal and
// assignee references whose code row is gone. This one list drives both builders:
// OrphanedReferenceStatements covers every entry, and ClearOrphanedReferences runs the result
// inside a document transaction, while AttributeDeleteStatements picks the entries of one code
// table and leaves running them to its caller. Funds fall back to 0, the others to 1.
constexpr CodeReference kReferences[] = {
    {"donor_funds", "events_event_info", "FKFundId", 0},
    {"donor_funds", "events_event_activities", "FKFundId", 0},
    {"donor_campaigns", "events_event_info", "FKCampaignId", 1},
    {"donor_campaigns", "events_event_activities", "FKCampaignId", 1},
    {"donor_list_gifts_sources", "events_event_info", "FKAppealId", 1},
    {"donor_list_gifts_sources", "events_event_activities", "FKAppealId", 1},
    {"donor_list_assignedto", "events_event_tasks", "FKAssignedToId", 1},
};

std::string Number(std::int32_t n) { return kit::VToSQL(com::Variant(n), benivo::icNUMBER); }

}  // namespace

std::span<const CodeReference> CodeReferences() { return kReferences; }

std::vector<std::string> OrphanedReferenceStatements(bool sqlServer) {
  std::vector<std::string> statements;
  for (const CodeReference& r : kReferences) {
    const std::string t(r.table), c(r.column), code(r.codeTable);
    const std::string reference = t + "." + c;
    const std::string join = " LEFT JOIN " + code + " ON " + reference + " = " + code + ".Id";
    // Every row whose code is not there, an empty (NULL) or 0 reference included.
    const std::string where = " WHERE " + code + ".Id IS NULL";
    const std::string set = " SET " + c + " = " + Number(r.replacement);
    // SQL Server takes the join in a FROM clause after SET; the other dialect wants it between the
    // table name and SET.
    statements.push_back(sqlServer ? "UPDATE " + t + set + " FROM " + t + join + " " + where
                                   : "UPDATE " + t + join + set + where);
  }
  return statements;
}

// For "Donor_Campaigns" and 7 it returns two statements, the first setting FKCampaignId to 1 in
// events_event_info where it is 7. NOT EXISTS leaves the rows alone while code 7 is still there.
std::vector<std::string> AttributeDeleteStatements(std::string_view entityType, std::int32_t id) {
  std::vector<std::string> statements;
  const std::string type = com::AsciiLower(entityType);
  const std::string code = Number(id);
  for (const CodeReference& r : kReferences) {
    // The type reaches the SQL only after it equals a listed table name; an unlisted type yields
    // no statements.
    if (r.codeTable != type) continue;
    const std::string c(r.column);
    statements.push_back("UPDATE " + std::string(r.table) + " SET " + c + " = " + Number(r.replacement) + " WHERE " + c +
                         " = " + code + " AND NOT EXISTS (SELECT 1 FROM " + type + " WHERE Id = " +
                         code + ")");
  }
  return statements;
}

void ClearOrphanedReferences() {
  const com::Variant document = com::Get(modkit::App(), "Document");
  const std::vector<std::string> statements = OrphanedReferenceStatements(benivo::modCommon::IsSqlServerDocument());
  benivo::InDocumentTransaction(document, [&] {
    for (const std::string& s : statements) com::Call(document, "Execute", s);
  });
}

}  // namespace events::integration
