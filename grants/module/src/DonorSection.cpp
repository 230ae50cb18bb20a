// The grants section of a donor's page (see grantsmodule/Module.h).
#include <string>
#include <utility>

#include "com/late.h"
#include "com/strings.h"
#include "grantsmodule/Module.h"
#include "kit/DetailsPage.h"
#include "modkit/HostLink.h"
#include "procedures/money_text.h"

namespace grants::module {

namespace {

bool Given(const com::Variant& v) { return !v.IsEmpty() && !v.IsNull(); }
std::string Count(const com::Variant& v) { return benivo::WholeNumberText(Given(v) ? v.ToInt64() : 0); }
std::string Money(const com::Variant& v) { return benivo::MoneyText(Given(v) ? v.ToCurrency() : com::Currency{}); }
// An award as its amount and day (an undated award by its amount alone); "None" while the
// figures hold no award.
std::string Award(const com::Variant& day, const com::Variant& amount) {
  if (!Given(day) || day.ToDate().days == 0) return Given(amount) && amount.ToCurrency().scaled ? Money(amount) : "None";
  return Money(amount) + " on " + benivo::ShortDateText(day.ToDate());
}

}  // namespace

void AddDonorGrantsSection() {
  const com::Variant page = events::kit::DonorDetailsPage();
  const com::Variant donor = com::Get(page, "Donor");
  // Reaching the extension computes the figures the first time.
  const com::Variant stats = com::Get(com::Get(donor, "Extended"), "GrantStats");
  const com::Variant grants = com::Get(stats, "NumberGrants");
  const com::Variant funder = com::Get(donor, "GrantFunder");
  // A donor who is no funder and has had no grant has no figures to show.
  if (!(Given(funder) && funder.ToBool()) && !(Given(grants) && grants.ToInt32())) return;
  const std::pair<const char*, std::string> rows[] = {
      {"Grants", Count(grants)},
      {"Submitted", Count(com::Get(stats, "NumberSubmitted"))},
      {"Approved", Count(com::Get(stats, "NumberApproved"))},
      {"Declined", Count(com::Get(stats, "NumberDeclined"))},
      {"Awarded", Count(com::Get(stats, "NumberAwarded"))},
      {"Total requested", Money(com::Get(stats, "TotalRequested"))},
      {"Total awarded", Money(com::Get(stats, "TotalAwarded"))},
      {"Total received", Money(com::Get(stats, "TotalReceived"))},
      {"Average award", Money(com::Get(stats, "AverageAward"))},
      {"First award", Award(com::Get(stats, "FirstAwardDate"), com::Get(stats, "FirstAwardAmount"))},
      {"Last award", Award(com::Get(stats, "LastAwardDate"), com::Get(stats, "LastAwardAmount"))},
  };
  const com::Variant section = events::kit::AddPageSection(page, "detail", "Grants", "GrantsInfo");
  std::string traced;
  for (const auto& [name, value] : rows) {
    events::kit::AddSectionRow(page, section, name, com::EscapeMarkup(value));
    traced += (traced.empty() ? "" : "; ") + std::string(name) + " " + value;
  }
  // For the programs that drive the desktop: what the section shows.
  com::Call(modkit::Shell(), "Trace", "GRANTS", "Donor grant figures: " + traced);
}

}  // namespace grants::module
