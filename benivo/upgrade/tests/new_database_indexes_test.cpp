// The sign-in's mend of a file at 31 that lacks an index a new file has: the index made, once,
// and nothing made on a file that lacks none.
#include <gtest/gtest.h>

#include <algorithm>

#include "database_shape.h"
#include "datastore/DataStoreJet.h"
#include "datastore/JetTemplate.h"
#include "sql/translator.h"
#include "upgrade/NewDatabaseIndexes.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using com::Variant;

// The test's file is a new database, as the program makes one.
class NewFileIndexesTest : public UpgradeTest {
 protected:
  void MakeFile() override { JetTemplate::Write(path); }
  void SetUp() override {
    UpgradeTest::SetUp();
    SetNewDatabaseIndexesMender(modUpgrade::NewDatabaseIndexesLacking, modUpgrade::MendNewDatabaseIndexes);
  }
  void TearDown() override {
    SetNewDatabaseIndexesMender(nullptr, nullptr);
    UpgradeTest::TearDown();
  }
  DataStoreJet& Store() { return dynamic_cast<DataStoreJet&>(*doc->DataStore()); }
  ado::Connection& Connection() {
    const Variant connection = com::Call(modDocHelper::GetConnectionManager(), "GetConnection");
    return *dynamic_cast<ado::Connection*>(connection.RawDispatch());
  }
  // The plan of the donor list's first page (as the donor list writes it) on the document's own
  // connection, its steps joined by "; ".
  std::string DonorListPlan() {
    const std::string page = sql::Translate(
        "SELECT TOP 50 id, display, citystate, phone, email, entitytype FROM donor_donors WHERE deleted = 0 ORDER BY "
        "display, id",
        sql::Dialect::Jet, sql::Target::SQLite);
    Variant rs = com::Call(doc, "Execute", "EXPLAIN QUERY PLAN " + page);
    std::string plan;
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
      plan += (plan.empty() ? "" : "; ") + com::Get(com::Call(rs, "Fields", std::string("detail")), "Value").ToDisplayString();
    com::Call(rs, "Close");
    return plan;
  }
  // 4,096 donors, none deleted, each of its own name.
  void FillDonors() {
    Exec("INSERT INTO donor_donors (display, deleted, entitytype) VALUES ('Ada', 0, 0)");
    for (int i = 0; i < 12; ++i)
      Exec("INSERT INTO donor_donors (display, deleted, entitytype) SELECT display & '" + std::to_string(i) +
           "', deleted, entitytype FROM donor_donors");
  }
  bool HasIndex(const std::string& table, const std::string& index) {
    const auto indexes = FileIndexesOf(Connection(), table);
    return std::any_of(indexes.begin(), indexes.end(), [&](const std::string& i) { return i.starts_with(index + ":"); });
  }
};

TEST_F(NewFileIndexesTest, ANewFileLacksNoIndex) {
  EXPECT_FALSE(modUpgrade::NewDatabaseIndexesLacking());
  EXPECT_EQ(modUpgrade::AddNewDatabaseIndexes(), std::vector<std::string>{});
  EXPECT_FALSE(Store().MendNewDatabaseIndexes());
}

// A file that reached 31 before the index joined the list gets it at its next sign-in, and only
// that one; the sign-in after makes none.
TEST_F(NewFileIndexesTest, TheSigninGivesAFileAt31TheIndexItLacksOnce) {
  Exec("DROP INDEX [idx_donor_donors_display] ON [donor_donors]");
  ASSERT_FALSE(HasIndex("donor_donors", "idx_donor_donors_display"));
  EXPECT_TRUE(modUpgrade::NewDatabaseIndexesLacking());
  Store().MendDatabase();
  EXPECT_TRUE(HasIndex("donor_donors", "idx_donor_donors_display"));
  EXPECT_EQ(modUpgrade::AddNewDatabaseIndexes(), std::vector<std::string>{});
  EXPECT_FALSE(Store().MendNewDatabaseIndexes()) << "a second sign-in";
}

// An index held under another name, over the same columns in order and as unique, serves; one
// over other columns under the name the list gives does not stand for it.
TEST_F(NewFileIndexesTest, AnIndexServesByItsColumnsUnderAnyName) {
  Exec("DROP INDEX [idx_donor_donors_lname] ON [donor_donors]");
  Exec("CREATE INDEX [idx_lname_fname] ON [donor_donors] ([lName], [fName])");
  Exec("DROP INDEX [idx_donor_donors_companyname] ON [donor_donors]");
  Exec("CREATE INDEX [idx_companyname_id] ON [donor_donors] ([CompanyName], [id])");
  EXPECT_EQ(modUpgrade::AddNewDatabaseIndexes(), std::vector<std::string>{"donor_donors.idx_donor_donors_companyname"});
}

// The index step drops and makes the donors' indexes on a file whose statistics the connection
// has loaded: the dropped indexes' statistics go with them and the new ones have none, so the
// connection would read the donor list through the deleted flag's index and sort every donor.
// Their statistics made anew on the same connection, its first page walks the display index.
TEST_F(NewFileIndexesTest, AfterTheIndexStepTheSameConnectionReadsTheDonorListByItsDisplayIndex) {
  FillDonors();
  Exec("ANALYZE");
  const std::string byDisplay = "SCAN donor_donors USING INDEX donor_donors.idx_donor_donors_display";
  ASSERT_EQ(DonorListPlan(), byDisplay);
  modUpgrade::DropTableIndexes("donor_donors", "");
  EXPECT_EQ(modUpgrade::AddNewDatabaseIndexes().size(), 5u);
  EXPECT_EQ(DonorListPlan(), byDisplay);
  // The sign-in's mend of one index does the same.
  Exec("DROP INDEX [idx_donor_donors_display] ON [donor_donors]");
  Store().MendDatabase();
  EXPECT_EQ(DonorListPlan(), byDisplay);
}

}  // namespace
}  // namespace benivo::testupgrade
