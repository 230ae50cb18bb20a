// The session and preference stores of the host double.
#include "host/Stores.h"

namespace hostdouble {

com::Variant Session::GetValue(const std::string& name, const com::Variant&) const {
  auto it = values.find(name);
  return it == values.end() ? com::Variant() : it->second;
}

const com::DispatchTable& Session::Table() const {
  static const auto table = com::DispatchTable::Build<Session>("QuorvaneSession")
                                .Property("Value", &Session::GetValue, &Session::PutValue, com::DISPID_VALUE)
                                .Done();
  return table;
}

com::Variant Preferences::GetValue(const std::string& category, const std::string& name,
                                   const com::Variant& defaultValue) const {
  auto it = values.find({com::ToLower(category), com::ToLower(name)});
  if (it != values.end()) return it->second;
  return defaultValue.IsMissing() ? com::Variant() : defaultValue;
}

void Preferences::PutValue(const std::string& category, const std::string& name, const com::Variant& value) {
  values[{com::ToLower(category), com::ToLower(name)}] = value;
}

const com::DispatchTable& Identity::Table() const {
  static const auto table = com::DispatchTable::Build<Identity>("QuorvaneIdentity")
                                .Property("Name", &Identity::Name, &Identity::SetName)
                                .Done();
  return table;
}

const com::DispatchTable& Identities::Table() const {
  static const auto table =
      com::DispatchTable::Build<Identities>("QuorvaneIdentities").Get("Current", &Identities::Current).Done();
  return table;
}

const com::DispatchTable& Preferences::Table() const {
  static const auto table = com::DispatchTable::Build<Preferences>("QuorvanePreferences")
                                .Property("Value", &Preferences::GetValue, &Preferences::PutValue)
                                .Get("Identities", &Preferences::GetIdentities)
                                .Done();
  return table;
}

}  // namespace hostdouble
