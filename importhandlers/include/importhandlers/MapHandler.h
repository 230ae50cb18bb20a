// The members the mapping handlers share (payment types, membership levels and statuses): a
// keyed map of the thread, source name -> the application's record, that the import pages fill
// through Add before a run and the importer's handler object of the same class reads.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/object.h"
#include "com/variant.h"
#include "importhandlers/LibraryState.h"

namespace bvhandler {

class MapHandlerBase : public com::Object {
 public:
  using MapSlot = com::ComPtr<com::Collection> LibraryState::*;

  void Init(com::Variant& node, std::int16_t importMode) { importMode_ = importMode; }
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}
  void RemoveAll() { Map().Clear(); }
  void Remove(const com::Variant& key) { Map().RemoveMember(key); }
  // The mapping at a position (from 1) or under a key; no object when there is none.
  com::Variant Item(const com::Variant& key) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(Map().Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return Map().NewEnum(); }
  // Replaces the class's map by an empty one.
  void ResetMap() { State().*slot_ = com::MakeObject<com::Collection>(); }

 protected:
  explicit MapHandlerBase(MapSlot slot);
  com::Collection& Map() const;
  // The mapping under `key` (trimmed by the caller), or null.
  template <class T>
  T* Find(const std::string& key) const {
    const com::Variant* v = Map().Find(key);
    return v ? dynamic_cast<T*>(v->ToDispatch().get()) : nullptr;
  }

  std::int16_t importMode_ = 0;
  PoolLease lease_;  // keeps the thread's connections open while the handler lives

 private:
  MapSlot slot_;
};

}  // namespace bvhandler
