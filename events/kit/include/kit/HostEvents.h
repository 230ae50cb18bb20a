// The host-event entry of an add-in: its definition routes host event keys to one object whose
// EventHandler(Ev) hands each event, by its exact key (the engine delivers keys in lower case),
// to one of the add-in's handler objects. Each handler object is made on the first event that
// goes to it and kept for the entry's life; a key outside the add-in's table is ignored, and a
// kind whose class the add-in has not built yet (its maker answers null) does nothing.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/late.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::kit {

// The base of the handler objects: EventHandler(Ev), Ev the engine's event (Key, Data, Cancel).
class HandlerObject : public com::Object {
 public:
  virtual void EventHandler(com::Variant& Ev) = 0;
  const com::DispatchTable& Table() const override;
};

template <class Kind>
struct HostEventRoute {
  std::string_view key;
  Kind handler;
};

// The handler objects of one entry, one slot per kind (kinds are 0 … N-1).
template <class Kind, std::size_t N>
class HandlerSlots {
 public:
  using Maker = com::ComPtr<HandlerObject> (*)(Kind);

  // Passes `Ev` to the handler of its key's route, made with `make` on first use.
  void Dispatch(std::span<const HostEventRoute<Kind>> routes, Maker make, com::Variant& Ev) {
    const std::string key = com::Get(Ev.Deref(), "Key").ToString();
    for (const HostEventRoute<Kind>& route : routes) {
      if (route.key != key) continue;
      com::ComPtr<HandlerObject>& slot = made_[static_cast<std::size_t>(route.handler)];
      if (!slot) slot = make(route.handler);
      if (slot) slot->EventHandler(Ev);
      return;
    }
  }
  // The handler object made for `kind` so far (null before its first event).
  const com::ComPtr<HandlerObject>& Made(Kind kind) const { return made_[static_cast<std::size_t>(kind)]; }

 private:
  std::array<com::ComPtr<HandlerObject>, N> made_;
};

// A lazy member of a services object: the held object, made on the first read. A failed
// creation raises and leaves the reference empty, so the next read tries again.
template <class T>
com::Variant Held(com::Variant& slot) {
  if (slot.IsEmpty()) slot = com::Variant(com::MakeObject<T>().get());
  return slot;
}

// The add-in's Utils: its DateTimeUtil, made on first read and kept.
class Utils : public com::Object {
 public:
  com::Variant DateTimeUtil();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Utils"; }

 private:
  com::Variant dateTimeUtil_;
};

}  // namespace events::kit
