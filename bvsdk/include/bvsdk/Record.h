// Record: the base of the SDK's many plain record classes. A class lists its properties once
// (name, kind, default, read-only or not) and Record serves them by name, with the
// conversions of the kind: text properties take any value and keep its text (Null raises
// Invalid use of Null), Boolean and number properties convert with the automation rules,
// value properties keep what they are given (by value or by reference), and lazy properties
// hold an object made on the first read (a collection), which a caller may also replace by
// reference. A class's own methods and properties sit in one member table with the fields,
// numbered 1, 2, … in the slot order the class's field list gives (`Member` marks the place of
// one of the class's own members; an own member named like a field takes that field's place).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"

namespace bvsdk {

enum class FieldKind { Text, Bool, Long, Integer, Value, Lazy, BoolText, Member };

struct Field {
  std::string_view name;
  FieldKind kind = FieldKind::Text;
  std::string_view text = {};   // default of a Text field
  std::int64_t number = 0;      // default of a Bool, Long or Integer field
  bool readOnly = false;
  com::ComPtr<com::IDispatch> (*make)() = nullptr;  // a Lazy field's object
};

// Field descriptions, in slot order.
constexpr Field Text(std::string_view name, std::string_view def = {}) { return {name, FieldKind::Text, def}; }
constexpr Field Bool(std::string_view name, bool def = false) { return {name, FieldKind::Bool, {}, def ? 1 : 0}; }
constexpr Field Long(std::string_view name, std::int64_t def = 0) { return {name, FieldKind::Long, {}, def}; }
constexpr Field Integer(std::string_view name, std::int64_t def = 0) { return {name, FieldKind::Integer, {}, def}; }
constexpr Field Value(std::string_view name) { return {name, FieldKind::Value}; }
// Text in and out, kept as a Boolean: "True" or "False" when read.
constexpr Field BoolText(std::string_view name) { return {name, FieldKind::BoolText}; }
constexpr Field Lazy(std::string_view name, com::ComPtr<com::IDispatch> (*make)(), bool readOnly = true) {
  return {name, FieldKind::Lazy, {}, 0, readOnly, make};
}
// The place of a member of the class's own table (a method or a property with its own code).
constexpr Field Member(std::string_view name) { return {name, FieldKind::Member}; }
constexpr Field ReadOnly(Field f) {
  f.readOnly = true;
  return f;
}

// Makers for lazy fields.
com::ComPtr<com::IDispatch> MakePlainCollection();
com::ComPtr<com::IDispatch> MakeSecureCollection();

// A member name as a template argument.
template <std::size_t N>
struct MemberName {
  char text[N];
  constexpr MemberName(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

class Record : public com::Object {
 public:
  // The class's table: the fields and the members of `own` in the fields' slot order, then the
  // own members the list does not place; numbered by place, but for the default member and the
  // enumerator. Make it once per class, from the class's one field list; a place whose member
  // `own` does not have is left out.
  static com::DispatchTable Slots(std::span<const Field> fields, const com::DispatchTable& own);
  // (A list of `Member` places alone orders any class's table.)

  // A lazy field served as a method: for the members written as calls ("Links()"), which
  // pages call rather than read. In a table: .Method("Links", &Record::Made<"Links">).
  template <MemberName N>
  com::ComPtr<com::IDispatch> Made() {
    return Object(N.text);
  }

  // ---- typed access for the SDK's own code (by the field's name, as listed) ----
  const com::Variant& Get(std::string_view name) const;
  std::string GetText(std::string_view name) const { return Get(name).ToString(); }
  // Stores `value` with the field's conversion (also for read-only fields).
  void Set(std::string_view name, const com::Variant& value);
  // The lazy field's object, made when needed.
  com::ComPtr<com::IDispatch> Object(std::string_view name);

 protected:
  explicit Record(std::span<const Field> fields);
  // The field list the record was made with: for the table of a class made from another.
  std::span<const Field> Fields() const { return fields_; }

  // The table of a class without members of its own.
  template <class C>
  static const com::DispatchTable& PlainSlots(std::string_view className, std::span<const Field> fields) {
    static const auto table = Slots(fields, com::DispatchTable::Build<C>(className).Done());
    return table;
  }

 private:
  static com::HRESULT GetField(com::Object* self, const void* index, std::span<com::Variant> args,
                               com::Variant* result);
  static com::HRESULT PutField(com::Object* self, const void* index, std::span<com::Variant> args,
                               com::Variant* result);
  std::size_t IndexOf(std::string_view name) const;
  com::Variant Read(std::size_t index);
  void Write(std::size_t index, const com::Variant& value);

  std::span<const Field> fields_;
  std::vector<com::Variant> values_;
};

}  // namespace bvsdk
