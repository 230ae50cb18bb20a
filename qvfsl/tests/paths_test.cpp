// Paths: the callers' own strings on this system, the path text procedures, temporary names
// and byte counts for display.
#include "fixture.h"

#include "Path.h"

namespace qvfsl::testing {
namespace {

TEST(PathTest, CallersPathsParseAsLocalPathsAnsweredWithSlashes) {
  const std::string appDir = "/opt/benivo";
  struct Case {
    std::string text, platform, name, extension, parent;
    int segments;
  } cases[] = {
      {appDir + "\\Help\\qvp", "/opt/benivo/Help/qvp", "qvp", "", "/opt/benivo/Help", 5},
      {appDir + "\\Data\\data-schema-sql.xml", "/opt/benivo/Data/data-schema-sql.xml", "data-schema-sql.xml", ".xml",
       "/opt/benivo/Data", 5},
      {appDir + "\\Help\\*.qvc", "/opt/benivo/Help/*.qvc", "*.qvc", ".qvc", "/opt/benivo/Help", 5},
      {appDir + "/update-log.xml", "/opt/benivo/update-log.xml", "update-log.xml", ".xml", "/opt/benivo", 4},
      {"/opt/benivo/Help/", "/opt/benivo/Help", "Help", "", "/opt/benivo", 4},
      {"/", "/", "", "", "", 1},
  };
  for (const auto& c : cases) {
    auto p = Path::New(c.text);
    EXPECT_EQ(p->GetPlatformPath(), c.platform) << c.text;
    EXPECT_EQ(p->Name(), c.name) << c.text;
    EXPECT_EQ(p->Extension(), c.extension) << c.text;
    EXPECT_EQ(p->SegmentCount(), c.segments) << c.text;
    EXPECT_EQ(p->RootPath(), "/") << c.text;
    EXPECT_TRUE(p->PathIsLogical()) << c.text;
    EXPECT_EQ(p->FullPath().find('\\'), std::string::npos) << c.text;
    auto parent = p->ParentPath();
    EXPECT_EQ(parent ? parent->FullPath() : std::string(), c.parent) << c.text;
  }
  EXPECT_TRUE(Path::New("/")->PathIsRoot());
  EXPECT_FALSE(Path::New("/opt")->PathIsRoot());
  EXPECT_EQ(Path::New("/opt/benivo")->Concat(true, {" Help\\sub ", "", "\\x.htm"}), "/opt/benivo/Help/sub/x.htm");
}

TEST(PathTest, OtherSyntaxesParseAsTheyAlwaysDid) {
  auto drive = Path::New("C:\\Data\\a.txt");
  EXPECT_EQ(drive->RootPath(), "C:\\");
  EXPECT_EQ(drive->RelativePath(), "\\Data\\a.txt");
  EXPECT_EQ(drive->GetPlatformPath(), "C:\\Data\\a.txt");
  auto share = Path::New("\\\\srv\\sh\\dir\\");
  EXPECT_TRUE(share->PathIsNetShare());
  EXPECT_EQ(share->RootPath(), "\\\\srv\\sh");
  EXPECT_EQ(share->RelativePath(), "\\dir");
  auto url = Path::New("ftp://host/pub/../a.txt");
  EXPECT_EQ(url->Protocol(), "ftp");
  EXPECT_EQ(url->GetPlatformPath(), "/a.txt");
  EXPECT_EQ(Path::New("ftp://host")->GetPlatformPath(), "/");
  for (const char* bad : {"", "relative\\x", "\\\\server"}) {
    try {
      Path::New(bad);
      ADD_FAILURE() << bad;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5) << bad;
    }
  }
}

TEST_F(LibraryTest, CallersStringsReachTheirFiles) {
  Write("Data/data-schema-sql.xml", "<schema/>");
  Write("Help/a.qvc", "<html>");
  EXPECT_TRUE(com::Call(fs_, "FolderExists", root_ + "\\Help").ToBool());
  EXPECT_TRUE(com::Call(fs_, "FileExists", root_ + "\\Data\\data-schema-sql.xml").ToBool());
  const com::Variant text = com::Call(fs_, "OpenTextStream", root_ + "\\Data\\data-schema-sql.xml");
  EXPECT_EQ(com::Call(text, "ReadToEnd").ToString(), "<schema/>");
  const com::Variant listing = com::Call(fs_, "EnumFolder", root_ + "\\Help", "*.qvc");
  EXPECT_EQ(com::Get(com::Get(listing, "ItemPath"), "FullPath").ToString(), At("Help/a.qvc"));
  EXPECT_EQ(com::Call(fs_, "GetPlatformPath", root_ + "\\Help\\qvp").ToString(), At("Help/qvp"));
}

TEST_F(LibraryTest, OperationsOnDriveAndSharePathsFailAsPathNotFound) {
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "DeleteFolderItem", "C:\\Data\\a.txt"); }), Win32(3));
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "CopyFolderItem", At("x"), "\\\\srv\\sh\\x", false); }), Win32(53));
  EXPECT_FALSE(com::Call(fs_, "FileExists", "C:\\Data\\a.txt").ToBool());
  EXPECT_FALSE(com::Get(com::Call(fs_, "GetFolderItem", "D:\\nothing"), "Exists").ToBool());
}

TEST_F(LibraryTest, PathTextProcedures) {
  struct Case { const char* member; const char* in; const char* out; } cases[] = {
      {"ParentFromPath", "/a", "/"},
      {"ParentFromPath", "/", ""},
      {"ParentFromPath", "/opt/app\\Help", "/opt/app"},
      {"ParentFromPath", "C:\\dir\\file.txt", "C:\\dir"},
      {"ParentFromPath", "C:\\", "C"},
      {"ParentFromPath", "ftp://host/dir", "ftp://host"},
      {"ParentFromPath", "ftp://host", ""},
      {"ParentFromPath", "ab", "ab"},
      {"NameFromPath", "C:\\dir\\", "dir\\"},
      {"NameFromPath", "/opt/app\\x.htm", "x.htm"},
      {"NameFromPath", "file", "file"},
      {"NormalizePath", "/opt/app", "/opt/app/"},
      {"NormalizePath", "C:\\Data", "C:\\Data\\"},
      {"NormalizePath", "C:/Data/", "C:/Data/"},
      {"NormalizePath", "ftp://host/pub", "ftp://host/pub/"},
  };
  for (const auto& c : cases) EXPECT_EQ(com::Call(fs_, c.member, c.in).ToString(), c.out) << c.member << " " << c.in;
}

TEST_F(LibraryTest, UniqueTempNamesSkipTakenNames) {
  EXPECT_EQ(com::Call(fs_, "GetUniqueTempName", "report", "", root_).ToString(), At("rep~0001.tmp"));
  Write("rep~0001.tmp", "x");
  EXPECT_EQ(com::Call(fs_, "GetUniqueTempName", "report", "log", root_).ToString(), At("rep~0001.log"));
  EXPECT_EQ(com::Call(fs_, "GetUniqueTempName", "report", "", root_).ToString(), At("rep~0002.tmp"));
}

TEST_F(LibraryTest, FormatByteDisplay) {
  struct Case { com::Variant value; int type; const char* text; } cases[] = {
      {0, 0, "0 KB"}, {1, 0, "1 byte"}, {512, 0, "512 bytes"}, {1024, 0, "1 KB"}, {1536, 0, "2 KB"},
      {2560, 0, "2 KB"}, {1048575, 0, "1,024 KB"}, {1048576, 0, "1 MB"}, {1572864, 0, "1.50 MB"},
      {1073741824, 0, "1 GB"}, {com::Variant(1099511627776LL), 0, "1 TB"}, {-1, 0, ""}, {512, 1, "1 KB"},
      {0, 1, "0 KB"}, {0, 3, "0 GB"}, {0, 5, "0 MB"}, {0, 2, "0 KB"}, {"2048", 0, "2 KB"}, {com::Variant(), 0, "0 KB"},
      {com::Variant(1181116006LL), 0, "1.10 GB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(com::Call(fs_, "FormatByteDisplay", c.value, c.type).ToString(), c.text) << c.value.ToDisplayString();
}

TEST_F(LibraryTest, WideCallsCannotBeChosen) {
  EXPECT_EQ(com::Get(fs_, "WideCallSupport").ToInt32(), 0);
  EXPECT_EQ(ErrorOf([&] { com::Put(fs_, "WideCallSupport", 2); }), com::ComError::FromNumber(5).hr());
  EXPECT_EQ(ErrorOf([&] { com::Put(fs_, "WideCallSupport", 3); }), com::ComError::FromNumber(5).hr());
  com::Put(fs_, "WideCallSupport", 1);
  EXPECT_EQ(com::Get(fs_, "WideCallSupport").ToInt32(), 1);
  com::Put(fs_, "WideCallSupport", 0);
}

}  // namespace
}  // namespace qvfsl::testing
