// Plain members as automation properties, for the record-like classes whose properties are
// their fields: a class C derived from FieldObject<C> declares a property over a member with
// COM_FIELD(builder, C, "Name", member). Reading answers the member's value; writing converts
// the written value (by reference or not) to the member's type, so a value that does not convert
// fails with the conversion's error and changes nothing. A family of classes with a rule of its
// own for a type (Null written to a text, say) derives a base that declares its Assign for that
// type beside these (using FieldObject<C>::Assign); the write finds it through C.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace com {

template <class C>
class FieldObject : public Object {
 public:
  template <auto M>
  Variant Read() const {
    return Variant(static_cast<const C*>(this)->*M);
  }
  template <auto M>
  void Write(const Variant& v) {
    C::Assign(static_cast<C*>(this)->*M, v.Deref());
  }

 protected:
  static void Assign(std::int32_t& to, const Variant& v) { to = v.ToInt32(); }
  static void Assign(double& to, const Variant& v) { to = v.ToDouble(); }
  static void Assign(bool& to, const Variant& v) { to = v.ToBool(); }
  static void Assign(std::string& to, const Variant& v) { to = v.ToString(); }
  static void Assign(Date& to, const Variant& v) { to = v.IsEmpty() ? Date{0} : v.ToDate(); }
  static void Assign(Variant& to, const Variant& v) { to = v; }
};

}  // namespace com

// The property `name` over the member `member` of C (a FieldObject<C>), on the table builder `b`.
#define COM_FIELD(b, C, name, member) (b).Property(name, &C::template Read<&C::member>, &C::template Write<&C::member>)
