// Saving donors: insert and edit round trips with contact items and their links, saving twice,
// a fault injected at each step leaving nothing half-written, refusals, and a change made
// through a second connection detected instead of overwritten.
#include <algorithm>

#include "com/enum.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "testing/lock_holder_process.h"
#include "write_fixture.h"

namespace donors::writetest {
namespace {

class SaveTest : public WriteFixture {
 protected:
  void SetUp() override {
    WriteFixture::SetUp();
    OpenJetDatabase();
  }
  std::int32_t Column(const std::string& column, std::int32_t id) {
    return Scalar("SELECT " + column + " FROM donor_donors WHERE id = " + std::to_string(id)).ToInt32();
  }
};

TEST_F(SaveTest, ANewDonorWithContactItemsGetsRealKeysAndSavingAgainWritesNothingTwice) {
  auto donor = NewDonor("Ada", "O'Neil  ");
  auto phone1 = AddItem(*donor, "phone", "Home", "555-1");
  auto phone2 = AddItem(*donor, "phone", "Work", "555-2");
  auto email = AddItem(*donor, "email", "Main", "ada@example.org");
  auto address = AddItem(*donor, "address", "Home", "1 Main St");
  (*address)["fax"] = com::Variant(phone2->id());
  com::Variant d(static_cast<com::IDispatch*>(donor.get()));
  com::Put(d, "FKphone2", phone2->id());
  com::Put(d, "FKemail", email->id());
  com::Put(d, "FKprimary", address->id());
  ASSERT_LT(phone2->id(), 0);

  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  const std::int32_t id = donor->Id();
  EXPECT_GT(id, 0);
  EXPECT_FALSE(donor->IsNew());
  EXPECT_FALSE(donor->IsDirty());
  for (auto* item : {phone1.get(), phone2.get(), email.get(), address.get()}) {
    EXPECT_GT(item->id(), 0);
    EXPECT_FALSE(item->Value("IsNew").ToBool());
    EXPECT_FALSE(item->Value("IsDirty").ToBool());
  }
  // The row's links and the address's fax hold the database's keys, in memory and stored.
  EXPECT_EQ(Column("FKphone2", id), phone2->id());
  EXPECT_EQ(Column("FKemail", id), email->id());
  EXPECT_EQ(Column("FKprimary", id), address->id());
  EXPECT_EQ(com::Get(d, "FKphone2").ToInt32(), phone2->id());
  EXPECT_EQ(Scalar("SELECT faxNumber FROM donor_contactInfo_addresses WHERE Id = " + std::to_string(address->id())).ToInt32(),
            phone2->id());
  EXPECT_EQ(Scalar("SELECT lName FROM donor_donors WHERE id = " + std::to_string(id)).ToString(), "O'Neil");
  EXPECT_EQ(Count("history WHERE Description = 'Added donor \"Ada O''Neil  \"'"), 1);

  // Again, unchanged: no item is inserted a second time; only the edit's own entry is added.
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  EXPECT_EQ(Count("donor_contactInfo_phones"), 2);
  EXPECT_EQ(Count("donor_contactInfo_emails"), 1);
  EXPECT_EQ(Count("donor_contactInfo_addresses"), 1);
  EXPECT_EQ(Count("history WHERE Description LIKE 'Added phone%'"), 0);  // the insert writes no item entries
  EXPECT_EQ(Count("history WHERE Description LIKE 'Edited donor%'"), 1);
  EXPECT_EQ(Column("FKphone2", id), phone2->id());
}

TEST_F(SaveTest, AnEditSavesItemsWithHistoryAndForgetsDeletedOnes) {
  auto donor = SavedDonor("Bo", "Li");
  auto phone = AddItem(*donor, "phone", "Cell", "555-9");
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  EXPECT_EQ(Count("history WHERE Description = 'Added phone \"Cell\" - 555-9 for donor \"Bo Li\"'"), 1);
  com::Call(donor->Phones(), "Remove", std::int32_t{1});
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  EXPECT_EQ(Count("donor_contactInfo_phones"), 0);
  EXPECT_EQ(com::Get(com::Get(donor->Phones(), "DeletedItems"), "Count").ToInt32(), 0);
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  EXPECT_EQ(Count("history WHERE Description LIKE 'Deleted phone%'"), 1);  // deleted once, not again
}

// The phone pass of an edit sets the address links that name a phone, whether or not the phone
// changed: the address is then saved by the address pass, and a new phone's key replaces its
// in-memory id in the donor's link and the address's fax alike.
TEST_F(SaveTest, AnEditsPhonePassRepointsAndSavesTheAddressesThatNameAPhone) {
  auto donor = SavedDonor("Cy", "Ro");
  auto phone = AddItem(*donor, "phone", "Home", "555-3");
  auto address = AddItem(*donor, "address", "Home", "2 Main St");
  (*address)["Phone"] = com::Variant(phone->id());
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  const std::int32_t id = donor->Id();
  const std::string addressKey = std::to_string(address->id());
  ASSERT_GT(address->id(), 0);
  EXPECT_EQ(Count("history WHERE Description LIKE 'Edited address%'"), 0);

  // Nothing changed, yet the stored phone's link on the address is set again: the address is saved.
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  EXPECT_EQ(Count("history WHERE Description = 'Edited address \"Home\" for donor \"Cy Ro\"'"), 1);
  EXPECT_EQ(Scalar("SELECT phoneNumber FROM donor_contactInfo_addresses WHERE Id = " + addressKey).ToInt32(),
            phone->id());

  auto fresh = Load(id);
  com::Variant d(static_cast<com::IDispatch*>(fresh.get()));
  com::ForEach(com::Get(d, "Addresses"), [](const com::Variant&) {});
  auto work = AddItem(*fresh, "phone", "Work", "555-4");
  const std::int32_t memoryId = work->id();
  ASSERT_LT(memoryId, 0);
  com::Put(d, "FKphone", memoryId);
  com::ForEach(com::Get(d, "Addresses"), [&](const com::Variant& a) { com::Put(a, "fax", memoryId); });
  ASSERT_TRUE(Save(*fresh).ToBool()) << LastError();
  const std::int32_t stored = Scalar("SELECT MAX(id) FROM donor_contactInfo_phones").ToInt32();
  EXPECT_EQ(Column("FKphone", id), stored);
  EXPECT_EQ(com::Get(d, "FKphone").ToInt32(), stored);
  EXPECT_EQ(Scalar("SELECT faxNumber FROM donor_contactInfo_addresses WHERE Id = " + addressKey).ToInt32(), stored);
}

// A fault at each step of an edit leaves the database as before. A fault of the edit is reported
// as the edit's and the call answers False; one of the refresh after it reaches the caller as
// it came, reported by no one.
TEST_F(SaveTest, AFaultAtAnyStepOfAnEditLeavesNothingHalfWritten) {
  const struct {
    const char* step;
    bool raised;
  } steps[] = {{"Execute:UPDATE donor_donors SET profile", false}, {"Execute:UPDATE donor_donors SET Custom1", false},
               {"Execute:UPDATE donor_donors SET FKAddress2", false}, {"UpdateDonorGroups", false},
               {"Insert:phone", false}, {"Insert:address", false}, {"Update:phone", false}, {"Delete:email", false},
               {"InsertHistoryEntry", false}, {"Execute:UPDATE donor_donors SET FKprimary", false},
               {"UpdateDonorMailingAddressById", false}, {"UpdateDonorContactInformation", true},
               {"UpdateDonorMailingListsAggregates", true}};
  for (const auto& [step, raised] : steps) {
    SCOPED_TRACE(step);
    auto donor = SavedDonor("Cy", std::string("Step") + step);
    auto stored = AddItem(*donor, "phone", "Old", "1");
    AddItem(*donor, "email", "Gone", "g@x");
    ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
    donor = Load(donor->Id());
    com::Variant d(static_cast<com::IDispatch*>(donor.get()));
    com::Put(d, "Custom1", "changed");
    donor->AddToGroup(com::Variant(std::int32_t{4}));
    com::ForEach(donor->Phones(), [](const com::Variant& p) { com::Put(p, "IsDirty", true); });
    com::Call(donor->EmailAddresses(), "Remove", std::int32_t{1});
    auto phone = AddItem(*donor, "phone", "New", "2");
    AddItem(*donor, "address", "New", "3 Road");
    com::Put(d, "FKphone3", phone->id());
    const std::string before = Dump();
    const std::size_t reports = app->shell->errors.size();
    Faults().failAt = step;
    const std::string error = FailedSave(*donor);
    Faults().failAt.clear();
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(donor->IsDirty());
    EXPECT_LT(phone->id(), 0);  // still the temporary key: the item was never stored
    EXPECT_EQ(com::Get(d, "FKphone3").ToInt32(), phone->id());
    if (raised) {
      EXPECT_EQ(error, std::string("injected failure in ") + step);
      EXPECT_EQ(app->shell->errors.size(), reports);
    } else {
      EXPECT_EQ(error, "");
      EXPECT_NE(LastError().find("DonorManage:EditDonor:"), std::string::npos);
    }
    // Once the fault is gone the same object saves completely.
    ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
    EXPECT_GT(phone->id(), 0);
    EXPECT_EQ(Column("FKphone3", donor->Id()), phone->id());
  }
}

// A new donor without relationships, groups or contact items: its insert saves no item and runs
// no link statement, yet its mailing address is still worked out.
TEST_F(SaveTest, ANewDonorWithoutContactItemsWritesNoLinks) {
  auto donor = NewDonor("Uma", "Bare");
  Faults().calls.clear();
  Faults().sql.clear();
  Faults().captureSql = true;
  const bool saved = Save(*donor).ToBool();
  Faults().captureSql = false;
  ASSERT_TRUE(saved) << LastError();
  for (const std::string& q : Faults().sql) EXPECT_NE(q.rfind("UPDATE donor_donors SET FK", 0), 0u) << q;
  for (const std::string& call : Faults().calls)
    for (const char* item : {"Insert:", "Update:", "Delete:", "UpdateRelationships", "UpdateDonorGroups"})
      EXPECT_NE(call.rfind(item, 0), 0u) << call;
  EXPECT_EQ(std::count(Faults().calls.begin(), Faults().calls.end(), "UpdateDonorMailingAddressById"), 1);
}

// The insert's own faults are reported as "DonorManage:InsertDonor:"; the contact-information
// pass after it fails the call with its own error.
TEST_F(SaveTest, AFaultDuringAnInsertLeavesNoRowAndTheDonorNew) {
  const struct {
    const char* step;
    const char* error;  // what reaches the caller ("" the call answers False)
    const char* report;
  } cases[] = {{"Insert:phone", "", "DonorManage:InsertDonor:injected failure in Insert:phone"},
               {"InsertHistoryEntry", "", "DonorManage:InsertDonor:injected failure in InsertHistoryEntry"},
               {"UpdateDonorContactInformation", "injected failure in UpdateDonorContactInformation", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    auto donor = NewDonor("Di", "New");
    AddItem(*donor, "phone", "Home", "1");
    const std::string before = Dump();
    app->shell->errors.clear();
    Faults().failAt = c.step;
    EXPECT_EQ(FailedSave(*donor), c.error);
    Faults().failAt.clear();
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(donor->IsNew());
    EXPECT_EQ(donor->Id(), 0);
    if (c.report) EXPECT_EQ(LastError(), c.report);
    else EXPECT_TRUE(app->shell->errors.empty()) << LastError();
  }
}

TEST_F(SaveTest, ARefusedRightWritesNothingAndRunsNoFollowUp) {
  auto stored = SavedDonor("Ed", "Rights");
  auto fresh = NewDonor("Fay", "Rights");
  com::Put(com::Variant(static_cast<com::IDispatch*>(stored.get())), "FName", "Changed");
  app->security->allowAll = false;
  for (Donor* donor : {fresh.get(), stored.get()}) {
    const std::string before = Dump();
    Faults().calls.clear();
    app->shell->boxes.clear();
    EXPECT_FALSE(Save(*donor).ToBool());
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(std::find(Faults().calls.begin(), Faults().calls.end(), "UpdateDonorContactInformation") ==
                Faults().calls.end());
    ASSERT_FALSE(app->shell->boxes.empty());
    if (donor == fresh.get()) {
      EXPECT_EQ(app->shell->boxes.front(),
                "Not Authorized To Add Donor: Based on your current security settings, you are not authorized to add a "
                "donor.  Contact your database administrator");
      EXPECT_TRUE(donor->IsNew());
    }
  }
}

TEST_F(SaveTest, SavingNoDonorFailsAsAnObjectReferenceNotSetAndWritesNothing) {
  const std::string before = Dump();
  for (const com::Variant& none : {com::Variant::Nothing(), com::Variant()}) {
    try {
      manage->UpdateDonor(none, com::Variant(true), com::Missing(), com::Missing());
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 91);
      EXPECT_EQ(e.description(), "Object variable or With block variable not set");
    }
  }
  EXPECT_EQ(Dump(), before);
}

struct FollowUps {
  bool fromImport, refresh;
  bool contactPass, forceUpdate;
};

TEST_F(SaveTest, AnImportSkipsTheFollowUpsAndRefreshFalseSkipsThePageUpdate) {
  const FollowUps cases[] = {{false, true, true, true}, {true, true, false, true}, {false, false, true, false}};
  app->sdk->donors->Register("DonationStats", "DonorTest.Stats");  // counts the Change events
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromImport) + std::to_string(c.refresh));
    auto donor = NewDonor("Jo", "Import");
    Faults().calls.clear();
    Faults().forceUpdates = 0;
    const int changes = donormodules::CountingExtension::changes;
    ASSERT_TRUE(manage->UpdateDonor(com::Variant(static_cast<com::IDispatch*>(donor.get())), com::Variant(c.refresh),
                                    com::Missing(), com::Variant(c.fromImport))
                    .ToBool());
    auto has = [](const char* m) { return std::find(Faults().calls.begin(), Faults().calls.end(), m) != Faults().calls.end(); };
    EXPECT_EQ(has("UpdateDonorContactInformation"), c.contactPass);
    EXPECT_EQ(has("UpdateDonorMailingListsAggregates"), c.contactPass);  // a Jet file: the mailing-list aggregates
    EXPECT_TRUE(has("UpdateDonorMailingAddressById"));
    EXPECT_EQ(Faults().forceUpdates, c.refresh ? 1 : 0);
    EXPECT_EQ(donormodules::CountingExtension::changes - changes, c.contactPass ? 1 : 0);
  }
}

TEST_F(SaveTest, APartialRecordIsNeverSavedOverItsRow) {
  auto stored = SavedDonor("Gil", "Whole");
  auto light = AsDonor(manage->GetSmallDonor(stored->Id()));
  ASSERT_TRUE(light);
  light->SetIsDirty(true);
  const std::string before = Dump();
  EXPECT_FALSE(Save(*light).ToBool());
  EXPECT_EQ(Dump(), before);
}

TEST_F(SaveTest, AChangeMadeThroughASecondConnectionIsDetectedNotOverwritten) {
  auto donor = SavedDonor("Hal", "First");
  // Another program changes the row meanwhile.
  auto other = com::MakeObject<benivo::DocumentProvider>();
  other->SetDocumentType(0, true);
  other->Load((dir / "donors.bds").string(), "Ada");
  other->OpenDataStore();
  other->Execute("UPDATE donor_donors SET fName = 'Other', dateLastAction = dateLastAction + 1 WHERE id = " +
                 std::to_string(donor->Id()));
  other = nullptr;
  com::Put(com::Variant(static_cast<com::IDispatch*>(donor.get())), "FName", "Mine");
  EXPECT_FALSE(Save(*donor).ToBool());
  EXPECT_NE(app->shell->errors.back().message.find("changed by another user"), std::string::npos);
  EXPECT_EQ(Scalar("SELECT fName FROM donor_donors WHERE id = " + std::to_string(donor->Id())).ToString(), "Other");
  // Loaded again, the donor saves.
  auto fresh = Load(donor->Id());
  com::Put(com::Variant(static_cast<com::IDispatch*>(fresh.get())), "FName", "Mine");
  EXPECT_TRUE(Save(*fresh).ToBool()) << LastError();
  EXPECT_TRUE(Save(*fresh).ToBool()) << LastError();  // its own save does not count as another's change
}

// While another live program holds the donor's record lock (its delete, merge or gift save),
// an edit is refused with the lock message naming that user, writes nothing and keeps what
// was typed; the lock is taken and let go around each save, and once the holder has died
// (killed without a word) its stale lock no longer stops the save.
TEST_F(SaveTest, AnotherProgramsLockOnTheDonorRefusesTheEditUntilItIsGone) {
  auto donor = SavedDonor("Lock", "Held");
  const std::string where = " FROM donor_donors WHERE id = " + std::to_string(donor->Id());
  auto locks = [&] { return Scalar("SELECT COUNT(*) FROM INTERNAL_locks").ToInt32(); };
  const com::Variant record(static_cast<com::IDispatch*>(donor.get()));
  com::Put(record, "FName", "First");
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  EXPECT_EQ(locks(), 0) << "the save lets its lock go";
  auto holder = HoldDonorElsewhere(donor->Id());
  ASSERT_TRUE(holder->Holding());
  com::Put(record, "FName", "Typed");
  EXPECT_FALSE(Save(*donor).ToBool());
  EXPECT_NE(LastError().find("This donor is currently being edited by "), std::string::npos) << LastError();
  EXPECT_NE(LastError().find(".  Please try again in a few minutes."), std::string::npos) << LastError();
  EXPECT_EQ(Scalar("SELECT fName" + where).ToString(), "First");
  EXPECT_EQ(com::Get(record, "FName").ToString(), "Typed") << "what was typed stays for the next try";
  EXPECT_EQ(locks(), 1) << "only the holder's row";
  // The right is asked before the lock: a user without it is told so, whoever holds the donor.
  app->security->allowAll = false;
  app->shell->boxes.clear();
  const std::size_t reports = app->shell->errors.size();
  EXPECT_FALSE(Save(*donor).ToBool());
  ASSERT_EQ(app->shell->boxes.size(), 1u);
  EXPECT_EQ(app->shell->boxes.front(),
            "Not Authorized To Update Donor: Based on your current security settings, you are not authorized to "
            "update a donor.  Contact your database administrator");
  EXPECT_EQ(app->shell->errors.size(), reports) << "no lock message after the refused right";
  app->security->allowAll = true;
  holder->Kill();
  EXPECT_TRUE(Save(*donor).ToBool()) << LastError();
  EXPECT_EQ(Scalar("SELECT fName" + where).ToString(), "Typed");
  EXPECT_EQ(locks(), 0) << "the stale row was taken over and let go";
}

// Two programs that read one donor and save it within the same second: the second save sees
// the first and is refused, several times over.
TEST_F(SaveTest, OfTwoProgramsSavingOneDonorWithinASecondOnlyOneSaves) {
  const std::string path = (dir / "donors.bds").string();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto donor = SavedDonor("Race", std::to_string(round));
    const auto answers = RaceTwoEdits(donor->Id(), [&] {
      auto d = com::MakeObject<benivo::DocumentProvider>();
      d->SetDocumentType(0, true);
      d->Load(path, "Ada");
      d->OpenDataStore();
      return d;
    });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "1"), 1) << answers[0] << " " << answers[1];
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "0"), 1) << answers[0] << " " << answers[1];
  }
}

TEST_F(SaveTest, TheInsertStatementCarriesEveryColumnOnceAndTheEditKeepsTextsAsGiven) {
  auto donor = NewDonor("Ivy", "Quote");
  com::Variant d(static_cast<com::IDispatch*>(donor.get()));
  com::Put(d, "Custom3", "  it's  ");
  com::Put(d, "Anonymous", true);
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  const std::string where = " FROM donor_donors WHERE id = " + std::to_string(donor->Id());
  EXPECT_EQ(Scalar("SELECT Custom3" + where).ToString(), "it's");
  EXPECT_TRUE(Scalar("SELECT anonymous" + where).ToBool());
  EXPECT_TRUE(Scalar("SELECT memberSince" + where).IsNull());
  EXPECT_EQ(Scalar("SELECT lastAction" + where).ToString(), "Created");
  auto loaded = Load(donor->Id());
  com::Put(com::Variant(static_cast<com::IDispatch*>(loaded.get())), "Custom3", "");
  ASSERT_TRUE(Save(*loaded).ToBool()) << LastError();
  EXPECT_EQ(Scalar("SELECT Custom3" + where).ToString(), "");
  EXPECT_EQ(Scalar("SELECT lastAction" + where).ToString(), "Edited");
}

// A new donor filled as the donor page fills it (accented names, an apostrophe, blanks at either
// end, leap-day dates, money and a fraction) reads back from its row, column by column, as the
// values themselves: texts trimmed, dates on their day, numbers unchanged.
TEST_F(SaveTest, ANewDonorsAccentsLeapDaysAndNumbersReadBackAsWritten) {
  auto donor = NewDonor("Zo\u00eb", "O'N\u00fa\u00f1ez");
  com::Variant d(static_cast<com::IDispatch*>(donor.get()));
  struct Case {
    const char *member, *column;
    com::Variant value;
    std::string stored;  // the column as text
  } cases[] = {
      {"FName", "fName", com::Variant("  Zo\u00eb "), "Zo\u00eb"},
      {"LName", "lName", com::Variant("O'N\u00fa\u00f1ez"), "O'N\u00fa\u00f1ez"},
      {"CompanyName", "companyname", com::Variant("\u00c9cole d'\u00c9t\u00e9  "), "\u00c9cole d'\u00c9t\u00e9"},
      {"Custom1", "custom1", com::Variant(""), ""},
      {"MemberSince", "membersince", com::Variant(com::Date{45351}), "45351"},  // 29 February 2024
      {"RenewalDate", "renewaldate", com::Variant(com::Date{36585}), "36585"},  // 29 February 2000
      {"Custom150", "custom150", com::Variant(0.1), "0.1"},
      {"Custom200", "custom200", com::Variant(1234.56), "1234.56"},
      {"DoNotMail", "doNotMail", com::Variant(std::int32_t{2}), "2"},
  };
  for (const Case& c : cases) com::Put(d, c.member, c.value);
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  const std::string where = " FROM donor_donors WHERE id = " + std::to_string(donor->Id());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const com::Variant stored = Scalar(std::string("SELECT ") + c.column + where);
    if (stored.Deref().vt() == com::VT_DATE)
      EXPECT_EQ(std::to_string(static_cast<std::int64_t>(stored.ToDate().days)), c.stored);
    else
      EXPECT_EQ(stored.ToDisplayString(), c.stored);
  }
  EXPECT_EQ(Count("donor_donors WHERE lName = 'O''N\u00fa\u00f1ez' AND fName = 'Zo\u00eb'"), 1);
}

// Without the last action the insert leaves the audit columns to the database, yet the donor
// carries the stamp; the "Added donor" entry takes the caller's preset fields and the defaults
// for the rest, and no entry at all without HistoryRecord.
TEST_F(SaveTest, TheInsertsAuditColumnsAndItsHistoryEntry) {
  struct Case {
    bool updateLastAction, historyRecord;
    std::int32_t presetAction;  // 0: none
    const char* entry;          // Source, Group, Action, Target, Description; none: no entry
  } cases[] = {{true, true, 0, "2, 1, 1, 1, Added donor \"Al \"Ace\" Bo\""},
               {false, true, 9, "2, 1, 9, 1, Added donor \"Al \"Ace\" Bo\""},
               {true, false, 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.updateLastAction) + std::to_string(c.historyRecord));
    auto donor = NewDonor("Al", "Bo");
    com::Variant d(static_cast<com::IDispatch*>(donor.get()));
    com::Put(d, "Display", "Al \"Ace\" Bo");
    com::Put(d, "HistoryRecord", c.historyRecord);
    if (c.presetAction) com::Put(com::Get(d, "HistoryEntry"), "Action", c.presetAction);
    Faults().sql.clear();
    Faults().captureSql = true;
    const bool saved = manage->UpdateDonor(d, com::Missing(), com::Variant(c.updateLastAction), com::Missing()).ToBool();
    Faults().captureSql = false;
    ASSERT_TRUE(saved) << LastError();
    const auto insert = std::find_if(Faults().sql.begin(), Faults().sql.end(),
                                     [](const std::string& q) { return q.rfind("INSERT INTO donor_donors (", 0) == 0; });
    ASSERT_NE(insert, Faults().sql.end());
    const std::string names = insert->substr(0, insert->find(") VALUES ("));
    EXPECT_EQ(names.find("createdBy") != std::string::npos, c.updateLastAction);
    EXPECT_EQ(names.find("lastAction") != std::string::npos, c.updateLastAction);
    EXPECT_EQ(std::count(names.begin(), names.end(), ','), c.updateLastAction ? 147 : 142);
    EXPECT_EQ(com::Get(d, "LastAction").ToString(), "Created");
    EXPECT_EQ(com::Get(d, "CreatedBy").ToInt32(), com::Get(d, "LastActionBy").ToInt32());
    EXPECT_FALSE(com::Get(d, "DateEntered").IsEmpty());
    const std::string where = " FROM donor_donors WHERE id = " + std::to_string(donor->Id());
    EXPECT_EQ(Scalar("SELECT lastAction" + where).ToDisplayString(), c.updateLastAction ? "Created" : "");
    const std::string entries =
        "history h INNER JOIN history_entities e ON e.HistoryId = h.id WHERE e.EntityCategory = 1 AND e.EntityId = " +
        std::to_string(donor->Id());
    ASSERT_EQ(Count(entries), c.entry ? 1 : 0);
    if (c.entry) {
      std::string row;
      for (const char* field : {"h.[Source]", "h.[Group]", "h.[Action]", "h.Target", "h.Description"})
        row += (row.empty() ? "" : ", ") + Scalar(std::string("SELECT ") + field + " FROM " + entries).ToDisplayString();
      EXPECT_EQ(row, c.entry);
    }
  }
}

// The friendly display the gift histories show is written with the record, by profile, and
// follows an edit of the names.
TEST_F(SaveTest, TheFriendlyDisplayIsWrittenFromTheNamesByProfile) {
  struct Case {
    std::int32_t profile;
    std::string first, last, company, friendly;
  };
  const Case cases[] = {{0, "Ivy", "Quote", "", "Ivy Quote"},
                        {0, "", "Quote", "", "Quote"},
                        {1, "Ivy", "Quote", "Quote Trust", "Quote Trust"},
                        {1, "Ivy", "Quote", "", "Ivy Quote"}};  // no company: the display
  for (const auto& c : cases) {
    auto donor = NewDonor(c.first, c.last);
    com::Variant d(static_cast<com::IDispatch*>(donor.get()));
    com::Put(d, "Profile", c.profile);
    com::Put(d, "CompanyName", c.company);
    com::Put(d, "Display", c.first + " " + c.last);
    ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
    EXPECT_EQ(Scalar("SELECT friendlyDisplay FROM donor_donors WHERE id = " + std::to_string(donor->Id())).ToString(),
              c.friendly)
        << c.profile << " " << c.first << " " << c.company;
  }
  auto donor = SavedDonor("Ivy", "Quote");
  com::Put(com::Variant(static_cast<com::IDispatch*>(donor.get())), "FName", "Iva");
  ASSERT_TRUE(Save(*donor).ToBool()) << LastError();
  EXPECT_EQ(Scalar("SELECT friendlyDisplay FROM donor_donors WHERE id = " + std::to_string(donor->Id())).ToString(),
            "Iva Quote");
}

// An edit of a donor that is not dirty still saves its changed items and writes the link
// columns and its history; the history entries take the caller's preset fields (every entry
// the same preset description) and the defaults for the rest, and there are none without
// HistoryRecord. The donor's row and its last action are left alone.
TEST_F(SaveTest, ACleanDonorsEditSavesItsItemsAndWritesItsHistoryEntries) {
  struct Case {
    bool historyRecord;
    const char* presetDescription;  // "": none
    std::vector<std::string> entries;  // Action, Target, the phone's link, Description; oldest first
  } cases[] = {
      {true, "", {"2, 1, 1, Edited phone \"stored\" for donor \"Bo Li\"", "2, 1, 0, Edited donor \"Bo Li\""}},
      {true, "Typed by the caller", {"2, 1, 1, Typed by the caller", "2, 1, 0, Typed by the caller"}},
      {false, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.presetDescription) + (c.historyRecord ? " recorded" : " not recorded"));
    auto first = SavedDonor("Bo", "Li");
    AddItem(*first, "phone", "Cell", "555-9");
    ASSERT_TRUE(Save(*first).ToBool()) << LastError();
    const std::int32_t id = first->Id();
    const std::string where = " FROM donor_donors WHERE id = " + std::to_string(id);
    const std::string lastAction = Scalar("SELECT dateLastAction" + where).ToDisplayString();
    Sql("UPDATE donor_donors SET FKphone = 0 WHERE id = " + std::to_string(id));  // D writes it back
    Sql("DELETE FROM history_entities");
    Sql("DELETE FROM history");

    auto donor = Load(id);
    com::Variant d(static_cast<com::IDispatch*>(donor.get()));
    com::Put(d, "HistoryRecord", c.historyRecord);
    if (*c.presetDescription) com::Put(com::Get(d, "HistoryEntry"), "Description", c.presetDescription);
    std::int32_t phoneId = 0;
    com::ForEach(donor->Phones(), [&](const com::Variant& p) {
      com::Put(p, "IsDirty", true);
      phoneId = com::Get(p, "id").ToInt32();
    });
    com::Put(d, "FKphone", phoneId);
    donor->SetIsDirty(false);
    Faults().calls.clear();
    ASSERT_TRUE(Save(*donor).ToBool()) << LastError();

    EXPECT_EQ(std::count(Faults().calls.begin(), Faults().calls.end(), "Update:phone"), 1);
    EXPECT_EQ(Column("FKphone", id), phoneId);
    EXPECT_EQ(Scalar("SELECT dateLastAction" + where).ToDisplayString(), lastAction);
    std::vector<std::string> rows;
    const com::Variant newest = Scalar("SELECT MAX(id) FROM history");
    for (std::int32_t h = 1, last = newest.IsNull() ? 0 : newest.ToInt32(); h <= last; ++h) {
      const std::string at = " FROM history WHERE id = " + std::to_string(h);
      if (Count("history WHERE id = " + std::to_string(h)) == 0) continue;
      EXPECT_EQ(Count("history_entities WHERE EntityCategory = 1 AND EntityId = " + std::to_string(id) +
                      " AND HistoryId = " + std::to_string(h)),
                1);
      const std::int64_t phoneLink = Count("history_entities WHERE EntityCategory = 6 AND EntityId = " +
                                           std::to_string(phoneId) + " AND HistoryId = " + std::to_string(h));
      rows.push_back(Scalar("SELECT [Action]" + at).ToDisplayString() + ", " + Scalar("SELECT Target" + at).ToDisplayString() +
                     ", " + std::to_string(phoneLink) + ", " + Scalar("SELECT Description" + at).ToDisplayString());
    }
    EXPECT_EQ(rows, c.entries);
  }
}

TEST_F(SaveTest, TheSaveOfADonorDeletedMeanwhileIsRefused) { SaveOfADonorDeletedMeanwhile(); }

TEST_F(SaveTest, TextsLongerThanTheirColumnsAreRefused) { OverlongTextsAreRefused(); }

TEST_F(SaveTest, ASaveWithoutTheLastActionStillMovesTheStamp) { SaveWithoutLastActionMovesTheStamp(); }

}  // namespace
}  // namespace donors::writetest
