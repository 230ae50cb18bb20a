// The volunteers add-in's host-event entry, `Handler`: the definition routes the 27 host event
// keys of `HostEventRoutes` to it, and it passes each event, by its exact key, to one of seven
// handler objects made on first use and kept (the kit's dispatch, kit/HostEvents.h). A key
// outside the table is ignored.
#pragma once

#include <span>
#include <string_view>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "kit/HostEvents.h"

namespace volunteers::addin {

enum class HandlerKind { Donor, Report, SmartList, Mailing, Setting, General, Security };
inline constexpr std::size_t kHandlerKinds = 7;

using HostEventRoute = events::kit::HostEventRoute<HandlerKind>;
using HandlerObject = events::kit::HandlerObject;

// The 27 keys, each with the handler object it goes to, in the order they are tried.
std::span<const HostEventRoute> HostEventRoutes();

// The handler object of `kind`, new.
com::ComPtr<HandlerObject> MakeHandlerObject(HandlerKind kind);

class Handler : public com::Object {
 public:
  Handler();
  // Stores the application object when the add-in has none, then the services object when none
  // is held (asked of the add-in engine once).
  void OnInitialize(com::Variant& oApp);
  void EventHandler(com::Variant& Ev);

  const com::ComPtr<HandlerObject>& Made(HandlerKind kind) const { return slots_.Made(kind); }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Handler"; }

 private:
  events::kit::HandlerSlots<HandlerKind, kHandlerKinds> slots_;
};

}  // namespace volunteers::addin
