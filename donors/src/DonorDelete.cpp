// Deleting, restoring and permanently deleting a donor (DeleteDonor). Under the donor's record
// lock it lets other modules veto or warn through the host event
// "donor-delete-validate-and-confirm", asks the user, then changes the database in one document
// transaction: a delete marks the row and detaches the donor from everything that would go on
// using it; a restore clears the mark; a permanent delete detaches too and then removes the
// donor's gifts, aggregates, contact items, groups, relationships, action assignments and row.
// History and the "donor-delete" event run inside the same transaction, so a failing step
// leaves nothing half done. The answer says whether the call went through to its end.
#include <algorithm>

#include "Host.h"
#include "Writes.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "donors/Donor.h"
#include "donors/DonorFields.h"
#include "donors/DonorManage.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors {

using namespace writes;

namespace {

std::string Now() { return Lit(com::Variant(com::Date{benivo::clock::Now()}), benivo::icDATE); }

std::string Yes(bool v) { return Lit(com::Variant(v), benivo::icBOOLEAN); }

// Marks the row deleted (when `mark`) and detaches the donor from groups, lists, notifications,
// relationships, grants, memberships, the fundraising service's records and recurring profiles.
void Detach(std::int32_t id, bool mark) {
  const std::string n = Num(id);
  if (mark)
    Execute("UPDATE donor_donors SET deleted = " + Yes(true) + ", emailservicedatelastupdate = " + Now() +
            " WHERE id = " + n);
  Execute("DELETE FROM donor_donorgroups WHERE FKdonorId=" + n);
  Execute("UPDATE donor_ext_aggregates SET FKGroupIdString = '', GroupNameString = '', FKMailingListIdString = '', "
          "MailingListNameString = '' WHERE FKdonorId=" + n);
  const std::string listTail =
      " FROM donor_mailing_lists INNER JOIN donor_list_mailinglists ON donor_mailing_lists.FKListId = "
      "donor_list_mailinglists.id WHERE (((donor_list_mailinglists.contentType)=-1 Or "
      "(donor_list_mailinglists.contentType)=0) AND ((donor_mailing_lists.FKContentId)=" + n + "))";
  Execute((SqlServer() ? "DELETE donor_mailing_lists" : "DELETE donor_mailing_lists.*") + listTail);
  Execute("DELETE FROM donor_list_honorariums_notify WHERE FKContentId=" + n);
  // A delete hands the relationships to their manager, which asks for the right to edit them and
  // tells its own refusal; a permanent delete removes them itself (Remove), so that no row is
  // left naming a donor that is gone.
  if (mark) com::Call(DonorService("Relationship"), "DeleteDonorRelationships", id);
  // The grants', actions' and memberships' records go only where their modules' tables exist:
  // a database without those modules holds none of their records.
  if (HasTable("donor_grants")) {
    Execute("UPDATE donor_gifts SET FKGrantId = 0 WHERE donorId=" + n);
    Execute("DELETE FROM donor_grants WHERE FKdonorId=" + n);
    Execute("DELETE FROM donor_list_grant_managers WHERE FKdonorId=" + n);
    Execute("DELETE FROM donor_list_grant_writers WHERE FKdonorId=" + n);
    Execute("UPDATE donor_donors SET FKGrantManager = 0 WHERE FKGrantManager=" + n);
    Execute("UPDATE donor_grants SET FKGrantManager = 0 WHERE FKGrantManager=" + n);
    Execute("UPDATE donor_donors SET FKGrantWriter = 0 WHERE FKGrantWriter=" + n);
    Execute("UPDATE donor_grants SET FKGrantWriter = 0 WHERE FKGrantWriter=" + n);
  }
  if (HasTable("actions_assignments")) {
    const std::string actionsJoin =
        "actions_actions INNER JOIN actions_assignments ON actions_actions.actionId = actions_assignments.assignFKActionId";
    const std::string actionsWhere =
        " WHERE actions_assignments.assignIsUser=0 AND actions_assignments.assignFKEntityId=" + n;
    if (SqlServer())
      Execute("UPDATE actions_actions SET actionFKGrantId = 0 FROM " + actionsJoin + actionsWhere);
    else
      Execute("UPDATE " + actionsJoin + " SET actionFKGrantId = 0" + actionsWhere);
  }
  if (HasTable("donor_memberships")) {
    Execute("UPDATE donor_gifts SET FKMembershipId = 0 WHERE donorId=" + n);
    Execute("DELETE FROM donor_memberships WHERE FKdonorId=" + n);
  }
  Execute("DELETE FROM varedidadid_contacts WHERE FKDonorId = " + n);
  Execute("DELETE FROM varedidadid_teams_members WHERE FKDonorId = " + n);
  Execute("DELETE FROM varedidadid_events_participants WHERE FKDonorId = " + n);
  Execute("UPDATE donor_gifts_payments SET FundraiserId = 0, VaredIdadidFundraiserId = '' WHERE FundraiserId = " + n);
  Execute("UPDATE varedidadid_events_participants SET RegistrationPaidForDonorId = 0, RegistrationPaidFor = '' WHERE "
          "RegistrationPaidForDonorId=" + n);
  Execute("UPDATE varedidadid_events_participants SET RegistrationPaidByDonorId = 0, RegistrationPaidBy = '' WHERE "
          "RegistrationPaidByDonorId=" + n);
  const std::string payJoin = "donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.GiftId = donor_gifts.Id";
  if (SqlServer())
    Execute("UPDATE donor_gifts_payments SET FKRecurringProfileId = 0 FROM " + payJoin + " WHERE donor_gifts.donorId=" + n);
  else
    Execute("UPDATE " + payJoin + " SET FKRecurringProfileId = 0 WHERE donor_gifts.donorId=" + n);
  Execute("DELETE FROM donor_recurring_donation_profiles WHERE FKdonorId=" + n);
}

// The donor's action assignments; an action left with no entity goes with its user assignments.
void RemoveAssignments(const std::string& n) {
  const bool sql = SqlServer();
  const std::string headAssign = sql ? "DELETE actions_assignments FROM " : "DELETE actions_assignments.* FROM ";
  const std::string headAssignAll = sql ? "DELETE actions_assignments FROM " : "DELETE DISTINCTROW actions_assignments.* FROM ";
  const std::string headActions = sql ? "DELETE actions_actions FROM " : "DELETE DISTINCTROW actions_actions.* FROM ";
  std::vector<std::pair<std::int32_t, std::int32_t>> rows;
  ado::RowReader assigned(DataSet("SELECT actions_assignments.assignId, actions_assignments.assignFKActionId FROM "
                                  "actions_assignments WHERE (actions_assignments.assignFKEntityId=" + n +
                                  " AND actions_assignments.assignIsUser = 0)"));
  for (; !assigned.AtEnd(); assigned.MoveNext())
    rows.emplace_back(assigned.Value(0).ToInt32(), assigned.Value(1).ToInt32());
  assigned.Close();
  for (const auto& [a, c] : rows) {
    const std::string A = Num(a), C = Num(c);
    const std::string entities = "(SELECT actions_assignments.assignFKActionId FROM actions_assignments WHERE "
                                 "(actions_assignments.assignFKActionId=" + C +
                                 " AND actions_assignments.assignIsUser=0) GROUP BY actions_assignments.assignFKActionId) F1";
    Execute(headAssign + "actions_assignments WHERE (actions_assignments.assignId=" + A +
            " AND actions_assignments.assignIsUser = 0)");
    Execute(headAssignAll + "actions_assignments LEFT JOIN " + entities +
            " ON actions_assignments.assignFKActionId = F1.assignFKActionId WHERE (actions_assignments.assignFKActionId=" +
            C + " AND F1.assignFKActionId IS NULL)");
    Execute(headActions + "actions_actions LEFT JOIN " + entities +
            " ON actions_actions.actionId = F1.assignFKActionId WHERE (actions_actions.ActionId=" + C +
            " AND F1.assignFKActionId IS NULL)");
  }
}

// Removes the donor for good; answers the donors whose aggregates must be refreshed after it.
std::vector<std::int32_t> Remove(std::int32_t id) {
  const std::string n = Num(id);
  std::vector<std::int32_t> primaries;
  if (SqlServer()) {
    ado::RowReader credits(DataSet(
        "SELECT dg.DonorId As PrimaryDonor FROM donor_gifts_payments_credits dgpc INNER JOIN donor_gifts_payments dgp "
        "ON dgpc.FKPayment = dgp.Id INNER JOIN donor_gifts dg ON dgp.GiftId = dg.Id WHERE NOT "
        "dgpc.ExcludeFromDonationDonorOverallGiving = 0 AND dgpc.CreditDonorId = " + n));
    for (; !credits.AtEnd(); credits.MoveNext()) {
      com::Variant v = credits.Value("PrimaryDonor");
      if (!v.IsNull() && !v.IsEmpty()) {
        const std::int32_t donor = v.ToInt32();
        if (std::find(primaries.begin(), primaries.end(), donor) == primaries.end()) primaries.push_back(donor);
      }
    }
    credits.Close();
  }
  com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "Donation"), "Donations"), "DeleteAllForDonor", id,
            std::int32_t{0}, false);
  Execute("DELETE FROM donor_ext_aggregates WHERE FKdonorId=" + n);
  Execute("DELETE FROM donor_contactInfo_addresses WHERE FKdonorId=" + n);
  Execute("DELETE FROM donor_contactInfo_emails WHERE FKdonorId=" + n);
  Execute("DELETE FROM donor_contactInfo_phones WHERE FKdonorId=" + n);
  Execute("DELETE FROM donor_donorgroups WHERE FKdonorId=" + n);
  Execute("DELETE FROM donor_donor_relationships WHERE FKRelatedToId=" + n + " OR FKDonorId=" + n);
  if (HasTable("actions_assignments")) RemoveAssignments(n);
  Execute("DELETE FROM donor_donors WHERE id=" + n);
  return primaries;
}

std::string JoinLines(const com::Variant& collection) {
  std::string out;
  com::ForEach(collection, [&](const com::Variant& item) { out += item.ToDisplayString() + "\r\n"; });
  return out;
}

}  // namespace

void DonorManage::DeleteDonor(const com::Variant& donorArg, const com::Variant& deleteTypeArg,
                              const com::Variant& refreshArg, const com::Variant& validateArg) {
  DeleteDonorDone(donorArg, deleteTypeArg, refreshArg, validateArg);
}

void DonorManage::DeleteIndividual(const com::Variant& donorId, const com::Variant& deleteType,
                                   const com::Variant& refresh) {
  DeleteDonorDone(GetSmallDonor(donorId.Deref().ToInt32()), deleteType, refresh, com::Missing());
}

void DonorManage::DeleteOrganization(const com::Variant& orgId, const com::Variant& deleteType,
                                     const com::Variant& refresh) {
  DeleteIndividual(orgId, deleteType, refresh);
}

com::Variant DonorManage::DeleteDonorDone(const com::Variant& donorArg, const com::Variant& deleteTypeArg,
                                          const com::Variant& refreshArg, const com::Variant& validateArg) {
  if (!Allowed("donors/delete")) {
    MsgBox("Based on your current security settings, you are not authorized to delete a donor.  Contact your "
           "database administrator",
           "Not Authorized To Delete Donor");
    return com::Variant(false);
  }
  Donor* caller = AsDonor(donorArg);
  if (!caller) {
    // Reading the id of a donor that is not there: the unset object's error, reported as any
    // other failure of the delete.
    host::ErrorUnexpected("DonorManage:DeleteDonor:Object variable or With block variable not set");
    return com::Variant(false);
  }
  com::ComPtr<Donor> keepCaller(caller);
  const std::int32_t id = caller->Id();
  const std::int32_t type = deleteTypeArg.ToInt32();
  const bool refresh = refreshArg.IsMissing() ? false : refreshArg.ToBool();
  const bool validate = validateArg.IsMissing() ? true : validateArg.ToBool();
  auto refreshed = [&](bool result) {
    if (refresh) ForceUpdate();
    return com::Variant(result);
  };
  // Held from here to the return; the lock's own refusal, when it raises, is reported like any
  // other failure of the delete.
  com::Variant lock;
  try {
    com::Variant message{std::string(kLockMessage)};
    lock = com::Call(host::Document(), "GetLock", "donor", id, com::Ref(message));
    if (!com::Get(lock, "Locked").ToBool()) return com::Variant(false);
    // Read afresh through the module's own services, as any other caller reads a donor.
    const com::Variant loaded = com::Call(DonorService("DonorManage"), "GetDonor", id, false);
    com::ComPtr<Donor> stored(AsDonor(loaded));
    if (!stored) {
      Refuse("This donor had already been permanently deleted");
      return refreshed(false);
    }
    const std::string display = stored->Field(Ids().Display).ToDisplayString();
    const bool deleted = stored->GetByName("Deleted").ToBool();
    if (type == 1 && !stored->GetByName("EmailServiceId").ToDisplayString().empty()) {
      std::string setting = com::Call(host::Document(), "Setting", "email_service_last_sync").ToDisplayString();
      com::Variant lastSync = com::Call(com::Get(host::App(), "Provider"), "GetXMLInValue", setting, std::int32_t{0},
                                        std::int32_t{7});
      const double sync = lastSync.IsEmpty() || lastSync.IsNull() ? 0 : lastSync.ToDate().days;
      if (stored->GetByName("EmailServiceDateLastUpdate").ToDate().days > sync) {
        Refuse(display + " cannot be permanently deleted since it has been updated since the last synchronization with " +
               com::Get(DonorService("EmailService"), "Description").ToDisplayString() + ".");
        return refreshed(false);
      }
    }
    com::Variant data =
        com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "Benivo"), "Donors"), "GetNewDonorDeleteEventData");
    com::Put(data, "EntityId", id);
    com::Put(data, "EntityType", stored->Field(Ids().Profile).ToDisplayString());
    com::Put(data, "DeleteType", static_cast<std::int16_t>(type));
    com::Variant loader = com::Get(com::Get(host::App(), "Modules"), "Loader");
    if (validate && type != 2) {
      // A type other than these three has no verb: the question reads without one.
      const char* verb = type == 0 ? "delete" : type == 1 ? "permanently delete" : "";
      com::Call(data, "AddConfirmationMessage", "Are you sure you want to " + std::string(verb) + " " + display + "?");
      com::Call(loader, "FireEvent", "donor-delete-validate-and-confirm", data);
      com::Variant errors = com::Get(data, "ValidationErrors");
      if (com::Get(errors, "Count").ToInt32() > 0) {
        MsgBox(JoinLines(errors), "Delete Donor");
        return com::Variant(false);
      }
      com::Variant confirmations = com::Get(data, "ConfirmationMessages");
      if (com::Get(confirmations, "Count").ToInt32() > 0 &&
          MsgPrompt(JoinLines(confirmations), 36, "Delete this Donor") != 6)
        return com::Variant(false);
    }
    if (type == 0 && deleted) {
      Refuse("This donor had been previously deleted");
      return refreshed(false);
    }
    if (type == 1 && !deleted && !validate) {
      Refuse("This donor had been previously restored");  // not deleted, and the removal was not confirmed
      return refreshed(false);
    }
    if (type == 2 && !deleted) {
      Refuse("This donor had been previously restored");
      return refreshed(false);
    }
    std::vector<std::int32_t> primaries;
    {
      Transaction tx;
      if (type == 0) Detach(id, true);
      if (type == 1) {
        Detach(id, false);  // nothing may be left pointing at the removed row
        primaries = Remove(id);
      }
      if (type == 2)
        Execute("UPDATE donor_donors SET deleted = " + Yes(false) + ", emailservicedatelastupdate = " + Now() +
                " WHERE id = " + Num(id));
      // A type other than these three changes no row and writes no history; the listeners still
      // hear of it, and the page is still refreshed.
      if (type >= 0 && type <= 2 && caller->HistoryRecord()) {
        static const char* kTexts[3] = {"Deleted donor ", "Permanently deleted donor ", "Restored donor "};
        WriteHistory(caller->HistoryEntry(),
                     {2, 1, 3 + type, 1, kTexts[type] + Quoted(caller->Field(Ids().Display).ToDisplayString())},
                     {{id, 1}});
      }
      com::Call(loader, "FireEvent", "donor-delete", data);
      if (SqlServer())
        for (std::int32_t donor : primaries)
          com::Call(DonorService("DonorManage"), "UpdateDonorAggregates", donor, false);
      tx.Commit();
    }
    com::Variant none = com::Missing();
    com::Call(stored->Extended(), "FireEvent", "Change", none);
    return refreshed(true);
  } catch (const com::ComError& e) {
    host::ReportManageError("DeleteDonor", e);
    return com::Variant(false);
  }
}

}  // namespace donors
