#include "tandrel/qcListObjectRef.h"

#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "KeyedLookup.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/qcBase.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

// ---- qcListObjectRef ----

qcListObjectRef::qcListObjectRef() = default;
qcListObjectRef::~qcListObjectRef() = default;

void qcListObjectRef::SetListID(const std::string& id) {
  listID_ = id;
  resolved_ = nullptr;
}

void qcListObjectRef::SetFullName(const std::string& name) {
  fullName_ = name;
  resolved_ = nullptr;
}

void qcListObjectRef::CopyFrom(const qcListObjectRef& other) {
  fullName_ = other.fullName_;
  resolved_ = other.resolved_;
  listID_ = other.listID_;
  list_ = other.list_;
  isParentRef_ = other.isParentRef_;
}

com::ComPtr<qcListObject> qcListObjectRef::Object() {
  if (fullName_.empty()) return nullptr;
  if (resolved_) return resolved_;
  qcList& list = ListOfType(list_);
  resolved_ = list.ItemExists(com::Variant(fullName_)) ? list.Item(com::Variant(fullName_))
                                                      : list.GetByFullName(fullName_);
  return resolved_;
}

void qcListObjectRef::FromDom(const xml::Node& obj) {
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    if (name == "ListID") listID_ = c->text();
    else if (name == "FullName") fullName_ = c->text();
  }
}

void qcListObjectRef::XMLInsert(xmlBldr& cxmlbldr, std::string& tag) {
  if (tag.empty()) {
    if (isParentRef_) {
      tag = "ParentRef";
      if (auto parent = Object()) listID_ = parent->ListID();
    } else {
      tag = Enum(qoeListType).ItemByWideCode(list_)->CollectionKey() + "Ref";
    }
  }
  if (!listID_.empty()) {
    cxmlbldr.OpenAggregateOnly(tag);
    cxmlbldr.CreateElement("ListID", listID_);
    cxmlbldr.EndAggregate(tag);
  } else if (!fullName_.empty()) {
    cxmlbldr.OpenAggregateOnly(tag);
    cxmlbldr.CreateElement("FullName", fullName_);
    cxmlbldr.EndAggregate(tag);
  }
}

const com::DispatchTable& qcListObjectRef::Table() const {
  using R = qcListObjectRef;
  static const auto table = com::DispatchTable::Build<R>("qcListObjectRef")
                                .Get("ListID", &R::ListID)
                                .Get("List", &R::List)
                                .Get("FullName", &R::FullName, com::DISPID_VALUE)
                                .Get("Object", &R::Object)
                                .Property("UserData", &R::UserDataMember, &R::SetUserData)
                                .Done();
  return table;
}

// ---- qcListObjectRefs ----

qcListObjectRefs::qcListObjectRefs() = default;
qcListObjectRefs::~qcListObjectRefs() = default;

com::ComPtr<qcListObjectRef> qcListObjectRefs::Add(const std::string& FullName, std::int32_t ListType,
                                                   const std::string& ListID) {
  if (byName_.count(FullName)) RaiseDuplicateKey();
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetFullName(FullName);
  ref->SetList(ListType);
  ref->SetListID(ListID);
  byName_.emplace(FullName, refs_.size());
  refs_.push_back(ref);
  return ref;
}

std::size_t qcListObjectRefs::Locate(const com::Variant& key) const {
  return LocateKeyOrPosition(byName_, refs_.size(), key);
}

bool qcListObjectRefs::ItemExists(const com::Variant& vntIndexKey) const {
  return HasKeyOrPosition(byName_, refs_.size(), vntIndexKey);
}

com::ComPtr<qcListObjectRef> qcListObjectRefs::Item(const com::Variant& vntIndexKey) const {
  return refs_[Locate(vntIndexKey)];
}

void qcListObjectRefs::Clear() {
  refs_.clear();
  byName_.clear();
}

com::ComPtr<qcListObject> qcListObjectRefs::Object(const com::Variant& vKey) const {
  return ResolveRef(*Item(vKey));
}

com::ComPtr<com::IEnumVARIANT> qcListObjectRefs::NewEnum() const {
  std::vector<com::Variant> items(refs_.begin(), refs_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

void qcListObjectRefs::Remove(const com::Variant& vntIndexKey) {
  const std::size_t at = Locate(vntIndexKey);
  refs_.erase(refs_.begin() + static_cast<std::ptrdiff_t>(at));
  byName_.clear();
  for (std::size_t i = 0; i < refs_.size(); ++i) byName_.emplace(refs_[i]->FullName(), i);
}

const com::DispatchTable& qcListObjectRefs::Table() const {
  using R = qcListObjectRefs;
  static const auto table = com::DispatchTable::Build<R>("qcListObjectRefs")
                                .Method("Add", &R::AddMember)
                                .Get("ItemExists", &R::ItemExists)
                                .Method("Item", &R::Item, com::DISPID_VALUE)
                                .Method("Clear", &R::Clear)
                                .Get("Object", &R::Object)
                                .Get("Count", &R::Count)
                                .Get("NewEnum", &R::NewEnum, com::DISPID_NEWENUM)
                                .Method("Remove", &R::Remove)
                                .Done();
  return table;
}

}  // namespace tandrel
