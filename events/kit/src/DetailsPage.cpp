// The events add-in's details-page model (see kit/DetailsPage.h).
#include "kit/DetailsPage.h"

#include "com/late.h"
#include "modkit/HostLink.h"

namespace events::kit {

const com::DispatchTable& DetailsPage::Table() const {
  // The SDK page's members, with the record shown read as EventObject only: the donor page's
  // names for it (Donor, DetailObject) are not members of an event's page.
  static const auto table = Slots(Fields(), com::DispatchTable::Build<DetailsPage>("DetailsPage")
                                .Method("GetNewTab", &DetailsPage::GetNewTab)
                                .Method("GetNewSection", &DetailsPage::GetNewSection)
                                .Method("GetNewSectionRow", &DetailsPage::GetNewSectionRow)
                                .Method("Init", &DetailsPage::Init)
                                .Get("EventObject", &DetailsPage::EventObject)
                                .Done());
  return table;
}

com::Variant DonorDetailsPage() { return com::Get(com::Get(modkit::Sdk(), "Donors"), "DetailsPage"); }

com::Variant AddPageSection(const com::Variant& page, const std::string& tab, const std::string& title,
                            const std::string& key) {
  const com::Variant section = com::Call(page, "GetNewSection");
  com::Put(section, "Title", title);
  com::Put(section, "Key", key);
  com::Call(com::Get(com::Call(com::Get(page, "Tabs"), "Item", tab), "Sections"), "Add", section, key);
  return section;
}

void AddSectionRow(const com::Variant& page, const com::Variant& section, const std::string& name,
                   const std::string& value) {
  const com::Variant row = com::Call(page, "GetNewSectionRow");
  com::Put(row, "Name", name);
  com::Put(row, "Value", value);
  com::Call(com::Get(section, "Rows"), "Add", row);
}

}  // namespace events::kit
