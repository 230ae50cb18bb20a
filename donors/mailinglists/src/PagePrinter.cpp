// The paper of a mailing page's next print (see PagePrinter.h).
#include "mailinglists/PagePrinter.h"

#include <cmath>

#include "com/error.h"
#include "com/guid.h"
#include "win/ui.h"

namespace donors::mailinglists {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kMinInches = 1, kMaxInches = 20;
// The printers' usual unprintable edge, kept free on every side.
constexpr int kMarginTw = 432;  // 0.3 in

}  // namespace

void PagePrinter::UsePaper(double Width, double Height) {
  for (double side : {Width, Height})
    if (!std::isfinite(side) || side < kMinInches || side > kMaxInches)
      com::Raise(5, "PagePrinter", "The paper's sides must be between 1 and 20 inches.");
  win::PagePaper paper;
  paper.widthTw = static_cast<int>(std::lround(Width * kTwipsPerInch));
  paper.heightTw = static_cast<int>(std::lround(Height * kTwipsPerInch));
  paper.marginTw = kMarginTw;
  win::SetNextPagePaper(paper);
}

const com::DispatchTable& PagePrinter::Table() const {
  static const auto t = com::DispatchTable::Build<PagePrinter>("PagePrinter").Method("UsePaper", &PagePrinter::UsePaper).Done();
  return t;
}

void RegisterPagePrinter(com::ClassRegistry& registry) {
  registry.RegisterClass<PagePrinter>("Donors.PagePrinter.1", com::MakeGuid("6E2C51A8-3D47-4B90-9F16-2A8D0C7E5B06"));
}

}  // namespace donors::mailinglists
