// The volunteers add-in's collections (see volunteers/Collections.h).
#include "volunteers/Collections.h"

#include <map>

#include "com/late.h"

namespace volunteers {

void RecordList::AddKeyed(const com::Variant& item, std::int32_t key) {
  com::Variant k(key);
  Add(item, k);
}

// The members in the order of the lists' interfaces: ToString before Move, MoveByKey and Sort,
// and in cHours Items before DeletedItems. The count is spelled `count` and the enumerator
// `NewEnum` (names are matched in any case).
const com::DispatchTable& RecordList::Members(unsigned members, const std::string& className, bool itemsFirst) {
  using C = events::kit::KeyedCollection;
  namespace kit = events::kit;
  static std::map<std::pair<unsigned, std::string>, com::DispatchTable> tables;
  auto found = tables.find({members, className});
  if (found != tables.end()) return found->second;
  auto b = com::DispatchTable::Build<C>(className);
  b.Method("Add", &C::Add).Get("Item", &C::Item, com::DISPID_VALUE).Get("ItemByKey", &C::ItemByKey);
  if (members & kit::kSortedItemsMember) b.Get("SortedItems", &C::SortedItems);
  b.Get("count", &C::Count)
      .Method("Remove", &C::Remove)
      .Method("RemoveByKey", &C::RemoveByKey)
      .Method("RemoveAll", &C::RemoveAll)
      .Get("NewEnum", &C::NewEnum, com::DISPID_NEWENUM);
  if (itemsFirst && (members & kit::kItemsMember)) b.Get("Items", &C::Items);
  b.Get("DeletedItems", &C::DeletedItems);
  if (!itemsFirst && (members & kit::kItemsMember)) b.Get("Items", &C::Items);
  if (members & kit::kToStringMember) b.Method("ToString", &C::ToString);
  if (members & kit::kOrderMembers) b.Method("Move", &C::Move).Method("MoveByKey", &C::MoveByKey).Method("Sort", &C::Sort);
  return tables.emplace(std::pair{members, className}, b.Done()).first->second;
}

const com::DispatchTable& RecordList::Table() const {
  return Members(members_, std::string(ErrorSource()), itemsFirst_);
}

std::int32_t cAssignments::ActiveCount() const {
  std::int32_t n = 0;
  for (const com::Variant& a : View())
    if (!com::Get(a, "Completed").ToBool()) ++n;
  return n;
}

const com::DispatchTable& cAssignments::Table() const {
  static const auto t = com::DispatchTable::Build<cAssignments>("cAssignments")
                            .Inherit(Members(detail::kRecordMembers, "cAssignments", false))
                            .Get("ActiveCount", &cAssignments::ActiveCount)
                            .Done();
  return t;
}

}  // namespace volunteers
