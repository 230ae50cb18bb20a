// Field occurrences, search dates and the registry tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "fixture.h"
#include "idb/Field.h"
#include "idb/Registry.h"
#include "idb/SearchDate.h"

namespace {

COORD Coord(int start, int end) {
  COORD c;
  c.SetFieldStart(start);
  c.SetFieldEnd(end);
  return c;
}

TEST(FieldTest, TextFormReadsBack) {
  TempDir dir;
  FIELD field;
  field.SetFieldName(STRING("Title"));
  COORDLIST coords;
  coords.AddEntry(Coord(10, 24));
  coords.AddEntry(Coord(200, 230));
  field.SetCoordList(coords);
  // Opened for writing and reading at once, which makes the rewind below necessary: C allows no
  // read straight after a write on the same stream.
  FILE* f = std::fopen(dir.File("field").c_str(), "w+");
  field.Write(f);
  COORDLIST empty;
  empty.Write(f);
  std::rewind(f);
  FIELD back;
  back.Read(f);
  COORDLIST none;
  // An entry put in beforehand shows that reading a count of 0 empties the list. The read goes on
  // where FIELD::Read stopped, so that call must take exactly its own lines.
  none.AddEntry(Coord(1, 1));
  none.Read(f);
  std::fclose(f);
  EXPECT_EQ(ReadAll(dir.File("field")), "TITLE\n2\n10\n24\n200\n230\n0\n");
  EXPECT_EQ(back.Name().Str(), "TITLE");
  ASSERT_EQ(back.Coords().GetTotalEntries(), 2);
  COORD second = Coord(-1, -1);
  back.Coords().GetEntry(2, &second);
  EXPECT_EQ(second.GetFieldStart(), 200);
  EXPECT_EQ(second.GetFieldEnd(), 230);
  // Index 3 is past the two entries, and GetEntry then leaves its argument as it was.
  COORD untouched = Coord(7, 7);
  back.Coords().GetEntry(3, &untouched);
  EXPECT_EQ(untouched.GetFieldStart(), 7);
  EXPECT_EQ(none.GetTotalEntries(), 0);
}

TEST(FieldTest, SortsAndShiftsCoordinates) {
  COORDLIST list;
  for (int s : {30, 10, 20}) list.AddEntry(Coord(s, s + 5));
  list.SortByFieldStart();
  // Both ends of an entry move, and a negative offset moves them back: the first goes from 10 and
  // 15 to 0 and 5, then to 10 and 15 again.
  list.SubtractOffset(10);
  std::vector<int> starts;
  for (int i = 1; i <= 3; ++i) {
    COORD c;
    list.GetEntry(i, &c);
    starts.push_back(c.GetFieldStart());
  }
  EXPECT_EQ(starts, (std::vector<int>{0, 10, 20}));
  list.SubtractOffset(-10);
  COORD first;
  list.GetEntry(1, &first);
  EXPECT_EQ(first.GetFieldEnd(), 15);
  ATTRIBUTE a;
  a.SetAttrValue(-5);
  EXPECT_EQ(a.Value().Str(), "-5");
  EXPECT_EQ(a.GetAttrValueInt(), -5);
}

// A name read back keeps its case, and so does a copy; only SetFieldName upper-cases. The reads
// take numbers by their value and do not look for the file's end: a missing line is 0.
TEST(FieldTest, ReadKeepsTheNameAndMissingLinesAreZero) {
  // The number after the name is the count of coordinate pairs. The third case promises three but
  // only 5, 6 and 7 follow, so the missing numbers fill up with 0. Leading blanks and carriage
  // returns do not disturb a number.
  const struct {
    const char* text;
    const char* name;
    std::vector<std::pair<int, int>> coords;
  } cases[] = {
      {"title\n1\n3\n9\n", "title", {{3, 9}}},
      {"Body\n  2\r\n1\r\n2\n 30\n40\n", "Body", {{1, 2}, {30, 40}}},
      {"cut\n3\n5\n6\n7\n", "cut", {{5, 6}, {7, 0}, {0, 0}}},
      {"none\n", "none", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    const std::string path = dir.File("field");
    FILE* f = std::fopen(path.c_str(), "w+");
    std::fputs(c.text, f);
    std::rewind(f);
    FIELD field;
    field.Read(f);
    std::fclose(f);
    FIELD copy;
    copy.SetFieldName(STRING("other"));
    copy = field;
    EXPECT_EQ(field.Name().Str(), c.name);
    EXPECT_EQ(copy.Name().Str(), c.name);
    std::vector<std::pair<int, int>> coords;
    for (int i = 1; i <= copy.Coords().GetTotalEntries(); ++i) {
      // Preset to -1 so that an entry GetEntry did not fill cannot pass for the zeros expected of
      // missing lines.
      COORD e = Coord(-1, -1);
      copy.Coords().GetEntry(i, &e);
      coords.emplace_back(e.GetFieldStart(), e.GetFieldEnd());
    }
    EXPECT_EQ(coords, c.coords);
  }
}

TEST(SearchDateTest, PrecisionFollowsTheValue) {
  // Precision is 0 for a year of four digits, 1 for a month of six and 2 for a day of eight; the
  // other lengths here and the negative value give -1. The fraction in 2005.7 does not count.
  const struct { double value; int precision; } cases[] = {
      {2005, 0}, {200506, 1}, {20050615, 2}, {2005.7, 0}, {99, -1}, {12345, -1}, {1234567, -1}, {100000000, -1}, {-2005, -1}};
  for (const auto& c : cases) EXPECT_EQ(SEARCH_DATE(c.value).GetPrecision(), c.precision) << c.value;
}

TEST(SearchDateTest, TrimsAndPromotions) {
  // The operations change the date in place and return whether it now has the wanted precision; on
  // false the value stays. Promoting drops a fraction, 2005.7 to 2005 * 100 + 1 = 200501, while
  // trimming a year to a year keeps it. The day end of February is 20040231, which still bounds
  // the month's days from above.
  const struct {
    double value;
    bool (SEARCH_DATE::*op)();
    bool answer;
    double result;
  } cases[] = {
      {2005.7, &SEARCH_DATE::TrimToYear, true, 2005.7},
      {2005.7, &SEARCH_DATE::PromoteToMonthStart, true, 200501},
      {2004, &SEARCH_DATE::PromoteToDayEnd, true, 20041231},
      {200402, &SEARCH_DATE::PromoteToDayEnd, true, 20040231},
      {2004, &SEARCH_DATE::PromoteToDayStart, true, 20040101},
      {2004, &SEARCH_DATE::PromoteToMonthEnd, true, 200412},
      {20050615, &SEARCH_DATE::TrimToYear, true, 2005},
      {20050615, &SEARCH_DATE::TrimToMonth, true, 200506},
      {2005, &SEARCH_DATE::TrimToMonth, false, 2005},
      {20050615, &SEARCH_DATE::PromoteToMonthStart, false, 20050615},
      {99, &SEARCH_DATE::PromoteToDayStart, false, 99},
  };
  for (const auto& c : cases) {
    SEARCH_DATE d(c.value);
    EXPECT_EQ((d.*c.op)(), c.answer) << c.value;
    EXPECT_DOUBLE_EQ(d.GetValue(), c.result) << c.value;
  }
}

// Dates are compared at the coarser of their precisions: 20050615 against 200505 becomes 200506
// against 200505. The answer is 0 for earlier, 2 for equal, 4 for later and -1 with an invalid
// date.
TEST(SearchDateTest, ComparesAcrossPrecisions) {
  EXPECT_EQ(SEARCH_DATE(200506).Compare(SEARCH_DATE(20050615)), 2);
  EXPECT_EQ(SEARCH_DATE(20050615).Compare(SEARCH_DATE(2005)), 2);
  EXPECT_EQ(SEARCH_DATE(20050615).Compare(SEARCH_DATE(200505)), 4);
  EXPECT_EQ(SEARCH_DATE(2004).Compare(SEARCH_DATE(200501)), 0);
  EXPECT_EQ(SEARCH_DATE(0.0).Compare(SEARCH_DATE(2005)), -1);
  SEARCH_DATE today;
  today.SetToday();
  EXPECT_TRUE(today.IsDayPrecision());
  EXPECT_TRUE(today.IsAfter(SEARCH_DATE(2020)));
}

TEST(SearchDateTest, SpansFromText) {
  // A slash, a space or a comma parts the two dates, and a third date is dropped. A single date
  // makes no span and leaves both ends invalid.
  const struct { const char* text; double start, end; } cases[] = {
      {"2004/2006", 2004, 2006}, {"2004 2006", 2004, 2006}, {"2004,2006", 2004, 2006}, {"2004 2005/2006", 2004, 2005}};
  for (const auto& c : cases) {
    const DATESPAN span{STRING(c.text)};
    EXPECT_DOUBLE_EQ(span.GetStart().GetValue(), c.start) << c.text;
    EXPECT_DOUBLE_EQ(span.GetEnd().GetValue(), c.end) << c.text;
  }
  const DATESPAN none{STRING("20040101")};
  EXPECT_TRUE(none.GetStart().IsInvalid());
  EXPECT_TRUE(none.GetEnd().IsInvalid());
  EXPECT_TRUE(DATESPAN(SEARCH_DATE(20050301), SEARCH_DATE(20050601)).Contains(SEARCH_DATE(2005)));
  EXPECT_FALSE(DATESPAN(SEARCH_DATE(2004), SEARCH_DATE(2006)).Contains(SEARCH_DATE(2005)));
}

STRINGLIST Values(REGISTRY& tree, std::initializer_list<const char*> path) {
  STRINGLIST out;
  tree.GetData(MakeList(path), &out);
  return out;
}

std::string Joined(const STRINGLIST& list) {
  STRING out;
  list.Join(",", &out);
  return out.Str();
}

TEST(RegistryTreeTest, PathsIgnoreCaseAndValuesReplaceOrAppend) {
  REGISTRY tree("Derozav");
  tree.AddData(MakeList({"DbInfo", "DocType"}), MakeList({"HTML"}));
  EXPECT_EQ(Joined(Values(tree, {"dbinfo", "DOCTYPE"})), "HTML");
  tree.AddData(MakeList({"DbInfo", "DocType"}), MakeList({"SGMLNORM"}));
  EXPECT_EQ(Joined(Values(tree, {"DbInfo", "DocType"})), "SGMLNORM");
  tree.AppendData(MakeList({"DbInfo", "DocType"}), MakeList({"HTML"}));
  EXPECT_EQ(Joined(Values(tree, {"DbInfo", "DocType"})), "SGMLNORM,HTML");
  // A text with commas is stored as several values, here three, and GetValue joins them again. Its
  // third argument is the result for a missing key.
  tree.SetValue(STRING("Section"), STRING("Key"), STRING("a,b,c"));
  EXPECT_EQ(Values(tree, {"Section", "Key"}).GetTotalEntries(), 3);
  STRING value;
  tree.GetValue(STRING("Section"), STRING("Key"), STRING("none"), &value);
  EXPECT_EQ(value.Str(), "a,b,c");
  tree.GetValue(STRING("Section"), STRING("Missing"), STRING("none"), &value);
  EXPECT_EQ(value.Str(), "none");
  EXPECT_EQ(Values(tree, {"No", "Such"}).GetTotalEntries(), 0);
}

TEST(RegistryTreeTest, DatabaseInfoFileReadsBack) {
  TempDir dir;
  REGISTRY tree("Derozav");
  tree.AddData(MakeList({"DbInfo", "VersionNumber"}), MakeList({"1.47i-NT"}));
  tree.AddData(MakeList({"DbInfo", "MagicNumber"}), MakeList({"7"}));
  tree.SaveToFile(STRING(dir.File("db.dbi").c_str()), MakeList({"DbInfo"}));
  EXPECT_EQ(ReadAll(dir.File("db.dbi")), "+DbInfo\n +VersionNumber\n  +1.47i-NT\n +MagicNumber\n  +7\n");

  // The number of leading blanks gives the depth. The line ignored jumps from depth 1 to 4 and is
  // skipped, while kept at depth 2 becomes the value of A. Loading this file also drops the DbInfo
  // values read before.
  dir.Write("skips.dbi", "+DbInfo\n +A\n    +ignored\n  +kept\n");
  REGISTRY fresh("Derozav");
  fresh.LoadFromFile(STRING(dir.File("db.dbi").c_str()), STRINGLIST());
  EXPECT_EQ(Joined(Values(fresh, {"DbInfo", "VersionNumber"})), "1.47i-NT");
  fresh.LoadFromFile(STRING(dir.File("skips.dbi").c_str()), STRINGLIST());
  EXPECT_EQ(Joined(Values(fresh, {"DbInfo", "A"})), "kept");
  EXPECT_EQ(Values(fresh, {"DbInfo", "VersionNumber"}).GetTotalEntries(), 0);
}

TEST(RegistryTreeTest, CloneCopiesSiblingsDeeply) {
  auto* source = new REGISTRY("first");
  source->AddData(MakeList({"a"}), MakeList({"1"}));
  REGISTRY holder("holder");
  holder.AddChild(STRING("x"))->AddData(MakeList({"k"}), MakeList({"v"}));
  holder.AddChild(STRING("y"));
  // Cloning the first child copies its siblings too, so y comes along with x. The copy is the
  // caller's to delete, and x must still have its value afterwards.
  REGISTRY* copy = holder.GetChild()->Clone();
  ASSERT_NE(copy->GetNext(), nullptr);
  EXPECT_EQ(copy->GetNext()->GetName().Str(), "y");
  delete copy;
  EXPECT_EQ(Joined(Values(*holder.GetChild(), {"k"})), "v");
  delete source;
}

TEST(RegistryTreeTest, PrintsASubtreeAsNestedTags) {
  TempDir dir;
  REGISTRY tree("Derozav");
  tree.AddData(MakeList({"DbInfo", "DocType"}), MakeList({"HTML"}));
  tree.AddData(MakeList({"DbInfo", "MagicNumber"}), MakeList({"7"}));
  const std::string name = dir.File("tags.xml");
  FILE* out = std::fopen(name.c_str(), "w");
  ASSERT_NE(out, nullptr);
  // An empty path prints everything below the root; the root's own name does not appear.
  tree.PrintXml(out, STRINGLIST());
  tree.PrintXml(out, MakeList({"No", "Such"}));  // writes nothing
  std::fclose(out);
  EXPECT_EQ(ReadAll(name), "\n  <DbInfo>\n  <DocType>HTML</DocType>\n\n  <MagicNumber>7</MagicNumber>\n</DbInfo>\n");
}

TEST(RegistryTreeTest, IniAndTaggedText) {
  TempDir dir;
  // Lines that begin with # or ; and lines without an equals sign are skipped, so WriteIni gives
  // none of them back.
  dir.Write("a.ini", "# comment\n[Main]\nname=x,y\nbad line\n;also\n[Other]\nk=v\n");
  REGISTRY tree("root");
  tree.LoadIni(STRING(dir.File("a.ini").c_str()), STRINGLIST());
  EXPECT_EQ(Joined(Values(tree, {"Main", "name"})), "x,y");
  std::ostringstream ini;
  tree.WriteIni(ini);
  EXPECT_EQ(ini.str(), "[Main]\nname=x,y\n[Other]\nk=v\n");
  // A key without values keeps its own line, so the key after it reads back as a key.
  tree.AddData(MakeList({"Main", "none"}), STRINGLIST());
  std::ostringstream again;
  tree.WriteIni(again);
  EXPECT_EQ(again.str(), "[Main]\nname=x,y\nnone=\n[Other]\nk=v\n");
  dir.Write("m.xml", "<?xml?><doc><title> Help </title><!-- c --><b>x</b></doc>");
  // Blanks around a text are trimmed, as Help shows, and the tree returned is the caller's to
  // delete.
  REGISTRY* meta = REGISTRY::ReadMeta(STRING(dir.File("m.xml").c_str()));
  EXPECT_EQ(Joined(Values(*meta, {"doc", "title"})), "Help");
  EXPECT_EQ(Joined(Values(*meta, {"doc", "b"})), "x");
  delete meta;
}

}  // namespace
