// Deleting and restoring gifts: the soft delete (the gift marked deleted, its ledger voided),
// the permanent delete (refused while any of its ledger rows is posted to accounting), the
// delete of one gift record, restore, the deleted list, the purge of a donor's gifts, the
// removal of a payment's linked actions and of mailing-list entries, and the receipt check.
// Every delete and restore runs in one document transaction with all its follow-ups; the
// matching-gift questions are asked before it begins, and locks are let go after the commit.
#include <optional>

#include "DocumentLock.h"
#include "Host.h"
#include "ledger/MoneyText.h"
#include "Sql.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"
#include "records/DonationFields.h"
#include "records/DonationManage.h"

namespace donations {

namespace {

std::string N(std::int64_t v) { return sql::Number(v); }
std::string True() { return sql::Lit(com::Variant(true), benivo::icBOOLEAN); }

// Counts the posted ledger rows of the payments that the condition selects, for example "GiftId =
// 12" or "Id = 5". The condition is pasted into the SQL as it stands, so callers build it from
// numbers only. NOT Posted = 0 reads as NOT (Posted = 0), which holds for Jet's -1 and SQL
// Server's 1 alike.
std::int32_t PostedRows(const std::string& paymentCondition) {
  ado::RowReader rows(sql::Query("SELECT COUNT(*) FROM donor_gifts_payments_transactions WHERE NOT Posted = 0 AND FKPayment IN "
                            "(SELECT Id FROM donor_gifts_payments WHERE " + paymentCondition + ")"));
  return rows.AtEnd() ? 0 : rows.Value(std::size_t{0}).ToInt32();
}

constexpr const char* kPostedMessage =
    "This donation has ledger rows that were posted to accounting, so it cannot be deleted permanently.  Delete it "
    "without the permanent option instead: that voids its ledger rows and keeps the audit trail.";

// Entities: the preset entry's, else the donor then the gift (or the gift first when asked).
void DeleteHistory(std::int32_t action, std::int32_t group, std::int32_t target, const std::string& description,
                   std::int32_t donorId, std::int32_t giftId, std::int32_t giftCategory, const com::Variant& preset,
                   bool giftFirst = false) {
  com::Variant entry = com::Call(host::History(), "GetNewHistoryEntry");
  // A preset value wins unless it is Empty or an empty string; a preset 0 is kept. A preset with a
  // Source of 5 and no Description keeps the 5 and takes the description built by the caller.
  auto pick = [&](const char* name, const com::Variant& fallback) {
    com::Variant v = preset.IsObject() && !preset.IsNothing() ? com::Get(preset, name) : com::Variant();
    com::Put(entry, name, (v.IsEmpty() || (v.IsString() && v.RawString().empty())) ? fallback : v);
  };
  pick("Source", com::Variant(2));
  pick("Group", com::Variant(group));
  pick("Action", com::Variant(action));
  pick("Target", com::Variant(target));
  pick("Description", com::Variant(description));
  int entities = 0;
  // Preset entities replace the default ones completely: once the preset supplies one, the count
  // is above 0 and neither the donor nor the gift is added below.
  if (preset.IsObject() && !preset.IsNothing()) {
    com::Variant list = com::Get(preset, "HistoryEntities");
    if (list.IsObject() && !list.IsNothing())
      com::ForEach(list, [&](const com::Variant& e) {
        com::Call(entry, "AddEntity", com::Get(e, "EntityId"), com::Get(e, "EntityCategory"));
        ++entities;
      });
  }
  // Without preset entities two are added: gift then donor when giftFirst is set, donor then gift
  // otherwise. The donor line stands between the two gift lines to give that order.
  if (entities == 0 && giftFirst) com::Call(entry, "AddEntity", giftId, giftCategory);
  if (entities == 0) com::Call(entry, "AddEntity", donorId, std::int32_t{1});
  if (entities == 0 && !giftFirst) com::Call(entry, "AddEntity", giftId, giftCategory);
  com::Call(host::History(), "InsertHistoryEntry", entry);
}

std::vector<std::int32_t> PaymentIds(std::int32_t giftId) {
  std::vector<std::int32_t> ids;
  ado::RowReader rows(sql::Query("SELECT Id FROM donor_gifts_payments WHERE GiftId = " + N(giftId) + " ORDER BY Id"));
  for (; !rows.AtEnd(); rows.MoveNext()) ids.push_back(rows.Value(std::size_t{0}).ToInt32());
  return ids;
}

// Removes the notes, tasks and files linked to a payment; raises on failure.
void RemovePaymentActions(std::int32_t paymentId) {
  struct Row {
    com::Variant id;
    std::string group, reference;
  };
  // The actions are gathered in full and the reader's scope is ended before the first one is
  // deleted, so no delete runs while their rows are still being read.
  std::vector<Row> found;
  {
    ado::RowReader rows(sql::Query("SELECT ActionId, ActionGroup, ActionReference FROM actions_actions WHERE actionFKPaymentId= " +
                              sql::Lit(com::Variant(paymentId), benivo::icNUMBER)));
    if (!rows.AtEnd()) {
      const std::size_t a = rows.Column("ActionId"), g = rows.Column("ActionGroup"), r = rows.Column("ActionReference");
      for (; !rows.AtEnd(); rows.MoveNext()) {
        com::Variant ref = rows.Value(r);
        found.push_back(Row{rows.Value(a), rows.Value(g).IsNull() ? "" : rows.Value(g).ToString(), ref.IsNull() ? "" : ref.ToString()});
      }
    }
  }
  for (const auto& row : found) {
    if (row.group != "Note" && row.group != "Task" && row.group != "File") continue;
    // The part before the first "::" is handed to the storage, so "scan.pdf::Receipt" gives
    // "scan.pdf". Without a "::" find returns npos and the whole reference is used.
    if (row.group == "File")
      com::Call(com::Get(host::App(), "Provider"), "FileStorageDeleteFile", row.reference.substr(0, row.reference.find("::")));
    com::Call(host::Module("Actions"), "DeleteAction", row.id, true);
  }
}

// Clears the list entries of each payment (content type 2) and, for a pledge, of the gift itself
// (type 4). Pledge 40 with payments 101 and 102 gives three statements: 101 and 102 with type 2,
// then 40 with type 4. The inner join yields nothing for a gift without payments, so this has to
// run before the payment rows are deleted.
void RemoveFromLists(std::int32_t giftId) {
  bool pledge = false;
  std::vector<std::int32_t> payments;
  {
    ado::RowReader rows(sql::Query("SELECT DG.pledge, DGP.Id as PaymentId FROM donor_gifts DG INNER JOIN donor_gifts_payments DGP "
                              "ON DG.id = DGP.giftId WHERE DG.id = " + sql::Lit(com::Variant(giftId), benivo::icNUMBER)));
    if (!rows.AtEnd()) {
      const std::size_t p = rows.Column("pledge"), id = rows.Column("PaymentId");
      for (; !rows.AtEnd(); rows.MoveNext()) {
        pledge = rows.Value(p).ToBool();
        payments.push_back(rows.Value(id).ToInt32());
      }
    }
  }
  for (std::int32_t p : payments) sql::Execute(DonationManage::BuildMailingListRemovalSQL(p, 2));
  if (pledge) sql::Execute(DonationManage::BuildMailingListRemovalSQL(giftId, 4));
}

constexpr const char* kDonorLockText =
    "The donor associated with this donation is currently being edited by <<LOCKUSER>>.<br><br>Please try again in a few "
    "minutes.";
constexpr const char* kMatchLockText =
    "The donation associated with this donation is currently being edited by <<LOCKUSER>>.<br><br>Please try again in a "
    "few minutes.";

// A gift's delete locks its donor and, for a matching gift, the payment it matches (`fkMatch`),
// inside `work`. When another user holds either, `work` is ended, the holder is shown and the
// answer is false; the locks taken are then let go.
bool TakeDeleteLocks(benivo::DocumentTransaction& work, std::int32_t donorId, std::int32_t fkMatch,
                     std::optional<DocumentLock>& donorLock, std::optional<DocumentLock>& matchLock) {
  donorLock.emplace("donor", donorId, kDonorLockText);
  if (donorLock->RefusedEnding(work)) return false;
  // Without a matched payment matchLock stays empty, which is why callers test it before releasing
  // it.
  if (fkMatch <= 0) return true;
  matchLock.emplace("gifts", fkMatch, kMatchLockText);
  if (matchLock->Locked()) return true;
  // The donor's lock is already held here, so it is given back before the rollback; the message
  // comes last, once this work has ended.
  donorLock->Release();
  work.Rollback();
  matchLock->ShowRefusal();
  return false;
}

}  // namespace

// FKContentId alone does not tell a payment from a gift, as both may have the id 12. The content
// type narrows the delete to lists of the right kind; the calls here pair 2 with payment ids and 4
// with pledge ids. The opening differs because Jet takes table.* after DELETE where SQL Server
// takes the table name.
std::string DonationManage::BuildMailingListRemovalSQL(std::int32_t contentId, std::int32_t contentType) {
  return std::string(host::IsSqlServer() ? "DELETE donor_mailing_lists " : "DELETE donor_mailing_lists.* ") +
         "FROM donor_mailing_lists WHERE FKContentId = " + sql::Lit(com::Variant(contentId), benivo::icNUMBER) +
         " AND FKListId IN (SELECT Id From donor_list_mailinglists WHERE contentType = " +
         sql::Lit(com::Variant(contentType), benivo::icNUMBER) + ")";
}

void DonationManage::RemoveFromMailingLists(const com::Variant& giftId) { RemoveFromLists(giftId.ToInt32()); }

void DonationManage::RemovePaymentFromMailingLists(const com::Variant& paymentId) {
  sql::Execute(BuildMailingListRemovalSQL(paymentId.ToInt32(), 2));
}

bool DonationManage::IsMatchingDonation(const com::Variant& giftId) {
  ado::RowReader rows(sql::Query("SELECT FKMatch FROM donor_gifts WHERE Id = " + N(giftId.ToInt32())));
  if (rows.AtEnd()) return false;
  com::Variant v = rows.Value(std::size_t{0});
  return !v.IsNull() && v.ToInt32() > 0;
}

// The flag decides what id means: a gift id when isPledge is true, so any payment of the pledge
// may supply the receipt, otherwise a single payment's id. A failure is reported and not raised,
// so false can also mean that the check did not complete.
bool DonationManage::HasReceipt(const com::Variant& id, const com::Variant& isPledge) {
  bool found = false;
  try {
    const bool pledge = !isPledge.IsMissing() && !isPledge.IsEmpty() && isPledge.ToBool();
    ado::RowReader rows(sql::Query(std::string("SELECT dgp.receiptnumber, dgp.receiptdate FROM donor_gifts_payments dgp LEFT JOIN "
                                          "donor_gifts dg ON dgp.giftId = dg.id WHERE ") +
                              (pledge ? "dgp.giftId = " : "dgp.id = ") + sql::Lit(id, benivo::icNUMBER) +
                              " And NOT IsDate(dgp.actualDate)=0 And dg.deleted = 0"));
    if (rows.AtEnd()) return false;
    const std::size_t n = rows.Column("receiptnumber"), d = rows.Column("receiptdate");
    for (; !rows.AtEnd() && !found; rows.MoveNext()) {
      com::Variant number = rows.Value(n), date = rows.Value(d);
      // Either mark is enough. Number 317 without a date gives true, number 0 with a date gives
      // true, and 0 or NULL without a date gives false; the loop stops at the first hit.
      found = (!number.IsNull() && number.ToInt32() != 0) || com::IsDate(date);
    }
  } catch (const com::ComError& e) {
    host::ReportManageError("HasReceipt", e);
  }
  return found;
}

bool DonationManage::DeletePaymentInteractions(const com::Variant& paymentId) {
  try {
    const std::int32_t key = paymentId.Deref().ChangeType(com::VT_I4).ToInt32();
    // An id of 0 is refused before the query, which would otherwise select the actions whose
    // payment id is 0.
    if (key == 0) {
      host::ErrorUnexpected("Could not delete payment files because payment id is not valid (Paymentid=0)",
                            com::Missing());
      return false;
    }
    sql::Transaction trans;
    RemovePaymentActions(key);
    trans.Commit();
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("DeletePaymentInteractions", e);
    return false;
  }
}

bool DonationManage::Delete(const com::Variant& giftId, const com::Variant& refresh, const com::Variant& permDelete,
                            const com::Variant& recordHistory, const com::Variant& checkSecurity) {
  (void)checkSecurity;  // pages may not skip the rights check
  // Omitted arguments take the defaults: a call with just the gift id is a soft delete that writes
  // history and refreshes the views. Errors are not caught here or in DeleteGift, so they reach
  // the caller.
  auto flag = [](const com::Variant& v, bool fallback) { return v.IsMissing() || v.IsEmpty() ? fallback : v.ToBool(); };
  return DeleteGift(giftId.Deref().ChangeType(com::VT_I4).ToInt32(), flag(refresh, true), flag(permDelete, false),
                    flag(recordHistory, true), true);
}

// Works in three stages: it reads the gift and refuses what cannot be deleted, asks about matching
// gifts, then locks and writes in one transaction. It calls itself for a matching gift that is to
// be deleted too. False means refused, cancelled or locked; other failures are raised.
bool DonationManage::DeleteGift(std::int32_t key, bool refresh, bool permDelete, bool recordHistory, bool checkSecurity) {
  if (checkSecurity && !host::IsAllowed("donations/delete")) {
    host::MsgBox("Based on your current security settings, you are not authorized to delete a donation/pledge.  Contact "
                 "your database administrator",
                 "Not Authorized To Delete Donation/Pledge");
    return false;
  }
  std::int32_t donorId = 0, fkMatch = 0, count = 0;
  bool pledge = false;
  com::Date created{}, giftDate{};
  com::Currency expected{};
  {
    ado::RowReader rows(sql::Query("SELECT id, donorId, FKmatch, pledge, created FROM donor_gifts WHERE id=" + N(key)));
    // A key without a row fails on reading its first field, before anything is locked or written.
    donorId = rows.Value("donorId").ToInt32();
    // FKmatch on a gift holds the id of the payment it matches, while FKmatch on a payment holds
    // the id of the gift that matches it. The two directions are cleared separately below.
    com::Variant m = rows.Value("FKmatch");
    fkMatch = m.IsNull() ? 0 : m.ToInt32();
    pledge = rows.Value("pledge").ToBool();
    com::Variant c = rows.Value("created");
    created = c.IsNull() ? com::Date{} : c.ToDate();
  }
  {
    ado::RowReader rows(sql::Query("SELECT count(id), sum(expectedamount) FROM donor_gifts_payments WHERE GiftId=" + N(key)));
    // A gift without payment rows sums to Null, which is no amount: the delete stops here.
    count = rows.Value(std::size_t{0}).ToInt32();
    expected = rows.Value(std::size_t{1}).ToCurrency();
  }
  // The history text dates a pledge by its creation and a plain gift by the actualDate of the
  // first payment row read; a NULL leaves giftDate at its default.
  if (!pledge) {
    ado::RowReader rows(sql::Query("SELECT actualDate, id FROM donor_gifts_payments WHERE GiftId=" + N(key)));
    if (!rows.AtEnd() && !rows.Value("actualDate").IsNull()) giftDate = rows.Value("actualDate").ToDate();
  }
  // Tested before the questions, so nobody has to decide about matching gifts for a delete that is
  // then refused. A soft delete skips the test, posted rows or not.
  if (permDelete && PostedRows("GiftId = " + N(key)) > 0) {
    host::MsgBox(kPostedMessage, "Donation Cannot Be Deleted Permanently");
    return false;
  }
  com::Variant donor = com::Call(host::DonorManage(), "GetSmallDonor", donorId);
  const bool server = host::IsSqlServer();
  std::vector<std::int32_t> refreshDonors;
  if (server) {
    // Read while the credit rows still exist, because a permanent delete removes them before the
    // totals are refreshed.
    com::Variant credits = LoadPaymentCredits(0, false, key);
    com::ForEach(com::Get(credits, "Items"),
                 [&](const com::Variant& c) { refreshDonors.push_back(com::Get(c, "OriginalCreditDonorId").ToInt32()); });
  }
  // The matching gifts of this gift's payments: every question is answered before anything changes.
  std::vector<std::pair<std::int32_t, std::int32_t>> matches;  // matching gift, choice
  {
    std::vector<std::int32_t> ids;
    {
      // DISTINCT asks once about a gift that matches several of these payments.
      ado::RowReader rows(sql::Query("SELECT DISTINCT FKMatch As MatchedId FROM donor_gifts_payments WHERE (FKmatch > 0) AND giftid=" + N(key)));
      for (; !rows.AtEnd(); rows.MoveNext()) ids.push_back(rows.Value(std::size_t{0}).ToInt32());
    }
    // Whoever is editing the donor or the matched gift is named before anybody is asked about
    // matching gifts; the locks are only tried here (the answers are not given with the
    // database held) and taken for good below.
    const bool asking = !ids.empty() && !com::Get(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "IsOpen").ToBool();
    if (asking) {
      sql::Transaction probe;
      std::optional<DocumentLock> donorProbe, matchProbe;
      if (!TakeDeleteLocks(probe, donorId, fkMatch, donorProbe, matchProbe)) return false;
      // Both probe locks are let go and the transaction rolled back, so this call holds no lock
      // while the dialog waits. Another user may take one in between; the second TakeDeleteLocks
      // then refuses.
      if (matchProbe) matchProbe->Release();
      donorProbe->Release();
      probe.Rollback();
    }
    for (std::int32_t matched : ids) {
      std::int32_t choice = 1;
      if (!com::Get(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "IsOpen").ToBool()) {
        com::Variant dialog = com::Call(com::Get(host::Module("Donation"), "Dialogs"), "NewDialog", std::string("deletematch"));
        com::Put(dialog, "GiftId", matched);
        // A cancelled dialog ends the delete before this call has written anything, even if
        // earlier matching gifts were already answered.
        if (!com::Call(dialog, "Create").ToBool()) return false;
        choice = com::Get(dialog, "DeleteAction").ToInt32();
      }  // a dialog already open: the matching gift is kept, and nobody is asked
      matches.emplace_back(matched, choice);
    }
  }
  // Asked first, then locked: the locks' rows, the delete, the donors' totals and the release
  // commit together.
  sql::Transaction trans;
  // Declared after trans, so when an exception leaves the function the locks are destroyed before
  // the transaction they were taken in.
  std::optional<DocumentLock> donorLock, matchLock;
  if (!TakeDeleteLocks(trans, donorId, fkMatch, donorLock, matchLock)) return false;
  std::int32_t matchedDonor = 0;
  {
    for (auto [matched, choice] : matches) {
      if (server) {
        ado::RowReader rows(sql::Query("SELECT donorid FROM donor_gifts WHERE donor_gifts.id = " + N(matched)));
        if (!rows.AtEnd()) refreshDonors.push_back(rows.Value(std::size_t{0}).ToInt32());
      }
      if (choice == 1) {
        sql::Execute("UPDATE donor_gifts SET donor_gifts.FKMatch = 0 WHERE donor_gifts.id = " + N(matched));
      } else if (choice == 2) {
        // The matching gift is deleted softly even when this gift goes permanently, and without a
        // refresh, which is left to the outer call. A refusal raises, so the outer delete does not
        // reach its commit.
        if (!DeleteGift(matched, false, false, true, true))  // its own right check, always
          com::Raise(1717, "Delete", "The matching donation could not be deleted.");
      }
      host::RemoveFromMailingList(matched, 5);
    }
    if (!matches.empty()) sql::Execute("UPDATE donor_gifts_payments SET FKmatch=0 WHERE giftid=" + N(key));
    // The other direction: this gift itself matches a payment, which must stop naming it, and
    // whose donor is looked up for the refresh.
    if (fkMatch > 0) {
      if (server) {
        ado::RowReader rows(sql::Query("SELECT donor_gifts.donorid FROM donor_gifts_payments INNER JOIN donor_gifts ON "
                                  "donor_gifts_payments.giftId = donor_gifts.Id WHERE donor_gifts_payments.id=" + N(fkMatch)));
        if (!rows.AtEnd()) matchedDonor = rows.Value(std::size_t{0}).ToInt32();
      }
      sql::Execute("UPDATE donor_gifts_payments SET FKmatch=0 WHERE id=" + N(fkMatch));
    }
    RemoveFromLists(key);
    com::Call(host::Accounting(), "DeleteDonationTransactions", key, permDelete);
    const std::string amount = MoneyText(expected);
    const std::string when = com::FormatDate(pledge ? created : giftDate);
    const std::string who = " by \"" + com::Get(donor, "Display").ToString() + "\"";
    const std::string what = pledge ? "pledge of " + std::to_string(count) + " payments for " + amount : "donation of " + amount;
    if (permDelete) {
      // Linked notes, tasks and files go only with a permanent delete: a soft delete can be undone.
      for (std::int32_t payment : PaymentIds(key)) RemovePaymentActions(payment);
      if (recordHistory)
        DeleteHistory(4, 8, pledge ? 9 : 8, "Permanently deleted " + what + " given on " + when + who, donorId, key,
                      pledge ? 9 : 8, {});
      // Credits go before the payments, because the join finds them through the payment rows.
      // Jet's form of a joined delete uses DISTINCTROW and table.*, while SQL Server names the
      // target table after DELETE.
      sql::Execute(server ? "DELETE donor_gifts_payments_credits FROM donor_gifts_payments INNER JOIN donor_gifts_payments_credits "
                            "ON donor_gifts_payments.Id = donor_gifts_payments_credits.FKPayment WHERE donor_gifts_payments.GiftId=" + N(key)
                          : "DELETE DISTINCTROW donor_gifts_payments_credits.* FROM donor_gifts_payments INNER JOIN "
                            "donor_gifts_payments_credits ON donor_gifts_payments.Id = donor_gifts_payments_credits.FKPayment "
                            "WHERE donor_gifts_payments.GiftId=" + N(key));
      sql::Execute("DELETE FROM donor_gifts WHERE id=" + N(key));
      sql::Execute("DELETE FROM donor_gifts_payments WHERE giftid=" + N(key));
    } else {
      // A soft delete only sets the mark here: the payment and credit rows stay, so Restore can
      // bring the gift back.
      sql::Execute("UPDATE donor_gifts SET deleted = " + True() + " WHERE id=" + N(key));
      if (recordHistory)
        DeleteHistory(3, 8, pledge ? 9 : 8, "Deleted " + what + " given on " + when + who, donorId, key, pledge ? 9 : 8, {});
    }
  }
  // The donors' stored figures follow in the same transaction, on both back ends; the credited
  // and matched donors are gathered on a server database only, whose figures count soft
  // credits and matches (a Jet file's count each donor's own gifts).
  if (matchedDonor != 0) refreshDonors.push_back(matchedDonor);
  // The gift's own donor comes last. A donor may stand in the list more than once, for instance as
  // giver and as credited donor, and is then simply refreshed again.
  refreshDonors.push_back(com::Get(donor, "id").ToInt32());
  for (std::int32_t id : refreshDonors) host::RefreshDonorTotals(id);
  if (matchLock) matchLock->Release();
  donorLock->Release();
  trans.Commit();
  // Asked for after the commit, so the views read the finished state.
  if (refresh) com::Call(host::Document(), "ForceUpdate");
  return true;
}

// Clears the deleted mark and hands the gift's ledger rows to the accounting module to be
// restored. Mailing-list entries and matching links cleared by the delete are not rebuilt here.
bool DonationManage::Restore(const com::Variant& giftId, const com::Variant& refresh) {
  const std::int32_t key = giftId.Deref().ChangeType(com::VT_I4).ToInt32();
  std::int32_t donorId = 0;
  bool deleted = false;
  {
    ado::RowReader rows(sql::Query("SELECT donorId, deleted FROM donor_gifts WHERE id=" + N(key)));
    // An unknown id leaves deleted false and so gets the same message as a live gift.
    if (!rows.AtEnd()) {
      donorId = rows.Value("donorId").ToInt32();
      deleted = rows.Value("deleted").ToBool();
    }
  }
  // Reversing the active rows of a live gift would cancel its allocation: only a deleted gift
  // is taken back.
  if (!deleted) {
    host::MsgBox("Only a deleted donation can be restored.", "Donation Not Deleted");
    return false;
  }
  sql::Transaction trans;  // the restore and the donor's totals: one commit
  {
    // No history entry: a restore is not recorded.
    com::Variant accounting = host::Accounting();
    sql::Execute("UPDATE donor_gifts SET deleted = 0 WHERE id = " + N(key));
    com::Call(accounting, "RestoreTransactions", com::Call(accounting, "GetTransactions", true, com::Missing(), key));
  }
  host::RefreshDonorTotals(donorId);
  trans.Commit();
  if (refresh.IsMissing() || refresh.IsEmpty() || refresh.ToBool()) com::Call(host::Document(), "ForceUpdate");
  return true;
}

// Lists deleted gifts with the received and intended sums over their payments. Omitted arguments
// become 0, which means no limit and no donor filter. The inner joins leave out a gift without
// payments or without a donor row.
com::Variant DonationManage::GetDeletedDonations(const com::Variant& donorId, const com::Variant& maximumRows) {
  const bool server = host::IsSqlServer();
  const std::int32_t max = maximumRows.IsMissing() || maximumRows.IsEmpty() ? 0 : maximumRows.ToInt32();
  const std::int32_t donor = donorId.IsMissing() || donorId.IsEmpty() ? 0 : donorId.ToInt32();
  std::string s = "SELECT ";
  // TOP works with the ORDER BY below, so a maximum of 50 returns the 50 gifts created first;
  // DG.Id settles equal creation times.
  if (max > 0) s += "TOP " + std::to_string(max);
  s += " DG.Id as GiftId, DG.Pledge, DD.Display As donorName, SUM(actualAmount) As ReceivedAmount, SUM(expectedAmount) As "
       "IntendedAmount, ";
  // Warning is true only for a gift whose ledger is mixed, with both posted and unposted rows.
  // With one kind alone, or no ledger rows, it is 0. SQL Server gets a CASE, Jet an IIf.
  s += server ? "DG.Created As donationDate, CASE WHEN (Not PostedGiftId IS NULL) And (Not UnPostedGiftId IS NULL) THEN " + True() +
                    " ELSE 0 END As Warning "
              : "DG.Created As donationDate, IIf((Not PostedGiftId IS NULL) And (Not UnPostedGiftId IS NULL), " + True() +
                    ",  0) As Warning ";
  // Jet requires nested parentheses when several joins follow each other, so one more join needs
  // one more opening bracket here.
  s += "FROM ((((donor_gifts DG INNER JOIN donor_gifts_payments DGP ON DG.id = DGP.giftId) "
       "INNER JOIN donor_donors DD On DD.id = DG.DonorId) ";
  // Each ledger subquery is grouped to one row per gift, so joining it cannot multiply the sums.
  // Without the grouping a payment of 100 with three posted rows would be summed as 300.
  s += std::string("LEFT JOIN (SELECT DGP1.GiftId As PostedGiftId FROM donor_gifts_payments_transactions DGPT1 INNER JOIN "
                   "donor_gifts_payments DGP1 ON DGPT1.FKPayment = DGP1.Id WHERE ") +
       (server ? "NOT DGPT1.Posted=0" : "DGPT1.Posted") + " GROUP BY DGP1.GiftId) FP ON FP.PostedGiftId = DG.Id) ";
  s += std::string("LEFT JOIN (SELECT DGP2.GiftId As UnPostedGiftId FROM donor_gifts_payments_transactions DGPT2 INNER JOIN "
                   "donor_gifts_payments DGP2 ON DGPT2.FKPayment = DGP2.Id WHERE ") +
       (server ? "DGPT2.Posted=0" : "Not DGPT2.Posted") + " GROUP BY DGP2.GiftId) FNP ON FNP.UnPostedGiftId = DG.Id) ";
  s += "WHERE NOT DG.Deleted = 0 ";
  if (donor != 0) s += "AND DG.DonorId = " + std::to_string(donor) + " ";
  s += "GROUP BY DG.Id, DG.Pledge, DD.Display, DG.Created, FP.PostedGiftId, FNP.UnPostedGiftId ORDER BY DG.Created ASC, DG.Id";
  return com::Call(host::Document(), "GetDataSet", s, std::int32_t{1}, std::int32_t{3});
}

// Deletes all gifts of a donor, those already marked deleted included, together with the rows that
// hang on them. It asks no questions: matching gifts of other donors are only unlinked. Errors,
// and the refusal over posted rows, are raised to the caller.
void DonationManage::DeleteAllForDonor(const com::Variant& donorId, const com::Variant& donorType, com::Variant& refresh) {
  (void)donorType;
  const bool doRefresh = refresh.IsMissing() || refresh.IsEmpty() || refresh.ToBool();
  const std::int32_t key = donorId.Deref().ChangeType(com::VT_I4).ToInt32();
  // Both texts are pasted as subqueries into the statements below and evaluated anew by each, so a
  // statement that uses them must run before the gift or payment rows they select are gone.
  const std::string gifts = "SELECT id FROM donor_gifts WHERE donorid = " + N(key);
  const std::string payments = "SELECT Id FROM donor_gifts_payments WHERE GiftId IN (" + gifts + ")";
  if (PostedRows("GiftId IN (" + gifts + ")") > 0) com::Raise(1717, "DeleteAllForDonor", kPostedMessage);
  const bool server = host::IsSqlServer();
  std::vector<std::int32_t> refreshDonors;
  std::vector<std::int32_t> giftIds, paymentIds;
  {
    ado::RowReader rows(sql::Query(gifts));
    for (; !rows.AtEnd(); rows.MoveNext()) giftIds.push_back(rows.Value(std::size_t{0}).ToInt32());
  }
  {
    ado::RowReader rows(sql::Query(payments));
    for (; !rows.AtEnd(); rows.MoveNext()) paymentIds.push_back(rows.Value(std::size_t{0}).ToInt32());
  }
  if (server) {
    // Finds the donors whose payments were matched by this donor's gifts. The query follows
    // FKMatch, so it must run before the deletes and before the links are set to 0.
    ado::RowReader rows(sql::Query("SELECT DISTINCT g.donorid FROM donor_gifts_payments p INNER JOIN donor_gifts g ON p.giftId = g.Id "
                              "WHERE p.Id IN (SELECT FKMatch FROM donor_gifts WHERE donorid = " + N(key) + " AND FKMatch > 0)"));
    for (; !rows.AtEnd(); rows.MoveNext()) refreshDonors.push_back(rows.Value(std::size_t{0}).ToInt32());
  }
  sql::Transaction trans;
  // These are the credits this donor received, from anybody's payments; the credits on the donor's
  // own payments are deleted further down.
  sql::Execute("DELETE donor_gifts_payments_credits FROM donor_gifts_payments_credits WHERE "
               "donor_gifts_payments_credits.CreditDonorId=" + N(key));
  // Matching links in both directions, then list entries, ledger rows, credits, actions, rows.
  sql::Execute("UPDATE donor_gifts_payments SET FKMatch = 0 WHERE Id IN (SELECT FKMatch FROM donor_gifts WHERE donorid = " +
               N(key) + " AND FKMatch > 0)");
  sql::Execute("UPDATE donor_gifts SET FKMatch = 0 WHERE FKMatch IN (" + payments + ")");
  for (std::int32_t g : giftIds) RemoveFromLists(g);
  sql::Execute("DELETE FROM donor_gifts_payments_transactions WHERE FKPayment IN (" + payments + ")");
  sql::Execute("DELETE FROM donor_gifts_payments_credits WHERE FKPayment IN (" + payments + ")");
  for (std::int32_t p : paymentIds) RemovePaymentActions(p);
  // Payments go before gifts: the condition finds them through the gift rows, so the reverse order
  // would leave the payments behind.
  sql::Execute("DELETE FROM donor_gifts_payments WHERE GiftId IN (" + gifts + ")");
  sql::Execute("DELETE FROM donor_gifts WHERE donorid=" + N(key));
  // The server's stored figures follow in the same transaction: a refresh that fails leaves the
  // gifts as they were, never deleted under figures that still count them.
  if (server) {
    for (std::int32_t id : refreshDonors)
      if (id != 0) com::Call(host::DonorManage(), "UpdateDonorAggregates", id, false);
    com::Call(host::DonorManage(), "UpdateDonorAggregates", key, false);
  }
  trans.Commit();
  if (doRefresh) com::Call(host::Document(), "ForceUpdate");
}

// Deletes the gift a loaded record stands for: type 0 marks it deleted and voids its ledger rows,
// type 1 removes the rows. Unlike DeleteGift, it unlinks a matching gift without asking and
// reports its errors itself, answering false.
bool DonationManage::DeleteDonation(const com::Variant& donation, const com::Variant& deleteType, const com::Variant& refresh) {
  try {
    if (!host::IsAllowed("donations/delete")) {
      host::MsgBox("Based on your current security settings, you are not authorized to delete a donation.  Contact your "
                   "database administrator",
                   "Not Authorized To Delete Donation");
      return false;
    }
    // Only this module's own Donation passes the cast, and both ids must be set, so a gift that
    // was never stored is rejected by the raise, which the catch below reports.
    auto* record = dynamic_cast<Donation*>(donation.IsObject() ? donation.RawDispatch() : nullptr);
    if (!record || record->Long("GiftId") == 0 || record->Long("PaymentId") == 0)
      com::Raise(1717, "DeleteDonation", "The DeleteDonation method requires a valid donation class");
    const std::int32_t type = deleteType.IsMissing() || deleteType.IsEmpty() ? 0 : deleteType.ToInt32();
    if (type != 0 && type != 1) com::Raise(1717, "DeleteDonation", "The DeleteDonation method requires a delete type of 0 or 1");
    com::Variant donor = com::Call(host::DonorManage(), "GetSmallDonor", record->Long("DonorId"));
    if (!donor.IsObject() || donor.IsNothing())
      com::Raise(1717, "DeleteDonation", "The DeleteDonation method could not get a valid donor class");
    const std::int32_t giftId = record->Long("GiftId"), paymentId = record->Long("PaymentId");
    {
      // One payment of several (a pledge's) is no gift of its own: deleting the gift row with it
      // would orphan the others.
      ado::RowReader rows(sql::Query("SELECT COUNT(*) FROM donor_gifts_payments WHERE GiftId = " + N(giftId)));
      if (!rows.AtEnd() && rows.Value(std::size_t{0}).ToInt32() > 1) {
        host::MsgBox("This payment belongs to a pledge with several payments.  Delete the pledge, or remove the payment "
                     "from the pledge, instead.",
                     "Donation Not Deleted");
        return false;
      }
    }
    // The gift has no second payment at this point, so checking this one covers the whole gift's
    // ledger.
    if (type == 1 && PostedRows("Id = " + N(paymentId)) > 0) {
      host::MsgBox(kPostedMessage, "Donation Cannot Be Deleted Permanently");
      return false;
    }
    // The lock row, the delete, the donors' totals and the release reach the disk in one commit.
    sql::Transaction trans;
    DocumentLock lock(record->Long("DonorId"));
    if (lock.RefusedEnding(trans)) return false;
    // The record's own Deleted member is tested. It is set at the end of a soft delete, so a
    // second call with the same record does not void the ledger twice.
    if (type == 0 && record->Flag("Deleted")) return false;
    const bool server = host::IsSqlServer();
    std::vector<std::int32_t> refreshDonors;
    std::int32_t matchedDonor = 0;
    {
      if (server) {
        // Raises when the credits could not be loaded, so the delete stops instead of going on
        // without knowing whose totals to refresh.
        const com::Variant credits = record->RequirePaymentCredits();
        com::ForEach(com::Get(credits, "Items"),
                     [&](const com::Variant& c) { refreshDonors.push_back(com::Get(c, "OriginalCreditDonorId").ToInt32()); });
      }
      // This FKmatch names the matching gift, not the matched payment that DeleteGift holds under
      // the same variable name.
      const std::int32_t fkMatch = record->Long("FKmatch");
      if (fkMatch > 0) {
        if (server) {
          ado::RowReader rows(sql::Query("SELECT donorid FROM donor_gifts WHERE id = " + N(fkMatch)));
          if (!rows.AtEnd()) matchedDonor = rows.Value(std::size_t{0}).ToInt32();
        }
        sql::Execute("UPDATE donor_gifts SET FKMatch = 0 WHERE id = " + N(fkMatch));
        host::RemoveFromMailingList(fkMatch, 5);
      }
      // The payment's notes, tasks and files go with either kind of delete.
      RemoveFromLists(giftId);
      RemovePaymentActions(paymentId);
      if (type == 1) {
        // Ledger rows and credits go before the payment, and the payment before the gift, so at no
        // step does a row here point at a parent already deleted.
        sql::Execute("DELETE FROM donor_gifts_payments_transactions WHERE FKPayment = " + N(paymentId));
        sql::Execute("DELETE FROM donor_gifts_payments_credits WHERE FKPayment = " + N(paymentId));
        sql::Execute("DELETE FROM donor_gifts_payments WHERE id = " + N(paymentId));
        sql::Execute("DELETE FROM donor_gifts WHERE id = " + N(giftId));
      } else {
        // Funds loads the splits on first use and gives null when none could be had; raising here
        // stops the delete before the gift is marked with its ledger unvoided.
        auto funds = record->Funds();
        if (!funds) com::Raise(91, "DeleteDonation", "Object variable or With block variable not set");
        // A split without a ledger row has nothing to reverse: a Void row for it would take its
        // amount off the fund's ledger total.
        for (auto& split : funds->Splits())
          if (split->TransactionId() != 0) VoidTransaction(*record, *split, true);
        sql::Execute("UPDATE donor_gifts SET deleted = " + True() + " WHERE id = " + N(giftId));
      }
      // Written only when the record asks for history. Its HistoryEntry is passed as the preset,
      // so values a caller has put there take precedence over these, and the gift is listed ahead
      // of the donor unless the entry brings entities of its own.
      if (record->HistoryRecord())
        DeleteHistory(type == 1 ? 4 : 3, type == 1 ? 8 : 2, 8,
                      std::string(type == 1 ? "Permanently deleted" : "Deleted") + " donation of " +
                          MoneyText(record->Money("DonationAmount")) + " given on " +
                          com::FormatDate(record->Field(FieldId("DonationDate")).RawDate()) + " by \"" +
                          com::Get(donor, "Display").ToString() + "\"",
                      record->Long("DonorId"), giftId, 8, record->HistoryEntry(), true);
    }
    if (matchedDonor != 0) refreshDonors.push_back(matchedDonor);
    refreshDonors.push_back(record->Long("DonorId"));
    for (std::int32_t id : refreshDonors) host::RefreshDonorTotals(id);
    // The views are asked to refresh before the lock goes and the work commits.
    if (refresh.IsMissing() || refresh.IsEmpty() || refresh.ToBool()) com::Call(host::Document(), "ForceUpdate");
    lock.Release();
    trans.Commit();
    // Set only after the commit, so a delete that fails earlier leaves the record's Deleted as it
    // was. SetInternal also marks the record dirty.
    if (type == 0) record->SetInternal(FieldId("Deleted"), com::Variant(true));
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("DeleteDonation", e);
    return false;
  }
}

}  // namespace donations
