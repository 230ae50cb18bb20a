// The list catalogue and the list categories.
#include "sievra/Catalogue.h"

#include <cctype>

#include "com/error.h"
#include "com/late.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "sievra/Context.h"
#include "sievra/Engine.h"
#include "sievra/Filters.h"
#include "sievra/Services.h"
#include "sievra/SmartList.h"
#include "host.h"
#include "text.h"

namespace sievra {

using namespace text;  // the shared helpers (text.h)

namespace {

// An omitted optional argument arrives as a missing Variant, possibly behind a reference, so the
// reference is followed before the test. Null, Empty and an empty string still count as given.
bool Given(const com::Variant& v) { return !v.Deref().IsMissing(); }
// The id is read from the host at each call and not cached here, so a new list is given the user
// who is current at the moment it is made.
std::int32_t CurrentUserId() { return com::Get(com::Get(com::Get(host::App(), "Security"), "CurrentUser"), "id").ToInt32(); }
// GetNamedList and DeleteNamedList both build their session key here, so the two stay in step:
// "spring" becomes "contact-named-list-spring".
std::string NamedKey(const std::string& identifier) { return "contact-named-list-" + identifier; }
com::Variant Session() { return com::Get(host::App(), "Session"); }

// A list id as a whole number, converted as the language converts (a fraction rounds to even);
// a value that is no number fails with the conversion's type mismatch (13).
std::int32_t ListIdOf(const com::Variant& v) { return v.Deref().ToInt32(); }

}  // namespace

// ---- Category and Categories ----

const com::DispatchTable& Category::Table() const {
  // The table is a function static, built on the first call and shared by all instances. Its
  // strings are the names late-bound callers use: Categories reads "IsNew", "Visible" and "Name"
  // this way, so a renamed entry would still compile and fail only at run time.
  static const auto table = com::DispatchTable::Build<Category>("Category")
      .Get("ObjectType", &Category::ObjectType)
      .Property("IsDirty", &Category::GetIsDirty, &Category::SetIsDirty)
      .Get("IsNew", &Category::GetIsNew)
      .Property("id", &Category::GetId, &Category::SetId)
      .Property("Name", &Category::GetName, &Category::SetName)
      .Property("Description", &Category::GetDescription, &Category::SetDescription)
      .Property("Order", &Category::GetOrder, &Category::SetOrder)
      .Property("Default", &Category::GetDefault, &Category::SetDefault)
      .Property("Visible", &Category::GetVisible, &Category::SetVisible)
      .Property("Reserved", &Category::GetReserved, &Category::SetReserved)
      .Done();
  return table;
}

// Both collections exist from the start, so the other methods use them without a null test.
Categories::Categories()
    : items_(com::MakeObject<com::Collection>()), deleted_(com::MakeObject<com::Collection>()) {}

const com::DispatchTable& Categories::Table() const {
  // DISPID_NEWENUM is the member id that COM enumeration (For Each) asks for, so the NewEnum entry
  // has to keep it.
  static const auto table = com::DispatchTable::Build<Categories>("Categories")
      .Method("Add", &Categories::Add)
      .Method("Remove", &Categories::Remove)
      .Method("RemoveByKey", &Categories::RemoveByKey)
      .Get("Item", &Categories::Item)
      .Get("ItemByKey", &Categories::ItemByKey)
      .Get("Count", &Categories::Count)
      .Get("NewEnum", &Categories::NewEnum, com::DISPID_NEWENUM)
      .Method("RemoveAll", &Categories::RemoveAll)
      .Method("Contains", &Categories::Contains)
      .Get("DeletedItems", &Categories::DeletedItems)
      .Method("ToString", &Categories::ToString)
      .Done();
  return table;
}

// Keys are stored as "FK=" plus the number, which keeps a lookup by key apart from a lookup by
// position. A category added without a key can be reached only by position or enumeration;
// ItemByKey, Contains and RemoveByKey do not find it.
void Categories::Add(const com::Variant& category, com::Variant& keyArg) {
  const com::Variant& k = keyArg.Deref();
  if (k.IsMissing()) {
    items_->Add(category.Deref());
    return;
  }
  // Key 0 asks for a placeholder. With FK=-1 and FK=-2 taken, the search stops at -3; once -1 is
  // removed, the next such call gets -1 again.
  std::int32_t key = k.ToInt32();
  if (key == 0) {
    // The first of -1, -2, … that no category holds.
    key = -1;
    while (items_->Exists("FK=" + std::to_string(key))) --key;
    // The placeholder is written back through the reference so that the caller learns which key
    // the category was filed under. The category's own id is not touched.
    keyArg.Deref() = com::Variant(key);
  }
  items_->Add(category.Deref(), "FK=" + std::to_string(key));
}

// Positions start at 1. One outside 1 to Count is ignored here, whereas Item raises error 5 for
// it.
void Categories::Remove(std::int16_t index) {
  if (index < 1 || index > Count()) return;
  com::Variant c = items_->Item(static_cast<std::size_t>(index));
  // Only a category that is not new is remembered in the deleted items; a new one just disappears.
  // The category is fetched before the removal because its position no longer refers to it
  // afterwards.
  if (!com::Get(c, "IsNew").ToBool()) deleted_->Add(c);
  items_->Remove(static_cast<std::size_t>(index));
}

// The key is the bare number as text: "12" looks for "FK=12". An unknown key raises error 5,
// unlike Remove, which ignores a bad position, and ItemByKey, which returns an empty value.
void Categories::RemoveByKey(const std::string& key) {
  const std::string k = "FK=" + key;
  if (!items_->Exists(k)) com::Raise(5);
  // The argument type selects the lookup: a string_view goes by key, a size_t, as in Remove, by
  // position. The casts at these calls therefore matter.
  com::Variant c = items_->Item(std::string_view(k));
  if (!com::Get(c, "IsNew").ToBool()) deleted_->Add(c);
  items_->Remove(std::string_view(k));
}

com::Variant Categories::Item(std::int16_t index) const {
  if (index < 1 || index > Count()) com::Raise(5);
  return items_->Item(static_cast<std::size_t>(index));
}

// An unknown key is an ordinary answer here and gives an empty Variant, so callers have to test
// the result before using it as an object.
com::Variant Categories::ItemByKey(const std::string& key) const {
  const com::Variant* found = items_->Find("FK=" + key);
  return found ? *found : com::Variant();
}

// Emptying goes through Remove, not straight to the collection, so that each category that is not
// new still lands in the deleted items. Position 1 is valid as long as Count is above 0, and each
// pass takes one item away.
void Categories::RemoveAll() {
  while (Count() > 0) Remove(1);
}

// The test is on the key given to Add, not on the id property of the categories, so a placeholder
// such as -1 is found as well.
bool Categories::Contains(std::int32_t id) const { return items_->Exists("FK=" + std::to_string(id)); }

// Each visible category adds its name and ", ". For A and B that makes "A, B, ", which Trim
// shortens to "A, B," and the last step to "A, B". With no visible category the result is empty.
std::string Categories::ToString() const {
  std::string out;
  for (const com::Variant& c : *items_)
    if (com::Get(c, "Visible").ToBool()) out += com::Get(c, "Name").ToString() + ", ";
  std::string t = Trim(out);
  if (Count() > 0 && !t.empty() && t.back() == ',') t.pop_back();
  return t;
}

// ---- ListManager ----

ListManager::ListManager() = default;
ListManager::~ListManager() = default;

const com::DispatchTable& ListManager::Table() const {
  // Other code reaches these methods by name through the host's services:
  // ListBuilderContext::SetContentType, for one, calls "CreateList" that way. Names and argument
  // order are therefore a contract the compiler does not check.
  static const auto table = com::DispatchTable::Build<ListManager>("ListManager")
      .Get("Builder", &ListManager::Builder)
      .PutRef("Builder", &ListManager::SetBuilder)
      .Method("CopyList", &ListManager::CopyList)
      .Method("CopyTemplateList", &ListManager::CopyTemplateList)
      .Method("CreateList", &ListManager::CreateList)
      .Method("GetList", &ListManager::GetList)
      .Method("GetLists", &ListManager::GetLists)
      .Method("DeleteUnpublishedLists", &ListManager::DeleteUnpublishedLists)
      .Method("SaveTempListAs", &ListManager::SaveTempListAs)
      .Method("GetNamedList", &ListManager::GetNamedList)
      .Method("DeleteNamedList", &ListManager::DeleteNamedList)
      .Method("ListTypeToName", &ListManager::ListTypeToName)
      .Method("GetListType", &ListManager::GetListType)
      .Method("GetListSettingsXML", &ListManager::GetListSettingsXML)
      .Method("IsValidList", &ListManager::IsValidList)
      .Method("IsCustomFieldUsedAsFilter", &ListManager::IsCustomFieldUsedAsFilter)
      .Method("GetCategories", &ListManager::GetCategories)
      .Method("GetCategory", &ListManager::GetCategory)
      .Done();
  return table;
}

// The builder is made on first use and then kept, so later calls get the same object and its state
// until SetBuilder puts another in its place.
com::ComPtr<ListBuilder> ListManager::Builder() {
  if (!builder_) builder_ = com::MakeObject<ListBuilder>();
  return builder_;
}

// The cast yields null for a foreign object and for a null pointer, so both raise error 13 and the
// builder cannot be cleared this way. The error comes before the assignment, which leaves the
// previous builder in place.
void ListManager::SetBuilder(com::IDispatch* builder) {
  auto* b = dynamic_cast<ListBuilder*>(builder);
  if (!b) com::Raise(13, "ListManager.Builder", "The builder must be a list builder of this module.");
  builder_ = com::ComPtr<ListBuilder>(b);
}

// The new list is only built in memory; Update is not called here. Without a source it is untitled
// and belongs to the current user.
com::ComPtr<SmartList> ListManager::CreateList(const com::Variant& fromId) {
  auto list = com::MakeObject<SmartList>();
  if (!Given(fromId)) {
    list->owner = CurrentUserId();
    list->name = "Untitled";
  } else {
    list->LoadCopy(ListIdOf(fromId));
    // A copy made here starts unpublished, which keeps it out of GetLists if it is saved in that
    // state and puts it within reach of DeleteUnpublishedLists.
    list->published = false;
    list->ownDirty = true;
  }
  return list;
}

// Each call makes and loads a separate object, so two calls with the same id share no changes.
// SaveTempListAs and DeleteUnpublishedLists rely on this method for their lists.
com::ComPtr<SmartList> ListManager::GetList(std::int32_t listId) {
  auto list = com::MakeObject<SmartList>();
  list->Load(listId);
  return list;
}

// With saveList omitted or true the copy is stored and its new id returned; with false the unsaved
// list object itself is returned. Callers must know which of the two they asked for.
com::Variant ListManager::CopyList(std::int32_t fromId, const com::Variant& newName, const com::Variant& saveList,
                                   const com::Variant& description, const com::Variant& category) {
  auto list = com::MakeObject<SmartList>();
  list->LoadCopy(fromId);
  // A missing source would otherwise be saved as an empty list and reported as a copy. The
  // rights to the records are checked where a list is run, not here.
  if (list->id == 0 && list->contentType.empty()) host::Fail("ListManager.CopyList", "The list " + std::to_string(fromId) + " does not exist.");
  list->name = Given(newName) ? newName.Deref().ToString() : "Untitled";
  if (Given(description)) list->description = description.Deref().ToString();
  if (Given(category)) list->fkCategory = category.Deref().ToInt32();
  // Sharing, editing by others and default status are not inherited: the copy starts as a private
  // list of the current user. It is published, so GetLists can show it and DeleteUnpublishedLists
  // passes it over.
  list->shared = list->allowEdit = list->isDefault = false;
  list->owner = CurrentUserId();
  list->published = true;
  list->created = benivo::clock::Now();
  list->ownDirty = true;
  const bool save = Given(saveList) ? saveList.Deref().ToBool() : true;
  if (save) {
    // Update has to run before the id is read, because the id returned must be that of the stored
    // copy.
    list->Update();
    return com::Variant(list->id);
  }
  list->UpdateFilters();
  return com::Variant(com::ComPtr<com::IDispatch>(list));
}

// In contrast to CopyList, the description and settings of the source are dropped and the category
// is set to 1, so mainly its criteria carry over. The caller gets the list object; Update is not
// called here.
com::ComPtr<SmartList> ListManager::CopyTemplateList(std::int32_t fromId) {
  auto list = com::MakeObject<SmartList>();
  list->LoadCopy(fromId);
  list->name = "Untitled";
  list->description.clear();
  list->fkCategory = 1;
  list->shared = list->allowEdit = list->isDefault = false;
  list->owner = CurrentUserId();
  list->published = true;
  list->settingsXml.clear();
  list->created = benivo::clock::Now();
  list->ownDirty = true;
  list->UpdateFilters();
  return list;
}

com::ComPtr<com::Collection> ListManager::GetLists(const com::Variant& userId, const com::Variant& listType,
                                                   const com::Variant& category, const com::Variant& onlyAllowed,
                                                   const com::Variant& sort, const com::Variant& onlyOthers) {
  // User 0 means no restriction by owner: the owner term is then left out of both filters below.
  const std::int32_t u = userId.Deref().ToInt32();
  com::Variant items = GetBaseItemList();
  com::Put(items, "BaseQuery",
           "SELECT donor_saved_lists.*, donor_saved_lists_categories.Description AS CategoryDescription, "
           "donor_saved_lists_categories.Value AS Category, T1.fullName FROM (donor_saved_lists LEFT JOIN "
           "donor_saved_lists_categories ON donor_saved_lists.FKCategory = donor_saved_lists_categories.id) LEFT JOIN "
           "(SELECT INTERNAL_users.UserId as InternalUserId, INTERNAL_users.FullName FROM INTERNAL_Users) T1 ON "
           "donor_saved_lists.userId = T1.InternalUserId");
  const bool others = Given(onlyOthers) && onlyOthers.Deref().ToBool();
  // For user 7 the first form selects published, non-default lists of everyone but 7; the second
  // selects published lists that are owned by 7 or shared.
  if (others)
    com::Put(items, "baseFilter",
             "(" + (u != 0 ? "(donor_saved_lists.userId <> " + Num(u) + ") And " : std::string()) +
                 "(published <> 0) And (donor_saved_lists.[default] = 0))");
  else
    com::Put(items, "baseFilter",
             "(" + (u != 0 ? "(donor_saved_lists.userId = " + Num(u) + " or shared <> 0) And " : std::string()) +
                 " (published <> 0))");
  // The same order text on both kinds of database: True is 1 on SQL Server, so default and
  // shared lists come first there, and -1 in a file database, so they come last there.
  com::Put(items, "BaseSort", Given(sort) ? sort.Deref().ToString()
                                          : "donor_saved_lists.[default] DESC, donor_saved_lists.shared DESC, "
                                            "donor_saved_lists.userId DESC, donor_saved_lists.name ASC");
  // Several types can arrive in one string, separated by NUL characters. "a", NUL, "b" becomes
  // ([type]=a Or [type]=b), with each value passed through Str. Blank parts are skipped, so a
  // doubled or trailing NUL does no harm.
  if (Given(listType)) {
    const std::string types = listType.Deref().ToString();
    std::string terms;
    std::size_t start = 0;
    for (;;) {
      const std::size_t nul = types.find('\0', start);
      const std::string part = types.substr(start, nul == std::string::npos ? std::string::npos : nul - start);
      if (!Trim(part).empty()) terms += (terms.empty() ? "" : " Or ") + std::string("[type]=") + Str(part);
      if (nul == std::string::npos) break;
      start = nul + 1;
    }
    // Types that are all blank match no list, rather than every list.
    com::Call(items, "appendfilter", terms.empty() ? std::string("1<>1") : "(" + terms + ")");
  }
  if (Given(category)) com::Call(items, "appendfilter", " ([FKcategory] = " + Num(category.Deref().ToInt32()) + ") ");
  auto result = com::MakeObject<com::Collection>();
  const bool filterAllowed = Given(onlyAllowed) ? onlyAllowed.Deref().ToBool() : true;
  // The record set is asked for last, after the query, filters and sort order have all been put on
  // the item list.
  com::Variant rs = com::Get(items, "Recordset");
  while (!host::Eof(rs)) {
    auto list = com::MakeObject<SmartList>();
    list->ExchangeRecord(rs, false, true);
    // Lists of a content type that is not allowed are left out unless the caller passes false for
    // onlyAllowed. Those kept are keyed by their id as text, so a caller can look one up directly.
    // MoveNext stays outside the condition, or a skipped row would loop for ever.
    if (!filterAllowed || list->IsContentTypeAllowed())
      result->Add(com::Variant(com::ComPtr<com::IDispatch>(list)), std::to_string(list->id));
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  return result;
}

// The ids are gathered and the record set closed before anything is deleted, so no row is removed
// under an open cursor.
void ListManager::DeleteUnpublishedLists(std::int32_t userId) {
  com::Variant rs = host::OpenKeyset("SELECT * FROM donor_saved_lists WHERE userId=" + Num(userId) + " AND published = 0");
  std::vector<std::int32_t> ids;
  while (!host::Eof(rs)) {
    ids.push_back(host::Field(rs, "id").ToInt32());
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  // All deletions share one transaction, so they are meant to succeed or fail together. GetList
  // loads each list so that its own Delete does the work.
  host::InTransaction([&] {
    for (std::int32_t id : ids) GetList(id)->Delete();
  });
}

// The target keeps its id, and this method leaves its owner and category alone; type, description,
// name, sharing and criteria come from the temporary list, which is not deleted here.
void ListManager::SaveTempListAs(std::int32_t listId, std::int32_t tempListId) {
  auto target = GetList(listId);
  auto temp = GetList(tempListId);
  // The old criteria go first; otherwise the copied sets would be added to them.
  target->FilterSets().RemoveAll();
  target->contentType = temp->contentType;
  target->description = temp->description;
  target->name = temp->name;
  target->shared = temp->shared;
  // The temporary list's criteria become the list's: without them the list would select
  // every record of its type.
  for (const auto& set : temp->FilterSets().items) {
    auto copy = target->FilterSets().Add(set->includes);
    copy->activeSet = set->activeSet;
    copy->isDirty = true;
    if (set->filters)
      for (const auto& f : set->filters->items)
        copy->filters->Add(f->filter, f->context.size() > f->filter.size() ? f->context.substr(f->filter.size() + 1) : "",
                           com::Variant(f->description), com::Variant(f->moduleId), com::Variant(f->moduleDisplay));
  }
  target->ownDirty = true;
  target->Update();
}

// An absent entry and one that holds a null object both raise error 17, so a caller that gets a
// value back has a real one.
com::Variant ListManager::GetNamedList(const std::string& identifier) {
  com::Variant v = com::Get(Session(), "Value", NamedKey(identifier));
  if (v.IsEmpty() || v.IsNothing())
    com::Raise(17, "ListManager.GetNamedList", "The named list does not exist");
  return v;
}

// A name that is not there raises the error of GetNamedList before anything changes. The session
// entry is emptied only after Delete has returned, so a failed deletion leaves the list reachable
// by its name.
void ListManager::DeleteNamedList(const std::string& identifier) {
  com::Variant list = GetNamedList(identifier);
  com::Call(list, "Delete");
  com::Put(Session(), "Value", NamedKey(identifier), com::Variant());
}

com::Variant ListManager::ListTypeToName(const com::Variant& listType) {
  return com::Get(host::ListType(listType.Deref().ToString()), "Name");
}

// Ids from -1 to -1999 give the number 0 and ids from -2000 to -3999 the number 1, without a
// query. A stored list gives its type as text, so callers must accept both kinds of value.
com::Variant ListManager::GetListType(const com::Variant& listId) {
  const std::int32_t i = ListIdOf(listId);
  if (i >= -1999 && i <= -1) return com::Variant(std::int32_t{0});
  if (i >= -3999 && i <= -2000) return com::Variant(std::int32_t{1});
  if (i < -4000) com::Raise(1000, "ListManager.GetListType", "List id was not found");
  com::Variant rs = host::OpenKeyset("SELECT id, type FROM donor_saved_lists WHERE id=" + Num(i));
  if (host::Eof(rs)) {
    // The record set is closed before the error is raised, since Raise leaves the method.
    com::Call(rs, "Close");
    com::Raise(1000, "ListManager.GetListType", "List id was not found");
  }
  const std::string type = host::Field(rs, "type").ToString();
  com::Call(rs, "Close");
  return com::Variant(type);
}

// A list that does not exist and one whose settings are Null both give an empty string; callers
// cannot tell them apart.
std::string ListManager::GetListSettingsXML(const com::Variant& listId) {
  com::Variant rs = host::OpenKeyset("SELECT id, settingsXML FROM donor_saved_lists WHERE id=" +
                                     Num(ListIdOf(listId)));
  std::string out;
  if (!host::Eof(rs)) {
    com::Variant v = host::Field(rs, "settingsXML");
    if (!v.IsNull()) out = v.ToString();
  }
  com::Call(rs, "Close");
  return out;
}

bool ListManager::IsValidList(const com::Variant& listId) {
  const com::Variant& v = listId.Deref();
  if (v.IsEmpty() || v.IsNull() || v.IsMissing() || Trim(v.ToString()).empty()) return false;
  // The id is compared as the number it is: text that is no number, or a fraction, names no
  // stored list (and never reaches the statement).
  std::int32_t id = 0;
  try {
    // 12 and "12.0" pass, 12.5 fails because cutting it to 12 changes it, and "abc" fails in the
    // conversion. Only the conversion is inside the try, so an error of the query itself still
    // reaches the caller.
    const double n = v.ToDouble();
    if (n != static_cast<double>(static_cast<std::int32_t>(n))) return false;
    id = static_cast<std::int32_t>(n);
  } catch (const com::ComError&) {
    return false;
  }
  com::Variant rs = host::OpenKeyset("SELECT id FROM donor_saved_lists WHERE id=" + Num(id));
  const bool found = !host::Eof(rs);
  com::Call(rs, "Close");
  return found;
}

bool ListManager::IsCustomFieldUsedAsFilter(const com::Variant& customType, std::int32_t id, com::Variant& lists) {
  const std::int32_t t = customType.Deref().ToInt32();
  // Type 2 with id 7 looks for "customgift7", type -1 for "custom7", and other types for the bare
  // "7".
  const std::string k = (t == -1 ? "custom" : t == 2 ? "customgift" : "") + std::to_string(id);
  const std::string head =
      "SELECT donor_saved_lists.id, donor_saved_lists.name FROM donor_saved_lists_filters INNER JOIN donor_saved_lists on "
      "donor_saved_lists_filters.parent = donor_saved_lists.Id WHERE ";
  bool result = false;
  // The first query finds filters on the field itself, with or without "-match"; the second finds
  // filters that mention the field inside a field comparison.
  for (const std::string& q : {head + "donor_saved_lists_filters.filter like " + Str(k) + " OR donor_saved_lists_filters.filter like " + Str(k + "-match"),
                               head + "donor_saved_lists_filters.context like " + Str("%:fieldcompare:" + k + ":%")}) {
    com::Variant rs = host::OpenKeyset(q);
    while (!host::Eof(rs)) {
      result = true;
      // Names are appended, separated by commas, to whatever the caller's variable already holds.
      // A list is named once per matching row, so it can appear more than once. Without the
      // argument only the yes or no answer is produced.
      if (!lists.Deref().IsMissing()) {
        com::Variant& names = lists.Deref();
        const std::string current = names.IsEmpty() ? std::string() : names.ToString();
        names = com::Variant(current.empty() ? host::Field(rs, "name").ToString() : current + "," + host::Field(rs, "name").ToString());
      }
      com::Call(rs, "MoveNext");
    }
    com::Call(rs, "Close");
  }
  return result;
}

namespace {

// A category from the current row of a record set of donor_saved_lists_categories; each column
// is taken only when it is not Null, and the reserved flag is not read.
com::ComPtr<Category> ReadCategory(const com::Variant& rs, bool setNew) {
  auto c = com::MakeObject<Category>();
  if (auto v = host::Field(rs, "id"); !v.IsNull()) c->id = v.ToInt32();
  if (auto v = host::Field(rs, "Value"); !v.IsNull()) c->name = v.ToString();
  if (auto v = host::Field(rs, "Description"); !v.IsNull()) c->description = v.ToString();
  if (auto v = host::Field(rs, "Default"); !v.IsNull()) c->isDefault = v.ToBool();
  if (auto v = host::Field(rs, "Order"); !v.IsNull()) c->order = v.ToInt32();
  if (auto v = host::Field(rs, "Visible"); !v.IsNull()) c->visible = v.ToBool();
  // The new flag decides what Categories does on removal: a category marked new is not kept among
  // the deleted items.
  c->isNew = setNew;
  c->isDirty = false;
  return c;
}

}  // namespace

com::ComPtr<Categories> ListManager::GetCategories(const com::Variant&, const com::Variant& includeReserved) {
  auto result = com::MakeObject<Categories>();
  try {
    // One statement for every category, read row by row as GetCategory reads one.
    std::string sql = "SELECT * FROM donor_saved_lists_categories";
    // Reserved categories are left out only when the caller explicitly passes false; an omitted
    // argument includes them.
    if (Given(includeReserved) && !includeReserved.Deref().ToBool())
      sql += " WHERE [reserved] = " + benivo::modCommon::VToSQL(com::Variant(false), benivo::icBOOLEAN);
    sql += " ORDER BY [order]";
    com::Variant rs = host::OpenKeyset(sql);
    while (!host::Eof(rs)) {
      auto c = ReadCategory(rs, false);
      // Add takes its key by reference because it may write a placeholder back, so the id needs a
      // variable of its own. A row without an id keeps the id a new Category starts with.
      com::Variant key(c->id);
      result->Add(com::Variant(com::ComPtr<com::IDispatch>(c)), key);
      com::Call(rs, "MoveNext");
    }
    com::Call(rs, "Close");
  } catch (const com::ComError&) {  // a failing read gives a shorter collection, by design
  }
  return result;
}

// An unknown id and a failed read both return a null object and raise nothing, so the caller must
// test the result.
com::Variant ListManager::GetCategory(std::int32_t id, const com::Variant& setNew) {
  try {
    com::Variant rs = host::OpenKeyset("SELECT * FROM donor_saved_lists_categories WHERE id = " + Num(id));
    if (host::Eof(rs)) {
      com::Call(rs, "Close");
      return com::Variant(com::ComPtr<com::IDispatch>());
    }
    auto c = ReadCategory(rs, Given(setNew) && setNew.Deref().ToBool());
    com::Call(rs, "Close");
    return com::Variant(com::ComPtr<com::IDispatch>(c));
  } catch (const com::ComError&) {
    return com::Variant(com::ComPtr<com::IDispatch>());  // a failing read gives nothing, by design
  }
}

}  // namespace sievra
