// The index helpers on a Jet file: an index made again stays one index, a unique index over
// duplicate values fails after the old one went, a missing index or table is no failure; the
// step's own tolerated statement passes over any failure, not only "not found".
#include <gtest/gtest.h>

#include <algorithm>

#include "upgrade/UpgradeSql.h"
#include "upgrade/IndexHelpers.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using namespace modUpgrade;

class IndexHelpersTest : public UpgradeTest {
 protected:
  long Count(const std::string& table, const std::string& index) {
    auto names = IndexNames(table);
    return std::count(names.begin(), names.end(), index);
  }
};

TEST_F(IndexHelpersTest, MadeAgainItIsStillOneIndex) {
  RecreateIndex("idx_value", "donor_list_gifts_payment_subtype", "value", true);
  RecreateIndex("idx_value", "donor_list_gifts_payment_subtype", "value", true);
  EXPECT_EQ(Count("donor_list_gifts_payment_subtype", "idx_value"), 1);
  Exec("INSERT INTO donor_list_gifts_payment_subtype ([value]) VALUES ('Cash')");
  EXPECT_THROW(Exec("INSERT INTO donor_list_gifts_payment_subtype ([value]) VALUES ('Cash')"), com::ComError);
}

TEST_F(IndexHelpersTest, AUniqueIndexOverDuplicatesFailsAfterTheOldOneWent) {
  RecreateIndex("idx_value", "donor_list_gifts_payment_subtype", "value", false);
  Exec("INSERT INTO donor_list_gifts_payment_subtype ([value]) VALUES ('Cash')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype ([value]) VALUES ('Cash')");
  EXPECT_THROW(RecreateIndex("idx_value", "donor_list_gifts_payment_subtype", "value", true), com::ComError);
  EXPECT_EQ(Count("donor_list_gifts_payment_subtype", "idx_value"), 0);
  EXPECT_THROW(RecreateIndex("idx_other", "donor_list_gifts_payment_subtype", "no_such_column", false),
               com::ComError);
}

TEST_F(IndexHelpersTest, DroppingWhatIsNotThereIsNoFailure) {
  EXPECT_NO_THROW(DropIndex("no_such_index", "donor_donors"));
  EXPECT_NO_THROW(DropIndex("type", "no_such_table"));
  EXPECT_NO_THROW(DropIndex("type", ""));  // not even a statement: passed over all the same
  EXPECT_EQ(Count("donor_donors", "type"), 1);
  DropIndex("type", "donor_donors");
  EXPECT_EQ(Count("donor_donors", "type"), 0);
}

TEST_F(IndexHelpersTest, OtherFailuresOfAToleratedDropArePassedOverToo) {
  // A missing table, and a statement that fails for another reason (here its syntax).
  EXPECT_NO_THROW(ExecuteIgnoringErrors("DROP TABLE no_such_table"));
  EXPECT_NO_THROW(ExecuteIgnoringErrors("DROP TABLE"));
  EXPECT_NO_THROW(DocumentTarget().TryExecute("DROP TABLE"));
  EXPECT_TRUE(HasTable("donor_donors"));
}

}  // namespace
}  // namespace benivo::testupgrade
