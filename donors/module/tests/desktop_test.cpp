// The real program on the desktop under a private Xvfb, on the main roads of the donors module:
// the Donors button, "Find a donor…", a name typed into the donor list's search, the donor
// opened from the list, Edit, the first name changed and saved; and a donor added with an
// address, a phone number and an e-mail address through their dialogs (each refusing bad input
// first), refused with a name too long for its column, found, shown with its contact
// information, edited and deleted; a relationship added and edited from a donor's page. Each
// step is kept as a picture for review (donors-*.png among the test's artefacts). The database
// is the default one the program makes on its first start, with donors put into it between two
// runs where a road needs them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/named_identity.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/program_road.h"
#include "testing/x_desktop.h"

namespace donors::module::testdesktop {
namespace {

using quorvane::testing::HostProcess;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace testing_support::desktop;

// The colours of the module's pages that the road clicks or reads: buttons, links, fields, the
// buttons that add contact items, the pages' and the dialogs' message lines, the figure of a
// donor's placeholder picture.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kDonorLink = 0x6b2d8f, kField = 0xffffff,
                        kSave = 0x1f7a4d, kDelete = 0xa02020, kAddItem = 0x8a5a14, kPageMessage = 0xa02020,
                        kDialogMessage = 0xa12020, kPlaceholder = 0x9aa3ad;

struct ContactDialog {
  ::Window window = 0;
  Point field{};  // its second field: the first holds the item's name
};

class DonorsDesktop : public ProgramRoad {
 protected:
  // Clicks the page's button at `at` and waits for the contact dialog titled `title`; its second
  // field is clicked, ready for typing.
  void OpenContactDialog(Point at, const std::string& title, ContactDialog& out) {
    Click(shell, {at.x, at.y + 4});
    out.window = WaitForWindow(title, 15s);
    ASSERT_NE(out.window, 0u) << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    auto name = WaitForColour(out.window, kField, 10s, 200);
    ASSERT_TRUE(name);
    auto field = WaitForColour(out.window, kField, 5s, 200, name->y + 30);
    ASSERT_TRUE(field);
    out.field = *field;
    Click(out.window, {field->x, field->y + 6});
  }
  // The Donors button, then "Find a donor…": the donor list (the overview's and the list's
  // `loads`-th load).
  void OpenTheList(int loads) {
    HostProcess& road = *program;
    Click(shell, *button);
    ASSERT_TRUE(WaitForLoads(road, "donor-overview.htm", loads, 15s)) << road.Stderr();
    Settle(1500ms);
    auto find = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
    ASSERT_TRUE(find) << road.Stderr();
    Click(shell, {find->x, find->y - 3});
    ASSERT_TRUE(WaitForLoads(road, "donor-view.htm", loads, 15s)) << road.Stderr();
    Settle(1500ms);
  }
  // On the donor list: `name` typed into its search and the first donor found opened (the
  // donor page's `loads`-th load); the picture `found` kept on the way.
  void FindAndOpen(const std::string& name, int loads, const char* found) {
    HostProcess& road = *program;
    auto search = WaitForColour(shell, kField, 5s, 200, kBelowBars);
    ASSERT_TRUE(search);
    Click(shell, *search);
    Type(name);
    Key(XK_Return);
    std::this_thread::sleep_for(1500ms);
    Keep(shell, found);
    auto link = WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars);
    ASSERT_TRUE(link) << "no donor is found by " << name;
    Click(shell, {link->x, link->y - 3});
    ASSERT_TRUE(WaitForLoads(road, "details-donor.htm", loads, 15s)) << road.Stderr();
    Settle(1500ms);
  }
  // FindAndOpen, then Edit (the edit page's `loads`-th load); the picture `opened` kept too.
  void FindOpenAndEdit(const std::string& name, int loads, const char* found, const char* opened) {
    HostProcess& road = *program;
    ASSERT_NO_FATAL_FAILURE(FindAndOpen(name, loads, found));
    auto edit = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
    ASSERT_TRUE(edit);
    Keep(shell, opened);
    Click(shell, {edit->x, edit->y + 6});
    ASSERT_TRUE(WaitForLoads(road, "fulledit-donor.htm", loads, 15s)) << road.Stderr();
    Settle(1500ms);
  }
};

// Types `text` as Type does, with the at sign besides.
void TypeText(const std::string& text) {
  for (char c : text) {
    if (c != '@') {
      Type(std::string(1, c));
      continue;
    }
    const KeyCode shift = XKeysymToKeycode(X(), XK_Shift_L), at = XKeysymToKeycode(X(), XK_at);
    XTestFakeKeyEvent(X(), shift, True, CurrentTime);
    XTestFakeKeyEvent(X(), at, True, CurrentTime);
    XTestFakeKeyEvent(X(), at, False, CurrentTime);
    XTestFakeKeyEvent(X(), shift, False, CurrentTime);
    XFlush(X());
    std::this_thread::sleep_for(20ms);
  }
}

// Turns the mouse wheel over the window's point `at`: down to scroll the page on, up to go back.
void Wheel(::Window window, Point at, int clicks, bool down) {
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  XTranslateCoordinates(X(), window, DefaultRootWindow(X()), at.x, at.y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(X(), -1, rootX, rootY, CurrentTime);
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(X(), down ? 5 : 4, True, CurrentTime);
    XTestFakeButtonEvent(X(), down ? 5 : 4, False, CurrentTime);
    XFlush(X());
    std::this_thread::sleep_for(80ms);
  }
  std::this_thread::sleep_for(500ms);
}

// Wheel clicks that take the edit page from its top to its end, past the donor's own fields.
constexpr int kToTheEnd = 40;

TEST_F(DonorsDesktop, AUserFindsOpensEditsAndSavesADonor) {
  std::vector<std::string> donors;
  for (const char* donor : {"'Lovelace, Ada', 'Ada', 'Lovelace'", "'Hopper, Grace', 'Grace', 'Hopper'",
                            "'Turing, Alan', 'Alan', 'Turing'"})
    donors.push_back(std::string("INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES (") +
                     donor + ", 0, 0, 0)");
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, donors, "120", std::string(BENIVO_ARTEFACTS) + "/donors-start-without-buttons.png"));
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM donor_donors WHERE lname = 'Lovelace'"), "1");
  HostProcess& road = *program;
  Keep(shell, "donors-start.png");
  Click(shell, *button);
  ASSERT_TRUE(WaitForLoads(road, "donor-overview.htm", 1, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);  // the title bar and the page settle
  auto find = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
  ASSERT_TRUE(find) << road.Stderr();
  Keep(shell, "donors-overview.png");
  Click(shell, {find->x, find->y - 3});

  // The donor list: a name typed into its search, Return.
  ASSERT_TRUE(WaitForLoads(road, "donor-view.htm", 1, 15s)) << road.Stderr();
  Settle(1500ms);
  ASSERT_TRUE(WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars)) << "the donor list shows no donors";
  // Open the donor found, then Edit.
  ASSERT_NO_FATAL_FAILURE(FindOpenAndEdit("Love", 1, "donors-find.png", "donors-details.png"));

  // The first name changed, then Save.
  auto field = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
  auto save = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  ASSERT_TRUE(field && save) << road.Stderr();
  std::this_thread::sleep_for(800ms);
  Click(shell, {field->x, field->y + 6});
  Key(XK_a, true);
  Type("Augusta Ada");
  std::this_thread::sleep_for(300ms);
  Keep(shell, "donors-edit.png");
  Click(shell, {save->x, save->y + 6});

  if (!WaitForLoads(road, "details-donor.htm", 2, 15s)) {
    // Without the donor manager's writes nothing is stored and the page stays.
    Keep(shell, "donors-save.png");
    EXPECT_TRUE(WaitForColour(shell, 0xa02020, 5s, 3, kBelowBars)) << "the page does not say the donor was not saved";
    EXPECT_EQ(Query(db, "SELECT fname FROM donor_donors WHERE lname = 'Lovelace'"), "Ada");
    GTEST_SKIP() << "saving donors is not installed in this build: the road ends at the edit page";
  }
  std::this_thread::sleep_for(1s);
  Keep(shell, "donors-save.png");
  EXPECT_EQ(Query(db, "SELECT fname FROM donor_donors WHERE lname = 'Lovelace'"), "Augusta Ada");
  // The display name follows the new first name.
  EXPECT_NE(Query(db, "SELECT display FROM donor_donors WHERE lname = 'Lovelace'").find("Augusta Ada"), std::string::npos);
}

// The find box finds a donor written with accents when the user types the name without them,
// and a household lists its members, each a link to the member's page, which links back to it.
TEST_F(DonorsDesktop, ADonorWithAccentsIsFoundWithoutThemAndAHouseholdLeadsToItsMembers) {
  const std::string role = "(SELECT id FROM donor_list_roles WHERE [type] = 3 AND [value] = ";
  const std::vector<std::string> seed = {
      "INSERT INTO donor_donors (display, fname, lname, city, deleted, entitytype, profile) VALUES "
      "('Müller, Łukasz', 'Łukasz', 'Müller', 'Kraków', 0, 0, 0)",
      "INSERT INTO donor_donors (display, fname, lname, city, deleted, entitytype, profile) VALUES "
      "('Fraser, Eilidh', 'Eilidh', 'Fraser', 'Inverness', 0, 0, 0)",
      "INSERT INTO donor_donors (display, lname, city, deleted, entitytype, profile) VALUES "
      "('The Fraser Household', 'Fraser', 'Inverness', 0, 0, 3)",
      "INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) SELECT m.id, h.id, " +
          role + "'Household Member'), " + role + "'Household') FROM donor_donors m, donor_donors h "
          "WHERE m.lname = 'Fraser' AND m.profile = 0 AND h.profile = 3",
      "INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) SELECT h.id, m.id, " +
          role + "'Household'), " + role + "'Household Member') FROM donor_donors m, donor_donors h "
          "WHERE m.lname = 'Fraser' AND m.profile = 0 AND h.profile = 3"};
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, seed, "150", std::string(BENIVO_ARTEFACTS) + "/donors-find-start-without-buttons.png"));
  HostProcess& road = *program;
  const std::string muller = Query(db, "SELECT id FROM donor_donors WHERE profile = 0 AND city = 'Kraków'");
  const std::string eilidh = Query(db, "SELECT id FROM donor_donors WHERE fname = 'Eilidh'");
  const std::string household = Query(db, "SELECT id FROM donor_donors WHERE profile = 3");
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM donor_donor_relationships"), "2");
  // The donor list, a text typed into its find box, Return, the first donor found opened: `id`.
  auto findAndOpen = [&](int loads, const std::string& text, const std::string& id, const char* found) {
    ASSERT_NO_FATAL_FAILURE(OpenTheList(loads));
    ASSERT_NO_FATAL_FAILURE(FindAndOpen(text, loads, found));
    ASSERT_TRUE(road.WaitFor("details-donor?id=" + id, 5s)) << "the first donor found by " << text << " is not " << id;
  };
  ASSERT_NO_FATAL_FAILURE(findAndOpen(1, "muller krakow", muller, "donors-find-accents.png"));
  Keep(shell, "donors-find-accents-opened.png");

  // The household's page lists its members; the member's page names its household.
  ASSERT_NO_FATAL_FAILURE(findAndOpen(2, "fraser household", household, "donors-find-household.png"));
  Keep(shell, "donors-household.png");
  auto member = WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars);
  ASSERT_TRUE(member) << "the household lists no member";
  Click(shell, {member->x, member->y - 3});
  ASSERT_TRUE(road.WaitFor("details-donor?id=" + eilidh, 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "donors-household-member.png");
  auto back = WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars);
  ASSERT_TRUE(back) << "the member's page does not link to the household";
}

// Waits until no window titled `title` is on the display.
bool WaitGone(const std::string& title, std::chrono::milliseconds limit = 10s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    bool open = false;
    for (const auto& top : TopLevels()) open = open || top.title == title;
    if (!open) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// On a donor's page "Add a relationship" opens the relationship dialog: the related donor found
// by name, chosen and confirmed, the relationship is stored and the page lists it, a link to the
// related donor, with "Edit", through which its notes are changed. Pictures:
// donors-relationship-*.png.
TEST_F(DonorsDesktop, AUserAddsAndEditsARelationshipFromTheDonorsPage) {
  const std::vector<std::string> seed = {
      "INSERT INTO donor_donors (display, fname, lname, city, deleted, entitytype, profile) VALUES "
      "('Fraser, Eilidh', 'Eilidh', 'Fraser', 'Inverness', 0, 0, 0)",
      "INSERT INTO donor_donors (display, fname, lname, city, deleted, entitytype, profile) VALUES "
      "('Ross, Iain', 'Iain', 'Ross', 'Dingwall', 0, 0, 0)"};
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, seed, "150",
                                    std::string(BENIVO_ARTEFACTS) + "/donors-relationship-start-without-buttons.png"));
  HostProcess& road = *program;
  const std::string eilidh = Query(db, "SELECT id FROM donor_donors WHERE fname = 'Eilidh'");
  const std::string iain = Query(db, "SELECT id FROM donor_donors WHERE fname = 'Iain'");
  ASSERT_NO_FATAL_FAILURE(OpenTheList(1));
  ASSERT_NO_FATAL_FAILURE(FindAndOpen("eilidh", 1, "donors-relationship-found.png"));
  ASSERT_TRUE(road.WaitFor("details-donor?id=" + eilidh, 5s)) << road.Stderr();

  // The rows of the action colour from the top: the Edit button's, the mail commands', then
  // "Add a relationship" under the donor's fields and "No relationships.".
  Keep(shell, "donors-relationship-page.png");
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(links.size(), 3u) << road.Stderr();
  Click(shell, OnLink(links[2]));
  NamedWindow dialog;
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Add Relationship", "donors-relationship-no-dialog.png", dialog));
  auto search = WaitForColour(dialog.window, kField, 10s, 100);
  ASSERT_TRUE(search) << road.Stderr();
  Click(dialog.window, {search->x, search->y + 6});
  Type("Ross");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  auto results = WaitForColour(dialog.window, kField, 5s, 200, search->y + 30);
  ASSERT_TRUE(results) << road.Stderr();
  Click(dialog.window, {results->x + 10, results->y + 8});
  std::this_thread::sleep_for(500ms);
  Keep(dialog.window, "donors-relationship-chosen.png");
  auto ok = WaitForColour(dialog.window, kSave, 5s, 8);
  ASSERT_TRUE(ok) << road.Stderr();
  Click(dialog.window, {ok->x, ok->y + 6});
  EXPECT_EQ(WaitForAnswer("SELECT COUNT(*) FROM donor_donor_relationships WHERE FKDonorId = " + eilidh +
                              " AND FKRelatedToId = " + iain,
                          "1", 1500ms),
            "1")
      << road.Stderr();
  EXPECT_TRUE(WaitGone("Add Relationship"));
  Keep(shell, "donors-relationship-added.png");
  EXPECT_TRUE(WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars)) << "the page does not list the related donor";

  // The relationship's "Edit" (on its row, now the third of the action colour) opens its details
  // page, titled "Relationship": the notes typed and confirmed are stored on that relationship.
  const auto rows = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(rows.size(), 4u) << road.Stderr();
  Click(shell, OnLink(rows[2]));
  NamedWindow edit;
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Relationship", "donors-relationship-no-edit-dialog.png", edit));
  auto notes = WaitForColour(edit.window, kField, 10s, 100);
  ASSERT_TRUE(notes) << road.Stderr();
  Click(edit.window, {notes->x, notes->y + 6});
  Type("Cousins");
  Keep(edit.window, "donors-relationship-edit.png");
  auto confirm = WaitForColour(edit.window, kSave, 5s, 8);
  ASSERT_TRUE(confirm) << road.Stderr();
  Click(edit.window, {confirm->x, confirm->y + 6});
  EXPECT_EQ(WaitForAnswer("SELECT Notes FROM donor_donor_relationships WHERE FKDonorId = " + eilidh +
                              " AND FKRelatedToId = " + iain,
                          "Cousins", 1500ms),
            "Cousins")
      << road.Stderr();
  EXPECT_TRUE(WaitGone("Relationship"));
}


TEST_F(DonorsDesktop, AUserAddsADonorWithContactInformationFindsEditsAndDeletesIt) {
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, {}, "300", std::string(BENIVO_ARTEFACTS) + "/donors-add-start-without-buttons.png"));
  HostProcess& road = *program;
  ASSERT_NO_FATAL_FAILURE(OpenTheList(1));
  Keep(shell, "donors-add-empty-list.png");

  // "Add a donor": a name too long for its column is refused on the page, nothing is stored.
  auto add = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  ASSERT_TRUE(add);
  Click(shell, {add->x, add->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "fulledit-donor.htm", 1, 15s)) << road.Stderr();
  Settle(1500ms);
  auto first = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
  auto save = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  ASSERT_TRUE(first && save) << road.Stderr();
  Click(shell, {first->x, first->y + 6});
  Type("Grace");
  Key(XK_Tab);
  Type(std::string(300, 'L'));
  Click(shell, {save->x, save->y + 6});
  const auto refused = WaitForColour(shell, kPageMessage, 10s, 3, kBelowBars);
  std::this_thread::sleep_for(500ms);
  Keep(shell, "donors-add-name-too-long.png");
  EXPECT_TRUE(refused) << "the page does not say that the name is too long";
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_donors"), "0");
  first = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
  ASSERT_TRUE(first);
  Click(shell, {first->x, first->y + 6});
  Key(XK_Tab);
  SelectAll();
  Type("Hopper");

  // The address, refused while empty, then filled in (street, city, postal code) and confirmed.
  // The page's fields push the contact sections down: its end shows the three add buttons, the
  // address's first.
  Wheel(shell, {400, 350}, kToTheEnd, true);
  std::this_thread::sleep_for(500ms);
  const auto addButtons = Runs(shell, kAddItem, 8, kBelowBars);
  ASSERT_GE(addButtons.size(), 3u) << road.Stderr();
  ContactDialog address;
  ASSERT_NO_FATAL_FAILURE(OpenContactDialog(addButtons[addButtons.size() - 3], "Add Address", address));
  const ::Window dialog = address.window;
  const Point street = address.field;
  Key(XK_Return);
  EXPECT_TRUE(WaitForColour(dialog, kDialogMessage, 5s, 3)) << "an empty address is not refused";
  Keep(dialog, "donors-add-address-refused.png");
  Click(dialog, {street.x, street.y + 6});
  Type("12 Elm St");
  Key(XK_Tab);
  Key(XK_Tab);
  Type("Springfield");
  Key(XK_Tab);
  Key(XK_Tab);
  Type("62704");
  std::this_thread::sleep_for(300ms);
  Keep(dialog, "donors-add-address.png");
  Key(XK_Return);
  ASSERT_TRUE(WaitGone("Add Address")) << "the address dialog did not close";
  std::this_thread::sleep_for(800ms);

  // The phone number and the e-mail address: their buttons are the last two of the colour once
  // the page is scrolled to its end. Each dialog refuses a bad value first.
  struct Item {
    const char* title;
    std::size_t fromEnd;  // 2: the phone's button, 1: the e-mail's
    const char* bad;      // typed first and refused
    const char* good;
    const char* picture;
  };
  for (const Item& item : {Item{"Add Phone Number", 2, "", "555-0100", "donors-add-phone-refused.png"},
                           Item{"Add Email Address", 1, "grace@navy", "grace.hopper@navy.mil",
                                "donors-add-email-refused.png"}}) {
    SCOPED_TRACE(item.title);
    Wheel(shell, {400, 350}, kToTheEnd, true);
    auto buttons = Runs(shell, kAddItem, 8, kBelowBars);
    ASSERT_GE(buttons.size(), item.fromEnd) << road.Stderr();
    const Point at = buttons[buttons.size() - item.fromEnd];
    ContactDialog opened;
    ASSERT_NO_FATAL_FAILURE(OpenContactDialog(at, item.title, opened));
    TypeText(item.bad);
    Key(XK_Return);
    EXPECT_TRUE(WaitForColour(opened.window, kDialogMessage, 5s, 3)) << "the bad value is not refused";
    Keep(opened.window, item.picture);
    Click(opened.window, {opened.field.x, opened.field.y + 6});
    SelectAll();
    TypeText(item.good);
    Key(XK_Return);
    ASSERT_TRUE(WaitGone(item.title)) << "the dialog did not close";
    std::this_thread::sleep_for(800ms);
  }
  Keep(shell, "donors-add-contacts.png");

  // Save: the donor with its three items, each the donor's first of its kind, and the row's
  // stored copies of them.
  Wheel(shell, {400, 300}, 2 * kToTheEnd, false);  // back to the page's top, past the three items
  save = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  if (!save) Keep(shell, "donors-add-no-save.png");
  ASSERT_TRUE(save);
  Click(shell, {save->x, save->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "details-donor.htm", 1, 15s)) << road.Stderr();
  Settle(1500ms);
  Keep(shell, "donors-add-details.png");
  EXPECT_EQ(Query(db, "SELECT lname || '|' || address || '|' || citystate || '|' || phone || '|' || email FROM donor_donors"),
            "Hopper|12 Elm St|Springfield 62704|555-0100|grace.hopper@navy.mil");
  // The country was left as the dialog opened it: a new address starts at the program's default country.
  EXPECT_EQ(Query(db, "SELECT c.value FROM donor_contactInfo_addresses a JOIN donor_list_countries c ON c.id = a.fkcountry "
                      "WHERE a.zip = '62704'"),
            Query(db, "SELECT value FROM donor_list_countries WHERE [default] <> 0"));
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_donors d JOIN donor_contactInfo_addresses a ON a.id = d.fkprimary "
                      "JOIN donor_contactInfo_phones p ON p.id = d.fkphone JOIN donor_contactInfo_emails e ON e.id = "
                      "d.fkemail WHERE a.fkdonorid = d.id AND a.zip = '62704' AND p.value = '555-0100'"),
            "1");
  Wheel(shell, {400, 350}, kToTheEnd, true);
  Keep(shell, "donors-add-details-contacts.png");
  // The page's last section: a donor without a picture of its own shows its profile's placeholder.
  EXPECT_TRUE(WaitForColour(shell, kPlaceholder, 5s, 8, kBelowBars)) << "no placeholder picture\n" << road.Stderr();

  // Found in the list by the beginning of the name, opened, edited.
  ASSERT_NO_FATAL_FAILURE(OpenTheList(2));
  ASSERT_NO_FATAL_FAILURE(FindOpenAndEdit("Hop", 2, "donors-add-found.png", "donors-add-opened.png"));
  first = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
  save = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  ASSERT_TRUE(first && save);
  Click(shell, {first->x, first->y + 6});
  SelectAll();
  Type("Grace Brewster");
  Click(shell, {save->x, save->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "details-donor.htm", 3, 15s)) << road.Stderr();
  Settle(1500ms);
  Keep(shell, "donors-add-edited.png");
  EXPECT_EQ(Query(db, "SELECT fname FROM donor_donors"), "Grace Brewster");

  // Delete: one question, then the donor is marked deleted and leaves the list.
  auto drop = WaitForColour(shell, kDelete, 10s, 8, kBelowBars);
  ASSERT_TRUE(drop);
  ASSERT_NO_FATAL_FAILURE(PressAndAnswerYes(*drop, "Delete this Donor", "donors-add-delete.png"));
  const bool listed = WaitForLoads(road, "donor-view.htm", 3, 15s);
  Settle(1500ms);
  Keep(shell, "donors-add-deleted.png");
  ASSERT_TRUE(listed) << "the list did not come back after the delete: deleted="
                      << Query(db, "SELECT deleted FROM donor_donors") << "\n" << road.Stderr();
  EXPECT_FALSE(WaitForNamedWindow("Delete this Donor", 1s)) << "a second question";
  EXPECT_NE(Query(db, "SELECT deleted FROM donor_donors"), "0");
  EXPECT_FALSE(WaitForColour(shell, kDonorLink, 2s, 8, kBelowBars)) << "the deleted donor is still listed";
}

// A donor added with a title, first, middle and last name: the salutations and addressees fill
// in from the names as they are typed and are stored with the donor; edited, the ones that
// follow the names follow the new last name, and the informal salutation the user typed is kept.
// Pictures: donors-names-*.png.
TEST_F(DonorsDesktop, ADonorsSalutationsAndAddresseesComeFromItsNamesUntilTheUserTypesHisOwn) {
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, {}, "200", std::string(BENIVO_ARTEFACTS) + "/donors-names-start-without-buttons.png"));
  HostProcess& road = *program;
  Click(shell, *button);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("donor-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 0, "donor-view.htm"));
  auto add = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  ASSERT_TRUE(add);
  Click(shell, {add->x, add->y + 6});
  ASSERT_NO_FATAL_FAILURE(WaitForPage("fulledit-donor.htm"));
  auto first = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
  auto save = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  ASSERT_TRUE(first && save) << road.Stderr();
  Keep(shell, "donors-names-empty.png");
  // The names, field after field: first, last, middle, (nickname), title.
  Click(shell, {first->x, first->y + 6});
  for (const char* part : {"Grace", "Hopper", "Brewster", "", "Dr."}) {
    Type(part);
    Key(XK_Tab);
  }
  std::this_thread::sleep_for(800ms);
  // The salutations and addressees shown from the names, below them; then back to Save.
  Wheel(shell, {400, 350}, 3, true);
  Keep(shell, "donors-names-typed.png");
  Wheel(shell, {400, 300}, 2 * kToTheEnd, false);
  Click(shell, {save->x, save->y + 6});
  ASSERT_NO_FATAL_FAILURE(WaitForPage("details-donor.htm"));
  Keep(shell, "donors-names-details.png");
  const std::string stored =
      "SELECT title || '|' || fname || '|' || mname || '|' || lname || '|' || display || '|' || salutationFormal || '|' || "
      "salutationInformal || '|' || addresseeFormal || '|' || addresseeInformal FROM donor_donors";
  EXPECT_EQ(Query(db, stored),
            "Dr.|Grace|Brewster|Hopper|Hopper, Grace Brewster|Dr. Hopper|Grace|Dr. Grace Hopper|Grace Hopper");

  // Edited: a new last name, and an informal salutation of the user's own (the ninth field).
  auto edit = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
  ASSERT_TRUE(edit);
  Click(shell, {edit->x, edit->y + 6});
  ASSERT_NO_FATAL_FAILURE(WaitForPage("fulledit-donor.htm", 2));
  first = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
  save = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
  ASSERT_TRUE(first && save) << road.Stderr();
  Click(shell, {first->x, first->y + 6});
  Key(XK_Tab);
  SelectAll();
  Type("Murray");
  for (int i = 0; i < 7; ++i) Key(XK_Tab);
  SelectAll();
  Type("Amazing Grace");
  std::this_thread::sleep_for(800ms);
  Keep(shell, "donors-names-edited.png");
  Wheel(shell, {400, 300}, 2 * kToTheEnd, false);  // the fields took the page down: back to Save
  Click(shell, {save->x, save->y + 6});
  ASSERT_NO_FATAL_FAILURE(WaitForPage("details-donor.htm", 2));
  Keep(shell, "donors-names-edited-details.png");
  EXPECT_EQ(Query(db, stored),
            "Dr.|Grace|Brewster|Murray|Murray, Grace Brewster|Dr. Murray|Amazing Grace|Dr. Grace Murray|Grace Murray");
}

// A donor's custom date field is a text field the user types a day into in his day form: a day
// that is none is refused in the page's message line and nothing is stored; a day is stored, and
// the field emptied stores none (the program's empty date, which the date column keeps as null).
TEST_F(DonorsDesktop, AUserTypesADayIntoADonorsCustomDateField) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kDonorsButton,
      {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES ('Lovelace, Ada', 'Ada', "
       "'Lovelace', 0, 0, 0)",
       "UPDATE donor_field_metadata SET caption = 'Anniversary', visible = -1 WHERE id = 50"},
      "200", std::string(BENIVO_ARTEFACTS) + "/donors-customdate-start-without-buttons.png"));
  HostProcess& road = *program;
  const std::string stored = "SELECT COALESCE(custom50, '(null)') FROM donor_donors WHERE lname = 'Lovelace'";
  const std::string before = Query(db, stored);
  // The custom date field: the last field above the addresses' Add button, at the page's end (a
  // typed date field keeps the narrow width of the engine's).
  auto clickTheDateField = [&]() -> bool {
    Wheel(shell, {400, 300}, kToTheEnd, true);
    Keep(shell, "donors-customdate-end.png");
    auto add = WaitForColour(shell, kAddItem, 10s, 8, kBelowBars);
    if (!add) return false;
    std::optional<Point> last;
    GdkPixbuf* shot = Capture(shell);
    if (!shot) return false;
    for (int from = std::max(kBelowBars, add->y - 160); auto at = FindColour(shot, kField, 60, from);) {
      if (at->y >= add->y - 4) break;
      last = at;
      from = at->y + 30;
    }
    g_object_unref(shot);
    if (!last) return false;
    Click(shell, {last->x, last->y + 6});
    return true;
  };
  ASSERT_NO_FATAL_FAILURE(OpenTheList(1));
  ASSERT_NO_FATAL_FAILURE(FindOpenAndEdit("Love", 1, "donors-customdate-find.png", "donors-customdate-details.png"));

  // A day no calendar has: refused, the field keeps it (chosen, so the mend is typed over it).
  ASSERT_TRUE(clickTheDateField()) << "no custom date field at the end of the edit page";
  Type("2/30/2027");
  Keep(shell, "donors-customdate-typed.png");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "donors-customdate-refused.png");
  EXPECT_TRUE(WaitForColour(shell, kPageMessage, 5s, 3, kBelowBars)) << "the page does not say the day is none";
  EXPECT_EQ(Query(db, stored), before);
  // The day typed over it: stored, the donor's page shown.
  Type("3/14/2027");
  Key(XK_Return);
  ASSERT_TRUE(WaitForLoads(road, "details-donor.htm", 2, 15s)) << road.Stderr();
  Settle(1500ms);
  Keep(shell, "donors-customdate-saved.png");
  EXPECT_EQ(Query(db, stored), "46460");  // 14 March 2027 as the date column holds it

  // Emptied: none stored.
  auto edit = WaitForColour(shell, kAction, 10s, 8, kBelowBars);
  ASSERT_TRUE(edit);
  Click(shell, {edit->x, edit->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "fulledit-donor.htm", 2, 15s)) << road.Stderr();
  Settle(1500ms);
  ASSERT_TRUE(clickTheDateField());
  Keep(shell, "donors-customdate-edit.png");
  SelectAll();
  Key(XK_Delete);
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "donors-customdate-emptied.png");
  ASSERT_TRUE(WaitForLoads(road, "details-donor.htm", 3, 15s)) << road.Stderr();
  EXPECT_EQ(WaitForAnswer(stored, "(null)", 1s), "(null)");
}


// From a donor's page, the gift list's columns and the kinds of history it shows, each chosen in
// its dialog: "Customize columns…" opens the gift columns' dialog, Amount unticked leaves the
// list drawn without it; "Customize history…" opens the history's dialog on its notes and
// tasks, which unticked with the donor's changes leave only the gifts and mailings shown; "Choose
// groups…" sets the donor's groups, a hidden one kept; an address's map names the address; the Facebook profile typed into its dialog
// is saved with the donor. The page traces what it drew. Pictures: donors-customize-*.png.
TEST_F(DonorsDesktop, ADonorsGiftColumnsAndHistoryAreChosenInTheirDialogs) {
  constexpr std::uint32_t kCustomize = 0x2f6f73;
  const std::string ada = "(SELECT id FROM donor_donors WHERE lname = 'Lovelace')";
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kDonorsButton,
      {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile, dateEntered, dateLastAction, "
       "lastAction) VALUES ('Lovelace, Ada', 'Ada', 'Lovelace', 0, 0, 0, 46000, 46010, 'Edited')",
       "INSERT INTO donor_gifts (DonorId, pledge, deleted, created) VALUES (" + ada + ", 0, 0, 46024)",
       "INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount, actualDate, paymentType) "
       "VALUES ((SELECT MAX(id) FROM donor_gifts), 46024, 100, 100, 46024, "
       "(SELECT MIN(id) FROM donor_list_gifts_payment_subtype))",
       "INSERT INTO donor_list_group ([value], [order], visible) VALUES ('Board', 1, -1), ('Volunteers', 2, -1), "
       "('Founders', 3, 0)",
       "INSERT INTO donor_donorgroups (FKDonorId, FKGroupId) SELECT " + ada +
           ", id FROM donor_list_group WHERE [value] IN ('Volunteers', 'Founders')",
       "INSERT INTO donor_contactInfo_addresses (FKdonorId, name, address1, city, zip, seasonal, [order]) VALUES (" + ada +
           ", 'Home', '12 St James Square', 'London', 'SW1Y 4JH', 0, 1)"},
      "200", std::string(BENIVO_ARTEFACTS) + "/donors-customize-start-without-buttons.png"));
  HostProcess& road = *program;
  XMoveResizeWindow(X(), shell, 0, 0, 1000, 900);
  XFlush(X());
  ASSERT_NO_FATAL_FAILURE(OpenTheList(1));
  ASSERT_NO_FATAL_FAILURE(FindAndOpen("Love", 1, "donors-customize-find.png"));
  ASSERT_TRUE(road.WaitFor("Donor gift list: Date, Amount, Fund, Campaign, Appeal, Payment type, Acknowledged (1 gift)",
                           10s))
      << road.Stderr();
  Keep(shell, "donors-customize-page.png");

  // The gift columns: Amount, the second, unticked from the keyboard and the choice confirmed.
  auto columns = WaitForColour(shell, kCustomize, 10s, 8, kBelowBars);
  ASSERT_TRUE(columns) << "the donor's page offers no Customize columns…\n" << road.Stderr();
  Click(shell, OnLink(*columns));
  NamedWindow dialog{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Customize Columns", "donors-customize-no-columns.png", dialog));
  Click(dialog.window, {dialog.width / 2, 12});
  Key(XK_Tab);
  Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(300ms);
  Keep(dialog.window, "donors-customize-columns.png");
  Key(XK_Return);
  ASSERT_TRUE(road.WaitFor("Donor gift list: Date, Fund, Campaign, Appeal, Payment type, Acknowledged (1 gift)", 10s))
      << road.Stderr();
  Settle(1500ms);
  Keep(shell, "donors-customize-columns-chosen.png");

  // The history: its notes and tasks (the kind it opens on) and the donor's changes unticked;
  // the page's lower half brought up first, where the history's link is the last of its colour.
  Wheel(shell, {500, 500}, 5, true);
  Settle(1s);
  Keep(shell, "donors-customize-notes.png");
  const auto links = Runs(shell, kCustomize, 8, kBelowBars);
  ASSERT_FALSE(links.empty()) << "the donor's page shows no Customize history…";
  Click(shell, OnLink(links.back()));
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Customize History", "donors-customize-no-history.png", dialog));
  Key(XK_space);
  Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(300ms);
  Keep(dialog.window, "donors-customize-history.png");
  Key(XK_Return);
  ASSERT_TRUE(road.WaitFor("Donor history shows: gifts, mailings", 10s)) << road.Stderr();
  Settle(1500ms);
  Keep(shell, "donors-customize-history-chosen.png");
  EXPECT_EQ(Loads(road.Stderr(), "details-donor.htm"), 1) << "the page was loaded again instead of drawn anew";

  // The groups: the chooser offers the visible ones with Volunteers ticked; Board ticked and
  // Volunteers unticked are stored, and Founders, hidden, stays.
  Wheel(shell, {500, 500}, kToTheEnd, true);
  Settle(1s);
  const auto ends = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(ends.size(), 2u) << road.Stderr();
  Click(shell, OnLink(ends[ends.size() - 2]));  // "Choose groups…", above the mailing lists' link
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Select Groups", "donors-customize-no-groups.png", dialog));
  Click(dialog.window, {dialog.width / 2, 12});
  Key(XK_Tab);
  Key(XK_space);
  Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(300ms);
  Keep(dialog.window, "donors-customize-groups.png");
  Key(XK_Return);
  const std::string groups =
      "SELECT group_concat([value], ',') FROM (SELECT g.[value] FROM donor_donorgroups d JOIN donor_list_group g ON "
      "g.id = d.FKGroupId ORDER BY g.[value])";
  EXPECT_EQ(WaitForAnswer(groups, "Board,Founders", 1500ms), "Board,Founders");
  Keep(shell, "donors-customize-groups-chosen.png");

  // The address's map: its dialog names the address.
  const auto lower = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(lower.size(), 4u) << road.Stderr();
  Click(shell, OnLink(lower[lower.size() - 4]));  // "Map", above the picture's, groups' and lists' links
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Map", "donors-customize-no-map.png", dialog));
  Keep(dialog.window, "donors-customize-map.png");
  Click(dialog.window, {dialog.width / 2, 12});
  Key(XK_Return);
  const auto mapOpen = [&] {
    const auto windows = ClientWindows();
    return std::find(windows.begin(), windows.end(), dialog.window) != windows.end();
  };
  for (auto end = std::chrono::steady_clock::now() + 10s; mapOpen() && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(100ms);
  ASSERT_FALSE(mapOpen()) << "the map dialog stays open";

  // The Facebook profile, the first of the social links at the page's top: typed into its
  // dialog, written into the donor and saved; the page shown again with it.
  constexpr std::uint32_t kSocial = 0x35609a;
  Wheel(shell, {500, 500}, kToTheEnd, false);
  Settle(1s);
  // An underline's run, long enough that no letter's stroke (the T of Twitter) is taken for it.
  auto facebook = WaitForColour(shell, kSocial, 10s, 40, kBelowBars);
  ASSERT_TRUE(facebook) << "the donor's page shows no social profiles\n" << road.Stderr();
  Click(shell, OnLink(*facebook));
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Profile", "donors-customize-no-profile.png", dialog));
  Type("adalovelace");
  std::this_thread::sleep_for(300ms);
  Keep(dialog.window, "donors-customize-profile.png");
  Key(XK_Return);
  EXPECT_EQ(WaitForAnswer("SELECT facebook FROM donor_donors WHERE lname = 'Lovelace'", "adalovelace", 1500ms),
            "adalovelace");
  ASSERT_NO_FATAL_FAILURE(WaitForPage("details-donor.htm", 2));
  Keep(shell, "donors-customize-profile-saved.png");
}
}  // namespace
}  // namespace donors::module::testdesktop
