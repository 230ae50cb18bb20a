// MARC records: the record library (parsing, finding fields, the display formats, wrapping,
// call-number keys), the USMARC type (records cut by their leaders, named fields, word
// starts inside field data only) and the cutting and fields of MARC text dumps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "doctype_fixture.h"
#include "doctypes/MarcDump.h"
#include "doctypes/MarcLib.h"
#include "doctypes/UsMarc.h"
#include "marc_fixture.h"

namespace {

const std::string kTitle = "10\x1f" "aA study of things /\x1f" "cby X.";

std::string Display(const std::string& record, int format) {
  MARC_DISPLAY display{STRING(record)};
  display.SetFormat(format);
  STRING out("");
  display.Format(&out);
  return out.Str();
}

TEST(MarcLibraryTest, DisplayFormats) {
  const std::string record = MarcRecord({{"001", "123"},
                                         {"100", "1 \x1f" "aSmith, J."},
                                         {"245", kTitle},
                                         {"500", "no subfields"},
                                         {"650", " 0\x1f" "aIce\x1fxSea"},
                                         {"650", " 0\x1f" "aSn\xe9ow"}});
  const std::string title = "Title:         A study of things / by X.\n";
  const struct { int format; std::string out; } cases[] = {
      {0, "Author:        Smith, J.\n" + title + "Subjects:      Ice -- Sea.\n               Snow.\n"},
      {1, "Author:        Smith, J.\n" + title},
      {2, "Record ID: 1\n001 123\n100 1 $aSmith, J.\n245 10$aA study of things /$cby X.\n500 no subfields\n"
          "650  0$aIce$xSea\n650  0$aSn\xe9ow\n"},
      {3, " 1  " + std::string(14, ' ') + "A study of things / by X.\n"},
      {4, title},
      // The prefix follows the label and goes again before each subfield taken; the suffix replaces
      // the closing "/".
      {5, "<H1><H1>A study of things</H1>\n"},
      {9, "Author:        Smith, J.\n" + title + "Subjects:      Ice -- Sea.\n               Snow.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Display(record, c.format), c.out) << c.format;
}

TEST(MarcLibraryTest, ALongFieldIsFormattedWhole) {
  // A directory length has four digits: a field of 9,990 bytes makes a display line longer than
  // 10,000 characters, which is shown whole, wrapped.
  std::string words;
  for (int i = 0; words.size() < 9980; ++i) words += "word" + std::to_string(i) + " ";
  words.pop_back();
  const std::string out = Display(MarcRecord({{"245", "10\x1f" "a" + words}}), 4);
  std::string joined;
  int lines = 0;
  bool narrow = true;
  for (size_t at = 0; at < out.size(); ++lines) {
    const size_t lf = out.find('\n', at);
    const std::string line = out.substr(at, lf - at);
    narrow = narrow && line.size() <= 79;
    joined += (lines ? " " : "") + line.substr(line.find_first_not_of(' ', lines ? 0 : 6));
    at = lf + 1;
  }
  EXPECT_TRUE(narrow);
  EXPECT_TRUE(joined == words + ".") << joined.size() << " of " << words.size() + 1;
  EXPECT_GT(lines, 150);
}

TEST(MarcLibraryTest, RecordsThatDoNotHoldWhatTheyClaimAreRefused) {
  const std::string good = MarcRecord({{"245", kTitle}});
  const std::string cases[] = {
      good.substr(0, 20),  // shorter than its leader
      good.substr(0, 30),  // the base address lies past the end
      good.substr(0, good.size() - 10),  // the field runs past the end
  };
  for (const std::string& text : cases) {
    TempDir dir;
    Messages messages(dir.Path());
    EXPECT_EQ(Display(text, 0), "") << text.size();
    ASSERT_FALSE(messages.Lines.empty());
    EXPECT_EQ(messages.Lines.back(), "Error parsing MARC record");
  }
}

TEST(MarcLibraryTest, WrappingAtBlanks) {
  std::string hundred;
  while (hundred.size() < 100) hundred += "abcdefghi ";
  hundred.resize(100);
  std::string out;
  marc_wrap(hundred, 79, 15, &out);
  const size_t lf = out.find('\n');
  EXPECT_LE(lf, 78u);
  EXPECT_EQ(out.substr(lf + 1, 18), std::string(18, ' '));
  EXPECT_NE(out[lf + 19], ' ');
  const struct { std::string line; int width, indent; std::string out; } cases[] = {
      {"short", 79, 15, "short"},
      {"aaa bbb ccc", 8, 0, "aaa bbb\n   ccc"},
      {"aaa bbb ccc dd", 7, 0, "aaa\n   bbb\n   ccc\n   dd"},
      {"abcdefghij", 6, 0, "abcde\n   fgh\n   ij"},  // no blank: cut at the width
  };
  for (const auto& c : cases) {
    marc_wrap(c.line, c.width, c.indent, &out);
    EXPECT_EQ(out, c.out) << c.line;
  }
}

TEST(MarcLibraryTest, TagPatternsSubfieldsAndCallNumberKeys) {
  const struct { const char* pattern; const char* tag; int match; } tags[] = {
      {"245", "245", 0}, {"2xx", "245", 0}, {"XXX", "001", 0}, {"246", "245", -1}, {"", "245", -1}, {"2?5", "245", -1}};
  for (const auto& c : tags) EXPECT_EQ(marc_tag_match(c.pattern, c.tag), c.match) << c.pattern;
  std::string record = MarcRecord({{"245", kTitle}});
  MARC_REC* parsed = getmarc(record.data(), static_cast<int32_t>(record.size()), 1);
  ASSERT_NE(parsed, nullptr);
  std::string text;
  MARC_FIELD* field = marc_find_field(parsed, nullptr, &text, "2xx");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(text, kTitle);
  EXPECT_EQ(std::string(field->codes, static_cast<size_t>(field->subfieldCount)), "ac");
  ASSERT_NE(marc_find_subfield(field, &text, 'c'), nullptr);
  EXPECT_EQ(text, "by X.");
  EXPECT_EQ(marc_find_subfield(field, &text, 'b'), nullptr);
  EXPECT_EQ(marc_find_field(parsed, nullptr, nullptr, "3xx"), nullptr);
  const struct { const char* callNumber; const char* key; } keys[] = {
      {"QA76.73 .C15", "QA 00076.73    C15       "},
      {"qa 76", "QA 00076       " "          "},
      {"PS3545.I345 Z5", "PS 03545 " "      I345      "},
      {"76.73", nullptr},
      {"QA", nullptr},
  };
  for (const auto& c : keys) {
    std::string key;
    const std::string* answer = marc_callno_key(c.callNumber, &key);
    EXPECT_EQ(answer, c.key ? &key : nullptr) << c.callNumber;  // the output buffer, or null
    if (c.key) {
      EXPECT_EQ(key, c.key) << c.callNumber;
    }
  }
  // A field's display line is built in the caller's buffer and answered; a field none of whose
  // subfields the row takes answers null.
  std::string line;
  const MARC_FORMAT title = {"Title:", "245", "", "", " ", ".\n", 0, 0, 15};
  const MARC_FORMAT codeZ = {"Title:", "245", "z", "", " ", ".\n", 0, 0, 15};
  EXPECT_EQ(marc_format_field(field, title, false, &line), &line);
  EXPECT_EQ(line, "Title:         A study of things / by X.\n");
  EXPECT_EQ(marc_format_field(field, codeZ, false, &line), nullptr);
  const struct { char in, shown; } bytes[] = {{'\x1f', '$'}, {'\x1e', '+'}, {'\x1d', '|'}, {'\t', '?'}, {'a', 'a'}};
  for (const auto& b : bytes) EXPECT_EQ(marc_show_delimiters(b.in), b.shown) << int(b.in);
  freemarc(parsed);
}

TEST(MarcLibraryTest, RecordsAreReadFromFilesAndFoundThroughTheirIndex) {
  TempDir dir;
  const std::string one = MarcRecord({{"245", kTitle}}), two = MarcRecord({{"001", "second"}});
  const std::string data = dir.Write("cat.mrc", one + "xx" + two);
  const int32_t index[] = {2, 0, static_cast<int32_t>(one.size() + 2)};
  const std::string offsets = dir.Write("cat.idx", std::string(reinterpret_cast<const char*>(index), sizeof index));
  const int fd = open(data.c_str(), O_RDONLY), indexFd = open(offsets.c_str(), O_RDONLY);
  std::vector<char> buffer(4096);
  const int size = static_cast<int>(buffer.size());
  Messages messages(dir.Path());
  EXPECT_EQ(marc_read(fd, buffer.data(), size), static_cast<int>(one.size()));
  EXPECT_EQ(std::string(buffer.data()), one);
  EXPECT_EQ(marc_read(fd, buffer.data(), size), static_cast<int>(two.size()));  // after skipping the two stray bytes
  EXPECT_EQ(std::string(buffer.data()), two);
  EXPECT_EQ(marc_read(fd, buffer.data(), size), 0);
  ASSERT_GE(messages.Lines.size(), 2u);
  EXPECT_EQ(messages.Lines.front(), "Rescanning - previous record OK");
  // A record that does not fit the buffer is refused, not read past it.
  lseek(fd, 0, SEEK_SET);
  const int small = static_cast<int>(one.size());
  EXPECT_EQ(marc_read(fd, buffer.data(), small), 0);
  EXPECT_EQ(messages.Lines.back(),
            "input buffer too small: buffer " + std::to_string(small) + " : record " + std::to_string(one.size()));
  EXPECT_EQ(SeekMARC(fd, indexFd, 2), static_cast<long>(one.size() + 2));
  EXPECT_EQ(SeekMARC(fd, indexFd, 0), 0);
  EXPECT_EQ(SeekMARC(fd, indexFd, 3), -1);
  EXPECT_EQ(messages.Lines.back(), "Bad marc record number in SeekMARC");
  // Another index answers by its own count, not by the one read before.
  const int32_t longer[] = {3, 0, 0, static_cast<int32_t>(one.size())};
  const std::string other = dir.Write("all.idx", std::string(reinterpret_cast<const char*>(longer), sizeof longer));
  const int otherFd = open(other.c_str(), O_RDONLY);
  EXPECT_EQ(SeekMARC(fd, otherFd, 3), static_cast<long>(one.size()));
  close(otherFd);
  close(fd);
  close(indexFd);
}

TEST(UsMarcTest, RecordsAreCutAtTheirLeaderLengths) {
  FieldDb db;
  USMARC marc(&db);
  const std::string a = "00100" + std::string(95, 'x'), b = "00050" + std::string(45, 'y');
  EXPECT_EQ(SplitFile(marc, db, a + b + "12").records, (Spans{{0, 99}, {100, 149}}));  // 2 bytes left over
  const Split bad = SplitFile(marc, db, a + "abcde");
  EXPECT_EQ(bad.records, (Spans{{0, 99}}));
  EXPECT_EQ(bad.messages, (Fields{"Something went awry trying to read MARC record Length in page.htm "}));
  // A last record shorter than its length claims keeps the claimed end.
  const Split cut = SplitFile(marc, db, a + b.substr(0, 20));
  EXPECT_EQ(cut.records, (Spans{{0, 99}, {100, 149}}));
  EXPECT_EQ(cut.messages, Fields{});
}

TEST(UsMarcTest, FieldsAreNamedByTagAndRule) {
  FieldDb db;
  USMARC marc(&db);
  const struct { const char* tag; std::string data; Fields fields; } cases[] = {
      {"245", "10\x1f" "aIce\x1f" "bSea\x1f" "cBy", {"245 10\x1f" "aIce\x1f" "bSea\x1f" "cBy\x1e", "TITLE Ice\x1f", "TITLE Sea\x1f"}},
      {"700", "10\x1f" "aDoe", {"700 10\x1f" "aDoe\x1e", "AUTHOR Doe\x1e"}},
      {"700", "11\x1f" "aDoe", {"700 11\x1f" "aDoe\x1e", "ADFONG Doe\x1e"}},
      {"001", "X12", {"001 X12\x1e", "CONTROL-NUMBER-LOCAL X12\x1e"}},
      {"655", "09\x1f" "aNovel", {"655 09\x1f" "aNovel\x1e", "ORDALEIT 09\x1f" "aNovel\x1e", "SUBJECT 09\x1f" "aNovel\x1e",
                                  "BOKMENNTAFORM 09\x1f" "aNovel\x1e"}},
  };
  for (const auto& c : cases) {
    const std::string record = MarcRecord({{c.tag, c.data}});
    Parsed p = Parse(marc, record, true, "USMARC");
    EXPECT_EQ(p.fields, c.fields) << c.tag << " " << c.data;
  }
  EXPECT_TRUE(USMARC::PatternMatches("**", ""));
  EXPECT_FALSE(USMARC::PatternMatches("*1", ""));
}

TEST(UsMarcTest, WordsStartOnlyInFieldData) {
  FieldDb db;
  USMARC marc(&db);
  std::string record = MarcRecord({{"001", "id7 z"}, {"245", "10\x1f" "aIce /\x1f" "bsea"}});
  std::string buffer = record + '\0';
  std::vector<int> positions(record.size());
  // Nothing loaded yet: no words.
  EXPECT_EQ(marc.FindWords(buffer.data(), static_cast<int>(record.size()), 0, positions.data(),
                           static_cast<int>(positions.size())),
            0);
  // As the index calls them: the text normalised, the fields parsed, then the words.
  marc.NormalizeBuffer(buffer.data(), static_cast<unsigned>(record.size()));
  Parse(marc, record, true, "USMARC");
  const int n = marc.ParseWords(buffer.data(), static_cast<int>(record.size()), 0, positions.data(),
                                static_cast<int>(positions.size()));
  Fields words;
  for (int i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(positions[static_cast<size_t>(i)]);
    words.push_back(buffer.substr(at, buffer.find_first_of(" ", at) - at));
  }
  // "z" is the field's last data byte; the code b after " /" begins the word "bsea".
  EXPECT_EQ(words, (Fields{"id7", "ice", "bsea"}));
  // A record whose bytes cannot be read loads nothing, so none of its words are stored.
  RECORD gone;
  {
    TempDir dir;
    gone = PageRecord(dir, record, "USMARC");
  }
  buffer = record + '\0';
  marc.NormalizeBuffer(buffer.data(), static_cast<unsigned>(record.size()));
  {
    TempDir dir;
    Messages messages(dir.Path());
    marc.ParseFields(&gone);
    EXPECT_FALSE(messages.Lines.empty());
  }
  EXPECT_EQ(marc.ParseWords(buffer.data(), static_cast<int>(record.size()), 0, positions.data(),
                            static_cast<int>(positions.size())),
            0);
}

// At the list's limit the type answers as the base does: the index takes -1 for a record that
// does not fit its batch's free entries and parses it again in the next batch.
TEST(UsMarcTest, WordsBeyondTheListsLimitAnswerMinusOne) {
  FieldDb db;
  USMARC marc(&db);
  const std::string record = MarcRecord({{"245", "10\x1f" "aIce and sea"}});
  const struct { int limit, result; } cases[] = {{3, 3}, {2, -1}};
  for (const auto& c : cases) {
    std::string buffer = record + '\0';
    marc.NormalizeBuffer(buffer.data(), static_cast<unsigned>(record.size()));
    Parse(marc, record, true, "USMARC");
    std::vector<int> positions(4, -1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(marc.FindWords(buffer.data(), static_cast<int>(record.size()), 0, positions.data(), c.limit), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.result < 0 ? "GpListSize >= GpLength\n" : "");
    EXPECT_EQ(positions[static_cast<size_t>(c.limit)], -1) << "nothing past the limit";
  }
}

TEST(MarcDumpTest, RecordsStartAtIdentifierLinesAndUnreadableFilesAreReported) {
  FieldDb db;
  MARCDUMP dump(&db);
  // Each record runs to the line feed before the next "001" line, the last to the file's end.
  EXPECT_EQ(SplitFile(dump, db, "001 a\n245 x\n001 b\n245 y\n").records, (Spans{{0, 11}, {12, 23}}));
  EXPECT_EQ(SplitFile(dump, db, "245 x\n001 b").records, (Spans{{0, 5}, {6, 10}}));
  const Split empty = SplitFile(dump, db, "");
  EXPECT_TRUE(empty.records.empty());
  EXPECT_EQ(empty.messages, (Fields{"MARCDUMP::ParseRecords(): Skipping  zero-length record -page.htm..."}));

  TempDir dir;
  RECORD missing;
  missing.SetPath(STRING(dir.Path().c_str()));
  missing.SetFileName(STRING("missing.txt"));
  missing.SetDocumentType(STRING("MARCDUMP"));
  Messages messages(dir.Path());
  db.Records.clear();
  dump.ParseRecords(missing);
  dump.ParseFields(&missing);
  EXPECT_TRUE(db.Records.empty());
  EXPECT_EQ(messages.Lines, (Fields{"MARCDUMP::ParseRecords(): Could not access 'missing.txt'",
                                    "MARCDUMP::ParseFields(): Could not access 'missing.txt"}));
}

TEST(MarcDumpTest, EveryLineIsAFieldUnderItsTagAndItsDescriptiveName) {
  FieldDb db;
  MARCDUMP dump(&db);
  // A field ends one past the value's last byte that is not white space; empty values give none.
  // Field names are upper case.
  const Parsed p = Parse(dump, "001 z9\n040    $a DLC\n041 0  $a eng\n700 1  $a Doe  \n500 \n856 40 $u http://x", true,
                         "MARCDUMP");
  EXPECT_EQ(p.fields, (Fields{"001 z9\n", "IDENTIFIER z9\n", "040    $a DLC\n", "SOURCE    $a DLC\n", "041 0  $a eng\n",
                              "700 1  $a Doe ", "AUTHOR 1  $a Doe ", "856 40 $u http://x", "LOCATION 40 $u http://x"}));
  EXPECT_TRUE(p.messages.empty());
  const Parsed bogus = Parse(dump, "245 10 $a Stray\n001 z9\n", true, "MARCDUMP");
  EXPECT_TRUE(bogus.fields.empty());
  EXPECT_EQ(bogus.messages, (Fields{"MARCDUMP::ParseField(): Bogus first tag at RecStart = 0"}));
  const struct { int tag; const char* name; } names[] = {
      {1, "Identifier"}, {40, "Source"}, {41, nullptr}, {245, "Title"}, {246, "Title"}, {440, "Series"},
      {490, "Series"}, {520, "Description"}, {600, "Subject"}, {651, "Subject"}, {655, "Genre"},
      {700, "Author"}, {711, "Author"}, {856, "Location"}, {997, "Course"}, {998, nullptr}};
  for (const auto& n : names) {
    const char* got = MARCDUMP::DescriptiveName(n.tag);
    EXPECT_STREQ(got, n.name) << n.tag;
  }
}

}  // namespace
