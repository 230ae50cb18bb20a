// QuorvaneStringlist: the read-only list of values of one query-string parameter. The query
// string fills it; scripts read it by position, joined, or by enumeration.
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"

namespace quorvane {

class Stringlist : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Stringlist"; }

  void Append(std::string text) { strings_.push_back(std::move(text)); }
  const std::vector<std::string>& strings() const noexcept { return strings_; }

  // No position: every string joined with ", " (Empty for an empty list).
  com::WithStatus<com::Variant> Item(const com::Variant& position) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(strings_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;

 private:
  std::vector<std::string> strings_;
};

}  // namespace quorvane
