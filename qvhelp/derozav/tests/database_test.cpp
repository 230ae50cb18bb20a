// The database object: its files, information, byte order and record maintenance.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "db/Idb.h"
#include "fixture.h"
#include "idb/Messages.h"

namespace {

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
    EXPECT_EQ(db.WriteDbInfo(), 1);
    EXPECT_FALSE(Exists(dir.File("qvp.dbi")));
  }
  {
    IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
    EXPECT_EQ(db.IsCompatible(), 0);
    db.ResetDatabase();
    db.SetDefaultDocType(STRING("html"));
    EXPECT_EQ(db.WriteDbInfo(), 1);
  }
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
  IDB db(STRING(dir.Path().c_str()), STRING("/elsewhere/qvp"));
  STRING name;
  db.MakeFileName(&name, ".inx");
  EXPECT_EQ(name.Str(), dir.Path() + "qvp.inx");
  for (int i = 0; i < 7; ++i) db.AddFieldDefinition([&] {
      FIELDDEF d;
      d.SetFieldName(STRING(("f" + std::to_string(i + 1)).c_str()));
      return d;
    }());
  db.GetFieldFileName(STRING("F7"), &name);
  EXPECT_EQ(name.Str(), dir.Path() + "qvp.007");
  db.GetFieldFileName(STRING("UNDEFINED"), &name);
  EXPECT_EQ(name.Str(), dir.Path() + "qvp.000");
  const struct { const char* file; int answer; } cases[] = {
      {"qvp.inx", 1}, {"qvp.012", 1}, {"qvp.sta", 1}, {"qvp.num", 0}, {"qvp.inx.1", 0}, {"QVP.inx", 0}, {"qvp.12", 0},
      {"qvp", 0}, {"other.inx", 0}};
  for (const auto& c : cases) EXPECT_EQ(db.IsDatabaseFile(STRING(c.file)), c.answer) << c.file;
}

TEST(DatabaseTest, MemoryBudgetHasAFloor) {
  TempDir dir;
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  const struct { unsigned asked, kept; } cases[] = {{0, 1048576}, {1048575, 1048576}, {1048576, 1048576}, {5000000, 5000000}};
  for (const auto& c : cases) {
    db.SetMemoryBudget(c.asked);
    EXPECT_EQ(db.GetMemoryBudget(), c.kept) << c.asked;
  }
}

TEST(DatabaseTest, BigEndianFilesAreSwappedBothWays) {
  TempDir dir;
  dir.Write("be.dbi", "+DbInfo\n +MagicNumber\n  +7\n +BigEndian\n  +1\n");
  IDB db(STRING(dir.Path().c_str()), STRING("be"));
  ASSERT_EQ(db.IsByteSwapped(), 1);
  FILE* f = std::fopen(dir.File("words").c_str(), "w+b");
  uint32_t words[2] = {0x01020304, 7};
  db.GpFwrite(words, 4, 2, f);
  std::rewind(f);
  uint32_t back[2] = {};
  db.GpFread(back, 4, 2, f);
  std::fclose(f);
  EXPECT_EQ(ReadAll(dir.File("words")), std::string("\x01\x02\x03\x04\0\0\0\x07", 8));
  EXPECT_EQ(back[0], 0x01020304u);
  EXPECT_EQ(back[1], 7u);
}

TEST(DatabaseTest, IndexingStateAndPanic) {
  TempDir dir;
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  EXPECT_EQ(db.ReadIndexingState(), 0);
  EXPECT_TRUE(db.WriteIndexingState(1));
  EXPECT_EQ(ReadAll(dir.File("qvp.sta")), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(db.ReadIndexingState(), 1);
  EXPECT_THROW(db.Panic("file.cpp", 12), derozav::EngineError);
}

TEST(DatabaseTest, APanicNamesItsPlaceAndTheLastSystemError) {
  TempDir dir;
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  IDB unwritable(STRING((dir.Path() + "/missing-folder").c_str()), STRING("qvp"));
  std::vector<std::string> traced;
  const auto previous = derozav::SetTraceSink([&](const std::string&, const std::string& l) { traced.push_back(l); });
  errno = ENOENT;
  EXPECT_THROW(db.Panic("file.cpp", 12), derozav::EngineError);
  EXPECT_FALSE(unwritable.WriteIndexingState(1));
  derozav::SetTraceSink(previous);
  EXPECT_EQ(traced, (std::vector<std::string>{
                        "\n?Panic in line 12 of file file.cpp\nUnexpected error condition: No such file or directory"}));
}

TEST(DatabaseTest, EveryDocTypeNameIsValid) {
  TempDir dir;
  IDB db(STRING(dir.Path().c_str()), STRING("qvp"));
  EXPECT_EQ(db.IsDocTypeValid(STRING("html")), 1);
  EXPECT_EQ(db.IsDocTypeValid(STRING("SGMLNORM")), 1);
  EXPECT_EQ(db.IsDocTypeValid(STRING("unknown")), 1);  // the default type answers
  for (const char* name : DOCTYPE_REGISTRY::Names()) EXPECT_EQ(db.IsDocTypeValid(STRING(name)), 1) << name;
}

}  // namespace
