#include "importhandlers/GroupHandler.h"

#include <cmath>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/Procedures.h"
#include "procedures/text.h"

namespace bvhandler {

namespace {

com::ComPtr<com::Collection>& Groups() {
  auto& state = State();
  if (!state.groups) state.groups = com::MakeObject<com::Collection>();
  return state.groups;
}

cGroup* Find(const std::string& name) {
  const com::Variant* v = Groups()->Find(name);
  return v ? dynamic_cast<cGroup*>(v->ToDispatch().get()) : nullptr;
}

}  // namespace

const com::DispatchTable& cGroup::Table() const {
  using C = cGroup;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("cGroup");
    COM_FIELD(b, C, "GroupId", GroupId);
    COM_FIELD(b, C, "GroupName", GroupName);
    COM_FIELD(b, C, "GroupDescription", GroupDescription);
    COM_FIELD(b, C, "SavedToDb", SavedToDb);
    return b.Done();
  }();
  return table;
}

GroupHandlerBase::GroupHandlerBase() { Groups(); }

void GroupHandlerBase::Add(const std::string& groupName, const std::string& groupDescription, std::int32_t groupId) {
  if (auto* group = Find(groupName)) {
    group->GroupDescription = groupDescription;
    group->GroupId = groupId;
    group->SavedToDb = groupId != 0;
    return;
  }
  auto group = com::MakeObject<cGroup>();
  group->GroupName = groupName;
  group->GroupDescription = groupDescription;
  group->GroupId = groupId;
  group->SavedToDb = groupId != 0;
  Groups()->Add(com::Variant(static_cast<com::IDispatch*>(group.get())), groupName);
}

void GroupHandlerBase::RemoveAll() { Groups()->Clear(); }
void GroupHandlerBase::Remove(const com::Variant& key) { Groups()->RemoveMember(key); }
// The group under a key or at a position (from 1); Nothing for either when there is none.
com::Variant GroupHandlerBase::Item(const com::Variant& key) const {
  const com::Variant& k = key.Deref();
  const com::Variant nothing(static_cast<com::IDispatch*>(nullptr));
  if (k.IsString()) {
    const com::Variant* v = Groups()->Find(k.RawString());
    return v ? *v : nothing;
  }
  const double n = std::nearbyint(k.ToDouble());  // a position rounds half to even, as a Long does
  const auto items = Groups()->Items();
  return n >= 1 && n <= static_cast<double>(items.size()) ? items[static_cast<std::size_t>(n) - 1] : nothing;
}
std::int32_t GroupHandlerBase::Count() const { return static_cast<std::int32_t>(Groups()->Count()); }
bool GroupHandlerBase::GroupsLoaded() const { return State().groupsLoaded; }
com::ComPtr<com::IEnumVARIANT> GroupHandlerBase::NewEnum() const { return Groups()->NewEnum(); }

void GroupHandlerBase::Reset() {
  auto& state = State();
  state.groups = com::MakeObject<com::Collection>();
  state.groupsLoaded = false;
  state.groupsDsn.clear();  // an empty cache was read from no destination
}

void GroupHandlerBase::Load(const std::string& destination, const std::string& table, const std::string& field,
                            const com::Variant& context) {
  auto& state = State();
  state.groupsLoaded = false;
  DestinationConnection cn(context, destination);
  auto rs = cn.Query("SELECT " + field + ",description, id FROM " + table);
  // A cache read from another destination keeps none of its ids; groups a caller added before
  // the first read stay, and the rows read give them their ids.
  if (!state.groupsDsn.empty() && state.groupsDsn != destination) Groups()->Clear();
  for (; !rs->EOF_(); rs->MoveNext()) {
    auto fields = rs->GetFields();
    const com::Variant name = fields->Item(com::Variant(std::int32_t{0}))->Value();
    if (name.IsNull()) continue;
    Add(name.ToDisplayString(), benivo::ValueText(fields->Item(com::Variant(std::int32_t{1}))->Value()),
        fields->Item(com::Variant(std::int32_t{2}))->Value().ToInt32());
  }
  rs->Close();
  state.groupsDsn = destination;
  state.groupsLoaded = true;
}

void GroupHandlerBase::Prepare(const com::Variant& context) {
  const std::string& dsn = CopyDestination(context);
  auto& state = State();
  if (!state.groupsLoaded || state.groupsDsn != dsn) Load(dsn, "donor_list_group", "value", context);
}

std::int32_t GroupHandlerBase::IdOf(const com::Variant& context, const std::string& looked) {
  // A cached group not yet saved is stored as the cache names it, whatever case found it.
  std::string name = looked, description;
  if (auto* group = Find(looked)) {
    if (group->SavedToDb) return group->GroupId;
    name = group->GroupName;
    description = group->GroupDescription;
  }
  // From the look-up on nothing fails the value: a group that cannot be created answers 0 (the
  // importer writes the same for no value) and stays out of the cache, so the next row tries again.
  std::int32_t id = 0;
  try {
    DestinationConnection cn(context, State().destinationDsn);
    id = AddListRow(cn, "donor_list_group", "[value]", SqlText(name), description);
  } catch (const std::exception& e) {
    NoteError(e, "CreateGroup");
    return 0;
  }
  Add(name, description, id);
  return id;
}

com::Variant cGroupHandler::GetValue(const com::Variant& context, const com::Variant& oSource,
                                     const std::string& sHandler, std::int16_t, std::int16_t, const std::string&,
                                     const std::string&, const std::string& sParam3, std::int16_t,
                                     const com::Variant&) {
  if (sParam3 == "?IGNORE?" || importMode_ != 3) return {};
  const std::string type = HandlerPart(sHandler, 4);
  Prepare(context);
  const auto fixed = StaticText(sParam3);
  const com::Variant value = fixed ? com::Variant(*fixed) : com::Get(SourceColumn(oSource, sParam3), "Value");
  if (value.IsNull()) return {};
  std::string name;
  if (type == "TEXT") {
    name = value.ToDisplayString();
  } else if (type == "BOOLEAN") {
    if (!ToBoolean(value)) return {};
    name = com::Get(SourceColumn(oSource, sParam3), "Name").ToString();
  }
  return com::Variant(IdOf(context, benivo::TrimBlanks(name)));
}

com::Variant cGroupHandlerOutlook::GetValue(const com::Variant& context, const com::Variant& oSource,
                                            const std::string& sHandler, std::int16_t, std::int16_t,
                                            const std::string&, const std::string&, const std::string&,
                                            std::int16_t, const com::Variant&) {
  if (importMode_ != 3) return {};
  HandlerPart(sHandler, 4);
  Prepare(context);
  const com::Variant folder = com::Get(com::Get(oSource, "CurContact"), "Parent");
  if (folder.IsNull()) return {};
  const std::string name = folder.IsObject() ? com::Get(folder, "Name").ToString() : folder.ToDisplayString();
  return com::Variant(IdOf(context, name));
}

namespace {

template <class C>
com::DispatchTable::Builder<C>& GroupMembers(com::DispatchTable::Builder<C>& b) {
  return b.Method("Init", &C::Init)
      .Method("DoAction", &C::DoAction)
      .Method("GetValue", &C::GetValue)
      .Method("LoadGroups", &C::LoadGroups)
      .Method("Add", &C::Add)
      .Method("RemoveAll", &C::RemoveAll)
      .Method("Remove", &C::Remove)
      .Method("Item", &C::Item)
      .Get("Count", &C::Count)
      .Get("GroupsLoaded", &C::GroupsLoaded)
      .NewEnum(&C::NewEnum)
      .Get("NewEnum", &C::NewEnum)
      .Method("Reset", &C::Reset);
}

}  // namespace

const com::DispatchTable& cGroupHandler::Table() const {
  static const auto table = [] {
    auto b = com::DispatchTable::Build<cGroupHandler>("cGroupHandler");
    return GroupMembers(b).Done();
  }();
  return table;
}

const com::DispatchTable& cGroupHandlerOutlook::Table() const {
  static const auto table = [] {
    auto b = com::DispatchTable::Build<cGroupHandlerOutlook>("cGroupHandlerOutlook");
    return GroupMembers(b).Done();
  }();
  return table;
}

}  // namespace bvhandler
