// Scripting.FileSystemObject reached late-bound, as modules create it: text files written
// and read in the code page with CR LF, file and folder operations, and their errors.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "com/late.h"
#include "com/registry.h"
#include "files/FileSystemObject.h"
#include "testing/temp_dir.h"

namespace files {
namespace {

// Drives the scripting file-system object by member name and compares the results with the real
// bytes on disk. Each test gets its own temporary folder and object; Make and Bytes reach the disk
// without going through the object, so its writing and its reading are tested separately. Paths
// are joined with a backslash to exercise the separator handling, and ErrorOf turns a raised error
// into its number.
class Fso : public ::testing::Test {
 protected:
  // Runs once before the first fixture is built, because the fso member already creates its object
  // by class name.
  static void SetUpTestSuite() { RegisterFilesClasses(com::ClassRegistry::Instance()); }

  testing_support::TempDir dir;
  com::ComPtr<com::IDispatch> fso = com::CreateObject("Scripting.FileSystemObject");

  // A path under the folder written the Windows way.
  std::string Win(const std::string& rel) const {
    std::string p = dir.path().string() + "\\" + rel;
    return p;
  }
  std::string Bytes(const std::string& rel) const {
    // Binary mode keeps CR LF and code page bytes as they are. A file that cannot be opened reads
    // as an empty text.
    std::ifstream in(dir / rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Make(const std::string& rel, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next call.
    std::ofstream(dir / rel, std::ios::binary) << bytes;
  }
  template <class F>
  static std::int32_t ErrorOf(F&& f) {
    try { f(); } catch (const com::ComError& e) { return e.number(); }
    // 0 stands for "no error raised", so an expected number also fails the test when the call
    // succeeds.
    return 0;
  }
};

TEST_F(Fso, WritesAnsiLinesWithCrLfReplacingTheFile) {
  Make("export.csv", "old content that must go");
  com::Variant ts = com::Call(fso, "OpenTextFile", Win("export.csv"), 2, true);
  com::Call(ts, "WriteLine", "\"Name\",\"Amount\"");
  // Texts are passed as UTF-8 and stored in the code page: C3 A9 (é) becomes the byte E9, and E2
  // 82 AC (€) becomes 80.
  com::Call(ts, "WriteLine", "\"Ren\xC3\xA9\",\"5 \xE2\x82\xAC\"");
  com::Call(ts, "Write", "tail");
  com::Call(ts, "Close");
  EXPECT_EQ(Bytes("export.csv"), "\"Name\",\"Amount\"\r\n\"Ren\xE9\",\"5 \x80\"\r\ntail");
}

TEST_F(Fso, CreateTextFileOverwritesOnlyWhenAsked) {
  com::Variant ts = com::Call(fso, "CreateTextFile", Win("trace.txt"), true);
  com::Call(ts, "Write", "log text");
  ts.Clear();  // released without Close: the file is still complete
  EXPECT_EQ(Bytes("trace.txt"), "log text");
  // The refusal must come before the file is touched, so the content is compared again afterwards.
  EXPECT_EQ(ErrorOf([&] { com::Call(fso, "CreateTextFile", Win("trace.txt"), false); }), 58);
  EXPECT_EQ(Bytes("trace.txt"), "log text");
}

TEST_F(Fso, ReadsAllAndLineByLine) {
  // Mixes CR LF, LF and CR, and leaves the last line without an ending.
  Make("saved.txt", "first\r\nsecond\nthird\rcaf\xE9");
  com::Variant ts = com::Call(fso, "OpenTextFile", Win("saved.txt"));
  // ReadAll keeps the line endings as stored and converts only the characters: E9 comes back as C3
  // A9.
  EXPECT_EQ(com::Call(ts, "ReadAll").ToString(), "first\r\nsecond\nthird\rcaf\xC3\xA9");
  EXPECT_TRUE(com::Get(ts, "AtEndOfStream").ToBool());

  // ReadAll has used up the first stream, so the file is opened again to read from the start.
  ts = com::Call(fso, "OpenTextFile", Win("saved.txt"), 1);
  std::vector<std::string> lines;
  while (!com::Get(ts, "AtEndOfStream").ToBool()) lines.push_back(com::Call(ts, "ReadLine").ToString());
  // CR LF counts as one ending; otherwise an empty line would appear after "first".
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", "caf\xC3\xA9"}));
  EXPECT_EQ(ErrorOf([&] { com::Call(ts, "ReadLine"); }), 62);
  // The stream was opened for reading, so writing to it is a bad file mode, 54.
  EXPECT_EQ(ErrorOf([&] { com::Call(ts, "Write", "x"); }), 54);
}

TEST_F(Fso, AppendsAndRoundTripsUnicode) {
  Make("log.txt", "a\r\n");
  // Mode 8 appends: the existing "a" line must still be there afterwards.
  com::Variant ts = com::Call(fso, "OpenTextFile", Win("log.txt"), 8);
  com::Call(ts, "WriteLine", "b");
  com::Call(ts, "Close");
  EXPECT_EQ(Bytes("log.txt"), "a\r\nb\r\n");
  EXPECT_EQ(ErrorOf([&] { com::Call(ts, "WriteLine", "c"); }), 54);  // closed

  ts = com::Call(fso, "CreateTextFile", Win("wide.txt"), true, true);
  com::Call(ts, "Write", "\xE2\x82\xAC\xF0\x9F\x98\x80");  // € and an emoji
  com::Call(ts, "Close");
  // FF FE is the byte order mark, AC 20 is U+20AC, and 3D D8 00 DE is the surrogate pair D83D DE00
  // for U+1F600, all low byte first. The length 8 is given because the text contains a zero byte.
  EXPECT_EQ(Bytes("wide.txt"), std::string("\xFF\xFE\xAC\x20\x3D\xD8\x00\xDE", 8));
  // The last argument, -1, opens the file as Unicode. The byte order mark must not show up in the
  // text read.
  ts = com::Call(fso, "OpenTextFile", Win("wide.txt"), 1, false, -1);
  EXPECT_EQ(com::Call(ts, "ReadAll").ToString(), "\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST_F(Fso, ExistenceWithEitherSeparator) {
  Make("a.txt", "x");
  std::filesystem::create_directory(dir / "sub");
  EXPECT_TRUE(com::Call(fso, "FileExists", Win("a.txt")).ToBool());
  EXPECT_FALSE(com::Call(fso, "FileExists", Win("sub")).ToBool());  // a folder is not a file
  EXPECT_FALSE(com::Call(fso, "FileExists", Win("missing.txt")).ToBool());
  // An empty path is answered with false instead of raising an error.
  EXPECT_FALSE(com::Call(fso, "FileExists", "").ToBool());
  EXPECT_TRUE(com::Call(fso, "FolderExists", Win("sub\\")).ToBool());
  EXPECT_FALSE(com::Call(fso, "FolderExists", Win("a.txt")).ToBool());
}

TEST_F(Fso, CopyMoveDelete) {
  Make("db.bds", "database");
  Make("db.bds.tmp1", "compacted");
  com::Call(fso, "CopyFile", Win("db.bds.tmp1"), Win("db.bds"), true);
  EXPECT_EQ(Bytes("db.bds"), "compacted");

  std::filesystem::create_directory(dir / "backup");
  // The trailing backslash makes the target a folder, so the copy keeps the name db.bds inside it.
  com::Call(fso, "CopyFile", Win("db.bds"), Win("backup\\"));
  EXPECT_EQ(Bytes("backup/db.bds"), "compacted");

  com::Call(fso, "MoveFile", Win("db.bds.tmp1"), Win("moved.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir / "db.bds.tmp1"));
  EXPECT_EQ(Bytes("moved.bin"), "compacted");

  com::Call(fso, "DeleteFile", Win("moved.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir / "moved.bin"));

  com::Call(fso, "CreateFolder", Win("new"));
  // A file inside shows that DeleteFolder removes contents too, not just empty folders.
  Make("new/inside.txt", "x");
  com::Call(fso, "DeleteFolder", Win("new"));
  EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

TEST_F(Fso, ErrorsCarryTheScriptingNumbers) {
  Make("a.txt", "a");
  Make("b.txt", "b");
  // Each call is stored as a function so that it runs inside ErrorOf, where its error can be
  // caught. The cases run in table order and share one folder.
  struct Case { const char* what; std::function<void()> call; std::int32_t number; };
  const Case cases[] = {
      {"open a missing file", [&] { com::Call(fso, "OpenTextFile", Win("none.txt")); }, 53},
      {"open in a missing folder", [&] { com::Call(fso, "OpenTextFile", Win("no\\x.txt"), 2, true); }, 76},
      {"bad mode", [&] { com::Call(fso, "OpenTextFile", Win("a.txt"), 3); }, 5},
      {"read past the end", [&] { com::Call(com::Call(fso, "OpenTextFile", Win("a.txt")), "ReadAll");
                                  // ReadAll on a.txt succeeds; the expected 62 comes from e.txt,
                                  // which is created and closed without a write and so is at its
                                  // end from the start.
                                  com::Call(com::Call(fso, "CreateTextFile", Win("e.txt")), "Close");
                                  com::Call(com::Call(fso, "OpenTextFile", Win("e.txt")), "ReadAll"); }, 62},
      {"copy a missing file", [&] { com::Call(fso, "CopyFile", Win("none.txt"), Win("c.txt")); }, 53},
      {"copy over without overwrite", [&] { com::Call(fso, "CopyFile", Win("a.txt"), Win("b.txt"), false); }, 58},
      {"copy into a missing folder", [&] { com::Call(fso, "CopyFile", Win("a.txt"), Win("no\\c.txt")); }, 76},
      {"move onto an existing file", [&] { com::Call(fso, "MoveFile", Win("a.txt"), Win("b.txt")); }, 58},
      {"delete a missing file", [&] { com::Call(fso, "DeleteFile", Win("none.txt")); }, 53},
      {"create an existing folder", [&] { com::Call(fso, "CreateFolder", dir.path().string()); }, 58},
      {"create under a missing folder", [&] { com::Call(fso, "CreateFolder", Win("no\\deeper")); }, 76},
      {"delete a missing folder", [&] { com::Call(fso, "DeleteFolder", Win("nofolder")); }, 76},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call), c.number) << c.what;
  // Both the refused copy and the refused move had b.txt as their target.
  EXPECT_EQ(Bytes("b.txt"), "b");  // refused operations changed nothing
  EXPECT_EQ(Bytes("a.txt"), "a");
}

TEST_F(Fso, PathMembersAndTempName) {
  EXPECT_EQ(com::Call(fso, "GetParentFolderName", "d:\\data\\mydb.bds").ToString(), "d:\\data");
  EXPECT_EQ(com::Call(fso, "GetFileName", "d:\\data\\mydb.bds").ToString(), "mydb.bds");
  EXPECT_EQ(com::Call(fso, "GetBaseName", "/x/mydb.bds").ToString(), "mydb");
  EXPECT_EQ(com::Call(fso, "GetExtensionName", "/x/mydb.bds").ToString(), "bds");
  EXPECT_EQ(com::Call(fso, "BuildPath", "/x", "y.txt").ToString(), "/x/y.txt");
  const std::string temp = com::Call(fso, "GetTempName").ToString();
  // The digits are random, so only the shape is checked: 3 letters, 5 digits and 4 characters of
  // extension make 12.
  ASSERT_EQ(temp.size(), 12u);
  EXPECT_TRUE(temp.starts_with("rad") && temp.ends_with(".tmp")) << temp;
}

}  // namespace
}  // namespace files
