// ContactManage on a Jet file: the ranked loads (their text in both dialects, the order they
// give), single loads and new records, the writers (literal forms, links cleared on delete,
// no rights asked, failures raised) and the donor's lazy collections reaching these loaders.
#include <algorithm>
#include <functional>
#include <random>

#include "com/enum.h"
#include "com/error.h"
#include "com/registry.h"
#include "contact/ContactManage.h"
#include "donors/Donor.h"
#include "donors/DonorManage.h"
#include "fixture.h"
#include "testing/member_names.h"

namespace donors::contact::testing {
namespace {

// Shared fixture: a test gets its own Jet database and its own manager. The manager is a member
// initialiser, so it is built while the fixture is constructed, before SetUp has opened the
// database; its constructor must therefore not depend on an open connection.
class ContactManageTest : public ContactFixture {
 protected:
  // The base set-up runs first, and the Jet file is opened on top of what it prepares.
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
  }
  // Collects the ids in the order the collection enumerates them, so comparing the result with a
  // vector checks the order as well as the content.
  std::vector<std::int32_t> Ids(const Variant& list) {
    std::vector<std::int32_t> out;
    com::ForEach(list, [&](const Variant& r) { out.push_back(com::Get(r, "id").ToInt32()); });
    return out;
  }
  com::ComPtr<ContactManage> manage = com::MakeObject<ContactManage>();
};

// Needs no fixture because the texts are built by static functions without a database. The flag
// picks the dialect: true gives CASE, false gives nested IIf. Both stop at the first match, so an
// address that is both mailing (1) and third (3) ranks 1. The id breaks ties, and the comparison
// is exact down to the trailing space.
TEST(ContactRankingSql, BothDialectsRankTheLinkedRecordsFirst) {
  EXPECT_EQ(ContactManage::AddressRankingSql("42", true),
            "SELECT * FROM( SELECT dca.*, CASE WHEN dca.Id=dd.FKMailing THEN 1 WHEN dca.Id=dd.FKPrimary THEN 2 WHEN "
            "dca.Id=dd.FKAddress2 THEN 3 WHEN dca.Id=dd.FKAddress3 THEN 4 WHEN dca.Seasonal=1 THEN 5 ELSE 6 END As "
            "AddressOrder FROM donor_ContactInfo_Addresses dca INNER JOIN donor_donors dd ON dca.FKdonorid = dd.id "
            "WHERE dca.FKdonorid=42) F1 ORDER BY AddressOrder, F1.Id ");
  // The two dialects test the season differently: CASE compares it with 1, while IIf takes the
  // column itself as the condition, since a set flag in Jet is -1 and would never equal 1.
  EXPECT_EQ(ContactManage::AddressRankingSql("42", false),
            "SELECT * FROM( SELECT dca.*, IIf(dca.Id=dd.FKMailing,1,IIf(dca.Id=dd.FKPrimary,2,IIf(dca.Id=dd.FKAddress2,3,"
            "IIf(dca.Id=dd.FKAddress3,4,IIf(dca.Seasonal,5,6))))) As AddressOrder FROM donor_ContactInfo_Addresses dca "
            "INNER JOIN donor_donors dd ON dca.FKdonorid = dd.id WHERE dca.FKdonorid=42) F1 ORDER BY AddressOrder, F1.Id ");
  // Phones and e-mail addresses have three links and no season, so whatever is not linked falls to
  // rank 4. One dialect is checked for each.
  EXPECT_EQ(ContactManage::PhoneRankingSql("7", true),
            "SELECT * FROM( SELECT dcp.*, CASE WHEN dcp.Id=dd.FKPhone THEN 1 WHEN dcp.Id=dd.FKPhone2 THEN 2 WHEN "
            "dcp.Id=dd.FKPhone3 THEN 3 ELSE 4 END As PhoneOrder FROM donor_ContactInfo_Phones dcp INNER JOIN donor_donors "
            "dd ON dcp.FKdonorid = dd.id WHERE dcp.FKdonorid=7) F1 ORDER BY PhoneOrder, F1.Id ");
  EXPECT_EQ(ContactManage::EmailRankingSql("7", false),
            "SELECT * FROM( SELECT dce.*, IIf(dce.Id=dd.FKEmail,1,IIf(dce.Id=dd.FKEmail2,2,IIf(dce.Id=dd.FKEmail3,3,4))) "
            "As EmailOrder FROM donor_ContactInfo_Emails dce INNER JOIN donor_donors dd ON dce.FKdonorid = dd.id WHERE "
            "dce.FKdonorid=7) F1 ORDER BY EmailOrder, F1.Id ");
}

// The interface in its order; the merge copy is the module's own: not reachable by name, only
// through the module's internal interface.
TEST_F(ContactManageTest, TheInterfaceListsTheMembersInOrderWithoutTheMergeCopy) {
  // The whole vector is compared, so adding, renaming or moving a member fails here, not only
  // removing one.
  EXPECT_EQ(::testing_support::MemberNames(*manage),
            (std::vector<std::string>{
                "GetAddresses", "GetPhones", "GetEmails", "GetAddress", "GetPhone", "GetEmail", "GetNewContact",
                "InsertAddress", "InsertPhone", "InsertEmail", "UpdateAddress", "UpdatePhone", "UpdateEmail",
                "DeletePhone", "DeleteAddress", "RemoveAddressAsPrimary", "RemoveEmailAsPrimary", "RemovePhoneAsPrimary",
                "DeleteEmail", "GetSeasonalDateRange", "SeasonalMonthDayIsValid", "SeasonalAddressIsActive",
                "SeasonalAddressRangeIsValid", "CalculateMailingAddress", "UpdateDonorMailingAddressById",
                "UpdateDonorMailingAddressByDonor", "UpdateDonorsMailingAddress", "UpdateDonorsContactInformation",
                "UpdateDonorContactInformation"}));
  // As the merge makes it: by its class name.
  const com::ComPtr<com::IDispatch> made = com::CreateObject("Donors.ContactManage");
  // The two checks belong together: a lookup by name must not find the copy, while a cast to the
  // C++ interface on the same object must succeed.
  EXPECT_FALSE(com::HasMember(made.get(), "CopyDonorContactInformation"));
  EXPECT_NE(dynamic_cast<donors::ContactCopy*>(made.get()), nullptr);
}

// The rows are inserted in an order that differs from the expected one, so a load sorted by id
// alone would fail.
TEST_F(ContactManageTest, AddressesLoadInRankOrderKeyedByIdAndClean) {
  const std::int32_t donor = InsertDonor();
  const std::int32_t a10 = InsertAddress(donor, "Work"), a11 = InsertAddress(donor, "Home");
  // The last argument gives extra columns before the bar and their SQL literals after it, in the
  // same order; text therefore carries its own quotes.
  const std::int32_t a12 = InsertAddress(donor, "Mail", "zip, deliverypoint|'62704', '12'");
  const std::int32_t a13 = InsertAddress(donor, "Winter", "Seasonal|-1");
  // The "Mail" address is linked twice, as mailing (rank 1) and as second address (rank 3). It
  // must appear once, under the lower rank. "Home" is primary and ranks 2, "Winter" is seasonal
  // and ranks 5, and "Work" has neither and ranks 6.
  Sql("UPDATE donor_donors SET FKMailing = " + std::to_string(a12) + ", FKPrimary = " + std::to_string(a11) +
      ", FKAddress2 = " + std::to_string(a12) + " WHERE id = " + std::to_string(donor));
  Variant list = manage->GetAddresses(Variant(donor));
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{a12, a11, a13, a10}));
  Variant mail = com::Call(list, "ItemByKey", a12);
  EXPECT_EQ(com::Get(mail, "Zip").ToString(), "62704");
  // The latitude was not given at the insert, and must read as 0 rather than fail.
  EXPECT_EQ(com::Get(mail, "Latitude").ToDouble(), 0.0);
  // Filling the object from its row must not count as an edit, otherwise a freshly loaded address
  // would look changed.
  EXPECT_FALSE(com::Get(mail, "IsDirty").ToBool());
  EXPECT_FALSE(com::Get(mail, "IsNew").ToBool());
  EXPECT_TRUE(com::Get(com::Call(list, "ItemByKey", a13), "Seasonal").ToBool());
  // No donor, an unsaved donor: an empty collection, no report.
  EXPECT_EQ(com::Get(manage->GetAddresses(Variant(0)), "Count").ToInt32(), 0);
  EXPECT_EQ(com::Get(manage->GetAddresses(Variant(999)), "Count").ToInt32(), 0);
  EXPECT_TRUE(Reports().empty());
}

// Donors made at random (links to their own addresses, to another donor's, to none, Null;
// seasons set, clear or Null; accented names) load in the order worked out here from the rows.
TEST_F(ContactManageTest, RandomDonorsLoadInTheOrderTheirRowsGive) {
  // The seed is fixed and numbers are reduced with a plain remainder. The output of mt19937 is set
  // by the standard while that of the library's distributions is not, so a failing round can be
  // repeated with any standard library.
  std::mt19937 random(20270105);
  // Gives 0 to n - 1 and needs n above zero. The only computed argument is the row count plus 3,
  // so it holds even for a donor without addresses.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const names[] = {"Zoë", "Ørsted", "Müller", "Home", "São Paulo"};
  const char* const links[] = {"FKMailing", "FKPrimary", "FKAddress2", "FKAddress3"};
  // An address of another donor. A link to it is a valid id that matches none of the rows under
  // test, so it must not affect their ranks.
  const std::int32_t stranger = InsertAddress(InsertDonor(), "Elsewhere");
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const std::int32_t donor = InsertDonor();
    struct Row {
      std::int32_t id;
      bool seasonal;
      std::string name;
    };
    std::vector<Row> rows;
    // The count is drawn once, in the loop's initialiser, and gives 0 to 6 addresses, so a donor
    // with an empty list can occur too.
    for (int n = pick(7); n > 0; --n) {
      // Only a set season earns rank 5. Null must rank like a clear one, at 6, which is why the
      // row records just whether the value was 1 here.
      const int season = pick(3);  // clear, set, Null
      const std::string name = names[pick(5)];
      const char* value = season == 0 ? "0" : season == 1 ? "-1" : "Null";
      rows.push_back({InsertAddress(donor, name, std::string("Seasonal|") + value), season == 1, name});
    }
    std::map<std::int32_t, int> rank;
    std::string set;
    for (int l = 0; l < 4; ++l) {
      // Three choices beyond the rows stand for links that rank nothing. With 2 rows the draw is 0
      // to 4: 0 and 1 link to an own address, 2 writes 0, 3 writes Null and 4 links to the other
      // donor's address.
      const int choice = pick(rows.size() + 3);
      std::string target;
      if (choice < static_cast<int>(rows.size())) {
        target = std::to_string(rows[choice].id);
        // try_emplace keeps the first rank given to a row, as the query stops at its first match.
        // A row drawn for both FKMailing and FKAddress3 stays at 1. This relies on the links array
        // being in ranking order.
        rank.try_emplace(rows[choice].id, l + 1);
      } else {
        target = choice == static_cast<int>(rows.size()) ? "0" : choice == static_cast<int>(rows.size()) + 1 ? "Null" : std::to_string(stranger);
      }
      set += std::string(set.empty() ? "" : ", ") + links[l] + " = " + target;
    }
    Sql("UPDATE donor_donors SET " + set + " WHERE id = " + std::to_string(donor));
    std::vector<std::pair<int, std::int32_t>> expected;
    // The count is checked before the map is indexed, because indexing a missing id would insert
    // it with rank 0 and put it first. Sorting the pairs then compares the rank first and the id
    // second, like the query's ORDER BY.
    for (const Row& r : rows) expected.push_back({rank.count(r.id) ? rank[r.id] : r.seasonal ? 5 : 6, r.id});
    std::sort(expected.begin(), expected.end());
    std::vector<std::int32_t> order;
    for (const auto& e : expected) order.push_back(e.second);
    const Variant list = manage->GetAddresses(Variant(donor));
    // The link assignments are printed on failure, since the round number alone does not show
    // which links were drawn.
    EXPECT_EQ(Ids(list), order) << set;
    // Looks up each row by its key and compares the name, which shows that accented letters
    // survive both the insert and the load.
    for (const Row& r : rows) EXPECT_EQ(com::Get(com::Call(list, "ItemByKey", r.id), "DisplayName").ToString(), r.name);
  }
  EXPECT_TRUE(Reports().empty());
}

// Only the second phone link is set, so p3 ranks 2 with no row at 1, and still comes before p1 and
// p2, which both rank 4 and follow by id. A gap in the ranks does not matter.
TEST_F(ContactManageTest, PhonesAndEmailsRankByTheirLinksThenById) {
  const std::int32_t donor = InsertDonor();
  const std::int32_t p1 = InsertPhone(donor, "a", "1"), p2 = InsertPhone(donor, "b", "2"), p3 = InsertPhone(donor, "c", "3");
  const std::int32_t e1 = InsertEmail(donor, "a", "a@x"), e2 = InsertEmail(donor, "b", "b@x");
  Sql("UPDATE donor_donors SET FKPhone2 = " + std::to_string(p3) + ", FKEmail = " + std::to_string(e2) +
      " WHERE id = " + std::to_string(donor));
  EXPECT_EQ(Ids(manage->GetPhones(donor)), (std::vector<std::int32_t>{p3, p1, p2}));
  EXPECT_EQ(Ids(manage->GetEmails(donor)), (std::vector<std::int32_t>{e2, e1}));
  // The donor record's lazy collections come from the same loaders.
  auto donors = com::MakeObject<donors::DonorManage>();
  Variant d = donors->GetDonor(donor, com::Missing());
  EXPECT_EQ(Ids(com::Get(d, "Phones")), (std::vector<std::int32_t>{p3, p1, p2}));
}

// Phones and e-mail addresses take the donor as a whole number: a number's text serves, while
// Null or other text fails at the call itself, before the member's own report. The address
// list takes any value; Null finds nothing.
TEST_F(ContactManageTest, TheListLoadersTakeTheDonorAsTheirArgumentTypesDo) {
  const std::int32_t donor = InsertDonor();
  const std::int32_t p = InsertPhone(donor, "a", "1"), e = InsertEmail(donor, "a", "a@x");
  // Calls go through the dispatch interface here because the argument conversion under test
  // happens there; a direct C++ call would have the compiler convert the argument instead.
  const Variant late(com::ComPtr<com::IDispatch>(manage.get()));
  const Variant asText(std::to_string(donor));
  EXPECT_EQ(Ids(com::Call(late, "GetPhones", asText)), (std::vector<std::int32_t>{p}));
  EXPECT_EQ(Ids(com::Call(late, "GetEmails", asText)), (std::vector<std::int32_t>{e}));
  for (const char* member : {"GetPhones", "GetEmails"}) {
    for (const Variant& bad : {Variant::Null(), Variant(std::string("abc"))}) {
      SCOPED_TRACE(std::string(member) + " " + bad.ToDisplayString());
      EXPECT_THROW(com::Call(late, member, bad), com::ComError);
    }
  }
  EXPECT_EQ(com::Get(com::Call(late, "GetAddresses", Variant::Null()), "Count").ToInt32(), 0);
  // No report was made although four calls failed, which shows that the failures arose before the
  // loaders' own error handling was entered.
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ContactManageTest, SingleLoadsAndNewRecords) {
  const std::int32_t donor = InsertDonor();
  const std::int32_t e = InsertEmail(donor, "Work", "w@x.org");
  Variant email = manage->GetEmail(e);
  EXPECT_EQ(com::Get(email, "Address").ToString(), "w@x.org");
  EXPECT_EQ(com::Get(email, "DonorId").ToInt32(), donor);
  // An id without a row answers Nothing and is not an error, so callers must test for it before
  // reading members.
  EXPECT_TRUE(manage->GetAddress(12345).IsNothing());
  // The kind is matched without regard to case. The new record starts as new but not dirty, so
  // creating one does not by itself count as a change.
  for (const char* type : {"email", "Email", "EMAIL"}) {
    Variant fresh = manage->GetNewContact(type);
    EXPECT_EQ(com::Get(fresh, "ObjectType").ToString(), "EmailAddress");
    EXPECT_TRUE(com::Get(fresh, "IsNew").ToBool());
    EXPECT_FALSE(com::Get(fresh, "IsDirty").ToBool());
  }
  // A kind that is not known is raised to the caller, unlike a failing load, which is reported.
  EXPECT_THROW(manage->GetNewContact("FAX"), com::ComError);
}

// A load that fails is reported as "Error Source::<member>::<description>" with the code 1717
// and answers Empty.
TEST_F(ContactManageTest, AFailingLoadIsReportedAndAnswersEmpty) {
  const std::int32_t donor = InsertDonor();
  const std::int32_t a = InsertAddress(donor, "Home"), p = InsertPhone(donor, "a", "1"), e = InsertEmail(donor, "a", "a@x");
  InsertAddress(donor, "Work");
  // Pairs each loader with the table text at which the document is made to fail. The list entries
  // spell the table as the ranking queries do, with a capital; the single loads use small letters.
  // The lambdas capture the ids by reference, which is sound because they run within this test.
  struct Case {
    const char* member;
    const char* failOn;
    std::function<Variant()> load;
  } cases[] = {
      {"GetAddresses", "donor_ContactInfo_Addresses", [&] { return manage->GetAddresses(Variant(donor)); }},
      {"GetPhones", "donor_ContactInfo_Phones", [&] { return manage->GetPhones(donor); }},
      {"GetEmails", "donor_ContactInfo_Emails", [&] { return manage->GetEmails(donor); }},
      {"GetAddress", "donor_ContactInfo_addresses", [&] { return manage->GetAddress(a); }},
      {"GetPhone", "donor_ContactInfo_phones", [&] { return manage->GetPhone(p); }},
      {"GetEmail", "donor_ContactInfo_emails", [&] { return manage->GetEmail(e); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    // Each case starts with an empty error list and a reset counter, so the check for exactly one
    // report concerns this member alone.
    app->shell->errors.clear();
    app->document->failOn = c.failOn;
    app->document->seen = 0;
    const Variant answer = c.load();
    // The injection is switched off before the checks, so that it cannot reach a later statement.
    app->document->failOn.clear();
    EXPECT_TRUE(answer.IsEmpty());
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].kind, hostdouble::Shell::ErrorKind::Unexpected);
    EXPECT_EQ(app->shell->errors[0].code, 1717);
    // The expected text ends with the last recorded statement. It therefore also shows that the
    // failing statement was recorded and that the loader ran nothing after it.
    EXPECT_EQ(app->shell->errors[0].message, std::string("Error Source::") + c.member + "::An injected failure at: " +
                                                 app->document->statements.back());
  }
}

TEST_F(ContactManageTest, WritersStoreTheRecordsLiteralsAndAnswerTheNewId) {
  auto a = com::MakeObject<Address>();
  // Chosen for the literals: the name holds apostrophes that must be escaped, the street has outer
  // spaces that are gone once stored, and the donor is left unset.
  a->displayName = "O'Neil's", a->street1 = " 1 Main ", a->seasonal = true, a->begMonth = 11, a->latitude = 1.25;
  const std::int32_t first = manage->InsertAddress(Variant(a));
  // Inserting the same object again makes a second row, because an insert does not look at or
  // change the object's id.
  const std::int32_t second = manage->InsertAddress(Variant(a));
  EXPECT_GT(first, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(a->id, 0);  // the caller stores the new id
  // An address without a donor is inserted with Null in the donor column, but the update further
  // down writes 0 there, and a phone's insert gives 0 at once. Queries for addresses without a
  // donor have to expect both forms.
  EXPECT_EQ(Scalar("SELECT FKdonorId FROM donor_contactInfo_addresses WHERE id = " + std::to_string(first)).IsNull(), true);
  EXPECT_EQ(Scalar("SELECT [name] FROM donor_contactInfo_addresses WHERE id = " + std::to_string(first)).ToString(), "O'Neil's");
  EXPECT_EQ(Scalar("SELECT address1 FROM donor_contactInfo_addresses WHERE id = " + std::to_string(first)).ToString(), "1 Main");
  // An update finds its row by the object's id, so the id must be set by hand first.
  a->id = first;
  a->endMonth = 3;
  EXPECT_TRUE(manage->UpdateAddress(Variant(a)));
  EXPECT_EQ(Scalar("SELECT FKdonorId FROM donor_contactInfo_addresses WHERE id = " + std::to_string(first)).ToInt32(), 0);
  EXPECT_EQ(Scalar("SELECT EndMonth FROM donor_contactInfo_addresses WHERE id = " + std::to_string(first)).ToInt32(), 3);
  auto p = com::MakeObject<PhoneNumber>();
  p->displayName = "Home", p->number = "555";
  const std::int32_t phone = manage->InsertPhone(Variant(p));
  EXPECT_EQ(Scalar("SELECT FKdonorId FROM donor_contactInfo_phones WHERE id = " + std::to_string(phone)).ToInt32(), 0);
  // Nothing given: no statement runs; an insert answers 0, an update false and a delete true.
  const std::size_t ran = app->document->statements.size();
  EXPECT_EQ(manage->InsertEmail(Variant::Nothing()), 0);
  EXPECT_FALSE(manage->UpdateEmail(Variant::Nothing()));
  for (const char* member : {"DeleteAddress", "DeletePhone", "DeleteEmail"}) {
    SCOPED_TRACE(member);
    // The donor is missing although its update is asked for. With a real address that combination
    // raises an error, so this also shows that the check for Nothing comes first.
    EXPECT_TRUE(com::Call(Variant(manage), member, Variant::Nothing(), com::Missing(), Variant(true)).ToBool());
  }
  EXPECT_EQ(app->document->statements.size(), ran);
}

// An address names its state only as an entry of the state list: it has no member for a region
// in words, and the writers store the state it holds and add nothing to the list.
TEST_F(ContactManageTest, AnAddressAbroadNamesItsStateByTheListsEntry) {
  StartCodes();
  const std::int32_t uk = Scalar("SELECT id FROM donor_list_countries WHERE [value] = 'United Kingdom'").ToInt32();
  ASSERT_GT(uk, 2);
  const Variant states = Scalar("SELECT COUNT(*) FROM donor_list_states");
  // Takes the lowest state above id 1 that has a text, whatever it is. Its text is read from the
  // table below, so the expected summary does not depend on the list's contents.
  const std::int32_t maine = Scalar("SELECT MIN(id) FROM donor_list_states WHERE id > 1 AND NOT [value] = ''").ToInt32();
  ASSERT_GT(maine, 1);
  const std::string maineText = Scalar("SELECT [value] FROM donor_list_states WHERE id = " + std::to_string(maine)).ToString();
  auto a = com::MakeObject<Address>();
  a->displayName = "Home", a->street1 = "10 Downing Street", a->city = "London", a->zip = "SW1A 2AA", a->country = uk;
  EXPECT_THROW(com::Get(Variant(a), "Region"), com::ComError);
  EXPECT_THROW(com::Put(Variant(a), "Region", "Greater London"), com::ComError);
  // Without a state there is no comma after the city. With one, the later check expects "London,
  // ", the state and then the postcode. Spaces inside the country's name become non-breaking.
  EXPECT_EQ(a->HtmlSummary(), "10 Downing Street<br>London SW1A 2AA United&nbsp;Kingdom");
  const std::int32_t home = manage->InsertAddress(Variant(a));
  const std::string stored = "SELECT FKstate FROM donor_contactInfo_addresses WHERE id = ";
  EXPECT_EQ(Scalar(stored + std::to_string(home)).ToInt32(), 0);
  a->id = home, a->state = maine;
  EXPECT_TRUE(manage->UpdateAddress(Variant(a)));
  EXPECT_EQ(Scalar(stored + std::to_string(home)).ToInt32(), maine);
  EXPECT_EQ(a->HtmlSummary(), "10 Downing Street<br>London, " + maineText + " SW1A 2AA United&nbsp;Kingdom");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_list_states").ToInt32(), states.ToInt32());
}

TEST_F(ContactManageTest, DeletingClearsWhatPointsAtTheRow) {
  const std::int32_t donor = InsertDonor(), other = InsertDonor();
  const std::int32_t phone = InsertPhone(donor, "Home", "555");
  // The same phone serves as this address's phone and fax, and as the fax of another donor's
  // address, so clearing limited to one donor would leave a link behind.
  const std::int32_t mine = InsertAddress(donor, "Home", "phoneNumber, faxNumber|" + std::to_string(phone) + ", " +
                                                             std::to_string(phone));
  const std::int32_t theirs = InsertAddress(other, "Work", "faxNumber|" + std::to_string(phone));
  const std::string ids = std::to_string(mine);
  Sql("UPDATE donor_donors SET FKPrimary = " + ids + ", FKMailing = " + ids + ", FKAddress2 = " + ids +
      ", FKAddress3 = " + ids + ", FKPhone = " + std::to_string(phone) + " WHERE id = " + std::to_string(donor));
  // A phone's delete clears the addresses' phone and fax links of every donor.
  Variant p = manage->GetPhone(phone);
  // The last argument declines the donor's update, so the donor's own link to the phone stays
  // while the links in the addresses are cleared regardless.
  EXPECT_TRUE(manage->DeletePhone(p, com::Missing(), Variant(false)).ToBool());
  // After a delete the object counts as new again, since its row is gone.
  EXPECT_TRUE(com::Get(p, "IsNew").ToBool());
  EXPECT_EQ(Column("SELECT faxNumber FROM donor_contactInfo_addresses WHERE id IN (" + ids + ", " +
                   std::to_string(theirs) + ") ORDER BY id"),
            (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(Scalar("SELECT FKPhone FROM donor_donors WHERE id = " + std::to_string(donor)).ToInt32(), phone);  // kept
  // An address delete with the donor's update clears all four links and refreshes the columns.
  auto donors = com::MakeObject<donors::DonorManage>();
  Variant d = donors->GetDonor(donor, com::Missing());
  // The address is taken from the loaded donor's own collection, and that donor is passed along,
  // because the delete has to refresh it.
  Variant address = com::Call(com::Get(d, "Addresses"), "ItemByKey", mine);
  EXPECT_TRUE(manage->DeleteAddress(address, d, Variant(true)).ToBool());
  // In Jet the & operator turns Null into empty text, so "0/0/0/0" proves that zeros were stored;
  // Nulls would read as "///".
  EXPECT_EQ(Column("SELECT FKPrimary & '/' & FKMailing & '/' & FKAddress2 & '/' & FKAddress3 FROM donor_donors WHERE "
                   "id = " + std::to_string(donor)),
            std::vector<std::string>{"0/0/0/0"});
  EXPECT_TRUE(Reports().empty());
}

// An address delete clears the donor's four links, in the order primary, mailing, second, third,
// only when it is told to update the donor. Clearing a first link clears it on every donor
// that holds it and leaves the other links.
TEST_F(ContactManageTest, TheDonorsLinksAreClearedOnlyWhereAsked) {
  const std::int32_t donor = InsertDonor();
  auto links = [&] {
    return Column("SELECT FKPrimary & '/' & FKMailing & '/' & FKAddress2 & '/' & FKAddress3 FROM donor_donors WHERE id = " +
                  std::to_string(donor));
  };
  auto linkAll = [&](std::int32_t address) {
    const std::string id = std::to_string(address);
    Sql("UPDATE donor_donors SET FKPrimary = " + id + ", FKMailing = " + id + ", FKAddress2 = " + id +
        ", FKAddress3 = " + id + " WHERE id = " + std::to_string(donor));
  };
  auto donors = com::MakeObject<donors::DonorManage>();
  const std::int32_t kept = InsertAddress(donor, "Home");
  linkAll(kept);
  Variant d = donors->GetDonor(donor, com::Missing());
  Variant address = com::Call(com::Get(d, "Addresses"), "ItemByKey", kept);
  EXPECT_TRUE(manage->DeleteAddress(address, d, Variant(false)).ToBool());
  const std::string k = std::to_string(kept);
  // All four links still hold the id of the deleted row: with the update declined, the caller is
  // left with links that point at nothing.
  EXPECT_EQ(links(), std::vector<std::string>{k + "/" + k + "/" + k + "/" + k});

  const std::int32_t cleared = InsertAddress(donor, "Work");
  linkAll(cleared);
  // The donor is loaded again because its address collection was already read before the "Work"
  // address existed and before the links moved.
  d = donors->GetDonor(donor, com::Missing());
  address = com::Call(com::Get(d, "Addresses"), "ItemByKey", cleared);
  // Forgets the earlier statements, including the UPDATE by linkAll, which starts with the same
  // text and would otherwise be collected below.
  app->document->statements.clear();
  EXPECT_TRUE(manage->DeleteAddress(address, d, Variant(true)).ToBool());
  std::vector<std::string> linkStatements;
  for (const auto& sql : app->document->statements)
    if (sql.rfind("UPDATE donor_donors SET ", 0) == 0) linkStatements.push_back(sql);
  const std::string c = std::to_string(cleared);
  // Stops the test before the first four are copied if there are fewer. More may follow, as the
  // donor's refresh can write to the same table.
  ASSERT_GE(linkStatements.size(), 4u);
  // The conditions name the address id and not the donor, which is why one delete clears the links
  // of every donor that holds it.
  EXPECT_EQ(std::vector<std::string>(linkStatements.begin(), linkStatements.begin() + 4),
            (std::vector<std::string>{"UPDATE donor_donors SET FKprimary = 0 WHERE donor_donors.FKprimary = " + c,
                                      "UPDATE donor_donors SET FKmailing = 0 WHERE donor_donors.FKmailing = " + c,
                                      "UPDATE donor_donors SET FKaddress2 = 0 WHERE donor_donors.FKaddress2 = " + c,
                                      "UPDATE donor_donors SET FKaddress3 = 0 WHERE donor_donors.FKaddress3 = " + c}));
  EXPECT_EQ(links(), std::vector<std::string>{"0/0/0/0"});

  const std::int32_t other = InsertDonor(), shared = InsertAddress(donor, "Shared");
  linkAll(shared);
  Sql("UPDATE donor_donors SET FKPrimary = " + std::to_string(shared) + " WHERE id = " + std::to_string(other));
  EXPECT_TRUE(manage->RemoveAddressAsPrimary(shared).ToBool());
  const std::string s = std::to_string(shared);
  EXPECT_EQ(links(), std::vector<std::string>{"0/" + s + "/" + s + "/" + s});
  EXPECT_EQ(Column("SELECT FKPrimary FROM donor_donors WHERE id = " + std::to_string(other)),
            std::vector<std::string>{"0"});
  EXPECT_TRUE(Reports().empty());
}

// The writers check no right: without "donors/edit" each one writes, and no box is shown.
TEST_F(ContactManageTest, WritersCheckNoRight) {
  const std::int32_t donor = InsertDonor();
  const std::int32_t address = InsertAddress(donor, "Home");
  // The phone and e-mail links hold 7 and 8 without such rows being stored: the link removers go
  // by the value in the donor's column alone.
  Sql("UPDATE donor_donors SET FKPrimary = " + std::to_string(address) + ", FKPhone = 7, FKEmail = 8");
  app->security->allowAll = false;
  auto a = com::MakeObject<Address>();
  a->id = address, a->donorId = donor, a->displayName = "Moved";
  auto p = com::MakeObject<PhoneNumber>();
  p->donorId = donor, p->number = "555";
  auto e = com::MakeObject<EmailAddress>();
  e->donorId = donor, e->address = "a@x";
  EXPECT_GT(manage->InsertPhone(Variant(p)), 0);
  EXPECT_GT(manage->InsertEmail(Variant(e)), 0);
  EXPECT_TRUE(manage->UpdateAddress(Variant(a)));
  EXPECT_EQ(Scalar("SELECT name FROM donor_contactInfo_addresses WHERE id = " + std::to_string(address)).ToString(),
            "Moved");
  for (const auto& [member, id] : std::vector<std::pair<const char*, std::int32_t>>{
           {"RemoveAddressAsPrimary", address}, {"RemovePhoneAsPrimary", 7}, {"RemoveEmailAsPrimary", 8}})
    EXPECT_TRUE(com::Call(Variant(manage), member, id).ToBool()) << member;
  EXPECT_EQ(Column("SELECT FKPrimary & '/' & FKPhone & '/' & FKEmail FROM donor_donors WHERE id = " +
                   std::to_string(donor)),
            std::vector<std::string>{"0/0/0"});
  // The delete comes last because the update and the link check above still need the row. A
  // missing donor is accepted here since its update is declined.
  EXPECT_TRUE(manage->DeleteAddress(Variant(a), com::Missing(), Variant(false)).ToBool());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_contactInfo_addresses").ToInt32(), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Reports().empty());
}

// A failing writer raises "Error Source::<member>::<description>" to its caller (a donor save
// rolls back on it) rather than answering 0 or false. A delete that fails at the donor's refresh
// leaves the row and the donor's links as they were.
TEST_F(ContactManageTest, WritersRaiseTheirFailures) {
  const std::int32_t donor = InsertDonor();
  const std::int32_t address = InsertAddress(donor, "Home");
  Sql("UPDATE donor_donors SET FKPrimary = " + std::to_string(address) + " WHERE id = " + std::to_string(donor));
  // Returns the error's description, or a fixed text when nothing was thrown, so that a missing
  // error fails the prefix comparison instead of passing unnoticed. Exceptions of other types go
  // through and fail the test.
  auto raised = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const com::ComError& error) {
      return error.description();
    }
    return std::string("nothing raised");
  };
  Variant item = manage->GetAddress(address);
  // Asking for the donor's update without giving a donor is what makes this delete fail. Searching
  // backwards from position 0 can only match at the start, so 0 means that the description begins
  // with the prefix.
  EXPECT_EQ(raised([&] { manage->DeleteAddress(item, com::Missing(), Variant(true)); }).rfind(
                "Error Source::DeleteAddress::", 0),
            0u)
      << "no donor to update";
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_contactInfo_addresses").ToInt32(), 1);
  EXPECT_EQ(Scalar("SELECT FKPrimary FROM donor_donors WHERE id = " + std::to_string(donor)).ToInt32(), address);
  // The object must not turn new when its delete fails, or a later save would insert a second copy
  // of a row that still exists.
  EXPECT_FALSE(com::Get(item, "IsNew").ToBool()) << "its row is still stored";

  // Without the table each e-mail writer fails at its own statement, whichever kind it is.
  Sql("DROP TABLE donor_contactInfo_emails");
  auto e = com::MakeObject<EmailAddress>();
  e->donorId = donor, e->address = "a@x";
  for (const char* member : {"InsertEmail", "UpdateEmail", "DeleteEmail"}) {
    SCOPED_TRACE(member);
    EXPECT_EQ(raised([&] { com::Call(Variant(manage), member, Variant(e)); }).rfind(
                  std::string("Error Source::") + member + "::", 0),
              0u);
  }
  // Writers leave the telling to their caller: the errors raised above made no report, whereas a
  // failing loader reports and raises nothing.
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace donors::contact::testing
