// In-place changes of one donor row and the small members: donor and affiliate conversions
// with their refusal, profile changes with their history, the rights they need, accounting ids,
// alert notes, and the naming members reading the organisation's defaults.
#include <functional>

#include "com/enum.h"
#include "com/registry.h"
#include "com/guid.h"
#include "com/safearray.h"
#include "procedures/accessors.h"
#include "testing/fake.h"
#include "write_fixture.h"

namespace donors::writetest {
namespace {

// The giving statistics every donor carries as Extended.DonationStats.
class DonationStats : public com::Object {
 public:
  static inline std::int32_t donations = 0, softCredits = 0;
  void OnNew(const com::Variant&) {}
  std::int32_t DonationCount() const { return donations; }
  std::int32_t SoftCreditDonationCount() const { return softCredits; }
  const com::DispatchTable& Table() const override {
    using D = DonationStats;
    static const auto t = com::DispatchTable::Build<D>("DonationStats")
                              .Method("OnNew", &D::OnNew)
                              .Get("DonationCount", &D::DonationCount)
                              .Get("SoftCreditDonationCount", &D::SoftCreditDonationCount)
                              .Done();
    return t;
  }
};

class Actions : public com::Object {
 public:
  std::vector<bool> alerts;
  bool brokenAfter = false;  // a last item that is no assignment at all
  com::Variant NewActionCriteria() { return com::Variant(static_cast<com::IDispatch*>(com::MakeObject<Bag>().get())); }
  com::Variant GetEntityAssignmentsByEntity(const com::Variant&, const com::Variant& criteria) {
    EXPECT_EQ(com::Get(criteria, "Group").ToString(), "Note");
    auto list = com::MakeObject<com::Collection>();
    for (bool alert : alerts) {
      auto a = com::MakeObject<Bag>();
      (*a)["IsAlert"] = com::Variant(alert);
      list->Add(com::Variant(static_cast<com::IDispatch*>(a.get())));
    }
    if (brokenAfter) list->Add(com::Variant(std::int32_t{7}));
    return com::Variant(static_cast<com::IDispatch*>(list.get()));
  }
  const com::DispatchTable& Table() const override {
    using A = Actions;
    static const auto t = com::DispatchTable::Build<A>("Actions")
                              .Method("NewActionCriteria", &A::NewActionCriteria)
                              .Method("GetEntityAssignmentsByEntity", &A::GetEntityAssignmentsByEntity)
                              .Done();
    return t;
  }
};

class ChangesTest : public WriteFixture {
 protected:
  void SetUp() override {
    WriteFixture::SetUp();
    com::ClassRegistry::Instance().RegisterClass<DonationStats>("DonorTest.DonationStats",
                                                               com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-0000000000A1"));
    app->sdk->donors->Register("DonationStats", "DonorTest.DonationStats");
    DonationStats::donations = DonationStats::softCredits = 0;
    app->modules->Register("Actions", actions);
    OpenJetDatabase();
  }
  std::int32_t Column(const char* column, std::int32_t id) {
    return Scalar(std::string("SELECT ") + column + " FROM donor_donors WHERE id = " + std::to_string(id)).ToInt32();
  }
  com::ComPtr<Actions> actions = com::MakeObject<Actions>();
};

TEST_F(ChangesTest, ConversionsAndProfileChangesWriteTheRowAndAnEditedEntry) {
  auto donor = SavedDonor("Una", "Change");
  const com::Variant id(donor->Id());
  Faults().forceUpdates = 0;
  manage->ConvertDonorToContact(id);
  EXPECT_EQ(Column("entitytype", donor->Id()), 1);
  manage->ConvertContactToDonor(id);
  EXPECT_EQ(Column("entitytype", donor->Id()), 0);
  manage->ChangeDonorProfile(id, com::Variant(std::int32_t{3}));
  EXPECT_EQ(Column("profile", donor->Id()), 3);
  EXPECT_EQ(Count("history WHERE [Action] = 2 AND Description = 'Edited donor \"Una Change\"'"), 3);
  EXPECT_EQ(Scalar("SELECT lastAction FROM donor_donors WHERE id = " + id.ToDisplayString()).ToString(), "Edited");
  EXPECT_EQ(Faults().forceUpdates, 3);
  // No lock row is left behind.
  EXPECT_EQ(Count("INTERNAL_locks"), 0);
  // A donor made a donor again is written and recorded all the same; a profile no list names
  // is stored as given.
  Sql("UPDATE donor_donors SET lastAction = 'Created' WHERE id = " + id.ToDisplayString());
  manage->ConvertContactToDonor(id);
  manage->ChangeDonorProfile(id, com::Variant(std::int32_t{9}));
  EXPECT_EQ(Column("entitytype", donor->Id()), 0);
  EXPECT_EQ(Column("profile", donor->Id()), 9);
  EXPECT_EQ(Scalar("SELECT lastAction FROM donor_donors WHERE id = " + id.ToDisplayString()).ToString(), "Edited");
  EXPECT_EQ(Count("history WHERE [Action] = 2 AND Description = 'Edited donor \"Una Change\"'"), 5);
}

// The history entry is written for a donor that is there; a key of no donor fails as reading
// the display of no object does, and writes nothing.
TEST_F(ChangesTest, TheGenericHistoryEntryNeedsADonor) {
  auto donor = SavedDonor("Yul", "Entry");
  manage->AddGenericDonorHistoryEntry(com::Variant(donor->Id()), com::Variant(std::int32_t{5}));
  EXPECT_EQ(Count("history WHERE [Action] = 5 AND Description = 'Edited donor \"Yul Entry\"'"), 1);
  const std::string before = Dump();
  try {
    manage->AddGenericDonorHistoryEntry(com::Variant(std::int32_t{987654}), com::Variant(std::int32_t{2}));
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
  EXPECT_EQ(Dump(), before);
}

// The lock, the change and its history entry are one transaction: a failure at any step leaves
// the row as it was, no entry and no lock row, and the page is not told of a change.
TEST_F(ChangesTest, AFailedChangeWritesNothing) {
  auto donor = SavedDonor("Una", "Failing");
  const com::Variant id(donor->Id());
  const std::string before = Dump();
  for (const char* step : {"InsertHistoryEntry", "Execute:UPDATE donor_donors"}) {
    SCOPED_TRACE(step);
    Faults().forceUpdates = 0;
    Faults().failAt = step;
    app->shell->errors.clear();
    manage->ChangeDonorProfile(id, com::Variant(std::int32_t{3}));
    manage->ConvertDonorToContact(id);
    Faults().failAt.clear();
    // Each failure is reported as unexpected, under the member that failed.
    ASSERT_EQ(app->shell->errors.size(), 2u);
    EXPECT_EQ(app->shell->errors[0].message.rfind("DonorManage:ChangeDonorProfile:", 0), 0u) << app->shell->errors[0].message;
    EXPECT_EQ(app->shell->errors[1].message.rfind("DonorManage:ConvertDonorToContact:", 0), 0u) << app->shell->errors[1].message;
    EXPECT_EQ(app->shell->errors[0].code, 1717);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Count("INTERNAL_locks"), 0);
    EXPECT_EQ(Faults().forceUpdates, 0);
  }
}

// Another program holds the donor's lock: each of the three changes tells the user the lock's
// message naming that user and writes nothing. Where the shell's report raises, the caller gets
// that message itself, not a failure of the change.
TEST_F(ChangesTest, ALockHeldElsewhereRefusesEachChangeWithItsMessage) {
  auto donor = SavedDonor("Held", "Change");
  const com::Variant id(donor->Id());
  const std::string before = Dump();
  auto holder = HoldDonorElsewhere(donor->Id());
  ASSERT_TRUE(holder->Holding());
  const std::function<void()> changes[] = {[&] { manage->ConvertContactToDonor(id); },
                                           [&] { manage->ConvertDonorToContact(id); },
                                           [&] { manage->ChangeDonorProfile(id, com::Variant(std::int32_t{3})); }};
  for (bool raises : {false, true}) {
    for (const auto& change : changes) {
      SCOPED_TRACE(raises ? "the report raises" : "the report returns");
      app->shell->errors.clear();
      app->shell->pageHandlesStop = !raises;
      Faults().forceUpdates = 0;
      if (raises) {
        EXPECT_THROW(change(), com::ComError);
      } else {
        change();
      }
      app->shell->pageHandlesStop = true;
      ASSERT_EQ(app->shell->errors.size(), 1u);
      EXPECT_EQ(app->shell->errors[0].message,
                "This donor is currently being edited by Ada.  Please try again in a few minutes.");
      EXPECT_EQ(Dump(), before);
      EXPECT_EQ(Faults().forceUpdates, 0);
    }
  }
}

struct Giving {
  std::int32_t donations, softCredits, profiles;
  bool refused;
};

TEST_F(ChangesTest, ADonorWithGivingStaysADonor) {
  const Giving cases[] = {{1, 0, 0, true}, {0, 1, 0, true}, {0, 0, 1, true}, {0, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.donations) + std::to_string(c.softCredits) + std::to_string(c.profiles));
    auto donor = SavedDonor("Vic", "Giving");
    DonationStats::donations = c.donations;
    DonationStats::softCredits = c.softCredits;
    for (int i = 0; i < c.profiles; ++i)
      Sql("INSERT INTO donor_recurring_donation_profiles (FKDonorId) VALUES (" + std::to_string(donor->Id()) + ")");
    app->shell->boxes.clear();
    manage->ConvertDonorToContact(com::Variant(donor->Id()));
    EXPECT_EQ(Column("entitytype", donor->Id()), c.refused ? 0 : 1);
    EXPECT_EQ(Count("history WHERE [Action] = 2 AND Description = 'Edited donor \"Vic Giving\"'") > 0, !c.refused);
    EXPECT_EQ(app->shell->boxes,
              c.refused ? std::vector<std::string>{"Affiliate Donor: A Donor that has donations, soft-credit recognitions "
                                                   "or recurring donation profiles cannot be changed to an Affiliate Donor"}
                        : std::vector<std::string>{});
    EXPECT_EQ(Count("INTERNAL_locks"), 0);
    Sql("DELETE FROM history");
  }
  // Giving does not stop the other way: an affiliate with a soft-credit recognition becomes a donor.
  auto affiliate = SavedDonor("Wil", "Credited");
  Sql("UPDATE donor_donors SET entitytype = 1 WHERE id = " + std::to_string(affiliate->Id()));
  DonationStats::donations = 0;
  DonationStats::softCredits = 1;
  app->shell->boxes.clear();
  manage->ConvertContactToDonor(com::Variant(affiliate->Id()));
  EXPECT_EQ(Column("entitytype", affiliate->Id()), 0);
  EXPECT_TRUE(app->shell->boxes.empty());
  DonationStats::softCredits = 0;
}

TEST_F(ChangesTest, ChangesNeedTheirRightsAndAccountingMappingsNone) {
  auto donor = SavedDonor("Wyn", "Rights");
  Sql("UPDATE donor_donors SET accountingId = 'QB-9' WHERE id = " + std::to_string(donor->Id()));
  app->security->allowAll = false;
  app->security->allowed = {"donors/delete"};
  const std::string before = Dump();
  manage->ConvertDonorToContact(com::Variant(donor->Id()));
  manage->ChangeDonorProfile(com::Variant(donor->Id()), com::Variant(std::int32_t{1}));
  EXPECT_EQ(Dump(), before);
  // The accounting mappings check no right of their own: the export that calls them does.
  app->security->allowed = {};
  EXPECT_TRUE(manage->UpdateDonorAccountingId(donor->Id(), "  O'Hare-1  ").ToBool());
  EXPECT_EQ(Scalar("SELECT accountingId FROM donor_donors WHERE id = " + std::to_string(donor->Id())).ToString(), "O'Hare-1");
  EXPECT_TRUE(manage->ResetDonorsQBMapping().ToBool());
  EXPECT_EQ(Scalar("SELECT accountingId FROM donor_donors WHERE id = " + std::to_string(donor->Id())).ToString(), "");
  // Nothing mapped: the reset changes no row and still succeeds; so does a mapping of an id
  // without a donor. The empty text unmaps a donor.
  const std::string unmapped = Dump();
  EXPECT_TRUE(manage->ResetDonorsQBMapping().ToBool());
  EXPECT_TRUE(manage->UpdateDonorAccountingId(987654, "QB-0").ToBool());
  EXPECT_EQ(Dump(), unmapped);
  ASSERT_TRUE(manage->UpdateDonorAccountingId(donor->Id(), "QB-2").ToBool());
  EXPECT_TRUE(manage->UpdateDonorAccountingId(donor->Id(), "").ToBool());
  EXPECT_EQ(Scalar("SELECT accountingId FROM donor_donors WHERE id = " + std::to_string(donor->Id())).ToString(), "");
}

// A failing statement: each accounting member reports it as unexpected under its own name and
// answers False; the mapping stays as it was.
TEST_F(ChangesTest, AFailedAccountingMappingIsReportedAndAnswersFalse) {
  auto donor = SavedDonor("Ola", "Mapped");
  Sql("UPDATE donor_donors SET accountingId = 'QB-5' WHERE id = " + std::to_string(donor->Id()));
  const std::string before = Dump();
  const struct {
    const char* member;
    std::function<com::Variant()> call;
  } cases[] = {
      {"UpdateDonorAccountingId", [&] { return manage->UpdateDonorAccountingId(donor->Id(), "QB-6"); }},
      {"ResetDonorsQBMapping", [&] { return manage->ResetDonorsQBMapping(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    app->shell->errors.clear();
    Faults().failAt = "Execute:UPDATE donor_donors";
    const com::Variant result = c.call();
    Faults().failAt.clear();
    EXPECT_FALSE(result.ToBool());
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].message.rfind(std::string("DonorManage:") + c.member + ":", 0), 0u)
        << app->shell->errors[0].message;
    EXPECT_EQ(app->shell->errors[0].code, 1717);
    EXPECT_EQ(Dump(), before);
  }
}

// A household's members for its donation list: the household first, then each donor related in
// a family role (type 3) once, in relationship order; other roles are no members.
TEST_F(ChangesTest, AHouseholdsMembersAreItselfAndItsFamilyOnce) {
  const std::int32_t household = SavedDonor("Ann", "Home")->Id();
  struct Related {
    std::int32_t donor, roleType;
  };
  for (const Related& r : {Related{8, 3}, Related{11, 1}, Related{9, 3}, Related{8, 3}, Related{household, 3}})
    Sql("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) VALUES (" +
        std::to_string(household) + ", " + std::to_string(r.donor) + ", 1, " + std::to_string(r.roleType) + ")");
  auto ids = [&](std::int32_t id) {
    std::vector<std::int32_t> out;
    com::ForEach(com::Call(com::Variant(manage), "GetSmallHouseholdMembers", id),
                 [&](const com::Variant& v) { out.push_back(v.ToInt32()); });
    return out;
  };
  EXPECT_EQ(ids(household), (std::vector<std::int32_t>{household, 8, 9}));
  EXPECT_EQ(ids(household + 100), (std::vector<std::int32_t>{household + 100})) << "a donor without relationships";
}

TEST_F(ChangesTest, AlertNotesAndTheNamingDefaults) {
  actions->alerts = {false, true, false};
  EXPECT_TRUE(manage->DonorHasAlertNotes(com::Variant(std::int32_t{5})));
  // The walk stops at the first alert: what follows it is never read.
  actions->brokenAfter = true;
  EXPECT_TRUE(manage->DonorHasAlertNotes(com::Variant(std::int32_t{5})));
  actions->alerts = {false, false};
  EXPECT_THROW(manage->DonorHasAlertNotes(com::Variant(std::int32_t{5})), com::ComError);
  actions->brokenAfter = false;
  actions->alerts = {};
  EXPECT_FALSE(manage->DonorHasAlertNotes(com::Variant(std::int32_t{5})));

  auto& defaults = app->services->defaultValues->defaults;
  auto display = [&] {
    return manage->GetDisplayName(0, "", "Mr.", "John", "", "Smith", "", "", "", "", "", "", "").ToDisplayString();
  };
  // No stored order (a new database stores no default values): "Last, First". A stored order
  // that is no number fails the call; a number other than 1 or 2 names nobody but an
  // organisation by its company.
  defaults["displayname"] = "";
  EXPECT_EQ(display(), "Smith, John");
  defaults["displayname"] = "x";
  EXPECT_THROW(display(), com::ComError);
  defaults["displayname"] = "70000";  // a number, but past the order's 16 bits
  EXPECT_THROW(display(), com::ComError);
  defaults["displayname"] = "3";
  EXPECT_TRUE(display().empty());
  EXPECT_EQ(manage->GetDisplayName(1, "", "", "", "", "", "", "acme", "", "", "", "", "").ToDisplayString(), "Acme");
  defaults["displayname"] = "2";
  EXPECT_EQ(display(), "Smith, John");
  defaults["displayname"] = "1";
  EXPECT_EQ(display(), "John Smith");
  // As a page calls it: late-bound, the format a number of the page's own kind.
  try {
    EXPECT_EQ(com::Call(com::Variant(manage), "GetDisplayName", 0.0, "", "Mr.", "John", "", "Smith", "", "", "", "", "",
                        "", "")
                  .ToDisplayString(),
              "John Smith");
  } catch (const com::ComError& e) {
    ADD_FAILURE() << e.description();
  }
  auto formal = [&] {
    return manage->GetFormalAddressee(1, "", "Mr.", "John", "", "Smith", "", "Acme", "", "", "", "", "");
  };
  defaults.erase("organizationaddressee");
  defaults.erase("organizationattention");
  EXPECT_EQ(formal(), "Acme\r\nATTN Mr. John Smith");
  defaults["organizationaddressee"] = "4";
  defaults["organizationattention"] = "Attn:";
  EXPECT_EQ(formal(), "Mr. John Smith\r\nAcme");
  defaults["organizationaddressee"] = "2";
  EXPECT_EQ(formal(), "Attn: Mr. John Smith\r\nAcme");
  com::Variant info = manage->GetDonorInfo(com::Variant(), com::Variant());
  EXPECT_EQ(info.RawArray()->size(), 13u);
}

// The name forms read the five name members of the objects by name; a member that answers
// Null fails the whole call rather than leaving a partial list.
TEST_F(ChangesTest, TheDonorInfoReadsTheObjectsNameMembers) {
  auto person = [](const char* title, const char* first, const char* last) {
    auto bag = com::MakeObject<Bag>();
    (*bag)["Title"] = com::Variant(title);
    (*bag)["FName"] = com::Variant(first);
    (*bag)["MName"] = com::Variant("");
    (*bag)["LName"] = com::Variant(last);
    (*bag)["Suffix"] = com::Variant("");
    return bag;
  };
  auto john = person("Mr.", "John", "Smith"), mary = person("Mrs.", "Mary", "smith");
  const com::Variant info = manage->GetDonorInfo(com::Variant(john), com::Variant(mary));
  const com::SafeArray& items = *info.RawArray();
  ASSERT_EQ(items.LBound(), 0);
  ASSERT_EQ(items.UBound(), 12);
  EXPECT_EQ(items.Get({2}).ToString(), "Mr. John Smith");
  EXPECT_EQ(items.Get({6}).ToString(), "Mrs. Mary smith");
  EXPECT_EQ(items.Get({10}).ToString(), "Mr. and Mrs. John and Mary smith");
  EXPECT_TRUE(items.Get({12}).IsEmpty());
  (*mary)["LName"] = com::Variant::Null();
  try {
    manage->GetDonorInfo(com::Variant(john), com::Variant(mary));
    FAIL() << "a Null last name was read as text";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 94);
  }
}

TEST_F(ChangesTest, TheSummarySectionsGoToTheSdkInPageOrder) {
  manage->CreateDonorSummarySections(com::Variant(std::int32_t{0}));
  manage->ResetDonorSummary();
  EXPECT_EQ(Faults().calls, (std::vector<std::string>{"AddDonorSection:primary-information",
                                                      "AddDonorSection:about-information",
                                                      "AddDonorSection:donation-statistics", "ResetSummary"}));
}

// The summary's titles go to the SDK for a donor (entity type 0) of the page's "id"; another
// entity type, or an id without a donor, sets none.
TEST_F(ChangesTest, TheSummaryTitlesAreSetOnlyForADonorOfThePage) {
  struct Case {
    const char* name;
    std::int16_t entityType;
    bool found;
    std::vector<std::string> sections;
  } cases[] = {
      {"a donor", 0, true,
       {"SetDonorSection(primary-information, Primary Information)", "SetDonorSection(about-information, About Ann Lee)",
        "SetDonorSection(donation-statistics, Donation Statistics)"}},
      {"another entity type", 1, true, {}},
      {"no donor", 0, false, {}},
  };
  const auto kept = benivo::modQuorvane::GetApplication();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = com::MakeObject<testing_support::Fake>("App");
    page->Child("Shell")->Child("QueryString")->On("Item", [](std::span<com::Variant> args) {
      return args.size() == 1 && args[0].Deref().ToString() == "id" ? com::Variant("5") : com::Variant();
    });
    std::vector<std::int32_t> asked;
    auto donor = com::MakeObject<testing_support::Fake>("donor");
    donor->Set("Display", com::Variant("Ann Lee"));
    page->Child("Modules")->Child("Donor")->Child("DonorManage")->On("GetDonor", [&](std::span<com::Variant> args) {
      asked.push_back(args[0].Deref().ToInt32());
      return c.found ? com::Variant(static_cast<com::IDispatch*>(donor.get())) : com::Variant::Nothing();
    });
    auto sdk = page->Child("Modules")->Child("Benivo")->Child("Donor");
    benivo::modQuorvane::SetApplication(page);
    manage->CreateDonorSummary(c.entityType);
    benivo::modQuorvane::SetApplication(kept);
    EXPECT_EQ(asked, c.entityType == 0 ? std::vector<std::int32_t>{5} : std::vector<std::int32_t>{});
    EXPECT_EQ(sdk->CallsOf("SetDonorSection"), c.sections);
  }
}

TEST_F(ChangesTest, ADonorUsedByTheEventsOrVolunteersAddInsIsNotMergedAway) {
  auto from = SavedDonor("Xan", "Used");
  auto to = SavedDonor("Xan", "Kept");
  Sql("CREATE TABLE events_event_participants (Id COUNTER PRIMARY KEY, FKDonorId LONG)");
  Sql("CREATE TABLE volunteer_volunteer_info (Id COUNTER PRIMARY KEY, FKDonorId LONG)");
  for (const char* t : {"events_list_eventcoordinators", "events_event_reservations", "volunteer_list_volunteermanagers",
                        "volunteer_list_jobmanagers", "volunteer_job_assignments", "volunteer_volunteer_hours"})
    Sql(std::string("CREATE TABLE ") + t + " (Id COUNTER PRIMARY KEY, FKDonorId LONG)");
  Sql("INSERT INTO events_event_participants (FKDonorId) VALUES (" + std::to_string(from->Id()) + ")");
  Sql("INSERT INTO volunteer_volunteer_info (FKDonorId) VALUES (" + std::to_string(from->Id()) + ")");
  com::Variant text;
  auto merge = [&] {
    return manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool();
  };
  EXPECT_TRUE(merge()) << LastError();  // without the add-ins' flags their tables are not looked at
  auto again = SavedDonor("Xan", "Again");
  Sql("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('events-addin-init', 'True')");
  Sql("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('volunteer-addin-init', 'True')");
  Sql("INSERT INTO events_event_participants (FKDonorId) VALUES (" + std::to_string(again->Id()) + ")");
  Sql("INSERT INTO volunteer_volunteer_info (FKDonorId) VALUES (" + std::to_string(again->Id()) + ")");
  EXPECT_FALSE(manage->MergeDonors(com::Variant(again->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool());
  EXPECT_EQ(text.ToString(),
            "Xan Again cannot be merged into another donor since it is used in Benivo Events and Benivo Volunteers.");
  EXPECT_EQ(Count("donor_donors WHERE id = " + std::to_string(again->Id())), 1);

  // A check that fails reports under its own name; a report that returns lets the merge go on,
  // one that raises ends it with nothing written.
  Sql("DROP TABLE events_list_eventcoordinators");
  text = com::Variant();
  app->shell->pageHandlesStop = false;
  const std::string before = Dump();
  EXPECT_THROW(manage->MergeDonors(com::Variant(again->Id()), com::Variant(to->Id()), com::Variant(true), text),
               com::ComError);
  EXPECT_EQ(Dump(), before);
  ASSERT_GE(app->shell->errors.size(), 2u);
  const auto& errors = app->shell->errors;
  EXPECT_EQ(errors[errors.size() - 2].message.rfind("DonorManage:DonorUsedInAddins:", 0), 0u) << errors[errors.size() - 2].message;
  EXPECT_EQ(errors[errors.size() - 2].code, 1717);
  EXPECT_EQ(errors.back().message.rfind("DonorManage:MergeDonors:", 0), 0u) << errors.back().message;
  app->shell->pageHandlesStop = true;
  app->shell->errors.clear();
  EXPECT_TRUE(manage->MergeDonors(com::Variant(again->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool());
  ASSERT_FALSE(app->shell->errors.empty());  // the data store's own report comes first
  EXPECT_EQ(app->shell->errors.back().message.rfind("DonorManage:DonorUsedInAddins:", 0), 0u);
  EXPECT_EQ(text.ToString(), "Xan Again was successfully merged with Xan Kept");
}

// Each add-in names itself in the refusal; an add-in whose flag is not set is not asked at all
// (its tables do not even exist here).
TEST_F(ChangesTest, TheAddInRefusalNamesOnlyTheAddInsThatUseTheDonor) {
  struct Case {
    const char* flag;
    const char* table;
    const char* tail;
  } cases[] = {
      {"volunteer-addin-init", "volunteer_job_assignments", " Benivo Volunteers."},
      {"events-addin-init", "events_event_reservations", " Benivo Events."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    const std::string first = "Yan" + std::to_string(n++);
    auto from = SavedDonor(first, "Used");
    auto to = SavedDonor(first, "Kept");
    Sql("DELETE FROM INTERNAL_settings WHERE settingName IN ('events-addin-init', 'volunteer-addin-init')");
    Sql(std::string("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('") + c.flag + "', 'True')");
    // Only the flagged add-in's tables exist: probing the other one's would fail the check.
    const bool events = std::string(c.flag) == "events-addin-init";
    const std::vector<const char*> tables =
        events ? std::vector<const char*>{"events_list_eventcoordinators", "events_event_participants",
                                          "events_event_reservations"}
               : std::vector<const char*>{"volunteer_volunteer_info", "volunteer_list_volunteermanagers",
                                          "volunteer_list_jobmanagers", "volunteer_job_assignments",
                                          "volunteer_volunteer_hours"};
    for (const char* t : tables) Sql(std::string("CREATE TABLE ") + t + " (Id COUNTER PRIMARY KEY, FKDonorId LONG)");
    Sql(std::string("INSERT INTO ") + c.table + " (FKDonorId) VALUES (" + std::to_string(from->Id()) + ")");
    app->shell->errors.clear();
    com::Variant text;
    EXPECT_FALSE(manage->MergeDonors(com::Variant(from->Id()), com::Variant(to->Id()), com::Variant(true), text).ToBool());
    EXPECT_TRUE(app->shell->errors.empty());
    EXPECT_EQ(text.ToString(), first + " Used cannot be merged into another donor since it is used in" + c.tail);
    EXPECT_EQ(Count("donor_donors WHERE id = " + std::to_string(from->Id())), 1);
    for (const char* t : tables) Sql(std::string("DROP TABLE ") + t);
  }
}

}  // namespace
}  // namespace donors::writetest
