#include "tandrel/modQBObjLib.h"

#include <unordered_set>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "tandrel/Company.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/Lists.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

// The misses of the open scope, by list type and full name (case ignored); null when none is open.
struct Misses {
  std::unordered_set<std::string, com::NoCaseHash, com::NoCaseEqual> names;
};
thread_local Misses* tMisses = nullptr;

std::string MissKey(std::int32_t listType, const std::string& fullName) {
  return std::to_string(listType) + '\x1f' + fullName;
}

bool KnownMiss(std::int32_t listType, const std::string& fullName) {
  return tMisses && tMisses->names.count(MissKey(listType, fullName)) != 0;
}

com::ComPtr<qcListObject> Remember(std::int32_t listType, const std::string& fullName, com::ComPtr<qcListObject> found) {
  if (!found && tMisses) tMisses->names.insert(MissKey(listType, fullName));
  return found;
}

}  // namespace

ReferenceMissScope::ReferenceMissScope() : outermost_(tMisses == nullptr) {
  if (outermost_) tMisses = new Misses;
}

ReferenceMissScope::~ReferenceMissScope() {
  if (!outermost_) return;
  delete tMisses;
  tMisses = nullptr;
}

qcList& ListOfType(std::int32_t listType) {
  const std::string key = Enum(qoeListType).ItemByWideCode(listType)->CollectionKey();
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  if (!company) com::Raise(91, "Tandrel50", "Object variable or With block variable not set");
  return *company->GetLists()->Item(com::Variant(key));
}

com::ComPtr<qcListObject> ResolveRef(qcListObjectRef& ref) {
  qcList& list = ListOfType(ref.List());
  const com::Variant key(ref.FullName());
  if (list.ItemExists(key)) return list.Item(key);
  if (!ref.ListID().empty()) return list.GetByListID(ref.ListID());
  if (KnownMiss(ref.List(), ref.FullName())) return nullptr;
  auto found = Remember(ref.List(), ref.FullName(), list.GetByFullName(ref.FullName()));
  if (found) ref.SetListID(found->ListID());
  return found;
}

bool RefExists(qcListObjectRef& ref) { return ResolveRef(ref) != nullptr; }

bool IsRefValid(qcListObjectRef& ref) { return ref.Empty() || RefExists(ref); }

com::ComPtr<qcListObject> FindListObject(const std::string& fullName, std::int32_t listType) {
  qcList& list = ListOfType(listType);
  const com::Variant key(fullName);
  if (list.ItemExists(key)) return list.Item(key);
  if (KnownMiss(listType, fullName)) return nullptr;
  return Remember(listType, fullName, list.GetByFullName(fullName));
}

com::ComPtr<qcListObject> ResolveParent(qcListObject& entry, std::int32_t listType) {
  const std::string parent = entry.Parent();
  if (parent.empty()) return nullptr;
  auto found = FindListObject(parent, listType);
  if (!found) entry.Errors()->Add(kErrInvalidParent, "Parent", "Invalid parent specified");
  return found;
}

namespace {

// The child a reference is written by: its full name when set or forced, else its ListID;
// null for none.
const std::string* RefChild(const qcListObjectRef& ref, bool forceFullName, bool& fullName) {
  fullName = !ref.FullName().empty() || forceFullName;
  if (fullName) return &ref.FullName();
  return ref.ListID().empty() ? nullptr : &ref.ListID();
}

}  // namespace

void AddRefElement(const qcListObjectRef& ref, xmlBldr& b, std::string_view elementName, bool forceFullName,
                   std::int64_t minimumVersion) {
  if (minimumVersion > 0 && !VersionAtLeast(minimumVersion)) return;
  bool fullName = false;
  const std::string* value = RefChild(ref, forceFullName, fullName);
  if (!value) return;
  b.OpenAggregateOnly(elementName);
  b.CreateElement(fullName ? "FullName" : "ListID", *value);
  b.EndAggregate(elementName);
}

void AddRefElement(const qcListObjectRef& ref, xmlBldr& b, const ElementName& elementName) {
  static const ElementName kFullName("FullName"), kListID("ListID");
  bool fullName = false;
  const std::string* value = RefChild(ref, false, fullName);
  if (!value) return;
  b.OpenAggregateOnly(elementName);
  b.CreateElement(fullName ? kFullName : kListID, *value);
  b.EndAggregate(elementName);
}

void LinkChildren(qcList& list) {
  for (const auto& entry : list.Elements()) {
    if (!entry) continue;
    const std::string parent = entry->Parent();
    if (parent.empty() || !list.ItemExists(com::Variant(parent))) continue;
    // A parent of a kind that holds no children (a fixed asset) lists none.
    if (auto children = list.Item(com::Variant(parent))->Children()) children->Add(entry->FullName(), list.ListType());
  }
}

void LinkToParent(qcList& list, const qcListObject& entry) {
  const std::string parent = entry.Parent();
  if (parent.empty()) return;
  try {
    if (auto children = list.Item(com::Variant(parent))->Children()) children->Add(entry.FullName(), list.ListType());
  } catch (const com::ComError&) {
    // A parent not loaded, or the child already linked.
  }
}

bool IsTxnObjectType(std::int32_t objectType) {
  switch (objectType) {
    case 22: case 23: case 27: case 29: case 33: case 34: case 36: case 38: case 39:
    case 40: case 41: case 42: case 44: case 48: case 50: case 51: case 52:
      return true;
    default:
      return false;
  }
}

void DataExtFromDom(com::IDispatch& owner, const xml::Node& element) {
  com::ComPtr<com::IDispatch> self(&owner);
  // A public custom field comes back without an `OwnerID`: its owner is "0".
  std::string ownerId = "0";
  for (auto c = element.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && c->baseName() == "OwnerID") ownerId = c->text();
  const char* property = ownerId == "0"                                  ? "CustomFields"
                         : com::Get(self, "ObjectType").ToInt32() == 56 ? "CompanyApplicationFields"
                                                                         : "ApplicationFields";
  // An owner without that collection (an other name has no custom fields) skips the value.
  com::DISPID id = 0;
  const auto* object = dynamic_cast<const com::Object*>(&owner);
  if (object && object->Table().IdOfName(property, id) != com::S_OK) {
    TraceUnknownField("DataExtRet", std::string("No ") + property + " on the owner");
    return;
  }
  auto target = com::ComPtr<DataExtensions>(dynamic_cast<DataExtensions*>(com::Get(self, property).ToDispatch().get()));
  std::string name;
  for (auto c = element.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string field = c->baseName();
    if (field == "OwnerID" || field == "DataExtType") {
      // The owner was read above; the type comes from the definitions.
    } else if (field == "DataExtName") {
      name = c->text();
    } else if (field == "DataExtValue") {
      if (!target) com::Raise(91, "DataExtRet", "Object variable or With block variable not set");
      auto value = target->Item(com::Variant(name));
      value->SetValueAsString(c->text());
      value->SetValueFromString(c->text());
      value->SetObjectState(qoObjectStateClean);
    } else {
      TraceUnknownField("DataExtRet", "Unknown Field: " + field);
    }
  }
}

}  // namespace tandrel
