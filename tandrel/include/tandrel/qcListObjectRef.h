// A reference to a list element by ListID and full name with its list type, resolved lazily
// through the company's master lists (`qcListObjectRef`), and the keyed collection of them
// that every list element keeps for its children (`qcListObjectRefs`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "xml/node.h"

namespace tandrel {

class qcListObject;
class xmlBldr;

class qcListObjectRef : public com::Object {
 public:
  qcListObjectRef();
  ~qcListObjectRef() override;

  const std::string& ListID() const { return listID_; }
  std::int32_t List() const { return list_; }
  const std::string& FullName() const { return fullName_; }
  // The referenced element: by full name in the master list, else asked of the package; a
  // miss is not remembered. Nothing for an empty full name (the ListID alone is not used).
  com::ComPtr<qcListObject> Object();
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }

  // ---- library-internal ----
  bool IsParentRef() const { return isParentRef_; }
  void SetIsParentRef(bool value) { isParentRef_ = value; }
  void SetListID(const std::string& id);
  void SetList(std::int32_t list) { list_ = list; }
  void SetFullName(const std::string& name);
  bool Empty() const { return listID_.empty() && fullName_.empty(); }
  // Takes another reference's list, ListID, full name and resolved element (not its user
  // data), for a holder that keeps its reference by value.
  void CopyFrom(const qcListObjectRef& other);
  // Reads `ListID` and `FullName` of a reference aggregate; the resolved element is kept.
  void FromDom(const xml::Node& obj);
  // Writes the aggregate with the ListID, else the full name, else nothing. An empty tag is
  // chosen here ("ParentRef", or the list's key + "Ref") and handed back.
  void XMLInsert(xmlBldr& cxmlbldr, std::string& tag);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.qcListObjectRef"; }

 private:
  com::Variant UserDataMember() const { return userData_; }
  // The name and the element it resolved to side by side: writing a line reads both.
  std::string fullName_;
  com::ComPtr<qcListObject> resolved_;
  std::string listID_;
  std::int32_t list_ = 0;
  bool isParentRef_ = false;
  com::Variant userData_;
};

class qcListObjectRefs : public com::Object {
 public:
  qcListObjectRefs();
  ~qcListObjectRefs() override;

  // A new reference under its full name; a name already held raises 457 and adds nothing.
  com::ComPtr<qcListObjectRef> Add(const std::string& FullName, std::int32_t ListType, const std::string& ListID = {});
  bool ItemExists(const com::Variant& vntIndexKey) const;
  // A text is a full name (case ignored), a number a 1-based position.
  com::ComPtr<qcListObjectRef> Item(const com::Variant& vntIndexKey) const;
  void Clear();
  // The element the reference `Item(vKey)` points to (modQBObjLib's ResolveRef).
  com::ComPtr<qcListObject> Object(const com::Variant& vKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(refs_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Remove(const com::Variant& vntIndexKey);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.qcListObjectRefs"; }

 private:
  std::size_t Locate(const com::Variant& key) const;  // 0-based; raises the lookup error
  com::ComPtr<qcListObjectRef> AddMember(const std::string& name, std::int32_t type, std::optional<std::string> id) {
    return Add(name, type, id.value_or(""));
  }
  std::vector<com::ComPtr<qcListObjectRef>> refs_;
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byName_;
};

}  // namespace tandrel
