// The real program on the desktop back end under a private Xvfb, as a user starts it: somebody
// new is welcomed and names themselves; somebody named gets the start page of the default
// database; a click on "Create a new database…" brings the new-database page, and a click on its
// "Choose…" button opens the core's folder dialog. The start page, the welcome and the dialog
// are saved as artefacts (benivo-start-page.png, benivo-first-use.png, benivo-core-dialog.png).
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/named_identity.h"
#include "testing/x_desktop.h"
#ifdef BV_CORE_DESKTOP_PG
#include "testing/pg_server.h"
#endif

namespace benivo::testcore {
namespace {

using quorvane::testing::HostProcess;
using quorvane::testing::ProgramTest;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace testing_support::desktop;

// Polls until the window shows the colour (a run of `minRun` pixels; 0 for the single pixels
// among a text's smoothed edges), doing `before` ahead of each look; the picture then, or null.
GdkPixbuf* WaitForPictureWith(::Window window, std::uint32_t rgb, std::chrono::milliseconds limit, int minRun = 8,
                              const std::function<void()>& before = {}) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (before) before();
    if (GdkPixbuf* shot = Capture(window)) {
      if (FindColour(shot, rgb, minRun)) return shot;
      g_object_unref(shot);
    }
    std::this_thread::sleep_for(100ms);
  }
  return nullptr;
}

// The window's picture once it shows the colour and the rest of the page has had time to paint;
// null when the colour never came.
GdkPixbuf* SettledPictureWith(::Window window, std::uint32_t rgb) {
  GdkPixbuf* first = WaitForPictureWith(window, rgb, 15s);
  if (!first) return nullptr;
  g_object_unref(first);
  std::this_thread::sleep_for(1500ms);
  return WaitForPictureWith(window, rgb, 5s);
}

void Save(GdkPixbuf* shot, const char* name) {
  const std::string artefact = std::string(BENIVO_ARTEFACTS) + "/" + name;
  EXPECT_TRUE(gdk_pixbuf_save(shot, artefact.c_str(), "png", nullptr, nullptr)) << artefact;
}

// A picture of the window when a step did not come, to see where it stuck.
void SaveWhenStuck(bool reached, ::Window window, const char* name) {
  if (reached) return;
  if (GdkPixbuf* after = Capture(window)) {
    Save(after, name);
    g_object_unref(after);
  }
}

// How many times the trace says the start page has loaded.
int StartPageLoads(const std::string& trace) { return Loads(trace, "startpage.htm"); }

constexpr std::uint32_t kPageBackground = 0xf4f7fb, kActionColour = 0x2a4d9b, kCreateColour = 0x1f7a4d,
                        kErrorColour = 0xa02020;

// On a form of the core (its green button on screen): types `text` into the first wide white
// field and clicks the green button. False when the form is not there.
bool FillAndSubmit(::Window shell, const std::string& text) {
  GdkPixbuf* form = WaitForPictureWith(shell, kCreateColour, 10s);
  if (!form) return false;
  std::this_thread::sleep_for(1s);
  // Below the toolbar, whose panel is white too: a click there takes the keys away from the page.
  const auto page = FindColour(form, kPageBackground, 200);
  const auto field = FindColour(form, 0xffffff, 200, page ? page->y : 0);
  const auto button = FindColour(form, kCreateColour);
  g_object_unref(form);
  if (!field || !button) return false;
  Click(shell, {field->x, field->y + 6});
  std::this_thread::sleep_for(300ms);
  Type(text);
  Click(shell, {button->x, button->y + 8});
  return true;
}

// A key pressed on the focused element, with time for the page to take it.
void PressKey(KeySym sym) {
  Key(sym);
  std::this_thread::sleep_for(100ms);
}

// Clicks the link at `at` (just above its underline) until the program loads `page`: on a loaded
// machine the page can take the first click before its script is ready for it.
bool ClickLinkFor(const HostProcess& program, ::Window shell, Point at, const std::string& page) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Click(shell, {at.x, at.y - 3});
    if (program.WaitFor(page, 8s)) return true;
  }
  return false;
}

class DesktopProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    NameIdentity(home, "Ada");
  }
};

TEST_F(DesktopProgram, TheStartPageAndACoreDialog) {
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_EQ(XTestQueryExtension(X(), &event, &error, &major, &minor), True) << "the display has no XTest";
  HostProcess program(home, "desktop", "40", true);
  ASSERT_TRUE(program.WaitFor("startpage.htm", 40s)) << program.Stderr();
  ::Window shell = 0;
  for (auto end = std::chrono::steady_clock::now() + 10s; !shell && std::chrono::steady_clock::now() < end;) {
    for (const auto& top : TopLevels())
      if (top.title.rfind("Benivo", 0) == 0) shell = top.window;
    if (!shell) std::this_thread::sleep_for(100ms);
  }
  ASSERT_NE(shell, 0u) << "no shell window on the display";

  // The start page, with its two database actions.
  GdkPixbuf* first = WaitForPictureWith(shell, kActionColour, 15s);
  ASSERT_NE(first, nullptr) << "the start page's actions are not on screen\n" << program.Stderr();
  g_object_unref(first);
  std::this_thread::sleep_for(1500ms);  // the rest of the shell paints
  GdkPixbuf* start = WaitForPictureWith(shell, kActionColour, 5s);
  ASSERT_NE(start, nullptr);
  Save(start, "benivo-start-page.png");
  const auto createLink = FindColour(start, kActionColour);
  g_object_unref(start);
  Click(shell, {createLink->x, createLink->y - 3});  // just above the link's underline

  // The new-database page; its Choose… button opens the folder dialog.
  ASSERT_TRUE(program.WaitFor("new-database.htm", 15s)) << program.Stderr();
  std::this_thread::sleep_for(1500ms);
  GdkPixbuf* page = WaitForPictureWith(shell, kActionColour, 10s);
  ASSERT_NE(page, nullptr);
  const auto choose = FindColour(page, kActionColour);
  g_object_unref(page);
  Click(shell, {choose->x, choose->y + 8});  // inside the button, below its top edge

  ::Window dialog = 0;
  for (auto end = std::chrono::steady_clock::now() + 15s; !dialog && std::chrono::steady_clock::now() < end;) {
    for (const auto& top : TopLevels())
      if (top.window != shell) dialog = top.window;
    if (!dialog) std::this_thread::sleep_for(100ms);
  }
  SaveWhenStuck(dialog, shell, "benivo-new-database.png");
  ASSERT_NE(dialog, 0u) << "no dialog opened\n" << program.Stderr();
  GdkPixbuf* loaded = WaitForPictureWith(dialog, kPageBackground, 15s);
  ASSERT_NE(loaded, nullptr) << "the folder dialog's page is not on screen\n" << program.Stderr();
  g_object_unref(loaded);
  std::this_thread::sleep_for(1s);  // its texts paint
  GdkPixbuf* shot = Capture(dialog);
  ASSERT_NE(shot, nullptr) << "the folder dialog's page is not on screen\n" << program.Stderr();
  Save(shot, "benivo-core-dialog.png");
  g_object_unref(shot);
  EXPECT_NE(program.Stderr().find("dialog-choose-folder.htm"), std::string::npos) << program.Stderr();
}

TEST_F(DesktopProgram, AUserCreatesADatabaseAndOpensAnother) {
  // The new database goes into the documents folder of this test's own home, which a home no
  // desktop session has used yet does not have: the page's folder is made for it.
  ASSERT_FALSE(fs::exists(home / "Documents"));
  HostProcess program(home, "create", "40", true, {"HOME=" + home.string()});
  ASSERT_TRUE(program.WaitFor("startpage.htm", 40s)) << program.Stderr();
  const ::Window shell = WaitForShell();
  ASSERT_NE(shell, 0u);
  GdkPixbuf* start = WaitForPictureWith(shell, kActionColour, 15s);
  ASSERT_NE(start, nullptr) << program.Stderr();
  const auto createLink = FindColour(start, kActionColour);
  g_object_unref(start);
  Click(shell, {createLink->x, createLink->y - 3});
  ASSERT_TRUE(program.WaitFor("new-database.htm", 15s)) << program.Stderr();
  ASSERT_TRUE(FillAndSubmit(shell, "elm club"));  // the organisation's name, then Create

  const fs::path made = home / "Documents" / "elm-club.bds";
  const bool signedIn = program.WaitFor("PROVIDER:Signed in to " + made.string(), 20s);
  SaveWhenStuck(signedIn, shell, "benivo-create-failed.png");
  ASSERT_TRUE(signedIn) << program.Stderr();
  EXPECT_TRUE(fs::exists(made));
  // The start page comes again, now for the new database.
  for (auto end = std::chrono::steady_clock::now() + 15s;
       StartPageLoads(program.Stderr()) < 2 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(100ms);
  ASSERT_GE(StartPageLoads(program.Stderr()), 2) << program.Stderr();
  std::this_thread::sleep_for(1500ms);
  GdkPixbuf* open = WaitForPictureWith(shell, kActionColour, 15s);
  ASSERT_NE(open, nullptr) << "the start page of the new database is not on screen";
  Save(open, "benivo-new-database-open.png");

  // "Open another database…" (the second action), the default database's path, Open.
  const auto first = FindColour(open, kActionColour);
  const auto second = FindColour(open, kActionColour, 8, first->y + 6);
  g_object_unref(open);
  ASSERT_TRUE(second);
  ASSERT_TRUE(ClickLinkFor(program, shell, *second, "choose-database.htm")) << program.Stderr();
  const fs::path standard = home / "data" / "Benivo" / "benivo.bds";
  ASSERT_TRUE(FillAndSubmit(shell, standard.string()));  // the file's path, then Open
  EXPECT_TRUE(program.WaitFor("PROVIDER:Signed in to " + standard.string(), 20s)) << program.Stderr();
}

// The step-by-step form of a new database: the third action of the start page, the file's
// three fields, then each step's green button until the wizard's last, whose Finish starts the
// program in the new database. The first step with its task menu is kept as benivo-new-database-wizard.png.
TEST_F(DesktopProgram, AUserSetsUpANewDatabaseStepByStep) {
  fs::create_directories(home / "Documents");
  HostProcess program(home, "wizard", "40", true, {"HOME=" + home.string()});
  ASSERT_TRUE(program.WaitFor("startpage.htm", 40s)) << program.Stderr();
  const ::Window shell = WaitForShell();
  ASSERT_NE(shell, 0u);
  GdkPixbuf* start = SettledPictureWith(shell, kActionColour);
  ASSERT_NE(start, nullptr) << program.Stderr();
  auto link = FindColour(start, kActionColour);
  for (int i = 0; i < 2 && link; ++i) link = FindColour(start, kActionColour, 8, link->y + 6);
  g_object_unref(start);
  ASSERT_TRUE(link) << "the start page has no third action";
  Click(shell, {link->x, link->y - 3});
  ASSERT_TRUE(program.WaitFor("wizard-new-database.htm", 15s)) << program.Stderr();
  ASSERT_TRUE(FillAndSubmit(shell, "park friends"));  // the organisation's name, then Create and continue

  const bool created = program.WaitFor("new-database-wizard-start.htm", 20s);
  SaveWhenStuck(created, shell, "benivo-new-database-wizard-stuck.png");
  ASSERT_TRUE(created) << program.Stderr();
  std::this_thread::sleep_for(2s);
  GdkPixbuf* first = WaitForPictureWith(shell, kCreateColour, 10s);
  ASSERT_NE(first, nullptr) << program.Stderr();
  Save(first, "benivo-new-database-wizard.png");
  g_object_unref(first);

  for (const char* step : {"orginfo", "contact", "defaults", "protect", "yourdata", "finish"}) {
    GdkPixbuf* page = WaitForPictureWith(shell, kCreateColour, 10s);
    ASSERT_NE(page, nullptr) << step << "\n" << program.Stderr();
    const auto next = FindColour(page, kCreateColour);
    g_object_unref(page);
    Click(shell, {next->x, next->y + 8});
    const bool reached = program.WaitFor(std::string("new-database-wizard-") + step + ".htm", 15s);
    SaveWhenStuck(reached, shell, "benivo-new-database-wizard-stuck.png");
    ASSERT_TRUE(reached) << step << "\n" << program.Stderr();
    std::this_thread::sleep_for(1500ms);
  }
  GdkPixbuf* last = WaitForPictureWith(shell, kCreateColour, 10s);
  ASSERT_NE(last, nullptr);
  const auto finish = FindColour(last, kCreateColour);
  g_object_unref(last);
  Click(shell, {finish->x, finish->y + 8});
  // The start page again, in the new database, which the next start opens.
  for (auto end = std::chrono::steady_clock::now() + 15s;
       StartPageLoads(program.Stderr()) < 2 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(100ms);
  EXPECT_GE(StartPageLoads(program.Stderr()), 2) << program.Stderr();
  EXPECT_TRUE(fs::exists(home / "Documents" / "park-friends.bds"));
}

// From the start page to the new-database page, which makes the database in a file or on a
// server. False, with a picture of where it stuck, when the page did not come.
bool GoToTheNewDatabasePage(const HostProcess& program, ::Window shell) {
  GdkPixbuf* start = WaitForPictureWith(shell, kActionColour, 15s);
  if (!start) return false;
  std::this_thread::sleep_for(1500ms);
  g_object_unref(start);
  start = WaitForPictureWith(shell, kActionColour, 5s);
  if (!start) return false;
  const auto createLink = FindColour(start, kActionColour);
  g_object_unref(start);
  Click(shell, {createLink->x, createLink->y - 3});
  const bool reached = program.WaitFor("new-database.htm", 15s);
  SaveWhenStuck(reached, shell, "benivo-new-database-server-stuck.png");
  return reached;
}

// The page's white fields below the toolbar, top to bottom, at most `count`.
std::vector<Point> WhiteFields(GdkPixbuf* form, std::size_t count) {
  std::vector<Point> fields;
  const auto page = FindColour(form, kPageBackground, 200);
  for (int from = page ? page->y : 0; fields.size() < count;) {
    const auto field = FindColour(form, 0xffffff, 200, from);
    if (!field) break;
    fields.push_back(*field);
    from = field->y + 26;  // past this field's own white rows
  }
  return fields;
}

// On the new-database page, as a keyboard user chooses a server: the organisation typed into its
// field, then Tab past the user's name to the place's choice and Down to "on a database server".
// The page's white fields afterwards (organisation, user, server, port, login, password), or
// fewer when the server's fields did not come.
std::vector<Point> ChooseAServer(::Window shell, const std::string& organisation) {
  GdkPixbuf* form = WaitForPictureWith(shell, kCreateColour, 10s);
  if (!form) return {};
  const auto first = WhiteFields(form, 1);
  g_object_unref(form);
  if (first.empty()) return {};
  Click(shell, {first[0].x, first[0].y + 6});
  std::this_thread::sleep_for(300ms);
  Type(organisation);
  PressKey(XK_Tab);
  PressKey(XK_Tab);
  PressKey(XK_Down);
  std::this_thread::sleep_for(800ms);
  form = WaitForPictureWith(shell, kCreateColour, 10s);
  if (!form) return {};
  auto fields = WhiteFields(form, 6);
  g_object_unref(form);
  return fields;
}

// The new-database page with a server chosen: a Create with only the organisation typed says on
// the page what is missing. Kept as benivo-new-database-server.png.
TEST_F(DesktopProgram, TheServerFormOfANewDatabaseOpensAndAsksForTheServer) {
  HostProcess program(home, "server", "40", true, {"HOME=" + home.string()});
  ASSERT_TRUE(program.WaitFor("startpage.htm", 40s)) << program.Stderr();
  const ::Window shell = WaitForShell();
  ASSERT_NE(shell, 0u);
  ASSERT_TRUE(GoToTheNewDatabasePage(program, shell)) << program.Stderr();
  std::this_thread::sleep_for(1500ms);  // the page settles before it is typed into
  const auto fields = ChooseAServer(shell, "river trust");
  SaveWhenStuck(fields.size() == 6, shell, "benivo-new-database-server-stuck.png");
  ASSERT_EQ(fields.size(), 6u) << "the server's fields did not come";
  GdkPixbuf* form = Capture(shell);
  ASSERT_NE(form, nullptr);
  const auto button = FindColour(form, kCreateColour);
  g_object_unref(form);
  ASSERT_TRUE(button);
  Click(shell, {button->x, button->y + 8});  // Create, the server left out
  // The message's letters: single pixels of its colour among the smoothed edges.
  GdkPixbuf* refused = WaitForPictureWith(shell, kErrorColour, 20s, 0);
  SaveWhenStuck(refused, shell, "benivo-new-database-server-stuck.png");
  ASSERT_NE(refused, nullptr) << "the page did not say what is missing\n" << program.Stderr();
  Save(refused, "benivo-new-database-server.png");
  g_object_unref(refused);
  EXPECT_EQ(program.Stderr().find("CreateDataStore"), std::string::npos);
}

#ifdef BV_CORE_DESKTOP_PG
// Through the server form of a new database, the organisation's database made on the test run's
// PostgreSQL server and its user signed in there; then the program is closed as its close box
// would close it.
void CreateOnTheServer(const fs::path& home, const std::string& organisation, const char* label) {
  const std::string server = testing_support::PgServer::Shared().SocketDir().string();
  {
    HostProcess program(home, label, "120", true, {"HOME=" + home.string()});
    ASSERT_TRUE(program.WaitFor("startpage.htm", 40s)) << program.Stderr();
    const ::Window shell = WaitForShell();
    ASSERT_NE(shell, 0u);
    ASSERT_TRUE(GoToTheNewDatabasePage(program, shell)) << program.Stderr();
    std::this_thread::sleep_for(1500ms);  // the page settles before it is typed into
    // The organisation typed and a server chosen; then the server, its port, its login and a
    // password, each typed into its own field (the user's name is the identity's).
    const auto fields = ChooseAServer(shell, organisation);
    SaveWhenStuck(fields.size() == 6, shell, "benivo-new-database-server-stuck.png");
    ASSERT_EQ(fields.size(), 6u) << "the server's fields did not come";
    const std::pair<std::size_t, std::string> texts[] = {
        {2, server}, {3, std::to_string(testing_support::PgServer::Shared().Port())}, {4, "postgres"}, {5, "pw"}};
    for (const auto& [index, text] : texts) {
      Click(shell, {fields[index].x, fields[index].y + 8});
      std::this_thread::sleep_for(300ms);
      Type(text);
    }
    GdkPixbuf* form = Capture(shell);
    ASSERT_NE(form, nullptr);
    const auto button = FindColour(form, kCreateColour);
    g_object_unref(form);
    ASSERT_TRUE(button);
    Click(shell, {button->x, button->y + 8});
    // The program starts in the new database: the start page again.
    for (auto end = std::chrono::steady_clock::now() + 60s;
         StartPageLoads(program.Stderr()) < 2 && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(100ms);
    SaveWhenStuck(StartPageLoads(program.Stderr()) >= 2, shell, "benivo-server-database-stuck.png");
    ASSERT_GE(StartPageLoads(program.Stderr()), 2) << program.Stderr();
    program.Signal(SIGTERM);  // closed as its close box would, the settings written
    ASSERT_EQ(program.WaitExit(30s), 0) << program.Stderr();
  }
}

// A user creates the organisation's database on a server (the test run's PostgreSQL server)
// through the server form, works in it, and closes the program; the next start opens that
// database on the server again and signs them in: the start page of the database on the server
// is kept as benivo-server-database.png.
TEST_F(DesktopProgram, AUserCreatesADatabaseOnAServerAndTheNextStartOpensItThere) {
  const std::string server = testing_support::PgServer::Shared().SocketDir().string();
  ASSERT_NO_FATAL_FAILURE(CreateOnTheServer(home, "river trust", "server-create"));
  // The next start opens the database on the server and signs its user in.
  HostProcess again(home, "server-again", "60", true, {"HOME=" + home.string()});
  ASSERT_TRUE(again.WaitFor("PROVIDER:Signed in to ", 40s)) << again.Stderr();
  const std::string trace = again.Stderr();
  const auto signedIn = trace.find("PROVIDER:Signed in to ");
  // The server as the form joined it with its port.
  EXPECT_NE(trace.find(" on " + server + "," + std::to_string(testing_support::PgServer::Shared().Port()) + " as Ada",
                       signedIn),
            std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("Created the default database"), std::string::npos) << trace;
  ASSERT_TRUE(again.WaitFor("startpage.htm", 20s)) << again.Stderr();
  // The shell's caption names the database it opened: "river trust (Ada) - Benivo".
  const ::Window shell = WaitForWindow("river trust (Ada)");
  ASSERT_NE(shell, 0u);
  GdkPixbuf* start = WaitForPictureWith(shell, kActionColour, 15s);
  ASSERT_NE(start, nullptr) << again.Stderr();
  g_object_unref(start);
  std::this_thread::sleep_for(1500ms);  // the rest of the shell paints
  GdkPixbuf* shot = WaitForPictureWith(shell, kActionColour, 5s);
  ASSERT_NE(shot, nullptr);
  Save(shot, "benivo-server-database.png");
  g_object_unref(shot);
}

// A database on a server whose security setting asks each user for a password ("Users"): the
// next start shows the sign-in page, and its toolbar offers none of the modules' buttons before
// the password (kept as benivo-server-signin.png).
TEST_F(DesktopProgram, ADatabaseOnAServerThatAsksForPasswordsOffersNoModuleBeforeTheSignIn) {
  const std::string organisation = "harbour trust " + std::to_string(::getpid());
  ASSERT_NO_FATAL_FAILURE(CreateOnTheServer(home, organisation, "server-users"));
  std::string database;
  {
    testing_support::PgClient postgres;
    database = postgres.Value("SELECT datname FROM pg_database WHERE datname LIKE 'harbour-trust-" +
                              std::to_string(::getpid()) + "%'");
  }
  ASSERT_FALSE(database.empty());
  {
    testing_support::PgClient client(database);
    ASSERT_EQ(client.Exec("DELETE FROM dbo.INTERNAL_settings WHERE settingName = 'security'"), "");
    ASSERT_EQ(client.Exec("INSERT INTO dbo.INTERNAL_settings (settingName, settingValue) VALUES ('security', 'users')"), "");
  }
  HostProcess again(home, "server-signin", "60", true, {"HOME=" + home.string()});
  ASSERT_TRUE(again.WaitFor("signin-simple.htm", 40s)) << again.Stderr();
  // The sign-in page opens the database once it is in, and stays for the password.
  EXPECT_TRUE(again.WaitFor("The database asks for a password: " + database, 20s)) << again.Stderr();
  const ::Window shell = WaitForShell();
  ASSERT_NE(shell, 0u);
  std::this_thread::sleep_for(3s);  // the toolbar and the page paint
  GdkPixbuf* shot = WaitForPictureWith(shell, 0xffffff, 10s);  // the password's field
  ASSERT_NE(shot, nullptr) << again.Stderr();
  Save(shot, "benivo-server-signin.png");
  // The Donors button's disc is a module's button: none on the toolbar while nobody is signed in.
  EXPECT_FALSE(FindColour(shot, 0xD9A441)) << "a module's button is on the toolbar before the sign-in";
  g_object_unref(shot);
  EXPECT_EQ(again.Stderr().find("PROVIDER:Signed in to "), std::string::npos) << again.Stderr();
}
// "Open another database…" from the start page, the server part of the page: the server and its
// port each in their own field, a login the server does not know. The server's refusal is said
// on the page as plain lines (no markup shown), kept as benivo-open-server-refused.png, and
// nothing is opened.
TEST_F(DesktopProgram, TheServerPartOfTheOpenPageTakesThePortAndSaysARefusalAsText) {
  const auto& pg = testing_support::PgServer::Shared();
  HostProcess program(home, "open-server", "60", true, {"HOME=" + home.string()});
  ASSERT_TRUE(program.WaitFor("startpage.htm", 40s)) << program.Stderr();
  const ::Window shell = WaitForShell();
  ASSERT_NE(shell, 0u);
  GdkPixbuf* start = SettledPictureWith(shell, kActionColour);
  ASSERT_NE(start, nullptr) << program.Stderr();
  const auto first = FindColour(start, kActionColour);
  const auto second = FindColour(start, kActionColour, 8, first->y + 6);
  g_object_unref(start);
  ASSERT_TRUE(second);
  ASSERT_TRUE(ClickLinkFor(program, shell, *second, "choose-database.htm")) << program.Stderr();
  std::this_thread::sleep_for(1500ms);
  // The server field is the page's second white field (the file's is the first); from there the
  // keyboard goes through the port, the database, the login and the password to the button.
  GdkPixbuf* page = WaitForPictureWith(shell, kCreateColour, 10s);
  ASSERT_NE(page, nullptr) << program.Stderr();
  const auto background = FindColour(page, kPageBackground, 200);
  ASSERT_TRUE(background);
  const auto file = FindColour(page, 0xffffff, 150, background->y);
  ASSERT_TRUE(file);
  std::optional<Point> server;
  for (int from = file->y + 26; !server && from < gdk_pixbuf_get_height(page); from += 2)
    server = FindColour(page, 0xffffff, 150, from);
  g_object_unref(page);
  ASSERT_TRUE(server);
  Click(shell, {server->x + 10, server->y + 8});
  std::this_thread::sleep_for(300ms);
  const std::string texts[] = {pg.SocketDir().string(), std::to_string(pg.Port()), "oak-circle", "nobody", "pw"};
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    if (i > 0) PressKey(XK_Tab);
    Type(texts[i]);
  }
  PressKey(XK_Tab);
  PressKey(XK_Return);
  // The message is under the button, below the page's fold.
  GdkPixbuf* refused = WaitForPictureWith(shell, kErrorColour, 20s, 0, [] { PressKey(XK_End); });
  SaveWhenStuck(refused, shell, "benivo-open-server-stuck.png");
  ASSERT_NE(refused, nullptr) << "the page did not say the server refused\n" << program.Stderr();
  g_object_unref(refused);
  std::this_thread::sleep_for(500ms);
  refused = Capture(shell);
  ASSERT_NE(refused, nullptr);
  Save(refused, "benivo-open-server-refused.png");
  g_object_unref(refused);
  EXPECT_EQ(program.Stderr().find("Signed in to oak-circle"), std::string::npos) << program.Stderr();
}
#endif

// Somebody new: the program opens on the welcome, whose link asks for their name; typed and
// entered with Enter, and past the updates question, the program asks for a database; the
// default one chosen there is made for them, the sign-in page lets them in and the start page
// shows. The welcome is kept as benivo-first-use.png, the question as benivo-get-data.png.
TEST_F(DesktopProgram, SomebodyNewIsWelcomedAndNamesThemselves) {
  fs::remove_all(home / "data");  // nobody has been here: the host makes its default identity
  HostProcess program(home, "welcome", "40", true, {"HOME=" + home.string()});
  ASSERT_TRUE(program.WaitFor("firstuse.htm", 40s)) << program.Stderr();
  const ::Window shell = WaitForShell();
  ASSERT_NE(shell, 0u);
  GdkPixbuf* welcome = SettledPictureWith(shell, kActionColour);
  ASSERT_NE(welcome, nullptr) << program.Stderr();
  Save(welcome, "benivo-first-use.png");
  const auto start = FindColour(welcome, kActionColour);
  g_object_unref(welcome);
  EXPECT_EQ(program.Stderr().find("Created the default database"), std::string::npos) << "made before the welcome";
  Click(shell, {start->x, start->y - 3});

  ASSERT_TRUE(program.WaitFor("get-identity.htm", 15s)) << program.Stderr();
  // The name field has the caret when the page comes: the keys typed go into it with no click
  // (the page's view is hidden while the next page lays out, and takes the keyboard back).
  GdkPixbuf* form = WaitForPictureWith(shell, kCreateColour, 10s);
  ASSERT_NE(form, nullptr) << program.Stderr();
  g_object_unref(form);
  std::this_thread::sleep_for(1s);
  Type("ada");
  Key(XK_Return);  // Enter in the name field presses Next
  ASSERT_TRUE(program.WaitFor("updates.htm", 15s)) << program.Stderr();
  std::this_thread::sleep_for(1500ms);
  GdkPixbuf* updates = WaitForPictureWith(shell, kCreateColour, 10s);
  ASSERT_NE(updates, nullptr) << program.Stderr();
  const auto next = FindColour(updates, kCreateColour);
  g_object_unref(updates);
  Click(shell, {next->x, next->y + 8});

  ASSERT_TRUE(program.WaitFor("get-data.htm", 15s)) << program.Stderr();
  EXPECT_EQ(program.Stderr().find("Created the default database"), std::string::npos) << "made before it was chosen";
  GdkPixbuf* question = SettledPictureWith(shell, kActionColour);
  ASSERT_NE(question, nullptr) << program.Stderr();
  Save(question, "benivo-get-data.png");
  // Its third link: "Use the default database".
  auto link = FindColour(question, kActionColour);
  for (int i = 0; i < 2 && link; ++i) link = FindColour(question, kActionColour, 8, link->y + 6);
  g_object_unref(question);
  ASSERT_TRUE(link) << "the page offers no default database";
  Click(shell, {link->x, link->y - 3});

  ASSERT_TRUE(program.WaitFor("startpage.htm", 20s)) << program.Stderr();
  const std::string trace = program.Stderr();
  EXPECT_NE(trace.find("signin-simple.htm"), std::string::npos) << trace;
  EXPECT_NE(trace.find("PROVIDER:Created the default database"), std::string::npos) << trace;
  EXPECT_NE(trace.find("PROVIDER:Signed in to"), std::string::npos) << trace;
}

}  // namespace
}  // namespace benivo::testcore

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
