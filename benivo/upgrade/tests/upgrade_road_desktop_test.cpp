// The upgrade of a schema-22 database in the real program on the desktop under a private Xvfb.
// A whole schema-22 file (`schema22_database.h`) with donors, gifts and payments in place of the
// database the program made: the user is asked, goes on to the upgrade options, starts the
// upgrade, watches it run through every step to the current schema, reads the news page, finds
// the donors in the donor list and opens one on its page. And the database the program made, marked as schema 22
// (its tables are today's, so the first fix finds no organizations' table): the user is told why
// the upgrade stopped, and the file is left at schema 22 with its backup archive beside it. Each
// step is kept as a picture (benivo-upgrade-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "ado/connection.h"
#include "schema22_database.h"
#include "testing/named_identity.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace benivo::testupgrade {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support::desktop;
using quorvane::testing::HostProcess;

class UpgradeRoad : public ProgramRoad {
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

// The colours of the donors module's pages the road reads: its toolbar button, the overview's
// links and the donor list's names.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kDonorLink = 0x6b2d8f;
// The donor page's message line and its Delete button share one red.
constexpr std::uint32_t kMessageRed = 0xa02020;

// How many pixels of the colour the window shows in its rows from `fromY` up to `toY`.
int PixelsOf(::Window window, std::uint32_t rgb, int fromY, int toY) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return -1;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const int width = gdk_pixbuf_get_width(shot), bottom = std::min(toY, gdk_pixbuf_get_height(shot));
  int count = 0;
  for (int y = std::max(fromY, 0); y < bottom; ++y)
    for (int x = 0; x < width; ++x) {
      const guchar* p = gdk_pixbuf_get_pixels(shot) + y * stride + x * channels;
      count += p[0] == (rgb >> 16) && p[1] == ((rgb >> 8) & 0xFF) && p[2] == (rgb & 0xFF);
    }
  g_object_unref(shot);
  return count;
}

// The whole schema-22 file at `db` in place of the one the program made, with the program's
// users, its protection model, and two individuals and an organization with gifts and payments.
void PutSchema22Database(const fs::path& db) {
  const std::string users = testing_support::SqliteQuery(
      db, "SELECT group_concat(userId || ', ' || quote(fullName) || ', ' || roleId, ';') FROM INTERNAL_users");
  fs::remove(db);
  benivo::testupgrade::CreateSchema22Database(db.string());
  auto connection = com::MakeObject<ado::Connection>();
  connection->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + db.string() + "\";"),
                   com::Missing(), com::Missing(), com::Missing());
  auto run = [&](const std::string& sql) { benivo::testds::RunSql(*connection, sql); };
  for (std::size_t b = 0, e; b < users.size(); b = e + 1) {
    e = users.find(';', b);
    if (e == std::string::npos) e = users.size();
    run("INSERT INTO INTERNAL_users (userId, fullName, roleId, deleted) VALUES (" + users.substr(b, e - b) + ", 0)");
  }
  run("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('security', 'protected')");
  const struct {
    int id, type;
    const char *display, *first, *last;
  } donors[] = {{1, 0, "Lovelace, Ada", "Ada", "Lovelace"}, {2, 0, "Hopper, Grace", "Grace", "Hopper"},
                {3, 1, "Park Trust", "", ""}};
  for (const auto& d : donors) {
    const std::string id = std::to_string(d.id);
    run("INSERT INTO donor_donors (id, [type], display, dateEntered) VALUES (" + id + ", " + std::to_string(d.type) +
        ", '" + d.display + "', #2009-05-0" + id + "#)");
    if (d.type == 0)
      run("INSERT INTO donor_ext_inds (FKdonorId, fname, lName) VALUES (" + id + ", '" + d.first + "', '" + d.last + "')");
    else
      run("INSERT INTO donor_ext_orgs (FKdonorId, name, FKprimaryContact) VALUES (" + id + ", '" + d.display + "', 1)");
    run("INSERT INTO donor_contactInfo_addresses (id, FKdonorId, name, address1, city, zip) VALUES (" + id + ", " + id +
        ", 'Home', '" + id + " Main St', 'Springfield', '6270" + id + "')");
    // The donor row holds a copy of its primary address, as the schema-22 program kept it: the
    // address lines the donor's page shows, then each part.
    run("UPDATE donor_donors SET FKMailing = " + id + ", address = '" + id + " Main St', address1 = '" + id +
        " Main St', city = 'Springfield', zip = '6270" + id + "', citystate = 'Springfield, IL 6270" + id +
        "' WHERE id = " + id);
    run("INSERT INTO donor_gifts (id, donorId, FKcreditId, created) VALUES (" + id + ", " + id + ", " + id + ", #2009-06-0" +
        id + "#)");
    run("INSERT INTO donor_gifts_payments (id, giftId, paymentType, actualDate, expectedAmount, actualAmount) VALUES (" +
        id + ", " + id + ", 1, #2009-06-0" + id + "#, " + id + "00, " + id + "00)");
  }
  connection->Close();
}

// Marks the identity's saved window state hidden, as a run whose shell never showed once saved it.
void SaveHiddenWindowState(const fs::path& home) {
  for (const auto& entry : fs::recursive_directory_iterator(home / "data" / "Benivo.Application")) {
    if (entry.path().filename() != "identity.ini") continue;
    std::ifstream in(entry.path());
    std::string text, line;
    while (std::getline(in, line))
      if (line.rfind("State=", 0) != 0) text += line + "\n";
    in.close();
    const std::size_t section = text.find("[WindowManager]\n");
    if (section == std::string::npos) text += "[WindowManager]\nState=0\n";
    else text.insert(section + 16, "State=0\n");
    std::ofstream(entry.path(), std::ios::trunc) << text;
  }
}

TEST_F(UpgradeRoad, ASchema22DatabaseIsUpgradedThroughEveryStepToTheNewsPageAndItsDonorList) {
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_EQ(XTestQueryExtension(X(), &event, &error, &major, &minor), True) << "the display has no XTest";
  db = home / "data" / "Benivo" / "benivo.bds";
  benivo::testcore::NameIdentity(home, "Ada");
  {
    HostProcess first(home, "first", "6", true);
    ASSERT_TRUE(first.WaitFor("startpage.htm", 40s)) << first.Stderr();
    first.WaitExit(30s);
  }
  ASSERT_NO_FATAL_FAILURE(PutSchema22Database(db));
  ASSERT_EQ(testing_support::SqliteQuery(db, "SELECT settingValue FROM INTERNAL_settings WHERE settingName='db_schema'"),
            "22");
  // The window state a run left that ended before its shell was shown: hidden. The shell must
  // show all the same.
  SaveHiddenWindowState(home);

  program = std::make_unique<HostProcess>(home, "road", "240", true);
  HostProcess& road = *program;
  ASSERT_TRUE(road.WaitFor("dialog-update-database-prompt.htm", 40s)) << road.Stderr();
  ASSERT_NE(Answer("Benivo Database Upgrade", "benivo-upgrade-22-prompt.png"), 0u) << road.Stderr();
  ASSERT_TRUE(road.WaitFor("dialog-update-database-options.htm", 15s)) << road.Stderr();
  ASSERT_NE(Answer("Benivo Database Upgrade", "benivo-upgrade-22-options.png"), 0u) << road.Stderr();
  ASSERT_TRUE(road.WaitFor("dialog-update-database.htm", 15s)) << road.Stderr();
  if (const auto progress = WaitForNamedWindow("Benivo Database Upgrade", 10s)) {
    std::this_thread::sleep_for(3s);
    Keep(progress->window, "benivo-upgrade-22-progress.png");
  }
  // Every step to the current schema, then the news of the new schema.
  const auto news = WaitForNamedWindow("Welcome to Benivo", 150s);
  if (!news) Keep(DefaultRootWindow(X()), "benivo-upgrade-22-no-news.png");
  ASSERT_TRUE(news) << road.Stderr();
  ASSERT_TRUE(road.WaitFor("dialog-update-database-news.htm", 5s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(news->window, "benivo-upgrade-22-news.png");
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT settingValue FROM INTERNAL_settings WHERE settingName='db_schema'"),
            "31");
  EXPECT_FALSE(fs::exists(db.string() + ".bak"));
  // Its OK button, at the window's lower right corner.
  XWindowAttributes size{};
  ASSERT_TRUE(XGetWindowAttributes(X(), news->window, &size));
  Click(news->window, {size.width - 55, size.height - 30});

  // Signed in on the upgraded database (no password under its protection model), the start page.
  const bool started = road.WaitFor("startpage.htm", 40s);
  if (!started) Keep(DefaultRootWindow(X()), "benivo-upgrade-22-not-signed-in.png");
  ASSERT_TRUE(started) << road.Stderr();
  EXPECT_NE(road.Stderr().find("Signed in to " + db.string() + " as Ada"), std::string::npos) << road.Stderr();
  // The sign-in page opened it and let its user straight in, asking for no password.
  EXPECT_NE(road.Stderr().find("signin-simple.htm"), std::string::npos) << road.Stderr();
  EXPECT_EQ(road.Stderr().find("The database asks for a password"), std::string::npos)
      << "the sign-in did not go through by itself";
  // The shell, titled by the database's name and the user: "Friends of the Park (Ada) - Benivo".
  shell = WaitForWindow("Friends of the Park (Ada)");
  ASSERT_NE(shell, 0u) << "no shell window on the display";
  button = WaitForColour(shell, kDonorsButton, 15s, 6);
  Keep(shell, "benivo-upgrade-22-start.png");
  ASSERT_TRUE(button) << "the donors button is not on the toolbar\n" << road.Stderr();
  Click(shell, *button);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("donor-overview.htm"));
  const auto find = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
  ASSERT_TRUE(find) << road.Stderr();
  Click(shell, {find->x, find->y - 3});
  ASSERT_NO_FATAL_FAILURE(WaitForPage("donor-view.htm"));
  const auto listed = WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars);
  Keep(shell, "benivo-upgrade-22-donors.png");
  EXPECT_TRUE(listed) << "the donor list shows no donors\n" << road.Stderr();
  // The upgraded records behind the list: the donors with their names and their giving.
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(display || '/' || fname || '/' || companyname || '/' || "
                                             "citystate, ';') FROM (SELECT * FROM donor_donors ORDER BY id)"),
            "Lovelace, Ada/Ada//Springfield, IL 62701;Hopper, Grace/Grace//Springfield, IL 62702;Park Trust//Park "
            "Trust/Springfield, IL 62703");
  // Each keeps its address as its primary one, with the lines its page shows.
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(FKPrimary || '/' || FKMailing || '/' || address, ';') "
                                             "FROM (SELECT * FROM donor_donors ORDER BY id)"),
            "1/1/1 Main St;2/2/2 Main St;3/3/3 Main St");
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(actualAmount, ';') FROM (SELECT * FROM "
                                             "donor_gifts_payments ORDER BY id)"),
            "100;200;300");
  // Each gift holds what was received on it, as the donors module reads it.
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(g.Amount || '/' || (g.GiftDate = p.actualDate) || '/' || "
                                             "g.deductedAmount, ';') FROM (SELECT * FROM donor_gifts ORDER BY id) AS g JOIN "
                                             "donor_gifts_payments AS p ON p.giftId = g.Id"),
            "100/1/0;200/1/0;300/1/0");
  // And each donor the giving figures its page shows.
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT group_concat(FKDonorId || '/' || NumberDonations || '/' || "
                                             "TotalDonations, ';') FROM (SELECT * FROM donor_ext_aggregates ORDER BY "
                                             "FKDonorId)"),
            "1/1/100;2/1/200;3/1/300");

  // The first donor opens on its page (its name and fields), and no error window.
  ASSERT_TRUE(listed);
  Click(shell, OnLink(*listed));
  const bool opened = WaitForLoads(*program, "details-donor.htm", 1, 20s);
  std::this_thread::sleep_for(2500ms);
  Keep(shell, "benivo-upgrade-22-donor.png");
  ASSERT_TRUE(opened) << road.Stderr();
  EXPECT_EQ(road.Stderr().find("window-unexpected-error.htm"), std::string::npos) << road.Stderr();
  // Nor a failure told in the page's message line, which stands between the name and the
  // buttons: nothing of its red above the Delete button (the one run of it wider than a letter).
  const auto remove = WaitForColour(shell, kMessageRed, 10s, 20, kBelowBars);
  ASSERT_TRUE(remove) << "no Delete button on the donor's page";
  EXPECT_EQ(PixelsOf(shell, kMessageRed, kBelowBars, remove->y - 2), 0) << "the donor's page tells of a failure";
}

TEST_F(UpgradeRoad, ASchema22DatabaseIsAskedOfferedItsOptionsAndLeftAsItWas) {
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_EQ(XTestQueryExtension(X(), &event, &error, &major, &minor), True) << "the display has no XTest";
  db = home / "data" / "Benivo" / "benivo.bds";
  benivo::testcore::NameIdentity(home, "Ada");
  {
    HostProcess first(home, "first", "6", true);
    ASSERT_TRUE(first.WaitFor("startpage.htm", 40s)) << first.Stderr();
    first.WaitExit(30s);
  }
  testing_support::SqliteQuery(db, "UPDATE INTERNAL_settings SET settingValue='22' WHERE settingName='db_schema'");
  const std::string before = testing_support::SqliteQuery(db, "SELECT COUNT(*) || '/' || group_concat(name) FROM "
                                                              "(SELECT name FROM sqlite_master ORDER BY name)");

  HostProcess road(home, "road", "90", true);
  ASSERT_TRUE(road.WaitFor("dialog-update-database-prompt.htm", 40s)) << road.Stderr();
  ASSERT_NE(Answer("Benivo Database Upgrade", "benivo-upgrade-prompt.png"), 0u) << road.Stderr();
  ASSERT_TRUE(road.WaitFor("dialog-update-database-options.htm", 15s)) << road.Stderr();
  ASSERT_NE(Answer("Benivo Database Upgrade", "benivo-upgrade-options.png"), 0u) << road.Stderr();
  ASSERT_TRUE(road.WaitFor("dialog-update-database.htm", 15s)) << road.Stderr();
  const auto box = WaitForNamedWindow("Error Upgrading Benivo Database", 30s);
  ASSERT_TRUE(box) << road.Stderr();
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
