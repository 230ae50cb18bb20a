// QuorvanePreferences, App.Preferences: the pages' and modules' door to the setting provider,
// holding no state of its own, and the integer helpers the host's own code reads and writes
// its window and help settings with.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"

namespace quorvane {

class Preferences : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Preferences"; }

  com::WithStatus<com::Variant> Value(const std::string& category, const std::string& name,
                                      const com::Variant& defaultValue) const;
  // Value(c, n) = v and Value(c, n, default) = v: the value is the last argument.
  com::Status LetValue(const std::string& category, const std::string& name, const com::Variant& a,
                       const com::Variant& b);
  com::WithStatus<com::Variant> Blob(const std::string& category, const std::string& name) const;
  com::Status LetBlob(const std::string& category, const std::string& name, const com::Variant& value);
  com::Status DeleteBlob(const std::string& category, const std::string& name);
  com::WithStatus<bool> Exist() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> IdentitiesMember() const;
};

std::int32_t ReadIntSetting(const std::string& category, const std::string& name, std::int32_t defaultValue);
inline std::int32_t GetIntSetting(const std::string& category, const std::string& name, std::int32_t defaultValue) {
  return ReadIntSetting(category, name, defaultValue);
}
com::HRESULT WriteIntSetting(const std::string& category, const std::string& name, std::int32_t value);
inline com::HRESULT SetIntSetting(const std::string& category, const std::string& name, std::int32_t value) {
  return WriteIntSetting(category, name, value);
}

// Loads the default setting provider from the current identity; on a switch the old
// identity's settings are written out first. Failures are reported and returned.
com::HRESULT LoadDefaultSettingProvider(bool onSwitch);

}  // namespace quorvane
