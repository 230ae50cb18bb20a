// A mailing page's document printed on the paper it names (see PagePrinter.h).
#include "mailinglists/PagePrinter.h"

#include <cmath>

#include "com/error.h"
#include "com/guid.h"
#include "win/ui.h"
#include "win/window.h"

namespace donors::mailinglists {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kMinInches = 1, kMaxInches = 20;
// The printers' usual unprintable edge, kept free on every side.
constexpr int kMarginTw = 432;  // 0.3 in

void Refuse(const std::string& why) { com::Raise(5, "PagePrinter", why); }

}  // namespace

bool PagePrinter::PrintOnPaper(const std::string& Html, const std::string& Title, double Width, double Height) {
  for (double side : {Width, Height})
    if (!std::isfinite(side) || side < kMinInches || side > kMaxInches)
      Refuse("The paper's sides must be between 1 and 20 inches.");
  if (Html.find_first_not_of(" \t\r\n") == std::string::npos) Refuse("There is nothing to print.");
  if (Title.size() > 255) Refuse("The print job's title can have at most 255 characters.");
  win::PrintJob job;
  job.owner = win::GetActiveWindow();
  job.title = Title;
  job.content = Html;
  job.contentType = "text/html";
  job.paperWidthTw = static_cast<int>(std::lround(Width * kTwipsPerInch));
  job.paperHeightTw = static_cast<int>(std::lround(Height * kTwipsPerInch));
  job.landscape = Width > Height;
  job.marginLeftTw = job.marginRightTw = job.marginTopTw = job.marginBottomTw = kMarginTw;
  return win::PrintDocument(job);
}

const com::DispatchTable& PagePrinter::Table() const {
  static const auto t = com::DispatchTable::Build<PagePrinter>("PagePrinter")
                            .Method("PrintOnPaper", &PagePrinter::PrintOnPaper)
                            .Done();
  return t;
}

void RegisterPagePrinter(com::ClassRegistry& registry) {
  registry.RegisterClass<PagePrinter>("Donors.PagePrinter.1", com::MakeGuid("6E2C51A8-3D47-4B90-9F16-2A8D0C7E5B06"));
}

}  // namespace donors::mailinglists
