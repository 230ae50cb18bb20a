// The one way the schema steps and new databases install a lookup list: its table made anew in
// the target's dialect, its seed items, and its catalogue row in donor_lists replacing any row
// that carries its table name or key. Each operation builds its statements as whole texts first
// (`…Statements`, which the tests compare), then issues them one at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/variant.h"
#include "schema/Target.h"

namespace benivo::schema {

// A value list (items with a value, description, order, default and visible flag) or a donor
// list (entries naming a donor: key FKDonorId, no value, no default, no seed items).
enum class ListShape { Values, Donors };

// Where a further column of a value list stands among the standard ones. A column behind
// `value` or `description` gets its server default between `description`'s and `order`'s; one
// behind `visible`, after `visible`'s.
enum class ColumnPlace { AfterVisible, AfterValue, AfterDescription };

// A further column of a value list: its name as each dialect spells it, its definitions, the
// server's default ("((0))"; empty for none) and its place.
struct ListColumn {
  std::string serverName, jetName;
  std::string serverDefinition, jetDefinition;
  std::string serverDefault;
  ColumnPlace place = ColumnPlace::AfterVisible;
};

// A seed item; `extras` are the values of the further columns, in their order.
struct LookupItem {
  std::string value;
  bool isDefault = false;
  std::int32_t order = 0;
  bool visible = true;
  std::vector<com::Variant> extras;
};

// A catalogue row. `defaultValue` Null unless given; the short form writes no update queries
// and no module id. A new database's catalogue keeps only the key, table, display name,
// description and read-only flag.
struct ListRegistration {
  std::string displayName, key, description, table;
  bool system = true, readOnly = false, special = false;
  std::optional<std::int32_t> defaultValue;
  std::int32_t emptyValue = 1;
  std::string updateQuery1, updateQuery2, moduleId;
  bool shortForm = false;
};

struct LookupList {
  std::string table;
  ListShape shape = ListShape::Values;
  std::vector<ListColumn> extraColumns;
  bool uniqueValue = true;
  std::vector<std::string> furtherIndexes;  // columns indexed after the value, `idx_<column>`, not unique
  bool seedOrderFirst = false;              // seed items name [Order] before [Default]
  std::vector<LookupItem> seedRows;
  std::optional<ListRegistration> registration;  // absent: registered separately
};

// The statements of each operation for the target's dialect and catalogue, in the order issued;
// the first of InstallLookupListStatements is the drop, the only one whose failure is tolerated
// (as the target says).
std::vector<std::string> InstallLookupListStatements(const LookupList& list, const Target& target);
std::vector<std::string> RegisterLookupListStatements(const ListRegistration& registration, const Target& target);

// The inserts of a value list's seed items alone, one per item in order (a new table keys them
// 1, 2, … in that order).
std::vector<std::string> SeedStatements(const LookupList& list, const Target& target);

void InstallLookupList(const LookupList& list, const Target& target);
void RegisterLookupList(const ListRegistration& registration, const Target& target);

}  // namespace benivo::schema
