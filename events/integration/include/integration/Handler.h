// The events add-in's host-event entry, `Handler`: the add-in definition routes the host event
// keys of `HostEventRoutes` to it, and the add-in engine calls its EventHandler with the current
// event. It passes the event, by its key, to one of seven handler objects, each made on the
// first event that goes to it and kept for the Handler's life. The comparison of keys is exact
// (the engine delivers them in lower case); a key outside the table is ignored.
//
// Every handler object answers EventHandler(Ev) and holds no state of its own.
#pragma once

#include <span>
#include <string_view>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "kit/HostEvents.h"

namespace events::integration {

enum class HandlerKind { Donor, Report, SmartList, Mailing, Setting, General, Security };
inline constexpr std::size_t kHandlerKinds = 7;

using HostEventRoute = kit::HostEventRoute<HandlerKind>;

// The 31 host event keys the add-in answers, each with the handler object it goes to.
std::span<const HostEventRoute> HostEventRoutes();

// The base of the handler objects (the kit's): EventHandler(Ev).
using HandlerObject = kit::HandlerObject;

// The handler object of `kind`, new.
com::ComPtr<HandlerObject> MakeHandlerObject(HandlerKind kind);

class Handler : public com::Object {
 public:
  // Stores the application object when the add-in has none, then the services object when
  // none is held (asked of the add-in engine once).
  void OnInitialize(com::Variant& oApp);
  void EventHandler(com::Variant& Ev);

  // The handler object made for `kind` so far (null before its first event).
  const com::ComPtr<HandlerObject>& Made(HandlerKind kind) const { return slots_.Made(kind); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Handler"; }

 private:
  kit::HandlerSlots<HandlerKind, kHandlerKinds> slots_;
};

}  // namespace events::integration
