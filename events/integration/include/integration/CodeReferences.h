// The events' references to codes of the donor database — funds, campaigns, appeals and
// assignees — and the statements that reset the references to a code that no longer exists:
// after a code is deleted ("attribute-delete") and at every sign-in (the orphans any deletion
// left). A reset after a deletion changes only rows whose code row is gone: the event's data
// comes from a page, and one naming a code that still exists would cut its events off it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace events::integration {

struct CodeReference {
  std::string_view codeTable;  // the referenced table, as "attribute-delete" names it
  std::string_view table, column;
  std::int32_t replacement;    // funds go back to 0, the other codes to 1
};

// The seven references, in the order the sign-in repair runs them.
std::span<const CodeReference> CodeReferences();

// The sign-in repair's statements, one per reference, in the dialect given.
std::vector<std::string> OrphanedReferenceStatements(bool sqlServer);
// The statements for the deleted code `id` of `entityType` (compared in lower case); none for a
// table that is no code the events refer to.
std::vector<std::string> AttributeDeleteStatements(std::string_view entityType, std::int32_t id);

// Runs the sign-in repair in one document transaction, whoever signs in.
void ClearOrphanedReferences();

}  // namespace events::integration
