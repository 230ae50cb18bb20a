// Validating, saving and deleting grants, on this build's back end.
#include <gtest/gtest.h>

#include <functional>

#include "grants_fixture.h"
#include "testing/faulty_document.h"

namespace grants::testing {
namespace {

using com::Variant;

class SaveTest : public GrantsDb {
 protected:
  void SetUp() override {
    GrantsDb::SetUp();
    donor = InsertDonor("Arts Council");
    Sql("INSERT INTO donor_list_grant_types ([Value], [Visible]) VALUES ('Capital', " + True() + ")");
    Sql("INSERT INTO donor_list_grant_managers (FKDonorId, [Visible]) VALUES (" + std::to_string(donor) + ", " + True() + ")");
  }
  // A grant that passes every rule: stored, in process, typed, dated and asked for.
  Variant Valid(bool isNew = false) {
    Variant g = manage->GetNewGrant(Variant(donor));
    G(g).Put("Name", Variant("Mural"));
    G(g).Put("FKGrantType", Variant(std::int32_t{2}));
    G(g).Put("dueDate", Variant(com::Date{kMarch5}));
    G(g).Put("requestedAmount", Variant(std::int32_t{500}));
    G(g).SetIsNew(Variant(isNew));
    return g;
  }
  std::int32_t donor = 0;
};

TEST_F(SaveTest, ValidationRulesInOrder) {
  struct Case {
    const char* what;
    std::function<void(cGrant&)> change;
    std::int32_t code;  // 0: passes
    std::string message;
  };
  const auto set = [](const char* f, Variant v) { return [f, v](cGrant& g) { g.Put(f, v); }; };
  const auto status = [](std::int32_t id, const char* date = nullptr) {
    return [id, date](cGrant& g) {
      g.Put("FKGrantStatus", Variant(id));
      if (date) g.Put(date, Variant(com::Date{kMarch5}));
    };
  };
  const std::string gone = "\r\nIt may have been deleted by another user.";
  const Case cases[] = {
      {"valid", [](cGrant&) {}, 0, ""},
      {"no funder", set("FKDonorId", Variant(std::int32_t{0})), 1500, "The grant donor is required."},
      {"blank name (and no type: only the first)", [](cGrant& g) { g.Put("Name", Variant("  ")), g.Put("FKGrantType", Variant(0)); }, 1501, "The grant name is required."},
      {"type 1", set("FKGrantType", Variant(std::int32_t{1})), 1502, "The grant type is required."},
      {"no due date", set("dueDate", Variant(com::Date{0})), 1503, "The grant due date is required."},
      {"nothing asked", set("requestedAmount", Variant(std::int32_t{0})), 1504, "The grant requested amount is required."},
      {"funder gone", set("FKDonorId", Variant(std::int32_t{9999})), 1506, "The grant donor no longer exists." + gone},
      {"funder below 0", set("FKDonorId", Variant(std::int32_t{-1})), 1506, "The grant donor no longer exists." + gone},
      {"type gone", set("FKGrantType", Variant(std::int32_t{77})), 1507, "The selected grant type no longer exists." + gone},
      {"status gone", set("FKGrantStatus", Variant(std::int32_t{77})), 1508, "The selected grant status no longer exists." + gone},
      {"manager gone", set("FKGrantManager", Variant(std::int32_t{9999})), 1509, "The selected grant manager no longer exists." + gone},
      {"writer gone", set("FKGrantWriter", Variant(std::int32_t{9999})), 1510, "The selected grant writer no longer exists." + gone},
      {"rating gone", set("FKGrantRating", Variant(std::int32_t{77})), 1511, "The selected grant rating no longer exists." + gone},
      {"target gone", set("FKGrantTarget", Variant(std::int32_t{77})), 1512, "The selected grant target no longer exists." + gone},
      {"fund gone", set("FKFund", Variant(std::int32_t{77})), 1513, "The selected fund no longer exists." + gone},
      {"campaign gone", set("FKCampaign", Variant(std::int32_t{77})), 1514, "The selected campaign no longer exists." + gone},
      {"appeal gone", set("FKAppeal", Variant(std::int32_t{77})), 1515, "The selected appeal no longer exists." + gone},
      {"submitted without date", status(3), 1517, "The submitted date is required if the grant status type indicates the grant has been submitted."},
      {"submitted with date", status(3, "submittedDate"), 0, ""},
      {"approved without response", status(4), 1518, "The response date is required if the grant status type indicates the grant has been approved or declined."},
      {"response while submitted", [](cGrant& g) { g.Put("FKGrantStatus", Variant(3)), g.Put("submittedDate", Variant(com::Date{kMarch5})), g.Put("responseDate", Variant(com::Date{kMarch5})); }, 1519, "The response date is not valid unless the grant status type indicates the grant has been approved or declined."},
      {"declined with an award", [](cGrant& g) { g.Put("FKGrantStatus", Variant(5)), g.Put("responseDate", Variant(com::Date{kMarch5})), g.Put("awardedAmount", Variant(100)); }, 1520, "The award amount cannot be greater than zero unless the grant status type indicates the grant has been approved."},
      {"closed-approved with an award", [](cGrant& g) { g.Put("FKGrantStatus", Variant(6)), g.Put("responseDate", Variant(com::Date{kMarch5})), g.Put("awardedAmount", Variant(100)); }, 0, ""},
  };
  for (const Case& c : cases) {
    userErrors.clear();
    Variant g = Valid();
    c.change(G(g));
    EXPECT_EQ(manage->ValidateGrant(g), c.code == 0) << c.what;
    EXPECT_EQ(userErrors.empty() ? std::string() : userErrors[0], c.message) << c.what;
  }
  // While a dialog is open (where a grant is added) the status must be new or in process; the
  // same grant saved from a page may have moved on.
  Variant adding = Valid(true);
  G(adding).Put("FKGrantStatus", Variant(std::int32_t{3}));
  G(adding).Put("submittedDate", Variant(com::Date{kMarch5}));
  app->Child("Shell")->Child("Dialog")->Set("IsOpen", Variant(true));
  userErrors.clear();
  EXPECT_FALSE(manage->ValidateGrant(adding));
  EXPECT_EQ(userErrors.at(0), "The grant status must be a status type of New or In Process when adding a new grant.");
  app->Child("Shell")->Child("Dialog")->Set("IsOpen", Variant(false));
  userErrors.clear();
  EXPECT_TRUE(manage->ValidateGrant(adding)) << userErrors.at(0);
  // An open grant whose gifts were received.
  const std::int32_t stored = InsertGrant(donor, "Roof");
  InsertGift(stored, donor, false, 10, kMarch5, 0);
  Variant received = Valid();
  G(received).SetId(Variant(stored));
  userErrors.clear();
  EXPECT_FALSE(manage->ValidateGrant(received));
  EXPECT_EQ(userErrors.at(0), "The grant status is not valid since the received amount or total pledged is greater than zero.");
}

// The validation reports its own failures and answers False; only an error of the host's report
// of a broken rule reaches the caller, of ValidateGrant and of UpdateGrant alike.
TEST_F(SaveTest, AValidationThatFailsIsReportedAndOnlyTheRulesReportRaises) {
  app->Child("Modules")->Child("donor")->Child("DonorManage")->On("GetSmallDonor", [](std::span<Variant>) -> Variant {
    com::Raise(3021, "DonorManage", "No current record.");
  });
  Variant g = Valid(true);
  EXPECT_FALSE(manage->ValidateGrant(g));
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0], "GrantsManage:ValidateGrant:No current record.");
  EXPECT_FALSE(manage->UpdateGrant(g, Variant(true), Variant(false)));
  EXPECT_EQ(unexpected.size(), 2u);
  EXPECT_EQ(Count("donor_grants"), "0");

  app->Child("Shell")->On("ErrorUser", [](std::span<Variant>) -> Variant {
    com::Raise(5, "Shell", "The report could not be shown.");
  });
  Variant nameless = Valid(true);
  G(nameless).Put("Name", Variant(""));
  EXPECT_THROW(manage->ValidateGrant(nameless), com::ComError);
  EXPECT_THROW(manage->UpdateGrant(nameless, Variant(true), Variant(false)), com::ComError);
  EXPECT_EQ(unexpected.size(), 2u);
  EXPECT_EQ(Count("donor_grants"), "0");
}

TEST_F(SaveTest, InsertThenEditWriteTheRowAndTheirHistory) {
  Variant g = Valid(true);
  G(g).Put("Name", Variant("O'Hara mural"));
  ASSERT_TRUE(manage->UpdateGrant(g, Variant(true), Variant(false)));
  const std::int32_t id = G(g).Int("Id");
  EXPECT_GT(id, 0);
  EXPECT_FALSE(G(g).IsNew());
  EXPECT_EQ(Text("SELECT [name] FROM donor_grants WHERE Id = " + std::to_string(id)), "O'Hara mural");
  EXPECT_EQ(Text("SELECT CreateUser FROM donor_grants WHERE Id = " + std::to_string(id)), "7");
  G(g).Put("requestedAmount", Variant(std::int32_t{750}));
  ASSERT_TRUE(manage->UpdateGrant(g, Variant(true), Variant(false)));  // edits, not a second insert
  EXPECT_EQ(Count("donor_grants"), "1");
  EXPECT_EQ(std::stod(Text("SELECT requestedAmount FROM donor_grants")), 750);
  // The save leaves the grant dirty: saved once more untouched, its row is written again.
  EXPECT_TRUE(G(g).IsDirty());
  Sql("UPDATE donor_grants SET LastUpdateUser = 0");
  ASSERT_TRUE(manage->UpdateGrant(g, Variant(true), Variant(false)));
  EXPECT_EQ(Text("SELECT LastUpdateUser FROM donor_grants"), "7");
  const auto history = Rows("SELECT [Source], [Group], [Action], Target, Description FROM history ORDER BY Id");
  const std::string entities = std::to_string(id) + ":11 " + std::to_string(donor) + ":1 ";
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0], (std::vector<std::string>{"2", "9", "1", "15", "Added grant \"O'Hara mural\" | " + entities}));
  EXPECT_EQ(history[1], (std::vector<std::string>{"2", "9", "2", "15", "Edited grant \"O'Hara mural\" | " + entities}));
  EXPECT_EQ(history[2], history[1]);
}

// A grant read back counts as changed: saving it untouched writes its row with its update stamp
// and an "Edited" history entry.
TEST_F(SaveTest, AGrantReadBackIsWrittenWhenSavedUntouched) {
  Variant g = Valid(true);
  ASSERT_TRUE(manage->UpdateGrant(g, Variant(true), Variant(false)));
  const std::string id = std::to_string(G(g).Int("Id"));
  Sql("UPDATE donor_grants SET LastUpdateUser = 0 WHERE Id = " + id);
  Variant read = manage->GetGrant(Variant(G(g).Int("Id")));
  ASSERT_TRUE(read.IsObject());
  EXPECT_FALSE(G(read).IsNew());
  EXPECT_TRUE(G(read).IsDirty());
  ASSERT_TRUE(manage->UpdateGrant(read, Variant(false), Variant(false)));
  EXPECT_EQ(Text("SELECT LastUpdateUser FROM donor_grants WHERE Id = " + id), "7");
  EXPECT_EQ(Text("SELECT COUNT(*) FROM history WHERE [Action] = 2"), "1");
}

TEST_F(SaveTest, RefusalsChangeNothing) {
  refused.insert("grants/edit");
  Variant g = Valid(true);
  G(g).Put("Name", Variant(""));  // would not validate either: the right comes first
  EXPECT_FALSE(manage->UpdateGrant(g, Variant(true), Variant(false)));
  EXPECT_EQ(boxes.at(0), "Based on your current security settings, you are not authorized to add or update a grant.  "
                         "Contact your database administrator");
  EXPECT_TRUE(userErrors.empty());
  refused.clear();
  Variant typeless = Valid(true);
  G(typeless).Put("FKGrantType", Variant(std::int32_t{1}));
  EXPECT_FALSE(manage->UpdateGrant(typeless, Variant(true), Variant(false)));
  EXPECT_EQ(userErrors.at(0), "The grant type is required.");
  // A failed history entry leaves no row behind; the insert tells of it, and the save step has
  // still run.
  failHistory = true;
  EXPECT_TRUE(manage->UpdateGrant(Valid(true), Variant(true), Variant(false)));
  EXPECT_EQ(unexpected.at(0).rfind("GrantsManage:InsertGrant:", 0), 0u);
  EXPECT_EQ(Count("donor_grants"), "0");
  // An edit whose history fails is told under its own name and keeps the stored row.
  failHistory = false;
  Variant stored = Valid(true);
  ASSERT_TRUE(manage->UpdateGrant(stored, Variant(true), Variant(false)));
  G(stored).Put("requestedAmount", Variant(std::int32_t{900}));
  G(stored).SetIsDirty(Variant(true));
  failHistory = true;
  auto counting = com::MakeObject<testing_support::FaultyDocument>();
  counting->inner = com::ComPtr<com::IDispatch>(doc.get());
  app->Set("Document", Variant(counting.get()));
  EXPECT_TRUE(manage->UpdateGrant(stored, Variant(true), Variant(true)));
  app->Set("Document", Variant(doc.get()));
  EXPECT_EQ(unexpected.back().rfind("GrantsManage:EditGrant:", 0), 0u);
  EXPECT_EQ(counting->forceUpdates, 1) << "the pages are refreshed after a save step that failed inside";
  EXPECT_EQ(std::stod(Text("SELECT requestedAmount FROM donor_grants")), 500);
}

// An insert rolled back leaves the grant as new as it was, without the key the row had been
// given: the user's retry of the same grant inserts it, once, and the grant names that row.
TEST_F(SaveTest, ARolledBackInsertGivesBackItsKeyAndTheRetryStoresTheGrantOnce) {
  Variant g = Valid(true);
  failHistory = true;
  EXPECT_TRUE(manage->UpdateGrant(g, Variant(true), Variant(false)));
  EXPECT_EQ(unexpected.at(0), "GrantsManage:InsertGrant:The history store is full.");
  EXPECT_EQ(Count("donor_grants"), "0");
  EXPECT_EQ(G(g).Int("Id"), 0);
  EXPECT_TRUE(G(g).IsNew());
  // Another grant stored meanwhile may take the key the rolled-back row had.
  const std::int32_t other = InsertGrant(donor, "Roof");
  failHistory = false;
  ASSERT_TRUE(manage->UpdateGrant(g, Variant(true), Variant(false)));
  EXPECT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(Count("donor_grants"), "2");
  EXPECT_FALSE(G(g).IsNew());
  const std::int32_t id = G(g).Int("Id");
  EXPECT_NE(id, other);
  EXPECT_EQ(Text("SELECT [name] FROM donor_grants WHERE Id = " + std::to_string(id)), "Mural");
  EXPECT_EQ(Text("SELECT [name] FROM donor_grants WHERE Id = " + std::to_string(other)), "Roof");
}

TEST_F(SaveTest, DeleteWithoutAssociationsKeepsThemWithoutTheGrant) {
  const std::int32_t grant = InsertGrant(donor, "Mural");
  const std::int32_t note = InsertAction(grant, "Note");
  InsertGift(grant, donor, false, 10, kMarch5, 0);
  Variant none = com::Missing();
  ASSERT_TRUE(manage->DeleteGrant(Variant(grant), Variant(false), none));
  EXPECT_EQ(Count("donor_grants"), "0");
  EXPECT_EQ(Text("SELECT actionFKGrantId FROM actions_actions WHERE actionId = " + std::to_string(note)), "0");
  EXPECT_EQ(Text("SELECT FKGrantId FROM donor_gifts"), "0");
  EXPECT_EQ(Text("SELECT Description FROM history").rfind("Deleted grant \"Mural\"", 0), 0u);
}

TEST_F(SaveTest, DeleteWithAssociationsRemovesNotesTasksFilesAndGifts) {
  const std::int32_t grant = InsertGrant(donor, "Mural");
  InsertAction(grant, "Note");
  InsertAction(grant, "Task");
  InsertAction(grant, "File", "store-key-1::proposal.pdf");
  const std::int32_t event = InsertAction(grant, "Event");
  InsertGift(grant, donor, false, 10, kMarch5, 0);
  Variant none = com::Missing();
  ASSERT_TRUE(manage->DeleteGrant(Variant(grant), Variant(true), none));
  EXPECT_EQ(Count("actions_actions"), "1");
  // The action of another group stays, still pointing at the grant.
  EXPECT_EQ(Text("SELECT actionFKGrantId FROM actions_actions WHERE actionId = " + std::to_string(event)),
            std::to_string(grant));
  EXPECT_EQ(Count("donor_gifts"), "0");
  EXPECT_EQ(deletedFiles, std::vector<std::string>{"store-key-1"});
}

// A clean-up step that fails tells so under its own name and the delete goes on: the grant and
// what the step removed before it failed are gone, the rest stays, and a stored file goes only
// with its action.
TEST_F(SaveTest, AFailingCleanUpStepIsToldAndTheDeleteGoesOn) {
  struct Case {
    const char* what;
    bool refuseGift, refuseAction;
    std::vector<std::string> told;  // the reports' beginnings
    const char* actionsLeft;        // of the grant's
    const char* giftsLeft;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"a gift the donations module refuses", true, false, {}, "0", "1", {"store-key-1", "store-key-2"}},
      {"an action that cannot go", false, true, {"GrantsManage:DeleteGrantInteractions:The action is in use."}, "2", "0",
       {"store-key-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sql("DELETE FROM donor_grants"), Sql("DELETE FROM actions_actions"), Sql("DELETE FROM donor_gifts");
    const std::int32_t grant = InsertGrant(donor, "Mural");
    InsertAction(grant, "File", "store-key-1::budget.xls");
    const std::int32_t stuck = InsertAction(grant, "File", "store-key-2::plan.doc");
    InsertAction(grant, "Note");
    const std::int32_t gift = InsertGift(grant, donor, false, 10, kMarch5, 0);
    refusedGifts = c.refuseGift ? std::set<std::int32_t>{gift} : std::set<std::int32_t>{};
    refusedActions = c.refuseAction ? std::set<std::int32_t>{stuck} : std::set<std::int32_t>{};
    unexpected.clear(), deletedFiles.clear();
    Variant none = com::Missing();
    EXPECT_TRUE(manage->DeleteGrant(Variant(grant), Variant(true), none));
    EXPECT_EQ(Count("donor_grants"), "0");
    EXPECT_EQ(Text("SELECT COUNT(*) FROM history WHERE [Action] = 3"), "1");
    EXPECT_EQ(Count("actions_actions", "actionFKGrantId = " + std::to_string(grant)), c.actionsLeft);
    EXPECT_EQ(Count("donor_gifts", "FKGrantId = " + std::to_string(grant)), c.giftsLeft);
    EXPECT_EQ(deletedFiles, c.files);
    ASSERT_EQ(unexpected.size(), c.told.size()) << ::testing::PrintToString(unexpected);
    for (std::size_t i = 0; i < c.told.size(); ++i) EXPECT_EQ(unexpected[i].rfind(c.told[i], 0), 0u) << unexpected[i];
    Sql("DELETE FROM history");
  }
}

TEST_F(SaveTest, AFailingHistoryEntryCommitsNothingOfTheDeleteAndKeepsTheFiles) {
  const std::int32_t grant = InsertGrant(donor, "Mural");
  InsertAction(grant, "File", "store-key-2::budget.xls");
  InsertGift(grant, donor, false, 10, kMarch5, 0);
  failHistory = true;
  Variant none = com::Missing();
  EXPECT_FALSE(manage->DeleteGrant(Variant(grant), Variant(true), none));
  EXPECT_EQ(Count("donor_grants"), "1");
  EXPECT_EQ(Count("actions_actions", "actionFKGrantId = " + std::to_string(grant)), "1");
  EXPECT_EQ(Count("donor_gifts", "FKGrantId = " + std::to_string(grant)), "1");
  EXPECT_TRUE(deletedFiles.empty());
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0], "Grant could not be deleted (grant=" + std::to_string(grant) + ", err=The history store is full.)");
}

// Another user's lock on a stored grant: the document tells its holder. When the report stops,
// the save or the delete reports it as its own failure and nothing is written; when it returns,
// they end the same way with "The grant is locked by another user.", nothing written over the
// other user's work.
TEST_F(SaveTest, AGrantAnotherUserHoldsIsToldAndTheReportDecides) {
  const std::int32_t grant = InsertGrant(donor, "Mural");
  const auto other = HeldElsewhere("grant", grant);
  ASSERT_TRUE(other->Holding());
  const std::string held = "This record is currently locked by user '";
  const auto save = [&](const char* name) {
    Variant g = manage->GetGrant(Variant(grant));
    G(g).Put("Name", Variant(name));
    return manage->UpdateGrant(g, Variant(false), Variant(false));
  };
  Variant none = com::Missing();

  // The report stops: the save and the delete end with their own report of it.
  app->Child("Shell")->On("ErrorUser", [this](std::span<Variant> a) -> Variant {
    userErrors.push_back(a[0].Deref().ToString());
    throw com::ComError(com::DISP_E_EXCEPTION, "Shell", a[0].Deref().ToString());
  });
  EXPECT_FALSE(save("Stopped"));
  EXPECT_FALSE(manage->DeleteGrant(Variant(grant), Variant(false), none));
  ASSERT_EQ(userErrors.size(), 2u);
  EXPECT_EQ(userErrors[0].rfind(held, 0), 0u) << userErrors[0];
  EXPECT_EQ(unexpected, (std::vector<std::string>{"GrantsManage:UpdateGrant:" + userErrors[0],
                                                  "Grant could not be deleted (grant=" + std::to_string(grant) +
                                                      ", err=" + userErrors[1] + ")"}));
  EXPECT_EQ(Text("SELECT [name] FROM donor_grants"), "Mural");

  // The report returns: both end all the same, after the holder was told.
  app->Child("Shell")->On("ErrorUser", [this](std::span<Variant> a) {
    userErrors.push_back(a[0].Deref().ToString());
    return Variant();
  });
  userErrors.clear(), unexpected.clear();
  EXPECT_FALSE(save("Saved anyway"));
  EXPECT_FALSE(manage->DeleteGrant(Variant(grant), Variant(false), none));
  ASSERT_EQ(userErrors.size(), 2u);
  for (const std::string& told : userErrors) EXPECT_EQ(told.rfind(held, 0), 0u) << told;
  const std::string locked = "The grant is locked by another user.";
  EXPECT_EQ(unexpected, (std::vector<std::string>{"GrantsManage:UpdateGrant:" + locked,
                                                  "Grant could not be deleted (grant=" + std::to_string(grant) +
                                                      ", err=" + locked + ")"}));
  EXPECT_EQ(Text("SELECT [name] FROM donor_grants"), "Mural");
  EXPECT_EQ(Count("donor_grants"), "1");
  other->Kill();
}

TEST_F(SaveTest, DeleteRefusalsAndInvalidIds) {
  const std::int32_t grant = InsertGrant(donor, "Mural");
  Variant none = com::Missing();
  refused = {"grants/delete"};
  EXPECT_FALSE(manage->DeleteGrant(Variant(grant), Variant(false), none));
  EXPECT_EQ(boxes.back(), "Based on your current security settings, you are not authorized to delete a grant.  Contact "
                          "your database administrator");
  refused.clear();
  unexpected.clear();
  EXPECT_FALSE(manage->DeleteGrant(Variant(std::int32_t{0}), Variant(true), none));
  // The invalid id is told, and then again by the load of the grant, which finds none.
  EXPECT_EQ(unexpected, (std::vector<std::string>{"Could not delete grant because grant id is not valid (grantid=0)",
                                                   "Could not retrieve grant because grant id is not valid (grantid=0)"}));
  EXPECT_FALSE(manage->DeleteGrant(Variant(grant + 9), Variant(false), none));  // deleted meanwhile: no word
  EXPECT_EQ(Count("donor_grants"), "1");
}

}  // namespace
}  // namespace grants::testing
