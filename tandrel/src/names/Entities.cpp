/*
 * Handles a list whose records can be customers, employees, other names or vendors. One table
 * links the record name in an answer to the entity type and object type, and both loading and
 * deleting work from it: loading looks up by record name to create the right class, deleting looks
 * up by entity type to find the object type to send. The remaining list behaviour comes from
 * qcList.
 */
#include "tandrel/names/Entities.h"

#include <string_view>

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Errors.h"
#include "tandrel/names/Customer.h"
#include "tandrel/names/Employees.h"
#include "tandrel/names/OtherNames.h"
#include "tandrel/names/Vendors.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {

struct EntityKind {
  std::string_view record;
  std::int32_t entityType;
  std::int32_t objectType;
};
// Each row serves two lookups. An answer record VendorRet gives entity type 4 and a Vendor object,
// while Delete called with entity type 4 passes object type 20 to DeleteAs.
constexpr EntityKind kKinds[] = {
    {"CustomerRet", 1, 14},
    {"EmployeeRet", 2, 26},
    {"OtherNameRet", 3, 21},
    {"VendorRet", 4, 20},
};


}  // namespace

com::ComPtr<qcListObject> Entities::NewElement() const { return com::MakeObject<Customer>(); }

com::ComPtr<qcListObject> Entities::NewElementFor(const xml::Node& record) {
  const std::string name = record.baseName();
  for (const auto& kind : kKinds) {
    if (kind.record != name) continue;
    lastEntityType_ = kind.entityType;
    if (kind.entityType == 1) return com::MakeObject<Customer>();
    if (kind.entityType == 3) return com::MakeObject<OtherName>();
    if (kind.entityType == 4) return com::MakeObject<Vendor>();
    // Type 2 is the one left over after the tests above. A row added to kKinds without its own
    // branch would also come out as an Employee.
    return com::MakeObject<Employee>();
  }
  RaiseLibraryError("Entities", "Unknown Entity");
}

void Entities::AddObject(const com::ComPtr<qcListObject>& oObject) {
  // Errors from an earlier operation are dropped before the base class adds the object.
  Errors()->Clear();
  qcList::AddObject(oObject);
}

void Entities::SetIncludeDataExtensions(bool value) {
  // The version check comes before the assignment, so the flag keeps its old value if the check
  // throws.
  RequireDataExtensionsVersion();
  includeDataExtensions_ = value;
}

std::string Entities::PartialAnswerText(std::int32_t status) const {
  // An empty text tells the caller that this status has no partial-answer message.
  if (status != 3260) return {};
  return "Insufficient permissions to fully perform requested operation. Only Customer and OtherNames returned.";
}

std::int32_t Entities::Delete(const std::string& ListID, std::int32_t EntityType, bool bRemove) {
  for (const auto& kind : kKinds)
    if (kind.entityType == EntityType) return DeleteAs(ListID, kind.objectType, bRemove);
  GetByListID(ListID);  // the lookup comes first, as for a known type; no delete is sent
  com::Raise(kErrInvalidEnumValue, "Tandrel", "An invalid enumeration value was supplied.");
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kEntitiesOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Clear", "Count", "NewEnum", "Remove", "Delete", "GetByFullName",
    "GetByFullNames", "GetByListID", "GetByListIDs", "GetAll", "GetActive", "GetByNameRange",
    "GetByNameMatch", "GetByDateSpan", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& Entities::Table() const {
  using E = Entities;
  // NewEnum is taken out of the inherited members because this class registers its own. The
  // finished table is then passed with kEntitiesOrder, so adding a member means looking at both.
  static const auto table = MembersInOrder(
      "Entities",
      com::DispatchTable::Build<E>("Entities")
          .Property("IncludeDataExtensions", &E::IncludeDataExtensions, &E::SetIncludeDataExtensions)
          .Method("Delete", &E::DeleteMember)
          .Method("GetByListIDs", &E::ListIDsForm)
          .Method("GetByFullNames", &E::FullNamesForm)
          .Get("NewEnum", &E::NewEnum, com::DISPID_NEWENUM)
          .Inherit(MembersLess("Entities", qcList::ListMembers(), {"NewEnum"}))
          .Done(),
      kEntitiesOrder);
  return table;
}

}  // namespace tandrel
