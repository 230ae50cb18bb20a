// The SQL generation of a saved list: SmartListEngine turns a list (its criteria sets, select
// document and parameters) and the builder schema into an item list whose statement selects
// exactly the list's records. The dialect comes from the schema file in use and the SQL
// literal helper only.
//
// The generation fails closed: a criterion whose category, field, filter definition or module
// is missing, a condition that comes out empty, a value that is not of its field's kind, a
// where document that does not parse, a sort direction other than ASC or DESC and a row limit
// that is not a whole number all stop it with an error that names the cause. A list never
// selects more records than its criteria say.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "procedures/date_presets.h"

namespace sievra {

class SmartList;

// A field key's definition in the builder schema (empty members when the key is unknown).
struct FieldDefinition {
  std::string id, table, transform, type, s1, s2, o1, o2, e1, e2, display, subquery;
  // The data type whose formulas the field's criteria use, when not the field's own type.
  std::string formulas;
};

// A criterion category's definition (an empty name when the category is unknown).
struct CategoryDefinition {
  std::string type, group, name, details, description, sql, sqlType;
};

class SmartListEngine : public com::Object {
 public:
  SmartListEngine();
  ~SmartListEngine() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartListEngine"; }

  // A new item list selecting the list's records; leaves the list's where document set.
  com::Variant GenerateItemList(SmartList& list);
  com::Variant GenerateItemListMember(const com::Variant& list);

  struct State;

 private:
  std::unique_ptr<State> s_;
};

// The macros of criteria and templates (see Macros.cpp). A period's or distance's number `n`
// is the text the macro names carry ("1" in "{PERIOD1START}"), as the list's parameters write it.
std::string ReplaceUnitValueMacro(const std::string& text, const com::Variant& value);
std::string ReplacePeriodMacros(const std::string& text, const std::string& n, const std::string& type,
                                const std::string& start, const std::string& end, const std::string& campaigns,
                                const std::string& appeals, const std::string& funds, const std::string& events);
std::string ReplaceDistanceMacros(const std::string& text, const std::string& n, const com::Variant& latitude,
                                  const com::Variant& longitude, const std::string& unit);

// The date presets of a dialect (position order), the criterion editor's list: the from and to
// expressions of each, "{XUNITVALUE}" still in them. "Custom Dates" has none.
using benivo::DatePreset;
using benivo::DatePresets;
// Whether `value` is one of the presets' from or to expressions of the dialect, with any
// "{XUNITVALUE}" given as a whole number.
bool IsPresetExpression(const std::string& value, bool sqlServer);

// modModule.GetBaseItemList: a new item list with the filter (in parentheses) and the sort.
com::Variant GetBaseItemList(const std::string& filter = {}, const std::string& sort = {});

}  // namespace sievra
