// The merge-item procedures as tables: the payment description per field code, the donors'
// sub-select, the loaders' Null rule, custom fields, the receipt status words, the delivery
// point digits, placeholders and a lookup table built from a registered format. The rows come
// from the Jet file of the contact tests' host.
#include <gtest/gtest.h>

#include "ado/row_reader.h"
#include "com/collection.h"
#include "com/error.h"
#include "com/late.h"
#include "fixture.h"
#include "mailing/MailingProcess.h"
#include "mailing/MergeItems.h"
#include "procedures/ListItems.h"
#include "testing/fake.h"

namespace donors::mailing::mergetest {

using com::Variant;
using testing_support::Fake;
using testing_support::V;

// Runs the merge-item functions against real Jet tables and compares the text they return, or the
// fields they leave on a ListItem, with literal expectations. SetUp prepares the host, a fake
// donation module and the pay table; the tests add further tables through Sql and hand the current
// row to the code under test in a RowReader. Row, types and typeReads serve the payment test,
// where the fake module answers from types and counts its calls. Expected failures arrive as
// com::ComError, and some tests then check which fields were written before the error.
class MergeItemsTest : public donors::contact::testing::ContactFixture {
 protected:
  // Runs anew for each test, as gtest builds a fresh fixture object every time. The base set-up
  // has to come first and OpenJet before the CREATE TABLE, which needs an open database.
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
    app->modules->Register("donation", donation);
    donation->Child("AttributeManage")->On("GetPaymentType", [this](std::span<Variant> a) {
      // Counted before the lookup, so a request for an unknown type counts as a read too.
      ++typeReads;
      const std::int32_t id = a[0].Deref().ToInt32();
      // count is used because types[id] would insert an empty entry, and an id that does not exist
      // would then look like a type without fields, which is a valid case (type 2 below).
      if (!types.count(id)) return Variant::Nothing();
      auto fields = com::MakeObject<com::Collection>();
      for (std::int32_t code : types[id]) fields->Add(Variant(code));
      auto type = com::MakeObject<Fake>("type");
      type->Set("Fields", Variant(fields));
      return V(type);
    });
    Sql("CREATE TABLE pay (PaymentTypeId int, transactionid varchar(40), PaymentDescription varchar(80), "
        "creditcardtypedescription varchar(40), creditaccountnumber varchar(40), CheckNumber varchar(20), CheckDate datetime, "
        "equipmentmanufacturer varchar(40), equipmentmodel varchar(40), equipmentcondition varchar(40), "
        "securitycompany varchar(40), securityshares int, appraisername varchar(40), appraiseraddress varchar(40), "
        "appraisercity varchar(40), appraiserstate varchar(40), appraiserzip varchar(40), seq int)");
  }
  // One payment row of the given columns (names and SQL literals); the reader on it.
  ado::RowReader& Row(const std::map<std::string, std::string>& columns) {
    // The fresh seq is the row's key, so the SELECT below finds just this row although earlier
    // ones stay in the table. Values are spliced in as they stand, so text must bring its own
    // quotes, as in 'Visa'. Columns not given are left Null.
    std::string names = "seq", values = std::to_string(++seq);
    for (const auto& [n, v] : columns) names += ", " + n, values += ", " + v;
    Sql("INSERT INTO pay (" + names + ") VALUES (" + values + ")");
    // Replacing the member destroys the reader of the previous call, so a reference returned by
    // Row is valid only until Row is called again.
    reader = std::make_unique<ado::RowReader>(doc->Execute("SELECT * FROM pay WHERE seq = " + std::to_string(seq)));
    return *reader;
  }
  com::ComPtr<Fake> donation = com::MakeObject<Fake>("donation");
  std::map<std::int32_t, std::vector<std::int32_t>> types;
  int typeReads = 0, seq = 0;
  std::unique_ptr<ado::RowReader> reader;
};

TEST_F(MergeItemsTest, APaymentIsDescribedByItsTypesFieldCodes) {
  // Payment type id to its field codes, in the order the lines are built: type 1 has codes 3 and
  // 5, so the card text comes before the check text. Type 3 has six codes but gives two lines with
  // one {linebreak}, so a code that yields no text adds no separator. The doubled space in "for
  // ending" is part of the expected text.
  types = {{1, {3, 5}}, {2, {}}, {3, {1, 2, 4, 0, 10, 9}}, {4, {6}}, {5, {7}}, {6, {8}}};
  const struct {
    const char* what;
    std::map<std::string, std::string> row;
    const char* description;
  } cases[] = {
      {"card, no check", {{"PaymentTypeId", "1"}, {"creditcardtypedescription", "'Visa'"}, {"creditaccountnumber", "'4111111111111234'"}},
       "Visa ending in 1234"},
      {"card and check number",
       {{"PaymentTypeId", "1"}, {"creditcardtypedescription", "'Visa'"}, {"creditaccountnumber", "'1234'"}, {"CheckNumber", "'501'"}},
       "Visa ending in 1234{linebreak}Check number 501"},
      {"only the account", {{"PaymentTypeId", "1"}, {"creditaccountnumber", "'99887766'"}}, "Credit card ending in 7766"},
      {"no fields", {{"PaymentTypeId", "2"}, {"PaymentDescription", "'cash'"}}, ""},
      {"empty description between lines, unknown codes",
       {{"PaymentTypeId", "3"}, {"transactionid", "'T9'"}, {"PaymentDescription", "''"}, {"creditaccountnumber", "'5555'"}},
       "Transaction Id T9{linebreak}Transaction Id T9 for  ending in 5555"},
      {"equipment condition alone", {{"PaymentTypeId", "4"}, {"equipmentcondition", "'good'"}}, ""},
      {"equipment make and condition", {{"PaymentTypeId", "4"}, {"equipmentmanufacturer", "'Acme'"}, {"equipmentcondition", "'good'"}},
       "Acme in good condition"},
      {"no shares, a company", {{"PaymentTypeId", "5"}, {"securityshares", "0"}, {"securitycompany", "'Initech'"}}, "Initech shares"},
      {"shares of a company", {{"PaymentTypeId", "5"}, {"securityshares", "40"}, {"securitycompany", "'Initech'"}},
       "40 shares of Initech"},
      {"appraiser's city only", {{"PaymentTypeId", "6"}, {"appraisercity", "'Dayton'"}}, "Appraised at Dayton"},
      {"appraiser and address",
       {{"PaymentTypeId", "6"}, {"appraisername", "'Ann Lee'"}, {"appraiseraddress", "'1 Main St'"}, {"appraiserstate", "'OH'"}},
       "Appraised by Ann Lee, 1 Main St, OH"},
      {"no payment type", {{"creditcardtypedescription", "'Visa'"}}, ""},
  };
  // Shared by all the calls below, so that a type met in an earlier row need not be fetched from
  // the module again.
  PaymentTypeFields known;
  for (const auto& c : cases) EXPECT_EQ(GetPaymentDescription(Row(c.row), known), c.description) << c.what;
  // Twelve rows use six distinct types, 1 to 6. Type 2 is read although it has no fields, and the
  // row without a payment type causes no read.
  EXPECT_EQ(typeReads, 6) << "each payment type is read once a run";
  // A check: its number and date, or either alone; the date in the user's short form.
  types[7] = {5};
  // Type 7 is added only after the count was checked, so its read does not disturb the expected 6.
  ado::RowReader& both = Row({{"PaymentTypeId", "7"}, {"CheckNumber", "'501'"}, {"CheckDate", "#3/5/2024#"}});
  // The day is copied out as text now because the next Row call destroys the reader behind both.
  // Taking it from the row also keeps the expectation independent of how the machine writes short
  // dates.
  const std::string day = both.Value("CheckDate").ToString();
  EXPECT_EQ(GetPaymentDescription(both, known), "Check 501 on " + day);
  EXPECT_EQ(GetPaymentDescription(Row({{"PaymentTypeId", "7"}, {"CheckDate", "#3/5/2024#"}}), known), "Check on " + day);
  // A payment type that is gone is an error to the caller.
  EXPECT_THROW(GetPaymentDescription(Row({{"PaymentTypeId", "77"}, {"creditcardtypedescription", "'Visa'"}}), known),
               com::ComError);
}

TEST_F(MergeItemsTest, TheDonorsSubselectReplacesOnlyTheExactPlaceholder) {
  EXPECT_EQ(GetDonorIdSubselect("SELECT 1", "[t]"), "SELECT 1");
  // Both uppercase placeholders are replaced, while the lowercase one stays, so the match is
  // case-sensitive and does not stop at the first hit.
  EXPECT_EQ(GetDonorIdSubselect("A {TEMPTABLE} T JOIN {TEMPTABLE} U {temptable}", "[k7]"),
            "A (SELECT DISTINCT donorId FROM [k7]) T JOIN (SELECT DISTINCT donorId FROM [k7]) U {temptable}");
}

TEST_F(MergeItemsTest, ReceiptStatusSaysOriginalCopyOrReplacement) {
  // Builds one record of "::"-separated fields: f0 to f24 fill the first 25 places, so history
  // lands in the 26th field, index 25, with one more field after it.
  auto record = [](const std::string& history) {
    std::string r;
    for (int i = 0; i < 25; ++i) r += "f" + std::to_string(i) + "::";
    return r + history + "::tail";
  };
  // Settings are read at the time of each call, so a later set changes the result of the calls
  // after it. The original status is stored with blanks around it and expected without them.
  auto set = [&](const char* name, const char* value) { doc->SetSetting(name, Variant(value)); };
  set("receipt_original_status", " Original Receipt ");
  set("receipt_reprint_status", "Copy of the Original Receipt");
  set("receipt_replacement_status", "Cancels and Replaces Receipt(s)");
  // A nonzero number or a date makes the receipt a copy; text that is no date, such as "soon",
  // does not. In the history "~@~" separates entries and "~#~" ends the receipt number, so
  // "12~#~a~@~15~#~b" gives "12, 15". Records are separated by "##": in the fifth case the blank
  // one is skipped, the trailing "~@~" adds nothing and receipt 12, found in two records, is
  // listed once. A replacement without a copy drops the word for the original.
  const struct {
    std::int32_t number;
    Variant date;
    std::string text, status;
  } cases[] = {
      {0, Variant::Null(), "", "Original Receipt"},
      {17, Variant::Null(), record(""), "Copy of the Original Receipt"},
      {0, Variant("3/5/2024"), record(""), "Copy of the Original Receipt"},  // a text that reads as a date
      {0, Variant("soon"), record(""), "Original Receipt"},
      {0, Variant(com::Date{45356}), record("12~#~x") + "##  ##" + record("12~#~y~@~"),
       "Copy of the Original Receipt\r\nCancels and Replaces Receipt(s) 12"},
      {0, Variant::Null(), record("12~#~a~@~15~#~b"), "Cancels and Replaces Receipt(s) 12, 15"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetReceiptStatusText(c.number, c.date, c.text), c.status) << c.text;
  set("receipt_replacement_status", "");
  // With an empty replacement text the result is empty; it does not fall back to the original
  // status.
  EXPECT_EQ(GetReceiptStatusText(0, Variant::Null(), record("12~#~a~@~15~#~b")), "");
  // A record of fewer than 26 fields has no receipt history to read: a subscript error.
  EXPECT_THROW(GetReceiptStatusText(0, Variant::Null(), record("12") + "##f0::f1"), com::ComError);
}

// The last digit brings the digit sum up to a multiple of ten. For 12345-6789 with point 01 the
// sum is 45 + 0 + 1 = 46, so 4 is appended; with no point it is 45, so 5; for 55555-5555 with
// point 50 it is 50, so 0. A hyphen or a space may split the zip, but five or ten digits, or
// letters, give the empty text.
TEST_F(MergeItemsTest, DeliveryPointDigitsNeedNineZipDigitsAndADigitPoint) {
  const struct {
    const char* zip;
    const char* point;
    const char* digits;
  } cases[] = {
      {"12345-6789", "01", "12345678901" "4"}, {"12345 6789", "01", "123456789014"}, {"12345", "01", ""},
      {"12345-67890", "01", ""}, {"AB345-6789", "01", ""}, {"12345-6789", "", "1234567895"},
      {"", "01", ""}, {"55555-5555", "50", "555555555500"},
  };
  for (const auto& c : cases) EXPECT_EQ(CalculateDpbc(Variant(c.zip), c.point), c.digits) << c.zip << "/" << c.point;
  EXPECT_EQ(CalculateDpbc(Variant::Null(), "01"), "");
  // A delivery point that is not digits cannot be summed.
  try {
    CalculateDpbc(Variant("12345-6789"), "1A");
    // Without this line the test would pass silently if no error were raised, since the checks sit
    // in the catch block.
    ADD_FAILURE() << "a letter in the delivery point was summed";
  } catch (const com::ComError& e) {
    // Error 13 is the Visual Basic "Type mismatch". An unusable zip gives an empty text, but a bad
    // point after a good zip is an error.
    EXPECT_EQ(e.number(), 13);
  }
}

TEST_F(MergeItemsTest, LoadersCopyTheirColumnsAndNullKeepsAValue) {
  // The sizes are pinned because the tables in these tests are built from the same lists: a name
  // dropped from a list would vanish from its table as well, and the loaders would still succeed.
  EXPECT_EQ(ContactFieldNames().size(), 24u);
  EXPECT_EQ(AggregateFieldNames().size(), 42u);
  EXPECT_EQ(NameAddressFieldNames().size(), 72u);
  benivo::ListItem item;
  // Set before the load under a column that the inserted row leaves Null, to show that Null does
  // not blank it.
  item.SetInfo(Variant("email2"), Variant("old@x.org"));
  std::string columns;
  for (const char* n : ContactFieldNames()) columns += std::string(columns.empty() ? "" : ", ") + n + " varchar(20)";
  Sql("CREATE TABLE contact (" + columns + ")");
  Sql("INSERT INTO contact (donorid, email, maritalStatus) VALUES ('4', 'a@x.org', 'married')");
  ado::RowReader rows(doc->Execute("SELECT * FROM contact"));
  LoadDonorContactFields(item, rows);
  // The column was loaded as email and is asked for as EMAIL: keys are found without regard to
  // case.
  EXPECT_EQ(item.Info(Variant("EMAIL")), "a@x.org");
  EXPECT_EQ(item.Info(Variant("email2")), "old@x.org") << "a Null column keeps the earlier value";
  EXPECT_EQ(item.Info(Variant("MARITALSTATUS")), "married");
  EXPECT_EQ(item.Info(Variant("phone3")), "");
}

// A second row overwrites the first except where it is Null; values stay put when the rows move on;
// a column the data set lacks stops the copy there.
TEST_F(MergeItemsTest, ASecondRowOverwritesAndAMissingColumnStopsTheCopy) {
  std::string columns = "n int";
  // Each listed name needs a column here, because the loader fails at the first one it cannot
  // find. The extra n only fixes the row order.
  for (const char* c : AggregateFieldNames()) columns += std::string(", ") + c + " varchar(20)";
  Sql("CREATE TABLE agg (" + columns + ")");
  Sql("INSERT INTO agg (n, firstPaymentDateAll, DonationTotalSum, OverallTotalCount) VALUES (1, 'first', '10', '3')");
  Sql("INSERT INTO agg (n, firstPaymentDateAll, OverallTotalCount) VALUES (2, 'second', '4')");
  benivo::ListItem item;
  {
    // The reader lives only in this block, so the checks after it prove that the item holds its
    // own values and does not look back into the row.
    ado::RowReader rows(doc->Execute("SELECT * FROM agg ORDER BY n"));
    LoadDonorAggregateFields(item, rows);
    rows.MoveNext();
    LoadDonorAggregateFields(item, rows);
    rows.MoveNext();
    ASSERT_TRUE(rows.AtEnd());
  }
  EXPECT_EQ(item.Info(Variant("firstPaymentDateAll")), "second");
  EXPECT_EQ(item.Info(Variant("DonationTotalSum")), "10") << "Null in the second row keeps the first row's value";
  EXPECT_EQ(item.Info(Variant("overalltotalcount")), "4");

  // DonationTotalAvg, the tenth name, is missing: the nine before it are copied, nothing after.
  Sql("CREATE TABLE short (firstPaymentDateAll varchar(20), firstPaymentAmountAll varchar(20), "
      "lastPaymentDateAll varchar(20), lastPaymentAmountAll varchar(20), DonationTotalSum varchar(20), "
      "DonationLastYearSum varchar(20), DonationCurrYearSum varchar(20), DonationLastFiscalYearSum varchar(20), "
      "DonationCurrFiscalYearSum varchar(20), DonationTotalMax varchar(20))");
  // DonationTotalMax does hold 'j', so its absence from the item below shows that the copy stopped
  // at the missing name and did not skip over it.
  Sql("INSERT INTO short VALUES ('a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j')");
  ado::RowReader rows(doc->Execute("SELECT * FROM short"));
  benivo::ListItem partial;
  EXPECT_THROW(LoadDonorAggregateFields(partial, rows), com::ComError);
  EXPECT_EQ(partial.Info(Variant("DonationCurrFiscalYearSum")), "i");
  EXPECT_EQ(partial.Info(Variant("DonationTotalMax")), "");
}

// A value is kept as the text it was when written: a date at midnight without its time, a
// time of day when there is one, a Boolean as its word, a number without grouping. A data set
// past its last row fails the first read.
TEST_F(MergeItemsTest, ValuesAreStoredAsTextAndARowPastTheEndFails) {
  // The four columns whose conversion to text is under test; all other contact fields become
  // varchar(20) and stay Null.
  const std::map<std::string, std::string> typed = {
      {"membersince", "datetime"}, {"renewaldate", "datetime"}, {"donotmail", "bit"}, {"donorid", "float"}};
  std::string columns = "n int";
  for (const char* n : ContactFieldNames())
    columns += std::string(", ") + n + " " + (typed.count(n) ? typed.at(n) : std::string("varchar(20)"));
  Sql("CREATE TABLE typed (" + columns + ")");
  Sql("INSERT INTO typed (n, membersince, renewaldate, donotmail, donorid) VALUES "
      "(1, #3/5/2024#, #3/5/2024 14:30:00#, True, 1234567.5)");
  ado::RowReader rows(doc->Execute("SELECT * FROM typed"));
  benivo::ListItem item;
  LoadDonorContactFields(item, rows);
  EXPECT_EQ(item.Info(Variant("membersince")), "3/5/2024");
  EXPECT_EQ(item.Info(Variant("renewaldate")), "3/5/2024 2:30:00 PM");
  EXPECT_EQ(item.Info(Variant("donotmail")), "True");
  EXPECT_EQ(item.Info(Variant("donorid")), "1234567.5");
  rows.MoveNext();
  ASSERT_TRUE(rows.AtEnd());
  benivo::ListItem past;
  EXPECT_THROW(LoadDonorContactFields(past, rows), com::ComError);
  // The very first read fails, so nothing has been written and the item is still unchanged.
  EXPECT_FALSE(past.IsDirty());
}

// Custom fields by kind and type: the column each is read from and the key it is merged under;
// a kind that is neither donor nor donation touches nothing, and a copy overwrites with blanks.
TEST_F(MergeItemsTest, CustomFieldsAreReadFromTheirKindsColumnsAndCopiedWhole) {
  // Builds the collection of field definitions from pairs of id and field type, with just the two
  // properties set that these tests need.
  auto definitions = [](const std::vector<std::pair<int, int>>& fields) {
    auto c = com::MakeObject<com::Collection>();
    for (const auto& [id, type] : fields) {
      auto d = com::MakeObject<Fake>("definition");
      d->Set("id", Variant(id));
      d->Set("FieldType", Variant(type));
      c->Add(V(d));
    }
    return Variant(c);
  };
  Sql("CREATE TABLE cf (custom7 varchar(10), custom7Display varchar(10), custom7Display2 varchar(10), "
      "customDonation7 varchar(10), custom12 varchar(10), custom12Display varchar(10))");
  Sql("INSERT INTO cf VALUES ('c7', 'c7d', 'c7d2', 'cd7', 'c12', 'c12d')");
  struct Case {
    int kind, id, type;
    std::string key, value;
  };
  // Each value is a short form of its column's name, so it tells which column was read. Type 2
  // takes a display column: custom7Display2 for a donation (kind 2), custom12Display for a donor
  // (kind 1). The other types listed take the plain column, customDonation7 or custom7. The key
  // depends on kind and id, not on the type.
  for (const Case& c : std::vector<Case>{{2, 7, 2, "custom-donation7", "c7d2"},
                                         {2, 7, 1, "custom-donation7", "cd7"},
                                         {2, 7, 8, "custom-donation7", "cd7"},
                                         {1, 12, 2, "custom-donor12", "c12d"},
                                         {1, 7, 4, "custom-donor7", "c7"}}) {
    ado::RowReader rows(doc->Execute("SELECT * FROM cf"));
    benivo::ListItem item;
    GetCustomFieldColumns(c.kind, definitions({{c.id, c.type}}), item, rows);
    EXPECT_EQ(item.Info(Variant(c.key)), c.value) << c.kind << "/" << c.id << "/" << c.type;
  }
  // Kind 3 reads no column (none of these exists) and writes nothing.
  ado::RowReader rows(doc->Execute("SELECT * FROM cf"));
  benivo::ListItem none;
  // The table has no column for id 99, so any attempt to read one would throw here.
  GetCustomFieldColumns(3, definitions({{99, 1}}), none, rows);
  EXPECT_EQ(none.Info(Variant("custom-donor99")), "");
  EXPECT_FALSE(none.IsDirty());
  // A column the data set lacks fails the lookup; the fields after it are not read.
  benivo::ListItem partial;
  // Field 12 comes before the missing 99 and is kept; field 7 has a column with a value but comes
  // after it, so it stays empty.
  EXPECT_THROW(GetCustomFieldColumns(1, definitions({{12, 1}, {99, 1}, {7, 1}}), partial, rows), com::ComError);
  EXPECT_EQ(partial.Info(Variant("custom-donor12")), "c12");
  EXPECT_EQ(partial.Info(Variant("custom-donor7")), "");

  benivo::ListItem holder, target;
  holder.SetInfo(Variant("custom-donor12"), Variant("from holder"));
  target.SetInfo(Variant("custom-donor7"), Variant("earlier"));
  // Unlike the loaders, where Null leaves the earlier value, this copy writes each defined key, so
  // "earlier" under custom-donor7 is lost.
  CopyCustomFieldValues(1, definitions({{12, 1}, {7, 2}}), target, holder);
  EXPECT_EQ(target.Info(Variant("custom-donor12")), "from holder");
  EXPECT_EQ(target.Info(Variant("custom-donor7")), "") << "a key the holder lacks is blanked";
  CopyCustomFieldValues(3, definitions({{12, 1}}), none, holder);
  EXPECT_EQ(none.Info(Variant("custom-donor12")), "");
}

TEST_F(MergeItemsTest, PlaceholdersBecomeLiteralsAndALookupFillsItsFormat) {
  Sql("CREATE TABLE rowsrc (donorId int, name varchar(20), missing varchar(5))");
  Sql("INSERT INTO rowsrc VALUES (12, 'O''Brien', NULL)");
  ado::RowReader row(doc->Execute("SELECT * FROM rowsrc"));
  // Values come back as SQL literals, ready to stand in a query: the number bare, the text quoted
  // with its apostrophe doubled, Null as the word NULL. A placeholder may occur more than once.
  EXPECT_EQ(ReplaceRowPlaceholders("a=<<donorId>> b=<<name>><<donorId>> c=<<missing>>", row),
            "a=12 b='O''Brien'12 c=NULL");
  // The value 12 is shorter than <<donorId>>, so the text shrinks as it is replaced. A search
  // resumed at a position in the old text would miss the <<name>> that follows directly.
  EXPECT_EQ(ReplaceRowPlaceholders("<<donorId>><<name>>", row), "12'O''Brien'") << "a short value first";
  EXPECT_EQ(ReplaceRowPlaceholders("none", row), "none");
  // An opening << without its >> is an error and is not passed through as text.
  EXPECT_THROW(ReplaceRowPlaceholders("x <<donorId", row), com::ComError);

  Sql("CREATE TABLE look (ev varchar(20), yr int, seq int)");
  for (int i = 1; i <= 3; ++i) Sql("INSERT INTO look VALUES ('Gala " + std::to_string(i) + "', " + std::to_string(2020 + i) + ", " + std::to_string(i) + ")");
  // The one row element is a template, repeated for each data row, with the column named in field
  // replaced by its value: ev becomes "Gala 1" and yr becomes "2021". The header and the other
  // attributes are carried over, and the outer format element becomes table.
  const std::string format =
      "<format><header bold=\"1\"><column display=\"Event\" width=\"60\"/></header><rows fontsize=\"9\"><row>"
      "<column field=\"ev\" underline=\"0\"/><column field=\"yr\"/></row></rows></format>";
  ado::RowReader lookup(doc->Execute("SELECT * FROM look ORDER BY seq"));
  EXPECT_EQ(LookupTable(format, lookup),
            "<table><header bold=\"1\"><column display=\"Event\" width=\"60\"/></header><rows fontsize=\"9\">"
            "<row><column field=\"Gala 1\" underline=\"0\"/><column field=\"2021\"/></row>"
            "<row><column field=\"Gala 2\" underline=\"0\"/><column field=\"2022\"/></row>"
            "<row><column field=\"Gala 3\" underline=\"0\"/><column field=\"2023\"/></row></rows></table>");
  ado::RowReader none(doc->Execute("SELECT * FROM look WHERE seq > 9"));
  // No rows give the empty text, not a table with only its header.
  EXPECT_EQ(LookupTable(format, none), "");
  // A format that is not XML, or lacks its row template, fails once there are rows to fill it
  // with; without rows the field is simply empty.
  for (const char* broken : {"<format><header/><rows>", "<format><header/><rows/></format>"}) {
    ado::RowReader empty(doc->Execute("SELECT * FROM look WHERE seq > 9"));
    EXPECT_EQ(LookupTable(broken, empty), "") << broken;
    ado::RowReader some(doc->Execute("SELECT * FROM look ORDER BY seq"));
    try {
      LookupTable(broken, some);
      ADD_FAILURE() << "a broken format was filled: " << broken;
    } catch (const com::ComError& e) {
      // Both faults end in the same Visual Basic error 91, the one for using an object that is not
      // set.
      EXPECT_EQ(e.number(), 91) << broken;
      EXPECT_EQ(e.description(), "Object variable or With block variable not set") << broken;
    }
  }
}

TEST_F(MergeItemsTest, ModuleQueriesWidenTheMergeQueryOfTheirContentTypes) {
  auto registry = com::MakeObject<com::Collection>();
  auto query = [&](const char* select, const char* join, const char* types) {
    auto q = com::MakeObject<Fake>("query");
    q->Set("SelectString", Variant(select)).Set("Join", Variant(join)).Set("MailingTypes", Variant(types));
    registry->Add(V(q));
  };
  // MailingTypes lists the content types a query applies to. For -1 the first two apply, for 4 the
  // last two. The second has no select text, so it adds a join but no column.
  query("E.events", " LEFT JOIN (ev) E ON E.donorId = T1.donorId", "-1");
  query("", " LEFT JOIN (gr) G ON G.donorId = T1.donorId", "-1,2,4,5");
  query("M.x", " LEFT JOIN (m) M ON M.donorId = T1.donorId", "2,4,5");
  auto benivo = com::MakeObject<Fake>("benivo");
  benivo->Child("Mailings")->Set("Info", Variant(registry));
  app->modules->Register("Benivo", benivo);
  MailingProcess job;
  job.contentType = -1;
  std::string from, join, select;
  GetModuleMailingSelect("tbl", job, from, join, select);
  // One opening bracket for each join, closed after that join in the join text; the two must stay
  // equal in number for the SQL to parse.
  EXPECT_EQ(from, "FROM ((");
  EXPECT_EQ(join, "tbl T1 LEFT JOIN (ev) E ON E.donorId = T1.donorId) LEFT JOIN (gr) G ON G.donorId = T1.donorId)");
  EXPECT_EQ(select, ",E.events");
  job.contentType = 4;
  // The same three strings are passed again with their old contents, so this also shows that they
  // are replaced and not appended to.
  GetModuleMailingSelect("tbl", job, from, join, select);
  EXPECT_EQ(from, "FROM ((");
  EXPECT_EQ(select, ",M.x");
  // A registry without queries leaves the table alone with its alias.
  benivo->Child("Mailings")->Set("Info", Variant(com::MakeObject<com::Collection>()));
  // The source may also be a sub-select. With no queries it gets the alias T1 and no brackets.
  GetModuleMailingSelect("(SELECT 1 AS donorId)", job, from, join, select);
  EXPECT_EQ(from + "|" + join + "|" + select, "FROM |(SELECT 1 AS donorId) T1|");
}

// Registered fields of a merge item: a mapping copies its column; a lookup runs only when the
// template names it (in any case) or the mail is quick, and no rows give the empty text.
TEST_F(MergeItemsTest, RegisteredFieldsFillTheItemForTheirMailings) {
  Sql("CREATE TABLE merge (donorId int, visits int)");
  Sql("INSERT INTO merge VALUES (12, 3)");
  Sql("CREATE TABLE shifts (donorId int, job varchar(20), seq int)");
  Sql("INSERT INTO shifts VALUES (12, 'Usher', 1)");
  Sql("INSERT INTO shifts VALUES (12, 'Cook', 2)");
  const std::string format = "<format><header/><rows><row><cell field=\"job\"/></row></rows></format>";
  auto fields = com::MakeObject<com::Collection>();
  // Adds one registered field: type 1 names a column in DataField, type 2 holds a query there. All
  // of them get the same format, which matters for the lookups only.
  auto field = [&](const char* id, std::int32_t type, const std::string& data, const char* types) {
    auto f = com::MakeObject<Fake>("field");
    f->Set("Id", Variant(id)).Set("FieldType", Variant(type)).Set("DataField", Variant(data));
    f->Set("DataFormat", Variant(format)).Set("MailingTypes", Variant(types));
    fields->Add(V(f));
  };
  field("visits", 1, "visits", "-1");
  // <<donorId>> is filled from the merge row, so the query runs for donor 12 and finds Usher, then
  // Cook.
  field("Shifts", 2, "SELECT job FROM shifts WHERE donorId = <<donorId>> ORDER BY seq", "-1");
  field("NoShifts", 2, "SELECT job FROM shifts WHERE donorId = <<donorId>> AND seq > 9", "-1");
  // The table nowhere does not exist, so running this lookup would throw. The cases below that
  // pass show that a lookup the template does not name is not run.
  field("Unused", 2, "SELECT job FROM nowhere", "-1");
  // There is no such column, but the field is registered for types 2, 4 and 5 and the jobs here
  // have -1, so it must be passed over before its column is read.
  field("Gifts", 1, "nowhere", "2,4,5");
  auto info = com::MakeObject<Fake>("info");
  info->Set("FieldMappings", Variant(fields));
  auto benivo = com::MakeObject<Fake>("benivo");
  benivo->Child("Mailings")->Set("Info", V(info));
  app->modules->Register("Benivo", benivo);
  const std::string shifts = "<table><header/><rows><row><cell field=\"Usher\"/></row><row><cell field=\"Cook\"/></row></rows></table>";
  const struct {
    const char* what;
    bool quick;
    const char* content;
    std::map<std::string, std::string> info;
  } cases[] = {
      {"the template names the lookups in another case", false, "Dear x, {SHIFTS} {noshifts}",
       {{"visits", "3"}, {"Shifts", shifts}, {"NoShifts", ""}}},
      {"a template without them", false, "Dear x", {{"visits", "3"}}},
  };
  for (const auto& c : cases) {
    MailingProcess job;
    job.contentType = -1, job.isQuickMail = c.quick;
    job.Template()->content = c.content;
    ado::RowReader row(doc->Execute("SELECT * FROM merge"));
    // The local variable benivo does not get in the way here: before "::" the compiler looks only
    // for namespaces and types.
    benivo::ListItem item;
    LoadModuleMailingFields(item, row, job);
    for (const char* key : {"visits", "Shifts", "NoShifts", "Unused", "Gifts"}) {
      // A key left out of a case's info is expected to read as the empty text, so Unused and Gifts
      // are checked in each case as well.
      const auto want = c.info.find(key);
      EXPECT_EQ(item.Info(Variant(key)), want == c.info.end() ? "" : want->second) << c.what << ": " << key;
    }
  }
  // A quick mail runs every lookup that applies: the one on a missing table fails the item.
  MailingProcess quick;
  // No template text is set, so it is the quick flag alone that makes the Unused lookup run and
  // fail.
  quick.contentType = -1, quick.isQuickMail = true;
  ado::RowReader row(doc->Execute("SELECT * FROM merge"));
  benivo::ListItem item;
  EXPECT_THROW(LoadModuleMailingFields(item, row, quick), com::ComError);
}

}  // namespace donors::mailing::mergetest
