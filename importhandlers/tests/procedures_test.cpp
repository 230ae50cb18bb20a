// The shared procedures: flag words, the receipt flag, look-ups in the source's destination
// tables, the handler text's parts and the donor-list cache's refusal of a repeated key.
#include <gtest/gtest.h>

#include "ado/connection.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "fixture.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/Procedures.h"
#include "tarvex/ContactProperties.h"
#include "tarvex/MapObjects.h"
#include "tarvex/xField.h"
#include "procedures/international.h"

namespace bvhandler {
namespace {

using com::Variant;

// Text is matched as it stands, without trimming: " yes" with its leading blank is false, while
// the short form "Ye" counts in mixed case. Empty, Null and "" answer false instead of raising, so
// a column without a value reads as not set.
TEST(ToBoolean, ReadsOnlyTheTrueWords) {
  const std::pair<Variant, bool> cases[] = {
      {Variant("yes"), true}, {Variant("-1"), true}, {Variant("x"), true},   {Variant("Ye"), true},
      {Variant(" yes"), false}, {Variant("on"), false}, {Variant(""), false}, {Variant(), false},
      {Variant::Null(), false}, {Variant(std::int32_t{1}), true}, {Variant(true), true}, {Variant(false), false},
  };
  // The value is printed on failure because all the cases share this one line.
  for (const auto& [value, expected] : cases) EXPECT_EQ(ToBoolean(value), expected) << value.ToDisplayString();
}

// A source whose destination table donor_donors_persist_receiptgifts holds a row or not.
com::ComPtr<tarvex::xSource> SourceWithReceiptTable(bool hasRecord, const Variant& receiptGifts) {
  auto source = com::MakeObject<tarvex::xSource>();
  auto table = com::MakeObject<tarvex::xTable>();
  table->Name = "donor_donors_persist_receiptgifts";
  // The flag is set apart from the field below, which gets its value even when there is no row. A
  // reader that skips the flag would therefore pick up a value it must not use.
  table->HasRecord = hasRecord;
  auto field = com::MakeObject<tarvex::xField>();
  field->Name = "receiptGifts";
  field->Value = receiptGifts;
  table->cFields.Add(field, "receiptGifts");
  // The key is the table's own name, the same text the look-up tests pass in.
  source->DestTables.Add(table, table->Name);
  return source;
}

TEST(ReceiptFlag, FallsBackForWordsItDoesNotKnow) {
  // Both sources hold True in the field and differ only in HasRecord, so the false expected for
  // "maybe" without a row shows that the field was not read.
  auto noRow = SourceWithReceiptTable(false, Variant(true));
  auto withRow = SourceWithReceiptTable(true, Variant(true));
  Variant none(static_cast<com::IDispatch*>(noRow.get())), some(static_cast<com::IDispatch*>(withRow.get()));
  struct Case {
    const char* key;
    // Points at one of the two Variants above, which must outlive the table of cases.
    Variant* source;
    Variant value, def;
    bool expected;
  } cases[] = {
      {"DONORRECEIPT", &none, Variant("maybe"), Variant(), false},
      {"DONORRECEIPT", &none, Variant("y"), Variant(), true},
      {"DONORRECEIPT", &some, Variant("maybe"), Variant(), true},  // the stored donor's flag
      {"DONORRECEIPT", &some, Variant("no"), Variant(), false},
      {"OTHER", &none, Variant("?IGNORE?"), Variant("True"), true},
      {"OTHER", &none, Variant("abc"), Variant("abc"), false},
      {"OTHER", &none, Variant::Null(), Variant("yes"), false},  // Null reads as ""
      {"OTHER", &none, Variant("maybe"), Variant("yes"), false},  // "yes" is no Boolean
      {"OTHER", &none, Variant("maybe"), Variant(std::int32_t{2}), true},
      {"OTHER", &none, Variant("maybe"), Variant("-1"), true},
      {"donorreceipt", &some, Variant("maybe"), Variant(), false},  // the key is compared exactly
  };
  // A known word in the value decides first: "no" gives false although the stored flag is True.
  // Otherwise the exact key DONORRECEIPT takes the stored row's flag, and other keys convert the
  // default. That conversion is not ToBoolean's: "yes" is true there but false as a default here,
  // while "True", "-1" and 2 count as true.
  for (const auto& c : cases)
    EXPECT_EQ(ReceiptFlag(Variant(c.key), *c.source, c.value, c.def), c.expected)
        << c.key << " " << c.value.ToDisplayString();
}

TEST(LookupHandler, AnswersTheRowFlagTheFieldOrTheDefault) {
  auto withRow = SourceWithReceiptTable(true, Variant(std::int32_t{7}));
  auto noRow = SourceWithReceiptTable(false, Variant(std::int32_t{7}));
  Variant some(static_cast<com::IDispatch*>(withRow.get())), none(static_cast<com::IDispatch*>(noRow.get()));
  const char* table = "donor_donors_persist_receiptgifts";
  EXPECT_TRUE(LookupHandler(some, table, "HasRecord", "0").ToBool());
  // HasRecord is recognised in any case and answers the table's flag itself, so a missing row
  // gives False here and not the default "0".
  EXPECT_FALSE(LookupHandler(none, table, "hasRECORD", "0").ToBool());
  EXPECT_EQ(LookupHandler(some, table, "receiptGifts", "0").ToInt32(), 7);
  // Without a row the default text comes back, though the field object holds 7.
  EXPECT_EQ(LookupHandler(none, table, "receiptGifts", "0").ToString(), "0");
  // An unknown table or field gives Empty, not the default, so a caller can tell a wrong name from
  // a missing row.
  EXPECT_TRUE(LookupHandler(some, "no_such_table", "receiptGifts", "0").IsEmpty());
  EXPECT_TRUE(LookupHandler(some, table, "noSuchField", "0").IsEmpty());
}

// A text names a date only when its month and day are a day of the calendar: the US form's
// conversion would carry "2027-02-29" (month 2027) or "2/30/2027" into another day.
TEST(ReadDate, ReadsOnlyADayTheCalendarHas) {
  struct Case {
    const char* text;
    const char* read;  // the US form of the day read; nullptr: no date
  } cases[] = {
      {"2/29/2028", "2/29/2028"}, {"2028-02-29", "2/29/2028"}, {"3/15/12", "3/15/2012"}, {"3/15/2012 10:30:00", "3/15/2012"},
      {"2027-02-29", nullptr},    {"2/29/2027", nullptr},      {"2/30/2028", nullptr},
      {"99999999999/1/2027", nullptr}, {"soon", nullptr},      {"", nullptr},
  };
  // A two-digit year is completed (12 becomes 2012), a time after the day is dropped, and a number
  // too large for 32 bits gives no date instead of an error.
  for (const auto& c : cases) {
    const auto date = ReadDate(Variant(c.text));
    EXPECT_EQ(date.has_value(), c.read != nullptr) << c.text;
    // The check above does not stop the test, so the date is tested again before it is
    // dereferenced.
    if (date && c.read) EXPECT_EQ(benivo::modInternational::DateToUSString(*date), c.read) << c.text;
  }
}

TEST(HandlerPart, CountsTheKindAsTheFirstPart) {
  // Parts count from 0, with "custom" as part 0, so part 4 is "text"; it comes back in upper case.
  EXPECT_EQ(HandlerPart("custom::groups::donors::Grp::text", 4), "TEXT");
  EXPECT_EQ(HandlerPart("custom::groups", 1), "GROUPS");
  // Four parts end at index 3, so asking for 4 raises instead of answering an empty text.
  EXPECT_THROW(HandlerPart("custom::groups::donors::Grp", 4), com::ComError);
}

TEST(LoadDonorLists, RefusesARepeatedKeyAndStaysUnloaded) {
  testing_support::TempDir dir;
  const std::string out = tarvex_test::NewJetFile(dir, "out.bds");
  auto cn = com::MakeObject<ado::Connection>();
  cn->Open(out, std::string(), std::string(), std::int32_t{-1});
  Variant affected;
  // The two keys differ only in case, which is enough for the cache to treat the second as a
  // repeat.
  for (const char* sql : {"CREATE TABLE donor_lists (id COUNTER PRIMARY KEY, [key] TEXT(50), tableName TEXT(50))",
                          "INSERT INTO donor_lists ([key], tableName) VALUES ('RECEIPTGROUP', 'donor_list_receipt')",
                          "INSERT INTO donor_lists ([key], tableName) VALUES ('receiptgroup', 'other')"})
    cn->Execute(sql, affected, Variant(std::int32_t{-1}));
  cn->Close();
  EXPECT_THROW(LoadDonorLists(out), com::ComError);
  EXPECT_FALSE(State().donorListsLoaded);
  // The row read before the failure stays in the shared state, so a filled list does not mean a
  // complete one; only the flag tells that.
  EXPECT_EQ(State().donorLists.size(), 1u);
}

TEST(GetContactProperty, TheHandlersReadFileAsAsTheContactHoldsIt) {
  class Contact : public com::Object {
   public:
    std::string FileAs() const { return "Lee, Ann\r\nBoard"; }
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Contact>("Contact").Get("FileAs", &Contact::FileAs).Done();
      return t;
    }
  };
  auto contact = com::MakeObject<Contact>();
  const Variant item(static_cast<com::IDispatch*>(contact.get()));
  const std::int16_t n = tarvex::GetContactPropertyIndex("FILEAS");
  // An assertion that ends the test, since both reads below depend on this index.
  ASSERT_EQ(n, 52);
  // With true as the third argument the line break is kept; without it, carriage return and line
  // feed together become one blank.
  EXPECT_EQ(tarvex::GetContactProperty(item, n, true), "Lee, Ann\r\nBoard");
  EXPECT_EQ(tarvex::GetContactProperty(item, n), "Lee, Ann Board");  // the importer's own reading
}

}  // namespace
}  // namespace bvhandler
