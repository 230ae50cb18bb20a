// The volunteers add-in's collections (see volunteers/Collections.h).
#include "volunteers/Collections.h"

#include <map>

#include "com/error.h"
#include "com/late.h"
#include "procedures/CollectionTemplate.h"
#include "volunteers/Lookups.h"

namespace volunteers {

void RecordList::AddKeyed(const com::Variant& item, std::int32_t key) {
  com::Variant k(key);
  Add(item, k);
}

template <class Step>
void RecordList::Stepped(Step&& step) {
  try {
    step();
  } catch (const com::ComError& e) {
    // The host's ErrorUnexpected ends the call it reports from; only the skills' and managers'
    // lists let that reach their caller.
    if (refusedMoveFails_ || e.description() != benivo::CollectionTemplate::kMoveError) throw;
  }
}

void RecordList::Move(const com::Variant& vntIndex, std::int32_t Sort, std::int32_t Direction) {
  Stepped([&] { KeyedCollection::Move(vntIndex, Sort, Direction); });
}

void RecordList::MoveByKey(const com::Variant& vntKey, std::int32_t Sort, std::int32_t Direction) {
  Stepped([&] { KeyedCollection::MoveByKey(vntKey, Sort, Direction); });
}

com::Variant RecordList::KeyOf(const com::Variant& vntKey) const {
  return numericKeys_ ? com::Variant(vntKey.ToInt32()) : vntKey;
}

com::Variant RecordList::ItemByKey(const com::Variant& vntKey) const {
  try {
    return KeyedCollection::ItemByKey(KeyOf(vntKey));
  } catch (const com::ComError&) {
    return {};  // a key that is no number names no item
  }
}

void RecordList::RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted) {
  const com::Variant& flag = AddToDeleted.Deref();
  const com::Variant key = KeyOf(vntKey);  // a key that is no number fails before anything changes
  KeyedCollection::RemoveByKey(key, flag.IsNull() ? com::Variant(false) : flag);
}

namespace {

// The names of a list that holds records of one class only.
template <class Record>
std::vector<std::optional<std::string>> NamesOf(const events::kit::KeyedCollection& list) {
  std::vector<std::optional<std::string>> names;
  for (const com::Variant& item : list.View()) {
    if (!item.IsObject() || !dynamic_cast<Record*>(item.RawDispatch()))
      com::RaiseTypeMismatch(std::string(list.ErrorSource()));
    names.emplace_back(com::Get(item, "Name").ToDisplayString());
  }
  return names;
}

}  // namespace

std::vector<std::optional<std::string>> cProjects::Texts() const { return NamesOf<cProject>(*this); }
std::vector<std::optional<std::string>> cSkillCategories::Texts() const { return NamesOf<cSkillCategory>(*this); }

// The members in the order of the lists' interfaces: ToString before Move, MoveByKey and Sort,
// and in cHours Items before DeletedItems. The count is spelled `count` and the enumerator
// `NewEnum` (names are matched in any case).
const com::DispatchTable& RecordList::Members(unsigned members, const std::string& className, bool itemsFirst) {
  using C = events::kit::KeyedCollection;
  namespace kit = events::kit;
  static std::map<std::pair<unsigned, std::string>, com::DispatchTable> tables;
  auto found = tables.find({members, className});
  if (found != tables.end()) return found->second;
  auto b = com::DispatchTable::Build<RecordList>(className);
  b.Method("Add", &C::Add).Get("Item", &C::Item, com::DISPID_VALUE).Get("ItemByKey", &RecordList::ItemByKey);
  if (members & kit::kSortedItemsMember) b.Get("SortedItems", &C::SortedItems);
  b.Get("count", &C::Count)
      .Method("Remove", &C::Remove)
      .Method("RemoveByKey", &RecordList::RemoveByKey)
      .Method("RemoveAll", &C::RemoveAll)
      .Get("NewEnum", &C::NewEnum, com::DISPID_NEWENUM);
  if (itemsFirst && (members & kit::kItemsMember)) b.Get("Items", &C::Items);
  b.Get("DeletedItems", &C::DeletedItems);
  if (!itemsFirst && (members & kit::kItemsMember)) b.Get("Items", &C::Items);
  if (members & kit::kToStringMember) b.Method("ToString", &C::ToString);
  if (members & kit::kOrderMembers) b.Method("Move", &RecordList::Move).Method("MoveByKey", &RecordList::MoveByKey).Method("Sort", &C::Sort);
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
