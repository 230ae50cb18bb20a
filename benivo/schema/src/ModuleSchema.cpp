// The modules' schema for a new database.
#include "schema/ModuleSchema.h"

#include "schema/EventsSchema.h"
#include "schema/GrantSchema.h"
#include "schema/KeyedTable.h"
#include "schema/LetterCategories.h"
#include "schema/LookupLists.h"
#include "schema/MembershipSchema.h"

namespace benivo::schema {

// Joins the modules' statements into one ordered list, which InstallModuleSchema has in full
// before it passes anything to RunStatements. The indexes on the gifts' module keys come after the
// modules' own statements.
std::vector<std::string> ModuleSchemaStatements(const Target& target) {
  std::vector<std::string> out;
  const auto add = [&](std::vector<std::string> statements) {
    for (auto& s : statements) out.push_back(std::move(s));
  };
  add(GrantSchemaStatements(target));
  add(MembershipSchemaStatements(target));
  add(InstallLookupListStatements(LetterCategoriesList(), target));
  // Takes the donor_lists row from a registration supplied apart from the list definition.
  add(RegisterLookupListStatements(LetterCategoriesRegistration(), target));
  add(GiftEventKeyIndexStatements(target));
  add({GiftGrantKeyIndexStatement(target), GiftMembershipKeyIndexStatement(target)});
  return out;
}

void InstallModuleSchema(const Target& target) { RunStatements(target, ModuleSchemaStatements(target)); }

}  // namespace benivo::schema
