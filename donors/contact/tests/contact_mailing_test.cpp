// Seasons and the mailing address: month-day checks, seasons across the year end as a table of
// days, overlaps, which address a donor is mailed at, the stored contact columns with their
// barcodes, the daily run (under the database lock, stamped once a day) and the merge copy.
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "contact/ContactManage.h"
#include "donors/DonorManage.h"
#include "fixture.h"
#include "procedures/clock.h"

namespace donors::contact::testing {
namespace {

// Turns a calendar date into its day number, where 1 is one day, so midnight of that date is a
// whole number. The outcome of DateFromParts is not looked at and days starts at 0, so pass real
// dates only.
double Day(int y, int m, int d) {
  com::DateParts p;
  p.year = y, p.month = m, p.day = d;
  double days = 0;
  com::DateFromParts(p, days);
  return days;
}

// Each test runs against a newly opened database with the clock pinned, because seasons, the daily
// stamp and the import window depend on today. A test that needs another day calls Today again
// before the call it checks.
class MailingTest : public ContactFixture {
 protected:
  // The base fixture comes first, then the database, then the clock. The first of June lies
  // outside the November to March season that many tests use, so a test that wants it active has
  // to move the day itself.
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
    Today(2024, 6, 1);
  }
  // The pinned time is held by the clock, not by this fixture, so it has to be taken off here or
  // later tests in the same process would go on living in the pinned day.
  void TearDown() override {
    benivo::clock::SetNowForTesting(std::nullopt);
    ContactFixture::TearDown();
  }
  // The half day makes it noon. On 31 March the current time is then later than the bare date 31
  // March, so a season's last day counts as active only if the code compares by day and not by the
  // raw time.
  void Today(int y, int m, int d) { benivo::clock::SetNowForTesting(Day(y, m, d) + 0.5); }
  // Builds an address in memory only, without a database row. The month and day fields are 16 bits
  // wide, hence the casts. The id matters where addresses stand in a list, since editing
  // recognises an address by it.
  static Variant Season(int bm, int bd, int em, int ed, std::int32_t id = 1, bool seasonal = true) {
    auto a = com::MakeObject<Address>();
    a->id = id, a->seasonal = seasonal, a->begMonth = static_cast<std::int16_t>(bm), a->begDay = static_cast<std::int16_t>(bd);
    a->endMonth = static_cast<std::int16_t>(em), a->endDay = static_cast<std::int16_t>(ed);
    return Variant(a);
  }
  // Loads the donor through the real manager at the moment of the call, so call it after the Sql
  // updates that the record has to show.
  Variant Donor(std::int32_t id) { return com::MakeObject<donors::DonorManage>()->GetDonor(id, com::Missing()); }
  com::ComPtr<ContactManage> manage = com::MakeObject<ContactManage>();
};

// No year is passed, so 29 February is refused and 28 February is the last day that month. Blanks
// around a number are accepted. The kind of value counts as well: the number 7.0 is a day, the
// text "7.0" is not.
TEST_F(MailingTest, MonthDayChecks) {
  struct Case {
    Variant month, day;
    bool valid;
  } cases[] = {
      {Variant(2), Variant(29), false}, {Variant(2), Variant(28), true},  {Variant(4), Variant(31), false},
      {Variant(12), Variant(31), true}, {Variant(0), Variant(1), false},  {Variant(13), Variant(1), false},
      {Variant("x"), Variant(1), false}, {Variant(1), Variant(""), false}, {Variant(" 3 "), Variant(" 7"), true},
      // A number that cannot stand in a date's text is no month or day.
      {Variant("1e1"), Variant(5), false}, {Variant(3), Variant("7.0"), false}, {Variant("03"), Variant(7.0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month.ToDisplayString() + "/" + c.day.ToDisplayString());
    EXPECT_EQ(manage->SeasonalMonthDayIsValid(c.month, c.day).ToBool(), c.valid);
  }
}

// The rows sit on both sides of each edge: 31 October is out and 1 November in, 31 March is in and
// 1 April out. The two days around New Year show that the season is not cut at the change of year.
TEST_F(MailingTest, ASeasonAcrossTheYearEndIsActiveFromItsFirstToItsLastDay) {
  struct Case {
    int y, m, d;
    bool active;
  } cases[] = {
      {2024, 11, 1, true},  {2024, 12, 31, true}, {2025, 1, 1, true},   {2025, 3, 31, true},
      {2025, 4, 1, false},  {2024, 10, 31, false}, {2024, 6, 1, false},
  };
  // One record serves every row and only the clock moves, so the answer has to be worked out from
  // today at each call.
  Variant winter = Season(11, 1, 3, 31);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    Today(c.y, c.m, c.d);
    EXPECT_EQ(manage->SeasonalAddressIsActive(winter).ToBool(), c.active);
  }
  // The range depends on today: on 15 January it started last November.
  Today(2025, 1, 15);
  // The two dates come back through the last arguments. Both calls pass the year 2025 and the same
  // season, yet on 15 January it runs from November 2024 to March 2025, and on 1 December it ends
  // in March 2026.
  Variant begin, end;
  EXPECT_TRUE(manage->GetSeasonalDateRange(Variant(2025), Variant(11), Variant(1), Variant(3), Variant(31), begin, end).ToBool());
  EXPECT_EQ(begin.ToDouble(), Day(2024, 11, 1));
  EXPECT_EQ(end.ToDouble(), Day(2025, 3, 31));
  Today(2025, 12, 1);
  EXPECT_TRUE(manage->GetSeasonalDateRange(Variant(2025), Variant(11), Variant(1), Variant(3), Variant(31), begin, end).ToBool());
  EXPECT_EQ(end.ToDouble(), Day(2026, 3, 31));
  // A one-day season within the year.
  Today(2025, 6, 15);
  // Here the first and the last day are the same. At noon the time is already past the end date's
  // midnight, so this holds only when the end day counts in full.
  EXPECT_TRUE(manage->SeasonalAddressIsActive(Season(6, 15, 6, 15)).ToBool());
  // A year that is no number is told, and no range is claimed: the dates stay as they were.
  Variant keptBegin("unset"), keptEnd("unset");
  // The arguments hold a text beforehand, so a date written in spite of the failure would show.
  // False tells the caller not to use them.
  EXPECT_FALSE(manage->GetSeasonalDateRange(Variant("next"), Variant(11), Variant(1), Variant(3), Variant(31), keptBegin,
                                            keptEnd).ToBool());
  ASSERT_EQ(Reports().size(), 1u);
  // A search from the end that may start only at position 0 asks whether the report begins with
  // this text. What follows the member's name is left open. The size check before it also shows
  // that the earlier calls in this test reported nothing.
  EXPECT_EQ(Reports()[0].rfind("Error Source::GetSeasonalDateRange::", 0), 0u) << Reports()[0];
  EXPECT_EQ(app->shell->errors.back().code, 1717);
  EXPECT_EQ(keptBegin.ToString() + keptEnd.ToString(), "unsetunset");
}

// The call takes the list, the action, the id of the address being edited and the wanted season as
// month and day pairs. Both ends of a season belong to it, so sharing a single day is already an
// overlap.
TEST_F(MailingTest, OverlappingSeasonsAreRefused) {
  auto list = NewAddresses();
  // The key is the address's own id. Ids 1 and 2 are therefore the keys in the list; an id of 0
  // would be given a negative temporary key instead.
  auto add = [&](Variant a) {
    Variant key(com::Get(a, "id"));
    list->Add(a, key);
  };
  // Against these two, 1 to 30 April meets the first on 30 April, and 1 December to 31 January
  // covers the second's 1 to 15 January. 1 to 30 June starts after 31 May and is free. 1 to 31 May
  // lies inside the first, so it passes only where address 1 is left out of the comparison.
  add(Season(4, 30, 5, 31, 1));
  add(Season(1, 1, 1, 15, 2));
  struct Case {
    const char* name;
    const char* action;
    int id, bm, bd, em, ed;
    bool valid;
  } cases[] = {
      {"touching on one day", "add", 0, 4, 1, 4, 30, false},
      {"the day after", "add", 0, 6, 1, 6, 30, true},
      {"across the year end over a January season", "add", 0, 12, 1, 1, 31, false},
      {"editing an address skips itself", "edit", 1, 5, 1, 5, 31, true},
      {"'add' compares with every address, itself too", "add", 1, 5, 1, 5, 31, false},
      {"'Add' is not 'add'", "Add", 1, 5, 1, 5, 31, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manage->SeasonalAddressRangeIsValid(Variant(list), Variant(c.action), Variant(c.id), Variant(c.bm),
                                                  Variant(c.bd), Variant(c.em), Variant(c.ed)).ToBool(),
              c.valid);
  }
  // A season that cannot be checked is not accepted.
  EXPECT_FALSE(manage->SeasonalAddressRangeIsValid(Variant(list), Variant("add"), Variant(0), Variant(2), Variant(29),
                                                   Variant(3), Variant(1)).ToBool());
  // One report in all: the refused overlaps in the table are answered with a plain False, and only
  // the season that could not be checked is told. It starts on 29 February, which is refused even
  // though the pinned year, 2024, has that day.
  EXPECT_EQ(Reports(), std::vector<std::string>{"Error Validating Seasonal Time Period"});
}

// Both rows work on the same donor in turn, so the second must replace what the first has stored:
// the winter address on 24 December, then the home address and its barcode on 1 April, the day
// after the season ends.
TEST_F(MailingTest, TheMailingAddressIsTheSeasonInItsTimeElseThePrimary) {
  const std::int32_t donor = InsertDonor();
  // The text gives column names before the bar and their SQL values after it, in the same order.
  // Texts carry their own quotes, and -1 is the database's True.
  const std::int32_t home = InsertAddress(donor, "Home", "zip, deliverypoint|'62704-1234', '56'");
  const std::int32_t winter =
      InsertAddress(donor, "Winter", "Seasonal, BegMonth, BegDay, EndMonth, EndDay, zip, deliverypoint|-1, 11, 1, 3, 31, '33101', '12'");
  // The donor has to exist before its address and the address before the link, so the primary
  // address is set in a separate step.
  Sql("UPDATE donor_donors SET FKPrimary = " + std::to_string(home) + " WHERE id = " + std::to_string(donor));
  struct Case {
    int y, m, d;
    std::int32_t mailing;
    const char* barcode;
  } cases[] = {
      {2024, 12, 24, winter, ""},               // a five-digit ZIP forms no barcode
      {2025, 4, 1, home, "627041234560"},      // nine digits, the two of the point and the check digit
  };
  // The home barcode is 62704, 1234 and 56 run together, then a check digit that brings the digit
  // sum to a multiple of ten. The eleven digits add up to 40, so the check digit is 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + "/" + std::to_string(c.d));
    Today(c.y, c.m, c.d);
    manage->UpdateDonorMailingAddressById(Variant(donor), com::Missing(), com::Missing());
    EXPECT_EQ(Scalar("SELECT FKMailing FROM donor_donors WHERE id = " + std::to_string(donor)).ToInt32(), c.mailing);
    EXPECT_EQ(Scalar("SELECT dpbc FROM donor_donors WHERE id = " + std::to_string(donor)).ToDisplayString(), c.barcode);
  }
  // The single call also refreshed the stored contact columns, not just the link: after the April
  // row the name is that of the home address.
  EXPECT_EQ(Scalar("SELECT addressName FROM donor_donors WHERE id = " + std::to_string(donor)).ToString(), "Home");
  // Only a seasonal address out of season: no mailing address.
  Sql("UPDATE donor_donors SET FKPrimary = 0 WHERE id = " + std::to_string(donor));
  // The clock still stands at 1 April 2025, so the winter address is out of season, and with no
  // primary address left the answer is 0. The donor is loaded again here because the link was
  // changed by SQL.
  EXPECT_EQ(manage->CalculateMailingAddress(Donor(donor)).ToInt32(), 0);
  EXPECT_TRUE(Reports().empty());
}

// A barcode needs a linked mailing address, a nine-digit ZIP that opens with a number and a
// delivery point of two characters; otherwise the column is emptied. The last row also has nine
// digits after its letter, so counting digits alone would not refuse it.
TEST_F(MailingTest, TheBarcodeStepFormsTheMailingSetsBarcode) {
  struct Case {
    const char *name, *zip, *point, *barcode;
    bool linked;
  } cases[] = {
      {"no mailing address", "62704-1234", "56", "", false},
      {"five-character ZIP", "62704", "56", "", true},
      {"ZIP+4 with a hyphen", "62704-1234", "56", "627041234560", true},
      {"one-character delivery point", "62704-1234", "5", "", true},
      {"ZIP not opening with a number", "A2704-12345", "56", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t donor = InsertDonor();
    const std::int32_t a = InsertAddress(donor, "Home", std::string("zip, deliverypoint|'") + c.zip + "', '" + c.point + "'");
    // The column starts as 'stale', so an empty result proves that the call cleared it and did not
    // merely leave it alone. A link of 0 stands for no mailing address, although the donor does
    // own one.
    Sql("UPDATE donor_donors SET dpbc = 'stale', FKmailing = " + std::to_string(c.linked ? a : 0) +
        " WHERE id = " + std::to_string(donor));
    manage->UpdateDonorContactInformation(Variant(donor), Donor(donor), Variant(true), Variant(false), Variant(false));
    EXPECT_EQ(Scalar("SELECT dpbc FROM donor_donors WHERE id = " + std::to_string(donor)).ToDisplayString(), c.barcode);
  }
  // A delivery point of two characters that are not digits is a type mismatch, not a barcode.
  const std::int32_t donor = InsertDonor();
  // Unlike the single character 5, which just gives no barcode, 5A has the right length and gets
  // as far as being turned into a number, where it fails.
  const std::int32_t a = InsertAddress(donor, "Home", "zip, deliverypoint|'62704-1234', '5A'");
  Sql("UPDATE donor_donors SET FKmailing = " + std::to_string(a) + " WHERE id = " + std::to_string(donor));
  // The error is caught by hand because its number and text are checked as well. ADD_FAILURE
  // records the failure without throwing, so a call that returns normally does not reach the catch
  // block.
  try {
    manage->UpdateDonorContactInformation(Variant(donor), Donor(donor), Variant(true), Variant(false), Variant(false));
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
    EXPECT_NE(std::string(e.description()).find("UpdateDonorContactInformation::Type mismatch"), std::string::npos)
        << e.description();
  }
}

// Three links are set and the first e-mail link is not. That e-mail column is preset to 'stale'
// and has to come out empty, so a set without a linked record is cleared and does not keep its old
// text.
TEST_F(MailingTest, TheStoredColumnsCopyTheLinkedRecords) {
  // State 18 is a new database's Illinois, country 2 its United States.
  const std::int32_t donor = InsertDonor();
  // The two literals join into one text, the first ending with the bar that parts the columns from
  // the values.
  const std::int32_t a = InsertAddress(donor, "Home", "address1, address2, city, FKstate, zip, FKcountry, latitude|"
                                                       "'12 Elm', 'Apt 4', 'Springfield', 18, '62704', 2, 39.5");
  const std::int32_t p = InsertPhone(donor, "Cell", "555-1212"), e = InsertEmail(donor, "Work", "w@x.org");
  Sql("UPDATE donor_donors SET FKMailing = " + std::to_string(a) + ", FKPhone = " + std::to_string(p) +
      ", FKEmail2 = " + std::to_string(e) + ", email = 'stale' WHERE id = " + std::to_string(donor));
  // The donor record is left out, so the id alone has to be enough. The first flag is off, as this
  // test is about the copied columns and not about the barcode.
  manage->UpdateDonorContactInformation(Variant(donor), com::Missing(), Variant(false), com::Missing(), com::Missing());
  // The columns are joined into one text so that one comparison covers them. In the database's SQL
  // the & operator treats Null as empty text, so this check cannot tell an empty column from a
  // Null one. The two street lines are stored together with a line break between them.
  EXPECT_EQ(Column("SELECT address & '|' & citystate & '|' & addressName & '|' & state & '|' & country & '|' & "
                   "latitude & '|' & phoneName & '|' & phone & '|' & email & '|' & email2 FROM donor_donors WHERE id = " +
                   std::to_string(donor)),
            std::vector<std::string>{"12 Elm\r\nApt 4|Springfield, IL 62704|Home|IL|United States|39.5|Cell|555-1212||w@x.org"});
}

// The file's stored query formats each set as the server's procedure does, whatever is missing.
TEST_F(MailingTest, TheStoredQueryFormatsEverySetAsTheServerDoes) {
  // The separators depend on what is there. The comma comes only after a city that has something
  // behind it, as in "Peoria, IL 61602", while without a city the line opens with the state. A
  // second street line adds a line break only when it is not empty. State 1 adds no text, and Null
  // counts as empty.
  struct Case {
    const char* values;  // address1, address2, city, FKstate (18: a new database's Illinois), zip
    const char* stored;  // address | citystate, of the second set
  };
  const Case cases[] = {
      {"'1 Oak', '', 'Peoria', 18, '61602'", "1 Oak|Peoria, IL 61602"},
      {"'1 Oak', 'Suite 9', '', 18, '61602'", "1 Oak\r\nSuite 9|IL 61602"},
      {"'', '', 'Peoria', 1, ''", "|Peoria"},
      {"'', '', '', 1, '61602'", "|61602"},
      {"'1 Oak', Null, Null, Null, Null", "1 Oak|"},
  };
  for (const Case& c : cases) {
    // A new donor for each row, so nothing stored for one row can pass for the result of the next.
    const std::int32_t donor = InsertDonor();
    const std::int32_t a = InsertAddress(donor, "Second", std::string("address1, address2, city, FKstate, zip|") + c.values);
    Sql("UPDATE donor_donors SET FKAddress2 = " + std::to_string(a) + " WHERE id = " + std::to_string(donor));
    manage->UpdateDonorContactInformation(Variant(donor), com::Missing(), Variant(false), com::Missing(), Variant(false));
    EXPECT_EQ(Column("SELECT addresslines2 & '|' & citystate2 FROM donor_donors WHERE id = " + std::to_string(donor)),
              std::vector<std::string>{c.stored})
        << c.values;
  }
  // A donor whose links name no rows gets empty texts and no position.
  const std::int32_t bare = InsertDonor();
  // The link names an address that does not exist, and two of its columns hold old values. Both
  // have to be overwritten; a query that skipped donors without a matching row would leave them
  // standing.
  Sql("UPDATE donor_donors SET FKMailing = 999, address = 'stale', latitude = 5 WHERE id = " + std::to_string(bare));
  // The stored query is run directly here, without the manager, so what is checked afterwards is
  // its own doing.
  Sql("exec sp_donor_contactInfo_update " + std::to_string(bare));
  EXPECT_EQ(Column("SELECT address & '|' & citystate FROM donor_donors WHERE id = " + std::to_string(bare)),
            std::vector<std::string>{"|"});
  EXPECT_EQ(Scalar("SELECT latitude FROM donor_donors WHERE id = " + std::to_string(bare)).ToDouble(), 0.0);
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// The first donor's action has blanks around it and small letters, the second a longer text that
// begins with IMPORTED; both count as imported. The third was imported a month earlier and the
// fourth was edited today, so each of them fails exactly one of the two conditions.
TEST_F(MailingTest, AfterAnImportOnlyTheImportedDonorsOfTheWindowAreRefreshed) {
  Today(2024, 6, 1);
  // Date literals of the database's SQL, with the month first. Ten in the morning lies two hours
  // before the pinned noon.
  const std::string today = "#6/1/2024 10:00:00#", old = "#5/1/2024 10:00:00#";
  const std::int32_t fresh = InsertDonor({{"lastAction", "' imported '"}, {"dateLastAction", today}});
  const std::int32_t updated = InsertDonor({{"lastAction", "'IMPORTED - UPDATED'"}, {"dateLastAction", today}});
  const std::int32_t stale = InsertDonor({{"lastAction", "'IMPORTED'"}, {"dateLastAction", old}});
  const std::int32_t edited = InsertDonor({{"lastAction", "'Edited'"}, {"dateLastAction", today}});
  // Linking the phone by SQL leaves the stored phone text untouched, so a number in that column
  // shows that this donor was refreshed.
  for (std::int32_t d : {fresh, updated, stale, edited}) {
    const std::int32_t p = InsertPhone(d, "Cell", "555");
    Sql("UPDATE donor_donors SET FKPhone = " + std::to_string(p) + " WHERE id = " + std::to_string(d));
  }
  manage->UpdateDonorsContactInformation(Variant(true), com::Missing(), com::Missing(), com::Missing(), com::Missing(),
                                         com::Missing());
  // Null is turned into a dash so that a donor left out shows up as a value of its own.
  EXPECT_EQ(Column("SELECT IIf(phone Is Null, '-', phone) FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"555", "555", "-", "-"}));
  // Without the import flag every donor is refreshed.
  manage->UpdateDonorsContactInformation(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing(),
                                         com::Missing());
  EXPECT_EQ(Column("SELECT phone FROM donor_donors ORDER BY id"), (std::vector<std::string>{"555", "555", "555", "555"}));
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// A donor whose refresh fails is reported with the one-donor member's text, and the run goes on
// with the next donor.
TEST_F(MailingTest, ARefreshThatFailsForOneDonorIsReportedAndTheRunGoesOn) {
  std::vector<std::int32_t> donors;
  // The donor with the delivery point that raises the type mismatch is created first and the good
  // one second, each with its own address.
  for (const char* point : {"5A", "56"}) {
    const std::int32_t donor = InsertDonor();
    const std::int32_t a = InsertAddress(donor, "Home", std::string("zip, deliverypoint|'62704-1234', '") + point + "'");
    // Only the primary address is linked, and the barcode expected for the second donor comes from
    // that address. The 'stale' mark shows which donors were written.
    Sql("UPDATE donor_donors SET FKPrimary = " + std::to_string(a) + ", dpbc = 'stale' WHERE id = " + std::to_string(donor));
    donors.push_back(donor);
  }
  // The second argument is the one that switches the barcode step on here; the member for one
  // donor takes it as its first flag, after the id and the record.
  manage->UpdateDonorsContactInformation(com::Missing(), Variant(true), Variant(false), Variant(false), com::Missing(),
                                         com::Missing());
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports().front().rfind("Error Source::UpdateDonorContactInformation::Type mismatch", 0), 0u) << Reports().front();
  // The failed donor keeps 'stale': its error comes before anything is written to the column. The
  // good donor's barcode shows that the run got past the failure.
  EXPECT_EQ(Column("SELECT dpbc FROM donor_donors WHERE id IN (" + std::to_string(donors[0]) + ", " +
                   std::to_string(donors[1]) + ") ORDER BY id"),
            (std::vector<std::string>{"stale", "627041234560"}));
}

// Follows the stamp through one day: the first run works and writes it, the second finds it and
// does nothing. A run asked for by hand on the same day is not held back by the stamp, since it
// still gets as far as looking for seasonal donors.
TEST_F(MailingTest, TheDailyRunRunsOnceADay) {
  const std::int32_t donor = InsertDonor();
  const std::int32_t winter = InsertAddress(donor, "Winter", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 11, 1, 3, 31");
  Today(2024, 12, 1);
  manage->UpdateDonorsMailingAddress(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(Scalar("SELECT FKMailing FROM donor_donors WHERE id = " + std::to_string(donor)).ToInt32(), winter);
  // The stamp is kept as text, month first and without leading zeros or a time, so the day it
  // names is what a later run goes by.
  EXPECT_EQ(Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'SeasonalAddressLastUpdate'").ToString(),
            "12/1/2024");
  EXPECT_TRUE(context->loads.empty());  // the lock was free, no progress for one donor
  // The same day again: nothing runs.
  Sql("UPDATE donor_donors SET FKMailing = 0");
  manage->UpdateDonorsMailingAddress(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(Scalar("SELECT FKMailing FROM donor_donors WHERE id = " + std::to_string(donor)).ToInt32(), 0);
  // A run asked for by hand needs the database right, and tells when there is nothing to do.
  app->security->allowAll = false;
  // Turned away for want of the right, which is told in one message box. That the count is 1 also
  // shows that the two daily runs before it opened none.
  manage->UpdateDonorsMailingAddress(Variant(false), Variant(true), Variant(false), Variant(false), Variant(false));
  EXPECT_EQ(Boxes().size(), 1u);
  app->security->allowed.insert("settings/database");
  // With the right granted but no address left, the run reaches its search and finds nobody. The
  // manual run says so in a box.
  Sql("DELETE FROM donor_contactInfo_addresses");
  manage->UpdateDonorsMailingAddress(Variant(false), Variant(true), Variant(false), Variant(false), Variant(false));
  EXPECT_EQ(Boxes().back(), "Seasonal Address Update: There are no donors with seasonal addresses.");
}

// The donor manager for one run: it cannot load one donor.
class FailingDonors : public com::Object {
 public:
  // No donor fails until a test sets this. The other ids are passed on to the real manager, so the
  // rest of the run works on real records.
  std::int32_t bad = 0;
  com::ComPtr<donors::DonorManage> real = com::MakeObject<donors::DonorManage>();
  // Takes the id alone and fills in the real member's second argument as left out, which is how
  // the caller has to use it while this object stands in.
  Variant GetDonor(std::int32_t id) {
    if (id == bad) com::Raise(3021, "DonorManage", "The donor row is damaged.");
    return real->GetDonor(id, com::Missing());
  }
  const com::DispatchTable& Table() const override {
    // The table is built at the first call and then shared by all objects of this class. It holds
    // the member's name and pointer, and the object itself is supplied at each call.
    static const auto t = com::DispatchTable::Build<FailingDonors>("DonorManage").Method("GetDonor", &FailingDonors::GetDonor).Done();
    return t;
  }
};

// One donor that cannot be loaded is told by the update of that donor, and the run goes on with
// the others and stamps the day; a missing donor is told the same way.
TEST_F(MailingTest, AFailingDonorIsToldAndTheRunGoesOn) {
  const std::int32_t bad = InsertDonor(), good = InsertDonor();
  // Both donors have a season that is active on 1 December, so both belong to the run and one of
  // them would be changed if its load did not fail.
  InsertAddress(bad, "Winter", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 11, 1, 3, 31");
  const std::int32_t winter = InsertAddress(good, "Winter", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 11, 1, 3, 31");
  auto failing = com::MakeObject<FailingDonors>();
  failing->bad = bad;
  // The run reaches the donor manager through the application's services, so replacing it there is
  // enough; the contact manager under test stays the real one.
  app->services->donors = failing;
  Today(2024, 12, 1);
  app->security->signedIn = true;
  manage->UpdateDonorsMailingAddress(Variant(true), Variant(true), Variant(true), Variant(true), Variant(true));
  // The text names the member that updates one donor, not the run: the error is caught and told
  // there, and the run never sees it. That is why the day is still stamped and nobody is signed
  // out.
  EXPECT_EQ(Reports(), std::vector<std::string>{"Error Source::UpdateDonorMailingAddressById::The donor row is damaged."});
  EXPECT_EQ(app->shell->errors.back().code, 1717);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(app->security->signouts, 0);
  EXPECT_EQ(Scalar("SELECT FKMailing FROM donor_donors WHERE id = " + std::to_string(good)).ToInt32(), winter);
  EXPECT_EQ(app->dialog->document->script->progress.back(), "100/100/Performing Seasonal Address Update...");
  EXPECT_EQ(Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'SeasonalAddressLastUpdate'").ToString(),
            "12/1/2024");
  // Nothing in place of a donor is told like any other failure and not raised to the caller. Only
  // the opening of the report is compared.
  manage->UpdateDonorMailingAddressByDonor(Variant::Nothing(), com::Missing(), com::Missing());
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports().back().rfind("Error Source::UpdateDonorMailingAddressByDonor::", 0), 0u) << Reports().back();
}

// A donor whose addresses cannot be read.
class UnreadableDonor : public com::Object {
 public:
  // The mailing link starts at 5, a value the failing choice cannot produce, so a later write to
  // it would show.
  std::int32_t id = 0, mailing = 5;
  std::int32_t Id() const { return id; }
  std::int32_t Primary() const { return 0; }
  std::int32_t Mailing() const { return mailing; }
  void SetMailing(std::int32_t v) { mailing = v; }
  // Raise throws, so the function needs no return value.
  Variant Addresses() const { com::Raise(3021, "ContactManage", "The addresses cannot be read."); }
  const com::DispatchTable& Table() const override {
    using D = UnreadableDonor;
    // FKmailing can be written and the other three can only be read. It has to be writable, since
    // otherwise an unwanted write would fail for the wrong reason instead of changing the value.
    static const auto t = com::DispatchTable::Build<D>("Donor")
                              .Get("id", &D::Id)
                              .Get("FKprimary", &D::Primary)
                              .Property("FKmailing", &D::Mailing, &D::SetMailing)
                              .Get("Addresses", &D::Addresses)
                              .Done();
    return t;
  }
};

// The member tells a failed choice and answers 0; the update tells it under its own name and
// writes nothing, so the donor keeps the mailing address it had.
TEST_F(MailingTest, AMailingAddressThatCannotBeWorkedOutIsNotStored) {
  // The record is made up but its id belongs to a real row, so an unwanted update of the database
  // would be seen as well.
  auto donor = com::MakeObject<UnreadableDonor>();
  donor->id = InsertDonor();
  Sql("UPDATE donor_donors SET FKMailing = 5 WHERE id = " + std::to_string(donor->id));
  // An answer of 0 also means that no address applies, so from this value alone a caller cannot
  // tell a failure. The update therefore must not store it: writing 0 would wipe out a good link
  // because of a passing read error.
  EXPECT_EQ(manage->CalculateMailingAddress(Variant(donor)).ToInt32(), 0);
  manage->UpdateDonorMailingAddressByDonor(Variant(donor), com::Missing(), com::Missing());
  // One report for each call. The update does not go through the member that tells and answers 0,
  // or there would be a third report under that name.
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Error Source::CalculateMailingAddress::The addresses cannot be read.",
                                                 "Error Source::UpdateDonorMailingAddressByDonor::The addresses cannot be read."}));
  EXPECT_EQ(Scalar("SELECT FKMailing FROM donor_donors WHERE id = " + std::to_string(donor->id)).ToInt32(), 5);
  EXPECT_EQ(donor->mailing, 5);
}

// A contact manager whose donor update fails outright.
class FailingContacts : public com::Object {
 public:
  // The three arguments are accepted and ignored; every call fails.
  void Update(const Variant&, const Variant&, const Variant&) { com::Raise(3021, "ContactManage", "The update is broken."); }
  const com::DispatchTable& Table() const override {
    // Callers find the member by the name given in the table, so the name of the C++ function
    // plays no part.
    static const auto t = com::DispatchTable::Build<FailingContacts>("ContactManage")
                              .Method("UpdateDonorMailingAddressById", &FailingContacts::Update)
                              .Done();
    return t;
  }
};

// A failure of the run itself, unlike that of one donor, ends it before the stamp, so the day
// stays open for another try. During sign-in it is told in a message box and the user is signed
// out; otherwise it is reported and the user stays signed in.
TEST_F(MailingTest, AFailingRunEndsUnstamped) {
  const std::int32_t donor = InsertDonor();
  InsertAddress(donor, "Winter", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 11, 1, 3, 31");
  // The run hands each donor to the contact manager of the services, so the failing one is put
  // there while the real one drives the run.
  app->services->contacts = com::MakeObject<FailingContacts>();
  Today(2024, 12, 1);
  struct Case {
    bool duringSignin;
    std::size_t boxes, reports;
    int signouts;
  };
  for (const Case& c : {Case{true, 1, 0, 1}, Case{false, 0, 1, 0}}) {
    SCOPED_TRACE(c.duringSignin);
    // Set again for each case, because the first one ends with the user signed out.
    app->security->signedIn = true;
    const int signouts = app->security->signouts;
    // Boxes, reports and dialog closings add up over both cases, so each case compares with the
    // counts taken just before its own run.
    const std::size_t boxes = Boxes().size(), reports = Reports().size(), closes = static_cast<std::size_t>(app->dialog->closes);
    manage->UpdateDonorsMailingAddress(Variant(true), Variant(true), Variant(true), Variant(true), Variant(c.duringSignin));
    // The two counts are asserted because the lines after them read the last entry of one of the
    // lists, which must not be empty.
    ASSERT_EQ(Boxes().size() - boxes, c.boxes);
    ASSERT_EQ(Reports().size() - reports, c.reports);
    const std::string told = c.boxes ? Boxes().back() : Reports().back();
    if (c.boxes) {
      EXPECT_EQ(app->shell->messageBoxes.back().title, "");  // the shell's own title
    }
    EXPECT_NE(told.find("Error Source::UpdateDonorsMailingAddress::"), std::string::npos) << told;
    EXPECT_NE(told.find("The update is broken."), std::string::npos) << told;
    EXPECT_EQ(static_cast<std::size_t>(app->dialog->closes), closes);  // the progress dialog stays open
    EXPECT_NE(app->dialog->document->script->progress.back(), "100/100/Performing Seasonal Address Update...");
    // Rows are counted, since the setting does not exist at all when no run has been stamped.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName = 'SeasonalAddressLastUpdate'").ToInt32(), 0);
    EXPECT_EQ(app->security->signouts - signouts, c.signouts);  // signed out at sign-in only
  }
}

// The season covers the whole year, so on the pinned first of June the address is active and a run
// that got through would write a link. The Null found later therefore means that the run stopped
// before this donor.
TEST_F(MailingTest, EveryRunWaitsForTheDatabaseLockAndGivingUpWritesNothing) {
  const std::int32_t donor = InsertDonor();
  InsertAddress(donor, "Winter", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 1, 1, 12, 31");
  app->document->otherComputers = "PC-2";  // another user has the database open
  int shown = 0;
  std::string message;
  // Plays the user at the lock dialog: it keeps the message shown and answers True the first time
  // and False from then on. The first run thus opens the dialog twice, and the daily run after it
  // is given up at its first dialog.
  context->page = [&] {
    message = app->dialog->clipboard->Value("errorMessage").ToDisplayString();
    app->dialog->returnValue = Variant(++shown == 1);  // try again once, then give up
  };
  manage->UpdateDonorsMailingAddress(Variant(false), Variant(true), Variant(false), Variant(true), Variant(false));
  ASSERT_EQ(context->loads.size(), 2u);
  EXPECT_EQ(context->loads[0].file, "dialog-update-mailing-addresses-error.htm");
  EXPECT_EQ(context->loads[0].title, "Seasonal Address Update");
  EXPECT_EQ(context->loads[0].width, 435);
  EXPECT_EQ(context->loads[0].height, 325);
  EXPECT_EQ(message.rfind("All users must exit Benivo in order to update the Seasonal Addresses.", 0), 0u);
  EXPECT_NE(message.find("PC-2"), std::string::npos) << message;
  // Null and not 0: a run that had found no address could have stored 0, while Null is what the
  // new row began with.
  EXPECT_TRUE(Scalar("SELECT FKMailing FROM donor_donors WHERE id = " + std::to_string(donor)).IsNull());  // not written
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName = 'SeasonalAddressLastUpdate'").ToInt32(), 0);
  // The daily run at sign-in asks for the lock the same way; giving up leaves the day unstamped.
  manage->UpdateDonorsMailingAddress(com::Missing(), com::Missing(), com::Missing(), com::Missing(), Variant(false));
  // Loads add up over the test, so the third one belongs to the daily run. It was given nothing
  // but a False for the last argument and still asks for the lock.
  ASSERT_EQ(context->loads.size(), 3u);
  EXPECT_EQ(context->loads[2].file, "dialog-update-mailing-addresses-error.htm");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName = 'SeasonalAddressLastUpdate'").ToInt32(), 0);
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// The daily run shows its progress only for a thousand donors or more.
TEST_F(MailingTest, TheDailyRunShowsProgressFromAThousandDonorsOn) {
  // A day inside the winter season, so each donor made below gets a link and can be counted
  // afterwards.
  Today(2024, 12, 1);
  auto seasonalDonor = [&] {
    InsertAddress(InsertDonor(), "Winter", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 11, 1, 3, 31");
  };
  // One donor short of the limit: the run does its work but loads no page. One more donor makes
  // exactly 1000, which already shows the progress.
  for (int i = 0; i < 999; ++i) seasonalDonor();
  manage->UpdateDonorsMailingAddress(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
  EXPECT_TRUE(context->loads.empty());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donors WHERE FKMailing > 0").ToInt32(), 999);

  seasonalDonor();
  // Without this the second run would find the day stamped and do nothing.
  Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'SeasonalAddressLastUpdate'");
  manage->UpdateDonorsMailingAddress(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-update-mailing-addresses.htm");
  EXPECT_EQ(context->loads[0].title, "Seasonal Address Update");
  EXPECT_EQ(context->loads[0].width, 435);
  EXPECT_EQ(context->loads[0].height, 200);
  EXPECT_EQ(app->dialog->document->script->progress.back(), "100/100/Performing Seasonal Address Update...");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donor_donors WHERE FKMailing > 0").ToInt32(), 1000);
}

// A sign-in that upgraded the database still holds the whole-database lock it took before
// anybody was signed in when the daily run starts: the run goes on under it and leaves it held.
TEST_F(MailingTest, TheDailyRunAtASignInThatUpgradedGoesOnUnderThatSignInsLock) {
  // The order matters: the lock is taken while nobody is signed in, the user is signed in after
  // that, and only then does the run start, with the lock still held.
  const std::int32_t donor = InsertDonor();
  const std::int32_t winter = InsertAddress(donor, "Winter", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 11, 1, 3, 31");
  Today(2024, 12, 1);
  app->security->signedIn = false;
  Variant message("<<LOCKDBUSERS>>");
  // Taken from the real document, so it is a lock in the database and not a pretended one. The
  // Variant keeps it for as long as the test needs it.
  Variant signinLock(app->document->real->GetDatabaseLock(message, Variant(false)));
  ASSERT_TRUE(com::Get(signinLock, "Locked").ToBool());
  app->security->signedIn = true;
  manage->UpdateDonorsMailingAddress(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
  EXPECT_TRUE(context->loads.empty());  // no lock dialog
  EXPECT_EQ(Scalar("SELECT FKMailing FROM donor_donors WHERE id = " + std::to_string(donor)).ToInt32(), winter);
  EXPECT_EQ(Scalar("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'SeasonalAddressLastUpdate'").ToString(),
            "12/1/2024");
  // Exactly one row: the run neither gave up the lock it found nor added a second one beside it.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_locks WHERE [key] = 'database'").ToInt32(), 1);  // still the sign-in's
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_TRUE(Reports().empty()) << Reports().front();
  // A lock another computer's user holds still stops the run.
  signinLock = Variant();
  Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'SeasonalAddressLastUpdate'");
  app->document->otherComputers = "PC-2";
  // Gives up at the first dialog, hence the single load expected below.
  context->page = [&] { app->dialog->returnValue = Variant(false); };
  manage->UpdateDonorsMailingAddress(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-update-mailing-addresses-error.htm");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName = 'SeasonalAddressLastUpdate'").ToInt32(), 0);
}

// The copies get temporary keys in the survivor's lists, counting down from -1 in the order they
// are added. The links of the merged donor have to be turned into these keys, as its own ids mean
// nothing there.
TEST_F(MailingTest, TheMergeCopyMovesRecordsOntoTheSurvivor) {
  const std::int32_t merged = InsertDonor(), survivor = InsertDonor();
  InsertAddress(merged, "One");
  const std::int32_t second = InsertAddress(merged, "Two");
  InsertAddress(merged, "Winter", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 11, 1, 3, 31");
  InsertAddress(survivor, "Snowbird", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 12, 1, 2, 28");
  InsertPhone(merged, "Cell", "555");
  Sql("UPDATE donor_donors SET FKPrimary = " + std::to_string(second) + " WHERE id = " + std::to_string(merged));
  // Loaded after the primary link is set, so the merged record knows which address ranks first.
  Variant m = Donor(merged), s = Donor(survivor);
  manage->CopyDonorContactInformation(m, s);
  Variant addresses = com::Get(s, "Addresses");
  ASSERT_EQ(com::Get(addresses, "Count").ToInt32(), 4);
  std::vector<std::string> seen;
  // Each entry reads name, key, order and seasonal flag, so one comparison covers the sequence and
  // the new keys together.
  com::ForEach(addresses, [&](const Variant& a) {
    seen.push_back(com::Get(a, "DisplayName").ToString() + ":" + com::Get(a, "id").ToDisplayString() + ":" +
                   com::Get(a, "Order").ToDisplayString() + ":" + com::Get(a, "Seasonal").ToDisplayString());
  });
  // The survivor's own address is taken from the result itself, because the test is about what
  // comes after it.
  const std::string own = seen[0];
  // In the merged donor's rank order (its primary address first); the overlapping season is dropped.
  EXPECT_EQ(seen, (std::vector<std::string>{own, "Two:-1:1:False", "Winter:-2:1:False", "One:-3:1:False"}));
  // The key of the copy of "Two", the merged donor's primary address. Winter runs from 1 November
  // to 31 March and so overlaps 1 December to 28 February; it is still copied, but as an ordinary
  // address.
  EXPECT_EQ(com::Get(s, "FKprimary").ToInt32(), -1);
  EXPECT_EQ(com::Get(com::Get(s, "Phones"), "Count").ToInt32(), 1);
  EXPECT_TRUE(Reports().empty());
  // A copy that cannot finish raises, so the merge's transaction rolls back instead of going on.
  EXPECT_THROW(manage->CopyDonorContactInformation(m, Variant(NewPhoneNumbers())), com::ComError);
  EXPECT_TRUE(Reports().empty());
}

// Every address, e-mail address and phone number of the merged donor is copied, also one the
// survivor holds already in other writing; a link of the merged donor goes to its copy.
TEST_F(MailingTest, TheMergeCopyKeepsASeasonItCannotCheck) {
  // The season of "Leap" starts on 29 February and cannot be checked, though its days in March are
  // also those of "Spring". A season found to overlap loses its flag in the copy, while one that
  // cannot be checked keeps its flag and dates, and the failed check is reported once.
  const std::int32_t merged = InsertDonor(), survivor = InsertDonor();
  InsertAddress(merged, "Leap", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 2, 29, 3, 31");
  InsertAddress(survivor, "Spring", "Seasonal, BegMonth, BegDay, EndMonth, EndDay|-1, 3, 1, 3, 31");
  Variant m = Donor(merged), s = Donor(survivor);
  manage->CopyDonorContactInformation(m, s);
  // The first copy in a list has the key -1, so this is "Leap" and not the survivor's own address.
  Variant copy = com::Call(com::Get(s, "Addresses"), "ItemByKey", -1);
  EXPECT_TRUE(com::Get(copy, "Seasonal").ToBool());
  EXPECT_EQ(com::Get(copy, "BegMonth").ToInt32(), 2);
  EXPECT_EQ(com::Get(copy, "BegDay").ToInt32(), 29);
  EXPECT_EQ(Reports(), std::vector<std::string>{"Error Validating Seasonal Time Period"});
  // Asked directly, a season that cannot be checked is refused.
  EXPECT_FALSE(manage->SeasonalAddressRangeIsValid(com::Get(s, "Addresses"), Variant("add"), Variant(0), Variant(2),
                                                   Variant(29), Variant(3), Variant(31)).ToBool());
}

// Each pair differs only in writing: umlauts, capitals, punctuation, spacing. Such near matches
// are still copied, so the survivor may end up with the same address, e-mail or number twice.
TEST_F(MailingTest, TheMergeCopyTakesEveryItemEvenOneTheSurvivorHoldsAlready) {
  const std::int32_t merged = InsertDonor(), survivor = InsertDonor();
  InsertAddress(survivor, "Home", "address1, city, zip|'12 Müllerstraße', 'Köln', '50667'");
  InsertAddress(merged, "Home", "address1, city, zip|'12 MULLERSTRASSE.', 'Koln', '50-667'");
  InsertAddress(merged, "Work", "address1, city, zip|'1 Domplatz', 'Köln', '50667'");
  InsertEmail(survivor, "Home", "Lukasz@Example.org");
  const std::int32_t same = InsertEmail(merged, "Home", " lukasz@example.org");
  InsertEmail(merged, "Work", "lukasz@work.example");
  InsertPhone(survivor, "Home", "0221 123456");
  InsertPhone(merged, "Home", "(0221) 12-34-56");
  Sql("UPDATE donor_donors SET FKemail2 = " + std::to_string(same) + " WHERE id = " + std::to_string(merged));
  Variant m = Donor(merged), s = Donor(survivor);
  // Read before the copy, while the survivor's own e-mail is the only one in the list.
  const std::int32_t ownEmail = com::Get(com::Call(com::Get(s, "EmailAddresses"), "Item", 1), "id").ToInt32();
  manage->CopyDonorContactInformation(m, s);
  auto values = [](const Variant& items, const char* member) {
    std::vector<std::string> out;
    com::ForEach(items, [&](const Variant& i) { out.push_back(com::Get(i, member).ToString()); });
    return out;
  };
  // The survivor's item comes first and the copies follow with their text unchanged, including the
  // leading blank of the e-mail address below.
  EXPECT_EQ(values(com::Get(s, "Addresses"), "Street1"),
            (std::vector<std::string>{"12 Müllerstraße", "12 MULLERSTRASSE.", "1 Domplatz"}));
  EXPECT_EQ(values(com::Get(s, "EmailAddresses"), "Address"),
            (std::vector<std::string>{"Lukasz@Example.org", " lukasz@example.org", "lukasz@work.example"}));
  EXPECT_EQ(values(com::Get(s, "Phones"), "Number"), (std::vector<std::string>{"0221 123456", "(0221) 12-34-56"}));
  // The merged donor's second e-mail link goes to that e-mail's copy, the first new key.
  EXPECT_NE(com::Get(s, "FKemail2").ToInt32(), ownEmail);
  // Each list counts its temporary keys for itself, so -1 here is the first copied e-mail,
  // although the first copied address has the key -1 as well.
  EXPECT_EQ(com::Get(s, "FKemail2").ToInt32(), -1);
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace donors::contact::testing
