// The step to schema 25: its progress lines, the two one-time repairs, the suffix and credit card
// lists with their registrations, the payments' card codes by their subtypes, and users' full
// names made unique.
#include <gtest/gtest.h>

#include "com/error.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::UpgradeToSchema25;

// Fixture for the step to schema 25. It brings the base file up to what the step expects and lets
// a test choose which of the step's parts run.
class Schema25Test : public UpgradeTest {
 protected:
  // The base set-up has to run first, since the lines after it use app and the database. The two
  // columns are added by hand because no earlier step is run here, yet the tests fill and read
  // them.
  void SetUp() override {
    UpgradeTest::SetUp();
    app->modules->Register("Donation", com::ComPtr<com::IDispatch>(com::MakeObject<DonationModuleDouble>()));
    Exec("ALTER TABLE donor_list_gifts_payment_subtype ADD [fields] TEXT(255)");
    Exec("ALTER TABLE INTERNAL_users ADD active YESNO");  // as the step to schema 24 leaves it
  }
  // Answers no for every gate, then yes for the listed ones. The gates map is not cleared, so a
  // gate opened by an earlier call in the same test stays open.
  void OnlyGates(std::initializer_list<std::int32_t> open) {
    page().everyGate = Variant(false);
    for (auto n : open) page().gates[n] = Variant(true);
  }
};

// With every gate closed the step must still succeed, report its four lines and ask each gate
// once, in order. The numbering depends on the run's first schema: from 22, nineteen lines come
// before this step, so it starts at 20 of 53; from 24 it starts at 1 of 34.
TEST_F(Schema25Test, TheProgressLinesWhateverThePageAnswers) {
  OnlyGates({});
  EXPECT_TRUE(UpgradeToSchema25("22"));
  EXPECT_EQ(page().Steps(), (std::vector<std::string>{"preparing schema 25|Step 20 of 53",
                                                      "add donor suffixes table|Step 21 of 53",
                                                      "conversion of credit card types|Step 22 of 53",
                                                      "remove duplicate users|Step 23 of 53"}));
  EXPECT_EQ(page().asked, (std::vector<std::int32_t>{201, 202, 203, 204}));
  // Without this, front() would still return the first run's line.
  page().calls.clear();
  EXPECT_TRUE(UpgradeToSchema25("24"));
  EXPECT_EQ(page().Steps().front(), "preparing schema 25|Step 1 of 34");
}

// The two list tables' drops and the full-name index's pass over any failure, not only a
// missing object's; the creations after them then run on a file without them.
TEST_F(Schema25Test, ATolerableDropPassesOverAnyFailure) {
  const std::set<std::string> drops = {"DROP TABLE donor_list_suffixes", "DROP TABLE donor_list_creditcards",
                                       "DROP INDEX [idx_fullname] ON INTERNAL_users"};
  // The objects are really dropped beforehand, because a drop forced to fail leaves its object in
  // place and the creation after it would collide. An object that isn't there to begin with is
  // fine, hence the empty catch.
  for (const std::string& drop : drops) {
    try {
      Exec(drop);
    } catch (const com::ComError&) {
    }
  }
  OnlyGates({202, 203, 204});
  const auto failed = WithFailing(drops, [] { ASSERT_TRUE(UpgradeToSchema25("24")); });
  // Compared as sets, so a drop may fail more than once, but each of the three must have been
  // tried.
  EXPECT_EQ(std::set<std::string>(failed.begin(), failed.end()), drops);
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_list_suffixes"), "3");
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_list_creditcards"), "6");
}

// The gate stays open for both runs, so the page's answer can't be what holds the second repair
// back. The first run turns credit id 9 into the gift's donor id 4; the second leaves the 9 put
// back by hand.
TEST_F(Schema25Test, TheRepairsRunOnce) {
  Exec("INSERT INTO donor_lists ([Key], UpdateQuery1) VALUES ('contacttype', 'old')");
  Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId) VALUES (1, 4, 9)");
  OnlyGates({201});
  ASSERT_TRUE(UpgradeToSchema25("24"));
  EXPECT_EQ(One("SELECT UpdateQuery1 FROM donor_lists"), "UPDATE donor_donors SET FKcontactType = ## WHERE FKcontactType=%%;");
  EXPECT_EQ(One("SELECT FKcreditId FROM donor_gifts"), "4");
  // Both values are set to something the repair would change again, so a repeated repair would
  // show.
  Exec("UPDATE donor_lists SET UpdateQuery1 = 'changed'");
  Exec("UPDATE donor_gifts SET FKcreditId = 9");
  ASSERT_TRUE(UpgradeToSchema25("24"));
  EXPECT_EQ(One("SELECT UpdateQuery1 FROM donor_lists"), "changed");
  EXPECT_EQ(One("SELECT FKcreditId FROM donor_gifts"), "9");
}

TEST_F(Schema25Test, TheListsAndTheCardCodesBySubtype) {
  // One registration under an outdated key and one under the current key: the final check expects
  // exactly one row per list, with the outdated one gone.
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('creditcards', 'old_cards')");
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('suffix', 'donor_list_suffixes')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [fields]) VALUES (1, 'Card', '2;3')");
  // The 13 guards against matching digits inside a longer number: only a whole entry 3, as in
  // '2;3', marks a card subtype.
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [fields]) VALUES (2, 'Check', '2;5;13')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [fields]) VALUES (3, 'Cash', Null)");
  // Code 0 becomes 5 (Visa) for a card subtype and otherwise 1 (the blank entry); code 1 becomes 6
  // (Master Card) whatever the subtype; 3 and 4 stay. The 1s must move before the 0s become 1, or
  // row 2 would end as 6. A NULL payment type keeps its 0 while a card subtype exists, and gets 1
  // when none does.
  const struct {
    const char* paymentType;
    int code;
    const char* withCards;
    const char* withoutCards;
  } payments[] = {{"1", 0, "5", "1"}, {"2", 0, "1", "1"}, {"1", 1, "6", "6"},
                  {"2", 3, "3", "3"}, {"NULL", 0, "0", "1"}, {"3", 4, "4", "4"}};
  for (bool cards : {true, false}) {
    SCOPED_TRACE(cards ? "a subtype with card fields" : "none with card fields");
    // The second pass leaves no subtype with entry 3. It also reruns the step over lists it has
    // already built, so the later checks prove that they are rebuilt and not filled twice.
    if (!cards) Exec("UPDATE donor_list_gifts_payment_subtype SET [fields] = '2'");
    Exec("DELETE FROM donor_gifts_payments");
    for (std::size_t i = 0; i < std::size(payments); ++i)
      Exec("INSERT INTO donor_gifts_payments (id, paymentType, creditCardType) VALUES (" + std::to_string(i + 1) + ", " +
           payments[i].paymentType + ", " + std::to_string(payments[i].code) + ")");
    OnlyGates({202, 203});
    ASSERT_TRUE(UpgradeToSchema25("24"));
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < std::size(payments); ++i)
      expected.push_back(std::to_string(i + 1) + "|" + (cards ? payments[i].withCards : payments[i].withoutCards));
    EXPECT_EQ(Rows("SELECT id, creditCardType FROM donor_gifts_payments ORDER BY id"), expected);
  }
  // Ids follow the payments' codes while [Order] gives the display sequence: blank, Visa, Master
  // Card, then the rest.
  EXPECT_EQ(Rows("SELECT Id, [Value], [Default], [Order], Visible FROM donor_list_creditcards ORDER BY Id"),
            (std::vector<std::string>{"1||True|1|True", "2|American Express|False|4|True", "3|Discover|False|5|True",
                                      "4|Other|False|6|True", "5|Visa|False|2|True", "6|Master Card|False|3|True"}));
  EXPECT_EQ(Rows("SELECT [Value] FROM donor_list_suffixes ORDER BY Id"), (std::vector<std::string>{"", "Jr.", "Sr."}));
  EXPECT_EQ(Rows("SELECT [Key], DisplayName, TableName, [System], [ReadOnly], EmptyValue, UpdateQuery1 FROM donor_lists "
                 "ORDER BY [Key]"),
            (std::vector<std::string>{
                "creditcard|Credit Card Types|donor_list_creditcards|True|False|1|UPDATE donor_gifts_payments SET "
                "creditCardType = ## WHERE creditCardType=%%;",
                "suffix|Suffixes|donor_list_suffixes|True|False|1|<null>"}));
  // Suffix values must be unique, so a second 'Jr.' is refused.
  EXPECT_THROW(Exec("INSERT INTO donor_list_suffixes ([Value]) VALUES ('Jr.')"), com::ComError);
}

// Active users come before inactive ones, then lower ids first, and the first keeps the name. For
// Ann Lee that order is 3, 7, 2: user 3 keeps it, 7 gets DUPLICATE-2 because user 15 already holds
// DUPLICATE-1, and 2 gets DUPLICATE-3. The 90-letter name is cut to 80 before its suffix. NULL
// names are not duplicates of each other and stay NULL.
TEST_F(Schema25Test, UsersSharingAFullNameAreRenamed) {
  const std::string longName(90, 'n');
  const struct {
    int id;
    std::string name;
    bool active;
  } users[] = {{2, "Ann Lee", false},  {3, "Ann Lee", true},   {7, "Ann Lee", true},  {8, "O'Neil", true},
               {9, "O'Neil", true},    {10, longName, true},   {11, longName, true},  {12, "", true},
               {13, "NULL", true},     {14, "NULL", true},     {15, "Ann Lee DUPLICATE-1", false}};
  for (const auto& u : users)
    Exec("INSERT INTO INTERNAL_users (userId, fullName, active) VALUES (" + std::to_string(u.id) + ", " +
         (u.name == "NULL" ? std::string("NULL") : modUpgrade::VToSQL(Variant(u.name), icSTRING)) + ", " +
         (u.active ? "-1" : "0") + ")");
  Exec("UPDATE INTERNAL_users SET fullName = NULL WHERE userId IN (13, 14)");
  OnlyGates({204});
  ASSERT_TRUE(UpgradeToSchema25("24"));
  EXPECT_EQ(Rows("SELECT userId, fullName FROM INTERNAL_users WHERE userId >= 2 ORDER BY userId"),
            (std::vector<std::string>{"2|Ann Lee DUPLICATE-3", "3|Ann Lee", "7|Ann Lee DUPLICATE-2", "8|O'Neil",
                                      "9|O'Neil DUPLICATE-1", "10|" + longName,
                                      "11|" + std::string(80, 'n') + " DUPLICATE-1", "12|", "13|<null>", "14|<null>",
                                      "15|Ann Lee DUPLICATE-1"}));
  // The index is unique after the renaming, so the name user 3 kept can't be entered again.
  EXPECT_THROW(Exec("INSERT INTO INTERNAL_users (fullName) VALUES ('Ann Lee')"), com::ComError);
}

// The statements of the renaming as they are written: the duplicates asked for, each name's
// users in order, the rename of each later user by its id, then the index made unique.
TEST_F(Schema25Test, TheRenamingStatementsAsWritten) {
  for (const char* u : {"(8, 'O''Neil', -1)", "(9, 'O''Neil', -1)"})
    Exec(std::string("INSERT INTO INTERNAL_users (userId, fullName, active) VALUES ") + u);
  OnlyGates({204});
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema25("24")); });
  // The whole list is compared, so an extra statement, another order or a lost trailing space
  // fails the test. The renames must precede the index, which can't be created as unique while two
  // users share a name.
  EXPECT_EQ(statements,
            (std::vector<std::string>{
                "SELECT fullname FROM INTERNAL_users AS F1 GROUP BY F1.fullname HAVING COUNT(F1.fullname) > 1 ",
                "SELECT fullname, userid, active FROM INTERNAL_users AS F1 WHERE F1.fullname = 'O''Neil' ORDER BY "
                "F1.active, F1.userid ",
                "UPDATE INTERNAL_users SET [fullName] = 'O''Neil DUPLICATE-1' WHERE userid = 9",
                "DROP INDEX [idx_fullname] ON INTERNAL_users",
                "CREATE UNIQUE INDEX idx_fullname ON INTERNAL_users ([fullname])"}));
}

}  // namespace
}  // namespace benivo::testupgrade
