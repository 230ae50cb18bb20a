// The services object and the small classes beside it (see integration/Events.h).
#include "integration/Events.h"

#include "bvsdk/ApplicationLink.h"
#include "data/EventsManage.h"
#include "kit/Common.h"
#include "kit/DetailsPage.h"
#include "kit/Dialogs.h"
#include "modkit/SecureCollection.h"
#include "procedures/DateTimeUtil.h"
#include "records/ListManage.h"
#include "workflow/EventsDialogs.h"

namespace events::integration {

using kit::Held;

// Implements the add-in's services object, through which handlers and scripts reach the events
// manager, list manager, dialogs, utilities and details page by name. Events keeps a member for
// each of these and fills it through Held, while GetNewLink makes a new object on every call. The
// dispatch tables map the names callers use to the methods, and each is built once, on first use,
// and shared by all instances of its class.
com::Variant Dialogs::NewDialog(const std::string& key) { return workflow::NewEventsDialog(key); }

const com::DispatchTable& Dialogs::Table() const {
  static const auto table = com::DispatchTable::Build<Dialogs>("Dialogs").Method("NewDialog", &Dialogs::NewDialog).Done();
  return table;
}


namespace {
// Both the record's constructor and its dispatch table take this one array, so the stored fields
// and the names offered to callers stay in step.
constexpr bvsdk::Field kLockFields[] = {bvsdk::Text("table"), bvsdk::Text("Keyfield"), bvsdk::Text("keyvalue")};
}  // namespace

EntityKeyLock::EntityKeyLock() : Record(kLockFields) {}

const com::DispatchTable& EntityKeyLock::Table() const {
  static const auto table =
      Slots(kLockFields, com::DispatchTable::Build<EntityKeyLock>("EntityKeyLock").Method("Init", &EntityKeyLock::Init).Done());
  return table;
}

void Events::OnInitialize(com::Variant& oApp) { kit::OnInitialize(oApp, false); }

// Inside Events the bare names EventsManage, ListManage and Dialogs mean its own methods, so the
// types need their namespaces.
com::Variant Events::EventsManage() { return Held<events::EventsManage>(eventsManage_); }
com::Variant Events::ListManage() { return Held<events::ListManage>(listManage_); }
com::Variant Events::Dialogs() { return Held<integration::Dialogs>(dialogs_); }
com::Variant Events::Utils() { return Held<kit::Utils>(utils_); }
com::Variant Events::DetailsPage() { return Held<kit::DetailsPage>(detailsPage_); }
// The temporary holding the new link lives to the end of the full expression, so the variant is
// built while the object still exists.
com::Variant Events::GetNewLink() { return com::Variant(com::MakeObject<bvsdk::ApplicationLink>().get()); }
com::Variant Events::Links() { return Held<modkit::SecureCollection>(links_); }

const com::DispatchTable& Events::Table() const {
  using E = Events;
  // Callers look these names up at run time, as DonorHandler does with "EventsManage"; a renamed
  // entry would still compile and fail only when called.
  static const auto table = com::DispatchTable::Build<E>("Events")
                                .Method("OnInitialize", &E::OnInitialize)
                                .Get("EventsManage", &E::EventsManage)
                                .Get("ListManage", &E::ListManage)
                                .Get("Dialogs", &E::Dialogs)
                                .Get("Utils", &E::Utils)
                                .Get("DetailsPage", &E::DetailsPage)
                                .Method("GetNewLink", &E::GetNewLink)
                                .Get("Links", &E::Links)
                                .Done();
  return table;
}

}  // namespace events::integration
