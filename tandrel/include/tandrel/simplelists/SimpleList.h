// What the simple lists' collections share: `Add(Name, IsActive, ParentFullName)` on the master,
// the queries, delete and commit of the list base, the status prefix cut from refusals.
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/qcList.h"
#include "tandrel/xmlBldr.h"
#include "xml/node_list.h"
#include "tandrel/simplelists/SimpleListOrder.h"

namespace tandrel {

// The queries and commit every simple list shares: `GetAll` and `GetActive` empty the list
// before they send, whatever the reply; the date span sends its dates alone, no
// `ActiveStatus`; a refusal's text is cut after the package's message marker; a message that cannot
// be sent raises its failure to the caller and records nothing.
template <class E>
class SimpleListBase : public ListCollection<E> {
 public:
  explicit SimpleListBase(const ListTraits& traits) : ListCollection<E>(traits) {}

 protected:
  CommitOptions CommitSettings() const override { return {.cutAtMessageMarker = true, .transportRaises = true}; }
  bool EmptiedByFullQueries() const override { return true; }
  bool DateSpanIsBare() const override { return true; }
};

template <class E>
class SimpleList : public SimpleListBase<E> {
 public:
  explicit SimpleList(const ListTraits& traits) : SimpleListBase<E>(traits) {}

  // A new element under its full name, New; master only. Nothing is sent until `Commit`.
  com::ComPtr<E> Add(const std::string& Name = {}, bool IsActive = true, const std::string& ParentFullName = {}) {
    this->RequireMaster();
    auto element = com::MakeObject<E>();
    element->SetAddedName(Name);
    element->SetIsActive(IsActive);
    if (!ParentFullName.empty()) element->SetAddedParent(ParentFullName);
    this->AddNew(element);
    return element;
  }

 protected:
  // The responses of a reply, each holding a record as its first child, read as elements to
  // add: the list is emptied first, each element stays New (the next commit adds it) and the
  // children are linked to their parents at the end.
  void LoadResponsesAsNew(const xml::NodeList& responses) {
    this->Clear();
    for (const auto& response : responses.Nodes()) {
      auto element = com::MakeObject<E>();
      if (auto record = ChildElement(*response)) element->FromDom(*record);
      element->SetObjectState(qoObjectStateNew);
      this->AddObject(element);
    }
    LinkChildren(*this);
  }
  com::ComPtr<E> AddMember(std::optional<std::string> name, std::optional<bool> active,
                           std::optional<std::string> parent) {
    return Add(name.value_or(""), active.value_or(true), parent.value_or(""));
  }
  // The list's table: the given `Add` and the members every list built on the base shares.
  template <class C, class AddFn>
  static com::DispatchTable TableWithAdd(const char* name, AddFn add) {
    return SimpleListInOrder(name,
                             com::DispatchTable::Build<C>(name)
                                 .Method("Add", add)
                                 .Method("Commit", &C::CommitOptionalElement)
                                 .Inherit(qcList::ListMembers())
                                 .Done(),
                             SimpleListOrder::ClassesList);
  }
  template <class C>
  static com::DispatchTable MakeTable(const char* name) {
    return TableWithAdd<C>(name, &C::AddMember);
  }
};

// A flat list (ship and payment methods): `Add(Name, IsActive)`, no parent. Its commit writes
// on the list's own query builder rather than on one of its own.
template <class E>
class FlatSimpleList : public SimpleList<E> {
 public:
  using SimpleList<E>::SimpleList;

 protected:
  bool CommitsOnQueryBuilder() const override { return true; }
  com::ComPtr<E> FlatAddMember(std::optional<std::string> name, std::optional<bool> active) {
    return this->Add(name.value_or(""), active.value_or(true));
  }
  template <class C>
  static com::DispatchTable MakeFlatTable(const char* name) {
    return SimpleList<E>::template TableWithAdd<C>(name, &C::FlatAddMember);
  }
};

}  // namespace tandrel
