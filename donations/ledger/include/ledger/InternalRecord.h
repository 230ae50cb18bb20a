// The setters of a record that only the donations module's own code calls. They are no members
// of the record's automation interface, so pages and other modules cannot reach them; the
// module's libraries, which hold records as variants of classes they do not link, reach them
// through this interface instead of by member name.
#pragma once

#include "com/error.h"
#include "com/hresult.h"
#include "com/variant.h"

namespace donations {

class InternalRecord {
 public:
  // IsNew from the value converted to Boolean, then IsDirty True.
  virtual void SetIsNew(const com::Variant& value) = 0;

 protected:
  ~InternalRecord() = default;
};

// The module-internal IsNew setter of `record`; a type mismatch for anything that is not a
// record of this module.
inline void SetRecordIsNew(const com::Variant& record, const com::Variant& value) {
  const com::Variant& r = record.Deref();
  auto* internal = r.IsObject() && !r.IsNothing() ? dynamic_cast<InternalRecord*>(r.RawDispatch()) : nullptr;
  if (!internal) throw com::ComError(com::DISP_E_TYPEMISMATCH);
  internal->SetIsNew(value);
}

}  // namespace donations
