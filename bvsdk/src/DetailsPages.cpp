// The details-page model and the donor, donation and recurring-profile registries.
#include "bvsdk/DetailsPages.h"

#include "bvsdk/ApplicationLink.h"
#include "bvsdk/EventData.h"
#include "bvsdk/SecureCollection.h"
#include "host.h"

namespace bvsdk {

namespace {
constexpr Field kTabFields[] = {Text("Title"), Text("Key"), Lazy("Sections", MakePlainCollection, false),
                                Text("Operation")};
constexpr Field kSectionFields[] = {Text("Title"), Text("Key"), Lazy("Rows", MakePlainCollection, false), Text("Link")};
constexpr Field kRowFields[] = {Text("Id"), Text("Name"), Text("Value"), Text("HtmlContent"), Bool("HalfWidth")};
constexpr Field kPageFields[] = {Member("GetNewTab"), Member("GetNewSection"), Member("GetNewSectionRow"),
                                 Member("Init"),      Member("Donor"),         Member("DetailObject"),
                                 Lazy("Tabs", MakeSecureCollection)};
constexpr Field kExtensionFields[] = {Text("ClassName"), Text("ProgId")};

com::ComPtr<com::IDispatch> MakePage() { return com::MakeObject<DetailsPage>(); }
constexpr Field kDonorsFields[] = {Lazy("DetailsPage", MakePage),
                                   Member("GetNewLink"),
                                   Lazy("Links", MakeSecureCollection),
                                   Member("GetNewExtension"),
                                   Lazy("DonorExtensions", MakePlainCollection),
                                   Member("GetNewDonorDeleteEventData"),
                                   Lazy("DetailsDonationPage", MakePage)};
constexpr Field kDonationsFields[] = {Member("GetNewLink"), Lazy("Links", MakeSecureCollection),
                                      Lazy("DetailsPage", MakePage), Lazy("PledgeDetailsPage", MakePage)};
constexpr Field kRecurringFields[] = {Lazy("DetailsPage", MakePage)};
}  // namespace

DetailsPageTab::DetailsPageTab() : Record(kTabFields) {}
const com::DispatchTable& DetailsPageTab::Table() const { return PlainSlots<DetailsPageTab>("DetailsPageTab", kTabFields); }
DetailsPageSection::DetailsPageSection() : Record(kSectionFields) {}
const com::DispatchTable& DetailsPageSection::Table() const {
  return PlainSlots<DetailsPageSection>("DetailsPageSection", kSectionFields);
}
DetailsPageSectionRow::DetailsPageSectionRow() : Record(kRowFields) {}
const com::DispatchTable& DetailsPageSectionRow::Table() const {
  return PlainSlots<DetailsPageSectionRow>("DetailsPageSectionRow", kRowFields);
}

DetailsPage::DetailsPage() : Record(kPageFields) {}
com::ComPtr<DetailsPageTab> DetailsPage::GetNewTab() { return com::MakeObject<DetailsPageTab>(); }
com::ComPtr<DetailsPageSection> DetailsPage::GetNewSection() { return com::MakeObject<DetailsPageSection>(); }
com::ComPtr<DetailsPageSectionRow> DetailsPage::GetNewSectionRow() { return com::MakeObject<DetailsPageSectionRow>(); }
void DetailsPage::Init(com::Variant& detailObject) {
  detail_ = detailObject.Deref().IsMissing() ? com::Variant::Nothing() : detailObject.Deref();
  host::RemoveEach(com::Variant(Object("Tabs")));
}
com::Variant DetailsPage::DetailObject() const { return detail_.IsEmpty() ? com::Variant::Nothing() : detail_; }
const com::DispatchTable& DetailsPage::Table() const {
  static const auto table = Slots(kPageFields, com::DispatchTable::Build<DetailsPage>("DetailsPage")
                                .Method("GetNewTab", &DetailsPage::GetNewTab)
                                .Method("GetNewSection", &DetailsPage::GetNewSection)
                                .Method("GetNewSectionRow", &DetailsPage::GetNewSectionRow)
                                .Method("Init", &DetailsPage::Init)
                                .Get("Donor", &DetailsPage::DetailObject)
                                .Get("DetailObject", &DetailsPage::DetailObject)
                                .Done());
  return table;
}

ClassExtension::ClassExtension() : Record(kExtensionFields) {}
const com::DispatchTable& ClassExtension::Table() const { return PlainSlots<ClassExtension>("ClassExtension", kExtensionFields); }

// ---- Donors ----

Donors::Donors() : Record(kDonorsFields) {}
com::ComPtr<com::IDispatch> Donors::GetNewLink() { return com::MakeObject<ApplicationLink>(); }
com::ComPtr<ClassExtension> Donors::GetNewExtension() { return com::MakeObject<ClassExtension>(); }
com::ComPtr<com::IDispatch> Donors::GetNewDonorDeleteEventData() { return com::MakeObject<DonorDeleteEventData>(); }

const com::DispatchTable& Donors::Table() const {
  static const auto table = Slots(kDonorsFields, com::DispatchTable::Build<Donors>("Donors")
                                .Method("DetailsPage", &Record::Made<"DetailsPage">)
                                .Method("Links", &Record::Made<"Links">)
                                .Method("DonorExtensions", &Record::Made<"DonorExtensions">)
                                .Method("DetailsDonationPage", &Record::Made<"DetailsDonationPage">)
                                .Method("GetNewLink", &Donors::GetNewLink)
                                .Method("GetNewExtension", &Donors::GetNewExtension)
                                .Method("GetNewDonorDeleteEventData", &Donors::GetNewDonorDeleteEventData)
                                .Done());
  return table;
}

// ---- Donations, RecurringProfiles ----

Donations::Donations() : Record(kDonationsFields) {}
com::ComPtr<com::IDispatch> Donations::GetNewLink() { return com::MakeObject<ApplicationLink>(); }
const com::DispatchTable& Donations::Table() const {
  static const auto table = Slots(kDonationsFields, com::DispatchTable::Build<Donations>("Donations")
                                .Method("Links", &Record::Made<"Links">)
                                .Method("DetailsPage", &Record::Made<"DetailsPage">)
                                .Method("PledgeDetailsPage", &Record::Made<"PledgeDetailsPage">)
                                .Method("GetNewLink", &Donations::GetNewLink)
                                .Done());
  return table;
}

RecurringProfiles::RecurringProfiles() : Record(kRecurringFields) {}
const com::DispatchTable& RecurringProfiles::Table() const {
  static const auto table = Slots(kRecurringFields, com::DispatchTable::Build<RecurringProfiles>("RecurringProfiles")
                                .Method("DetailsPage", &Record::Made<"DetailsPage">)
                                .Done());
  return table;
}

}  // namespace bvsdk
