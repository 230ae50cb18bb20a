/*
 * Keeps an employee's earnings lines and accrued hours, reading them from XML elements and writing
 * them back as XML. The earnings list stores its lines in a vector beside a map from wage item
 * name to position, and the two have to change together. Loading leaves an object in the clean
 * state. The setters pass that state to a guard before they store anything, and accrued time also
 * uses it to decide whether to write itself out. Late-bound callers reach the members through the
 * dispatch tables.
 */
#include "tandrel/names/EmployeePayroll.h"

#include "KeyedLookup.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kErrInvalidWageItem = static_cast<std::int32_t>(0x80040B0Eu);
constexpr std::int32_t kNew = qoObjectStateNew, kClean = qoObjectStateClean, kDirty = qoObjectStateDirty;
}  // namespace

// ---- one earnings line ----

empEarningsType::empEarningsType() : wageItem_(com::MakeObject<qcListObjectRef>()) {
  wageItem_->SetList(kPayrollItemWageTraits.listType);
}

// The name is resolved through a fresh reference, and wageItem_ is replaced only after the type
// test and CheckModify have both passed, so a rejected name leaves the old wage item in place. The
// dynamic_cast also yields null when nothing was found, so an unknown name and an item of another
// type raise the same error.
void empEarningsType::SetWageItem(const std::string& name) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(kPayrollItemWageTraits.listType);
  ref->SetFullName(name);
  if (!dynamic_cast<PayrollItemWage*>(ref->Object().get()))
    com::Raise(kErrInvalidWageItem, "empEarningsType", "Invalid payroll wage item specified.");
  CheckModify(true);
  wageItem_ = ref;
}

void empEarningsType::CheckModify(bool onlyWhileNew) { GuardFieldChange(state_, onlyWhileNew, "empEarningsType"); }

void empEarningsType::SetRate(com::Currency value) {
  CheckModify(false);
  rate_ = value;
}

void empEarningsType::SetRateIsPercent(bool value) {
  CheckModify(false);
  ratePercent_ = value;
}

void empEarningsType::LoadFromDom(const xml::Node& earnings) {
  for (auto c = earnings.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "PayrollItemWageRef") {
      wageItem_->FromDom(*c);
    } else if (name == "Rate" || name == "RatePercent") {
      // The element name carries the meaning of the number: a RatePercent of 5 gives rate_ 5 with
      // ratePercent_ true, while a Rate of 5 gives the same rate_ with the flag false. XMLInsert
      // uses the flag to choose the same element name again.
      ratePercent_ = name == "RatePercent";
      rate_ = XmlToCurrency(text);
    }
  }
  // Fields are assigned directly rather than through the setters, so loading meets no change guard
  // and the line ends clean.
  state_ = kClean;
}

void empEarningsType::XMLInsert(xmlBldr& b) const {
  std::string tag = "PayrollItemWageRef";
  wageItem_->XMLInsert(b, tag);
  b.CreateElement(ratePercent_ ? "RatePercent" : "Rate", AmountToXml(rate_));
}

const com::DispatchTable& empEarningsType::Table() const {
  using E = empEarningsType;
  static const auto table = com::DispatchTable::Build<E>("empEarningsType")
                                .Get("ObjectState", &E::ObjectState)
                                .Property("WageItem", &E::WageItem, &E::SetWageItem)
                                .Property("Rate", &E::Rate, &E::SetRate)
                                .Property("RateIsPercent", &E::RateIsPercent, &E::SetRateIsPercent)
                                .Done();
  return table;
}

// ---- the earnings list ----

std::int32_t empEarningsTypes::ObjectState() const {
  // A line can be edited through its own pointer without the list hearing of it, so a clean list
  // asks its lines. One line that is new or dirty turns the list dirty, and the result is stored,
  // so it stays dirty even if that line is removed later.
  if (state_ == kClean)
    for (const auto& line : lines_)
      if (line->ObjectState() != kClean) state_ = kDirty;
  return state_;
}

void empEarningsTypes::Hold(const com::ComPtr<empEarningsType>& line) {
  // The size before the push is the index the line is about to get: with two lines held, the third
  // is mapped to 2. Inserting into the map first means a duplicate name raises before the vector
  // has changed.
  if (!byName_.emplace(line->WageItem(), lines_.size()).second)
    com::Raise(457, "empEarningsTypes", "This key is already associated with an element of this collection");
  lines_.push_back(line);
}

void empEarningsTypes::CheckModify(bool onlyWhileNew) { GuardFieldChange(state_, onlyWhileNew, "empEarningsTypes"); }

com::ComPtr<empEarningsType> empEarningsTypes::Add(const std::string& WageItem, com::Currency Rate, bool RateIsPercent) {
  CheckModify(false);
  auto line = com::MakeObject<empEarningsType>();
  // The setters run before Hold, so a bad wage item raises while the line is still outside the
  // list. The caller gets the same object that the list holds, and later edits to it show up in
  // ObjectState.
  line->SetWageItem(WageItem);
  line->SetRate(Rate);
  line->SetRateIsPercent(RateIsPercent);
  Hold(line);
  return line;
}

std::size_t empEarningsTypes::Locate(const com::Variant& key) const {
  return LocateKeyOrPosition(byName_, lines_.size(), key);
}

bool empEarningsTypes::ItemExists(const com::Variant& vntIndexKey) const {
  return HasKeyOrPosition(byName_, lines_.size(), vntIndexKey);
}

com::ComPtr<empEarningsType> empEarningsTypes::Item(const com::Variant& vntIndexKey) const {
  return lines_[Locate(vntIndexKey)];
}

com::ComPtr<com::IEnumVARIANT> empEarningsTypes::NewEnum() const {
  // The enumerator gets its own copy of the pointers, so adding or removing lines during a loop
  // does not disturb it. The line objects themselves are shared.
  std::vector<com::Variant> items(lines_.begin(), lines_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

void empEarningsTypes::Clear() {
  // Both containers are emptied together; a name left in the map would point past the end of the
  // vector.
  lines_.clear();
  byName_.clear();
}

void empEarningsTypes::Remove(const com::Variant& vntIndexKey) {
  CheckModify(true);
  const std::size_t at = Locate(vntIndexKey);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
  // Erasing shifts every later line down by one, so the stored positions are rebuilt. Removing
  // position 0 of three lines moves the others from 1 and 2 to 0 and 1.
  byName_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) byName_.emplace(lines_[i]->WageItem(), i);
}

// A loaded line bypasses Add, and with it CheckModify and the wage item type test, but it still
// goes through Hold, so a repeated wage item raises here too.
void empEarningsTypes::AddFromDom(const xml::Node& earnings) {
  auto line = com::MakeObject<empEarningsType>();
  line->LoadFromDom(earnings);
  state_ = kClean;
  Hold(line);
}

void empEarningsTypes::XMLInsert(xmlBldr& b) const {
  for (const auto& line : lines_) {
    // A line without a wage item name is left out entirely, so no Earnings aggregate is opened for
    // it.
    if (line->WageItem().empty()) continue;
    b.OpenAggregateOnly("Earnings");
    line->XMLInsert(b);
    b.EndAggregate("Earnings");
  }
}

const com::DispatchTable& empEarningsTypes::Table() const {
  using E = empEarningsTypes;
  static const auto table = com::DispatchTable::Build<E>("empEarningsTypes")
                                .Get("ObjectState", &E::ObjectState)
                                .Method("Add", &E::AddMember)
                                .Get("ItemExists", &E::ItemExists)
                                .Method("Item", &E::Item, com::DISPID_VALUE)
                                .Get("Count", &E::Count)
                                .Get("NewEnum", &E::NewEnum, com::DISPID_NEWENUM)
                                .Method("Clear", &E::Clear)
                                .Method("Remove", &E::Remove)
                                .Done();
  return table;
}

// ---- accrued time ----

com::ComPtr<qcTimeInterval>& empAccruedTime::Made(com::ComPtr<qcTimeInterval>& interval) {
  if (!interval) interval = com::MakeObject<qcTimeInterval>();
  return interval;
}

com::ComPtr<qcTimeInterval> empAccruedTime::TimeAvailable() { return Made(available_); }
com::ComPtr<qcTimeInterval> empAccruedTime::TimeAccrued() { return Made(accrued_); }
com::ComPtr<qcTimeInterval> empAccruedTime::MaximumTime() { return Made(maximum_); }

void empAccruedTime::CheckModify() {
  GuardFieldChange(state_, true, "empAccruedTime");
  // Set after the guard, so if the guard throws the state is unchanged. XMLInsert depends on this
  // mark.
  state_ = kDirty;
}

void empAccruedTime::SetAccrualPeriod(std::int32_t value) {
  CheckModify();
  accrualPeriod_ = value;
}

void empAccruedTime::LoadFromDom(const xml::Node& hours) {
  for (auto c = hours.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    if (name == "HoursAvailable") Made(available_)->FromString(c->text());
    else if (name == "HoursAccrued") Made(accrued_)->FromString(c->text());
    else if (name == "MaximumHours") Made(maximum_)->FromString(c->text());
    else if (name == "AccrualPeriod") accrualPeriod_ = XmlToEnum(c->text(), qoePayrollAccrualPeriod);
    else if (name == "IsResettingHoursEachNewYear") resetEachYear_ = XmlToBool(c->text());
  }
  state_ = kClean;
}

void empAccruedTime::XMLInsert(xmlBldr& b, const std::string& tag) {
  // Only a dirty object is written: one that is untouched or freshly loaded adds nothing, not even
  // an empty aggregate. The caller supplies the tag, so one type can serve several kinds of
  // accrued hours.
  if (state_ != kDirty) return;
  b.OpenAggregateOnly(tag);
  b.CreateElement("HoursAvailable", Made(available_)->ToQBString());
  // Zero means no accrual period was chosen, so the element is omitted rather than converted.
  if (accrualPeriod_ != 0) b.CreateElement("AccrualPeriod", EnumToXml(accrualPeriod_, qoePayrollAccrualPeriod));
  b.CreateElement("HoursAccrued", Made(accrued_)->ToQBString());
  b.CreateElement("MaximumHours", Made(maximum_)->ToQBString());
  b.CreateElement("IsResettingHoursEachNewYear", BoolToXml(resetEachYear_));
  b.EndAggregate(tag);
}

const com::DispatchTable& empAccruedTime::Table() const {
  using A = empAccruedTime;
  static const auto table = com::DispatchTable::Build<A>("empAccruedTime")
                                .Get("ObjectState", &A::ObjectState)
                                .Get("TimeAvailable", &A::TimeAvailable)
                                .Get("TimeAccrued", &A::TimeAccrued)
                                .Get("MaximumTime", &A::MaximumTime)
                                .Get("AccrualPeriod", &A::AccrualPeriod)
                                .Put("AccraulPeriod", &A::SetAccrualPeriod)
                                .Property("ResetEachYear", &A::ResetEachYear, &A::SetResetEachYear)
                                .Done();
  return table;
}

}  // namespace tandrel
