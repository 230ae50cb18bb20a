// The lookup entries and lists (see records/Lookups.h).
#include "records/Lookups.h"

#include <array>

namespace events {

namespace {

using kit::FieldDef;
using kit::FieldType;

// Serves six kinds of lookup entry and list with two classes, LookupRecord and LookupList, instead
// of a class for each kind. A LookupKind passed to a constructor picks one row of a fixed table,
// which supplies the class name and, for a record, its fields or, for a list, its text property.
// The kind is then kept in kind_, and a record uses it again to pick its dispatch table. Because
// the kind serves directly as an array index, the enumerators and the rows must stay in the same
// order.
constexpr FieldDef kListFields[] = {{"ObjectType", FieldType::Text, false}, {"Id", FieldType::Int32},
                                     {"Name", FieldType::Text},              {"Description", FieldType::Text},
                                     {"Visible", FieldType::Bool},            {"Order", FieldType::Int16}};
constexpr FieldDef kLocationFields[] = {
    {"ObjectType", FieldType::Text, false}, {"Id", FieldType::Int32},      {"Name", FieldType::Text},
    {"Description", FieldType::Text},       {"ContactName", FieldType::Text}, {"Address", FieldType::Text},
    {"Phone", FieldType::Text},             {"Fax", FieldType::Text},      {"Email", FieldType::Text},
    {"Notes", FieldType::Text},             {"Visible", FieldType::Bool},  {"Order", FieldType::Int16}};
// A coordinator is its donor: Id answers FKdonorId and cannot be written.
constexpr FieldDef kCoordinatorFields[] = {{"ObjectType", FieldType::Text, false},
                                            {"Id", FieldType::Int32, false, true, 2},
                                            {"FKdonorId", FieldType::Int32},
                                            {"Display", FieldType::Text},
                                            {"Description", FieldType::Text},
                                            {"Visible", FieldType::Bool},
                                            {"Order", FieldType::Int16}};
constexpr FieldDef kInvitationGroupFields[] = {
    {"ObjectType", FieldType::Text, false}, {"Id", FieldType::Int32},          {"FKEventId", FieldType::Int32},
    {"FKdonorId", FieldType::Int32},        {"Name", FieldType::Text},         {"Description", FieldType::Text},
    {"Visible", FieldType::Bool},           {"Order", FieldType::Int16},       {"IsSelected", FieldType::Bool}};

// The pointers and the span own nothing. They refer to string literals and to the constexpr arrays
// above, which live as long as the program.
struct KindInfo {
  const char* record;
  const char* list;
  std::span<const FieldDef> fields;
  const char* textProperty;
};

// The kind must be a value from 0 to 5, since it indexes the six rows as it stands. A new kind
// needs a row here at its own number and a larger array size both here and in LookupRecord::Table.
const KindInfo& Info(LookupKind kind) {
  static const std::array<KindInfo, 6> kinds = {{
      {"cEventCategory", "cEventCategories", kListFields, "Name"},
      {"cEventStatus", "cEventStatuses", kListFields, "Name"},
      {"cEventLocation", "cEventLocations", kLocationFields, "Name"},
      {"cEventCoordinator", "cEventCoordinators", kCoordinatorFields, "Display"},
      {"cEventInvitationGroup", "cEventInvitationGroups", kInvitationGroupFields, "Name"},
      {"cAttributeValue", "cAttributeValues", kListFields, "Name"},
  }};
  return kinds[static_cast<std::size_t>(kind)];
}

}  // namespace

const char* RecordClassName(LookupKind kind) { return Info(kind).record; }
const char* ListClassName(LookupKind kind) { return Info(kind).list; }

// In the coordinator's fields, the 2 at the end of the Id entry is a position counted from zero,
// where FKdonorId stands. A field inserted before FKdonorId shifts that position, so the number
// must move with it.
LookupRecord::LookupRecord(LookupKind kind) : FieldRecord(Info(kind).record, Info(kind).fields), kind_(kind) {}

std::string LookupRecord::SortOrder() const { return kit::SortOrderText(Int("Order")); }

// SortOrder follows Order (an invitation group's IsSelected comes after it).
const com::DispatchTable& LookupRecord::Table() const {
  // The six tables are built together on the first call for any kind and then shared by all
  // records.
  static const auto tables = [] {
    std::array<com::DispatchTable, 6> t;
    for (std::size_t k = 0; k < t.size(); ++k) {
      auto b = com::DispatchTable::Build<LookupRecord>(Info(static_cast<LookupKind>(k)).record);
      // Attribute values share kListFields with categories and statuses, so the field list can't
      // tell them apart. The kind itself decides that they get no SortOrder.
      if (static_cast<LookupKind>(k) != LookupKind::AttributeValue)
        b.Get("SortOrder", &LookupRecord::SortOrder, SlotAfter(Info(static_cast<LookupKind>(k)).fields, "Order", 1));
      t[k] = b.Done();
    }
    return t;
  }();
  return tables[static_cast<std::size_t>(kind_)];
}

// The text property has to be one of the kind's own fields: a coordinator has no Name, so its list
// goes by Display.
LookupList::LookupList(LookupKind kind) : KeyedCollection(Info(kind).list, Info(kind).textProperty), kind_(kind) {}

const com::DispatchTable& LookupList::Table() const { return kit::PlainCollectionTable<LookupList>("LookupList"); }

}  // namespace events
