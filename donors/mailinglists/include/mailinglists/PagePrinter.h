// The paper a mailing page's own print comes out on: a page's window.print() prints on the
// print dialog's paper whatever its style sheet asks, so the envelopes page names the envelope
// size here just before it prints.
//
// "Donors.PagePrinter" answers, by name:
// - `UsePaper(Width, Height)`: the page's next print (its window.print) on paper Width × Height
//   inches as printed, with 0.3 in kept free on every side; each side 1 to 20 inches, else
//   refused in words (error 5) and the next print keeps the printer's own paper. Only that one
//   print takes it.
// - `UsePage(Width, Height, Top, Right, Bottom, Left)`: the same with the margins a letter's
//   page layout gives (inches, each 0 or more, leaving at least an inch across and down), so the
//   letter's text stands where its layout puts it.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/registry.h"

namespace donors::mailinglists {

class PagePrinter : public com::Object {
 public:
  void UsePaper(double Width, double Height);
  void UsePage(double Width, double Height, double Top, double Right, double Bottom, double Left);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "PagePrinter"; }
};

void RegisterPagePrinter(com::ClassRegistry& registry);

}  // namespace donors::mailinglists
