// System helpers: GUID texts, file existence, INI sections, and the file and folder dialogs
// with their owner window, answered by the in-process desktop services.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "host_fixture.h"
#include "procedures/win_functions.h"
#include "testing/temp_dir.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/window.h"

namespace benivo {
namespace {

namespace mw = modWinFunctions;
using Strings = std::vector<std::string>;

TEST(WinFunctions, GuidTextsAreNewAndPlain) {
  const std::string a = mw::CreateGuidString(), b = mw::CreateGuidString();
  // The match covers the whole text, so braces, hyphens or lower-case digits around or within the
  // 32 hexadecimal digits fail the test.
  const std::regex plain("[0-9A-F]{32}");
  EXPECT_TRUE(std::regex_match(a, plain)) << a;
  EXPECT_TRUE(std::regex_match(b, plain)) << b;
  EXPECT_NE(a, b);
  EXPECT_FALSE(mw::GetComputerName().empty());
}

// File existence is the file-system library's answer, reached through the host's application.
class WinFunctionsFiles : public testhost::HostTest {};

TEST_F(WinFunctionsFiles, FileExistsForFilesAndFolders) {
  testing_support::TempDir dir;
  // The unnamed stream closes at the end of this statement, so the file is on disk before its
  // existence is asked.
  std::ofstream(dir / "present.txt") << "x";
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {(dir / "missing.txt").string(), false},
      {(dir / "missing-folder").string(), false},
      {dir.path().string(), true},
      {(dir / "present.txt").string(), true},
  };
  for (const auto& [path, exists] : cases) EXPECT_EQ(mw::FileExists(path), exists) << path;
  // A path that leads to no file gives an empty short path, not the path handed in.
  EXPECT_EQ(mw::GetShortPath((dir / "missing.txt").string()), "");
}

TEST(WinFunctions, IniSectionsEndWithAnEmptyText) {
  testing_support::TempDir dir;
  const std::string ini = (dir / "identity.ini").string();
  // The spaces around the equals sign of "x = y" are there on purpose: the section comes back with
  // "x=y". Asking for "a" finds [A], so section names are matched without case.
  std::ofstream(ini) << "[A]\nk=v\nx = y\n[B]\n";
  EXPECT_EQ(mw::GetIniSectionNames(ini), (Strings{"A", "B", ""}));
  EXPECT_EQ(mw::GetIniSection(ini, "a"), (Strings{"k=v", "x=y", ""}));
  // A section or file that is not there gives a list of no entries, without the closing empty text
  // that a found one ends with.
  EXPECT_EQ(mw::GetIniSection(ini, "C"), Strings{});
  EXPECT_EQ(mw::GetIniSectionNames((dir / "none.ini").string()), Strings{});
}

TEST(WinFunctions, SplitNullListTakesTheCountedCharacters) {
  // The length 8 is passed because the text holds nulls: built from the literal alone, the string
  // would stop after "A".
  const std::string buffer("A\0B\0rest", 8);
  // A count of 4 covers A, null, B, null, and what follows the last null is an empty part: "A",
  // "B", "". A count of 1 stops before the first null and gives "A" alone, while 0 gives no part
  // at all.
  const std::tuple<std::size_t, Strings> cases[] = {
      {4, {"A", "B", ""}}, {2, {"A", ""}}, {1, {"A"}}, {0, {}}, {8, {"A", "B", "rest"}},
  };
  for (const auto& [count, parts] : cases) EXPECT_EQ(mw::SplitNullList(buffer, count), parts) << count;
}

// The shell's main window is a real window of the in-process desktop, as the host's is.
class Dialogs : public testhost::HostTest {
 protected:
  // The base set-up comes first, since the last step writes to the shell through the fixture's
  // app. The class is registered before the window is created, because creation looks it up by
  // name.
  void SetUp() override {
    HostTest::SetUp();
    win::WNDCLASS wc;
    wc.lpszClassName = "ShellWindow";
    wc.lpfnWndProc = win::DefWindowProc;
    ASSERT_NE(win::RegisterClass(wc), 0);
    shellWindow = win::CreateWindowEx(0, "ShellWindow", "Benivo", win::WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                      win::NullWindow, win::NullMenu, nullptr);
    app->shell->windowHandle = static_cast<std::int32_t>(win::HandleValue(shellWindow));
  }
  win::InProcessUi& ui() { return *desktop.InProcess(); }

  win::Desktop desktop;
  win::HWND shellWindow{};
};

// The system's dialogs belong to the host's open dialog when there is one, else to the shell.
TEST_F(Dialogs, TheOwnerWindowIsTheOpenDialogsElseTheShells) {
  // The handle is set for both rows, so the closed row shows that isOpen decides the owner, not a
  // handle that happens to be filled in.
  app->shell->dialog->windowHandle = 4242;
  const struct {
    bool open;
    std::int32_t owner;
  } cases[] = {{false, app->shell->windowHandle}, {true, 4242}};
  for (const auto& c : cases) {
    app->shell->dialog->isOpen = c.open;
    EXPECT_EQ(modHelper::GetOwnerWindowHandle(), c.owner) << c.open;
  }
}

TEST_F(Dialogs, OpenDialogListsTheFilterPairsAndIsOwnedByTheShell) {
  // This callback plays the user's choice; the request it is given is also kept in fileDialogs,
  // where the checks below read it.
  ui().fileAnswer = [](const win::FileDialogRequest&) { return std::optional<std::string>("/data/main.bds"); };
  // The filter text alternates label and pattern between bars, so its four parts make two filters.
  const std::string chosen = modFileBrowser::ShowOpenFileDialog(
      "Database Files (*.bds)|*.bds|All Files (*.*)|*.*", com::Variant("bds"), com::Variant("/data"),
      com::Variant(0x1000), com::Variant("Open Database"));
  EXPECT_EQ(chosen, "/data/main.bds");
  // An assertion that ends the test, as the next lines index into the list.
  ASSERT_EQ(ui().fileDialogs.size(), 1u);
  const win::FileDialogRequest& r = ui().fileDialogs[0];
  ASSERT_EQ(r.filters.size(), 2u);
  EXPECT_EQ(r.filters[0], std::make_pair(std::string("Database Files (*.bds)"), std::string("*.bds")));
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.initialName, "");
  EXPECT_EQ(r.initialDir, "/data");
  EXPECT_EQ(r.title, "Open Database");
  EXPECT_EQ(r.defaultExtension, "bds");
  EXPECT_EQ(r.flags, 0x1000u);
  EXPECT_EQ(r.owner, shellWindow);
}

TEST_F(Dialogs, SaveDialogStartsWithTheDefaultNameAndCancelGivesNothing) {
  app->shell->dialog->isOpen = true;
  app->shell->dialog->windowHandle = 77;
  // No fileAnswer is set here, which counts as a cancelled dialog: the result is empty, yet the
  // request is still recorded.
  EXPECT_EQ(modFileBrowser::ShowSaveFileDialog("Backups (*.bbf)|*.bbf", com::Missing(), com::Missing(), com::Missing(),
                                               com::Missing(), com::Variant("main.bbf")),
            "");
  // A name of 300 characters does not keep the dialog from opening: it is the second request, with
  // an empty initial name.
  EXPECT_EQ(modFileBrowser::ShowSaveFileDialog("Backups (*.bbf)|*.bbf", com::Missing(), com::Missing(), com::Missing(),
                                               com::Missing(), com::Variant(std::string(300, 'n'))),
            "");
  ASSERT_EQ(ui().fileDialogs.size(), 2u);
  EXPECT_TRUE(ui().fileDialogs[0].save);
  EXPECT_EQ(ui().fileDialogs[0].initialName, "main.bbf");
  EXPECT_EQ(ui().fileDialogs[1].initialName, "");  // too long: left out
  EXPECT_EQ(win::HandleValue(ui().fileDialogs[0].owner), 77u);
}

TEST_F(Dialogs, FolderBrowserOpensOnTheInitialFolder) {
  // The answer is built from the request's own folder, so "/home/user/sub" proves both that the
  // initial folder reached the dialog and that the choice came back unchanged.
  ui().folderAnswer = [](const win::FolderDialogRequest& r) { return std::optional<std::string>(r.initialFolder + "/sub"); };
  EXPECT_EQ(modFolderBrowser::BrowseForFolder("Choose a folder", "/home/user"), "/home/user/sub");
  // With the callback cleared the dialog is cancelled, and the call returns an empty text.
  ui().folderAnswer = nullptr;
  EXPECT_EQ(modFolderBrowser::BrowseForFolder("Choose a folder", "/tmp"), "");
  ASSERT_EQ(ui().folderDialogs.size(), 2u);
  EXPECT_EQ(ui().folderDialogs[0].title, "Choose a folder");
  EXPECT_EQ(ui().folderDialogs[1].initialFolder, "/tmp");
  // The caller passes no flags; BrowseForFolder sets this value itself.
  EXPECT_EQ(ui().folderDialogs[0].flags, 1u);
}

}  // namespace
}  // namespace benivo
