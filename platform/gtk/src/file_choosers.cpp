// GTK file and folder choosers for the window layer's dialogs (file_choosers.h).
#include "file_choosers.h"

#include <gtk/gtk.h>

#include "modal.h"

namespace gtk {
namespace {

// Runs the chooser modal; the path chosen, or nothing when cancelled (or the layer quits).
std::optional<std::string> Run(GtkWidget* dialog) {
  gint response;
  {
    // The inner block ends the pump before the dialog is destroyed below, since its callback holds
    // the dialog's pointer. That callback answers as the Cancel button would, which makes
    // gtk_dialog_run return.
    LayerPump pump([dialog] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); });
    response = gtk_dialog_run(GTK_DIALOG(dialog));
  }
  std::optional<std::string> chosen;
  // Closing the window gives another response than accept, so it counts as cancelled too.
  if (response == GTK_RESPONSE_ACCEPT) {
    // The name is null when the selection has no local path; otherwise it is a new string, copied
    // and then freed here. It must be read while the dialog still exists.
    if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

// The caller must hand the dialog to Run, which destroys it.
GtkWidget* NewChooser(GtkWindow* parent, const std::string& title, GtkFileChooserAction action,
                      const char* accept) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), parent, action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, accept,
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  return dialog;
}

}  // namespace

std::vector<std::string> FilterPatterns(std::string_view patterns) {
  std::vector<std::string> out;
  while (!patterns.empty()) {
    // Without a further semicolon `end` is npos: substr then takes the whole rest, and emptying
    // `patterns` ends the loop. Empty pieces are dropped, so "*.a;; *.b;" gives two patterns.
    std::size_t end = patterns.find(';');
    std::string_view one = patterns.substr(0, end);
    patterns = end == std::string_view::npos ? std::string_view() : patterns.substr(end + 1);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    if (!one.empty()) out.emplace_back(one);
  }
  return out;
}

std::string WithDefaultExtension(std::string path, std::string_view extension) {
  while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  if (extension.empty()) return path;
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/tmp/v1.2/report" with "txt" becomes
  // "/tmp/v1.2/report.txt", while "/tmp/report.csv" stays as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    path += "." + std::string(extension);
  return path;
}

std::optional<std::string> GtkFileChoosers::ChooseFile(const win::FileDialogRequest& r) {
  // An empty function gives a null parent, and the chooser then opens without an owner window.
  GtkWindow* parent = windowOf_ ? windowOf_(r.owner) : nullptr;
  std::string title = !r.title.empty() ? r.title : r.save ? "Save As" : "Open";
  GtkWidget* dialog = NewChooser(parent, title,
                                 r.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                 r.save ? "_Save" : "_Open");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  for (const auto& [description, patterns] : r.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, description.c_str());
    for (const std::string& p : FilterPatterns(patterns)) gtk_file_filter_add_pattern(filter, p.c_str());
    // The chooser takes over the new filter's floating reference, so nothing is released here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
  if (r.save && (r.flags & win::OFN_OVERWRITEPROMPT))
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!r.initialDir.empty()) gtk_file_chooser_set_current_folder(chooser, r.initialDir.c_str());
  if (!r.initialName.empty()) {
    // A name with a folder names the file; a bare one is only proposed.
    if (r.initialName.find('/') != std::string::npos) {
      // This also moves the chooser to the file's own folder, so it comes after the initial folder
      // and wins over it.
      gtk_file_chooser_set_filename(chooser, r.initialName.c_str());
    } else if (r.save) {
      // GTK takes a proposed name in a save chooser only; when opening, a bare name is left out.
      gtk_file_chooser_set_current_name(chooser, r.initialName.c_str());
    }
  }
  std::optional<std::string> chosen = Run(dialog);
  if (chosen && r.save) chosen = WithDefaultExtension(*chosen, r.defaultExtension);
  return chosen;
}

std::optional<std::string> GtkFileChoosers::ChooseFolder(const win::FolderDialogRequest& r) {
  GtkWindow* parent = windowOf_ ? windowOf_(r.owner) : nullptr;
  GtkWidget* dialog = NewChooser(parent, r.title.empty() ? "Browse For Folder" : r.title,
                                 GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select");
  if (!r.initialFolder.empty())
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), r.initialFolder.c_str());
  return Run(dialog);
}

}  // namespace gtk
