// Item(Key) of the host's keyed collections (notifications, start-page widgets): a key that
// converts to an unsigned 32-bit number is a 1-based position, any other key is compared as
// text, without regard to case, with each element's Id.
#pragma once

#include <string>

#include "base/HostItems.h"
#include "com/convert.h"
#include "com/strings.h"

namespace quorvane {

// `idOf(T&)` gives an element's Id. E_INVALIDARG for an empty list, a position outside it or
// an Id that no element has; E_UNEXPECTED for an element that is not a `T`; a failed text
// conversion answers its own HRESULT.
template <class T, class IdOf>
com::HRESULT ItemByKey(const HostItems& items, const com::Variant& key, IdOf idOf, com::ComPtr<T>& out) {
  if (items.Count() == 0) return com::E_INVALIDARG;
  com::Variant position;
  if (com::Succeeded(com::VariantChangeType(position, key.Deref(), com::VT_UI4))) {
    const std::int64_t index = position.ToInt64();
    if (index < 1 || index > items.Count()) return com::E_INVALIDARG;
    return items.ItemAs(static_cast<std::int32_t>(index), out);
  }
  com::Variant text;
  if (com::HRESULT hr = com::VariantChangeType(text, key.Deref(), com::VT_BSTR); com::Failed(hr)) return hr;
  for (const auto& item : items.items()) {
    T* element = dynamic_cast<T*>(item.get());
    if (element && com::EqualsNoCase(idOf(*element), text.RawString())) {
      out = com::ComPtr<T>(element);
      return com::S_OK;
    }
  }
  return com::E_INVALIDARG;
}

}  // namespace quorvane
