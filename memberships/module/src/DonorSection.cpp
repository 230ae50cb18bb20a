// The memberships section of a donor's page (see mshipsmodule/MshipsModule.h).
#include "com/late.h"
#include "kit/DetailsPage.h"
#include "memberships/Membership.h"
#include "memberships/MembershipsManage.h"
#include "modkit/HostLink.h"
#include "mshipsmodule/MshipsModule.h"
#include "procedures/money_text.h"
#include "com/strings.h"

namespace memberships {

namespace {

// Null, Empty and a date whose day number is 0 all count as no date and give an empty string, so
// an unset date shows as blank. The Null and Empty tests come first, so ToDate runs only on a
// variant that holds something.
std::string DateText(const com::Variant& v) {
  if (v.IsNull() || v.IsEmpty() || v.ToDate().days == 0) return "";
  return benivo::ShortDateText(v.ToDate());
}

// Any state other than active or pending reads as "Inactive", including a value this code does not
// know.
const char* StateName(std::int32_t state) {
  return state == stateActive ? "Active" : state == statePending ? "Pending" : "Inactive";
}

}  // namespace

// One search by donor id feeds both the count row and the links, so the two rows describe the same
// list. The rows are added in the order of the calls.
void AddDonorMembershipsSection() {
  const com::Variant page = events::kit::DonorDetailsPage();
  const com::Variant donor = com::Get(page, "Donor");
  const std::int32_t donorId = com::Get(donor, "Id").ToInt32();
  const com::Variant section = events::kit::AddPageSection(page, "detail", "Memberships", "MembershipsInfo");
  cMembershipsCriteria criteria;
  criteria.Field("FKDonorId") = com::Variant(donorId);
  auto list = MembershipsManage::Search(criteria);
  events::kit::AddSectionRow(page, section, "Member Since", com::EscapeMarkup(DateText(com::Get(donor, "MemberSince"))));
  events::kit::AddSectionRow(page, section, "Renewal Date", com::EscapeMarkup(DateText(com::Get(donor, "RenewalDate"))));
  events::kit::AddSectionRow(page, section, "Active Memberships", std::to_string(list->ActiveMemberships()));
  std::string html;
  for (const com::Variant& v : list->View()) {
    auto* m = dynamic_cast<cMembership*>(v.RawDispatch());
    const std::string href = "quorvane://memberships/membership-details?id=" + std::to_string(m->Int("Id"));
    // The row is built as markup, so each piece of data is escaped on its own before it is joined
    // in; escaping the finished string would destroy the links.
    html += "<div><a href=\"" + com::EscapeMarkup(href) + "\">" + com::EscapeMarkup(m->Display()) + "</a> (" +
            StateName(m->State()) + ", expires " + com::EscapeMarkup(DateText(m->Field("ExpireDate"))) + ")</div>";
  }
  // A donor without memberships leaves html empty and gets "None" instead of a blank row.
  events::kit::AddSectionRow(page, section, "Memberships", html.empty() ? "None" : html);
}

}  // namespace memberships
