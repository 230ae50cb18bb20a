// FileManage: copying without overwriting, path existence, opening files with the desktop's
// opener (programs and scripts refused), and the settings its dialogs are shown with.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "com/error.h"
#include "com/late.h"
#include "files/shell_open.h"
#include "host_fixture.h"
#include "testing/temp_dir.h"
#include "utilities/FileManage.h"
#include "win/desktop.h"
#include "win/inprocess.h"

namespace benivo {
namespace {

using com::Variant;
namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a failed comparison may also mean that the
// file is absent.
std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets a new fixture object, and with it its own folder and its own FileManage.
class FileManageTest : public testhost::HostTest {
 protected:
  testing_support::TempDir dir;
  com::ComPtr<FileManage> files = com::MakeObject<FileManage>();
  std::string P(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(FileManageTest, CopyNeverOverwrites) {
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the copy reads it.
  std::ofstream(dir / "a.txt") << "new";
  std::ofstream(dir / "b.txt") << "old";
  Variant src(P("a.txt")), dst(P("c.txt")), err;
  EXPECT_TRUE(com::Call(files, "CopyFile", com::Ref(src), com::Ref(dst), com::Ref(err)).ToBool());
  EXPECT_EQ(Read(dir / "c.txt"), "new");

  Variant existing(P("b.txt"));
  // With an error argument, a refused copy returns False and puts its message there. The same call
  // without that argument, further down, raises 1717 instead.
  EXPECT_FALSE(com::Call(files, "CopyFile", com::Ref(src), com::Ref(existing), com::Ref(err)).ToBool());
  EXPECT_FALSE(err.ToString().empty());
  EXPECT_EQ(Read(dir / "b.txt"), "old");
  try {
    com::Call(files, "CopyFile", com::Ref(src), com::Ref(existing));
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
    EXPECT_EQ(e.source(), "Provider.Utils.File.CopyFile");
  }
  Variant missing(P("none.txt"));
  EXPECT_FALSE(com::Call(files, "CopyFile", com::Ref(missing), com::Ref(dst), com::Ref(err)).ToBool());
}

TEST_F(FileManageTest, ExistenceOfFilesAndFolders) {
  std::ofstream(dir / "a.txt") << "x";
  EXPECT_TRUE(com::Call(files, "DoesFileExist", P("a.txt")).ToBool());
  // A folder counts as existing too, although the method's name speaks of files.
  EXPECT_TRUE(com::Call(files, "DoesFileExist", dir.path().string()).ToBool());
  EXPECT_FALSE(com::Call(files, "DoesFileExist", "").ToBool());
  EXPECT_FALSE(com::Call(files, "DoesFileExist", P("none")).ToBool());
}

TEST_F(FileManageTest, OpenFileRefusesProgramsAndScriptsAndPassesOthersAsOneArgument) {
  const fs::path recorder = dir / "opener", log = dir / "args.txt";
  std::ofstream(recorder) << "#!/bin/sh\nprintf '[%s]' \"$@\" > '" << log.string() << ".part' && mv '"
                          << log.string() << ".part' '" << log.string() << "'\n";
  ::chmod(recorder.c_str(), 0700);
  files::SetShellOpenProgram(recorder.string());

  // This file has a harmless extension but starts with a script line, while "tool" below has no
  // extension but is executable. Both must be refused, so the extension alone cannot decide.
  std::ofstream(dir / "script.txt") << "#!/bin/sh\necho hi\n";
  std::ofstream(dir / "tool") << "binary";
  ::chmod((dir / "tool").c_str(), 0755);
  for (const char* name : {"setup.exe", "run.SH", "launch.desktop", "script.txt", "tool", "macro.vbs"}) {
    try {
      com::Call(files, "OpenFile", P(name));
      ADD_FAILURE() << name << " was opened";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 1717) << name;
    }
  }
  // The opener runs as a separate process, so its log could appear late. The pause gives a wrongly
  // started one time to show itself before the log's absence is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(log));

  // A shell would split this name at its blanks and at the semicolon. One pair of brackets around
  // the full path shows that it arrived as a single argument.
  std::ofstream(dir / "letter; rm -rf x.pdf") << "%PDF";
  com::Call(files, "OpenFile", P("letter; rm -rf x.pdf"));
  // Waits in steps of 10 ms for at most 500 rounds, about five seconds, and goes on as soon as the
  // log exists.
  for (int i = 0; i < 500 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Read(log), "[" + P("letter; rm -rf x.pdf") + "]");
  // The opener setting is not part of the fixture and would outlive it, leaving later tests with a
  // program in a deleted folder.
  files::SetShellOpenProgram({});
}

class FileDialogs : public FileManageTest {
 protected:
  win::InProcessUi& ui() { return *desktop.InProcess(); }
  win::Desktop desktop;
};

TEST_F(FileDialogs, SaveDialogSettings) {
  // Answers in place of the user, so no window is needed. The request is also recorded, and the
  // checks below read it from fileDialogs.
  ui().fileAnswer = [](const win::FileDialogRequest&) { return std::optional<std::string>("/data/out.csv"); };
  struct Case { Variant mustExist; std::uint32_t flags; };
  // The two flag values differ by 4096, a single bit, which is set only for True. Null and a
  // missing argument must act like False.
  const Case cases[] = {{Variant(true), 5126u}, {Variant(false), 1030u}, {Variant::Null(), 1030u}, {com::Missing(), 1030u}};
  for (const auto& c : cases) {
    // These are named variables because com::Ref needs something to refer to. They are made anew
    // for each case, so one call cannot affect the next.
    Variant name("gifts.csv"), ext("csv"), where("/data"), must = c.mustExist;
    EXPECT_EQ(com::Call(files, "SaveFileDialog", com::Ref(name), com::Ref(ext), com::Ref(where), com::Ref(must)).ToString(),
              "/data/out.csv");
    const win::FileDialogRequest& r = ui().fileDialogs.back();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.title, "Save File");
    EXPECT_EQ(r.initialName, "gifts.csv");
    EXPECT_EQ(r.initialDir, "/data");
    EXPECT_EQ(r.defaultExtension, "csv");
  }
  ui().fileAnswer = [](const win::FileDialogRequest&) { return std::optional<std::string>(); };
  // An empty answer, as when the user cancels, comes back as empty text and not as an error. The
  // call also shows that all four arguments may be left out.
  EXPECT_EQ(com::Call(files, "SaveFileDialog").ToString(), "");
}

TEST_F(FileDialogs, ChooseFileWithOnlyAFilterLeavesTheRestToTheDialog) {
  ui().fileAnswer = [](const win::FileDialogRequest&) { return std::optional<std::string>("/data/a.txt"); };
  EXPECT_EQ(com::Call(files, "ChooseFile", "Text|*.txt").ToString(), "/data/a.txt");
  const win::FileDialogRequest& r = ui().fileDialogs.back();
  EXPECT_FALSE(r.save);
  // ChooseFile adds no flags, title or folder of its own when it is given only a filter.
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.title, "");
  EXPECT_EQ(r.initialDir, "");
  ui().folderAnswer = [](const win::FolderDialogRequest&) { return std::optional<std::string>("/srv/out"); };
  Variant title("Pick"), start("/srv");
  EXPECT_EQ(com::Call(files, "ChooseFolder", com::Ref(title), com::Ref(start)).ToString(), "/srv/out");
  EXPECT_EQ(ui().folderDialogs.back().title, "Pick");
}

}  // namespace
}  // namespace benivo
