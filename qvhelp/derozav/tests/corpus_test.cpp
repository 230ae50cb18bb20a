// Each new document type end to end: files indexed into a database, searched on their typed
// fields, and presented in its element sets and record syntaxes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <set>

#include "corpus_fixture.h"
#include "doctypes/Fgdc.h"
#include "idb/Messages.h"

namespace {

// Builds one FGDC record in which the title, begin date and box edges vary and everything else is
// fixed. The title goes in as it stands, so a caller may pass a bare ampersand or a ready
// reference such as &lt; to exercise escaping. The edges come in element order: west, east, north,
// south, which is not the order SpatialSearch or a query's box uses.
std::string FgdcRecord(const char* title, const char* begin, const char* west, const char* east, const char* north,
                       const char* south) {
  // The leading comment "<!-- header -->" is exactly 15 characters. The full XML case below cuts
  // it off with substr(15), so a change to its length must be made there too. The fixed end date
  // "present" and the two browse names joined by a bar also have their own expected forms in the
  // summary cases.
  return std::string("<!-- header --><metadata><idinfo><citation><citeinfo><title>") + title +
         "</title><edition>2</edition><geoform>map</geoform><onlink>http://x/y</onlink></citeinfo></citation>"
         "<descript><abstract>About it</abstract></descript>"
         "<timeperd><timeinfo><rngdates><begdate>" + begin + "</begdate><enddate>present</enddate></rngdates>"
         "</timeinfo></timeperd><status><update>None</update></status>"
         "<spdom><bounding><westbc>" + west + "</westbc><eastbc>" + east + "</eastbc><northbc>" + north +
         "</northbc><southbc>" + south + "</southbc></bounding></spdom>"
         "<browse><browsen>a.gif|b.gif</browsen></browse></idinfo></metadata>\n";
}

// One NAME=type pair a line, handed to the database through the FIELDTYPE option. The names are
// those of the innermost elements, yet a typed search by the full path name of BEGDATE works as
// well. EXTENT is searched below without a line of its own here.
const char* kFgdcTypes = "BEGDATE=date\nENDDATE=date\nWESTBC=num\nEASTBC=num\nNORTHBC=num\nSOUTHBC=num\nBOUNDING=gpoly\n";

// The three records differ so that each search can single one out: roads has an ordinary box, fish
// has a box whose west edge (170) is greater than its east (-170) and a title needing escapes, and
// old has the early date and a one-degree box.
TEST(CorpusTest, FgdcRecordsAreTypedSearchedAndPresented) {
  TempDir types;
  // Write returns the path of the file it made, which is what the FIELDTYPE option needs. The
  // directory is declared before the corpora that are given this path, so it is destroyed after
  // them.
  const std::string typeFile = types.Write("fgdc.types", kFgdcTypes);
  Corpus c("FGDC",
           {{"roads.xml", FgdcRecord("Roads", "1990", "-120.5", "-110", "49", "31.2")},
            {"fish.xml", FgdcRecord("Fish & Chips &lt;5", "19980129", "170", "-170", "10", "5")},
            {"old.xml", FgdcRecord("Old", "1900", "0", "1", "1", "0")}},
           {"FIELDTYPE=" + typeFile});
  // Index() gives 1 here for three files, so this is a success value and not a count of records.
  // The assertion ends the test at once, since the expectations that follow would mean nothing
  // without an index.
  ASSERT_EQ(c.Indexed, 1);
  INDEX* index = c.Db->GetIndex();
  // Seen from 1950, relation 4 yields the records begun later (1990 and 19980129) and relation 1,
  // in the next search, the one begun earlier (1900). A bare year and an eight-digit date are thus
  // compared on one scale.
  EXPECT_EQ(c.Keys(index->DateSearch(STRING("1950"), STRING("BEGDATE"), 4, 0)), (Keys{"roads.xml", "fish.xml"}));
  EXPECT_EQ(c.Keys(index->DateSearch(STRING("1950"), STRING("METADATA_IDINFO_TIMEPERD_TIMEINFO_RNGDATES_BEGDATE"), 1, 0)),
            (Keys{"old.xml"}));
  // The extent is width times height in degrees: roads gives 10.5 x 17.8 = 186.9, above 150, while
  // fish gives 100 and old gives 1. The fish width must be taken through the 180th meridian, as
  // 20; a plain east minus west would be -340.
  EXPECT_EQ(c.Keys(index->NumericSearch(150, STRING("EXTENT"), 5)), (Keys{"roads.xml"}));  // 10.5 x 17.8
  EXPECT_EQ(c.Keys(index->NumericSearch(100, STRING("EXTENT"), 3)), (Keys{"fish.xml"}));   // 20 x 5 across 180
  // The arguments run north, south, west, east. The box holds that of roads whole, while fish and
  // old lie far outside it.
  EXPECT_EQ(c.Keys(index->SpatialSearch(50, 30, -125, -100)), (Keys{"roads.xml"}));
  // A query's box: RECT{} lists north, south, west, east; a term on the gpoly field north, west,
  // south, east.
  const auto byTerm = [&](const char* postfix) {
    // The text is already in postfix form, so it goes straight into the query without the
    // INFIXPARSER step that Find takes. Keys takes over the result set and deletes it.
    SEARCHQUERY query;
    query.SetPostfix(STRING(postfix));
    return c.Keys(c.Db->Search(query));
  };
  // Both terms describe the box of the SpatialSearch above, 50 to 30 north and 125 to 100 west,
  // and so must find the same record. Only the order of the four numbers differs between the two
  // forms.
  EXPECT_EQ(byTerm("RECT{50,30,-125,-100}"), (Keys{"roads.xml"}));
  EXPECT_EQ(byTerm("BOUNDING/50,-125,30,-100"), (Keys{"roads.xml"}));

  // The typed values come back as stored, so the end date "present" shows as 100000001. The browse
  // names stay on one line with their bar in SUTRS, but in XML are split into one browse element
  // each. The full XML form replaces the header comment with a declaration. The full HTML form has
  // neither a companion file nor a filter program to draw on, which gives the message. A set that
  // is not one of the letters, such as TITLE, names a field.
  const struct { const char* set; const char* syntax; std::string out; } cases[] = {
      {"B", "SUTRS", "Roads"},
      {"b", "SUTRS", "Roads"},  // the database upper-cases the element set before the type sees it
      {"C", "SUTRS", "TITLE: RoadsFORM: map"},
      {"R", "HTML", "<P><B>TITLE: </B>Roads</P>\n<P><B>Link: </B>http://x/y</P>\n"},
      {"A", "XML", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<metadata>\n<idinfo>\n<citation>\n<citeinfo>\n"
                   "<title>Roads</title>\n</citeinfo>\n</citation>\n<descript>\n<abstract>About it</abstract>\n"
                   "</descript>\n</idinfo>\n</metadata>\n"},
      {"S", "SUTRS", "TITLE=Roads\nEDITION=2\nGEOFORM=map\nBEGDATE=1990\nENDDATE=100000001\nUPDATE=None\n"
                     "WESTBC=-120.5\nEASTBC=-110\nNORTHBC=49\nSOUTHBC=31.2\nBROWSEN=a.gif|b.gif\n"},
      {"s", "xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<metadata>\n<idinfo>\n<citation>\n<citeinfo>\n"
                   "<title>Roads</title>\n<edition>2</edition>\n<geoform>map</geoform>\n</citeinfo>\n</citation>\n"
                   "<timeperd>\n<timeinfo>\n<rngdates>\n<begdate>1990</begdate>\n<enddate>100000001</enddate>\n"
                   "</rngdates>\n</timeinfo>\n</timeperd>\n<status>\n<update>None</update>\n</status>\n<spdom>\n"
                   "<bounding>\n<westbc>-120.5</westbc>\n<eastbc>-110</eastbc>\n<northbc>49</northbc>\n"
                   "<southbc>31.2</southbc>\n</bounding>\n</spdom>\n<browse>\n<browsen>a.gif</browsen>\n</browse>\n"
                   "<browse>\n<browsen>b.gif</browsen>\n</browse>\n</idinfo>\n</metadata>\n"},
      {"F", "XML", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n" +
                       FgdcRecord("Roads", "1990", "-120.5", "-110", "49", "31.2").substr(15)},
      {"F", "HTML", "Requested file not found"},
      {"TITLE", "SUTRS", "Roads"},
  };
  for (const auto& k : cases) EXPECT_EQ(c.Present("roads.xml", k.set, k.syntax), k.out) << k.set << " " << k.syntax;
  // Text that would be markup is escaped, references already in the record are kept.
  EXPECT_EQ(c.Present("fish.xml", "C", "XML"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<metadata>\n<idinfo>\n<citation>\n<citeinfo>\n"
            "<title>Fish &amp; Chips &lt;5</title>\n<geoform>map</geoform>\n</citeinfo>\n</citation>\n</idinfo>\n"
            "</metadata>\n");
  // HTML follows the same rule as XML: the bare ampersand becomes &amp; and the existing &lt; is
  // not escaped a second time.
  EXPECT_EQ(c.Present("fish.xml", "C", "HTML"), "<P><B>TITLE: </B>Fish &amp; Chips &lt;5</P>\n<P><B>FORM: </B>map</P>\n");
  // SUTRS is plain text, so the title keeps both its bare ampersand and its reference. The 46
  // characters are 25 for the title line, 10 for the edition line and 11 for GEOFORM=map, ending
  // just before the line break.
  EXPECT_EQ(c.Present("fish.xml", "S", "SUTRS").substr(0, 46), "TITLE=Fish & Chips &lt;5\nEDITION=2\nGEOFORM=map");
  // The summary's XML wrappers stand whether or not their items do.
  Corpus undated("FGDC", {{"u.xml", "<metadata><idinfo><citation><citeinfo><title>U</title></citeinfo></citation>"
                                    "</idinfo></metadata>"}},
                 {"FIELDTYPE=" + typeFile});
  // The wrappers for time, status and bounding box are written empty, but no browse element
  // appears, because that one is made for each browse name. Edition and geoform are left out in
  // the same way when the record has none.
  EXPECT_EQ(undated.Present("u.xml", "S", "XML"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<metadata>\n<idinfo>\n<citation>\n<citeinfo>\n"
            "<title>U</title>\n</citeinfo>\n</citation>\n<timeperd>\n<timeinfo>\n<rngdates>\n</rngdates>\n"
            "</timeinfo>\n</timeperd>\n<status>\n</status>\n<spdom>\n<bounding>\n</bounding>\n</spdom>\n"
            "</idinfo>\n</metadata>\n");
  // The type itself takes only an upper-case "B" for the title; "b" names a field like any other.
  FGDC fgdc(c.Db.get());
  // Calling the type directly bypasses the database, which would have upper-cased the element set.
  // The result must first be fetched by key, since the type presents a RESULT and not a name.
  RESULT roads;
  c.Db->GetResultByKey(STRING("roads.xml"), &roads);
  STRING shown;
  // No field is called B in this record, so the presentation is empty and not an error message.
  fgdc.Present(roads, STRING("b"), STRING("SUTRS"), &shown);
  EXPECT_EQ(shown.Str(), "");
  // Unlike "b", a lower-case "s" is accepted by the type itself and gives the summary.
  fgdc.Present(roads, STRING("s"), STRING("SUTRS"), &shown);
  EXPECT_EQ(shown.Str().substr(0, 12), "TITLE=Roads\n");
  // A filter that writes nothing gives an empty presentation, without a declaration in front.
  Corpus quiet("FGDC", {{"roads.xml", FgdcRecord("Roads", "1990", "-120.5", "-110", "49", "31.2")}},
               {"FIELDTYPE=" + typeFile, "filter=/bin/true"});
  // The filter runs and leaves no output, so the result is an empty string. That differs from the
  // corpus above, where no filter was set and the full HTML form gave "Requested file not found".
  EXPECT_EQ(quiet.Present("roads.xml", "F", "SGML"), "");
  EXPECT_EQ(quiet.Present("roads.xml", "F", "HTML"), "");
}

// The brief title is the record's citation title, the one the other element sets show: titles
// of cited works are TITLE fields too, and a record whose citation has none has no title.
TEST(CorpusTest, FgdcBriefTitleIsTheCitationTitle) {
  // The first record holds two TITLE fields, Roads in its own citation and Atlas in the larger
  // work nested inside that citation. The second has a title only for a source of its data, under
  // dataqual, so it counts as untitled.
  Corpus c("FGDC",
           {{"roads.xml", "<metadata><idinfo><citation><citeinfo><title>Roads</title><lworkcit><citeinfo>"
                          "<title>Atlas</title></citeinfo></lworkcit></citeinfo></citation></idinfo></metadata>\n"},
            {"src.xml", "<metadata><dataqual><lineage><srcinfo><srccite><citeinfo><title>Source map</title>"
                        "</citeinfo></srccite></srcinfo></lineage></dataqual></metadata>\n"}});
  ASSERT_EQ(c.Indexed, 1);
  // The not-found message comes out bare, without markup, even when HTML is asked for. The brief
  // XML form wraps the title in its full chain of parent elements.
  const struct { const char* key; const char* set; const char* syntax; std::string out; } cases[] = {
      {"roads.xml", "B", "SUTRS", "Roads"},
      {"roads.xml", "C", "SUTRS", "TITLE: Roads"},
      {"roads.xml", "B", "XML", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<metadata>\n<idinfo>\n<citation>\n"
                                "<citeinfo>\n<title>Roads</title>\n</citeinfo>\n</citation>\n</idinfo>\n</metadata>\n"},
      {"src.xml", "B", "SUTRS", "(title not found)"},
      {"src.xml", "B", "HTML", "(title not found)"},
  };
  for (const auto& k : cases) EXPECT_EQ(c.Present(k.key, k.set, k.syntax), k.out) << k.key << " " << k.set << " " << k.syntax;
}

// A presentation's typed value takes the field's type from the database's field-type table
// alone. Indexed without a field-type file, every field is text and the table does not name the
// title; a definition that calls it a number is not asked, so the summary shows its text.
TEST(CorpusTest, AFieldTheTypeTableDoesNotNameShowsItsTexts) {
  // The update element has no text of its own but a keyword inside it, and the summary still shows
  // Weekly for UPDATE.
  Corpus c("ANZMETA", {{"x.anz", "<anzmeta><citeinfo><title>It's</title></citeinfo>"
                                 "<status><update><keyword>Weekly</keyword></update></status></anzmeta>"}});
  ASSERT_EQ(c.Indexed, 1);
  // The definition is added after indexing and contradicts the content, as "It's" is no number. If
  // the presentation consulted it, the title could not come out as the text expected at the end.
  FIELDDEF def;
  def.SetFieldName(STRING("TITLE"));
  def.SetFieldType(STRING("num"));
  c.Db->AddFieldDefinition(def);
  STRING type;
  c.Db->FieldTypes().GetValue("TITLE", &type);
  // This checks the premise of the test: adding a definition has not put TITLE into the field-type
  // table. With a type present there, the expectation below would be about something else.
  ASSERT_EQ(type.Str(), "");
  EXPECT_EQ(c.Present("x.anz", "S", "SUTRS"), "TITLE=It's\nUPDATE=Weekly\n");
}

// The vocabulary summary of typed fields: a polygon field's boxes counted in the one-degree cells
// they cover (a box across the 180th meridian covers none), a range field's extremes.
TEST(CorpusTest, TheSummaryBinsBoxesByDegreeAndGivesARangesExtremes) {
  TempDir types;
  // Only two fields are typed here, unlike in kFgdcTypes, so that the summary can be checked for
  // one polygon and one range field. NORTHBC is made a range although the records give it a single
  // number.
  const std::string typeFile = types.Write("fgdc.types", "BOUNDING=gpoly\nNORTHBC=range\n");
  Corpus c("FGDC",
           {{"a.xml", FgdcRecord("A", "1990", "-120.5", "-118", "32", "30.9")},
            {"b.xml", FgdcRecord("B", "1990", "-119", "-118", "31.5", "30")},
            {"c.xml", FgdcRecord("C", "1990", "170", "-170", "10", "5")}},
           {"FIELDTYPE=" + typeFile});
  ASSERT_EQ(c.Indexed, 1);
  const std::string path = types.File("centroid");
  FILE* out = std::fopen(path.c_str(), "w");
  // WriteCentroid writes to an open stdio stream. The stream has to be closed before the file is
  // read back, because buffered text may not have reached the file until then.
  c.Db->GetIndex()->WriteCentroid(out);
  std::fclose(out);
  const std::string summary = ReadAll(path);
  // Cuts out the text between a field's opening line and the next closing field tag, so each field
  // can be compared alone. A field that is absent gives "(missing)", which makes the comparison
  // fail legibly.
  const auto block = [&](const std::string& head) {
    const std::size_t at = summary.find(head);
    if (at == std::string::npos) return std::string("(missing)");
    return summary.substr(at + head.size(), summary.find("    </field>\n", at) - at - head.size());
  };
  // Builds the expected text of one cell. The cell numbers are degrees shifted to start at zero:
  // longitude plus 180 and latitude plus 90, so -120 becomes 60 and 30 becomes 120.
  const auto bin = [](int freq, int lon, int lat) {
    return "      <coordinate_bin freq=\"" + std::to_string(freq) + "\">\n        <longitude>" + std::to_string(lon) +
           "</longitude>\n        <latitude>" + std::to_string(lat) + "</latitude>\n      </coordinate_bin>\n";
  };
  // Box a counts in columns 60 and 61 and rows 120 and 121, box b only in column 61 and row 120,
  // which is why that cell has 2. The edges act as if cut to whole degrees toward zero, with the
  // upper one left out: -120.5 starts at 60, 30.9 at 120, and b's top of 31.5 does not reach row
  // 121. Cells are listed by longitude, then latitude.
  EXPECT_EQ(block("    <field name =\"BOUNDING\" type=\"GPOLY\">\n"),
            bin(1, 60, 120) + bin(1, 60, 121) + bin(2, 61, 120) + bin(1, 61, 121));
  // No document type reads range values, so each is stored as 0 to 0.
  EXPECT_EQ(block("    <field name =\"NORTHBC\" type=\"RANGE\">\n"),
            "      <maximum>0.00</maximum>\n      <minimum >0.00</minimum>\n");
}

// Runs text queries through Find, and so through the infix parser, first over FGDC records and
// then over small records of other types.
TEST(CorpusTest, MarkedUpRecordsAreFoundByWordAndField) {
  TempDir types;
  const std::string typeFile = types.Write("fgdc.types", kFgdcTypes);
  // The third title is "Old roads" here, so that the word roads occurs in two records and the
  // phrase and ANDNOT queries have something to tell apart.
  Corpus fgdc("FGDC",
              {{"roads.xml", FgdcRecord("Roads", "1990", "-120.5", "-110", "49", "31.2")},
               {"fish.xml", FgdcRecord("Fish & Chips", "19980129", "170", "-170", "10", "5")},
               {"old.xml", FgdcRecord("Old roads", "1900", "0", "1", "1", "0")}},
              {"FIELDTYPE=" + typeFile});
  ASSERT_EQ(fgdc.Indexed, 1);
  // The empty result for abstract/roads shows that a field limits the search, since roads occurs
  // only in titles. Words match without regard to case, as "about" finds "About". The last two
  // queries depend on the type file, which makes WESTBC a number and BEGDATE a date.
  const struct { const char* query; Keys keys; } cases[] = {
      {"roads", {"roads.xml", "old.xml"}},
      {"title/roads", {"roads.xml", "old.xml"}},
      {"abstract/roads", {}},
      {"abstract/about", {"roads.xml", "fish.xml", "old.xml"}},
      {"title/ro*", {"roads.xml", "old.xml"}},
      {"\"old roads\"", {"old.xml"}},
      {"title/fish AND title/chips", {"fish.xml"}},
      {"title/roads ANDNOT title/old", {"roads.xml"}},
      {"metadata_idinfo_citation_citeinfo_title/chips", {"fish.xml"}},  // the path name of the element
      {"westbc/-120.5", {"roads.xml"}},  // a typed field through the same query form
      {"begdate/19980129", {"fish.xml"}},
  };
  for (const auto& c : cases) EXPECT_EQ(fgdc.Find(c.query), c.keys) << c.query;
  // These corpora stay alive together because the table below holds pointers to them.
  Corpus tag("SGMLTAG", {{"a.sgm", "<DOC><T>one two</T><U>three</U></DOC>"}});
  Corpus list("TAGLIST", {{"b.htm", "<TITLE>Guide</TITLE><P>body</P>"}});
  Corpus head("HTMLTAG", {{"c.htm", "<HEAD><TITLE>Page</TITLE><META NAME=\"keywords\" CONTENT=\"ice sea\"></HEAD>"}});
  Corpus gils("GILS", {{"g.sgm", "<gils><title>Guide</title><originator>Office</originator></gils>"}});
  Corpus cip("CIPC", {{"c1.cip", "<Provider-Defined-Collection><CollectionID>C1</CollectionID></Provider-Defined-Collection>"}});
  // Most types get one query that must hit and one that must miss, the latter using a word that is
  // in the record but in another field. An outer element covers the text of those inside it, so
  // doc/three matches. In HTMLTAG the field is named by the NAME attribute of the META element.
  const struct { Corpus* c; const char* query; Keys keys; } typed[] = {
      {&tag, "t/two", {"a.sgm"}},          {&tag, "u/two", {}},          {&tag, "doc/three", {"a.sgm"}},
      {&list, "title/guide", {"b.htm"}},   {&list, "body", {}},          // only the title's words are indexed
      {&head, "keywords/sea", {"c.htm"}},  {&head, "title/sea", {}},
      {&gils, "originator/office", {"g.sgm"}}, {&gils, "title/office", {}},
      {&cip, "collectionid/c1", {"c1.cip"}},
  };
  for (const auto& c : typed) EXPECT_EQ(c.c->Find(c.query), c.keys) << c.query;
}

// The filter here is a script that records how it was called. It appends its arguments to its
// second one, the output file, so the presentation that comes back is the argument list itself.
TEST(CorpusTest, TheFilterProgramMakesAMissingPresentationFile) {
  TempDir tools;
  // Writes its arguments into the file it is given, one a line.
  const std::string filter = tools.Write("filter.sh", "#!/bin/sh\nout=\"$2\"\nfor a in \"$@\"; do echo \"$a\" >> \"$out\"; done\n");
  // The script has to be executable before the presentation starts it.
  chmod(filter.c_str(), 0700);
  Corpus c("FGDC", {{"a b.xml", FgdcRecord("Roads", "1990", "1", "2", "3", "4")}}, {"filter=" + filter});
  ASSERT_EQ(c.Indexed, 1);
  const std::string out = c.Present("a b.xml", "F", "HTML");
  // An assertion and not an expectation, because the next line takes a substring from offset 3,
  // which throws std::out_of_range if the output is shorter than that.
  ASSERT_EQ(out.substr(0, 3), "-h\n") << out;
  // The second line is the path of the temporary output file, taken from just after "-h\n" up to
  // the next line break.
  const std::string temp = out.substr(3, out.find('\n', 3) - 3);
  EXPECT_NE(temp.find("/mpout"), std::string::npos) << temp;
  // Had the name been split at its blank, it would show as two lines. Present removes the corpus
  // directory from the text it returns, so no such path can be seen in front of the name.
  EXPECT_EQ(out.substr(3 + temp.size()), "\na b.xml\n");  // the blank stays inside one argument
  // The output file must be gone once its content has been returned.
  EXPECT_FALSE(Exists(temp));
  Corpus anz("ANZMETA", {{"x.anz", "<anzmeta><citeinfo><title>T</title></citeinfo></anzmeta>"}}, {"filter=" + filter});
  const std::string made = anz.Present("x.anz", "F", "XML");
  // XML is asked for with -x where HTML used -h. ANZMETA also passes one more argument after the
  // file name, a dotted identifier that the FGDC call above does not have.
  EXPECT_EQ(made.substr(0, 3), "-x\n");
  EXPECT_NE(made.find("\nx.anz\n1.2.840.10003.5.109.10\n"), std::string::npos) << made;
  // With no filter option there is nothing to run, and the caller gets a message in place of a
  // document.
  Corpus none("ANZMETA", {{"x.anz", "<anzmeta><title>T</title></anzmeta>"}});
  EXPECT_EQ(none.Present("x.anz", "F", "XML"), "Requested program not found");
}

// The first record has an identifier and a start date, the second neither, so each element set can
// be seen both with and without its source field.
TEST(CorpusTest, CipRecordsAreDatedAndSummarised) {
  TempDir types;
  const std::string typeFile = types.Write("cip.types", "STARTDATE=date\nENDDATE=date\n");
  const std::string record = "<Provider-Defined-Collection><CollectionID>C1</CollectionID>"
                             "<TemporalCoverage><TemporalRange><StartDate>1998-01-29</StartDate></TemporalRange>"
                             "</TemporalCoverage></Provider-Defined-Collection>";
  Corpus c("CIPC", {{"c1.cip", record}, {"c2.cip", "<Provider-Defined-Collection><ProjectName>P</ProjectName></Provider-Defined-Collection>"}},
           {"FIELDTYPE=" + typeFile});
  ASSERT_EQ(c.Indexed, 1);
  // The bare year 1998 under relation 3 matches the start date 1998-01-29, which the record writes
  // with hyphens. The second record has no date and is not returned.
  EXPECT_EQ(c.Keys(c.Db->GetIndex()->DateSearch(STRING("1998"), STRING("STARTDATE"), 3, 0)), (Keys{"c1.cip"}));
  // The CollectionID serves as the title: it is the brief form, and the summary labels it TITLE.
  // The C set gives an HTML paragraph even under SUTRS, and nothing when the field is absent,
  // whereas the brief form then gives a message. The full form is the record unchanged.
  const struct { const char* key; const char* set; std::string out; } cases[] = {
      {"c1.cip", "B", "C1"},
      {"c2.cip", "B", "(title not found)"},
      {"c1.cip", "C", "<P><B>CollectionID: </B>C1</P>\n"},
      {"c2.cip", "C", ""},
      {"c1.cip", "S", "TITLE=C1\n"},
      {"c1.cip", "F", record},
      {"c2.cip", "PROJECTNAME", "P"},
  };
  for (const auto& k : cases) EXPECT_EQ(c.Present(k.key, k.set, "SUTRS"), k.out) << k.key << " " << k.set;
}

// One record is indexed under two types, so that differences in the results come from the type and
// not from the text.
TEST(CorpusTest, AnzlicRecordsArePresentedFromTheirFiles) {
  const std::string record = "<anzmeta><citeinfo><title>It's</title></citeinfo><abstract>Abs</abstract>"
                             "<status><update><keyword>Weekly</keyword></update></status></anzmeta>";
  Corpus meta("ANZMETA", {{"x.anz", record}});
  Corpus lic("ANZLIC", {{"x.anz", record}});
  // The companion files are written after indexing. They are found when the record is presented,
  // by its file name with another extension: x.anz leads to x.html and x.txt.
  meta.Dir.Write("x.html", "<p>page</p>");
  lic.Dir.Write("x.txt", "plain");
  // The full form comes from the companion for HTML and SUTRS, and from the record itself for
  // SGML. The summary of ANZLIC leaves out UPDATE, which ANZMETA shows from the same record. In
  // the brief XML form the apostrophe becomes &apos;, while SUTRS and HTML keep it.
  const struct { Corpus* c; const char* set; const char* syntax; std::string out; } cases[] = {
      {&meta, "B", "XML", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<metadata>\n<idinfo>\n<citation>\n"
                          "<citeinfo>\n<title>It&apos;s</title>\n</citeinfo>\n</citation>\n</idinfo>\n</metadata>\n"},
      {&meta, "B", "SUTRS", "It's"},
      {&meta, "A", "HTML", "<b>It's</b><blockquote><small>Abs</small></blockquote>"},
      {&meta, "A", "SUTRS", "It's"},
      {&meta, "S", "SUTRS", "TITLE=It's\nUPDATE=Weekly\n"},
      {&lic, "S", "SUTRS", "TITLE=It's\n"},
      {&meta, "F", "HTML", "<p>page</p>"},
      {&lic, "F", "SUTRS", "plain"},
      {&lic, "F", "SGML", record},
      {&lic, "F", "XML", ""},
  };
  for (const auto& k : cases) EXPECT_EQ(k.c->Present("x.anz", k.set, k.syntax), k.out) << k.set << " " << k.syntax;
  // An ampersand left as it stands would make the brief XML document malformed.
  Corpus amp("ANZMETA", {{"y.anz", "<anzmeta><citeinfo><title>Fish & Chips</title></citeinfo></anzmeta>"}});
  // Only the title element is looked for, as the rest of the brief document is compared in full in
  // the table above.
  EXPECT_NE(amp.Present("y.anz", "B", "XML").find("<title>Fish &amp; Chips</title>"), std::string::npos);
}

// Each corpus provides one situation: a companion page, a record without a title, a locator with a
// block to be left out of its summary, a text companion, and a title that spans two lines.
TEST(CorpusTest, LocatorRecordsArePresentedByCompanionFilesAndSummaries) {
  const std::string gils = "<gils><title>Guide</title><originator>Office</originator></gils>";
  Corpus g("GILS", {{"guide.sgm", gils}});
  g.Dir.Write("guide.htm", "<p>companion</p>");
  Corpus untitled("GILS", {{"bare.sgm", "<gils><originator>Office</originator></gils>"}});
  Corpus x("GILSXML", {{"loc.xml", "a\n<TITLE>Loc</TITLE>\n<CENTROID>\nx\n</CENTROID>\n\nb\n"}});
  Corpus s("FGDCSITE", {{"site.xml", "<TITLE>Site</TITLE>"}});
  s.Dir.Write("site.TXT", "text form");
  // A title over two lines: the summaries put it on one line, the pages keep it as it stands.
  Corpus two("GILSXML", {{"two.xml", "<TITLE>Two\nlines</TITLE>"}});
  // The opening of an HTML page with the line break kept in both the title and the heading. The G
  // form of the same record, in the table below, has "Two lines" with a blank instead.
  const std::string twoHead = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML>\n<HEAD>\n<TITLE>Two\nlines</TITLE>\n"
                              "</HEAD>\n<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n<H1>Two\nlines</H1>\n";
  // In the G set, items the record lacks are shown as "(not available)". The S set starts from the
  // record's own text and drops the CENTROID opening line, the x under it and the blank line; its
  // HTML form escapes the remaining tags inside a pre element. Lower-case "g" and "html" are
  // accepted.
  const struct { Corpus* c; const char* key; const char* set; const char* syntax; std::string out; } cases[] = {
      {&g, "guide.sgm", "B", "SUTRS", "Guide"},
      {&g, "guide.sgm", "F", "HTML", "<p>companion</p>"},
      {&g, "guide.sgm", "F", "XML", "File not found"},
      {&untitled, "bare.sgm", "B", "SUTRS", ""},  // no fall-back to the file name
      {&x, "loc.xml", "B", "SUTRS", "Loc"},
      {&x, "loc.xml", "G", "SUTRS", "TITLE:Loc\nCONTROL-IDENTIFIER: (not available)\nORIGINATOR: (not available)\n"
                                    "LOCAL-CONTROL-NUMBER: (not available)\nCROSS-REFERENCE: (not available)\n"},
      {&x, "loc.xml", "g", "html", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML>\n<HEAD>\n<TITLE>Loc</TITLE>\n"
                                   "</HEAD>\n<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n<H1>Loc</H1>\n"
                                   "<p><i>CONTROL-IDENTIFIER:</i> (not available)</p>\n"
                                   "<p><i>ORIGINATOR:</i> (not available)</p>\n"
                                   "<p><i>LOCAL-CONTROL-NUMBER:</i> (not available)</p>\n"
                                   "<p><i>CROSS-REFERENCE:</i> (not available)</p>\n</BODY>\n</HTML>\n"},
      {&x, "loc.xml", "S", "SGML", "a\n<TITLE>Loc</TITLE>\n</CENTROID>\nb\n"},
      {&x, "loc.xml", "S", "HTML", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML>\n<HEAD>\n<TITLE>Loc</TITLE>\n"
                                   "</HEAD>\n<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n<H1>Loc</H1>\n<pre>\n"
                                   "a\n&lt;TITLE&gt;Loc&lt;/TITLE&gt;\n&lt;/CENTROID&gt;\nb\n</pre>\n</BODY>\n</HTML>\n"},
      {&two, "two.xml", "G", "SGML", "<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\" ?>\n<!DOCTYPE Locator SYSTEM \"xml.dtd\" >\n"
                                     "<Locator>\n\n<TITLE>Two lines</TITLE>\n"
                                     "<CONTROL-IDENTIFIER> (not available)</CONTROL-IDENTIFIER>\n"
                                     "<ORIGINATOR> (not available)</ORIGINATOR>\n"
                                     "<LOCAL-CONTROL-NUMBER> (not available)</LOCAL-CONTROL-NUMBER>\n"
                                     "<CROSS-REFERENCE> (not available)</CROSS-REFERENCE>\n</LOCATOR>"},
      {&two, "two.xml", "F", "HTML", twoHead + "<pre>\n&lt;TITLE&gt;Two\nlines&lt;/TITLE&gt;</pre>\n</BODY>\n</HTML>\n"},
      {&s, "site.xml", "B", "SUTRS", "Site"},
      {&s, "site.xml", "F", "SUTRS", "text form"},
      {&s, "site.xml", "F", "HTML", "Requested file not found"},
      {&s, "site.xml", "F", "XML", "<TITLE>Site</TITLE>"},
  };
  for (const auto& k : cases) EXPECT_EQ(k.c->Present(k.key, k.set, k.syntax), k.out) << k.key << " " << k.set << " " << k.syntax;
}

// Checks that fields are cut by tag or by a scan of the head, using one small record for each type
// and reading the field back through Present.
TEST(CorpusTest, TaggedAndHeadScannedTypesIndexTheirFields) {
  Corpus tag("SGMLTAG", {{"a.sgm", "<DOC><T>one</T></DOC>"}});
  Corpus list("TAGLIST", {{"b.htm", "<TITLE>Guide</TITLE><P>body</P>"}});
  Corpus head("HTMLTAG", {{"c.htm", "<HEAD><TITLE>Page</TITLE></HEAD>"}});
  Corpus guide("EOS_GUIDE", {{"d.htm", "<head><title>Eos</title></head>"}}, {"SOURCE=S1"});
  EXPECT_EQ(tag.Present("a.sgm", "T", "SUTRS"), "one");
  EXPECT_EQ(list.Present("b.htm", "TITLE", "SUTRS"), "Guide");
  EXPECT_EQ(head.Present("c.htm", "B", "SUTRS"), "Page");
  // The SOURCE option given when the corpus was built is put in front of the title, separated by a
  // colon and a blank.
  EXPECT_EQ(guide.Present("d.htm", "B", "SUTRS"), "S1: Eos");
  // Asked of a database built with SGMLTAG, which must still know the other types: validity does
  // not depend on the type a database was filled with. CIPP is covered in these tests by this
  // check alone.
  for (const char* name : {"SGMLTAG", "TAGLIST", "HTMLTAG", "GILS", "GILSXML", "FGDCSITE", "EOS_GUIDE", "CIPC", "CIPP",
                           "FGDC", "ANZMETA", "ANZLIC"})
    EXPECT_EQ(tag.Db->IsDocTypeValid(STRING(name)), 1) << name;
}

}  // namespace
