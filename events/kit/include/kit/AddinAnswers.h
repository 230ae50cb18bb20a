// The answers every add-in gives the host in the same way, each with the add-in's own values:
// the toolbar button pointed at the page the user prefers, the sign-in's schema step with the
// clean-ups after it, the add-in's rights in the core's zones, its settings category, a row of
// a donor page's section, and the test a table name from an event must pass.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "com/variant.h"
#include "kit/SchemaInstaller.h"

namespace events::kit {

// Points the toolbar's buttons titled `title` (any case) at `action`; the toolbar is redrawn
// when one changed.
void PointToolbarButtons(std::string_view title, const std::string& action);

// The sign-in work: the schema step with the definition's `schema`, then `cleanUps` unless the
// step failed (the installer has told the user why). An error is shown through the shell's
// ErrorUnexpected.
void InitializeAddin(const SchemaPolicy& policy, const std::function<void()>& cleanUps);

struct ZoneOperation {
  std::string_view zoneName, zoneKey;  // the zone, taken when it exists already
  std::string_view name, key;
  std::int32_t defaultRole;                 // 2 user, 4 administrator
  std::string_view dependency;              // "zone/operation" or empty
  std::span<const std::string_view> tasks;  // pages of the add-in's module the right guards
};

// Adds `operations` in order; the tasks name pages of `module`.
void AddZoneOperations(std::string_view module, std::span<const ZoneOperation> operations);

struct SettingsCategory {
  std::string_view operation;  // the right that shows it ("settings/…")
  std::string_view key, title;
  std::string description, script;  // the script is JavaScript
};
// Adds the category to the settings area for a user who holds its operation.
void AddSettingsCategory(const SettingsCategory& category);
// Every " | " of `links` as the settings area's link separator.
std::string SeparatedLinks(std::string links);

// A new row (Name, Value) of the SDK's details page `page`, added to `section`'s rows.
void AddSectionRow(const com::Variant& page, const com::Variant& section, const std::string& name,
                   const std::string& value);

// Whether `name` may stand as a table name in a statement: a letter or "_" first, then letters,
// digits and "_", at most 128 characters.
bool IsPlainIdentifier(std::string_view name);

}  // namespace events::kit
