// The import pages in the real program on the desktop under a private Xvfb: Settings › Data
// management › "Import from a file", new donors, an Access file's path typed (its tables listed
// first, as for a path not browsed to), its first rows, what its rows are, the columns matched
// to fields by their headers, the review, the preview, the import and its record log; then
// "See the donors" and the imported donor opened from the donor list. Each step is kept as a
// picture (benivo-import-*.png among the artefacts); the stored rows are read back. The smart
// import's road: a bank's text file of payments, its columns found by their headers, one payment
// edited in the review's dialog (its payer and amount), and the gifts written as edited. A text
// file with two bad rows: the good row written whole with its ledger row, the bad ones left out.
// A text file of new donors whose preview, read back from the page, counts what the import does.
// A text file whose columns are named as the database's custom fields, which the import fills.
// A text file whose column of payment types the mapping page is told is the payment type: its
// options dialog answered, and each gift imported with the payment type its value names.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "custom_fields_import.h"
#include "fixtures.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace benivo::testcore {
namespace {

namespace fs = std::filesystem;
namespace fx = imports::fixtures;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors button's disc, the pages' action links, the green Next and Go buttons, the white
// of a text field, and a donor's link in the donor list.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kGo = 0x1f7a4d, kField = 0xffffff,
                        kDonorLink = 0x6b2d8f;

class ImportRoad : public ProgramRoad {
 protected:
  // The last green button of the window: the navigation bar's Next, below the step's page.
  void PressNext(const std::string& page, int count = 1) {
    const auto greens = Runs(shell, kGo, 30, kBelowBars);
    ASSERT_FALSE(greens.empty()) << "no Next button\n" << program->Stderr();
    Click(shell, {greens.back().x, greens.back().y + 5});
    if (!page.empty()) ASSERT_NO_FATAL_FAILURE(WaitForPage(page, count));
  }
  std::string Query(const std::string& sql) { return testing_support::SqliteQuery(db, sql); }
  // The text of the step's page, as a user copies it: the page clicked beside its heading (below
  // the area's title bar), all of it selected and copied, the clipboard read.
  std::string CopiedPageText() {
    Click(shell, {WindowWidth(shell) - 60, kBelowBars + 60});
    SelectAll();
    Key(XK_c, true);
    std::this_thread::sleep_for(500ms);
    gchar* copied = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    const std::string text = copied ? copied : "";
    g_free(copied);
    return text;
  }
  // Settings › Data management › Import from a file, new donors, the file's path typed, its first
  // rows, what its rows are, the columns matched by their headers, the review and the preview,
  // each step kept as `pictures` + "-<step>.png". An Access file's first Next lists its tables
  // and asks for one; a text file has none to list.
  // `atMapping`: what the road does on the mapping step before its Next.
  void ToThePreview(const fs::path& file, bool listsTables, const std::string& pictures, const std::string& says = "",
                    const std::function<void()>& atMapping = {}) {
    ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Settings", std::string(BENIVO_ARTEFACTS) + "/" + pictures + "-no-settings.png"));
    ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-overview.htm"));
    ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-database.htm"));
    ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 5, "import-decide.htm"));
    ASSERT_NO_FATAL_FAILURE(PressNext("import-source.htm"));
    const auto field = WaitForColour(shell, kField, 5s, 200, kBelowBars);
    ASSERT_TRUE(field);
    Click(shell, {field->x + 20, field->y + 8});
    Type(file.string());
    if (listsTables) {
      ASSERT_NO_FATAL_FAILURE(PressNext(""));
      std::this_thread::sleep_for(1500ms);
      Keep(shell, pictures + "-source.png");
    }
    ASSERT_NO_FATAL_FAILURE(PressNext("import-source-preview.htm"));
    Keep(shell, pictures + "-first-rows.png");
    ASSERT_NO_FATAL_FAILURE(PressNext("import-options.htm"));
    ASSERT_NO_FATAL_FAILURE(PressNext("import-mapping.htm"));
    Keep(shell, pictures + "-mapping.png");
    if (atMapping) {
      atMapping();
      if (HasFatalFailure()) return;
    }
    ASSERT_NO_FATAL_FAILURE(PressNext("import-review.htm"));
    Keep(shell, pictures + "-review.png");
    ASSERT_NO_FATAL_FAILURE(PressNext("import-preview.htm"));
    Keep(shell, pictures + "-preview.png");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors"), "0") << "the preview wrote";
    // `says`: a line of the preview's page, its count of the rows or a row of its record log.
    if (!says.empty()) {
      const std::string text = CopiedPageText();
      EXPECT_NE(text.find(says), std::string::npos) << "the preview says:\n" << text;
    }
  }
  // A text file `name`.csv holding `text` through the pages to its preview, which says `says`,
  // and imported (benivo-import-<name>-*.png); `done` reads "1" once the import wrote.
  // `seed`: statements run on the database before the program starts.
  void TextFileRoad(const std::string& name, const std::string& text, const std::string& says, const std::string& done,
                    const std::vector<std::string>& seed = {}) {
    const fs::path file = home / (name + ".csv");
    std::ofstream(file, std::ios::binary) << text;
    const std::string pictures = "benivo-import-" + name;
    StartRoad(kDonorsButton, seed, "180", std::string(BENIVO_ARTEFACTS) + "/" + pictures + "-no-toolbar.png");
    ASSERT_NO_FATAL_FAILURE(ToThePreview(file, false, pictures, says));
    ASSERT_NO_FATAL_FAILURE(ImportAndWait(done, pictures + "-record-log.png"));
  }
  // The last step's Next imports; waits until `done` reads "1" and the record log has shown.
  void ImportAndWait(const std::string& done, const std::string& picture,
                     std::chrono::seconds longest = std::chrono::seconds(20)) {
    ASSERT_NO_FATAL_FAILURE(PressNext("import-perform.htm"));
    ASSERT_NO_FATAL_FAILURE(PressNext(""));
    for (auto end = std::chrono::steady_clock::now() + longest; Query(done) != "1" && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(200ms);
    std::this_thread::sleep_for(2s);
    Keep(shell, picture);
  }
};

TEST_F(ImportRoad, DonorsFromAnAccessFileThroughTheImportPagesAreInTheDonorList) {
  const fs::path file = home / "donors.mdb";
  fx::WriteMdb(file, "Donors", {{"ID", 4}, {"First", 10}, {"Last", 10}, {"Email", 10}, {"City", 10}, {"Gift", 7},
                                {"Given", 10}},
               {{1.0, std::string("Grace"), std::string("Hopper"), std::string("grace@example.org"),
                 std::string("Arlington"), 50.0, std::string("3/14/2026")},
                {2.0, std::monostate{}, std::monostate{}, std::string("nobody@example.org"), std::string("York"), 5.0,
                 std::string("3/15/2026")}});
  StartRoad(kDonorsButton, {}, "180", std::string(BENIVO_ARTEFACTS) + "/benivo-import-no-toolbar.png");

  ASSERT_NO_FATAL_FAILURE(ToThePreview(file, true, "benivo-import"));
  ASSERT_NO_FATAL_FAILURE(ImportAndWait("SELECT COUNT(*) FROM donor_gifts_payments", "benivo-import-record-log.png"));
  EXPECT_EQ(Query("SELECT display || ':' || fName || ':' || lName || ':' || lastAction FROM donor_donors"),
            "Hopper, Grace:Grace:Hopper:IMPORTED");
  EXPECT_EQ(Query("SELECT g.Amount || ':' || p.actualAmount FROM donor_gifts g JOIN donor_gifts_payments p ON "
                  "p.giftId = g.Id"),
            "50:50");
  // The donor and the gift as ones entered by hand: receipting, the default campaign, and the
  // giving figures the smart lists and the donor's page read, once the import's refresh is done.
  for (auto end = std::chrono::steady_clock::now() + 20s;
       Query("SELECT TotalDonations FROM donor_ext_aggregates") != "50" && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Query("SELECT a.TotalDonations || ':' || a.NumberDonations || ':' || d.receiptgifts || ':' || g.FKcampaign "
                  "FROM donor_donors d JOIN donor_ext_aggregates a ON a.FKDonorId = d.id JOIN donor_gifts g ON "
                  "g.DonorId = d.id"),
            "50:1:-1:1");

  // "See the donors": the imported donor is listed, and opens.
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 0, "donor-view.htm"));
  Keep(shell, "benivo-import-donor-list.png");
  const auto listed = WaitForColour(shell, kDonorLink, 10s, 8, kBelowBars);
  ASSERT_TRUE(listed) << "no donor in the donor list\n" << program->Stderr();
  Click(shell, OnLink(*listed));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("details-donor.htm"));
  Keep(shell, "benivo-import-donor.png");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors WHERE display = 'Hopper, Grace' AND email = 'grace@example.org'"), "1");
}

// A text file with a good row, an amount that is no number and a day the calendar does not have:
// the preview and the record log name the bad rows (benivo-import-bad-rows-*.png); the good
// row is written whole, with its gift's payment and ledger row, and the bad rows leave nothing.
TEST_F(ImportRoad, ATextFilesBadRowsAreLeftOutWhole) {
  ASSERT_NO_FATAL_FAILURE(TextFileRoad("bad-rows",
                                       "First,Last,Amount,Date\r\nAnn,Lee,25,2026-03-14\r\n"
                                       "Bo,Ng,\"12,5x\",2026-03-15\r\nCy,Ode,7,2027-02-30\r\n",
                                       "The first 3 rows: 1 would be imported, 2 would not.",
                                       "SELECT COUNT(*) FROM donor_gifts_payments_transactions"));
  EXPECT_EQ(Query("SELECT group_concat(lName, ',') FROM donor_donors"), "Lee");
  // The gift's payment is receipted in full, as a gift entered by hand without a receipted amount.
  EXPECT_EQ(Query("SELECT g.Amount || ':' || p.actualAmount || ':' || p.receiptedAmount || ':' || t.Amount || ':' || "
                  "t.FKDebitAccount || ':' || t.FKCreditAccount FROM donor_gifts g JOIN donor_gifts_payments p ON "
                  "p.giftId = g.Id JOIN donor_gifts_payments_transactions t ON t.FKPayment = p.id"),
            "25:25:25:25:1:4");
}

// A text file of new donors with their e-mail addresses and cities: the preview says of each row
// what the import then does, and the import writes them with the rows they point at
// (benivo-import-text-*.png).
TEST_F(ImportRoad, ThePreviewOfATextFileSaysWhatTheImportDoes) {
  ASSERT_NO_FATAL_FAILURE(TextFileRoad("text",
                                       "First,Last,Email,City\nZoe,Bronte,zoe@example.org,Quebec\n"
                                       "Amos,Fernandez,amos@example.org,Lyon\n",
                                       "The first 2 rows: 2 would be imported, 0 would not.",
                                       "SELECT COUNT(*) = 2 FROM donor_contactInfo_emails"));
  EXPECT_EQ(Query("SELECT group_concat(d.display || '|' || e.[value] || '|' || a.city, ';') FROM "
                  "(SELECT * FROM donor_donors ORDER BY id) d JOIN donor_contactInfo_emails e ON e.id = d.FKEmail "
                  "JOIN donor_contactInfo_addresses a ON a.id = d.FKPrimary"),
            "Bronte, Zoe|zoe@example.org|Quebec;Fernandez, Amos|amos@example.org|Lyon");
}

// A text file of new donors with a gift each, into a database with custom fields in use: the
// mapping page matches the columns named as the donors' and the gifts' custom fields
// (benivo-import-custom-*.png), the preview names the row whose date the calendar does not have,
// and the import fills the custom fields through the import handlers.
TEST_F(ImportRoad, ColumnsNamedAsCustomFieldsFillThem) {
  ASSERT_NO_FATAL_FAILURE(TextFileRoad("custom", kCustomFieldsCsv, "The first 4 rows: 3 would be imported, 1 would not.",
                                       "SELECT COUNT(*) = 3 FROM donor_gifts_payments_transactions",
                                       {std::begin(kCustomFieldsInUse), std::end(kCustomFieldsInUse)}));
  EXPECT_EQ(Query("SELECT group_concat(d.lName || '|' || IFNULL(l.[value], '-') || '|' || d.custom2 || '|' || "
                  "IFNULL(CAST(d.custom50 AS INTEGER), '-') || '|' || g.custom3, ';') FROM (SELECT * FROM donor_donors "
                  "ORDER BY lName) d LEFT JOIN donor_list_custom100 l ON l.id = d.FKcustom100 JOIN donor_gifts g ON "
                  "g.DonorId = d.id"),
            "Adam|Gold|Yes|46812|En mémoire de Renée;Martin|Argent|No|-|Für Éloïse;Ode|Argent|No|-|");
}

// A long text file, 2,600 gifts of as many new donors (more rows than the importer holds of its
// source or of a table at a time): every row is written once, each gift with its own donor.
TEST_F(ImportRoad, ALongTextFileIsImportedWhole) {
  const fs::path file = home / "long.csv";
  {
    std::ofstream out(file, std::ios::binary);
    out << "First,Last,Amount,Date\r\n";
    for (int i = 1; i <= 2600; ++i) out << "Pat" << i << ",Row" << i << "," << i % 90 + 10 << ",2026-03-14\r\n";
  }
  StartRoad(kDonorsButton, {}, "180", std::string(BENIVO_ARTEFACTS) + "/benivo-import-long-no-toolbar.png");
  ASSERT_NO_FATAL_FAILURE(ToThePreview(file, false, "benivo-import-long"));
  ASSERT_NO_FATAL_FAILURE(ImportAndWait("SELECT COUNT(*) = 2600 FROM donor_gifts_payments_transactions",
                                        "benivo-import-long-record-log.png", 180s));
  // The record log shows once the imported donors are refreshed, with "See the donors" above it.
  ASSERT_TRUE(WaitForColour(shell, kAction, 180s, 8, kBelowBars)) << "no record log\n" << program->Stderr();
  std::this_thread::sleep_for(1s);
  Keep(shell, "benivo-import-long-record-log.png");
  EXPECT_EQ(Query("SELECT COUNT(*) || ':' || COUNT(DISTINCT lName) FROM donor_donors"), "2600:2600");
  // Each gift belongs to the donor of its own row: its amount is that row's.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_gifts g JOIN donor_donors d ON d.id = g.DonorId "
                  "WHERE g.Amount = CAST(substr(d.lName, 4) AS INTEGER) % 90 + 10"),
            "2600");
}

// A text file of whole names, one of two people at one address, and a category the database does
// not have: the mapping page matches "Name" to the full name and "Category" to the donor category
// by their headers (benivo-import-households-*.png); the import makes the household with its
// two people, each with their own title, and adds the category to its list.
TEST_F(ImportRoad, WholeNamesBecomeAHouseholdAndACategory) {
  const fs::path file = home / "people.csv";
  std::ofstream(file, std::ios::binary) << "Name,Street,City,Category\r\nDr. Ana & Luis García,1 Calle Mayor,Madrid,Alumni\r\n"
                                           "Ann Lee,2 High Street,Leeds,Alumni\r\n";
  StartRoad(kDonorsButton, {}, "180", std::string(BENIVO_ARTEFACTS) + "/benivo-import-households-no-toolbar.png");
  ASSERT_NO_FATAL_FAILURE(ToThePreview(file, false, "benivo-import-households"));
  ASSERT_NO_FATAL_FAILURE(ImportAndWait("SELECT COUNT(*) = 4 FROM donor_donors", "benivo-import-households-record-log.png"));
  EXPECT_EQ(Query("SELECT group_concat(profile || ':' || IFNULL(title, '') || ':' || fName || ':' || lName || ':' || display, ';') "
                  "FROM (SELECT * FROM donor_donors ORDER BY id)"),
            "3:Dr:Ana & Luis:García:García, Ana and Luis;0:Dr:Ana:García:García, Ana;0::Luis:García:García, Luis;"
            "0::Ann:Lee:Lee, Ann");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donor_relationships"), "4");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors d JOIN donor_list_donortypes t ON t.id = d.FKdonortype "
                  "WHERE t.[value] = 'Alumni'"),
            "2");
}

// A column "Paid" that its header does not match: on the mapping step its field's list reached
// and "Payment type" chosen with the keys, which opens the "Payment Type Options" dialog; there a value that
// names no payment type is given the import's own type (the second choice, with the keys), and
// OK. The row naming "credit card" gets the list's "Credit Card", the row naming "Chèque" (no
// such type) cash, and no payment type is added (benivo-import-payment-types-*.png).
TEST_F(ImportRoad, AColumnMappedToThePaymentTypeAsksItsOptionsAndNamesEachGiftsType) {
  const fs::path file = home / "paid.csv";
  std::ofstream(file, std::ios::binary) << "Last,Amount,Date,Paid\r\nAdam,10,3/1/2026,credit card\r\n"
                                           "Brun,20,3/2/2026,Chèque\r\n";
  const std::string pictures = "benivo-import-payment-types";
  StartRoad(kDonorsButton, {}, "180", std::string(BENIVO_ARTEFACTS) + "/" + pictures + "-no-toolbar.png");
  const std::string types = Query("SELECT COUNT(*) FROM donor_list_gifts_payment_subtype");
  ASSERT_NO_FATAL_FAILURE(ToThePreview(file, false, pictures, "", [&] {
    // The page clicked beside its heading, then the keys: each column's row holds its field's
    // list and three links, so the fourth column's list is the thirteenth stop.
    Click(shell, {WindowWidth(shell) - 60, kBelowBars + 60});
    for (int stop = 0; stop < 13; ++stop) {
      Key(XK_Tab);
      std::this_thread::sleep_for(150ms);
    }
    Type("Payment");
    const ::Window dialog = WaitForDialog("Payment Type Options", "import-dialogpaymenttype.htm");
    ASSERT_NE(dialog, 0u) << program->Stderr();
    // The dialog's text clicked, the choices reached (the chosen one, the first), the second
    // chosen, then OK, the next stop, pressed.
    Click(dialog, {200, 60});
    std::this_thread::sleep_for(300ms);
    Key(XK_Tab);
    std::this_thread::sleep_for(300ms);
    Key(XK_Down);
    std::this_thread::sleep_for(500ms);
    Keep(dialog, pictures + "-options.png");
    Key(XK_Tab);
    std::this_thread::sleep_for(300ms);
    Key(XK_Return);
    std::this_thread::sleep_for(1500ms);
    Keep(shell, pictures + "-mapped.png");
  }));
  ASSERT_NO_FATAL_FAILURE(ImportAndWait("SELECT COUNT(*) = 2 FROM donor_gifts_payments", pictures + "-record-log.png"));
  EXPECT_EQ(Query("SELECT group_concat(row, ';') FROM (SELECT d.lName || ':' || s.[value] AS row FROM donor_gifts g "
                  "JOIN donor_donors d ON d.id = g.DonorId JOIN donor_gifts_payments p ON p.giftId = g.Id "
                  "JOIN donor_list_gifts_payment_subtype s ON s.id = p.paymentType ORDER BY g.Amount)"),
            "Adam:Credit Card;Brun:Cash");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_list_gifts_payment_subtype"), types);
}

TEST_F(ImportRoad, APaymentEditedOnTheSmartImportsReviewIsImportedAsEdited) {
  const fs::path file = home / "bank.csv";
  std::ofstream(file, std::ios::binary) << "Email,Amount,Date,Notes on the gift\r\n"
                                           "grace@example.org,40,4/1/2026,A1\r\n"
                                           "stranger@example.org,7,4/3/2026,B2\r\n";
  StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors (fName, lName, display, email, deleted) VALUES "
             "('Grace', 'Hopper', 'Grace Hopper', 'grace@example.org', 0), "
             "('Alan', 'Turing', 'Alan Turing', 'alan@example.org', 0)"},
            "180", std::string(BENIVO_ARTEFACTS) + "/benivo-smart-import-no-toolbar.png");
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Settings", std::string(BENIVO_ARTEFACTS) + "/benivo-smart-import-no-settings.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-database.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 5, "import-decide.htm"));
  // The third kind, "Gifts from a bank or payment-service file", chosen with the keys.
  Key(XK_Tab);
  std::this_thread::sleep_for(300ms);
  Key(XK_Down);
  std::this_thread::sleep_for(300ms);
  Key(XK_Down);
  std::this_thread::sleep_for(500ms);
  Keep(shell, "benivo-smart-import-kind.png");
  ASSERT_NO_FATAL_FAILURE(PressNext("import-smartimport1.htm"));
  const auto field = WaitForColour(shell, kField, 5s, 200, kBelowBars);
  ASSERT_TRUE(field);
  Click(shell, {field->x + 20, field->y + 8});
  Type(file.string());
  ASSERT_NO_FATAL_FAILURE(PressNext("import-smartimport2.htm"));
  Keep(shell, "benivo-smart-import-columns.png");
  ASSERT_NO_FATAL_FAILURE(PressNext("import-smartimport25.htm"));
  Keep(shell, "benivo-smart-import-review.png");

  // The second payment's "Edit…": its payer and amount changed in the dialog, then OK.
  const auto edits = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_EQ(edits.size(), 2u) << program->Stderr();
  Click(shell, OnLink(edits[1]));
  const ::Window dialog = WaitForDialog("Edit Payment", "dialog-edit-transaction.htm");
  ASSERT_NE(dialog, 0u);
  const auto fields = Runs(dialog, kField, 100, 0);
  ASSERT_GE(fields.size(), 4u) << "the dialog shows " << fields.size() << " fields";
  Click(dialog, {fields[1].x, fields[1].y + 6});
  SelectAll();
  Type("7.50");
  Click(dialog, {fields[2].x, fields[2].y + 6});
  SelectAll();
  Type("alan@example.org");
  std::this_thread::sleep_for(500ms);
  Keep(dialog, "benivo-smart-import-edit.png");
  Key(XK_Tab);
  Key(XK_Tab);
  std::this_thread::sleep_for(300ms);
  Key(XK_Return);
  // The review runs again on the edited payments, on the same page.
  std::this_thread::sleep_for(3s);
  Keep(shell, "benivo-smart-import-edited.png");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_gifts"), "0") << "the review wrote";

  ASSERT_NO_FATAL_FAILURE(PressNext("import-smartimport3.htm"));
  ASSERT_NO_FATAL_FAILURE(PressNext("import-smartimport4.htm"));
  ASSERT_NO_FATAL_FAILURE(PressNext(""));
  for (auto end = std::chrono::steady_clock::now() + 20s;
       Query("SELECT COUNT(*) FROM donor_gifts") != "2" && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(200ms);
  std::this_thread::sleep_for(2s);
  Keep(shell, "benivo-smart-import-gifts.png");
  EXPECT_EQ(Query("SELECT group_concat(d.display || ':' || g.Amount || ':' || g.notes, '|') FROM "
                  "(SELECT * FROM donor_gifts ORDER BY Amount DESC) g JOIN donor_donors d ON d.id = g.DonorId"),
            "Grace Hopper:40:A1|Alan Turing:7.5:B2");
}

}  // namespace
}  // namespace benivo::testcore
