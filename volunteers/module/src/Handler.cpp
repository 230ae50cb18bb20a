// The host-event dispatch (see addin/Handler.h).
#include "addin/Handler.h"

#include "addin/DonorHandler.h"
#include "addin/GeneralHandler.h"
#include "addin/MailingHandler.h"
#include "addin/ReportHandler.h"
#include "addin/SecurityHandler.h"
#include "addin/SettingHandler.h"
#include "addin/SmartListHandler.h"
#include "kit/Common.h"
#include "volunteers/Services.h"

namespace volunteers::addin {

namespace {

using K = HandlerKind;

// Assigns each event key to the kind of handler that answers it. The donor, general and mailing
// handlers compare the key again in their own EventHandler, so a new event for them needs both a
// row here and a branch there.
constexpr HostEventRoute kRoutes[] = {
    {"donor-detailspage-summarysections", K::Donor},
    {"donor-detailspage-detailsections", K::Donor},
    {"donor-detailspage-relationshipsections", K::Donor},
    {"donor-delete-validate-and-confirm", K::Donor},
    {"donor-delete", K::Donor},
    {"donor-delete-smartlist", K::Donor},
    {"donor-delete-smartlist-confirm", K::Donor},
    {"donor-detailspage-tabinit", K::Donor},
    {"reports-categories", K::Report},
    {"reports-categories-reports", K::Report},
    {"reports-chooser-dialog", K::Report},
    {"smartlist-schema", K::SmartList},
    {"smartlist-columns", K::SmartList},
    {"smartlist-loadtypes", K::SmartList},
    {"smartlist-modifytypes", K::SmartList},
    {"smartlist-updates", K::SmartList},
    {"mailing-fields", K::Mailing},
    {"mailing-data", K::Mailing},
    {"settings-categories", K::Setting},
    {"application-modules-initialized", K::General},
    {"homepage-content", K::General},
    {"interaction-menu", K::General},
    {"interaction-command", K::General},
    {"application-signin", K::General},
    {"application-signout", K::General},
    {"homepage-init", K::General},
    {"security-zones-load", K::Security},
};

}  // namespace

// The span points at a constant array with static storage, so it stays valid for the life of the
// program.
std::span<const HostEventRoute> HostEventRoutes() { return kRoutes; }

// Makes a new object on each call and hands its ownership to the caller. A new HandlerKind needs a
// case here.
com::ComPtr<HandlerObject> MakeHandlerObject(HandlerKind kind) {
  switch (kind) {
    case K::Donor: return com::MakeObject<DonorHandler>();
    case K::Setting: return com::MakeObject<SettingHandler>();
    case K::General: return com::MakeObject<GeneralHandler>();
    case K::Security: return com::MakeObject<SecurityHandler>();
    case K::Report: return com::MakeObject<ReportHandler>();
    case K::SmartList: return com::MakeObject<SmartListHandler>();
    case K::Mailing: return com::MakeObject<MailingHandler>();
  }
  // Reached only for a value that none of the cases names; the caller then gets a null pointer.
  return nullptr;
}

// Runs before any method of the object can be called, so the add-in is already selected when
// OnInitialize or an event arrives.
Handler::Handler() { UseVolunteersAddin(); }

void Handler::OnInitialize(com::Variant& oApp) { events::kit::OnInitialize(oApp, true); }

// Dispatch receives the route table and the factory function instead of finished handlers, so
// making them is left to slots_.
void Handler::EventHandler(com::Variant& Ev) { slots_.Dispatch(kRoutes, &MakeHandlerObject, Ev); }

const com::DispatchTable& Handler::Table() const {
  // Only these two names can be called late bound on this class; the handlers behind it publish
  // tables of their own.
  static const auto table = com::DispatchTable::Build<Handler>("Handler")
                                .Method("OnInitialize", &Handler::OnInitialize)
                                .Method("EventHandler", &Handler::EventHandler)
                                .Done();
  return table;
}

}  // namespace volunteers::addin
