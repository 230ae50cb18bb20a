// The action object and collection members.
#include "tasks/Actions.h"

namespace quorvane {

const com::DispatchTable& Action::Table() const {
  static const auto table = com::DispatchTable::Build<Action>("QuorvaneAction")
      .Get("Data", &Action::Data)
      .Get("Description", &Action::Description)
      .Done();
  return table;
}

const com::DispatchTable& Actions::Table() const {
  static const auto table = com::DispatchTable::Build<Actions>("QuorvaneActions")
      .Get("Count", &Actions::Count)
      .Get("Item", &Actions::Item, com::DISPID_VALUE)
      .NewEnum(&Actions::NewEnum)
      .Method("Add", &Actions::Add)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<Action>> Actions::Item(std::int32_t index) const {
  com::ComPtr<Action> out;
  com::HRESULT hr = items_.ItemAs(index, out);
  return {hr, out};
}

void Actions::Add(const std::string& data, const std::string& description) {
  items_.Append(com::MakeObject<Action>(data, description));
}

}  // namespace quorvane
