// Merging one donor into another (MergeDonors): the checks before (the right to merge; two
// different donors, neither deleted; both record locks; use by the events and
// volunteers add-ins; registrations both hold with the fundraising service), then one document
// transaction that fills the survivor's unset fields, copies the contact items, moves or copies
// everything else the merged-away donor owns, saves the survivor, records the merge and deletes
// the merged-away donor. Any step that fails or refuses rolls the whole merge back.
//
// Where the first design lost or bent data, the steps keep it: a survivor's valid key is never
// replaced by an unset one; every custom text field is merged; every action assignment moves
// (one already held by the survivor stays behind); the memberships of hidden mailing lists are
// copied as well; honorarium notifications are not doubled;
// a gift's credited donor is re-pointed only where it named the merged-away donor; the
// survivor's giving is counted after its gifts moved; the accounting id carries over when the
// survivor has none.
#include <set>

#include "Host.h"
#include "ado/row_reader.h"
#include "Writes.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "donors/ContactCopy.h"
#include "donors/Donor.h"
#include "donors/DonorFields.h"
#include "donors/DonorManage.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors {

using namespace writes;

namespace {

constexpr std::int32_t kFieldCheck = 6;  // a check-box custom field's type

std::string Display(const Donor& d) { return d.Field(Ids().Display).ToDisplayString(); }
com::Variant AsVariant(Donor& d) { return com::Variant(static_cast<com::IDispatch*>(&d)); }
std::string TrimText(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Runs one merge step; its failure is reported under its own name, then always handed on.
template <class F>
void Step(const char* name, F&& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    try {
      host::ReportManageError(name, e);
    } catch (const com::ComError&) {
      // The report raised its own copy of the failure: the original is handed on below.
    }
    throw;
  }
}

void Tell(bool suppress, com::Variant& suppressed, const std::string& text, const std::string& title) {
  if (suppress)
    suppressed.Deref() = com::Variant(text);
  else
    MsgBox(text, title);
}

bool UsedInAddinsChecked(Donor& from, bool suppress, com::Variant& suppressed);

// The add-in check reports its own failure; when the report returns, the merge goes on as if
// the donor were not used, and when it raises, the merge ends with that error.
bool UsedInAddins(Donor& from, bool suppress, com::Variant& suppressed) {
  try {
    return UsedInAddinsChecked(from, suppress, suppressed);
  } catch (const com::ComError& e) {
    host::ReportManageError("DonorUsedInAddins", e);
    return false;
  }
}

bool UsedInAddinsChecked(Donor& from, bool suppress, com::Variant& suppressed) {
  auto flag = [](const char* key) {
    com::Variant v = com::Call(host::Document(), "Setting", key);
    if (v.IsNull() || v.IsEmpty() || v.ToDisplayString().empty()) return false;
    try {
      return v.ToBool();
    } catch (const com::ComError&) {
      return false;  // a flag that is no yes/no value counts as not set
    }
  };
  auto probe = [&](std::initializer_list<const char*> tables) {
    for (const char* t : tables) {
      ado::RowReader rows(DataSet(std::string("SELECT TOP 1 FKDonorId FROM ") + t + " WHERE FKDonorId = " +
                             Lit(com::Variant(from.Id()), benivo::icNUMBER)));
      if (!rows.AtEnd()) return true;
    }
    return false;
  };
  const bool events = flag("events-addin-init") &&
                      probe({"events_list_eventcoordinators", "events_event_participants", "events_event_reservations"});
  const bool volunteers =
      flag("volunteer-addin-init") && probe({"volunteer_volunteer_info", "volunteer_list_volunteermanagers",
                                            "volunteer_list_jobmanagers", "volunteer_job_assignments",
                                            "volunteer_volunteer_hours"});
  if (!events && !volunteers) return false;
  std::string text = Display(from) + " cannot be merged into another donor since it is used in";
  if (events) text += " Benivo Events";
  if (events && volunteers) text += " and";
  if (volunteers) text += " Benivo Volunteers";
  Tell(suppress, suppressed, text + ".", "Donor Merge");
  return true;
}

bool ShareRegistrations(Donor& from, Donor& to, std::string& message) {
  auto count = [&](const char* table, const char* key, const char* a1, const char* a2, const char* t1, const char* t2) {
    const std::string sql = std::string("SELECT COUNT(*) FROM ((SELECT ") + key + ", FKDonorId FROM " + table + " " + a1 +
                            " WHERE FKDonorId = " + Lit(com::Variant(from.Id()), benivo::icNUMBER) + ") " + t1 +
                            " INNER JOIN (SELECT " + key + ", FKDonorId FROM " + table + " " + a2 +
                            " WHERE FKDonorId = " + Lit(com::Variant(to.Id()), benivo::icNUMBER) + ") " + t2 + " ON " +
                            t1 + "." + key + " = " + t2 + "." + key + ")";
    com::Variant v = Scalar(sql);
    return v.IsEmpty() || v.IsNull() ? 0 : v.ToInt32();
  };
  const int teams = count("varedidadid_teams_members", "FKTeamId", "ftm1", "ftm2", "FT1", "FT2");
  const int events = count("varedidadid_events_participants", "FKEventId", "fep1", "fep2", "FE1", "FE2");
  if (teams < 1 && events < 1) return false;
  message = Display(from) + " and " + Display(to) + " both registered for at least one of the same";
  if (events > 0) message += " fundraising events";
  if (events > 0 && teams > 0) message += " and the same";
  if (teams > 0) message += " fundraising teams";
  message += ".";
  return true;
}

// ---- the re-pointing steps ----

// The merged donor's contact items onto the survivor, through the contact manager's member that
// only the module calls (it is not on the manager's interface).
void CopyContactInformation(Donor& from, Donor& to) {
  const com::ComPtr<com::IDispatch> manager = host::CreateManager(host::kContactManage);
  auto* copy = dynamic_cast<ContactCopy*>(manager.get());
  if (!copy) com::Raise(438, "DonorManage", "Object doesn't support this property or method");
  copy->CopyDonorContactInformation(AsVariant(from), AsVariant(to));
}

void CopyDonorGroups(Donor& from, Donor& to) {
  com::Variant mine = to.Groups();
  std::vector<com::Variant> add;
  com::ForEach(from.Groups(), [&](const com::Variant& group) {
    com::Variant id = com::Get(group, "id");
    com::Variant found;
    try {
      found = com::Call(mine, "ItemByKey", id.ToDisplayString());
    } catch (const com::ComError&) {
      // A failed lookup means the survivor is not in the group.
    }
    if (!found.IsObject() || found.IsNothing()) add.push_back(id);
  });
  for (auto& id : add) to.AddToGroup(id);
}

void CopyRelationships(Donor& from, Donor& to) {
  com::Variant manage = DonorService("Relationship");
  std::vector<com::Variant> copies;
  com::ForEach(from.Relationships(), [&](const com::Variant& r) {
    if (com::Get(r, "RelDonorId").ToInt32() == to.Id()) return;  // it would point at the survivor itself
    com::Variant copy = com::Call(manage, "GetNewRelationship");
    for (const char* m : {"DonorRoleId", "RelDonorRoleId", "RelDonorId", "RelDonorType", "Notes"})
      com::Put(copy, m, com::Get(r, m));
    com::Put(copy, "DonorId", to.Id());
    copies.push_back(copy);
  });
  for (auto& copy : copies) com::Call(manage, "InsertRelationship", copy, false);
}

void MoveInteractions(Donor& from, Donor& to) {
  // Every entity assignment moves; one whose action the survivor already holds stays behind.
  // Without the actions' tables there is nothing to move.
  if (!HasTable("actions_assignments")) return;
  Execute("UPDATE actions_assignments SET AssignFKEntityId = " + Num(to.Id()) +
          " WHERE AssignIsUser = 0 AND AssignFKEntityId = " + Num(from.Id()) +
          " AND AssignFKActionId NOT IN (SELECT AssignFKActionId FROM actions_assignments WHERE AssignIsUser = 0 AND "
          "AssignFKEntityId = " + Num(to.Id()) + ")");
}

void CopyMailingLists(Donor& from, Donor& to) {
  com::Variant listManage = DonorService("ListManage"), mailing = DonorService("MailingManage");
  // Hidden lists too: a membership left with the merged-away donor would go with its deletion.
  com::Variant lists = com::Call(listManage, "GetMailingLists", std::int32_t{-1}, true);
  std::vector<com::Variant> ids;
  com::ForEach(lists, [&](const com::Variant& list) { ids.push_back(com::Get(list, "id")); });
  for (auto& id : ids)
    if (com::Call(mailing, "IsInMailingList", from.Id(), id).ToBool())
      com::Call(mailing, "AddToMailingList", to.Id(), id, false);
}

std::vector<std::int32_t> Ints(const std::string& sql) {
  std::vector<std::int32_t> out;
  ado::RowReader rows(DataSet(sql));
  for (; !rows.AtEnd(); rows.MoveNext()) out.push_back(rows.Value(std::size_t{0}).ToInt32());
  rows.Close();
  return out;
}

void CopyHonorariumNotifications(Donor& from, Donor& to) {
  const auto theirs = Ints("SELECT FKListId FROM donor_list_honorariums_notify WHERE FKContentId = " + Num(from.Id()));
  if (theirs.empty()) return;
  const auto mine = Ints("SELECT FKListId FROM donor_list_honorariums_notify WHERE FKContentId = " + Num(to.Id()));
  std::set<std::int32_t> held(mine.begin(), mine.end());
  com::Variant attributes = com::Get(com::Get(com::Get(host::App(), "Modules"), "Donation"), "AttributeManage");
  for (std::int32_t list : theirs)
    if (held.insert(list).second) com::Call(attributes, "AddToNotifyList", to.Id(), list);
}

void MoveGifts(Donor& from, Donor& to) {
  const std::string f = Num(from.Id()), t = Num(to.Id());
  Execute("UPDATE donor_gifts SET FKCreditId = " + t + " WHERE FKCreditId = " + f);
  Execute("UPDATE donor_gifts SET DonorId = " + t + " WHERE DonorId = " + f);
  Execute("UPDATE donor_gifts_payments_credits SET CreditDonorId = " + t + " WHERE CreditDonorId = " + f);
  // Counted now, after the move: the survivor's statistics were read before it had these gifts.
  if (to.Field(Ids().EntityType).ToInt32() != 1) return;
  const auto gifts = Scalar("SELECT COUNT(*) FROM donor_gifts WHERE DonorId = " + t).ToInt32();
  const auto credits = Scalar("SELECT COUNT(*) FROM donor_gifts_payments_credits WHERE CreditDonorId = " + t).ToInt32();
  if (gifts > 0 || credits > 0) to.SetField(Ids().EntityType, com::Variant(std::int16_t{0}));
}

void MoveGrants(Donor& from, Donor& to) {
  if (!HasTable("donor_grants")) return;
  Execute("UPDATE donor_grants SET FKDonorId = " + Num(to.Id()) + " WHERE FKDonorId = " + Num(from.Id()));
}

void MoveMemberships(Donor& from, Donor& to) {
  // The memberships' tables and manager come with their module; without its tables no donor
  // holds a membership and the module is not there to ask.
  if (!HasTable("donor_memberships") || !HasTable("donor_list_membership_statuses")) return;
  auto scan = [](Donor& d, bool& active, bool& pending) {
    com::ForEach(d.Memberships(), [&](const com::Variant& m) {
      const std::int32_t type = com::Get(m, "statustype").ToInt32();
      active = active || type == 1;
      pending = pending || type == 2;
    });
  };
  bool fromActive = false, fromPending = false, toActive = false, toPending = false;
  scan(from, fromActive, fromPending);
  scan(to, toActive, toPending);
  com::Variant inactive = Scalar("SELECT TOP 1 id FROM donor_list_membership_statuses WHERE statustype = " +
                                 Lit(com::Variant(std::int32_t{3}), benivo::icNUMBER) + " ORDER BY [order]");
  if (inactive.IsEmpty() || inactive.IsNull())
    com::Raise(kCode, "MoveMemberships", "No membership status of the type Inactive exists.");
  Step("MoveMemberships", [&] {
    auto retire = [&](std::int32_t statusType) {
      Execute("UPDATE donor_memberships SET FKMembershipStatus = " + Num(inactive.ToInt32()) + ", InactiveDate = " +
              Lit(com::Variant(com::Date{benivo::clock::Today()}), benivo::icDATE) + " WHERE FKDonorId = " +
              Num(from.Id()) + " AND FKMembershipStatus IN (SELECT id FROM donor_list_membership_statuses WHERE "
              "statustype = " + Num(statusType) + ")");
    };
    if (fromActive && toActive) retire(1);
    if (fromPending && toPending) retire(2);
    Execute("UPDATE donor_memberships SET FKDonorId = " + Num(to.Id()) + " WHERE FKDonorId = " + Num(from.Id()));
    com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "Memberships"), "MembershipsManage"),
              "ChangeDonorRenewalDate", to.Id());
  });
}

void MoveRecurringProfiles(Donor& from, Donor& to) {
  Execute("UPDATE donor_recurring_donation_profiles SET FKDonorId = " + Num(to.Id()) + " WHERE FKDonorId = " +
          Num(from.Id()));
}

void MoveVaredIdadidRecords(Donor& from, Donor& to) {
  const std::string f = Num(from.Id()), t = Num(to.Id());
  Execute("UPDATE varedidadid_contacts SET FKDonorId = " + t + " WHERE FKDonorId = " + f);
  Execute("UPDATE donor_gifts_payments SET FundraiserId = " + t + " WHERE FundraiserId = " + f);
  Execute("UPDATE varedidadid_events_participants SET RegistrationPaidForDonorId = " + t +
          " WHERE RegistrationPaidForDonorId = " + f);
  Execute("UPDATE varedidadid_events_participants SET RegistrationPaidByDonorId = " + t +
          " WHERE RegistrationPaidByDonorId = " + f);
  // A team or event both are registered for keeps the survivor's row: the merged-away donor's
  // duplicate goes (the user agreed to it), and the rest move, two statements per table.
  for (const auto& [table, key] : {std::pair{"varedidadid_teams_members", "FKTeamId"},
                                   std::pair{"varedidadid_events_participants", "FKEventId"}}) {
    Execute(std::string("DELETE FROM ") + table + " WHERE FKDonorId = " + f + " AND " + key + " IN (SELECT " + key +
            " FROM " + table + " WHERE FKDonorId = " + t + ")");
    Execute(std::string("UPDATE ") + table + " SET FKDonorId = " + t + " WHERE FKDonorId = " + f);
  }
}

void CarryAccountingId(Donor& from, Donor& to) {
  com::Variant theirs = Scalar("SELECT accountingId FROM donor_donors WHERE id = " + Num(from.Id()));
  if (theirs.IsEmpty() || theirs.IsNull() || TrimText(theirs.ToDisplayString()).empty()) return;
  Execute("UPDATE donor_donors SET accountingId = " + Lit(theirs, benivo::icSTRING) + " WHERE id = " + Num(to.Id()) +
          " AND (accountingId IS NULL OR accountingId = " + Lit(com::Variant(""), benivo::icSTRING) + ")");
}

}  // namespace

// ---- the field merge ----

void DonorManage::MergeDonorAttributes(Donor& from, Donor& to) {
  try {
    enum Rule { Blank, Unknown, NoPreference, Zero, EmptyDate, KeyUpTo1, KeyUpTo0 };
    auto unset = [](Rule rule, const com::Variant& v) {
      switch (rule) {
        case Blank: return TrimText(v.ToDisplayString()).empty();
        case Unknown: return TrimText(v.ToDisplayString()) == "Unknown";
        case NoPreference: return TrimText(v.ToDisplayString()) == "No Preference";
        case Zero: return v.ToDouble() == 0;
        case EmptyDate: return v.ToDate().days == 0;
        case KeyUpTo1: return v.ToInt32() <= 1;
        case KeyUpTo0: return v.ToInt32() <= 0;
      }
      return false;
    };
    auto merge = [&](Rule rule, const std::string& member) {
      const std::size_t index = *DonorFieldIndex(member);
      if (!unset(rule, to.Field(index))) return;
      to.SetField(index, from.Field(index));
    };
    auto all = [&](Rule rule, std::initializer_list<const char*> members) {
      for (const char* m : members) merge(rule, m);
    };
    auto range = [&](Rule rule, const char* prefix, int first, int last) {
      for (int i = first; i <= last; ++i) merge(rule, prefix + std::to_string(i));
    };
    all(Blank, {"Description", "SalutationFormal", "SalutationInformal", "AddresseeFormal", "AddresseeInformal",
                "CompanyName", "FName", "MName", "LName", "Title", "Suffix", "Nickname"});
    all(Unknown, {"Gender", "MaritalStatus"});
    all(Blank, {"JobTitle", "Department", "Profession", "ManagerName", "AssistantName"});
    all(KeyUpTo1, {"FKcontactType"});
    all(Blank, {"Url", "MatchDescription"});
    all(NoPreference, {"BestTimeToContact", "BestWayToContact"});
    all(Zero, {"DoNotCall", "DoNotMail", "DoNotEmail", "DoNotSolicit"});
    all(EmptyDate, {"MemberSince", "RenewalDate"});
    all(KeyUpTo1, {"FKsource", "FKstatus", "FKdonortype", "AssignedTo"});
    // Custom text fields only where a visible definition uses the slot; a check box's empty
    // value is its answer, not a gap.
    com::Variant definitions = com::Call(
        com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "CustomFields"), "Definitions");
    com::ForEach(definitions, [&](const com::Variant& definition) {
      const std::int32_t id = com::Get(definition, "id").ToInt32();
      if (id < 1 || id > 25 || com::Get(definition, "FieldType").ToInt32() == kFieldCheck) return;
      merge(Blank, "Custom" + std::to_string(id));
    });
    range(EmptyDate, "Custom", 50, 59);
    range(KeyUpTo1, "FKCustom", 100, 119);
    range(Zero, "Custom", 150, 159);
    range(Zero, "Custom", 200, 209);
    if (to.PictureType() == -1 && from.PictureType() != -1)
      to.SetPicture(from.GetPicture(com::Missing(), com::Missing()));
    all(KeyUpTo1, {"FKdefaultReceiptGroup"});
    all(Blank, {"Facebook", "Twitter", "LinkedIn"});
    all(KeyUpTo1, {"FKGrantFunderType"});
    all(KeyUpTo0, {"FKGrantManager", "FKGrantWriter"});
    all(KeyUpTo1, {"FKGrantRating"});
  } catch (const com::ComError& e) {
    try {
      host::ReportManageError("MergeDonorAttributes", e);
    } catch (const com::ComError&) {
      // The report raised: the original failure is handed on below.
    }
    throw;
  }
}

com::Variant DonorManage::MergeDonors(const com::Variant& fromId, const com::Variant& toId,
                                      const com::Variant& suppressArg, com::Variant& suppressed) {
  const bool suppress = suppressArg.IsMissing() ? false : suppressArg.ToBool();
  // Only the merge right is asked here: a user who may not edit or delete donors is refused by
  // the survivor's save or the delete inside the transaction, which then rolls everything back.
  if (!Allowed("donors/merge")) {
    MsgBox("Based on your current security settings, you are not authorized to merge donors.  Contact your database "
           "administrator",
           "Not Authorized To Merge Donors");
    return com::Variant(false);
  }
  com::ComPtr<Donor> from, to;
  try {
    if (fromId.ToInt32() == toId.ToInt32()) {
      Tell(suppress, suppressed, "A donor cannot be merged with itself.  Choose two different donors.",
           "Donors Cannot Be Merged");
      return com::Variant(false);
    }
    com::Variant manage = DonorService("DonorManage");
    from = com::ComPtr<Donor>(AsDonor(com::Call(manage, "GetDonor", fromId.ToInt32())));
    to = com::ComPtr<Donor>(AsDonor(com::Call(manage, "GetDonor", toId.ToInt32())));
  } catch (const com::ComError& e) {
    host::ReportManageError("MergeDonors", e);
    return com::Variant(false);
  }
  // A donor that does not exist has no name for its lock text: that error reaches the caller
  // unchanged, as every error of the locking does, and nothing is locked or written.
  if (!from || !to) com::Raise(91, "DonorManage", "Object variable or With block variable not set");
  // Both donors are locked before any check or question; an error while locking reaches the
  // caller unchanged, and a refused lock has been told by the lock itself.
  com::Variant fromText(Display(*from) + " is currently being edited by <<LOCKUSER>> and cannot be merged.");
  com::Variant fromLock = com::Call(host::Document(), "GetLock", "donor", from->Id(), com::Ref(fromText));
  if (!com::Get(fromLock, "Locked").ToBool()) return com::Variant(false);
  com::Variant toText(Display(*to) + " is currently being edited by <<LOCKUSER>> and cannot be included in a merge.");
  com::Variant toLock = com::Call(host::Document(), "GetLock", "donor", to->Id(), com::Ref(toText));
  if (!com::Get(toLock, "Locked").ToBool()) return com::Variant(false);
  std::string fromName, toName;
  try {
    if (UsedInAddins(*from, suppress, suppressed)) return com::Variant(false);
    std::string shared;
    if (ShareRegistrations(*from, *to, shared)) {
      if (!suppress) {
        if (MsgPrompt(shared + "\r\n\r\nDo you want to continue and delete any duplicate registrations?", 36,
                      "Donor Merge") != 6) {
          suppressed.Deref() = com::Variant(shared);
          return com::Variant(false);
        }
      } else {
        suppressed.Deref() = com::Variant(shared + "  Any duplicate registrations will be deleted.");
      }
    }
    fromName = Display(*from);
    toName = Display(*to);
    if (to->GetByName("Deleted").ToBool() || from->GetByName("Deleted").ToBool()) {
      Tell(suppress, suppressed, "Deleted donors cannot be merged.  Make sure both donors are not deleted.",
           "Donors Cannot Be Merged");
      return com::Variant(false);
    }
  } catch (const com::ComError& e) {
    host::ReportManageError("MergeDonors", e);
    return com::Variant(false);
  }

  try {
    // The locks were taken before the questions; the merge itself is one transaction, and the
    // locks are let go once it has ended.
    Transaction tx;
    MergeDonorAttributes(*from, *to);
    CopyContactInformation(*from, *to);
    Step("CopyDonorGroups", [&] { CopyDonorGroups(*from, *to); });
    Step("CopyRelationships", [&] { CopyRelationships(*from, *to); });
    Step("MoveInteractions", [&] { MoveInteractions(*from, *to); });
    Step("CopyMailingLists", [&] { CopyMailingLists(*from, *to); });
    Step("CopyHonorariumNotifications", [&] { CopyHonorariumNotifications(*from, *to); });
    Step("MoveGifts", [&] { MoveGifts(*from, *to); });
    Step("MoveGrants", [&] { MoveGrants(*from, *to); });
    MoveMemberships(*from, *to);
    Step("MoveRecurringProfiles", [&] { MoveRecurringProfiles(*from, *to); });
    MoveVaredIdadidRecords(*from, *to);
    CarryAccountingId(*from, *to);

    com::Variant manage = DonorService("DonorManage");
    to->SetHistoryRecord(false);
    if (!com::Call(manage, "UpdateDonor", AsVariant(*to)).ToBool())
      com::Raise(kCode, "MergeDonors", "The surviving donor " + Quoted(toName) + " could not be saved.");
    // The survivor's save refreshes its giving figures on a server database only; on a Jet file
    // the gifts it took over are counted here, in the merge's transaction.
    if (!SqlServer()) com::Call(manage, "UpdateDonorAggregates", to->Id(), false, true, false);
    WriteHistory(com::Variant(),
                 {2, 8, 2, 1, "Merged from donor " + Quoted(Display(*from)) + " to donor " + Quoted(Display(*to))},
                 {{to->Id(), 1}});
    bool marked = false;
    if (from->GetByName("EmailServiceId").ToDisplayString().empty()) {
      from->SetHistoryRecord(false);
      if (!DeleteDonorDone(AsVariant(*from), com::Variant(std::int32_t{0}), com::Variant(false), com::Variant(false)).ToBool())
        com::Raise(kCode, "MergeDonors", "The donor " + Quoted(fromName) + " could not be deleted.");
      marked = true;
    }
    from->SetHistoryRecord(true);
    com::Variant entry = from->HistoryEntry();
    com::Put(entry, "Group", std::int32_t{8});
    com::Put(entry, "Description", std::string(marked ? "Permanently deleted donor " : "Deleted donor ") +
                                       Quoted(Display(*from)) + " after merging with " + Quoted(Display(*to)));
    if (!DeleteDonorDone(AsVariant(*from), com::Variant(std::int32_t{marked ? 1 : 0}), com::Variant(false),
                         com::Variant(false))
             .ToBool())
      com::Raise(kCode, "MergeDonors", "The donor " + Quoted(fromName) + " could not be deleted.");
    tx.Commit();
  } catch (const com::ComError& e) {
    host::ReportManageError("MergeDonors", e);
    return com::Variant(false);
  }
  try {
    Tell(suppress, suppressed, fromName + " was successfully merged with " + toName, "Donors Merged");
  } catch (const com::ComError& e) {
    host::ReportManageError("MergeDonors", e);
  }
  return com::Variant(true);
}

}  // namespace donors
