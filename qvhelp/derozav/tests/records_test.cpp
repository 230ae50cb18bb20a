// Paths, records and results, the file cache, the main document table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "fixture.h"
#include "idb/FileCache.h"
#include "idb/Mdt.h"
#include "idb/Paths.h"
#include "idb/Record.h"

namespace {

// The path functions edit their string in place; this wrapper lets a table of function pointers
// compare inputs with results.
std::string Apply(void (*f)(STRING*), const char* text) {
  STRING s(text);
  f(&s);
  return s.Str();
}

TEST(PathsTest, SeparatorIsTheSlash) {
  // AddTrailingSlash leaves an empty or one-character text alone and does not double a slash.
  // RemoveFileName keeps the slash before the name, so its result can be put straight in front of
  // another name.
  const struct { void (*f)(STRING*); const char* in; const char* out; } cases[] = {
      {AddTrailingSlash, "", ""},         {AddTrailingSlash, "a", "a"},       {AddTrailingSlash, "ab", "ab/"},
      {AddTrailingSlash, "ab/", "ab/"},   {RemoveFileName, "/a/b.txt", "/a/"}, {RemoveFileName, "b.txt", ""},
      {RemovePath, "/a/b.txt", "b.txt"}, {RemovePath, "b.txt", "b.txt"},     {MakeAbsolutePath, "/y", "/y"},
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(c.f, c.in), c.out) << c.in;
}

TEST(PathsTest, RelativePathsResolveAgainstTheCurrentFolder) {
  TempDir dir;
  // The current folder belongs to the whole process, so it is saved here and put back below,
  // before the temporary folder goes away.
  const auto before = std::filesystem::current_path();
  std::filesystem::create_directory(dir.File("x"));
  std::filesystem::current_path(dir.File("x"));
  // Read back from the system instead of built from the folder's name, as the two differ when the
  // temporary folder is reached through a symbolic link.
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(Apply(MakeAbsolutePath, "a/../b"), cwd + "/b");
  EXPECT_EQ(Apply(MakeAbsolutePath, "./c"), cwd + "/c");
  EXPECT_EQ(Apply(MakeAbsolutePath, "../d/"), std::filesystem::path(cwd).parent_path().string() + "/d/");
  std::filesystem::current_path(before);
  // A folder counts as existing too, and a missing file has size -1, which keeps it apart from an
  // empty one.
  EXPECT_TRUE(FileExists(STRING(dir.Path().c_str())));
  EXPECT_EQ(GetFileSize(dir.File("none").c_str()), -1);
}

// The date becomes the number YYYYMMDD and the time a fraction of a day: noon adds 0.5, 06:00 adds
// 0.25, and half past midnight adds 0.5 / 24. A month without its leading zero is accepted. An
// empty text gives 0, and one that does not start with a year gives -99999999.
TEST(PathsTest, IsoDatesBecomeDayNumbers) {
  const struct { const char* text; double value; } cases[] = {
      {"2004-03-15T12:00:00Z", 20040315.5}, {"2004-3-15", 20040315}, {"", 0}, {"May-2004", -99999999.0},
      {"2004-03-15T06:00:00", 20040315.25}, {"2024-02-29T18:00:00Z", 20240229.75},
      {"2000-02-29T00:30:00", 20000229 + 0.5 / 24}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(IsoDateToCompact(STRING(c.text)), c.value) << c.text;
}

// The queue form has one value on each line in a fixed order, so reading depends on no line being
// added or lost. SetFileName drops the folder from its argument, and the document type and field
// name are stored in upper case.
TEST(RecordTest, QueueTextFormReadsBack) {
  TempDir dir;
  RECORD record;
  record.SetKey(STRING("12"));
  record.SetPath(STRING(dir.Path().c_str()));
  record.SetFileName(STRING("/elsewhere/page.qvc"));
  record.SetRecordStart(10);
  record.SetRecordEnd(99);
  record.SetDocumentType(STRING("html"));
  FIELDTABLE table;
  FIELD field;
  field.SetFieldName(STRING("title"));
  table.AddEntry(field);
  record.SetFieldTable(table);
  FILE* f = std::fopen(dir.File("q").c_str(), "w+");
  record.Write(f);
  // C requires a repositioning call between writing and reading on one stream; this one also goes
  // back to the start of the record.
  std::rewind(f);
  RECORD back;
  back.Read(f);
  std::fclose(f);
  EXPECT_EQ(ReadAll(dir.File("q")), "12\n" + dir.Path() + "\npage.qvc\n10\n99\nHTML\n1\nTITLE\n0\n");
  STRING text;
  back.GetKey(&text);
  EXPECT_EQ(text.Str(), "12");
  back.GetFullFileName(&text);
  EXPECT_EQ(text.Str(), dir.Path() + "page.qvc");
  back.GetDocumentType(&text);
  EXPECT_EQ(text.Str(), "HTML");
  EXPECT_EQ(back.GetRecordStart(), 10);
  EXPECT_EQ(back.GetRecordEnd(), 99);
  EXPECT_EQ(back.Table().GetTotalEntries(), 1);
}

// A key and a path that fill their lines' limits (16 and 255 bytes) read back whole, and every
// line after them stays in its place.
TEST(RecordTest, KeyAndPathAtTheirLimitsReadBack) {
  TempDir dir;
  const std::string key = "0123456789abcdef";
  std::string path = dir.Path();
  // Fills up to 254 characters and adds the slash, 255 in all. The temporary folder's own path
  // must not be longer than 254, because the subtraction is unsigned and would wrap.
  path += std::string(254 - path.size(), 'p') + "/";
  ASSERT_EQ(path.size(), 255u);
  RECORD record;
  record.SetKey(STRING(key.c_str()));
  record.SetPath(STRING(path.c_str()));
  record.SetFileName(STRING("page.qvc"));
  record.SetRecordStart(10);
  record.SetRecordEnd(99);
  record.SetDocumentType(STRING("html"));
  FILE* f = std::fopen(dir.File("q").c_str(), "w+");
  ASSERT_TRUE(f);
  record.Write(f);
  std::rewind(f);
  RECORD back;
  back.Read(f);
  std::fclose(f);
  STRING text;
  back.GetKey(&text);
  EXPECT_EQ(text.Str(), key);
  back.GetPath(&text);
  EXPECT_EQ(text.Str(), path);
  back.GetFileName(&text);
  EXPECT_EQ(text.Str(), "page.qvc");
  EXPECT_EQ(back.GetRecordStart(), 10);
  EXPECT_EQ(back.GetRecordEnd(), 99);
  back.GetDocumentType(&text);
  EXPECT_EQ(text.Str(), "HTML");
}

// Start and end are byte offsets and both belong to the record, so 10 to 19 gives ten characters
// and an end one below the start gives none. The file has 24 characters before its zero byte, and
// the text for 20 to 40 ends there, without the "tail" behind it.
TEST(ResultTest, RecordDataIsTheInclusiveRange) {
  TempDir dir;
  dir.Write("doc.txt", std::string("0123456789abcdefghijKLMN") + '\0' + "tail");
  RESULT r;
  r.SetPath(STRING(dir.Path().c_str()));
  r.SetFileName(STRING("doc.txt"));
  // The range 0 to INT32_MAX covers 2147483648 bytes, one more than a 32-bit int can hold, so its
  // length cannot be worked out in that type.
  const struct { int start, end; const char* text; } cases[] = {
      {10, 19, "abcdefghij"}, {20, 40, "KLMN"}, {5, 4, ""},
      // A range far past the end of the file reads what the file has.
      {20, INT32_MAX, "KLMN"}, {0, INT32_MAX, "0123456789abcdefghijKLMN"}, {INT32_MAX, INT32_MAX, ""}};
  for (const auto& c : cases) {
    r.SetRecordStart(c.start);
    r.SetRecordEnd(c.end);
    STRING out("old");
    r.GetRecordData(&out);
    EXPECT_EQ(out.Str(), c.text) << c.start;
  }
  r.SetFileName(STRING("missing.txt"));
  // Unlike a failed Pop or GetEntry, a file that cannot be read empties the caller's string, so
  // old data is not taken for the record's.
  STRING out("old");
  r.GetRecordData(&out);
  EXPECT_EQ(out.Str(), "");
}

// The score range starts from 0, so the minimum stays 0.0 while the lowest score is 0.5; it takes
// a negative score to move it. SetEntry widens the range just as AddEntry does.
TEST(ResultTableTest, KeepsItsScoreRangeAndGrows) {
  RESULTTABLE table;
  for (double s : {0.5, 2.0, 1.0}) {
    RESULT r;
    r.SetScore(s);
    table.AddEntry(r);
  }
  EXPECT_DOUBLE_EQ(table.GetMaxScore(), 2.0);
  EXPECT_DOUBLE_EQ(table.GetMinScore(), 0.0);
  RESULT negative;
  negative.SetScore(-1.0);
  table.SetEntry(1, negative);
  EXPECT_DOUBLE_EQ(table.GetMinScore(), -1.0);
  for (int i = 0; i < 100; ++i) table.AddEntry(RESULT());
  // Three entries and a hundred more make 103, held in room for 200.
  EXPECT_EQ(table.GetCapacity(), 200);
  RESULT out;
  out.SetScore(9.0);
  // Entries are numbered from 1, so 0 is out of range and the result passed in keeps its score of
  // 9.
  table.GetEntry(0, &out);
  EXPECT_DOUBLE_EQ(out.GetScore(), 9.0);
}

TEST(FileCacheTest, ReusesStreamsByNameAndMode) {
  TempDir dir;
  const STRING a(dir.Write("a", "aaaa").c_str()), b(dir.Write("b", "b").c_str()), c(dir.Write("c", "c").c_str());
  // Two entries are the least that let one stream stay in use while the other changes hands.
  FILECACHE cache(2);
  FILE* first = cache.Open(a, "rb");
  // Moves the stream off its start, so the position of 0 further down shows that a reused stream
  // is rewound.
  std::fgetc(first);
  // Close hands the stream back to the cache, which keeps it open; the next Open with the same
  // name and mode returns the same pointer.
  cache.Close(first);
  FILE* again = cache.Open(a, "rb");
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::ftell(again), 0);
  cache.Close(again);
  FILE* other = cache.Open(a, "r+b");
  EXPECT_NE(other, nullptr);
  cache.Close(other);
  // b stays in use from here on, so opening c has to take over a released entry and must leave b's
  // alone.
  FILE* held = cache.Open(b, "rb");
  FILE* reused = cache.Open(c, "rb");
  EXPECT_EQ(cache.FindByName(a), 0);  // c took a's released entry
  EXPECT_EQ(cache.FindByStream(held), cache.FindByName(b));
  EXPECT_NE(reused, nullptr);
  EXPECT_EQ(std::fgetc(held), 'b');  // still open for its caller
  cache.Close(held);
  cache.Close(reused);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  // Names are compared as full paths: from inside the folder, "b" finds the entry opened under its
  // long name, even though its stream has been released.
  EXPECT_EQ(cache.FindByName(STRING("b")), cache.FindByName(b));
  std::filesystem::current_path(before);
  EXPECT_EQ(cache.Open(STRING(dir.File("missing").c_str()), "rb"), nullptr);
}

// Describes a file of 1000 bytes beginning at fileStart in the global numbering. The record's
// start and end count from the beginning of its own file, so its global position is fileStart plus
// the local one.
MDTRECORD Entry(const char* key, uint32_t fileStart, uint32_t start, uint32_t end) {
  MDTRECORD r;
  r.SetKey(STRING(key));
  r.SetDocumentType(STRING("HTML"));
  r.SetPath(STRING("/help/"));
  r.SetFileName(STRING("a.qvc"));
  r.SetGlobalFileStart(fileStart);
  r.SetGlobalFileEnd(fileStart + 999);
  r.SetLocalRecordStart(start);
  r.SetLocalRecordEnd(end);
  return r;
}

// The inner block matters: the table's files must be complete before the second MDT opens them.
TEST(MdtTest, LooksUpByKeyAndPositionAndSurvivesReopening) {
  TempDir dir;
  const STRING stem(dir.File("db").c_str());
  {
    MDT mdt(stem, 0);
    EXPECT_EQ(mdt.GetNextGlobal(), 0u);
    EXPECT_TRUE(Exists(dir.File("db.mdt")));
    mdt.AddEntry(Entry("k1", 0, 0, 99));
    mdt.AddEntry(Entry("k2", 0, 100, 199));
    mdt.AddEntry(Entry("an-overlong-key-of-20", 1000, 0, 9));
    // The next free position follows the last record, not the end of its file: 1000 + 9 + 1 =
    // 1010.
    EXPECT_EQ(mdt.GetNextGlobal(), 1010u);
    EXPECT_EQ(mdt.LookupByGp(99), 1);
    EXPECT_EQ(mdt.LookupByGp(100), 2);
    // Position 500 lies inside the first file but in neither of its records, and 0 means not found
    // since entries count from 1.
    EXPECT_EQ(mdt.LookupByGp(500), 0);
    // Keys are cut to 15 characters, for lookups as well, so two long keys that share
    // "an-overlong-key" are the same key to the table.
    EXPECT_EQ(mdt.LookupByKey(STRING("an-overlong-key-of-other")), 3);
    EXPECT_EQ(mdt.LookupByKey(STRING("nope")), 0);
    // Writing the tables leaves the table changed: the database still has its information to
    // write.
    mdt.Flush();
    // Sizes on disk are fixed per entry: 12 bytes for a position, 20 for a key and 1380 for a
    // record. A change to any of these layouts makes existing databases unreadable.
    EXPECT_EQ(GetFileSize(dir.File("db.mdg").c_str()), 3 * 12);
    EXPECT_EQ(mdt.GetChanged(), 1);
  }
  EXPECT_EQ(GetFileSize(dir.File("db.mdt").c_str()), 3 * 1380);
  EXPECT_EQ(GetFileSize(dir.File("db.mdg").c_str()), 3 * 12);
  EXPECT_EQ(GetFileSize(dir.File("db.mdk").c_str()), 3 * 20);
  MDT reopened(stem, 0);
  EXPECT_EQ(reopened.GetTotalEntries(), 3);
  EXPECT_EQ(reopened.GetChanged(), 0);
  MDTRECORD r;
  EXPECT_EQ(reopened.GetEntryByGp(1005, &r), 3);
  STRING key;
  r.GetKey(&key);
  EXPECT_EQ(key.Str(), "an-overlong-key");
}

// Entries 2 and 4 are marked deleted. Collapse returns how many it removed, shortens the record
// file and closes the gaps, so k5 moves from entry 5 to entry 3. Entry numbers obtained before the
// call no longer hold.
TEST(MdtTest, CollapseRenumbersTheKeptRecords) {
  TempDir dir;
  MDT mdt(STRING(dir.File("db").c_str()), 0);
  for (int i = 0; i < 5; ++i) {
    MDTRECORD r = Entry(("k" + std::to_string(i + 1)).c_str(), 0, static_cast<uint32_t>(i * 10), static_cast<uint32_t>(i * 10 + 9));
    r.SetDeleted(i == 1 || i == 3);
    mdt.AddEntry(r);
  }
  EXPECT_EQ(mdt.Collapse(), 2);
  EXPECT_EQ(mdt.GetTotalEntries(), 3);
  EXPECT_EQ(GetFileSize(dir.File("db.mdt").c_str()), 3 * 1380);
  std::vector<std::string> keys;
  for (int i = 1; i <= 3; ++i) {
    MDTRECORD r;
    mdt.GetEntry(i, &r);
    STRING k;
    r.GetKey(&k);
    keys.push_back(k.Str());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"k1", "k3", "k5"}));
  EXPECT_EQ(mdt.LookupByKey(STRING("k5")), 3);
}

TEST(MdtTest, SwappedTablesAreBigEndianOnDisk) {
  TempDir dir;
  {
    MDT mdt(STRING(dir.File("db").c_str()), 1);
    // Four different bytes make the order visible on disk. The local start is 0, so the record's
    // global position equals its file start and both files can be checked for the same bytes.
    mdt.AddEntry(Entry("k", 0x01020304, 0, 9));
  }
  const std::string gp = ReadAll(dir.File("db.mdg"));
  ASSERT_EQ(gp.size(), 12u);
  EXPECT_EQ(gp.substr(0, 4), std::string("\x01\x02\x03\x04", 4));
  const std::string record = ReadAll(dir.File("db.mdt"));
  // The global file start sits at byte 1360 of the record.
  EXPECT_EQ(record.substr(1360, 4), std::string("\x01\x02\x03\x04", 4));
  MDT back(STRING(dir.File("db").c_str()), 1);
  EXPECT_EQ(back.LookupByGp(0x01020304 + 5), 1);
}

// The position and key files of the first table stay in place, and they are enough to count the
// entries and find them.
TEST(MdtTest, AReadOnlyTableStillAnswersLookups) {
  TempDir dir;
  const STRING stem(dir.File("db").c_str());
  {
    MDT mdt(stem, 0);
    mdt.AddEntry(Entry("k1", 0, 0, 99));
    mdt.AddEntry(Entry("k2", 0, 100, 199));
  }
  // A record file that cannot be opened for writing (a folder in its place) leaves the table
  // read-only: its tables answer, and adds and collapses change nothing.
  std::filesystem::remove(dir.File("db.mdt"));
  std::filesystem::create_directory(dir.File("db.mdt"));
  MDT mdt(stem, 0);
  EXPECT_EQ(mdt.IsReadOnly(), 1);
  EXPECT_EQ(mdt.LookupByKey(STRING("k2")), 2);
  EXPECT_EQ(mdt.LookupByGp(150), 2);
  mdt.AddEntry(Entry("k3", 0, 200, 299));
  EXPECT_EQ(mdt.GetTotalEntries(), 2);
  EXPECT_EQ(mdt.Collapse(), 0);
  // The refused add must not mark the table as changed, or there would seem to be something to
  // write.
  EXPECT_EQ(mdt.GetChanged(), 0);
}

// The text passed in is replaced by a key that ends with it. The part in front differs from call
// to call, so the same number given twice still yields two keys.
TEST(MdtTest, UniqueKeysCountUpAndCarryTheNumber) {
  STRING first("4096"), second("4096");
  MDT::GetUniqueKey(&first);
  MDT::GetUniqueKey(&second);
  EXPECT_NE(first.Str(), second.Str());
  EXPECT_EQ(first.Str().substr(first.GetLength() - 4), "4096");
}

}  // namespace
