// The base of the module's record-like classes whose automation properties are plain members:
// `REPORTS_FIELD(builder, Class, "Name", member)` declares the property, read and written
// through the member's type (com::FieldObject), with the module's rule for texts: Null and
// Empty written to a text leave it empty.
#pragma once

#include <string>

#include "com/field_object.h"
#include "com/variant.h"

namespace reports {

template <class C>
class FieldObject : public com::FieldObject<C> {
 protected:
  friend class com::FieldObject<C>;
  using com::FieldObject<C>::Assign;
  static void Assign(std::string& to, const com::Variant& v) { to = v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); }
};

#define REPORTS_FIELD(b, C, name, member) COM_FIELD(b, C, name, member)

}  // namespace reports
