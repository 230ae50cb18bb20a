// The help object: help URLs through the shell's navigation, help history with its modes,
// where help shows and whether, and the index rebuild.
#include "windows/Help.h"

#include <filesystem>

#include "state/HostState.h"
#include "windows/HostWindow.h"
#include "shell/Panels.h"
#include "model/Preferences.h"
#include "shell/ShellFrame.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "tasks/Task.h"
#include "shell/WebPanel.h"
#include "windows/WindowParts.h"
#include "com/strings.h"
#include "win/window.h"

namespace quorvane {
namespace {

// The level of the shell's task queues that holds help tasks; GoContext reads level 0 for the task
// that help is to be about.
constexpr int kHelpLevel = 1;

// Windows' wildcard match without regard to case: `*` any run, `?` one character.
bool Matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  // The star first tries an empty run, then gives up one character of the name at a time. For
  // "*.0*" and "index.001" it takes "index", ".0" matches itself and the last star takes "01".
  if (pattern[0] == '*')
    return Matches(pattern.substr(1), name) || (!name.empty() && Matches(pattern, name.substr(1)));
  if (name.empty()) return false;
  const bool same = pattern[0] == '?' || com::EqualsNoCase(pattern.substr(0, 1), name.substr(0, 1));
  return same && Matches(pattern.substr(1), name.substr(1));
}

// The full-text index's files (by the first letter of their extension) and the marker of its
// last build, in the order they are deleted; the help's other files stay.
constexpr const char* kIndexPatterns[] = {"*.0*", "*.d*", "*.i*", "*.m*", "*.n*", "*.s*", "INDEXED"};
// The longest file path the help files may have, in UTF-16 units, and one.
constexpr std::size_t kPathLimit = 260;

}  // namespace

const com::DispatchTable& Help::Table() const {
  static const auto table = com::DispatchTable::Build<Help>("QuorvaneHelp")
      .Get("Script", &Help::Script)
      .Get("HasBackPage", &Help::HasBackPage)
      .Get("HasForwardPage", &Help::HasForwardPage)
      .Method("GoBack", &Help::GoBack)
      .Method("GoForward", &Help::GoForward)
      .Method("GoContents", &Help::GoContents)
      .Method("GoContext", &Help::GoContext)
      .Method("Search", &Help::Search)
      .Method("OpenDocument", &Help::OpenDocument)
      .Method("Navigate", &Help::Navigate)
      .Get("QueryString", &Help::QueryString)
      .Get("Mode", &Help::Mode)
      .Method("ForceReindex", &Help::ForceReindex)
      .Property("Docked", &Help::Docked, &Help::SetDocked)
      .Property("Visible", &Help::Visible, &Help::SetVisible)
      .Method("OpenDocumentById", &Help::OpenDocumentById)
      .Property("Context", &Help::Context, &Help::SetContext)
      .Done();
  return table;
}

// One pass over the input, so the percent signs it writes are not escaped again: "a&b=50%" becomes
// "a%26b%3D50%25". Other characters, spaces among them, go through unchanged.
std::string Help::QueryValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '%': out += "%25"; break;
      case '&': out += "%26"; break;
      case '#': out += "%23"; break;
      case '+': out += "%2B"; break;
      case '=': out += "%3D"; break;
      default: out += c;
    }
  }
  return out;
}

bool Help::IsIndexFile(const std::string& name) {
  for (const char* pattern : kIndexPatterns)
    if (Matches(pattern, name)) return true;
  return false;
}

// The place is worked out anew at each call from the Docked setting, so a change of that setting
// redirects later calls at once. Callers must expect null, for instance when the floating window
// has not been made or has gone.
WebPanel* Help::HelpPage() const {
  if (Docked()) return ShellPanel(Pane::UserPanel);
  if (!Host().windowParts || !Parts().helpWindow || win::IsNull(Parts().helpWindow->Window())) return nullptr;
  return Parts().helpWindow->Panel();
}

void Help::CallHelpPage(std::string_view function) {
  if (WebPanel* page = HelpPage()) page->CallScript(function);
}

com::WithStatus<com::ComPtr<com::IDispatch>> Help::Script() const {
  WebPanel* page = HelpPage();
  if (!page) return {com::E_UNEXPECTED, {}};
  com::ComPtr<com::IDispatch> script;
  com::HRESULT hr = page->GetScript(script);
  return {hr, script};
}

bool Help::HasBackPage() const { return shell_ && !shell_->Queues().IsBackBlocked(kHelpLevel); }
bool Help::HasForwardPage() const { return shell_ && !shell_->Queues().IsForwardEmpty(kHelpLevel); }

// The mode is kept twice: in mode_ for Mode, and on the task that navigation left pending at the
// help level, from which Step restores it when the user goes back or forward. mode_ is set before
// navigating and keeps the new value if navigation fails.
com::HRESULT Help::Show(std::int32_t mode, const std::string& url) {
  if (!shell_) return com::E_UNEXPECTED;
  mode_ = mode;
  const std::string bounded = com::Utf16Left(url, kUrlLimit);
  com::HRESULT hr = shell_->InternalNavigate(&bounded, com::Variant());
  if (com::Failed(hr)) return hr;
  TaskPtr task;
  if (com::Succeeded(shell_->Queues().GetPending(kHelpLevel, task))) task->setHelpMode(mode_);
  UpdateButtons();
  return hr;
}

com::Status Help::GoContents() { return Show(modeContents, "quorvane://help/contents"); }

com::Status Help::GoContext() {
  // Set before the early returns, so Mode already answers context-sensitive when the page is still
  // loading or there is no task to show help for.
  mode_ = modeContextSensitive;
  if (!shell_) return com::E_UNEXPECTED;
  // A help page still loading (the pane reopened at start-up, loading beside the first page)
  // cannot take content yet: what is put into it now is lost, and the page then takes itself
  // for filled. Once loaded the page asks for its contents itself (OnHelpActivate, or the
  // table of contents when nothing was shown).
  if (WebPanel* page = HelpPage(); page && !page->HasLoaded()) return com::S_OK;
  TaskPtr task;
  if (com::Failed(shell_->Queues().GetPending(0, task)) || !task) return com::S_OK;
  // Both values are escaped separately, so an ampersand in a key cannot start a new parameter: key
  // "a&b" and host "m" give "task=/a%26b&module=m".
  return Show(modeContextSensitive,
              "quorvane://help/context?task=/" + QueryValue(task->helpKey()) + "&module=" + QueryValue(task->host()));
}

com::Status Help::Search(const std::string& query) {
  return Show(modeSearchResults, "quorvane://help/search?query=" + QueryValue(query));
}

com::Status Help::OpenDocument(const std::string& key) {
  // The pane or window is shown before navigating, so that there is a help page to receive the
  // document.
  SetVisible(true);
  return Show(modeBrowsing, "quorvane://help/open-document?key=" + QueryValue(key));
}

com::Status Help::OpenDocumentById(const std::string& id) {
  SetVisible(true);
  return Show(modeBrowsing, "quorvane://help/open-document?id=" + QueryValue(id));
}

// The file goes into the URL unescaped, unlike the values of the other requests, so it may carry a
// query of its own. A failure to show help ends the call before navigation.
com::Status Help::Navigate(const std::string& helpFile) {
  if (!shell_) return com::E_UNEXPECTED;
  const bool rooted = !helpFile.empty() && (helpFile[0] == '/' || helpFile[0] == '\\');
  const std::string url = com::Utf16Left("quorvane://help" + std::string(rooted ? "" : "/") + helpFile, kUrlLimit);
  mode_ = modeBrowsing;
  com::HRESULT hr = SetVisible(true).hr;
  if (com::Failed(hr)) return hr;
  if (Docked()) win::BringWindowToTop(Host().shellWindow);
  hr = shell_->InternalNavigate(&url, com::Variant());
  if (com::Succeeded(hr)) UpdateButtons();
  return hr;
}

// With nowhere to go the answer is S_FALSE, a success code, so callers do not see an error.
// Otherwise the task is taken off its queue and run again, and the buttons are brought up to date
// for the new position.
com::Status Help::Step(bool forward) {
  if (!shell_) return com::E_UNEXPECTED;
  TaskQueueContainer& queues = shell_->Queues();
  if (forward ? queues.IsForwardEmpty(kHelpLevel) : queues.IsBackBlocked(kHelpLevel)) return com::S_FALSE;
  TaskPtr task;
  com::HRESULT hr = forward ? queues.PopForward(kHelpLevel, task) : queues.PopBack(kHelpLevel, task);
  if (com::Failed(hr)) return hr;
  // Taken from the task before it runs, so a page that reads Mode while loading gets the mode this
  // entry was first shown in.
  mode_ = task->helpMode();
  hr = shell_->RunTask(task, true);
  task.reset();
  if (com::Failed(hr)) return hr;
  UpdateButtons();
  return hr;
}

// The query string belongs to the help task now pending, not to the page, so it changes with
// navigation and with Step. Without a shell, a task or a query string the answer is E_FAIL.
com::WithStatus<com::ComPtr<com::IDispatch>> Help::QueryString() const {
  TaskPtr task;
  if (!shell_ || com::Failed(shell_->Queues().GetPending(kHelpLevel, task)) || !task || !task->queryString())
    return {com::E_FAIL, {}};
  return {com::S_OK, com::ComPtr<com::IDispatch>(task->queryString())};
}

com::Status Help::ForceReindex() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(Host().appDirectory) / "Help";
  const std::size_t folderLength = com::Utf16Length(folder.string());
  std::error_code ec;
  // The folder is read once per pattern, which keeps the deletions in the order of the list: the
  // marker "INDEXED" goes after the index files have been tried.
  for (const char* pattern : kIndexPatterns) {
    // A pattern whose full path (folder, separator, pattern) reaches the path limit is not looked for.
    if (!fs::is_directory(folder, ec) || folderLength + 1 + com::Utf16Length(pattern) >= kPathLimit) continue;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      // Files that cannot be deleted stay; the index is rebuilt around them.
      if (Matches(pattern, entry.path().filename().string())) fs::remove(entry.path(), ec);
    }
  }
  return com::S_OK;
}

// Without a stored setting help is docked and hidden. Values other than 1 read as false.
bool Help::Docked() const { return ReadIntSetting("Help", "Docked", 1) == 1; }
bool Help::Visible() const { return ReadIntSetting("Help", "Visible", 0) == 1; }

// The setting is written first because HelpPage reads it: the activation call and the buttons
// below then go to the page in the new place. Hidden help changes its setting without showing the
// pane or the window.
com::Status Help::SetDocked(bool docked) {
  WriteIntSetting("Help", "Docked", docked ? 1 : 0);
  if (Visible()) {
    if (Host().userPanel) Host().userPanel->SetVisible(docked);
    Frame().ShowHelpWindow(docked ? 0 : 1);
  }
  CallHelpPage("OnHelpActivate");
  UpdateButtons();
  return com::S_OK;
}

com::Status Help::SetVisible(bool visible) {
  const bool docked = Docked();
  // A minimised floating window is just restored; its page is not activated again and the setting
  // stays as it was.
  if (!docked && Host().windowParts && Parts().helpWindow && win::IsIconic(Parts().helpWindow->Window())) {
    win::ShowWindow(Parts().helpWindow->Window(), win::SW_RESTORE);
    return com::S_OK;
  }
  WriteIntSetting("Help", "Visible", visible ? 1 : 0);
  if (docked) {
    if (Host().userPanel) Host().userPanel->SetVisible(visible);
  } else {
    Frame().ShowHelpWindow(visible ? 1 : 0);
  }
  // Told after the pane or window has changed; if that leaves no help page, CallHelpPage drops the
  // call.
  CallHelpPage(visible ? "OnHelpActivate" : "OnHelpDeactivate");
  UpdateButtons();
  return com::S_OK;
}

// shell_ must be set before SetVisible, since the button states it sends come from the shell's
// queues. If help was hidden, the user panel is hidden to match the setting.
com::HRESULT Help::Initialize(Shell* shell) {
  shell_ = shell;
  const bool docked = ReadIntSetting("Help", "Docked", 1) == 1;
  if (ReadIntSetting("Help", "Visible", 0) == 1) {
    if (docked) return SetVisible(true).hr;
    // A floating help window does not reopen by itself.
    WriteIntSetting("Help", "Visible", 0);
    return com::S_OK;
  }
  if (Host().userPanel) Host().userPanel->SetVisible(false);
  return com::S_OK;
}

// Sends the page both history states. It must run after a change of history or of place, because
// the page is told and does not ask here.
void Help::UpdateButtons() {
  if (!Visible()) return;
  WebPanel* page = HelpPage();
  if (!page) return;
  std::array<com::Variant, 2> back{com::Variant(std::string("HelpContents")), com::Variant(HasBackPage())};
  page->CallScript("EnableBackButton", back);
  std::array<com::Variant, 2> front{com::Variant(std::string("HelpContents")), com::Variant(HasForwardPage())};
  page->CallScript("EnableFrontButton", front);
}

}  // namespace quorvane
