// Paths: the callers' own strings on this system, the path text procedures, temporary names
// and byte counts for display.
#include "fixture.h"

#include <functional>
#include <thread>

#include "FileSystemLib.h"
#include "FindData.h"
#include "Path.h"
#include "com/safearray.h"
#include "win/desktop.h"
#include "win/inprocess.h"

namespace qvfsl::testing {
namespace {

TEST(PathTest, CallersPathsParseAsLocalPathsAnsweredWithSlashes) {
  const std::string appDir = "/opt/benivo";
  // The root counts as a segment: /opt/x/Help/qvp has five, the root and four names, and "/" alone
  // has one. A closing slash adds none, and an empty parent in the table stands for a null
  // ParentPath.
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
  // Each part is trimmed, an empty part is skipped, a leading separator is not doubled, and
  // backslashes inside a part become slashes.
  EXPECT_EQ(Path::New("/opt/benivo")->Concat(true, {" Help\\sub ", "", "\\x.htm"}), "/opt/benivo/Help/sub/x.htm");
}

TEST(PathTest, OtherSyntaxesParseAsTheyAlwaysDid) {
  // The root of a drive path keeps its separator and the relative path starts with one as well, so
  // joining the two texts would double it.
  auto drive = Path::New("C:\\Data\\a.txt");
  EXPECT_EQ(drive->RootPath(), "C:\\");
  EXPECT_EQ(drive->RelativePath(), "\\Data\\a.txt");
  EXPECT_EQ(drive->GetPlatformPath(), "C:\\Data\\a.txt");
  // Server and share together make the root, without a closing separator, and the separator at the
  // end of the text is dropped from the relative path.
  auto share = Path::New("\\\\srv\\sh\\dir\\");
  EXPECT_TRUE(share->PathIsNetShare());
  EXPECT_EQ(share->RootPath(), "\\\\srv\\sh");
  EXPECT_EQ(share->RelativePath(), "\\dir");
  // For a URL the platform path is the part after the host with ".." resolved: /pub/../a.txt
  // becomes /a.txt. A host alone gives "/".
  auto url = Path::New("ftp://host/pub/../a.txt");
  EXPECT_EQ(url->Protocol(), "ftp");
  EXPECT_EQ(url->GetPlatformPath(), "/a.txt");
  EXPECT_EQ(Path::New("ftp://host")->GetPlatformPath(), "/");
  // An empty text, a relative path and a server without a share are refused when the object is
  // made, so no Path exists for them.
  for (const char* bad : {"", "relative\\x", "\\\\server"}) {
    try {
      Path::New(bad);
      ADD_FAILURE() << bad;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5) << bad;
    }
  }
}

// The bars make empty segments visible: C:\a\\b gives "C:|a||b", and a doubled separator at the
// end leaves a closing bar.
std::string JoinedSegments(const Path& p) {
  std::string out;
  for (std::int32_t i = 0; i < p.SegmentCount(); ++i) out += (i ? "|" : "") + p.Segment(i);
  return out;
}

TEST(PathTest, DriveShareAndUrlTextsSplitIntoSegmentsAndRoots) {
  struct Case {
    const char* text;
    const char* full;
    const char* segments;
    const char* root;
    const char* relative;
    bool isRoot;
    const char* extension;
  } cases[] = {
      {"  C:\\Data\\  ", "C:\\Data\\", "C:|Data", "C:\\", "\\Data", false, ""},
      {"C:\\", "C:\\", "C:", "C:\\", "\\", true, ""},
      {"C:", "C:", "C:", "C:", "\\", true, ""},
      {"c:/dir/file.TXT", "c:/dir/file.TXT", "c:|dir|file.TXT", "c:/", "\\dir\\file.TXT", false, ".TXT"},
      {"\\\\?\\C:\\Data", "C:\\Data", "C:|Data", "C:\\", "\\Data", false, ""},
      {"\\\\?\\UNC\\srv\\sh\\x", "\\\\srv\\sh\\x", "srv|sh|x", "\\\\srv\\sh", "\\x", false, ""},
      {"\\\\srv\\sh", "\\\\srv\\sh", "srv|sh", "\\\\srv\\sh", "\\", true, ""},
      {"\\\\srv\\sh\\", "\\\\srv\\sh\\", "srv|sh", "\\\\srv\\sh", "\\", true, ""},
      {"C:\\dir\\\\", "C:\\dir\\\\", "C:|dir|", "C:\\", "\\dir\\", false, ""},
      {"C:\\a\\\\b", "C:\\a\\\\b", "C:|a||b", "C:\\", "\\a\\\\b", false, ""},
      {"C:\\my.dir\\memo", "C:\\my.dir\\memo", "C:|my.dir|memo", "C:\\", "\\my.dir\\memo", false, ""},
      {"C:\\a\\..", "C:\\a\\..", "C:|a|..", "C:\\", "\\a\\..", false, "."},
      {"ftp://host/a/b/", "ftp://host/a/b/", "host|a|b", "ftp://host", "/a/b", false, ""},
      {"file://C:/x", "file://C:/x", "C:|x", "file://C:", "/x", false, ""},
  };
  for (const auto& c : cases) {
    auto p = Path::New(c.text);
    EXPECT_EQ(p->FullPath(), c.full) << c.text;
    EXPECT_EQ(JoinedSegments(*p), c.segments) << c.text;
    EXPECT_EQ(p->RootPath(), c.root) << c.text;
    EXPECT_EQ(p->RelativePath(), c.relative) << c.text;
    EXPECT_EQ(p->PathIsRoot(), c.isRoot) << c.text;
    EXPECT_EQ(p->Extension(), c.extension) << c.text;
  }
  // "://" anywhere makes the text a URL, and its protocol is what stands before the first colon,
  // in lower case, hence "c" in the first row. Among URLs only file: can be local or a share: with
  // a drive after it the path is logical, with a server it is a share.
  struct Kind { const char* text; bool url, logical, share; const char* protocol; } kinds[] = {
      {"C:\\x://y", true, false, false, "c"},
      {"FILE://C:/x", true, true, false, "file"},
      {"file://srv/sh", true, false, true, "file"},
      {"ftp://host:21/x", true, false, false, "ftp"},
      {"\\\\srv\\sh", false, false, true, ""},
  };
  for (const auto& k : kinds) {
    auto p = Path::New(k.text);
    EXPECT_EQ(p->PathIsUrl(), k.url) << k.text;
    EXPECT_EQ(p->PathIsLogical(), k.logical) << k.text;
    EXPECT_EQ(p->PathIsNetShare(), k.share) << k.text;
    EXPECT_EQ(p->Protocol(), k.protocol) << k.text;
  }
  EXPECT_EQ(Path::New("C:")->GetPlatformPath(), "C:\\");
  EXPECT_EQ(Path::New("C:\\a\\..\\b")->GetPlatformPath(), "C:\\a\\..\\b");
  // Only the two leading characters become backslashes here; the slashes after the server are
  // kept.
  EXPECT_EQ(Path::New("file://srv/sh/x")->GetPlatformPath(), "\\\\srv/sh/x");
  EXPECT_EQ(Path::New("file://C:/x:")->GetPlatformPath(), "/x:/");
}

TEST(PathTest, AUrlWithNothingAfterItsSchemeHasNoSegmentsToAnswer) {
  auto p = Path::New("ftp://");
  EXPECT_EQ(p->FullPath(), "ftp://");
  // FullPath works on such an object because it needs no segments. The members listed here do need
  // them, and each refuses with 13.
  const std::function<void()> members[] = {
      [&] { p->Name(); }, [&] { p->Extension(); }, [&] { p->SegmentCount(); }, [&] { p->Segment(0); },
      [&] { p->RelativePath(); }, [&] { p->PathIsRoot(); }, [&] { p->GetPlatformPath(); },
  };
  // Each member has its own try block, so one that raises nothing is reported and the rest are
  // still checked.
  for (const auto& member : members) {
    try {
      member();
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 13);
    }
  }
}

TEST(PathTest, JoiningSegmentsAddsEachNonEmptyPart) {
  // The closing separator is deliberate input here: the joins below must not double it.
  const com::Variant path(Path::New("C:\\Data\\"));
  EXPECT_EQ(com::Call(path, "ConcatPath", "a", "b\\c").ToString(), "C:\\Data\\a\\b\\c");
  // The blanks around a part are trimmed and its slash turns into the path's own backslash. A part
  // of blanks alone, as in the next check, counts as empty.
  EXPECT_EQ(com::Call(path, "ConcatPath", " sub/dir ", "", "\\x.txt").ToString(), "C:\\Data\\sub\\dir\\x.txt");
  EXPECT_EQ(com::Call(path, "ConcatPath", "  ", "a").ToString(), "C:\\Data\\a");
  // Any number of segments: ten here, past any fixed list of arguments.
  EXPECT_EQ(com::Call(path, "ConcatPath", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10").ToString(),
            "C:\\Data\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10");
  EXPECT_EQ(com::Get(com::Call(path, "ConcatPlatformPathObject", "a", "b", "c", "d", "e", "f", "g", "h", "i"),
                     "FullPath").ToString(),
            "C:\\Data\\a\\b\\c\\d\\e\\f\\g\\h\\i");
  // An array passed as the only argument is spread out, and its elements are joined as if they had
  // been given one by one.
  EXPECT_EQ(com::Call(path, "ConcatPath", com::Variant(com::SafeArray::FromVector({com::Variant("a"), com::Variant("b")}))).ToString(), "C:\\Data\\a\\b");
  // The separator comes from the path being extended, so a URL is joined with a slash where the
  // drive path took a backslash.
  const com::Variant joined = com::Call(com::Variant(Path::New("ftp://host/a")), "ConcatPathObject", "x");
  EXPECT_EQ(com::Get(joined, "FullPath").ToString(), "ftp://host/a/x");
  EXPECT_EQ(com::Get(joined, "DirectorySeparator").ToString(), "/");
  try {
    // With no segment at all the join is refused with 9, although empty segments among others are
    // simply skipped.
    com::Call(path, "ConcatPath");
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
  }
  // The host is the first segment of a URL and has nothing above it, so Parent is Nothing and not
  // an error.
  EXPECT_TRUE(com::Get(com::Variant(Path::New("ftp://host")), "Parent").IsNothing());
  EXPECT_EQ(com::Get(com::Get(com::Variant(Path::New("C:\\Data\\a.txt")), "Parent"), "FullPath").ToString(), "C:\\Data");
}

TEST_F(LibraryTest, CallersStringsReachTheirFiles) {
  Write("Data/data-schema-sql.xml", "<schema/>");
  Write("Help/a.qvc", "<html>");
  EXPECT_TRUE(com::Call(fs_, "FolderExists", root_ + "\\Help").ToBool());
  EXPECT_TRUE(com::Call(fs_, "FileExists", root_ + "\\Data\\data-schema-sql.xml").ToBool());
  const com::Variant text = com::Call(fs_, "OpenTextStream", root_ + "\\Data\\data-schema-sql.xml");
  EXPECT_EQ(com::Call(text, "ReadToEnd").ToString(), "<schema/>");
  const com::Variant listing = com::Call(fs_, "EnumFolder", root_ + "\\Help", "*.qvc");
  // The listing already stands on its first match after opening, so ItemPath can be read without a
  // step, and it answers with slashes although the folder was given with a backslash.
  EXPECT_EQ(com::Get(com::Get(listing, "ItemPath"), "FullPath").ToString(), At("Help/a.qvc"));
  // Help/qvp was never written: the platform path is a translation of text and does not need the
  // file to exist.
  EXPECT_EQ(com::Call(fs_, "GetPlatformPath", root_ + "\\Help\\qvp").ToString(), At("Help/qvp"));
}

TEST_F(LibraryTest, OperationsOnDriveAndSharePathsFailAsPathNotFound) {
  // A drive path fails with 3 and a share path with 53, so the caller can tell a missing path from
  // a server that cannot be reached.
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "DeleteFolderItem", "C:\\Data\\a.txt"); }), Win32(3));
  // The source x was never written either, yet 53 is expected: the unreachable target is what the
  // caller hears about.
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "CopyFolderItem", At("x"), "\\\\srv\\sh\\x", false); }), Win32(53));
  // Binding an item to a drive path raises nothing; it simply answers that the item does not
  // exist.
  EXPECT_FALSE(com::Get(com::Call(fs_, "GetFolderItem", "D:\\nothing"), "Exists").ToBool());
}

// FileExists of a text that names no file of this system: a drive path or a URL is not there
// (a URL's path is never looked up among the local files), a share cannot be reached.
TEST_F(LibraryTest, FileExistsOfPathsOfOtherSystems) {
  // This file exists so that the URL row has something to find by mistake: its path part names
  // this very file, and the answer must still be False.
  Write("a.txt", "x");
  const struct {
    std::string path;
    com::HRESULT error;  // 0: False without an error
  } cases[] = {{"C:\\Data\\a.txt", 0}, {"ftp://host" + At("a.txt"), 0}, {"\\\\srv\\sh\\a.txt", Win32(53)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (!c.error) {
      EXPECT_FALSE(com::Call(fs_, "FileExists", c.path).ToBool());
      continue;
    }
    try {
      com::Call(fs_, "FileExists", c.path);
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), c.error);
      // The source here is MFileSystemLib, not the FileSystemLib that the failing operations on
      // items carry, so the two must be kept apart when sources are compared.
      EXPECT_EQ(e.source(), "MFileSystemLib");
    }
  }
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
      {"ParentFromPath", "abc", "abc"},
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
  // The name is built from the first three characters of the seed, a tilde, a four-digit number
  // and the extension, which is tmp when none is given.
  EXPECT_EQ(com::Call(fs_, "GetUniqueTempName", "report", "", root_).ToString(), At("rep~0001.tmp"));
  Write("rep~0001.tmp", "x");
  // A name is taken only together with its extension: rep~0001.tmp exists, but rep~0001.log is
  // still free, while the next request for tmp moves on to 0002.
  EXPECT_EQ(com::Call(fs_, "GetUniqueTempName", "report", "log", root_).ToString(), At("rep~0001.log"));
  EXPECT_EQ(com::Call(fs_, "GetUniqueTempName", "report", "", root_).ToString(), At("rep~0002.tmp"));
  // A folder of another system holds no file of this one: its first name is free.
  EXPECT_EQ(com::Call(fs_, "GetUniqueTempName", "report", "", "C:\\t").ToString(), "C:\\t\\rep~0001.tmp");
  // The prefix is three characters of the seed, whatever their length in bytes.
  EXPECT_EQ(com::Call(fs_, "GetUniqueTempName", "\u00e9cole", "", root_).ToString(), At("\u00e9co~0001.tmp"));
}

TEST_F(LibraryTest, FormatByteDisplay) {
  // With type 0 the size picks the unit before any rounding, so 1048575 is shown as 1,024 KB and
  // not as 1 MB. Kilobytes have no decimals and round a half to even: 1.5 and 2.5 both give 2.
  // Larger units show two decimals unless the value is whole. A negative size gives an empty text,
  // an empty Variant counts as 0, and numeric text is converted.
  struct Case { com::Variant value; int type; const char* text; } cases[] = {
      {0, 0, "0 KB"}, {1, 0, "1 byte"}, {512, 0, "512 bytes"}, {1024, 0, "1 KB"}, {1536, 0, "2 KB"},
      {2560, 0, "2 KB"}, {1048575, 0, "1,024 KB"}, {1048576, 0, "1 MB"}, {1572864, 0, "1.50 MB"},
      {1073741824, 0, "1 GB"}, {com::Variant(1099511627776LL), 0, "1 TB"}, {-1, 0, ""}, {512, 1, "1 KB"},
      {0, 1, "0 KB"}, {0, 3, "0 GB"}, {0, 5, "0 MB"}, {0, 2, "0 KB"}, {"2048", 0, "2 KB"}, {com::Variant(), 0, "0 KB"},
      {com::Variant(1181116006LL), 0, "1.10 GB"},
      // An exact half at the third decimal: rounded to 2 places first (to even) for terabytes,
      // shown by the format (a half up) for megabytes and gigabytes.
      {1179648, 0, "1.13 MB"}, {com::Variant(1207959552LL), 0, "1.13 GB"},
      {com::Variant(1236950581248LL), 0, "1.12 TB"}, {com::Variant(2.5), 0, "3 bytes"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(com::Call(fs_, "FormatByteDisplay", c.value, c.type).ToString(), c.text) << c.value.ToDisplayString();
}

// The error mode keeps only the critical-error and open-file-box flags and hands the cleared
// value back; each entry object keeps its own companions, while the thread's volumes are shared.
TEST_F(LibraryTest, ErrorModeAndCompanionObjects) {
  auto lib = com::MakeObject<FileSystemLib>();
  // The mode can only be read by setting one, so 0 is set and the value handed back is saved for
  // the end. This also leaves the mode at 0, which is why `previous` starts from 0.
  const std::int32_t before = [&] {
    std::int32_t none = 0;
    return lib->SetErrorMode(none);
  }();
  // Of the bits in 3 only 1 is kept, and of 0x8006 only 0x8000.
  struct Case { std::int32_t given, kept; } cases[] = {{3, 1}, {0x8000, 0x8000}, {0x8006, 0x8000}, {0, 0}};
  std::int32_t previous = 0;
  for (const auto& c : cases) {
    // The call overwrites its argument with the cleared value, so it gets a copy and the table row
    // stays intact for the messages.
    std::int32_t value = c.given;
    EXPECT_EQ(lib->SetErrorMode(value), previous) << c.given;
    EXPECT_EQ(value, c.kept) << c.given;
    // The next call hands back what was kept, not what was given: after 3 it returns 1.
    previous = value;
  }
  // Called by name, the cleared value reaches the caller's variable as well.
  com::Variant mode(std::int32_t{3});
  com::Call(fs_, "SetErrorMode", com::Ref(mode));
  EXPECT_EQ(mode.ToInt32(), 1);
  // The mode found at the start is put back, so that this test leaves no setting behind for
  // others.
  std::int32_t restore = before;
  lib->SetErrorMode(restore);

  const com::Variant other(com::MakeObject<FileSystemLib>());
  for (const char* member : {"TokenPrivileges", "Impersonator"}) {
    // Comparing the raw pointers of two reads shows that the companion is made once and kept, and
    // not created anew for each question.
    EXPECT_EQ(com::Get(fs_, member).RawDispatch(), com::Get(fs_, member).RawDispatch()) << member;
    EXPECT_NE(com::Get(fs_, member).RawDispatch(), com::Get(other, member).RawDispatch()) << member;
  }
  EXPECT_EQ(com::Get(fs_, "Volumes").RawDispatch(), com::Get(other, "Volumes").RawDispatch());
}

// The folder browser opens on the default folder and answers the choice, or the default folder
// unchanged (an empty one too) when the user cancels or chooses nothing.
TEST_F(LibraryTest, BrowseToFolderAnswersTheChoiceOrTheDefaultFolder) {
  win::InProcessUi& ui = *win::Desktop::Current().InProcess();
  // An empty optional stands for a cancelled dialog and an empty string for a choice of nothing;
  // both have to fall back to the default folder.
  const struct {
    const char* defaultFolder;
    std::optional<std::string> chosen;
    const char* answer;
  } cases[] = {
      {"/srv/data", "/srv/other", "/srv/other"}, {"/srv/data", std::nullopt, "/srv/data"},
      {"", std::nullopt, ""},                    {"/srv/data", "", "/srv/data"},
  };
  for (const auto& c : cases) {
    // The starting text differs from every default folder in the table, the empty one included, so
    // a dialog that was never asked cannot pass the check below.
    std::string preselected = "(none)";
    // The handler refers to variables of this round of the loop and is replaced in the next one,
    // before it could be called again.
    ui.folderAnswer = [&](const win::FolderDialogRequest& request) {
      preselected = request.initialFolder;
      return c.chosen;
    };
    EXPECT_EQ(com::Call(fs_, "BrowseToFolder", 0, 0, "Choose the backup folder", 1, c.defaultFolder).ToString(), c.answer)
        << c.defaultFolder;
    EXPECT_EQ(preselected, c.defaultFolder);
    EXPECT_EQ(ui.folderDialogs.back().title, "Choose the backup folder");
  }
  // The handler must not outlive the test, since the variables it refers to are gone and the user
  // interface object is not owned here.
  ui.folderAnswer = nullptr;
}

TEST_F(LibraryTest, WideCallSupportTakesTheThreeOptionsOnly) {
  EXPECT_EQ(com::Get(fs_, "WideCallSupport").ToInt32(), 0);
  // WideVersion is there as on any NT-family system, and a find record made then is wide.
  com::Put(fs_, "WideCallSupport", 2);
  // The setting is read back, then checked through a record made after it was put. The order
  // matters, because the record is expected to take the value in force when it is made.
  EXPECT_EQ(com::Get(fs_, "WideCallSupport").ToInt32(), 2);
  EXPECT_EQ(com::MakeObject<Win32FindData>()->Version(), 2);
  EXPECT_EQ(ErrorOf([&] { com::Put(fs_, "WideCallSupport", 3); }), com::ComError::FromNumber(5).hr());
  EXPECT_EQ(com::Get(fs_, "WideCallSupport").ToInt32(), 2);
  com::Put(fs_, "WideCallSupport", 1);
  EXPECT_EQ(com::Get(fs_, "WideCallSupport").ToInt32(), 1);
  // The values are refused on both sides of the range: 3 above it and -1 below it.
  EXPECT_EQ(ErrorOf([&] { com::Put(fs_, "WideCallSupport", -1); }), com::ComError::FromNumber(5).hr());
  EXPECT_EQ(com::Get(fs_, "WideCallSupport").ToInt32(), 1);  // a refused value changes nothing
  // The setting is the thread's: another thread starts with AutoDetect.
  std::thread([] { EXPECT_EQ(com::Get(com::Variant(com::MakeObject<FileSystemLib>()), "WideCallSupport").ToInt32(), 0); })
      .join();
  // Tests that run later on this thread would inherit the setting, so it goes back to the 0 that
  // the first check of this test expects.
  com::Put(fs_, "WideCallSupport", 0);
}

}  // namespace
}  // namespace qvfsl::testing
