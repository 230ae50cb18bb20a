// The donations module's route table: for each quorvane://donation/<path> the title bar (with its
// height), the panel and the navigation bar it loads, and whether the host records the task.
// Paths match exactly, letter case included. "/donation-view" takes its title bar from the
// "skip-donation-overview-page" preference. Paths the table does not know open the module page of
// the same name, and only a name of the module's own page form: anything else is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace donations::module {

struct DonationRoute {
  std::string_view path;
  std::string_view titlebar;  // "" none
  std::int32_t titlebarHeight = 30;
  std::string_view panel;
  std::string_view navbar;  // "" none
  bool saveTask = true;
};

const std::vector<DonationRoute>& DonationRoutes();
// The row of `path`, or null.
const DonationRoute* FindDonationRoute(std::string_view path);

// The operations any of which lets the signed-in user open the page `route` (without its slash):
// those whose tasks name it, the ledger's and the receipt preview's, and "donations/view" for a
// page no task names.
std::vector<std::string> RouteOperations(std::string_view route);

inline constexpr std::string_view kTitleDonation = "titlebar-standard-donation.htm";
inline constexpr std::string_view kTitleOverview = "titlebar-overview-donation.htm";
inline constexpr std::string_view kTitleSetup = "titlebar-standard-setup.htm";
inline constexpr std::string_view kTitleDonor = "titlebar-standard-donor.htm";
inline constexpr std::string_view kNavbarNext = "navbar-next.htm";

}  // namespace donations::module
