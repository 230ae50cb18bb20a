#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Enumerations.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
constexpr std::int32_t kErrInvalidAccount = static_cast<std::int32_t>(0x800407E3u);
}  // namespace

PayrollItemWage::PayrollItemWage() : expenseAccount_(com::MakeObject<qcListObjectRef>()) {
  expenseAccount_->SetList(kAccountTraits.listType);
  HoldNoChildren();
}

void PayrollItemWage::SetWageType(std::int32_t value) {
  CheckFieldChange();
  wageType_ = value;
}

void PayrollItemWage::SetExpenseAccount(const std::string& fullName) {
  CheckFieldChange();
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(kAccountTraits.listType);
  ref->SetFullName(fullName);
  if (!ref->Object()) com::Raise(kErrInvalidAccount, "Tandrel:PayrollItemWage", "Invalid account specified");
  expenseAccount_ = ref;
}

bool PayrollItemWage::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "WageType") {
    std::string text = field.text();
    // Below qbXML 2.0 the package names only the regular wages.
    if (!VersionAtLeast(20000)) {
      if (text == "Salary") text = "Salary Regular";
      else if (text == "Hourly") text = "Hourly Regular";
    }
    // Found by the enumeration's own key look-up: a text it lacks raises that look-up's error.
    wageType_ = Enum(qoeWageType).Item(com::Variant(text))->Code();
  } else if (name == "ExpenseAccountRef") {
    expenseAccount_->FromDom(field);
  } else {
    return ReadShared(name, field);
  }
  return true;
}

// The reference goes by its ListID once the package gave one, else by the name set.
std::int32_t PayrollItemWage::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  b.CreateElement("WageType", EnumToXml(wageType_, qoeWageType));
  std::string tag = "ExpenseAccountRef";
  expenseAccount_->XMLInsert(b, tag);
  return 0;
}

// The answer form carries the account too, so that an item written this way loads back whole.
std::int32_t PayrollItemWage::XMLQueryRs(xmlBldr& b) {
  WriteAnswerHead(b, false);
  b.CreateElement("WageType", Enum(qoeWageType).ItemByWideCode(wageType_)->CollectionKey());
  AddRefElement(*expenseAccount_, b, "ExpenseAccountRef", false, 0);
  WriteUserData(b);
  return 0;
}

std::int32_t PayrollItemWage::XMLModify(xmlBldr&) { RaiseLibraryError("PayrollItemWage", "XMLModify not allowed"); }

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kPayrollItemWageOrder[] = {
    "ObjectState", "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated",
    "TimeModified", "FullName", "WageType", "ExpenseAccount", "Validate"};
}  // namespace

const com::DispatchTable& PayrollItemWage::Table() const {
  using P = PayrollItemWage;
  static const auto table = MembersInOrder(
      "PayrollItemWage",
      com::DispatchTable::Build<P>("PayrollItemWage")
          .Property("WageType", &P::WageType, &P::SetWageType)
          .Property("ExpenseAccount", &P::ExpenseAccount, &P::SetExpenseAccount)
          // The edit sequence is the library's own: no caller reads it.
          .Inherit(MembersLess("PayrollItemWage", FlatMembers(), {"EditSequence"}))
          .Done(),
      kPayrollItemWageOrder);
  return table;
}

com::ComPtr<PayrollItemWage> PayrollItemWages::Add(const std::string& Name, const std::string& ExpenseAccount,
                                                   std::int32_t WageType) {
  auto item = com::MakeObject<PayrollItemWage>();
  item->SetExpenseAccount(ExpenseAccount);
  item->SetName(Name);
  item->SetWageType(WageType);
  AddObject(item);
  return item;
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kPayrollItemWagesOrder[] = {
    "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add", "GetAll", "GetActive",
    "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch", "GetByDateSpan", "Commit2", "Commit",
    "Validate"};
}  // namespace

const com::DispatchTable& PayrollItemWages::Table() const {
  using C = PayrollItemWages;
  static const auto table = MembersInOrder(
      "PayrollItemWages",
      com::DispatchTable::Build<C>("PayrollItemWages")
          .Method("Add", &C::AddMember)
          .Method("GetByNameRange", &C::GetByNameRangeMember)
          .Method("GetByNameMatch", &C::GetByNameMatchMember)
          .Method("GetByDateSpan", &C::GetByDateSpanMember)
          .Method("Commit2", &C::Commit2)
          .Method("Commit", &C::CommitOptionalMember)
          // The enumerator is named NewEnum and still serves for-each.
          .Inherit(qcList::Members())
          .Done(),
      kPayrollItemWagesOrder);
  return table;
}

}  // namespace tandrel
