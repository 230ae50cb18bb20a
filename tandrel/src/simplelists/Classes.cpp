#include "tandrel/simplelists/Classes.h"

#include "com/dispatch.h"

namespace tandrel {

com::ComPtr<Class> Classes::Add(const std::string& Name, bool IsActive, const std::string& ParentFullName) {
  RequireMaster();
  auto element = com::MakeObject<Class>();
  element->SetName(Name);
  element->SetIsActive(IsActive);
  if (!ParentFullName.empty()) element->SetParent(ParentFullName);
  AddNew(element);
  return element;
}

const com::DispatchTable& Classes::Table() const {
  using C = Classes;
  static const auto table = com::DispatchTable::Build<C>("Classes")
                                .Method("Add", &C::AddMember)
                                .Inherit(qcList::ListMembers())
                                .Done();
  return table;
}

}  // namespace tandrel
