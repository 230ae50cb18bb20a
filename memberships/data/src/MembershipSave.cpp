// The memberships' saving, deletion and validation (see memberships/MembershipsManage.h). Every
// public save and delete is one document transaction: the row, its gifts' links, the donor's
// member-since and renewal dates and the history entry all go together or not at all.
#include <cmath>

#include "Access.h"
#include "ado/row_reader.h"
#include "kit/DataAccess.h"
#include "memberships/LevelManage.h"
#include "memberships/Levels.h"
#include "memberships/ListManage.h"
#include "memberships/Membership.h"
#include "memberships/MembershipsManage.h"

namespace memberships {

using com::Variant;
using namespace detail;

namespace {

enum HistoryAction : std::int32_t { historyInsert = 1, historyUpdate = 2, historyDelete = 3 };

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

const std::string kGone = "\r\nIt may have been deleted by another user.";

// A failure told under an operation's name ("MembershipsManage:<operation>:" and the
// description, 1717) and raised.
[[noreturn]] void ReportAs(const std::string& operation, const com::ComError& e) {
  const std::string told = "MembershipsManage:" + operation + ":" + e.description();
  ReportUnexpected(told, 1717);
  com::Raise(1717, "MembershipsManage", told);
}

// A write step under its own name: the operation that ran the step then tells its failure again
// under the operation's name.
template <class F>
void Step(const char* step, F&& work) {
  try {
    work();
  } catch (const com::ComError& e) {
    ReportAs(step, e);
  }
}

std::string DefaultDescription(const char* verb, cMembership& m, const std::string& donor) {
  return std::string(verb) + " membership " + Quoted(m.Display()) + " for " + Quoted(donor);
}

// The history entry of a write: each field the membership's own entry presets, the defaults
// otherwise (a status change's description over a preset one); linked to the membership (12)
// and its donor (1).
void WriteHistory(cMembership& m, std::int32_t action, const std::string& description, bool ownDescription = false) {
  if (!m.Flag("HistoryRecord")) return;
  const Variant history = History();
  const Variant entry = com::Call(history, "GetNewHistoryEntry");
  const Variant preset = m.HasHistoryEntry() ? m.HistoryEntry() : Variant();
  auto pick = [&](const char* member, const Variant& fallback) {
    Variant v = preset.IsObject() ? com::Get(preset, member) : Variant();
    const bool unset = v.IsEmpty() || v.IsNull() || v.ToDisplayString().empty() || (v.IsNumber() && v.ToDouble() == 0);
    com::Put(entry, member, unset ? fallback : v);
  };
  pick("Source", Variant(std::int32_t{2}));
  pick("Group", Variant(std::int32_t{10}));
  pick("Action", Variant(action));
  pick("Target", Variant(std::int32_t{16}));
  if (ownDescription)
    com::Put(entry, "Description", description);
  else
    pick("Description", Variant(description));
  com::Call(entry, "AddEntity", m.Int("Id"), std::int32_t{12});
  com::Call(entry, "AddEntity", m.Int("FKDonorId"), std::int32_t{1});
  com::Call(history, "InsertHistoryEntry", entry);
}

// The literals of the columns both the insert and the update write, in the table's order.
struct Literals {
  explicit Literals(const cMembership& m)
      : donor(Sql(m.Field("FKDonorId"), kNumber)),
        program(Sql(m.Field("FKMembershipProgram"), kNumber)),
        level(Sql(m.Field("FKMembershipLevel"), kNumber)),
        dues(Sql(m.Field("Dues"), kNumber)),
        duesPaid(Sql(m.Field("DuesPaid"), kNumber)),
        start(Sql(m.Field("StartDate"), kDate)),
        expire(Sql(m.Field("ExpireDate"), kDate)),
        inactive(Sql(m.Field("InactiveDate"), kDate)),
        benefit(Sql(m.Field("BenefitSent"), kDate)),
        statusChange(Sql(m.Field("StatusChangeDate"), kDate)),
        status(Sql(m.Field("FKMembershipStatus"), kNumber)),
        type(Sql(m.Field("MembershipType"), kNumber)),
        notes(Sql(m.Field("Notes"), kText)),
        from(Sql(m.Field("FromMembershipId"), kNumber)) {}
  std::string donor, program, level, dues, duesPaid, start, expire, inactive, benefit, statusChange, status, type, notes,
      from;
};

// A new membership's row, its key, the donor's member-since date, the renewal date and the
// history entry.
void InsertMembership(MembershipsManage& manage, cMembership& m, Unit& unit) {
  Step("InsertMembership", [&] {
    m.Put("CreateUser", Variant(CurrentUserId()));
    m.Put("CreateDate", Variant(Now()));
    const Literals l(m);
    Execute("INSERT INTO donor_memberships (FKDonorId, FKMembershipProgram, FKMembershipLevel, Dues, DuesPaid, StartDate, "
            "ExpireDate, InactiveDate, BenefitSent, StatusChangeDate, FKMembershipStatus, MembershipType, Notes, "
            "CreateUser, CreateDate, FromMembershipId) VALUES (" +
            l.donor + ", " + l.program + ", " + l.level + ", " + l.dues + ", " + l.duesPaid + ", " + l.start + ", " +
            l.expire + ", " + l.inactive + ", " + l.benefit + ", " + l.statusChange + ", " + l.status + ", " + l.type +
            ", " + l.notes + ", " + Sql(m.Field("CreateUser"), kNumber) + ", " + Sql(m.Field("CreateDate"), kDate) + ", " +
            l.from + ")");
    TakeNewKey(m, unit);
    // The donor's first membership gives the donor its member-since date, unless it has one; the
    // donor is saved by the donors module (no refresh, no last-action stamp).
    const Variant donors = com::Get(com::Get(modkit::Modules(), "Donor"), "DonorManage");
    const Variant donor = com::Call(donors, "GetDonor", m.Int("FKDonorId"));
    const Variant since = com::Get(donor, "MemberSince");
    const bool noDate = since.IsEmpty() || since.IsNull() || since.ToDate().days == 0;
    if (noDate && com::Get(com::Get(donor, "Memberships"), "Count").ToInt32() == 1) {
      com::Put(donor, "MemberSince", m.Field("StartDate"));
      com::Call(donors, "UpdateDonor", donor, false, false);
    }
    // The renewal date before the history entry.
    manage.ChangeDonorRenewalDate(Variant(m.Int("FKDonorId")));
    WriteHistory(m, historyInsert, DefaultDescription("Added", m, DonorDisplay(m.Int("FKDonorId"))));
  });
}

// A stored membership's row when it changed (a status change named in the history), then the
// history entry and the renewal date, which an unchanged membership gets too.
void EditMembership(MembershipsManage& manage, cMembership& m) {
  Step("EditMembership", [&] {
    std::string description = DefaultDescription("Edited", m, DonorDisplay(m.Int("FKDonorId")));
    bool statusChanged = false;
    if (m.IsDirty()) {
      // A row deleted meanwhile is told, not updated by a statement that finds nothing.
      const auto stored = MembershipsManage::Find(m.Int("Id"));
      if (!stored) com::Raise(1717, "MembershipsManage", "The membership no longer exists." + kGone);
      if (stored->FKMembershipStatus() != m.FKMembershipStatus()) {
        description += ", changed status from '" + ListManage::StatusValue(stored->FKMembershipStatus()) + "' to '" +
                       ListManage::StatusValue(m.FKMembershipStatus()) + "'";
        statusChanged = true;
      }
      m.Put("LastUpdateUser", Variant(CurrentUserId()));
      m.Put("LastUpdateDate", Variant(Now()));
      const Literals l(m);
      Execute("UPDATE donor_memberships SET FKDonorId = " + l.donor + ",  FKMembershipProgram = " + l.program +
              ",  FKMembershipLevel = " + l.level + ",  Dues = " + l.dues + ",  DuesPaid = " + l.duesPaid +
              ",  StartDate = " + l.start + ",  ExpireDate = " + l.expire + ",  InactiveDate = " + l.inactive +
              ",  BenefitSent = " + l.benefit + ",  StatusChangeDate = " + l.statusChange +
              ",  FKMembershipStatus = " + l.status + ",  MembershipType = " + l.type + ",  Notes = " + l.notes +
              ",  LastUpdateUser = " + Sql(m.Field("LastUpdateUser"), kNumber) +
              ",  LastUpdateDate = " + Sql(m.Field("LastUpdateDate"), kDate) + ",  FromMembershipId = " + l.from +
              " WHERE Id = " + Num(m.Int("Id")));
    }
    WriteHistory(m, historyUpdate, description, statusChanged);
    manage.ChangeDonorRenewalDate(Variant(m.Int("FKDonorId")));
  });
}

bool EmptyDate(com::Date d) { return std::trunc(d.days) == 0; }

// A check's report; whatever the host raises from it goes to the caller as it is.
void Tell(const std::string& message, std::int32_t code, bool stop) {
  try {
    ReportUser(message, code, stop);
  } catch (const Reported&) {
    throw;
  } catch (const com::ComError& e) {
    throw Reported(e);
  }
}
// A check that fails without stop: told to the user, validation answers False.
bool Refused(const std::string& message, std::int32_t code) {
  Tell(message, code, false);
  return false;
}
// A check that fails with stop: told to the user and raised to the caller.
[[noreturn]] void Stopped(const std::string& message, std::int32_t code) {
  Tell(message, code, true);
  StopReported(code, message);
}

// A call without a membership: the report, then the operation's own report of that failure
// ("MembershipsManage:<operation>:" and the text, 1717), which is what the caller gets.
[[noreturn]] void RefuseWithout(const std::string& operation, const std::string& message) {
  try {
    ReportUnexpected(message);
    com::Raise(1717, "MembershipsManage", message);
  } catch (const com::ComError& e) {
    ReportAs(operation, e);
  }
}

// The membership's record lock, held while the answer lives. Another user's lock is told by the
// document, holder and time, and raised with that text; a document that answers the lock not
// taken without raising gets its text raised here, so nothing is written under another's lock.
Variant HeldLock(std::int32_t id) {
  Variant message;
  const Variant lock =
      com::Call(events::kit::Document(), "GetLock", std::string("membership"), id, Variant::ByRef(message), true);
  if (lock.IsObject() && !lock.IsNothing() && com::Get(lock, "Locked").ToBool()) return lock;
  const std::string told = message.IsEmpty() || message.IsNull() ? std::string() : message.ToDisplayString();
  com::Raise(1000, "MembershipsManage", told.empty() ? "The membership is locked by another user" : told);
}

// The membership's gifts, each deleted through the donations module, under the membership's
// lock (taken again: the holder is granted it); a failure is told as this step's and raised.
void DeleteMembershipDonations(std::int32_t id) {
  Step("DeleteMembershipDonations", [&] {
    const Variant lock = HeldLock(id);
    std::vector<std::int32_t> gifts;
    Variant rs = DataSet("SELECT Id FROM donor_gifts WHERE FKMembershipId= " + Num(id));
    for (ado::RowReader rows(rs); !rows.AtEnd(); rows.MoveNext()) gifts.push_back(rows.Value(std::size_t{0}).ToInt32());
    const Variant donations = com::Get(com::Get(modkit::Modules(), "Donation"), "Donations");
    for (std::int32_t gift : gifts)
      if (!com::Call(donations, "Delete", gift, false).ToBool())  // a refused gift undoes the whole delete
        com::Raise(1717, "MembershipsManage", "The donation " + Num(gift) + " could not be deleted");
  });
}

// The eleven checks of a membership, in order; the first that fails is told and ends them.
bool Checks(cMembership& m);

}  // namespace

bool MembershipsManage::ValidateMembership(Variant& MembershipObject) {
  if (MembershipObject.Deref().IsNothing())
    RefuseWithout("ValidateMembership", "The Validate method requires a valid membership object");
  // Anything else that is not a membership (Empty, another object), like a check that cannot be
  // made (a record that cannot be read), is told under the check's own name; the checks' reports
  // reach the caller as they are.
  try {
    auto* found = Maybe<cMembership>(MembershipObject);
    if (!found) com::RaiseTypeMismatch("MembershipsManage");
    return Checks(*found);
  } catch (const Reported&) {
    throw;
  } catch (const com::ComError& e) {
    ReportAs("ValidateMembership", e);
  }
}

namespace {

bool Checks(cMembership& m) {
  if (m.Int("FKDonorId") < 1) Stopped("The membership donor is required.", 1500);
  if (m.Int("FKMembershipProgram") < 1) Stopped("The membership program is required.", 1502);
  if (m.Int("FKMembershipLevel") < 1) Stopped("The membership level is required.", 1502);
  if (!DonorExists(m.Int("FKDonorId"))) return Refused("The membership donor no longer exists." + kGone, 1506);
  const com::Date start = m.When("StartDate"), expire = m.When("ExpireDate");
  if (EmptyDate(start)) Stopped("The membership start date is required.", 1503);
  // A level deleted meanwhile is told like the other records that are gone.
  auto level = LevelManage::Find(m.Int("FKMembershipLevel"));
  if (!level) return Refused("The selected membership level no longer exists." + kGone, 1506);
  const bool lifetime = level->Int("Duration") == kLifetime;
  if (lifetime && !EmptyDate(expire))
    Stopped("The membership expire date must be blank for a lifetime membership.", 1503);
  if (!lifetime && EmptyDate(expire)) Stopped("The membership expire date is required.", 1503);
  if (!lifetime && start.days > expire.days)
    return Refused("The start date must be earlier than the expire date.", 1506);
  const std::int32_t type = m.Int("MembershipType");
  if (type < 0 || type > 4) return Refused("The selected membership type no longer exists." + kGone, 1506);
  const std::int32_t status = m.FKMembershipStatus();
  // The status code list, hidden statuses included, asked for the status's text.
  if (status != 0 && !CodeListContains("membershipstatus", Variant(std::to_string(status))))
    return Refused("The selected membership status no longer exists." + kGone, 1508);
  if (EmptyDate(m.When("InactiveDate")) && m.StatusType() == 3)
    return Refused("The inactive date is required if the membership status type indicates the membership has been "
                   "deactivated.",
                   1517);
  return true;
}

}  // namespace

bool MembershipsManage::UpdateMembership(const Variant& MembershipObject, const Variant& Validate,
                                         const Variant& ForceUpdate) {
  if (!modkit::IsAllowed("memberships/edit")) {
    com::Call(modkit::Shell(), "MsgBox",
              "Based on your current security settings, you are not authorized to add or update a membership.  Contact "
              "your database administrator",
              "Not Authorized To Add or Update Membership");
    return false;
  }
  auto* m = Maybe<cMembership>(MembershipObject);
  if (!m) {
    RefuseWithout("UpdateMembership", "The UpdateMembership method requires a valid membership object");
  }
  com::ComPtr<cMembership> held(m);
  // A stored membership's lock is taken under the save's own report; the checks run outside it.
  Variant lock;
  if (!m->IsNew() && !Trapped("MembershipsManage:UpdateMembership:", [&] { lock = HeldLock(m->Int("Id")); }, ""))
    return false;
  Variant object(held.get());
  if ((!Given(Validate) || Validate.Deref().ToBool()) && !ValidateMembership(object)) return false;
  const bool ok = Trapped("MembershipsManage:UpdateMembership:", [&] {
    Unit unit;
    if (m->IsNew()) {
      InsertMembership(*this, *m, unit);
      // The row is stored: a second save of the same object updates it rather than inserting
      // the membership twice. IsDirty stays as it was.
      unit.AfterCommit([held] { held->SetIsNew(Variant(false)); });
    } else {
      EditMembership(*this, *m);
    }
    unit.Commit();
  }, "");
  if (ok && (!Given(ForceUpdate) || ForceUpdate.Deref().ToBool())) RefreshPages();
  return ok;
}

bool MembershipsManage::DeleteMembership(const Variant& MembershipId, const Variant& DeleteAssociations,
                                         Variant& MembershipObject) {
  if (!modkit::IsAllowed("memberships/delete")) {
    com::Call(modkit::Shell(), "MsgBox",
              "Based on your current security settings, you are not authorized to delete a membership.  Contact your "
              "database administrator",
              "Not Authorized To Delete Membership");
    return false;
  }
  const auto told = [&MembershipId](const com::ComError& e) {
    ReportUnexpected("Membership could not be deleted (membership=" + Text(MembershipId) + ", err=" + e.description() + ")",
                     1717);
  };
  // Deleting the gifts asks the donations module, whose own rights check refuses them; a refusal
  // undoes the whole deletion. An argument that does not convert is told as the deletion's failure.
  bool withGifts = false;
  std::int32_t id = 0;
  try {
    id = MembershipId.Deref().ToInt32();
    withGifts = Given(DeleteAssociations) && DeleteAssociations.Deref().ToBool();
  } catch (const com::ComError& e) {
    told(e);
    throw;
  }
  // An id that names no row: its report, then the deletion's own report of that failure, which
  // is what the caller gets.
  if (id <= 0) {
    const std::string message =
        "Could not delete membership because membership id is not valid (membershipid=" + Num(id) + ")";
    try {
      ReportUnexpected(message);
      com::Raise(1717, "MembershipsManage", message);
    } catch (const com::ComError& e) {
      told(e);
      throw;
    }
  }
  Variant lock;
  try {
    lock = HeldLock(id);
  } catch (const com::ComError& e) {
    told(e);
    return false;
  }
  com::ComPtr<cMembership> m;
  if (!MembershipObject.IsMissing()) m = com::ComPtr<cMembership>(Maybe<cMembership>(MembershipObject));
  if (!m) m = Find(id);
  if (!m) return false;
  const std::int32_t donorId = m->Int("FKDonorId");
  bool deleted = false;
  try {
    Unit unit;
    const std::string donor = DonorDisplay(donorId);
    if (withGifts) {
      DeleteMembershipDonations(id);
    } else {
      Execute("UPDATE donor_gifts SET FKMembershipId = 0 WHERE FKMembershipId = " + Num(id));
    }
    Execute("DELETE FROM donor_memberships WHERE Id = " + Num(id));
    WriteHistory(*m, historyDelete, DefaultDescription("Deleted", *m, donor));
    ChangeDonorRenewalDate(Variant(donorId));
    unit.Commit();
    deleted = true;
  } catch (const com::ComError& e) {
    told(e);
    return false;
  }
  RefreshPages();
  return deleted;
}

}  // namespace memberships
