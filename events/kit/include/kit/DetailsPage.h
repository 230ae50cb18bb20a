// The events add-in's details-page model: the SDK's page (tabs kept in the module kit's
// rights-checked collection, so a tab whose operation the user lacks is dropped as it is added;
// sections; rows of name and value) whose subject is an event, read as EventObject. Page scripts fill it and
// HTML-escape the values they write into the page.
#pragma once

#include <string>

#include "bvsdk/DetailsPages.h"
#include "com/variant.h"
#include "modkit/SecureCollection.h"

namespace events::kit {

class DetailsPage : public bvsdk::DetailsPage {
 public:
  com::Variant EventObject() const { return DetailObject(); }
  // Keeps the event and removes every tab.
  void Init(com::Variant& EventObject);
  // The tabs: the module kit's rights-checked collection (Add, Count, Item, Remove and the
  // enumerator only), made on first use.
  com::ComPtr<com::IDispatch> Tabs();
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<modkit::SecureCollection> tabs_;
};

// The donors module's page model (App.Modules.Benivo.Donors.DetailsPage) that a module's section
// of a donor's page is added to.
com::Variant DonorDetailsPage();
// A new section titled `title` under `key` on the page's tab `tab`.
com::Variant AddPageSection(const com::Variant& page, const std::string& tab, const std::string& title,
                            const std::string& key);
// A row of `name` and `value` (markup the caller has escaped) at the end of `section`.
void AddSectionRow(const com::Variant& page, const com::Variant& section, const std::string& name,
                   const std::string& value);

}  // namespace events::kit
