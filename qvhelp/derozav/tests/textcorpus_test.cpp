// The plain-text document types end to end: small corpora indexed into a real database, found
// by word, by field and by typed value through the search's query forms, and presented in each
// element set and record syntax against the texts they must give.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "corpus_fixture.h"
#include "doctype_fixture.h"
#include "marc_fixture.h"

namespace {

// One expected presentation. The first three members only point at their text, so a c_str() of a
// temporary is good just until the end of the statement that builds the list, which covers the
// call it is passed to. The expected output is owned, because it is often put together from parts.
struct Shown {
  const char* key;
  const char* set;
  const char* syntax;
  std::string out;
};

// Checks all the cases even after one fails, and names the key, set and syntax of each that does.
void ExpectPresented(Corpus& c, const std::vector<Shown>& cases) {
  for (const auto& k : cases) EXPECT_EQ(c.Present(k.key, k.set, k.syntax), k.out) << k.key << " " << k.set << " " << k.syntax;
}

// Compares whole lists, so a surplus hit fails as much as a missing one. Expected keys are written
// in text order and not by offset: "@127" comes before "@84".
void ExpectFound(Corpus& c, const std::vector<std::pair<const char*, Keys>>& cases) {
  for (const auto& [query, keys] : cases) EXPECT_EQ(c.Find(query), keys) << query;
}

TEST(TextCorpusTest, ColonTaggedFilesAndMemos) {
  // Longer than the 64 characters a brief description shows, so the cut and its dots can be seen.
  const std::string longDescription(70, 'd');
  // Each file leaves the brief form a different source: a title with its author, a service name,
  // or only a description.
  Corpus iafa("IAFADOC", {{"a.iafa", "Title: Archie\nAuthor: Bob\nDescription: An index\n"},
                          {"b.iafa", "Service-Name: ftp archive\n"},
                          {"c.iafa", "Description: " + longDescription + "\n"},
                          {"d.iafa", "Description: two\nlines\n"}});
  ASSERT_EQ(iafa.Indexed, 1);
  // "Archie" is a title and not an author, so the author query stays empty. The truncated term
  // also reaches "archive" in the second file.
  ExpectFound(iafa, {{"archie", {"a.iafa"}}, {"title/archie", {"a.iafa"}}, {"author/archie", {}},
                     {"description/index OR description/two", {"a.iafa", "d.iafa"}}, {"arch*", {"a.iafa", "b.iafa"}}});
  ExpectPresented(iafa, {{"a.iafa", "B", "SUTRS", "Archie (Bob) "},
                         {"b.iafa", "B", "HTML", "Service: ftp archive"},
                         {"c.iafa", "B", "SUTRS", "Description: " + longDescription.substr(0, 64) + "..."},
                         {"d.iafa", "B", "SUTRS", "Description: two..."},  // cut at its line end
                         {"a.iafa", "TITLE", "SUTRS", "Archie"},
                         {"b.iafa", "F", "SUTRS", "Service-Name: ftp archive\n"}});
  // The row of dashes ends the header lines; the text below it is found by plain words.
  Corpus memo("MEMODOC", {{"m.memo", "To: ann\nSubject: budget\n----\nHello there\n"}});
  ExpectFound(memo, {{"subject/budget", {"m.memo"}}, {"to/budget", {}}, {"hello", {"m.memo"}}});
  ExpectPresented(memo, {{"m.memo", "B", "SUTRS", "m.memo"}, {"m.memo", "SUBJECT", "SUTRS", "budget"}});
  // The second line has no blank after its colon and no line end, and must still give a field.
  Corpus colon("COLONDOC", {{"c.txt", "Name: Jo\nCity:Oslo"}});
  ExpectFound(colon, {{"city/oslo", {"c.txt"}}, {"name/oslo", {}}});
}

TEST(TextCorpusTest, DifEntriesAreTypedAndPresented) {
  // Declared before the corpus that is given the path of its file, so it also outlives it.
  TempDir types;
  // Assigns the types that the numeric and date searches below rely on. The names are those of the
  // resulting fields and not of the tags in the entries: "Northernmost_Latitude" is searched as
  // NORTHBC.
  const std::string typeFile = types.Write("dif.types", "NORTHBC=num\nRNGDATES=date-range\n");
  // The southern latitude has to be stored as -45.5. The dates stand inside a group and together
  // form one range.
  const std::string e1 = "Entry_ID: X1\nEntry_Title: Sea ice\nNorthernmost_Latitude: 45.5 S\n"
                         "Group: Temporal_Coverage\n  Start_Date: 1990-01-01\n  Stop_Date: 1995-12\nEnd_Group\n";
  Corpus c("DIF", {{"e1.dif", e1}, {"e2.dif", "Entry_ID: X2\nNorthernmost_Latitude: 10 N\nRelated_URL: http://x\n"}},
           {"FIELDTYPE=" + typeFile});
  ASSERT_EQ(c.Indexed, 1);
  INDEX* index = c.Db->GetIndex();
  // The exact value -45.5 finds the first entry. The next search, from 0, finds only the entry at
  // 10 north, which would fail if the "S" were ignored and 45.5 stored.
  EXPECT_EQ(c.Keys(index->NumericSearch(-45.5, STRING("NORTHBC"), 3)), (Keys{"e1.dif"}));
  EXPECT_EQ(c.Keys(index->NumericSearch(0, STRING("NORTHBC"), 4)), (Keys{"e2.dif"}));
  // June 1993 appears nowhere in the entry; it is found because it lies between the start and the
  // stop date.
  EXPECT_EQ(c.Keys(index->DateSearch(STRING("19930615"), STRING("RNGDATES"), 3, 0)), (Keys{"e1.dif"}));
  // Typed fields remain searchable as words, as "northbc/10" shows.
  ExpectFound(c, {{"entry_title/ice", {"e1.dif"}}, {"northbc/10", {"e2.dif"}}, {"x2", {"e2.dif"}}, {"start_date/1990", {"e1.dif"}}});
  // Common beginning of the syntax identifiers used below; the last number is added for each case.
  const std::string z = "1.2.840.10003.5.1000.34.";
  const std::string page = "<html><TITLE>GCMD Data Set Description</TITLE><BODY TEXT=\"#000000\" BGCOLOR=\"#FFFFFF\" "
                           "LINK=\"#006666\" VLINK=\"#993300\" ALINK=\"#FF0000\">";
  // The second entry has no title, and its brief form then leaves out the identifier too. The full
  // form is wrapped in a page for one syntax and given byte for byte for another.
  ExpectPresented(c, {{"e1.dif", "G", (z + "1").c_str(), "X1<LI>Sea ice"},
                      {"e1.dif", "G", "SUTRS", "Sea ice"},
                      {"e1.dif", "B", "SUTRS", "X1:Sea ice"},
                      {"e2.dif", "B", "SUTRS", ":No Title"},
                      {"e1.dif", "I", (z + "10").c_str(), "X1<LI>X1"},
                      {"e1.dif", "I", (z + "5").c_str(), "X1"},
                      {"e2.dif", "S", "SUTRS", "LOCAL_IDENTIFIER=X2\nLINKAGE=http://x\n"},
                      {"e1.dif", "F", (z + "1").c_str(), page + "<pre>" + e1 + "</pre></pre></body></html>"},
                      {"e1.dif", "F", "1.2.840.10003.5.101", e1},
                      {"e1.dif", "NORTHBC", "SUTRS", page + e1 + "</pre></body></html>"}});  // any other set: the record
}

TEST(TextCorpusTest, MailFoldersAndDigests) {
  // Keys are "@" and the offset of the record's first byte, so the second message is keyed by the
  // length of the first.
  const std::string a = "From alice Tue Jan  5 10:01:02 1999\nFrom: Alice Smith <alice@x>\nSubject: hi there\n\nlunch today\n\n";
  const std::string b = "From bob Wed Jan  6 11:00:00 1999\nFrom: bob (Bob Jones)\nSubject: re\nOrganization: Acme\n\nno thanks\n";
  Corpus mail("MAILFOLDER", {{"box", a + b}});
  ASSERT_EQ(mail.Indexed, 1);
  const std::string second = "@" + std::to_string(a.size());
  // The header is spelt "Organization" but is searched as "organisation". A word from the body
  // must not turn up in the subject field.
  ExpectFound(mail, {{"subject/hi", {"@0"}}, {"lunch", {"@0"}}, {"organisation/acme", {second}}, {"from/bob", {second}},
                     {"subject/lunch", {}}, {"thanks", {second}}});
  // The name shown is the person's, whether the header gives it before an address in angle
  // brackets or in parentheses after it.
  ExpectPresented(mail, {{"@0", "B", "SUTRS", "Alice Smith: hi there"},
                         {second.c_str(), "B", "HTML", "Bob Jones: re"},
                         {"@0", "F", "SUTRS", a},
                         {second.c_str(), "SUBJECT", "SUTRS", "re"}});
  // The second message starts after the separator line: 20 bytes of first message, 30 dashes and a
  // line feed make 51. In the corpus with asterisks the separator takes 10 bytes, which gives 30.
  const std::string dashes(30, '-');
  Corpus digest("MAILDIGEST", {{"d", "Subject: one\n\nfirst\n" + dashes + "\nSubject: two\n\nsecond\n"}});
  ExpectFound(digest, {{"subject/two", {"@51"}}, {"first", {"@0"}}});
  Corpus ir("IRLIST", {{"i", "Subject: one\n\nfirst\n*********\nSubject: two\n\nsecond\n"}});
  ExpectFound(ir, {{"subject/two", {"@30"}}});
}

TEST(TextCorpusTest, MedlineAndFilmRecords) {
  // The blank line belongs to the record after it: the first four lines take 48 bytes, so the
  // second record starts on the line feed at 48 and not on its "UI" line.
  Corpus med("MEDLINE", {{"m", "UI  - 1\nTI  - Heart\nSO  - J Med 3\nAU  - Smith J\n\nUI  - 2\nTI  - Lung\nAU  - Doe\n"}});
  ASSERT_EQ(med.Indexed, 1);
  ExpectFound(med, {{"ti/heart", {"@0"}}, {"au/doe", {"@48"}}, {"so/doe", {}}});
  // The parentheses come from the source; without one, title and author follow each other
  // directly.
  ExpectPresented(med, {{"@0", "B", "SUTRS", "Heart (J Med 3) Smith J"}, {"@48", "B", "SUTRS", "LungDoe"},
                        {"@0", "SO", "SUTRS", "J Med 3"}});
  // The plain MEDLINE type names every tag through its own UnifiedName, which traces each call:
  // three for a brief presentation.
  {
    // Lives only in this block, so nothing traced while the next corpus is built is counted.
    Messages traced("");
    EXPECT_EQ(med.Present("@48", "B", "SUTRS"), "LungDoe");
    EXPECT_EQ(traced.Lines, Fields(3, "Medline:UnifiedName called"));
  }
  // A film's brief form: the director (else author, else editor), the country and the year,
  // the parentheses only with a director or a year.
  Corpus film("FILMLINE", {{"f", "TI  - Metropolis\nDI  - Lang\nCO  - Germany\nYR  - 1927\n\nTI  - Nosferatu\nCO  - Germany\n"
                                 "\nTI  - Metropolis\nCO  - Germany\nYR  - 1927\n\nTI  - Metropolis\nDI  - Lang\nCO  - Germany\n"
                                 "\nTI  - Faust\nED  - Murnau\n"}});
  // The tag TI is stored under the name "title_true", so a query for the tag itself finds nothing.
  ExpectFound(film, {{"title_true/metropolis", {"@0", "@127", "@84"}}, {"country/germany", {"@0", "@127", "@53", "@84"}},
                     {"ti/metropolis", {}}});
  // The record at 53 has a country but neither director nor year, so the country is not shown at
  // all. At 127 the year is missing, and with it the comma and the slash: "LangGermany".
  ExpectPresented(film, {{"@0", "B", "SUTRS", "Metropolis (Lang, Germany/1927)"}, {"@53", "B", "SUTRS", "Nosferatu"},
                         {"@84", "B", "SUTRS", "Metropolis (Germany/1927)"}, {"@127", "B", "SUTRS", "Metropolis (LangGermany)"},
                         {"@170", "B", "SUTRS", "Faust (Murnau)"}});
}

TEST(TextCorpusTest, ReferAndBibtexBibliographies) {
  // Here the blank line closes the record before it, so the second starts at 21: 13 and 7 bytes of
  // lines and one line feed. It has neither title nor author, which makes the brief form fall back
  // on the book and the editor.
  Corpus refer("REFERBIB", {{"r", "%A Smith, J.\n%T Ice\n\n%E Doe\n%B Snow book\n"}});
  ASSERT_EQ(refer.Indexed, 1);
  ExpectFound(refer, {{"author/smith", {"@0"}}, {"editor/doe", {"@21"}}, {"book/snow", {"@21"}}, {"title/snow", {}}});
  ExpectPresented(refer, {{"@0", "B", "SUTRS", "Ice, Smith, J."}, {"@21", "B", "SUTRS", "Snow book, Doe"}});
  // A record ends with its closing brace, the 27th byte, so the next one starts on the line feed
  // at 27. The full form of the first therefore has no line end. The quotes are part of the value
  // and are shown.
  Corpus bib("BIBTEX", {{"b", "@article{k1, title = \"Ice\"}\n@book{k2, title = \"Snow\"}\n"}});
  ExpectFound(bib, {{"title/snow", {"@27"}}, {"k1", {"@0"}}});
  ExpectPresented(bib, {{"@0", "B", "SUTRS", "\"Ice\""}, {"@27", "TITLE", "SUTRS", "\"Snow\""},
                        {"@0", "F", "SUTRS", "@article{k1, title = \"Ice\"}"}});
}

TEST(TextCorpusTest, LineParagraphAndWholeFileTypes) {
  // The brief form skips the empty line and the indentation at the start and then takes as many
  // lines as the option says. The full form keeps both.
  Corpus simple("SIMPLE", {{"s.txt", "\n  first line\nsecond\nthird\n"}}, {"LINES=2"});
  ASSERT_EQ(simple.Indexed, 1);
  ExpectFound(simple, {{"second", {"s.txt"}}});
  ExpectPresented(simple, {{"s.txt", "B", "SUTRS", "first line\nsecond"}, {"s.txt", "F", "SUTRS", "\n  first line\nsecond\nthird\n"}});
  {
    TempDir dir;
    Messages messages(dir.Path());
    // The syntax name is compared with regard to case: "HTML" writes the opening and closing tag,
    // while the lower-case call adds no third line.
    simple.Db->BeginPresent(STRING("HTML"));
    simple.Db->EndPresent(STRING("HTML"));
    simple.Db->BeginPresent(STRING("html"));
    EXPECT_EQ(messages.Lines, (Fields{"<pre>", "</pre>"}));
  }
  // Only the first line becomes the headline field, though the words below it are indexed too.
  Corpus first("FIRSTLINE", {{"f.txt", "Annual report\nbody words\n"}});
  ExpectFound(first, {{"headline/report", {"f.txt"}}, {"headline/body", {}}, {"body", {"f.txt"}}});
  // A record for every line, starting at 0, 6 and 11; the last needs no line end.
  Corpus lines("ONELINE", {{"l.txt", "alpha\nbeta\ngamma"}});
  ExpectFound(lines, {{"beta", {"@6"}}, {"gamma OR alpha", {"@0", "@11"}}});
  ExpectPresented(lines, {{"@6", "F", "SUTRS", "beta\n"}});
  // A single line feed does not split, only an empty line does: "three" and "four" share the
  // record at 9, and the next starts at 21.
  Corpus paragraphs("PARA", {{"p.txt", "one two\n\nthree\nfour\n\nfive"}});
  ExpectFound(paragraphs, {{"four", {"@9"}}, {"five", {"@21"}}});
}

TEST(TextCorpusTest, FileNamesAreIndexedThroughSideFiles) {
  TempDir dir;
  // The explicit length is needed because the text holds a zero byte: 13 characters, the zero and
  // 6 more. Presenting the file stops at that byte.
  Corpus c("FILENAME", {{"report.txt", std::string("contents here\0hidden", 20)}});
  ASSERT_EQ(c.Indexed, 1);
  // The side file is named after the original with ".fn" added and holds its full path. That path
  // is what gets indexed, so "txt" is found and "contents" is not.
  const std::string side = c.Dir.File("report.txt.fn");
  EXPECT_EQ(ReadAll(side), c.Dir.File("report.txt"));
  // The side file's record is a new one: the engine gives it its key ("@0", its first byte).
  ExpectFound(c, {{"txt", {"@0"}}, {"contents", {}}});
  EXPECT_EQ(c.Present("@0", "B", "SUTRS"), "report.txt");  // the path, the test folder taken out
  EXPECT_EQ(c.Present("@0", "F", "SUTRS"), "contents here");
  // A side file left from an earlier run is written again; one that cannot be written is
  // reported and its file left out.
  c.Dir.Write("again.txt", "x");
  c.Dir.Write("again.txt.fn", "/half");
  // A folder under the side file's name makes it impossible to write, whatever rights the test
  // runs with.
  mkdir(c.Dir.File("blocked.txt.fn").c_str(), 0700);
  c.Dir.Write("blocked.txt", "y");
  for (const char* name : {"again.txt", "blocked.txt"}) {
    RECORD r;
    r.SetPath(STRING(c.Dir.Path().c_str()));
    r.SetFileName(STRING(name));
    r.SetDocumentType(STRING("FILENAME"));
    c.Db->AddRecord(r);
  }
  // Set up just before indexing, so that the report about the blocked file is caught.
  Messages messages(c.Dir.Path());
  // Indexing still succeeds when one file has to be left out.
  EXPECT_EQ(c.Db->Index(), 1);
  EXPECT_EQ(ReadAll(c.Dir.File("again.txt.fn")), c.Dir.File("again.txt"));
  EXPECT_NE(std::find(messages.Lines.begin(), messages.Lines.end(), "Cannot write file blocked.txt.fn, bailing out."),
            messages.Lines.end());
  // The first file and "again.txt"; the blocked one must not leave a record behind.
  EXPECT_EQ(c.Db->GetDocumentTable()->GetTotalEntries(), 2);
  ExpectFound(c, {{"again", {"@0"}}, {"blocked", {}}});

  // Only the last ".fn" of the result's name is cut off.
  Corpus dotted("FILENAME", {{"notes.fnord", "dotted"}});
  // The side file here is "notes.fnord.fn". Cutting at the first ".fn" would leave "notes", a file
  // that does not exist.
  EXPECT_EQ(dotted.Present("@0", "F", "SUTRS"), "dotted");
}

TEST(TextCorpusTest, FtpAndGopherFilesAreShownByTheirDescriptions) {
  // The first line is the description: the brief form shows it with its line end, the full form
  // what follows, and another set both. Without a line feed there is no first line to split off,
  // and all three are empty.
  Corpus ftp("FTP", {{"pub.txt", "header line\nthe rest\n"}, {"one.txt", "no line end"}});
  ExpectFound(ftp, {{"rest", {"pub.txt"}}});
  ExpectPresented(ftp, {{"pub.txt", "B", "SUTRS", "header line\n"}, {"pub.txt", "F", "SUTRS", "the rest\n"},
                        {"pub.txt", "X", "SUTRS", "header line\nthe rest\n"}, {"one.txt", "B", "SUTRS", ""},
                        {"one.txt", "F", "SUTRS", ""}, {"one.txt", "X", "SUTRS", ""}});
  // The four files cover a description that is there, one that is missing, one with an overlong
  // line and one without a name.
  Corpus gopher("GOPHER", {{"g.txt", "gopher text\n"}, {"h.txt", "plain\n"}, {"long.txt", "x\n"}, {"bad.txt", "y\n"}});
  // The folder must exist before the descriptions are written into it, each under the name of the
  // file it describes.
  mkdir(gopher.Dir.File(".cap").c_str(), 0700);
  // When names are repeated the later one is shown, here "Second".
  gopher.Dir.Write(".cap/g.txt", "Type=0\nNAME=First\nName=Second\n");
  // A line is read 1,024 characters at a time: what follows is a line of its own.
  gopher.Dir.Write(".cap/long.txt", "Name=" + std::string(1019, 'a') + "Name=Tail\n");
  gopher.Dir.Write(".cap/bad.txt", "Type=0\n");
  // A file without a description is shown by its own name, while one whose description lacks a
  // name gives the error text instead.
  ExpectPresented(gopher, {{"g.txt", "B", "SUTRS", "Second"}, {"h.txt", "B", "SUTRS", "h.txt"},
                           {"long.txt", "B", "SUTRS", "Tail"}, {"bad.txt", "B", "SUTRS", "Badly formed .cap file?"},
                           {"g.txt", "F", "SUTRS", "gopher text\n"}});
}

TEST(TextCorpusTest, SoifAndManualFiles) {
  // A file's record is a new one, keyed by the engine ("@0": it starts on the file's first byte).
  Corpus soif("SOIF", {{"s.soif", "@FILE { http://a/b\nTitle{5}:\tHello\nBody{9}:\tsea\nwaves\n}\n"}});
  ASSERT_EQ(soif.Indexed, 1);
  ExpectFound(soif, {{"title/hello", {"@0"}}, {"body/waves", {"@0"}}, {"url/http", {"@0"}}});
  ExpectPresented(soif, {{"@0", "B", "SUTRS", "Hello\n"}});
  // The title claims nine bytes, but only eight are left in the file. The field is dropped, its
  // text is still found as a word, and the brief form is empty.
  Corpus bad("SOIF", {{"bad.soif", "@FILE { http://c\nTitle{9}:\tshort\n}\n"}});
  ExpectFound(bad, {{"short", {"@0"}}, {"title/short", {}}});
  ExpectPresented(bad, {{"@0", "B", "SUTRS", ""}});
  Corpus fieldless("SOIF", {{"none.soif", "}\n"}});
  // Checks the premise of the next step: a presentation has to work even when the database knows
  // no field at all.
  ASSERT_EQ(fieldless.Db->GetFieldDefinitionCount(), 0);
  ExpectPresented(fieldless, {{"@0", "B", "SUTRS", ""}, {"@0", "F", "SUTRS", "}\n"}});
  // A node starts at its "File:" line, here at 6 and 44, and the text before the first one is a
  // record of its own. The brief form is the header line, and the field shows the node whole.
  Corpus info("EMACSINFO", {{"m.info", "intro\nFile: m,  Node: Top,  Next: Two\nstart\nFile: m,  Node: Two\nmore\n"}});
  ExpectFound(info, {{"node/top", {"@6"}}, {"node/two", {"@44"}}, {"intro", {"@0"}}});
  ExpectPresented(info, {{"@6", "B", "SUTRS", "File: m,  Node: Top,  Next: Two\n"}, {"@44", "NODE", "SUTRS", "File: m,  Node: Two\nmore\n"}});
  // A node without a line feed presents as empty, briefly or in full.
  Corpus unended("EMACSINFO", {{"n.info", "File: n,  Node: Top"}});
  ExpectPresented(unended, {{"@0", "B", "SUTRS", ""}, {"@0", "F", "SUTRS", ""}});
}

TEST(TextCorpusTest, MarcRecordsAreSearchedAndDisplayed) {
  // The literals are split after the delimiter because a hex escape takes in every hex digit that
  // follows: without the split, the "a" of the subfield would become part of the number.
  const std::string r1 = MarcRecord({{"001", "id1"}, {"020", "  \x1f" "a12345"}, {"100", "10\x1f" "aSmith, J."},
                                     {"245", "10\x1f" "aIce /\x1f" "cby X."}});
  const std::string r2 = MarcRecord({{"001", "id2"}, {"245", "00\x1f" "aSnow"}, {"700", "11\x1f" "aDoe"}});
  // The records lie back to back in one file, so the length of the first is the offset and key of
  // the second.
  Corpus c("USMARC", {{"cat.mrc", r1 + r2}});
  ASSERT_EQ(c.Indexed, 1);
  const std::string second = "@" + std::to_string(r1.size());
  ExpectFound(c, {{"title/ice", {"@0"}}, {"author/smith", {"@0"}}, {"adfong/doe", {second}}, {"isbn/12345", {"@0"}},
                  {"snow", {second}}, {"nam", {}}});  // the leader is not searched
  // The display follows its own order, author before title, and joins the two title subfields with
  // a blank. The identifier and the number in field 020 are not part of it.
  const std::string display = "Author:        Smith, J.\nTitle:         Ice / by X.\n";
  // The frame of "pre" tags appears only for the full form with the syntax in upper case. Asking
  // for the record's own format returns its bytes unchanged.
  ExpectPresented(c, {{"@0", "B", "SUTRS", "Title:         Ice / by X.\n"},
                      {"@0", "F", "SUTRS", display},
                      {"@0", "F", "HTML", "<pre>\n" + display + "</pre>"},
                      {"@0", "B", "HTML", "Title:         Ice / by X.\n"},
                      {"@0", "F", "html", display},
                      {"@0", "F", "USMARC", r1}});
}

TEST(TextCorpusTest, MarcDumpsArePresentedAsEscapedPages) {
  // The title ends in two blanks, the address contains an ampersand, and the 008 line must not
  // show up on the page.
  const std::string a = "001 a1\n245 10 $a A title $c by X  \n856 40 $u http://x.org/?a=1&b=2\n008 skip\n300 5 p.\n";
  // A title with markup in it, to show that the page gives it as entities and not as tags, both in
  // the head and in the body.
  const std::string b = "001 b2\n245 10 $a <script>alert(1)</script>\n650 0 $a Ice\n";
  Corpus c("MARCDUMP", {{"dump.txt", a + b}});
  ASSERT_EQ(c.Indexed, 1);
  const std::string second = "@" + std::to_string(a.size());
  ExpectFound(c, {{"title/title", {"@0"}}, {"subject/ice", {second}}, {"location/http", {"@0"}}, {"genre/ice", {}}});
  // The fixed parts around the title, up to where the field lines begin. The title between them is
  // the brief form, without indicators and the first subfield code, while the field line keeps
  // both.
  const std::string head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML>\n<HEAD>\n<TITLE>";
  const std::string body = "</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n";
  // A field ends one past the value's last byte that is not white space: here the blank after it.
  ExpectPresented(c, {{"@0", "B", "SUTRS", "A title $c by X "},
                      {"@0", "B", "HTML", "A title $c by X "},
                      {"@0", "F", "SUTRS", a},
                      {"@0", "F", "html", head + "A title $c by X " + body + "<B>Identifier: </B>a1<br>\n"
                                         "<B>Title: </B>10 $a A title $c by X  <br>\n"
                                         "<B>Location: </B><a href=\"http://x.org/?a=1&amp;b=2\">http://x.org/?a=1&amp;b=2</a><br>\n"
                                         "<B>300: </B>5 p.<br>\n</BODY>\n</HTML>\n"},
                      {second.c_str(), "F", "HTML", head + "&lt;script&gt;alert(1)&lt;/script&gt;\n" + body +
                                                        "<B>Identifier: </B>b2<br>\n"
                                                        "<B>Title: </B>10 $a &lt;script&gt;alert(1)&lt;/script&gt;<br>\n"
                                                        "<B>Subject: </B>0 $a Ice<br>\n</BODY>\n</HTML>\n"},
                      {"@0", "SOURCE", "HTML", ""}});
  // The file's last value, without a line end after it, ends on the record's last byte.
  Corpus last("MARCDUMP", {{"end.txt", "001 c3\n245 10 $a End"}});
  // Without a line end the value must still keep its last letter: "End" and not "En".
  ExpectPresented(last, {{"@0", "B", "SUTRS", "End"}});
}

TEST(TextCorpusTest, MarcDumpRecordsStartAtTheirIdentifierLines) {
  // Text before the first "001" line is a record of its own, from the file's first byte; it
  // fails the first-tag test and gets no fields, though its words are still found.
  Messages messages("");
  // Written like a title line, so that it would be found as a title if the record were given
  // fields.
  const std::string stray = "245 10 $a Stray\n";
  Corpus c("MARCDUMP", {{"dump.txt", stray + "001 z9\n040    $a DLC\n041 0  $a eng\n"}});
  const std::string second = "@" + std::to_string(stray.size());
  // The stray record starts at byte 0, which is the offset the message reports.
  EXPECT_NE(std::find(messages.Lines.begin(), messages.Lines.end(),
                      "MARCDUMP::ParseField(): Bogus first tag at RecStart = 0"),
            messages.Lines.end());
  // A field with a descriptive name answers to its number as well: the same record is found by
  // "source" and by "040".
  ExpectFound(c, {{"stray", {"@0"}}, {"title/stray", {}}, {"245/stray", {}}, {"source/dlc", {second}},
                  {"040/dlc", {second}}, {"041/eng", {second}}, {"identifier/z9", {second}}});
  // Neither record has a title line, so the page's title is empty and the two parts meet directly.
  const std::string head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML>\n<HEAD>\n<TITLE>";
  const std::string body = "</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n";
  const std::string end = "</BODY>\n</HTML>\n";
  // 040 has a descriptive name, 041 none; a last line without a line feed follows the split's
  // last line end and shows no field line.
  ExpectPresented(c, {{second.c_str(), "F", "HTML",
                       head + body + "<B>Identifier: </B>z9<br>\n<B>Source: </B>   $a DLC<br>\n<B>041: </B>0  $a eng<br>\n" +
                           end}});
  Corpus single("MARCDUMP", {{"one.txt", "001 solo"}});
  // The identifier is indexed even though the page below shows no line for it, so searching and
  // display have to be checked separately.
  ExpectFound(single, {{"identifier/solo", {"@0"}}});
  ExpectPresented(single, {{"@0", "F", "HTML", head + body + end}});
}

}  // namespace
