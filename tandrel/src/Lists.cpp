#include "tandrel/Lists.h"

#include "KeyedLookup.h"

#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"

namespace tandrel {

void Lists::AddObject(const com::ComPtr<com::IDispatch>& NewObject, const std::string& Key) {
  if (!byKey_.emplace(Key, lists_.size()).second) RaiseDuplicateKey();
  lists_.push_back(NewObject);
  keys_.push_back(Key);
}

com::Variant Lists::AddObjectMember(const com::ComPtr<com::IDispatch>& list, const std::string& key) {
  AddObject(list, key);
  return {};
}

qcList* Lists::Find(const std::string& key) const noexcept {
  auto found = byKey_.find(key);
  return found == byKey_.end() ? nullptr : dynamic_cast<qcList*>(lists_[found->second].get());
}

com::ComPtr<qcList> Lists::Item(const com::Variant& vntIndexKey) const {
  auto* list = dynamic_cast<qcList*>(lists_[LocateKeyOrPosition(byKey_, lists_.size(), vntIndexKey)].get());
  if (!list) com::RaiseTypeMismatch("Tandrel50");
  return list;
}

com::ComPtr<com::IEnumVARIANT> Lists::NewEnum() const {
  std::vector<com::Variant> items(lists_.begin(), lists_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

const com::DispatchTable& Lists::Table() const {
  using L = Lists;
  static const auto table = com::DispatchTable::Build<L>("Lists")
                                .Method("AddObject", &L::AddObjectMember)
                                .Method("Item", &L::Item, com::DISPID_VALUE)
                                .Get("Count", &L::Count)
                                .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                                .Done();
  return table;
}

}  // namespace tandrel
