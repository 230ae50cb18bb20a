// The membership handlers on a destination where donor 7 has a current membership of status
// type 1 and one of type 2: levels and statuses through their mappings, the membership of a
// status type found, the earlier membership inactivated only once the new row is saved, the selectors by
// configuration, the outstanding association; and the importer telling handlers of saved rows.
#include <gtest/gtest.h>

#include "handler_fixture.h"
#include "host/Application.h"
#include "importhandlers/MembershipHandler.h"
#include "importhandlers/cMapFields.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "tarvex/xField.h"

namespace bvhandler {
namespace {

// Each test gets its own source and destination tables, but the application object, the clock and
// the status and level mappings outlive the fixture object, so SetUp and TearDown have to put them
// in a known state.
class MembershipTest : public HandlerTest {
 protected:
  void SetUp() override {
    // Row 1 carries a status with blanks and in other case than the mapping, row 2 a status of
    // type 4 and no level, row 3 no status and a level that is not mapped. Tests pick a situation
    // by choosing the row.
    Exec(in, {"CREATE TABLE Donors (ID LONG, Status TEXT(20), Lvl TEXT(20), Assoc TEXT(5))",
              "INSERT INTO Donors VALUES (1, ' active ', 'gold', 'Y')", "INSERT INTO Donors VALUES (2, 'Lapsed', NULL, 'no')",
              "INSERT INTO Donors VALUES (3, NULL, 'Bronze', NULL)"});
    // Type 3 has two statuses, and the one with the higher Order is inserted first: 9 has Order 5,
    // 8 has Order 4. Inactivation is expected to write 8, so taking the first row inserted would
    // fail. Donor 7 holds memberships 11 (type 1) and 12 (type 2), donor 8 holds only 20 (type 1),
    // donor 9 holds none.
    Exec(out, {"CREATE TABLE donor_list_membership_statuses (Id LONG, StatusType LONG, [Order] LONG)",
               "INSERT INTO donor_list_membership_statuses VALUES (1, 1, 1)",
               "INSERT INTO donor_list_membership_statuses VALUES (2, 2, 2)",
               "INSERT INTO donor_list_membership_statuses VALUES (9, 3, 5)",
               "INSERT INTO donor_list_membership_statuses VALUES (8, 3, 4)",
               "CREATE TABLE donor_memberships (id LONG, FKDonorId LONG, FKMembershipStatus LONG, inactiveDate DATETIME, "
               "statusChangeDate DATETIME)",
               "INSERT INTO donor_memberships (id, FKDonorId, FKMembershipStatus) VALUES (11, 7, 1)",
               "INSERT INTO donor_memberships (id, FKDonorId, FKMembershipStatus) VALUES (12, 7, 2)",
               "INSERT INTO donor_memberships (id, FKDonorId, FKMembershipStatus) VALUES (20, 8, 1)",
               "CREATE TABLE vw_donor_memberships (MembershipId LONG, outstandingDues CURRENCY)",
               "INSERT INTO vw_donor_memberships VALUES (11, 0)", "INSERT INTO vw_donor_memberships VALUES (12, 25)"});
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
    // A fixed time lets the written inactiveDate and statusChangeDate be compared exactly.
    benivo::clock::SetNowForTesting(45000.5);
    // The mappings are shared by all handler objects of a class, so entries from an earlier test
    // would still be there without the reset.
    levels->Reset();
    statuses->Reset();
    levels->Add(4, "Gold", "2", "Annual", "Gold");
    // The third argument is the status type as text. Status 6 has type 4, which is neither of the
    // current types 1 and 2, so it never matches an existing membership.
    statuses->Add(1, "Active", "1", "ACTIVE");
    statuses->Add(2, "Grace", "2", "Grace");
    statuses->Add(6, "Lapsed", "4", "lapsed");
    Variant node;
    // Mode 3 is the transfer mode, in which GetValue looks values up; in mode 2 these handlers
    // answer Empty, or True for PROCESSMEMBERSHIP.
    levels->Init(node, 3);
    statuses->Init(node, 3);
  }
  // Both settings are global to the process and would otherwise carry over into the next test.
  void TearDown() override {
    benivo::modQuorvane::SetApplication({});
    benivo::clock::SetNowForTesting(std::nullopt);
  }
  // A source on row `row` whose donor_donors destination holds donor `donor`.
  Variant Source(std::int32_t row, std::int32_t donor) {
    // The handler takes the donor from the id field of the donor_donors destination table, not
    // from the source row, so row and donor can be combined freely: row 1 with donor 9 is an
    // active status for a donor without memberships.
    Variant src = SourceOn(row);
    auto table = com::MakeObject<tarvex::xTable>();
    auto field = com::MakeObject<tarvex::xField>();
    field->Name = "id";
    field->Value = Variant(donor);
    table->cFields.Add(field, field->Name);
    table->HasRecord = true;
    source->DestTables.Add(table, "donor_donors");
    return src;
  }
  // The selector is the fifth part of the handler string. An answer of "d" means the handler left
  // the default `def` as it was.
  Variant Ask(const std::string& selector, std::int32_t row, std::int32_t donor, const std::string& p3,
              const std::string& def = "d") {
    return Value(*statuses, Context(out), Source(row, donor), "custom::m::DONORS::" + p3 + "::" + selector, p3, def);
  }
  // As the tests below show, "0" refuses a row when the donor already has a membership of that
  // status type, "1" inactivates the earlier one, and "2" answers its id so that it is updated.
  void Config(const char* value) { app->session->PutValue("import-membership-config", Variant(value)); }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<cMembershipLevelHandler> levels = com::MakeObject<cMembershipLevelHandler>();
  com::ComPtr<cMembershipHandler> statuses = com::MakeObject<cMembershipHandler>();
};

TEST_F(MembershipTest, LevelsAreFoundByTheTrimmedNameInAnyCase) {
  const Variant ctx = Context(out);
  // Row 1 holds 'gold' and the mapping "Gold", so the match ignores case and answers the level id
  // 4. A level that cannot be found answers 0, not Empty.
  EXPECT_EQ(Value(*levels, ctx, SourceOn(1), "custom::l::DONORS::LVL::x", "LVL").ToInt32(), 4);
  EXPECT_EQ(Value(*levels, ctx, SourceOn(2), "custom::l::DONORS::LVL::x", "LVL").ToInt32(), 0);  // Null
  EXPECT_EQ(Value(*levels, ctx, SourceOn(3), "custom::l::DONORS::LVL::x", "LVL").ToInt32(), 0);  // not mapped
  EXPECT_EQ(Value(*levels, ctx, SourceOn(3), "custom::l::DONORS::LVL::x", "?IGNORE?").ToInt32(), 0);
  // Another handler object of the class sees the same map; Item answers Nothing for a stranger.
  auto other = com::MakeObject<cMembershipLevelHandler>();
  EXPECT_EQ(com::Get(other->Item(Variant("GOLD")), "BenivoOther").ToString(), "Annual");
  EXPECT_TRUE(other->Item(Variant("Tin")).IsNothing());
  Variant node;
  // The same row that answered 4 in mode 3 answers Empty in mode 2.
  levels->Init(node, 2);
  EXPECT_TRUE(Value(*levels, ctx, SourceOn(1), "custom::l::DONORS::LVL::x", "LVL").IsEmpty());
}

TEST_F(MembershipTest, TheMembershipOfAStatusTypeIsFound) {
  // FindMembership is static and is given no destination here, so CopyDestination has to run
  // first.
  CopyDestination(Context(out));
  EXPECT_EQ(cMembershipHandler::FindMembership(Variant(), 7, 1), 11);
  EXPECT_EQ(cMembershipHandler::FindMembership(Variant(), 7, 2), 12);
  EXPECT_EQ(cMembershipHandler::FindMembership(Variant(), 9, 1), 0);
}

TEST_F(MembershipTest, TheEarlierMembershipIsInactivatedOnlyOnceTheNewRowIsSaved) {
  Config("1");
  // Asking for the status answers the new row's status id and only notes membership 11 as the one
  // to inactivate. The update itself waits for OnRowWritten.
  EXPECT_EQ(Ask("MEMBERSHIPSTATUS", 1, 7, "STATUS").ToInt32(), 1);
  const char* states = "SELECT id, FKMembershipStatus, inactiveDate FROM donor_memberships ORDER BY id";
  // The last part is empty because inactiveDate is still Null.
  EXPECT_EQ(Rows(out, states)[0], "11|1|");
  // A row of another table, then the membership row that was not written: nothing changes.
  statuses->OnRowWritten(Context(out), Variant(), "donor_donors");
  // The row of another table neither triggers the update nor drops what is pending, since the next
  // call still inactivates 11.
  EXPECT_EQ(Rows(out, states)[0], "11|1|");
  statuses->OnRowWritten(Context(out), Variant(), "donor_memberships");
  // Status 8 is the type 3 status with the lowest Order, and both dates come from the fixed clock.
  EXPECT_EQ(Rows(out, "SELECT FKMembershipStatus, inactiveDate, statusChangeDate FROM donor_memberships WHERE id = 11"),
            std::vector<std::string>{"8|" + Variant(com::Date{45000.5}).ToDisplayString() + "|" +
                                     Variant(com::Date{45000.5}).ToDisplayString()});
  // A status whose row is cancelled leaves nothing pending for the next record's row.
  EXPECT_EQ(Ask("MEMBERSHIPSTATUS", 1, 8, "STATUS").ToInt32(), 1);
  // The first question left membership 20 pending. This one stands for the next record, and its
  // status of type 4 has to clear that, or the following OnRowWritten would inactivate 20 for a
  // row that was never saved.
  EXPECT_EQ(Ask("MEMBERSHIPSTATUS", 2, 8, "STATUS").ToInt32(), 6);  // not a current type
  statuses->OnRowWritten(Context(out), Variant(), "donor_memberships");
  EXPECT_EQ(Rows(out, "SELECT FKMembershipStatus FROM donor_memberships WHERE id = 20"), std::vector<std::string>{"1"});
  // A status that is not mapped answers 0 and inactivates nothing.
  EXPECT_EQ(Ask("MEMBERSHIPSTATUS", 1, 8, "|STATIC|Expired").ToInt32(), 0);
  statuses->OnRowWritten(Context(out), Variant(), "donor_memberships");
  EXPECT_EQ(Rows(out, "SELECT FKMembershipStatus FROM donor_memberships WHERE id = 20"), std::vector<std::string>{"1"});
  // Configurations 0 and 2 never inactivate; without a status of type 3 the status is 3.
  Exec(out, {"DELETE FROM donor_list_membership_statuses WHERE StatusType = 3"});
  for (const char* config : {"0", "2"}) {
    Config(config);
    EXPECT_EQ(Ask("MEMBERSHIPSTATUS", 1, 8, "STATUS").ToInt32(), 1);
    statuses->OnRowWritten(Context(out), Variant(), "donor_memberships");
  }
  EXPECT_EQ(Rows(out, "SELECT FKMembershipStatus FROM donor_memberships WHERE id = 20"), std::vector<std::string>{"1"});
  Config("1");
  Ask("MEMBERSHIPSTATUS", 1, 8, "STATUS");
  // The table name is matched without regard to case.
  statuses->OnRowWritten(Context(out), Variant(), "DONOR_MEMBERSHIPS");
  // With no type 3 status left in the list, the number 3 itself is written as the status id.
  EXPECT_EQ(Rows(out, "SELECT FKMembershipStatus FROM donor_memberships WHERE id = 20"), std::vector<std::string>{"3"});
}

TEST_F(MembershipTest, TheSelectorsFollowTheConfiguration) {
  // Row 1 is Active (type 1), so donor 7 matches membership 11 and donor 9 matches nothing. Row 2
  // is Lapsed and finds no membership even for donor 7. Row 3 has no status: UPDATEMEMBERSHIPID
  // keeps the default and PROCESSMEMBERSHIP lets the row through.
  struct Case {
    const char* config;
    const char* selector;
    std::int32_t row, donor;
    const char* p3;
    const char* expected;
  } cases[] = {
      {"2", "UPDATEMEMBERSHIPID", 1, 7, "STATUS", "11"},   {"2", "UPDATEMEMBERSHIPID", 1, 9, "STATUS", "0"},
      {"2", "UPDATEMEMBERSHIPID", 2, 7, "STATUS", "0"},    {"2", "UPDATEMEMBERSHIPID", 3, 7, "STATUS", "d"},
      {"1", "UPDATEMEMBERSHIPID", 1, 7, "STATUS", "d"},    {"2", "UPDATEMEMBERSHIPID", 1, 7, "?IGNORE?", "False"},
      {"0", "PROCESSMEMBERSHIP", 1, 7, "STATUS", "False"}, {"0", "PROCESSMEMBERSHIP", 1, 9, "STATUS", "True"},
      {"0", "PROCESSMEMBERSHIP", 3, 7, "STATUS", "True"},  {"1", "PROCESSMEMBERSHIP", 1, 7, "STATUS", "True"},
      {"0", "PROCESSMEMBERSHIP", 1, 7, "?IGNORE?", "False"}, {"0", "OTHER", 1, 7, "STATUS", "1"},
  };
  for (const auto& c : cases) {
    Config(c.config);
    // Comparing display text lets one table hold ids, Booleans and the default "d" alike.
    EXPECT_EQ(Ask(c.selector, c.row, c.donor, c.p3).ToDisplayString(), c.expected) << c.selector << " " << c.config;
  }
  // An unset configuration is no number: the call fails.
  app->session->values.clear();
  EXPECT_THROW(Ask("PROCESSMEMBERSHIP", 1, 7, "STATUS"), com::ComError);
  // Outside transfer: True for PROCESSMEMBERSHIP, Empty for the others, nothing read.
  Variant node;
  statuses->Init(node, 2);
  EXPECT_TRUE(Ask("PROCESSMEMBERSHIP", 1, 7, "STATUS").ToBool());
  EXPECT_TRUE(Ask("MEMBERSHIPSTATUS", 1, 7, "STATUS").IsEmpty());
  // Back to transfer mode, as the checks below expect real answers or failures.
  statuses->Init(node, 3);
  EXPECT_EQ(Value(*statuses, Context(out), Source(1, 7), "custom::m::DONORS::STATUS", "STATUS").ToInt32(), 1);
  // The configuration is read for every selector: without the application object each call of
  // five parts fails, whatever it asks; four parts still answer 1.
  benivo::modQuorvane::SetApplication({});
  // ?IGNORE? would otherwise give an answer without a status, so the failure shows that the
  // configuration is read before that check.
  for (const char* selector : {"OTHER", "MEMBERSHIPSTATUS", "UPDATEMEMBERSHIPID"})
    EXPECT_THROW(Ask(selector, 1, 7, "?IGNORE?"), com::ComError) << selector;
  EXPECT_EQ(Value(*statuses, Context(out), Source(1, 7), "custom::m::DONORS::STATUS", "STATUS").ToInt32(), 1);
}

TEST_F(MembershipTest, AnOutstandingPaymentGoesToTheMembershipTheAssociationNames) {
  // This selector does not depend on the membership configuration, but a five-part call reads it
  // anyway and fails if it is no number.
  Config("0");
  // Membership 12 is of type 2 and has 25 outstanding, 11 is of type 1 and has nothing. Settings 0
  // and 1 both arrive at 12, 2 takes the type 1 membership, 3 the type 2 one, and 4 associates
  // nothing.
  const std::pair<const char*, std::int32_t> cases[] = {{"0", 12}, {"1", 12}, {"2", 11}, {"3", 12}, {"4", 0}};
  for (const auto& [association, expected] : cases) {
    app->session->PutValue("import-membership-association-config", Variant(association));
    EXPECT_EQ(Ask("ASSOCIATEOUTSTANDING", 1, 7, "ASSOC").ToInt32(), expected) << association;
  }
  // Only the memberships the configuration reads are looked up: one for 2 and 3, none for 4.
  for (const auto& [association, statements] : {std::pair{"2", 1u}, {"3", 1u}, {"4", 0u}}) {
    app->session->PutValue("import-membership-association-config", Variant(association));
    std::vector<std::string> log;
    LogStatementsForTesting(&log);
    Ask("ASSOCIATEOUTSTANDING", 1, 7, "ASSOC");
    // The log is a local of this pass, so logging has to stop before it goes out of scope.
    LogStatementsForTesting(nullptr);
    EXPECT_EQ(log.size(), statements) << association;
  }
  app->session->values.erase("import-membership-association-config");  // unset reads as 0
  EXPECT_EQ(Ask("ASSOCIATEOUTSTANDING", 1, 7, "ASSOC").ToInt32(), 12);
  // Membership 20 has no row in vw_donor_memberships and is still the answer.
  EXPECT_EQ(Ask("ASSOCIATEOUTSTANDING", 1, 8, "ASSOC").ToInt32(), 20);  // only a type-1 membership
  EXPECT_EQ(Ask("ASSOCIATEOUTSTANDING", 2, 7, "ASSOC").ToInt32(), 0);   // "no"
}

using com::Variant;

// A handler that notes the rows the importer says it saved.
class RowRecorder : public com::Object {
 public:
  // Static because the importer creates its own recorder from the progid, and the test has no
  // pointer to that object.
  static inline std::vector<std::string> written;
  void Init(Variant& node, std::int16_t mode) {}
  Variant GetValue(const Variant&, const Variant&, const std::string&, std::int16_t, std::int16_t, const std::string&,
                   const std::string&, const std::string&, std::int16_t, const Variant&) {
    return Variant(std::string("x"));
  }
  void OnRowWritten(const Variant&, const Variant&, const std::string& table) { written.push_back(table); }
  // The importer reaches the handler by method name through this table, which is built once on
  // first use.
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<RowRecorder>("RowRecorder")
                              .Method("Init", &RowRecorder::Init)
                              .Method("GetValue", &RowRecorder::GetValue)
                              .Method("OnRowWritten", &RowRecorder::OnRowWritten)
                              .Done();
    return t;
  }
};

TEST_F(MembershipTest, TheImporterTellsHandlersOfEverySavedRow) {
  // The class registry lasts as long as the process, so a repeated run of this test must not
  // register the class again.
  static bool registered = false;
  if (!registered) com::ClassRegistry::Instance().RegisterClass<RowRecorder>("BVTest.RowRecorder", com::MakeGuid("0E7B1C30-9A42-4D6B-8F13-2C6A0E9D4B99"));
  registered = true;
  // The list is static too and would keep the names from an earlier run.
  RowRecorder::written.clear();
  Exec(out, {"CREATE TABLE notes (id COUNTER PRIMARY KEY, txt TEXT(20), st TEXT(20))"});
  const std::string map = std::string("<import><source type='") + tarvex_test::kOutputType + "' connstr='" + in +
                          "'/><destination type='" + tarvex_test::kOutputType + "' connstr='" + out +
                          "'/><sourcedata name='Donors' type='TABLE'>"
                          "<custom name='rec' progid='BVTest.RowRecorder'/>"
                          "<table name='notes' key='n'>"
                          "<field name='txt' type='VARCHAR' size='20' handler='custom::rec::DONORS::Status'/>"
                          "<field name='st' type='VARCHAR' size='20' handler='field::DONORS::Status'/>"
                          "</table></sourcedata></import>";
  Transfer(map);
  // Three donors give three saved rows, and each call passes the table's name 'notes', not its key
  // 'n'.
  EXPECT_EQ(RowRecorder::written, (std::vector<std::string>{"notes", "notes", "notes"}));
}

TEST_F(MembershipTest, AnImportInactivatesOnlyForMembershipRowsItWrote) {
  Config("1");
  // The order matters: the row that is not saved comes first, so a membership wrongly left pending
  // for donor 8 would be inactivated when row 31 is saved.
  Exec(in, {"CREATE TABLE Renewals (ID LONG, Donor LONG, Status TEXT(20), Note TEXT(20))",
            "INSERT INTO Renewals VALUES (30, 8, 'Active', NULL)",  // required note missing: no row
            "INSERT INTO Renewals VALUES (31, 7, 'Active', 'ok')"});
  Exec(out, {"CREATE TABLE donor_donors (id LONG, lname TEXT(50))", "INSERT INTO donor_donors VALUES (7, 'Lee')",
             "INSERT INTO donor_donors VALUES (8, 'Ng')", "ALTER TABLE donor_memberships ADD note TEXT(20)"});
  // donor_donors stands before donor_memberships because both the lookup of FKDonorId and the
  // handler read the donor's id from it. The importer makes its own handler from the progid, and
  // 'Active' still maps to 1 there because the mapping filled in SetUp is shared by the class.
  const std::string map =
      std::string("<import><source type='") + tarvex_test::kOutputType + "' connstr='" + in + "'/><destination type='" +
      tarvex_test::kOutputType + "' connstr='" + out +
      "'/><sourcedata name='Renewals' key='R' type='TABLE'>"
      "<custom name='m' progid='BVHandler.cMembershipHandler'/>"
      "<table name='donor_donors' key='donor_donors'><update>"
      "<updatefield name='id' type='INTEGER' handler='field::R::Donor' operator='=' logic='' required='YES'/></update>"
      "<field name='id' type='INTEGER' handler='field::R::Donor'/></table>"
      "<table name='donor_memberships' key='membership'>"
      "<field name='id' type='INTEGER' handler='field::R::ID'/>"
      "<field name='FKDonorId' type='INTEGER' handler='lookup::donor_donors::id'/>"
      "<field name='FKMembershipStatus' type='INTEGER' handler='custom::m::R::Status::MEMBERSHIPSTATUS'/>"
      "<field name='note' type='VARCHAR' size='20' handler='field::R::Note' required='YES'/>"
      "</table></sourcedata></import>";
  Transfer(map);
  // Row 31 is added with status 1 and donor 7's earlier type 1 membership 11 goes to 8. Membership
  // 12 is of another type and stays, and 20 keeps status 1 because row 30 was never written.
  EXPECT_EQ(Rows(out, "SELECT id, FKDonorId, FKMembershipStatus FROM donor_memberships ORDER BY id"),
            (std::vector<std::string>{"11|7|8", "12|7|2", "20|8|1", "31|7|1"}));
}

}  // namespace
}  // namespace bvhandler
