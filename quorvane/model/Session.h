// QuorvaneSession, App.Session: named values for the life of the process. Names compare
// without regard to case and keep the spelling they were first stored with.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/strings.h"

namespace quorvane {

class Session : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Session"; }

  com::WithStatus<com::Variant> Value(const std::string& name, const com::Variant& defaultValue) const;
  // Value(name) = v and Value(name, default) = v: the value is the last argument.
  com::Status LetValue(const std::string& name, const com::Variant& a, const com::Variant& b);
  com::Status SetValue(const std::string& name, const com::Variant& a, const com::Variant& b);
  com::Status Remove(const std::string& name);
  com::Status RemoveAll();
  std::int32_t Count() const { return static_cast<std::int32_t>(names_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;

 private:
  com::HRESULT Store(const std::string& name, const com::Variant& value);

  std::vector<std::string> names_;
  std::map<std::string, com::Variant, com::NoCaseLess> values_;
};

}  // namespace quorvane
