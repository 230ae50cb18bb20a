// FieldRecord: the base of an add-in's record classes (lookup entries, an event's sub-records).
// A class lists its fields once in a table (name, type, read-only, tracked); each field is a
// typed value behind a property of that name. A read answers the field in its own type; a write
// converts the value first (type mismatch or overflow change nothing) and, for a tracked field,
// then marks the record changed, whether or not the value differed. Every field a save writes
// is tracked. The record state (IsNew, IsDirty) and the module-internal setters are here; a new
// record holds every field at its type's zero and both flags false.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::kit {

// Variant keeps the value written as it is (a time of day that may be Null); it starts Null.
enum class FieldType { Bool, Int16, Int32, Currency, Date, Text, Double, Variant };

struct FieldDef {
  const char* name;
  FieldType type;
  bool tracked = true;
  bool readOnly = false;
  // A read-only field that answers another field of the table (a coordinator's Id is its
  // donor id): that field's index.
  int aliasOf = -1;
};

class FieldRecord : public com::Object {
 public:
  bool IsNew() const { return isNew_; }
  // Changed by a tracked write, or (for a record with child values kept in place) by a change
  // of those values since the flag was last cleared.
  bool IsDirty() const { return isDirty_ || ChildrenChanged(); }
  // Module-internal: only the add-in's own code sets the state.
  void SetIsNew(const com::Variant& v) { isNew_ = v.Deref().ToBool(); }
  void SetIsDirty(const com::Variant& v);
  void SetId(const com::Variant& v) { Store("Id", v); }

  // The field `name` (its alias's value for an alias); Empty for a name the table lacks.
  com::Variant Field(std::string_view name) const;
  // A write through the interface: converted, then tracked as the table says.
  void Put(std::string_view name, const com::Variant& value);
  // A write by the add-in's own code: converted, never tracked (loading a row).
  void Store(std::string_view name, const com::Variant& value);
  // A module-internal setter: converted and tracked as the table says, read-only fields too.
  void PutInternal(std::string_view name, const com::Variant& value);

  std::int32_t Int(std::string_view name) const { return Field(name).ToInt32(); }
  std::string Text(std::string_view name) const { return Field(name).ToDisplayString(); }
  bool Flag(std::string_view name) const { return Field(name).ToBool(); }
  double Number(std::string_view name) const { return Field(name).ToDouble(); }
  com::Date When(std::string_view name) const { return Field(name).ToDate(); }
  com::Currency Money(std::string_view name) const { return Field(name).ToCurrency(); }

  std::span<const FieldDef> Fields() const { return fields_; }
  std::string_view ErrorSource() const override { return className_; }

  // IsNew and IsDirty as read-only members, for the classes that show them.
  static const com::DispatchTable& StateMembers();

  // The fields are numbered in their table's order, after the class's own members, with a gap
  // of kSlotsPerField - 1 numbers behind each: a class member that stands between two fields in
  // the interface takes the number SlotAfter(fields, the field before it, 1, 2, ...).
  static constexpr com::DISPID kSlotsPerField = 32;
  static com::DISPID FieldSlot(std::size_t index);
  static com::DISPID SlotAfter(std::span<const FieldDef> fields, std::string_view field, int place);

 protected:
  FieldRecord(std::string className, std::span<const FieldDef> fields);
  // Called after a tracked write (a class that keeps derived state up to date).
  virtual void Changed(std::size_t /*index*/) {}
  // A record whose child values can be edited in place: whether they differ from what they
  // were when the changed flag was last cleared, and the moment of that clearing.
  virtual bool ChildrenChanged() const { return false; }
  virtual void ChildrenCleaned() {}
  void MarkDirty() { isDirty_ = true; }

  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  std::optional<std::size_t> IndexOf(std::string_view name) const;
  void Write(std::size_t index, const com::Variant& value, bool track);

  std::string className_;
  std::span<const FieldDef> fields_;
  std::vector<com::Variant> values_;
  bool isNew_ = false, isDirty_ = false;
};

// `value` converted to a field type (the conversions' type-mismatch or overflow errors).
com::Variant ConvertField(FieldType type, const com::Variant& value);

// A lookup entry's sort key: its order as decimal text padded with zeros to 15 characters
// (7 gives 000000000000007, -5 gives 0000000000000-5).
std::string SortOrderText(std::int32_t order);

}  // namespace events::kit
