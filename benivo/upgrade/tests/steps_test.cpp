// The numbered steps of the schema-23 step on small schema-22 files: each run alone (the page
// opens its gate and those it needs), with the rows that show its cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "upgrade/modUpgrade.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::UpgradeToSchema23;

// Tests fill schema-22 tables through Exec and the helpers below, open the gates they need with
// RunSteps, then read the result back with One and Rows, which join a row's columns with "|". The
// page double keeps the reports and progress lines, and the donors double the calls made on the
// donors module. Tests with several cases call TearDown and SetUp between them where a case must
// not see the rows of the one before.
class StepsTest : public UpgradeTest {
 protected:
  // Gates are cleared first, so a second call in the same test doesn't inherit the steps of the
  // first. What the page has recorded is kept, however, and a test that compares reports of two
  // runs has to clear it in between. ASSERT_TRUE leaves just this helper when it fails; the checks
  // that follow in the test still run.
  void RunSteps(std::initializer_list<std::int32_t> open) {
    page().everyGate = Variant(false);
    page().gates.clear();
    for (auto n : open) page().gates[n] = Variant(true);
    ASSERT_TRUE(UpgradeToSchema23());
  }
  std::string Setting(const std::string& key) {
    Variant v = com::Get(doc, "Setting", key);
    return v.IsEmpty() ? "<none>" : v.ToDisplayString();
  }
  // Doubles each apostrophe for an SQL literal: O'Fallon becomes 'O''Fallon'.
  static std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    return quoted + "'";
  }
  // An individual (with its extension row) and an organization, by id.
  void Individual(int id, const std::string& first, const std::string& last, int org = 0, int household = 0) {
    // Display is "last, first" and friendlyDisplay "first last", so a test can see which form a
    // step wrote. Neither the organization nor the household is checked, which lets a test name
    // one that is missing or is added later.
    Exec("INSERT INTO donor_donors (id, [type], display, friendlyDisplay) VALUES (" + std::to_string(id) + ", 0, " +
         Quoted(last + ", " + first) + ", " + Quoted(first + " " + last) + ")");
    Exec("INSERT INTO donor_ext_inds (FKdonorId, fname, lName, title, jobTitle, FKorg, FKhousehold) VALUES (" +
         std::to_string(id) + ", " + Quoted(first) + ", " + Quoted(last) + ", 'Mr.', 'Director', " +
         std::to_string(org) + ", " + std::to_string(household) + ")");
  }
  // 'Old salutation' is a marker: where it's still there after step 5, the organization's mailing
  // texts were left alone. The name isn't run through Quoted, so names with an apostrophe need
  // another way in.
  void Organization(int id, const std::string& name, int primaryContact = 0) {
    Exec("INSERT INTO donor_donors (id, [type], display, friendlyDisplay, salutationFormal) VALUES (" +
         std::to_string(id) + ", 1, '" + name + "', '" + name + "', 'Old salutation')");
    Exec("INSERT INTO donor_ext_orgs (FKdonorId, name, url, acceptsmatch, FKprimaryContact) VALUES (" +
         std::to_string(id) + ", '" + name + "', 'https://example.org', -1, " + std::to_string(primaryContact) + ")");
  }
};

// Donor 12 has no members either, but its type is 1 and not the 3 of a household, so it must stay.
// Donor 13 keeps household 10 alive through FKhousehold in its extension row.
TEST_F(StepsTest, Step2DeletesEmptyHouseholdsAndActionsTiedToNobodyButUsers) {
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (10, 3, 'With a member')");
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (11, 3, 'Without members')");
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (12, 1, 'An organization without members')");
  Individual(13, "Ann", "Lee", 0, 10);
  Exec("INSERT INTO actions_actions (actionId, actionSubject) VALUES (1, 'Call a donor')");
  Exec("INSERT INTO actions_actions (actionId, actionSubject) VALUES (2, 'A task of users only')");
  Exec("INSERT INTO actions_actions (actionId, actionSubject) VALUES (3, 'Nobody has it')");
  Exec("INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignFKId) VALUES (1, 0, 13)");
  Exec("INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignFKId) VALUES (1, -1, 7)");
  Exec("INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignFKId) VALUES (2, -1, 7)");
  Exec("INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignFKId) VALUES (9, 0, 13)");
  RunSteps({2});
  EXPECT_EQ(Rows("SELECT id FROM donor_donors ORDER BY id"), (std::vector<std::string>{"10", "12", "13"}));
  // Action 1 keeps both its assignments; the task of users only goes with its assignment, and so
  // does the action nobody has. The assignment to a donor of an action that is gone stays.
  EXPECT_EQ(Rows("SELECT actionId FROM actions_actions ORDER BY actionId"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Rows("SELECT assignFKActionId FROM actions_assignments ORDER BY assignId"),
            (std::vector<std::string>{"1", "1", "9"}));
}

// The table matters only when the flag is exactly "1". "0", "yes" and an empty text stay as they
// are although the table is missing, and an absent setting isn't created. A flag that is cleared
// becomes an empty text.
TEST_F(StepsTest, Step3ClearsTheVolunteersFlagOnlyWhenItsTableCannotBeRead) {
  const struct {
    const char* flag;  // nullptr: no setting
    const char* table;  // how the add-in's table is made, nullptr: not there
    const char* after;
  } cases[] = {{nullptr, nullptr, "<none>"}, {"", nullptr, ""}, {"0", nullptr, "0"}, {"yes", nullptr, "yes"},
               {"1", "CREATE TABLE volunteer_volunteer_info (FKDonorId LONG)", "1"},
               {"1", nullptr, ""},
               // A table that is there but whose read fails otherwise counts as unreadable too.
               {"1", "CREATE VIEW volunteer_volunteer_info AS SELECT nosuchfunc(1) AS n", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flag ? c.flag : "none") + " / " + (c.table ? c.table : "no table"));
    // The database is shared by all the cases, so each one removes the setting first and drops its
    // table or view at the end. Otherwise the rows that expect no table would find the one made
    // before them.
    Exec("DELETE FROM INTERNAL_settings WHERE settingName = 'volunteer-addin-init'");
    if (c.flag) com::Put(doc, "Setting", std::string("volunteer-addin-init"), std::string(c.flag));
    if (c.table) Exec(c.table);
    RunSteps({3});
    EXPECT_EQ(Setting("volunteer-addin-init"), c.after);
    // A view and a table need different DROP statements, so the text that created the object
    // decides which is used.
    if (c.table) Exec(std::string(c.table).find("VIEW") != std::string::npos ? "DROP VIEW volunteer_volunteer_info"
                                                                             : "DROP TABLE volunteer_volunteer_info");
  }
}

TEST_F(StepsTest, Step4AddsTheSchema23Structure) {
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (1, 0, 'Lee, Ann')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype ([value]) VALUES ('Cash')");
  RunSteps({4});
  // A donor stored before the step must come out with usable values in the new columns: empty
  // texts, False and 0. FKcontactType is the exception and stays null; step 7 fills it.
  EXPECT_EQ(One("SELECT fName, jobTitle, companyname, acceptsmatch, pictureExt, FKdonortype, profile, entitytype, "
                "FKcontactType FROM donor_donors"),
            "|||False||0|0|0|<null>");
  EXPECT_EQ(One("SELECT [fields], [description], instruct FROM donor_list_gifts_payment_subtype"), "||");
  EXPECT_TRUE(HasTable("donor_ext_aggregates"));
  EXPECT_TRUE(HasTable("donor_list_donortypes"));
  // A dropped column can be seen only by a query that fails. The next line uses the opposite
  // effect: counting paramsXML in an empty table gives 0, but would throw if the column weren't
  // there.
  EXPECT_THROW(Exec("SELECT queryXML FROM donor_saved_lists"), com::ComError);
  EXPECT_EQ(One("SELECT COUNT(paramsXML) FROM donor_saved_lists"), "0");
  auto donorIndexes = IndexNames("donor_donors");
  EXPECT_NE(std::find(donorIndexes.begin(), donorIndexes.end(), "idx_FKdonortype"), donorIndexes.end());
  EXPECT_NE(std::find(donorIndexes.begin(), donorIndexes.end(), "idx_profile"), donorIndexes.end());
  // 'Cash' is in the table from before the step, so a second one must now run into the unique
  // index on the value.
  EXPECT_THROW(Exec("INSERT INTO donor_list_gifts_payment_subtype ([value]) VALUES ('Cash')"), com::ComError);
  // The new table counts from 1.
  Exec("INSERT INTO donor_list_donortypes ([value]) VALUES ('Foundation')");
  EXPECT_EQ(One("SELECT id FROM donor_list_donortypes"), "1");
}

TEST_F(StepsTest, Step4PassesADatabaseWithoutTheOldQueryColumn) {
  Exec("ALTER TABLE donor_saved_lists DROP COLUMN queryXML");
  RunSteps({4});
  EXPECT_TRUE(HasTable("donor_list_donortypes"));
}

TEST_F(StepsTest, Step4PassesOverAnyFailureOfTheOldQueryColumnsDrop) {
  // The drop is made to fail with an error other than "not found", which the step must pass over
  // too. The statement has to match letter for letter to fail, so the size of 1 proves that the
  // failure really happened; the checks after it show that the rest of the structure was still
  // made.
  const auto failed = WithFailing({"ALTER TABLE donor_saved_lists DROP COLUMN [queryXML]"}, [&] { RunSteps({4}); });
  EXPECT_EQ(failed.size(), 1u);
  EXPECT_TRUE(HasTable("donor_list_donortypes"));
  EXPECT_EQ(One("SELECT COUNT(paramsXML) FROM donor_saved_lists"), "0");
}

TEST_F(StepsTest, Step5CopiesNameAndOrganizationFields) {
  // The four donors cover both directions of the link. Organization 20 and individual 21 refer to
  // each other, individual 22 names an organization that is missing, and organization 23 a contact
  // that is missing.
  Organization(20, "Acme Inc", 21);
  Individual(21, "John", "O'Brien", 20);
  Individual(22, "Ann", "Lee", 99);  // an organization that does not exist
  Organization(23, "No Contact Ltd", 98);
  // The blank at the end of 'Jr. ' is deliberate: the copy must not trim it.
  Exec("UPDATE donor_ext_inds SET mName = 'Quincy', suffix = 'Jr. ' WHERE FKdonorId = 21");
  Exec("UPDATE donor_donors SET salutationFormal = 'Dear John', addresseeFormal = 'Mr. John O''Brien' WHERE id = 21");
  // Step 4 has to run along with step 5, because it adds the donor columns that step 5 fills.
  RunSteps({4, 5});
  EXPECT_EQ(One("SELECT fName, mName, lName, title, suffix, jobTitle, companyname FROM donor_donors WHERE id = 21"),
            "John|Quincy|O'Brien|Mr.|Jr. |Director|Acme Inc");
  EXPECT_EQ(One("SELECT companyname FROM donor_donors WHERE id = 22"), "");
  // The organization has its own fields and its contact's person fields.
  EXPECT_EQ(One("SELECT companyname, url, acceptsmatch, fName, lName, title, jobTitle FROM donor_donors WHERE id = 20"),
            "Acme Inc|https://example.org|True|John|O'Brien|Mr.|Director");
  EXPECT_EQ(One("SELECT companyname, fName FROM donor_donors WHERE id = 23"), "No Contact Ltd|");
  // No option: display names and mailing texts stay.
  EXPECT_EQ(One("SELECT display, salutationFormal FROM donor_donors WHERE id = 20"), "Acme Inc|Old salutation");
  EXPECT_EQ(One("SELECT display FROM donor_donors WHERE id = 21"), "O'Brien, John");
}

TEST_F(StepsTest, Step5MailingTextsAndDisplayNamesAsTheUserChose) {
  // The options are matched without regard to case, hence their mixed spelling. An empty
  // nameformat leaves display alone. For the mailing texts, an empty option keeps the
  // organization's own, "Overwrite" copies the contact's four texts even where they are empty, and
  // the third choice builds them from the name parts: title and last name for the formal
  // salutation, the first name for the informal one, and the company with an ATTN line for the
  // addressees.
  const struct {
    const char *nameformat, *orgmailing;
    const char *display, *organization;
  } cases[] = {
      {"FNLN", "", "John O'Brien", "Old salutation|||"},
      {"lnfn", "Overwrite", "O'Brien, John", "Dear John||Mr. John O'Brien|"},
      {"", "BENIVO", "O'Brien, John", "Mr. O'Brien|John|Acme Inc\r\nATTN Mr. John O'Brien|Acme Inc\r\nATTN John O'Brien"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.nameformat) + "/" + c.orgmailing);
    // Step 5 overwrites the very texts it is tested on, so each case starts from a new database.
    // Options are set after SetUp, as the page is made anew as well.
    TearDown();
    SetUp();
    Organization(20, "Acme Inc", 21);
    Individual(21, "John", "O'Brien", 20);
    Exec("UPDATE donor_donors SET salutationFormal = 'Dear John', addresseeFormal = 'Mr. John O''Brien' WHERE id = 21");
    SetOption("nameformat", Variant(c.nameformat));
    SetOption("orgmailing", Variant(c.orgmailing));
    RunSteps({4, 5});
    EXPECT_EQ(One("SELECT display FROM donor_donors WHERE id = 21"), c.display);
    EXPECT_EQ(One("SELECT salutationFormal, salutationInformal, addresseeFormal, addresseeInformal FROM donor_donors "
                  "WHERE id = 20"),
              c.organization);
  }
}

TEST_F(StepsTest, Step5KeepsTheBlanksOfABuiltText) {
  Organization(20, "Acme Inc", 21);
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (21, 0, 'John')");
  Exec("INSERT INTO donor_ext_inds (FKdonorId, fname, title) VALUES (21, 'John', 'Mr.')");
  SetOption("orgmailing", Variant("benivo"));
  RunSteps({4, 5});
  // Prefix and first name only: the formal salutation ends in a blank, and keeps it.
  EXPECT_EQ(One("SELECT salutationFormal, addresseeFormal FROM donor_donors WHERE id = 20"), "Mr. John |Acme Inc");
}

// Accented names, an apostrophe in a company's name, a contact without a title, a
// contact who is no donor and an organization without its extension row, checked against the
// contacts' rows read straight from the schema-22 extension table.
TEST_F(StepsTest, Step5GivesOrganizationsTheirContactsNamesAndBuildsTheirTextsFromThem) {
  // Unlike the fixture's Individual, this one takes the title, so that a contact can be without
  // one. Names and titles go through Quoted.
  const auto person = [&](int id, const std::string& title, const std::string& first, const std::string& last, int org) {
    Exec("INSERT INTO donor_donors (id, [type], display, friendlyDisplay) VALUES (" + std::to_string(id) + ", 0, " +
         Quoted(last + ", " + first) + ", " + Quoted(first + " " + last) + ")");
    Exec("INSERT INTO donor_ext_inds (FKdonorId, fname, lName, title, FKorg) VALUES (" + std::to_string(id) + ", " +
         Quoted(first) + ", " + Quoted(last) + ", " + Quoted(title) + ", " +
         std::to_string(org) + ")");
  };
  // Needed in place of the fixture's Organization because a name here holds an apostrophe, which
  // Quoted doubles.
  const auto organization = [&](int id, const std::string& name, int contact) {
    Exec("INSERT INTO donor_donors (id, [type], display, friendlyDisplay, salutationFormal) VALUES (" +
         std::to_string(id) + ", 1, " + Quoted(name) + ", " + Quoted(name) + ", 'Old salutation')");
    Exec("INSERT INTO donor_ext_orgs (FKdonorId, name, FKprimaryContact) VALUES (" + std::to_string(id) + ", " +
         Quoted(name) + ", " + std::to_string(contact) + ")");
  };
  organization(30, "Café Müller", 31);
  person(31, "Mme.", "Zoë", "Ångström", 30);
  organization(32, "O'Hara & Sons", 33);
  person(33, "", "Seán", "Ó Briain", 32);
  organization(34, "Nobody Ltd", 99);  // its contact is no donor
  Exec("INSERT INTO donor_donors (id, [type], display, friendlyDisplay, salutationFormal) "
       "VALUES (35, 1, 'Bare Org', 'Bare Org', 'Kept')");  // no extension row
  person(36, "Dr.", "Ana", "Peña", 35);
  // The expected names are read from the old extension tables before the upgrade, so they don't
  // depend on the code under test. The join to donor_donors leaves out organization 34, whose
  // contact 99 is no donor, and organization 35 has no extension row to start from. That leaves 30
  // and 32.
  const auto contacts = Rows(
      "SELECT o.FKdonorId, i.title, i.fname, i.lName FROM donor_ext_orgs AS o, donor_ext_inds AS i, donor_donors AS d "
      "WHERE i.FKdonorId = o.FKprimaryContact AND d.id = i.FKdonorId ORDER BY o.FKdonorId");
  // Checked before going on, since two empty results would compare equal further down and prove
  // nothing.
  ASSERT_EQ(contacts.size(), 2u);
  SetOption("nameformat", Variant("FnLn"));
  SetOption("orgmailing", Variant("Benivo"));
  RunSteps({4, 5});
  // Column order and sorting are the same as in the query above, so the two vectors can be
  // compared as they are.
  EXPECT_EQ(Rows("SELECT id, title, fName, lName FROM donor_donors WHERE id IN (30, 32) ORDER BY id"), contacts);
  // Both keep their salutation although the option asks for built texts, as there is no contact to
  // build from. Organization 34 still gets its company name; 35 gets none, and neither does
  // individual 36, who belongs to it.
  EXPECT_EQ(Rows("SELECT id, fName, salutationFormal, companyname FROM donor_donors WHERE id IN (34, 35) ORDER BY id"),
            (std::vector<std::string>{"34||Old salutation|Nobody Ltd", "35||Kept|"}));
  EXPECT_EQ(Rows("SELECT id, display, companyname FROM donor_donors WHERE id IN (31, 33, 36) ORDER BY id"),
            (std::vector<std::string>{"31|Zoë Ångström|Café Müller", "33|Seán Ó Briain|O'Hara & Sons", "36|Ana Peña|"}));
  // Organization 32 shows what happens without a title: the formal salutation falls back to the
  // first name, and the formal addressee equals the informal one, with no blank left in front of
  // the name.
  EXPECT_EQ(Rows("SELECT salutationFormal, salutationInformal, addresseeFormal, addresseeInformal FROM donor_donors "
                 "WHERE id IN (30, 32) ORDER BY id"),
            (std::vector<std::string>{
                "Mme. Ångström|Zoë|Café Müller\r\nATTN Mme. Zoë Ångström|Café Müller\r\nATTN Zoë Ångström",
                "Seán|Seán|O'Hara & Sons\r\nATTN Seán Ó Briain|O'Hara & Sons\r\nATTN Seán Ó Briain"}));
}

// Gift 1 is credited to a household (type 3), gift 2 to an organization (type 1), gift 3 to a
// donor of type 2 and gift 4 to its own donor. Only the first two are settled. The household takes
// over gift 1 as both donor and credit, while gift 2 goes back wholly to donor 1.
TEST_F(StepsTest, Step6SettlesGiftsGivenOnBehalfOfOthers) {
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (1, 0, 'Lee, Ann')");
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (2, 3, 'The Lee Household')");
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (3, 1, 'Acme Inc')");
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (4, 2, 'Another kind')");
  Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, notes) VALUES (1, 1, 2, 'Spring drive')");
  Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, notes) VALUES (2, 1, 3, NULL)");
  Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, notes) VALUES (3, 1, 4, 'untouched')");
  Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, notes) VALUES (4, 1, 1, 'own')");
  SetOption("hhdonations", Variant("MoveDonations"));
  RunSteps({6});
  EXPECT_EQ(page().Reports("Donations"),
            (std::vector<std::string>{"1 donations given on-behalf-of a household were moved to the household.",
                                      "1 donations given on-behalf-of an organization were kept with the organization "
                                      "contact."}));
  // The remark goes in front of the old notes with a line break between. Gift 2 had NULL for
  // notes, which must not turn the whole text into NULL: the remark stands there with its line
  // break.
  EXPECT_EQ(Rows("SELECT donorId, FKcreditId, notes FROM donor_gifts ORDER BY id"),
            (std::vector<std::string>{"2|2|Originally entered for Lee, Ann on behalf of The Lee Household.\r\nSpring drive",
                                      "1|1|Originally on behalf of Acme Inc.\r\n", "1|4|untouched", "1|1|own"}));
  // Run again: nothing is split any more, and the lines say 0.
  page().calls.clear();
  // Gifts 1 and 2 now have the same donor and credit, which is why a second run finds nothing and
  // doesn't add the remark again.
  RunSteps({6});
  EXPECT_EQ(page().Reports("Donations")[0], "0 donations given on-behalf-of a household were moved to the household.");
}

TEST_F(StepsTest, Step7FillsTheNewDonorColumnsAndSeedsTheDonorTypes) {
  Exec("INSERT INTO donor_donors (id, [type], display, assignedTo) VALUES (1, 1, 'Acme Inc', 0)");
  Exec("INSERT INTO donor_donors (id, [type], display, assignedTo) VALUES (2, 0, 'Lee, Ann', 5)");
  // Step 4 makes the columns and the list table, step 7 fills them. The organization gets profile
  // 1 and the individual 0. An assignedTo of 0 becomes 1, while the 5 already chosen stays.
  RunSteps({4, 7});
  EXPECT_EQ(Rows("SELECT FKdonortype, profile, entitytype, assignedTo, FKContactType FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"1|1|0|1|1", "1|0|0|5|1"}));
  // Ids and order differ on purpose: id 5 comes second and id 2 third. The item with id 1 has an
  // empty value and is the default, and it is the one that both donors were given above.
  EXPECT_EQ(Rows("SELECT id, [value], [default], [order], [visible] FROM donor_list_donortypes ORDER BY [order]"),
            (std::vector<std::string>{"1||True|1|True", "5|Individual/Household|False|2|True",
                                      "2|Corporation|False|3|True", "3|Foundation|False|4|True",
                                      "4|Government Agency|False|5|True", "6|Religious Institution|False|6|True",
                                      "7|Community Groups|False|7|True", "8|Educational Institutions|False|8|True"}));
}

// Seven of the eleven old lists go, from "employee" to "orggroup". Four stay, and with "donortype"
// and "paymenttype" added the table ends with six.
TEST_F(StepsTest, Step9BringsTheListDefinitionsToSchema23) {
  for (const char* key : {"employee", "industry", "region", "relationship", "revenue", "group", "orggroup", "contacttype",
                          "role", "assignedto", "status"})
    Exec(std::string("INSERT INTO donor_lists ([Key], DisplayName, UpdateQuery2) VALUES ('") + key + "', '" + key +
         "', 'old')");
  RunSteps({9});
  // The old type column is gone after this step, so whatever still tells households from
  // organizations by it has to run earlier.
  EXPECT_THROW(Exec("SELECT [type] FROM donor_donors"), com::ComError);
  EXPECT_EQ(Rows("SELECT [Key] FROM donor_lists ORDER BY [Key]"),
            (std::vector<std::string>{"assignedto", "contacttype", "donortype", "paymenttype", "role", "status"}));
  EXPECT_EQ(One("SELECT DisplayName, [Description], TableName, [System], [ReadOnly], Special, DefaultValue, EmptyValue, "
                "UpdateQuery1 FROM donor_lists WHERE [Key] = 'donortype'"),
            "Donor Categories|Category of Donor|donor_list_donortypes|True|False|False|<null>|1|"
            "UPDATE donor_donors SET FKdonorType = ## WHERE FKdonorType=%%;");
  EXPECT_EQ(One("SELECT Special, DefaultValue, EmptyValue, UpdateQuery1 FROM donor_lists WHERE [Key] = 'paymenttype'"),
            "True|0|0|");
  EXPECT_EQ(One("SELECT UpdateQuery1 FROM donor_lists WHERE [Key] = 'contacttype'"),
            "UPDATE donor_donors SET FKcontactType = ## WHERE FKcontactType=%%;");
  // Each row was stored with 'old' in UpdateQuery2, so an empty text here shows that the step
  // cleared it for "role".
  EXPECT_EQ(One("SELECT UpdateQuery2 FROM donor_lists WHERE [Key] = 'role'"), "");
  EXPECT_EQ(One("SELECT [Description] FROM donor_lists WHERE [Key] = 'assignedto'"),
            "The name of the user or person who is responsbile for a donor");
}

// The type's index and column go with any failure passed over: a column another index still
// holds stays, and the step goes on.
TEST_F(StepsTest, Step9GoesOnWhenTheOldTypeColumnCannotBeDropped) {
  // The extra index is what keeps the column from being dropped, even after the step has removed
  // the type's own index.
  Exec("CREATE INDEX idx_kind ON donor_donors ([type])");
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (1, 3, 'The Lee Household')");
  RunSteps({9});
  EXPECT_EQ(One("SELECT [type] FROM donor_donors WHERE id = 1"), "3");
  // donor_lists was empty here, so just the two lists that the step adds are found, which shows
  // that it went on after the failed drop.
  EXPECT_EQ(Rows("SELECT [Key] FROM donor_lists ORDER BY [Key]"), (std::vector<std::string>{"donortype", "paymenttype"}));
}

// The display name is "2" for "lnfn" in either case and "1" otherwise, also when no option was
// chosen. The area code moves from content type 0 to -2, and the one with both kinds of quotes
// must survive the way there. In the last case 555 is stored but step 9 is closed, and the new row
// comes out empty: the old value reaches step 10 only when step 9 runs too.
TEST_F(StepsTest, Step10WritesTheDefaultValuesAndPaymentTypes) {
  const struct {
    const char* oldAreaCode;  // nullptr: none stored
    bool step9;
    const char *nameformat, *areaCode, *displayName;
  } cases[] = {{"555", true, "LNFN", "555", "2"},
               {"5'5\"5", true, "fnln", "5'5\"5", "1"},
               {nullptr, true, "", "", "1"},
               {"555", false, "lnfn", "", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oldAreaCode ? c.oldAreaCode : "none");
    TearDown();
    SetUp();
    // The payment types need fixed ids, since step 10 gives details by id. All nine are there, and
    // the check after the loop looks at 1, 2 and 9.
    for (int id = 1; id <= 9; ++id) Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value]) VALUES (" +
                                         std::to_string(id) + ", 'Type " + std::to_string(id) + "')");
    if (c.oldAreaCode)
      Exec("INSERT INTO donor_list_defaultvalues (contenttype, [value], defaultvalue) VALUES (0, 'area-code', " +
           Quoted(c.oldAreaCode) + ")");
    SetOption("nameformat", Variant(c.nameformat));
    if (c.step9) RunSteps({4, 9, 10});
    else RunSteps({4, 10});
    EXPECT_EQ(Rows("SELECT contenttype, [value], visible, defaultvalue FROM donor_list_defaultvalues "
                   "WHERE contenttype <> 0 OR [value] = 'displayname' ORDER BY id"),
              (std::vector<std::string>{"-2|us-mask|True|1", std::string("-2|area-code|True|") + c.areaCode,
                                        std::string("0|displayname|True|") + c.displayName}));
  }
  // This reads the database of the last case, because the loop starts each case with a new one and
  // leaves the last standing.
  EXPECT_EQ(Rows("SELECT [fields], instruct, [default] FROM donor_list_gifts_payment_subtype WHERE id IN (1, 2, 9) "
                 "ORDER BY id"),
            (std::vector<std::string>{"|Enter details about the cash below.|True",
                                      "3;4;|Enter details about the credit card below.|False",
                                      "1;3;4|Enter details about the online payment below.|False"}));
  EXPECT_EQ(page().Steps().back(), "fix dupes, create indexes|Step 4 of 53");
}

// Three lines come first in any run, even with gate 4 closed, as the run of step 15 alone shows.
// Step 13 adds the fourth, and opening step 10 puts its own line in between, so step 13 moves from
// 4 to 5. The total of 53 is fixed and doesn't shrink with the gates.
TEST_F(StepsTest, TheProgressCountsOnlyTheLinesOfStepsThatRan) {
  RunSteps({4, 13});
  EXPECT_EQ(page().Steps().back(), "convert to affiliates|Step 4 of 53");
  TearDown();
  SetUp();
  RunSteps({4, 10, 13});
  EXPECT_EQ(page().Steps().back(), "convert to affiliates|Step 5 of 53");
}

// The lines count links and not donors. Donor 4 is the primary contact of two organizations, so
// the second line says 2, although donors 2 and 4 are the only ones changed. Without a choice the
// three lines are still reported, each with 0.
TEST_F(StepsTest, Step13MakesDonorsWhoNeverGaveAffiliatesAsChosen) {
  const struct {
    const char *household, *organization;
    std::vector<std::string> lines;
    std::vector<std::string> affiliates;
  } cases[] = {
      {"", "",
       {"0 household members were changed to Affiliate Donors.", "0 primary contacts were changed to Affiliate Donors.",
        "0 billing contacts were changed to Affiliate Donors."},
       {}},
      {"AffiliateDonors", "affiliatedonors",
       {"2 household members were changed to Affiliate Donors.", "2 primary contacts were changed to Affiliate Donors.",
        "1 billing contacts were changed to Affiliate Donors."},
       {"2", "4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.household);
    TearDown();
    SetUp();
    Exec("INSERT INTO donor_donors (id, [type], display) VALUES (1, 3, 'The Lee Household')");
    Individual(2, "Ann", "Lee", 0, 1);  // household member without a gift
    Individual(3, "Bob", "Lee", 0, 1);  // a deleted gift counts as a gift
    Individual(4, "Cy", "Ng", 5, 1);    // household member, primary contact of two, billing contact of one
    Organization(5, "Acme Inc", 4);
    Organization(6, "Other Ltd", 4);
    Exec("UPDATE donor_ext_orgs SET FKbillingContact = 4 WHERE FKdonorId = 6");
    // Donor 3 is a household member like 2 and 4, and this gift alone keeps it from becoming an
    // affiliate. It is marked deleted, so the step must not filter on that column.
    Exec("INSERT INTO donor_gifts (donorId, FKcreditId, deleted) VALUES (3, 3, -1)");
    SetOption("household", Variant(c.household));
    SetOption("organization", Variant(c.organization));
    RunSteps({4, 13});
    EXPECT_EQ(page().Reports("Donors"), c.lines);
    EXPECT_EQ(Rows("SELECT id FROM donor_donors WHERE entityType = 1 ORDER BY id"), c.affiliates);
  }
}

TEST_F(StepsTest, Step14GivesEveryDonorItsOwnCopyOfASharedItem) {
  for (int id = 1; id <= 5; ++id)
    Exec("INSERT INTO donor_donors (id, [type], display) VALUES (" + std::to_string(id) + ", 0, 'Donor " +
         std::to_string(id) + "')");
  // The address belongs to donor 4, and donors 1 to 3 merely point at it. The blanks round the
  // street and the apostrophe in the city show whether a copy is exact.
  Exec("INSERT INTO donor_contactInfo_addresses (id, FKdonorId, name, address1, city, FKstate, zip, [order]) VALUES "
       "(10, 4, 'Home', ' 1 Main St ', 'O''Fallon', 0, '63366', 2)");
  Exec("UPDATE donor_donors SET FKMailing = 10 WHERE id IN (1, 2, 3, 4)");
  Exec("INSERT INTO donor_contactInfo_phones (id, FKdonorId, name, [value]) VALUES (20, 5, 'Home', '555-0100')");
  Exec("UPDATE donor_donors SET FKPhone = 20 WHERE id = 1");
  Exec("UPDATE donor_donors SET FKPhone = 99 WHERE id = 2");  // a row that is gone: not copied
  RunSteps({14});
  EXPECT_EQ(Rows("SELECT donor_donors.id, a.FKdonorId, a.address1, a.city, a.FKstate, a.zip, a.[order] FROM donor_donors "
                 "INNER JOIN donor_contactInfo_addresses AS a ON donor_donors.FKMailing = a.id ORDER BY donor_donors.id"),
            (std::vector<std::string>{"1|1| 1 Main St |O'Fallon|0|63366|2", "2|2| 1 Main St |O'Fallon|0|63366|2",
                                      "3|3| 1 Main St |O'Fallon|0|63366|2", "4|4| 1 Main St |O'Fallon|0|63366|2"}));
  // The original stays with donor 4 and the three others get one copy each, which makes 4. A copy
  // for the owner as well would make 5.
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_contactInfo_addresses"), "4");
  EXPECT_EQ(One("SELECT p.FKdonorId, p.[value] FROM donor_donors INNER JOIN donor_contactInfo_phones AS p ON "
                "donor_donors.FKPhone = p.id WHERE donor_donors.id = 1"),
            "1|555-0100");
  // A reference to a missing phone is left as it was and isn't counted: the second report line
  // says 1, for donor 1 alone.
  EXPECT_EQ(One("SELECT FKPhone FROM donor_donors WHERE id = 2"), "99");
  const auto lines = page().Reports("Donors");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "3 donors had a primary address that was shared from another donor.  The address information "
                      "has been copied to the donor.");
  EXPECT_EQ(lines[1].substr(0, 2), "1 ");
  EXPECT_EQ(lines[2].substr(0, 2), "0 ");
}

// The step needs ids 17 to 21 for its own roles, but 'Cousin' already sits at 17. It must move to
// a free id first, along with the three places that use it: the relationship between 2 and 7,
// donor 9's household role and the pair made from that role.
TEST_F(StepsTest, Step12TurnsTheOldLinksIntoRelationshipPairsAndRebuildsTheRoles) {
  for (const auto& [id, value] : std::vector<std::pair<int, const char*>>{
           {9, "employer"}, {10, "Employee"}, {16, "Parent/Branch"}, {17, "Cousin"}, {30, "Wife"}, {31, "Friend"}})
    Exec("INSERT INTO donor_list_roles (id, [value], [order]) VALUES (" + std::to_string(id) + ", '" + value + "', " +
         std::to_string(id) + ")");
  Organization(1, "Acme Inc", 2);  // the same primary and billing contact
  // With one person as both contacts, a single pair with a joint note is made, not one for each
  // contact.
  Exec("UPDATE donor_ext_orgs SET FKbillingContact = 2 WHERE FKdonorId = 1");
  Organization(4, "Beta Ltd", 2);  // another billing contact, already related
  Exec("UPDATE donor_ext_orgs SET FKbillingContact = 3 WHERE FKdonorId = 4");
  Organization(5, "Parent Co");
  Organization(6, "Branch Office");
  Exec("UPDATE donor_ext_orgs SET FKparent = 5 WHERE FKdonorId = 6");
  Individual(2, "John", "Smith", 1);  // a primary contact: no organization pair of its own
  Individual(3, "Mary", "Jones", 4);
  Individual(7, "Kim", "Ng", 4);
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (8, 3, 'The Lee Household')");
  Individual(9, "Ann", "Lee", 0, 8);
  Individual(10, "Bob", "Lee", 0, 8);
  Exec("UPDATE donor_ext_inds SET FKHouseholdRole = 17 WHERE FKdonorId = 9");
  Exec("UPDATE donor_ext_inds SET FKHouseholdRole = 50 WHERE FKdonorId = 10");  // no such role: skipped
  // This row already ties organization 4 to donor 3. It is the reason why the billing contact
  // count is 0 and why donor 3, who belongs to that organization, gets no pair of its own. Donor 7
  // is the one counted there.
  Exec("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId, Notes) "
       "VALUES (4, 3, 9, 10, 'Entered by hand')");
  Exec("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId, Notes) "
       "VALUES (2, 7, 17, 30, 'Cousins')");
  Exec("INSERT INTO donor_lists (Id, [Key]) VALUES (43, 'role')");
  RunSteps({4, 12});
  // The roles are rebuilt between two passes over the relationships, so this order of lines is
  // part of what the step promises.
  EXPECT_EQ(page().Steps(), (std::vector<std::string>{"preparing schema 23|Step 1 of 53",
                                                      "structure changes|Step 2 of 53",
                                                      "initial data changes|Step 3 of 53",
                                                      "create relationships 1|Step 4 of 53",
                                                      "create roles|Step 5 of 53",
                                                      "create relationships 2|Step 6 of 53"}));
  EXPECT_EQ(page().Reports("Donors"),
            (std::vector<std::string>{
                "1 organizations had the same primary and billing contact that was converted to a relationship.",
                "1 organizations had a primary contact that was converted to a relationship.",
                "0 organizations had a billing contact that was converted to a relationship.",
                "1 individuals had an association with an organization that was converted to a relationship.",
                "1 individuals had membership in a household that was converted to a relationship.",
                "1 organizations had an association with a parent organization that was converted to a relationship."}));
  EXPECT_EQ(page().Reports("Miscellaneous"), std::vector<std::string>{"1 relationship roles were moved."});
  const std::string cousin = One("SELECT id FROM donor_list_roles WHERE [value] = 'Cousin'");
  // 31 was the highest id in use, so a greater one can't collide with a role that is there. The
  // number itself isn't fixed, which is why the expected rows below are built with it.
  EXPECT_GT(std::stoi(cousin), 31);
  // Each link becomes two rows, one seen from either side, with the roles swapped: 1|2|9|10 is
  // followed by 2|1|10|9. The rows entered by hand stay first and get no mirror row.
  EXPECT_EQ(Rows("SELECT FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId, Notes FROM "
                 "donor_donor_relationships ORDER BY id"),
            (std::vector<std::string>{
                "4|3|9|10|Entered by hand", "2|7|" + cousin + "|30|Cousins",
                "1|2|9|10|Primary/billing contact relationship created by the upgrade.",
                "2|1|10|9|Primary/billing contact relationship created by the upgrade.",
                "4|2|9|10|Primary contact relationship created by the upgrade.",
                "2|4|10|9|Primary contact relationship created by the upgrade.",
                "7|4|10|9|Created by the upgrade.", "4|7|9|10|Created by the upgrade.",
                "9|8|" + cousin + "|18|Created by the upgrade.", "8|9|18|" + cousin + "|Created by the upgrade.",
                "6|5|16|16|Created by the upgrade.  Parent company of Branch Office.",
                "5|6|16|16|Created by the upgrade.  Branch company of ."}));
  EXPECT_EQ(Rows("SELECT id, [type], [value], [default] FROM donor_list_roles WHERE id BETWEEN 17 AND 21 ORDER BY id"),
            (std::vector<std::string>{"17|3|Parents|False", "18|3|Household|True", "19|3|Child|False",
                                      "20|3|Partner|False", "21|3|Household Member|True"}));
  // Roles the step recognizes by name receive a type, 1 for the two of employment and 3 for
  // 'Wife', while 'Friend' and 'Parent/Branch' have 0.
  EXPECT_EQ(Rows("SELECT [value], [type] FROM donor_list_roles WHERE id IN (9, 10, 16, 30, 31) ORDER BY id"),
            (std::vector<std::string>{"employer|1", "Employee|1", "Parent/Branch|0", "Wife|3", "Friend|0"}));
  EXPECT_EQ(One("SELECT FKHouseholdRole FROM donor_ext_inds WHERE FKdonorId = 9"), cousin);
  EXPECT_EQ(One("SELECT Special FROM donor_lists WHERE Id = 43"), "True");
  // A value is unique within its type only.
  Exec("INSERT INTO donor_list_roles ([type], [value]) VALUES (1, 'Wife')");
  // The index compares without regard to case, so 'wife' meets the 'Wife' that already has type 3,
  // whereas the row of type 1 just above was accepted.
  EXPECT_THROW(Exec("INSERT INTO donor_list_roles ([type], [value]) VALUES (3, 'wife')"), com::ComError);
}

// The gate is open in all three cases, so it is the option that decides whether anything is
// copied. The first two must leave the database alone, since the third runs on the same one.
TEST_F(StepsTest, Step8CopiesTheOrganizationRelationshipToAHiddenCustomField) {
  // Field 7 is in use; 8 and 10 are hidden, 10 first in field order.
  for (const auto& [id, visible, order] : std::vector<std::tuple<int, int, int>>{{7, -1, 1}, {8, 0, 5}, {9, -1, 2},
                                                                                 {10, 0, 3}, {11, -1, 4}})
    Exec("INSERT INTO donor_field_metadata (id, caption, visible, [order]) VALUES (" + std::to_string(id) + ", 'Field " +
         std::to_string(id) + "', " + std::to_string(visible) + ", " + std::to_string(order) + ")");
  Exec("INSERT INTO donor_list_relationships (id, [Value], [description], [Order]) VALUES (3, 'Vendor', 'Sells to us', 1)");
  Exec("INSERT INTO donor_list_relationships (id, [Value], [description], [Order], [Default]) VALUES "
       "(5, 'Sponsor''s partner', NULL, 2, -1)");
  // An item left in the list of the hidden field. It must go before the relationships are copied
  // in, or it would show up among them.
  Exec("INSERT INTO donor_list_custom10 (Id, [Value]) VALUES (1, 'old item')");
  Organization(20, "Acme Inc");
  Organization(21, "Beta Ltd");
  Exec("UPDATE donor_ext_orgs SET FKrelationship = 3 WHERE FKdonorId = 20");
  Individual(22, "Ann", "Lee");
  const struct {
    const char* option;
    bool copies;
  } cases[] = {{"", false}, {"drop", false}, {"Custom", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    SetOption("relationship", Variant(c.option));
    RunSteps({8});
    EXPECT_EQ(page().Reports("Donors").size(), c.copies ? 1u : 0u);
    if (!c.copies) EXPECT_EQ(One("SELECT COUNT(*) FROM donor_donors WHERE FKCustom10 IS NOT NULL"), "0");
  }
  EXPECT_EQ(page().Reports("Donors")[0], "The organization relationship field was copied to a custom field.");
  EXPECT_EQ(One("SELECT visible, [type], caption, [description], [default], [order] FROM donor_field_metadata WHERE id = 10"),
            "True|2|Organization Relationship|Organization Relationship from Benivo 2006|1|4");
  // Field 10 had order 3 and is placed after the three visible fields, so it gets 4, and hidden
  // field 8 follows.
  EXPECT_EQ(Rows("SELECT id FROM donor_field_metadata ORDER BY [order]"),
            (std::vector<std::string>{"7", "9", "11", "10", "8"}));  // visible ones, the field taken, hidden ones
  // The relationships keep their ids 3 and 5 in the new list. That lets the donors' values be
  // taken over without translation, as organization 20 shows with its 3.
  EXPECT_EQ(Rows("SELECT Id, [Value], [Description], [Default], [Order], [Visible] FROM donor_list_custom10 ORDER BY Id"),
            (std::vector<std::string>{"3|Vendor|Sells to us|False|1|True", "5|Sponsor's partner||True|2|True"}));
  // Organization 21 has no relationship and 22 is an individual; both get 1, the same value as the
  // field's default above.
  EXPECT_EQ(Rows("SELECT id, FKCustom10 FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"20|3", "21|1", "22|1"}));
  // With every field among 7 to 12 in use nothing changes.
  TearDown();
  SetUp();
  // All six are visible, so there is no field to take, and the step must pass without a report
  // instead of overwriting one in use.
  for (int id = 7; id <= 12; ++id)
    Exec("INSERT INTO donor_field_metadata (id, visible, [order]) VALUES (" + std::to_string(id) + ", -1, " +
         std::to_string(id) + ")");
  SetOption("relationship", Variant("custom"));
  RunSteps({8});
  EXPECT_TRUE(page().Reports("Donors").empty());
}

// The item kept is the visible one with the lowest id. Of 4, 9 and 12 that is 4, and 'board'
// counts as the same value despite its case. Of 2 and 6 it is 6, because 2 is hidden. The others
// stay in the table under a new name, numbered within their value: 9 gets DELETED-1 and 12 gets
// DELETED-2.
TEST_F(StepsTest, Step11KeepsOneItemOfEachValueAndMovesWhatReferredToTheOthers) {
  // Board three times (all visible), a hidden item before a visible one, a long value, a quote,
  // and a value whose 25th and 26th UTF-16 units are one character (cut before it, not within).
  const std::string wide = std::string(24, 'w') + "\xF0\x9F\x98\x80 wide";
  for (const auto& [id, value, visible] : std::vector<std::tuple<int, std::string, int>>{
           {4, "Board", -1}, {9, "board", -1}, {12, "Board", -1}, {2, "Donor", 0}, {6, "Donor", -1},
           {7, "A value of thirty characters..", -1}, {8, "A value of thirty characters..", -1}, {10, "O'Neil", -1},
           {11, "O'Neil", -1}, {13, "Unique", -1}, {14, wide, -1}, {15, wide, -1}})
    Exec("INSERT INTO donor_list_status (id, [value], visible) VALUES (" + std::to_string(id) + ", " + Quoted(value) +
         ", " + std::to_string(visible) + ")");
  // Donors 1 and 2 use two different duplicates of the same value, donor 3 uses the hidden item
  // and donor 4 one that has no duplicate. After the step they read 4, 4, 6 and 13.
  for (int id = 1; id <= 4; ++id)
    Exec("INSERT INTO donor_donors (id, [type], display, FKstatus) VALUES (" + std::to_string(id) + ", 0, 'Donor', " +
         std::to_string(id == 1 ? 9 : id == 2 ? 12 : id == 3 ? 2 : 13) + ")");
  Exec("INSERT INTO donor_list_roles (id, [value]) VALUES (30, 'Aunt')");
  Exec("INSERT INTO donor_list_roles (id, [value]) VALUES (31, 'Aunt')");
  Exec("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) "
       "VALUES (1, 2, 31, 31)");
  Exec("INSERT INTO donor_list_mailinglists (id, [value]) VALUES (1, 'Newsletter')");
  Exec("INSERT INTO donor_list_mailinglists (id, [value]) VALUES (2, 'Newsletter')");
  Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (2, 3)");
  Exec("INSERT INTO donor_mailing_templates (name, listid) VALUES ('Spring', 2)");
  Exec("INSERT INTO donor_list_group (id, [value]) VALUES (5, 'Volunteers')");
  Exec("INSERT INTO donor_list_group (id, [value]) VALUES (6, 'Volunteers')");
  Exec("INSERT INTO donor_donorgroups (FKDonorId, FKGroupId) VALUES (4, 6)");
  RunSteps({4, 11});
  // A long value is cut to 25 UTF-16 units before the suffix: "A value of thirty characters.."
  // becomes "A value of thirty charact DELETED-1". In row 15 the 25th unit is the first half of a
  // character, so the cut falls after 24.
  EXPECT_EQ(Rows("SELECT id, [value] FROM donor_list_status ORDER BY id"),
            (std::vector<std::string>{"2|Donor DELETED-1", "4|Board", "6|Donor", "7|A value of thirty characters..",
                                      "8|A value of thirty charact DELETED-1", "9|board DELETED-1", "10|O'Neil",
                                      "11|O'Neil DELETED-1", "12|Board DELETED-2", "13|Unique", "14|" + wide,
                                      "15|" + std::string(24, 'w') + " DELETED-1"}));
  EXPECT_EQ(Rows("SELECT FKstatus FROM donor_donors ORDER BY id"), (std::vector<std::string>{"4", "4", "6", "13"}));
  // Both role columns held the duplicate 31, so both have to be moved to 30.
  EXPECT_EQ(One("SELECT DonorRoleId, DonorRelatedToRoleId FROM donor_donor_relationships"), "30|30");
  EXPECT_EQ(One("SELECT listid FROM donor_mailing_templates"), "1");
  // Memberships in mailing lists and groups are moved through the donors module and not by SQL,
  // the old one removed before the new one is added. The refresh of contact information comes
  // last, once, after the moves.
  EXPECT_EQ(donors->calls, (std::vector<std::string>{"remove 3 from list 2", "add 3 to list 1",
                                                     "take 4 out of group 6", "put 4 in group 5",
                                                     "contact information FalseFalseFalseFalse"}));
  EXPECT_THROW(Exec("INSERT INTO donor_list_status ([value]) VALUES ('unique')"), com::ComError);
  // This list had no rows and no duplicates and must still get its index. Two spellings of one
  // letter in a single insert are enough to run into it.
  EXPECT_THROW(Exec("INSERT INTO donor_list_gifts_custom3 ([value]) VALUES ('x'), ('X')"), com::ComError);
}

// Without a duplicate anywhere each list only gets its unique index, and every donor's contact
// information is refreshed all the same.
TEST_F(StepsTest, Step11WithoutDuplicatesOnlyIndexesTheListsAndStillRefreshesTheDonors) {
  Exec("INSERT INTO donor_list_titles ([value]) VALUES ('Director')");
  Exec("INSERT INTO donor_list_titles ([value]) VALUES ('Manager')");
  RunSteps({4, 11});
  EXPECT_EQ(Rows("SELECT [value] FROM donor_list_titles ORDER BY id"), (std::vector<std::string>{"Director", "Manager"}));
  // Three lists stand for the rest. Two of them are empty, which shows that the index doesn't
  // depend on there being any items.
  for (const char* list : {"donor_list_contacttypes", "donor_list_titles", "donor_list_group"}) {
    const auto indexes = IndexNames(list);
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), "idx_value"), indexes.end()) << list;
  }
  EXPECT_EQ(donors->calls, std::vector<std::string>{"contact information FalseFalseFalseFalse"});
}

TEST_F(StepsTest, Step15WritesEveryDonorsGroupAggregatesInTheGroupsOrder) {
  // The first run makes the tables and shows that without donors no aggregate row is written. The
  // second can then open step 15 alone.
  RunSteps({4, 15});
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_ext_aggregates"), "0");
  Exec("INSERT INTO donor_donors (id, [type], display, deleted) VALUES (3, 0, 'Lee, Ann', 0)");
  Exec("INSERT INTO donor_donors (id, [type], display, deleted) VALUES (5, 0, 'Gone', -1)");
  Exec("INSERT INTO donor_donors (id, [type], display, deleted) VALUES (7, 0, 'Moved, Max', 0)");
  Exec("INSERT INTO donor_list_group (id, [value], [order]) VALUES (5, 'Board', 2)");
  Exec("INSERT INTO donor_list_group (id, [value], [order]) VALUES (6, 'Friends', 1)");
  Exec("INSERT INTO donor_list_group (id, [value], [order]) VALUES (8, 'Staff', 2)");
  for (const char* member : {"(3, 5)", "(3, 6)", "(3, 8)", "(5, 6)", "(5, 99)"})  // 99: a group that is gone
    Exec(std::string("INSERT INTO donor_donorgroups (FKDonorId, FKGroupId) VALUES ") + member);
  // A row left from before that no longer holds: donor 7 is in no group.
  Exec("INSERT INTO donor_ext_aggregates (FKDonorId, FKGroupIdString, GroupNameString) VALUES (7, '~5~', 'Board')");
  ClearPage();
  RunSteps({15});
  // Friends has order 1 and comes first; Board and Staff share order 2 and follow in that
  // sequence. Each id is put between its own pair of "~", so 5 can't be mistaken for part of 15.
  // Donor 5 is deleted but still gets its row, without the missing group 99, and the outdated row
  // of donor 7 is emptied.
  EXPECT_EQ(Rows("SELECT FKDonorId, FKGroupIdString, GroupNameString FROM donor_ext_aggregates ORDER BY FKDonorId"),
            (std::vector<std::string>{"3|~6~~5~~8~|Friends, Board, Staff", "5|~6~|Friends", "7||"}));
  EXPECT_TRUE(donors->calls.empty());
  EXPECT_EQ(page().Steps().back(), "create aggregates|Step 4 of 53");
  EXPECT_TRUE(page().Reports("Donors").empty());
}

// The aggregates are the donors module's to write: without its managers an empty database still
// goes through, and one with a donor ends the step with error 1717 and its "Progress" line.
TEST_F(StepsTest, Step15NeedsTheDonorsModuleOnceThereIsADonor) {
  // Registers a double of another module under the name "Donor", so that the module is found but
  // lacks the managers the step asks it for.
  app->modules->Register("Donor", com::ComPtr<com::IDispatch>(com::MakeObject<DonationModuleDouble>()));
  RunSteps({4, 15});
  Exec("INSERT INTO donor_donors (id, [type], display) VALUES (3, 0, 'Lee, Ann')");
  ClearPage();
  // The gates are set here without RunSteps, which asserts that the upgrade succeeds; this run has
  // to throw.
  OnlyGates({15});
  try {
    UpgradeToSchema23();
    ADD_FAILURE() << "the aggregates were written without the donors module";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
  }
  const auto lines = page().Reports("Progress");
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 tests for a prefix. What follows the parenthesis is left open, so the
  // wording of the error can change without breaking the test.
  EXPECT_EQ(lines[0].rfind("The database upgrade from 22 to 23 experienced an error (", 0), 0u) << lines[0];
  // The step must fail before it writes anything, so no half-filled aggregate row is left for
  // donor 3.
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_ext_aggregates"), "0");
}

}  // namespace
}  // namespace benivo::testupgrade
