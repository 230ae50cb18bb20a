// The identities: one folder per person under the user's application data, each with its
// "identity.ini" and blob files, and the one that is current, remembered in "identities.ini".
// The default setting provider follows the current identity; the preferences object hands
// the collection out.
#pragma once

#include <string>

#include "base/HostItems.h"
#include "com/dispatch.h"

namespace quorvane {

class Identity : public com::Object {
 public:
  Identity(std::string name, std::string id, std::string path)
      : name_(std::move(name)), id_(std::move(id)), path_(std::move(path)) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Identity"; }

  std::string Name() const { return name_; }
  // Stores the name and writes it into the identity's settings file at once.
  com::Status SetName(const std::string& name);
  std::string Id() const { return id_; }
  std::string Path() const { return path_; }

 private:
  std::string name_, id_, path_;
};

class Identities : public com::Object {
 public:
  static constexpr const char* kDefaultName = "Main Identity";

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Identities"; }

  // Reads the identities under `root` (created when missing), making a default one when
  // there is none or none is remembered as current. Failures are reported and returned.
  com::HRESULT Load(const std::string& root);

  std::int32_t Count() const { return items_.Count(); }
  com::WithStatus<std::string> Add(const std::string& name);
  com::Status Remove(const std::string& id);
  com::WithStatus<com::ComPtr<com::IDispatch>> Item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }
  com::Status SwitchCurrent(const std::string& id);
  com::WithStatus<com::ComPtr<com::IDispatch>> Current() const;

  // The current identity for the host's own code; null when there is none.
  Identity* CurrentIdentity() const { return current_.get(); }
  const std::string& Root() const { return root_; }

 private:
  Identity* Find(const std::string& id) const;
  // The remembered current Id ("" for none); E_FAIL when the root cannot be found.
  com::HRESULT ReadCurrentId(std::string& id) const;
  com::HRESULT WriteCurrentId(const std::string& id) const;
  com::HRESULT CreateDefault();
  std::string CurrentFile() const { return root_ + "/identities.ini"; }

  HostItems items_;
  std::string root_;
  com::ComPtr<Identity> current_;
};

// The identities root: the application class's folder in the user's application data.
com::HRESULT IdentitiesRoot(std::string& root);

}  // namespace quorvane
