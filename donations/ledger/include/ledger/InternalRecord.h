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

// A ledger row: besides IsNew, the user who last wrote it is set only by the module's own code
// (the ledger when it writes the row, a payment's copy when it copies one).
class InternalLedgerRow : public InternalRecord {
 public:
  // UserId from the value converted to a whole number, then IsDirty True.
  virtual void SetUserId(const com::Variant& value) = 0;

 protected:
  ~InternalLedgerRow() = default;
};

// `record` as the internal interface `Internal`; a type mismatch for anything that is not such a
// record of this module.
template <class Internal>
Internal& InternalOf(const com::Variant& record) {
  const com::Variant& r = record.Deref();
  auto* internal = r.IsObject() && !r.IsNothing() ? dynamic_cast<Internal*>(r.RawDispatch()) : nullptr;
  if (!internal) throw com::ComError(com::DISP_E_TYPEMISMATCH);
  return *internal;
}

// The module-internal IsNew setter of `record`.
inline void SetRecordIsNew(const com::Variant& record, const com::Variant& value) {
  InternalOf<InternalRecord>(record).SetIsNew(value);
}

// The module-internal UserId setter of the ledger row `record`.
inline void SetRecordUserId(const com::Variant& record, const com::Variant& value) {
  InternalOf<InternalLedgerRow>(record).SetUserId(value);
}

}  // namespace donations
