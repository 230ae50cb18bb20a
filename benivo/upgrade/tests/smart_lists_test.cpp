// The smart-list repairs: the criteria's keys as a table of old and new (list type and option
// included), the date ranges, and steps 17 and 18 on saved lists of every kind.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "upgrade/SmartListRepairs.h"
#include "upgrade/modUpgrade.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using namespace modUpgrade;

// Each row gives ChangeOfKey a stored filter key with the list's type, the relationship option and
// the number of the custom field, and states both the kind of change and the new key. The key
// alone doesn't settle the answer: "source" is renamed for type 1 and kept for type 2, and
// "lastname-match" stays for 0 and -1 but becomes a donation key for 2 and a pledge key for 4.
// Rows that keep or delete expect an empty newKey, so the kind has to be read first.
TEST(SmartListKeysTest, OldKeysBecomeNewOnesOrGo) {
  const struct {
    const char* filter;
    int listType;
    bool custom;
    int field;
    KeyChange::Kind kind;
    const char* newKey;
  } cases[] = {
      {"Group", 0, false, 0, KeyChange::Rename, "details-group"},
      {"org-followup-category", 0, false, 0, KeyChange::Rename, "indiv-followup-category"},
      {"source", 1, false, 0, KeyChange::Rename, "details-source"},
      {"source", 2, false, 0, KeyChange::Keep, ""},
      {"lastname-match", 0, false, 0, KeyChange::Keep, ""},
      {"lastname-match", -1, false, 0, KeyChange::Keep, ""},
      {"lastname-match", 2, false, 0, KeyChange::Rename, "donation-donor-name-match"},
      {"lastname-match", 4, false, 0, KeyChange::Rename, "pledge-donor-name-match"},
      {"relationship", 0, true, 9, KeyChange::Rename, "custom9"},
      {"relationship", 0, false, 9, KeyChange::Delete, ""},
      {"relationship", 0, true, 0, KeyChange::Delete, ""},  // no field was chosen
      {"region", 0, false, 0, KeyChange::Delete, ""},
      {"details-all-emailok", 0, false, 0, KeyChange::Delete, ""},
      {"date-entered", 0, false, 0, KeyChange::Keep, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    // For "relationship" the flag and the field number count together: true with 9 builds
    // "custom9" from the number, while false with 9 and true with 0 both delete the criterion.
    const KeyChange change = ChangeOfKey(c.filter, c.listType, c.custom, c.field);
    EXPECT_EQ(change.kind, c.kind);
    EXPECT_EQ(change.newKey, c.newKey);
  }
  // The key is replaced in the key part only, as stored.
  EXPECT_EQ(RenameContextKey("Group:12", "Group", "details-group"), "details-group:12");
  // The value here equals the key and the new key contains the old one. Replacing each occurrence
  // would give "details-status:details-status" and so change what the criterion looks for.
  EXPECT_EQ(RenameContextKey("status:status", "status", "details-status"), "details-status:status");
}

// A range ending in Date() plus 30 days stops at midnight, when that day begins. The repair adds
// 31 days and takes one second off, which gives 23:59:59 on day 30. The week row does the same by
// turning 7 into 8, and passes 0 to weekday so that the week starts where the system's settings
// say. The year row has no day count to raise, so a DateAdd of one day is wrapped round it.
TEST(SmartListKeysTest, DateRangesEndOnTheirLastSecond) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(date-entered:5:Date():DateAdd("d",30,Date()))", R"(date-entered:5:Date():DateAdd("s",-1,DateAdd("d",31,Date())))"},
      {R"(x:5:DateAdd("d",-(weekday(Date())-1),Date()):DateAdd("d",(7-weekday(Date())),Date()))",
       R"(x:5:DateAdd("d",-(weekday(Date(),0)-1),Date()):DateAdd("s",-1,DateAdd("d",(8-weekday(Date(),0)),Date())))"},
      {R"(x:5:DateAdd("yyyy",-30,Date()):DateAdd("yyyy",30,Date()))",
       R"(x:5:DateAdd("yyyy",-30,Date()):DateAdd("s",-1,DateAdd("d",1,DateAdd("yyyy",30,Date()))))"},
      {R"(x:5:Date():DateAdd("s",-1,DateAdd("d",31,Date())))", R"(x:5:Date():DateAdd("s",-1,DateAdd("d",31,Date())))"},
      {"details-profile:1", "details-profile:1"},
  };
  for (const auto& [from, to] : cases) {
    std::string context = from;
    // The string is changed in place. The fourth row already ends on its last second and must come
    // back as it went in, or a second run would push the end a day further; the fifth has no range
    // at all.
    FixDateRangeCriteria(context);
    EXPECT_EQ(context, to);
  }
}

// The six report lines of step 17, one per count, in the order the stages add them.
std::vector<std::string> StageReports(int renamed, int examined, int deleted, int updated, int emptied, int organizations) {
  // The tests compare whole vectors, so the order of these lines matters as much as their text. A
  // count of 0 keeps its line: StageReports(1, 1, 0, 0, 0, 0) still gives six strings.
  const std::pair<int, const char*> lines[] = {
      {renamed, " built in Sievra were updated."},
      {examined, " SmartList criteria were examined."},
      {deleted, " SmartList criteria were deleted."},
      {updated, " SmartList criteria were updated."},
      {emptied, " Sievra were deleted because they had no remaining criteria."},
      {organizations, " Organization Sievra were modified to include profile criteria."},
  };
  std::vector<std::string> reports;
  for (const auto& [count, text] : lines) reports.push_back(std::to_string(count) + text);
  return reports;
}

class SmartListsTest : public UpgradeTest {
 protected:
  // The type goes in as a number and is read back after the steps as a word: 0 and 1 as donors, 2
  // as donations, 4 as pledges. The name is put between quotes as it is, so it can't hold an
  // apostrophe.
  void List(int id, int type, const char* name) {
    Exec("INSERT INTO donor_saved_lists (id, name, [type]) VALUES (" + std::to_string(id) + ", '" + name + "', " +
         std::to_string(type) + ")");
  }
  // A null filter is stored as NULL, not as an empty string, which gives list 2004 a criterion
  // without a key. The row's id is left to the database, and the test sorts by it within a set.
  void Criterion(int list, int set, bool includes, const char* filter, const std::string& context) {
    Exec("INSERT INTO donor_saved_lists_filters (parent, setid, includes, [filter], [context]) VALUES (" +
         std::to_string(list) + ", " + std::to_string(set) + ", " + (includes ? "-1" : "0") + ", " +
         (filter ? "'" + std::string(filter) + "'" : std::string("NULL")) + ", '" + context + "')");
  }
};

TEST_F(SmartListsTest, Steps17And18BringTheSavedListsToSchema23) {
  List(1, 0, "Everybody");           // built in, no criteria: deleted like any other
  List(2, 0, "Old list 2");
  List(3, 0, "Three");               // built in, not renamed
  List(1911, 0, "Gave");
  List(2000, 1, "Organizations");    // two include sets and one exclude set
  List(2001, 1, "Not these");        // only an exclude set: gets no profile criterion
  List(2002, 0, "Regions");          // only a criterion that goes
  List(2003, 2, "Gifts");            // loses one criterion of two
  List(2004, 4, "Pledges");
  Criterion(3, 1, true, "Group", "Group:12");
  Criterion(1911, 1, true, "date-entered", R"(date-entered:5:Date():DateAdd("d",30,Date()))");
  Criterion(2000, 1, true, "status", "status:status");
  Criterion(2000, 2, true, "source", "source:3");
  Criterion(2000, 3, false, "membersince", "membersince:1");
  Criterion(2001, 5, false, "region", "region:North");
  Criterion(2001, 5, false, "assignedto", "assignedto:4");
  Criterion(2002, 1, true, "region", "region:North");
  Criterion(2003, 1, true, "lastname-match", "lastname-match:Lee");
  Criterion(2003, 1, true, "relationship", "relationship:2");
  Criterion(2004, 1, true, nullptr, "anything:1");
  Criterion(9999, 1, true, "group", "group:1");  // its list is gone: not read
  // With everyGate false the page refuses each gate not named in gates, so nothing but steps 17
  // and 18 touches these rows.
  page().everyGate = Variant(false);
  page().gates[17] = page().gates[18] = Variant(true);
  ASSERT_TRUE(UpgradeToSchema23());
  // Of the 12 criteria stored, 11 are examined: the one of list 9999 isn't, nor are the two
  // written for list 2. Three go: both "region" rows and "relationship". Six counts the renamed
  // keys; the date range of list 1911 is rewritten without being counted. Lists 1 and 2002 end up
  // empty. The last 2 counts include sets, not lists, since list 2000 alone gains profile
  // criteria.
  EXPECT_EQ(page().Reports("Sievra"), StageReports(3, 11, 3, 6, 2, 2));
  EXPECT_EQ(Rows("SELECT id, name, [type], FKcategory FROM donor_saved_lists ORDER BY id"),
            (std::vector<std::string>{"2|All Donors and Affililate Donors|donors|2",
                                      "3|Three|donors|2", "1911|Donors Who Gave Last Year|donors|2",
                                      "2000|Organizations|donors|1", "2001|Not these|donors|1",
                                      "2003|Gifts|donations|1", "2004|Pledges|pledges|1"}));
  // Sorting by id within a set shows that the profile criterion is added behind those already
  // there. Exclude set 3 of list 2000 gets none, and the orphan row of 9999 keeps its old key.
  EXPECT_EQ(Rows("SELECT parent, setid, includes, [filter], [context] FROM donor_saved_lists_filters ORDER BY parent, "
                 "setid, id"),
            (std::vector<std::string>{
                R"(2|10000|True|date-entered|date-entered:5:DateAdd("yyyy",-30,Date()):DateAdd("s",-1,DateAdd("d",1,DateAdd("yyyy",30,Date()))))",
                "2|10000|True|details-entitytype|details-entitytype:all", "3|1|True|details-group|details-group:12",
                R"(1911|1|True|date-entered|date-entered:5:Date():DateAdd("s",-1,DateAdd("d",31,Date())))",
                "2000|1|True|details-status|details-status:status", "2000|1|True|details-profile|details-profile:1",
                "2000|2|True|details-source|details-source:3", "2000|2|True|details-profile|details-profile:1",
                "2000|3|False|details-membersince|details-membersince:1",
                "2001|5|False|details-assignedto|details-assignedto:4",
                "2003|1|True|donation-donor-name-match|donation-donor-name-match:Lee",
                "2004|1|True|<null>|anything:1", "9999|1|True|group|group:1"}));
  EXPECT_EQ(Rows("SELECT Id, [Value], [Default], [Order], [Visible], reserved FROM donor_saved_lists_categories ORDER BY Id"),
            (std::vector<std::string>{"1|Uncategorized|True|1|True|False", "2|Standard|False|2|True|True"}));
  EXPECT_EQ(One("SELECT DisplayName, TableName, [ReadOnly], EmptyValue, UpdateQuery1 FROM donor_lists WHERE [Key] = "
                "'smartlistcategories'"),
            "SmartList Categories|donor_saved_lists_categories|True|1|UPDATE donor_saved_lists SET FKcategory = ## "
            "WHERE FKcategory=%%");
  // COUNT of a column skips nulls, so 7 means that all seven lists left have a value in
  // settingsXML.
  EXPECT_EQ(One("SELECT COUNT(settingsXML) FROM donor_saved_lists"), "7");
}

// Without a list 2 its two criteria are still written, as the repair always writes them; no list
// comes of them. Every stage reports once, with 0 where it found nothing to do.
TEST_F(SmartListsTest, List2sCriteriaAreWrittenWhetherOrNotTheListIsThere) {
  List(1911, 0, "Gave");
  Criterion(1911, 1, true, "date-entered", "date-entered:1");
  page().everyGate = Variant(false);
  page().gates[17] = Variant(true);
  ASSERT_TRUE(UpgradeToSchema23());
  // The one criterion examined is that of list 1911. Its key stays and "date-entered:1" holds no
  // range, so nothing is updated, and the two rows written for list 2 add to none of the counts.
  EXPECT_EQ(page().Reports("Sievra"), StageReports(1, 1, 0, 0, 0, 0));
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_saved_lists_filters WHERE parent = 2 AND setid = 10000"), "2");
  EXPECT_EQ(Rows("SELECT id FROM donor_saved_lists ORDER BY id"), std::vector<std::string>{"1911"});
}

}  // namespace
}  // namespace benivo::testupgrade
