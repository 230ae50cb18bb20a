/*
 * Keeps the member orders of the simple lists and their elements in one place and applies them to
 * dispatch tables. A class builds its full table, passes it to SimpleListInOrder with an
 * enumerator, and NamesOf turns that enumerator into the list of names handed to MembersInOrder.
 * The position of a name is the data here, so moving or inserting one changes the order callers
 * see.
 */
#include "tandrel/simplelists/SimpleListOrder.h"

#include <span>

#include "MemberSubset.h"

namespace tandrel {

namespace {
// UserData stands second here, directly after ObjectState. The tree order has the same names but
// puts UserData after Errors.
constexpr std::string_view kClassElement[] = {
    "ObjectState", "UserData", "ListID", "Name", "CollectionKey", "Errors", "IsActive", "TimeCreated",
    "TimeModified", "EditSequence", "Parent", "Children", "FullName", "Sublevel", "Validate"};
constexpr std::string_view kTreeElement[] = {
    "ObjectState", "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated",
    "TimeModified", "EditSequence", "Parent", "Children", "FullName", "Sublevel", "Validate"};
// The tree order without Parent, Children and Sublevel, which a flat kind does not have.
constexpr std::string_view kFlatElement[] = {
    "ObjectState", "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated",
    "TimeModified", "EditSequence", "FullName", "Validate"};
// Name is absent: a rep is known by its Initial, which also answers FullName.
constexpr std::string_view kSalesRepElement[] = {
    "ObjectState", "ListID", "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated",
    "TimeModified", "EditSequence", "FullName", "Initial", "Entity", "Validate"};
constexpr std::string_view kToDoElement[] = {
    "ObjectState", "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated",
    "TimeModified", "EditSequence", "FullName", "Notes", "IsDone", "ReminderDate", "Validate"};
constexpr std::string_view kTemplateElement[] = {
    "ObjectState", "IsActive", "Errors", "UserData", "ListID", "TimeCreated", "TimeModified",
    "EditSequence", "Name", "AppliesTo", "CollectionKey", "FullName", "Validate"};
constexpr std::string_view kClassesList[] = {
    "Item", "Add", "Delete", "Errors", "ItemExists", "Count", "NewEnum", "Remove", "Clear", "GetAll",
    "GetActive", "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch", "GetByDateSpan",
    "Commit2", "Commit", "Validate"};
// The same nineteen names as the classes list in another order: Errors, ItemExists and Item lead,
// and Add and Delete follow Clear.
constexpr std::string_view kMessagesList[] = {
    "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add", "Delete", "GetAll",
    "GetActive", "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch", "GetByDateSpan",
    "Commit2", "Commit", "Validate"};
// Differs from the messages list in two ways: Clear comes before Count, and GetByDoneStatus is
// inserted ahead of GetByDateSpan.
constexpr std::string_view kToDoListList[] = {
    "Errors", "ItemExists", "Item", "Clear", "Count", "NewEnum", "Remove", "Add", "Delete", "GetAll",
    "GetActive", "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch", "GetByDoneStatus",
    "GetByDateSpan", "Commit2", "Commit", "Validate"};
// The shortest list order. It names no Add, Commit or Validate.
constexpr std::string_view kTemplatesList[] = {
    "Item", "Delete", "Errors", "ItemExists", "Count", "NewEnum", "Remove", "Clear", "GetAll",
    "GetByFullName", "GetByListID"};

// The returned span points into the constant arrays above, which live as long as the program, so
// callers may keep it.
std::span<const std::string_view> NamesOf(SimpleListOrder order) {
  // With no default branch, a compiler that warns about unhandled enumerators can point out a new
  // order that lacks its case.
  switch (order) {
    case SimpleListOrder::ClassElement: return kClassElement;
    case SimpleListOrder::TreeElement: return kTreeElement;
    case SimpleListOrder::FlatElement: return kFlatElement;
    case SimpleListOrder::SalesRepElement: return kSalesRepElement;
    case SimpleListOrder::ToDoElement: return kToDoElement;
    case SimpleListOrder::TemplateElement: return kTemplateElement;
    case SimpleListOrder::ClassesList: return kClassesList;
    case SimpleListOrder::MessagesList: return kMessagesList;
    case SimpleListOrder::ToDoListList: return kToDoListList;
    case SimpleListOrder::TemplatesList: return kTemplatesList;
  }
  // Reached only by a value that is not one of the enumerators; it gives an empty list of names.
  return {};
}
}  // namespace

// The given table is taken by const reference and the arranged one is returned by value, so one
// full table can serve several orders, as SimpleListElement does with its three faces.
com::DispatchTable SimpleListInOrder(std::string_view className, const com::DispatchTable& all, SimpleListOrder order) {
  return MembersInOrder(className, all, NamesOf(order));
}

}  // namespace tandrel
