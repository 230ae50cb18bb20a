// The preferences object, the host's integer setting helpers, and (re)loading the default
// setting provider from the current identity.
#include "model/Preferences.h"

#include "model/DefaultSettingProvider.h"
#include "state/ErrorReport.h"
#include "state/HostState.h"
#include "model/Identities.h"
#include "com/convert.h"
#include "com/error.h"

namespace quorvane {
namespace {

IQuorvaneSettingProvider* Provider() { return Host().settingProvider.get(); }

// A provider failure with a text travels on as an automation error with that text.
com::HRESULT Forward(com::HRESULT hr) {
  if (hr == com::DISP_E_EXCEPTION) {
    if (auto info = com::TakeErrorInfo()) throw com::ComError(info->hr, info->source, info->description);
  }
  return hr;
}

}  // namespace

const com::DispatchTable& Preferences::Table() const {
  static const auto table = com::DispatchTable::Build<Preferences>("QuorvanePreferences")
      .Get("Value", &Preferences::Value, com::DISPID_VALUE)
      .Put("Value", &Preferences::LetValue, com::DISPID_VALUE)
      .Get("Blob", &Preferences::Blob, 1)
      .Put("Blob", &Preferences::LetBlob, 1)
      .Method("DeleteBlob", &Preferences::DeleteBlob, 2)
      .Get("Exist", &Preferences::Exist, 3)
      .Get("Identities", &Preferences::IdentitiesMember, 4)
      .Done();
  return table;
}

com::WithStatus<com::Variant> Preferences::Value(const std::string& category, const std::string& name,
                                                 const com::Variant& defaultValue) const {
  if (!Provider()) return {com::S_OK, {}};
  com::Variant result;
  com::HRESULT hr = Provider()->ReadSetting(category, name, result);
  const com::Variant& d = defaultValue.Deref();
  if (defaultValue.IsMissing() || !result.IsEmpty()) return {Forward(hr), result};
  if (d.IsEmpty()) return {Forward(hr), com::Variant()};
  com::ClearErrorInfo();
  com::Variant text;
  if (com::Failed(com::VariantChangeType(text, d, com::VT_BSTR)))
    throw com::ComError(com::DISP_E_EXCEPTION, std::string(ErrorSource()),
                        "Value must be able to be converted to a string type.");
  return {com::S_OK, text};
}

com::Status Preferences::LetValue(const std::string& category, const std::string& name, const com::Variant& a,
                                  const com::Variant& b) {
  if (!Provider()) return com::S_OK;
  return Forward(Provider()->WriteSetting(category, name, b.IsMissing() ? a : b));
}

com::WithStatus<com::Variant> Preferences::Blob(const std::string& category, const std::string& name) const {
  if (!Provider()) return {com::S_OK, {}};
  com::Variant value;
  com::HRESULT hr = Provider()->ReadBlob(category, name, value);
  return {Forward(hr), value};
}

com::Status Preferences::LetBlob(const std::string& category, const std::string& name, const com::Variant& value) {
  if (!Provider()) return com::S_OK;
  return Forward(Provider()->WriteBlob(category, name, value));
}

com::Status Preferences::DeleteBlob(const std::string& category, const std::string& name) {
  if (!Provider()) return com::S_OK;
  return Forward(Provider()->DeleteBlob(category, name));
}

com::WithStatus<bool> Preferences::Exist() const {
  bool exists = false;
  if (!Provider()) return {com::S_OK, false};
  com::HRESULT hr = Provider()->Exist(exists);
  return {Forward(hr), exists};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Preferences::IdentitiesMember() const {
  if (!Host().identities) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, com::ComPtr<com::IDispatch>(Host().identities.get())};
}

std::int32_t ReadIntSetting(const std::string& category, const std::string& name, std::int32_t defaultValue) {
  if (!Provider()) return defaultValue;
  com::Variant value;
  if (com::Failed(Provider()->ReadSetting(category, name, value)) || value.IsEmpty()) return defaultValue;
  com::Variant number;
  if (com::Failed(com::VariantChangeType(number, value, com::VT_I4))) return defaultValue;
  return number.ToInt32();
}

com::HRESULT WriteIntSetting(const std::string& category, const std::string& name, std::int32_t value) {
  if (!Provider()) return com::S_OK;
  return Provider()->WriteSetting(category, name, com::Variant(value));
}

com::HRESULT LoadDefaultSettingProvider(bool onSwitch) {
  HostState& host = Host();
  auto* provider = dynamic_cast<DefaultSettingProvider*>(host.settingProvider.get());
  if (!provider) return com::E_UNEXPECTED;
  Identity* identity = host.identities ? host.identities->CurrentIdentity() : nullptr;
  if (!identity)
    return ReportError("Failed to get current identity to init the default setting provider.", com::E_UNEXPECTED);
  if (onSwitch) provider->FlushSettings();
  bool exists = false;
  com::HRESULT hr = provider->Load(identity->Path(), exists);
  if (com::Failed(hr)) return ReportError("Default Setting Provider could not be initialized.", hr);
  return com::S_OK;
}

}  // namespace quorvane
