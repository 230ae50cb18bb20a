// `Classes`: the class list. Callers may make their own to query; only the company's master
// adds and commits.
#pragma once

#include <cstdint>
#include <string>

#include "tandrel/qcList.h"
#include "tandrel/simplelists/Class.h"

namespace tandrel {

class Classes : public ListCollection<Class> {
 public:
  Classes() : ListCollection<Class>(kClassTraits) {}

  // A new class under its full name, New; master only. Nothing is sent until `Commit`.
  com::ComPtr<Class> Add(const std::string& Name = {}, bool IsActive = true, const std::string& ParentFullName = {});

  const com::DispatchTable& Table() const override;

 protected:
  CommitOptions CommitSettings() const override { return {.cutAtMessageMarker = true}; }

 private:
  com::ComPtr<Class> AddMember(std::optional<std::string> name, std::optional<bool> active,
                               std::optional<std::string> parent) {
    return Add(name.value_or(""), active.value_or(true), parent.value_or(""));
  }
};

}  // namespace tandrel
