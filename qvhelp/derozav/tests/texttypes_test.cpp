// The plain-text document types one at a time: how each cuts a file into records, which fields
// each record gets and what it reports about a file it cannot use.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "doctype_fixture.h"
#include "doctypes/Bibliography.h"
#include "doctypes/ColonDoc.h"
#include "doctypes/EmacsInfo.h"
#include "doctypes/LineTypes.h"
#include "doctypes/MailFolder.h"
#include "doctypes/Medline.h"
#include "doctypes/Soif.h"

namespace {

TEST(ColonDocTest, TaggedLinesBecomeFields) {
  FieldDb db;
  COLONDOC colon(&db);
  const struct { const char* text; Fields fields; } cases[] = {
      {"Name: Jo\n  more text\nCity:Oslo", {"NAME Jo\n  more text", "CITY Oslo"}},
      {"Bad Tag: x\nNext: y\n", {"NEXT y"}},
      {"Empty:\nNext: y", {"NEXT y"}},
      {"  Indented: z\n", {"INDENTED z"}},
      {"A: 1\nA: 2\n", {"A 1", "A 2"}},
      {"Url: http://x:80/\n", {"URL http://x:80/"}},  // the first colon ends the tag
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(colon, c.text, true, "COLONDOC");
    EXPECT_EQ(p.fields, c.fields) << c.text;
    EXPECT_TRUE(p.messages.empty()) << c.text;
  }
  EXPECT_EQ(Parse(colon, "no tags here\n", true, "COLONDOC").messages,
            (Fields{"Warning: No `COLONDOC' fields/tags in \"page.htm\""}));
}

TEST(ColonDocTest, MemoHeadersAndBody) {
  FieldDb db;
  MEMODOC memo(&db);
  const struct { const char* text; Fields fields; } cases[] = {
      {"To: a\nSubject: b\n----\nHello\n", {"TO a", "SUBJECT b", "MEMO-BODY ---\nHello"}},
      {"Cc:\nTo: a\n====\nx\n", {"CC ", "TO a", "MEMO-BODY ===\nx"}},
      {"To: a\nrunning\non: b and more\n", {"TO a", "RUNNING\nON b and more"}},  // a line without colon runs on
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(memo, c.text, true, "MEMODOC").fields, c.fields) << c.text;
  const Parsed shortText = Parse(memo, "To:", true, "MEMODOC");
  EXPECT_TRUE(shortText.fields.empty());
  EXPECT_EQ(shortText.messages, (Fields{"Warning: No `MEMODOC' fields/tags in \"page.htm\" record."}));
}

TEST(LineTypesTest, LinesAndParagraphsAreRecords) {
  FieldDb db;
  ONELINE lines(&db);
  PARA paragraphs(&db);
  const struct { DOCTYPE* type; std::string text; Spans records; } cases[] = {
      {&lines, "a\nb\n", {{0, 1}, {2, 3}}},
      {&lines, "a\nb", {{0, 1}, {2, 2}}},
      {&lines, "\n\n", {{0, 0}, {1, 1}}},
      {&lines, "", {}},
      {&paragraphs, "ab\n\ncd", {{0, 3}, {4, 5}}},
      {&paragraphs, "a\n\nbc", {{0, 4}}},  // too short to close before its blank line
      {&paragraphs, "ab\r\n\r\ncd", {{0, 7}}},  // only line feeds count
      {&paragraphs, "\n\nab", {{0, 1}, {2, 3}}},
      {&paragraphs, "ab\n\n\n\ncd\n\nef", {{0, 5}, {6, 9}, {10, 11}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFile(*c.type, db, c.text).records, c.records) << c.text;
  const Split empty = SplitFile(paragraphs, db, "");
  EXPECT_TRUE(empty.records.empty());
  EXPECT_EQ(empty.messages, (Fields{"PARA::ParseRecords(): Skipping  zero-length record -page.htm..."}));
}

TEST(LineTypesTest, TheFirstLineIsTheHeadline) {
  FieldDb db;
  FIRSTLINE first(&db);
  EXPECT_EQ(Parse(first, "Title\r\nb", true).fields, (Fields{"HEADLINE Title\r"}));  // through the byte ending it
  EXPECT_EQ(Parse(first, "\nbody", true).fields, Fields{});
  EXPECT_EQ(Parse(first, "only", true).fields, (Fields{"HEADLINE only"}));
}

TEST(LineTypesTest, TheBriefLineCountComesFromTheOption) {
  const struct { const char* option; int lines; } cases[] = {
      {"LINES=0", 1}, {"LINES=-2", 1}, {"", 1}, {"lines=3", 3}};
  for (const auto& c : cases) {
    FieldDb db;
    if (*c.option) db.Options.AddEntry(c.option);
    EXPECT_EQ(SIMPLE(&db).GetLineCount(), c.lines) << c.option;
  }
}

TEST(LineTypesTest, TheBriefPresentationIsTheFirstLinesAfterLeadingWhiteSpace) {
  TempDir dir;
  const struct { const char* option; const char* text; const char* brief; } cases[] = {
      {"", "one\ntwo\n", "one"},
      {"LINES=3", "one\ntwo", "one\ntwo"},  // stops at the end of the text
      {"LINES=2", "\n\n   one\ntwo\nthree\n", "one\ntwo"},
      {"LINES=2", " \n\t\n", ""},
  };
  for (const auto& c : cases) {
    FieldDb db;
    if (*c.option) db.Options.AddEntry(c.option);
    SIMPLE simple(&db);
    dir.Write("page.txt", c.text);
    RESULT result;
    result.SetPath(STRING(dir.Path().c_str()));
    result.SetFileName(STRING("page.txt"));
    result.SetRecordEnd(static_cast<int32_t>(std::strlen(c.text)) - 1);
    STRING out;
    simple.Present(result, STRING("B"), &out);
    EXPECT_EQ(out.Str(), c.brief) << c.option << " " << c.text;
  }
  // The bracket is written only for "HTML" exactly, called by its own name or through the
  // engine's list hooks on the document type.
  FieldDb db;
  SIMPLE simple(&db);
  DOCTYPE& type = simple;
  const struct { const char* how; std::function<void(const STRING&)> begin, end; } ways[] = {
      {"own", [&](const STRING& s) { simple.BeginPresentation(s); }, [&](const STRING& s) { simple.EndPresentation(s); }},
      {"hooks", [&](const STRING& s) { type.BeforePresentList(s); }, [&](const STRING& s) { type.AfterPresentList(s); }},
  };
  for (const auto& w : ways) {
    Messages messages(dir.Path());
    w.begin(STRING("html"));
    w.end(STRING("SUTRS"));
    EXPECT_TRUE(messages.Lines.empty()) << w.how;
    w.begin(STRING("HTML"));
    w.end(STRING("HTML"));
    EXPECT_EQ(messages.Lines, (Fields{"<pre>", "</pre>"})) << w.how;
  }
}

TEST(MailFolderTest, FromAndArticleLines) {
  const struct { const char* line; bool from; } froms[] = {
      {"From alice Tue Jan  5 10:01:02 1999\n", true},
      {"From x Mon Feb 30 12:00 1999\n", true},   // no seconds, day 30 accepted
      {"From x Mon Feb 3 12:00:00 99\n", false},  // year before 1969
      {"From x Mon Feb 3 12:00:00 PST 1999\n", true},
      {"From x Mon Feb 3 12:00 PST 1999\n", true},
      {"From here we go\n", false},
      {"From x Mon Feb 3 24:00:00 1999\n", false},
      {"From x Mun Feb 3 12:00:00 1999\n", false},
      {"from x Mon Feb 3 12:00:00 1999\n", false},
  };
  for (const auto& c : froms) EXPECT_EQ(MAILFOLDER::IsFromLine(c.line), c.from) << c.line;
  const struct { const char* line; bool article; } articles[] = {
      {"Article 12 of comp.text\n", true}, {"Article 0 of comp.text\n", false}, {"Article 12 of\n", false},
      {"Article 12of x\n", false},         {"Article  7  of  x\n", true},
  };
  for (const auto& c : articles) EXPECT_EQ(MAILFOLDER::IsArticleLine(c.line), c.article) << c.line;
}

TEST(MailFolderTest, MessagesAreCutAtSeparatorsAfterBlankLines) {
  FieldDb db;
  MAILFOLDER folder(&db);
  MAILDIGEST mail(&db);
  LISTDIGEST list(&db);
  IRLIST ir(&db);
  const std::string a = "From alice Tue Jan  5 10:01:02 1999\nSubject: hi\n\nbody\n\n";  // 55 bytes
  const std::string b = "From bob Wed Jan  6 11:00:00 1999\nSubject: re\n";
  const std::string dashes(30, '-'), equals(40, '=');
  const struct { DOCTYPE* type; std::string text; Spans records; } cases[] = {
      {&folder, a + b, {{0, 54}, {55, 100}}},
      {&folder, "Subject: x\nFrom alice Tue Jan  5 10:01:02 1999\n", {{0, 46}}},  // not after a blank line
      {&folder, "x\n\nArticle 1 of g\ny\n\nArticle 2 of g\nz\n", {{0, 2}, {3, 20}, {21, 37}}},  // either kind
      {&folder, "", {}},
      {&mail, "one\n" + dashes + "\ntwo\n", {{0, 34}, {35, 38}}},
      {&mail, "one\n" + dashes, {{0, 33}}},  // the last line without its line end is no separator
      {&list, "one\n" + equals + "\ntwo\n", {{0, 44}, {45, 48}}},
      {&ir, b + "x\n*********\n" + b, {{0, 57}, {58, 103}}},  // stars end a message, From begins one
      {&ir, "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFile(*c.type, db, c.text).records, c.records) << c.text;
}

// Lines are read in pieces of at most 510 bytes, each piece a line of its own: the line end
// left over from a line of exactly 510 bytes is a blank line, so a From line after it starts a
// message. A mailbox with CR LF line ends is cut at its CR LF blank lines.
TEST(MailFolderTest, LongLinesArriveInPiecesAndCarriageReturnsMakeBlankLines) {
  FieldDb db;
  MAILFOLDER folder(&db);
  const std::string a = "From alice Tue Jan  5 10:01:02 1999\n";  // 36 bytes
  const std::string b = "From bob Wed Jan  6 11:00:00 1999\nSubject: re\n";  // 46 bytes
  const std::string crlf = "From alice Tue Jan  5 10:01:02 1999\r\nSubject: hi\r\n\r\nbody\r\n\r\n";  // 60 bytes
  const struct { const char* what; std::string text; Spans records; } cases[] = {
      {"510 bytes", a + std::string(510, 'x') + "\n" + b, {{0, 546}, {547, 592}}},
      {"511 bytes", a + std::string(511, 'x') + "\n" + b, {{0, 593}}},
      {"CR LF", crlf + "From bob Wed Jan  6 11:00:00 1999\r\nSubject: re\r\n", {{0, 59}, {60, 107}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFile(folder, db, c.text).records, c.records) << c.what;
  EXPECT_EQ(Parse(folder, crlf, true, "MAILFOLDER").fields, (Fields{"SUBJECT hi", "MESSAGE-BODY body"}));
}

// A file that is not there: each type says so and adds no record; its fields are none, silently.
TEST(MailFolderTest, AMissingFileIsReportedAndGivesNoRecord) {
  FieldDb db;
  MAILFOLDER folder(&db);
  MAILDIGEST mail(&db);
  LISTDIGEST list(&db);
  IRLIST ir(&db);
  TempDir dir;
  RECORD missing;
  missing.SetPath(STRING(dir.Path().c_str()));
  missing.SetFileName(STRING("missing.txt"));
  missing.SetDocumentType(STRING("MAILFOLDER"));
  for (DOCTYPE* type : {static_cast<DOCTYPE*>(&folder), static_cast<DOCTYPE*>(&mail), static_cast<DOCTYPE*>(&list),
                        static_cast<DOCTYPE*>(&ir)}) {
    Messages messages(dir.Path());
    db.Records.clear();
    type->ParseRecords(missing);
    EXPECT_TRUE(db.Records.empty());
    EXPECT_EQ(messages.Lines, (Fields{"Could not access 'missing.txt'"}));
  }
  Messages messages(dir.Path());
  folder.ParseFields(&missing);
  EXPECT_TRUE(messages.Lines.empty());
  EXPECT_EQ(missing.Table().GetTotalEntries(), 0);
}

TEST(MailFolderTest, HeaderFieldsAndTheBody) {
  FieldDb db;
  MAILFOLDER folder(&db);
  const std::string text =
      "From alice Tue Jan  5 10:01:02 1999\nFrom: Jo <j@x>\nReceived: by x\nOrganization: X\nNewsgroup: g\nCc:\n"
      "\n\n  body text\n";
  EXPECT_EQ(Parse(folder, text, true, "MAILFOLDER").fields,
            (Fields{"FROM Jo <j@x>", "ORGANISATION X", "NEWSGROUPS g", "CC ", "MESSAGE-BODY body text"}));
  EXPECT_EQ(Parse(folder, "just text", true, "MAILFOLDER").messages,
            (Fields{"Warning: No `MAILFOLDER' fields/tags in \"page.htm\" record."}));
}

TEST(MailFolderTest, DisplayNames) {
  const struct { const char* from; const char* name; } cases[] = {
      {"Jo Smith <jsmith>", "Jo Smith"}, {"jsmith (Jo Smith)", "Jo Smith"}, {"jsmith", "jsmith"},
      {"\"Jo\" <j@x>", "Jo"},           {"a) b (c", "a) b (c"},             {"<j@x>", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.from;
    EXPECT_STREQ(MAILFOLDER::ExtractDisplayName(text.data()), c.name) << c.from;
  }
}

TEST(MedlineTest, RecordsStartAtTheSeparatorBeforeATagLine) {
  FieldDb db;
  MEDLINE medline(&db);
  const struct { std::string text; Spans records; } cases[] = {
      {"UI  - 1\nTI  - Alpha\n      beta\n\nUI  - 2\nTI  - Gamma\n", {{0, 30}, {31, 51}}},
      {"1\nUI  - 1\nAU  - X\n2\nUI  - 2\n", {{0, 17}, {18, 27}}},
      {"UI  - 1\n\n\nUI  - 2\n", {{0, 17}}},  // the second blank line resets the state
      {"UI  - 1 \xff no line end", {{0, 20}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFile(medline, db, c.text).records, c.records) << c.text;
  // Every tag with a value is named through UnifiedName, which traces each call; an empty
  // value is passed over before it is named.
  const Parsed parsed = Parse(medline, "UI  - 1\nTI  - Alpha\n      beta\nAD  -\nPMID- 7\nAU   Smith\n", true, "MEDLINE");
  EXPECT_EQ(parsed.fields, (Fields{"UI 1", "TI Alpha\n      beta", "PMID 7", "AU Smith"}));
  EXPECT_EQ(parsed.messages, Fields(4, "Medline:UnifiedName called"));
  // A byte a step: after a short separator line, a tag line that follows an empty line is a
  // continuation; two empty lines bring the next tag line back.
  const struct { const char* text; Fields fields; } continued[] = {
      {"UI  - 1\nab\n\nTI  - Two\nAU  - X\n", {"UI 1\nab\n\nTI  - Two", "AU X"}},
      {"UI  - 1\nab\n\n\nTI  - Two\n", {"UI 1\nab", "TI Two"}},
  };
  for (const auto& c : continued) EXPECT_EQ(Parse(medline, c.text, true, "MEDLINE").fields, c.fields) << c.text;
}

TEST(MedlineTest, TagPatternAndFilmNames) {
  const struct { const char* start; bool tag; } cases[] = {
      {"UI  -", true}, {"PMID-", true}, {"A1  -", true}, {"AU   ", true},
      {"1A  -", false}, {"A B -", false}, {"AB C-", false}, {"AB  :", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MEDLINE::IsTagStart(c.start), c.tag) << c.start;
  FieldDb db;
  FILMLINE film(&db);
  EXPECT_EQ(Parse(film, "SH  - Short\nTI  - True\nXX  - gone\nFD  - Fox\n", true, "FILMLINE").fields,
            (Fields{"TITLE Short", "TITLE_TRUE True", "DISTRIBUTION Fox"}));
}

TEST(BibliographyTest, ReferRecordsAndFields) {
  FieldDb db;
  REFERBIB refer(&db);
  const struct { std::string text; Spans records; } cases[] = {
      {"%A Smith, J.\n%T Ice\n\n%A Doe\n%T Snow\n", {{0, 20}, {21, 35}}},
      {"%A One\n%T Two\n", {{0, 13}}},
      {"%A a\n\nnote\n\nmore\n%T b\n", {{0, 5}, {6, 21}}},  // text without "%" joins the next record
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFile(refer, db, c.text).records, c.records) << c.text;
  EXPECT_EQ(Parse(refer, "%A Smith, J.\n%T Ice\n%V 3\n%F note\n%a note\n  more\n", true, "REFERBIB").fields,
            (Fields{"AUTHOR Smith, J.", "TITLE Ice", "MISC note", "MISC note\n  more"}));
  // The finder takes a byte a step: the line after an empty line, and the line after a tag
  // that ends at its line's end, are continuations.
  const struct { const char* text; Fields fields; } continued[] = {
      {"note\n\n%T Ice\n%A Doe\n", {"AUTHOR Doe"}},
      {"%T\n%A Doe\n%D 1999\n", {"TITLE %A Doe", "DATE 1999"}},
  };
  for (const auto& c : continued) EXPECT_EQ(Parse(refer, c.text, true, "REFERBIB").fields, c.fields) << c.text;
}

TEST(BibliographyTest, BibtexEntriesEndAtBraces) {
  FieldDb db;
  BIBTEX bib(&db);
  const std::string two = "@article{k1, title = \"Ice\"}\n@book{k2, title = \"Snow\"}\n";
  EXPECT_EQ(SplitFile(bib, db, two).records, (Spans{{0, 26}, {27, 53}}));
  EXPECT_EQ(SplitFile(bib, db, "@a{k, title = {Ice}}").records, (Spans{{0, 18}, {19, 19}}));
  EXPECT_EQ(SplitFile(bib, db, "no braces").records, Spans{});
  EXPECT_EQ(SplitFile(bib, db, "").messages, (Fields{"BIBTEX::ParseRecords(): Skipping  zero-length record -page.htm..."}));
  const struct { const char* text; Fields fields; Fields messages; } cases[] = {
      {"@article{k1, title = \"Ice\"}", {"TITLE \"Ice\""}, {}},
      {"booktitle = \"Sea\", title = \"Ice\"", {"TITLE \"Sea\""}, {}},
      {"note = \"see title\", title = \"Ice\"", {"TITLE \"Ice\""}, {}},
      {"@misc{k}", {"TITLE @"}, {}},
      {"title = {Ice}", {}, {"Cannot find quote mark after title."}},
      {"title = \"Ice", {}, {"couldn't find ending quote."}},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(bib, c.text, false, "BIBTEX");
    EXPECT_EQ(p.fields, c.fields) << c.text;
    EXPECT_EQ(p.messages, c.messages) << c.text;
  }
}

TEST(SoifTest, AttributesAreFieldsOfTheirDeclaredSize) {
  FieldDb db;
  SOIF soif(&db);
  const std::string head = "@FILE { http://a/b\n";  // a URL of ten characters
  const struct { std::string text; Fields fields; Fields messages; } cases[] = {
      {head + "Title{5}:\tHello\n}\n", {"URL http://a/b\n", "TITLE Hello\n"}, {}},
      {head + "Body{7}:\tab\ncdef\n}\n", {"URL http://a/b\n", "BODY ab\ncdef\n"}, {}},
      {head + "Title{5}:\tHello\n", {"URL http://a/b\n", "TITLE Hello\n"}, {}},
      {head + "Title{5}:\tHello\n" + std::string("\0B{1}:\tx\n", 9), {"URL http://a/b\n", "TITLE Hello\n"}, {}},
      {head + "Title{4}:\tabc\nx\n}\n", {}, {"SOIF::ParseRecords(): Badly formatted record (missing nl) - page.htm"}},
      {"@LINK { http://a/b\n}\n", {}, {"SOIF::ParseRecords(): Badly ended record - page.htm"}},
      {head + "A{1}:\tx\n\nB{1}:\ty\n}\n", {}, {"SOIF::ParseRecords(): Badly ended record - page.htm"}},
      {head + "A{1}:\tx\n}\ntrailing", {}, {"SOIF::ParseRecords(): Badly ended record - page.htm"}},
      {"@FILE { no line end", {}, {"SOIF::ParseRecords(): Badly started record - page.htm"}},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(soif, c.text, false, "SOIF");
    EXPECT_EQ(p.fields, c.fields) << c.text;
    EXPECT_EQ(p.messages, c.messages) << c.text;
  }
  const Parsed p = Parse(soif, head + "Title{5}:\tHello\n}\n", false, "SOIF");
  ASSERT_EQ(p.fields.size(), 2u);
  EXPECT_EQ(SplitFile(soif, db, "x\n").records, (Spans{{0, 1}}));  // the record ends on the last byte
}

TEST(EmacsInfoTest, NodesBeginAtEveryFileHeader) {
  FieldDb db;
  EMACSINFO info(&db);
  const struct { std::string text; Spans records; } cases[] = {
      {"File: a, Node: Top\nx\n", {{0, 20}}},
      {"pre\nFile: a\none\nFile: a\ntwo\n", {{0, 3}, {4, 15}, {16, 27}}},
      {"File: a\nsee File: here\n", {{0, 11}, {12, 22}}},  // anywhere in a line
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFile(info, db, c.text).records, c.records) << c.text;
  EXPECT_EQ(Parse(info, "File: a,  Node: Top, Next: b\nbody\n", true, "EMACSINFO").fields,
            (Fields{"FILE  a,", "NODE  Top,"}));  // each ends on its comma
  EXPECT_EQ(Parse(info, "File: a Node: b\n", true, "EMACSINFO").fields,
            (Fields{"FILE  a Node: b\n", "NODE  b\n"}));  // no comma: to the end of the record
}

}  // namespace
