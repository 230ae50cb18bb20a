// The step to schema 30: five progress lines, one per sub-step, and the gate base 700.
#include "upgrade/Schema30.h"

#include "upgrade/SchemaStep.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

bool UpgradeToSchema30(const std::string& startSchema) {
  SchemaStep step(30, startSchema, "Upgrading the database", 700);
  return step.Run([](SchemaStep& s) {
    s.Progress("preparing schema 30");
    PrepareSchema30(s);
    s.Progress("grant management database changes");
    InstallGrantLists(s);
    AddGrantTables(s);
    s.Progress("membership tracking database changes");
    AddMembershipTables(s);
    s.Progress("events database changes");
    AddEventsLinks(s);
    s.Progress("finalizing schema 30");
    FinalizeSchema30(s);
  });
}

}  // namespace benivo::modUpgrade
