// Deleting and restoring gifts on a Jet file: the ledger through insert, edit, soft delete
// and restore; the permanent delete refused while rows are posted; what a soft delete keeps;
// restore only of deleted gifts; the deleted list; a donor's gifts purged; receipts; and the
// delete of one gift record with its history.
#include <algorithm>

#include "com/error.h"
#include "fixture.h"
#include "testing/lock_holder_process.h"

namespace donations::testing {
namespace {

// Each test gets its own open Jet file from SetUp. The tests call the gift module through
// `manage`, then look at the tables with plain SQL counts and scalars, so a wrong return value and
// a wrong row are caught separately.
class GiftDeleteTest : public GiftFixture {
 protected:
  void SetUp() override {
    GiftFixture::SetUp();
    OpenJet();
  }
  // Saves a new gift whose splits are pairs of fund and amount, so {{7, 100}} puts 100 on fund 7,
  // and returns the gift's key. A failed save is only recorded here, because GoogleTest's ASSERT
  // macros cannot be used in a function that returns a value; the caller then goes on with
  // whatever key the gift holds.
  std::int32_t Stored(std::initializer_list<std::pair<std::int32_t, double>> splits) {
    auto g = NewGift(splits);
    EXPECT_TRUE(Save(*g)) << LastError();
    return g->Long("GiftId");
  }
  // Meant for gifts with a single payment: the query has no ORDER BY, so with several payments it
  // would not be settled which key comes back.
  std::int32_t PaymentOf(std::int32_t gift) {
    return Scalar("SELECT Id FROM donor_gifts_payments WHERE GiftId = " + std::to_string(gift)).ToInt32();
  }
};

TEST_F(GiftDeleteTest, LedgerThroughEditSoftDeleteAndRestore) {
  // One action and the state expected right after it. The steps run in order on the same gift, so
  // each row builds on the one before.
  struct Step {
    const char* what;
    // Sums are compared as integers in ten-thousandths, the scale of a currency value: 60 on fund
    // 7 is 600000 and 40 on fund 9 is 400000.
    std::int64_t fund7, fund9;  // active "Gift" sums
    std::int32_t activeVoids;
    bool deleted;
  };
  const std::int32_t id = Stored({{7, 100}});
  // Delete and restore run twice to show that nothing piles up. The active voids go 2, 0, 2, 0,
  // one for each of the two funds while the gift is deleted; voids left active by the first round
  // would make the second delete show more than two.
  const Step steps[] = {{"edit", 600000, 400000, 0, false},
                        {"delete", 0, 0, 2, true},
                        {"restore", 600000, 400000, 0, false},
                        {"delete", 0, 0, 2, true},
                        {"restore", 600000, 400000, 0, false}};
  for (const auto& s : steps) {
    const std::string what = s.what;
    if (what == "edit") {
      auto g = Load(id);
      // The stored split of 100 on fund 7 is dropped before the new ones are added. 60 + 40 keeps
      // the total at 100, which is the amount the history text at the end of the test names.
      g->RemoveAllFunds();
      g->AddFund(com::Variant(7), com::Variant(60));
      g->AddFund(com::Variant(9), com::Variant(40));
      ASSERT_TRUE(Save(*g)) << LastError();
    } else if (what == "delete") {
      // The third argument chooses the permanent delete and the last one has the user's right
      // checked; the tests below vary both.
      ASSERT_TRUE(manage->DeleteGift(id, false, false, true, true));
    } else {
      ASSERT_TRUE(manage->Restore(com::Variant(id), com::Variant(false))) << LastError();
    }
    EXPECT_EQ(Active(id, 7), s.fund7) << what;
    EXPECT_EQ(Active(id, 9), s.fund9) << what;
    // Jet stores True as -1, so a flag is tested as "not equal to 0"; a comparison with 1 would
    // find no rows.
    EXPECT_EQ(Count("donor_gifts_payments_transactions", "[Action] = 'Void' AND NOT [Active] = 0"), s.activeVoids) << what;
    EXPECT_EQ(Scalar("SELECT deleted FROM donor_gifts").ToBool(), s.deleted) << what;
  }
  // Two deletes in the steps give two entries with the same text, because the restore in between
  // brings the amount back to 100.
  EXPECT_EQ(Count("history", "[Action] = 3 AND Description = 'Deleted donation of $100.00 given on 3/1/2023 by \"Lee, Ann\"'"), 2);
  EXPECT_EQ(Count("history", "[Action] = 5"), 0);  // a restore is not recorded
}

TEST_F(GiftDeleteTest, SoftDeleteKeepsLinkedActionsAPermanentOneRemovesThem) {
  const std::int32_t id = Stored({{7, 25}});
  const std::string payment = std::to_string(PaymentOf(id));
  // Three interactions on the same payment that differ only in their group, so what survives each
  // delete depends on the group alone.
  for (const char* group : {"Note", "Task", "Meeting"})
    Sql("INSERT INTO actions_actions (ActionGroup, ActionReference, actionFKPaymentId) VALUES ('" + std::string(group) +
        "', '', " + payment + ")");
  ASSERT_TRUE(manage->DeleteGift(id, false, false, true, true));
  EXPECT_EQ(Count("actions_actions"), 3);
  // The gift is already marked deleted at this point: the permanent delete has to accept it in
  // that state, and has to take the interactions that the soft delete left.
  ASSERT_TRUE(manage->DeleteGift(id, false, true, true, true));
  EXPECT_EQ(Count("actions_actions"), 1);  // the meeting is no payment interaction
  EXPECT_EQ(Count("donor_gifts"), 0);
  EXPECT_EQ(Count("donor_gifts_payments"), 0);
  EXPECT_EQ(Count("donor_gifts_payments_transactions"), 0);
  EXPECT_EQ(Count("history", "[Action] = 4 AND Description LIKE 'Permanently deleted donation of $25.00%'"), 1);
}

TEST_F(GiftDeleteTest, AGiftWithoutItsRowOrWithoutPaymentsFailsBeforeAnythingChanges) {
  const std::int32_t id = Stored({{7, 25}});
  // The gift row stays but its payment goes, so a sum over its payments runs over no rows and
  // gives Null, not 0.
  Sql("DELETE FROM donor_gifts_payments WHERE GiftId = " + std::to_string(id));
  const std::int32_t history = Count("history");  // the save's own entry
  struct Case {
    std::int32_t key;
    std::int32_t number;  // the data store's error for no row; the conversion's for a Null sum
  };
  // Only one gift is stored, so id + 100 is the key of no gift, while id is a gift that exists
  // without payments. Both fail with an exception, not with a false result.
  for (const Case& c : {Case{id + 100, 3021}, Case{id, 94}}) {
    try {
      manage->DeleteGift(c.key, false, false, true, true);
      // Reached only if the call returned normally, which would mean that the broken gift was
      // accepted.
      ADD_FAILURE() << c.key << " was deleted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number) << c.key << ": " << e.what();
    }
    EXPECT_EQ(Scalar("SELECT deleted FROM donor_gifts").ToBool(), false) << c.key;
    EXPECT_EQ(Count("history"), history) << c.key;
    // A lock taken on the way must be given back when the delete fails as well; a row left here
    // would keep the donor locked.
    EXPECT_EQ(Count("INTERNAL_locks"), 0) << c.key;
  }
}

TEST_F(GiftDeleteTest, PermanentDeleteIsRefusedWhileLedgerRowsArePosted) {
  const std::int32_t id = Stored({{7, 25}});
  // Marks each ledger row as posted; -1 is Jet's True.
  Sql("UPDATE donor_gifts_payments_transactions SET Posted = -1");
  // This refusal is a false result plus a message box, unlike the missing row above, which throws.
  EXPECT_FALSE(manage->DeleteGift(id, false, true, true, true));
  // Has to be an ASSERT: back() on an empty vector is undefined, so the test must stop here if no
  // box was shown.
  ASSERT_FALSE(app->shell->messageBoxes.empty());
  EXPECT_NE(app->shell->messageBoxes.back().message.find("Delete it without the permanent option instead"), std::string::npos);
  EXPECT_EQ(Count("donor_gifts"), 1);
  EXPECT_EQ(Count("donor_gifts_payments_transactions"), 1);
  // The soft delete voids instead: the deleted list warns of posted and unposted rows.
  ASSERT_TRUE(manage->DeleteGift(id, false, false, true, true));
  // Donor 0 and limit 0 mean every donor and no limit.
  com::Variant rs = manage->GetDeletedDonations(com::Variant(0), com::Variant(0));
  // `r` is a plain pointer into what `rs` holds, so `rs` stays in a variable for as long as `r` is
  // used.
  auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
  ASSERT_FALSE(r->EOF_());
  EXPECT_EQ(r->Value(*r->FieldIndex("GiftId")).ToInt32(), id);
  EXPECT_EQ(r->Value(*r->FieldIndex("donorName")).ToString(), "Lee, Ann");
  // The original row is posted and the void written by the soft delete is not; this mix is what
  // sets the warning. Gifts that were never posted are listed without it.
  EXPECT_TRUE(r->Value(*r->FieldIndex("Warning")).ToBool());
  EXPECT_EQ(r->Value(*r->FieldIndex("IntendedAmount")).ToCurrency().scaled, 250000);
}

TEST_F(GiftDeleteTest, RightsAndRestoreOnlyOfDeletedGifts) {
  const std::int32_t id = Stored({{7, 25}});
  // Pages cannot skip the rights check.
  app->security->allowAll = false;
  // The last argument asks for the rights check to be skipped, and Delete, the entry for pages,
  // checks it all the same. DeleteGift below honours the same false.
  EXPECT_FALSE(manage->Delete(com::Variant(id), com::Variant(false), com::Variant(false), com::Variant(true), com::Variant(false)));
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Not Authorized To Delete Donation/Pledge");
  EXPECT_TRUE(manage->DeleteGift(id, false, false, true, false));  // the module's own code may
  // Listing, restoring and the payment's interactions ask no right of their own: the pages
  // that offer them do.
  com::Variant rs = manage->GetDeletedDonations(com::Variant(0), com::Variant(0));
  EXPECT_FALSE(dynamic_cast<ado::Recordset*>(rs.RawDispatch())->EOF_());
  EXPECT_TRUE(manage->DeletePaymentInteractions(com::Variant(PaymentOf(id))));
  // Counted after the refusal above has added its own box, so an unchanged count shows that the
  // restore itself put up none, although the user still has no rights.
  const std::size_t boxes = app->shell->messageBoxes.size();
  ASSERT_TRUE(manage->Restore(com::Variant(id), com::Variant(false))) << LastError();
  EXPECT_EQ(app->shell->messageBoxes.size(), boxes);
  EXPECT_EQ(Active(id, 7), 250000);
  app->security->allowAll = true;
  // A restore that ran on a live gift would write to the ledger, so the row count and the active
  // sum are both compared with their values from before the call.
  const std::int32_t rows = Count("donor_gifts_payments_transactions");
  EXPECT_FALSE(manage->Restore(com::Variant(id), com::Variant(false)));  // live gifts are left alone
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Donation Not Deleted");
  EXPECT_EQ(Count("donor_gifts_payments_transactions"), rows);
  EXPECT_EQ(Active(id, 7), 250000);
}

// The deleted list against what was stored: oldest gift first, ties by key; a limit; one donor's
// gifts; a deleted gift without payments and a live gift left out; a pledge's sums over its
// three payments. The pledge's history names its payment count, total and leap-day date.
TEST_F(GiftDeleteTest, TheDeletedListFollowsTheStoredGiftsAndAPledgeNamesItsPayments) {
  const std::int32_t accented = InsertDonor("Åström, Zoë");
  // Stores a one-fund gift for a given donor and day, replacing the donor and date that NewGift
  // set. The day is a serial number, so no date text has to be parsed.
  auto stored = [&](std::int32_t who, double serial, double amount) {
    auto g = NewGift({{7, amount}});
    g->SetByName("DonorId", com::Variant(who));
    g->SetByName("DonationDate", com::Variant(com::Date{serial}));
    EXPECT_TRUE(Save(*g)) << LastError();
    return g->Long("GiftId");
  };
  // Serials count days from 12/30/1899. 43831 is 1/1/2020, and 59 days on, 43890 is 2/29/2020; in
  // the same way 44986 is 3/1/2023 and 45351 is 2/29/2024.
  const double leap2020 = 43890, march2023 = 44986, leap2024 = 45351;
  // `gift` and `sameDay` share a date, so only their keys can decide their order; they belong to
  // different donors, which shows that the donor plays no part in it.
  const std::int32_t early = stored(accented, leap2020, 12.5), gift = stored(donor, march2023, 25),
                     sameDay = stored(other, march2023, 8), pledge = stored(donor, leap2024, 10),
                     bare = stored(donor, leap2020, 3);
  stored(donor, leap2020, 40);  // live: never listed
  const std::string p = std::to_string(pledge);
  // The added payments carry only an expected amount. The pledge's received sum therefore stays at
  // 10, while its intended sum becomes 10 + 20 + 30.5 = 60.5, or 605000 in the table below.
  Sql("INSERT INTO donor_gifts_payments (GiftId, expectedAmount) VALUES (" + p + ", 20)");
  Sql("INSERT INTO donor_gifts_payments (GiftId, expectedAmount) VALUES (" + p + ", 30.5)");
  Sql("UPDATE donor_gifts SET pledge = -1 WHERE Id = " + p);
  // The gifts are deleted in an order unlike that of their dates, so a list that merely followed
  // the deletes would fail.
  for (std::int32_t id : {pledge, sameDay, gift, early, bare})
    ASSERT_TRUE(manage->DeleteGift(id, false, false, true, true)) << LastError();
  // The payment goes only after the delete, because deleting a gift without payments throws. This
  // leaves a row that is marked deleted but has no payment to sum.
  Sql("DELETE FROM donor_gifts_payments WHERE GiftId = " + std::to_string(bare));

  // What the list has to show for one gift, worked out from the stored values and not read back
  // from the database.
  struct Row {
    std::int32_t id;
    bool pledge;
    std::string donor;
    std::int64_t received, intended;  // ten-thousandths
    double date;
  };
  // The list's order, worked out here: by date, then by key.
  std::vector<Row> all = {{early, false, "Åström, Zoë", 125000, 125000, leap2020},
                          {gift, false, "Lee, Ann", 250000, 250000, march2023},
                          {sameDay, false, "Ode, Bo", 80000, 80000, march2023},
                          {pledge, true, "Lee, Ann", 100000, 605000, leap2024}};
  // Must run before the cases below, which pick the expected keys by position. Comparing pairs
  // puts the date first and uses the key only on a tie, as for the two gifts of 3/1/2023.
  std::sort(all.begin(), all.end(), [](const Row& a, const Row& b) { return std::pair(a.date, a.id) < std::pair(b.date, b.id); });
  struct Case {
    std::int32_t donorId, maxRows;
    std::vector<std::int32_t> ids;
  };
  // Expected keys by donor and limit. With limit 2 the two oldest remain; one donor's list leaves
  // out that donor's live gift and the one without payments; a limit of 10 above a single match
  // simply gives that match.
  const Case cases[] = {{0, 0, {all[0].id, all[1].id, all[2].id, all[3].id}},
                        {0, 2, {all[0].id, all[1].id}},
                        {donor, 0, {gift, pledge}},
                        {accented, 10, {early}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.donorId) + " top " + std::to_string(c.maxRows));
    com::Variant rs = manage->GetDeletedDonations(com::Variant(c.donorId), com::Variant(c.maxRows));
    auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
    ASSERT_NE(r, nullptr);
    std::vector<std::int32_t> ids;
    for (; !r->EOF_(); r->MoveNext()) {
      const std::int32_t id = r->Value(*r->FieldIndex("GiftId")).ToInt32();
      ids.push_back(id);
      // Found by key and not by position, so a row in the wrong place is still checked against its
      // own values; the order is judged after the loop.
      const Row* want = nullptr;
      for (const Row& w : all)
        if (w.id == id) want = &w;
      // A live gift or the one without payments has no entry in `all`, so listing either stops the
      // test here.
      ASSERT_NE(want, nullptr) << id;
      EXPECT_EQ(r->Value(*r->FieldIndex("Pledge")).ToBool(), want->pledge);
      EXPECT_EQ(r->Value(*r->FieldIndex("donorName")).ToString(), want->donor);
      EXPECT_EQ(r->Value(*r->FieldIndex("ReceivedAmount")).ToCurrency().scaled, want->received);
      EXPECT_EQ(r->Value(*r->FieldIndex("IntendedAmount")).ToCurrency().scaled, want->intended);
      EXPECT_EQ(r->Value(*r->FieldIndex("donationDate")).ToDate().days, want->date);
      EXPECT_FALSE(r->Value(*r->FieldIndex("Warning")).ToBool());  // never posted
    }
    // Comparing the whole vector catches a wrong order, a missing gift and one listed twice.
    EXPECT_EQ(ids, c.ids);
  }

  // The pledge was deleted first, so the newest entry overall belongs to another gift. Target 9
  // narrows the search to the pledge's entry; the single donations are recorded with target 8.
  const std::string last = "(SELECT MAX(Id) FROM history WHERE Target = 9)";
  EXPECT_EQ(Scalar("SELECT Description FROM history WHERE Id = " + last).ToString(),
            "Deleted pledge of 3 payments for $60.50 given on 2/29/2024 by \"Lee, Ann\"");
  EXPECT_EQ(Count("history_entities", "HistoryId = " + last + " AND EntityId = " + p + " AND EntityCategory = 9"), 1);
  EXPECT_EQ(Count("history", "Target = 9"), 1);
}

// A gift one of whose payments is matched: the user keeps the matching gift (unlinked), deletes it
// as well, or cancels, which leaves both gifts as they were. The matching gift leaves list 5
// whenever the delete goes on. Deleting it as well asks its own right, even when the outer
// delete skips the check.
TEST_F(GiftDeleteTest, TheMatchingGiftIsKeptDeletedAsWellOrTheDeleteCancelled) {
  // The dialog's answer and the state both gifts must be in afterwards.
  struct Case {
    const char* what;
    bool cancel;
    // 1 keeps the matching gift, 2 deletes it as well, and 3 stands for an answer that is neither:
    // the delete still goes on, with the matching gift live and linked.
    std::int32_t choice;
    // `linked` is the matching gift's own FKMatch, not the one on the payment. It is cleared only
    // when the gift is kept.
    bool result, matchedDeleted, matchingDeleted, linked, onList5;
  } cases[] = {
      {"cancel", true, 1, false, false, false, true, true},
      {"keep", false, 1, true, true, false, false, false},
      {"delete as well", false, 2, true, true, true, true, false},  // a deleted gift keeps its own link
      {"another answer", false, 3, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The gifts and list rows of the previous case would otherwise enter this one's counts.
    Sql("DELETE FROM donor_gifts");
    Sql("DELETE FROM donor_mailing_lists");
    const std::int32_t matched = Stored({{7, 100}});
    const std::int32_t matching = Stored({{9, 50}});
    const std::string m = std::to_string(matching);
    // A match is held at both ends with different keys: the payment's FKMatch is the key of the
    // matching gift, and the gift's FKMatch is the key of the matched payment. Swapping them would
    // link unrelated rows.
    Sql("UPDATE donor_gifts_payments SET FKMatch = " + m + " WHERE GiftId = " + std::to_string(matched));
    Sql("UPDATE donor_gifts SET FKMatch = " + std::to_string(PaymentOf(matched)) + " WHERE Id = " + m);
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (5, " + m + ")");
    auto& dialog = *app->donation->dialogs->match;
    dialog.asked.clear();
    dialog.cancel = c.cancel;
    dialog.choice = c.choice;
    EXPECT_EQ(manage->DeleteGift(matched, false, false, true, true), c.result);
    // Asked exactly once, about the matching gift and not the one being deleted, whichever answer
    // follows.
    EXPECT_EQ(dialog.asked, std::vector<std::int32_t>{matching});
    EXPECT_EQ(Scalar("SELECT deleted FROM donor_gifts WHERE Id = " + std::to_string(matched)).ToBool(), c.matchedDeleted);
    EXPECT_EQ(Scalar("SELECT deleted FROM donor_gifts WHERE Id = " + m).ToBool(), c.matchingDeleted);
    EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts WHERE Id = " + m).ToInt32() != 0, c.linked);
    EXPECT_EQ(Count("donor_mailing_lists", "FKListId = 5"), c.onList5 ? 1 : 0);
  }
  // Deleting the matching gift as well needs the right, whatever the outer delete skips; the
  // refusal undoes the whole delete.
  Sql("DELETE FROM donor_gifts");
  // A fresh pair linked at both ends as above. The answer is now to delete both, while the user
  // has no rights.
  const std::int32_t matched = Stored({{7, 100}});
  const std::int32_t matching = Stored({{9, 50}});
  Sql("UPDATE donor_gifts_payments SET FKMatch = " + std::to_string(matching) + " WHERE GiftId = " + std::to_string(matched));
  Sql("UPDATE donor_gifts SET FKMatch = " + std::to_string(PaymentOf(matched)) + " WHERE Id = " + std::to_string(matching));
  app->donation->dialogs->match->cancel = false;
  app->donation->dialogs->match->choice = 2;
  app->security->allowAll = false;
  // The outer delete passes false and skips its own check, so the refusal can only come from the
  // matching gift. It arrives as an exception, not as a false result, and neither gift may stay
  // marked deleted.
  EXPECT_THROW(manage->DeleteGift(matched, false, false, true, false), com::ComError);
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Not Authorized To Delete Donation/Pledge");
  EXPECT_EQ(Count("donor_gifts", "NOT deleted = 0"), 0);
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts_payments WHERE GiftId = " + std::to_string(matched)).ToInt32(), matching);
}

// A donor that another live program is editing is reported before the matching-gift question:
// nobody is asked, nothing changes, and the holder's lock row is all that is left.
TEST_F(GiftDeleteTest, ALockedDonorIsReportedBeforeTheMatchingGiftQuestion) {
  const std::int32_t matched = Stored({{7, 100}});
  const std::int32_t matching = Stored({{9, 50}});
  Sql("UPDATE donor_gifts_payments SET FKMatch = " + std::to_string(matching) + " WHERE GiftId = " + std::to_string(matched));
  Sql("UPDATE donor_gifts SET FKMatch = " + std::to_string(PaymentOf(matched)) + " WHERE Id = " + std::to_string(matching));
  // The lock has to belong to a different live holder, so the callback opens its own provider on
  // the same file instead of using the test's, and reports through `hold` whether it got the lock.
  testing_support::LockHolderProcess holder([&](const std::function<void(bool)>& hold) {
    auto other = com::MakeObject<benivo::DocumentProvider>();
    other->SetDocumentType(0, true);
    other->Load((dir / "gifts.bds").string(), "Ada");
    other->OpenDataStore();
    com::Variant message(std::string("held"));
    com::Variant lock = com::Call(com::Variant(other.get()), "GetLock", std::string("donor"), donor, message);
    hold(com::Get(lock, "Locked").ToBool());
  });
  // Without a lock actually held, the delete below would go through and the test would prove
  // nothing about locking.
  ASSERT_TRUE(holder.Holding());
  auto& dialog = *app->donation->dialogs->match;
  dialog.asked.clear();
  // Earlier errors are dropped so that LastError can only speak of this delete.
  app->shell->errors.clear();
  EXPECT_FALSE(manage->DeleteGift(matched, false, false, true, true));
  // The lock is tried before the question is put; in the other order the user would answer a
  // question about a delete that cannot happen.
  EXPECT_TRUE(dialog.asked.empty());
  EXPECT_NE(LastError().find("The donor associated with this donation is currently being edited by"), std::string::npos)
      << LastError();
  EXPECT_EQ(Count("donor_gifts", "NOT deleted = 0"), 0);
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts_payments WHERE GiftId = " + std::to_string(matched)).ToInt32(), matching);
  // The one row is the holder's own: the refused delete leaves no lock of its own behind.
  EXPECT_EQ(Count("INTERNAL_locks"), 1);
  // Once the holder is gone its lock must not stand in the way. The same call now succeeds,
  // reaches the question it could not ask before, and no lock row remains at the end.
  holder.Kill();
  EXPECT_TRUE(manage->DeleteGift(matched, false, false, true, true)) << LastError();
  EXPECT_EQ(dialog.asked, std::vector<std::int32_t>{matching});
  EXPECT_EQ(Count("INTERNAL_locks"), 0);
}

TEST_F(GiftDeleteTest, WithADialogOpenAMatchingGiftIsKeptWithoutAQuestion) {
  const std::int32_t matched = Stored({{7, 100}});
  const std::int32_t matching = Stored({{9, 100}});
  Sql("UPDATE donor_gifts_payments SET FKMatch = " + std::to_string(matching) + " WHERE GiftId = " + std::to_string(matched));
  Sql("UPDATE donor_gifts SET FKMatch = " + std::to_string(PaymentOf(matched)) + " WHERE Id = " + std::to_string(matching));
  // With a dialog already open the matching-gift question is not put, and the result is the one
  // the answer "keep" gives above.
  app->shell->dialog->isOpen = true;
  EXPECT_TRUE(manage->DeleteGift(matched, false, false, true, true));
  EXPECT_TRUE(app->shell->prompts.empty());
  EXPECT_TRUE(Scalar("SELECT deleted FROM donor_gifts WHERE Id = " + std::to_string(matched)).ToBool());
  // The matching gift stays, unlinked from the deleted one.
  EXPECT_FALSE(Scalar("SELECT deleted FROM donor_gifts WHERE Id = " + std::to_string(matching)).ToBool());
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts WHERE Id = " + std::to_string(matching)).ToInt32(), 0);
  // The other end of the match: the deleted gift's payment no longer points at the gift that was
  // kept.
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts_payments WHERE GiftId = " + std::to_string(matched)).ToInt32(), 0);
}

TEST_F(GiftDeleteTest, DeleteAllForDonorPurgesGiftsAndCreditsToTheDonor) {
  // The two gifts credit each other's donor: this one credits `other`, and the other donor's gift
  // credits `donor`. Purging `donor` must therefore remove one credit with its gift and the other
  // by the donor it names.
  const std::int32_t mine = Stored({{7, 10}});
  auto theirs = NewGift({{7, 20}});
  theirs->SetByName("DonorId", com::Variant(other));
  ASSERT_TRUE(Save(*theirs));
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (" +
      std::to_string(PaymentOf(theirs->Long("GiftId"))) + ", " + std::to_string(donor) + ", 5)");
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (" +
      std::to_string(PaymentOf(mine)) + ", " + std::to_string(other) + ", 5)");
  // Stands for an optional argument that the caller left out.
  com::Variant refresh = com::Missing();
  const int updates = faulty->forceUpdates;
  manage->DeleteAllForDonor(com::Variant(donor), com::Variant(0), refresh);
  EXPECT_EQ(faulty->forceUpdates, updates + 1);  // a missing refresh counts as true
  // What remains, here and in the two counts below, is the other donor's gift with its single
  // payment and ledger row; only the credit on it has gone.
  EXPECT_EQ(Count("donor_gifts"), 1);
  EXPECT_EQ(Count("donor_gifts_payments"), 1);
  EXPECT_EQ(Count("donor_gifts_payments_transactions"), 1);
  EXPECT_EQ(Count("donor_gifts_payments_credits"), 0);
}

TEST_F(GiftDeleteTest, ReceiptsCountOnlyForReceivedPaymentsOfLiveGifts) {
  const std::int32_t id = Stored({{7, 10}});
  const std::int32_t payment = PaymentOf(id);
  // With the second argument missing the key is read as a payment's; with true, as below, it is
  // read as a gift's.
  EXPECT_FALSE(manage->HasReceipt(com::Variant(payment), com::Missing()));
  Sql("UPDATE donor_gifts_payments SET receiptNumber = 12");
  EXPECT_TRUE(manage->HasReceipt(com::Variant(payment), com::Missing()));
  EXPECT_TRUE(manage->HasReceipt(com::Variant(id), com::Variant(true)));
  Sql("UPDATE donor_gifts SET deleted = -1");
  EXPECT_FALSE(manage->HasReceipt(com::Variant(payment), com::Missing()));
  // No gift has this key: the answer is a plain false, not an error.
  EXPECT_FALSE(manage->IsMatchingDonation(com::Variant(999)));
  // A pledge counts only its received payments: a receipt date on one is enough, a receipt
  // number on a scheduled one is not.
  Sql("UPDATE donor_gifts SET deleted = 0, pledge = -1");
  const std::string p = std::to_string(payment), g = std::to_string(id);
  // Takes the number off the received payment first, so the only receipt number left will be the
  // one on the scheduled payment added next.
  Sql("UPDATE donor_gifts_payments SET receiptNumber = 0, receiptDate = NULL");
  // Has an expected date but no actual one, which makes it a payment still to come.
  Sql("INSERT INTO donor_gifts_payments (GiftId, expectedDate, expectedAmount, receiptNumber) VALUES (" + g + ", #6/1/2023#, 10, 44)");
  EXPECT_FALSE(manage->HasReceipt(com::Variant(id), com::Variant(true)));
  Sql("UPDATE donor_gifts_payments SET receiptDate = #4/5/2023# WHERE Id = " + p);
  EXPECT_TRUE(manage->HasReceipt(com::Variant(id), com::Variant(true)));
  // Any date is a receipt date, the first day of the calendar's count too.
  Sql("UPDATE donor_gifts_payments SET receiptDate = #12/30/1899# WHERE Id = " + p);
  // This date is serial 0, so a check that compared the value with zero instead of Null would take
  // it for no receipt at all.
  EXPECT_TRUE(manage->HasReceipt(com::Variant(id), com::Variant(true)));
}

TEST_F(GiftDeleteTest, InteractionsOfPaymentZeroAreRefusedInWords) {
  // A row that really points at payment 0: if the id were used as it stands, this note would be
  // deleted. The final count shows that it survives.
  Sql("INSERT INTO actions_actions (ActionGroup, ActionReference, actionFKPaymentId) VALUES ('Note', '', 0)");
  EXPECT_FALSE(manage->DeletePaymentInteractions(com::Variant(0)));
  ASSERT_FALSE(app->shell->errors.empty());
  EXPECT_EQ(app->shell->errors.back().message, "Could not delete payment files because payment id is not valid (Paymentid=0)");
  EXPECT_EQ(app->shell->errors.back().code, 0);  // reported without a code
  EXPECT_EQ(Count("actions_actions"), 1);
}

// Resetting receipt numbers takes the payments received in the range of days (both ends
// included) off their receipts, and may mark them to be receipted again; a day that does not
// exist, a range the wrong way round or a user without the right change nothing.
TEST_F(GiftDeleteTest, ResettingReceiptNumbersClearsThePaymentsReceivedInTheRange) {
  // All four are stored with the fixture's date, 3/1/2023. Two are moved below; the deleted gift's
  // payment stays inside March, so only its deleted mark can keep it out of the reset.
  const std::int32_t march1 = PaymentOf(Stored({{7, 10}})), march31 = PaymentOf(Stored({{7, 20}})),
                     april1 = PaymentOf(Stored({{7, 30}})), deleted = Stored({{7, 40}});
  // Half an hour before the end of the range's last day. A comparison that ended at midnight at
  // the start of 3/31 would miss it.
  Sql("UPDATE donor_gifts_payments SET actualDate = #3/31/2023 11:30:00 PM# WHERE Id = " + std::to_string(march31));
  Sql("UPDATE donor_gifts_payments SET actualDate = #4/1/2023# WHERE Id = " + std::to_string(april1));
  Sql("UPDATE donor_gifts SET deleted = -1 WHERE Id = " + std::to_string(deleted));
  // Every payment gets a different number that is not zero, a receipt date, and no mark for a new
  // receipt, so any change by the reset shows.
  Sql("UPDATE donor_gifts_payments SET receiptNumber = Id + 100, receiptDate = #4/5/2023#, receipt = 0");
  // Reads number and mark of the four payments in a fixed order, joined as in "0|True", so that
  // one comparison covers all of them.
  auto receipts = [&] {
    std::vector<std::string> out;
    for (std::int32_t p : {march1, march31, april1, PaymentOf(deleted)})
      out.push_back(Scalar("SELECT receiptNumber FROM donor_gifts_payments WHERE Id = " + std::to_string(p)).ToDisplayString() + "|" +
                    Scalar("SELECT receipt FROM donor_gifts_payments WHERE Id = " + std::to_string(p)).ToDisplayString());
    return out;
  };
  const std::vector<std::string> before = receipts();

  // Ranges that must be refused, with their messages: a day that February does not have, an empty
  // day, a day not written year first, and a range that runs backwards.
  const struct {
    const char *from, *to, *message;
  } refused[] = {
      {"2023-02-30", "2023-03-31", "The first day is not a day of the calendar."},
      {"", "2023-03-31", "The first day is not a day of the calendar."},
      {"2023-03-01", "31/3/2023", "The last day is not a day of the calendar."},
      {"2023-03-31", "2023-03-01", "The first day comes after the last day."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    try {
      manage->ResetReceipts(com::Variant(c.from), com::Variant(c.to), com::Variant(true));
      ADD_FAILURE() << "reset";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), c.message);
    }
  }
  const bool everyRight = app->security->allowAll;
  // The range passed below is a good one, so the exception can only come from the missing right.
  app->security->allowAll = false;
  app->security->allowed.clear();
  EXPECT_THROW(manage->ResetReceipts(com::Variant("2023-03-01"), com::Variant("2023-03-31"), com::Variant(true)), com::ComError);
  // Read once after all the refused calls, so a change by any of them, the bad ranges included,
  // would show here.
  EXPECT_EQ(receipts(), before);

  app->security->allowAll = everyRight;
  app->security->allowed.insert("settings/accounting");
  // The result is the number of payments cleared: the one of 3/1 and the late one of 3/31. April's
  // lies outside the range and the deleted gift's does not count.
  EXPECT_EQ(manage->ResetReceipts(com::Variant("2023-03-01"), com::Variant("2023-03-31"), com::Variant(true)), 2);
  const std::string keptApril = std::to_string(april1 + 100) + "|False", keptDeleted = std::to_string(PaymentOf(deleted) + 100) + "|False";
  EXPECT_EQ(receipts(), (std::vector<std::string>{"0|True", "0|True", keptApril, keptDeleted}));
  EXPECT_EQ(Count("donor_gifts_payments", "receiptDate IS NULL"), 2);
  // Without marking them again, only the number and date go.
  EXPECT_EQ(manage->ResetReceipts(com::Variant("2023-04-01"), com::Variant("2023-04-01"), com::Variant(false)), 1);
  EXPECT_EQ(receipts(), (std::vector<std::string>{"0|True", "0|True", "0|False", keptDeleted}));
  // The payment is still in the range but has no receipt left to clear, so a second run counts
  // nothing.
  EXPECT_EQ(manage->ResetReceipts(com::Variant("2023-04-01"), com::Variant("2023-04-01"), com::Variant(false)), 0);
}

TEST_F(GiftDeleteTest, MailingListRemovalKeepsEntriesOfOtherContentTypes) {
  // The arguments are the content's key and its content type. Lists of that type are found by a
  // subquery, because an entry holds only its list's key and not the type.
  EXPECT_EQ(DonationManage::BuildMailingListRemovalSQL(5, 2),  // the Jet file open
            "DELETE donor_mailing_lists.* FROM donor_mailing_lists WHERE FKContentId = 5 AND FKListId IN (SELECT Id From "
            "donor_list_mailinglists WHERE contentType = 2)");
  const std::int32_t id = Stored({{7, 10}});
  const std::string payment = std::to_string(PaymentOf(id));
  Sql("INSERT INTO donor_list_mailinglists ([value], contentType) VALUES ('Payments', 2)");
  Sql("INSERT INTO donor_list_mailinglists ([value], contentType) VALUES ('Donors', 0)");
  // The new database's built-in lists hold the low ids: the rows name the lists made here.
  const std::string payments = "(SELECT Max(id) FROM donor_list_mailinglists WHERE [value] = 'Payments')";
  const std::string donors = "(SELECT Max(id) FROM donor_list_mailinglists WHERE [value] = 'Donors')";
  // Selecting from the one gift row yields exactly one entry, with the list's key looked up by
  // name on the way.
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId) SELECT " + payments + ", " + payment + " FROM donor_gifts WHERE Id = " +
      std::to_string(id));
  // The same number is entered in a list of another content type, where it does not mean this
  // payment. Removing by key alone would take this entry too.
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId) SELECT " + donors + ", " + payment + " FROM donor_gifts WHERE Id = " +
      std::to_string(id));
  // The argument is the gift's key, while the entries hold its payment's key, so the call has to
  // go from the gift to its payment.
  manage->RemoveFromMailingLists(com::Variant(id));
  EXPECT_EQ(Count("donor_mailing_lists"), 1);
  EXPECT_EQ(Count("donor_mailing_lists", "FKListId = " + donors), 1);
}

TEST_F(GiftDeleteTest, ASingleDonationsDeleteAsksForTheRefreshBeforeItCommits) {
  const std::int32_t id = Stored({{7, 10}});
  std::vector<std::string> seen;
  // Notes the order of the two calls of interest; other members pass without being recorded.
  faulty->intercept = [&](const std::string& member, com::Variant&) {
    if (member == "ForceUpdate" || member == "CommitTrans") seen.push_back(member);
    return false;
  };
  EXPECT_TRUE(manage->DeleteDonationById(com::Variant(id), com::Variant(0), com::Variant(true)));
  // The hook refers to the local `seen`, so it is taken off before that variable goes out of
  // scope.
  faulty->intercept = nullptr;
  EXPECT_EQ(seen, (std::vector<std::string>{"ForceUpdate", "CommitTrans"}));
}

TEST_F(GiftDeleteTest, DeletingOneRecordByTypeAndById) {
  struct Case {
    std::int32_t type;
    bool result;
    std::int32_t gifts, ledgerRows, deleted;
  };
  const std::int32_t soft = Stored({{7, 10}});
  const std::int32_t hard = Stored({{9, 10}});
  // Loaded once and passed to several calls below, so the later ones work with a record whose gift
  // has changed in the database since.
  auto record = Load(soft);
  Sql("INSERT INTO actions_actions (ActionGroup, ActionReference, actionFKPaymentId) VALUES ('Note', '', " +
      std::to_string(PaymentOf(soft)) + ")");
  // Type 0 marks the gift deleted and type 1 removes it for good.
  EXPECT_TRUE(manage->DeleteDonation(com::Variant(static_cast<com::IDispatch*>(record.get())), com::Variant(0), com::Variant(false)));
  EXPECT_EQ(Count("donor_gifts", "deleted <> 0"), 1);
  EXPECT_EQ(Active(soft, 7), 0);
  EXPECT_EQ(Count("actions_actions"), 0);  // a marked delete takes the payment's note as well
  // Deleting a deleted gift softly again does nothing.
  const std::int32_t history = Count("history");
  // The refusal must come before any history is written, or each further click would add an entry
  // for a delete that did not happen.
  EXPECT_FALSE(manage->DeleteDonation(com::Variant(static_cast<com::IDispatch*>(record.get())), com::Variant(0), com::Variant(false)));
  EXPECT_EQ(Count("history"), history);
  // An unknown type is reported as an error and returns false; it is not taken for one of the two
  // valid kinds.
  EXPECT_FALSE(manage->DeleteDonation(com::Variant(static_cast<com::IDispatch*>(record.get())), com::Variant(3), com::Variant(false)));
  EXPECT_NE(LastError().find("delete type of 0 or 1"), std::string::npos);
  // Removing the second gift leaves one row in donor_gifts: the first gift, which is only marked
  // deleted.
  EXPECT_TRUE(manage->DeleteDonationById(com::Variant(hard), com::Variant(1), com::Variant(false)));
  EXPECT_EQ(Count("donor_gifts"), 1);
  EXPECT_EQ(Count("history", "[Action] = 4"), 1);
  EXPECT_FALSE(manage->DeleteDonationById(com::Variant(4242), com::Variant(1), com::Variant(false)));
  // One payment of a pledge with several is not deleted as a gift.
  const std::int32_t pledge = Stored({{7, 10}});
  // A second payment is enough for the gift to be refused below, even for the permanent kind, and
  // both payments must still be there.
  Sql("INSERT INTO donor_gifts_payments (GiftId, expectedAmount) VALUES (" + std::to_string(pledge) + ", 10)");
  auto part = Load(pledge);
  EXPECT_FALSE(manage->DeleteDonation(com::Variant(static_cast<com::IDispatch*>(part.get())), com::Variant(1), com::Variant(false)));
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Donation Not Deleted");
  EXPECT_EQ(Count("donor_gifts_payments", "GiftId = " + std::to_string(pledge)), 2);
}

// One donation deleted through DeleteDonation: the right first, the gift it matches unlinked and
// taken off list 5, and the history entry from the kind of delete, unless the record asks for
// none or presets its own text and links.
TEST_F(GiftDeleteTest, DeletingOneDonationChecksTheRightUnlinksTheMatchedGiftAndWritesItsHistory) {
  auto asVariant = [](const com::ComPtr<Donation>& d) { return com::Variant(static_cast<com::IDispatch*>(d.get())); };
  const std::int32_t refused = Stored({{7, 10}});
  app->security->allowAll = false;
  // The gift was stored while the user still had every right, so the refusal belongs to the delete
  // alone.
  EXPECT_FALSE(manage->DeleteDonation(asVariant(Load(refused)), com::Variant(0), com::Variant(false)));
  ASSERT_FALSE(app->shell->messageBoxes.empty());
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Not Authorized To Delete Donation");
  EXPECT_EQ(app->shell->messageBoxes.back().message,
            "Based on your current security settings, you are not authorized to delete a donation.  Contact your "
            "database administrator");
  EXPECT_EQ(Count("donor_gifts", "NOT deleted = 0"), 0);
  app->security->allowAll = true;

  // The gift this one matches loses its link and its place on list 5; a third gift is untouched.
  const std::int32_t matching = Stored({{7, 10}}), matched = Stored({{9, 40}}), bystander = Stored({{9, 5}});
  const std::string m = std::to_string(matched);
  // The names are used the other way round from the matching-gift test above: here `matching` owns
  // the payment with the link and is deleted, and `matched` is the gift to be set free.
  Sql("UPDATE donor_gifts_payments SET FKMatch = " + m + " WHERE GiftId = " + std::to_string(matching));
  Sql("UPDATE donor_gifts SET FKMatch = " + std::to_string(PaymentOf(matching)) + " WHERE Id = " + m);
  // Any link that is not zero will do: it must come through unchanged, which shows that the
  // unlinking is limited to the one gift.
  Sql("UPDATE donor_gifts SET FKMatch = 77 WHERE Id = " + std::to_string(bystander));
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (5, " + m + ")");
  EXPECT_TRUE(manage->DeleteDonation(asVariant(Load(matching)), com::Variant(0), com::Variant(false)));
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts WHERE Id = " + m).ToInt32(), 0);
  EXPECT_EQ(Count("donor_mailing_lists", "FKListId = 5"), 0);
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts WHERE Id = " + std::to_string(bystander)).ToInt32(), 77);

  struct Case {
    const char* what;
    std::int32_t type;
    bool historyRecord, preset;
    std::int32_t group, action;
    const char* text;
  };
  // The kind of delete decides group, action and the opening words of the text: type 0 gives 2 and
  // 3, type 1 gives 8 and 4. A preset text replaces only the words, and a null text marks the case
  // that writes no entry.
  const Case cases[] = {
      {"marked deleted", 0, true, false, 2, 3, "Deleted donation of $10.00 given on 3/1/2023 by \"Lee, Ann\""},
      {"removed", 1, true, false, 8, 4, "Permanently deleted donation of $10.00 given on 3/1/2023 by \"Lee, Ann\""},
      {"preset text and links", 0, true, true, 2, 3, "Taken back at the donor's request"},
      {"no history", 1, false, false, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t id = Stored({{7, 10}});
    auto record = Load(id);
    // This switch sits on the record and not in the call, so it has to be set before the delete.
    record->SetHistoryRecord(c.historyRecord);
    // Text and link are put on the record's own entry before the delete, which must then keep them
    // instead of filling in its defaults.
    if (c.preset) {
      com::Put(record->HistoryEntry(), "Description", std::string(c.text));
      com::Call(record->HistoryEntry(), "AddEntity", 99, 5);
    }
    const std::int32_t before = Count("history");
    EXPECT_TRUE(manage->DeleteDonation(asVariant(record), com::Variant(c.type), com::Variant(false))) << LastError();
    if (!c.text) {
      EXPECT_EQ(Count("history"), before);
      continue;
    }
    // Exactly one new entry, so the newest key used in the checks below is sure to be this
    // delete's.
    ASSERT_EQ(Count("history"), before + 1);
    const std::string last = "(SELECT MAX(Id) FROM history)";
    EXPECT_EQ(Scalar("SELECT Description FROM history WHERE Id = " + last).ToString(), c.text);
    EXPECT_EQ(Scalar("SELECT [Source] FROM history WHERE Id = " + last).ToInt32(), 2);
    EXPECT_EQ(Scalar("SELECT [Group] FROM history WHERE Id = " + last).ToInt32(), c.group);
    EXPECT_EQ(Scalar("SELECT [Action] FROM history WHERE Id = " + last).ToInt32(), c.action);
    EXPECT_EQ(Scalar("SELECT Target FROM history WHERE Id = " + last).ToInt32(), 8);
    const std::string links = "HistoryId = " + Scalar("SELECT MAX(Id) FROM history").ToString();
    if (c.preset) {
      // The preset link replaces the usual ones: one row in all, and none for the gift or its
      // donor.
      EXPECT_EQ(Count("history_entities", links), 1);
      EXPECT_EQ(Count("history_entities", links + " AND EntityId = 99 AND EntityCategory = 5"), 1);
    } else {
      // By default an entry has two links, to the gift as category 8 and to its donor as category
      // 1.
      EXPECT_EQ(Count("history_entities", links), 2);
      EXPECT_EQ(Count("history_entities", links + " AND EntityId = " + std::to_string(id) + " AND EntityCategory = 8"), 1);
      EXPECT_EQ(Count("history_entities", links + " AND EntityId = " + std::to_string(donor) + " AND EntityCategory = 1"), 1);
    }
  }
}

// On a Jet file one donation's delete reads no soft credits and asks for the figures of its own
// donor only (the credited and matched donors' figures count their own gifts there).
TEST_F(GiftDeleteTest, DeletingOneDonationOnJetRefreshesOnlyItsOwnDonor) {
  const std::int32_t matched = Stored({{9, 40}}), id = Stored({{7, 10}});
  const std::string payment = std::to_string(PaymentOf(id));
  // The credit and the match set next each name something beyond this gift, so there is something
  // the delete could wrongly read or refresh.
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (" + payment + ", " +
      std::to_string(other) + ", 5)");
  Sql("UPDATE donor_gifts_payments SET FKMatch = " + std::to_string(matched) + " WHERE Id = " + payment);
  auto record = Load(id);
  auto& refreshed = app->donor->donors->aggregates;
  // Saving the gifts above may have asked for figures too; from here on only the delete's requests
  // are collected.
  refreshed.clear();
  ASSERT_TRUE(manage->DeleteDonation(com::Variant(static_cast<com::IDispatch*>(record.get())), com::Variant(0),
                                     com::Variant(false)))
      << LastError();
  // Comparing the whole list shows that the donor is asked for once and that the credited donor is
  // not asked for at all.
  EXPECT_EQ(refreshed, (std::vector<std::int32_t>{donor}));
  // The payment does have a credit row, so an empty value on the record means that the credits
  // were not loaded, not that there were none.
  EXPECT_TRUE(record->HeldPaymentCredits().IsEmpty()) << "the credits were read";
}

// A gift already marked deleted can still be removed for good, with its payment and ledger rows.
TEST_F(GiftDeleteTest, AMarkedDeletedDonationIsStillRemovedForGood) {
  const std::int32_t id = Stored({{7, 10}});
  const std::string payment = std::to_string(PaymentOf(id));
  auto record = Load(id);
  const com::Variant v(static_cast<com::IDispatch*>(record.get()));
  ASSERT_TRUE(manage->DeleteDonation(v, com::Variant(0), com::Variant(false))) << LastError();
  // The soft delete leaves ledger rows behind. Without this check, the zero count after the
  // permanent delete could be true from the start and prove nothing.
  ASSERT_GT(Count("donor_gifts_payments_transactions", "FKPayment = " + payment), 0);
  // The same record in the same state is turned down for a second soft delete, but has to be
  // accepted for the permanent one.
  ASSERT_TRUE(manage->DeleteDonation(v, com::Variant(1), com::Variant(false))) << LastError();
  EXPECT_EQ(Count("donor_gifts", "Id = " + std::to_string(id)), 0);
  EXPECT_EQ(Count("donor_gifts_payments", "Id = " + payment), 0);
  EXPECT_EQ(Count("donor_gifts_payments_transactions", "FKPayment = " + payment), 0);
}

// A saved list marks the gifts taken out of it deleted (never removed) before it saves the rest.
TEST_F(GiftDeleteTest, AListSaveMarksItsRemovedGiftsDeletedBeforeItSavesTheOthers) {
  const std::int32_t removed = Stored({{7, 10}}), kept = Stored({{9, 20}});
  auto list = com::MakeObject<Donations>();
  const com::Variant l(static_cast<com::IDispatch*>(list.get()));
  auto changed = Load(kept);
  // The list's keys are the gifts' keys, so a gift can be taken out again by the number the
  // database knows it by.
  com::Call(l, "Add", com::Variant(static_cast<com::IDispatch*>(changed.get())), com::Variant(kept));
  com::Call(l, "Add", com::Variant(static_cast<com::IDispatch*>(Load(removed).get())), com::Variant(removed));
  // Taking the gift out of the list is the only sign that it should be deleted; no delete is
  // called directly, so the list has to remember it until the save.
  com::Call(l, "RemoveByKey", com::Variant(removed), com::Variant(true));
  // Changed after it was added: the list refers to this same object, so the edit is part of the
  // save.
  changed->SetByName("Notes", com::Variant("changed"));
  manage->UpdateDonations(l, com::Variant(false));
  EXPECT_EQ(Count("donor_gifts", "NOT deleted = 0 AND Id = " + std::to_string(removed)), 1);
  EXPECT_EQ(Count("donor_gifts", "notes = 'changed' AND Id = " + std::to_string(kept)), 1);
  // The delete's entry (action 3) comes before the edit's (action 2).
  const std::int32_t deleteEntry = Scalar("SELECT MAX(Id) FROM history WHERE [Action] = 3").ToInt32();
  const std::int32_t editEntry = Scalar("SELECT MAX(Id) FROM history WHERE [Action] = 2").ToInt32();
  // Makes sure that a delete entry exists, so that the comparison of keys below has something to
  // compare.
  EXPECT_GT(deleteEntry, 0);
  // History keys rise as entries are written, so the larger key belongs to the later entry.
  EXPECT_GT(editEntry, deleteEntry);
}

}  // namespace
}  // namespace donations::testing
