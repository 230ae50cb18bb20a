// The memberships module's dialogs (App.Modules.memberships.Dialogs): NewDialog makes a new
// controller for a key, each the kit's table-driven dialog over a page of the module's folder.
// The controllers hand their page the opener's values by name, open it (Create: a window of its
// own; Load: the next page of the open dialog) and read its answers back when it closes with
// True. They check no rights and touch no table: the pages and the openers do the work.
// - "addmembership": a new membership or a renewal (MembershipInfo, required) named and saved;
//   dialog-new-membership2.htm for a renewal or a donor's first membership, else …1.htm.
// - "deletemembership": the delete of MembershipId confirmed, with or without its gifts.
// - "activatemembership": the statuses chosen for the membership being activated and the one
//   it replaces (ActiveStatusId, InactiveStatusId, InactiveDate).
// - "editmembershipstatus", "editmembershipbenefit", "editmembershipprogram",
//   "editmembershiplevel": one entry of a list; the level's benefits go to the page as the
//   opener's own collection, so what the page changes in it is the opener's whatever the answer.
// - "customizemembershipdetails", "selectmembership" (one of DonorId's; the page stays open after
//   a child page), "findmembership" (goes on to NextPage after a child page with a cookie).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "kit/Dialogs.h"

namespace memberships {

class Dialogs : public com::Object {
 public:
  // A new controller for the key (trimmed, any case); for another key "A valid dialog key must
  // be provided." is told and the call fails.
  com::Variant NewDialog(com::Variant& DialogClass);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialogs"; }

  // The definition for a key already normalised, null for none.
  static const events::kit::DialogDefinition* Find(const std::string& key);
};

}  // namespace memberships
