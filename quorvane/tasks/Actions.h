// QuorvaneAction and QuorvaneActions: the data-and-description pairs recorded on a task while
// it is worked on. Copies of a task share one collection.
#pragma once

#include <string>

#include "base/HostItems.h"
#include "com/dispatch.h"

namespace quorvane {

class Action : public com::Object {
 public:
  Action(std::string data, std::string description)
      : data_(std::move(data)), description_(std::move(description)) {}
  Action() = default;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Action"; }
  std::string Data() const { return data_; }
  std::string Description() const { return description_; }

 private:
  std::string data_;
  std::string description_;
};

class Actions : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Actions"; }
  std::int32_t Count() const { return items_.Count(); }
  com::WithStatus<com::ComPtr<Action>> Item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_.Enumerate(); }
  void Add(const std::string& data, const std::string& description);

 private:
  HostItems items_;
};

}  // namespace quorvane
