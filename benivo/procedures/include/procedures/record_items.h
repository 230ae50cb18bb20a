// The items a record keeps in a list of its own (a donor's addresses, phones and e-mail
// addresses; the payment types and honorariums of a gift): in order of addition, by position
// from 1 or by the key text "FK=<n>", and the items removed since the list was filled, which the
// record's save deletes (DeletedItems). Header-only.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/object.h"

namespace benivo {

class RecordItems : public com::Object {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return deleted_; }

 protected:
  static std::string StoredKey(std::int32_t key) { return "FK=" + std::to_string(key); }
  // The highest key below `below` that no item holds: a new record's temporary key.
  std::int32_t FreeKeyBelow(std::int32_t below) const {
    std::int32_t key = below - 1;
    while (items_->Exists(StoredKey(key))) --key;
    return key;
  }

  com::ComPtr<com::Collection> items_ = com::MakeObject<com::Collection>();
  com::ComPtr<com::Collection> deleted_ = com::MakeObject<com::Collection>();
};

}  // namespace benivo
