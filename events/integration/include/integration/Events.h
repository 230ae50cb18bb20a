// The events add-in's services object, `Events`: the add-in definition declares it under the
// object id "Events", so pages, the workflow and every class of the add-in reach it as
// App.Modules.Events.Objects("Events"). It hands out the add-in's one event manager, list
// manager, dialog factory, utilities, details-page model and links collection, each made on its
// first read and kept for the object's life, and new application links.
//
// Beside it travel `Utils` (the date and time texts of the pages), `EntityKeyLock` (a record's
// table, key field and key value) and the dialog factory `Dialogs`.
#pragma once

#include "bvsdk/Record.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "kit/HostEvents.h"

namespace events::integration {

// The add-in's dialogs by key: the workflow's table of controllers (events/workflow), the kit's
// progress and protected-password dialogs among them.
class Dialogs : public com::Object {
 public:
  com::Variant NewDialog(const std::string& key);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialogs"; }
};

// The add-in's Utils (the kit's: its DateTimeUtil).
using kit::Utils;

// A record's identity for a lock: the texts `table`, `Keyfield` and `keyvalue`, which the caller
// sets. Init takes a table and a key field but leaves the three as they are.
class EntityKeyLock : public bvsdk::Record {
 public:
  EntityKeyLock();
  void Init(const com::Variant& table, const com::Variant& keyField) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "EntityKeyLock"; }
};

class Events : public com::Object {
 public:
  // Stores the host's application object when the add-in has none yet; never the services.
  void OnInitialize(com::Variant& oApp);
  com::Variant EventsManage();
  com::Variant ListManage();
  com::Variant Dialogs();
  com::Variant Utils();
  com::Variant DetailsPage();
  // A new link (Language "vbscript", the other texts empty), not kept here.
  com::Variant GetNewLink();
  // The links collection (rights-checked), empty at first.
  com::Variant Links();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Events"; }

 private:
  com::Variant eventsManage_, listManage_, dialogs_, utils_, detailsPage_, links_;
};

}  // namespace events::integration
