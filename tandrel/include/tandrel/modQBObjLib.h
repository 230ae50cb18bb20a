// The shared routines of list references: finding the master list of a list type, resolving
// a reference, checking it, writing it into a request, linking list elements to their
// parents, and telling transaction object types from list ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/object.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcList.h"
#include "tandrel/qcListObjectRef.h"

namespace tandrel {

class xmlBldr;
class ElementName;

// While one lives (a validation or a commit), a full name a list did not find is not asked of
// the package again; scopes nest, the outermost one holds the misses.
class ReferenceMissScope {
 public:
  ReferenceMissScope();
  ~ReferenceMissScope();
  ReferenceMissScope(const ReferenceMissScope&) = delete;
  ReferenceMissScope& operator=(const ReferenceMissScope&) = delete;

 private:
  bool outermost_;
};

// The session company's master list of the list type: the type's key in the list-type
// enumeration looked up in `Company.Lists`. Raises "Unknown Code" for a type the enumeration
// lacks, the lookup error for one without a list, 91 (no object) without a company.
qcList& ListOfType(std::int32_t listType);
// The element a reference points to: loaded under its full name, else asked by ListID, else by
// full name (which fills in the reference's ListID); null when none.
com::ComPtr<qcListObject> ResolveRef(qcListObjectRef& ref);
bool RefExists(qcListObjectRef& ref);
// True for an empty reference without any query.
bool IsRefValid(qcListObjectRef& ref);
com::ComPtr<qcListObject> FindListObject(const std::string& fullName, std::int32_t listType);
// The parent of the entry; a named parent that exists nowhere adds 0x800403F2 to the entry.
com::ComPtr<qcListObject> ResolveParent(qcListObject& entry, std::int32_t listType);
// Writes the reference aggregate: the full name when set or forced, else the ListID, else
// nothing; nothing at all below the minimum version.
void AddRefElement(const qcListObjectRef& ref, xmlBldr& b, std::string_view elementName, bool forceFullName,
                   std::int64_t minimumVersion);
// The same, neither forced nor gated, with the aggregate's tags made once.
void AddRefElement(const qcListObjectRef& ref, xmlBldr& b, const ElementName& elementName);
// Adds every element whose parent is held in the list to that parent's children; a child
// already linked raises the duplicate-key error.
void LinkChildren(qcList& list);
// Adds one element to its parent's children; every failure is ignored.
void LinkToParent(qcList& list, const qcListObject& entry);
bool IsTxnObjectType(std::int32_t objectType);
// Reads one "DataExtRet" element into the owner's custom fields (owner id "0"), else its
// application fields (the company's `CompanyApplicationFields`); the owner's properties are
// found by name, so any object offering them can own values.
void DataExtFromDom(com::IDispatch& owner, const xml::Node& element);

}  // namespace tandrel
