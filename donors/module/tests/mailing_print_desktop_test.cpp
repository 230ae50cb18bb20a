// The labels and envelopes pages of a running mailing in a real browser on the desktop back end
// under a private Xvfb, with an application double for the mailing, printed through the page's
// own print into a PDF; the PDF is the oracle: poppler's text boxes (pdftotext -bbox) say where
// each word stands. Every label's words lie inside that label's box on the sheet the maker cuts
// (Letter 5160 and A4 L7160, from the first place and from a later one, row by row and column by
// column), at the font size chosen, on as many pages as the labels need; every envelope is a
// page of its size with the return address in its corner and the address where the page puts
// it, at its font size. PDFs: tests/artefacts/mailingprint-*.pdf.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <regex>
#include <vector>

#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "gtk/printing.h"
#include "mailinglists/PagePrinter.h"
#include "page_browser.h"
#include "pdf_words.h"
#include "testing/fake.h"
#include "web/browser.h"
#include "web/engine.h"
#include "win/desktop.h"
#include "win/window.h"

namespace donors::module::testmailingprint {
namespace {

using com::Variant;
using testing_support::Fake;
using testing_support::MakeFake;
namespace fs = std::filesystem;
using testpdf::Box;
using testpdf::ExpectFontSize;
using testpdf::k5160;
using testpdf::kL7160;
using testpdf::Printed;
using testpdf::ReadPdf;
using testpdf::Sheet;
using testpdf::Word;
using testpages::Handler;
using testpages::WithArgs;

class MailingPrintDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk::InstallDesktopBackEnd());
    donors::mailinglists::RegisterPagePrinter(com::ClassRegistry::Instance());
    testpages::ServePages("mailingprint", {BV_DONOR_PAGES});
    fs::create_directories(BV_MAILINGPRINT_ARTEFACTS);
    app->On("CreateObject", WithArgs([this](std::span<Variant> a) {
      const std::string progId = a[0].ToString();
      return progId == "Donors.PagePrinter" ? Variant(com::ClassRegistry::Instance().CreateObject(progId)) : Variant(barcodes);
    }));
    app->Set("Session", Variant(session)).Set("Shell", Variant(MakeFake())).Set("Document", Variant(document));
    session->On("Value", WithArgs([this](std::span<Variant> a) {
      return a[0].ToString() == "mailing-process-list" ? Variant(job) : Variant("");
    }));
    document->On("Setting", WithArgs([](std::span<Variant>) { return Variant(""); }));
    barcodes->On("AddressBarcode", WithArgs([](std::span<Variant>) { return Variant(""); }));
    job->Set("Name", Variant("Spring appeal")).Set("Prepared", Variant(true)).Set("FunctionType", Variant(2));
    job->Set("SourceType", Variant(1)).Set("SourceId", Variant(0)).Set("Items", Variant(items));
    job->On("Settings", WithArgs([this](std::span<Variant> a) {
      const auto it = settings.find(a[0].ToString());
      return it == settings.end() ? Variant("") : Variant(it->second);
    }));
    // Every recipient here has a whole address: the validation ranks none as without one.
    job->On("Validate", WithArgs([](std::span<Variant>) { return Variant(); }));
    items->On("Item", WithArgs([this](std::span<Variant> a) { return Variant(recipients.at(a[0].ToInt32() - 1)); }));

    ASSERT_TRUE(testpages::OpenBrowserWindow("MailingPrintDesktop", Variant(app), top, browser, handler));
  }
  void TearDown() override {
    gtk::SetPrintToPdf({});
    browser = nullptr;
    if (!win::IsNull(top)) win::DestroyWindow(top);
    gtk::UninstallDesktopBackEnd();
  }

  // `count` recipients, each named by its number ("R01" on its first two lines).
  void Recipients(int count) {
    recipients.clear();
    for (int i = 1; i <= count; ++i) {
      const std::string n = (i < 10 ? "R0" : "R") + std::to_string(i);
      auto item = MakeFake();
      const std::map<std::string, std::string> info{{"addresseeFormal", "Friend " + n},
                                                    {"address", n + " Elm Street"},
                                                    {"city", "Springfield"},
                                                    {"state", "ZZ"},
                                                    {"zip", "55301"}};
      item->Set("Active", Variant(true)).Set("Visible", Variant(true)).Set("FKEntityId", Variant(i));
      item->On("Info", WithArgs([info](std::span<Variant> a) {
        const auto it = info.find(a[0].ToString());
        return Variant(it == info.end() ? std::string() : it->second);
      }));
      recipients.push_back(item);
    }
    items->Set("Count", Variant(count));
  }

  std::string Run(const std::string& code) { return testpages::RunInPage(browser.get(), code); }

  // The page opened, its print button pressed, and what it printed into `name` read back.
  Printed Print(const std::string& page, const char* printButton, const std::string& name) {
    const std::string pdf = std::string(BV_MAILINGPRINT_ARTEFACTS) + "/" + name;
    fs::remove(pdf);
    gtk::SetPrintToPdf(pdf);
    EXPECT_EQ(browser->Navigate2(Variant("res://mailingprint/" + page), Variant::Missing(), Variant::Missing(),
                                 Variant::Missing(), Variant::Missing()),
              com::S_OK);
    EXPECT_TRUE(gtk::RunUntil([&] { return Run("document.readyState") == "complete" && Run("typeof init") == "function"; }, 15000));
    gtk::RunUntil([] { return false; }, 300);  // the load handler
    // From the page's own turn, as a click comes: its print waits for the program, which goes on.
    Run("setTimeout(function () { byId('" + std::string(printButton) + "').click(); }, 0); 1");
    // The print goes on after the page's call: the file is there once it has stopped growing.
    const auto sizeNow = [&] {
      std::error_code ec;
      return fs::exists(pdf, ec) ? fs::file_size(pdf, ec) : std::uintmax_t{0};
    };
    gtk::RunUntil([&] { return sizeNow() > 0; }, 30000);
    std::uintmax_t size = 0;
    for (int wait = 0; wait < 20 && (size == 0 || size != sizeNow()); ++wait) {
      size = sizeNow();
      gtk::RunUntil([] { return false; }, 500);
    }
    EXPECT_GT(size, 0u) << "nothing was printed into " << pdf;
    EXPECT_EQ(Run("byId('message').textContent"), "") << page;
    return ReadPdf(pdf);
  }

  com::ComPtr<Fake> app = MakeFake(), session = MakeFake(), document = MakeFake(), barcodes = MakeFake(), job = MakeFake(),
                    items = MakeFake();
  std::vector<com::ComPtr<Fake>> recipients;
  std::map<std::string, std::string> settings;
  win::HWND top{};
  com::ComPtr<web::IWebBrowser2> browser;
  com::ComPtr<Handler> handler;
};

struct LabelCase {
  const Sheet* sheet;
  int row, column;
  const char* order;
  int labels, fontSize, pages;
};

TEST_F(MailingPrintDesktop, EveryLabelPrintsInsideItsBoxOnTheSheetChosenAtItsSize) {
  const LabelCase cases[] = {
      {&k5160, 1, 1, "rows", 4, 10, 1},
      {&k5160, 2, 3, "rows", 30, 12, 2},     // places 5 to 29 on the first sheet, 5 on a second
      {&kL7160, 1, 1, "rows", 3, 11, 1},
      {&kL7160, 3, 2, "columns", 20, 10, 2},  // the second column's third place first; 8 on a second
  };
  for (const LabelCase& c : cases) {
    const std::string name = std::string("mailingprint-labels-") + c.sheet->id + "-" + std::to_string(c.row) + "-" +
                             std::to_string(c.column) + ".pdf";
    SCOPED_TRACE(name);
    Recipients(c.labels);
    settings = {{"mailing-label-sheet", c.sheet->id}, {"mailing-label-startrow", std::to_string(c.row)},
                {"mailing-label-startcolumn", std::to_string(c.column)}, {"mailing-label-order", c.order},
                {"mailing-label-fontsize", std::to_string(c.fontSize)}, {"mailing-label-barcode", "false"}};
    const Printed printed = Print("mailing-labels.htm", "print", name);
    ASSERT_EQ(printed.pages.size(), static_cast<std::size_t>(c.pages));
    for (const auto& [width, height] : printed.pages) {
      EXPECT_NEAR(width, 72 * c.sheet->paperWidth, 1);
      EXPECT_NEAR(height, 72 * c.sheet->paperHeight, 1);
    }
    const bool byColumns = std::string(c.order) == "columns";
    const int perSheet = c.sheet->across * c.sheet->down;
    const int skipped = byColumns ? (c.column - 1) * c.sheet->down + (c.row - 1) : (c.row - 1) * c.sheet->across + (c.column - 1);
    // Every word stands inside one label's box: the label of its recipient, by the number on
    // its first two lines, and each label holds its recipient's eight words and no others.
    std::map<std::pair<int, int>, int> wordsAt;  // (page, place) → words
    for (const Word& w : printed.words) {
      ExpectFontSize(w, c.fontSize);
      int place = -1;
      for (int n = 0; n < perSheet && place < 0; ++n)
        if (c.sheet->Place(n, byColumns).Holds(w)) place = n;
      EXPECT_GE(place, 0) << w.text << " at " << w.x0 << ", " << w.y0 << " is in no label";
      ++wordsAt[{w.page, place}];
      if (std::regex_match(w.text, std::regex("R[0-9]{2}"))) {
        const int wanted = skipped + std::stoi(w.text.substr(1)) - 1;
        EXPECT_EQ(std::make_pair(w.page, place), std::make_pair(wanted / perSheet + 1, wanted % perSheet)) << w.text;
      }
    }
    EXPECT_EQ(wordsAt.size(), static_cast<std::size_t>(c.labels));
    for (const auto& [at, count] : wordsAt) EXPECT_EQ(count, 8) << "page " << at.first << ", place " << at.second;
  }
}

TEST_F(MailingPrintDesktop, EnvelopesPrintOneAPageOfTheirSizeWithTheAddressWhereThePagePutsIt) {
  Recipients(2);
  settings = {{"mailing-envelope-size", "1"}, {"mailing-envelope-withreturn", "true"},
              {"mailing-envelope-returnaddress", "Benivo Friends{linebreak}1 Main Street{linebreak}Gotham  10001"},
              {"mailing-envelope-fontsize", "14"}, {"mailing-envelope-barcode", "false"}};
  const Printed printed = Print("mailing-envelopes.htm", "print", "mailingprint-envelopes.pdf");
  ASSERT_EQ(printed.pages.size(), 2u);
  for (const auto& [width, height] : printed.pages) {  // No. 10: 9 1/2 × 4 1/8 in
    EXPECT_NEAR(width, 684, 1);
    EXPECT_NEAR(height, 297, 1);
  }
  // The 0.3 in edge kept free; the return address in the corner (9 points) above the 1.1 in it
  // is given; the address from 40% of the printable width across and under the return address.
  const Box corner{21.6, 21.6, 200, 79.2}, address{21.6 + 0.4 * 72 * 8.9, 21.6 + 79.2, 684 - 21.6 - (21.6 + 0.4 * 72 * 8.9), 297 - 43.2 - 79.2};
  int inCorner = 0, addressed = 0;
  for (const Word& w : printed.words) {
    if (corner.Holds(w)) {
      ++inCorner;
      ExpectFontSize(w, 9);
      continue;
    }
    EXPECT_TRUE(address.Holds(w)) << w.text << " at " << w.x0 << ", " << w.y0;
    ExpectFontSize(w, 14);
    ++addressed;
    if (w.text == "Friend") {  // the address's first word: where its block begins
      EXPECT_NEAR(w.x0, address.left, 1.5);
      EXPECT_NEAR(w.y0, address.top, 4);
    }
  }
  EXPECT_EQ(inCorner, 2 * 7);  // "Benivo Friends", "1 Main Street", "Gotham 10001" on each
  EXPECT_EQ(addressed, 2 * 8);  // "Friend Rnn", "Rnn Elm Street", "Springfield, ZZ 55301"
}

}  // namespace
}  // namespace donors::module::testmailingprint
