// The list view and report view controls (Listview.h).
#include "Listview.h"

#include <algorithm>

namespace qvapui {

// Answers the index where the item landed, or -1 with the list untouched. The page is sent just
// this one insertion, not the whole list.
std::int32_t Listview::InsertItem(std::int32_t item, const com::Variant& text) {
  if (!Attached() || item < 0) return -1;
  // Missing, null and empty values skip ToString and insert an item with empty text.
  const std::string t = text.IsMissing() || text.IsNull() || text.IsEmpty() ? std::string() : text.ToString();
  // A position beyond the end appends, as the list does.
  const auto at = static_cast<std::size_t>(std::min<std::int64_t>(item, static_cast<std::int64_t>(items_.size())));
  // With three items, position 10 becomes min(10, 3) = 3: the text is stored last, the patch names
  // index 3 and the caller gets 3.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), t);
  SendPatch("{\"insert\":" + std::to_string(at) + ",\"text\":" + web::JsonString(t) + "}");
  return static_cast<std::int32_t>(at);
}

// The whole list, which the base sends on attach and after each stock value stored while attached.
// Items a and b give {"items":["a","b"]}.
std::string Listview::RenderPatch() const {
  std::string items = "[";
  for (std::size_t i = 0; i < items_.size(); ++i) items += (i ? "," : "") + web::JsonString(items_[i]);
  return "{\"items\":" + items + "]}";
}

// Each cast picks the base subobject the caller will use through `out`. The fallback returns
// before AddRef, so a reference is added here just for the three interfaces matched above it.
com::HRESULT Listview::QueryExtra(const com::IID& riid, void** out) {
  if (riid == IObjectSafety::iid) *out = static_cast<IObjectSafety*>(this);
  else if (riid == IConnectionPointContainer::iid) *out = static_cast<IConnectionPointContainer*>(this);
  else if (riid == com::ISupportErrorInfo::iid) *out = static_cast<com::ISupportErrorInfo*>(this);
  else return StockControl::QueryExtra(riid, out);
  AddRef();
  return com::S_OK;
}

void Listview::OnDetach() {
  StockControl::OnDetach();
  items_.clear();  // the items went with the element
}

const com::DispatchTable& Listview::Table() const {
  // The stock properties come first, then the list's own method.
  static const auto table = com::DispatchTable::Build<Listview>("Listview")
      .Inherit(StockControl::StockMembers())
      .Method("InsertItem", &Listview::InsertItem, 1)
      .Done();
  return table;
}

std::string Reportview::RenderPatch() const {
  // No stock property takes part in the picture.
  return std::string("{\"placeholder\":") + web::JsonString(kPlaceholder) + "}";
}

// IObjectSafety is not matched here, so a request for it goes on to the base.
com::HRESULT Reportview::QueryExtra(const com::IID& riid, void** out) {
  if (riid == IConnectionPointContainer::iid) *out = static_cast<IConnectionPointContainer*>(this);
  else if (riid == com::ISupportErrorInfo::iid) *out = static_cast<com::ISupportErrorInfo*>(this);
  else return StockControl::QueryExtra(riid, out);
  AddRef();
  return com::S_OK;
}

const com::DispatchTable& Reportview::Table() const {
  static const auto table = com::DispatchTable::Build<Reportview>("Reportview")
      .Inherit(StockControl::StockMembers())
      .Done();
  return table;
}

}  // namespace qvapui
