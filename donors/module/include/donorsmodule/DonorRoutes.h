// The donors module's route table: for each quorvane://donor/<path> the title bar (with its
// height), the panel and the navigation bar it loads, and whether the host records the task.
// Paths match exactly, letter case included; a few rows are completed by the module (the view
// chosen by preference, the import wizard's step, the mail link, the host's standard bar).
// Paths the table does not know open the module page of the same name, and only a name of the
// module's own page form: anything else is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace donors::module {

struct DonorRoute {
  enum class Kind {
    Plain,
    DonorView,       // title bar by the "skip-donor-overview-page" preference
    MailingEmail,    // the panel is the server's mailing page
    DatabaseImport,  // the panel follows the query value "step"
    DoneNavbar,      // the host's standard "done" navigation bar
    Feedback,        // no title bar; the panel with TitleBar true
    Email,           // loads nothing: a mail link to the query value "to"
  };
  std::string_view path;
  std::string_view titlebar;  // "" none
  std::int32_t titlebarHeight = 0;
  std::string_view navbar;    // "" none
  bool saveTask = true;
  Kind kind = Kind::Plain;
  std::string_view panel = {};  // "" the path without its slash, then ".htm"
  bool moduleWideContext = false;  // loaded through the module-wide context

  std::string Panel() const;
};

const std::vector<DonorRoute>& DonorRoutes();
// The row of `path`, or null.
const DonorRoute* FindDonorRoute(std::string_view path);

// A name a route may turn into a page file is the module kit's `modkit::IsModulePageName`: no
// query value or unknown path can reach a file outside the module's folder.

inline constexpr std::string_view kTitleDonor = "titlebar-standard-donor.htm";
inline constexpr std::string_view kTitleSetup = "titlebar-standard-setup.htm";
inline constexpr std::string_view kNavbarNext = "navbar-next.htm";

}  // namespace donors::module
