// Batch updates over the seeded database: each kind changes the records its list selects and
// nothing else, stamps them and writes each one's history entry; a donor another program
// holds is left with its gifts and named; bad values, a list of another type and a missing
// right are refused in words and leave every table as it was.
#include <unistd.h>

#include <algorithm>

#include "com/error.h"
#include "com/safearray.h"
#include "list_cases.h"
#include "sievra/BatchUpdate.h"
#include "datastore/RecordLock.h"
#include "testing/lock_holder_process.h"

namespace sievra::testing {
namespace {

using com::Variant;
using Values = std::vector<std::pair<std::string, std::string>>;

class BatchUpdateTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
#ifdef BV_HAS_PG
    OpenPg(std::string("Batch ") + ::testing::UnitTest::GetInstance()->current_test_info()->name());  // on SQL Server
#else
    OpenJet();
#endif
    // Seeded as on a file, whose plain statements write no gift amounts or donor figures: a
    // server's triggers that follow each change stand aside until the lists are stored.
    if (SqlServer()) Sql("SELECT set_config('bv.figures_deferred', 'on', false)");
    Seed(*this, SqlServer());
    Sql("INSERT INTO donor_list_status ([value], [order]) VALUES ('Active', 1)");
    Sql("INSERT INTO donor_list_status ([value], [order]) VALUES ('Lapsed', 2)");
    Sql("INSERT INTO donor_campaigns ([value], [order]) VALUES ('Spring', 1)");
    Sql("INSERT INTO donor_campaigns ([value], [order]) VALUES ('Gala', 2)");
    // Ann (1) has a home and a work e-mail address, the home one first; her mailing address
    // is 1, Di's (5) is 2; gift 1 (payment 1) is booked to the General Fund, and payments 1
    // and 3 have receipts.
    Sql("INSERT INTO donor_contactInfo_emails (FKdonorId, [name], [value]) VALUES (1, 'Home', 'ann@home.org')");
    Sql("INSERT INTO donor_contactInfo_emails (FKdonorId, [name], [value]) VALUES (1, 'Work', 'ann@work.org')");
    // USA is 3 and Canada 4: a new database's own countries come first ("no country", the United States).
    Sql("INSERT INTO donor_list_countries ([value], [order]) VALUES ('USA', 1)");
    Sql("INSERT INTO donor_list_countries ([value], [order]) VALUES ('Canada', 2)");
    Sql("INSERT INTO donor_contactInfo_addresses (FKdonorId, address1, city, FKcountry) VALUES (1, '9 Elm St', 'Boston', 3)");
    Sql("INSERT INTO donor_contactInfo_addresses (FKdonorId, address1, city, FKcountry) VALUES (5, '3 Oak Rd', 'Lowell', 3)");
    Sql("UPDATE donor_donors SET FKEmail = 1, FKEmail2 = 2, FKMailing = 1 WHERE id = 1");
    Sql("UPDATE donor_donors SET FKMailing = 2 WHERE id = 5");
    Sql("INSERT INTO donor_funds ([value], [order]) VALUES ('Building', 2)");
    Sql("INSERT INTO donor_funds_accounts (FKFund, DonationType, FKCreditAccount, FKDebitAccount) VALUES (2, 1, 5, 1)");
    Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKCreditAccount, FKDebitAccount, [Active], "
        "[Action], [Amount]) VALUES (1, 1, 4, 1, " + benivo::modCommon::VToSQL(Variant(true), benivo::icBOOLEAN) + ", 'Gift', 100)");
    Sql("UPDATE donor_gifts_payments SET receiptNumber = 7 WHERE Id IN (1, 3)");
    if (SqlServer()) Sql("SELECT set_config('bv.figures_deferred', 'off', false)");
    const std::string byName = Sort("donor_display", "ASC");
    // Donors 1 and 5 (Baker, in MA too, is deleted); with NH also 2, who is in the group Board.
    ma = StoreList(ServicesVariant(), {"ma", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, byName, {}})->id;
    maNh = StoreList(ServicesVariant(), {"ma_nh", "donors", {{{"donor-state", "MA:NH"}}}, {}, {"donor_display"}, byName, {}})->id;
    // The gifts of more than 60: 1 (100), 3 (500, paid in two payments) and 5 (75).
    over60 = StoreList(ServicesVariant(), {"over60", "donations", {{{"donation-amount", "1:60:0"}}}, {},
                                           {"donation_date", "donation_amount"}, Sort("donation_amount", "DESC"), {}})->id;
  }
  com::ComPtr<BatchUpdate> Update(const std::string& kind, const Values& values) {
    auto u = com::MakeObject<BatchUpdate>();
    u->SetKind(kind);
    for (const auto& [name, value] : values) u->SetValue(name, Variant(value));
    return u;
  }
  std::vector<std::string> Lines(const std::string& query, std::size_t columns) {
    std::vector<std::string> out;
    for (const auto& r : Rows(query, columns)) {
      std::string line;
      for (std::size_t i = 0; i < r.size(); ++i) line += (i ? "|" : "") + (r[i] == "NULL" ? std::string() : r[i]);
      out.push_back(line);
    }
    return out;
  }
  std::int32_t ma = 0, maNh = 0, over60 = 0;
};

// The same cases on both dialects, under names of their own.
#ifdef BV_HAS_PG
class BatchUpdatePgTest : public BatchUpdateTest {};
#define BATCH_TEST(name) TEST_F(BatchUpdatePgTest, name)
#else
#define BATCH_TEST(name) TEST_F(BatchUpdateTest, name)
#endif

constexpr const char* kGroups = "SELECT FKdonorId, FKGroupId FROM donor_donorgroups ORDER BY FKGroupId, FKdonorId";

BATCH_TEST(EachKindChangesTheListsRecordsAndNothingElse) {
  const std::string canada = Scalar("SELECT id FROM donor_list_countries WHERE [value] = 'Canada'").ToDisplayString();
  struct Case {
    const char* kind;
    Values values;
    const char* list;
    std::string query;  // the column the update touches, of every row of its table
    std::size_t columns;
    std::int32_t changed;
    std::vector<std::string> after;
    std::int32_t skipped = 0;
    std::string reason;
  } cases[] = {
      // The cases run in turn on one database: the groups' cases build on each other.
      {"addto-groups", {{"group", "2"}}, "ma", kGroups, 2, 2, {"2|1", "4|1", "1|2", "5|2"}},
      // Pat is in Board already: not added twice, not counted.
      {"addto-groups", {{"group", "1"}}, "ma_nh", kGroups, 2, 2, {"1|1", "2|1", "4|1", "5|1", "1|2", "5|2"}},
      {"removefrom-groups", {{"group", "1"}}, "ma_nh", kGroups, 2, 3, {"4|1", "1|2", "5|2"}},
      {"change-status", {{"status", "2"}}, "ma", "SELECT id, FKstatus FROM donor_donors ORDER BY id", 2, 2,
       {"1|2", "2|", "3|", "4|", "5|2"}},
      {"change-membersince", {{"date", "3/15/2024"}}, "ma", "SELECT id, memberSince FROM donor_donors ORDER BY id", 2, 2,
       {"1|3/15/2024", "2|", "3|", "4|", "5|3/15/2024"}},
      {"change-contactpreferences", {{"donotcall", "1"}, {"donotmail", "0"}, {"donotemail", "1"}, {"donotsolicit", "0"}}, "ma",
       "SELECT id, doNotCall, doNotMail, doNotEmail, doNotSolicit FROM donor_donors ORDER BY id", 5, 2,
       {"1|1|0|1|0", "2||||", "3||||", "4||||", "5|1|0|1|0"}},
      {"change-donorcustomfield", {{"field", "3"}, {"value", "Gold"}}, "ma_nh",
       "SELECT id, Custom3 FROM donor_donors ORDER BY id", 2, 3, {"1|Gold", "2|Gold", "3|", "4|", "5|Gold"}},
      {"change-donorcustomfield", {{"field", "150"}, {"value", "12.5"}}, "ma",
       "SELECT id, Custom150 FROM donor_donors ORDER BY id", 2, 2, {"1|12.5", "2|", "3|", "4|", "5|12.5"}},
      {"acknowledge-donations", {{"date", "1/2/2025"}, {"how", "Letter"}}, "over60",
       "SELECT Id, Acknowledged, acknowledgedDate, howAcknowledged FROM donor_gifts ORDER BY Id", 4, 3,
       {"1|True|1/2/2025|Letter", "2|False||", "3|True|1/2/2025|Letter", "4|False||", "5|True|1/2/2025|Letter", "6|False||"}},
      {"change-campaign", {{"campaign", "2"}}, "over60", "SELECT Id, FKcampaign FROM donor_gifts ORDER BY Id", 2, 3,
       {"1|2", "2|0", "3|2", "4|0", "5|2", "6|0"}},
      // A value with a quote is a value, never SQL.
      {"change-solicitor", {{"solicitor", "Sam O'Neil"}}, "over60", "SELECT Id, solicitor FROM donor_gifts ORDER BY Id", 2, 3,
       {"1|Sam O'Neil", "2|", "3|Sam O'Neil", "4|", "5|Sam O'Neil", "6|"}},
      {"change-profile", {{"profile", "1"}}, "ma", "SELECT id, [profile], lastAction FROM donor_donors ORDER BY id", 3, 2,
       {"1|1|Edited", "2||Edited", "3||", "4||", "5|1|Edited"}},
      // Everyone in the lists has given: no donor becomes an affiliate; back to donors they all go.
      {"change-affiliate", {{"entitytype", "1"}}, "ma_nh", "SELECT id, entitytype FROM donor_donors ORDER BY id", 2, 0,
       {"1|", "2|", "3|", "4|", "5|"}, 3,
       "A Donor that has donations, soft-credit recognitions or recurring donation profiles cannot be changed to an Affiliate Donor."},
      {"change-affiliate", {{"entitytype", "0"}}, "ma", "SELECT id, entitytype FROM donor_donors ORDER BY id", 2, 2,
       {"1|0", "2|", "3|", "4|", "5|0"}},
      // The work address comes first, the home one takes its place second; Di has no work address.
      {"primaryemail", {{"emailname", "Work"}}, "ma",
       "SELECT id, FKEmail, emailName, email, FKEmail2, email2 FROM donor_donors ORDER BY id", 6, 1,
       {"1|2|Work|ann@work.org|1|ann@home.org", "2|||||", "3|||||", "4|||||", "5|||||"}, 1,
       "The donor has no e-mail address named Work."},
      {"change-country", {{"country", canada}, {"addresses", "mailing"}}, "ma_nh",
       "SELECT id, country FROM donor_donors ORDER BY id", 2, 2, {"1|Canada", "2|", "3|", "4|", "5|Canada"}, 1,
       "The donor has no mailing address."},
      // Organization profiles show the organization's name.
      {"change-organizationname", {{"name", "acme trust"}}, "ma", "SELECT id, CompanyName, [display] FROM donor_donors ORDER BY id",
       3, 2, {"1|acme trust|Acme Trust", "2||O'Brien, Pat", "3||Baker, Bo", "4||Clark, Cy", "5|acme trust|Acme Trust"}},
      {"change-displayname", {{"format", "0"}}, "ma_nh", "SELECT id, [display] FROM donor_donors ORDER BY id", 2, 3,
       {"1|Adams, X", "2|O'Brien, X", "3|Baker, Bo", "4|Clark, Cy", "5|Dunn, X"}},
      // By their organization profile: the organization, to the attention of the person.
      {"change-salutationaddressee", {{"format", "profile"}, {"formalsalutation", "1"}, {"informalsalutation", "0"},
                                      {"formaladdressee", "1"}, {"informaladdressee", "0"}}, "ma",
       "SELECT id, salutationFormal, addresseeFormal, salutationInformal FROM donor_donors ORDER BY id", 4, 2,
       {"1|X|acme trust\r\nATTN X Adams|", "2|||", "3|||", "4|||", "5|X|acme trust\r\nATTN X Dunn|"}},
      // Pat had no address: the new one is hers, and her mailing address (the last of the donors'
      // cases: it moves Pat to MA, a new database's state 23).
      {"change-address", {{"address1", "1 Main St"}, {"city", "Salem"}, {"state", "23"}, {"zip", "01970"}}, "ma_nh",
       "SELECT d.id, a.address1, a.city, d.citystate, d.country FROM donor_donors d LEFT JOIN donor_contactInfo_addresses a "
       "ON a.id = d.FKMailing ORDER BY d.id",
       5, 3, {"1|1 Main St|Salem|Salem, MA 01970|", "2|1 Main St|Salem|Salem, MA 01970|", "3||||", "4||||",
              "5|1 Main St|Salem|Salem, MA 01970|"}},
      // Gift 1's booking is reversed and booked again to the Building fund's accounts.
      {"change-fund", {{"fund", "2"}}, "over60",
       "SELECT t.FKPayment, t.FKFund, t.FKCreditAccount, t.FKDebitAccount, t.[Active], t.[Action], t.[Amount], g.FKfund FROM "
       "(donor_gifts_payments_transactions t INNER JOIN donor_gifts_payments p ON p.Id = t.FKPayment) INNER JOIN donor_gifts g "
       "ON g.Id = p.giftId ORDER BY t.id", 8, 3,
       {"1|1|4|1|False|Gift|100|2", "1|2|5|1|True|Gift|100|2", "1|1|1|4|False|Void|100|2"}},
      // Gift 3 is paid in two payments: left.
      {"change-donation-amount", {{"amount", "80"}}, "over60",
       "SELECT p.giftId, p.actualAmount, g.Amount FROM donor_gifts_payments p INNER JOIN donor_gifts g ON g.Id = p.giftId "
       "ORDER BY p.Id", 3, 2, {"1|80|80", "2|50|", "3|250|", "3|250|", "4|20|", "5|80|80", "6|30|"}, 1,
       "A donation paid in more than one payment, split among funds, or a pledge has no one amount to change; change it on its own page."},
      {"change-donation-amount", {{"amount", "80"}}, "over60",
       "SELECT FKPayment, FKFund, [Active], [Action], [Amount] FROM donor_gifts_payments_transactions ORDER BY id", 5, 2,
       {"1|1|False|Gift|100", "1|2|False|Gift|100", "1|1|False|Void|100", "1|2|True|Gift|80", "1|2|False|Void|100"}, 1,
       "A donation paid in more than one payment, split among funds, or a pledge has no one amount to change; change it on its own page."},
      {"reset-donationreceipts", {{"receipt", "1"}}, "over60",
       "SELECT Id, receiptNumber, receipt FROM donor_gifts_payments ORDER BY Id", 3, 2,
       {"1|0|True", "2|0|False", "3|0|True", "4|0|False", "5|0|False", "6|0|False", "7|0|False"}, 1,
       "The donation has no receipt number or date."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " over " + c.list);
    const std::int32_t list = std::string(c.list) == "ma" ? ma : std::string(c.list) == "ma_nh" ? maNh : over60;
    auto u = Update(c.kind, c.values);
    EXPECT_EQ(u->Problem(), "");
    const std::int32_t entries = Scalar("SELECT COUNT(*) FROM history").ToInt32();
    EXPECT_EQ(u->Run(list), c.changed);
    EXPECT_EQ(Lines(c.query, c.columns), c.after);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM history").ToInt32() - entries, c.changed) << "one entry for each record changed";
    EXPECT_EQ(u->Skipped(), c.skipped);
    EXPECT_EQ(u->SkipReason(), c.reason);
  }
}

// A saved list's members are its rows of the empty list GUID; a list of the e-mail service
// takes only donors with a primary address; the donors' list texts are rewritten through the
// donors module's list manager in the run.
// A list's record ids as a subquery are its own statement read for the record id alone: the
// records of a list of donors and of a list of payments, with the columns the list shows left
// as they were; a statement over them reads them in one go.
BATCH_TEST(AListsRecordIdsAreItsStatementReadForTheIdAlone) {
  struct Case {
    std::int32_t list;
    const char* records;  // the records' table and id column
    std::vector<std::string> ids;  // none: those the list's own rows name
  };
  const Case cases[] = {{ma, "id FROM donor_donors WHERE id", {"1", "5"}},
                        {maNh, "id FROM donor_donors WHERE id", {"1", "2", "5"}},
                        {over60, "Id FROM donor_gifts_payments WHERE Id", {}}};
  for (const Case& c : cases) {
    const com::Variant smart = com::Call(com::Get(ServicesVariant(), "ListManager"), "GetList", c.list);
    ASSERT_TRUE(AsSmartList(smart));
    const std::string shown = com::Get(smart, "SelectXML").ToString();
    const std::string ids = AsSmartList(smart)->RecordIdsQuery();
    const std::string head = "SELECT listRecords.";
    ASSERT_EQ(ids.rfind(head, 0), 0u) << ids;
    std::vector<std::string> expected = c.ids;
    if (expected.empty()) {
      const std::string idField = ids.substr(head.size(), ids.find(' ', head.size()) - head.size());
      expected = Ids(com::Get(com::Get(smart, "ItemList"), "Recordset"), idField);
      std::sort(expected.begin(), expected.end());
      ASSERT_FALSE(expected.empty());
    }
    EXPECT_EQ(Lines(std::string("SELECT ") + c.records + " IN (" + ids + ") ORDER BY 1", 1), expected) << c.records;
    EXPECT_EQ(com::Get(smart, "SelectXML").ToString(), shown);
  }
}

BATCH_TEST(MailingListsChangeOnlyTheSavedListsMembers) {
  std::vector<std::vector<std::int32_t>> written;
  auto listManage = NewBag();
  listManage->On("WriteDonorsMailingListsAggregates", [&written](std::span<com::Variant> a) {
    std::vector<std::int32_t> ids;
    for (const Variant& v : a[0].Deref().RawArray()->items()) ids.push_back(v.ToInt32());
    written.push_back(ids);
    return Variant();
  });
  auto donorModule = NewBag(modules->Get("donor").ToDispatch());
  donorModule->Set("ListManage", AsVariant(listManage));
  modules->Set("donor", AsVariant(donorModule));
  Sql("INSERT INTO donor_list_mailinglists ([value], contentType) VALUES ('News', -1)");
  Sql("INSERT INTO donor_list_mailinglists ([value], contentType, emailservicelistid) VALUES ('Service', -1, 'x1')");
  const std::string news = Scalar("SELECT Max(id) FROM donor_list_mailinglists WHERE [value] = 'News'").ToDisplayString();
  const std::string service = Scalar("SELECT Max(id) FROM donor_list_mailinglists WHERE [value] = 'Service'").ToDisplayString();
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + news + ", 5, '{RUN}')");
  const std::string members = "SELECT FKListId, FKContentId, ListGuid FROM donor_mailing_lists WHERE FKListId IN (" + news +
                              ", " + service + ") ORDER BY FKListId, FKContentId, ListGuid";
  const std::string stamped = "SELECT id FROM donor_donors WHERE mailinglistdatelastupdate IS NOT NULL ORDER BY id";

  // The lists offered are the donors' lists a user sees: the hidden common list of the mailings
  // ("Donor Letters") and the donations' lists are not among them.
  std::vector<std::string> offered;
  for (const auto& row : Rows(Update("addto-mailinglists", {})->Choices("list"))) offered.push_back(row[1]);
  EXPECT_EQ(offered, (std::vector<std::string>{"News", "Service"}));

  EXPECT_EQ(Update("addto-mailinglists", {{"list", news}})->Run(ma), 2);  // Di's run row is no membership
  EXPECT_EQ(Lines(members, 3), (std::vector<std::string>{news + "|1|", news + "|5|", news + "|5|{RUN}"}));
  EXPECT_TRUE(Lines(stamped, 1).empty());  // not a list of the service

  auto toService = Update("addto-mailinglists", {{"list", service}});
  EXPECT_EQ(toService->Run(ma), 1);
  EXPECT_EQ(toService->Skipped(), 1);
  EXPECT_EQ(toService->SkipReason(),
            "1 donor has no primary e-mail address and cannot be added to a mailing list of the e-mail service.");
  EXPECT_EQ(Lines(members, 3), (std::vector<std::string>{news + "|1|", news + "|5|", news + "|5|{RUN}", service + "|1|"}));
  EXPECT_EQ(Lines(stamped, 1), std::vector<std::string>{"1"});

  EXPECT_EQ(Update("removefrom-mailinglists", {{"list", news}})->Run(ma), 2);
  EXPECT_EQ(Lines(members, 3), (std::vector<std::string>{news + "|5|{RUN}", service + "|1|"}));
  EXPECT_EQ(written, (std::vector<std::vector<std::int32_t>>{{1, 5}, {1}, {1, 5}}));

  // A failed rewrite of the texts takes the run's change back.
  listManage->On("WriteDonorsMailingListsAggregates", [](std::span<com::Variant>) -> Variant {
    com::Raise(1717, "ListManage", "The texts could not be written.");
  });
  EXPECT_THROW(Update("addto-mailinglists", {{"list", news}})->Run(ma), com::ComError);
  EXPECT_EQ(Lines(members, 3), (std::vector<std::string>{news + "|5|{RUN}", service + "|1|"}));
}

// Notes and tasks are the actions module's rows: one action for each donor of the list, assigned
// to it (a task to its user too), and the donors themselves not edited; completing tasks by
// title completes each of their assignments and names the donors that had none open.
BATCH_TEST(NotesAndTasksAreWrittenForEachDonorAndCompletedByTitle) {
  Sql("INSERT INTO INTERNAL_users (fullName, roleId) VALUES ('Bo Admin', 1)");
  const std::string bo = Scalar("SELECT userId FROM INTERNAL_users WHERE fullName = 'Bo Admin'").ToDisplayString();
  const std::int32_t entries = Scalar("SELECT COUNT(*) FROM history").ToInt32();
  const auto donorsBefore = Lines("SELECT * FROM donor_donors ORDER BY id", 30);
  const std::string actions =
      "SELECT a.actionType, a.actionTitle, a.actionBody, a.actionGroup, a.actionOwner, a.actionFKPaymentId, s.assignFKEntityId, "
      "s.assignIsUser, s.assignState FROM actions_actions a INNER JOIN actions_assignments s ON s.assignFKActionId = a.actionId "
      "ORDER BY a.actionType, s.assignFKEntityId";
  // Each dialect orders yes and no its own way: the rows are compared sorted.
  auto sorted = [this](const std::string& query, std::size_t columns) {
    std::vector<std::string> rows = Lines(query, columns);
    std::sort(rows.begin(), rows.end());
    return rows;
  };

  EXPECT_EQ(Update("add-note", {{"title", "Called"}, {"body", "Left a message; O'Neil's number"}})->Run(ma), 2);
  EXPECT_EQ(Update("add-task", {{"title", "Thank"}, {"due", "3/15/2025"}, {"user", bo}})->Run(maNh), 3);
  const std::string task = "2|Thank||Task|7|0|", note = "4|Called|Left a message; O'Neil's number|Note|7|0|";
  std::vector<std::string> written = {task + "1|False|1", task + "2|False|1", task + "5|False|1", task + bo + "|True|1",
                                      task + bo + "|True|1", task + bo + "|True|1", note + "1|False|1", note + "5|False|1"};
  std::sort(written.begin(), written.end());
  EXPECT_EQ(sorted(actions, 9), written);
  EXPECT_EQ(Lines("SELECT DISTINCT actionDateTimePrimary FROM actions_actions WHERE actionType = 2", 1),
            std::vector<std::string>{"3/15/2025"});
  // The task's title is offered while a donor has it open.
  std::vector<std::string> offered;
  for (const auto& row : Rows(Update("complete-task", {})->Choices("title"))) offered.push_back(row[1]);
  EXPECT_EQ(offered, std::vector<std::string>{"Thank"});

  // Each task: its donor, the donor's and the user's assignment states, who completed it.
  const std::string states =
      "SELECT d.assignFKEntityId, d.assignState, u.assignState, a.actionCompletedBy FROM (actions_actions a INNER JOIN "
      "actions_assignments d ON d.assignFKActionId = a.actionId) INNER JOIN actions_assignments u ON u.assignFKActionId = "
      "a.actionId WHERE a.actionType = 2 AND d.assignIsUser = 0 AND u.assignIsUser <> 0 ORDER BY d.assignFKEntityId";
  auto complete = Update("complete-task", {{"title", "Thank"}});
  EXPECT_EQ(complete->Run(ma), 2);
  EXPECT_EQ(complete->Skipped(), 0);
  EXPECT_EQ(Lines(states, 4), (std::vector<std::string>{"1|8|8|7", "2|1|1|0", "5|8|8|7"}));
  complete = Update("complete-task", {{"title", "Thank"}});
  EXPECT_EQ(complete->Run(maNh), 1);
  EXPECT_EQ(complete->Skipped(), 2);
  EXPECT_EQ(complete->SkipReason(), "The donors have no open task titled \"Thank\".");
  EXPECT_TRUE(Rows(Update("complete-task", {})->Choices("title")).empty());

  EXPECT_EQ(Lines("SELECT * FROM donor_donors ORDER BY id", 30), donorsBefore);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM history").ToInt32(), entries);
}

BATCH_TEST(RefusalsNameTheFieldAndChangeNothing) {
  struct Case {
    const char* kind;
    Values values;
    std::string message;
    bool wrongList = false;
  } cases[] = {
      {"change-status", {}, "Choose the Status."},
      {"change-status", {{"status", "9"}}, "The Status chosen no longer exists; choose another."},
      {"change-status", {{"status", "1 OR 1=1"}}, "Choose the Status from its list."},
      {"change-membersince", {{"date", "2/30/2024"}}, "Enter the Member Since as a date (month/day/year), such as 3/15/2024."},
      {"change-membersince", {{"date", "next week"}}, "Enter the Member Since as a date (month/day/year), such as 3/15/2024."},
      {"change-donorcustomfield", {{"field", "150"}, {"value", "a lot"}}, "Enter the value as a number, such as 25 or 12.50."},
      {"change-donorcustomfield", {{"field", "50"}, {"value", "13/1/2024"}},
       "Enter the value as a date (month/day/year), such as 3/15/2024."},
      {"change-donorcustomfield", {{"value", "x"}}, "Choose the Field."},
      {"addto-groups", {{"group", "7"}}, "The Group chosen no longer exists; choose another."},
      {"acknowledge-donations", {{"how", "Letter"}}, "Enter the Date Acknowledged."},
      {"change-solicitor", {{"solicitor", std::string(256, 'x')}}, "The Solicitor is longer than 255 characters."},
      {"change-profile", {{"profile", "2"}}, "Choose the Profile from its list."},
      {"change-affiliate", {}, "Choose the Donor or Affiliate."},
      {"primaryemail", {{"emailname", "Fax"}}, "No donor has an E-mail Address named \"Fax\"; choose one from the list."},
      {"change-address", {{"city", "Salem"}}, "Enter the Address."},
      {"change-address", {{"address1", "1 Main St"}, {"state", "99"}}, "The State chosen no longer exists; choose another."},
      {"change-country", {{"country", "1"}, {"addresses", "some"}}, "Choose the Addresses from its list."},
      {"change-salutationaddressee", {{"format", "0"}, {"formalsalutation", "0"}, {"informalsalutation", "0"},
                                      {"formaladdressee", "0"}, {"informaladdressee", "0"}},
       "Choose at least one of the salutations and addressees to write."},
      {"change-organizationname", {{"name", std::string(256, 'x')}}, "The Organization Name is longer than 255 characters."},
      {"change-fund", {{"fund", "9"}}, "The Fund chosen no longer exists; choose another."},
      {"change-donation-amount", {{"amount", "-5"}}, "Enter the New Amount as an amount of money above 0, such as 25 or 12.50."},
      {"change-donation-amount", {{"amount", "12.345"}}, "Enter the New Amount as an amount of money above 0, such as 25 or 12.50."},
      {"add-note", {{"body", "Met at the gala"}}, "Enter the Title."},
      {"add-note", {{"title", "Met"}, {"body", std::string(30001, 'x')}}, "The Note is longer than 30000 characters."},
      {"add-task", {{"title", "Call"}, {"due", "2/30/2025"}, {"user", "7"}},
       "Enter the Due Date as a date (month/day/year), such as 3/15/2024."},
      {"add-task", {{"title", "Call"}, {"due", "3/1/2025"}}, "Choose the User."},
      {"add-task", {{"title", "Call"}, {"due", "3/1/2025"}, {"user", "999"}},
       "The User chosen can no longer sign in; choose another."},
      {"complete-task", {{"title", "Nothing'; DROP TABLE x"}},
       "No open task is titled \"Nothing'; DROP TABLE x\"; choose one from the list."},
      {"change-status", {{"status", "1"}}, "The SmartList \"over60\" is not a list of donors.", true},
  };
  const auto donorsBefore = Lines("SELECT * FROM donor_donors ORDER BY id", 30);
  const auto giftsBefore = Lines("SELECT * FROM donor_gifts ORDER BY Id", 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + (" -> " + c.message));
    auto u = Update(c.kind, c.values);
    if (!c.wrongList) EXPECT_EQ(u->Problem(), c.message);
    try {
      u->Run(c.wrongList ? over60 : ma);
      ADD_FAILURE() << "ran";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), c.message);
    }
  }
  denied.insert("settings/other");
  try {
    Update("change-status", {{"status", "1"}})->Run(ma);
    ADD_FAILURE() << "ran without the right";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "You are not allowed to run batch updates.");
  }
  EXPECT_EQ(Lines("SELECT * FROM donor_donors ORDER BY id", 30), donorsBefore);
  EXPECT_EQ(Lines("SELECT * FROM donor_gifts ORDER BY Id", 30), giftsBefore);
  EXPECT_EQ(Lines(kGroups, 2), (std::vector<std::string>{"2|1", "4|1"}));
}

#ifndef BV_HAS_PG
// The record lock every save of a donor or of its gifts takes: another program holding donor 1
// (Ann) keeps her and her gifts out of a run, which names her and its holder; every record it
// changes is stamped "Edited" by the user and has its history entry with its links, and the
// run leaves no lock row of its own. Once the holder has gone, its stale row is taken over.
TEST_F(BatchUpdateTest, ADonorHeldElsewhereIsLeftAndNamedTheOthersAreEditedWithTheirHistory) {
  const std::string path = (dir / "lists.bds").string();
  testing_support::LockHolderProcess holder([path](const std::function<void(bool)>& hold) {
    auto other = com::MakeObject<benivo::DocumentProvider>();
    other->SetDocumentType(0, true);
    other->Load(path, "Ada");
    other->OpenDataStore();
    com::Variant message(std::string("held"));
    hold(com::Get(com::Call(com::Variant(other.get()), "GetLock", std::string("donor"), std::int32_t{1}, message), "Locked").ToBool());
  });
  ASSERT_TRUE(holder.Holding());
  const std::string user = "7";  // the signed-in user of the fixture
  struct Case {
    const char* kind;
    Values values;
    std::int32_t list;
    std::string query;
    std::size_t columns;
    std::int32_t changed, held;
    std::vector<std::string> after;
    std::vector<std::string> history;  // the new entries: description, then its links
  } cases[] = {
      {"change-status", {{"status", "2"}}, ma, "SELECT id, FKstatus, lastAction FROM donor_donors ORDER BY id", 3, 1, 1,
       {"1||", "2||", "3||", "4||", "5|2|Edited"}, {"Edited donor \"Dunn, [Di]\"|1:5"}},
      {"addto-groups", {{"group", "2"}}, maNh, kGroups, 2, 2, 1, {"2|1", "4|1", "2|2", "5|2"},
       {"Edited donor \"O'Brien, Pat\"|1:2", "Edited donor \"Dunn, [Di]\"|1:5"}},
      {"change-campaign", {{"campaign", "2"}}, over60, "SELECT Id, FKcampaign, lastAction FROM donor_gifts ORDER BY Id", 3, 2, 1,
       {"1|0|", "2|0|", "3|2|Edited", "4|0|", "5|2|Edited", "6|0|"},
       {"Edited donation of $500.00 given on " + Scalar("SELECT actualDate FROM donor_gifts_payments WHERE giftId = 3").ToString() +
            " by \"O'Brien, Pat\".|1:2|8:3",
        "Edited donation of $75.00 given on " + Scalar("SELECT actualDate FROM donor_gifts_payments WHERE giftId = 5").ToString() +
            " by \"Dunn, [Di]\".|1:5|8:5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::int32_t last = Scalar("SELECT COUNT(*) FROM history").ToInt32() == 0 ? 0 : Scalar("SELECT MAX(Id) FROM history").ToInt32();
    auto u = Update(c.kind, c.values);
    EXPECT_EQ(u->Run(c.list), c.changed);
    EXPECT_EQ(u->Held(), c.held);
    EXPECT_EQ(u->HeldReason().rfind("\"Adams, Ann\" is currently being edited by ", 0), 0u) << u->HeldReason();
    EXPECT_NE(u->HeldReason().find(". Run the update again for them when they are free."), std::string::npos);
    EXPECT_EQ(Lines(c.query, c.columns), c.after);
    std::vector<std::string> entries;
    for (const auto& h : Rows("SELECT Id, Description, UserId, [Action] FROM history WHERE Id > " + std::to_string(last) + " ORDER BY Id", 4)) {
      EXPECT_EQ(h[2], user);
      EXPECT_EQ(h[3], "2");
      std::string line = h[1];
      for (const auto& l : Lines("SELECT EntityCategory, EntityId FROM history_entities WHERE HistoryId = " + h[0] +
                                     " ORDER BY EntityCategory", 2))
        line += "|" + l.substr(0, l.find('|')) + ":" + l.substr(l.find('|') + 1);
      entries.push_back(line);
    }
    EXPECT_EQ(entries, c.history);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_locks").ToInt32(), 1) << "only the holder's row";
  }
  holder.Kill();
  auto u = Update("change-status", {{"status", "1"}});
  EXPECT_EQ(u->Run(ma), 2);
  EXPECT_EQ(u->Held(), 0);
  EXPECT_EQ(u->HeldReason(), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_locks").ToInt32(), 0) << "the stale row was taken over and let go";
}
#endif

// On both engines: a donor another user holds is left out of a run and named with its holder,
// the others changed. The holder, Bea, took the lock in this program (a second sign-in on its
// own connection), so her row stands for a live holder on either engine, and outlives the run.
BATCH_TEST(ADonorAnotherUserHoldsIsLeftOutAndNamed) {
  auto bea = com::MakeObject<hostdouble::User>();
  bea->userId = 9, bea->name = "Bea";
  donorApp->security->users->users.push_back(bea);
  Sql("INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) VALUES ('donor', 1, 9, " +
      benivo::modCommon::VToSQL(Variant(benivo::RecordLock::OwnComputerName()), benivo::icSTRING) + ", " +
      benivo::modCommon::VToSQL(Variant(com::Date{benivo::clock::Now()}), benivo::icDATE) + ", " +
      std::to_string(::getpid()) + ")");
  struct Case {
    const char* kind;
    Values values;
    std::int32_t list;
    std::string query;
    std::int32_t changed;
    std::vector<std::string> after;
  } cases[] = {
      {"change-status", {{"status", "2"}}, ma, "SELECT id, FKstatus FROM donor_donors ORDER BY id", 1,
       {"1|", "2|", "3|", "4|", "5|2"}},
      {"change-campaign", {{"campaign", "2"}}, over60, "SELECT Id, FKcampaign FROM donor_gifts ORDER BY Id", 2,
       {"1|0", "2|0", "3|2", "4|0", "5|2", "6|0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto u = Update(c.kind, c.values);
    EXPECT_EQ(u->Run(c.list), c.changed);
    EXPECT_EQ(u->Held(), 1);
    EXPECT_EQ(u->HeldReason(), "\"Adams, Ann\" is currently being edited by Bea. Run the update again for them when they are free.");
    EXPECT_EQ(Lines(c.query, 2), c.after);
    EXPECT_EQ(Lines("SELECT [record], [user] FROM INTERNAL_locks", 2), (std::vector<std::string>{"1|9"}));
  }
}

// One user action is one transaction: when a statement of a run fails, what came before it in
// the same run (the counts, the addresses, the ledger rows) leaves nothing, and every table is
// as it was. The last statement of each run is refused: by a trigger on SQLite, by a check on
// the server.
BATCH_TEST(AFailingStatementLeavesEveryTableAsItWas) {
  struct Case {
    const char* kind;
    Values values;
    const char* list;
    const char* table;
    std::string allowed;  // what the table's rows may hold, "@" before each column
  } cases[] = {
      {"change-status", {{"status", "1"}}, "ma", "donor_donors", "@FKstatus IS NULL OR @FKstatus <> 1"},
      {"change-address", {{"address1", "1 Main St"}}, "ma_nh", "donor_donors", "@address1 IS NULL OR @address1 <> '1 Main St'"},
      {"change-displayname", {{"format", "0"}}, "ma_nh", "donor_donors", "@lName <> 'Dunn' OR @display <> 'Dunn, X'"},
      {"change-fund", {{"fund", "2"}}, "over60", "donor_gifts", "@FKfund <> 2"},
      {"change-donation-amount", {{"amount", "80"}}, "over60", "donor_gifts", "@Amount <> 80"},
  };
  const char* tables[] = {"SELECT * FROM donor_donors ORDER BY id", "SELECT * FROM donor_contactInfo_addresses ORDER BY id",
                          "SELECT * FROM donor_gifts ORDER BY Id", "SELECT * FROM donor_gifts_payments ORDER BY Id",
                          "SELECT * FROM donor_gifts_payments_transactions ORDER BY id"};
  auto columns = [](std::string text, const std::string& prefix) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, prefix);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    if (SqlServer())
      Sql(std::string("ALTER TABLE ") + c.table + " ADD CONSTRAINT refuse CHECK (" + columns(c.allowed, "") + ")");
    else
      Sql(std::string("CREATE TRIGGER refuse BEFORE UPDATE ON ") + c.table + " WHEN NOT (" + columns(c.allowed, "NEW.") +
          ") BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::vector<std::vector<std::string>> before;
    for (const char* t : tables) before.push_back(Lines(t, 30));
    const std::int32_t list = std::string(c.list) == "ma" ? ma : std::string(c.list) == "ma_nh" ? maNh : over60;
    EXPECT_THROW(Update(c.kind, c.values)->Run(list), com::ComError);
    for (std::size_t i = 0; i < std::size(tables); ++i) EXPECT_EQ(Lines(tables[i], 30), before[i]) << tables[i];
    Sql(SqlServer() ? std::string("ALTER TABLE ") + c.table + " DROP CONSTRAINT refuse" : std::string("DROP TRIGGER refuse"));
  }
}

}  // namespace
}  // namespace sievra::testing
