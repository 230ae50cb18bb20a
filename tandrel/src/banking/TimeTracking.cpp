/*
 * Keeps one time-tracking record and converts it between fields and qbXML. Setters for the list
 * references look a name up first and then store it through one shared step, while ReadField fills
 * the same fields from a reply without going through the setters. Duration is held as separate
 * hours and minutes and becomes text only at the edges. WriteAddBody gives the part that add and
 * modify requests share, and XMLQueryRs writes the fuller reply form.
 */
#include "tandrel/banking/TimeTracking.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/items/ItemService.h"
#include "tandrel/names/Customer.h"
#include "tandrel/payroll/PayrollItemWages.h"
#include "tandrel/simplelists/Class.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr std::int32_t kListItems = 4;
constexpr std::int32_t kListCustomers = 5;
constexpr std::int32_t kListClasses = 10;
constexpr std::int32_t kListEntity = 13;
constexpr std::int32_t kListPayrollItemWages = 22;
// Raised by SetPayrollItemWage, the only reference setter here that reports a name it cannot find.
constexpr std::int32_t kErrItemMissing = static_cast<std::int32_t>(0x800407DEu);

// Ties the reference to its list at once. Find later reads the list number back from the record's
// own reference to look up a candidate in the same list.
com::ComPtr<qcListObjectRef> NewRef(std::int32_t listType) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(listType);
  return ref;
}

void WriteRef(xmlBldr& b, qcListObjectRef& ref, std::string tag = {}) { ref.XMLInsert(b, tag); }

}  // namespace

TimeTracking::TimeTracking()
    : entity_(NewRef(kListEntity)),
      customer_(NewRef(kListCustomers)),
      itemService_(NewRef(kListItems)),
      class_(NewRef(kListClasses)),
      payrollItemWage_(NewRef(kListPayrollItemWages)) {
  // A new record is dated now until the caller or a reply gives another date.
  SetTxnDate(com::Date{com::Now()});
}

TimeTracking::~TimeTracking() = default;

// ---- references ----

com::ComPtr<qcListObject> TimeTracking::Find(const qcListObjectRef& ref, const std::string& name) const {
  if (name.empty()) return nullptr;
  auto probe = NewRef(ref.List());
  probe->SetFullName(name);
  return probe->Object();
}

// The one place where a reference changes by name. The guard runs first, so a refused change
// leaves both the ID and the name alone.
void TimeTracking::Store(qcListObjectRef& ref, const std::string& name) {
  CheckFieldChange(false);
  ref.SetListID("");  // the reply's ListID named the old element
  ref.SetFullName(name);
}

// An empty or unknown name is passed over without an error and the former entity stays. On a new
// record that means the entity remains blank, which Validate then reports.
void TimeTracking::SetEntity(const std::string& name) {
  if (Find(*entity_, name)) Store(*entity_, name);
}

// Adds a type test to the entity's rule: a name that is not found is ignored, but one that
// resolves to something other than a customer raises a type mismatch. The class and service item
// setters work the same way.
void TimeTracking::SetCustomer(const std::string& name) {
  auto found = Find(*customer_, name);
  if (!found) return;
  if (!dynamic_cast<tandrel::Customer*>(found.get())) com::RaiseTypeMismatch("TimeTracking");
  Store(*customer_, name);
}

void TimeTracking::SetClass(const std::string& name) {
  auto found = Find(*class_, name);
  if (!found) return;
  if (!dynamic_cast<tandrel::Class*>(found.get())) com::RaiseTypeMismatch("TimeTracking");
  Store(*class_, name);
}

void TimeTracking::SetItemService(const std::string& name) {
  auto found = Find(*itemService_, name);
  if (!found) return;
  if (!dynamic_cast<tandrel::ItemService*>(found.get())) com::RaiseTypeMismatch("TimeTracking");
  Store(*itemService_, name);
}

// Stricter than the other reference setters and also able to clear. An unknown name raises, while
// an empty one skips both tests and reaches Store, which blanks the reference.
void TimeTracking::SetPayrollItemWage(const std::string& name) {
  auto found = Find(*payrollItemWage_, name);
  if (!name.empty() && !found) com::Raise(kErrItemMissing, "Tandrel:TimeTracking", "Item code does not exist");
  if (found && !dynamic_cast<tandrel::PayrollItemWage*>(found.get())) com::RaiseTypeMismatch("TimeTracking");
  Store(*payrollItemWage_, name);
}

// ---- the other fields ----

void TimeTracking::SetHours(std::int16_t v) {
  CheckFieldChange(false);
  hours_ = v;
}
void TimeTracking::SetMinutes(std::int16_t v) {
  CheckFieldChange(false);
  minutes_ = v;
}
void TimeTracking::SetRate(com::Currency v) {
  CheckFieldChange(false);
  rate_ = v;
}
void TimeTracking::SetNotes(const std::string& v) {
  CheckFieldChange(false);
  notes_ = v;
}
void TimeTracking::SetIsBillable(bool v) {
  CheckFieldChange(false);
  isBillable_ = v;
}
void TimeTracking::SetIsBilled(bool v) {
  CheckFieldChange(false);  // a saved record turns Dirty even when the version then refuses the flag
  RequireVersion(60000);
  isBilled_ = v;
}

// Writes the two numbers as they stand, with no carrying of minutes into hours: 1 and 30 give
// "PT1H30M", and 0 and 90 give "PT0H90M".
std::string TimeTracking::DurationText() const {
  return "PT" + std::to_string(hours_) + "H" + std::to_string(minutes_) + "M";
}

// Traced for "PT1H30M0S": dropping "PT" leaves "1H30M0S", the split gives hours "1" and minutes
// "30M0S", the seconds are cut to leave "30M", and removing the M leaves "30".
void TimeTracking::ParseDuration(const std::string& text) {
  // Every "PT" goes; the rest splits at "H": the hours before it, the minutes after it.
  std::string rest;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The extra step passes over the T while the loop's own step passes over the P.
    if (text.compare(i, 2, "PT") == 0) ++i;
    else rest += text[i];
  }
  std::string hours, minutes;
  if (const auto h = rest.find('H'); h != std::string::npos) {
    hours = rest.substr(0, h);
    // When there is no second H, find returns npos and the computed length runs far past the end,
    // so substr simply takes all that remains. "2H" leaves an empty string here, which becomes "0"
    // below.
    minutes = rest.substr(h + 1, rest.find('H', h + 1) - h - 1);  // further pieces are ignored
  } else if (rest.find_first_of("MS") != std::string::npos) {
    hours = "0";  // the package's durations may leave out a zero hour count ("PT45M")
    minutes = rest;
  } else {
    // Text with none of H, M or S in it, such as "45", has nothing to say which unit it is in and
    // is refused before either field is touched.
    com::Raise(9, "TimeTracking", "Subscript out of range");
  }
  // The package's replies carry seconds ("PT1H30M0S"), which the record does not keep.
  if (!minutes.empty() && minutes.back() == 'S') {
    // Everything after the last M belongs to the seconds. With no M the whole text is seconds, so
    // "PT45S" ends as 0 hours and 0 minutes.
    const auto m = minutes.rfind('M');
    minutes.erase(m == std::string::npos ? 0 : m + 1);
  }
  std::erase(minutes, 'M');
  if (minutes.empty()) minutes = "0";  // "PT2H": no minutes given
  hours_ = XmlToInt16(hours);
  minutes_ = XmlToInt16(minutes);
}

// An entity is accepted on either of two grounds. With a full name, the name must resolve; without
// one, a ListID is enough and no lookup is made. Only a record with neither, or with a name that
// does not resolve, gets the error.
bool TimeTracking::Validate() {
  Errors()->Clear();
  if (entity_->FullName().empty() ? entity_->ListID().empty() : !entity_->Object())
    Errors()->Add(static_cast<std::int32_t>(0x800407DAu), "Entity", "Entity does not exist");
  return Errors()->Count() == 0;
}

// ---- writers ----

void TimeTracking::WriteAddBody(xmlBldr& b) const {
  // This sequence is the one the add request's schema expects, and XMLModify relies on it too.
  // Moving an element affects both requests.
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  WriteRef(b, *entity_);
  WriteRef(b, *customer_);
  WriteRef(b, *itemService_, "ItemServiceRef");
  b.CreateElement("Duration", DurationText());
  WriteRef(b, *class_);
  WriteRef(b, *payrollItemWage_);
  b.CreateElement("Notes", notes_);
  // Newer sessions take one status in place of the flag. At 60000 a billable record gives
  // "Billable", or "HasBeenBilled" once billed; a record that is not billable gives "NotBillable"
  // whatever isBilled_ holds. At 50000 and below only the billable flag is sent.
  if (State().session.versionNumber > 50000) {
    b.CreateElement("BillableStatus", !isBillable_ ? "NotBillable" : isBilled_ ? "HasBeenBilled" : "Billable");
  } else {
    b.CreateElement("IsBillable", isBillable_ ? "true" : "false");
  }
}

std::int32_t TimeTracking::XMLInsert(xmlBldr& b) {
  WriteAddBody(b);
  return 0;
}

// The ID says which record to change and the edit sequence which reading of it the change is based
// on, so both must come from the latest reply. They precede the shared body.
std::int32_t TimeTracking::XMLModify(xmlBldr& b) {
  b.CreateElement("TxnID", TxnId());
  b.CreateElement("EditSequence", EditSequence());
  WriteAddBody(b);
  return 0;
}

// Writes both flags separately whatever the session's version, unlike WriteAddBody. ReadField
// understands this form as well as the single status.
std::int32_t TimeTracking::XMLQueryRs(xmlBldr& b) {
  b.CreateElement("TxnID", TxnId());
  b.CreateElement("TimeCreated", DateToXml(TimeCreatedValue()));
  b.CreateElement("TimeModified", DateToXml(TimeModifiedValue()));
  b.CreateElement("EditSequence", EditSequence());
  b.CreateElement("TxnNumber", txnNumberText_);
  b.CreateElement("TxnDate", DateToXml(TxnDate()));
  WriteRef(b, *entity_);
  WriteRef(b, *customer_);
  WriteRef(b, *itemService_, "ItemServiceRef");
  b.CreateElement("Duration", DurationText());
  WriteRef(b, *class_);
  WriteRef(b, *payrollItemWage_);
  b.CreateElement("Notes", notes_);
  b.CreateElement("IsBillable", isBillable_ ? "true" : "false");
  b.CreateElement("IsBilled", isBilled_ ? "true" : "false");
  const com::Variant user = UserData();
  // Only a plain value can be shown as text, so an object the caller attached is left out, as is a
  // value never set.
  if (!user.IsEmpty() && !user.IsObject()) b.CreateElement("UserData", user.ToDisplayString());
  return 0;
}

// ---- reading ----

bool TimeTracking::ReadField(const std::string& name, const xml::Node& field) {
  const std::string text = field.text();
  if (name == "EntityRef") entity_->FromDom(field);
  else if (name == "CustomerRef") customer_->FromDom(field);
  else if (name == "ItemServiceRef") itemService_->FromDom(field);
  else if (name == "ClassRef") class_->FromDom(field);
  else if (name == "PayrollItemWageRef") payrollItemWage_->FromDom(field);
  else if (name == "Duration") ParseDuration(text);
  else if (name == "TxnNumber") {
    SetTxnNumber(XmlToInt32(text));
    // The text is rebuilt from the parsed number, so "0012" in a reply is kept as "12".
    txnNumberText_ = std::to_string(TxnNumber());
  }
  else if (name == "Notes") notes_ = text;
  else if (name == "IsBillable") isBillable_ = com::Variant(text).ToBool();
  else if (name == "IsBilled") isBilled_ = com::Variant(text).ToBool();
  else if (name == "Rate") {
    std::string value = text;
    rate_ = XmlToCurrency(value);
  } else if (name == "BillableStatus") {
    // Unpacks the single status into the two flags that the rest of the class works with. A text
    // that is none of the three leaves both flags as they were.
    if (text == "Billable") isBillable_ = true, isBilled_ = false;
    else if (text == "NotBillable") isBillable_ = false, isBilled_ = false;
    else if (text == "HasBeenBilled") isBillable_ = true, isBilled_ = true;
  } else if (name == "DataExtRet") {
    // A time record keeps no custom or application fields: the record is an unknown field here.
    TraceUnknownField("TimeTracking", "Unknown Field: " + name);
  } else {
    return false;
  }
  return true;
}

const com::DispatchTable& TimeTracking::Table() const {
  using T = TimeTracking;
  // Built once and shared by all records. The ID, edit sequence and creation and modification
  // times are read-only here because replies supply them.
  static const auto table = com::DispatchTable::Build<T>("TimeTracking")
                                .Property("CollectionKey", &T::CollectionKey, &T::SetCollectionKey)
                                .Get("ObjectState", &T::ObjectState)
                                .Get("ObjectType", &T::ObjectType)
                                .Get("Errors", &T::Errors)
                                .Property("UserData", &T::UserData, &T::SetUserData)
                                .Get("TxnId", &T::TxnId)
                                .Get("EditSequence", &T::EditSequence)
                                .Get("TimeCreated", &T::TimeCreated)
                                .Get("TimeModified", &T::TimeModified)
                                .Property("TxnDate", &T::TxnDate, &T::SetTxnDate)
                                .Property("Entity", &T::Entity, &T::SetEntity)
                                .Property("Customer", &T::Customer, &T::SetCustomer)
                                .Property("Class", &T::Class, &T::SetClass)
                                .Property("ItemService", &T::ItemService, &T::SetItemService)
                                .Property("PayrollItemWage", &T::PayrollItemWage, &T::SetPayrollItemWage)
                                .Property("Hours", &T::Hours, &T::SetHours)
                                .Property("Minutes", &T::Minutes, &T::SetMinutes)
                                .Property("Rate", &T::Rate, &T::SetRate)
                                .Property("Notes", &T::Notes, &T::SetNotes)
                                .Property("IsBillable", &T::IsBillable, &T::SetIsBillable)
                                .Property("IsBilled", &T::IsBilled, &T::SetIsBilled)
                                .Property("Duration", &T::Duration, &T::SetDuration)
                                .Method("Validate", &T::Validate)
                                .Done();
  return table;
}

}  // namespace tandrel
