// The system's open, save and folder dialogs, owned by the host's main window (or the open
// host dialog), through the platform's dialog layer.
#include "com/error.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/win_functions.h"
#include "win/queue.h"
#include "win/ui.h"

namespace benivo {

namespace modHelper {
// Picks the open host dialog's window over the main one, so that a system dialog raised from a
// host dialog is owned by that dialog and stacks above it. Errors from the host pass through to
// the caller; OwnerOrNone is the variant that absorbs them.
std::int32_t GetOwnerWindowHandle() {
  com::Variant shell = com::Get(RequireApplication(), "Shell");
  com::Variant dialog = com::Get(shell, "Dialog");
  if (com::Get(dialog, "IsOpen").ToBool()) return com::Get(dialog, "WindowHandle").ToInt32();
  return com::Get(shell, "WindowHandle").ToInt32();
}
}  // namespace modHelper

namespace {

constexpr std::size_t kFileNameChars = 255;

win::HWND OwnerOrNone() {
  try {
    // The detour through an unsigned 32-bit value keeps a handle with its top bit set from being
    // sign-extended when it is widened.
    return win::HWND{static_cast<std::uint32_t>(modHelper::GetOwnerWindowHandle())};
  } catch (const com::ComError&) {
    // A host that cannot name its window costs the dialog its owner, not its appearance.
    return win::NullWindow;
  }
}

// Folds a missing argument, a Null and a value that will not convert into the same empty string,
// so the callers need no tests of their own.
std::string OptionalText(const com::Variant& v) {
  try {
    return v.IsMissing() || v.IsNull() ? std::string() : v.ToString();
  } catch (const com::ComError&) {
    return {};
  }
}

std::string ShowFileDialog(bool save, std::string_view filter, const com::Variant& defaultExtension,
                           const com::Variant& initialFolder, const com::Variant& flags, const com::Variant& title,
                           const com::Variant& defaultFileName) {
  // A ComError ends in the same empty string as a cancelled dialog, so callers cannot tell the two
  // apart.
  try {
    win::OPENFILENAME ofn;
    ofn.hwndOwner = OwnerOrNone();
    ofn.lpstrFilter.assign(filter);
    // The dialog wants null-separated pairs closed by a double null: "Text|*.txt" becomes Text,
    // null, *.txt, null, and the string's own terminator supplies the second closing null.
    for (char& c : ofn.lpstrFilter)
      if (c == '|') c = '\0';
    ofn.lpstrFilter += '\0';
    std::string name = save ? OptionalText(defaultFileName) : std::string();
    if (name.size() > kFileNameChars) name.clear();  // a name that does not fit is left out
    // The dialog writes its answer into this buffer, so its length must match nMaxFile: 255
    // characters plus two nulls make 257.
    name.resize(kFileNameChars, ' ');
    ofn.lpstrFile = name + std::string(2, '\0');
    ofn.nMaxFile = kFileNameChars + 2;
    ofn.lpstrInitialDir = OptionalText(initialFolder);
    ofn.lpstrTitle = OptionalText(title);
    ofn.lpstrDefExt = OptionalText(defaultExtension);
    if (!flags.IsMissing()) ofn.Flags = static_cast<win::DWORD>(flags.ToInt32());
    if (!(save ? win::GetSaveFileName(ofn) : win::GetOpenFileName(ofn))) return {};
    // The answer ends at the first null; what follows is the rest of the buffer.
    return ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0'));
  } catch (const com::ComError&) {
    return {};
  }
}

}  // namespace

namespace modFileBrowser {
std::string ShowOpenFileDialog(std::string_view filter, const com::Variant& defaultExtension,
                               const com::Variant& initialFolder, const com::Variant& flags, const com::Variant& title) {
  return ShowFileDialog(false, filter, defaultExtension, initialFolder, flags, title, com::Missing());
}

std::string ShowSaveFileDialog(std::string_view filter, const com::Variant& defaultExtension,
                               const com::Variant& initialFolder, const com::Variant& flags, const com::Variant& title,
                               const com::Variant& defaultFileName) {
  return ShowFileDialog(true, filter, defaultExtension, initialFolder, flags, title, defaultFileName);
}
}  // namespace modFileBrowser

namespace modFolderBrowser {

namespace {
// Read by the browser's callback, which the platform calls while BrowseForFolder runs.
std::string& InitialFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string BrowseForFolder(std::string_view title, std::string_view initialFolder) {
  // Must be set before the dialog starts, because the callback reads it while SHBrowseForFolder is
  // still running. The lambda has to be captureless to serve as a plain function pointer, hence
  // the static string.
  InitialFolder().assign(initialFolder);
  InitialFolder() += '\0';
  win::BROWSEINFO info;
  info.hwndOwner = OwnerOrNone();
  info.lpszTitle.assign(title);
  info.ulFlags = win::BIF_RETURNONLYFSDIRS;
  info.lpfn = [](win::HWND browser, win::UINT message, win::LPARAM, win::LPARAM) {
    // The start folder can be selected once the browser window exists, which this message
    // announces. The 1 tells the browser that the last argument is a path and not an item list.
    if (message == win::BFFM_INITIALIZED)
      win::SendMessage(browser, win::BFFM_SETSELECTIONA, 1, reinterpret_cast<win::LPARAM>(InitialFolder().c_str()));
    return 0;
  };
  auto chosen = win::SHBrowseForFolder(info);
  if (!chosen) return {};
  return chosen->substr(0, chosen->find('\0'));
}

}  // namespace modFolderBrowser

}  // namespace benivo
