// The geospatial metadata types: element and path fields, field-type files, dates, bounding boxes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "doctype_fixture.h"
#include "doctypes/Anzlic.h"
#include "doctypes/Cip.h"
#include "doctypes/Fgdc.h"
#include "doctypes/MetaDates.h"

namespace {

using metadates::DATE_ERROR;
using metadates::DATE_PRESENT;
using metadates::DATE_UNKNOWN;

// Standard input taken from fd while it lives.
class StandardInput {
 public:
  // The original descriptor is duplicated first because dup2 closes whatever descriptor 0 held.
  // The caller keeps fd and still has to close it. Clearing the stream's flags matters because an
  // end of file seen earlier would otherwise stick to stdin.
  explicit StandardInput(int fd) : Saved(dup(STDIN_FILENO)) {
    dup2(fd, STDIN_FILENO);
    std::clearerr(stdin);
  }
  ~StandardInput() {
    // Descriptor 0 is restored before the saved duplicate is closed; the other way round there
    // would be nothing left to restore from.
    dup2(Saved, STDIN_FILENO);
    close(Saved);
    std::clearerr(stdin);
  }

 private:
  int Saved;
};

TEST(MetadataFieldsTest, ElementsAndPathNames) {
  FieldDb db;
  CIPC cipc(&db);
  FGDC fgdc(&db);
  ANZLIC anzlic(&db);
  // An accepted element gives two fields, one under its own name and one under its path, the open
  // elements joined by underscores. For an outermost element both names are equal, which is why
  // some fields are listed twice. The fields are compared in the order they are written.
  const struct { METADOC* type; const char* text; Fields fields; } cases[] = {
      {&cipc, "<Provider-Defined-Collection><CollectionID>C1</CollectionID></Provider-Defined-Collection>",
       {"COLLECTIONID C1", "PROVIDER-DEFINED-COLLECTION_COLLECTIONID C1"}},
      {&fgdc, "<metadata><idinfo><citation><citeinfo><title>T</title></citeinfo></citation></idinfo></metadata>",
       {"TITLE T", "METADATA_IDINFO_CITATION_CITEINFO_TITLE T"}},
      {&cipc, "<ControllerRole>x</ControllerRole>", {"CONTROLLERROLE x", "CONTROLLERROLE x"}},  // ROLE occurs in it
      {&fgdc, "<r><custom><title>x</title></custom><title>y</title></r>", {"TITLE y", "R_TITLE y"}},
      {&fgdc, "<r><CUSTOM><title>x</title></CUSTOM></r>", {"TITLE x", "R_CUSTOM_TITLE x"}},  // case counts
      {&fgdc, "<r><title>1</title><origin>2</origin></r>", {"TITLE 1", "R_TITLE 1", "ORIGIN 2", "R_ORIGIN 2"}},
      // </TITLE> ends the content but leaves "title" on the stack, which compares exactly
      {&fgdc, "<r><title>1</TITLE><origin>2</origin></r>", {"TITLE 1", "R_TITLE 1", "ORIGIN 2", "R_TITLE_ORIGIN 2"}},
      // after the outermost element closes the path keeps its name
      {&fgdc, "<r><title>1</title></r><s><title>x</title></s>", {"TITLE 1", "R_TITLE 1", "TITLE x", "R_S_TITLE x"}},
      {&fgdc, "<bounding><westbc>1</westbc></bounding>",
       {"BOUNDING <westbc>1</westbc>", "BOUNDING <westbc>1</westbc>", "EXTENT <westbc>1</westbc>", "WESTBC 1",
        "BOUNDING_WESTBC 1"}},
      {&anzlic, "<bounding><westbc>1</westbc></bounding>",
       {"BOUNDING <westbc>1</westbc>", "BOUNDING <westbc>1</westbc>", "WESTBC 1", "BOUNDING_WESTBC 1"}},
      {&fgdc, "<title lang=en>T</title>", {"TITLE T", "TITLE T", "TITLE@ lang=en", "TITLE@LANG en"}},
  };
  for (const auto& c : cases) {
    // The document type is FGDC in every case, also for the CIPC and ANZLIC objects; the parser
    // under test is chosen by the pointer alone.
    const Parsed p = Parse(*c.type, c.text, false, "FGDC");
    EXPECT_EQ(p.fields, c.fields) << c.text;
    EXPECT_TRUE(p.messages.empty()) << c.text;
  }
}

TEST(MetadataFieldsTest, IsIndexedFieldLooksForAListedNameInsideTheUpperCasedName) {
  FieldDb db;
  CIPC cipc(&db);
  FGDC fgdc(&db);
  ANZMETA anzmeta(&db);
  ANZLIC anzlic(&db);
  // The test asks whether a listed name occurs in the given name, not the reverse. The name
  // citation therefore gives 0 for FGDC, although citation elements appear in its paths, while
  // westbc is itself accepted.
  const struct { METADOC* type; const char* name; int indexed; } cases[] = {
      {&cipc, "ControllerRole", 1},  // ROLE occurs in it
      {&cipc, "collectionid", 1},
      {&fgdc, "citation", 0},
      {&fgdc, "westbc", 1},
      {&anzmeta, "keyword", 1},
      {&anzlic, "keyword", 0},  // the shorter list has no KEYWORD
      {&anzlic, "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.type->IsIndexedField(STRING(c.name)), c.indexed) << c.name;
    // The same question asked through the base class must give the same answer, since this is the
    // call made by code that knows only DOCTYPE.
    EXPECT_EQ(static_cast<DOCTYPE*>(c.type)->IsFieldAccepted(STRING(c.name)), c.indexed) << c.name;  // the engine's slot
  }
}

TEST(MetadataFieldsTest, WarningsAndUnparsableRecords) {
  FieldDb db;
  FGDC fgdc(&db);
  Parsed p = Parse(fgdc, "<r><title>open</r>", false, "FGDC");
  // The offset points at the tag's name, not its bracket: the r tag takes bytes 0 to 2, the
  // bracket of title is byte 3 and the name begins at 4. In the next case the name begins at 1.
  EXPECT_EQ(p.messages, (Fields{"FGDC Warning: \"page.htm\" offset 4: No end tag for <title> found, skipping field."}));
  p = Parse(fgdc, "<title>Roads</titles>", false, "FGDC");  // an end tag must name the element whole
  EXPECT_TRUE(p.fields.empty());
  EXPECT_EQ(p.messages, (Fields{"FGDC Warning: \"page.htm\" offset 1: No end tag for <title> found, skipping field."}));
  // The last tag is never closed by a bracket. That makes the whole record unparsable, so a
  // different message appears and no field is kept.
  p = Parse(fgdc, "<r><title>x</title", false, "FGDC");
  EXPECT_TRUE(p.fields.empty());
  EXPECT_EQ(p.messages, (Fields{"Unable to parse `FGDC' tags in file page.htm"}));
  // The hex escape ends at the letter i, which is no hex digit, so the name holds a single control
  // byte. The message shows that byte as a blank.
  p = Parse(fgdc, "<r><t\x01itle>x</t\x01itle></r>", false, "FGDC");
  EXPECT_EQ(p.messages, (Fields{"Non-ascii characters found in t itle"}));
  EXPECT_EQ(p.fields, (Fields{}));  // "t itle" contains no listed name
}

TEST(MetadataFieldsTest, FieldTypesTypeElementAndPathFields) {
  TempDir dir;
  // The file mixes line endings, has a blank line, writes names in either case and lists begdate
  // twice. The first entry counts, so BEGDATE becomes DATE and the later num is ignored.
  const std::string types = dir.Write("types.txt", "begdate=date\r\n\r\nBOUNDING=gpoly\nbegdate=num\n");
  for (bool quiet : {false, true}) {
    // Each pass gets its own database, because types recorded by the first pass would otherwise
    // show up in the second.
    FieldDb db;
    db.Options.AddEntry(("FIELDTYPE=" + types).c_str());
    FGDC fgdc(&db);
    ANZLIC anzlic(&db);
    // One cast is enough: it gives the conditional a METADOC operand to which fgdc converts, so
    // the reference binds to the real object and no copy is made.
    METADOC& type = quiet ? static_cast<METADOC&>(anzlic) : fgdc;
    type.LoadFieldTypes();
    Parse(type, "<m><begdate>1990</begdate><origin>A</origin></m>", false, "FGDC");
    // A path field takes the type of its last element, so M_BEGDATE is DATE like BEGDATE. ORIGIN
    // is not in the file and falls back to TEXT, as does its path.
    EXPECT_EQ(db.Types, (Fields{"BEGDATE=DATE", "M_BEGDATE=DATE", "ORIGIN=TEXT", "M_ORIGIN=TEXT"})) << quiet;
    STRING value;
    db.FieldTypes().GetValue("BOUNDING", &value);
    EXPECT_EQ(value.Str(), "GPOLY");
    // The path name was not in the file. Parsing the record added it to the table, so this lookup
    // works only after Parse.
    db.FieldTypes().GetValue("M_BEGDATE", &value);
    EXPECT_EQ(value.Str(), "DATE");
  }
}

TEST(MetadataFieldsTest, AMissingFieldTypeFileNeverWaitsForAnAnswer) {
  FieldDb db;
  db.Options.AddEntry("FIELDTYPE=/nonexistent/types.txt");
  FGDC fgdc(&db);
  ANZLIC anzlic(&db);
  Messages messages("");
  {
    // The null device is not a terminal, so FGDC prints its question and goes on without reading
    // an answer.
    const int none = open("/dev/null", O_RDONLY);
    StandardInput input(none);
    fgdc.LoadFieldTypes();  // the question is shown; an input that is no console is not read
    // Standard input holds its own duplicate by now, so closing this descriptor does not disturb
    // it. The guard puts the real input back at the end of the block.
    close(none);
  }
  EXPECT_EQ(messages.Lines, (Fields{"Specified fieldtype file was not found, but is required for this doctype.",
                                    "Please enter a new filename: ", "Assuming all fields are text.",
                                    "Make sure you use the correct doctype option:", "    -o fieldtype=<filename>"}));
  messages.Lines.clear();
  // ANZLIC does not ask for another file name; it reports the missing file and carries on with
  // text fields.
  anzlic.LoadFieldTypes();
  EXPECT_EQ(messages.Lines.front(), "Specified fieldtype file not found.  Assuming all fields are text.");
  // This database has no FIELDTYPE option at all, which is reported differently from an option
  // naming a missing file.
  FieldDb none;
  ANZLIC quiet(&none);
  messages.Lines.clear();
  quiet.LoadFieldTypes();
  EXPECT_EQ(messages.Lines.front(), "No fieldtype file specified.  Assuming all fields are text.");
  Parse(fgdc, "<title>x</title>", false, "FGDC");
  // After the failed load parsing still works with every field as text. The two equal entries are
  // the element and its path, the same name for an outermost element.
  EXPECT_EQ(db.Types, (Fields{"TITLE=TEXT", "TITLE=TEXT"}));
}

TEST(MetadataFieldsTest, AConsoleIsAskedForTheFieldTypeFile) {
  TempDir dir;
  const std::string types = dir.Write("types.txt", "BEGDATE=date\n");
  // A pseudo-terminal stands in for the console: this side plays the person typing. O_NOCTTY keeps
  // it from becoming the controlling terminal of the test process.
  const int console = posix_openpt(O_RDWR | O_NOCTTY);
  if (console < 0 || grantpt(console) != 0 || unlockpt(console) != 0) GTEST_SKIP() << "no terminal to answer with";
  // The other side can be opened only after grantpt and unlockpt have succeeded. It becomes
  // standard input below and, unlike the null device, counts as a terminal.
  const int answering = open(ptsname(console), O_RDWR | O_NOCTTY);
  ASSERT_GE(answering, 0);
  const std::string answer = types + "\n";
  // The answer is written before the question is asked, so it waits in the terminal's input queue
  // and the read does not block. The line feed is needed because a terminal hands over input by
  // whole lines.
  ASSERT_EQ(write(console, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  FieldDb db;
  db.Options.AddEntry("FIELDTYPE=/nonexistent/types.txt");
  FGDC fgdc(&db);
  Messages messages("");
  {
    StandardInput input(answering);
    fgdc.LoadFieldTypes();
  }
  close(answering);
  close(console);
  // The list ends with the question: the answer named a readable file, so the fallback to text
  // fields is not announced.
  EXPECT_EQ(messages.Lines, (Fields{"Specified fieldtype file was not found, but is required for this doctype.",
                                    "Please enter a new filename: "}));
  STRING value;
  db.FieldTypes().GetValue("BEGDATE", &value);
  EXPECT_EQ(value.Str(), "DATE");
}

struct DateCase {
  const char* type;
  // Selects ParseDateRange when true and ParseDate when false.
  bool range;
  const char* text;
  // Dates are numbers read as year, month and day, so 19980129 is 29 January 1998. A time of day
  // is the fraction: noon gives 19980129.5. Shorter dates stay short, 1998 or 199802, unless a
  // range is parsed.
  double begin, end;
  Fields messages;
};

TEST(MetadataDatesTest, TheThreeDesigns) {
  FieldDb db;
  CIPC cipc(&db);
  CIPP cipp(&db);
  FGDC fgdc(&db);
  ANZMETA anzmeta(&db);
  ANZLIC anzlic(&db);
  // A range widens a partial date to its first and last day: 1998 becomes 19980101 to 19981231.
  // The last day of a month is 31 whatever the month, so 199802 ends at 19980231. The two ends are
  // judged separately: an FGDC begdate without its end tag gives DATE_ERROR while the enddate
  // after it is still read.
  const DateCase cases[] = {
      {"CIPC", false, "19980129", 19980129, 19980129, {}},
      {"CIPC", true, "1998", 19980101, 19981231, {}},
      {"CIPC", true, "199802", 19980201, 19980231, {}},
      {"CIPC", false, "1998-01-29", 1998, 1998, {}},
      // the whole text passes as a number (digits and "-"), so it is its leading number here too;
      // a date with a time of day is no number and is read as an ISO date
      {"CIPP", false, "1998-01-29", 1998, 1998, {}},
      {"CIPP", false, "1998-01-29T12:00:00Z", 19980129.5, 19980129.5, {}},
      {"CIPP", false, "<StartDate>1998-01-29</StartDate><EndDate>present</EndDate>", 19980129, DATE_PRESENT, {}},
      {"CIPC", false, "<StartDate>1990</StartDate><EndDate>1995</EndDate>", 1990, 1995, {}},
      // every tagged content of the ISO design is read as an ISO date, numbers too
      {"CIPP", false, "<StartDate>+5</StartDate><EndDate>-5</EndDate>", 5, DATE_ERROR, {}},
      {"CIPC", false, "present", DATE_PRESENT, DATE_PRESENT, {}},
      {"CIPC", true, "present", DATE_UNKNOWN, DATE_PRESENT, {}},
      {"FGDC", false, "<caldate>Unknown</caldate>", DATE_UNKNOWN, DATE_UNKNOWN, {}},
      {"FGDC", false, "<caldate>present</caldate>", DATE_UNKNOWN, DATE_PRESENT, {}},
      {"FGDC", false, "<caldate>1990", DATE_ERROR, DATE_ERROR, {"[FGDC::ParseDate] <CALDATE> found, missing </CALDATE>"}},
      {"FGDC", true, "<rngdates><begdate>1990</begdate><enddate>present</enddate></rngdates>", 19900101, DATE_PRESENT, {}},
      {"FGDC", true, "<begdate></begdate><enddate>1995</enddate>", 0.0, 19951231, {}},
      {"FGDC", false, "<begdate> 1990 </begdate>", DATE_ERROR, DATE_ERROR,
       {"[FGDC::ParseDate] Didn't parse <BEGDATE>, value= 1990 "}},
      {"FGDC", false, "<begdate>1990<enddate>9999</enddate>", DATE_ERROR, 9999,
       {"[FGDC::ParseDate] <BEGDATE> found, missing </BEGDATE>"}},
      {"FGDC", false, "no date here", DATE_ERROR, DATE_ERROR, {}},
      {"ANZMETA", false, "<DATE>1998-1-29</DATE>", 1998129, 1998129,
       {"[ANZMETA::ParseDate] Invalid Date: Month (1) must be 2 digits"}},
      {"ANZMETA", false, "<DATE>1998-01</DATE>", 199801, 199801, {}},
      {"ANZMETA", false, "<KEYWORD> Current </KEYWORD>", DATE_UNKNOWN, DATE_PRESENT, {}},
      {"ANZMETA", false, "<KEYWORD>someday</KEYWORD>", DATE_ERROR, DATE_ERROR,
       {"[ANZMETA::ParseDate] Unknown DATE-KEYWORD: SOMEDAY"}},
      // a joined text longer than a date is refused, never overflows
      {"ANZMETA", false, "<DATE>1998-01-29T10:00:00</DATE>", DATE_ERROR, DATE_ERROR,
       {"[ANZMETA::ParseDate] Invalid Date: Day (29T10:00:00) must be 2 digits",
        "[ANZMETA::ParseDate] Unknown ISO 8601 DATE: 19980129T10:00:00",
        "     ISO 8601 dates should look like 1998-01-29 or 1998-01 or 1998"}},
      {"ANZMETA", true, "<BEGDATE><KEYWORD>current</KEYWORD></BEGDATE>", DATE_ERROR, DATE_ERROR, {}},
      {"ANZMETA", true, "<BEGDATE><DATE>1998-02</DATE></BEGDATE><ENDDATE><KEYWORD>current</KEYWORD></ENDDATE>",
       19980201, DATE_PRESENT, {}},
      {"ANZMETA", true, "<BEGDATE>not known</BEGDATE><ENDDATE>soon</ENDDATE>", DATE_UNKNOWN, DATE_ERROR,
       {"[ANZMETA::ParseDateRange] Did not parse <ENDDATE>, value=SOON"}},
      {"ANZLIC", false, "1998", 7, 7, {}},  // no date parsing: the values stay as they were
  };
  for (const auto& c : cases) {
    // The casts give the branches one common type. A name that matches none of the four
    // comparisons runs as ANZMETA, so a new type in the table needs its own branch here.
    DOCTYPE* type = std::string(c.type) == "CIPC"   ? static_cast<DOCTYPE*>(&cipc)
                    : std::string(c.type) == "CIPP" ? static_cast<DOCTYPE*>(&cipp)
                    : std::string(c.type) == "FGDC" ? static_cast<DOCTYPE*>(&fgdc)
                    : std::string(c.type) == "ANZLIC" ? static_cast<DOCTYPE*>(&anzlic)
                                                      : &anzmeta;
    // No parsed date in the table equals 7, so finding 7 afterwards shows that the parser left the
    // value alone, as the ANZLIC case expects.
    double begin = 7, end = 7;
    // A new collector for each case keeps one case's messages out of the next comparison.
    Messages messages("");
    if (c.range)
      type->ParseDateRange(STRING(c.text), &begin, &end);
    else
      type->ParseDate(STRING(c.text), &begin, &end);
    EXPECT_DOUBLE_EQ(begin, c.begin) << c.type << " " << c.text;
    EXPECT_DOUBLE_EQ(end, c.end) << c.type << " " << c.text;
    EXPECT_EQ(messages.Lines, c.messages) << c.type << " " << c.text;
  }
}

TEST(MetadataBoxTest, PolygonsAndTheExtent) {
  FieldDb db;
  FGDC fgdc(&db);
  ANZMETA anzmeta(&db);
  CIPC cipc(&db);
  CIPP cipp(&db);
  ANZLIC anzlic(&db);
  // The two tag names differ in case and both must be found. North and south are left out, so they
  // come back as 0.
  const char* const cip = "<westboundingcoordinate>10</westboundingcoordinate><EastBoundingCoordinate>20</EastBoundingCoordinate>";
  // The polygon holds two corners, west and north, then east and south, so the result 2 counts
  // pairs and not numbers. The extent is width times height: -110 - (-120.5) = 10.5 and 49 - 31.2
  // = 17.8. Across the 180th meridian the width is -170 - 170 + 360 = 20.
  const struct { METADOC* type; const char* text; int pairs; std::vector<double> polygon; double extent; } cases[] = {
      {&fgdc, "<bounding><westbc>-120.5</westbc><eastbc>-110</eastbc><northbc>49</northbc><southbc>31.2</southbc></bounding>",
       2, {-120.5, 49, -110, 31.2}, 10.5 * 17.8},
      {&anzmeta, "<westbc>170</westbc><eastbc>-170</eastbc><northbc>10</northbc><southbc>5</southbc>", 2,
       {170, 10, -170, 5}, 20 * 5},  // across the 180th meridian
      {&fgdc, "<westbc> -120 </westbc><eastbc>Unknown</eastbc><northbc>4</northbc>", 2, {0, 4, 0, 0}, 0},
      {&fgdc, "", 2, {0, 0, 0, 0}, 0},
      {&cipc, cip, 2, {10, 0, 20, 0}, 0},  // CIP boxes have no computed extent
      {&cipp, cip, 2, {10, 0, 20, 0}, 0},
      {&anzlic, "<westbc>1</westbc><eastbc>2</eastbc><northbc>4</northbc>", 0, {9, 9, 9, 9}, 0},  // neither operation
  };
  for (const auto& c : cases) {
    // The array starts at 9 so that untouched values can be told from coordinates that were read
    // as 0. ANZLIC writes none and must leave the nines.
    double points[4] = {9, 9, 9, 9};
    EXPECT_EQ(c.type->ParsePolygon(c.text, points), c.pairs) << c.text;
    EXPECT_EQ(std::vector<double>(points, points + 4), c.polygon) << c.text;
    EXPECT_NEAR(c.type->ComputeFieldValue(STRING("Extent"), c.text), c.extent, 1e-9) << c.text;
    // The index writer reaches the same operations through its typed-field hooks.
    DOCTYPE* engine = c.type;
    // A second array, again filled with 9, keeps results of the direct call from hiding a hook
    // that writes nothing.
    double written[4] = {9, 9, 9, 9};
    EXPECT_EQ(engine->ParseGPoly(c.text, written), c.pairs) << c.text;
    EXPECT_EQ(std::vector<double>(written, written + 4), c.polygon) << c.text;
    EXPECT_NEAR(engine->ParseComputed(STRING("EXTENT"), c.text), c.extent, 1e-9) << c.text;
  }
  // BOUNDING is no computed field, so the answer is 0.0 even though the text holds coordinates.
  // The name extent is accepted above in mixed and in upper case.
  EXPECT_EQ(fgdc.ComputeFieldValue(STRING("BOUNDING"), "<westbc>1</westbc><eastbc>2</eastbc><northbc>3</northbc>"), 0.0);
}

}  // namespace
