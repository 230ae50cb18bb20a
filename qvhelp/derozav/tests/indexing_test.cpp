// Indexing runs end to end: the files a small help database is made of, byte by byte; budgets,
// sub-indexes and merging; failures; record maintenance.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>

#include "db/Idb.h"
#include "fixture.h"
#include "idb/IrSet.h"
#include "idb/Messages.h"
#include "idb/Paths.h"

namespace {

// Builds small databases in a temporary folder and checks both the files they leave and the
// answers they give. Records are queued with AddRecord and turned into index files by Index, and
// the tests then read those files or ask the IDB object again. Word positions are global: each
// file gets a start in one shared number space, and a position is that start plus the byte offset
// in the file. Larger tests set the input size against the memory budget to force several
// sub-indexes, which are then searched, merged or compacted. This page is the common input; its 63
// bytes are 0 to 62, and the offsets expected below count from them.
const std::string kPage = "<html><title>Help</title><content>Print labels</content></html>";

// Both ends are byte offsets in the file and the end is inclusive. A start and end of 0 stand for
// the whole file, and an empty key leaves the database to make one up.
RECORD Record(const TempDir& dir, const char* file, int start, int end, const char* key = "") {
  RECORD r;
  r.SetKey(STRING(key));
  r.SetPath(STRING(dir.Path().c_str()));
  r.SetFileName(STRING(file));
  r.SetRecordStart(start);
  r.SetRecordEnd(end);
  r.SetDocumentType(STRING("HTML"));
  return r;
}

// The name is the stem of the database's files, so several databases with different names can
// share one folder.
std::unique_ptr<IDB> NewDatabase(const TempDir& dir, const char* name = "qvp") {
  auto db = std::make_unique<IDB>(STRING(dir.Path().c_str()), STRING(name));
  db->ResetDatabase();
  db->SetDefaultDocType(STRING("HTML"));
  return db;
}

// Copies the four bytes as they lie in memory, so the result is little-endian on a little-endian
// host: Le(62) is the bytes 3E 00 00 00.
std::string Le(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// One field's entry in the .dfd file, eight lines long. The number also names the field's own data
// file: field 2 is in qvp.002.
std::string FieldDef(int n, const char* name) {
  return std::to_string(n) + "\n2\n1.2.840.10003.3.1000.34.1\n1\n" + name + "\n1.2.840.10003.3.1000.34.1\n8\nTEXT\n";
}

TEST(IndexingTest, ASmallHelpDatabaseHasTheseFiles) {
  TempDir dir;
  dir.Write("a.qvc", kPage);
  {
    // The inner scope destroys this database before its files are compared, so the later reopening
    // works from the files alone.
    auto db = NewDatabase(dir);
    db->AddRecord(Record(dir, "a.qvc", 0, static_cast<int>(kPage.size()) - 1, "page1"));
    // The queue is a file already at this point, before any indexing; it must be gone after the
    // run.
    EXPECT_TRUE(Exists(dir.File("qvp.iq1")));
    ASSERT_EQ(db->Index(), 1);
    EXPECT_EQ(db->WriteDbInfo(), 1);
    EXPECT_EQ(db->GetQueuedRecordCount(), 0);
  }
  EXPECT_FALSE(Exists(dir.File("qvp.iq1")));
  EXPECT_FALSE(Exists(dir.File("qvp.iq2")));
  EXPECT_EQ(ReadAll(dir.File("qvp.dbi")),
            "+DbInfo\n +VersionNumber\n  +1.47i-NT\n +MagicNumber\n  +7\n +DocType\n  +HTML\n"
            " +DocTypeOptions\n  +\n +BigEndian\n  +0\n");
  // Word starts sorted by the normalised text that follows them, up to the record's end.
  EXPECT_EQ(ReadWords(dir.File("qvp.inx")), (std::vector<uint32_t>{48, 26, 13, 58, 1, 40, 34, 19, 7}));
  EXPECT_EQ(ReadAll(dir.File("qvp.num")), "1\n");
  // A record entry has a fixed size with zero-padded text: the key at 0, the document type at 16,
  // the folder at 80 and the file name at 335.
  std::string mdt(1380, '\0');
  std::memcpy(&mdt[0], "page1", 5);
  std::memcpy(&mdt[16], "HTML", 4);
  std::memcpy(&mdt[80], dir.Path().data(), dir.Path().size());
  std::memcpy(&mdt[335], "a.qvc", 5);
  // Two inclusive ranges, the global and the local one, which are equal because this is the first
  // file. They fill bytes 1360 to 1375 and leave the last four bytes zero.
  std::memcpy(&mdt[1360], (Le(0) + Le(62) + Le(0) + Le(62)).data(), 16);
  EXPECT_EQ(ReadAll(dir.File("qvp.mdt")), mdt);
  // The position table holds a record's global start and end and then its number, which counts
  // from 1. The key table below pairs a key padded to 16 bytes with the same number.
  EXPECT_EQ(ReadAll(dir.File("qvp.mdg")), Le(0) + Le(62) + Le(1));
  EXPECT_EQ(ReadAll(dir.File("qvp.mdk")), std::string("page1") + std::string(11, '\0') + Le(1));
  EXPECT_EQ(ReadAll(dir.File("qvp.dfd")), "3\n" + FieldDef(1, "HTML") + FieldDef(2, "TITLE") + FieldDef(3, "CONTENT"));
  // Field files hold inclusive start and end positions of the text between the tags. For HTML that
  // is 6, just after <html>, to 55, the last byte before </html>.
  EXPECT_EQ(ReadWords(dir.File("qvp.001")), (std::vector<uint32_t>{6, 55}));
  EXPECT_EQ(ReadWords(dir.File("qvp.002")), (std::vector<uint32_t>{13, 16}));
  EXPECT_EQ(ReadWords(dir.File("qvp.003")), (std::vector<uint32_t>{34, 45}));
  EXPECT_EQ(ReadAll(dir.File("qvp.sta")), Le(0));

  IDB reopened(STRING(dir.Path().c_str()), STRING("qvp"));
  RESULT result;
  reopened.GetResultByKey(STRING("page1"), &result);
  STRING text;
  // Field names are found in either case; the definition on file says TITLE.
  reopened.Present(result, STRING("title"), STRING("SUTRS"), 0, &text);
  EXPECT_EQ(text.Str(), "Help");
  reopened.Present(result, STRING("F"), STRING("SUTRS"), 0, &text);
  EXPECT_EQ(text.Str(), kPage);
  reopened.Present(result, STRING("content"), STRING("SUTRS"), 0, &text);
  EXPECT_EQ(text.Str(), "Print labels");
}

TEST(IndexingTest, TheVocabularySummaryCountsWordsAndListsFields) {
  TempDir dir;
  dir.Write("a.qvc", kPage);
  auto db = NewDatabase(dir);
  db->AddRecord(Record(dir, "a.qvc", 0, 62, "page1"));
  ASSERT_EQ(db->Index(), 1);
  FILE* out = std::fopen(dir.File("centroid").c_str(), "w");
  db->GetIndex()->WriteCentroid(out);
  // Closing the stream flushes it; ReadAll opens the file on its own and could otherwise see only
  // part of the text.
  std::fclose(out);
  std::string expected = "  <centroid>\n";
  // Words are folded to lower case and listed in sorted order. Tag names count as words, so
  // "title" has 2, from its start and end tags, while "help" has 1.
  for (const auto& [word, n] : std::vector<std::pair<std::string, int>>{
           {"content", 2}, {"help", 1}, {"html", 2}, {"labels", 1}, {"print", 1}, {"title", 2}})
    expected += "    <word freq=\"" + std::to_string(n) + "\">" + word + "</word>\n";
  // Fields come in the order of their definition, not sorted like the words.
  for (const char* field : {"HTML", "TITLE", "CONTENT"})
    expected += std::string("    <field name =\"") + field + "\" type=\"TEXT\">\n    </field>\n";
  EXPECT_EQ(ReadAll(dir.File("centroid")), expected + "  </centroid>\n");
}

TEST(IndexingTest, RecordsOfSeveralFilesGetTheirOwnGlobalRanges) {
  TempDir dir;
  // The first record is the 31 bytes 0 to 30, so the second starts at 31.
  const std::string two = "<html><title>One</title></html><html>no title here</html>";
  dir.Write("a.qvc", kPage);
  dir.Write("b.qvc", two);
  auto db = NewDatabase(dir);
  db->AddRecord(Record(dir, "a.qvc", 0, 62, "a"));
  db->AddRecord(Record(dir, "b.qvc", 0, 30, "b1"));
  db->AddRecord(Record(dir, "b.qvc", 31, static_cast<int>(two.size()) - 1));
  ASSERT_EQ(db->Index(), 1);
  MDT* mdt = db->GetDocumentTable();
  ASSERT_EQ(mdt->GetTotalEntries(), 3);
  MDTRECORD r;
  mdt->GetEntry(2, &r);
  // The first file takes positions 0 to 62, so b.qvc starts at 63. Its two records do not overlap
  // and share that file start, differing only in their local ranges.
  EXPECT_EQ(r.GetGlobalFileStart(), 63u);
  mdt->GetEntry(3, &r);
  EXPECT_EQ(r.GetGlobalFileStart(), 63u);
  EXPECT_EQ(r.GetLocalRecordStart(), 31u);
  STRING key;
  r.GetKey(&key);
  EXPECT_EQ(key.Str().substr(key.GetLength() - 2), "94");  // the counter, then the global start 63 + 31
  // Every word position names the first byte of a word in its record's file.
  for (uint32_t gp : ReadWords(dir.File("qvp.inx"))) {
    const int n = mdt->GetEntryByGp(gp, &r);
    ASSERT_NE(n, 0) << gp;
    const std::string& text = n == 1 ? kPage : two;
    const size_t at = gp - r.GetGlobalFileStart();
    // Looking one byte back is valid here because both texts begin with "<", so no word starts at
    // offset 0.
    EXPECT_TRUE(IsTermChar(static_cast<unsigned char>(text[at])) && !IsTermChar(static_cast<unsigned char>(text[at - 1])))
        << gp;
  }
  RESULT result;
  db->GetResultByKey(key, &result);
  STRING title;
  db->Present(result, STRING("TITLE"), STRING("SUTRS"), 0, &title);
  EXPECT_EQ(title.Str(), "b.qvc");  // no title: the file name
}

// A record that goes back over bytes of its file already indexed gets a file start of its own:
// sharing the first one's would give two records the same positions, and the next file would
// start inside the first record's range.
TEST(IndexingTest, ARecordGoingBackOverItsFileGetsPositionsOfItsOwn) {
  TempDir dir;
  const std::string words = "alpha beta gamma delta";
  dir.Write("a.qvc", words);
  dir.Write("b.qvc", "omega psi");
  auto db = NewDatabase(dir);
  db->AddRecord(Record(dir, "a.qvc", 0, static_cast<int>(words.size()) - 1, "whole"));
  db->AddRecord(Record(dir, "a.qvc", 0, 10, "again"));
  db->AddRecord(Record(dir, "b.qvc", 0, 8, "other"));
  ASSERT_EQ(db->Index(), 1);
  MDT* mdt = db->GetDocumentTable();
  ASSERT_EQ(mdt->GetTotalEntries(), 3);
  // The first record has 22 bytes, 0 to 21. The second covers 11 bytes of the same file again and
  // gets 22 to 32, so b.qvc starts at 33.
  const uint32_t starts[] = {0, 22, 33};
  for (int i = 1; i <= 3; ++i) {
    MDTRECORD r;
    mdt->GetEntry(i, &r);
    EXPECT_EQ(r.GetGlobalFileStart() + r.GetLocalRecordStart(), starts[i - 1]) << i;
  }
  // Every word is found in the one record its position names.
  std::multiset<int> records;
  for (uint32_t gp : ReadWords(dir.File("qvp.inx"))) records.insert(mdt->LookupByGp(gp));
  // The whole file has four words, the repeated range holds "alpha" and "beta", and b.qvc holds
  // two.
  EXPECT_EQ(records, (std::multiset<int>{1, 1, 1, 1, 2, 2, 3, 3}));
}

// Text of random words, so that no two word positions share their 64-byte key.
std::string RandomText(size_t bytes, unsigned seed) {
  // This generator's sequence is fixed by the standard, and plain remainders are used instead of
  // library distributions, so a seed gives the same text everywhere.
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < bytes) {
    // Words have 3 to 10 letters. The last one may carry the text up to 10 bytes past the size
    // asked for, which is why records over it set their own end.
    const int length = 3 + static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 26);
    text += ' ';
  }
  return text;
}

TEST(IndexingTest, BatchesBecomeSubIndexesAndMergeIntoTheSameIndex) {
  TempDir dir;
  for (int i = 0; i < 3; ++i) dir.Write("f" + std::to_string(i) + ".qvc", RandomText(600000, 7 + i));
  // Each build indexes the same three files under another name, so any difference in the result
  // comes from the budget and the merge setting.
  const auto build = [&](const char* name, unsigned budget, int merge) {
    auto db = NewDatabase(dir, name);
    db->SetMemoryBudget(budget);
    db->SetMergeStatus(merge);
    for (int i = 0; i < 3; ++i) db->AddRecord(Record(dir, ("f" + std::to_string(i) + ".qvc").c_str(), 0, 599999 + 0));
    EXPECT_EQ(db->Index(), 1);
  };
  // The three records are 1,800,000 bytes together, which fit in 4,194,304 as one batch. With
  // 1,048,576 a batch holds one record but not two, since two need 1,200,000, so three sub-indexes
  // result.
  build("one", 4 << 20, 0);
  build("parts", 1 << 20, 0);
  build("merged", 1 << 20, 1);
  EXPECT_EQ(ReadAll(dir.File("one.num")), "1\n");
  EXPECT_EQ(ReadAll(dir.File("parts.num")), "3\n");
  // With more than one sub-index there is no plain .inx file, only numbered ones that count from
  // 1. Merging turns this round: the plain file remains, and the numbered files and the count file
  // go.
  EXPECT_FALSE(Exists(dir.File("parts.inx")));
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Exists(dir.File("parts.inx." + std::to_string(i))));
  EXPECT_FALSE(Exists(dir.File("merged.num")));
  EXPECT_FALSE(Exists(dir.File("merged.inx.1")));
  const auto single = ReadWords(dir.File("one.inx"));
  EXPECT_GT(single.size(), 150000u);
  // Exact equality can be expected only because the keys differ. Words with equal keys would come
  // out in sub-index order, which need not be the order of a single batch.
  EXPECT_EQ(ReadWords(dir.File("merged.inx")), single);

  // The last two sub-indexes collapse into one, then the rest merge into the same index.
  IDB parts(STRING(dir.Path().c_str()), STRING("parts"));
  // The count comes from the files on disk, since this object did no indexing itself.
  ASSERT_EQ(parts.GetIndex()->GetSubIndexCount(), 3);
  parts.GetIndex()->CollapseLastSubIndexes(1 << 20);
  // Sub-indexes 2 and 3 become the new 2, so the count drops by one and the highest-numbered file
  // disappears.
  EXPECT_EQ(ReadAll(dir.File("parts.num")), "2\n");
  EXPECT_FALSE(Exists(dir.File("parts.inx.3")));
  parts.GetIndex()->MergeSubIndexes(1 << 20);
  EXPECT_EQ(ReadWords(dir.File("parts.inx")), single);
}

// A term is looked up in every sub-index the count file names, and its hits end up in one result
// set, one entry per record with the hits of all of them.
TEST(IndexingTest, ASearchGathersTheHitsOfEverySubIndex) {
  TempDir dir;
  // The counts differ from file to file, so hits credited to the wrong record would show.
  const int marks[3] = {2, 1, 3};
  for (int i = 0; i < 3; ++i) {
    std::string text = RandomText(600000, 7 + i);
    // Nine bytes replace nine bytes, so the text keeps its length and the record end stays valid.
    // The spaces on both sides make the mark a word of its own even when it lands inside another
    // word.
    for (int m = 0; m < marks[i]; ++m) text.replace(1000 + 100000 * static_cast<size_t>(m), 9, " qqzebra ");
    dir.Write("f" + std::to_string(i) + ".qvc", text);
  }
  auto db = NewDatabase(dir, "parts");
  db->SetMemoryBudget(1 << 20);
  db->SetMergeStatus(0);
  for (int i = 0; i < 3; ++i) db->AddRecord(Record(dir, ("f" + std::to_string(i) + ".qvc").c_str(), 0, 599999));
  ASSERT_EQ(db->Index(), 1);
  // Without three sub-indexes the search below would not test any gathering, so the test stops
  // here if the split did not happen.
  ASSERT_EQ(ReadAll(dir.File("parts.num")), "3\n");
  // The caller owns the result set that SearchText returns.
  std::unique_ptr<IRSET> found(db->GetIndex()->SearchText(STRING("qqzebra"), STRING("")));
  std::map<int, int> hits;  // record -> hits
  for (int i = 1; i <= found->GetTotalEntries(); ++i) {
    IRSETENTRY e;
    found->GetEntry(i, &e);
    // Adding up would hide a record that has two entries; the check on the total of entries below
    // catches that.
    hits[e.GetMdtIndex()] += e.GetHitCount();
  }
  EXPECT_EQ(found->GetTotalEntries(), 3);
  EXPECT_EQ(hits, (std::map<int, int>{{1, marks[0]}, {2, marks[1]}, {3, marks[2]}}));
}

TEST(IndexingTest, WholeFilesAreSplitByTheirTypeAndTheFirstTypeBecomesTheDefault) {
  TempDir dir;
  dir.Write("a.qvc", kPage);
  // This database is built without NewDatabase, because no default type may be set before the
  // first record brings one.
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  db.ResetDatabase();
  RECORD whole = Record(dir, "a.qvc", 0, 0, "whole");
  db.AddRecord(whole);
  RECORD other = Record(dir, "a.qvc", 0, 0, "other");
  other.SetDocumentType(STRING("SGMLNORM"));
  db.AddRecord(other);
  ASSERT_EQ(db.Index(), 1);
  STRING type;
  db.GetDefaultDocType(&type);
  EXPECT_EQ(type.Str(), "HTML");
  MDTRECORD r;
  ASSERT_EQ(db.GetDocumentTable()->GetTotalEntries(), 2);
  db.GetDocumentTable()->GetEntry(1, &r);
  // The 0 to 0 range was widened to the whole file, so the local end is 62.
  EXPECT_EQ(r.GetLocalRecordEnd(), kPage.size() - 1);
  db.GetDocumentTable()->GetEntry(2, &r);
  EXPECT_EQ(r.GetGlobalFileStart(), kPage.size());  // over the same bytes: a range of its own
  // The second pass over the file has positions from 63 on, so 68 belongs to record 2 although
  // byte 5 of the file is in both records.
  EXPECT_EQ(db.GetDocumentTable()->LookupByGp(static_cast<uint32_t>(kPage.size()) + 5), 2);
}

TEST(IndexingTest, CompactionRewritesEverySubIndex) {
  TempDir dir;
  const std::string first = RandomText(600000, 1), second = RandomText(600000, 2);
  dir.Write("f1.qvc", first);
  dir.Write("f2.qvc", second);
  auto db = NewDatabase(dir);
  db->AddRecord(Record(dir, "f1.qvc", 0, 599999, "first"));
  db->AddRecord(Record(dir, "f2.qvc", 0, 599999, "second"));
  ASSERT_EQ(db->Index(), 1);
  // No budget is set, so the default of 1,048,576 bytes applies, and two records of 600,000 bytes
  // need a batch each.
  ASSERT_EQ(db->GetIndex()->GetSubIndexCount(), 2);
  const size_t secondWords = ReadWords(dir.File("qvp.inx.2")).size();
  db->DeleteRecord(STRING("first"));
  EXPECT_EQ(db->Compact(), 1);
  // A sub-index that loses all its words stays as an empty file, and the second one keeps its
  // number.
  EXPECT_TRUE(ReadWords(dir.File("qvp.inx.1")).empty());
  const auto words = ReadWords(dir.File("qvp.inx.2"));
  EXPECT_EQ(words.size(), secondWords);
  for (uint32_t gp : words) {
    MDTRECORD r;
    // With the first record gone the second is entry 1, and every position left in its sub-index
    // must lead there.
    ASSERT_EQ(db->GetDocumentTable()->GetEntryByGp(gp, &r), 1) << gp;
    const size_t at = gp - r.GetGlobalFileStart();
    // Subtracting the file start must give the first letter of a word, so positions and record
    // table have to agree after the rewrite.
    ASSERT_TRUE(second[at] != ' ' && (at == 0 || second[at - 1] == ' ')) << gp;
  }
}

// An empty queue still writes its one (empty) sub-index, as the single index; a merge takes
// equal keys from the lower-numbered sub-index first and copies the one sub-index left unchanged.
TEST(IndexingTest, AnEmptyQueueAndMergesOfEqualKeysAndEmptySubIndexes) {
  TempDir dir;
  dir.Write("a.qvc", "print");
  dir.Write("b.qvc", "print");
  auto db = NewDatabase(dir);
  {
    // A queue file that holds just the end line is a queue without records.
    const std::string queue = dir.Write("queue", "end\n");
    FILE* in = std::fopen(queue.c_str(), "r");
    ASSERT_TRUE(db->GetIndex()->IndexRecordQueue(in));
    std::fclose(in);
    EXPECT_TRUE(Exists(dir.File("qvp.inx")));
    EXPECT_EQ(ReadAll(dir.File("qvp.inx")), "");
    EXPECT_EQ(ReadAll(dir.File("qvp.num")), "1\n");
  }
  auto indexed = NewDatabase(dir, "two");
  indexed->AddRecord(Record(dir, "a.qvc", 0, 4, "a"));
  indexed->AddRecord(Record(dir, "b.qvc", 0, 4, "b"));
  ASSERT_EQ(indexed->Index(), 1);
  // Both files hold the same word, so the two positions have equal keys. The first file has 5
  // bytes, which puts the second file's word at 5.
  ASSERT_EQ(ReadWords(dir.File("two.inx")).size(), 2u);  // "print" at 0 in a, at 5 in b
  // The first case gives 5 before 0, although 0 is smaller, because equal keys follow the order of
  // the sub-indexes and not that of the positions. In the second case only the middle file has
  // entries.
  const struct {
    const char* name;
    std::vector<std::string> subIndexes;
    std::vector<uint32_t> merged;
  } cases[] = {
      {"equal keys", {Le(5), Le(0), ""}, {5, 0}},
      {"one left", {"", Le(0) + Le(5), ""}, {0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These files are written by hand in place of real batches. Their positions have to lie in
    // records of this database, because the merge looks up a position's text to compare it.
    for (std::size_t i = 0; i < c.subIndexes.size(); ++i) dir.Write("two.inx." + std::to_string(i + 1), c.subIndexes[i]);
    dir.Write("two.num", std::to_string(c.subIndexes.size()) + "\n");
    // Removes the result of the indexing run or of the previous case, so that the file read below
    // can only come from this merge.
    std::remove(dir.File("two.inx").c_str());
    indexed->GetIndex()->MergeSubIndexes(1 << 20);
    EXPECT_EQ(ReadWords(dir.File("two.inx")), c.merged);
    EXPECT_FALSE(Exists(dir.File("two.inx.1")));
    EXPECT_FALSE(Exists(dir.File("two.num")));
  }

  // Blocks of one entry (3 readers, 219 bytes): once one reader is left, the rest of its file is
  // copied as it stands, so a position no record holds is written without a lookup.
  dir.Write("two.inx.1", "");
  // The two records cover positions 0 to 9, so 999 is in neither of them.
  dir.Write("two.inx.2", Le(0) + Le(5) + Le(999));
  dir.Write("two.inx.3", "");
  dir.Write("two.num", "3\n");
  ::testing::internal::CaptureStdout();
  indexed->GetIndex()->MergeSubIndexes(3 * 73);
  // The captured output would hold this message if the merge had tried to look up 999.
  EXPECT_EQ(::testing::internal::GetCapturedStdout().find("Lookup failed"), std::string::npos);
  EXPECT_EQ(ReadWords(dir.File("two.inx")), (std::vector<uint32_t>{0, 5, 999}));
}

TEST(IndexingTest, ARecordNotShorterThanTheBudgetStopsTheRunUnlessTheBudgetHoldsIt) {
  TempDir dir;
  std::string big;
  while (big.size() < 1500000) big += "word ";
  dir.Write("big.qvc", big);
  {
    // No budget is set, so the default of 1,048,576 bytes meets a record of 1,500,000 bytes.
    auto db = NewDatabase(dir);
    db->AddRecord(Record(dir, "big.qvc", 0, static_cast<int>(big.size()) - 1, "big"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(db->Index(), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("One of the document records you are indexing is too large for the amount\n"
                          "of memory allocated by Zorire.  Use the `-m' option to set a value\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(db->GetMemoryBudget(), 1048576u);
    // A run that stops leaves state 2, and the successful run below leaves 0.
    EXPECT_EQ(db->ReadIndexingState(), 2);
  }
  auto db = NewDatabase(dir);
  // Twice the record's size, 3,000,000 bytes, holds it in one batch with room to spare.
  db->SetMemoryBudget(static_cast<unsigned>(2 * big.size()));
  db->AddRecord(Record(dir, "big.qvc", 0, static_cast<int>(big.size()) - 1, "big"));
  ASSERT_EQ(db->Index(), 1);
  EXPECT_EQ(db->ReadIndexingState(), 0);
  // Every five bytes are one "word " and give one position, which makes 300,000.
  EXPECT_EQ(ReadWords(dir.File("qvp.inx")).size(), big.size() / 5);
  MDTRECORD r;
  db->GetDocumentTable()->GetEntry(1, &r);
  EXPECT_EQ(r.GetLocalRecordEnd(), big.size() - 1);
}

TEST(IndexingTest, ARecordOneByteShorterThanTheBudgetFitsAnEmptyBatch) {
  TempDir dir;
  constexpr unsigned kBudget = 1048576;  // the smallest budget a database takes
  std::string text;
  while (text.size() < kBudget) text += "word ";
  // The loop adds five bytes at a time and stops at 1,048,580, so the text is cut back to the
  // exact budget.
  text.resize(kBudget);
  dir.Write("edge.qvc", text);
  const struct {
    unsigned length;
    int indexed;
  } cases[] = {{kBudget - 1, 1}, {kBudget, 0}};
  // Both cases use the same file and differ only in the record's end. A record of 1,048,575 bytes
  // is indexed, and one byte more is refused, so the limit itself is already too large.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    auto db = NewDatabase(dir);
    db->SetMemoryBudget(kBudget);
    // Makes sure that the budget was taken as given, because the two lengths are measured against
    // it.
    ASSERT_EQ(db->GetMemoryBudget(), kBudget);
    db->AddRecord(Record(dir, "edge.qvc", 0, static_cast<int>(c.length) - 1, "edge"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(db->Index(), c.indexed);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("One of the document records you are indexing is too large") != std::string::npos,
              c.indexed == 0)
        << errors;
    // The refused record leaves no entry in the document table either.
    EXPECT_EQ(db->GetDocumentTable()->GetTotalEntries(), c.indexed);
  }
}

TEST(IndexingTest, ResettingAnIndexedDatabaseEmptiesIt) {
  TempDir dir;
  dir.Write("a.qvc", kPage);
  auto db = NewDatabase(dir);
  db->AddRecord(Record(dir, "a.qvc", 0, 62, "a"));
  ASSERT_EQ(db->Index(), 1);
  // The reset is made on a database that is still open, so both the tables in memory and the files
  // on disk have to be emptied.
  db->ResetDatabase();
  EXPECT_EQ(db->GetDocumentTable()->GetTotalEntries(), 0);
  EXPECT_EQ(db->GetFieldDefinitionCount(), 0);
  for (const char* file : {"qvp.inx", "qvp.mdg", "qvp.mdk", "qvp.001", "qvp.sta"}) EXPECT_FALSE(Exists(dir.File(file))) << file;
}

TEST(IndexingTest, NoParseQueueAndSkippedFiles) {
  TempDir dir;
  auto db = NewDatabase(dir);
  // With nothing queued the run reports failure and writes no index, unlike the queue file with
  // only an end line, which gives an empty one.
  EXPECT_EQ(db->Index(), 0);
  EXPECT_EQ(db->ReadIndexingState(), 2);
  EXPECT_FALSE(Exists(dir.File("qvp.inx")));

  std::vector<std::string> traced;
  // The sink holds a reference to the local vector, so the previous sink has to be put back before
  // the test returns. That is done ahead of the ASSERT checks, which can leave the function early.
  const auto previous = derozav::SetTraceSink([&](const std::string& category, const std::string& line) {
    if (category == "HELP") traced.push_back(line);
  });
  dir.Write("a.qvc", kPage);
  db->AddRecord(Record(dir, "gone.qvc", 0, 10, "gone"));
  db->AddRecord(Record(dir, "a.qvc", 0, 62, "a"));
  // A file that cannot be opened is skipped with a trace line, and the run still succeeds with the
  // records that remain.
  EXPECT_EQ(db->Index(), 1);
  derozav::SetTraceSink(previous);
  EXPECT_EQ(db->GetDocumentTable()->GetTotalEntries(), 1);
  ASSERT_FALSE(traced.empty());
  EXPECT_EQ(traced[0], "   Skipping file " + dir.Path() + "gone.qvc ... (Error opening file)");
}

TEST(IndexingTest, AnUnwritableFolderGivesAnErrorNotAnExit) {
  TempDir dir;
  dir.Write("plain", "a file, not a folder");
  dir.Write("a.qvc", kPage);
  std::vector<std::string> traced;
  const auto previous = derozav::SetTraceSink([&](const std::string&, const std::string& line) { traced.push_back(line); });
  // The folder path runs through a regular file, so opening anything below it fails with "Not a
  // directory". This does not depend on permissions and holds for a privileged user too.
  IDB db(STRING(dir.File("plain/Help").c_str()), STRING("qvp"));
  db.ResetDatabase();
  db.SetDefaultDocType(STRING("HTML"));
  db.AddRecord(Record(dir, "a.qvc", 0, 62));
  EXPECT_EQ(db.Index(), 0);
  EXPECT_EQ(db.WriteDbInfo(), 0);
  derozav::SetTraceSink(previous);
  // Searches for a part of the line, because the full path begins with the random name of the
  // temporary folder.
  const auto mentions = [&](const std::string& name) {
    for (const std::string& line : traced)
      if (line.find(name) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mentions("plain/Help/qvp.iq1: Not a directory"));
  EXPECT_TRUE(mentions("plain/Help/qvp.dbi: Not a directory"));
}

TEST(IndexingTest, DeletedRecordsAreMarkedAndCompactedAway) {
  TempDir dir;
  const std::string pages = "<html><title>alpha</title></html><html><title>beta</title></html><html><title>gamma</title></html>";
  dir.Write("p.qvc", pages);
  auto db = NewDatabase(dir);
  db->AddRecord(Record(dir, "p.qvc", 0, 32, "one"));
  db->AddRecord(Record(dir, "p.qvc", 33, 65, "two"));
  db->AddRecord(Record(dir, "p.qvc", 66, static_cast<int>(pages.size()) - 1, "three"));
  ASSERT_EQ(db->Index(), 1);
  // Lists each indexed position as key and word, such as "one:alpha", so that the lists before and
  // after a compaction can be compared even if positions or record numbers change. A multiset is
  // needed because the tag names occur twice in each page.
  const auto words = [&] {
    std::multiset<std::string> out;
    MDT* mdt = db->GetDocumentTable();
    for (uint32_t gp : ReadWords(dir.File("qvp.inx"))) {
      MDTRECORD r;
      mdt->GetEntryByGp(gp, &r);
      STRING key;
      r.GetKey(&key);
      const size_t at = gp - r.GetGlobalFileStart();
      // The word runs from its position to the next "<", ">" or "/", which is enough for pages
      // without spaces.
      out.insert(key.Str() + ":" + pages.substr(at, pages.find_first_of("<>/", at) - at));
    }
    return out;
  };
  const auto before = words();
  // With no record marked as deleted there is nothing to remove, and the index must stay as it is.
  EXPECT_EQ(db->Compact(), 0);
  EXPECT_EQ(words(), before);

  EXPECT_EQ(db->DeleteRecord(STRING("nope")), 0);
  EXPECT_EQ(db->DeleteRecord(STRING("two")), 1);
  // Deleting sets only a mark, so the record keeps its number 2 and can be restored until the next
  // compaction.
  EXPECT_EQ(db->IsRecordDeleted(2), 1);
  EXPECT_EQ(db->UndeleteRecord(STRING("two")), 1);
  EXPECT_EQ(db->IsRecordDeleted(2), 0);
  db->DeleteRecord(STRING("two"));
  EXPECT_EQ(db->Compact(), 1);
  std::multiset<std::string> expected;
  for (const auto& w : before)
    if (w.rfind("two:", 0) != 0) expected.insert(w);
  EXPECT_EQ(words(), expected);
  // The removal must not disturb later records: the key still has to lead to the right range, and
  // the title field to the right text.
  RESULT third;
  db->GetResultByKey(STRING("three"), &third);
  STRING title;
  db->Present(third, STRING("TITLE"), STRING("SUTRS"), 0, &title);
  EXPECT_EQ(title.Str(), "gamma");
  RECORD info;
  // Numbers close up after compaction, so the former third record is now number 2.
  db->GetRecordInfo(2, &info);
  STRING key;
  info.GetKey(&key);
  EXPECT_EQ(key.Str(), "three");
}

}  // namespace
