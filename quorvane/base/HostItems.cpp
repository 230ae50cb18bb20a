// Enumeration and removal for the host's collection list.
#include "base/HostItems.h"

#include <algorithm>

namespace quorvane {

// Compares interface pointers, not contents. Later items move down one position.
bool HostItems::RemoveItem(com::IDispatch* item) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; });
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

// The snapshot has its own list, so removing items during an enumeration does not disturb it.
com::ComPtr<com::IEnumVARIANT> HostItems::Enumerate() const {
  std::vector<com::Variant> copy;
  copy.reserve(items_.size());
  for (const auto& item : items_) copy.emplace_back(item);
  return com::MakeSnapshotEnum(std::move(copy));
}

}  // namespace quorvane
