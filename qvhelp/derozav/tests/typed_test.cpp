// Typed field data: the sorted files and the numeric, date, spatial and phonetic searches.
#include <gtest/gtest.h>

#include <memory>

#include "db/Idb.h"
#include "fixture.h"
#include "idb/IrSet.h"
#include "index/TypedFields.h"

namespace {

// A database of records at global positions [100·i, 100·i + 99] whose typed fields are written
// straight into their data files, then sorted as an indexing run ends.
class TypedDatabase {
 public:
  // Record i gets the key r(i+1) and a block of 100 positions, so r2 holds 100 to 199. Nothing but
  // its position ties a typed value to its record.
  explicit TypedDatabase(int records) : Db(STRING(Dir.Path().c_str()), STRING("t")) {
    Db.ResetDatabase();
    for (int i = 0; i < records; ++i) {
      MDTRECORD r;
      r.SetKey(STRING(("r" + std::to_string(i + 1)).c_str()));
      r.SetLocalRecordStart(static_cast<uint32_t>(i * 100));
      r.SetLocalRecordEnd(static_cast<uint32_t>(i * 100 + 99));
      Db.GetDocumentTable()->AddEntry(r);
    }
  }
  // The type is registered twice, in the field definition and as a "field=type" entry of
  // FieldTypes. Numbers and Dates do this themselves; a test that writes its own table has to call
  // it first.
  void Define(const char* field, const char* type) {
    FIELDDEF def;
    def.SetFieldName(STRING(field));
    def.SetFieldType(STRING(type));
    Db.AddFieldDefinition(def);
    Db.FieldTypes().AddEntry((std::string(field) + "=" + type).c_str());
  }
  // value of record i (1-based)
  void Numbers(const char* field, std::vector<std::pair<int, double>> values) {
    Define(field, "NUM");
    NUMERICTABLE table;
    // Places the value ten positions into the record's block: record 3 gets (3 - 1) * 100 + 10 =
    // 210, inside 200 to 299.
    for (const auto& [record, value] : values) table.Entries().push_back({(record - 1) * 100 + 10, value});
    Write(field, table);
  }
  void Dates(const char* field, std::vector<std::tuple<int, double, double>> values) {
    Define(field, "DATE-RANGE");
    INTERVALTABLE table;
    for (const auto& [record, start, end] : values) table.Entries().push_back({(record - 1) * 100 + 10, start, end});
    Write(field, table);
  }
  template <typename Table>
  void Write(const char* field, Table& table) {
    STRING file;
    Db.GetFieldFileName(STRING(field), &file);
    table.SetFileName(file);
    table.WriteRaw();
  }
  void Sort() { Db.GetIndex()->SortFieldData(); }
  // Takes ownership of the set, so a search call can be passed in directly. A null set comes back
  // as an empty list, which makes the two look alike to a test that uses this.
  std::vector<int> Records(IRSET* found) {
    std::unique_ptr<IRSET> owned(found);
    std::vector<int> out;
    if (!found) return out;
    // The set is read from its last entry to its first and the expected lists ascend, so the tests
    // count on SortByIndex putting the highest index first.
    found->SortByIndex();
    for (int i = found->GetTotalEntries(); i >= 1; --i) {
      IRSETENTRY e;
      found->GetEntry(i, &e);
      out.push_back(e.GetMdtIndex());
    }
    return out;
  }
  // Has to stay ahead of Db: members are initialised in declaration order, and the constructor
  // hands Dir.Path() to Db. Db is also destroyed while Dir still exists.
  TempDir Dir;
  IDB Db;
};

using Records = std::vector<int>;

TEST(TypedFieldsTest, NumericRelations) {
  TypedDatabase t(3);
  t.Numbers("N", {{1, 1}, {2, 2}, {3, 3}});
  t.Sort();
  INDEX* index = t.Db.GetIndex();
  // Relations 1 to 5 stand for less, less or equal, equal, greater or equal, and greater; 7 is
  // none of them and finds nothing. The field is defined as N and searched as n, so its name
  // matches in either case.
  const struct { double key; int relation; Records found; } cases[] = {
      {2, 1, {1}}, {2, 2, {1, 2}}, {2, 3, {2}}, {2, 4, {2, 3}}, {2, 5, {3}},
      {0, 1, {}}, {10, 4, {}}, {0, 4, {1, 2, 3}}, {10, 1, {1, 2, 3}}, {2.5, 3, {}}, {2, 7, {}},
      // An equal search for a key below or above every value finds nothing.
      {0, 3, {}}, {10, 3, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t.Records(index->NumericSearch(c.key, STRING("n"), c.relation)), c.found) << c.key << " " << c.relation;
}

// Every relation against a plain scan of the values, on data with repeats, negatives, a value
// held by one record only and keys on, between and beyond the values.
TEST(TypedFieldsTest, NumericSearchesAgreeWithAScanOfTheValues) {
  const std::vector<double> values = {-3.5, 0, 0, 2, 7, 7, 7, 7.25, 19, 19, 40, 1e9};
  TypedDatabase t(static_cast<int>(values.size()));
  std::vector<std::pair<int, double>> held;
  for (std::size_t i = 0; i < values.size(); ++i) held.emplace_back(static_cast<int>(i) + 1, values[i]);
  std::reverse(held.begin(), held.end());  // appended out of value order
  t.Numbers("N", held);
  t.Sort();
  INDEX* index = t.Db.GetIndex();
  const auto holds = [](double v, double k, int relation) {
    switch (relation) {
      case 1: return v < k;
      case 2: return v <= k;
      case 3: return v == k;
      case 4: return v >= k;
      default: return v > k;
    }
  };
  // Key 7 with relation 3 has to find records 5, 6 and 7, and key 7.1 with relation 4 has to start
  // at record 8, past the whole run of equal values.
  for (double key : {-10.0, -3.5, -1.0, 0.0, 1.0, 2.0, 7.0, 7.1, 7.25, 19.0, 25.0, 40.0, 1e9, 2e9})
    for (int relation = 1; relation <= 5; ++relation) {
      Records expected;
      for (std::size_t i = 0; i < values.size(); ++i)
        if (holds(values[i], key, relation)) expected.push_back(static_cast<int>(i) + 1);
      EXPECT_EQ(t.Records(index->NumericSearch(key, STRING("N"), relation)), expected) << key << " " << relation;
    }
}

TEST(TypedFieldsTest, ValuesOfARecordAsText) {
  TypedDatabase t(3);
  t.Numbers("N", {{1, 1.5}, {3, 3}});
  t.Dates("D", {{2, 20240101, 20241231}});
  // A value on the record's very first byte belongs to it.
  t.Define("S", "NUM");
  NUMERICTABLE first;
  // Position 100 begins record 2, one past the end of record 1. Numbers would have put the value
  // at 110, away from that edge.
  first.Entries().push_back({100, 7});
  t.Write("S", first);
  t.Sort();
  // The type asked for decides the text: DATE-RANGE gives start and end with a space between, DATE
  // only the start of the same entry.
  struct Case {
    const char* key;
    const char* field;
    const char* type;
    int found;
    const char* text;
  } cases[] = {
      {"r1", "n", "num", 1, "1.500000"},
      {"r2", "N", "NUM", 0, ""},
      {"r2", "D", "DATE-RANGE", 1, "20240101.000000 20241231.000000"},
      {"r2", "D", "DATE", 1, "20240101.000000"},
      {"r2", "S", "NUM", 1, "7.000000"},
      {"r3", "S", "NUM", 0, ""},
  };
  for (const Case& c : cases) {
    RESULT result;
    t.Db.GetResultByKey(STRING(c.key), &result);
    // Preset so that a call which finds nothing has to clear the text, not merely leave it alone.
    STRING text("x");
    EXPECT_EQ(t.Db.GetTypedFieldText(result, STRING(c.field), STRING(c.type), &text), c.found) << c.key << c.field;
    EXPECT_EQ(text.Str(), c.text) << c.key << c.field;
  }
  FIELDDEFTABLE fields;
  t.Db.GetRecordFields(STRING("r2"), &fields);
  ASSERT_EQ(fields.GetTotalEntries(), 2);
  FIELDDEF def;
  STRING name;
  fields.GetEntry(1, &def);
  def.GetFieldName(&name);
  EXPECT_EQ(name.Str(), "D");
  fields.GetEntry(2, &def);
  def.GetFieldName(&name);
  EXPECT_EQ(name.Str(), "S");
}

TEST(TypedFieldsTest, TheSortedFileLayout) {
  TypedDatabase t(2);
  t.Numbers("N", {{2, 9.5}, {1, 4.0}});
  t.Sort();
  STRING file;
  t.Db.GetFieldFileName(STRING("N"), &file);
  const std::string bytes = ReadAll(file.Str());
  // Four bytes of header, then the two entries twice, by value and by position. An entry is a
  // 4-byte position and an 8-byte double, so the size is 4 + 4 * 12 = 52.
  ASSERT_EQ(bytes.size(), 4u + 4 * 12);
  NUMERICTABLE byValue, byGp;
  byValue.SetFileName(file);
  byGp.SetFileName(file);
  ASSERT_EQ(byValue.LoadTable(0, -1, 0), 2);
  ASSERT_EQ(byGp.LoadTable(0, -1, 1), 2);
  EXPECT_EQ(byValue.GetValue(0), 4.0);
  EXPECT_EQ(byValue.GetGp(0), 10);
  EXPECT_EQ(byGp.GetGp(0), 10);
  EXPECT_EQ(byGp.GetGp(1), 110);
  // A file shorter than its header holds no records.
  t.Dir.Write("short", "ab");
  NUMERICTABLE shortTable;
  shortTable.SetFileName(STRING(t.Dir.File("short").c_str()));
  EXPECT_EQ(shortTable.LoadTable(0, -1, 0), 0);
  int at = 5;
  EXPECT_EQ(shortTable.FindValue(1.0, 1, &at), 0);
  EXPECT_EQ(at, -1);
  // A relation that is no boundary is refused as such also where there is nothing to search.
  const std::string empty = t.Dir.Write("empty", std::string(4, '\0'));
  for (const std::string& name : {t.Dir.File("short"), empty}) {
    at = 5;
    // One capture spans both calls, so the message is expected twice. Relation 3 asks for
    // equality, which marks no boundary, and gives -1; relation 1 on the short file gave 0.
    testing::internal::CaptureStderr();
    EXPECT_EQ(NUMERICTABLE::FindValue(STRING(name.c_str()), 1.0, 3, &at), -1) << name;
    EXPECT_EQ(INTERVALTABLE::FindValue(STRING(name.c_str()), 1.0, 3, 0, &at), -1) << name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Hideous Matching Error\nHideous Matching Error\n") << name;
    EXPECT_EQ(at, -1) << name;
  }
}

// Sorted files written the way an indexing run ends: numbers (position, value) and dates
// (position, start, end), each table written after sorting it.
struct SortedFiles {
  SortedFiles() {
    numbers.SetFileName(STRING(dir.File("n").c_str()));
    // By value these read 1, 2, 2, 3 and by position 10, 20, 30, 40, so the two orders differ and
    // a search in the wrong copy shows.
    numbers.Entries() = {{40, 1}, {10, 2}, {30, 2}, {20, 3}};
    numbers.SortByValue();
    numbers.WriteTable(0);
    numbers.SortByGp();
    // The argument counts the entries ahead of this copy: position order starts after the 4
    // entries in value order. The three copies of the dates start at 0, 3 and 6.
    numbers.WriteTable(numbers.GetCount());
    dates.SetFileName(STRING(dir.File("d").c_str()));
    dates.Entries() = {{30, 2005, 2006}, {10, 2000, 2001}, {20, 2003, 2010}};
    dates.SortByStart();
    dates.WriteTable(0);
    dates.SortByEnd();
    dates.WriteTable(dates.GetCount());
    dates.SortByGp();
    dates.WriteTable(2 * dates.GetCount());
  }
  TempDir dir;
  NUMERICTABLE numbers;
  INTERVALTABLE dates;
};

TEST(TypedFieldsTest, BoundarySearchesInEveryArgumentForm) {
  SortedFiles f;
  // table: 0 values, 1 positions of the numbers; 2 starts, 3 ends, 4 positions of the dates.
  // When every entry satisfies the relation the boundary is found at the end it reaches; only
  // the start table of dates answers that case at once (1 or 0, no index).
  const struct { int table; double key; int relation; int answer; int index; } cases[] = {
      {0, 2, 1, 2, 0},   {0, 2, 2, 2, 2},    {0, 2, 4, 2, 1},    {0, 2, 5, 2, 3},
      {0, 0, 1, 0, -1},  {0, 10, 1, 2, 3},  {0, 10, 4, 1, -1},  {0, 0, 4, 2, 0},
      {0, 2, 3, -1, -1}, {1, 25, 1, 2, 1},   {1, 25, 5, 2, 2},   {1, 40, 5, 1, -1},
      {1, 5, 4, 2, 0},  {2, 2004, 1, 2, 1}, {2, 2004, 4, 2, 2}, {2, 1990, 4, 0, -1},
      {2, 2020, 1, 1, -1}, {2, 1990, 1, 0, -1}, {3, 2006, 2, 2, 1}, {3, 2006, 5, 2, 2},
      {3, 2011, 5, 1, -1}, {4, 20, 4, 2, 1},
  };
  for (const auto& c : cases) {
    // No row expects index 9, so a 9 left over means that the call did not touch its output.
    int member = 9, named = 9, outputFirst = 9;
    int a = 0, b = 0, d = 0;
    const auto gp = static_cast<int32_t>(c.key);
    const STRING& nf = f.numbers.GetFileName();
    const STRING& df = f.dates.GetFileName();
    switch (c.table) {
      case 0:
        a = f.numbers.FindValue(c.key, c.relation, &member);
        b = NUMERICTABLE::FindValue(nf, c.key, c.relation, &named);
        d = NUMERICTABLE::FindValue(&outputFirst, nf, c.key, c.relation);
        break;
      case 1:
        a = f.numbers.FindGp(gp, c.relation, &member);
        b = NUMERICTABLE::FindGp(nf, gp, c.relation, &named);
        d = NUMERICTABLE::FindGp(&outputFirst, nf, gp, c.relation);
        break;
      case 2:
      case 3:
        a = f.dates.FindValue(c.key, c.relation, c.table - 2, &member);
        b = INTERVALTABLE::FindValue(df, c.key, c.relation, c.table - 2, &named);
        d = INTERVALTABLE::FindValue(&outputFirst, df, c.key, c.relation, c.table - 2);
        break;
      default:
        a = f.dates.FindGp(gp, c.relation, &member);
        b = INTERVALTABLE::FindGp(df, gp, c.relation, &named);
        d = INTERVALTABLE::FindGp(&outputFirst, df, gp, c.relation);
    }
    const std::vector<int> got{a, member, b, named, d, outputFirst};
    // The output-first form answers -1 without searching and leaves its index alone.
    const std::vector<int> expected{c.answer, c.index, c.answer, c.index, -1, 9};
    EXPECT_EQ(got, expected) << "table " << c.table << " key " << c.key << " relation " << c.relation;
  }
  int at = 9;
  EXPECT_EQ(NUMERICTABLE::FindValue(STRING(f.dir.File("missing").c_str()), 1.0, 1, &at), -1);
  EXPECT_EQ(at, -1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(f.dates.FindValue(2004, 3, 0, &at), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Hideous Matching Error\n");
}

// Tables whose walk range can be set.
template <typename Table>
struct RangedTable : Table {
  using Table::SetRange;
};

TEST(TypedFieldsTest, TheEntryWalk) {
  RangedTable<NUMERICTABLE> table;
  table.Entries() = {{10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}};
  // ResetCursor returns the first position of the range and GetNextGp the following ones. Both use
  // -1 as the end mark, so the walk needs no count.
  const auto walk = [](auto& t) {
    std::vector<int32_t> gps;
    for (int32_t gp = t.ResetCursor(); gp != -1; gp = t.GetNextGp()) gps.push_back(gp);
    EXPECT_EQ(t.GetNextGp(), -1);  // stays at the end
    return gps;
  };
  EXPECT_EQ(walk(table), std::vector<int32_t>{});  // no range yet
  // Start and end are zero-based and inclusive. An end of -1 means the last entry and an end
  // beyond it is cut, while a start of -1 or past the last entry gives nothing. The range 3 to 1
  // is empty, so excluding it keeps all five entries.
  const struct { int start, end; bool exclude; std::vector<int32_t> gps; } cases[] = {
      {1, 3, false, {20, 30, 40}}, {1, 3, true, {10, 50}},   {2, -1, false, {30, 40, 50}},
      {0, -1, true, {}},           {3, 10, false, {40, 50}}, {4, 4, true, {10, 20, 30, 40}},
      {-1, 3, false, {}},          {5, 7, false, {}},        {3, 1, false, {}},
      {3, 1, true, {10, 20, 30, 40, 50}},
  };
  for (const auto& c : cases) {
    table.SetRange(c.start, c.end, c.exclude);
    EXPECT_EQ(walk(table), c.gps) << c.start << ".." << c.end << (c.exclude ? " excluded" : "");
    EXPECT_EQ(walk(table), c.gps) << "walked again after ResetCursor";
  }
  RangedTable<INTERVALTABLE> dates;
  dates.Entries() = {{7, 2000, 2001}, {8, 2002, 2003}};
  dates.SetRange(1, 1, false);
  EXPECT_EQ(walk(dates), std::vector<int32_t>{8});
}

TEST(TypedFieldsTest, DumpingARangeOfEntries) {
  SortedFiles f;
  // The range includes from but not to: 1 to 3 prints indexes 1 and 2 in position order. Limits
  // outside the table are cut to it, so 3 to 99 prints the fourth number but nothing for the three
  // dates.
  const struct { int from, to; const char* numbers; const char* dates; } cases[] = {
      {1, 3, "start: 20 value: 3.00\nstart: 30 value: 2.00\n", "ptr: 20 [2003.000000,2010.000000]\n"
                                                               "ptr: 30 [2005.000000,2006.000000]\n"},
      {-2, 1, "start: 10 value: 2.00\n", "ptr: 10 [2000.000000,2001.000000]\n"},
      {3, 99, "start: 40 value: 1.00\n", ""},
      {2, 2, "", ""},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    f.numbers.Dump(c.from, c.to);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.numbers) << c.from << ".." << c.to;
    testing::internal::CaptureStdout();
    f.dates.Dump(c.from, c.to);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.dates) << c.from << ".." << c.to;
  }
}

TEST(TypedFieldsTest, ALaterRunSortsOldAndNewRecordsTogether) {
  TypedDatabase t(3);
  t.Numbers("N", {{1, 1}, {2, 2}});
  t.Sort();
  // Has to come before the append: a sorted file holds its entries twice, and one added at the end
  // would stand behind the position order only.
  t.Db.GetIndex()->UnsortFieldData();
  STRING file;
  t.Db.GetFieldFileName(STRING("N"), &file);
  FILE* raw = std::fopen(file.GetBuffer(), "ab");
  const int32_t gp = 210;
  const double value = 3;
  // Position and value are written one by one because an entry is packed into 12 bytes, while a
  // struct of the two may be padded. Position 210 lies in record 3.
  std::fwrite(&gp, 4, 1, raw);
  std::fwrite(&value, 8, 1, raw);
  std::fclose(raw);
  t.Sort();
  EXPECT_EQ(t.Records(t.Db.GetIndex()->NumericSearch(0, STRING("N"), 4)), (Records{1, 2, 3}));
  EXPECT_EQ(t.Records(t.Db.GetIndex()->NumericSearch(3, STRING("N"), 3)), Records{3});
}

TEST(TypedFieldsTest, EqualValuesAndFieldsWithoutAType) {
  TypedDatabase t(4);
  t.Numbers("N", {{1, 5}, {2, 7}, {3, 7}, {4, 7}});
  t.Sort();
  INDEX* index = t.Db.GetIndex();
  // An equal search returns the whole run of 7s. Key 6 lies between the values, so equality finds
  // nothing there while less still finds record 1.
  EXPECT_EQ(t.Records(index->NumericSearch(7, STRING("N"), 3)), (Records{2, 3, 4}));
  EXPECT_EQ(t.Records(index->NumericSearch(6, STRING("N"), 3)), Records{});
  EXPECT_EQ(t.Records(index->NumericSearch(6, STRING("N"), 1)), Records{1});
  EXPECT_EQ(t.Records(index->NumericSearch(4, STRING("N"), 5)), (Records{1, 2, 3, 4}));
  EXPECT_EQ(t.Records(index->NumericSearch(5, STRING("N"), 1)), Records{});
  EXPECT_EQ(t.Records(index->NumericSearch(7, STRING("UNTYPED"), 3)), Records{});
}

TEST(TypedFieldsTest, DateRelations) {
  TypedDatabase t(6);
  t.Dates("WHEN", {{1, 20050615, 20050615},
                   {2, 2004, 2006},
                   {3, 2003, 2004},
                   {4, 1999, 100000001.0},  // runs to the present
                   {5, 2000, 2000},
                   {6, 2010, 2010}});
  t.Sort();
  INDEX* index = t.Db.GetIndex();
  // Year 2005 under relation 3 finds the entries that include it: the day in June 2005, the span
  // 2004 to 2006 and the open one from 1999. Relation 1 with 200506 leaves out record 1, whose day
  // falls in that same month.
  const struct { const char* term; int relation; int structure; Records found; } cases[] = {
      {"2005", 3, 5, {1, 2, 4}},
      {"2000", 4, 5, {2, 3, 4, 5, 6, 1}},
      {"200506", 1, 5, {2, 3, 4, 5}},
      {"2011", 3018, 5, {}},
      {"2009", 3017, 5, {6}},
      {"2004/2005", 16, 115, {1, 2, 3}},
      {"2004 2006", 3016, 210, {1}},
      {"19990101", 99, 5, {}},
  };
  for (const auto& c : cases) {
    Records found = t.Records(index->DateSearch(STRING(c.term), STRING("when"), c.relation, c.structure));
    Records expected = c.found;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.term << " " << c.relation;
  }
  // Compared with nullptr directly, since Records would turn null into an empty list. An untyped
  // field and a term that is no date both give null.
  EXPECT_EQ(index->DateSearch(STRING("2005"), STRING("UNTYPED"), 3, 5), nullptr);
  EXPECT_EQ(index->DateSearch(STRING("12"), STRING("WHEN"), 3, 5), nullptr);
}

TEST(TypedFieldsTest, ARangeConditionHoldsForOneOccurrence) {
  TypedDatabase t(2);
  // The first record has dates before and after the range but none inside it.
  t.Dates("WHEN", {{1, 19900101, 19900101}, {1, 20200101, 20200101}, {2, 20040301, 20040301}});
  t.Sort();
  // In record 1 the 2020 date meets the lower bound and the 1990 date the upper one, so testing
  // the bounds separately and joining the records would include it.
  EXPECT_EQ(t.Records(t.Db.GetIndex()->DateSearch(STRING("2004/2005"), STRING("WHEN"), 16, 115)), Records{2});
  // A month compares with months only: the year 2010 is not before June 2005.
  TypedDatabase u(2);
  // As plain numbers 2010 is less than 200506, so comparing raw values would find record 1. Its
  // other date, 200601, is later than June 2005.
  u.Dates("WHEN", {{1, 2010, 2010}, {1, 200601, 200601}, {2, 200501, 200501}});
  u.Sort();
  EXPECT_EQ(u.Records(u.Db.GetIndex()->DateSearch(STRING("200506"), STRING("WHEN"), 1, 5)), Records{2});
}

TEST(TypedFieldsTest, BoxesOnBothSidesOfTheMeridian) {
  TypedDatabase t(3);
  // West, east, north and south of three boxes; the first two cross the query's northern edge.
  t.Numbers("WESTBC", {{1, 172}, {2, -178}, {3, 0}});
  t.Numbers("EASTBC", {{1, 178}, {2, -172}, {3, 10}});
  t.Numbers("NORTHBC", {{1, 30}, {2, 30}, {3, 30}});
  t.Numbers("SOUTHBC", {{1, 10}, {2, 10}, {3, 10}});
  t.Sort();
  // The arguments are the north, south, west and east edges. A west of 170 with an east of -170
  // runs over the 180 degree meridian, so the query reaches both 172 to 178 and -178 to -172.
  EXPECT_EQ(t.Records(t.Db.GetIndex()->SpatialSearch(20, -10, 170, -170)), (Records{1, 2}));
  EXPECT_EQ(t.Records(t.Db.GetIndex()->SpatialSearch(20, -10, -5, 5)), (Records{3}));
}

TEST(TypedFieldsTest, CompactionMovesTypedPositionsToo) {
  TypedDatabase t(3);
  t.Numbers("N", {{1, 1}, {2, 2}, {3, 3}});
  t.Sort();
  t.Db.DeleteRecord(STRING("r2"));
  // The old record 3 becomes record 2, and its value has to move along to be found under the new
  // index. No Sort follows, so Compact itself has to leave the sorted files searchable.
  EXPECT_EQ(t.Db.Compact(), 1);
  INDEX* index = t.Db.GetIndex();
  EXPECT_EQ(t.Records(index->NumericSearch(3, STRING("N"), 3)), Records{2});
  EXPECT_EQ(t.Records(index->NumericSearch(2, STRING("N"), 3)), Records{});
  EXPECT_EQ(t.Records(index->NumericSearch(0, STRING("N"), 4)), (Records{1, 2}));
}

TEST(TypedFieldsTest, PhoneticKeys) {
  const struct { const char* word; const char* key; } cases[] = {
      // Letters of one code collapse even across vowels: Tymczak is T520.
      {"ROBERT", "R163"}, {"rupert", "R163"}, {"LEE", "L000"}, {"Tymczak", "T520"}, {"a", "A000"}};
  for (const auto& c : cases) {
    STRING key;
    // A key is the first letter in upper case and three digits, filled with zeros. In Tymczak M
    // gives 5 and C, Z and K share one 2, which leaves one 0.
    PhoneticKey(STRING(c.word), &key);
    EXPECT_EQ(key.Str(), c.key) << c.word;
  }
}

}  // namespace
