// The update module's services: checks, the wizard's questions, and the installation runs.
#include "qvbase/UpdateServices.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "files/path.h"
#include "qvbase/Procedures.h"
#include "script/ScriptControl.h"
#include "win/errors.h"
#include "win/path.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace qvbase {
namespace {

constexpr std::int32_t kUiModule = 1;
constexpr const char* kCategory = "internet.updates";
constexpr const char* kAutoCheck = "autocheck";

// Clears a flag on every way out of the scope that set it: a check that failed leaves no busy
// flag behind, which would make every later check of the run answer True and open nothing.
struct ClearOnExit {
  bool& flag;
  ~ClearOnExit() { flag = false; }
};

bool Answers(const com::Variant& v) { return v.IsObject() && !v.IsNothing(); }

bool ProgressAllows(const com::Variant& statusObj, const char* member, std::int64_t n) {
  if (!Answers(statusObj)) return true;
  const com::Variant value = n <= INT32_MAX ? com::Variant(static_cast<std::int32_t>(n)) : com::Variant(static_cast<double>(n));
  return com::Call(statusObj, member, value).ToBool();
}

void SetText(const com::Variant& statusObj, const std::string& text) {
  if (Answers(statusObj)) com::Call(statusObj, "SetDownloadtext", text);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(files::NativePath(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// One installation run: its activity object. The temporary files a run downloads into stay
// in the temporary folder after it.
struct UpdateServices::Run {
  com::Variant activity;
  void Trace(const std::string& line) { com::Call(activity, "AppendTrace", line); }
};

const com::DispatchTable& UpdateServices::Table() const {
  static const auto table = com::DispatchTable::Build<UpdateServices>("UpdateServices")
      .Method("OnInitialize", &UpdateServices::OnInitialize)
      .Method("Check", &UpdateServices::Check)
      .Method("AutoCheck", &UpdateServices::AutoCheck)
      .Method("Properties", &UpdateServices::Properties)
      .Property("EnableUI", &UpdateServices::EnableUI, &UpdateServices::SetEnableUI)
      .Get("UpdateInfoLink", &UpdateServices::UpdateInfoLink)
      .Method("DoUpdatesRequireShutdown", &UpdateServices::DoUpdatesRequireShutdown)
      .Method("GetUpdatesAccessRights", &UpdateServices::GetUpdatesAccessRights)
      .Method("DownloadContent", &UpdateServices::DownloadContent)
      .Method("DownloadUpdates", &UpdateServices::DownloadUpdates)
      .Method("UpdatePatches", &UpdateServices::UpdatePatches)
      .Method("DoUpgrade", &UpdateServices::DoUpgrade)
      .Method("ResetContentRegistry", &UpdateServices::ResetContentRegistry)
      .Property("AutoCheckEnabled", &UpdateServices::AutoCheckEnabled, &UpdateServices::SetAutoCheckEnabled)
      .Get("ServiceProblem", &UpdateServices::ServiceProblem)
      .Done();
  return table;
}

void UpdateServices::OnInitialize(com::Variant& application, com::Variant& context) {
  ServicesBase::OnInitialize(application, context);
  enableUI_ = true;
  busy_ = false;
}

void UpdateServices::Status(const std::string& text, std::int32_t seconds) {
  com::Call(com::Get(app_, "Shell"), "SetStatusText", text, seconds);
}

bool UpdateServices::OpenWizard(const char* page, const char* title, int width, int height) {
  com::Call(context_, "LoadDialog", kUiModule, std::string(page), std::string(title), width, height);
  com::Variant dialog = com::Get(com::Get(app_, "Shell"), "Dialog");
  com::Call(dialog, "ClearClipboard");
  const com::Variant answer = com::Get(dialog, "ReturnValue");
  return !answer.IsEmpty() && !answer.IsNull() && answer.ToBool();
}

bool UpdateServices::Check() {
  com::Variant shell = com::Get(app_, "Shell");
  if (com::Get(com::Get(shell, "Dialog"), "IsOpen").ToBool()) {
    com::Call(shell, "MsgBeep");
    return false;
  }
  if (busy_) return true;
  busy_ = true;
  ClearOnExit clear{busy_};
  return OpenWizard("update.htm", "Updates", 400, 250);
}

bool UpdateServices::AutoCheck() {
  com::Variant shell = com::Get(app_, "Shell");
  if (com::Get(com::Get(shell, "Dialog"), "IsOpen").ToBool()) return false;
  Status("Updating local content...", -1);
  std::string errStr;
  if (DownloadContent(errStr, com::Variant()) != 0) {
    Status("Failed updating local content", 5);
    return true;
  }
  if (!AutoCheckEnabled()) {
    com::Call(shell, "SetStatusText", std::string());
    return true;
  }
  if (busy_) return true;
  busy_ = true;
  ClearOnExit clear{busy_};
  Status("Looking for updates...", -1);
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    com::Call(shell, "DoEvents");
  }
  if (com::Call(com::Get(app_, "Updates"), "Check", false).ToBool()) {
    Status("Updates are available", 5);
    return OpenWizard("results.htm", "Updates", 400, 250);
  }
  Status("No updates found", 5);
  return true;
}

bool UpdateServices::Properties() {
  return OpenWizard("updateproperties.htm", "Customize Updates", 550, 468);
}

void UpdateServices::SetEnableUI(bool value) {
  enableUI_ = value;
  // The shell draws the update menu from this flag: the theme is applied again.
  com::Variant shell = com::Get(app_, "Shell");
  com::Put(shell, "Theme", com::Get(shell, "Theme"));
}

std::string UpdateServices::FetchManifest() {
  const com::Variant text = com::Call(com::Get(app_, "Updates"), "DownloadManifest");
  return text.IsEmpty() || text.IsNull() ? std::string() : text.ToDisplayString();
}

com::Variant UpdateServices::UpdateInfoLink() {
  try {
    const std::string text = FetchManifest();
    if (text.empty()) return com::Variant(std::string());
    auto manifest = Manifest::Parse(text);
    // A manifest without its updates element has no attribute to read: the empty text. The
    // element without the attribute answers Null.
    if (!manifest || !manifest->hasUpdates) return com::Variant(std::string());
    return manifest->info ? com::Variant(*manifest->info) : com::Variant::Null();
  } catch (const com::ComError&) {
    return com::Variant(std::string());  // no link is shown when the details cannot be had
  }
}

bool UpdateServices::DoUpdatesRequireShutdown() {
  const std::string text = FetchManifest();
  return !text.empty() && HasUpgrades(text);
}

std::int32_t UpdateServices::GetUpdatesAccessRights() { return UpdatesAccessRights(FetchManifest()); }

bool UpdateServices::AutoCheckEnabled() {
  com::Variant preferences = com::Get(app_, "Preferences");
  com::Variant value = com::Get(preferences, "Value", std::string(kCategory), std::string(kAutoCheck));
  if (value.IsEmpty() || value.IsNull() || (value.IsString() && value.RawString().empty())) {
    com::Put(preferences, "Value", std::string(kCategory), std::string(kAutoCheck), false);
    return false;
  }
  return value.ToBool();
}

void UpdateServices::SetAutoCheckEnabled(bool value) {
  com::Put(com::Get(app_, "Preferences"), "Value", std::string(kCategory), std::string(kAutoCheck), value);
}

std::string UpdateServices::ServiceProblem() {
  try {
    const com::Variant updater = com::Call(app_, "CreateObject", std::string("QUORVANE_1_12.Updater"));
    if (!com::Get(updater, "Configured").ToBool()) return "No update service is configured.";
  } catch (const com::ComError&) {
    // An updater that cannot tell: the check's own answer stands.
  }
  return {};
}

std::string UpdateServices::ClassFile(const char* name) {
  return com::Get(app_, "ClassDir").ToDisplayString() + "\\" + name;
}

xml::Document& UpdateServices::GetContentRegistry() {
  if (!registry_) {
    registry_ = com::MakeObject<xml::Document>();
    const std::string path = ClassFile("content.xml");
    if (!registry_->Load(files::NativePath(path).string()) || !registry_->documentElement() ||
        registry_->documentElement()->nodeName() != "content") {
      registry_->LoadXml("<content/>");
      registry_->Save(files::NativePath(path));
    }
  }
  return *registry_;
}

void UpdateServices::SaveContentRegistry() {
  if (registry_) registry_->Save(files::NativePath(ClassFile("content.xml")));
}

namespace {
com::ComPtr<xml::Node> FindSet(xml::Document& registry, const std::string& id) {
  for (const auto& node : registry.documentElement()->SelectNodes("set")->Nodes())
    if (node->Attribute("id").value_or("") == id) return node;
  return {};
}
}  // namespace

std::int64_t UpdateServices::GetLocalSetVersion(const std::string& id) {
  com::ComPtr<xml::Node> set = FindSet(GetContentRegistry(), id);
  if (!set) return 0;
  try {
    return std::stoll(set->Attribute("version").value_or("0"));
  } catch (const std::exception&) {
    return 0;
  }
}

void UpdateServices::SetLocalSetVersion(const std::string& id, std::int64_t version) {
  xml::Document& registry = GetContentRegistry();
  com::ComPtr<xml::Node> set = FindSet(registry, id);
  if (!set) {
    set = registry.CreateElement("set");
    set->SetAttribute("id", id);
    registry.documentElement()->AppendChild(*set);
  }
  set->SetAttribute("version", std::to_string(version));
  SaveContentRegistry();
}

void UpdateServices::ResetContentRegistry() {
  registry_ = nullptr;
  // A registry that stays would keep every set from being installed again: the caller hears.
  std::error_code ec;
  std::filesystem::remove(files::NativePath(ClassFile("content.xml")), ec);
  if (ec) {
    const win::DWORD code = win::ErrorFromErrno(ec.value());
    com::Raise(static_cast<std::int32_t>(0x80070000u | code), "QVBASE_1_12.UpdateServices", win::SystemErrorText(code));
  }
}

std::int32_t UpdateServices::CompleteActivity(Run& run, std::int32_t result, const std::string& errStr) {
  const std::string path = ClassFile("update-log.xml");
  auto log = com::MakeObject<xml::Document>();
  const std::string previous = log->Load(files::NativePath(path).string()) ? log->xml() : std::string();
  const com::Variant text = com::Call(run.activity, "Complete", app_, previous, result, errStr);
  if (log->LoadXml(text.ToDisplayString())) log->Save(files::NativePath(path));
  return result;
}

std::int32_t UpdateServices::InstallSet(const ManifestSet& set, Kind kind, Run& run, std::string& errStr,
                                        const com::Variant& statusObj) {
  const bool build = BuildMode();
  const std::string appDir = com::Get(app_, "AppDir").ToDisplayString();
  std::vector<std::string> temps;
  // Download pass: every entry to a temporary file of its own.
  for (const ManifestEntry& entry : set.entries) {
    const std::string temp = MakeTempFile();
    temps.push_back(temp);
    run.Trace("Entry temp file: " + temp);
    const std::string address = entry.Address(set.base);
    if (build) {
      run.Trace("Download skipped in BUILD mode");
      continue;
    }
    std::string downloadError;
    const std::int32_t code =
        DownloadFile(app_, address, temp, downloadError, kind == Kind::Content ? com::Variant() : statusObj);
    if (code != 0) {
      errStr = "Could not update cache for file '" + address + "': " + downloadError;
      run.Trace("Entry update failed: " + errStr);
      return code;
    }
    run.Trace("Entry download succeeded");
  }
  com::Call(com::Get(app_, "Shell"), "DoEvents");
  // Verification pass: nothing of the set is installed unless every entry is what the
  // manifest describes and lands inside the application folder.
  std::vector<std::string> targets;
  for (std::size_t i = 0; i < set.entries.size(); ++i) {
    const ManifestEntry& entry = set.entries[i];
    std::string why;
    auto target = ContainedTarget(appDir, entry.local, &why);
    if (!target || (!build && !DigestMatches(temps[i], entry.sha256))) {
      errStr = "The downloaded file for '" + entry.local + "' failed verification.";
      run.Trace("Entry update failed: " + errStr);
      return kVerificationFailed;
    }
    targets.push_back(*target);
  }
  // Install pass.
  for (std::size_t i = 0; i < set.entries.size(); ++i) {
    const ManifestEntry& entry = set.entries[i];
    run.Trace("Handling temp file: " + temps[i] + " to " + targets[i]);
    if (build) {
      run.Trace(kind == Kind::Content ? "Copying skipped in BUILD mode" : "Handling skipped in BUILD mode");
      continue;
    }
    if (kind != Kind::Content && entry.script) {
      // A fresh control with no host objects: the script reaches nothing of the program, and
      // the control's own time limit keeps a script that never ends from holding it.
      auto control = com::MakeObject<script::ScriptControl>();
      control->SetLanguage("vbscript");
      control->ExecuteStatement(ReadWhole(temps[i]));
      run.Trace("Entry script executed");
      continue;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(targets[i]).parent_path(), ec);
    if (!win::ReplaceFileFrom(targets[i], files::NativePath(temps[i]).string()))
      com::Raise(75, "QVBASE_1_12.UpdateServices", "The update could not replace " + targets[i] + ".");
    const std::time_t now = std::time(nullptr);
    SetFileCreatedTime(targets[i], now, true);
    SetFileModifiedTime(targets[i], OneYearEarlier(now), false);
    run.Trace("Entry copy succeeded");
    if (kind != Kind::Content && entry.exec) {
      ShellExecuteFile(targets[i], 10, "", "", "open", 0);
      run.Trace("Entry file executed");
    }
  }
  run.Trace(kind == Kind::Content ? "Set updated successfully"
            : kind == Kind::Patch ? "Patch set updated successfully"
                                  : "Upgrade set updated successfully");
  return 0;
}

std::int32_t UpdateServices::DownloadContent(std::string& errStr, const com::Variant& statusObj) {
  const std::string text = FetchManifest();
  if (text.empty()) {
    errStr.clear();
    GetContentRegistry();
    SaveContentRegistry();
    return 0;
  }
  SetText(statusObj, "Downloading content...");
  Run run;
  run.activity = com::Call(app_, "CreateObject", std::string("QUORVANE_1_12.Activity"));
  com::Put(run.activity, "ActivityType", std::string("Content"));
  std::string reason;
  auto manifest = Manifest::Parse(text, &reason);
  if (!manifest) {
    errStr = "Loading content manifest failed: " + reason;
    return CompleteActivity(run, -1, errStr);
  }
  if (!ProgressAllows(statusObj, "SetTotalDownloadBytes", static_cast<std::int64_t>(manifest->content.size()))) {
    run.Trace("Operation cancelled by user");
    return CompleteActivity(run, kCancelled, errStr);
  }
  std::int64_t done = 0;
  for (const ManifestSet& set : manifest->content) {
    const std::int64_t local = GetLocalSetVersion(set.id);
    const std::string versions =
        " (version local=" + std::to_string(local) + ", remote=" + std::to_string(set.version) + ")";
    if (set.version < 1 || local < set.version) {
      run.Trace("Installing content set: " + set.id + versions);
      if (std::int32_t code = InstallSet(set, Kind::Content, run, errStr, statusObj)) return CompleteActivity(run, code, errStr);
    } else {
      run.Trace("Local set version is current: " + set.id + versions);
    }
    SetLocalSetVersion(set.id, set.version);
    if (!ProgressAllows(statusObj, "UpdateBytesDownloaded", ++done)) {
      errStr = kCancelledText;
      return CompleteActivity(run, kCancelled, errStr);
    }
  }
  run.Trace("Completed");
  return CompleteActivity(run, 0, errStr);
}

std::int32_t UpdateServices::InstallSets(const std::string& text, Kind kind, bool* changed, std::string& errStr,
                                         const com::Variant& statusObj) {
  if (changed) *changed = false;
  Run run;
  run.activity = com::Call(app_, "CreateObject", std::string("QUORVANE_1_12.Activity"));
  com::Put(run.activity, "ActivityType", std::string(kind == Kind::Patch ? "Patch" : "Upgrade"));
  std::string reason;
  auto manifest = Manifest::Parse(text, &reason);
  if (!manifest) {
    errStr = "Loading content manifest failed: " + reason;
    return CompleteActivity(run, -1, errStr);
  }
  const char* name = kind == Kind::Patch ? "patch" : "upgrade";
  if (!ProgressAllows(statusObj, "SetTotalDownloadBytes", GetDownloadSize(text, name))) {
    run.Trace("Operation cancelled by user");
    return CompleteActivity(run, kCancelled, errStr);
  }
  for (const ManifestSet& set : manifest->Sets(name)) {
    if (changed) *changed = true;
    run.Trace(std::string(kind == Kind::Patch ? "Installing patch set: " : "Installing upgrade set: ") + set.id);
    if (std::int32_t code = InstallSet(set, kind, run, errStr, statusObj)) return CompleteActivity(run, code, errStr);
  }
  run.Trace("Completed");
  return CompleteActivity(run, 0, errStr);
}

std::int32_t UpdateServices::UpdatePatches(const std::string& manifest, bool& changed, std::string& errStr,
                                           const com::Variant& statusObj) {
  return InstallSets(manifest, Kind::Patch, &changed, errStr, statusObj);
}

std::int32_t UpdateServices::DoUpgrade(const std::string& manifest, std::string& errStr, const com::Variant& statusObj) {
  return InstallSets(manifest, Kind::Upgrade, nullptr, errStr, statusObj);
}

std::int32_t UpdateServices::DownloadUpdates(std::string& errStr, const com::Variant& statusObj) {
  SetText(statusObj, "Downloading the file list...");
  std::vector<std::string> lastRound;
  for (;;) {
    const std::string text = FetchManifest();
    if (text.empty()) {
      errStr.clear();
      return 0;
    }
    const bool patches = HasPatches(text), upgrades = HasUpgrades(text);
    if (!patches && !upgrades) return 0;
    SetText(statusObj, "Downloading the files, please wait...");
    if (upgrades) {
      const std::int32_t result = DoUpgrade(text, errStr, statusObj);
      if (result != 0) return result;
      SetText(statusObj, "Closing program...");
      // The host ends in order: modules' Terminate, the settings written, the locks let go.
      com::Call(app_, "Stop");
      return 0;
    }
    std::vector<std::string> ids;
    if (auto m = Manifest::Parse(text))
      for (const auto& set : m->patch) ids.push_back(set.id);
    if (!lastRound.empty() && ids == lastRound) {
      errStr = "Failed downloading updates. The update service offered the same patches again after they were installed.";
      return kPatchFailed;
    }
    bool changed = false;
    const std::int32_t result = UpdatePatches(text, changed, errStr, statusObj);
    if (result == kCancelled) return kCancelled;
    if (result != 0) {
      errStr = "Failed downloading updates. " + errStr;
      return kPatchFailed;
    }
    if (!changed) return 0;
    // A version without four parts, or whose fourth is no number, cannot be raised: the
    // error goes to the caller, as the host's own error does when the version cannot be stored.
    const std::string version = com::Get(app_, "Version").ToDisplayString();
    if (std::count(version.begin(), version.end(), '.') < 3)
      com::Raise(9, "QVBASE_1_12.UpdateServices", "Subscript out of range");
    const auto next = NextPatchVersion(version);
    if (!next) com::Raise(13, "QVBASE_1_12.UpdateServices", "Type mismatch");
    com::Put(app_, "Version", *next);
    lastRound = ids;
    SetText(statusObj, "Checking for more updates...");
  }
}

}  // namespace qvbase
