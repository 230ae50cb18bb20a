#include "com/dispatch.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Enumerations.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/payroll/PayrollItemNonWages.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

PayrollItemNonWage::PayrollItemNonWage()
    : expenseAccount_(com::MakeObject<qcListObjectRef>()), liabilityAccount_(com::MakeObject<qcListObjectRef>()) {
  expenseAccount_->SetList(kAccountTraits.listType);
  liabilityAccount_->SetList(kAccountTraits.listType);
  HoldNoChildren();
}

bool PayrollItemNonWage::ReadField(const std::string& name, const xml::Node& field) {
  // Found by the enumeration's own key look-up (blanks dropped, case ignored): a text it lacks
  // raises that look-up's error.
  if (name == "NonWageType") nonWageType_ = Enum(qoePayrollItemNonWage).Item(com::Variant(field.text()))->Code();
  else if (name == "ExpenseAccountRef") expenseAccount_->FromDom(field);
  else if (name == "LiabilityAccountRef") liabilityAccount_->FromDom(field);
  else return ReadShared(name, field);
  return true;
}

std::int32_t PayrollItemNonWage::XMLQueryRs(xmlBldr& b) {
  WriteAnswerHead(b, false);
  b.CreateElement("NonWageType",
                  Enum(qoePayrollItemNonWage).ItemByWideCode(nonWageType_)->CollectionKey());
  WriteUserData(b);
  return 0;
}

std::int32_t PayrollItemNonWage::XMLModify(xmlBldr&) {
  RaiseLibraryError("PayrollItemNonWage", "XMLModify not allowed");
}

namespace {
// The interface's members in its order, for late binders that cache member numbers; the list
// element's ObjectType, SupportsChildren, Parent, Children and Sublevel are the library's alone.
constexpr std::string_view kPayrollItemNonWageOrder[] = {
    "ObjectState", "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated",
    "TimeModified", "EditSequence", "FullName", "NonWageType", "ExpenseAccount", "LiabilityAccount",
    "Validate"};
}  // namespace

const com::DispatchTable& PayrollItemNonWage::Table() const {
  using P = PayrollItemNonWage;
  static const auto table = MembersOnlyInOrder(
      "PayrollItemNonWage",
      com::DispatchTable::Build<P>("PayrollItemNonWage")
          .Get("Name", &P::Name)  // no default member
          .Get("NonWageType", &P::NonWageType)
          .Get("ExpenseAccount", &P::ExpenseAccount)
          .Get("LiabilityAccount", &P::LiabilityAccount)
          .Inherit(FlatMembers())
          .Done(),
      kPayrollItemNonWageOrder);
  return table;
}

// Read-only: a commit has nothing to send (the list interface's, reached by the library alone).
namespace {
// The interface's members in its order, for late binders that cache member numbers. The list
// interface's ListType, Commit and Validate are the library's: a client finds no Commit or
// Validate here.
constexpr std::string_view kPayrollItemNonWagesOrder[] = {
    "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "GetAll", "GetActive",
    "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch", "GetByDateSpan"};
}  // namespace

const com::DispatchTable& PayrollItemNonWages::Table() const {
  using C = PayrollItemNonWages;
  static const auto table = MembersOnlyInOrder(
      "PayrollItemNonWages",
      com::DispatchTable::Build<C>("PayrollItemNonWages")
          .Method("Item", &C::ItemMember)
          .Get("NewEnum", &C::NewEnum)
          .Method("GetByNameRange", &C::GetByNameRangeMember)
          .Method("GetByNameMatch", &C::GetByNameMatchMember)
          .Method("GetByDateSpan", &C::GetByDateSpanMember)
          // The enumerator is called by name: the collection has no for-each member.
          .Inherit(MembersLess("PayrollItemNonWages", qcList::Members(), {"NewEnum"}))
          .Done(),
      kPayrollItemNonWagesOrder);
  return table;
}

}  // namespace tandrel
