// The help index builder: files cut into records at "<html>", the old database replaced, one
// index file for the whole help.
#include <gtest/gtest.h>

#include "db/Idb.h"
#include "helpfixture.h"

namespace {

using Spans = std::vector<std::pair<uint32_t, uint32_t>>;

// The records of the built database: local start and end of each.
Spans Records(const TempDir& dir) {
  // Opens the database from its files on disk, so the spans show what the build wrote.
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  Spans spans;
  // Entries are numbered from 1, so the loop includes the total itself; an empty table gives no
  // spans.
  for (int i = 1; i <= db.GetDocumentTable()->GetTotalEntries(); ++i) {
    MDTRECORD r;
    db.GetDocumentTable()->GetEntry(i, &r);
    // Both offsets are inclusive: a 14-character record at the start of a file has the span 0 to
    // 13.
    spans.emplace_back(r.GetLocalRecordStart(), r.GetLocalRecordEnd());
  }
  return spans;
}

TEST(HelpIndexTest, FilesAreCutAtEachExactSeparator) {
  struct Case {
    const char* text;
    // In "before<html>after" the text ahead of the separator is a record of its own, 0 to 5, and
    // the separator opens the next one at 6, which runs to the last character, 16. A single
    // character ahead of a separator gets no record of its own ("x<html>" is one span, 0 to 6),
    // and upper-case "<HTML>" does not cut.
    Spans records;
  } cases[] = {
      {"<html>A</html><html>A</html>", {{0, 13}, {14, 27}}},
      {"<html>only one", {{0, 13}}},
      {"<HTML>a<HTML>b", {{0, 13}}},
      {"x<html>", {{0, 6}}},
      {"before<html>after", {{0, 5}, {6, 16}}},
      {"<<html>x", {{0, 7}}},
      {"x", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("page.qvc", c.text);
    ASSERT_EQ(BuildHelp(dir), com::S_OK) << c.text;
    EXPECT_EQ(Records(dir), c.records) << c.text;
  }
}

TEST(HelpIndexTest, ReplacesTheOldDatabaseOnly) {
  TempDir dir;
  // "qvpx.dbi" shares the letters of the name but not the dot after them, so it tells removal by
  // "qvp." from removal by bare prefix.
  for (const char* name : {"qvp.old", "qvp.inx.7", "qvpx.dbi", "other.dbi", "notes.txt"}) dir.Write(name, "x");
  dir.Write("a.qvc", HelpPage("m", "k", "t", "Title", "text"));
  ASSERT_EQ(BuildHelp(dir), com::S_OK);
  EXPECT_FALSE(Exists(dir.File("qvp.old")));
  EXPECT_FALSE(Exists(dir.File("qvp.inx.7")));
  for (const char* kept : {"qvpx.dbi", "other.dbi", "notes.txt", "qvp.dbi", "qvp.inx"}) EXPECT_TRUE(Exists(dir.File(kept))) << kept;
  EXPECT_EQ(ReadAll(dir.File("qvp.sta")).size(), 4u);
}

TEST(HelpIndexTest, BracketsInNamesAreNoWildcards) {
  TempDir dir;
  // Read as a wildcard, h[1] would match h1: h1.old would go and h[1].old would stay, the reverse
  // of what is checked below.
  dir.Write("h[1].old", "x");
  dir.Write("h1.old", "x");
  dir.Write("p[1].qvc", HelpPage("m", "k", "t", "Bracketed", "text"));
  auto index = com::MakeObject<qvhelp::CIndex>();
  ASSERT_EQ(index->Execute(dir.File("h[1]"), dir.File("p[1].qvc")).hr, com::S_OK);
  EXPECT_FALSE(Exists(dir.File("h[1].old")));
  EXPECT_TRUE(Exists(dir.File("h1.old")));
  IDB db(STRING(dir.Path().c_str()), STRING("h[1]"));
  // As a wildcard, p[1].qvc would match no page here and the count would be 0.
  EXPECT_EQ(db.GetDocumentTable()->GetTotalEntries(), 1);
}

TEST(HelpIndexTest, FailuresAndEmptyBuilds) {
  TempDir dir;
  auto index = com::MakeObject<qvhelp::CIndex>();
  EXPECT_EQ(index->Execute("", dir.File("*.qvc")).hr, com::E_UNEXPECTED);
  // No page matches: an empty database, searched with no hits.
  ASSERT_EQ(index->Execute(dir.File("qvp"), dir.File("*.qvc")).hr, com::S_OK);
  EXPECT_TRUE(Exists(dir.File("qvp.dbi")));
  auto search = com::MakeObject<qvhelp::CSearch>();
  const auto answer = search->Execute(dir.File("qvp"), "anything");
  EXPECT_EQ(answer.hr, com::S_OK);
  EXPECT_EQ(answer.value.ToString(), "");
}

TEST(HelpIndexTest, HelpLargerThanAMegabyteIsIndexedInPartsAndSearchedWhole) {
  TempDir dir;
  std::string pages;
  // 1.5 million characters is more than one megabyte and less than two, so the build needs a
  // second part.
  for (int i = 0; pages.size() < 1500000; ++i)
    pages += HelpPage("m", "word" + std::to_string(i), "XXX" + std::to_string(i) + "XXX", "Page " + std::to_string(i),
                      "Donors and gifts are entered here, with receipts and pledges for page " + std::to_string(i));
  dir.Write("big.qvc", pages);
  ASSERT_EQ(BuildHelp(dir), com::S_OK);
  // One index file per megabyte of indexing memory, not merged, and a count file naming them.
  EXPECT_TRUE(Exists(dir.File("qvp.num")));
  EXPECT_TRUE(Exists(dir.File("qvp.inx.1")));
  EXPECT_TRUE(Exists(dir.File("qvp.inx.2")));
  auto search = com::MakeObject<qvhelp::CSearch>();
  EXPECT_EQ(Titles(Hits(search->Execute(dir.File("qvp"), "task/XXX777XXX:3").value.ToString())),
            std::vector<std::string>{"Page 777"});
}

}  // namespace
