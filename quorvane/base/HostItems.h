// The list behind the host's automation collections (actions, tasks, modules, users,
// windows): 1-based positions, E_INVALIDARG outside 1..Count, and enumerators over a copy
// taken when they are made. Each item is held with one reference.
#pragma once

#include <cstdint>
#include <vector>

#include "com/enum.h"
#include "com/object.h"

namespace quorvane {

class HostItems {
 public:
  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(items_.size()); }
  bool InRange(std::int32_t index) const noexcept { return index >= 1 && index <= Count(); }
  // The item at a 1-based position (null outside the range).
  com::IDispatch* At(std::int32_t index) const noexcept {
    return InRange(index) ? items_[static_cast<std::size_t>(index - 1)].get() : nullptr;
  }
  void Append(com::ComPtr<com::IDispatch> item) { items_.push_back(std::move(item)); }
  com::HRESULT RemoveAt(std::int32_t index) {
    if (!InRange(index)) return com::E_INVALIDARG;
    items_.erase(items_.begin() + (index - 1));
    return com::S_OK;
  }
  // Removes the first entry holding exactly `item`; false when it is not held.
  bool RemoveItem(com::IDispatch* item);
  void Clear() noexcept { items_.clear(); }
  com::ComPtr<com::IEnumVARIANT> Enumerate() const;
  const std::vector<com::ComPtr<com::IDispatch>>& items() const noexcept { return items_; }

  // The item at a 1-based position as the element class `T`: E_INVALIDARG outside the range,
  // E_UNEXPECTED when the item is not a `T`.
  template <class T>
  com::HRESULT ItemAs(std::int32_t index, com::ComPtr<T>& out) const {
    if (!InRange(index)) return com::E_INVALIDARG;
    T* element = dynamic_cast<T*>(At(index));
    if (!element) return com::E_UNEXPECTED;
    out = com::ComPtr<T>(element);
    return com::S_OK;
  }
  // Appends `item` when it is a `T`; E_UNEXPECTED otherwise.
  template <class T>
  com::HRESULT AddAs(com::IDispatch* item) {
    if (!dynamic_cast<T*>(item)) return com::E_UNEXPECTED;
    Append(com::ComPtr<com::IDispatch>(item));
    return com::S_OK;
  }

 private:
  std::vector<com::ComPtr<com::IDispatch>> items_;
};

}  // namespace quorvane
