// Donors: the collection the donor manager returns lists of donors in. Entries are kept under
// the keys of the core's keyed collection ("FK=" and the key as a whole number; provisional
// negative keys for entries without an id), and entries taken out through Remove, RemoveByKey
// and RemoveAll are remembered in DeletedItems for the caller to act on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace donors {

class Donors : public com::Object {
 public:
  Donors();

  void Add(const com::Variant& oObject, com::Variant& sKey);
  // A donor under its id, the way the manager fills lists.
  void AddUnderId(com::Variant donor, std::int32_t id);
  // The same for a donor of a record set's rows, whose ids are the table's keys: one no entry
  // holds and no later one repeats. Its key is made when a key is first needed (a look-up or
  // removal by key, an add with one); a list that is only counted and walked never makes them.
  void AddRowUnderId(com::Variant donor, std::int32_t id);
  com::Variant Item(const com::Variant& vntIndex) const;
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  void Remove(const com::Variant& vntIndex);
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& addToDeleted);
  void RemoveAll();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return Deleted(); }
  // Every entry's Display, each followed by the separator, the last separator cut off.
  std::string ToString(com::Variant& sepChar) const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donors"; }

 private:
  // Gives the entries added through AddRowUnderId their keys.
  void KeyRows() const;

  com::ComPtr<com::Collection> items_;
  // Made when first asked for or first given an entry, then kept: most lists never are.
  mutable com::ComPtr<com::Collection> deleted_;
  const com::ComPtr<com::Collection>& Deleted() const;
  // The ids of the last entries, in order, that wait for their keys.
  mutable std::vector<std::int32_t> unkeyed_;
};

}  // namespace donors
