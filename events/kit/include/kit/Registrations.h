// What an add-in registers with the SDK from tables of its own: the hidden columns it offers a
// smart list, its report category with its reports and the reports of the report chooser, its
// builder file appended to a list type, and the mailing registrations (merge-field schema,
// queries, field mappings and table lookups). Each add-in keeps its tables; the registering is
// here once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace events::kit {

// ---- smart lists ----

struct ListColumn {
  std::string_view key, caption;
  std::int32_t width;          // 0: the SDK's default width
  std::string_view dataField;  // empty: the key without its underscores
  std::int32_t dataType;       // a bvsdk::ColumnDataType; 0 leaves the SDK's default
  std::string_view operation;  // empty: none
};

// Adds each of `columns`, in order, to `target` (an event's `Columns`), hidden, a fresh SDK
// column each, stamped with `moduleId`.
void AddListColumns(const com::Variant& target, std::string_view moduleId, std::span<const ListColumn> columns);

// Appends the builder file `file` to the SDK's list type `listType` under the module's id and name.
void AppendBuilderFile(const com::Variant& listType, const std::string& file, std::string_view moduleId,
                       std::string_view moduleName);

// ---- reports ----

struct AddinReport {
  std::string_view key, name, description;
  std::string_view script;     // empty: run from the definition named by the key
  std::string_view operation;  // empty: none
  std::string_view icon;       // relative to the add-in's folder; empty: the category's default icon
};

// Adds the category `key` to the SDK's report categories.
void AddReportCategory(std::string_view key, std::string_view name, std::string_view description);

// Fills every category whose key is `categoryKey` in any case (the first only, with
// `firstOnly`) with `reports`: icons and the definitions' folder ("Cache\Reports") under
// `addinPath`; `defaultIcon` for a report with none.
void AddCategoryReports(std::string_view categoryKey, std::span<const AddinReport> reports, const std::string& addinPath,
                        std::string_view defaultIcon, bool firstOnly = false);

// Adds `chosen` (indexes into `reports`) to the chooser's `Reports`, each run from its definition.
void AddChooserReports(const com::Variant& eventData, std::span<const AddinReport> reports,
                       std::span<const std::size_t> chosen, const std::string& addinPath);

// ---- mailings ----

struct MailingEntry {
  enum Kind { Query, FieldMapping, FieldLookup } kind;
  std::string id;
  std::string first;   // the query's select list, the mapping's data field, the lookup's statement
  std::string second;  // the query's join, the lookup's layout
  bool formatCurrency = false;
  std::string mailingTypes;  // empty: not passed
};

// The SDK's mailing registry (`Mailings.Info`).
com::Variant MailingsInfo();

// Registers `entries` in order with the SDK's mailing registry (`info`, or the one taken now). A
// query's join holding the fiscal-year macros gets the core's fiscal start in place of them and is
// registered in lower case.
void RegisterMailingEntries(const com::Variant& info, std::span<const MailingEntry> entries);
void RegisterMailingEntries(std::span<const MailingEntry> entries);

// The merge-field schema file is added by `AddMailingFieldSchema` (kit/AddinAnswers.h).

// A lookup table's layout: a header of the columns' captions and widths and one row of their fields.
struct LayoutColumn {
  const char* display;
  int width;
  const char* field;
  bool money;
};
std::string LookupLayout(std::initializer_list<LayoutColumn> columns);

}  // namespace events::kit
