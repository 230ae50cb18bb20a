// Criteria: the criteria record of a manager's search: public variant fields of the names its
// class lists, each Empty (no condition) until assigned; a field takes any value, an object too.
// The search reads them by name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace events::kit {

class Criteria : public com::Object {
 public:
  // `fields` outlives the record (a class's static list).
  Criteria(std::string className, std::span<const char* const> fields);

  // The field `name`; error 438 for a name the class does not list.
  com::Variant& Field(std::string_view name);
  const com::Variant& Field(std::string_view name) const;
  // Whether the field holds a value (not Empty).
  bool Given(std::string_view name) const { return !Field(name).IsEmpty(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return className_; }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  std::optional<std::size_t> IndexOf(std::string_view name) const;

  std::string className_;
  std::span<const char* const> fields_;
  std::vector<com::Variant> values_;
};

}  // namespace events::kit
