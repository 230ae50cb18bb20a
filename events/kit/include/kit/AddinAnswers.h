// The answers every add-in gives the host in the same way, each with the add-in's own values:
// the toolbar button pointed at the page the user prefers, the sign-in's schema step with the
// clean-ups after it, its settings category, and the test a table name from an event must pass
// (the rights in the core's zones are kit/SecurityZones.h, a donor page's rows kit/DetailsPage.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "com/variant.h"
#include "kit/DetailsPage.h"     // AddSectionRow
#include "kit/SchemaInstaller.h"
#include "kit/SecurityZones.h"  // ZoneOperation, LoadZoneOperations

namespace events::kit {

// Points the toolbar's buttons titled `title` (any case) at `action`; the toolbar is redrawn
// after each button it points, and not at all when none has the title.
void PointToolbarButtons(std::string_view title, const std::string& action);

// The sign-in work: the schema step with the definition's `schema`, then `cleanUps` unless the
// step failed (the installer has told the user why, and a stop of its report ends the call). An
// error is shown through the shell's ErrorUnexpected.
void InitializeAddin(const SchemaPolicy& policy, const std::function<void()>& cleanUps);

struct SettingsCategory {
  std::string_view operation;  // the right that shows it ("settings/…")
  std::string_view key, title;
  std::string description, script;  // the script is JavaScript
};
// Adds the category to the settings area for a user who holds its operation.
void AddSettingsCategory(const SettingsCategory& category);
// Every " | " of `links` as the settings area's link separator.
std::string SeparatedLinks(std::string links);

// Whether `name` may stand as a table name in a statement: a letter or "_" first, then letters,
// digits and "_", at most 128 characters.
bool IsPlainIdentifier(std::string_view name);

// On "mailing-fields": the merge-field file `file` (when it exists) loaded and added to the
// mailings' field schema under `key`; a file that does not parse is told and adds an empty one.
void AddMailingFieldSchema(const std::string& file, const std::string& key);

// On "smartlist-modifytypes": the module's builder schema files in `folder` ("builder-donors.xml"
// and "builder-donations.xml", "-sql.xml" for a SQL Server database) merged into the donors and
// then the donations list type, under the module's id and display name.
void AppendBuilderSchemas(const std::string& folder, const std::string& moduleId, const std::string& display);
// On "smartlist-columns": each `column` of the column file `file` (its text the caption; key,
// visible, width, datafield, datatype and operation from the attributes that are not empty) added
// to `columns` with the module's id. A file that does not parse is told ("Could not load columns
// from file '<file>', <reason>.") and gives no column.
void LoadColumnFile(const std::string& file, const std::string& moduleId, const com::Variant& columns);

}  // namespace events::kit
