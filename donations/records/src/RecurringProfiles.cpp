// Recurring gift profiles' storage: new profiles and search classes with their defaults, the
// validity of an action on a profile, the search, the insert and edit with the current period,
// the delete with or without the gifts made under the profile, and the refresh of one
// profile's stored period. Profile objects, their list and their search class are the
// recurring-profiles layer's, made by ProgID and used by member name, except for the state only
// this manager sets (RecurringProfileState); the card number and the card token are stored
// protected.
#include "Host.h"
#include "Sql.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/convert.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "records/CardProtection.h"
#include "records/DonationManage.h"
#include "records/RecurringPeriod.h"
#include "records/RecurringProfileState.h"

namespace donations {

namespace {

using benivo::icBOOLEAN;
using benivo::icDATE;
using benivo::icFOREIGN_KEY;
using benivo::icNUMBER;
using benivo::icSTRING;

// Moves recurring profiles between their late-bound objects and their table, with one column table
// driving the insert, the update and the load. A save checks rights and object kind, picks insert
// or edit by IsNew, stamps the profile, works out its current period and only then builds the SQL.
// Loading goes through a criteria object, and the single-profile and per-donor lookups both use
// that search. The daily refresh rewrites only the period columns. Deleting runs in one
// transaction that either removes the gifts made under the profile or detaches their payments.
struct ProfileColumn {
  const char* column;
  const char* member;
  // The first two flags choose the statements a column takes part in; secret sends the value
  // through card protection when it is written and when it is loaded.
  bool insert, update, secret;
  std::int32_t kind;
};
// The creation stamps are insert-only and the last-update stamps update-only, so an edit cannot
// overwrite who created a profile. The load reads all of these columns whatever their flags, so a
// name added here must exist both in the table and as a member of the profile object.
constexpr ProfileColumn kColumns[] = {
    {"FKDonorId", "FKDonorId", true, true, false, icNUMBER},
    {"name", "Name", true, true, false, icSTRING},
    {"frequency", "Frequency", true, true, false, icNUMBER},
    {"amount", "Amount", true, true, false, icNUMBER},
    {"monthlyAmount", "MonthlyAmount", true, true, false, icNUMBER},
    {"status", "Status", true, true, false, icNUMBER},
    {"startDate", "StartDate", true, true, false, icDATE},
    {"endDate", "EndDate", true, true, false, icDATE},
    {"FKPaymentType", "FKPaymentType", true, true, false, icNUMBER},
    {"FKFund", "FKFund", true, true, false, icNUMBER},
    {"FKCampaign", "FKCampaign", true, true, false, icNUMBER},
    {"FKAppeal", "FKAppeal", true, true, false, icNUMBER},
    {"FKHonorarium", "FKHonorarium", true, true, false, icNUMBER},
    {"DirectedPurpose", "DirectedPurpose", true, true, false, icSTRING},
    {"CreateUser", "CreateUser", true, false, false, icNUMBER},
    {"CreateDate", "CreateDate", true, false, false, icDATE},
    {"LastUpdateUser", "LastUpdateUser", false, true, false, icNUMBER},
    {"LastUpdateDate", "LastUpdateDate", false, true, false, icDATE},
    {"CurrentPeriodStart", "CurrentPeriodStart", true, true, false, icDATE},
    {"CurrentPeriodEnd", "CurrentPeriodEnd", true, true, false, icDATE},
    {"CurrentPeriodLastUpdate", "CurrentPeriodLastUpdate", true, true, false, icDATE},
    {"CreditCardToken", "CreditCardToken", true, true, true, icSTRING},
    {"CreditAccountNumber", "CreditAccountNumber", true, true, true, icSTRING},
    {"CreditExpiresMonth", "CreditExpiresMonth", true, true, false, icNUMBER},
    {"CreditExpiresYear", "CreditExpiresYear", true, true, false, icNUMBER},
    {"CreditCardType", "CreditCardType", true, true, false, icNUMBER},
};

// Null counts as not given, but zero and empty text do count as given. Callers for whom zero means
// nothing test for it themselves.
bool Given(const com::Variant& v) { return !v.IsMissing() && !v.IsEmpty() && !v.IsNull(); }
// Only this module's profiles: an object that merely answers to a profile's names is not one.
bool IsProfile(const com::Variant& v) { return RecurringProfileState::Of(v.Deref()) != nullptr; }
// A search class of the profiles' layer (which this library reaches by ProgID only, so by its
// class name).
bool IsCriteria(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (!d.IsObject() || d.IsNothing()) return false;
  // An object that is not built on com::Object casts to null and is refused, without any of its
  // members being called.
  const auto* object = dynamic_cast<const com::Object*>(com::DispatchOf(d));
  return object && object->Table().ClassName() == "RecurringCriteria";
}

// The state of a profile object of the profiles layer; an object of any other kind is refused
// before anything is written.
RecurringProfileState& StateOf(const com::Variant& profile) {
  RecurringProfileState* state = RecurringProfileState::Of(profile);
  if (!state) com::Raise(13, "DonationManage", "The object is not a recurring profile");
  return *state;
}

// Gives the SQL literal for one member. Because WriteProfileRow collects all literals before it
// executes anything, an error raised here leaves the row unwritten.
std::string Literal(const com::Variant& profile, const ProfileColumn& c) {
  com::Variant v = com::Get(profile, c.member);
  if (c.secret) {
    const std::string text = v.IsEmpty() || v.IsNull() ? std::string() : v.ToString();
    // Empty card data needs no protection, so a profile without a card can be saved even where
    // protection is not available.
    if (text.empty()) return "''";
    auto protection = GetCardProtection();
    // With card data present and no protection at hand the save is refused, rather than the number
    // being stored in readable form.
    if (!protection)
      com::Raise(1717, "DonationManage", "A card number cannot be stored: card-data protection is not available.");
    return sql::Lit(com::Variant(protection->Protect(text)), icSTRING);
  }
  return sql::Lit(v, c.kind);
}

// The stored period of a profile from its schedule and today, with the refresh time; false,
// with the profile's period left as it was, when the computation failed (it reports why).
bool SetPeriod(DonationManage& manage, com::Variant& profile) {
  com::Variant start, end;
  // The results arrive in local variables, so a failed computation has not touched the profile
  // yet.
  if (!manage.GetRecurringProfileCurrentPeriod(profile, start, end)) return false;
  com::Put(profile, "CurrentPeriodStart", start);
  com::Put(profile, "CurrentPeriodEnd", end);
  // The stamp keeps the time of day; the daily refresh compares only its date part.
  com::Put(profile, "CurrentPeriodLastUpdate", host::Now());
  return true;
}

// Writes the profile's row: an insert stamped with its creator (the new id read back), or an
// update stamped with its last editor; the current period is worked out first either way.
void WriteProfileRow(DonationManage& manage, com::Variant& profile, bool insert) {
  // Comes first so that an object of the wrong kind raises before any of its members are changed.
  RecurringProfileState& state = StateOf(profile);
  // The stamps and the period must be put on the profile before the column loop, because the loop
  // reads the literals back from the profile's members.
  com::Put(profile, insert ? "CreateUser" : "LastUpdateUser", com::Variant(host::CurrentUserId()));
  com::Put(profile, insert ? "CreateDate" : "LastUpdateDate", host::Now());
  // The result is deliberately not tested: when the period cannot be worked out, that has been
  // reported and the row is still saved with the period the profile already had.
  SetPeriod(manage, profile);
  std::string cols, vals, set;
  bool first = true;
  for (const auto& c : kColumns) {
    // A skipped column leaves the first flag alone, so the separator logic counts only columns
    // that are really written.
    if (!(insert ? c.insert : c.update)) continue;
    const std::string lit = Literal(profile, c);
    // The lists for both statements grow side by side, which keeps each column name and its value
    // at the same position; the branch below uses either cols and vals or set.
    DonationManage::AppendSqlValue(cols, c.column, !first);
    DonationManage::AppendSqlValue(vals, lit, !first);
    DonationManage::AppendSqlValue(set, std::string(c.column) + " = " + lit, !first);
    first = false;
  }
  if (insert) {
    sql::Execute("INSERT INTO donor_recurring_donation_profiles (" + cols + ") VALUES (" + vals + ")");
    state.SetId(sql::Identity(com::Get(profile, "id").ToInt32()));
  } else {
    sql::Execute("UPDATE donor_recurring_donation_profiles SET " + set + " WHERE Id = " +
                 sql::Lit(com::Get(profile, "id"), icNUMBER));
  }
  // Clean after the write, so a second save of the same object writes nothing again.
  state.SetIsNew(com::Variant(false));
  // With IsNew false the next save becomes an edit, and with IsDirty false that edit is skipped.
  // If the statement raises, neither flag is cleared, so a retry takes the same path again.
  state.SetIsDirty(com::Variant(false));
}

}  // namespace

// The caller keeps one flag for the whole statement: the first call writes WHERE and sets it,
// later calls write AND.
void DonationManage::AppendWhereOrAnd(bool& started, std::string& sql) {
  sql += started ? " AND " : " WHERE ";
  started = true;
}

// The id, donor and status criteria are not filled in here. MaxRows 0 means no limit, and empty
// texts add no condition and leave the default order.
com::Variant DonationManage::GetNewRecurringProfilesCriteria() {
  com::Variant c(com::CreateObject(kRecurringCriteriaProgId));
  for (const char* m : {"SearchString", "CustomWhere", "CustomOrderBy"}) com::Put(c, m, std::string());
  com::Put(c, "MaxRows", 0);
  return c;
}

// Without a donor the profile starts with donor 0.
com::Variant DonationManage::GetNewRecurringProfile(const com::Variant& donorId) {
  com::Variant p(com::CreateObject(kRecurringProfileProgId));
  com::Put(p, "FKDonorId", Given(donorId) ? donorId.ToInt32() : 0);
  // Status 1 is the one status for which CurrentPeriod works out a period. Frequency 0 matches
  // none of its special cases and so counts in steps of one month.
  const std::pair<const char*, std::int32_t> defaults[] = {{"Frequency", 0},  {"Status", 1},     {"FKPaymentType", 1},
                                                            {"FKFund", 0},     {"FKCampaign", 1}, {"FKAppeal", 1},
                                                            {"FKHonorarium", 0}, {"CreditExpiresMonth", 0},
                                                            {"CreditExpiresYear", 0}, {"CreditCardType", 1}};
  for (auto [m, v] : defaults) com::Put(p, m, v);
  // The flags are set after the defaults, because putting a member marks the profile as changed. A
  // new profile is clean, yet it is still written on save, since IsNew leads to the insert, which
  // does not look at IsDirty.
  RecurringProfileState& state = StateOf(p);
  state.SetIsNew(com::Variant(true));
  state.SetIsDirty(com::Variant(false));
  return p;
}

// Answers Nothing after a failure, which has then been reported, and an empty list when no profile
// matches. Callers rely on that difference.
com::Variant DonationManage::GetRecurringProfilesBySearch(const com::Variant& searchClass) {
  try {
    if (!IsCriteria(searchClass)) {
      host::ErrorUnexpected("The GetRecurringProfilesBySearch method requires a valid search class", com::Missing());
      return com::Variant::Nothing();
    }
    return FindProfiles(searchClass);
  } catch (const com::ComError& e) {
    host::ErrorUnexpected("GetRecurringProfilesBySearch could not be executed err=" + e.description() + ")");
    return com::Variant::Nothing();
  }
}

// Does the search itself and lets errors pass to GetRecurringProfilesBySearch, which reports them.
// The criteria object must already have been checked there.
com::Variant DonationManage::FindProfiles(const com::Variant& searchClass) {
  {
    auto field = [&](const char* m) { return com::Get(searchClass, m); };
    const com::Variant max = field("MaxRows");
    std::string s = "SELECT ";
    // TOP appears only for a limit above zero; a limit of 25 gives "SELECT TOP 25 * FROM".
    if (Given(max) && max.ToInt32() > 0) s += "TOP " + std::to_string(max.ToInt32());
    s += " * FROM donor_recurring_donation_profiles";
    bool started = false;
    if (Given(field("RecurringProfileId"))) {
      AppendWhereOrAnd(started, s);
      s += "Id = " + sql::Lit(field("RecurringProfileId"), icFOREIGN_KEY);
    }
    if (Given(field("FKDonorId"))) {
      AppendWhereOrAnd(started, s);
      s += "FKDonorId = " + sql::Lit(field("FKDonorId"), icFOREIGN_KEY);
    }
    // Zero is a given value, so a Status of 0 filters on 0; only an unset Status leaves the
    // condition out.
    if (Given(field("Status"))) {
      AppendWhereOrAnd(started, s);
      s += "Status = " + sql::Lit(field("Status"), icNUMBER);
    }
    const std::string search = Given(field("SearchString")) ? field("SearchString").ToString() : std::string();
    if (!search.empty()) {
      // Spaces become wildcards, so "Ann Lee" turns into "%Ann%Lee%" and also finds "Ann B. Lee".
      // The words must still occur in the order typed.
      std::string pattern = "%" + search + "%";
      for (auto& ch : pattern)
        if (ch == ' ') ch = '%';
      AppendWhereOrAnd(started, s);
      s += "Name LIKE " + sql::Lit(com::Variant(pattern), icSTRING);
    }
    const std::string where = Given(field("CustomWhere")) ? field("CustomWhere").ToString() : std::string();
    if (!where.empty()) {
      AppendWhereOrAnd(started, s);
      s += where;
    }
    const std::string order = Given(field("CustomOrderBy")) ? field("CustomOrderBy").ToString() : std::string();
    s += " ORDER BY " + (order.empty() ? std::string("Name") : order);
    com::Variant list(com::CreateObject(kRecurringProfilesProgId));
    // Fetched once for the whole result. It may be null, and loading then goes on with the card
    // fields as they are stored.
    auto protection = GetCardProtection();
    ado::RowReader rows(sql::Query(s));
    // Returns the empty list before the column positions are looked up.
    if (rows.AtEnd()) return list;
    const std::size_t idCol = rows.Column("Id");
    std::vector<std::size_t> cols;
    // This list runs parallel to kColumns, so one index below serves both the stored value and the
    // member it belongs to.
    for (const auto& c : kColumns) cols.push_back(rows.Column(c.column));
    for (; !rows.AtEnd(); rows.MoveNext()) {
      com::Variant p(com::CreateObject(kRecurringProfileProgId));
      // Each stored value goes in through its setter, so a loaded profile reports changes and
      // saving it as it is writes its row, a new period and a new update stamp.
      RecurringProfileState& state = StateOf(p);
      state.SetIsNew(com::Variant(false));
      state.SetIsDirty(com::Variant(false));
      // The id is not among the columns of the table above, so it is set separately through the
      // profile's state.
      state.SetId(rows.Value(idCol));
      for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        com::Variant v = rows.Value(cols[i]);
        // A Null column is not put, which leaves that member as the new object had it.
        if (v.IsNull()) continue;
        // Empty text was stored without protection, so it must not be passed to Reveal.
        if (kColumns[i].secret && protection && v.IsString() && !v.RawString().empty())
          v = com::Variant(protection->Reveal(v.ToString()));
        com::Put(p, kColumns[i].member, v);
      }
      com::Call(list, "Add", p, rows.Value(idCol).ToString());
    }
    return list;
  }
}

com::Variant DonationManage::GetRecurringProfile(const com::Variant& id) {
  // The messages name the id as the caller gave it; an id that is no number is reported by the
  // handler below.
  const std::string given = id.IsMissing() ? std::string() : id.Deref().ToDisplayString();
  try {
    // Numeric text such as "12" is accepted and becomes 12; an id that is not given becomes 0 and
    // is refused just below.
    const std::int32_t key = Given(id) ? id.Deref().ChangeType(com::VT_I4).ToInt32() : 0;
    if (key < 1) {
      host::ErrorUnexpected("Could not retrieve recurring profile because id is not valid (recurringprofileid=" + given + ")",
                            com::Missing());
      return com::Variant::Nothing();
    }
    com::Variant criteria = GetNewRecurringProfilesCriteria();
    com::Put(criteria, "RecurringProfileId", key);
    com::Variant list = GetRecurringProfilesBySearch(criteria);
    // Nothing here means the search failed and has been reported. A count of zero means there is
    // no such profile, and that is answered with Nothing and without a message.
    if (!list.IsObject() || list.IsNothing() || com::Get(list, "Count").ToInt32() < 1) return com::Variant::Nothing();
    return com::Call(list, "Item", 1);
  } catch (const com::ComError& e) {
    host::ErrorUnexpected("GetRecurringProfile could not be executed (recurringprofileid=" + given + ", err=" +
                          e.description() + ")");
    return com::Variant::Nothing();
  }
}

com::Variant DonationManage::GetRecurringProfiles(const com::Variant& donorId) {
  try {
    com::Variant criteria = GetNewRecurringProfilesCriteria();
    // A donor id of 0, like a missing one, leaves the donor condition out, so the profiles of all
    // donors are returned.
    if (Given(donorId) && donorId.ToInt32() != 0) com::Put(criteria, "FKDonorId", donorId.ToInt32());
    return GetRecurringProfilesBySearch(criteria);
  } catch (const com::ComError& e) {
    host::ErrorUnexpected("GetRecurringProfiles could not be executed err=" + e.description() + ")");
    return com::Variant::Nothing();
  }
}

// Create requires that the id names no stored profile; Edit, View and Delete require that it does.
// The output arguments are filled only when the caller passed them: the message on refusal, the
// profile on success.
bool DonationManage::IsValidRecurringProfileAction(const com::Variant& id, const com::Variant& action,
                                                   com::Variant& errorMessage, com::Variant& profile) {
  static const char* const kWords[] = {"Create", "Edit", "View", "Delete"};
  const std::int32_t code = Given(action) ? action.ToInt32() : 0;
  if (code < 1 || code > 4) {
    host::ErrorUnexpected("A valid recurring profile action must be provided.", com::Missing());
    return false;
  }
  // Codes start at 1, so code 2 picks index 1, "Edit".
  const std::string base = std::string("The request to ") + kWords[code - 1] + " the recurring profile is no longer valid.";
  const std::int32_t key = Given(id) ? id.ToInt32() : 0;
  // An id of 0 skips the lookup, which would otherwise report it as an invalid id. Delete with id
  // 0 therefore just answers that the profile no longer exists.
  com::Variant found = key != 0 ? GetRecurringProfile(com::Variant(key)) : com::Variant::Nothing();
  const bool exists = found.IsObject() && !found.IsNothing();
  std::string message;
  if (code != 1 && !exists) message = "The recurring profile no longer exists.</br></br>" + base;
  if (code == 1 && exists) message = "The recurring profile already exists.</br></br>" + base;
  if (!benivo::TrimBlanks(message).empty()) {
    if (!errorMessage.IsMissing()) errorMessage = com::Variant(message);
    return false;
  }
  // Create hands out a fresh profile with donor 0, so the caller still has to set the donor; the
  // other actions return the one that was found.
  if (!profile.IsMissing()) profile = code == 1 ? GetNewRecurringProfile(com::Variant(0)) : found;
  return true;
}

// Writes the row whatever IsDirty says, since a new profile starts clean. Failures are reported
// here and come back as false.
bool DonationManage::InsertRecurringProfile(com::Variant& profile) {
  try {
    WriteProfileRow(*this, profile, true);
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("InsertRecurringProfile", e);
    return false;
  }
}

bool DonationManage::EditRecurringProfile(com::Variant& profile) {
  try {
    // A profile without changes writes nothing and counts as saved.
    if (com::Get(profile, "IsDirty").ToBool()) WriteProfileRow(*this, profile, false);
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("EditRecurringProfile", e);
    return false;
  }
}

// Rights are checked first, then the kind of object, and both refusals return before the document
// is refreshed.
bool DonationManage::UpdateRecurringProfile(com::Variant& profile, const com::Variant& forceUpdate) {
  if (!host::IsAllowed("recurring/edit")) {
    host::MsgBox("Based on your current security settings, you are not authorized to add or update recurring donation "
                 "profiles.  Contact your database administrator",
                 "Not Authorized To Add or Update Recurring Donation Profiles");
    return false;
  }
  if (!IsProfile(profile)) {
    host::ErrorUnexpected("The UpdateRecurringProfile method requires a valid recurring profile object", com::Missing());
    return false;
  }
  bool result = false;
  try {
    // The insert and edit methods report their own errors; the handler here covers reading IsNew.
    result = com::Get(profile, "IsNew").ToBool() ? InsertRecurringProfile(profile) : EditRecurringProfile(profile);
  } catch (const com::ComError& e) {
    host::ReportManageError("UpdateRecurringProfile", e);
  }
  // Leaving the argument out asks for the refresh. It runs whether or not the save succeeded, and
  // outside the try block, so an error in it reaches the caller.
  if (forceUpdate.IsMissing() || forceUpdate.IsEmpty() || forceUpdate.ToBool()) com::Call(host::Document(), "ForceUpdate");
  return result;
}

void DonationManage::UpdateRecurringProfileCurrentPeriod(com::Variant& profile) {
  // Only this module's profiles: an object that merely answers to a profile's names would have
  // its id's row written.
  if (!RecurringProfileState::Of(profile.Deref())) {
    host::ErrorUnexpected("The UpdateRecurringProfileCurrentPeriod method requires a valid recurring profile object",
                          com::Missing());
    return;
  }
  try {
    // A period that cannot be worked out is reported by the computation and nothing is written.
    if (!SetPeriod(*this, profile)) return;
    auto date = [&](const char* member) { return sql::Lit(com::Get(profile, member), icDATE); };
    // Writes the three period columns only; the last-update user and date stay as they were, so a
    // refresh does not look like an edit.
    sql::Execute("UPDATE donor_recurring_donation_profiles SET CurrentPeriodStart = " + date("CurrentPeriodStart") +
                 ", CurrentPeriodEnd = " + date("CurrentPeriodEnd") + ", CurrentPeriodLastUpdate = " +
                 date("CurrentPeriodLastUpdate") + " WHERE Id = " + sql::Lit(com::Get(profile, "id"), icNUMBER));
  } catch (const com::ComError& e) {
    host::ReportManageError("UpdateRecurringProfileCurrentPeriod", e);
  }
}

// An automatic run works at most once for a day that is already recorded and takes only active
// profiles not refreshed today. A manual run takes all profiles; one whose status is not 1 then
// gets the empty period that CurrentPeriod gives it.
void DonationManage::UpdateRecurringProfilesCurrentPeriod(const com::Variant& automaticUpdate, const com::Variant& showProgress,
                                                          const com::Variant& showProgressCount,
                                                          const com::Variant& duringSignin) {
  // Arguments left out mean an automatic run during sign-in, with no forced progress display and a
  // threshold of 1000 profiles.
  const bool automatic = !Given(automaticUpdate) || automaticUpdate.ToBool();
  const bool progress = Given(showProgress) && showProgress.ToBool();
  const std::int32_t progressFrom = Given(showProgressCount) ? showProgressCount.ToInt32() : 1000;
  const bool signin = !Given(duringSignin) || duringSignin.ToBool();
  const char* kTitle = "Recurring Donation Profiles Current Period Update";
  const double today = benivo::clock::Today();
  const com::DateParts parts = com::PartsFromDate(today);
  // Month and day are not padded, as in "3/9/2024". The key is compared as text with the stored
  // setting, so a change of format would make the next automatic run go ahead once more.
  const std::string dayKey = std::to_string(parts.month) + "/" + std::to_string(parts.day) + "/" + std::to_string(parts.year);
  try {
    com::Variant document = host::Document();
    if (automatic) {
      com::Variant last = com::Get(document, "Setting", std::string("RecurringProfilesLastUpdate"));
      if (!last.IsEmpty() && !last.IsNull() && last.ToString() == dayKey) return;
    }
    com::Variant criteria = GetNewRecurringProfilesCriteria();
    if (automatic) {
      const std::string todayLiteral = sql::Lit(com::Variant(com::Date{today}), icDATE);
      // Both dialects cut the time of day off the stored stamp, since a profile refreshed this
      // morning must count as done today.
      const std::string part = host::IsSqlServer()
                                   ? "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME, CurrentPeriodLastUpdate))))"
                                   : "DateValue(CurrentPeriodLastUpdate)";
      com::Put(criteria, "CustomWhere",
               "Status = 1 AND (CurrentPeriodLastUpdate IS NULL OR " + part + " <> " + todayLiteral + ")");
    }
    // A search that fails reports itself and answers no list, which ends the refresh below.
    com::Variant profiles = GetRecurringProfilesBySearch(criteria);
    const std::int32_t count = com::Get(profiles, "Count").ToInt32();
    // Returning here leaves the setting unwritten, so the next automatic call on the same day
    // searches again.
    if (count == 0) {
      if (!automatic) host::MsgBox("There are no recurring donation profiles that need the current period updated.", kTitle);
      return;
    }
    com::Variant shell = com::Get(host::App(), "Shell");
    // With the default threshold an automatic run shows progress for 1000 profiles but not for
    // 999; a manual run shows it only on request.
    const bool shown = progress || (automatic && count >= progressFrom);
    com::Variant script;
    if (shown) {
      com::Variant dialog = com::Get(shell, "Dialog");
      // Set before the dialog is created, because the loop below has to run while the dialog is
      // open.
      com::Put(dialog, "WaitForClose", false);
      com::Variant bar = com::Call(com::Get(host::Module("Provider"), "Dialogs"), "NewDialog", std::string("progressbar"));
      com::Put(bar, "Title", std::string(kTitle));
      com::Put(bar, "Heading", std::string(kTitle));
      com::Put(bar, "Description", std::string("Please be patient while Benivo updates the current period for all the recurring "
                                               "donation profiles. The process should probably only take a few minutes."));
      com::Call(bar, "Create");
      com::Call(dialog, "SetPosition", 535, 185);
      com::Call(shell, "DoEvents");
      script = com::Get(com::Get(dialog, "Document"), "Script");
      com::Call(script, "EnableProgressBar");
      com::Call(script, "SetProgress", -1, 0, std::string("Started updating..."));
      com::Call(shell, "DoEvents");
    }
    // Each profile reports its own failure and the others go on.
    std::int32_t k = 0;
    com::ForEach(profiles, [&](const com::Variant& item) {
      // The update method takes a reference it may change, so the constant item is first copied
      // into a local variant.
      com::Variant p = item;
      UpdateRecurringProfileCurrentPeriod(p);
      if (shown) {
        ++k;
        com::Call(script, "SetProgress", k, count,
                  "Updated " + std::to_string(k) + " of " + std::to_string(count) + " recurring donation profiles...");
        com::Call(shell, "DoEvents");
      }
    });
    if (shown) {
      com::Call(script, "SetProgress", 100, 100, std::string("Finished updating..."));
      com::Call(shell, "DoEvents");
      com::Call(com::Get(shell, "Dialog"), "Close");
    }
    // Written once the loop has ended, even if single profiles reported failures. A manual run
    // records the day too, so an automatic run later that day returns early.
    com::Put(document, "Setting", std::string("RecurringProfilesLastUpdate"), dayKey);
    if (!automatic) host::MsgBox("The process to update the recurring donation profiles current period has completed.", kTitle);
  } catch (const com::ComError& e) {
    const std::string text = "DonationManage:UpdateRecurringProfilesCurrentPeriod:" + e.description();
    // A refresh that fails during sign-in is shown and ends the sign-in.
    if (signin) {
      host::MsgBox(text, "");
      com::Call(com::Get(host::App(), "Security"), "Signout");
    } else {
      host::ErrorUnexpected(text);
    }
  }
}

// Must run inside the caller's transaction: it can fail after some gifts are already gone, and its
// false result is what makes DeleteRecurringProfile leave without committing.
bool DonationManage::DeleteRecurringProfileDonations(std::int32_t recurringId) {
  if (recurringId == 0) {
    host::ErrorUnexpected("Could not delete recurring profile donations because recurring profile id is not valid "
                          "(Recurringid=0)",
                          com::Missing());
    return false;
  }
  try {
    struct Row {
      std::int32_t payment, gift;
      // A payment counts as paid when it has an actual date.
      bool paid, pledge;
    };
    // The rows are read in full and the reader's block ends before anything is removed, so the
    // loop does not delete from tables it is still reading.
    std::vector<Row> found;
    {
      ado::RowReader rows(sql::Query("SELECT dgp.Id, dgp.GiftId, dgp.actualDate, dg.Pledge FROM donor_gifts_payments dgp INNER JOIN "
                                "donor_gifts dg ON dgp.GiftId = dg.Id WHERE dgp.FKRecurringProfileId = " + sql::Number(recurringId)));
      if (!rows.AtEnd()) {
        const std::size_t p = rows.Column("Id"), g = rows.Column("GiftId"), a = rows.Column("actualDate"), l = rows.Column("Pledge");
        for (; !rows.AtEnd(); rows.MoveNext())
          found.push_back(Row{rows.Value(p).ToInt32(), rows.Value(g).ToInt32(), !rows.Value(a).IsNull(), rows.Value(l).ToBool()});
      }
    }
    for (const auto& r : found) {
      // The pledge-payment removal answers nothing; its failures reach this handler as errors.
      if (r.pledge && r.paid) {
        // Only the one payment is taken off, and the pledge itself stays. An unpaid payment of a
        // pledge matches neither branch and is left as it is.
        com::Call(host::Accounting(), "RemovePledgePayment", r.gift, r.payment);
      } else if (!r.pledge && !DeleteGift(r.gift, false, false, true, true)) {
        // Raising ends the loop at the first gift that cannot be deleted; the handler below
        // reports it and answers false.
        com::Raise(1717, "DeleteRecurringProfileDonations", "A gift made under the recurring profile could not be deleted.");
      }
    }
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("DeleteRecurringProfileDonations", e);
    return false;
  }
}

// Checks the right and the id before the transaction opens. Deleting the associated gifts must be
// asked for; a missing argument keeps them.
bool DonationManage::DeleteRecurringProfile(const com::Variant& id, const com::Variant& deleteAssociations) {
  if (!host::IsAllowed("recurring/delete")) {
    host::MsgBox("Based on your current security settings, you are not authorized to delete recurring donation profiles.  "
                 "Contact your database administrator",
                 "Not Authorized To Delete Recurring Donation Profiles");
    return false;
  }
  const std::int32_t key = Given(id) ? id.ToInt32() : 0;
  if (key < 1) {
    host::ErrorUnexpected("Could not delete recurring profile because id is not valid (recurringprofileid=" +
                              std::to_string(key) + ")",
                          com::Missing());
    return false;
  }
  try {
    // Opened before the first change, so that leaving the block without reaching Commit undoes the
    // gift and payment changes together with the profile's.
    sql::Transaction trans;
    // Gifts left standing under a profile that is gone would be a delete reported done that was
    // not: the gifts' failure (already reported) takes the whole delete back.
    if (Given(deleteAssociations) && deleteAssociations.ToBool()) {
      if (!DeleteRecurringProfileDonations(key)) return false;
    } else {
      // The donations stay; their payments no longer name the profile.
      sql::Execute("UPDATE donor_gifts_payments SET FKRecurringProfileId = 0 WHERE FKRecurringProfileId = " +
                   sql::Number(key));
    }
    // The profile's row goes last, after the payments that name it have been dealt with.
    sql::Execute("DELETE FROM donor_recurring_donation_profiles WHERE Id = " + sql::Number(key));
    // Still ahead of the commit, so an error raised by the refresh also takes the delete back and
    // is reported as a failed delete.
    com::Call(host::Document(), "ForceUpdate");
    trans.Commit();
  } catch (const com::ComError& e) {
    host::ErrorUnexpected("Recurring profile could not be deleted (recurring profile=" + std::to_string(key) +
                          ", err=" + e.description() + ")");
    return false;
  }
  return true;
}

}  // namespace donations
