// The update module's services (App.Modules.Updates): the manual and automatic checks, the
// settings dialog, the questions the wizard pages ask, and the installation of what the
// manifest offers: content sets (kept in step by version in content.xml), patch sets (after
// which the application's version rises and the service is asked again) and upgrade sets
// (after which the program ends). Every downloaded entry is checked against its digest and
// its place in the application folder before any file of its set is installed; each run is
// recorded in update-log.xml through the helper library's activity object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qvbase/Manifest.h"
#include "qvbase/StandardModule.h"
#include "xml/document.h"

namespace qvbase {

// Result codes besides 0, -1 (the manifest does not parse), -1000 (cancelled) and the
// download's codes.
constexpr std::int32_t kPatchFailed = 2;
constexpr std::int32_t kVerificationFailed = 14;

class UpdateServices : public ServicesBase {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVBASE_1_12.UpdateServices"; }

  void OnInitialize(com::Variant& application, com::Variant& context) override;

  bool Check();
  bool AutoCheck();
  bool Properties();
  bool EnableUI() const { return enableUI_; }
  void SetEnableUI(bool value);
  com::Variant UpdateInfoLink();
  bool DoUpdatesRequireShutdown();
  std::int32_t GetUpdatesAccessRights();
  std::int32_t DownloadContent(std::string& errStr, const com::Variant& statusObj);
  std::int32_t DownloadUpdates(std::string& errStr, const com::Variant& statusObj);
  std::int32_t UpdatePatches(const std::string& manifest, bool& changed, std::string& errStr,
                             const com::Variant& statusObj);
  std::int32_t DoUpgrade(const std::string& manifest, std::string& errStr, const com::Variant& statusObj);
  void ResetContentRegistry();
  bool AutoCheckEnabled();
  void SetAutoCheckEnabled(bool value);
  // "No update service is configured." when the machine names none, else empty: the results
  // page says so instead of only finding nothing.
  std::string ServiceProblem();

  bool Busy() const { return busy_; }

 private:
  enum class Kind { Content, Patch, Upgrade };
  struct Run;

  std::string FetchManifest();
  std::int32_t InstallSet(const ManifestSet& set, Kind kind, Run& run, std::string& errStr,
                          const com::Variant& statusObj);
  std::int32_t InstallSets(const std::string& manifest, Kind kind, bool* changed, std::string& errStr,
                           const com::Variant& statusObj);
  std::int32_t CompleteActivity(Run& run, std::int32_t result, const std::string& errStr);
  std::string ClassFile(const char* name);
  xml::Document& GetContentRegistry();
  void SaveContentRegistry();
  std::int64_t GetLocalSetVersion(const std::string& id);
  void SetLocalSetVersion(const std::string& id, std::int64_t version);
  bool OpenWizard(const char* page, const char* title, int width, int height);
  void Status(const std::string& text, std::int32_t seconds);

  bool enableUI_ = true;
  bool busy_ = false;
  com::ComPtr<xml::Document> registry_;
};

}  // namespace qvbase
