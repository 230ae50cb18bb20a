// Zip archives: round trips of files and folder trees under a prefix, adding to an archive,
// failures that leave an archive as it was, and hostile archives (built here with minizip)
// refused before anything is written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <map>

#include "com/late.h"
#include "com/registry.h"
#include "testing/temp_dir.h"
#include "zipfile/Zip.h"
#include "zipfile/archive.h"

namespace zipfile {
namespace {

namespace fs = std::filesystem;

// The iterator pair copies the bytes unchanged in binary mode. A file that can't be opened gives
// an empty string instead of an error, so the tests check absence with `fs::exists`.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Missing parent folders are made first, because a stream creates only the file. The stream is a
// temporary, closed at the end of the statement, so the bytes are on disk before the next call
// reads them.
void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Keeps the order in which `Contents` lists the entries, so comparisons with the result check
// order as well as names.
std::vector<std::string> Names(const std::string& archive) {
  std::vector<std::string> out;
  for (const Entry& e : Contents(archive)) out.push_back(e.name);
  return out;
}

// Turns an outcome into a value to compare: `None` when the call returns normally, the code when
// it throws a `ZipError`. Another exception type is not caught here and fails the test.
template <class F>
ErrorCode CodeOf(F&& f) {
  try { f(); } catch (const ZipError& e) { return e.code(); }
  return ErrorCode::None;
}

// An archive with the given raw entry names and contents, written by minizip directly.
// `unixMode` marks an entry with Unix file attributes (a symbolic link, for instance).
struct RawEntryInput {
  std::string name;
  std::string content;
  unsigned unixMode = 0;
};
// Names go to minizip as they are, which lets a test write entries that `Pack` would refuse. A
// failing ASSERT returns from this function only; the calling test carries on.
void BuildRaw(const fs::path& archive, const std::vector<RawEntryInput>& entries) {
  zipFile zf = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  for (const auto& e : entries) {
    zip_fileinfo zi{};
    // The Unix mode sits in the upper 16 bits of the external attributes: `S_IFLNK | 0777` is
    // 0xA1FF and is stored as 0xA1FF0000.
    zi.external_fa = static_cast<uLong>(e.unixMode) << 16;
    // The high byte of the "version made by" value names the host system, and 3 is Unix; it tells
    // a reader to take the attributes as a Unix mode. Negative window bits give raw deflate data
    // without a zlib header, as the zip format requires.
    ASSERT_EQ(zipOpenNewFileInZip4_64(zf, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0,
                                      -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, e.unixMode ? (3u << 8) : 0u, 0, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, e.content.data(), static_cast<unsigned>(e.content.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  // Closing writes the central directory, without which the entries could not be listed.
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

// googletest builds a new fixture for each test, so each gets its own folder and archives can't
// leak between tests.
class Archives : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::string Path(const std::string& rel) const { return (dir / rel).string(); }
};

TEST_F(Archives, BackupRoundTripWithStoredFilesUnderPrefix) {
  std::string binary;
  // 7919 % 256 is 239, which is odd, so each run of 256 bytes holds every byte value once (0, 239,
  // 222, ...), zero and line endings included. Text handling anywhere on the way would change the
  // content.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) % 256);
  Write(dir / "data/mydb.bds.bak", binary);
  Write(dir / "data/storage/letter.doc", "dear donor");
  Write(dir / "data/storage/2024/receipt \xC3\xA9t\xC3\xA9.pdf", "%PDF");
  // With no file inside, this folder can survive only as an entry of its own, "files/empty/".
  fs::create_directories(dir / "data/storage/empty");

  // The backup's two steps: the database copy, then the storage folder under "files/".
  const std::string bbf = Path("out/MyDb.BBF");
  // `Pack` creates the archive but not its folder; a missing one ends in `ArchiveNotWritten`.
  fs::create_directories(dir / "out");
  Pack(Path("data/mydb.bds.bak"), bbf);
  // The backslash is taken as a separator here. The names below start at the folder's content:
  // "files/letter.doc", not "files/storage/letter.doc".
  Pack(Path("data\\storage"), bbf, true, "files/");
  EXPECT_EQ(Names(bbf), (std::vector<std::string>{"mydb.bds.bak", "files/2024/receipt \xC3\xA9t\xC3\xA9.pdf",
                                                   "files/empty/", "files/letter.doc"}));

  Unpack(bbf, Path("restore"));
  EXPECT_EQ(Read(dir / "restore/mydb.bds.bak"), binary);
  EXPECT_EQ(Read(dir / "restore/files/letter.doc"), "dear donor");
  EXPECT_EQ(Read(dir / "restore/files/2024/receipt \xC3\xA9t\xC3\xA9.pdf"), "%PDF");
  EXPECT_TRUE(fs::is_directory(dir / "restore/files/empty"));
}

TEST_F(Archives, FolderWithoutFolderNamesIsFlattenedAndDuplicatesRefused) {
  Write(dir / "tree/a.txt", "a");
  Write(dir / "tree/sub/b.txt", "b");
  // Without the folder flag just the file name is kept, so "sub/b.txt" is stored as "b.txt".
  Pack(Path("tree"), Path("flat.zip"));
  EXPECT_EQ(Names(Path("flat.zip")), (std::vector<std::string>{"a.txt", "b.txt"}));

  Write(dir / "tree/sub/a.txt", "another a");
  // The old archive already holds "a.txt". Removing it makes sure that the refusal comes from the
  // two files of this one call.
  fs::remove(dir / "flat.zip");
  EXPECT_EQ(CodeOf([&] { Pack(Path("tree"), Path("flat.zip")); }), ErrorCode::DuplicateEntry);
  EXPECT_FALSE(fs::exists(dir / "flat.zip"));
}

TEST_F(Archives, FailedPackLeavesTheArchiveAsItWas) {
  Write(dir / "one.txt", "1");
  Pack(Path("one.txt"), Path("a.zip"));
  // The whole file is kept for comparison, so a rewrite with the same entries but different bytes
  // would also be noticed.
  const std::string before = Read(dir / "a.zip");
  struct Case { const char* what; std::function<void()> call; ErrorCode code; };
  const Case cases[] = {
      {"missing source", [&] { Pack(Path("none.txt"), Path("a.zip")); }, ErrorCode::SourceNotFound},
      {"same name again", [&] { Pack(Path("one.txt"), Path("a.zip")); }, ErrorCode::DuplicateEntry},
      {"prefix climbing out", [&] { Pack(Path("one.txt"), Path("a.zip"), true, "../x/"); }, ErrorCode::BadArgument},
      {"no archive named", [&] { Pack(Path("one.txt"), ""); }, ErrorCode::BadArgument},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
    EXPECT_EQ(Read(dir / "a.zip"), before) << c.what;
  }
  EXPECT_EQ(CodeOf([&] { Pack(Path("one.txt"), Path("nofolder/a.zip")); }), ErrorCode::ArchiveNotWritten);

  Write(dir / "two.txt", "2");
  // A prefix without a final slash still acts as a folder: "more" gives "more/two.txt". The
  // archive also accepts new entries after the failures above.
  Pack(Path("two.txt"), Path("a.zip"), false, "more");
  EXPECT_EQ(Names(Path("a.zip")), (std::vector<std::string>{"one.txt", "more/two.txt"}));
}

TEST_F(Archives, HostileArchivesAreRefusedWhole) {
  // Covers climbing with either separator, absolute paths, and drive letters with and without a
  // slash.
  const std::vector<std::string> hostile = {
      "../evil.txt", "a/../../evil.txt", "/tmp/benivo-evil.txt", "..\\evil.txt",
      "sub\\..\\..\\evil.txt", "C:\\evil.txt", "c:evil.txt", "./../evil.txt",
  };
  for (const auto& name : hostile) {
    const fs::path zip = dir / "hostile.zip";
    // The good entry comes first: code that checked each name just before writing it would already
    // have left "ok.txt" behind.
    BuildRaw(zip, {{"ok.txt", "fine"}, {name, "pwned"}});
    // Two levels deep, so that a name climbing one level from "inner" would land in
    // "target/evil.txt", still inside the temporary folder and where the checks look.
    const fs::path target = dir / "target" / "inner";
    EXPECT_EQ(CodeOf([&] { Unpack(zip.string(), target.string()); }), ErrorCode::UnsafeEntry) << name;
    EXPECT_FALSE(fs::exists(target / "ok.txt")) << name;  // nothing written at all
    EXPECT_FALSE(fs::exists(dir / "target/evil.txt")) << name;
    EXPECT_FALSE(fs::exists(dir / "evil.txt")) << name;
  }
  EXPECT_FALSE(fs::exists("/tmp/benivo-evil.txt"));
}

TEST_F(Archives, SymbolicLinksAreRefused) {
  // A link entry's content is the link's target, here "/etc"; only its mode tells it from a plain
  // file.
  BuildRaw(dir / "link.zip", {{"ok.txt", "fine"}, {"escape", "/etc", S_IFLNK | 0777}});
  EXPECT_EQ(CodeOf([&] { Unpack(Path("link.zip"), Path("t")); }), ErrorCode::UnsafeEntry);
  EXPECT_FALSE(fs::exists(dir / "t/ok.txt"));

  // A link already in the target folder does not lead an entry outside either.
  fs::create_directories(dir / "t2");
  fs::create_directories(dir / "elsewhere");
  // The name "inbox/x.txt" is harmless as text, so the refusal has to come from looking at the
  // folders on disk.
  fs::create_directory_symlink(dir / "elsewhere", dir / "t2/inbox");
  BuildRaw(dir / "via.zip", {{"inbox/x.txt", "pwned"}});
  EXPECT_EQ(CodeOf([&] { Unpack(Path("via.zip"), Path("t2")); }), ErrorCode::UnsafeEntry);
  EXPECT_FALSE(fs::exists(dir / "elsewhere/x.txt"));
}

TEST_F(Archives, UnreadableArchives) {
  Write(dir / "not.zip", "this is not a zip archive at all");
  EXPECT_EQ(CodeOf([&] { Unpack(Path("not.zip"), Path("t")); }), ErrorCode::ArchiveNotRead);
  EXPECT_EQ(CodeOf([&] { Contents(Path("missing.zip")); }), ErrorCode::ArchiveNotRead);

  std::string content;
  for (int i = 0; i < 5000; ++i) content += std::to_string(i * 31) + ",";
  Write(dir / "data.txt", content);
  Pack(Path("data.txt"), Path("damaged.zip"));
  std::string bytes = Read(dir / "damaged.zip");
  // A local header has 30 fixed bytes followed by the name, 8 bytes here, so index 30 + 8 + 40 =
  // 78 lies 40 bytes past the name. XOR with a nonzero value is certain to change the byte.
  bytes[30 + std::string("data.txt").size() + 40] ^= 0x55;  // inside the compressed data
  Write(dir / "damaged.zip", bytes);
  EXPECT_EQ(CodeOf([&] { Unpack(Path("damaged.zip"), Path("t3")); }), ErrorCode::ArchiveNotRead);
  EXPECT_FALSE(fs::exists(dir / "t3/data.txt"));
  // `is_empty` throws for a missing folder, so this also requires that `Unpack` had created "t3"
  // before it failed.
  EXPECT_TRUE(fs::is_empty(dir / "t3"));  // no temporary file left behind
}

TEST(EntryNames, SafePaths) {
  // Empty and "." segments are dropped, and ".." counts only as a whole segment. "./" gives an
  // empty path, which is still a result and differs from a refusal.
  const std::map<std::string, std::string> safe = {
      {"a.txt", "a.txt"}, {"files/sub/b.txt", "files/sub/b.txt"}, {"files\\sub\\b.txt", "files/sub/b.txt"},
      {"./a//b/", "a/b"}, {"name..with..dots", "name..with..dots"}, {"./", ""},
  };
  for (const auto& [name, rel] : safe) {
    const auto p = SafeEntryPath(name);
    ASSERT_TRUE(p) << name;
    EXPECT_EQ(p->generic_string(), rel) << name;
  }
  // "a/.." is refused although it would not leave the folder. The last name needs its explicit
  // length: built from the literal alone, the view would end at the zero byte and be the valid
  // name "a".
  const std::string_view unsafe[] = {"", "..", "a/..", "/abs", "\\abs", "D:/x", std::string_view("a\0b", 3)};
  for (std::string_view bad : unsafe)
    EXPECT_FALSE(SafeEntryPath(bad)) << bad;
}

TEST_F(Archives, ComponentReportsThroughErrorCode) {
  // Registration has to come before `CreateObject`, which finds the class by its name.
  RegisterZipClasses(com::ClassRegistry::Instance());
  com::ComPtr<com::IDispatch> zip = com::CreateObject("XStandard.Zip");
  Write(dir / "copy.bak", "db");
  com::Call(zip, "Pack", Path("copy.bak"), Path("b.bbf"));
  EXPECT_EQ(com::Get(zip, "ErrorCode").ToInt32(), 0);

  com::Call(zip, "Pack", Path("gone.bak"), Path("b.bbf"));
  // The different spelling of "errorCode" is deliberate: the member is found whatever its case.
  EXPECT_EQ(com::Get(zip, "errorCode").ToInt32(), static_cast<int>(ErrorCode::SourceNotFound));
  EXPECT_NE(com::Get(zip, "ErrorDescription").ToString().find("gone.bak"), std::string::npos);

  com::Call(zip, "UnPack", Path("b.bbf"), Path("Temp_Sample_X"));
  EXPECT_EQ(com::Get(zip, "ErrorCode").ToInt32(), 0);  // a success clears the last error
  EXPECT_EQ(Read(dir / "Temp_Sample_X/copy.bak"), "db");

  BuildRaw(dir / "evil.zip", {{"../x", "x"}});
  com::Call(zip, "UnPack", Path("evil.zip"), Path("t"));
  EXPECT_EQ(com::Get(zip, "ErrorCode").ToInt32(), static_cast<int>(ErrorCode::UnsafeEntry));
}

}  // namespace
}  // namespace zipfile

namespace zipfile {
namespace {

TEST_F(Archives, ReadEntryGivesOneEntryInMemory) {
  // "big.bin" holds 5000 bytes, more than the limit of 4096 passed below, so reading it throws,
  // whereas an absent name gives `nullopt`.
  BuildRaw(dir / "book.zip", {{"xl/workbook.xml", "<workbook/>"}, {"xl/", ""}, {"big.bin", std::string(5000, 'x')}});
  EXPECT_EQ(ReadEntry(Path("book.zip"), "xl/workbook.xml"), std::optional<std::string>("<workbook/>"));
  EXPECT_EQ(ReadEntry(Path("book.zip"), "XL/workbook.xml"), std::nullopt);  // names compare exactly
  EXPECT_EQ(ReadEntry(Path("book.zip"), "xl/"), std::nullopt);              // a folder has no content
  EXPECT_EQ(CodeOf([&] { ReadEntry(Path("book.zip"), "big.bin", 4096); }), ErrorCode::ArchiveNotRead);
  EXPECT_EQ(CodeOf([&] { ReadEntry(Path("missing.zip"), "a"); }), ErrorCode::ArchiveNotRead);
}

}  // namespace
}  // namespace zipfile
