// The schema upgrade's entry points, in the core module: the schema-23 step that the core's
// upgrade driver runs on a database recording schema 22, and the registration of the steps this
// module carries with the driver.
#pragma once

#include <string>

namespace benivo::modUpgrade {

// Brings a schema-22 database to schema 23 in eighteen numbered steps, asking the upgrade page
// before each whether it runs. Answers true when the last step has run; every failure leaves as
// error 1717 carrying the source and description of what failed, after a "Progress" report line.
bool UpgradeToSchema23();

// Brings a schema-23 database to schema 24 (rights maps and built-in roles, the custom fields
// moved to their new layout, address columns, the gift queries, Null texts made empty). `startSchema` is the
// schema the whole run started at, as text; it sets the progress numbering only.
bool UpgradeToSchema24(const std::string& startSchema);

// Brings a schema-24 database to schema 25: two one-time repairs, the suffix and credit card
// lists, the payments' card codes as ids of that list, and users' full names made unique.
bool UpgradeToSchema25(const std::string& startSchema);

// Brings a schema-25 database to schema 26: second and third contact columns and their
// procedures, payment queries that count gifts of no amount, mailing field definitions and the
// SmartEntry page designs.
bool UpgradeToSchema26(const std::string& startSchema);

// Brings a schema-26 database to schema 27: do-not-solicit, number and amount custom fields,
// saved report formats, file attachment limits, sound-alike name keys, receipting, honoraria
// titles and note searching.
bool UpgradeToSchema27(const std::string& startSchema);

// Brings a schema-27 database to schema 28: repaired receipt letter, saved SmartEntry data, the
// fiscal-year comparison, map coordinates, audit columns of actions, donors and gifts, custom
// field categories, the history tables, soft credits and five lists of field values.
bool UpgradeToSchema28(const std::string& startSchema);

// Brings a schema-28 database to schema 29: saved ranges reaching 250 years back, contact
// procedures for every donor at once, shared reports, soft credits outside overall giving,
// e-mail service and social network columns, campaign budgets, the sample marker, two
// number-of-donations filters and empty texts for Nulls in saved lists and users.
bool UpgradeToSchema29(const std::string& startSchema);

// Brings a schema-29 database, file or server, to schema 30: list owners, mailing-list keys and
// aggregates, recurring donation profiles, grants, memberships, events links, letter categories,
// original pledge amounts, the reporting views and the settings right "setup".
bool UpgradeToSchema30(const std::string& startSchema);

// Brings a schema-30 database to schema 31, on a file and on a server: pledge aggregates,
// recurring profiles' periods and cards, the payment links of actions and recurring profiles, the
// online fundraising service's tables and payment links, the gift and donation row sources,
// the membership type default, assigned-to entries of user accounts, the donor aggregates, and
// a file compacted.
bool UpgradeToSchema31(const std::string& startSchema);

// The actions that no assignment ties to a record other than a user, their assignments first,
// then the actions themselves.
void DeleteOrphanedActions();

// Every Null in the table's text and memo columns becomes the empty text; other columns and the
// rows without such a Null are left as they are.
void ReplaceNullTextValues(const std::string& table);

// Registers the schema steps of this module with the core's upgrade driver (SetUpgradeStep).
void InstallSchemaSteps();

}  // namespace benivo::modUpgrade
