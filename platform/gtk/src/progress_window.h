// Progress windows on GTK: a small titled window with a label and a bar, kept above the
// others and never given the focus (it does not take focus when shown or clicked).
#pragma once

#include <memory>

#include "win/ui.h"

namespace gtk {

class GtkProgressWindows final : public win::ProgressWindowService {
 public:
  std::unique_ptr<win::ProgressWindow> Open(const win::ProgressWindowRequest& request) override;
};

}  // namespace gtk
