// SecureCollection: the rights-filtered collection a module keeps the things it offers the
// user in (details-page tabs, registry entries). Each item is an object with a text member
// `Operation`; Add keeps it only when the signed-in user may perform that operation, so
// whoever walks the collection later shows only what the user may use. Everything else is an
// ordered collection with keys compared without regard to case (duplicate key 457, bad
// position 9, unknown key 5).
#pragma once

#include <cstdint>

#include "com/collection.h"
#include "com/dispatch.h"

namespace modkit {

class SecureCollection : public com::Object {
 public:
  SecureCollection() = default;

  // ---- automation members ----
  // Adds `item` (under `key` when given) when App.Security.IsAllowed(item.Operation) answers
  // true; otherwise leaves the collection as it is and raises nothing.
  void Add(const com::Variant& item, const com::Variant& key);
  std::int32_t Count() const;
  // The item at a 1-based position or under a key.
  com::Variant Item(const com::Variant& index) const;
  void Remove(const com::Variant& index);
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;

  // Whether the signed-in user may perform `item`'s operation (read by name from the item).
  static bool IsItemAllowed(const com::Variant& item);

  // The members above, for a variant's table to inherit.
  static const com::DispatchTable& Members();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SecureCollection"; }

  // The inner collection, made on first use.
  com::Collection& Inner() const;

 private:
  mutable com::ComPtr<com::Collection> items_;
};

}  // namespace modkit
