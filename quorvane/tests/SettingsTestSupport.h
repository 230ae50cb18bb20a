// What the settings and identities tests share: a host with its identities loaded under the
// fixture's data folder, the default setting provider and the preferences object.
#pragma once

#include "startup/GlobalObjects.h"
#include "HostTestSupport.h"
#include "model/Identities.h"
#include "model/Preferences.h"
#include "com/error.h"
#include "com/late.h"
#include "win/profile.h"

namespace quorvane::testing {

class SettingsFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    Host().config.appClass = "Benivo.Settings";
    ASSERT_EQ(LoadIdentities(), com::S_OK);
    ASSERT_EQ(CreateDefaultSettingProvider(), com::S_OK);
    Host().preferences = com::ComPtr<com::IDispatch>(com::MakeObject<Preferences>());
    prefs = com::Variant(Host().preferences);
  }

  std::string Root() const { return (root_ / "data" / "Benivo.Settings").string(); }
  Identities& Ids() const { return *Host().identities; }
  std::string CurrentPath() const { return Ids().CurrentIdentity()->Path(); }
  std::string CurrentIni() const { return CurrentPath() + "/identity.ini"; }
  std::string FileValue(const std::string& section, const std::string& key) const {
    return win::GetPrivateProfileString(section, key, "<none>", 1000, CurrentIni());
  }
  void Flush() const { ASSERT_EQ(Host().settingProvider->FlushSettings(), com::S_OK); }
  // The current identity's settings file read again.
  void Reload() const { ASSERT_EQ(LoadDefaultSettingProvider(false), com::S_OK); }

  // The HRESULT of a late-bound call, S_OK when it went through.
  template <class F>
  static com::HRESULT Outcome(F call, std::string* description = nullptr) {
    try {
      call();
      return com::S_OK;
    } catch (const com::ComError& e) {
      if (description) *description = e.description();
      return e.hr();
    }
  }

  com::Variant prefs;
};

}  // namespace quorvane::testing
