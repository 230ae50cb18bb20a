// The download's answers against a local responder, and the small file procedures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "UpdateHost.h"
#include "files/shell_open.h"
#include "qvbase/Procedures.h"

namespace qvbase {
namespace {

using qvbase_test::ReadFile;
using qvbase_test::Responder;
using qvbase_test::UpdateHost;
using qvbase_test::WriteFile;

// Downloads files from a local responder and checks the return code, the error text and what is
// left in the target file, then drives the small file procedures on temporary folders. The
// download tests put a file in the folder the responder serves, ask for it by the responder's
// address and look at the target afterwards. The fixture's members are built in the order they are
// declared, so the host has to stay first: the responder and the target both take their paths from
// it. The procedure tests use no fixture, and the one that swaps the opener program puts the
// earlier one back at its end.
class UpdateDownload : public ::testing::Test {
 protected:
  UpdateHost host;
  Responder responder{host.served.string()};
  std::string target = (host.root.path() / "out.bin").string();
};

TEST_F(UpdateDownload, AnswersCodesWithTheirTexts) {
  WriteFile(host.served / "file.bin", std::string(5000, 'a'));
  WriteFile(host.served / "empty.bin", "");
  // Fatal, so that the table is not run against a responder that has no port.
  ASSERT_GT(responder.Port(), 0);
  struct Case {
    std::string url;
    std::int32_t code;
    std::string text;  // the start of the error text
    std::string body;  // what the file then holds
  };
  // A redirect counts as a failure just as 404 and 500 do. The cut address delivers 10000 bytes
  // and then breaks off, which gives code 9 instead of 7.
  const Case cases[] = {
      {responder.Url("file.bin"), 0, "", std::string(5000, 'a')},
      {responder.Url("empty.bin"), 0, "", ""},
      {responder.Url("missing.bin"), 7, "Invalid status code returned: 404", ""},
      {responder.Url("status/500"), 7, "Invalid status code returned: 500", ""},
      {responder.Url("status/301"), 7, "Invalid status code returned: 301", ""},
      {responder.Url("moved/file.bin"), 7, "Invalid status code returned: 301", ""},  // not followed
      {responder.Url("cut/100000"), 9, "InternetReadFile call failed: ", std::string(10000, 'x')},
      // An address that cannot be opened leaves the request without a handle.
      {"http://127.0.0.1:1/none", 4, "InternetOpenUrl returned an invalid connection handle: 0", ""},
      {"nosuch://host/file", 4, "InternetOpenUrl returned an invalid connection handle: 0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Written again for each case, so that both outcomes show: a success has to replace this text,
    // even with an empty file, and codes 4 and 7 have to remove it.
    WriteFile(target, "an earlier file");
    std::string err;
    EXPECT_EQ(DownloadFile(host.App(), c.url, target, err), c.code);
    EXPECT_EQ(err.substr(0, c.text.size()), c.text);
    // Code 9 is the failure that leaves a file behind: the bytes that came before the break stay
    // in it.
    if (c.code == 0 || c.code == 9) EXPECT_EQ(ReadFile(target), c.body);
    else EXPECT_FALSE(std::filesystem::exists(target));  // the earlier file was removed, nothing written
  }
}

TEST_F(UpdateDownload, ReportsEachPieceAndStopsWhenTheProgressRefuses) {
  WriteFile(host.served / "file.bin", std::string(5000, 'b'));
  auto progress = testing_support::MakeFake();
  std::vector<std::int32_t> pieces;
  // The handler notes the size it is given and answers false, which the download takes as a
  // cancellation and returns as -1000.
  progress->On("UpdateBytesDownloaded", [&](std::span<com::Variant> args) {
    pieces.push_back(args[0].Deref().ToInt32());
    return com::Variant(false);  // the first piece is the last
  });
  std::string err;
  EXPECT_EQ(DownloadFile(host.App(), responder.Url("file.bin"), target, err, testing_support::V(progress)), -1000);
  EXPECT_EQ(err, "Operation cancelled by user.");
  // Fatal because the next line reads the first element. A count of one also shows that no report
  // follows a refusal.
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], 1048);
  // The refused piece is still in the file: 1048 of the 5000 bytes are there, and the cancelled
  // download does not delete them.
  EXPECT_EQ(ReadFile(target), std::string(1048, 'b')) << "the first piece only";
}

TEST_F(UpdateDownload, ATargetThatCannotBeWrittenIsCodeEight) {
  WriteFile(host.served / "file.bin", "x");
  std::string err;
  // The file itself is served, so the failure can come from the target alone, whose folder does
  // not exist.
  EXPECT_EQ(DownloadFile(host.App(), responder.Url("file.bin"), (host.root.path() / "no" / "such" / "f").string(), err), 8);
  // The file-system library's own description of the failure.
  EXPECT_EQ(err, "OpenStream call failed: The system cannot find the path specified.");
}

TEST(UpdateProcedures, ShellOpenMapsFailuresToTheTable) {
  testing_support::TempDir dir;
  const auto doc = dir.path() / "doc.unknown";
  qvbase_test::WriteFile(doc, "x");
  // The opener setting outlives this test, so the earlier value is kept for the last lines.
  const std::string previous = files::ShellOpenProgram();
  ShellError error;
  files::SetShellOpenProgram("/nonexistent/opener");  // no program takes the document
  EXPECT_FALSE(ShellExecuteFile(doc.string(), 1, "", "", "open", 0, &error));
  // The number is a base plus the shell's own code: 0x80040418 + 31 is 0x80040437, a negative
  // value as a signed 32-bit number.
  EXPECT_EQ(error.number, static_cast<std::int32_t>(0x80040418) + 31);
  EXPECT_EQ(error.description, "No application is associated with this file type.");
  // The opener is still the one that does not exist, yet the answer is 53: a missing document is
  // reported ahead of a missing program.
  EXPECT_FALSE(ShellExecuteFile((dir.path() / "missing.txt").string(), 1, "", "", "open", 0, &error));
  EXPECT_EQ(error.number, 53);
  EXPECT_EQ(error.description, "File not found");
  // The standard command "true" does nothing and exits with 0, so it stands in for a desktop that
  // accepts the document.
  files::SetShellOpenProgram("true");
  EXPECT_TRUE(ShellExecuteFile(doc.string(), 1, "", "", "open", 0, &error));
  EXPECT_TRUE(ShellExecuteFile(doc.string(), 1, "", "", "", 0, &error));  // the default verb
  // The desktop has no program for any other verb.
  EXPECT_FALSE(ShellExecuteFile(doc.string(), 1, "", "", "print", 0, &error));
  EXPECT_EQ(error.number, static_cast<std::int32_t>(0x80040418) + 31);
  files::SetShellOpenProgram(previous);
  EXPECT_EQ(ShellErrorFor(17).number, static_cast<std::int32_t>(0x80040418) + 17);
}

// A program is started in the folder given, with the parameters split as a command line is.
TEST(UpdateProcedures, AProgramStartsInItsFolderWithItsParameters) {
  testing_support::TempDir dir;
  const auto program = dir.path() / "report.sh";
  const auto out = dir.path() / "out.txt";
  const auto folder = dir.path() / "work";
  std::filesystem::create_directory(folder);
  // The script writes to a ".part" file and renames it at the end, so once out.txt exists it is
  // complete.
  qvbase_test::WriteFile(program, "#!/bin/sh\n{ pwd -P; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
  ::chmod(program.c_str(), 0755);
  ShellError error;
  // The output path goes in unquoted and so must hold no space. The quoted words arrive as one
  // argument, and the double space before "last" makes no empty one.
  ASSERT_TRUE(ShellExecuteFile(program.string(), 1, out.string() + " \"two words\"  last", folder.string(), "open", 0,
                               &error));
  // The program may still be running when the call returns, so its output is awaited for up to 500
  // times 10 ms, about five seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) ::usleep(10000);
  EXPECT_EQ(ReadFile(out), std::filesystem::canonical(folder).string() + "\n[" + out.string() + "]\n[two words]\n[last]\n");
  EXPECT_FALSE(ShellExecuteFile(program.string(), 1, "", (dir.path() / "nowhere").string(), "open", 0, &error));
  EXPECT_EQ(error.number, 76);
  EXPECT_EQ(error.description, "Path not found");
}

// An installed file's last-write stamp goes back one calendar year, not 365 days: across a
// 29 February the year is 366 days long, and the 29th itself goes to the 28th.
TEST(UpdateProcedures, OneYearEarlierIsACalendarYear) {
  // Noon keeps the moment away from midnight clock changes, and -1 lets mktime work out daylight
  // saving itself. Years count from 1900 and months from 0, so 29 February 2024 goes in as 124, 1,
  // 29.
  const auto local = [](int year, int month, int day) {
    std::tm fields{};
    fields.tm_year = year - 1900, fields.tm_mon = month - 1, fields.tm_mday = day, fields.tm_hour = 12;
    fields.tm_isdst = -1;
    return std::mktime(&fields);
  };
  // For 29 February 2024, going back 365 days would give 1 March 2023; the wanted answer is 28
  // February 2023.
  const struct {
    std::time_t when, want;
  } cases[] = {{local(2027, 1, 3), local(2026, 1, 3)},
               {local(2025, 3, 1), local(2024, 3, 1)},
               {local(2024, 2, 29), local(2023, 2, 28)}};
  for (const auto& c : cases) EXPECT_EQ(OneYearEarlier(c.when), c.want) << c.when;
}

TEST(UpdateProcedures, FileTimesAndPaths) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "f.txt";
  qvbase_test::WriteFile(file, "x");
  ::chmod(file.c_str(), 0444);
  const std::time_t when = 1700000000;
  EXPECT_TRUE(SetFileModifiedTime(file.string(), when, false));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, when);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);  // read-only is cleared
  ::chmod(file.c_str(), 0444);
  // False comes back although the file exists and its mode has been changed, so a false answer
  // does not mean that the file was left alone.
  EXPECT_FALSE(SetFileCreatedTime(file.string(), when, false));
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);  // the creation stamp clears read-only too
  EXPECT_FALSE(SetFileModifiedTime((dir.path() / "missing").string(), when, false));

  // An empty path still gets its backslash, while a path that ends in one is not given a second.
  EXPECT_EQ(AddBackslash(""), "\\");
  EXPECT_EQ(AddBackslash("a\\"), "a\\");
  EXPECT_EQ(AddBackslash("a"), "a\\");
  // The call creates the file as well as naming it, and the caller has to delete it.
  const std::string temp = MakeTempFile();
  EXPECT_TRUE(std::filesystem::is_regular_file(temp));
  EXPECT_EQ(std::filesystem::file_size(temp), 0u);
  // The first file still exists here, so the second call has to come up with another name.
  EXPECT_NE(MakeTempFile(), temp);
  std::filesystem::remove(temp);
}

}  // namespace
}  // namespace qvbase
