// DIF entries: the lexer and grammar turned into fields, the fixed names, the date, date-range
// and coordinate readings, and the field-type file.
#include <gtest/gtest.h>

#include "doctype_fixture.h"
#include "doctypes/Dif.h"
#include "doctypes/MetaDates.h"

namespace {

using metadates::DATE_ERROR;
using metadates::DATE_PRESENT;
using metadates::DATE_UNKNOWN;

// One DIF object parses all the cases, so state that it keeps between entries carries over from
// case to case.
TEST(DifTest, FieldsGroupsAndTheirMessages) {
  FieldDb db;
  DIF dif(&db);
  // A group gives a field over its whole text in addition to those of its members, so
  // Temporal_Coverage yields START_DATE, STOP_DATE and then RNGDATES. A syntax error ends the
  // parse but keeps the fields already found: NAME survives "stray", while the later Other is not
  // reached.
  const struct { const char* text; Fields fields; Fields messages; } cases[] = {
      {"Entry_ID: X1\nEntry_Title: Sea ice\n", {"ENTRY_ID X1", "ENTRY_TITLE Sea ice"}, {"(1)  Entry_ID: X1"}},
      {"Group: Temporal_Coverage\n  Start_Date: 1990-01-01\n  Stop_Date: 1995-12\nEnd_Group\n",
       {"START_DATE 1990-01-01", "STOP_DATE 1995-12", "RNGDATES   Start_Date: 1990-01-01\n  Stop_Date: 1995-12"},
       {}},
      {"Group: Summary\nIce &\ncover\nEnd_Group\n", {"SUMMARY Ice &\ncover"}, {}},
      {"Northernmost_Latitude: 45 N\nSpatial_Coverage: x\n", {"NORTHBC 45 N", "BOUNDING x"}, {}},
      {"Value: a&b\n", {"VALUE a&b"}, {}},
      {"Empty:\nNext: y\n", {"NEXT y"}, {}},  // an empty value makes no field
      {"Group: Summary\none\ntwo",
       {"SUMMARY one\ntwo"},
       {"***** Error: expected text or end_group ***** ", "***** Error: expected text or end_group ***** ",
        "***** Error: expected text or end_group ***** ", "***** Error: Did not find end of group ***** "}},
      {"word\nName: x\n", {}, {"***** Error: expected <fieldtype>,<grouptype>,or <eof> ***** "}},
      {"Name: x\nstray\nOther: y\n", {"NAME x"}, {"***** Error: expected <fieldtype>,<grouptype>,or <eof> ***** "}},
      {"Group:\n", {}, {"***** Error: Expect a group name ***** "}},
  };
  for (const auto& c : cases) {
    // The true makes the helper set the record end to 0, which stands for the whole file.
    const Parsed p = Parse(dif, c.text, true, "DIF");
    EXPECT_EQ(p.fields, c.fields) << c.text;
    EXPECT_EQ(p.messages, c.messages) << c.text;
  }
  // The entry counter lives as long as the object.
  EXPECT_EQ(Parse(dif, "Entry_ID: X2\n", true, "DIF").messages, (Fields{"(2)  Entry_ID: X2"}));
  // A name wider than ten columns is traced whole.
  const std::string wide = "Mirror_Copy_Of_The_Archived_Directory_Listing_At_Site_Entry_ID:";
  // The name is padded on the left to ten columns: "Entry_ID:" has nine characters and so shows
  // two spaces after the counter, this longer one just a single space.
  EXPECT_EQ(Parse(dif, wide + " Z\n", true, "DIF").messages, (Fields{"(3) " + wide + " Z"}));
}

TEST(DifTest, FieldsAreTypedFromTheFieldTypeFile) {
  TempDir dir;
  FieldDb db;
  DIF dif(&db);
  {
    Messages messages(dir.Path());
    // Without the fieldtype option the call only traces its hints, and every field counts as text.
    dif.LoadFieldTypes();
    // The empty third line is written to standard output but not traced.
    EXPECT_EQ(messages.Lines, (Fields{"No fieldtype file specified.  Assuming all fields are text.",
                                      "Make sure you use the correct doctype option:", "    -o fieldtype=<filename>"}));
  }
  // The file mixes the hard cases: a lower-case name and type, a carriage return, an empty line
  // and a name given twice, where the first type, num, wins.
  db.Options.AddEntry(("fieldtype=" + dir.Write("dif.types", "rngdates=date-range\r\n\nNORTHBC=num\nNORTHBC=text\n")).c_str());
  dif.LoadFieldTypes();
  // Types reach the database only when parsing adds the definitions, so the expected list follows
  // the order of the parse. START_DATE and OTHER are not in the type file and fall back to TEXT.
  Parse(dif, "Group: Temporal_Coverage\nStart_Date: 1990\nEnd_Group\nNorthernmost_Latitude: 4\nOther: x\n", true, "DIF");
  EXPECT_EQ(db.Types, (Fields{"START_DATE=TEXT", "RNGDATES=DATE-RANGE", "NORTHBC=NUM", "OTHER=TEXT"}));
}

TEST(DifTest, DatesRangesAndCoordinates) {
  FieldDb db;
  DIF dif(&db);
  const struct { const char* text; double value; } dates[] = {
      {"present", DATE_PRESENT}, {"Unknown", DATE_UNKNOWN}, {"1990-05", 199005}, {"n/a", DATE_ERROR}, {"", 0}};
  for (const auto& c : dates) {
    // The two start values differ from each other and from 0, so the empty text's result of 0
    // shows that both outputs are written.
    double start = 1, end = 2;
    dif.ParseDate(c.text, &start, &end);
    EXPECT_EQ(start, c.value) << c.text;
    EXPECT_EQ(end, c.value) << c.text;
  }
  // A start is filled up to the first day of its period and a stop to the last: 199002 gives
  // 19900201, and 1995-12 gives 19951231. "present" is valid only as a stop, and a missing stop
  // also means present.
  const struct { const char* text; double start, end; } ranges[] = {
      {"  Start_Date: 1990-01-01\n  Stop_Date: 1995-12", 19900101, 19951231},
      {"Start_Date: 1990\r\nStop_Date: 1995\r\n", 19900101, 19951231},
      {"Start_Date: present\nStop_Date: present", DATE_ERROR, DATE_PRESENT},
      {"Start_Date: 9999", DATE_ERROR, DATE_PRESENT},
      {"Start_Date: unknown\nStop_Date: unknown", DATE_UNKNOWN, DATE_UNKNOWN},
      {"Start_Date: 199002\nStop_Date: soon", 19900201, DATE_ERROR},
      {"Start_Date: later", DATE_ERROR, DATE_PRESENT},
      {"no start here", DATE_ERROR, DATE_ERROR},
  };
  for (const auto& c : ranges) {
    double start = 0, end = 0;
    dif.ParseDateRange(c.text, &start, &end);
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
  TempDir dir;
  // The folder serves only as the path to cut from traced lines; what matters here is that the
  // object collects the message.
  Messages messages(dir.Path());
  double start, end;
  dif.ParseDateRange("no start here", &start, &end);
  EXPECT_EQ(messages.Lines, (Fields{"[DIF::ParseDateRange] Didn't parse START_DATE, value=NO START HERE"}));
  // S and W, in either case as for "10 e", decide the sign: "120 W" is -120. Any other text after
  // the number makes the whole value 0, which cannot be told from a real 0.
  const struct { const char* text; double value; } numbers[] = {
      {"45 N", 45}, {"45.5 S", -45.5}, {"120 W", -120}, {"10 e", 10}, {"12 km", 0}, {"", 0}, {"-3", -3}};
  for (const auto& c : numbers) EXPECT_EQ(dif.ParseNumeric(c.text), c.value) << c.text;
}

}  // namespace
