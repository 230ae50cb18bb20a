// The database object: its files, information, byte order and record maintenance.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "db/Idb.h"
#include "doctype_fixture.h"
#include "fixture.h"
#include "idb/IrSet.h"
#include "idb/Messages.h"
#include "idb/SearchQuery.h"

namespace {

// A new database has no stored information and reports itself incompatible until it is reset. The
// three scopes reopen the same name in one folder, so each sees only what the one before it left
// on disk.
TEST(DatabaseTest, ResetMakesItCompatibleAndWritesOnlyWhatChanged) {
  TempDir dir;
  {
    IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
    EXPECT_EQ(db.IsCompatible(), 0);
    db.ResetDatabase();
    EXPECT_EQ(db.IsCompatible(), 1);
    STRING version;
    db.GetVersion(&version);
    EXPECT_EQ(version.Str(), "1.47i-NT");
    // The call reports success although nothing is written: a reset alone does not count as a
    // change, and so no qvp.dbi appears.
    EXPECT_EQ(db.WriteDbInfo(), 1);
    EXPECT_FALSE(Exists(dir.File("qvp.dbi")));
  }
  {
    IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
    // Incompatible again, because the reset in the first scope lived only in that object.
    EXPECT_EQ(db.IsCompatible(), 0);
    db.ResetDatabase();
    db.SetDefaultDocType(STRING("html"));
    EXPECT_EQ(db.WriteDbInfo(), 1);
  }
  // The default type was given as "html" and is stored in upper case. The empty option list still
  // gets one value line, which reads back as one empty entry.
  EXPECT_EQ(ReadAll(dir.File("qvp.dbi")),
            "+DbInfo\n +VersionNumber\n  +1.47i-NT\n +MagicNumber\n  +7\n +DocType\n  +HTML\n"
            " +DocTypeOptions\n  +\n +BigEndian\n  +0\n");
  STRINGLIST options;
  options.AddEntry("given=1");
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"), options);
  EXPECT_EQ(db.IsCompatible(), 1);
  STRING type;
  db.GetDefaultDocType(&type);
  EXPECT_EQ(type.Str(), "HTML");
  STRINGLIST got;
  db.GetDocTypeOptions(&got);
  STRING joined;
  got.Join(";", &joined);
  EXPECT_EQ(joined.Str(), ";given=1");  // the stored (empty) value, then the given option
}

TEST(DatabaseTest, NamesItsFiles) {
  TempDir dir;
  // The folder in the database name is dropped: the files land in the folder of the first
  // argument, under the bare name "qvp".
  IDB db(STRING(dir.Path().c_str()), STRING("/elsewhere/qvp"));
  STRING name;
  db.MakeFileName(&name, ".inx");
  EXPECT_EQ(name.Str(), dir.Path() + "qvp.inx");
  // Definitions are numbered in the order they are added, so F7 becomes 7 and F123 becomes 123.
  // That many are needed to reach a file extension without leading zeros.
  for (int i = 0; i < 123; ++i) db.AddFieldDefinition([&] {
      FIELDDEF d;
      d.SetFieldName(STRING(("f" + std::to_string(i + 1)).c_str()));
      return d;
    }());
  db.GetFieldFileName(STRING("F7"), &name);
  EXPECT_EQ(name.Str(), dir.Path() + "qvp.007");
  db.GetFieldFileName(STRING("F123"), &name);
  EXPECT_EQ(name.Str(), dir.Path() + "qvp.123");
  // An undefined field is not an error here: it gets number 0 and so the extension 000. A caller
  // that must tell the two apart has to check the field first.
  db.GetFieldFileName(STRING("UNDEFINED"), &name);
  EXPECT_EQ(name.Str(), dir.Path() + "qvp.000");
  // The match is on the whole name and on case. A numeric extension needs exactly three digits, so
  // "qvp.012" belongs and "qvp.12" does not; "qvp.inx.1" fails because text follows the extension.
  const struct { const char* file; int answer; } cases[] = {
      {"qvp.inx", 1}, {"qvp.012", 1}, {"qvp.sta", 1}, {"qvp.num", 0}, {"qvp.inx.1", 0}, {"QVP.inx", 0}, {"qvp.12", 0},
      {"qvp", 0}, {"other.inx", 0}};
  for (const auto& c : cases) EXPECT_EQ(db.IsDatabaseFile(STRING(c.file)), c.answer) << c.file;
}

TEST(DatabaseTest, MemoryBudgetHasAFloor) {
  TempDir dir;
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  // Requests below 1048576 are raised to it and larger ones are kept as given. The values just
  // below and exactly at the limit pin the boundary.
  const struct { unsigned asked, kept; } cases[] = {{0, 1048576}, {1048575, 1048576}, {1048576, 1048576}, {5000000, 5000000}};
  for (const auto& c : cases) {
    db.SetMemoryBudget(c.asked);
    EXPECT_EQ(db.GetMemoryBudget(), c.kept) << c.asked;
  }
}

TEST(DatabaseTest, BigEndianFilesAreSwappedBothWays) {
  TempDir dir;
  // The information file is written by hand so that the database opens with BigEndian set, without
  // a reset that would store 0.
  dir.Write("be.dbi", "+DbInfo\n +MagicNumber\n  +7\n +BigEndian\n  +1\n");
  IDB db(STRING(dir.Path().c_str()), STRING("be"));
  ASSERT_EQ(db.IsByteSwapped(), 1);
  FILE* f = std::fopen(dir.File("words").c_str(), "w+b");
  uint32_t words[2] = {0x01020304, 7};
  db.GpFwrite(words, 4, 2, f);
  // A stream opened for update must be repositioned between writing and reading, so the rewind is
  // required as well as giving the start position.
  std::rewind(f);
  uint32_t back[2] = {};
  db.GpFread(back, 4, 2, f);
  std::fclose(f);
  // The length 8 is passed because the bytes contain zeros; without it the string would end after
  // the first four. The high byte 01 comes first in the file, while both words read back with
  // their original values.
  EXPECT_EQ(ReadAll(dir.File("words")), std::string("\x01\x02\x03\x04\0\0\0\x07", 8));
  EXPECT_EQ(back[0], 0x01020304u);
  EXPECT_EQ(back[1], 7u);
}

TEST(DatabaseTest, IndexingStateAndPanic) {
  TempDir dir;
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  // With no state file the state reads as 0, the same as a stored 0 would.
  EXPECT_EQ(db.ReadIndexingState(), 0);
  EXPECT_TRUE(db.WriteIndexingState(1));
  // The state takes four bytes in the .sta file, low byte first, in contrast to the big-endian
  // words of the test above.
  EXPECT_EQ(ReadAll(dir.File("qvp.sta")), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(db.ReadIndexingState(), 1);
  EXPECT_THROW(db.Panic("file.cpp", 12), derozav::EngineError);
}

TEST(DatabaseTest, APanicNamesItsPlaceAndTheLastSystemError) {
  TempDir dir;
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  // The folder does not exist, so this object cannot create its state file.
  IDB unwritable(STRING((dir.Path() + "/missing-folder").c_str()), STRING("qvp"));
  std::vector<std::string> traced;
  const auto previous = derozav::SetTraceSink([&](const std::string&, const std::string& l) { traced.push_back(l); });
  // The last line of the panic message comes from errno, so it is set directly before the call; a
  // library call in between could change it.
  errno = ENOENT;
  EXPECT_THROW(db.Panic("file.cpp", 12), derozav::EngineError);
  // The failed write is reported by its return value alone. It runs while the sink is still
  // installed, so the single expected entry below also shows that it traces nothing.
  EXPECT_FALSE(unwritable.WriteIndexingState(1));
  // The sink holds a reference to the local vector and must be taken out before the test returns.
  derozav::SetTraceSink(previous);
  EXPECT_EQ(traced, (std::vector<std::string>{
                        "\n?Panic in line 12 of file file.cpp\nUnexpected error condition: No such file or directory"}));
}

TEST(DatabaseTest, TheAbstractBaseReportsBinaryReadsAndWritesAsBadCalls) {
  // FieldDb does not override GpFwrite or GpFread, so the calls below reach the versions of its
  // base class.
  FieldDb base;
  std::vector<std::string> traced;
  const auto previous = derozav::SetTraceSink([&](const std::string&, const std::string& l) { traced.push_back(l); });
  uint32_t word = 7;
  EXPECT_EQ(base.GpFwrite(&word, 4, 1, stdout), 0u);
  EXPECT_EQ(base.GpFread(&word, 4, 1, stdin), 0u);
  derozav::SetTraceSink(previous);
  // The refused read leaves the caller's buffer as it was, so a caller has to look at the returned
  // count of 0.
  EXPECT_EQ(word, 7u);
  EXPECT_EQ(traced, (std::vector<std::string>{"Bad call to IDBOBJ::GpFwrite()", "Bad call to IDBOBJ::GpFread()"}));
  // The host's standard streams stay open for its later messages.
  EXPECT_GE(std::fprintf(stderr, "still open\n"), 0);
  EXPECT_EQ(std::fflush(stdout), 0);
}

TEST(DatabaseTest, EveryDocTypeNameIsValid) {
  TempDir dir;
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  EXPECT_EQ(db.IsDocTypeValid(STRING("html")), 1);
  EXPECT_EQ(db.IsDocTypeValid(STRING("SGMLNORM")), 1);
  // An answer of 1 therefore does not show that a name is registered.
  EXPECT_EQ(db.IsDocTypeValid(STRING("unknown")), 1);  // the default type answers
  for (const char* name : DOCTYPE_REGISTRY::Names()) EXPECT_EQ(db.IsDocTypeValid(STRING(name)), 1) << name;
}

// One document file of two records: "first second third\nmore\n" and "outside\n", at global
// position 1000. The text field TITLE has three occurrences inside the first record, one that
// starts inside it and ends in the second, and one inside the second. NOTE has one inside the
// first record, one running from it into the second and one inside the second: a halving
// search that meets the one running across first lands in the second record.
class FieldTextDatabase {
 public:
  FieldTextDatabase() : Db(STRING(Dir.Path().c_str()), STRING("f")) {
    Db.ResetDatabase();
    // Offsets in this text: "first" 0-4, "second" 6-11, "third" 13-17, "more" 19-22, "outside"
    // 24-30, with line ends at 18, 23 and 31. Changing the text means changing the record bounds
    // and the coordinates below.
    Dir.Write("doc.txt", "first second third\nmore\noutside\n");
    AddRecord("k1", 0, 23);
    AddRecord("k2", 24, 31);
    // Each pair is the inclusive start and end of one occurrence as global positions, sorted by
    // start. 1006 to 1011 is "second"; 1015 to 1030 starts in the middle of "third" and ends with
    // "outside".
    AddField("TITLE", {1000, 1004, 1006, 1011, 1013, 1017, 1015, 1030, 1024, 1030});
    AddField("NOTE", {1000, 1004, 1015, 1030, 1024, 1030});
  }
  RESULT Result(const char* key) {
    RESULT result;
    Db.GetResultByKey(STRING(key), &result);
    return result;
  }

  // Dir has to stay declared before Db: members are initialised in this order and Db's initialiser
  // reads the folder's path. In reverse, Db is destroyed while the folder object still exists.
  TempDir Dir;
  IDB Db;

 private:
  void AddField(const char* name, const std::vector<uint32_t>& pairs) {
    FIELDDEF def;
    def.SetFieldName(STRING(name));
    def.SetFieldType(STRING("TEXT"));
    // The definition must come before the file name is asked for. An undefined field would give
    // the name with extension 000, and the coordinates would go to the wrong file.
    Db.AddFieldDefinition(def);
    STRING file;
    Db.GetFieldFileName(STRING(name), &file);
    FILE* out = std::fopen(file.GetBuffer(), "wb");
    std::fwrite(pairs.data(), 4, pairs.size(), out);
    std::fclose(out);
  }
  // Puts a record straight into the document table, with no indexing run. The record bounds are
  // inclusive offsets within the file, the file bounds are global: local 24 is global 1024, and
  // the last byte 31 is 1031.
  void AddRecord(const char* key, uint32_t from, uint32_t to) {
    MDTRECORD r;
    r.SetKey(STRING(key));
    r.SetDocumentType(STRING("EMACSINFO"));
    r.SetPath(STRING(Dir.Path().c_str()));
    r.SetFileName(STRING("doc.txt"));
    r.SetGlobalFileStart(1000);
    r.SetGlobalFileEnd(1031);
    r.SetLocalRecordStart(from);
    r.SetLocalRecordEnd(to);
    Db.GetDocumentTable()->AddEntry(r);
  }
};

TEST(DatabaseTest, FieldTextsComeInFileOrderAndOnlyWhollyInsideTheRecord) {
  FieldTextDatabase t;
  struct Case {
    const char* key;
    const char* type;
    const char* text;
  } cases[] = {
      {"k1", "TEXT", "first|second|third"},  // the occurrence running into k2 is neither's
      {"k1", "title", "first|second|third"},
      {"k2", "TEXT", "outside"},
  };
  for (const Case& c : cases) {
    // The output starts with text in it, so a call that appended to it would fail the comparison.
    STRING text("x");
    // The type can be given as TEXT or as the field's own name, in either case, with the same
    // result: the occurrences joined by "|".
    EXPECT_EQ(t.Db.GetTypedFieldText(t.Result(c.key), STRING("title"), STRING(c.type), &text), 1) << c.key;
    EXPECT_EQ(text.Str(), c.text) << c.key;
  }
  STRING unchanged("kept");
  // For an unknown field the call returns 0 and leaves the output alone, so old text in it must
  // not be taken for a result.
  EXPECT_EQ(t.Db.GetFieldText(t.Result("k1"), STRING("nosuch"), &unchanged), 0);
  EXPECT_EQ(unchanged.Str(), "kept");
}

// A record has a field while any of its occurrences lies wholly inside the record, whichever
// occurrence a search meets first.
TEST(DatabaseTest, ARecordsFieldsAreThoseWithAnOccurrenceInsideIt) {
  FieldTextDatabase t;
  for (const char* key : {"k1", "k2"}) {
    FIELDDEFTABLE fields;
    t.Db.GetRecordFields(STRING(key), &fields);
    std::vector<std::string> names;
    for (int i = 1; i <= fields.GetTotalEntries(); ++i) {
      FIELDDEF def;
      STRING name;
      fields.GetEntry(i, &def);
      def.GetFieldName(&name);
      names.push_back(name.Str());
    }
    // The fields come in the order of their definition, not by name.
    EXPECT_EQ(names, (std::vector<std::string>{"TITLE", "NOTE"})) << key;
  }
  STRING text;
  // For k1 only 1000 to 1004 qualifies; 1015 to 1030 passes the record's end at 1023.
  EXPECT_EQ(t.Db.GetFieldText(t.Result("k1"), STRING("note"), &text), 1);
  EXPECT_EQ(text.Str(), "first");
}

TEST(DatabaseTest, PresentUpperCasesTheElementSetAndAnIncompatibleDatabaseFindsNothing) {
  FieldTextDatabase t;
  // The manual-file type presents its first line for "B" only: "b" reaches it as "B".
  const struct { const char* set; const char* out; } cases[] = {
      {"b", "first second third\n"}, {"B", "first second third\n"}, {"f", "first second third\nmore\n"}};
  for (const auto& c : cases) {
    STRING out;
    t.Db.Present(t.Result("k1"), STRING(c.set), &out);
    EXPECT_EQ(out.Str(), c.out) << c.set;
  }
  // Nothing named "never" was written to the folder, so this database stays incompatible; it is
  // not reset on purpose.
  IDB incompatible(STRING(t.Dir.Path().c_str()), STRING("never"));
  ASSERT_EQ(incompatible.IsCompatible(), 0);
  QUERYTERM term;
  term.SetTerm(STRING("first"));
  QUERYSTACK stack;
  stack.Push(&term);
  SEARCHQUERY query;
  query.SetQueryStack(stack);
  // The search hands over a set that the caller must delete, and gives an empty set, not null,
  // when the database cannot be searched.
  std::unique_ptr<IRSET> found(incompatible.Search(query));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetTotalEntries(), 0);
}

}  // namespace
