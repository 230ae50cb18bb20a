// The host a mailing's start meets in the tests and the benchmark: the contact tests' shell
// and session values with what a start asks of them besides (the page shown now, the pages
// moved to, objects kept by reference), and the smart-list engine as far as a start reaches it
// (saved lists by id, each a statement of its rows; the item list orders them by its sort key).
#pragma once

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
// its rows; the item list orders them by its sort key.
struct ListDef {
  std::string name, type, sql;
};
class FakeItemList : public com::Object {
 public:
  std::string sql, sort;
  std::string GetBaseSort() const { return sort; }
  void SetBaseSort(const std::string& v) { sort = v; }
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
class FakeSmartList : public com::Object {
 public:
  const std::map<std::int32_t, ListDef>* defs = nullptr;
  ListDef def;
  std::int32_t id = 0;
  std::string select;
  void Load(std::int32_t listId) {
    auto at = defs->find(listId);
    if (at == defs->end()) com::Raise(5, "SmartList", "There is no SmartList " + std::to_string(listId) + ".");
    def = at->second, id = listId;
  }
  std::string Name() const { return def.name; }
  std::string ContentType() const { return def.type; }
  void SetSelectXML(const std::string& v) { select = v; }
  std::int32_t Id() const { return id; }
  Variant ItemList() {
    if (def.sql.empty()) return Variant::Nothing();  // the user may not use the list
    auto items = com::MakeObject<FakeItemList>();
    items->sql = def.sql;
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
                              .Get("Name", &FakeSmartList::Name)
                              .Get("ContentType", &FakeSmartList::ContentType)
                              .Put("SelectXML", &FakeSmartList::SetSelectXML)
                              .Get("id", &FakeSmartList::Id)
                              .Get("ItemList", &FakeSmartList::ItemList)
                              .Done();
    return t;
  }
};
class FakeListManager : public com::Object {
 public:
  std::map<std::int32_t, ListDef> lists;
  Variant CreateList(const Variant&) {
    auto l = com::MakeObject<FakeSmartList>();
    l->defs = &lists;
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
