// The upgrade of a schema-22 database in the real program on the desktop under a private Xvfb:
// the database the program made, marked as schema 22, is opened at the next start; the user
// is asked, goes on to the upgrade options, starts the upgrade, and is told why it stopped (the
// file has today's tables, not schema 22's, so the first fix finds no organizations' table): the
// file is left at schema 22 with its backup archive beside it. Each step is kept as a picture (benivo-upgrade-*.png).
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "HostProcess.h"
#include "testing/named_identity.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace benivo::testupgrade {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support::desktop;
using quorvane::testing::HostProcess;

class UpgradeRoad : public quorvane::testing::ProgramTest {
 protected:
  // The dialog titled `title`, its page given a moment; answered with Enter after a click on its
  // heading gives it the keyboard.
  ::Window Answer(const std::string& title, const std::string& picture) {
    const auto dialog = WaitForNamedWindow(title, 20s);
    if (!dialog) return 0;
    std::this_thread::sleep_for(1500ms);
    Keep(dialog->window, picture);
    Click(dialog->window, {40, 25});
    std::this_thread::sleep_for(300ms);
    Key(XK_Return);
    return dialog->window;
  }
};

TEST_F(UpgradeRoad, ASchema22DatabaseIsAskedOfferedItsOptionsAndLeftAsItWas) {
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_EQ(XTestQueryExtension(X(), &event, &error, &major, &minor), True) << "the display has no XTest";
  const fs::path db = home / "data" / "Benivo" / "benivo.bds";
  benivo::testcore::NameIdentity(home, "Ada");
  {
    HostProcess first(home, "first", "6", false);
    ASSERT_TRUE(first.WaitFor("startpage.htm", 40s)) << first.Stderr();
    first.WaitExit(30s);
  }
  testing_support::SqliteQuery(db, "UPDATE INTERNAL_settings SET settingValue='22' WHERE settingName='db_schema'");
  const std::string before = testing_support::SqliteQuery(db, "SELECT COUNT(*) || '/' || group_concat(name) FROM "
                                                              "(SELECT name FROM sqlite_master ORDER BY name)");

  HostProcess program(home, "road", "90", true);
  ASSERT_TRUE(program.WaitFor("dialog-update-database-prompt.htm", 40s)) << program.Stderr();
  ASSERT_NE(Answer("Benivo Database Upgrade", "benivo-upgrade-prompt.png"), 0u) << program.Stderr();
  ASSERT_TRUE(program.WaitFor("dialog-update-database-options.htm", 15s)) << program.Stderr();
  ASSERT_NE(Answer("Benivo Database Upgrade", "benivo-upgrade-options.png"), 0u) << program.Stderr();
  ASSERT_TRUE(program.WaitFor("dialog-update-database.htm", 15s)) << program.Stderr();
  const auto box = WaitForNamedWindow("Error Upgrading Benivo Database", 30s);
  ASSERT_TRUE(box) << program.Stderr();
  std::this_thread::sleep_for(1s);
  Keep(box->window, "benivo-upgrade-stopped.png");
  Key(XK_Return);

  // The file is as it was, the archive made before the upgrade beside it.
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT settingValue FROM INTERNAL_settings WHERE settingName='db_schema'"),
            "22");
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) || '/' || group_concat(name) FROM "
                                             "(SELECT name FROM sqlite_master ORDER BY name)"),
            before);
  EXPECT_TRUE(fs::exists(db.parent_path() / "benivo-22.bbf"));
  EXPECT_FALSE(fs::exists(db.string() + ".bak"));
}

}  // namespace
}  // namespace benivo::testupgrade
