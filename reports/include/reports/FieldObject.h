// The base of the module's record-like classes whose automation properties are plain members:
// `REPORTS_FIELD(builder, Class, "Name", member)` declares the property, read and written
// through the member's type.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace reports {

template <class C>
class FieldObject : public com::Object {
 public:
  template <auto M>
  com::Variant Read() const {
    return com::Variant(static_cast<const C*>(this)->*M);
  }
  template <auto M>
  void Write(const com::Variant& v) {
    Assign(static_cast<C*>(this)->*M, v.Deref());
  }

 protected:
  static void Assign(std::int32_t& to, const com::Variant& v) { to = v.ToInt32(); }
  static void Assign(double& to, const com::Variant& v) { to = v.ToDouble(); }
  static void Assign(bool& to, const com::Variant& v) { to = v.ToBool(); }
  static void Assign(std::string& to, const com::Variant& v) { to = v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); }
  static void Assign(com::Variant& to, const com::Variant& v) { to = v; }
};

#define REPORTS_FIELD(b, C, name, member) b.Property(name, &C::template Read<&C::member>, &C::template Write<&C::member>)

}  // namespace reports
