// The schema upgrade's entry points, in the core module: the schema-23 step that the core's
// upgrade driver runs on a database recording schema 22, and the registration of the steps this
// module carries with the driver.
#pragma once

namespace benivo::modUpgrade {

// Brings a schema-22 database to schema 23 in eighteen numbered steps, asking the upgrade page
// before each whether it runs. Answers true when the last step has run; every failure leaves as
// error 1717 carrying the source and description of what failed, after a "Progress" report line.
bool UpgradeToSchema23();

// Registers the schema steps of this module with the core's upgrade driver (SetUpgradeStep).
void InstallSchemaSteps();

}  // namespace benivo::modUpgrade
