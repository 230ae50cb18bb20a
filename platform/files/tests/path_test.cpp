// Path texts with either separator: the parts the file-system object answers, and joining.
#include <gtest/gtest.h>

#include "files/path.h"

namespace files {
namespace {

// Checks the path functions on plain texts, mixing both separators. Each table row gives an input
// and the expected result, and the failure message names the input so a broken row can be found.
// Nothing here touches the disk, so the paths need not exist.
TEST(PathParts, EitherSeparator) {
  struct Case { std::string_view path, parent, name, base, ext; };
  const Case cases[] = {
      {"d:\\data\\mydb.bds", "d:\\data", "mydb.bds", "mydb", "bds"},
      {"/home/ada/data/mydb.bds.bak", "/home/ada/data", "mydb.bds.bak", "mydb.bds", "bak"},
      {"/opt/app\\Data\\sample-data.zip", "/opt/app\\Data", "sample-data.zip", "sample-data", "zip"},
      {"C:\\Data\\", "C:\\", "Data", "Data", ""},  // a trailing separator is ignored
      {"/a", "/", "a", "a", ""},                  // the root keeps its separator
      {"/", "", "", "", ""},
      {"report.csv", "", "report.csv", "report", "csv"},
      {"archive.tar.gz", "", "archive.tar.gz", "archive.tar", "gz"},
      {"folder\\.hidden", "folder", ".hidden", "", "hidden"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    // All four parts are checked for every row, so a change to the shared trimming or separator
    // search shows up in each function it affects.
    EXPECT_EQ(ParentFolderName(c.path), c.parent) << c.path;
    EXPECT_EQ(FileName(c.path), c.name) << c.path;
    EXPECT_EQ(BaseName(c.path), c.base) << c.path;
    EXPECT_EQ(ExtensionName(c.path), c.ext) << c.path;
  }
}

TEST(PathParts, BuildPathUsesOneSeparator) {
  struct Case { std::string_view path, name, joined; };
  // When both sides bring a separator, the one at the end of the path wins: "/srv/data/" with
  // "\x.txt" keeps the slash.
  const Case cases[] = {
      {"C:\\Data", "x.txt", "C:\\Data\\x.txt"},
      {"/srv/data", "x.txt", "/srv/data/x.txt"},
      {"/srv/data/", "x.txt", "/srv/data/x.txt"},
      {"/srv/data/", "\\x.txt", "/srv/data/x.txt"},
      {"/srv/data", "/x.txt", "/srv/data/x.txt"},
      {"folder", "x.txt", "folder/x.txt"},
      {"", "x.txt", "x.txt"},
      {"/srv", "", "/srv"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildPath(c.path, c.name), c.joined) << c.path << " + " << c.name;
}

TEST(PathParts, NativePathTurnsBackslashes) {
  EXPECT_EQ(NativePath("/opt/app\\Data\\x.zip"), std::filesystem::path("/opt/app/Data/x.zip"));
  // Only the separators change; the leading ".." is not resolved.
  EXPECT_EQ(NativePath("..\\Cache"), std::filesystem::path("../Cache"));
}

}  // namespace
}  // namespace files
