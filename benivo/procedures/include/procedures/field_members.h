// The late-bound members of a record object whose fields stand in a table (a donor's, a
// donation's): a field's name resolves to the id `first` + its index; a read answers the field,
// a write of one value goes to the record's setter unless the field is read-only. What the getter
// or setter raises becomes the call's exception information.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

inline com::HRESULT ResolveField(std::optional<std::size_t> index, com::DISPID first, com::DISPID& id) {
  if (!index) return com::DISP_E_UNKNOWNNAME;
  id = first + static_cast<com::DISPID>(*index);
  return com::S_OK;
}

// `readOnly(index)`, `set(index, value)` and `get(index)` are the record's own; `count` is the
// number of its fields.
template <class ReadOnly, class Set, class Get>
com::HRESULT InvokeField(com::Object* self, com::DISPID id, com::DISPID first, std::size_t count, com::WORD flags,
                         std::span<com::Variant> args, com::Variant* result, com::ExcepInfo* excep,
                         ReadOnly readOnly, Set set, Get get) {
  const auto index = static_cast<std::size_t>(id - first);
  if (id < first || index >= count) return com::DISP_E_MEMBERNOTFOUND;
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    if (readOnly(index)) return com::DISP_E_MEMBERNOTFOUND;
    try {
      set(index, args[0]);
    } catch (...) {
      return com::HandleInvokeException(self, excep);
    }
    return com::S_OK;
  }
  if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
  if (result) {
    try {
      *result = get(index);
    } catch (...) {
      return com::HandleInvokeException(self, excep);
    }
  }
  return com::S_OK;
}

}  // namespace benivo
