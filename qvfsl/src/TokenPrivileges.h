// The privileges of the calling thread, each standing for the capability that grants the same
// power: held when the capability is in the permitted set, enabled when it is in the effective
// set. Enable and Disable raise or lower it in the effective set.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"

namespace qvfsl {

// The privilege names 1 to 28 and the capability behind each.
struct PrivilegeInfo {
  const char* name;
  int capability;
  const char* description;
};
const std::vector<PrivilegeInfo>& PrivilegeTable();
const PrivilegeInfo* FindPrivilege(const std::string& name);
// Whether the calling thread's capability is in its effective (or permitted) set.
bool CapabilityHeld(int capability, bool effective);

class TokenPrivilege : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TokenPrivilege"; }

  void Init(const std::string& name, const std::string& systemName);
  std::string Name() const { return name_; }
  std::string Description() const;
  std::string SystemName() const { return systemName_; }
  bool IsEnabled() const;
  bool Enable() { return SetState(true); }
  bool Disable() { return SetState(false); }
  std::int32_t LastStateChange() const { return 0; }

 private:
  bool SetState(bool enable);
  std::string name_, systemName_;
};

class TokenPrivileges : public com::Object {
 public:
  TokenPrivileges();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TokenPrivileges"; }

  void Refresh();
  com::ComPtr<com::IDispatch> Item(const com::Variant& index) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(List().size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  com::ComPtr<com::IDispatch> GetNamedPrivilege(const com::Variant& index, std::optional<std::string> systemName) const;
  std::string IndexToPrivilegeName(std::int32_t index) const;

 private:
  // No list until a Refresh has succeeded: the members that read it raise 91 before then.
  const std::vector<std::string>& List() const;
  std::optional<std::vector<std::string>> names_;
};

}  // namespace qvfsl
