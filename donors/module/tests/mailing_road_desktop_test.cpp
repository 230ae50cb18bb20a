// The real program on the desktop under a private Xvfb, on the road of a mailing to its output:
// a saved SmartList of two donors (one with "<Oak> & Pine" in the address), "Send mail" on it,
// the letter's options page, the letters prepared and previewed with the salutation merged, the
// print dialog's bad copies refused, the letters printed to a PDF whose text pdftotext reads
// (one letter a page, on the letter's A4 paper within its margins at its size); then "Print
// labels" on the list, presort order chosen in the label options, and the labels in that order
// with their Intelligent Mail barcodes printed to a PDF whose text is the escaped address. A second road sends the letters as e-mail: the user's e-mail
// account set up from the options page (a bad sender refused first), the letters previewed and
// sent through a loopback SMTP server that wants STARTTLS and the login and refuses one
// recipient, which the page names with the server's answer. A third road takes the letter from
// the library and changes it, prints envelopes on their size and finds the recorded mailing in the
// history (mailingpages-*.png). One finds a recipient by name in the recipients dialog before
// the labels are printed and leaves her out (mailingrecipients-*.png). Another lays a list's labels out in the label editor, one
// recipient switched off, and saves them into an RTF file that LibreOffice reads
// (mailingeditor-*.png). Each step is kept as a picture (mailingroad-*.png among the test's
// artefacts), the PDFs beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "loopback_smtp_server.h"
#include "pdf_words.h"
#include "test_certificates.h"
#include "testing/command_output.h"
#include "testing/mailing_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donors::module::testdesktop {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// Two donors of the state ZZ (one with "<Oak> & Pine" in the address; Ada alone without
// `withCarver`) and the saved SmartList of that state; `more` adds statements.
std::vector<std::string> GalaGuests(std::vector<std::string> more = {}, bool withCarver = true) {
  std::vector<std::string> seed = {
      "INSERT INTO donor_donors (display, fname, lname, salutationFormal, addresseeFormal, [address], address1, city, "
      "[state], zip, [email], deleted, entitytype, profile) VALUES ('Byron, Ada', 'Ada', 'Byron', 'Ms. Byron', 'Ms. Ada "
      "Byron', '12 Elm Street', '12 Elm Street', 'Springfield', 'ZZ', '55301-1234', 'ada@example.org', 0, 0, 0)",
      "INSERT INTO donor_donors (display, fname, lname, salutationFormal, addresseeFormal, [address], address1, city, "
      "[state], zip, [email], deleted, entitytype, profile) VALUES ('Carver, Bo', 'Bo', 'Carver', 'Mr. Carver', 'Mr. Bo "
      "Carver', '7 <Oak> & Pine', '7 <Oak> & Pine', 'Gotham', 'ZZ', '10001', 'bo@example.org', 0, 0, 0)",
      "INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory, allowEdit) "
      "VALUES (0, 'donors', -1, -1, 0, 'Gala guests', 1, 0)",
      "INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) SELECT MAX(id), 10000, -1, "
      "'donor-state', 'donor-state:ZZ' FROM donor_saved_lists"};
  if (!withCarver) seed.erase(seed.begin() + 1);
  seed.insert(seed.end(), more.begin(), more.end());
  return seed;
}

// The library's donor letter on A4 paper (210 × 297 mm: 595.3 × 841.9 points) within 1-inch
// margins, in 12-point Arial.
const char* const kA4Letter =
    R"sql(UPDATE donor_mailing_templates SET content = '{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\paperw11906\paperh16838)sql"
    R"sql(\margl1440\margr1440\margt1440\margb1440\f0\fs24 Dear \{salutationformal\},\par [Enter your mailing text here]\par}' WHERE id = 1)sql";

// The printed letters as their letter sets them up: every page of the paper's size (points),
// every word at the letter's 12 points, every line beginning at the 1-inch left margin and each
// page's first under the 1-inch top margin.
void ExpectLettersAtTheirSize(const std::filesystem::path& pdf, double width, double height) {
  const testpdf::Printed printed = testpdf::ReadPdf(pdf.string());
  ASSERT_FALSE(printed.words.empty()) << pdf;
  for (const auto& [w, h] : printed.pages) {
    EXPECT_NEAR(w, width, 1);
    EXPECT_NEAR(h, height, 1);
  }
  int page = 0;
  double lineTop = 0;
  for (const testpdf::Word& w : printed.words) {
    testpdf::ExpectLetterFontSize(w, 12);
    const bool firstOfPage = w.page != page, firstOfLine = firstOfPage || std::abs(w.y0 - lineTop) > 1;
    if (firstOfPage) {
      EXPECT_NEAR(w.y0, 72, 1) << w.text << " on page " << w.page;
    }
    if (firstOfLine) {
      EXPECT_NEAR(w.x0, 72, 0.5) << w.text << " on page " << w.page;
    }
    page = w.page;
    lineTop = w.y0;
  }
}

// The number of pages of a PDF, as pdfinfo counts them (0 when it cannot read it).
int PdfPages(const std::filesystem::path& pdf) {
  const std::string info = testing_support::CommandOutput("pdfinfo '" + pdf.string() + "'");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// The mailing steps are the shared road's (testing/mailing_road.h).
class MailingRoadDesktop : public MailingRoad {
 protected:
  // "Print labels" on the open list (its second command, beside the first): the labels page.
  void OpenTheListsLabels(HostProcess& road) {
    ASSERT_TRUE(OpenTheList(road)) << road.Stderr();
    const auto commands = Runs(shell, kAction, 8, kBelowBars);
    ASSERT_FALSE(commands.empty());
    Click(shell, {commands[0].x + 100, commands[0].y - 3});
    ASSERT_TRUE(WaitForLoads(road, "mailing-labels.htm", 1, 20s)) << road.Stderr();
    Settle(2s);
  }
  // The labels page's `nth` button (Label sheet..., Options..., Recipients...), reached from the
  // page's heading with the keyboard.
  void PressLabelsButton(int nth) {
    Click(shell, {450, kBelowBars + 50});
    for (int i = 0; i < nth; ++i) Key(XK_Tab);
    Key(XK_space);
  }
};

TEST_F(MailingRoadDesktop, LettersFromASmartListArePreviewedAndPrintedAndTheirLabelsToo) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      GalaGuests({"INSERT INTO donor_list_defaultvalues (contenttype, [value], visible, defaultvalue) VALUES (-2, "
                  "'mailerid', 1, '123456')",
                  kA4Letter}),
      "300", std::string(BENIVO_ARTEFACTS) + "/mailingroad-start-without-buttons.png"));
  HostProcess& road = *program;

  // "Send mail" on the list: the letter's options.
  ASSERT_NO_FATAL_FAILURE(SendMailOnTheList(road));
  Keep(shell, "mailingroad-options.png");

  // Prepared and previewed: the first letter with its salutation.
  ASSERT_TRUE(ClickGreen(road, "mailing-preview.htm", 1)) << road.Stderr();
  std::this_thread::sleep_for(3s);
  Keep(shell, "mailingroad-preview.png");

  // Printing: the print dialog refuses 0 copies, then the letters go to the file printer.
  ASSERT_TRUE(ClickGreen(road, "mailing-produce.htm", 1)) << road.Stderr();
  std::this_thread::sleep_for(2s);
  ASSERT_TRUE(ClickGreen(road, nullptr, 0));
  const auto dialog = WaitForNamedWindow("Print Mailing", 15s);
  ASSERT_TRUE(dialog) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Click(dialog->window, {220, 120});  // the copies' field
  Key(XK_End);
  Key(XK_BackSpace);
  Key(XK_0);
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  Keep(dialog->window, "mailingroad-print-refused.png");
  Key(XK_BackSpace);
  Key(XK_1);
  const auto lettersPrinted = std::filesystem::file_time_type::clock::now();
  Key(XK_Return);
  ASSERT_TRUE(PrintToFile("mailingroad-print-dialog.png")) << road.Stderr();
  const auto letters = TakePdf("mailingroad-letters.pdf", lettersPrinted);
  std::this_thread::sleep_for(1s);
  Keep(shell, "mailingroad-printed.png");
  ASSERT_FALSE(letters.empty()) << "no PDF of the letters: " << road.Stderr();
  const std::string first = testing_support::CommandOutput("pdftotext -f 1 -l 1 '" + letters.string() + "' -");
  const std::string second = testing_support::CommandOutput("pdftotext -f 2 -l 2 '" + letters.string() + "' -");
  EXPECT_NE(first.find("Dear Ms. Byron,"), std::string::npos) << first;
  EXPECT_NE(second.find("Dear Mr. Carver,"), std::string::npos) << second;
  // On the letter's own A4 paper, within its margins and at its size.
  ExpectLettersAtTheirSize(letters, 595.3, 841.9);
  EXPECT_EQ(PdfPages(letters), 2);

  // "Print labels" on the list (the second command): labels in presort order with barcodes.
  ASSERT_NO_FATAL_FAILURE(OpenTheListsLabels(road));
  Keep(shell, "mailingroad-labels.png");
  // Options... (the page's second button, after Label sheet...): presort order on.
  PressLabelsButton(2);
  const auto options = WaitForNamedWindow("Label Options", 15s);
  ASSERT_TRUE(options) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Key(XK_Tab);  // from the font size to the barcode
  Key(XK_Tab);  // to the presort order
  Key(XK_space);
  std::this_thread::sleep_for(500ms);
  Keep(options->window, "mailingroad-label-options.png");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  const auto labelsPrinted = std::filesystem::file_time_type::clock::now();
  ASSERT_TRUE(ClickGreen(road, nullptr, 0));
  ASSERT_TRUE(PrintToFile("mailingroad-labels-print-dialog.png")) << road.Stderr();
  const auto labels = TakePdf("mailingroad-labels.pdf", labelsPrinted);
  std::this_thread::sleep_for(1s);
  Keep(shell, "mailingroad-labels-printed.png");
  ASSERT_FALSE(labels.empty()) << "no PDF of the labels: " << road.Stderr();
  const std::string text = testing_support::CommandOutput("pdftotext -layout '" + labels.string() + "' -");
  EXPECT_NE(text.find("7 <Oak> & Pine"), std::string::npos) << text;
  // Presort order: the tray of 10001 comes before the tray of 55301.
  EXPECT_LT(text.find("Mr. Bo Carver"), text.find("Ms. Ada Byron")) << text;
  // Through the print dialog as well, on the sheet's own paper: each label's words inside its
  // box of the first row (Carver's the first, Byron's the second), at 10 points.
  const testpdf::Printed printed = testpdf::ReadPdf(labels.string());
  ASSERT_EQ(printed.pages.size(), 1u);
  EXPECT_NEAR(printed.pages[0].first, 612, 1);
  EXPECT_NEAR(printed.pages[0].second, 792, 1);
  int inFirst = 0, inSecond = 0;
  for (const testpdf::Word& w : printed.words) {
    testpdf::ExpectFontSize(w, 10);
    const bool first = testpdf::k5160.Place(0, false).Holds(w), second = testpdf::k5160.Place(1, false).Holds(w);
    EXPECT_TRUE(first || second) << w.text << " at " << w.x0 << ", " << w.y0 << " is in no label";
    if (w.text == "Carver") EXPECT_TRUE(first);
    if (w.text == "Byron") EXPECT_TRUE(second);
    inFirst += first;
    inSecond += second;
  }
  EXPECT_GT(inFirst, 0);
  EXPECT_GT(inSecond, 0);
  testing_support::CommandOutput("pdftoppm -r 60 -png -f 1 -l 1 '" + labels.string() + "' '" + std::string(BENIVO_ARTEFACTS) +
         "/mailingroad-labels-page'");
}

TEST_F(MailingRoadDesktop, LettersGoAsEmailThroughTheAccountSetUpOnTheWay) {
  // The server: STARTTLS under a test authority the program is told to trust, the login
  // "office", and Cy's address refused.
  const auto certificates = testsupport::TestCertificates::Make("Benivo Road Authority");
  const std::string authority = (home / "road-ca.pem").string();
  certificates.WriteAuthority(authority);
  setenv("BENIVO_MAIL_CA_FILE", authority.c_str(), 1);
  testsupport::SmtpScript script =
      testsupport::SmtpScript::WithTls(certificates.certPem, certificates.keyPem, true, "office", "mail-secret");
  script.refuseRecipient = "cy@example.org";
  testsupport::LoopbackSmtpServer smtp(script);
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      GalaGuests({"INSERT INTO donor_donors (display, fname, lname, salutationFormal, addresseeFormal, [address], "
                  "address1, city, [state], zip, [email], deleted, entitytype, profile) VALUES ('Dunn, Cy', 'Cy', "
                  "'Dunn', 'Mx. Dunn', 'Cy Dunn', '3 Ash Road', '3 Ash Road', 'Gotham', 'ZZ', '10002', "
                  "'cy@example.org', 0, 0, 0)"}),
      "300", std::string(BENIVO_ARTEFACTS) + "/mailingroad-email-start-without-buttons.png"));
  unsetenv("BENIVO_MAIL_CA_FILE");
  HostProcess& road = *program;

  // "Send mail" on the list; the letters to go as e-mail (the output's second choice).
  ASSERT_NO_FATAL_FAILURE(SendMailOnTheList(road));
  Click(shell, {450, kBelowBars + 50});  // on the page's heading
  for (int i = 0; i < 6; ++i) Key(XK_Tab);  // the letter's four buttons, Recipients..., the output
  Key(XK_Down);
  std::this_thread::sleep_for(1s);
  Keep(shell, "mailingroad-email-options.png");

  // "Mail server...": the account's page; a login without its password is refused, then saved.
  Key(XK_Tab);
  Key(XK_space);
  NamedWindow account{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("My E-mail Account", "mailingroad-email-no-account-dialog.png", account));
  Type("127.0.0.1");
  Key(XK_Tab);  // the connection stays STARTTLS
  Key(XK_Tab);
  Type(std::to_string(smtp.port()));
  Key(XK_Tab);
  Type("office");
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  Keep(account.window, "mailingroad-email-account-refused.png");
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM INTERNAL_users_data WHERE [value] LIKE "
                                             "'%email-config-servername%'"),
            "0");
  Key(XK_Tab);  // from the login to its password
  Type("mail-secret");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailingroad-email-account-set.png");
  // Stored protected: the password is nowhere in the database or the program's trace.
  const std::string stored = testing_support::SqliteQuery(db, "SELECT [value] FROM INTERNAL_users_data");
  EXPECT_NE(stored.find("bvsec1:"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("mail-secret"), std::string::npos);

  // "E-mail options...": the sender of this mailing, which the account does not give.
  Click(shell, {450, kBelowBars + 50});
  for (int i = 0; i < 8; ++i) Key(XK_Tab);
  Key(XK_space);
  NamedWindow options{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("E-mail Options", "mailingroad-email-no-options-dialog.png", options));
  Type("Gala Office");
  Key(XK_Tab);
  Type("office@example.org");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailingroad-email-sender-set.png");

  // The subject (after Mail server... and E-mail options...), then prepared, previewed and sent.
  // The e-mail rows push the page's buttons below the first window's foot: the window is made
  // taller.
  XMoveResizeWindow(X(), shell, 0, 0, 1000, 760);
  XFlush(X());
  std::this_thread::sleep_for(1500ms);
  Click(shell, {450, kBelowBars + 50});
  for (int i = 0; i < 9; ++i) Key(XK_Tab);
  Type("Our gala");
  Keep(shell, "mailingroad-email-subject.png");
  ASSERT_TRUE(ClickGreen(road, "mailing-preview.htm", 1)) << road.Stderr();
  std::this_thread::sleep_for(3s);
  Keep(shell, "mailingroad-email-preview.png");
  ASSERT_TRUE(ClickGreen(road, "mailing-mail-submit.htm", 1)) << road.Stderr();
  std::this_thread::sleep_for(2s);
  ASSERT_TRUE(ClickGreen(road, nullptr, 0));
  std::vector<testsupport::SmtpSession> sessions;
  for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end && sessions.size() < 3;) {
    std::this_thread::sleep_for(500ms);
    sessions = smtp.Sessions();
  }
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailingroad-email-sent.png");
  EXPECT_EQ(road.Stderr().find("mail-secret"), std::string::npos);

  // One message a recipient, through TLS with the login, each with its own salutation; Cy's
  // refused and not delivered.
  ASSERT_EQ(sessions.size(), 3u) << road.Stderr();
  const std::pair<const char*, const char*> letters[] = {{"<ada@example.org>", "Dear Ms. Byron,"},
                                                         {"<bo@example.org>", "Dear Mr. Carver,"},
                                                         {"<cy@example.org>", nullptr}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(letters[i].first);
    const auto& s = sessions[i];
    EXPECT_TRUE(s.tls);
    EXPECT_TRUE(s.authenticated);
    EXPECT_EQ(s.mailFrom, "<office@example.org>");
    if (!letters[i].second) {
      EXPECT_FALSE(s.delivered);
      continue;
    }
    ASSERT_TRUE(s.delivered);
    EXPECT_EQ(s.recipients, std::vector<std::string>{letters[i].first});
    EXPECT_NE(s.data.find("From: Gala Office <office@example.org>"), std::string::npos) << s.data;
    EXPECT_NE(s.data.find("Subject: Our gala"), std::string::npos) << s.data;
    EXPECT_NE(s.data.find(letters[i].second), std::string::npos) << s.data;
  }
  EXPECT_EQ(sessions[0].data.find("Dear Mr. Carver,"), std::string::npos);

  // Send again: only Cy's letter, refused once more; Ada and Bo get theirs once.
  ASSERT_TRUE(ClickGreen(road, nullptr, 0));
  for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end && sessions.size() < 4;) {
    std::this_thread::sleep_for(500ms);
    sessions = smtp.Sessions();
  }
  std::this_thread::sleep_for(3s);
  Keep(shell, "mailingroad-email-sent-again.png");
  sessions = smtp.Sessions();
  ASSERT_EQ(sessions.size(), 4u) << road.Stderr();
  EXPECT_FALSE(sessions[3].delivered);
  bool toCy = false;
  for (const std::string& c : sessions[3].commands) toCy = toCy || c.find("cy@example.org") != std::string::npos;
  EXPECT_TRUE(toCy) << road.Stderr();
}

// The letter chosen from the library (a name that holds nothing refused), changed for this
// mailing only (an empty letter refused), merged into the printed letters; envelopes printed on
// the No. 10 size; the mailing saved and recorded, and found in the mailing history, which
// refuses a day that is none. Pictures mailingpages-*.png.
TEST_F(MailingRoadDesktop, TheLetterIsChosenAndChangedEnvelopesPrintOnTheirSizeAndTheHistoryFindsTheMailing) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      GalaGuests({"INSERT INTO donor_list_defaultvalues (contenttype, [value], visible, defaultvalue) VALUES (-2, "
                  "'mailerid', 1, '123456')"},
                 false),
      "300", std::string(BENIVO_ARTEFACTS) + "/mailingpages-start-without-buttons.png"));
  HostProcess& road = *program;

  // "Send mail", then the letter library: a name that holds nothing, then the donors' letter.
  ASSERT_NO_FATAL_FAILURE(SendMailOnTheList(road));
  ASSERT_NO_FATAL_FAILURE(PressLetterButton(2, "mailing-select-template.htm", 1));
  Keep(shell, "mailingpages-library.png");
  Type("zzz");
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  Keep(shell, "mailingpages-library-refused.png");
  for (int i = 0; i < 3; ++i) Key(XK_BackSpace);
  ASSERT_NO_FATAL_FAILURE(TakeTheLibraryLetter(road, "donor"));

  // The letter changed for this mailing: emptied and refused, then written with a merge field.
  ASSERT_NO_FATAL_FAILURE(PressLetterButton(4, "mailing-edit-templates.htm", 1));
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailingpages-letter.png");
  Point use{};
  ASSERT_NO_FATAL_FAILURE(EmptyTheLetter(road, use));
  std::this_thread::sleep_for(500ms);
  Click(shell, {use.x, use.y + 4});
  EXPECT_FALSE(WaitForLoads(road, "mailing-edit-options.htm", 3, 2s)) << "an empty letter went into the mailing";
  Keep(shell, "mailingpages-letter-refused.png");
  Click(shell, {use.x, use.y + 220});
  Type("Dear {salutationFormal}, see you at the gala.");
  std::this_thread::sleep_for(500ms);
  Keep(shell, "mailingpages-letter-written.png");
  ASSERT_NO_FATAL_FAILURE(UseTheLetter(road, 3));
  Keep(shell, "mailingpages-options.png");

  // Previewed and printed: the letter as changed, merged.
  std::string letter;
  ASSERT_NO_FATAL_FAILURE(PreviewAndPrintTheLetters(road, "mailingpages", letter));
  EXPECT_NE(letter.find("Dear Ms. Byron, see you at the gala."), std::string::npos) << letter;
  // The letter's own Letter paper (8 1/2 × 11 in), within its margins and at its size.
  ExpectLettersAtTheirSize(std::string(BENIVO_ARTEFACTS) + "/mailingpages-letters.pdf", 612, 792);

  // Envelopes of the list on the No. 10 size (9 1/2 × 4 1/8 in: 684 × 297 points).
  ASSERT_TRUE(OpenTheList(road)) << road.Stderr();
  const auto commands = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_FALSE(commands.empty());
  Click(shell, {commands[0].x + 170, commands[0].y - 3});
  ASSERT_TRUE(WaitForLoads(road, "mailing-envelopes.htm", 1, 20s)) << road.Stderr();
  Settle(2s);
  Keep(shell, "mailingpages-envelopes.png");
  const auto envelopesPrinted = std::filesystem::file_time_type::clock::now();
  ASSERT_TRUE(ClickGreen(road, nullptr, 0));
  ASSERT_TRUE(PrintToFile("mailingpages-envelopes-print-dialog.png")) << road.Stderr();
  const auto envelopes = TakePdf("mailingpages-envelopes.pdf", envelopesPrinted);
  ASSERT_FALSE(envelopes.empty()) << "no PDF of the envelopes: " << road.Stderr();
  const std::string info = testing_support::CommandOutput("pdfinfo '" + envelopes.string() + "'");
  EXPECT_NE(info.find("684 x 297 pts"), std::string::npos) << info;
  const std::string address = testing_support::CommandOutput("pdftotext '" + envelopes.string() + "' -");
  EXPECT_NE(address.find("Ms. Ada Byron"), std::string::npos) << address;
  testing_support::CommandOutput("pdftoppm -r 60 -png -f 1 -l 1 '" + envelopes.string() + "' '" +
                                 std::string(BENIVO_ARTEFACTS) + "/mailingpages-envelope-page'");

  // Finished: saved and recorded in the history ("Save the mailing...", the first button).
  std::this_thread::sleep_for(1s);
  const auto print = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(print);
  Click(shell, {RunEnd(shell, kGo, *print) + 40, print->y + 4});  // "Finish the mailing", beside it
  ASSERT_TRUE(WaitForLoads(road, "mailing-finish.htm", 1, 20s)) << road.Stderr();
  Settle(2s);
  const auto done = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(done);
  Click(shell, {done->x - 120, done->y + 4});  // "Save the mailing...", left of Done
  ASSERT_TRUE(WaitForNamedWindow("Save Mailing", 15s)) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Key(XK_Return);
  const auto record = WaitForNamedWindow("Record Mailing", 15s);
  ASSERT_TRUE(record) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(record->window, "mailingpages-record.png");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  Keep(shell, "mailingpages-finished.png");
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT COUNT(*) FROM actions_actions WHERE actionGroup = 'Mailing'"), "1");

  // The mailing history from the Mailing Center: the mailing listed; a day that is none refused.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Mailings", "mailingpages-no-mailings-button.png"));
  ASSERT_TRUE(WaitForLoads(road, "mailing-center.htm", 1, 20s)) << road.Stderr();
  Settle(1500ms);
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 1, "mailing-history.htm"));
  Keep(shell, "mailingpages-history.png");
  Click(shell, {450, kBelowBars + 50});  // on the page's heading, then to the first day
  Key(XK_Tab);
  Type("13/45/2025");
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  Keep(shell, "mailingpages-history-refused.png");
}

// How often `word` stands in `text`.
int Occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

// Labels and envelopes of a list whose names carry accents, one donor with a second street line
// (joined in the database with CR LF) and one without any address: each addressed donor printed
// once with the accents intact and the street on two lines, the donor without an address left
// out of both prints.
TEST_F(MailingRoadDesktop, LabelsAndEnvelopesKeepAccentsAndStreetLinesAndLeaveOutADonorWithoutAnAddress) {
  const std::string columns =
      "INSERT INTO donor_donors (display, fname, lname, addresseeFormal, [address], address1, address2, city, [state], "
      "zip, deleted, entitytype, profile) VALUES ";
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      GalaGuests({columns + "('Ünal, Zoë', 'Zoë', 'Ünal', 'Zoë Ünal', 'Flat 2' || char(13, 10) || '14 Rue Ampère', "
                            "'Flat 2', '14 Rue Ampère', 'Springfield', 'ZZ', '55302', 0, 0, 0)",
                  columns + "('Lindqvist, Åsa', 'Åsa', 'Lindqvist', 'Åsa Lindqvist', '3 Birch Road', '3 Birch Road', '', "
                            "'Gotham', 'ZZ', '10002', 0, 0, 0)",
                  columns + "('Núñez, Inés', 'Inés', 'Núñez', 'Inés Núñez', '', '', '', '', 'ZZ', '', 0, 0, 0)"},
                 false),
      "300", std::string(BENIVO_ARTEFACTS) + "/mailingaddress-start-without-buttons.png"));
  HostProcess& road = *program;

  // "Print labels" and "Print envelopes" on the list (its second and third commands): the labels
  // on one sheet, one envelope a page.
  struct Print {
    int offset;
    const char *page, *name;
    int pages;
  };
  for (const Print& print : {Print{100, "mailing-labels.htm", "labels", 1}, Print{170, "mailing-envelopes.htm", "envelopes", 3}}) {
    SCOPED_TRACE(print.name);
    const std::string prefix = std::string("mailingaddress-") + print.name;
    ASSERT_TRUE(OpenTheList(road)) << road.Stderr();
    const auto commands = Runs(shell, kAction, 8, kBelowBars);
    ASSERT_FALSE(commands.empty());
    Click(shell, {commands[0].x + print.offset, commands[0].y - 3});
    ASSERT_TRUE(WaitForLoads(road, print.page, 1, 20s)) << road.Stderr();
    Settle(2s);
    const auto printed = std::filesystem::file_time_type::clock::now();
    ASSERT_TRUE(ClickGreen(road, nullptr, 0));
    ASSERT_TRUE(PrintToFile(prefix + "-print-dialog.png")) << road.Stderr();
    const auto pdf = TakePdf(prefix + ".pdf", printed);
    std::this_thread::sleep_for(1s);
    Keep(shell, prefix + "-printed.png");  // the page names the donor left out
    ASSERT_FALSE(pdf.empty()) << "no PDF: " << road.Stderr();
    EXPECT_EQ(PdfPages(pdf), print.pages);
    const std::string text = testing_support::CommandOutput("pdftotext '" + pdf.string() + "' -");
    for (const char* name : {"Zoë Ünal", "Åsa Lindqvist", "Ms. Ada Byron", "14 Rue Ampère"})
      EXPECT_EQ(Occurrences(text, name), 1) << name << " in\n" << text;
    EXPECT_EQ(text.find("Núñez"), std::string::npos) << text;
    // The street's second line stands just under its first.
    const testpdf::Printed words = testpdf::ReadPdf(pdf.string());
    const testpdf::Word *flat = nullptr, *rue = nullptr;
    for (const testpdf::Word& w : words.words) {
      if (w.text == "Flat") flat = &w;
      if (w.text == "Ampère") rue = &w;
    }
    ASSERT_TRUE(flat && rue) << text;
    EXPECT_EQ(flat->page, rue->page);
    EXPECT_GT(rue->y0, flat->y0 + 5);
    EXPECT_LT(rue->y0, flat->y0 + 20);
  }
}

// The labels of a list of three before the mailing is prepared: the recipients dialog names
// them and finds the one with accents by part of her name ("nal" of "Ünal"); she is switched
// off there, and the labels printed to a file hold the two others only.
TEST_F(MailingRoadDesktop, TheRecipientsDialogFindsADonorByNameBeforeThePrintAndLeavesHerOut) {
  const std::string columns =
      "INSERT INTO donor_donors (display, fname, lname, addresseeFormal, [address], address1, city, [state], zip, "
      "deleted, entitytype, profile) VALUES ";
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      GalaGuests({columns + "('Ünal, Zoë', 'Zoë', 'Ünal', 'Zoë Ünal', '14 Rue Ampère', '14 Rue Ampère', 'Springfield', "
                            "'ZZ', '55302', 0, 0, 0)"}),
      "300", std::string(BENIVO_ARTEFACTS) + "/mailingrecipients-start-without-buttons.png"));
  HostProcess& road = *program;

  // "Print labels" on the list (its second command), then Recipients... (the page's third button).
  ASSERT_NO_FATAL_FAILURE(OpenTheListsLabels(road));
  PressLabelsButton(3);
  const auto picked = WaitForNamedWindow("Mailing Recipients", 15s);
  ASSERT_TRUE(picked) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(picked->window, "mailingrecipients-named.png");
  // Found by name (the search has the focus): hers is then the one switch, next after it.
  Type("nal");
  std::this_thread::sleep_for(500ms);
  Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(500ms);
  Keep(picked->window, "mailingrecipients-found-and-off.png");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);

  // Printed to a file: Byron and Carver, without her.
  const auto printed = std::filesystem::file_time_type::clock::now();
  ASSERT_TRUE(ClickGreen(road, nullptr, 0));
  ASSERT_TRUE(PrintToFile("mailingrecipients-print-dialog.png")) << road.Stderr();
  const auto pdf = TakePdf("mailingrecipients-labels.pdf", printed);
  std::this_thread::sleep_for(1s);
  Keep(shell, "mailingrecipients-printed.png");
  ASSERT_FALSE(pdf.empty()) << "no PDF: " << road.Stderr();
  const std::string text = testing_support::CommandOutput("pdftotext '" + pdf.string() + "' -");
  for (const char* name : {"Ms. Ada Byron", "Mr. Bo Carver"}) EXPECT_EQ(Occurrences(text, name), 1) << name << " in\n" << text;
  EXPECT_EQ(text.find("Ünal"), std::string::npos) << text;
}

// The labels of a list of three in the label editor: Carver switched off in the recipients
// dialog, "Preview and edit..." laying the two others out (the accents and the second street
// line kept), the document saved through the save dialog into an RTF file whose text LibreOffice
// reads back with those labels and without Carver's.
TEST_F(MailingRoadDesktop, TheLabelsAreLaidOutInTheEditorAndSavedWithTheRecipientSwitchedOffLeftOut) {
  const std::string columns =
      "INSERT INTO donor_donors (display, fname, lname, addresseeFormal, [address], address1, address2, city, [state], "
      "zip, deleted, entitytype, profile) VALUES ";
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kSievraButton,
      GalaGuests({columns + "('Ünal, Zoë', 'Zoë', 'Ünal', 'Zoë Ünal', 'Flat 2' || char(13, 10) || '14 Rue Ampère', "
                            "'Flat 2', '14 Rue Ampère', 'Springfield', 'ZZ', '55302', 0, 0, 0)"}),
      "300", std::string(BENIVO_ARTEFACTS) + "/mailingeditor-start-without-buttons.png"));
  HostProcess& road = *program;

  // "Print labels" on the list (its second command).
  ASSERT_NO_FATAL_FAILURE(OpenTheListsLabels(road));

  // Recipients... (the page's third button): Carver, the second of the list, switched off.
  PressLabelsButton(3);
  const auto picked = WaitForNamedWindow("Mailing Recipients", 15s);
  ASSERT_TRUE(picked) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(picked->window, "mailingeditor-recipients-all-on.png");
  Key(XK_Tab);  // from the search to Byron's switch
  Key(XK_Tab);  // to Carver's
  Key(XK_space);
  std::this_thread::sleep_for(500ms);
  Keep(picked->window, "mailingeditor-recipients.png");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);

  // Preview and edit... (after Print labels...): the editor below the page's buttons.
  Click(shell, {450, kBelowBars + 50});
  for (int i = 0; i < 5; ++i) Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(4s);
  Settle(2s);
  Keep(shell, "mailingeditor-labels.png");
  EXPECT_EQ(road.Stderr().find("could not be laid out"), std::string::npos);

  // Save (beside the editor's green Print...): the save dialog, a path typed into its name.
  const auto print = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(print) << road.Stderr();
  Click(shell, {RunEnd(shell, kGo, *print) + 30, print->y + 4});
  const auto save = WaitForNamedWindow("Save As", 15s);
  if (!save) Keep(shell, "mailingeditor-no-save-dialog.png");
  ASSERT_TRUE(save) << road.Stderr();
  std::this_thread::sleep_for(1500ms);
  const std::filesystem::path rtf = home / "gala-labels.rtf";
  Type(rtf.string());
  std::this_thread::sleep_for(500ms);
  Keep(save->window, "mailingeditor-save-dialog.png");
  Key(XK_Return);
  // The editor writes the file after the dialog closes; a loaded machine may take a while.
  for (int wait = 0; wait < 150 && !std::filesystem::exists(rtf); ++wait) std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(std::filesystem::exists(rtf)) << road.Stderr();
  std::this_thread::sleep_for(1s);

  // LibreOffice reads the file: both labels, the accents and the second street line kept.
  const std::filesystem::path out = home / "lo";
  const std::string converted = testing_support::CommandOutput(
      "soffice -env:UserInstallation=file://" + (home / "lo-profile").string() + " --headless --convert-to txt:Text --outdir '" +
      out.string() + "' '" + rtf.string() + "' 2>&1");
  const std::filesystem::path txt = out / "gala-labels.txt";
  ASSERT_TRUE(std::filesystem::exists(txt)) << converted;
  const std::string read = testing_support::CommandOutput("cat '" + txt.string() + "'");
  for (const char* words : {"Zoë Ünal", "Flat 2", "14 Rue Ampère", "55302", "Ms. Ada Byron", "12 Elm Street"})
    EXPECT_EQ(Occurrences(read, words), 1) << words << " in\n" << read;
  EXPECT_EQ(read.find("Carver"), std::string::npos) << read;
}

}  // namespace
}  // namespace donors::module::testdesktop
