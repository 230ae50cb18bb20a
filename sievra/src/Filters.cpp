// Criteria and criteria sets of a saved list: loading, the exclusive-set rules, storing.
#include "sievra/Filters.h"

#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"
#include "sievra/Context.h"
#include "sievra/Schema.h"
#include "host.h"
#include "text.h"
#include "xml/node.h"
#include "xml/xpath.h"

namespace sievra {

using namespace text;  // the shared helpers (text.h)

namespace {



// An index given to Item: blank or not above 0 is error 9, and so is a fraction that rounds to
// 0 (no position is 0).
std::size_t Position(const com::Variant& index) {
  // The variant may wrap a reference, so the tests and the conversion work on the value behind it.
  const com::Variant& v = index.Deref();
  if (v.IsEmpty() || v.IsMissing() || v.IsNull() || (v.IsString() && v.ToString().find_first_not_of(' ') == std::string::npos))
    com::Raise(9);
  const double d = v.ToDouble();
  // Written as a negated comparison so that a NaN fails as well as zero and negative numbers.
  if (!(d > 0)) com::Raise(9);
  // The position is the rounded number, so 0.4 passes the test above, becomes 0 here and is
  // refused below. The caller still has to compare the result with the size of its list.
  const std::int32_t pos = com::Variant(d).ToInt32();
  if (pos < 1) com::Raise(9);
  return static_cast<std::size_t>(pos);
}

// The enumerator gets its own vector of references, so a for-each loop that adds or removes
// members while it runs does not disturb the walk, and the members it has yet to reach stay alive.
template <class T>
com::ComPtr<com::IEnumVARIANT> EnumOf(const std::vector<com::ComPtr<T>>& items) {
  std::vector<com::Variant> copy;
  for (const auto& i : items) copy.emplace_back(com::ComPtr<com::IDispatch>(i));
  return com::MakeSnapshotEnum(std::move(copy));
}

// Whether the criterion key leads, through its field, to a table whose excludeMode is "solo".
bool IsSolo(const std::string& key) {
  try {
    // The walk goes from the category with this id to the text of its sql child, then to the field
    // with that key, then to the table the field names. A missing link at any step means the key
    // is not exclusive.
    xml::Node* dom = xml::Node::FromDispatch(com::DispatchOf(SchemaDom()));
    if (!dom) return false;
    auto category = dom->SelectSingleNode("/builder/action/type/category[@id=" + xml::XPathLiteral(key) + "]");
    if (!category) return false;
    auto sql = category->SelectSingleNode("sql");
    if (!sql) return false;
    auto field = dom->SelectSingleNode("/builder/schema/fields/field[@key=" + xml::XPathLiteral(sql->text()) + "]");
    if (!field) return false;
    auto table = dom->SelectSingleNode("/builder/schema/tables/table[@id=" +
                                       xml::XPathLiteral(field->Attribute("table").value_or("")) + "]");
    return table && table->Attribute("excludeMode").value_or("") == "solo";
  } catch (const com::ComError&) {
    return false;  // a schema that cannot be read makes no key exclusive
  }
}

}  // namespace

// ---- ListFilter ----

const com::DispatchTable& ListFilter::Table() const {
  // Built on the first call and shared by all objects of the class. Late-bound callers reach the
  // members by the names given here, so changing a string breaks them even though the code still
  // compiles.
  static const auto table = com::DispatchTable::Build<ListFilter>("ListFilter")
      .Method("Update", &ListFilter::Update)
      .Get("IsDirty", &ListFilter::GetIsDirty)
      .Property("id", &ListFilter::GetId, &ListFilter::SetId)
      .Property("SetId", &ListFilter::GetSetId, &ListFilter::SetSetId)
      .Property("Parent", &ListFilter::GetParent, &ListFilter::SetParent)
      .Property("Includes", &ListFilter::GetIncludes, &ListFilter::SetIncludes)
      .Property("Description", &ListFilter::Description, &ListFilter::SetDescription)
      .Property("Filter", &ListFilter::GetFilter, &ListFilter::SetFilter)
      .Property("Context", &ListFilter::GetContext, &ListFilter::SetContext)
      .Property("ModuleId", &ListFilter::GetModuleId, &ListFilter::SetModuleId)
      .Property("ModuleDisplay", &ListFilter::GetModuleDisplay, &ListFilter::SetModuleDisplay)
      .Method("IsFilterValid", &ListFilter::IsFilterValid)
      .Done();
  return table;
}

// Readers get the text with its macros replaced, while ExchangeRecord stores the raw member. Code
// that has to keep the macros must use the field and not this method.
std::string ListFilter::Description() const { return ReplaceDescriptionMacros(description); }

// Serves both directions, so a new column has to be added to the two halves. The id is only read,
// since Update takes it from the row after the insert.
void ListFilter::ExchangeRecord(const com::Variant& rs, bool save) {
  if (save) {
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", "setid"), "Value", setId);
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", "parent"), "Value", parent);
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", "includes"), "Value", includes);
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", "description"), "Value", description);
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", "filter"), "Value", filter);
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", "context"), "Value", context);
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", "moduleId"), "Value", moduleId);
    com::Put(com::Call(com::Get(rs, "Fields"), "Item", "moduleDisplay"), "Value", moduleDisplay);
    return;
  }
  // A null column leaves the member at the value it already had, so an object fresh from
  // MakeObject keeps its defaults there.
  auto read = [&](const char* name) { return host::Field(rs, name); };
  if (auto v = read("id"); !v.IsNull()) id = v.ToInt32();
  if (auto v = read("setid"); !v.IsNull()) setId = v.ToInt32();
  if (auto v = read("parent"); !v.IsNull()) parent = v.ToInt32();
  if (auto v = read("includes"); !v.IsNull()) includes = v.ToBool();
  if (auto v = read("description"); !v.IsNull()) description = v.ToString();
  if (auto v = read("filter"); !v.IsNull()) filter = v.ToString();
  if (auto v = read("context"); !v.IsNull()) context = v.ToString();
  if (auto v = read("moduleId"); !v.IsNull()) moduleId = v.ToString();
  if (auto v = read("moduleDisplay"); !v.IsNull()) moduleDisplay = v.ToString();
  // From here on the object stands for an existing row: Update rewrites that row and Delete
  // removes it.
  isNew = false;
  isDirty = false;
}

// Does nothing unless isDirty is set. The flag is cleared last, so an error on the way leaves the
// criterion dirty and a later call tries again.
void ListFilter::Update() {
  if (!isDirty) return;
  if (isNew) {
    com::Variant rs = com::Call(host::Document(), "GetNewRecord", "donor_saved_lists_filters");
    ExchangeRecord(rs, true);
    com::Call(rs, "Update");
    isNew = false;
    // The row's id replaces the provisional number given by ListFilters::Add. It must be read
    // after the record set's Update and before its Close, because later updates and deletes
    // address the row by it.
    id = host::Field(rs, "id").ToInt32();
    com::Call(rs, "Close");
  } else {
    // A row another user deleted leaves the record set without a current row: writing into it
    // fails with the record set's own error.
    com::Variant rs = host::OpenKeyset("SELECT * FROM donor_saved_lists_filters WHERE id=" + Num(id));
    ExchangeRecord(rs, true);
    com::Call(rs, "Update");
    com::Call(rs, "Close");
  }
  isDirty = false;
}

void ListFilter::Delete() {
  // An unsaved criterion carries only a provisional id, which could equal the id of some other
  // stored row, so nothing may be deleted by it.
  if (isNew) return;
  host::Execute("DELETE FROM donor_saved_lists_filters WHERE id=" + Num(id));
}

// Up to two modules are checked: the criterion's own, then one named inside a fieldcompare
// context. The second is looked at only when the first is loaded or not given.
bool ListFilter::IsFilterValid() const {
  bool valid = true;
  if (!moduleId.empty()) valid = host::IsModuleLoaded(moduleId);
  // The colons are part of the search, so a context that merely begins with the word does not
  // match.
  if (valid && !context.empty() && context.find(":fieldcompare:") != std::string::npos) {
    // Splits at each colon and keeps empty parts, so positions stay fixed. With
    // "a:fieldcompare:b::d:m" the parts are a, fieldcompare, b, an empty one, d and m, and
    // parts[5] is m.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t colon = context.find(':', start);
      parts.push_back(context.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    // A context with fewer than six parts, or with an empty sixth, names no second module and
    // keeps the result reached so far.
    if (parts.size() > 5 && !parts[5].empty()) valid = host::IsModuleLoaded(parts[5]);
  }
  return valid;
}

// ---- ListFilters ----

const com::DispatchTable& ListFilters::Table() const {
  static const auto table = com::DispatchTable::Build<ListFilters>("ListFilters")
      .Get("NewEnum", &ListFilters::NewEnum, com::DISPID_NEWENUM)  // by name and for for-each
      .Get("Item", &ListFilters::Item, com::DISPID_VALUE)
      .Get("Count", &ListFilters::Count)
      .Method("GetItemById", &ListFilters::ItemById)
      .Method("Add", &ListFilters::AddMember)
      .Method("Remove", &ListFilters::Remove)
      .Method("RemoveAll", &ListFilters::RemoveAll)
      .Property("Includes", &ListFilters::GetIncludes, &ListFilters::SetIncludes)
      .Done();
  return table;
}

com::ComPtr<com::IEnumVARIANT> ListFilters::NewEnum() const { return EnumOf(items); }

com::Variant ListFilters::Item(const com::Variant& index) const {
  // An unloaded or empty collection answers with a null object before the index is looked at, so
  // even a bad index raises no error here. Once there are members, an index outside 1 to the size
  // is error 9.
  if (!loaded || items.empty()) return com::Variant(com::ComPtr<com::IDispatch>());
  const std::size_t pos = Position(index);
  if (pos > items.size()) com::Raise(9);
  return com::Variant(com::ComPtr<com::IDispatch>(items[pos - 1]));
}

// Searches by id and hands back the position as well, counted from 1, which Remove needs for its
// erase. An unknown id raises error 9 and leaves index untouched, so callers need not test the
// result.
com::ComPtr<ListFilter> ListFilters::GetItemById(std::int32_t filterId, com::Variant& index) const {
  if (!loaded) com::Raise(91);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->id == filterId) {
      index.Deref() = com::Variant(static_cast<std::int32_t>(i + 1));
      return items[i];
    }
  com::Raise(9);
}

com::ComPtr<ListFilter> ListFilters::ItemById(const com::Variant& filterId, com::Variant& index) {
  // The position goes to a local first, because a late-bound caller may have left the index
  // argument out and there is then nothing to write to.
  com::Variant out;
  auto found = GetItemById(filterId.Deref().ToInt32(), out);
  if (!index.Deref().IsMissing()) index.Deref() = out;
  return found;
}

void ListFilters::Load(std::int32_t listId, std::int32_t setId) {
  items.clear();
  loaded = true;
  com::Variant rs = host::OpenKeyset("SELECT * FROM donor_saved_lists_filters WHERE parent=" + Num(listId) +
                                     " AND SetId=" + Num(setId) + " ORDER BY id");
  while (!host::Eof(rs)) {
    auto f = com::MakeObject<ListFilter>();
    // The row must be read before the validity test, which looks at moduleId and context. Criteria
    // that fail go to unavailable: they can't be reached by position or id, and Update does not
    // rewrite their rows.
    f->ExchangeRecord(rs, false);
    (f->IsFilterValid() ? items : unavailable).push_back(f);
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
}

bool ListFilters::IsExclusive() const {
  // The exclusive rule applies to excluding sets only. In those, a single solo criterion is enough
  // to close the set.
  if (includes) return false;
  for (const auto& f : items)
    if (IsSolo(f->filter)) return true;
  return false;
}

com::Variant ListFilters::AddMember(const std::string& key, const com::Variant& data, const com::Variant& description,
                                    const com::Variant& moduleId, const com::Variant& moduleDisplay) {
  return Add(key, Text(data), description, moduleId, moduleDisplay);
}

// Returns the new criterion, or an empty variant when a rule refuses it and a message was shown,
// so the caller must check for an object before using the result. Nothing is stored yet: parent,
// setId and includes are filled in by ListFilters::Update.
com::Variant ListFilters::Add(const std::string& key, const std::string& data, const com::Variant& description,
                              const com::Variant& moduleId, const com::Variant& moduleDisplay) {
  if (!loaded) com::Raise(91);
  auto shell = com::Get(host::App(), "Shell");
  if (IsExclusive()) {
    com::Call(shell, "MsgBox",
              "You are attempting to add criteria to a set that is exclusive.  To add this criteria please select Add New "
              "Criteria.");
    return {};
  }
  // The mirror of the test above. A solo key may be the first criterion of an empty excluding set,
  // and from then on IsExclusive refuses further ones; it may not join criteria already there.
  if (!includes && !items.empty() && IsSolo(key)) {
    com::Call(shell, "MsgBox",
              "You are attempting to append exclusive criteria to other criteria.  To add this criteria please select Add "
              "New Criteria.");
    return {};
  }
  auto f = com::MakeObject<ListFilter>();
  f->description = Text(description);
  f->moduleId = Text(moduleId);
  f->moduleDisplay = Text(moduleDisplay);
  // With key "k" and data "5:10" the context is "k:5:10", while filter stays "k". IsSolo is asked
  // about filter, so the data must not be added to it.
  f->context = data.empty() ? key : key + ":" + data;
  f->filter = key;
  // A provisional number that lets the criterion be found and removed before it is saved.
  f->id = ++counter;
  items.push_back(f);
  return com::Variant(com::ComPtr<com::IDispatch>(f));
}

void ListFilters::Remove(std::int32_t filterId) {
  // An unknown id raises error 9 in GetItemById before either list changes.
  com::Variant index;
  auto f = GetItemById(filterId, index);
  items.erase(items.begin() + (index.ToInt32() - 1));
  // The row stays in the table until Update works through removed. Dropping the object here
  // without queueing it would leave the row behind, and it would come back at the next load.
  removed.push_back(f);
}

void ListFilters::RemoveAll() {
  if (!loaded) com::Raise(91);
  while (!items.empty()) {
    removed.push_back(items.front());
    items.erase(items.begin());
  }
}

void ListFilters::Update(std::int32_t listId, std::int32_t setId, bool inc) {
  if (!loaded) com::Raise(91);
  for (auto& f : items) {
    f->parent = listId;
    f->includes = inc;
    f->setId = setId;
    // ListFilter::Update skips clean criteria, so the flag is forced: list, set number and
    // includes may have changed even where the criterion itself did not.
    f->isDirty = true;
    f->Update();
  }
  while (!removed.empty()) {
    // An entry leaves the queue only after its delete has gone through, so if one fails, it and
    // those behind it wait for the next call.
    removed.front()->Delete();
    removed.erase(removed.begin());
  }
}

// Writes the flag as the criteria's Includes does, so each criterion is dirty afterwards.
void ListFilters::UpdateIncludes(std::int32_t, std::int32_t, bool inc) {
  if (!loaded) com::Raise(91);
  // Only the members change here. The table gets the new flag when the criteria are next updated.
  for (auto& f : items) {
    f->includes = inc;
    f->isDirty = true;
  }
}

// ---- ListFilterSet ----

ListFilterSet::ListFilterSet() = default;

const com::DispatchTable& ListFilterSet::Table() const {
  static const auto table = com::DispatchTable::Build<ListFilterSet>("ListFilterSet")
      .Method("Update", &ListFilterSet::Update)
      .Method("UpdateIncludes", &ListFilterSet::UpdateIncludes)
      .Method("Load", &ListFilterSet::Load)
      .Property("ActiveSet", &ListFilterSet::GetActive, &ListFilterSet::SetActive)
      .Property("IsDirty", &ListFilterSet::GetDirty, &ListFilterSet::SetDirty)
      .Property("id", &ListFilterSet::GetId, &ListFilterSet::SetId)
      .Property("Parent", &ListFilterSet::GetParent, &ListFilterSet::SetParent)
      .Property("Includes", &ListFilterSet::GetIncludes, &ListFilterSet::SetIncludes)
      .Get("filters", &ListFilterSet::GetFilters)
      .Done();
  return table;
}

void ListFilterSet::Load(std::int32_t listId, std::int32_t setId) {
  // A new collection replaces the old one, along with any additions and removals in it that were
  // not yet saved.
  filters = com::MakeObject<ListFilters>();
  filters->Load(listId, setId);
  // IsExclusive reads the collection's own copy of the flag, so the set's includes has to be right
  // before Load is called, as ListFilterSets does in both places.
  filters->includes = includes;
}

void ListFilterSet::Update(std::int32_t listId, std::int32_t setId) {
  // A clean set is skipped together with its criteria, so whoever changes a criterion must also
  // mark the set dirty or the change is not stored.
  if (!isDirty) return;
  if (!filters) com::Raise(91);
  filters->Update(listId, setId, includes);
  isDirty = false;
}

void ListFilterSet::UpdateIncludes(std::int32_t listId, std::int32_t setId) {
  if (!filters) com::Raise(91);
  filters->UpdateIncludes(listId, setId, includes);
}

// Every row of the set goes, those of criteria whose module is not loaded too: the set was
// removed as a whole.
void ListFilterSet::Delete() {
  // A set that was not stored has no rows under its provisional number.
  if (isNew) return;
  host::Execute("DELETE FROM donor_saved_lists_filters WHERE parent=" + Num(parent) + " AND setid=" + Num(id));
}

// ---- ListFilterSets ----

const com::DispatchTable& ListFilterSets::Table() const {
  static const auto table = com::DispatchTable::Build<ListFilterSets>("ListFilterSets")
      .Get("NewEnum", &ListFilterSets::NewEnum, com::DISPID_NEWENUM)  // by name and for for-each
      .Get("Item", &ListFilterSets::Item, com::DISPID_VALUE)
      .Get("Count", &ListFilterSets::Count)
      .Get("ActiveCount", &ListFilterSets::ActiveCount)
      .Get("GetItemId", &ListFilterSets::GetItemId)
      .Method("GetItemById", &ListFilterSets::GetItemById)
      .Method("Add", &ListFilterSets::Add)
      .Method("Remove", &ListFilterSets::Remove)
      .Method("RemoveAll", &ListFilterSets::RemoveAll)
      .Method("PurgeFilter", &ListFilterSets::PurgeFilter)
      .Done();
  return table;
}

com::ComPtr<com::IEnumVARIANT> ListFilterSets::NewEnum() const { return EnumOf(items); }

com::Variant ListFilterSets::Item(const com::Variant& index) const {
  if (!loaded || items.empty()) return com::Variant(com::ComPtr<com::IDispatch>());
  const std::size_t pos = Position(index);
  if (pos > items.size()) com::Raise(9);
  return com::Variant(com::ComPtr<com::IDispatch>(items[pos - 1]));
}

// Unlike GetItemById, an unknown id gives an empty variant and no error.
com::Variant ListFilterSets::GetItemId(std::int32_t setId) const {
  if (!loaded) com::Raise(91);
  for (const auto& s : items)
    if (s->id == setId) return com::Variant(com::ComPtr<com::IDispatch>(s));
  return {};
}

com::ComPtr<ListFilterSet> ListFilterSets::GetItemById(const com::Variant& setId, const com::Variant&,
                                                        com::Variant& index) {
  if (!loaded) com::Raise(91);
  const std::int32_t want = setId.Deref().ToInt32();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->id == want) {
      if (!index.Deref().IsMissing()) index.Deref() = com::Variant(static_cast<std::int32_t>(i + 1));
      return items[i];
    }
  com::Raise(9);
}

void ListFilterSets::Load(std::int32_t id, bool listIsNew) {
  items.clear();
  loaded = true;
  listId = id;
  activeCount = 0;
  // A new list has no rows yet, so it starts loaded and empty without a query.
  if (listIsNew) return;
  // Grouping gives one row per set as long as its criteria share one includes flag: five criteria
  // spread over sets 10000 and 10001 yield two rows.
  com::Variant rs = host::OpenKeyset("SELECT parent,setid,includes FROM donor_saved_lists_filters WHERE parent=" + Num(id) +
                                     " GROUP BY parent,setid,includes ORDER BY setid");
  // The set numbers are read out and the record set closed first, because loading a set opens a
  // record set of its own.
  std::vector<std::pair<std::int32_t, bool>> sets;
  while (!host::Eof(rs)) {
    sets.emplace_back(host::Field(rs, "setid").ToInt32(), host::Field(rs, "includes").ToBool());
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  for (const auto& [setId, inc] : sets) {
    auto s = com::MakeObject<ListFilterSet>();
    s->parent = id;
    s->id = setId;
    // Must come before the set's Load, which copies the flag into the criteria collection.
    s->includes = inc;
    s->isNew = false;
    s->isDirty = false;
    s->Load(id, setId);
    // A set is kept when it has criteria, usable or not: one whose criteria all belong to a
    // module that is not loaded still stops the list from running.
    if (s->filters->Count() > 0 || !s->filters->unavailable.empty()) {
      items.push_back(s);
      ++activeCount;
    }
  }
}

com::ComPtr<ListFilterSet> ListFilterSets::Add(bool inc) {
  auto s = com::MakeObject<ListFilterSet>();
  // Provisional as well: ListFilterSets::Update picks the number under which the criteria of a new
  // set are stored.
  s->id = ++counter;
  s->parent = listId;
  s->includes = inc;
  s->isDirty = true;  // as its setters leave it: the new set is stored at the next save
  // Gives the set a loaded collection. Without it the set would have no filters, and adding a
  // criterion to an unloaded collection raises error 91.
  s->Load(listId, counter);
  items.push_back(s);
  ++activeCount;
  s->activeSet = true;
  return s;
}

void ListFilterSets::Remove(std::int32_t setId) {
  if (!loaded) com::Raise(91);
  // GetItemById writes the position only into an index that is not missing, so a real number is
  // passed in.
  com::Variant index(std::int32_t{0});
  auto s = GetItemById(com::Variant(setId), {}, index);
  items.erase(items.begin() + (index.ToInt32() - 1));
  --activeCount;
  removed.push_back(s);
}

void ListFilterSets::RemoveAll() {
  while (!items.empty()) {
    // The local reference keeps the set alive while it moves from items to removed.
    auto s = items.front();
    if (s->filters && s->filters->Count() > 0) s->filters->RemoveAll();
    // Its rows go at the next save, as those of a removed set do.
    removed.push_back(s);
    items.erase(items.begin());
    --activeCount;
  }
  activeCount = 0;
}

void ListFilterSets::PurgeFilter(std::int32_t setId, std::int32_t filterId) {
  com::Variant found = GetItemId(setId);
  auto* s = dynamic_cast<ListFilterSet*>(found.RawDispatch());
  // An unknown set id arrives here as an empty variant, which holds no set to cast to.
  if (!s) com::Raise(9);
  // The set is not marked dirty here: the caller does that, so that the row goes at the save.
  s->filters->Remove(filterId);
  // An emptied set stops counting as active but stays in items. It has to stay, because its
  // criteria collection holds the queued deletion that the next Update carries out.
  if (s->filters->Count() == 0) {
    --activeCount;
    s->activeSet = false;
  }
}

void ListFilterSets::Update(std::int32_t id) {
  // Removed sets must go before new ones are numbered and written. If stored set 10002 is removed
  // and 10001 is then the highest left, a new set gets 10002, and a later delete by that number
  // would take its fresh rows too.
  while (!removed.empty()) {
    removed.front()->Delete();
    removed.erase(removed.begin());
  }
  std::int32_t highest = 0;
  // Only stored sets count, since the ids of new ones are provisional.
  for (const auto& s : items)
    if (!s->isNew && s->id > highest) highest = s->id;
  // Numbering starts at 10000 when no stored set is left, and otherwise follows the highest: with
  // 10000 and 10003 stored, two new sets get 10004 and 10005. Gaps are not filled.
  std::int32_t next = highest == 0 ? 10000 : highest + 1;
  for (auto& s : items) {
    if (s->isNew) {
      // Forced because ListFilterSet::Update returns at once for a clean set.
      s->isDirty = true;
      s->Update(id, next++);
    } else {
      s->Update(id, s->id);
    }
  }
}

void ListFilterSets::UpdateIncludes(std::int32_t id) {
  // Goes through clean sets too, and marks their criteria dirty without setting the flag on the
  // set itself.
  for (auto& s : items) s->UpdateIncludes(id, s->id);
}

bool ListFilterSets::AnyDirty() const {
  // Looks at the sets' own flags only; a dirty criterion inside a clean set does not show here.
  for (const auto& s : items)
    if (s->isDirty) return true;
  return false;
}

std::string ListFilterSets::UnavailableModule() const {
  for (const auto& s : items) {
    if (!s->filters) continue;
    // The loop returns on its first pass: one name is enough for the caller, the display name if
    // there is one and the module id otherwise.
    for (const auto& f : s->filters->unavailable) return f->moduleDisplay.empty() ? f->moduleId : f->moduleDisplay;
    // Criteria that were usable at load time are tested again, as their module or context may have
    // changed since.
    for (const auto& f : s->filters->items)
      if (!f->IsFilterValid()) return f->moduleDisplay.empty() ? f->moduleId : f->moduleDisplay;
  }
  return {};
}

}  // namespace sievra
