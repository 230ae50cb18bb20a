// ContactManage's seasons and mailing address: month-day checks, a season's date range around
// today, whether an address is in season, whether a new season overlaps the donor's others, the
// address a donor is mailed at, storing it, and the run over every donor with a seasonal address.
//
// The run over every donor holds the whole-database lock unless told not to, the daily run at
// sign-in too: it waits until the other computers have left. One donor's update tells its own
// failure and the run goes on; any other error ends the run unstamped, so the next sign-in tries
// again; a progress dialog that was open then stays open; at sign-in the error is told in a box
// and the user is signed out.
#include <cmath>
#include <cstdlib>
#include <optional>

#include "ContactHost.h"
#include "ado/access_database.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "contact/ContactManage.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/text.h"

namespace donors::contact {

using com::Variant;

namespace {

struct MonthDay {
  int month = 0, day = 0;
  int Key() const { return month * 100 + day; }
};

// A whole number from trimmed text (or a number), else nullopt.
std::optional<int> Whole(const Variant& v) {
  const Variant& d = v.Deref();
  if (d.IsNull() || d.IsEmpty() || d.IsMissing() || d.IsObject()) return std::nullopt;
  double value = 0;
  if (d.IsNumber()) {
    value = d.ToDouble();
  } else if (!com::ParseNumber(benivo::TrimBlanks(d.ToDisplayString()), value)) {
    return std::nullopt;
  }
  if (value != std::floor(value) || std::fabs(value) > 1e6) return std::nullopt;
  return static_cast<int>(value);
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// A sign-in that upgrades the database holds the whole-database lock until it ends, and it took
// it before anybody was signed in: while the modules hear of that sign-in, the row names this
// computer and no user. That lock is this program's own, so the run goes on under it rather
// than asking everybody, itself included, to leave.
bool HeldByThisSignin(const Variant& lock) {
  const Variant info = com::Get(lock, "LockInfo");
  if (!info.IsObject() || info.IsNothing() || com::Get(info, "UserId").ToInt32() != 0) return false;
  const std::string holder = benivo::TrimBlanks(com::Get(info, "ComputerName").ToDisplayString());
  return !holder.empty() && com::NoCaseEqual{}(holder, benivo::TrimBlanks(ado::ComputerInfo().Name()));
}

com::DateParts TodayParts() { return com::PartsFromDate(benivo::clock::Today()); }

// Whether a month or day typed as text can stand in a date's text: digits only once trimmed
// ("1e1" and "3.0" are numbers, but no month of a date).
bool DateTextPart(const Variant& v) {
  const Variant& d = v.Deref();
  if (!d.IsString()) return true;
  const std::string t = benivo::TrimBlanks(d.RawString());
  return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

// A valid season end: numeric, month 1–12, a day that exists in the current year, never 29 Feb.
std::optional<MonthDay> ValidMonthDay(const Variant& month, const Variant& day) {
  if (!DateTextPart(month) || !DateTextPart(day)) return std::nullopt;
  auto m = Whole(month), d = Whole(day);
  if (!m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
  if (*m == 2 && *d == 29) return std::nullopt;
  if (*d > DaysInMonth(TodayParts().year, *m)) return std::nullopt;
  return MonthDay{*m, *d};
}

double DayOf(int year, const MonthDay& md) {
  com::DateParts p;
  p.year = year;
  p.month = md.month;
  p.day = md.day;
  double days = 0;
  if (!com::DateFromParts(p, days)) com::RaiseOverflow("GetSeasonalDateRange");
  return days;
}

struct Range {
  double begin = 0, end = 0;
  bool Holds(double day) const { return begin <= day && day <= end; }
};

// The days a season occupies around `year`; a season that crosses the year end lies in the
// year before or the year after, as today's date decides.
std::optional<Range> SeasonRange(int year, const MonthDay& begin, const MonthDay& end) {
  const com::DateParts today = TodayParts();
  const int todayKey = today.month * 100 + today.day;
  if (begin.Key() <= end.Key()) return Range{DayOf(year, begin), DayOf(year, end)};
  if (todayKey < begin.Key()) return Range{DayOf(year - 1, begin), DayOf(year, end)};
  return Range{DayOf(year, begin), DayOf(year + 1, end)};
}

std::optional<Range> SeasonRange(int year, const Variant& bm, const Variant& bd, const Variant& em, const Variant& ed) {
  auto begin = ValidMonthDay(bm, bd), end = ValidMonthDay(em, ed);
  if (!begin || !end) return std::nullopt;
  return SeasonRange(year, *begin, *end);
}

bool Overlap(const Range& a, const Range& b) {
  return b.Holds(a.begin) || b.Holds(a.end) || a.Holds(b.begin) || a.Holds(b.end);
}

bool Flag(const Variant& v, bool omitted) {
  const Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty()) return omitted;
  return d.ToBool();
}

bool IsActive(const Variant& address) {
  if (!com::Get(address, "Seasonal").ToBool()) return false;
  auto range = SeasonRange(TodayParts().year, com::Get(address, "BegMonth"), com::Get(address, "BegDay"),
                           com::Get(address, "EndMonth"), com::Get(address, "EndDay"));
  return range && range->Holds(benivo::clock::Today());
}

std::string TodayText() {
  const com::DateParts t = TodayParts();
  return std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year);
}

}  // namespace

Variant ContactManage::SeasonalMonthDayIsValid(const Variant& parmMonth, const Variant& parmDay) {
  return Variant(ValidMonthDay(parmMonth, parmDay).has_value());
}

Variant ContactManage::GetSeasonalDateRange(const Variant& parmYear, const Variant& parmBegMonth,
                                            const Variant& parmBegDay, const Variant& parmEndMonth,
                                            const Variant& parmEndDay, Variant& returnBegDate, Variant& returnEndDate) {
  try {
    auto begin = ValidMonthDay(parmBegMonth, parmBegDay), end = ValidMonthDay(parmEndMonth, parmEndDay);
    if (!begin || !end) return Variant(false);
    auto year = Whole(parmYear);
    if (!year) com::RaiseTypeMismatch("GetSeasonalDateRange");
    auto range = SeasonRange(*year, *begin, *end);
    returnBegDate = Variant(com::Date{range->begin});
    returnEndDate = Variant(com::Date{range->end});
    return Variant(true);
  } catch (const com::ComError& e) {
    // No range was formed, so the answer is no.
    ReportUnexpected(SourceMessage("GetSeasonalDateRange", e));
    return Variant(false);
  }
}

Variant ContactManage::SeasonalAddressIsActive(const Variant& Address) {
  try {
    return Variant(IsActive(Address.Deref()));
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("SeasonalAddressIsActive", e));
    return Variant(false);
  }
}

Variant ContactManage::SeasonalAddressRangeIsValid(const Variant& parmAddresses, const Variant& parmAction,
                                                   const Variant& parmAddressId, const Variant& parmBegMonth,
                                                   const Variant& parmBegDay, const Variant& parmEndMonth,
                                                   const Variant& parmEndDay) {
  try {
    // A season that could not be checked is not accepted.
    return Variant(SeasonFits(parmAddresses, parmAction, parmAddressId, parmBegMonth, parmBegDay, parmEndMonth, parmEndDay)
                       .value_or(false));
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("SeasonalAddressRangeIsValid", e));
    return Variant(false);
  }
}

std::optional<bool> ContactManage::SeasonFits(const Variant& parmAddresses, const Variant& parmAction,
                                              const Variant& parmAddressId, const Variant& parmBegMonth,
                                              const Variant& parmBegDay, const Variant& parmEndMonth,
                                              const Variant& parmEndDay) {
  const int year = TodayParts().year;
  auto fail = []() -> std::optional<bool> {
    ReportUser("Error Validating Seasonal Time Period", 1717);
    return std::nullopt;
  };
  auto fresh = SeasonRange(year, parmBegMonth, parmBegDay, parmEndMonth, parmEndDay);
  if (!fresh) return fail();
  const bool addAll = parmAction.Deref().IsString() && parmAction.Deref().RawString() == "add";
  const std::string skipId = parmAddressId.Deref().ToDisplayString();
  bool valid = true, broken = false;
  com::ForEach(parmAddresses.Deref(), [&](const Variant& address) {
    if (!addAll && com::Get(address, "id").ToDisplayString() == skipId) return true;
    if (!com::Get(address, "Seasonal").ToBool()) return true;
    for (int y : {year, year - 1, year + 1}) {
      auto other = SeasonRange(y, com::Get(address, "BegMonth"), com::Get(address, "BegDay"),
                               com::Get(address, "EndMonth"), com::Get(address, "EndDay"));
      if (!other) {
        broken = true;
        return false;
      }
      if (Overlap(*fresh, *other)) {
        valid = false;
        return false;
      }
    }
    return true;
  });
  if (broken) return fail();
  return valid;
}

namespace {

// The first seasonal address in its season, else the primary address when it is not seasonal
// itself, else 0; a failure raises.
std::int32_t MailingAddressOf(const Variant& donor) {
  std::int32_t result = 0;
  const std::int32_t primary = com::Get(donor, "FKprimary").ToInt32();
  com::ForEach(com::Get(donor, "Addresses"), [&](const Variant& address) {
    const std::int32_t id = com::Get(address, "id").ToInt32();
    if (com::Get(address, "Seasonal").ToBool()) {
      if (IsActive(address)) {
        result = id;
        return false;
      }
    } else if (id == primary) {
      result = id;
    }
    return true;
  });
  return result;
}

}  // namespace

Variant ContactManage::CalculateMailingAddress(const Variant& Donor) {
  try {
    return Variant(MailingAddressOf(Donor.Deref()));
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("CalculateMailingAddress", e));
    return Variant(0);
  }
}

void ContactManage::UpdateDonorMailingAddressByDonor(const Variant& Donor, const Variant& RunContactInfoUpdate,
                                                     const Variant& OnlyIfChanged) {
  try {
    Variant donor = Donor.Deref();
    if (!donor.IsObject() || donor.IsNothing()) com::RaiseObjectRequired("UpdateDonorMailingAddressByDonor");
    // Computed before anything is written, and not through the member, whose 0 after a told
    // failure would be stored over the donor's mailing link: a failure here leaves the donor
    // as it was.
    const std::int32_t mailing = MailingAddressOf(donor);
    if (Flag(OnlyIfChanged, false) && mailing == com::Get(donor, "FKmailing").ToInt32()) return;
    const std::int32_t id = com::Get(donor, "id").ToInt32();
    InTransaction([&] {
      Execute("UPDATE donor_donors SET FKmailing = " + Num(Variant(mailing)) + " WHERE id = " + Id(id));
      com::Put(donor, "FKmailing", mailing);
      if (Flag(RunContactInfoUpdate, true))
        UpdateDonorContactInformation(Variant(id), donor, Variant(true), Variant(false), Variant(false));
    });
  } catch (const com::ComError& e) {
    // Told, not raised: the caller (a donor's save, the run over every donor) goes on.
    ReportUnexpected(SourceMessage("UpdateDonorMailingAddressByDonor", e));
  }
}

void ContactManage::UpdateDonorMailingAddressById(const Variant& DonorId, const Variant& RunContactInfoUpdate,
                                                  const Variant& OnlyIfChanged) {
  Variant donor;
  try {
    donor = com::Call(ServicesMember("DonorManage"), "GetDonor", DonorId.Deref());
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("UpdateDonorMailingAddressById", e));
    return;
  }
  UpdateDonorMailingAddressByDonor(donor, RunContactInfoUpdate, OnlyIfChanged);
}

void ContactManage::UpdateDonorsMailingAddress(const Variant& AutomaticUpdate, const Variant& SeasonalOnly,
                                               const Variant& ShowProgress, const Variant& LockDatabase,
                                               const Variant& DuringSignin) {
  static const char* kTitle = "Seasonal Address Update";
  static const char* kProgress = "Performing Seasonal Address Update...";
  const bool automatic = Flag(AutomaticUpdate, true), seasonalOnly = Flag(SeasonalOnly, true);
  const bool showProgress = Flag(ShowProgress, false), duringSignin = Flag(DuringSignin, true);
  const bool lockDatabase = Flag(LockDatabase, true);
  // A run the user asks for rewrites every selected donor: it needs the database right.
  if (!automatic && !CheckRight("settings/database", "update the seasonal addresses", "Update Seasonal Addresses"))
    return;

  Variant lock, dialog, script;
  bool progressOpen = false;
  try {
    const std::string today = TodayText();
    const Variant document = Document();
    if (automatic && com::Get(document, "Setting", "SeasonalAddressLastUpdate").ToDisplayString() == today) return;
    Variant shell = com::Get(App(), "Shell");
    dialog = com::Get(shell, "Dialog");
    Variant context = Variant(benivo::modQuorvane::GetModuleContext());
    while (lockDatabase) {
      Variant message(
          "All users must exit Benivo in order to update the Seasonal Addresses.<br><br>The following computers "
          "are still using Benivo:<br><br><<LOCKDBUSERS>>");
      lock = com::Call(document, "GetDatabaseLock", com::Ref(message), false);
      if (com::Get(lock, "Locked").ToBool() || HeldByThisSignin(lock)) break;
      lock = Variant();
      com::Put(com::Get(dialog, "ClipBoard"), "Value", "errorMessage", message);
      com::Put(dialog, "WaitForClose", true);
      com::Call(context, "LoadDialog", std::int32_t{1}, "dialog-update-mailing-addresses-error.htm", kTitle,
                std::int32_t{435}, std::int32_t{325});
      Variant answer = com::Get(dialog, "ReturnValue");
      com::Call(dialog, "ClearClipboard");
      if (!(answer.IsBool() || answer.IsNumber()) || !answer.ToBool()) return;  // nothing written, not stamped
    }

    ado::RowReader rows(OpenKeyset(seasonalOnly ? "SELECT donor_donors.Id FROM donor_donors LEFT JOIN "
                                                  "donor_contactInfo_addresses ON donor_donors.id = "
                                                  "donor_contactInfo_addresses.FKdonorId WHERE "
                                                  "(donor_contactInfo_addresses.Seasonal <> 0) GROUP BY donor_donors.Id"
                                                : "SELECT donor_donors.Id FROM donor_donors "));
    const std::int32_t count = rows.AtEnd() ? 0 : com::Get(rows.recordset(), "RecordCount").ToInt32();
    if (count < 1) {
      if (!automatic) MsgBox("There are no donors with seasonal addresses.", kTitle);
    } else {
      if (showProgress || (automatic && count >= 1000)) {
        com::Put(dialog, "WaitForClose", false);
        com::Call(context, "LoadDialog", std::int32_t{1}, "dialog-update-mailing-addresses.htm", kTitle,
                  std::int32_t{435}, std::int32_t{200});
        progressOpen = true;
        DoEvents();
        script = com::Get(com::Get(dialog, "Document"), "Script");
        com::Call(script, "SetProgress", std::int32_t{-1}, std::int32_t{0}, kProgress);
        DoEvents();
      }
      Variant contacts = ServicesMember("ContactManage");
      std::int32_t done = 0;
      while (!rows.AtEnd()) {
        const std::int32_t id = rows.Value("id").ToInt32();
        com::Call(contacts, "UpdateDonorMailingAddressById", id, true, automatic);
        if (progressOpen) {
          com::Call(script, "SetProgress", ++done, count, kProgress);
          DoEvents();
        }
        rows.MoveNext();
      }
      rows.Close();
      if (progressOpen) {
        com::Call(script, "SetProgress", std::int32_t{100}, std::int32_t{100}, kProgress);
        DoEvents();
        com::Call(dialog, "Close");
      }
    }
    com::Put(document, "Setting", "SeasonalAddressLastUpdate", today);
    lock = Variant();
  } catch (const com::ComError& e) {
    lock = Variant();
    const std::string message = SourceMessage("UpdateDonorsMailingAddress", e);
    // At sign-in the message is told in a box and the user is signed out again.
    if (duringSignin) {
      MsgBox(message);
      try {
        com::Call(com::Get(App(), "Security"), "Signout");
      } catch (const com::ComError& failed) {
        ReportUnexpected(SourceMessage("UpdateDonorsMailingAddress", failed));
      }
    } else {
      ReportUnexpected(message);
    }
  }
}

}  // namespace donors::contact
