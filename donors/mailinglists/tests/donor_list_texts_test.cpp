// A donor's list texts in its aggregate row, over a Jet file from the schema description: the
// row is inserted with its texts and, when it exists, updated; the refresh writes the row for
// whatever id it is given; a list read that fails is told under both members' names.
#include <gtest/gtest.h>

#include <string>

#include "com/late.h"
#include "com/strings.h"
#include "fixture.h"
#include "mailinglists/MailingLists.h"
#include "mailinglists/Register.h"

namespace donors::mailinglists::testing {
namespace {

using com::Variant;

class DonorListTextsTest : public contact::testing::ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    static bool registered = (RegisterMailingListClasses(com::ClassRegistry::Instance()), true);
    (void)registered;
    OpenJet();
  }
  std::int32_t NewList(const std::string& name, std::int32_t order, std::int32_t contentType = -1,
                       bool visible = true) {
    Sql("INSERT INTO donor_list_mailinglists ([value], contentType, [order], visible) VALUES ('" + name + "', " +
        std::to_string(contentType) + ", " + std::to_string(order) + ", " + (visible ? "True" : "False") + ")");
    return Scalar("SELECT Max(id) FROM donor_list_mailinglists").ToInt32();
  }
  void Member(std::int32_t record, std::int32_t list, const std::string& guid = "") {
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(list) + ", " +
        std::to_string(record) + ", '" + guid + "')");
  }
  std::string Texts(std::int32_t donor, const char* column) {
    return Scalar(std::string("SELECT ") + column + " FROM donor_ext_aggregates WHERE FKDonorId = " +
                  std::to_string(donor))
        .ToString();
  }
  // The statements on the aggregate table since `from`, cut to their verbs.
  std::vector<std::string> AggregateWrites(std::size_t from) const {
    std::vector<std::string> out;
    const auto& all = app->document->statements;
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i].find("donor_ext_aggregates") != std::string::npos) out.push_back(all[i].substr(0, all[i].find(' ')));
    return out;
  }
  com::ComPtr<ListManage> lists = com::MakeObject<ListManage>();
};

// A first refresh inserts the row with its texts; a later one finds the row taken and updates
// it. A record id without a donor row gets its aggregate row all the same.
TEST_F(DonorListTextsTest, TheRowIsInsertedWithItsTextsAndUpdatedWhenItExists) {
  const std::int32_t board = NewList("Board", 1), gala = NewList("Spring Gala", 2);
  const struct {
    const char* name;
    bool donor;
  } cases[] = {{"a donor", true}, {"an id without a donor", false}};
  std::int32_t next = 90000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t id = c.donor ? InsertDonor({{"display", "'Ada Byron'"}}) : ++next;
    Member(id, board), Member(id, gala);
    const std::string row = " FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(id);
    std::size_t from = app->document->statements.size();
    ASSERT_TRUE(lists->UpdateDonorMailingListsAggregates(id));
    EXPECT_EQ(AggregateWrites(from), std::vector<std::string>{"INSERT"});
    EXPECT_EQ(Scalar("SELECT FKMailingListIdString" + row).ToString(),
              "~" + std::to_string(board) + "~~" + std::to_string(gala) + "~");
    EXPECT_EQ(Scalar("SELECT MailingListNameString" + row).ToString(), "Board, Spring Gala");

    Sql("DELETE FROM donor_mailing_lists WHERE FKContentId = " + std::to_string(id) +
        " AND FKListId = " + std::to_string(board));
    from = app->document->statements.size();
    ASSERT_TRUE(lists->UpdateDonorMailingListsAggregates(id));
    EXPECT_EQ(AggregateWrites(from), (std::vector<std::string>{"INSERT", "UPDATE"}));
    EXPECT_EQ(Scalar("SELECT Count(*)" + row).ToInt32(), 1);
    EXPECT_EQ(Scalar("SELECT FKMailingListIdString" + row).ToString(), "~" + std::to_string(gala) + "~");
    EXPECT_EQ(Scalar("SELECT MailingListNameString" + row).ToString(), "Spring Gala");
  }
  EXPECT_TRUE(Reports().empty());
}

// Only the donor's visible donor lists of its own (no list GUID) count. A name that would take
// the names past 255 characters is left out, a later shorter one still goes in, and every id
// goes into the id text. Characters are counted, not bytes: 250 accented letters and ", Art"
// fill the 255 exactly.
TEST_F(DonorListTextsTest, OnlyVisibleDonorListsCountAndTheNamesStayWithin255) {
  std::string accented;
  for (int i = 0; i < 250; ++i) accented += "\xC3\xA9";  // é
  for (const std::string& longName : {std::string(250, 'L'), accented}) {
    SCOPED_TRACE(longName.substr(0, 2));
    const std::int32_t ada = InsertDonor({{"display", "'Ada Byron'"}});
    const std::int32_t first = NewList(longName, 1), gala = NewList("Spring Gala", 2), art = NewList("Art", 3);
    const std::int32_t hidden = NewList("Hidden", 4, -1, false), gifts = NewList("Gifts", 5, 2),
                       service = NewList("Service", 6);
    for (std::int32_t list : {first, gala, art, hidden, gifts}) Member(ada, list);
    Member(ada, service, "{5B0C7A1E-2F3D-4E6A-9B8C-1D2E3F4A5B6C}");

    ASSERT_TRUE(lists->UpdateDonorMailingListsAggregates(ada));
    auto tilde = [](std::int32_t id) { return "~" + std::to_string(id) + "~"; };
    EXPECT_EQ(Texts(ada, "FKMailingListIdString"), tilde(first) + tilde(gala) + tilde(art));
    EXPECT_EQ(Texts(ada, "MailingListNameString"), longName + ", Art");
    EXPECT_EQ(com::Utf16Length(Texts(ada, "MailingListNameString")), 255u);
    EXPECT_EQ(com::Get(lists->GetDonorMailingLists(Variant(ada)), "Count").ToInt32(), 3);
    Sql("DELETE FROM donor_list_mailinglists");
  }

  // A donor on no such list gets its row with two empty texts; an id with no donor reads no lists.
  const std::int32_t bob = InsertDonor({{"display", "'Bob Hope'"}});
  Member(bob, NewList("Hidden", 4, -1, false));
  ASSERT_TRUE(lists->UpdateDonorMailingListsAggregates(bob));
  EXPECT_EQ(Texts(bob, "FKMailingListIdString"), "");
  EXPECT_EQ(Texts(bob, "MailingListNameString"), "");
  EXPECT_EQ(com::Get(lists->GetDonorMailingLists(Variant(99999)), "Count").ToInt32(), 0);
  EXPECT_TRUE(Reports().empty());
}

// An insert refused for another reason than a taken key is told in the database's own words
// alone, no update follows, and the refresh still answers True.
TEST_F(DonorListTextsTest, AnInsertRefusedOtherwiseIsToldInTheDatabasesWords) {
  const std::int32_t ada = InsertDonor({{"display", "'Ada Byron'"}});
  Member(ada, NewList("Board", 1));
  Sql("DROP TABLE donor_ext_aggregates");
  const std::size_t from = app->document->statements.size();
  EXPECT_TRUE(lists->UpdateDonorMailingListsAggregates(ada));
  EXPECT_EQ(AggregateWrites(from), std::vector<std::string>{"INSERT"});
  const std::vector<std::string> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "The database engine cannot find the input table or query 'donor_ext_aggregates'. Make sure it "
                        "exists and that its name is spelled correctly.");
}

// The refresh reads the lists through GetDonorMailingLists: a read that fails is told there
// first, then the refresh fails on the missing lists under its own name and answers False.
TEST_F(DonorListTextsTest, AListReadThatFailsIsToldByBothMembers) {
  const std::int32_t ada = InsertDonor({{"display", "'Ada Byron'"}});
  Sql("DROP TABLE donor_mailing_lists");
  EXPECT_FALSE(lists->UpdateDonorMailingListsAggregates(ada));
  const std::vector<std::string> reports = Reports();
  ASSERT_GE(reports.size(), 2u);
  const std::string& read = reports[reports.size() - 2];
  EXPECT_EQ(read.rfind("Error Source::GetDonorMailingLists::", 0), 0u) << read;
  EXPECT_EQ(reports.back(), "Error Source::UpdateDonorMailingListsAggregates::Object variable or With block variable not set");
  EXPECT_EQ(Scalar("SELECT Count(*) FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(ada)).ToInt32(), 0);
}

}  // namespace
}  // namespace donors::mailinglists::testing
