// The care of a database file from the start page, in the real program on the desktop under a
// private Xvfb: "Back up this database…" writes the backup through its dialog; after more work
// in the database, "Restore a database from a backup…" puts the backed-up database back over
// it (the user is signed out meanwhile and signed in again after), and the work done since the
// backup is gone. A restore from an archive whose database is damaged fails after the sign-out:
// the user is signed in to the database they had again, told why, and nothing of it is lost.
// Each step is kept as a picture (benivo-care-*.png among the artefacts).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace benivo::testcore {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kField = 0xffffff;

std::string Donors(const fs::path& db) {
  return testing_support::SqliteQuery(db, "SELECT group_concat(display, ', ') FROM (SELECT display FROM donor_donors "
                                          "ORDER BY id)");
}

class DataCareDesktop : public ProgramRoad {
 protected:
  // The `index`th action link of the start page (0 the first), clicked just above its underline.
  bool ClickStartPageAction(int index) {
    GdkPixbuf* page = nullptr;
    for (auto end = std::chrono::steady_clock::now() + 15s; !page && std::chrono::steady_clock::now() < end;) {
      page = Capture(shell);
      if (page && !FindColour(page, kAction)) {
        g_object_unref(page);
        page = nullptr;
        std::this_thread::sleep_for(100ms);
      }
    }
    if (!page) return false;
    auto link = FindColour(page, kAction, 8, 100);
    for (int i = 0; i < index && link; ++i) link = FindColour(page, kAction, 8, link->y + 6);
    g_object_unref(page);
    if (!link) return false;
    Click(shell, {link->x, link->y - 3});
    return true;
  }

  // The dialog window the program opened over the shell, once its page shows a field.
  ::Window WaitForDialog(const std::string& title) {
    const ::Window dialog = WaitForWindow(title, 15s);
    if (dialog && WaitForColour(dialog, kField, 10s, 100)) std::this_thread::sleep_for(1s);
    return dialog;
  }

  // Clicks into the dialog's first field, types `text` there (when given), then goes `tabs`
  // steps on with the keyboard and presses the button found there.
  void FillAndPress(::Window dialog, const std::string& text, int tabs) {
    const auto field = WaitForColour(dialog, kField, 5s, 100);
    ASSERT_TRUE(field);
    Click(dialog, {field->x + 20, field->y + 8});
    std::this_thread::sleep_for(300ms);
    if (!text.empty()) Type(text);
    for (int i = 0; i < tabs; ++i) {
      Key(XK_Tab);
      std::this_thread::sleep_for(100ms);
    }
    Key(XK_Return);
  }

  // Starts the restore from `archive` over the database and answers Yes to the question
  // before the database is replaced.
  void RestoreFrom(const fs::path& archive, const char* picture) {
    // Restore is the fifth action; the backup typed into the first field, the database
    // proposed as the target; Restore is four steps on.
    ASSERT_TRUE(ClickStartPageAction(4)) << "no restore action on the start page";
    ASSERT_TRUE(program->WaitFor("dialog-restore-database.htm", 15s)) << program->Stderr();
    const ::Window restore = WaitForDialog("Restore Database");
    ASSERT_NE(restore, 0u);
    FillAndPress(restore, archive.string(), 4);
    // The question carries the dialog's title: a second window of that name.
    bool asked = false;
    for (auto end = std::chrono::steady_clock::now() + 10s; !asked && std::chrono::steady_clock::now() < end;) {
      int named = 0;
      for (const auto& top : TopLevels()) named += top.title == "Restore Database";
      asked = named >= 2;
      if (!asked) std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1s);
    Keep(restore, picture);
    ASSERT_TRUE(asked) << program->Stderr();
    Key(XK_Return);  // Yes, the button the question starts on
  }

  // Waits until the program has signed out and then signed in to the database again.
  bool SignedOutAndInAgain() {
    for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
      const std::string trace = program->Stderr();
      const auto out = trace.find("application-signout");
      if (out != std::string::npos && trace.find("PROVIDER:Signed in to " + db.string(), out) != std::string::npos)
        return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

TEST_F(DataCareDesktop, ADatabaseBackedUpIsRestoredFromTheStartPage) {
  StartRoad(kDonorsButton, {"INSERT INTO donor_donors (display, deleted) VALUES ('Kept Donor', 0)"}, "120",
            std::string(BENIVO_ARTEFACTS) + "/benivo-care-no-toolbar.png");
  const fs::path archive = db.parent_path() / "benivo.bbf";
  Keep(shell, "benivo-care-start.png");

  // Back up: the dialog proposes the archive beside the database; Back Up is two steps on.
  ASSERT_TRUE(ClickStartPageAction(3)) << "no backup action on the start page";
  ASSERT_TRUE(program->WaitFor("dialog-backup-database.htm", 15s)) << program->Stderr();
  const ::Window backup = WaitForDialog("Back Up Database");
  ASSERT_NE(backup, 0u);
  Keep(backup, "benivo-care-backup.png");
  FillAndPress(backup, "", 2);
  for (auto end = std::chrono::steady_clock::now() + 20s; !fs::exists(archive) && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(fs::exists(archive)) << program->Stderr();
  std::this_thread::sleep_for(2s);
  Keep(shell, "benivo-care-backed-up.png");

  // Work after the backup, which the restore takes back.
  testing_support::SqliteQuery(db, "INSERT INTO donor_donors (display, deleted) VALUES ('Added Later', 0)");
  ASSERT_EQ(Donors(db), "Kept Donor, Added Later");

  RestoreFrom(archive, "benivo-care-restore.png");
  // Signed out, restored, and signed in again to the restored database.
  ASSERT_TRUE(SignedOutAndInAgain()) << program->Stderr();
  ASSERT_TRUE(WaitForLoads(*program, "startpage.htm", 2, 20s)) << program->Stderr();
  std::this_thread::sleep_for(2s);
  Keep(shell, "benivo-care-restored.png");
  EXPECT_EQ(Donors(db), "Kept Donor");
}

TEST_F(DataCareDesktop, ARestoreThatFailsAfterTheSignOutSignsTheUserInToTheDatabaseAgain) {
  StartRoad(kDonorsButton, {"INSERT INTO donor_donors (display, deleted) VALUES ('Kept Donor', 0)"}, "120",
            std::string(BENIVO_ARTEFACTS) + "/benivo-care-failed-no-toolbar.png");
  // An archive of the backup's shape whose database is no database: refused only once the
  // copy is unpacked and opened, after the sign-out.
  const fs::path archive = db.parent_path() / "damaged.bbf";
  const std::string pack = "python3 -c \"import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').writestr("
                           "'benivo.bds.bak', 'not a database')\" '" + archive.string() + "'";
  ASSERT_EQ(std::system(pack.c_str()), 0);
  ASSERT_TRUE(fs::exists(archive));

  RestoreFrom(archive, "benivo-care-failed-restore.png");
  // Signed out for the restore, then in again to the database the user had, whose data is there.
  ASSERT_TRUE(SignedOutAndInAgain()) << program->Stderr();
  ASSERT_TRUE(WaitForLoads(*program, "startpage.htm", 2, 20s)) << program->Stderr();
  std::this_thread::sleep_for(2s);
  Keep(shell, "benivo-care-failed-restored.png");
  EXPECT_EQ(Donors(db), "Kept Donor");
  for (const auto& top : TopLevels()) EXPECT_NE(top.title, "Restore Database") << "the dialog is still open";
}

// "Rename this database…": the dialog holds the database's name; the one typed over it is the
// database's own from then on, and the caption names it at once. Kept as benivo-care-rename.png.
TEST_F(DataCareDesktop, ADatabaseIsRenamedFromTheStartPageAndTheCaptionSaysSo) {
  StartRoad(kDonorsButton, {}, "90", std::string(BENIVO_ARTEFACTS) + "/benivo-care-no-toolbar.png");
  // Rename is the seventh action: after the three database links, backup, restore and compaction.
  ASSERT_TRUE(ClickStartPageAction(6)) << "no rename action on the start page";
  ASSERT_TRUE(program->WaitFor("dialog-rename-database.htm", 15s)) << program->Stderr();
  const ::Window rename = WaitForDialog("Rename Database");
  ASSERT_NE(rename, 0u);
  const auto field = WaitForColour(rename, kField, 5s, 100);
  ASSERT_TRUE(field);
  Click(rename, {field->x + 20, field->y + 8});
  std::this_thread::sleep_for(300ms);
  SelectAll();
  Type("Elm Street Pantry");
  Keep(rename, "benivo-care-rename.png");
  Key(XK_Tab);  // to OK
  std::this_thread::sleep_for(100ms);
  Key(XK_Return);
  EXPECT_NE(WaitForWindow("Elm Street Pantry (", 15s), 0u) << program->Stderr();
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'dbname'"),
            "Elm Street Pantry");
}

}  // namespace
}  // namespace benivo::testcore
