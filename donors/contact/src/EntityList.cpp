// The keyed list of relationships, roles and groups (see Relationships.h).
#include "com/error.h"
#include "com/late.h"
#include "contact/Relationships.h"
#include "procedures/text.h"

namespace donors::contact {

using com::Variant;

// Files the object under "FK=" plus its id, the form RemoveByKey and ItemByKey look up. A missing
// key stores it without one, so only its position or enumeration reaches it.
void EntityList::Add(const Variant& oObject, Variant& sKey) {
  const Variant item = oObject.Deref();
  if (sKey.IsMissing()) {
    items_->Add(item);
    return;
  }
  if (sKey.ToInt32() == 0) {
    // A key of 0 marks an object without a stored id. It takes the first free negative number, so
    // it cannot collide with positive ids: with FK=-1 and FK=-2 held, it becomes FK=-3.
    std::int32_t k = -1;
    while (items_->Exists("FK=" + std::to_string(k))) --k;
    items_->Add(item, "FK=" + std::to_string(k));
    // The number goes back through the caller's variable, which is how the caller learns the key
    // to use later.
    sKey = Variant(k);
    return;
  }
  items_->Add(item, "FK=" + std::to_string(sKey.ToInt32()));
}

// The single way out of the list for Remove, RemoveByKey and RemoveAll, so the rule on what enters
// the deleted list is kept here. The item is copied first because the position no longer refers to
// it after the removal.
void EntityList::TakeOut(std::size_t position) {
  Variant item = items_->Item(position);
  // IsNew is read only for kinds that keep new items out; in the others every removed item is
  // remembered as deleted.
  const bool stored = !kind_.keepNewOutOfDeleted || !com::Get(item, "IsNew").ToBool();
  items_->Remove(position);
  if (stored) deleted_->Add(item);
}

void EntityList::Remove(const Variant& index) {
  // A position is a 16-bit whole number: a larger one overflows before anything changes.
  const std::int32_t i = index.Deref().ToInt16();
  // A position outside 1 to Count is ignored without an error, unlike an unknown key in
  // RemoveByKey.
  if (i < 1 || i > Count()) return;
  TakeOut(static_cast<std::size_t>(i));
}

void EntityList::RemoveByKey(const Variant& vntKey) {
  const std::string key = "FK=" + vntKey.Deref().ToDisplayString();
  items_->Item(key);  // a key that is not held raises
  TakeOut(items_->IndexOf(key));
}

Variant EntityList::Item(const Variant& index) const { return items_->Lookup(index.Deref()); }

Variant EntityList::ItemByKey(const Variant& vntKey) const {
  const std::string key = "FK=" + vntKey.Deref().ToDisplayString();
  // The kind decides what an unknown key does: the relationships list raises, while roles and
  // groups return an Empty value.
  if (!kind_.itemByKeyEmpty) return items_->Item(key);
  const Variant* found = items_->Find(key);
  return found ? *found : Variant();
}

// Taking position 1 each time puts the items into the deleted list in their list order.
void EntityList::RemoveAll() {
  while (items_->Count() > 0) TakeOut(1);
}

std::string EntityList::ToString(const Variant& showhidden) const {
  // An omitted or Empty argument counts as False, so hidden groups are left out by default.
  const bool all = !showhidden.IsMissing() && !showhidden.IsEmpty() && showhidden.ToBool();
  // The shown names joined by ", ": a group with an empty name still takes its place.
  std::string out;
  bool first = true;
  for (const Variant& item : items_->Items()) {
    if (!all && !com::Get(item, "Visible").ToBool()) continue;
    out += (first ? "" : ", ") + com::Get(item, "Name").ToString();
    first = false;
  }
  return benivo::TrimBlanks(out);
}

std::string EntityList::RoleText() const {
  std::string out;
  for (const Variant& item : items_->Items())
    if (com::Get(item, "Visible").ToBool()) out += com::Get(item, "Name").ToString() + ", ";
  const std::string trimmed = benivo::TrimBlanks(out);
  // Trimming "A, B, " gives "A, B,", and the last comma is then cut to leave "A, B".
  if (Count() > 0 && !trimmed.empty() && trimmed.back() == ',') return trimmed.substr(0, trimmed.size() - 1);
  return out;
}

const com::DispatchTable& EntityList::Table() const {
  using L = EntityList;
  using M = Members;
  // The members every list has, in interface order up to RemoveAll; then each list's own.
  auto build = [](const char* name, M members) {
    auto b = com::DispatchTable::Build<L>(name);
    b.Method("Add", &L::Add)
        .Method("Remove", &L::Remove)
        .Method("RemoveByKey", &L::RemoveByKey)
        .Method("Item", &L::Item, com::DISPID_VALUE)
        .Method("ItemByKey", &L::ItemByKey)
        .Get("Count", &L::Count)
        .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)  // also For Each's enumerator
        .Method("RemoveAll", &L::RemoveAll);
    if (members != M::Relationships) b.Method("Contains", &L::Contains);
    b.Get("DeletedItems", &L::DeletedItems);
    if (members == M::Roles) b.Method("ToString", &L::RoleText);
    if (members == M::Groups) b.Method("ToString", &L::ToString);
    return b.Done();
  };
  // The three tables are built once and shared by all lists; kind_ picks one per object, so one
  // class shows scripts three different interfaces.
  static const auto relationships = build("Relationships", M::Relationships), roles = build("RelationshipRoles", M::Roles),
                    groups = build("Groups", M::Groups);
  return kind_.members == M::Roles ? roles : kind_.members == M::Groups ? groups : relationships;
}

com::ComPtr<EntityList> NewRelationships() {
  return com::MakeObject<EntityList>(EntityList::Kind{"Relationships", false, false, EntityList::Members::Relationships});
}
com::ComPtr<EntityList> NewRelationshipRoles() {
  return com::MakeObject<EntityList>(EntityList::Kind{"RelationshipRoles", true, true, EntityList::Members::Roles});
}
com::ComPtr<EntityList> NewGroups() {
  return com::MakeObject<EntityList>(EntityList::Kind{"Groups", true, true, EntityList::Members::Groups});
}

}  // namespace donors::contact
