// The window layer's open, save and folder dialogs as GTK file choosers: the request's
// filters (description and "*.a;*.b" patterns), initial folder and name, title, overwrite
// prompt and default extension mapped onto the chooser, run modal over the owner's GTK
// window while the layer's messages and timers keep being served (modal.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/ui.h"

typedef struct _GtkWindow GtkWindow;

namespace gtk {

class GtkFileChoosers : public win::FileDialogService {
 public:
  explicit GtkFileChoosers(std::function<GtkWindow*(win::HWND)>& windowOf) : windowOf_(windowOf) {}

  std::optional<std::string> ChooseFile(const win::FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const win::FolderDialogRequest& request) override;

 private:
  std::function<GtkWindow*(win::HWND)>& windowOf_;
};

// "*.csv; *.txt" → {"*.csv", "*.txt"}: a filter's patterns as the chooser takes them.
std::vector<std::string> FilterPatterns(std::string_view patterns);
// The chosen path with the default extension added when its name has none.
std::string WithDefaultExtension(std::string path, std::string_view extension);

}  // namespace gtk
