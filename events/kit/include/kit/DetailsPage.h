// The events add-in's details-page model: the SDK's page (tabs kept in a rights-checked
// collection, so a tab whose operation the user lacks is dropped as it is added; sections; rows
// of name and value) whose subject is an event, read as EventObject. Page scripts fill it and
// HTML-escape the values they write into the page.
#pragma once

#include "bvsdk/DetailsPages.h"

namespace events::kit {

class DetailsPage : public bvsdk::DetailsPage {
 public:
  com::Variant EventObject() const { return DetailObject(); }
  const com::DispatchTable& Table() const override;
};

}  // namespace events::kit
