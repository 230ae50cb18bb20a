// An automation object whose late-bound names are its own: each name gets an id the first time
// it is asked for (names compared without regard to case), from `first` on, and the class
// answers them in InvokeDynamic, where NameOf tells the name of an id. Header-only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "com/object.h"
#include "com/strings.h"

namespace testing_support {

class NamedMembers : public com::Object {
 protected:
  explicit NamedMembers(com::DISPID first = 1000) : first_(first) {}

  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    id = IdOf(name);
    return com::S_OK;
  }
  com::DISPID IdOf(std::string_view name) {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (com::EqualsNoCase(names_[i], name)) return first_ + static_cast<com::DISPID>(i);
    names_.emplace_back(name);
    return first_ + static_cast<com::DISPID>(names_.size() - 1);
  }
  // The name of `id`; std::out_of_range for an id no name was given.
  const std::string& NameOf(com::DISPID id) const { return names_.at(static_cast<std::size_t>(id - first_)); }

 private:
  com::DISPID first_;
  std::vector<std::string> names_;
};

}  // namespace testing_support
