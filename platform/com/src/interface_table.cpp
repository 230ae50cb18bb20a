// The global interface table: cookies to held interfaces under one lock.
#include "com/interface_table.h"

namespace com {

// Keeps interfaces under numeric cookies in one table for the whole process. Registering stores
// the reference that QueryInterface returned, fetching queries the held object for a new one, and
// revoking releases the table's own.
GlobalInterfaceTable& GlobalInterfaceTable::Instance() {
  static GlobalInterfaceTable* table = new GlobalInterfaceTable();  // never destroyed: fetches may outlive main
  return *table;
}

HRESULT GlobalInterfaceTable::RegisterInterfaceInGlobal(IUnknown* object, const IID& iid,
                                                        std::uint32_t& cookie) {
  cookie = 0;
  if (!object) return E_INVALIDARG;
  void* held = nullptr;
  HRESULT hr = object->QueryInterface(iid, &held);
  if (Failed(hr)) return hr;
  if (!held) return E_NOINTERFACE;
  std::lock_guard<std::mutex> lock(mutex_);
  // Zero is skipped when the counter wraps, because callers see it as the cookie of a failed
  // registration; cookies still in use are skipped too.
  do { ++next_; } while (next_ == 0 || entries_.count(next_));
  entries_.emplace(next_, Entry{static_cast<IUnknown*>(held), iid});
  cookie = next_;
  return S_OK;
}

HRESULT GlobalInterfaceTable::RevokeInterfaceFromGlobal(std::uint32_t cookie) {
  IUnknown* object = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(cookie);
    if (it == entries_.end()) return E_INVALIDARG;
    object = it->second.object;
    entries_.erase(it);
  }
  object->Release();  // outside the lock: the object's end may use the table
  return S_OK;
}

HRESULT GlobalInterfaceTable::GetInterfaceFromGlobal(std::uint32_t cookie, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(cookie);
  if (it == entries_.end()) return E_INVALIDARG;
  // Queried under the lock, so a revoke on another thread cannot release the object first. The
  // object's QueryInterface must not call this table, as std::mutex is not recursive.
  return it->second.object->QueryInterface(iid, out);
}

std::size_t GlobalInterfaceTable::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

}  // namespace com
