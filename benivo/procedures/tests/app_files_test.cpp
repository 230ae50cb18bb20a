// The program's file work through the file-system library (AppFiles): each failure a caller
// can meet reaches it with the scripting runtime's number and the text its user has always
// read, whichever path was at fault; and the operations do their work on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "com/error.h"
#include "host_fixture.h"
#include "procedures/accessors.h"
#include "testing/temp_dir.h"

namespace benivo {
namespace {

namespace fs = std::filesystem;

class AppFilesTest : public testhost::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    std::ofstream(dir / "present.txt") << "one";
    std::ofstream(dir / "other.txt") << "two";
    fs::create_directory(dir / "folder");
  }
  // Gives the full path as text, in the same form that the expected error messages contain.
  std::string P(const std::string& name) const { return (dir / name).string(); }

  testing_support::TempDir dir;
};

TEST_F(AppFilesTest, FailuresCarryTheScriptingNumbersAndTexts) {
  const auto files = AppFiles();
  struct Case {
    const char* what;
    // Each call is wrapped so that it runs inside the loop's try block and not while the table is
    // being built.
    std::function<void()> action;
    int number;
    std::string description;
  };
  // The cases share one set of files and run in order, which works because each is expected to
  // fail without changing anything. The number tells which part is missing: 53 when the folder is
  // there but the file is not, 76 when the folder itself is missing. The text names the path at
  // fault, so a copy blocked by its target names the target.
  const Case cases[] = {
      {"copy of a missing file", [&] { files.CopyFile(P("missing.txt"), P("copy.txt"), false); }, 53,
       "File not found: " + P("missing.txt")},
      {"copy onto an existing file", [&] { files.CopyFile(P("present.txt"), P("other.txt"), false); }, 58,
       "File already exists: " + P("other.txt")},
      {"copy into a missing folder", [&] { files.CopyFile(P("present.txt"), P("nowhere/copy.txt"), false); }, 76,
       "Path not found: " + P("nowhere/copy.txt")},
      {"copy from a missing folder", [&] { files.CopyFile(P("nowhere/a.txt"), P("copy.txt"), false); }, 76,
       "Path not found: " + P("nowhere/a.txt")},
      {"move onto an existing file", [&] { files.MoveFile(P("present.txt"), P("other.txt")); }, 58,
       "File already exists: " + P("other.txt")},
      {"move of a missing file", [&] { files.MoveFile(P("missing.txt"), P("moved.txt")); }, 53,
       "File not found: " + P("missing.txt")},
      {"move into a missing folder", [&] { files.MoveFile(P("present.txt"), P("nowhere/moved.txt")); }, 76,
       "Path not found: " + P("nowhere/moved.txt")},
      {"delete of a missing file", [&] { files.DeleteFile(P("missing.txt")); }, 53, "File not found: " + P("missing.txt")},
      {"delete of a missing folder", [&] { files.DeleteFolder(P("nowhere")); }, 76, "Path not found: " + P("nowhere")},
      {"read of a missing file", [&] { files.ReadText(P("missing.txt")); }, 53, "File not found: " + P("missing.txt")},
      {"write into a missing folder", [&] { files.WriteText(P("nowhere/a.txt"), "x"); }, 76,
       "Path not found: " + P("nowhere/a.txt")},
      {"size of a missing file", [&] { files.FileSize(P("missing.txt")); }, 53, "File not found: " + P("missing.txt")},
      {"stream of a missing file", [&] { files.OpenForReading(P("missing.txt")); }, 53,
       "File not found: " + P("missing.txt")},
      {"stream of a folder", [&] { files.OpenForReading(P("folder")); }, 75, "Path/File access error: " + P("folder")},
      {"new file over an existing one", [&] { files.CreateNew(P("other.txt")); }, 58,
       "File already exists: " + P("other.txt")},
      {"stream into a missing folder", [&] { files.CreateForWriting(P("nowhere/a.txt")); }, 76,
       "Path not found: " + P("nowhere/a.txt")},
      {"tree copy of a missing folder", [&] { files.CopyFolder(P("nowhere"), P("copy"), true); }, 76,
       "Path not found: " + P("nowhere")},
      {"tree copy below a file", [&] { files.CopyFolder(P("folder"), P("present.txt/copy"), true); }, 58,
       "File already exists: " + P("present.txt/copy")},
  };
  for (const auto& c : cases) {
    try {
      c.action();
      // ADD_FAILURE records the missing error and goes on, so one bad case does not hide those
      // after it.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number) << c.what;
      EXPECT_EQ(e.description(), c.description) << c.what;
      // The source is checked too, since callers see it along with the number and the text.
      EXPECT_EQ(e.source(), "Scripting.FileSystemObject") << c.what;
    }
  }
  // Nothing was lost on the way: the targets kept their contents, the sources are still there.
  EXPECT_EQ(files.ReadText(P("other.txt")), "two");
  EXPECT_TRUE(files.FileExists(P("present.txt")));
}

TEST_F(AppFilesTest, OperationsWorkOnRealFiles) {
  const auto files = AppFiles();
  EXPECT_TRUE(files.FileExists(P("present.txt")));
  // FileExists denies a folder, while Exists accepts both kinds.
  EXPECT_FALSE(files.FileExists(P("folder")));
  EXPECT_TRUE(files.FolderExists(P("folder")));
  EXPECT_TRUE(files.Exists(P("folder")));
  // An empty path is answered with false and not with an error.
  EXPECT_FALSE(files.Exists(""));

  files.CopyFile(P("present.txt"), P("folder\\copy.txt"), false);  // either separator
  EXPECT_EQ(files.ReadText(P("folder/copy.txt")), "one");
  // With the last argument true, the existing copy is replaced: "one" becomes "two", whose three
  // bytes the size check counts.
  files.CopyFile(P("other.txt"), P("folder/copy.txt"), true);
  EXPECT_EQ(files.FileSize(P("folder/copy.txt")), 3);
  // The first path takes the place of the second, so present.txt now reads "two" and the copy is
  // gone.
  files.ReplaceFile(P("folder/copy.txt"), P("present.txt"));
  EXPECT_EQ(files.ReadText(P("present.txt")), "two");
  EXPECT_FALSE(files.FileExists(P("folder/copy.txt")));

  files.CreateFolders(P("a/b/c"));
  files.CreateFolders(P("a/b/c"));  // already there: no failure
  files.WriteText(P("a/b/c/x.dat"), "long text");
  files.WriteText(P("a/b/c/x.dat"), "short");  // truncated, not overwritten in place
  EXPECT_EQ(files.ReadText(P("a/b/c/x.dat")), "short");
  // The capital extension checks that "*.dat" matches without regard to case. The x.dat written
  // above lies one folder deeper and must not be listed.
  files.WriteText(P("a/b/y.DAT"), "");
  files.CreateFolders(P("a/b/z.dat"));  // a folder is not listed among the files
  auto names = files.FileNames(P("a/b"), "*.dat");
  // Sorting keeps the comparison independent of the order in which the file system lists names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, std::vector<std::string>{"y.DAT"});
  EXPECT_TRUE(files.FileNames(P("a/b"), "*.none").empty());
  // A missing folder gives an empty list here, where DeleteFolder and CopyFolder raise 76.
  EXPECT_TRUE(files.FileNames(P("nowhere"), "*").empty());

  files.MoveFile(P("a/b/y.DAT"), P("moved.dat"));
  EXPECT_TRUE(files.FileExists(P("moved.dat")));
  files.DeleteIfPresent(P("moved.dat"));
  // The second call finds nothing to delete and must still pass quietly.
  files.DeleteIfPresent(P("moved.dat"));
  EXPECT_FALSE(files.Exists(P("moved.dat")));
  // The folder still holds files and subfolders, so this shows that the whole tree goes.
  files.DeleteFolder(P("a"));
  EXPECT_FALSE(files.Exists(P("a")));
}

TEST_F(AppFilesTest, StreamsAndTreesWorkOnRealFiles) {
  const auto files = AppFiles();
  {
    auto out = files.CreateForWriting(P("other.txt"));  // emptied
    out.Write("0123456789");
    // Writing an empty text must add nothing, or the reads below would find other digits.
    out.Write("");
    out.Close();
  }
  auto in = files.OpenForReading(P("other.txt"));
  EXPECT_EQ(in.Read(4), "0123");
  // The position counts from the start of the file: four characters are already read, and 8 leaves
  // just "89".
  in.Seek(8);
  EXPECT_EQ(in.Read(4), "89");  // fewer at the end
  EXPECT_EQ(in.Read(4), "");
  in.Close();
  // The stream is a temporary that ends with the statement, so its text must have reached the file
  // without a call to Close.
  files.CreateNew(P("new.txt")).Write("made");
  EXPECT_EQ(files.ReadText(P("new.txt")), "made");

  const std::string name = files.UniqueTempName("Benivo", "jpg", P("folder"));
  // The name takes the first three letters of the prefix, then "~" and a four-digit number.
  EXPECT_EQ(name, P("folder") + "/Ben~0001.jpg");
  // The file has to be created for the number to count as taken; the next call then moves on to
  // 0002.
  files.CreateNew(name).Close();
  EXPECT_EQ(files.UniqueTempName("Benivo", "jpg", P("folder")), P("folder") + "/Ben~0002.jpg");

  // A tree: made below a missing destination, existing files replaced or kept as asked.
  files.CreateFolders(P("tree/sub"));
  files.CreateFolders(P("copy/deep"));
  files.WriteText(P("tree/a.txt"), "new a");
  files.WriteText(P("tree/sub/b.txt"), "new b");
  files.WriteText(P("copy/deep/a.txt"), "old a");
  // Without overwriting, the existing a.txt keeps "old a", yet the copy goes on and still brings
  // in sub/b.txt.
  files.CopyFolder(P("tree"), P("copy/deep"), false);
  EXPECT_EQ(files.ReadText(P("copy/deep/a.txt")), "old a");
  EXPECT_EQ(files.ReadText(P("copy/deep/sub/b.txt")), "new b");
  files.CopyFolder(P("tree"), P("copy/deep"), true);
  EXPECT_EQ(files.ReadText(P("copy/deep/a.txt")), "new a");
  // Neither "fresh" nor "one" exists yet, so both levels have to be made.
  files.CopyFolder(P("tree"), P("fresh/one"), true);
  EXPECT_EQ(files.ReadText(P("fresh/one/sub/b.txt")), "new b");
}

}  // namespace
}  // namespace benivo
