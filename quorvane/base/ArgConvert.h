// Optional automation arguments as the shell's members take them: absent when omitted or
// Missing, otherwise converted with the automation rules, a failed conversion being handed
// back to the caller as its HRESULT instead of raising.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "com/convert.h"
#include "com/error.h"
#include "com/variant.h"

namespace quorvane {

inline bool IsAbsent(const com::Variant& v) { return v.IsMissing(); }

// S_OK with the value, or the conversion's failure; `out` is untouched then.
template <class T>
com::HRESULT ConvertArg(const com::Variant& v, T& out) {
  try {
    if constexpr (std::is_same_v<T, bool>) out = v.ToBool();
    else if constexpr (std::is_same_v<T, std::string>) out = v.ToString();
    else if constexpr (std::is_same_v<T, std::int32_t>) out = v.ToInt32();
    else if constexpr (std::is_same_v<T, std::uint32_t>) {
      com::Variant u;
      com::HRESULT hr = com::VariantChangeType(u, v, com::VT_UI4);
      if (com::Failed(hr)) return hr;
      out = static_cast<std::uint32_t>(u.ToInt64());
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
      com::Variant u;
      com::HRESULT hr = com::VariantChangeType(u, v, com::VT_UI2);
      if (com::Failed(hr)) return hr;
      out = static_cast<std::uint16_t>(u.ToInt64());
    } else static_assert(sizeof(T) == 0, "unsupported argument type");
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

// A 16-bit integer argument (window sizes and positions) into an int.
inline com::HRESULT ConvertInt16(const com::Variant& v, int& out) {
  com::Variant converted;
  com::HRESULT hr = com::VariantChangeType(converted, v.Deref(), com::VT_I2);
  if (com::Failed(hr)) return hr;
  out = static_cast<int>(converted.ToInt32());
  return com::S_OK;
}

// An optional argument: `fallback` when absent.
template <class T>
com::HRESULT ConvertOptional(const com::Variant& v, T& out, T fallback) {
  if (IsAbsent(v)) {
    out = std::move(fallback);
    return com::S_OK;
  }
  return ConvertArg(v, out);
}

}  // namespace quorvane
