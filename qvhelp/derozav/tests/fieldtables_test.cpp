// Field types, attribute lists, field tables and definitions, the document-type registry and the
// base document type.
#include <gtest/gtest.h>

#include <set>

#include <cstdio>
#include <cstring>

#include "db/DocTypeRegistry.h"
#include "fixture.h"
#include "idb/DocType.h"
#include "idb/IrSet.h"
#include "idb/FieldDefTable.h"
#include "idb/FieldTable.h"

namespace {

TEST(FieldTypesTest, FirstValueStaysAndNamesAreExact) {
  FIELDTYPES types;
  // The return value tells whether the name was already held: 0 for a new entry, 1 for a repeat,
  // whose type is dropped.
  EXPECT_EQ(types.AddEntry("TITLE=TEXT"), 0);
  EXPECT_EQ(types.AddEntry("TITLE=NUM"), 1);
  STRING value;
  types.GetValue("TITLE", &value);
  EXPECT_EQ(value.Str(), "TEXT");
  // The lookup is case-sensitive, and a miss clears the output: the "TEXT" from the lookup before
  // does not remain.
  types.GetValue("Title", &value);
  EXPECT_EQ(value.Str(), "");
}

TEST(FieldTypesTest, NamesWithTheSameHashAreTwoEntries) {
  // The hash adds c*c - i over the characters: "ABC" and "ACB" collide.
  const std::string second = "ACB";
  // Reordering letters changes neither the sum of the squares nor the sum of the subtracted
  // positions, so such names collide. The assertion guards the test: with unequal hashes the rest
  // would no longer exercise a collision.
  ASSERT_EQ(FIELDTYPES::Hash("ABC"), FIELDTYPES::Hash("ACB"));
  FIELDTYPES types(7);
  EXPECT_EQ(types.AddEntry("ABC=DATE"), 0);
  EXPECT_EQ(types.AddEntry((second + "=NUM").c_str()), 0);
  STRING value;
  types.GetValue("ABC", &value);
  EXPECT_EQ(value.Str(), "DATE");
  types.GetValue(second.c_str(), &value);
  EXPECT_EQ(value.Str(), "NUM");
}

TEST(AttributeListTest, GrowsAndFindsBySetAndType) {
  ATTRIBUTELIST list;
  // The arguments are set, type and value, so this stores types 10 to 16 with values 0 to 6 and
  // fills the initial seven places exactly. The eighth entry then forces growth by ten, to 17.
  for (int i = 0; i < 7; ++i) list.SetAttribute(STRING("set"), i + 10, i);
  EXPECT_EQ(list.GetCapacity(), 7);
  list.SetAttribute(STRING("set"), 99, 1);
  EXPECT_EQ(list.GetCapacity(), 17);
  list.SetFieldName(STRING("title"));
  STRING name;
  EXPECT_TRUE(list.GetFieldName(&name));
  EXPECT_EQ(name.Str(), "TITLE");
  list.SetRelation(4);
  EXPECT_EQ(list.GetRelation(), 4);
  EXPECT_FALSE(list.IsRightTruncated());
  list.SetRightTruncation(true);
  EXPECT_TRUE(list.IsRightTruncated());
  list.SetRightTruncation(false);
  EXPECT_FALSE(list.IsRightTruncated());
  // Starting from -1 shows that a failed lookup writes 0 to the output, so only the returned flag
  // tells a miss from a stored 0.
  int value = -1;
  EXPECT_FALSE(list.GetAttribute(STRING("other"), 10, &value));
  EXPECT_EQ(value, 0);
  // An entry of the private set answers for any set id when the value is given too.
  EXPECT_NE(list.Find(STRING("any"), 2, 4), 0);
}

// Right truncation is the value 1 of type 5 in the bib-1 set, set there even when a private-set
// entry of that type and value already answers the three-part find.
TEST(AttributeListTest, RightTruncationIsSetInTheBib1Set) {
  ATTRIBUTELIST list;
  // This entry alone already makes the list report right truncation, although nothing is set in
  // the bib-1 set yet.
  list.SetAttribute(STRING(kPrivateSet), 5, 1);
  ASSERT_TRUE(list.IsRightTruncated());
  list.SetRightTruncation(true);
  EXPECT_EQ(list.GetTotalEntries(), 2);
  // Find gives a position counted from 1, with 0 for not found: the bib-1 entry was appended as
  // the second. Setting it once more finds that entry and adds none.
  EXPECT_EQ(list.Find(STRING(kBib1Set), 5), 2);
  list.SetRightTruncation(true);
  EXPECT_EQ(list.GetTotalEntries(), 2);
}

// Assignment empties the list and appends the other's entries: the list keeps its own capacity
// and grows from it by ten.
TEST(AttributeListTest, AssignmentAppendsIntoTheListsOwnCapacity) {
  const auto filled = [](int n) {
    ATTRIBUTELIST list;
    for (int i = 0; i < n; ++i) list.SetAttribute(STRING("set"), i + 1, i);
    return list;
  };
  // An empty list has capacity 7 and one filled with 12 has 17. Assigning 3 to the latter keeps
  // 17, where a copied capacity would be 7; assigning 20 grows it once, to 27.
  const struct {
    int held, assigned, capacity;
  } cases[] = {{0, 3, 7}, {0, 10, 17}, {12, 3, 17}, {12, 20, 27}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " <- " + std::to_string(c.assigned));
    ATTRIBUTELIST list = filled(c.held);
    const ATTRIBUTELIST other = filled(c.assigned);
    list = other;
    EXPECT_EQ(list.GetTotalEntries(), c.assigned);
    EXPECT_EQ(list.GetCapacity(), c.capacity);
    int value = -1;
    // The last entry assigned has type n and value n - 1, so finding it shows that the copy
    // reached the end.
    EXPECT_TRUE(list.GetAttribute(STRING("set"), c.assigned, &value));
    EXPECT_EQ(value, c.assigned - 1);
  }
}

TEST(FieldTableTest, GrowsAndReadsBack) {
  TempDir dir;
  FIELDTABLE table;
  for (int i = 0; i < 250; ++i) {
    FIELD f;
    f.SetFieldName(STRING(("f" + std::to_string(i)).c_str()));
    table.AddEntry(f);
  }
  // The capacity is more than the 250 entries: room is added in blocks, not entry by entry.
  EXPECT_EQ(table.GetCapacity(), 300);
  FILE* file = std::fopen(dir.File("t").c_str(), "w+");
  table.Write(file);
  std::rewind(file);
  FIELDTABLE back;
  back.Read(file);
  std::fclose(file);
  ASSERT_EQ(back.GetTotalEntries(), 250);
  // Entries count from 1 while the names were made from 0, so entry 250 is F249.
  EXPECT_EQ(back.Entry(250).Name().Str(), "F249");
}

// Builds a definition; without a type no type attribute is set, and the written file then has one
// attribute for it and not two.
FIELDDEF Def(const char* name, const char* type = nullptr) {
  FIELDDEF def;
  def.SetFieldName(STRING(name));
  if (type) def.SetFieldType(STRING(type));
  return def;
}

TEST(FieldDefTableTest, NumbersByNameAndReadsBack) {
  TempDir dir;
  FIELDDEFTABLE table;
  table.AddEntry(Def("title"));
  table.AddEntry(Def("body", "num"));
  // Names are matched without regard to case, so this updates the first definition: it keeps
  // number 1 and gains the type TEXT, and the count stays at 2.
  table.AddEntry(Def("TITLE", "text"));
  ASSERT_EQ(table.GetTotalEntries(), 2);
  FIELDDEF out;
  table.GetEntryByName(STRING("title"), &out);
  EXPECT_EQ(out.GetFieldNumber(), 1);
  STRING type;
  out.GetFieldType(&type);
  EXPECT_EQ(type.Str(), "TEXT");
  table.AddEntry(Def("tab\tend\t"));
  EXPECT_TRUE(table.IsChanged());
  const STRING file(dir.File("db.dfd").c_str());
  ASSERT_TRUE(table.Write(file));
  EXPECT_FALSE(table.IsChanged());
  // The file starts with the number of definitions. Each one then gives its field number, its
  // attribute count, and three lines per attribute: set, type and value. Type 1 carries the field
  // name and type 8 the field type. The inner tab of the third name has become a space and the
  // trailing one is gone.
  EXPECT_EQ(ReadAll(file.Str()),
            "3\n1\n2\n1.2.840.10003.3.1000.34.1\n1\nTITLE\n1.2.840.10003.3.1000.34.1\n8\nTEXT\n"
            "2\n2\n1.2.840.10003.3.1000.34.1\n1\nBODY\n1.2.840.10003.3.1000.34.1\n8\nNUM\n"
            "3\n1\n1.2.840.10003.3.1000.34.1\n1\nTAB END\n");
  FIELDDEFTABLE back;
  back.Read(file);
  ASSERT_EQ(back.GetTotalEntries(), 3);
  back.GetEntry(2, &out);
  EXPECT_EQ(out.GetFieldNumber(), 2);
  out.GetFieldType(&type);
  EXPECT_EQ(type.Str(), "NUM");
  FIELDDEFTABLE empty;
  // Writing an empty table succeeds by removing the file of that name, so that old definitions are
  // not read back later.
  ASSERT_TRUE(empty.Write(file));
  EXPECT_FALSE(Exists(file.Str()));
  // An empty table is not written, so its changed flag outlives the write: one emptied by
  // assignment after an addition stays changed.
  ASSERT_TRUE(back.Write(file));
  back.AddEntry(Def("extra"));
  back = empty;
  ASSERT_EQ(back.GetTotalEntries(), 0);
  ASSERT_TRUE(back.IsChanged());
  ASSERT_TRUE(back.Write(file));
  EXPECT_FALSE(Exists(file.Str()));
  EXPECT_TRUE(back.IsChanged());
}

// A file whose numbers are out of order (as another writer may leave it) reads back numbered
// 1, 2 in file order; the table grows by 500 and, with all 999 numbers taken, stores the next
// definition under 0.
TEST(FieldDefTableTest, ReadRenumbersInFileOrderAndAFullTableGivesZero) {
  TempDir dir;
  // The stored numbers 7 and 3 are ignored in favour of the position in the file, so a field's
  // number can change by reading it.
  dir.Write("db.dfd", "2\n7\n1\n1.2.840.10003.3.1000.34.1\n1\nÉTÉ\n3\n1\n1.2.840.10003.3.1000.34.1\n1\nBODY\n");
  FIELDDEFTABLE table;
  table.Read(STRING(dir.File("db.dfd").c_str()));
  ASSERT_EQ(table.GetTotalEntries(), 2);
  EXPECT_FALSE(table.IsChanged());
  FIELDDEF out;
  STRING name;
  for (const auto& [n, expected] : {std::pair{1, "ÉTÉ"}, std::pair{2, "BODY"}}) {
    table.GetEntry(n, &out);
    out.GetFieldName(&name);
    EXPECT_EQ(out.GetFieldNumber(), n);
    EXPECT_EQ(name.Str(), expected);
  }
  for (int i = 3; i <= 999; ++i) table.AddEntry(Def(("f" + std::to_string(i)).c_str()));
  EXPECT_EQ(table.GetCapacity(), 1000);
  // 0 means that no number is left. The definition added next is still stored and found by name,
  // so the count goes on to 1000.
  EXPECT_EQ(table.GetNextFieldNumber(), 0);
  table.AddEntry(Def("last"));
  table.GetEntryByName(STRING("last"), &out);
  EXPECT_EQ(out.GetFieldNumber(), 0);
  EXPECT_EQ(table.GetTotalEntries(), 1000);
}

TEST(FieldDefTableTest, AnUncreatableFileIsAFailureNotAnExit) {
  TempDir dir;
  dir.Write("plain", "x");
  FIELDDEFTABLE table;
  table.AddEntry(Def("title"));
  // "plain" is an ordinary file, so no file can be created beneath it. The changed flag stays set,
  // and the definitions still count as unsaved.
  EXPECT_FALSE(table.Write(STRING(dir.File("plain/db.dfd").c_str())));
  EXPECT_TRUE(table.IsChanged());
}

class NoDb : public IDBOBJ {
 public:
  void AddFieldDefinition(const FIELDDEF&) override {}
  int IsStopWord(const char*, int) override { return 0; }
  int ParseWords(const STRING&, char*, int, int, int*, int) override { return 0; }
  // The answer repeats the name of the requested field, which lets the tests see which field a
  // document type asked for.
  int GetFieldText(const RESULT&, const STRING& field, STRING* out) override {
    *out = ("field:" + field.Str()).c_str();
    return 1;
  }
};

TEST(DocTypeRegistryTest, ListsAllNamesAndSharesOneObjectPerName) {
  NoDb db;
  DOCTYPE_REGISTRY registry(&db);
  STRINGLIST names;
  registry.ListNames(&names);
  ASSERT_EQ(names.GetTotalEntries(), 37);
  STRING name;
  names.GetEntry(1, &name);
  EXPECT_EQ(name.Str(), "SIMPLE");
  names.GetEntry(37, &name);
  EXPECT_EQ(name.Str(), "CIPC");
  names.GetEntry(15, &name);
  EXPECT_EQ(name.Str(), "HTML");
  DOCTYPE* html = registry.GetDocType(STRING("html"));
  ASSERT_NE(html, nullptr);
  // The lookup ignores case and hands out the same object again, so state kept in a document type
  // is shared by all who ask for it.
  EXPECT_EQ(registry.GetDocType(STRING("Html")), html);
  EXPECT_EQ(registry.GetDocType(STRING("HTML")), html);
  EXPECT_NE(registry.GetDocType(STRING("SGMLNORM")), nullptr);
  EXPECT_EQ(registry.GetDocType(STRING("")), registry.GetDefault());
  EXPECT_EQ(registry.GetDocType(STRING("XYZ")), registry.GetDefault());
  std::set<DOCTYPE*> types;
  for (const char* typeName : DOCTYPE_REGISTRY::Names()) {
    DOCTYPE* type = registry.GetDocType(STRING(typeName));
    EXPECT_NE(type, nullptr) << typeName;
    // An unknown name quietly gets the default type, so a registered name without a type of its
    // own would show up only through this comparison.
    EXPECT_NE(type, registry.GetDefault()) << typeName;
    types.insert(type);
  }
  EXPECT_EQ(types.size(), 37u);  // one object per name
}

TEST(DocTypeTest, FindsWordStarts) {
  NoDb db;
  DOCTYPE base(&db);
  // The result is the number of words, or -1 when a word no longer fits within the limit; the
  // positions stored up to then stay valid. Positions are the start value plus the offset: in "ab
  // cd" the second word is at 1000 + 4.
  const struct { const char* text; int limit; int result; std::vector<int> positions; } cases[] = {
      {"", 10, 0, {}},
      {" .,- ", 10, 0, {}},
      {"ab  cd", 10, 2, {1000, 1004}},
      {"word", 10, 1, {1000}},
      {"ab cd", 1, -1, {1000}},
  };
  for (const auto& c : cases) {
    std::string buffer = c.text;
    // The list must hold at least as many entries as the largest limit in the table, which is 10.
    std::vector<int> list(10, -1);
    EXPECT_EQ(base.ParseWords(buffer.data(), static_cast<int>(buffer.size()), 1000, list.data(), c.limit), c.result)
        << c.text;
    list.resize(c.positions.size());
    EXPECT_EQ(list, c.positions) << c.text;
  }
}

// A stop word is asked about before the list is found full: it takes no entry, and so a full
// list ends the parse only at a word that would take one.
class StopWordDb : public NoDb {
 public:
  // The word points into the middle of the buffer and is not ended by a zero, so the remaining
  // length is checked before two characters are compared.
  int IsStopWord(const char* word, int left) override { return left >= 2 && std::strncmp(word, "cd", 2) == 0; }
};

TEST(DocTypeTest, SkipsStopWordsBeforeTheListIsFull) {
  StopWordDb db;
  DOCTYPE base(&db);
  // With room for one entry, "ab cd" still succeeds because the stop word needs no place, while
  // the "ef" after it does and gives -1.
  const struct { const char* text; int limit; int result; std::vector<int> positions; } cases[] = {
      {"ab cd", 1, 1, {1000}},
      {"cd ab", 10, 1, {1003}},
      {"ab cd ef", 1, -1, {1000}},
  };
  for (const auto& c : cases) {
    std::string buffer = c.text;
    std::vector<int> list(10, -1);
    // Capturing starts before the call, since the overflow message goes to standard output, and
    // must be ended in the same round: only one capture can be active at a time.
    testing::internal::CaptureStdout();
    EXPECT_EQ(base.ParseWords(buffer.data(), static_cast<int>(buffer.size()), 1000, list.data(), c.limit), c.result)
        << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.result < 0 ? "GpListSize >= GpLength\n" : "") << c.text;
    list.resize(c.positions.size());
    EXPECT_EQ(list, c.positions) << c.text;
  }
}

TEST(DocTypeTest, NormalisesParsesNumbersAndPresents) {
  NoDb db;
  DOCTYPE base(&db);
  char buffer[] = "Ab-CX";
  // The length 4 leaves out the X, and the byte behind the normalised text becomes the terminating
  // zero. The buffer therefore needs one byte more than the length passed.
  base.NormalizeBuffer(buffer, 4);
  EXPECT_STREQ(buffer, "ab c");
  EXPECT_DOUBLE_EQ(base.ParseNumeric("12.5"), 12.5);
  EXPECT_DOUBLE_EQ(base.ParseNumeric("12 kg"), 0.0);
  EXPECT_DOUBLE_EQ(base.ParseNumeric("-3"), -3.0);
  RESULT result;
  result.SetPath(STRING("/help/"));
  result.SetFileName(STRING("a.qvc"));
  STRING out;
  base.Present(result, STRING("B"), &out);
  // Element set "B" presents the file name; another one is taken as a field name and answered with
  // that field's text.
  EXPECT_EQ(out.Str(), "a.qvc");
  base.Present(result, STRING("f"), &out);
  EXPECT_EQ(out.Str(), "field:f");
  IRSET found(&db);
  EXPECT_EQ(base.AfterSearching(&found), &found);
  EXPECT_EQ(base.IsFieldAccepted(STRING("any field")), 1);
  REGISTRY* locator = base.GetRecordLocator(RECORD(), STRING(""), nullptr);
  STRINGLIST title;
  locator->GetData(MakeList({"locator", "title"}), &title);
  STRING t;
  title.GetEntry(1, &t);
  EXPECT_EQ(t.Str(), "field:title");
  // The locator is a new object that belongs to the caller.
  delete locator;
}

}  // namespace
