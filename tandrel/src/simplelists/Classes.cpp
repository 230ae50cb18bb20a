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
                                .Method("Delete", &C::DeleteMember)
                                .Method("GetByNameRange", &C::GetByNameRangeMember)
                                .Method("GetByNameMatch", &C::GetByNameMatchMember)
                                .Method("GetByDateSpan", &C::GetByDateSpanMember)
                                .Method("Commit2", &C::Commit2)
                                .Method("Commit", &C::CommitOptionalMember)
                                .Inherit(qcList::Members())
                                .Done();
  return table;
}

}  // namespace tandrel
