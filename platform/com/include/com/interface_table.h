// The process's global interface table: an interface registered once under a cookie, fetched
// by any thread as a reference of its own and revoked when its owner ends. This runtime has no
// apartments, so a fetch is the registered object's own interface (a new reference), never a
// proxy; code written against the table still fetches per call, as it must where threads live
// in apartments of their own.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/object.h"

namespace com {

constexpr CLSID CLSID_StdGlobalInterfaceTable = MakeGuid("00000323-0000-0000-C000-000000000046");
constexpr IID IID_IGlobalInterfaceTable = MakeGuid("00000146-0000-0000-C000-000000000046");

class GlobalInterfaceTable {
 public:
  // The one table of the process, made on first use (concurrent first uses get the same one).
  static GlobalInterfaceTable& Instance();

  // Keeps `object`'s interface `iid` (a reference of the table's own) and gives its cookie,
  // never 0. E_INVALIDARG for a null object; the object's E_NOINTERFACE when it lacks `iid`.
  HRESULT RegisterInterfaceInGlobal(IUnknown* object, const IID& iid, std::uint32_t& cookie);
  // Drops the reference of `cookie`; E_INVALIDARG when the cookie names nothing.
  HRESULT RevokeInterfaceFromGlobal(std::uint32_t cookie);
  // A new reference to interface `iid` of the object under `cookie`; E_INVALIDARG (and null)
  // when the cookie names nothing.
  HRESULT GetInterfaceFromGlobal(std::uint32_t cookie, const IID& iid, void** out);

  template <class T>
  ComPtr<T> Fetch(std::uint32_t cookie) {
    void* p = nullptr;
    if (Failed(GetInterfaceFromGlobal(cookie, InterfaceId<T>::value, &p))) return {};
    return ComPtr<T>::Adopt(static_cast<T*>(p));
  }

  std::size_t size() const;

 private:
  GlobalInterfaceTable() = default;
  struct Entry {
    IUnknown* object;  // the registered interface, held
    IID iid;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::uint32_t, Entry> entries_;
  std::uint32_t next_ = 0;
};

}  // namespace com
