// The terms list: both kinds in one store, a current kind choosing the list queries' request.
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Errors.h"
#include "tandrel/accounts/Terms.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
constexpr std::int32_t kErrInvalidTermsType = static_cast<std::int32_t>(0x8004076Cu);
constexpr std::int32_t kErrNotATerm = static_cast<std::int32_t>(0x80042710u);

// These names are the stem of the request and the export table, so they must match the service's
// spelling. A kind that is neither of the two falls to the common "Terms".
const char* KindName(std::int32_t kind) {
  switch (kind) {
    case qbStandardTerms: return "StandardTerms";
    case qbDateDrivenTerms: return "DateDrivenTerms";
    default: return "Terms";
  }
}
}  // namespace

void Terms::SelectKind(std::int32_t kind) {
  // The range test relies on qbTerms being the lowest and qbDateDrivenTerms the highest of the
  // kinds. It comes before the assignment, so a bad kind leaves the current one in place.
  if (kind < qbTerms || kind > qbDateDrivenTerms) RaiseLibraryError("Terms", "Bad type in GetByType");
  kind_ = kind;
}

// While both_ is set the common request is used and kind_ stays untouched. Otherwise the current
// kind decides: qbStandardTerms gives "StandardTermsQueryRq".
std::string Terms::QueryName() const { return std::string(KindName(both_ ? qbTerms : kind_)) + "QueryRq"; }

// Depends on span_, not on both_, so the table name and the request name can differ in scope.
std::string Terms::ExportTableName() const { return KindName(span_ ? qbTerms : kind_); }

// With no record to go by, the element is a standard term. NewElementFor chooses when there is
// one.
com::ComPtr<qcListObject> Terms::NewElement() const { return com::MakeObject<StandardTerm>(); }

com::ComPtr<qcListObject> Terms::NewElementFor(const xml::Node& record) {
  // The record's own element name decides the class, not the current kind, so one answer can hold
  // both kinds. An unknown name raises an error instead of producing a term of the wrong class.
  const std::string name = record.baseName();
  if (name == "StandardTermsRet") return com::MakeObject<StandardTerm>();
  if (name == "DateDrivenTermsRet") return com::MakeObject<DateDrivenTerm>();
  RaiseLibraryError("Terms", "Unknown Term");
}

com::ComPtr<StandardTerm> Terms::AddStandard(const std::string& Name, bool IsActive, std::int16_t DueDays,
                                             std::int16_t DiscountDays, com::Currency DiscountPercent) {
  auto term = com::MakeObject<StandardTerm>();
  Errors()->Clear();
  // Stands before the fields are set and before AddNew, so a failure adds no term and leaves the
  // current kind alone.
  RequireMaster();
  term->SetName(Name);
  term->SetIsActive(IsActive);
  // StandardTerm's day setters take text, so the numbers make a round trip through it.
  term->SetDiscountDays(std::to_string(DiscountDays));
  term->SetDueDays(std::to_string(DueDays));
  term->SetDiscountPercent(DiscountPercent);
  AddNew(term);
  // Adding also switches the current kind, so a later list query that does not choose a kind asks
  // for standard terms. It follows AddNew, so a failed add does not switch.
  SelectKind(qbStandardTerms);
  return term;
}

com::ComPtr<DateDrivenTerm> Terms::AddDateDriven(const std::string& Name, std::int16_t DayOfMonthDue, bool IsActive,
                                                 std::int16_t DiscountDayOfMonth, com::Currency DiscountPercent,
                                                 std::int16_t DueNextMonthDays) {
  // The same steps in the same order as AddStandard, except that these day setters take the 16-bit
  // numbers directly.
  auto term = com::MakeObject<DateDrivenTerm>();
  Errors()->Clear();
  RequireMaster();
  term->SetName(Name);
  term->SetIsActive(IsActive);
  term->SetDayOfMonthDue(DayOfMonthDue);
  term->SetDiscountDayOfMonth(DiscountDayOfMonth);
  term->SetDiscountPercent(DiscountPercent);
  term->SetDueNextMonthDays(DueNextMonthDays);
  AddNew(term);
  // From here on the current kind is date-driven, until another add or query selects a different
  // one.
  SelectKind(qbDateDrivenTerms);
  return term;
}

// The kind's own queries pass no `MaxReturned`: it is accepted and not sent.
// Both empty the list before the kind is checked, so a bad kind leaves it empty.
std::int32_t Terms::GetAllOf(std::int32_t TermsType, std::int32_t, const std::string& sMDBPath) {
  Clear();
  Errors()->Clear();
  SelectKind(TermsType);
  // The qualified call goes straight to the base list's version, with 0 in the place of the
  // maximum.
  return qcList::GetAll(0, sMDBPath);
}

std::int32_t Terms::GetActiveOf(std::int32_t TermsType, std::int32_t, const std::string& sMDBPath) {
  Clear();
  Errors()->Clear();
  SelectKind(TermsType);
  return qcList::GetActive(0, sMDBPath);
}

std::int32_t Terms::GetByNameRangeOf(const std::string& FromName, const std::string& ToName, std::int32_t TermsType,
                                     std::int32_t MaxReturned, const std::string& sMDBPath) {
  // Unlike GetAllOf, this does not clear the list itself, and MaxReturned is passed on. The kind
  // is selected before the query because QueryName reads it.
  Errors()->Clear();
  SelectKind(TermsType);
  return GetByNameRange(FromName, ToName, MaxReturned, sMDBPath);
}

std::int32_t Terms::GetByNameMatchOf(const std::string& MatchString, std::int32_t MatchType, std::int32_t TermsType,
                                     std::int32_t MaxReturned, const std::string& sMDBPath) {
  Errors()->Clear();
  // A bad kind raises here, before anything is asked.
  SelectKind(TermsType);
  return GetByNameMatch(MatchString, MatchType, MaxReturned, sMDBPath);
}

com::ComPtr<qcListObject> Terms::GetByFullName(const std::string& sFullName) {
  // A full name does not tell which kind of term it belongs to, so the look-up is not tied to the
  // current kind. The same holds for GetByListID.
  return BothKinds([&] { return qcList::GetByFullName(sFullName); });
}

com::ComPtr<qcListObject> Terms::GetByListID(const std::string& sListID) {
  return BothKinds([&] { return qcList::GetByListID(sListID); });
}

std::int32_t Terms::GetByDateSpanOf(com::Date FromDate, com::Date ToDate, std::int32_t MaxReturned,
                                    const std::string& sMDBPath) {
  // Takes no kind from the caller. The extra true sets this query apart from the two look-ups
  // above, which leave that argument out.
  return BothKinds([&] { return GetByDateSpan(FromDate, ToDate, MaxReturned, sMDBPath); }, true);
}

std::int32_t Terms::Delete(const std::string& ListID, std::int32_t TermType, bool bRemove) {
  // A deletion needs one definite kind, so the common qbTerms, which the list queries accept, is
  // refused here.
  if (TermType != qbStandardTerms && TermType != qbDateDrivenTerms)
    com::Raise(kErrInvalidTermsType, "Terms", "Invalid terms type specified");
  // The caller's kind is turned into the object type held in that kind's traits. The list's
  // current kind is neither used nor changed.
  return DeleteAs(ListID, TermType == qbStandardTerms ? kStandardTermTraits.objectType : kDateDrivenTermTraits.objectType,
                  bRemove);
}

com::ComPtr<com::Object> Terms::CastObject(const com::Variant& Term) const {
  // A value that is not an object becomes null, and casting null gives null again, so the one test
  // below covers plain values, foreign objects and objects that are not terms.
  com::Object* object = Term.IsObject() ? dynamic_cast<com::Object*>(Term.ToDispatch().get()) : nullptr;
  if (!dynamic_cast<qcTerm*>(object)) com::Raise(kErrNotATerm, "Terms:CastObject", "Object specified is not a Term class");
  // Hands back the same object, not a copy.
  return com::ComPtr<com::Object>(object);
}

com::ComPtr<StandardTerm> Terms::AddStandardMember(std::optional<std::string> name, std::optional<bool> active,
                                                   std::optional<std::int16_t> due, std::optional<std::int16_t> discount,
                                                   std::optional<com::Currency> percent) {
  // An omitted active flag means true, other omitted numbers mean zero, and
  // StandardTerm::XMLInsert leaves zeros out of the request.
  return AddStandard(name.value_or(""), active.value_or(true), due.value_or(0), discount.value_or(0),
                     percent.value_or(com::Currency{}));
}

com::ComPtr<DateDrivenTerm> Terms::AddDateDrivenMember(std::optional<std::string> name, std::optional<std::int16_t> day,
                                                       std::optional<bool> active,
                                                       std::optional<std::int16_t> discountDay,
                                                       std::optional<com::Currency> percent,
                                                       std::optional<std::int16_t> next) {
  // The day comes before the active flag here, whereas AddStandard has the flag straight after the
  // name. Mixing them up could still compile, as bool and integers convert silently.
  return AddDateDriven(name.value_or(""), day.value_or(0), active.value_or(true), discountDay.value_or(0),
                       percent.value_or(com::Currency{}), next.value_or(0));
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kTermsOrder[] = {
    "Errors", "ItemExists", "Item", "Clear", "Count", "NewEnum", "Remove", "CastObject", "AddStandard",
    "AddDateDriven", "Delete", "GetByFullName", "GetByListID", "GetAll", "GetActive", "GetByNameRange",
    "GetByNameMatch", "GetByDateSpan", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& Terms::Table() const {
  using C = Terms;
  // Built once for all terms lists. Most entries point to Member wrappers instead of the typed
  // methods. Item, Count, Clear and the other ordered names not registered here have to come from
  // the base list through Inherit.
  static const auto table = MembersInOrder(
      "Terms",
      com::DispatchTable::Build<C>("Terms")
          .Method("CastObject", &C::CastObject)
          .Method("AddStandard", &C::AddStandardMember)
          .Method("AddDateDriven", &C::AddDateDrivenMember)
          .Method("Delete", &C::DeleteMember)
          .Method("GetByFullName", &C::GetByFullNameMember)
          .Method("GetByListID", &C::GetByListIDMember)
          .Method("GetAll", &C::GetAllMember)
          .Method("GetActive", &C::GetActiveMember)
          .Method("GetByNameRange", &C::NameRangeMember)
          .Method("GetByNameMatch", &C::NameMatchMember)
          .Method("GetByDateSpan", &C::DateSpanMember)
          .Method("Commit2", &C::Commit2)
          .Method("Commit", &C::CommitOptionalMember)
          .Inherit(qcList::Members())
          .Done(),
      kTermsOrder);
  return table;
}

}  // namespace tandrel
