// The events add-in's details-page model (see kit/DetailsPage.h).
#include "kit/DetailsPage.h"

#include "com/late.h"
#include "modkit/HostLink.h"

namespace events::kit {

namespace {

// An event's page: the record shown sits before the tabs, and the donor page's names for it
// (Donor, DetailObject) are not members.
constexpr bvsdk::Field kEventPageSlots[] = {bvsdk::Member("GetNewTab"), bvsdk::Member("GetNewSection"),
                                            bvsdk::Member("GetNewSectionRow"), bvsdk::Member("Init"),
                                            bvsdk::Member("EventObject"), bvsdk::Member("Tabs")};

}  // namespace

const com::DispatchTable& DetailsPage::Table() const {
  static const auto table = Slots(kEventPageSlots, com::DispatchTable::Build<DetailsPage>("DetailsPage")
                                .Method("GetNewTab", &DetailsPage::GetNewTab)
                                .Method("GetNewSection", &DetailsPage::GetNewSection)
                                .Method("GetNewSectionRow", &DetailsPage::GetNewSectionRow)
                                .Method("Init", &DetailsPage::Init)
                                .Get("EventObject", &DetailsPage::EventObject)
                                .Get("Tabs", &DetailsPage::Tabs)
                                .Done());
  return table;
}

void DetailsPage::Init(com::Variant& EventObject) {
  bvsdk::DetailsPage::Init(EventObject);
  const com::Variant tabs(Tabs());
  const std::int32_t count = com::Get(tabs, "Count").ToInt32();
  for (std::int32_t i = 0; i < count; ++i) com::Call(tabs, "Remove", 1);
}

com::ComPtr<com::IDispatch> DetailsPage::Tabs() {
  if (!tabs_) tabs_ = com::MakeObject<modkit::SecureCollection>();
  return tabs_;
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
