/*
 * Queries, collects and creates time-tracking records, adding to the general transaction list what
 * is particular to time records. Queries fill a request builder and hand the reply on to be
 * stored, while Add builds a record from its arguments and puts it in the list. The methods with
 * optional or Variant arguments are the automation entry points: they fill in defaults and then
 * call the typed methods. The dispatch table at the end joins these members to a reduced set of
 * inherited ones.
 */
#include "tandrel/banking/TimeTrackings.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "MemberSubset.h"
#include "com/safearray.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

// TxnDate works both ways: a date of zero is replaced by the current moment, and the caller sees
// the date that was used. The record joins the list only after every setter has run, so a raise on
// the way, for example for an unknown payroll item, leaves the list without a half-filled record.
com::ComPtr<TimeTracking> TimeTrackings::Add(std::int16_t DurationHours, std::int16_t DurationMinutes,
                                             const std::string& Entity, com::Date& TxnDate,
                                             const std::string& Customer, const std::string& ServiceItem,
                                             com::Currency Rate, const std::string& Class,
                                             const std::string& PayrollItemWage, const std::string& Notes,
                                             bool IsBillable) {
  Errors()->Clear();
  auto record = com::MakeObject<TimeTracking>();
  // Comes before the date is filled in and before any setter, so a refusal here changes neither
  // the caller's date nor the list.
  RequireMaster();
  if (TxnDate.days == 0) TxnDate = com::Date{com::Now()};
  record->SetHours(DurationHours);
  record->SetMinutes(DurationMinutes);
  record->SetEntity(Entity);
  record->SetTxnDate(TxnDate);
  record->SetCustomer(Customer);
  record->SetItemService(ServiceItem);
  record->SetRate(Rate);
  record->SetClass(Class);
  record->SetPayrollItemWage(PayrollItemWage);
  record->SetNotes(Notes);
  record->SetIsBillable(IsBillable);
  AddLoaded(record);
  return record;
}

std::int32_t TimeTrackings::GetByDateMacro(std::int32_t DateMacro, bool UseModifiedDate, std::int32_t MaxReturned,
                                           const std::string& sMDBPath) {
  // The time records' modified-date filter takes dates only.
  if (UseModifiedDate) RaiseLibraryError("TimeTracking", "Modified date macro not supported");
  // The callback writes the limit before the date filter, which is the order the query's schema
  // asks for. It captures the arguments by reference, so it is valid only while this method is
  // running and must not be kept for later.
  return QueryWith(
      [&](xmlBldr& b) {
        // The package's schema takes a maximum of 1 or more; below that no limit is asked.
        b.WriteMaxReturned(MaxReturned);
        b.InsertDateFilter(UseModifiedDate ? "Modified" : "Txn", {}, {}, DateMacro);
      },
      false, sMDBPath);
}

// Asks for the records with no filter, up to MaxReturned. The builder is reused between queries
// and has to be cleared first, or the previous request's text would still be in it. TakeReply
// receives the reply as soon as it arrives and gives the return value.
std::int32_t TimeTrackings::GetAll(std::int32_t MaxReturned, const std::string& sMDBPath) {
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.Clear();
  return TakeReply(b.QueryFullTableExecute(QueryName(), MaxReturned), sMDBPath);
}

std::int32_t TimeTrackings::GetByEntityMember(const com::Variant& list, std::optional<bool> children,
                                              std::optional<std::string> path) {
  // The names are counted with a 16-bit index: bounds past it overflow before anything is sent.
  if (const com::SafeArray* names = list.IsArray() ? list.RawArray() : nullptr;
      names && names->dims() == 1 && (names->LBound() < -32768 || names->UBound() > 32767))
    com::RaiseOverflow();
  return GetByEntity(ArrayTexts(list), children.value_or(false), path.value_or(""));
}

com::ComPtr<TimeTracking> TimeTrackings::AddMember(std::optional<std::int16_t> hours, std::optional<std::int16_t> minutes,
                                                   std::optional<std::string> entity, com::Variant& date,
                                                   std::optional<std::string> customer, std::optional<std::string> item,
                                                   std::optional<com::Currency> rate, std::optional<std::string> klass,
                                                   std::optional<std::string> wage, std::optional<std::string> notes,
                                                   std::optional<bool> billable) {
  // A date that was left out and one that is Empty both become the zero date, which Add takes as a
  // request for the current moment. The local variable is needed because Add writes the date it
  // used back into its argument.
  com::Date d = date.IsMissing() || date.IsEmpty() ? com::Date{} : date.ToDate();
  auto record = Add(hours.value_or(0), minutes.value_or(0), entity.value_or(""), d, customer.value_or(""),
                    item.value_or(""), rate.value_or(com::Currency{}), klass.value_or(""), wage.value_or(""),
                    notes.value_or(""), billable.value_or(false));
  // Hands that date back to the caller. A caller who passed an Empty variable finds the record's
  // date in it afterwards; an omitted argument has no variable behind it and is left alone.
  if (!date.IsMissing()) date = com::Variant(d);
  return record;
}

namespace {
// The order in which the members are published, covering those built in Table below as well as
// inherited ones such as Count and Commit. The entries are matched by name, so they have to be
// spelled as in the tables.
constexpr std::string_view kTimeTrackingsOrder[] = {
    "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add", "Delete", "GetByDateMacro",
    "GetByDateSpan", "GetByEntity", "GetAll", "GetByTxnID", "GetBySingleEntity", "Commit2", "Commit",
    "Validate"};
}  // namespace

const com::DispatchTable& TimeTrackings::Table() const {
  using T = TimeTrackings;
  // The names passed to MembersLess are taken out of the general list's members before the rest
  // are inherited. Item is marked as the default member so that callers can index the collection
  // directly.
  static const auto table = MembersInOrder(
      "TimeTrackings",
      com::DispatchTable::Build<T>("TimeTrackings")
          .Method("Item", &T::Item, com::DISPID_VALUE)
          .Method("Add", &T::AddMember)
          .Method("GetByDateMacro", &T::GetByDateMacroMember)
          .Method("GetByDateSpan", &T::GetByDateSpanMember)
          .Method("GetByEntity", &T::GetByEntityMember)
          .Method("GetAll", &T::GetAllMember)
          // Time records have no data extensions, no void, no account or
          // number queries and no lines to load.
          .Inherit(MembersLess("qcTxnList", Members(),
                               {"IncludeDataExtensions", "Void", "GetByAccountAndEntity",
                                "GetByAccount", "GetByRefNumber", "GetByRefNumberMatch",
                                "GetBySingleAccount", "CommitAll"}))
          .Done(),
      kTimeTrackingsOrder);
  return table;
}

}  // namespace tandrel
