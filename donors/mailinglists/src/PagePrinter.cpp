// The paper of a mailing page's next print (see PagePrinter.h).
#include "mailinglists/PagePrinter.h"

#include <cmath>

#include "com/error.h"
#include "com/guid.h"
#include "win/ui.h"

namespace donors::mailinglists {

namespace {

// A twip is 1/1440 inch, so a sheet of 8.5 by 11 inches goes out as 12240 by 15840.
constexpr double kTwipsPerInch = 1440;
constexpr double kMinInches = 1, kMaxInches = 20;
// The printers' usual unprintable edge, kept free on every side.
constexpr double kEdgeInches = 0.3;

// Rounds to the nearest twip instead of cutting off, so 0.3 inch gives 432 even if the
// floating-point product lands just under it.
int Twips(double inches) { return static_cast<int>(std::lround(inches * kTwipsPerInch)); }

}  // namespace

// The fixed edge takes 0.6 inch off each side, so a side of 1.5 inches passes the range check in
// UsePage but is refused there for leaving only 0.9 inch.
void PagePrinter::UsePaper(double Width, double Height) {
  UsePage(Width, Height, kEdgeInches, kEdgeInches, kEdgeInches, kEdgeInches);
}

// All checks come before the paper is filled and handed over, so a refused call leaves the paper
// set earlier as it was.
void PagePrinter::UsePage(double Width, double Height, double Top, double Right, double Bottom, double Left) {
  // NaN compares false with both bounds, so only the isfinite test stops it.
  for (double side : {Width, Height})
    if (!std::isfinite(side) || side < kMinInches || side > kMaxInches)
      com::Raise(5, "PagePrinter", "The paper's sides must be between 1 and 20 inches.");
  for (double margin : {Top, Right, Bottom, Left})
    if (!std::isfinite(margin) || margin < 0)
      com::Raise(5, "PagePrinter", "A page's margins must be 0 inches or more.");
  if (Width - Left - Right < 1 || Height - Top - Bottom < 1)
    com::Raise(5, "PagePrinter", "The margins must leave at least an inch of the page across and down.");
  win::PagePaper paper;
  paper.widthTw = Twips(Width);
  paper.heightTw = Twips(Height);
  paper.marginTopTw = Twips(Top);
  paper.marginRightTw = Twips(Right);
  paper.marginBottomTw = Twips(Bottom);
  paper.marginLeftTw = Twips(Left);
  win::SetNextPagePaper(paper);
}

const com::DispatchTable& PagePrinter::Table() const {
  static const auto t = com::DispatchTable::Build<PagePrinter>("PagePrinter")
                            .Method("UsePaper", &PagePrinter::UsePaper)
                            .Method("UsePage", &PagePrinter::UsePage)
                            .Done();
  return t;
}

void RegisterPagePrinter(com::ClassRegistry& registry) {
  registry.RegisterClass<PagePrinter>("Donors.PagePrinter.1", com::MakeGuid("6E2C51A8-3D47-4B90-9F16-2A8D0C7E5B06"));
}

}  // namespace donors::mailinglists
