// DonationFigures ("Donations.DonationFigures"): the start-page widgets' figures, each one
// statement over the payments received on the live gifts (a pledge's payments received counted,
// deleted gifts left out, as the donor's page counts them), so a page
// never walks the gifts row by row nor passes SQL. Reading them needs "donations/view".
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations {

class DonationFigures : public com::Object {
 public:
  // Rows as one flat array of three values each: the year, the number of gifts, their total;
  // this year and the `years` - 1 before it (1 to 20), newest first, years without gifts
  // included with 0 and 0.
  static constexpr int kYearColumns = 3;
  com::Variant YearTotals(std::int32_t years);
  // Rows as one flat array of five values each: the campaign id, its name, the number of
  // gifts, the number of donors, the total; the largest total first. Gifts with no campaign
  // are under none.
  static constexpr int kCampaignColumns = 5;
  com::Variant CampaignTotals();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationFigures"; }
};

}  // namespace donations
