// DonationLists ("Donations.DonationLists", App.Modules.Donation.Donations.Lists): the saved
// donation lists a user may open (an item list over donor_saved_lists), the HTML links that
// open one from a page, and the navigations to a list's browse, edit and report pages.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations {

class DonationLists : public com::Object {
 public:
  // The host hands the application object in on creation; there is nothing to set up.
  void OnInitialize(const com::Variant&) {}
  // The published donation lists of that user (compared with userId) and every shared one:
  // default lists first, then shared before private, then by user id descending, the most
  // recently used first.
  com::Variant GetList(const com::Variant& listId);
  // One anchor element that opens (or edits) the list of the row's "id"; the row's "name" is
  // escaped as HTML text.
  std::string CreateLink(const com::Variant& record);
  std::string CreateEditLink(const com::Variant& record);
  void Browse(const com::Variant& listId, const com::Variant& ignoreEvent);
  void Edit(const com::Variant& listId, const com::Variant& ignoreEvent);
  void Report(const com::Variant& listId, const com::Variant& ignoreEvent);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationLists"; }
};

}  // namespace donations
