// Loading the reference and gender files: sections and items, the order of the keyword
// table, the packed gender file and its packer, and the failures of a load.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "Fields.h"
#include "GenderPacker.h"
#include "fixture.h"

namespace nomivex {
namespace {

using engine::Engine;
using test::Put;
using test::Text;

// An engine loaded from the given reference text and gender file (the test one by default).
struct Loaded {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  ParseRecord record = test::NewRecord("", "FML");
  bool ok = false;
  std::string code() const { return Text(record.Return_Code, 3); }
};

Loaded LoadWith(std::string_view reference, std::string gender = test::TestGenderPath()) {
  static int n = 0;
  std::string path = test::TempPath("ref" + std::to_string(++n) + ".ref");
  test::WriteFile(path, reference);
  Loaded l;
  Put(l.record.Reference_File_Path, 255, path);
  Put(l.record.Gender_File_Path, 255, gender);
  l.engine->Record = &l.record;
  l.ok = l.engine->Load_Tables();
  return l;
}

std::string Entry(const Engine& e, int i) {
  const engine::ReferenceEntry& r = e.Reference_Table[i];
  return std::string(1, static_cast<char>(r.Entry_Type)) + ":" + Text(r.Match_Text, 32) + ":" +
         std::to_string(r.Match_Length) + ":" + Text(r.Output_Text, 32);
}

TEST(ReferenceFile, SectionsAndItems) {
  Loaded l = LoadWith(
      "* comment\n"
      "ignored before any section\n"
      "\n"
      "[genderoverride]\n"
      "m\tJo\n"
      "X\tJo\n"
      "M\n"
      "[NAME_CONNECTOR]\n"
      "NAMEPREFIX]\n"
      "&\n"
      "Y\n"
      "AND\n"
      "NameFilter\n"
      "ABC\tDef\n"
      "ABC DEF  Xyz\n"
      "abcdefghijklmnopqrstuvwxyz0123456789\n"
      " \t \n");
  ASSERT_TRUE(l.ok) << l.code();
  const Engine& e = *l.engine;
  EXPECT_EQ(e.Connector_Char_Count, 1);
  EXPECT_EQ(e.Connector_Chars[0], '&');
  EXPECT_EQ(e.Connector_Chars[1], 0xFF);
  ASSERT_EQ(e.Reference_Entry_Count, 7);
  // Longest first, file order among equal lengths; the stored key is cut to 32 characters
  // while its length counts all 36 of the item.
  EXPECT_EQ(Entry(e, 0), "F:ABCDEFGHIJKLMNOPQRSTUVWXYZ012345:36:ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  EXPECT_EQ(Entry(e, 1), "N:NAMEPREFIX]:11:NAMEPREFIX]");
  EXPECT_EQ(Entry(e, 2), "F:ABC DEF:7:Xyz");
  EXPECT_EQ(Entry(e, 3), "N:AND:3:AND");
  EXPECT_EQ(Entry(e, 4), "F:ABC:3:Def");
  EXPECT_EQ(Entry(e, 5), "G:JO:2:M");
  EXPECT_EQ(Entry(e, 6), "N:Y:1:Y");
}

// A key cut to its 32 stored characters is not cut out of a name that holds the whole item.
TEST(ReferenceFile, ACutKeyLeavesTheLongerTextInTheName) {
  Loaded l = LoadWith("[NAMEFILTER]\nABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n");
  ASSERT_TRUE(l.ok) << l.code();
  Put(l.record.Name_In, 128, "John ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  l.engine->Call(&l.record);
  EXPECT_EQ(Text(l.record.Name_Filtered_Data, 128), "");
  EXPECT_EQ(Text(l.record.Last, 128), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

TEST(ReferenceFile, EqualLengthsKeepTheirFileOrder) {
  Loaded l = LoadWith("[NAMESUFFIX]\nAAA\nBBBBB\nCCC\nDDDDD\n");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(Text(l.engine->Reference_Table[0].Match_Text, 32), "BBBBB");
  EXPECT_EQ(Text(l.engine->Reference_Table[1].Match_Text, 32), "DDDDD");
  EXPECT_EQ(Text(l.engine->Reference_Table[2].Match_Text, 32), "AAA");
  EXPECT_EQ(Text(l.engine->Reference_Table[3].Match_Text, 32), "CCC");
}

TEST(ReferenceFile, CommentsOnlyGiveEmptyTables) {
  Loaded l = LoadWith("* nothing\n\n* else\n");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.engine->Reference_Entry_Count, 0);
  EXPECT_EQ(l.engine->Connector_Char_Count, 0);
}

// An empty file is at its end at the first read; a path that opens but cannot be read as a
// file (a folder) ends the load with the read's status.
TEST(ReferenceFile, AnEmptyFileLoadsAndAnUnreadableOneFails) {
  Loaded empty = LoadWith("");
  ASSERT_TRUE(empty.ok) << empty.code();
  EXPECT_EQ(empty.engine->Reference_Entry_Count, 0);
  EXPECT_EQ(empty.engine->Reference_End, 'N');  // the loader sets it back when it closes the file

  Loaded folder;
  Put(folder.record.Reference_File_Path, 255, ::testing::TempDir());
  Put(folder.record.Gender_File_Path, 255, test::TestGenderPath());
  folder.engine->Record = &folder.record;
  EXPECT_FALSE(folder.engine->Load_Tables());
  EXPECT_EQ(folder.code(), "R30");
}

TEST(ReferenceFile, CapacityIs1024Entries) {
  std::string text = "[NAMEFILTER]\n";
  for (int i = 0; i < 1024; ++i) text += "W" + std::to_string(i) + "\n";
  EXPECT_TRUE(LoadWith(text).ok);
  Loaded over = LoadWith(text + "ONE MORE\n");
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.code(), "T00");
}

TEST(ReferenceFile, EachLoadStartsOutsideAnySection) {
  Loaded l = LoadWith("[NAMEPREFIX]\nMR\n");
  ASSERT_TRUE(l.ok);
  std::string second = test::TempPath("second.ref");
  test::WriteFile(second, "MRS\n[NAMESUFFIX]\nJR\n");
  Put(l.record.Reference_File_Path, 255, second);
  ASSERT_TRUE(l.engine->Load_Tables());
  ASSERT_EQ(l.engine->Reference_Entry_Count, 1);
  EXPECT_EQ(Entry(*l.engine, 0), "S:JR:2:JR");
}

// ---------------------------------------------------------------------------------------------
// Gender file

std::string Chunk(const std::string& line, const std::string& previous) {
  return tools::PackLine(line, previous);
}

std::string Line(const char* name, const char* group, const char* confidence, char code) {
  tools::GenderRow row{name, code, confidence, group};
  return tools::GenderLine(row);
}

TEST(GenderPacker, PacksLinesAgainstTheLineBefore) {
  std::string zeros(128, '\0');
  std::string aaron = Line("AARON", "0001", "098", 'M');
  // "AARON", 16 blanks, "0001" as three zeros and "1", "098", "M".
  EXPECT_EQ(Chunk(aaron, zeros), std::string("AARON\xD0\xA3" "1\xA1" "98M"));
  std::string abby = Line("ABBY", "0002", "100", 'F');
  // Keep 1, "BBY", 17 blanks, keep 3, "2", "1", two zeros, "F".
  EXPECT_EQ(Chunk(abby, aaron), std::string("\xE1" "BBY\xD1\xE3" "21\xA2" "F"));
  std::string accented = Line("\xC9\xC9\xD1", "", "050", 'F');
  EXPECT_EQ(Chunk(accented, zeros).substr(0, 4), "\x83\xC9\xC9\xD1");
}

TEST(GenderFile, ExpandsTheCodesOfTheFormat) {
  auto e = std::make_unique<Engine>();
  auto expand = [&](std::string chunk) {
    std::memset(e->Gender_Chunk, ' ', 128);
    std::memcpy(e->Gender_Chunk, chunk.data(), chunk.size());
    e->Chunk_Length = static_cast<std::uint32_t>(chunk.size());
    e->Expand_Gender_Line();
  };
  std::memset(e->Gender_Line, ' ', 128);
  std::memcpy(e->Gender_Line, "ABCD", 4);
  expand("\xE4" "EF");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e->Gender_Line), 8), "ABCDEF  ");
  expand("\xC3");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e->Gender_Line), 8), "   DEF  ");
  expand("\xA3" "1");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e->Gender_Line), 8), "0001EF  ");
  expand("\x83\xC9\xE9\xF1");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e->Gender_Line), 4), "\xC9\xE9\xF1" "1");
}

TEST(GenderFile, ExpansionStopsAtTheLinesAndTheChunksEnds) {
  auto e = std::make_unique<Engine>();
  struct Row {
    std::string chunk;        // the bytes taken from the file
    std::string line;         // the line after the expansion
  };
  const std::string previous = "PREVIOUS" + std::string(119, '.') + "Z";
  const Row rows[] = {
      // Keeps up to position 124, then "AB" at 125 and 126.
      {"\xFF\xFF\xFF\xFF" "AB", previous.substr(0, 124) + "AB" + previous.substr(126)},
      // A write past position 128 is dropped: the last position stays the previous line's.
      {"\xFF\xFF\xFF\xFF\xE3" "ABC", previous.substr(0, 127) + "A"},
      {"\xFF\xFF\xFF\xFF\xFF" "AB", previous},
      // A literal run past the chunk's end copies blanks.
      {"\x85" "AB", "AB   " + previous.substr(5)},
      // A chunk of 130 bytes is expanded from its first 128 only.
      {std::string(127, 'Q') + "\x82" "XY", std::string(127, 'Q') + " "},
      {std::string(130, 'R'), std::string(128, 'R')},
  };
  for (const Row& row : rows) {
    std::memcpy(e->Gender_Line, previous.data(), 128);
    std::memset(e->Gender_Chunk, ' ', 128);
    std::memcpy(e->Gender_Chunk, row.chunk.data(), std::min<std::size_t>(row.chunk.size(), 128));
    e->Chunk_Length = static_cast<std::uint32_t>(row.chunk.size());
    e->Expand_Gender_Line();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e->Gender_Line), 128), row.line) << row.chunk;
  }
}

TEST(GenderFile, RoundTripGivesTheTablesOfTheSource) {
  std::vector<tools::GenderRow> rows;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "N" + std::to_string(100000 + i * 7);
    rows.push_back({name, i % 2 ? 'M' : 'F', i % 3 ? "090" : "060", i % 5 ? "" : "G" + std::to_string(100 + i % 40)});
  }
  for (int i = 0; i < 2500; ++i) rows.push_back({"CO" + std::to_string(10000 + i), i % 4 ? 'C' : 'T', "", ""});
  std::string file = tools::PackGenderFile(rows);
  ASSERT_GT(file.size(), 32760u) << "the test should span blocks";
  std::string path = test::TempPath("round.gnd");
  test::WriteFile(path, file);
  Loaded l = LoadWith("[NAMEPREFIX]\nMR\n", path);
  ASSERT_TRUE(l.ok) << l.code();
  const Engine& e = *l.engine;
  ASSERT_EQ(e.Gender_Table_Count, 3000);
  ASSERT_EQ(e.Nickname_Count, 600);
  ASSERT_EQ(e.Company_Word_Count, 2500);
  int g = 0, k = 0, c = 0;
  for (const tools::GenderRow& row : rows) {  // the source is already in byte order
    if (row.code == 'M' || row.code == 'F') {
      const engine::GenderEntry& t = e.Gender_Table[g++];
      EXPECT_EQ(Text(t.Name, 15), row.name);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.Confidence), 3), row.confidence);
      EXPECT_EQ(static_cast<char>(t.Code), row.code);
      if (!row.group.empty()) EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.Nickname_Table[k++].Group), 4), row.group);
    } else {
      const engine::CompanyWordEntry& w = e.Company_Word_Table[c++];
      EXPECT_EQ(Text(w.Word, 20), row.name);
      EXPECT_EQ(w.Length, static_cast<int>(row.name.size()));
      EXPECT_EQ(static_cast<char>(w.Code), row.code);
    }
  }
  // Every thousandth company word indexes its block; the other slots are X'FF'.
  EXPECT_EQ(Text(e.Company_Word_Index[0], 20), "CO10999");
  EXPECT_EQ(Text(e.Company_Word_Index[1], 20), "CO11999");
  EXPECT_EQ(e.Company_Word_Index[2][0], 0xFF);
}

// Accented names (ISO-8859-1 bytes from 0xC0 up, which the line coding reads as runs and keeps
// unless they travel in literal runs) read back byte for byte, in byte order, next to the names
// they share a beginning with.
TEST(GenderFile, AccentedNamesReadBackByteForByte) {
  const std::vector<tools::GenderRow> rows = {
      {"JOS\xC9", 'M', "095", "0007"}, {"JOSE", 'M', "090", "0007"},   {"\xC5SA", 'F', "095", ""},
      {"NU\xD1O", 'M', "080", ""},     {"NU\xD1" "EZ", 'M', "060", ""},   {"\xC9LODIE", 'F', "095", ""},
      {"ZO\xCB", 'F', "099", ""},      {"\xC9LISE", 'F', "095", "0012"}, {"MA\xDF" "E", 'T', "", ""},
      {"\xC9TS", 'C', "", ""},
  };
  const std::string path = test::TempPath("accents.gnd");
  test::WriteFile(path, tools::PackGenderFile(rows));
  Loaded l = LoadWith("", path);
  ASSERT_TRUE(l.ok) << l.code();
  const Engine& e = *l.engine;
  std::vector<std::string> names, nicknames, words;
  for (int i = 0; i < e.Gender_Table_Count; ++i)
    names.push_back(Text(e.Gender_Table[i].Name, 15) + "/" +
                    std::string(reinterpret_cast<const char*>(e.Gender_Table[i].Confidence), 3) +
                    static_cast<char>(e.Gender_Table[i].Code));
  for (int i = 0; i < e.Nickname_Count; ++i)
    nicknames.push_back(Text(e.Nickname_Table[i].Name, 15) + "/" +
                        std::string(reinterpret_cast<const char*>(e.Nickname_Table[i].Group), 4));
  for (int i = 0; i < e.Company_Word_Count; ++i)
    words.push_back(Text(e.Company_Word_Table[i].Word, 20) + "/" + std::to_string(e.Company_Word_Table[i].Length) +
                    static_cast<char>(e.Company_Word_Table[i].Code));
  EXPECT_EQ(names, (std::vector<std::string>{"JOSE/090M", "JOS\xC9/095M", "NU\xD1" "EZ/060M", "NU\xD1O/080M",
                                             "ZO\xCB/099F", "\xC5SA/095F", "\xC9LISE/095F", "\xC9LODIE/095F"}));
  EXPECT_EQ(nicknames, (std::vector<std::string>{"JOSE/0007", "JOS\xC9/0007", "\xC9LISE/0012"}));
  EXPECT_EQ(words, (std::vector<std::string>{"MA\xDF" "E/4T", "\xC9TS/3C"}));
}

TEST(GenderFile, AVersionRecordAloneGivesEmptyTables) {
  std::string path = test::TempPath("empty.gnd");
  test::WriteFile(path, std::string("***VERSION 3.0***") + '\0');
  Loaded l = LoadWith("", path);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.engine->Gender_Table_Count, 0);
  EXPECT_EQ(l.engine->Company_Word_Count, 0);
  EXPECT_EQ(l.engine->Company_Word_Index[9][19], 0xFF);
}

TEST(GenderFile, BadFilesEndTheLoadWithTheirCode) {
  struct Row {
    std::string bytes;
    const char* code;
  };
  const Row rows[] = {
      {std::string("***VERSION 2.0***") + '\0', "V00"},
      {std::string(" ***VERSION 3.0***") + '\0', "V00"},
      {"", "V00"},
  };
  int n = 0;
  for (const Row& row : rows) {
    std::string path = test::TempPath("bad" + std::to_string(++n) + ".gnd");
    test::WriteFile(path, row.bytes);
    Loaded l = LoadWith("", path);
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.code(), row.code) << n;
  }
  Loaded missing = LoadWith("", test::TempPath("missing.gnd"));
  EXPECT_EQ(missing.code(), "G35");
  // An empty file is refused also when the load before read a file of the version record alone.
  std::string version = test::TempPath("version-only.gnd"), empty = test::TempPath("empty-after.gnd");
  test::WriteFile(version, std::string("***VERSION 3.0***") + '\0');
  test::WriteFile(empty, "");
  Loaded reload = LoadWith("", version);
  ASSERT_TRUE(reload.ok) << reload.code();
  Put(reload.record.Gender_File_Path, 255, empty);
  EXPECT_FALSE(reload.engine->Load_Tables());
  EXPECT_EQ(reload.code(), "V00");
}

TEST(GenderFile, ARecordEndingOnTheBlocksLastByteAndEmptyRecordsAreRead) {
  // Records written out in full (29 literal bytes), each followed by its zero, up to a last
  // record that ends on the block's 32,760th byte without one (keep codes lengthen it); the
  // second block begins with zero bytes, an empty record, and then holds one more record.
  auto record = [](int i) {
    std::string name = "N" + std::to_string(10000 + i);
    return name + std::string(25 - name.size(), ' ') + "090F";
  };
  std::string file = std::string("***VERSION 3.0***") + '\0';
  int count = 0;
  while (file.size() + 2 * 30 < 32760) file += record(count++) + '\0';
  std::size_t room = 32760 - file.size();
  file += record(count++) + std::string(room - 29, '\xE1');
  ASSERT_EQ(file.size(), 32760u);
  file += std::string(3, '\0') + record(count++) + '\0';
  std::string path = test::TempPath("blocks.gnd");
  test::WriteFile(path, file);
  Loaded l = LoadWith("", path);
  ASSERT_TRUE(l.ok) << l.code();
  EXPECT_EQ(l.engine->Gender_Table_Count, count);
  EXPECT_EQ(Text(l.engine->Gender_Table[count - 1].Name, 15), "N" + std::to_string(10000 + count - 1));
}

// The chunks of a file as the reader takes them, one call each: the bytes between zero bytes,
// a chunk that ends on a block's last byte without a zero, an empty chunk where a block begins
// with a zero byte, and the end of the file, which keeps the chunk last taken.
TEST(GenderFile, ChunksAreTakenBetweenZeroBytesBlockByBlock) {
  const std::string version = std::string("***VERSION 3.0***") + '\0';
  const std::string fill = std::string(32760 - version.size() - 4, 'A');  // the rest of a block
  struct Row {
    const char* what;
    std::string bytes;
    std::vector<std::string> chunks;  // in file order; then the end
  } rows[] = {
      {"one block, the last chunk on its last byte", version + "B" + std::string(3, '\0') + fill,
       {"***VERSION 3.0***", "B", fill}},
      {"the next block begins with zero bytes", version + std::string(32760 - version.size(), 'C') + '\0' + '\0' + "DE",
       {"***VERSION 3.0***", std::string(32760 - version.size(), 'C'), "", "DE"}},
      {"a block ends in zero bytes", version + "F" + std::string(40, '\0'), {"***VERSION 3.0***", "F"}},
      {"an empty file", "", {}},
  };
  for (const Row& row : rows) {
    const std::string path = test::TempPath("chunks.gnd");
    test::WriteFile(path, row.bytes);
    auto e = std::make_unique<Engine>();
    ParseRecord record = test::NewRecord("", "FML");
    e->Record = &record;
    e->Gender_File = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(e->Gender_File, 0);
    e->Gender_Pointer = 32761;
    std::string last;
    for (const std::string& chunk : row.chunks) {
      ASSERT_TRUE(e->Read_Gender_Chunk()) << row.what;
      ASSERT_EQ(e->Gender_End, 'N') << row.what;
      EXPECT_EQ(e->Chunk_Length, chunk.size()) << row.what;
      last = chunk.substr(0, 128);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(e->Gender_Chunk), 128), last + std::string(128 - last.size(), ' '))
          << row.what;
    }
    ASSERT_TRUE(e->Read_Gender_Chunk()) << row.what;
    EXPECT_EQ(e->Gender_End, 'Y') << row.what;
    if (!row.chunks.empty()) {
      EXPECT_EQ(e->Chunk_Length, row.chunks.back().size()) << row.what << ": kept at the end";
    }
    ::close(e->Gender_File);
    e->Gender_File = -1;
  }
  // An empty chunk leaves the line as it was.
  auto e = std::make_unique<Engine>();
  std::memcpy(e->Gender_Line, std::string(128, 'L').data(), 128);
  std::memset(e->Gender_Chunk, ' ', 128);
  e->Chunk_Length = 0;
  e->Expand_Gender_Line();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e->Gender_Line), 128), std::string(128, 'L'));
}

// Every thousandth company word becomes the index slot of its block: 999 words leave every slot
// X'FF', the 1,000th fills slot 1 and no other.
TEST(GenderFile, TheThousandthCompanyWordFillsTheFirstIndexSlot) {
  for (int words : {999, 1000}) {
    std::vector<tools::GenderRow> rows;
    for (int i = 0; i < words; ++i) rows.push_back({"W" + std::to_string(10000 + i), 'C', "", ""});
    std::string path = test::TempPath("index" + std::to_string(words) + ".gnd");
    test::WriteFile(path, tools::PackGenderFile(rows));
    Loaded l = LoadWith("", path);
    ASSERT_TRUE(l.ok) << l.code();
    ASSERT_EQ(l.engine->Company_Word_Count, words);
    const int first = words == 1000 ? 1 : 0;
    if (first) {
      EXPECT_EQ(Text(l.engine->Company_Word_Index[0], 20), "W10999");
    }
    for (int m = first; m < engine::kCompanyIndexSlots; ++m)
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(l.engine->Company_Word_Index[m]), 20), std::string(20, '\xFF'))
          << words << " words, slot " << m + 1;
  }
}

// Loading another gender file and then the first one again gives the tables of the first load:
// the second file's last record and counts leave nothing behind.
TEST(GenderFile, AReloadGivesTheTablesOfTheFirstLoad) {
  std::string a = test::TempPath("reload-a.gnd"), b = test::TempPath("reload-b.gnd");
  test::WriteFile(a, tools::PackGenderFile({{"ANN", 'F', "098", "0003"}, {"BOB", 'M', "095", ""}, {"INC", 'C', "", ""}}));
  std::vector<tools::GenderRow> many;
  for (int i = 0; i < 1200; ++i) many.push_back({"ZZ" + std::to_string(10000 + i), i % 2 ? 'M' : 'C', i % 2 ? "090" : "", ""});
  test::WriteFile(b, tools::PackGenderFile(many));
  auto tables = [](const Engine& e) {
    std::string out;
    for (int i = 0; i < e.Gender_Table_Count; ++i)
      out += Text(e.Gender_Table[i].Name, 15) + std::string(reinterpret_cast<const char*>(e.Gender_Table[i].Confidence), 3) +
             static_cast<char>(e.Gender_Table[i].Code) + ",";
    for (int i = 0; i < e.Nickname_Count; ++i)
      out += Text(e.Nickname_Table[i].Name, 15) + std::string(reinterpret_cast<const char*>(e.Nickname_Table[i].Group), 4) + ",";
    for (int i = 0; i < e.Company_Word_Count; ++i)
      out += Text(e.Company_Word_Table[i].Word, 20) + std::to_string(e.Company_Word_Table[i].Length) +
             static_cast<char>(e.Company_Word_Table[i].Code) + ",";
    return out + std::string(reinterpret_cast<const char*>(e.Company_Word_Index), sizeof e.Company_Word_Index);
  };
  Loaded l = LoadWith("", a);
  ASSERT_TRUE(l.ok) << l.code();
  const std::string first = tables(*l.engine);
  EXPECT_EQ(first.substr(0, first.find(std::string(1, '\xFF'))), "ANN098F,BOB095M,ANN0003,INC3C,");
  Put(l.record.Gender_File_Path, 255, b);
  ASSERT_TRUE(l.engine->Load_Tables()) << l.code();
  ASSERT_EQ(l.engine->Company_Word_Count, 600);
  Put(l.record.Gender_File_Path, 255, a);
  ASSERT_TRUE(l.engine->Load_Tables()) << l.code();
  EXPECT_EQ(tables(*l.engine), first);
}

// The expanded line is never cleared between loads: keep codes in the first line of the next
// file keep the characters of the last line of the file before.
TEST(GenderFile, TheNextLoadExpandsItsFirstLineAgainstTheLastLineLoaded) {
  std::string a = test::TempPath("line-a.gnd"), b = test::TempPath("line-b.gnd");
  test::WriteFile(a, tools::PackGenderFile({{"ANNA", 'F', "090", ""}}));
  test::WriteFile(b, std::string("***VERSION 3.0***") + '\0' + "\xE3" "E" + '\0');
  Loaded l = LoadWith("", a);
  ASSERT_TRUE(l.ok) << l.code();
  Put(l.record.Gender_File_Path, 255, b);
  ASSERT_TRUE(l.engine->Load_Tables()) << l.code();
  ASSERT_EQ(l.engine->Gender_Table_Count, 1);
  EXPECT_EQ(Text(l.engine->Gender_Table[0].Name, 15), "ANNE");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(l.engine->Gender_Table[0].Confidence), 3), "090");
}

// ---------------------------------------------------------------------------------------------
// The entry's loading

TEST(Entry, LoadsOncePerPairOfPaths) {
  std::string ref = test::TempPath("once.ref");
  test::WriteFile(ref, "[NAMEPREFIX]\nMR\tMr\n");
  ParseRecord r = test::NewRecord("Mr John Smith", "FML");
  Put(r.Reference_File_Path, 255, ref);
  NOMIVEXCORE(&r);
  EXPECT_EQ(Text(r.Prefix, 128), "Mr");
  // The file changes on disk: the same paths do not load again.
  test::WriteFile(ref, "[NAMEPREFIX]\nMR\tMister\n");
  NOMIVEXCORE(&r);
  EXPECT_EQ(Text(r.Prefix, 128), "Mr");
  // A path that differs in case only is another file.
  std::string upper = test::TempPath("ONCE.ref");
  test::WriteFile(upper, "[NAMEPREFIX]\nMR\tMister\n");
  Put(r.Reference_File_Path, 255, upper);
  NOMIVEXCORE(&r);
  EXPECT_EQ(Text(r.Prefix, 128), "Mister");
}

TEST(Entry, AFailedLoadLeavesTheEngineNotLoaded) {
  ParseRecord good = test::NewRecord("John Smith", "FML");
  NOMIVEXCORE(&good);
  ASSERT_EQ(Text(good.First, 128), "John");

  // A reload that fails half-way: codes as the load gives them; the main line did not run,
  // so the output fields are those the caller passed.
  ParseRecord bad = good;
  Put(bad.Reference_File_Path, 255, "");
  NOMIVEXCORE(&bad);
  EXPECT_EQ(Text(bad.Return_Code, 3), "R35");
  EXPECT_EQ(Text(bad.First, 128), "John");
  EXPECT_EQ(bad.Gender[0], good.Gender[0]);
  std::string badGender = test::TempPath("v2.gnd");
  test::WriteFile(badGender, std::string("***VERSION 2.0***") + '\0');
  bad = good;
  Put(bad.Gender_File_Path, 255, badGender);
  NOMIVEXCORE(&bad);
  EXPECT_EQ(Text(bad.Return_Code, 3), "V00");
  EXPECT_EQ(Text(bad.First, 128), "John");

  // The engine is not loaded now: the earlier paths load afresh, and the code is blanked.
  ParseRecord again = test::NewRecord("Mary Jones", "FML");
  std::memcpy(again.Return_Code, "XYZ", 3);
  NOMIVEXCORE(&again);
  EXPECT_EQ(Text(again.Return_Code, 3), "");
  EXPECT_EQ(Text(again.First, 128), "Mary");
  EXPECT_EQ(again.Gender[0], 'F');
}

}  // namespace
}  // namespace nomivex

namespace nomivex {
namespace {

// Each calling thread has its own engine: threads loading other files at the same time do
// not see each other's tables.
TEST(Entry, EachThreadKeepsItsOwnTables) {
  std::string a = test::TempPath("thread-a.ref"), b = test::TempPath("thread-b.ref");
  test::WriteFile(a, "[NAMEPREFIX]\nMR\tMr\n");
  test::WriteFile(b, "[NAMEPREFIX]\nMR\tMister\n");
  auto run = [](std::string path, std::string* prefix) {
    for (int i = 0; i < 200; ++i) {
      ParseRecord r = test::NewRecord("Mr John Smith", "FML");
      Put(r.Reference_File_Path, 255, path);
      NOMIVEXCORE(&r);
      *prefix = Text(r.Prefix, 128);
      if (*prefix != "Mr" && *prefix != "Mister") return;
    }
  };
  std::string pa, pb;
  std::thread ta(run, a, &pa), tb(run, b, &pb);
  ta.join();
  tb.join();
  EXPECT_EQ(pa, "Mr");
  EXPECT_EQ(pb, "Mister");
}

}  // namespace
}  // namespace nomivex

namespace nomivex {
namespace {

TEST(ReferenceFile, SixteenConnectorCharactersAtMost) {
  std::string text = "[NAMECONNECTOR]\n";
  for (char c : std::string("&+/|~!#$%^@=?<>;:")) text += std::string(1, c) + "\n";
  Loaded l = LoadWith(text);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.engine->Connector_Char_Count, 16);
  EXPECT_EQ(l.engine->Connector_Chars[15], ';');
  EXPECT_EQ(l.engine->Reference_Entry_Count, 0);
}

void AddNickname(Engine& e, const std::string& name, const char* group, Byte code) {
  engine::NicknameEntry& k = e.Nickname_Table[e.Nickname_Count++];
  Put(k.Name, 15, name);
  std::memcpy(k.Group, group, 4);
  k.Code = code;
}

engine::Name_Result PersonNamed(std::string_view first) {
  engine::Name_Result person;
  std::memset(&person, ' ', sizeof person);
  Put(person.Result_First, 256, first);
  return person;
}

TEST(Nicknames, AGroupGivesItsFirst64Names) {
  auto e = std::make_unique<Engine>();
  for (int i = 0; i < 70; ++i) AddNickname(*e, "N" + std::to_string(100 + i), "0001", 'F');
  engine::Name_Result person = PersonNamed("n150");
  e->Find_Nicknames(person);
  EXPECT_EQ(Text(person.Result_Nicknames, 16), "N100           F");
  EXPECT_EQ(Text(person.Result_Nicknames + 63 * 16, 16), "N163           F");
  Put(person.Result_First, 256, "nobody");
  std::memset(person.Result_Nicknames, ' ', 1024);
  e->Find_Nicknames(person);
  EXPECT_TRUE(engine::All_Blank(person.Result_Nicknames, 1024));
}

// A first name is searched by its first 15 characters.
TEST(Nicknames, AFirstNameIsSearchedByItsFirst15Characters) {
  auto e = std::make_unique<Engine>();
  AddNickname(*e, "ABCDEFGHIJKLMNO", "0007", 'M');
  AddNickname(*e, "ALEX", "0007", 'M');
  engine::Name_Result person = PersonNamed("Abcdefghijklmnopqr");
  e->Find_Nicknames(person);
  EXPECT_EQ(Text(person.Result_Nicknames, 32), "ABCDEFGHIJKLMNOMALEX           M");
}

}  // namespace
}  // namespace nomivex
