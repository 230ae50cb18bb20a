// The events add-in's details-page model (see kit/DetailsPage.h).
#include "kit/DetailsPage.h"

namespace events::kit {

const com::DispatchTable& DetailsPage::Table() const {
  static const auto table = com::DispatchTable::Build<DetailsPage>("DetailsPage")
                                .Inherit(bvsdk::DetailsPage::Table())
                                .Get("EventObject", &DetailsPage::EventObject)
                                .Done();
  return table;
}

}  // namespace events::kit
