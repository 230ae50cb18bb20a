// The write roads both engines must walk the same way (see write_fixture.h): the Jet file's
// tests and the PostgreSQL server's run each of these as a test of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "com/late.h"
#include "donors/NameTexts.h"
#include "donors/SmartEntry.h"
#include "procedures/ListItems.h"
#include "procedures/row_stamp.h"
#include "write_fixture.h"

namespace donors::writetest {

namespace {
// Wraps a donor for late-bound calls and for members that take a Variant. The callers keep their
// own pointer to the donor meanwhile.
com::Variant Of(Donor& donor) { return com::Variant(static_cast<com::IDispatch*>(&donor)); }
// The id as text, ready to be joined into an SQL string.
std::string Id(const Donor& donor) { return std::to_string(donor.Id()); }
}  // namespace

// Deletes, restores and finally removes a donor in a database that lacks the grants, actions and
// memberships tables. The mode passed to Delete selects the step: 0 sets the deleted flag, 2
// clears it again and 1 removes the row.
void WriteFixture::DeleteWithoutNeighbourModules() {
  // The memberships' view goes with their tables (a server refuses to drop a table a view reads).
  Sql("DROP VIEW vw_donor_memberships");
  for (const char* table : {"donor_grants", "donor_list_grant_managers", "donor_list_grant_writers", "actions_assignments",
                            "actions_actions", "donor_memberships"})
    Sql(std::string("DROP TABLE ") + table);
  auto donor = SavedDonor("Vera", "Gone");
  auto other = SavedDonor("Otto", "Stays");
  const std::string id = Id(*donor);
  Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) VALUES (" + id + ", 3)");
  // The donor stands on the related-to side here, so a clean-up that looked only at FKDonorId
  // would leave this row behind.
  Sql("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) VALUES (" +
      Id(*other) + ", " + id + ", 1, 1)");

  // Even the flagging delete drops the group and relationship rows, while the donor's own row
  // stays.
  ASSERT_TRUE(Delete(*donor, 0, true).ToBool()) << LastError();
  EXPECT_TRUE(Scalar("SELECT deleted FROM donor_donors WHERE id = " + id).ToBool());
  EXPECT_EQ(Count("donor_donorgroups WHERE FKdonorId = " + id), 0);
  EXPECT_EQ(Count("donor_donor_relationships WHERE FKRelatedToId = " + id), 0);
  // Delete could answer True and still have reported a missing table; this catches that.
  EXPECT_TRUE(LastError().empty()) << LastError();

  ASSERT_TRUE(Delete(*donor, 2).ToBool()) << LastError();
  EXPECT_FALSE(Scalar("SELECT deleted FROM donor_donors WHERE id = " + id).ToBool());
  // Only now does the row go. The other donor, once related to this one, must survive.
  ASSERT_TRUE(Delete(*donor, 1, true).ToBool()) << LastError();
  EXPECT_EQ(Count("donor_donors WHERE id = " + id), 0);
  EXPECT_EQ(Count("donor_donors WHERE id = " + Id(*other)), 1);
}

// Merges two donors where the grants, assignments and memberships tables do not exist, and checks
// that the gift moves, the source row disappears and no error is reported.
void WriteFixture::MergeWithoutNeighbourModules() {
  Sql("DROP VIEW vw_donor_memberships");
  for (const char* table : {"donor_grants", "actions_assignments", "donor_memberships", "donor_list_membership_statuses"})
    Sql(std::string("DROP TABLE ") + table);
  auto from = SavedDonor("Mia", "Twice");
  auto to = SavedDonor("Mia", "Once");
  // The source's only gift; it must be counted under the target once the merge is done.
  Sql("INSERT INTO donor_gifts (DonorId, FKCreditId, Amount) VALUES (" + Id(*from) + ", 0, 5)");
  // Without the memberships' tables their module is not asked either.
  Faults().failAt = "ChangeDonorRenewalDate";
  com::Variant text;
  // The result is kept in a variable so the fault can be switched off before the ASSERT, which
  // leaves the function on failure and would otherwise leave the fault armed.
  const bool merged = manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool();
  Faults().failAt.clear();
  ASSERT_TRUE(merged) << LastError();
  EXPECT_EQ(text.ToString(), "Mia Twice was successfully merged with Mia Once");
  EXPECT_EQ(Count("donor_donors WHERE id = " + Id(*from)), 0);
  EXPECT_EQ(Count("donor_gifts WHERE DonorId = " + Id(*to)), 1);
  EXPECT_TRUE(LastError().empty()) << LastError();
}

// Two objects hold the same row: one deletes it while the other still believes it is live. The
// save of the stale one must be refused without touching the row or bringing the donor back.
void WriteFixture::SaveOfADonorDeletedMeanwhile() {
  auto open = SavedDonor("Una", "Open");
  const std::string id = Id(*open);
  auto elsewhere = Load(open->Id());
  ASSERT_TRUE(Delete(*elsewhere, 0).ToBool()) << LastError();

  com::Put(Of(*open), "FName", "Mine");
  EXPECT_FALSE(Save(*open).ToBool());
  EXPECT_EQ(LastError(), "This donor was deleted by another user while you were editing it.");
  // The refused name "Mine" must not have been written.
  EXPECT_EQ(Scalar("SELECT fName FROM donor_donors WHERE id = " + id).ToString(), "Una");
  EXPECT_TRUE(Scalar("SELECT deleted FROM donor_donors WHERE id = " + id).ToBool()) << "the delete stands";
  EXPECT_TRUE(open->IsDirty()) << "the refused record keeps its changes";

  // A donor opened as deleted is still edited as one, and stays deleted.
  auto deleted = Load(open->Id());
  com::Put(Of(*deleted), "FName", "Later");
  EXPECT_TRUE(Save(*deleted).ToBool()) << LastError();
  EXPECT_EQ(Scalar("SELECT fName FROM donor_donors WHERE id = " + id).ToString(), "Later");
  EXPECT_TRUE(Scalar("SELECT deleted FROM donor_donors WHERE id = " + id).ToBool());
}

// Tries texts at and beyond the 255 characters a column holds. An accepted text must come back
// unchanged; a refused one must add no row and name the field, the length found and the limit.
void WriteFixture::OverlongTextsAreRefused() {
  struct Case {
    const char* what;
    const char* member;   // of the donor, or empty for a phone number's Number
    std::string value;
    const char* refusal;  // empty: saved
    bool named = false;   // the empty name texts filled from the names first, as the pages do
  };
  std::string accented;
  // Each letter takes two bytes in UTF-8, so a limit counted in bytes would wrongly refuse this
  // text at 510.
  for (int i = 0; i < 255; ++i) accented += "\xC3\xA9";  // 255 characters, 510 bytes
  const Case cases[] = {
      {"a first name that fills its column", "FName", std::string(255, 'f'), ""},
      {"characters are counted, not bytes", "LName", accented, ""},
      {"one character more", "FName", std::string(256, 'f'),
       "The donor's first name is too long: it has 256 characters, and at most 255 can be stored.  Shorten it, then "
       "save again."},
      {"an organization", "CompanyName", std::string(500, 'c'),
       "The donor's organization name is too long: it has 500 characters, and at most 255 can be stored.  Shorten it, "
       "then save again."},
      {"a phone number", "", std::string(300, '5'),
       "The number of the phone number \"Home\" is too long: it has 300 characters, and at most 255 can be stored.  "
       "Shorten it, then save again."},
      // The addressees made from the name are as long, but the name typed is the one told.
      {"a last name the salutations and addressees are made of", "LName", std::string(300, 'l'),
       "The donor's last name is too long: it has 300 characters, and at most 255 can be stored.  Shorten it, then "
       "save again.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto donor = NewDonor("Rita", "Long");
    // An empty member name marks the phone number case, whose text goes into a list item instead
    // of a donor field.
    if (*c.member)
      com::Put(Of(*donor), c.member, c.value);
    else
      AddItem(*donor, "phone", "Home", c.value);
    if (c.named) {
      // Display is emptied first so that it too is among the texts filled from the names.
      com::Put(Of(*donor), "Display", "");
      FillEmptyNameTexts(com::Variant(static_cast<com::IDispatch*>(manage.get())), Of(*donor));
      // Makes sure the case is a real one: the addressee must itself be over the limit, or naming
      // the last name in the refusal would prove nothing.
      ASSERT_GT(com::Get(Of(*donor), "AddresseeFormal").ToDisplayString().size(), 255u);
    }
    const std::int64_t before = Count("donor_donors");
    // Cleared for each case, since an accepted save is expected to leave LastError empty.
    app->shell->errors.clear();
    const bool saved = Save(*donor).ToBool();
    EXPECT_EQ(saved, !*c.refusal);
    EXPECT_EQ(LastError(), c.refusal);
    EXPECT_EQ(Count("donor_donors"), before + (saved ? 1 : 0));
    // The member names double as column names here. The phone number case has no such column and
    // is left out.
    if (saved && *c.member)
      EXPECT_EQ(Scalar(std::string("SELECT ") + c.member + " FROM donor_donors WHERE id = " + Id(*donor)).ToString(),
                c.value);
  }
}

// Stores documents with leading and trailing blanks, tabs, line ends and quotes, and expects them
// back character for character, after an insert and again after an update, for both designs and
// saved entries.
void WriteFixture::SmartEntryDocumentsKeptWhole() {
  const std::string layouts[] = {"  <smartentryfields><fields/></smartentryfields>\n", "\t<grid a='1'/>  "};
  const std::string entries[] = {" <rows><row>O'Hara</row></rows>\r\n", "\n\n<rows/>\t"};
  auto item = com::MakeObject<benivo::ListItem>();
  const com::Variant itemArg(static_cast<com::IDispatch*>(item.get()));
  // Padded on purpose: the name is trimmed where the document beside it is not.
  item->SetInfo(com::Variant("Name"), com::Variant("  Gifts  "));
  item->SetInfo(com::Variant("DefinitionXML"), com::Variant(layouts[0]));
  const std::int32_t design = manage->InsertSmartEntryDefinition(itemArg);
  ASSERT_GT(design, 0) << LastError();
  // Reads the design from the database on each call, so the checks see what was stored and not
  // what the item holds.
  auto stored = [&] { return manage->GetSmartEntryDefinition(com::Variant(design)); };
  EXPECT_EQ(com::Get(stored(), "Info", "DefinitionXML").ToString(), layouts[0]);
  EXPECT_EQ(com::Get(stored(), "Info", "Name").ToString(), "Gifts") << "a name is trimmed, as every text literal is";
  // The insert returns the new id without putting it on the item, so it is set by hand for the
  // update to find the row.
  item->SetId(design);
  item->SetInfo(com::Variant("DefinitionXML"), com::Variant(layouts[1]));
  ASSERT_TRUE(manage->UpdateSmartEntryDefinition(itemArg)) << LastError();
  EXPECT_EQ(com::Get(stored(), "Info", "DefinitionXML").ToString(), layouts[1]);

  auto saves = com::MakeObject<SmartEntrySaveManage>();
  // The new entry comes back as a Variant; the cast gives the concrete class, whose setters are
  // used below.
  auto save = com::ComPtr<SmartEntrySave>(dynamic_cast<SmartEntrySave*>(saves->GetNewSmartEntrySave().RawDispatch()));
  const com::Variant saveArg(static_cast<com::IDispatch*>(save.get()));
  save->SetName("work");
  save->SetSmartEntryId(design);
  save->SetEntryData(entries[0]);
  ASSERT_TRUE(saves->InsertSmartEntrySave(saveArg).ToBool()) << LastError();
  // Unlike a design, a saved entry receives its id from the insert, so save->id() is valid here.
  auto data = [&] { return com::Get(saves->GetSmartEntrySave(save->id()), "EntryData").ToString(); };
  EXPECT_EQ(data(), entries[0]);
  save->SetEntryData(entries[1]);
  ASSERT_TRUE(saves->UpdateSmartEntrySave(saveArg).ToBool()) << LastError();
  EXPECT_EQ(data(), entries[1]);
}

// Builds entries that differ in owner, day, sharing and design, works out the expected list
// independently, and compares it with what GetSmartEntrySavesByUser returns, including the number
// of statements it took.
void WriteFixture::SavedEntriesAreListedInOneStatement() {
  auto design = [&](const std::string& name) {
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetInfo(com::Variant("Name"), com::Variant(name));
    item->SetInfo(com::Variant("DefinitionXML"), com::Variant("<grid/>"));
    return manage->InsertSmartEntryDefinition(com::Variant(static_cast<com::IDispatch*>(item.get())));
  };
  const std::int32_t kept = design("Dons d'été"), gone = design("Old gifts");
  Sql("INSERT INTO INTERNAL_users (fullName) VALUES ('Zoë Ängström')");
  // The owner has the highest user id, so the next number belongs to no user row. That is why
  // entries of the other owner are expected with an empty UserName.
  const std::int32_t owner = Scalar("SELECT MAX(userId) FROM INTERNAL_users").ToInt32(), other = owner + 1;
  struct Entry {
    std::int32_t owner, design;
    double date;  // 0: never set, stored as Null
    bool shared;
    std::int32_t id = 0;
  };
  // Ties on the same day, a leap day, a day never set, another owner's shared and private
  // entries, and an entry whose design goes.
  std::vector<Entry> entries = {{owner, kept, 45351, false}, {other, kept, 45351, true}, {other, kept, 45352, false},
                                {owner, gone, 45352, false}, {other, kept, 0, true},     {owner, kept, 0, false},
                                {owner, kept, 45351, false}};
  auto saves = com::MakeObject<SmartEntrySaveManage>();
  for (auto& e : entries) {
    // An entry is stored under the signed-in user, so the user is switched before each insert.
    user->userId = e.owner;
    auto save = com::ComPtr<SmartEntrySave>(dynamic_cast<SmartEntrySave*>(saves->GetNewSmartEntrySave().RawDispatch()));
    save->SetName("entry");
    save->SetSmartEntryId(e.design);
    // Leaving the setter out is what makes the stored date Null; a date of 0 is not passed on.
    if (e.date != 0) save->SetDateEntered(com::Date{e.date});
    save->SetSharedFlag(e.shared);
    ASSERT_TRUE(saves->InsertSmartEntrySave(com::Variant(static_cast<com::IDispatch*>(save.get()))).ToBool()) << LastError();
    e.id = save->id();
  }
  // Plain SQL, because DeleteSmartEntryDefinition would delete the design's saved entries too, and
  // the list needs one whose design is gone.
  Sql("DELETE FROM donor_list_batchentry_definitions WHERE id = " + std::to_string(gone));
  user->userId = owner;

  // Worked out here: the owner's entries and every shared one, the latest day first (a day never
  // set after every day), then the higher id.
  std::vector<Entry> expected;
  for (const auto& e : entries)
    if (e.owner == owner || e.shared) expected.push_back(e);
  // With ids rising in insertion order, the entries at positions 0 to 6 come out as 3, 6, 1, 0, 5,
  // 4: day 45352 first, then the three of 45351 by falling id, then the two undated ones. Position
  // 2 is another owner's private entry and is left out.
  std::sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) {
    return a.date != b.date ? a.date > b.date : a.id > b.id;
  });

  Faults().captureSql = true;
  // Emptied so that only the statements of the listing itself are counted.
  Faults().sql.clear();
  const com::Variant listed = saves->GetSmartEntrySavesByUser(owner);
  Faults().captureSql = false;
  // Design and user names therefore have to come with the entries; a lookup per entry would raise
  // the count.
  EXPECT_EQ(Faults().sql.size(), 1u) << "one statement for the whole list";
  ASSERT_EQ(com::Get(listed, "Count").ToInt32(), static_cast<std::int32_t>(expected.size())) << LastError();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Entry& e = expected[i];
    SCOPED_TRACE(std::to_string(i) + ": entry " + std::to_string(e.id));
    // Item counts from 1, the vector from 0.
    const com::Variant item = com::Call(listed, "Item", static_cast<std::int32_t>(i + 1));
    // The key is the stored id, even for the entry listed blank, whose own id reads 0.
    EXPECT_EQ(com::Call(listed, "ItemByKey", e.id).RawDispatch(), item.RawDispatch());
    EXPECT_FALSE(com::Get(item, "IsNew").ToBool());
    EXPECT_FALSE(com::Get(item, "IsDirty").ToBool());
    if (e.design == gone) {  // listed blank under its id, as reading it alone answers
      EXPECT_EQ(com::Get(item, "id").ToInt32(), 0);
      EXPECT_EQ(com::Get(item, "Name").ToString(), "");
      continue;
    }
    EXPECT_EQ(com::Get(item, "id").ToInt32(), e.id);
    EXPECT_EQ(com::Get(item, "PageName").ToString(), "Dons d'été");
    EXPECT_EQ(com::Get(item, "UserName").ToString(), e.owner == owner ? "Zoë Ängström" : "");
    EXPECT_EQ(com::Get(item, "SharedFlag").ToBool(), e.shared);
    // A Null date reads back as day 0, which matches the 0 used above for a date never set.
    EXPECT_EQ(com::Get(item, "DateEntered").ToDate().days, e.date);
    // Each entry as the list holds it is the entry as read alone.
    const com::Variant alone = saves->GetSmartEntrySave(e.id);
    // Compared as display text, so one check serves numbers, dates, flags and strings.
    for (const char* member : {"UserId", "SmartEntryId", "DateEntered", "EntryData", "SaveType", "Name", "SessionId",
                               "PageName", "UserName", "SharedFlag", "AllowEdit"})
      EXPECT_EQ(com::Get(item, member).ToDisplayString(), com::Get(alone, member).ToDisplayString()) << member;
  }
}

// A save told not to record a last action must still move the row's stamp, because the stamp is
// how another open copy finds out that its data is old.
void WriteFixture::SaveWithoutLastActionMovesTheStamp() {
  auto saved = SavedDonor("Lena", "Quiet");
  const std::string where = " FROM donor_donors WHERE id = " + Id(*saved);
  auto lastAction = [&] {
    return Scalar("SELECT lastAction" + where).ToString() + "/" + Scalar("SELECT lastActionBy" + where).ToString();
  };
  // In whole milliseconds, so that a step of one can be compared exactly.
  auto stamp = [&] { return benivo::rowstamp::StampMilliseconds(Scalar("SELECT dateLastAction" + where).ToDate().days); };
  const std::string action = lastAction();
  const std::int64_t before = stamp();
  // Both copies are loaded before any change and so carry the same stamp.
  auto mine = Load(saved->Id());
  auto theirs = Load(saved->Id());
  // Differs from the user who saved the donor, so a quiet save that did write lastActionBy would
  // change the text compared below.
  user->userId = 8;  // another user makes the quiet save
  com::Put(Of(*mine), "MemberSince", com::Variant(com::Date{45000}));
  ASSERT_TRUE(manage->UpdateDonor(Of(*mine), com::Variant(false), com::Variant(false), com::Missing()).ToBool())
      << LastError();
  EXPECT_EQ(lastAction(), action) << "the last action stays as it was";
  EXPECT_EQ(stamp(), before + 1) << "the stamp moves by one millisecond";

  com::Put(Of(*theirs), "FName", "Late");
  // This copy still carries the stamp from before the quiet save, so it is refused although
  // lastAction looks untouched.
  EXPECT_FALSE(Save(*theirs).ToBool());
  EXPECT_EQ(LastError(), "This donor was changed by another user after you opened it.  Open it again to see those "
                         "changes, then make yours.");
  EXPECT_EQ(Scalar("SELECT fName" + where).ToString(), "Lena");
  // The record that saved goes on saving, quietly or not.
  com::Put(Of(*mine), "FName", "Again");
  // Succeeds only if the first quiet save also brought this object's own stamp up to date;
  // otherwise it would be refused like the other copy.
  EXPECT_TRUE(manage->UpdateDonor(Of(*mine), com::Variant(false), com::Variant(false), com::Missing()).ToBool())
      << LastError();
  EXPECT_EQ(stamp(), before + 2);
  com::Put(Of(*mine), "FName", "Loud");
  EXPECT_TRUE(Save(*mine).ToBool()) << LastError();
  // The ordinary save does record the last action, now under user 8.
  EXPECT_EQ(Scalar("SELECT lastActionBy" + where).ToInt32(), 8);
}

}  // namespace donors::writetest
