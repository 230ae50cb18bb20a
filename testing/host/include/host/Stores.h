// The name-to-value stores of the host double: the session (one value per name for the run of
// the program) and the identity's preferences (one value per category and name).
#pragma once

#include <map>
#include <string>
#include <utility>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"

namespace hostdouble {

class Session : public com::Object {
 public:
  std::map<std::string, com::Variant, com::NoCaseLess> values;

  com::Variant GetValue(const std::string& name, const com::Variant& defaultValue) const;
  void PutValue(const std::string& name, const com::Variant& value) { values[name] = value; }
  const com::DispatchTable& Table() const override;
};

// The identity whose preferences are in use (App.Preferences.Identities.Current); its folder
// holds its blob files, "<category>-<name>.dat".
class Identity : public com::Object {
 public:
  std::string name = "Main Identity";
  std::string id = "{6B0F2C1E-0000-4000-8000-000000000001}";
  std::string path;
  std::string Name() const { return name; }
  std::string Id() const { return id; }
  std::string Path() const { return path; }
  void SetName(const std::string& value) { name = value; }
  const com::DispatchTable& Table() const override;
};

class Identities : public com::Object {
 public:
  com::ComPtr<Identity> current = com::MakeObject<Identity>();
  com::ComPtr<Identity> Current() const { return current; }
  const com::DispatchTable& Table() const override;
};

class Preferences : public com::Object {
 public:
  using Key = std::pair<std::string, std::string>;  // category, name (lower case)
  std::map<Key, com::Variant> values;
  com::ComPtr<Identities> identities = com::MakeObject<Identities>();
  com::ComPtr<Identities> GetIdentities() const { return identities; }

  com::Variant GetValue(const std::string& category, const std::string& name,
                        const com::Variant& defaultValue) const;
  void PutValue(const std::string& category, const std::string& name, const com::Variant& value);
  // The identity's blob file as bytes, Empty when there is none; DeleteBlob removes it.
  com::Variant Blob(const std::string& category, const std::string& name) const;
  void DeleteBlob(const std::string& category, const std::string& name);
  const com::DispatchTable& Table() const override;
};

}  // namespace hostdouble
