// The recurring gift profile, its list and its search class (see RecurringProfile.h).
#include "recurring/RecurringProfile.h"

#include <array>
#include <cmath>

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/hresult.h"
#include "com/late.h"
#include "com/strings.h"
#include "ledger/Host.h"
#include "procedures/gift_rows.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donations {

namespace {

// Keeps a profile's stored values in one vector that runs parallel to Fields(), so a name is
// turned into an index and the index finds both the value and its type. Writes are converted to
// that type and may mark the profile changed. The history figures come from a single query on the
// first read and are then kept, so the id and the period dates must be in place before that read.
// Scripts reach computed members through the dispatch table and stored fields through ResolveName
// and InvokeDynamic, both numbered by PlaceOf. The search class uses the same two dynamic calls
// over its own names.
constexpr com::DISPID kFirstField = 1000;
using Kind = RecurringProfile::Kind;

// Every member of the profile in interface order; a member's DISPID is its place here (from 1),
// so a late binder that keeps member numbers finds the stored fields between the others.
constexpr const char* kInterface[] = {
    "IsNew", "IsDirty", "id", "FKDonorId", "Name", "Frequency", "FrequencyText", "Amount", "MonthlyAmount",
    "Status", "StatusText", "StartDate", "EndDate", "FKPaymentType", "FKFund", "FKCampaign", "FKAppeal",
    "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate", "CurrentPeriodStart", "CurrentPeriodEnd",
    "CurrentPeriodLastUpdate", "hasDonations", "CurrentPeriodExpected", "CurrentPeriodReceived",
    "CurrentPeriodOutstanding", "FirstPaymentDate", "LastPaymentDate", "TotalReceived", "donationRecordSet",
    "CreditCardToken", "FKHonorarium", "DirectedPurpose", "CreditAccountNumber", "CreditExpiresMonth",
    "CreditExpiresYear", "CreditCardType"};

// Ignores case and counts from 1: IsNew is 1, Name is 5 and CreditCardToken is 33, right after
// donationRecordSet at 32. Inserting a name in the middle of kInterface shifts the numbers of all
// later members, which breaks callers that kept them.
com::DISPID PlaceOf(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kInterface); ++i)
    if (com::EqualsNoCase(kInterface[i], name)) return static_cast<com::DISPID>(i + 1);
  return kFirstField;  // not reached: every field and member is listed
}

// Gives a field a value of its own type from the start, which Day and CurrentPeriodExpected rely
// on when they read the raw date or currency without converting.
com::Variant Initial(Kind kind) {
  switch (kind) {
    case Kind::Int: return com::Variant(std::int32_t{0});
    case Kind::Money: return com::Variant(com::Currency{});
    case Kind::Date: return com::Variant(com::Date{});
    case Kind::Text: return com::Variant(std::string());
  }
  return {};
}

// The automation conversion of a write; Null and values of no such type raise.
com::Variant Convert(Kind kind, const com::Variant& given) {
  // A variant that refers to another one is read through first, so the value itself is converted.
  const com::Variant& v = given.Deref();
  switch (kind) {
    case Kind::Int: return com::Variant(v.ToInt32());
    case Kind::Money: return com::Variant(v.ToCurrency());
    case Kind::Date: return com::Variant(v.ToDate());
    case Kind::Text: return com::Variant(v.ToString());
  }
  return v;
}

// Whole days: a bound or payment date that carries a time of day still counts for its day.
double WholeDay(double oleDate) { return std::floor(oleDate); }

// Adds the scaled integers directly, so totals gather no floating-point rounding.
com::Currency Plus(com::Currency a, com::Currency b) { return com::Currency{a.scaled + b.scaled}; }

}  // namespace

// The position in this list is also the index into values_. Each name must appear in kInterface as
// well, or PlaceOf has no number of its own for it. The five entries with false are the create and
// update stamps and CurrentPeriodLastUpdate: writing them leaves IsDirty as it was.
const std::vector<RecurringProfile::Field>& RecurringProfile::Fields() {
  static const std::vector<Field> fields = {
      {"FKDonorId", Kind::Int, true},
      {"Name", Kind::Text, true},
      {"Frequency", Kind::Int, true},
      {"Amount", Kind::Money, true},
      {"MonthlyAmount", Kind::Money, true},
      {"Status", Kind::Int, true},
      {"StartDate", Kind::Date, true},
      {"EndDate", Kind::Date, true},
      {"FKPaymentType", Kind::Int, true},
      {"FKFund", Kind::Int, true},
      {"FKCampaign", Kind::Int, true},
      {"FKAppeal", Kind::Int, true},
      {"CreateUser", Kind::Int, false},
      {"CreateDate", Kind::Date, false},
      {"LastUpdateUser", Kind::Int, false},
      {"LastUpdateDate", Kind::Date, false},
      {"CurrentPeriodStart", Kind::Date, true},
      {"CurrentPeriodEnd", Kind::Date, true},
      {"CurrentPeriodLastUpdate", Kind::Date, false},
      {"CreditCardToken", Kind::Text, true},
      {"FKHonorarium", Kind::Int, true},
      {"DirectedPurpose", Kind::Text, true},
      {"CreditAccountNumber", Kind::Text, true},
      {"CreditExpiresMonth", Kind::Int, true},
      {"CreditExpiresYear", Kind::Int, true},
      {"CreditCardType", Kind::Int, true},
  };
  return fields;
}

RecurringProfile::RecurringProfile() {
  // One value per field in list order; nothing resizes the vector later, so an index from IndexOf
  // is valid for it.
  for (const Field& f : Fields()) values_.push_back(Initial(f.kind));
}

// ChangeType comes first so that a value of another type that converts to a Boolean is accepted
// too.
void RecurringProfile::SetIsNew(const com::Variant& value) { isNew_ = value.Deref().ChangeType(com::VT_BOOL).ToBool(); }
void RecurringProfile::SetIsDirty(const com::Variant& value) { isDirty_ = value.Deref().ChangeType(com::VT_BOOL).ToBool(); }
// Changes the id alone: history figures already loaded are neither cleared nor read again.
void RecurringProfile::SetId(const com::Variant& value) { id_ = value.Deref().ChangeType(com::VT_I4).ToInt32(); }

// Either returns a valid index or raises error 438, so Get and Set use the result without a check
// of their own.
std::size_t RecurringProfile::IndexOf(std::string_view field) const {
  const auto& fields = Fields();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (com::EqualsNoCase(fields[i].name, field)) return i;
  com::Raise(438, "RecurringProfile", "Object doesn't support this property or method: " + std::string(field));
}

// The reference points into the profile itself, so a later Set of the same field changes what the
// caller sees.
const com::Variant& RecurringProfile::Get(std::string_view field) const { return values_[IndexOf(field)]; }

void RecurringProfile::Set(std::string_view field, const com::Variant& value) {
  const std::size_t i = IndexOf(field);
  // The conversion runs before anything is changed, so a value that raises leaves the changed flag
  // alone as well as the field.
  values_[i] = Convert(Fields()[i].kind, value);
  // The old and new values are not compared: writing an equal value still marks the profile
  // changed.
  if (Fields()[i].dirty) isDirty_ = true;
}

// Valid for date fields only, since it reads the raw date; a stored 45000.75 gives 45000.
double RecurringProfile::Day(std::string_view field) const { return WholeDay(Get(field).RawDate().days); }

std::string RecurringProfile::FrequencyText() const {
  static const std::array<const char*, 6> texts = {"Weekly", "Biweekly", "Monthly", "Semimonthly", "Quarterly", "Annually"};
  const std::int32_t f = Get("Frequency").ToInt32();
  // Codes count from 1 and the array from 0: 3 gives "Monthly", while 7, or the 0 of a profile not
  // yet filled in, gives "Unknown".
  return f >= 1 && f <= 6 ? texts[static_cast<std::size_t>(f - 1)] : "Unknown";
}

// Every status other than 1 reads as inactive, including the initial 0.
std::string RecurringProfile::StatusText() const { return Get("Status").ToInt32() == 1 ? "Active" : "Inactive"; }

com::Currency RecurringProfile::CurrentPeriodExpected() {
  const double today = benivo::clock::Today();
  // With bounds 44986 and 45016.5, day 45016 is still inside because the end is cut to its whole
  // day. A profile without dates has both bounds at zero, so today lies past its end and nothing
  // is expected.
  const bool inPeriod = Day("CurrentPeriodStart") <= today && today <= Day("CurrentPeriodEnd");
  expected_ = inPeriod ? Get("Amount").RawCurrency() : com::Currency{};
  return expected_;
}

std::string RecurringProfile::HistoryStatement(std::int32_t id) {
  // IsDate gives a number on SQL Server, which cannot stand alone as a condition there, so it is
  // compared with 0; the other dialect takes the bare call as the condition. Payments of deleted
  // gifts are left out on both.
  const bool server = host::IsSqlServer();
  // The received payments only.
  const std::string where = "(donor_gifts_payments.FKRecurringProfileId = " + host::Sql(com::Variant(id), benivo::icNUMBER) +
                            ") And (donor_gifts.Deleted = 0) AND " +
                            (server ? "(NOT IsDate(donor_gifts_payments.actualDate)=0)" : "IsDate(donor_gifts_payments.actualDate)");
  // Newest payment first, with the payment id settling the order within one date. This is the
  // order a caller sees in DonationRecordSet; the figures in LoadHistory do not depend on it.
  return benivo::GiftPaymentRowsSql(server, host::Sql(com::Variant(true), benivo::icBOOLEAN), where,
                                    "donor_gifts_payments.actualDate DESC, donor_gifts_payments.id DESC", true);
}

// One statement, one pass: every figure at once. The figures count as loaded only once the
// pass has finished: a load that fails midway (a query error, a payment whose amount is no
// number) would otherwise leave partial totals that later reads report as the whole history,
// so it leaves the starting figures and the next read tries again.
void RecurringProfile::LoadHistory() {
  if (loaded_) return;
  hasDonations_ = false;
  received_ = outstanding_ = total_ = com::Currency{};
  firstPayment_ = lastPayment_ = 0;
  recordSet_ = com::Variant::Nothing();
  // A profile without a stored id has no payments to look up, so no query is run and the zero
  // figures count as loaded.
  if (id_ <= 0) {
    loaded_ = true;
    return;
  }
  try {
    com::Variant rs = host::Query(HistoryStatement(id_));
    bool any = false;
    bool hasRows = false;
    {
      // The inner block ends the reader's life before the same record set is rewound or closed
      // below.
      ado::RowReader rows(rs, false);
      // The bounds are worked out once, as whole days, and serve for all rows.
      const double start = Day("CurrentPeriodStart"), end = Day("CurrentPeriodEnd");
      for (; !rows.AtEnd(); rows.MoveNext()) {
        hasRows = true;
        const com::Currency amount = rows.Value("actualAmount").ToCurrency();
        const double d = WholeDay(rows.Value("actualDate").ToDate().days);
        any = true;
        total_ = Plus(total_, amount);
        // Both ends count. For a period from 44986 to 45016, a payment at 45016.6 is cut to 45016
        // and adds to received_, while one on 45017 adds to the total alone.
        if (start <= d && d <= end) received_ = Plus(received_, amount);
        // Zero means no payment seen yet, so the first row always sets the date; after that an
        // earlier day replaces it.
        if (firstPayment_ == 0 || d <= firstPayment_) firstPayment_ = d;
        if (d >= lastPayment_) lastPayment_ = d;
      }
    }
    hasDonations_ = any;
    if (hasRows) {
      // The pass left the cursor past the last row, so it is moved back for whoever reads
      // DonationRecordSet. The record set therefore stays open, whereas one without rows is closed
      // and recordSet_ remains Nothing.
      com::Call(rs, "MoveFirst");
      recordSet_ = rs;
    } else {
      com::Call(rs, "Close");
    }
    const com::Currency expected = CurrentPeriodExpected();
    // Never negative: 25 expected and 10 received leaves 15, while 25 expected and 30 received
    // leaves 0. Outside the current period nothing is expected, so nothing is outstanding.
    outstanding_ = expected.scaled > received_.scaled ? com::Currency{expected.scaled - received_.scaled} : com::Currency{};
    // Must stay the last step, after every call that can raise.
    loaded_ = true;
  } catch (...) {
    hasDonations_ = false;
    received_ = outstanding_ = total_ = com::Currency{};
    firstPayment_ = lastPayment_ = 0;
    recordSet_ = com::Variant::Nothing();
    // The error still reaches whoever asked for the figure, who gets no zero in its place.
    throw;
  }
}

// The comma runs the load first and then reads the member, so the value returned is the one just
// loaded; the getters below work the same way.
bool RecurringProfile::HasDonations() { return LoadHistory(), hasDonations_; }
com::Currency RecurringProfile::CurrentPeriodReceived() { return LoadHistory(), received_; }
com::Currency RecurringProfile::CurrentPeriodOutstanding() {
  LoadHistory();
  return outstanding_;
}
// Without payments this is the zero date, so HasDonations has to tell that case from a real date.
com::Date RecurringProfile::FirstPaymentDate() { return LoadHistory(), com::Date{firstPayment_}; }
com::Date RecurringProfile::LastPaymentDate() { return LoadHistory(), com::Date{lastPayment_}; }
com::Currency RecurringProfile::TotalReceived() { return LoadHistory(), total_; }
com::Variant RecurringProfile::DonationRecordSet() { return LoadHistory(), recordSet_; }

// Answers for the stored fields only; the other members are in Table(). The number comes from
// PlaceOf, as it does there, so the two sets cannot overlap.
com::HRESULT RecurringProfile::ResolveName(std::string_view name, com::DISPID& id) {
  for (const Field& f : Fields())
    if (com::EqualsNoCase(f.name, name)) {
      id = PlaceOf(f.name);
      return com::S_OK;
    }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT RecurringProfile::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                             com::Variant* result, com::ExcepInfo* excep) {
  const auto& fields = Fields();
  // Turns the number back into a field index by the same rule that issued it: 5 is Name, which is
  // index 1 in Fields(). A number that belongs to a computed member matches no field and is
  // refused below.
  std::size_t i = 0;
  while (i < fields.size() && PlaceOf(fields[i].name) != id) ++i;
  if (i == fields.size()) return com::DISP_E_MEMBERNOTFOUND;
  // Both kinds of property write are handled here with exactly one argument; a call with neither
  // flag is treated as a read.
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    try {
      // Goes through Set for the conversion and the changed flag. A failed conversion is turned
      // into an error code in the catch, so the exception does not cross the dispatch call.
      Set(fields[i].name, args[0]);
    } catch (...) {
      return com::HandleInvokeException(this, excep);
    }
    return com::S_OK;
  }
  if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
  // A caller may pass no place for the result; the read then still succeeds.
  if (result) *result = values_[i];
  return com::S_OK;
}

const com::DispatchTable& RecurringProfile::Table() const {
  using P = RecurringProfile;
  // Each number is given explicitly through PlaceOf, so the order of these lines does not matter.
  // There are getters only: a script can read IsNew, IsDirty and id but not write them.
  static const auto t = com::DispatchTable::Build<P>("RecurringProfile")
                            .Get("IsNew", &P::IsNew, PlaceOf("IsNew"))
                            .Get("IsDirty", &P::IsDirty, PlaceOf("IsDirty"))
                            .Get("id", &P::Id, PlaceOf("id"))
                            .Get("FrequencyText", &P::FrequencyText, PlaceOf("FrequencyText"))
                            .Get("StatusText", &P::StatusText, PlaceOf("StatusText"))
                            .Get("hasDonations", &P::HasDonations, PlaceOf("hasDonations"))
                            .Get("CurrentPeriodExpected", &P::CurrentPeriodExpected, PlaceOf("CurrentPeriodExpected"))
                            .Get("CurrentPeriodReceived", &P::CurrentPeriodReceived, PlaceOf("CurrentPeriodReceived"))
                            .Get("CurrentPeriodOutstanding", &P::CurrentPeriodOutstanding,
                                 PlaceOf("CurrentPeriodOutstanding"))
                            .Get("FirstPaymentDate", &P::FirstPaymentDate, PlaceOf("FirstPaymentDate"))
                            .Get("LastPaymentDate", &P::LastPaymentDate, PlaceOf("LastPaymentDate"))
                            .Get("TotalReceived", &P::TotalReceived, PlaceOf("TotalReceived"))
                            .Get("donationRecordSet", &P::DonationRecordSet, PlaceOf("donationRecordSet"))
                            .Done();
  return t;
}

// The list's members in its own interface order; ToString of the gift lists is not one of them.
const com::DispatchTable& RecurringProfiles::Table() const {
  using L = RecurringProfiles;
  // NewEnum alone gets an explicit number, the standard one that a For Each loop asks a collection
  // for. Adding or moving a line here changes the interface order.
  static const auto t = com::DispatchTable::Build<L>("RecurringProfiles")
                            .Method("Add", &L::Add)
                            .Get("Item", &L::Item)
                            .Get("ItemByKey", &L::ItemByKey)
                            .Get("SortedItems", &L::SortedItems)
                            .Get("Count", &L::Count)
                            .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                            .Get("DeletedItems", &L::DeletedItems)
                            .Get("Items", &L::Items)
                            .Method("Remove", &L::Remove)
                            .Method("RemoveByKey", &L::RemoveByKey)
                            .Method("RemoveAll", &L::RemoveAll)
                            .Method("Move", &L::Move)
                            .Method("MoveByKey", &L::MoveByKey)
                            .Method("Sort", &L::Sort)
                            .Done();
  return t;
}

namespace {
// The place of a name is its index into values_, which the header declares with eight elements; a
// ninth name needs both arrays enlarged.
constexpr std::array<const char*, 8> kCriteria = {"RecurringProfileId", "FKDonorId",     "Status",        "SearchString",
                                                  "IncludeDeleted",     "CustomWhere",   "CustomOrderBy", "MaxRows"};
}  // namespace

const com::DispatchTable& RecurringCriteria::Table() const {
  // Deliberately empty of members: all eight names are served by ResolveName and InvokeDynamic.
  static const auto t = com::DispatchTable::Build<RecurringCriteria>("RecurringCriteria").Done();
  return t;
}

com::HRESULT RecurringCriteria::ResolveName(std::string_view name, com::DISPID& id) {
  for (std::size_t i = 0; i < kCriteria.size(); ++i)
    if (com::EqualsNoCase(kCriteria[i], name)) {
      // Numbers start at 1000, so Status, at index 2, becomes 1002 and MaxRows 1007.
      id = kFirstField + static_cast<com::DISPID>(i);
      return com::S_OK;
    }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT RecurringCriteria::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                              com::Variant* result, com::ExcepInfo*) {
  const auto i = static_cast<std::size_t>(id - kFirstField);
  // The lower bound is tested on the signed id, because a smaller id would wrap round to a huge
  // index in the cast; the upper bound stops 1008 and above.
  if (id < kFirstField || i >= kCriteria.size()) return com::DISP_E_MEMBERNOTFOUND;
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    // Stores the value rather than a reference to the caller's variable, so later changes to that
    // variable do not alter the search. Unlike a profile field it is not converted, so its type
    // stays as given.
    values_[i] = args[0].Deref();
    return com::S_OK;
  }
  if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
  if (result) *result = values_[i];
  return com::S_OK;
}

}  // namespace donations
