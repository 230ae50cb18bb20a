#include "importhandlers/MapHandler.h"

#include "com/error.h"

namespace bvhandler {

MapHandlerBase::MapHandlerBase(MapSlot slot) : slot_(slot) {
  auto& map = State().*slot_;
  if (!map) map = com::MakeObject<com::Collection>();
}

com::Collection& MapHandlerBase::Map() const {
  auto& map = State().*slot_;
  if (!map) map = com::MakeObject<com::Collection>();
  return *map;
}

com::Variant MapHandlerBase::Item(const com::Variant& key) const {
  const com::Variant& k = key.Deref();
  if (k.IsString()) {
    const com::Variant* v = Map().Find(k.RawString());
    return v ? *v : com::Variant::Nothing();
  }
  try {
    return Map().Lookup(k);
  } catch (const com::ComError&) {
    return com::Variant::Nothing();
  }
}

}  // namespace bvhandler
