// The host a mailing's start meets in the tests and the benchmark: the contact tests' shell
// and session values with what a start asks of them besides (the page shown now, the pages
// moved to, objects kept by reference), and the smart-list engine as far as a start reaches it
// (saved lists by id, each a statement of its rows; the item list orders them by its sort key).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/late.h"
#include "host/Shell.h"
#include "host/Stores.h"
#include "procedures/accessors.h"
#include "testing/fake.h"

namespace donors::mailing::starttest {

using com::Variant;
using testing_support::Fake;
using testing_support::V;

// The shell with what a start asks of it besides the host double's: the page shown now and
// the pages moved to.
class StartShell : public hostdouble::Shell {
 public:
  std::vector<std::string> navigations;
  com::ComPtr<Fake> history = com::MakeObject<Fake>("history");
  void Navigate(const std::string& url) { navigations.push_back(url); }
  Variant History() const { return V(history); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<StartShell>("Shell")
                              .Inherit(hostdouble::Shell::Table())
                              .Method("Navigate", &StartShell::Navigate)
                              .Get("History", &StartShell::History)
                              .Done();
    return t;
  }
};
// The session values, objects stored by reference as the host's own.
class StartSession : public hostdouble::Session {
 public:
  void SetValue(const std::string& name, const Variant& value) { values[name] = value; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<StartSession>("QuorvaneSession")
                              .Inherit(hostdouble::Session::Table())
                              .PutRef("Value", &StartSession::SetValue, com::DISPID_VALUE)
                              .Done();
    return t;
  }
};

// The smart-list engine as far as a start reaches it: saved lists by id, each a statement of
// its rows; a new list built with criteria, whose rows the test's `built` gives (a statement for
// the list's type and criteria); the item list orders them by its sort key.
struct ListDef {
  std::string name, type, sql;
};
// A new list as it was built: every call in order ("ContentType=…", "RemoveAll", "Add(True)",
// "key=data", "Name=…", "SelectXML=…", "BaseSort=…"), and its criteria.
struct BuiltList {
  std::string type;
  std::vector<std::pair<std::string, std::string>> criteria;
  std::vector<std::string> calls;
};
class FakeFilters : public com::Object {
 public:
  BuiltList* built = nullptr;
  void Add(const std::string& key, const std::string& data) {
    built->criteria.emplace_back(key, data);
    built->calls.push_back(key + "=" + data);
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeFilters>("ListFilters").Method("Add", &FakeFilters::Add).Done();
    return t;
  }
};
class FakeFilterSets : public com::Object {
 public:
  BuiltList* built = nullptr;
  void RemoveAll() { built->calls.push_back("RemoveAll"); }
  Variant Add(bool includes) {
    built->calls.push_back(includes ? "Add(True)" : "Add(False)");
    auto set = com::MakeObject<Fake>("filterset");
    auto filters = com::MakeObject<FakeFilters>();
    filters->built = built;
    set->Set("filters", Variant(filters));
    return V(set);
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeFilterSets>("ListFilterSets")
                              .Method("RemoveAll", &FakeFilterSets::RemoveAll)
                              .Method("Add", &FakeFilterSets::Add)
                              .Done();
    return t;
  }
};
class FakeItemList : public com::Object {
 public:
  std::string sql, sort;
  BuiltList* built = nullptr;                      // the new list it was made for, if any
  std::vector<std::string>* loadedCalls = nullptr;  // else the saved lists' calls
  std::string GetBaseSort() const { return sort; }
  void SetBaseSort(const std::string& v) {
    sort = v;
    if (built) built->calls.push_back("BaseSort=" + v);
    else if (loadedCalls) loadedCalls->push_back("BaseSort=" + v);
  }
  std::string SqlText() const { return sql; }
  Variant Recordset() {
    return com::Call(com::Get(Variant(benivo::modQuorvane::GetApplication()), "Document"), "GetDataSet",
                     "SELECT * FROM (" + sql + ") q" + (sort.empty() ? "" : " ORDER BY q." + sort + ", q.seq"));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeItemList>("ItemList")
                              .Property("BaseSort", &FakeItemList::GetBaseSort, &FakeItemList::SetBaseSort)
                              .Get("sqltext", &FakeItemList::SqlText)
                              .Get("Recordset", &FakeItemList::Recordset)
                              .Done();
    return t;
  }
};
using BuiltRows = std::function<std::string(const BuiltList&)>;
class FakeSmartList : public com::Object {
 public:
  const std::map<std::int32_t, ListDef>* defs = nullptr;
  std::vector<BuiltList>* builtLists = nullptr;
  const BuiltRows* builtRows = nullptr;
  std::vector<std::string>* loadedCalls = nullptr;
  ListDef def;
  std::int32_t id = 0;
  std::string select;
  bool loaded = false;
  std::size_t built = 0;  // 1 + its place in builtLists once a criterion list is begun
  void Load(std::int32_t listId) {
    auto at = defs->find(listId);
    if (at == defs->end()) com::Raise(5, "SmartList", "There is no SmartList " + std::to_string(listId) + ".");
    def = at->second, id = listId, loaded = true;
  }
  BuiltList* Built() {
    if (loaded || !builtLists) return nullptr;
    if (built == 0) {
      builtLists->emplace_back();
      built = builtLists->size();
    }
    return &(*builtLists)[built - 1];
  }
  std::string Name() const { return def.name; }
  void SetName(const std::string& v) {
    def.name = v;
    if (BuiltList* b = Built()) b->calls.push_back("Name=" + v);
  }
  std::string ContentType() const { return def.type; }
  void SetContentType(const std::string& v) {
    def.type = v;
    if (BuiltList* b = Built()) b->type = v, b->calls.push_back("ContentType=" + v);
  }
  Variant FilterSets() {
    auto sets = com::MakeObject<FakeFilterSets>();
    sets->built = Built();
    return Variant(sets);
  }
  std::string SelectXML() const { return select; }
  void SetSelectXML(const std::string& v) {
    select = v;
    if (BuiltList* b = Built()) b->calls.push_back("SelectXML=" + v);
    else if (loaded && loadedCalls) loadedCalls->push_back("SelectXML=" + v);
  }
  std::int32_t Id() const { return id; }
  Variant ItemList() {
    auto items = com::MakeObject<FakeItemList>();
    if (BuiltList* b = Built()) {
      items->built = b;
      items->sql = (*builtRows)(*b);
      return Variant(items);
    }
    if (def.sql.empty()) return Variant::Nothing();  // the user may not use the list
    items->sql = def.sql;
    items->loadedCalls = loadedCalls;
    return Variant(items);
  }
  // Each record's `field` offered to the donors' mailing manager, as the engine's list does.
  void AddToMailingList(const Variant& listId, const Variant& field, const Variant&, Variant&, const Variant& guid) {
    auto items = com::MakeObject<FakeItemList>();
    items->sql = def.sql;
    const Variant rs = items->Recordset();
    const Variant manager = com::Get(com::Get(com::Get(Variant(benivo::modQuorvane::GetApplication()), "Modules"), "Donor"),
                                     "MailingManage");
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      Variant noHandler = Variant::Missing();
      com::Call(manager, "AddToMailingList", com::Get(com::Call(com::Get(rs, "Fields"), "Item", field.Deref()), "Value"),
                listId.Deref(), false, Variant::ByRef(noHandler), guid.Deref());
    }
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeSmartList>("SmartList")
                              .Method("Load", &FakeSmartList::Load)
                              .Method("AddToMailingList", &FakeSmartList::AddToMailingList)
                              .Property("Name", &FakeSmartList::Name, &FakeSmartList::SetName)
                              .Property("ContentType", &FakeSmartList::ContentType, &FakeSmartList::SetContentType)
                              .Get("FilterSets", &FakeSmartList::FilterSets)
                              .Property("SelectXML", &FakeSmartList::SelectXML, &FakeSmartList::SetSelectXML)
                              .Get("id", &FakeSmartList::Id)
                              .Get("ItemList", &FakeSmartList::ItemList)
                              .Done();
    return t;
  }
};
class FakeListManager : public com::Object {
 public:
  std::map<std::int32_t, ListDef> lists;
  std::vector<BuiltList> built;     // the new lists built with criteria, in order
  std::vector<std::string> loaded;  // the saved lists' SelectXML and BaseSort, in order
  BuiltRows builtRows;              // the statement of a built list's rows
  Variant CreateList(const Variant&) {
    auto l = com::MakeObject<FakeSmartList>();
    l->defs = &lists;
    l->builtLists = &built;
    l->builtRows = &builtRows;
    l->loadedCalls = &loaded;
    return Variant(l);
  }
  Variant GetList(std::int32_t id) {
    auto l = com::MakeObject<FakeSmartList>();
    l->defs = &lists;
    l->Load(id);
    return Variant(l);
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeListManager>("ListManager")
                              .Method("CreateList", &FakeListManager::CreateList)
                              .Method("GetList", &FakeListManager::GetList)
                              .Done();
    return t;
  }
};
class FakeSievra : public com::Object {
 public:
  com::ComPtr<FakeListManager> manager = com::MakeObject<FakeListManager>();
  com::ComPtr<FakeListManager> ListManager() const { return manager; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<FakeSievra>("Sievra").Get("ListManager", &FakeSievra::ListManager).Done();
    return t;
  }
};

}  // namespace donors::mailing::starttest
