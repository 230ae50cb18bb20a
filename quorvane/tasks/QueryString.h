// QuorvaneQueryString: the parameters of an in-application URL, each name (case-sensitive)
// mapping to the string list of its values in the order they occurred. Tasks parse their
// query into one; modules receive it with Execute.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tasks/Stringlist.h"
#include "com/dispatch.h"

namespace quorvane {

class QueryString : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.QueryString"; }

  // Empties the object and fills it from `text`, whose first character (the "?") is skipped.
  void Parse(std::string_view text);

  com::WithStatus<com::Variant> Add(const std::string& name);
  std::int32_t Count() const { return static_cast<std::int32_t>(names_.size()); }
  com::WithStatus<com::ComPtr<com::IDispatch>> Item(const com::Variant& index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;

  // The values of a name, or null.
  const Stringlist* Find(std::string_view name) const;
  const std::vector<std::string>& names() const noexcept { return names_; }

 private:
  void AddValue(std::string name, std::string value);

  std::vector<std::string> names_;
  std::vector<com::ComPtr<Stringlist>> lists_;
  std::unordered_map<std::string, std::size_t> index_;
};

// The decoding applied to each name and value: "+" is a space, "%" and two characters are one
// UTF-16 unit of value 16 * v(first) + v(second), where v is a digit's value and otherwise
// (lower-cased character - 'a' + 10).
std::string DecodeQueryComponent(std::u16string_view text);

}  // namespace quorvane
