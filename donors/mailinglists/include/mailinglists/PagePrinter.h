// Printing a document a mailing page composes on the paper it names, through the desktop's
// print dialog: a page's own window.print() prints on the dialog's paper whatever its style
// sheet asks, so envelopes go through here to come out on the envelope size chosen.
//
// "Donors.PagePrinter" answers, by name:
// - `PrintOnPaper(Html, Title, Width, Height)`: the whole HTML document (its styles in it: it
//   is laid out on its own, without the page's files) on paper Width × Height inches, turned
//   when wider than high as printers feed envelopes; each side 1 to 20 inches, a title of at
//   most 255 characters, a document not empty, else refused in words (error 5) and nothing is
//   printed. True once printed; False when the user closed the print dialog or the printer
//   failed, so a page never counts as printed what was not.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/registry.h"
#include "com/variant.h"

namespace donors::mailinglists {

class PagePrinter : public com::Object {
 public:
  bool PrintOnPaper(const std::string& Html, const std::string& Title, double Width, double Height);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "PagePrinter"; }
};

void RegisterPagePrinter(com::ClassRegistry& registry);

}  // namespace donors::mailinglists
