// The two kinds of terms: their fields, bodies and date rules.
#include <algorithm>
#include <cmath>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {

// The date from (year, month, day): a day beyond the month runs on into the next, 0 is the
// last day of the month before.
com::Date DateFrom(int year, int month, int day) {
  // Only the first of the month is converted, and the day is then added as a plain count. Day 31
  // of February 2023 is February 1 plus 30 days, which is March 3; day 0 of the same month is
  // January 31.
  com::DateParts first;
  first.year = year;
  first.month = month;
  first.day = 1;
  double days = 0;
  com::DateFromParts(first, days);
  return com::Date{days + (day - 1)};
}

// Calendar days from `a` to `b`, times of day ignored.
double DayDifference(com::Date a, com::Date b) { return std::floor(b.days) - std::floor(a.days); }

// Changes both arguments in place: December 2023 becomes January 2024.
void NextMonth(int& year, int& month) {
  if (++month == 13) {
    month = 1;
    ++year;
  }
}

}  // namespace

// ---- what both kinds share ----

void TermBase::SetDiscountPercent(com::Currency value) {
  CheckFieldChange();
  discountPercent_ = value;
}

// The error names the kind of the actual term, taken from its traits.
std::int32_t TermBase::XMLModify(xmlBldr&) { RaiseLibraryError(Traits().kind, "XMLModify not supported"); }

// The middle step in reading a field: each kind's ReadField tries its own names first, then comes
// here, and what is still unknown goes on to FlatListElement.
bool TermBase::ReadShared(const std::string& name, const xml::Node& field) {
  if (name == "DiscountPct") {
    std::string text = field.text();
    discountPercent_ = XmlToCurrency(text);
    return true;
  }
  return FlatListElement::ReadShared(name, field);
}

const com::DispatchTable& TermBase::SharedMembers() {
  using T = TermBase;
  // Both kinds inherit this table, so a member added here reaches StandardTerm and DateDrivenTerm
  // alike. Each kind keeps its own order list, which needs looking after as well.
  static const auto table = com::DispatchTable::Build<T>("Term")
                                .Property("DiscountPercent", &T::DiscountPercent, &T::SetDiscountPercent)
                                .Get("IsDateDriven", &T::IsDateDriven)
                                .Method("CalculateDiscountDate", &T::CalculateDiscountDate)
                                .Method("CalculateDueDate", &T::CalculateDueDate)
                                .Inherit(FlatMembers())
                                .Done();
  return table;
}

// ---- standard terms ----

void StandardTerm::SetDueDays(const std::string& value) {
  CheckFieldChange();
  // The property takes text and stores 16 bits, using the same conversion as ReadField.
  dueDays_ = XmlToInt16(value);
}

void StandardTerm::SetDiscountDays(const std::string& value) {
  CheckFieldChange();
  discountDays_ = XmlToInt16(value);
}

// A negative day count would fall before the post date: it is due that day.
com::Date StandardTerm::CalculateDueDate(com::Date PostDate) const {
  // With 30 due days, a post date of 45000 gives 45030. Any time of day in the post date is
  // carried along. The template argument is spelled out because the field and the literal 0 have
  // different types.
  return com::Date{PostDate.days + std::max<std::int16_t>(dueDays_, 0)};
}

com::Date StandardTerm::CalculateDiscountDate(com::Date PostDate) const {
  // Zero discount days mean there is no discount, shown by the zero date, so callers should test
  // for it before using the result. With 10 days, 45000 gives 45010.
  if (discountDays_ == 0) return com::Date{};
  return com::Date{PostDate.days + discountDays_};
}

bool StandardTerm::ReadField(const std::string& name, const xml::Node& field) {
  // Sets the fields directly, past the gate in the setters, since a stored term must be loadable.
  // The result for other names is whatever ReadShared answers.
  if (name == "StdDueDays") dueDays_ = XmlToInt16(field.text());
  else if (name == "StdDiscountDays") discountDays_ = XmlToInt16(field.text());
  else return ReadShared(name, field);
  return true;
}

std::int32_t StandardTerm::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  // Values that are zero or less count as not given and are left out. A term due in 30 days
  // without a discount sends the name, the active flag and StdDueDays only.
  if (dueDays_ > 0) b.CreateElement("StdDueDays", std::to_string(dueDays_));
  if (discountDays_ > 0) b.CreateElement("StdDiscountDays", std::to_string(discountDays_));
  if (discountPercent_.scaled > 0) b.CreateElement("DiscountPct", AmountToXml(discountPercent_));
  return 0;
}

std::int32_t StandardTerm::XMLQueryRs(xmlBldr& b) {
  // The answer, unlike the insert request, writes zero values too, so a reader finds all three
  // elements each time.
  WriteAnswerHead(b, true);
  b.CreateElement("StdDueDays", std::to_string(dueDays_));
  b.CreateElement("StdDiscountDays", std::to_string(discountDays_));
  b.CreateElement("DiscountPct", AmountToXml(discountPercent_));
  WriteUserData(b);
  return 0;
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kStandardTermOrder[] = {
    "ObjectState", "ListID", "Name", "CollectionKey", "Errors", "UserData", "IsActive", "TimeCreated",
    "TimeModified", "EditSequence", "FullName", "DueDays", "DiscountDays", "DiscountPercent",
    "CalculateDueDate", "Validate"};
}  // namespace

const com::DispatchTable& StandardTerm::Table() const {
  using T = StandardTerm;
  // Built on the first call and shared by all standard terms. Only the two day counts are
  // registered here; the rest comes from SharedMembers.
  static const auto table = MembersInOrder(
      "StandardTerm",
      com::DispatchTable::Build<T>("StandardTerm")
          .Property("DueDays", &T::DueDays, &T::SetDueDays)
          .Property("DiscountDays", &T::DiscountDays, &T::SetDiscountDays)
          .Inherit(SharedMembers())
          .Done(),
      kStandardTermOrder);
  return table;
}

// ---- date-driven terms ----

void DateDrivenTerm::SetDayOfMonthDue(std::int16_t value) {
  CheckFieldChange();
  // Stored without a range check. A day beyond the end of a month is dealt with in DateFrom, which
  // runs on into the next.
  dayOfMonthDue_ = value;
}

void DateDrivenTerm::SetDueNextMonthDays(std::int16_t value) {
  CheckFieldChange();
  dueNextMonthDays_ = value;
}

void DateDrivenTerm::SetDiscountDayOfMonth(std::int16_t value) {
  CheckFieldChange();
  discountDayOfMonth_ = value;
}

// This month's due day, or next month's when the post date is more than `DueNextMonthDays`
// after it; a due day that would still fall before the post date moves to the month after.
com::Date DateDrivenTerm::CalculateDueDate(com::Date PostDate) const {
  const com::DateParts post = com::PartsFromDate(PostDate.days);
  int year = post.year, month = post.month;
  // The difference is positive when the post date lies after the due day. With due day 10 and a
  // limit of 5, a post date of January 20 is 10 days past and moves on to February; January 13 is
  // only 3 past and stays for now.
  if (DayDifference(DateFrom(year, month, dayOfMonthDue_), PostDate) > dueNextMonthDays_) NextMonth(year, month);
  com::Date due = DateFrom(year, month, dayOfMonthDue_);
  // Catches the post dates that stayed within the limit: for January 13 the date so far is January
  // 10, already gone by, so the result becomes February 10. For January 8 it is left at January
  // 10.
  if (DayDifference(PostDate, due) < 0) {
    NextMonth(year, month);
    // Worked out afresh from the new month instead of adding days, because months differ in
    // length.
    due = DateFrom(year, month, dayOfMonthDue_);
  }
  return due;
}

// The discount falls in the next month once the post date is past this month's due day.
com::Date DateDrivenTerm::CalculateDiscountDate(com::Date PostDate) const {
  const com::DateParts post = com::PartsFromDate(PostDate.days);
  int year = post.year, month = post.month;
  // The limit in dueNextMonthDays_ plays no part here. With due day 10 and discount day 5, a post
  // date of January 12 gives February 5, while one on January 10 itself still counts as this
  // month.
  if (DayDifference(DateFrom(year, month, dayOfMonthDue_), PostDate) > 0) NextMonth(year, month);
  return DateFrom(year, month, discountDayOfMonth_);
}

bool DateDrivenTerm::ReadField(const std::string& name, const xml::Node& field) {
  // As with standard terms, the fields are set without the gate and other names go on to
  // ReadShared.
  if (name == "DayOfMonthDue") dayOfMonthDue_ = XmlToInt16(field.text());
  else if (name == "DueNextMonthDays") dueNextMonthDays_ = XmlToInt16(field.text());
  else if (name == "DiscountDayOfMonth") discountDayOfMonth_ = XmlToInt16(field.text());
  else return ReadShared(name, field);
  return true;
}

std::int32_t DateDrivenTerm::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  // Only values above zero are sent, so a day or percentage that was never set does not appear in
  // the request.
  if (dayOfMonthDue_ > 0) b.CreateElement("DayOfMonthDue", std::to_string(dayOfMonthDue_));
  if (dueNextMonthDays_ > 0) b.CreateElement("DueNextMonthDays", std::to_string(dueNextMonthDays_));
  if (discountDayOfMonth_ > 0) b.CreateElement("DiscountDayOfMonth", std::to_string(discountDayOfMonth_));
  if (discountPercent_.scaled > 0) b.CreateElement("DiscountPct", AmountToXml(discountPercent_));
  return 0;
}

std::int32_t DateDrivenTerm::XMLQueryRs(xmlBldr& b) {
  // Here zeros are written as well, in contrast to XMLInsert.
  WriteAnswerHead(b, true);
  b.CreateElement("DayOfMonthDue", std::to_string(dayOfMonthDue_));
  b.CreateElement("DueNextMonthDays", std::to_string(dueNextMonthDays_));
  b.CreateElement("DiscountDayOfMonth", std::to_string(discountDayOfMonth_));
  b.CreateElement("DiscountPct", AmountToXml(discountPercent_));
  WriteUserData(b);
  return 0;
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kDateDrivenTermOrder[] = {
    "ObjectState", "CalculateDueDate", "Name", "CollectionKey", "Errors", "UserData", "IsActive",
    "TimeCreated", "TimeModified", "EditSequence", "FullName", "DayOfMonthDue", "DueNextMonthDays",
    "DiscountDayOfMonth", "DiscountPercent", "Validate"};
}  // namespace

const com::DispatchTable& DateDrivenTerm::Table() const {
  using T = DateDrivenTerm;
  // The order list cannot be shared with StandardTerm: CalculateDueDate stands second here but
  // near the end there, and late binders rely on those places.
  static const auto table = MembersInOrder(
      "DateDrivenTerm",
      com::DispatchTable::Build<T>("DateDrivenTerm")
          .Property("DayOfMonthDue", &T::DayOfMonthDue, &T::SetDayOfMonthDue)
          .Property("DueNextMonthDays", &T::DueNextMonthDays, &T::SetDueNextMonthDays)
          .Property("DiscountDayOfMonth", &T::DiscountDayOfMonth, &T::SetDiscountDayOfMonth)
          .Inherit(SharedMembers())
          .Done(),
      kDateDrivenTermOrder);
  return table;
}

}  // namespace tandrel
