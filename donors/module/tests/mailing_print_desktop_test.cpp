// The labels and envelopes pages of a running mailing in a real browser on the desktop back end
// under a private Xvfb, with an application double for the mailing, printed through the page's
// own print into a PDF; the PDF is the oracle: poppler's text boxes (pdftotext -bbox) say where
// each word stands. Every label's words lie inside that label's box on the sheet the maker cuts
// (Letter 5160 and A4 L7160, from the first place and from a later one, row by row and column by
// column), at the font size chosen, on as many pages as the labels need; every envelope is a
// page of its size with the return address in its corner and the address where the page puts
// it, at its font size. PDFs: tests/artefacts/mailingprint-*.pdf.
//
// The same pages also lay their labels and envelopes out in the label editor (KXLABEL.Editor):
// the switched-on recipients' labels on the sheet chosen, from the place chosen, with their
// accents, street lines and barcode picture, the progress shown in the mailing's progress window
// (a double), the document saved through the save dialog and read back by LibreOffice; a
// cancelled run and a first label past the sheet are said on the page and change nothing of the
// mailing. Pictures: tests/artefacts/labeleditor-*.png.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <vector>

#include "documents/rtf_converter.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "gtk/printing.h"
#include "gtk/web_panel.h"
#include "kxlabel/LabelEditor.h"
#include "mailinglists/PagePrinter.h"
#include "page_browser.h"
#include "pdf_words.h"
#include "testing/command_output.h"
#include "testing/fake.h"
#include "testing/temp_dir.h"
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
    static const bool labelClasses = [] {
      kxlabel::RegisterLabelClasses(com::ClassRegistry::Instance());
      return true;
    }();
    (void)labelClasses;
    testpages::ServePages("mailingprint", {BV_DONOR_PAGES});
    fs::create_directories(BV_MAILINGPRINT_ARTEFACTS);
    app->On("CreateObject", WithArgs([this](std::span<Variant> a) {
      const std::string progId = a[0].ToString();
      if (progId != "Donors.PagePrinter" && progId.rfind("KXLABEL.", 0) != 0) return Variant(barcodes);
      Variant made(com::ClassRegistry::Instance().CreateObject(progId));
      if (auto* e = dynamic_cast<kxlabel::LabelEditor*>(made.RawDispatch())) editor = e;
      return made;
    }));
    app->Set("Session", Variant(session)).Set("Shell", Variant(shell)).Set("Document", Variant(document));
    // The mailing's progress window as the label editor's runs open it: open from its Create
    // until its Close, or until the user's Cancel after `cancelAfter` texts.
    app->Set("Modules", Variant(modules));
    modules->Set("donor", Variant(donor));
    donor->Set("Dialogs", Variant(dialogs));
    dialogs->On("NewDialog", WithArgs([this](std::span<Variant>) { return Variant(progress); }));
    progress->On("Create", testpages::PageCall([this](std::span<Variant>) { progressOpen = true; return Variant(); }));
    progress->On("ShowCancelButton", WithArgs([](std::span<Variant>) { return Variant(); }));
    progress->On("UpdateProgress", WithArgs([this](std::span<Variant> a) {
      progressTexts.push_back(a[0].ToString());
      if (static_cast<int>(progressTexts.size()) == cancelAfter) progressOpen = false;
      return Variant();
    }));
    shell->Set("Dialog", Variant(hostDialog));
    shell->On("DoEvents", testpages::PageCall([](std::span<Variant>) { return Variant(); }));
    hostDialog->On("IsOpen", [this](std::span<Variant>) { return Variant(progressOpen); });
    hostDialog->On("WaitUntilInitialized", WithArgs([](std::span<Variant>) { return Variant(); }));
    hostDialog->On("Close", testpages::PageCall([this](std::span<Variant>) { progressOpen = false; return Variant(); }));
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

  // The page opened and its load handler run.
  void Open(const std::string& page) {
    EXPECT_EQ(browser->Navigate2(Variant("res://mailingprint/" + page), Variant::Missing(), Variant::Missing(),
                                 Variant::Missing(), Variant::Missing()),
              com::S_OK);
    EXPECT_TRUE(gtk::RunUntil([&] { return Run("document.readyState") == "complete" && Run("typeof init") == "function"; }, 15000));
    gtk::RunUntil([] { return false; }, 300);  // the load handler
  }

  // The page's button `id` clicked from the page's own turn, as a click comes.
  void Press(const std::string& id) { Run("setTimeout(function () { byId('" + id + "').click(); }, 0); 1"); }

  // The page's "Preview and edit...": the editor's run over once the page says how it went.
  void PreviewInEditor() {
    ASSERT_TRUE(gtk::RunUntil([&] { return editor != nullptr && editor->Attached(); }, 10000)) << "the label editor is not on the page";
    Press("edit");
    ASSERT_TRUE(gtk::RunUntil([&] { return Run("byId('editorstate').textContent + byId('message').textContent") != ""; }, 20000));
    gtk::RunUntil([] { return false; }, 500);  // the editor's document drawn
  }

  // The screen's picture around the page's window, kept among the artefacts.
  static void KeepScreen(const std::string& name) {
    if (GdkPixbuf* screen = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), 0, 0, 900, 640)) {
      gdk_pixbuf_save(screen, (std::string(BV_MAILINGPRINT_ARTEFACTS) + "/" + name).c_str(), "png", nullptr, nullptr);
      g_object_unref(screen);
    }
  }

  // The texts of the cells of the editor's tables, whitespace made single blanks, row by row
  // ("|" between cells, "/" between rows, "#" between tables).
  std::string EditorCells() {
    return Run("Array.prototype.map.call(document.querySelectorAll('#editorpart .bv-rt-area table'), function (t) {"
               "  return Array.prototype.map.call(t.rows, function (r) {"
               "    return Array.prototype.map.call(r.cells, function (c) { return c.innerText.replace(/\\s+/g, ' ').trim(); }).join('|');"
               "  }).join('/'); }).join('#')");
  }

  // The page opened, its print button pressed, and what it printed into `name` read back.
  Printed Print(const std::string& page, const char* printButton, const std::string& name) {
    const std::string pdf = std::string(BV_MAILINGPRINT_ARTEFACTS) + "/" + name;
    fs::remove(pdf);
    gtk::SetPrintToPdf(pdf);
    Open(page);
    // From the page's own turn, as a click comes: its print waits for the program, which goes on.
    Press(printButton);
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
                    items = MakeFake(), shell = MakeFake(), hostDialog = MakeFake(), modules = MakeFake(), donor = MakeFake(),
                    dialogs = MakeFake(), progress = MakeFake();
  kxlabel::LabelEditor* editor = nullptr;  // the page's, once its element has made it
  bool progressOpen = false;
  int cancelAfter = -1;
  std::vector<std::string> progressTexts;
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

// A recipient switched on or off, with its merge data.
com::ComPtr<Fake> Recipient(int id, bool active, std::map<std::string, std::string> info) {
  auto item = MakeFake();
  item->Set("Active", Variant(active)).Set("Visible", Variant(true)).Set("FKEntityId", Variant(id));
  item->On("Info", WithArgs([info = std::move(info)](std::span<Variant> a) {
    const auto it = info.find(a[0].ToString());
    return Variant(it == info.end() ? std::string() : it->second);
  }));
  return item;
}

// A barcode as the barcode drawing answers it: five bars of the four kinds.
constexpr const char* kBarcodeSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" class="barcode-imb" viewBox="0 0 9 8" width="9" height="8" )"
    R"(preserveAspectRatio="none"><g fill="#000"><rect x="0" y="0" width="1" height="8"/><rect x="2" y="0" width="1" )"
    R"(height="5"/><rect x="4" y="3" width="1" height="5"/><rect x="6" y="3" width="1" height="2"/><rect x="8" y="0" )"
    R"(width="1" height="8"/></g></svg>)";

class LabelEditorDesktop : public MailingPrintDesktop {
 protected:
  // Three recipients: one with accents (and a barcode), one with a second street line (joined
  // with CR LF, as the database joins it), one switched off.
  void ThreeRecipients() {
    recipients = {Recipient(1, true, {{"addresseeFormal", "Zoë Ünal"}, {"address", "14 Rue Ampère"}, {"city", "Springfield"},
                                      {"state", "ZZ"}, {"zip", "55302"}}),
                  Recipient(2, true, {{"addresseeFormal", "Ms. Ada Byron"}, {"address", "Flat 2\r\n12 Elm Street"},
                                      {"city", "Gotham"}, {"state", "ZZ"}, {"zip", "10001"}}),
                  Recipient(3, false, {{"addresseeFormal", "Mr. Bo Carver"}, {"address", "7 Oak Lane"}, {"city", "Gotham"},
                                       {"state", "ZZ"}, {"zip", "10002"}})};
    items->Set("Count", Variant(3));
    barcodes->On("AddressBarcode", WithArgs([](std::span<Variant> a) {
      return Variant(a[1].ToString() == "55302" ? std::string(kBarcodeSvg) : std::string());
    }));
    barcodes->Set("Refusal", Variant("no delivery point"));
    settingPuts.clear();
    job->On("put:Settings", [this](std::span<Variant> a) {
      settingPuts.push_back(a[0].ToString() + "=" + a.back().ToString());
      return Variant();
    });
  }
  // The mailing's settings the page put ("key=value"), since the recipients were made.
  std::vector<std::string> settingPuts;
  const std::vector<std::string>& SettingsPut() const { return settingPuts; }
  // The save dialog, once it is up, kept as `picture` and answered with `path`'s folder and name.
  static void AnswerSaveDialog(const fs::path& path, const std::string& picture) {
    struct Answer {
      std::string folder, name, picture;
    };
    g_timeout_add(200, [](gpointer data) -> gboolean {
      auto* answer = static_cast<Answer*>(data);
      GList* windows = gtk_window_list_toplevels();
      GtkWidget* chooser = nullptr;
      for (GList* w = windows; w && !chooser; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) chooser = GTK_WIDGET(w->data);
      g_list_free(windows);
      if (!chooser) return G_SOURCE_CONTINUE;
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), answer->folder.c_str());
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), answer->name.c_str());
      gtk::RunUntil([] { return false; }, 500);
      gtk::SaveWindowPng(chooser, answer->picture);
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
      delete answer;
      return G_SOURCE_REMOVE;
    }, new Answer{path.parent_path().string(), path.filename().string(), std::string(BV_MAILINGPRINT_ARTEFACTS) + "/" + picture});
  }
};

// The switched-on recipients' labels laid out in the editor on the sheet chosen, from its second
// column, each with the lines the page's print gives it (the barcode a picture), the progress in
// the progress window; saved through the save dialog into an RTF file that LibreOffice reads
// with the same words, the recipient switched off on none of them.
TEST_F(LabelEditorDesktop, TheRecipientsLabelsAreLaidOutEditedAndSavedForLibreOffice) {
  ThreeRecipients();
  settings = {{"mailing-label-sheet", "5160"}, {"mailing-label-startrow", "1"}, {"mailing-label-startcolumn", "2"},
              {"mailing-label-order", "rows"}, {"mailing-label-fontsize", "11"}};
  // The desktop's printer prints into a file here (the editor takes the printer when it is made).
  testing_support::TempDir dir;
  const fs::path printed = dir / "printed.pdf";
  gtk::SetPrintToPdf(printed.string());
  Open("mailing-labels.htm");
  ASSERT_NO_FATAL_FAILURE(PreviewInEditor());
  KeepScreen("labeleditor-labels.png");
  EXPECT_EQ(Run("byId('message').textContent"), "");
  EXPECT_EQ(Run("byId('editorstate').textContent"),
            "2 labels on 1 sheet of Address labels, 3 across, 10 down (Letter). Change them here, save them, or print them.");
  EXPECT_EQ(editor->LabelCount().ToInt32(), 2);
  // One sheet of 5 columns (the gaps between labels are columns) and 19 rows; the first label in
  // the second label column.
  const std::string cells = EditorCells();
  EXPECT_EQ(cells.substr(0, cells.find('/')),
            "||Zoë Ünal 14 Rue Ampère Springfield, ZZ 55302||Ms. Ada Byron Flat 2 12 Elm Street Gotham, ZZ 10001");
  EXPECT_EQ(std::count(cells.begin(), cells.end(), '/'), 9);
  EXPECT_EQ(cells.find("Carver"), std::string::npos);
  EXPECT_EQ(Run("document.querySelectorAll('#editorpart .bv-rt-area table img').length"), "1");  // Zoë's barcode
  EXPECT_EQ(progressTexts, (std::vector<std::string>{"Sheet 1 of 1 laid out", "Label 1 of 2 filled in", "Label 2 of 2 filled in"}));
  EXPECT_FALSE(progressOpen);
  EXPECT_TRUE(SettingsPut().empty());

  // A label changed in the editor (a title typed before the first name), then the document saved
  // through the save dialog.
  editor->Doc().CaretToCell({0, 0, 2});
  editor->Doc().InsertText("Dr. ");
  const fs::path rtf = dir / "spring-labels.rtf";
  AnswerSaveDialog(rtf, "labeleditor-save-dialog.png");
  Press("editorsave");
  ASSERT_TRUE(gtk::RunUntil([&] { std::error_code ec; return fs::file_size(rtf, ec) > 0 && !ec; }, 20000)) << rtf;
  gtk::RunUntil([] { return false; }, 300);
  std::ifstream in(rtf, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("\\pngblip"), std::string::npos);

  // Printed from the editor, as it holds them; the mailing counts the two labels as printed.
  Press("editorprint");
  ASSERT_TRUE(gtk::RunUntil([&] { std::error_code ec; return fs::file_size(printed, ec) > 0 && !ec; }, 30000)) << printed;
  gtk::RunUntil([] { return false; }, 1000);
  const std::string print = testing_support::CommandOutput("pdftotext '" + printed.string() + "' -");
  for (const char* words : {"Dr. Zoë Ünal", "Flat 2", "12 Elm Street"}) EXPECT_NE(print.find(words), std::string::npos) << words << "\n" << print;
  EXPECT_EQ(SettingsPut(), std::vector<std::string>{"mailing-printed=2"});
  EXPECT_EQ(Run("byId('finish').style.display"), "");
  const fs::path pdf = dir / "spring-labels.pdf";
  try {
    ASSERT_TRUE(documents::ConvertRtfFile(rtf.string(), pdf.string())) << "LibreOffice did not read " << rtf;
  } catch (const documents::MissingConverterError& e) {
    GTEST_SKIP() << e.what();
  }
  fs::copy_file(pdf, std::string(BV_MAILINGPRINT_ARTEFACTS) + "/labeleditor-labels.pdf", fs::copy_options::overwrite_existing);
  const std::string read = testing_support::CommandOutput("pdftotext '" + pdf.string() + "' -");
  for (const char* words : {"Dr. Zoë Ünal", "14 Rue Ampère", "Springfield, ZZ", "Ms. Ada Byron", "Flat 2", "12 Elm Street", "Gotham, ZZ"})
    EXPECT_NE(read.find(words), std::string::npos) << words << " in\n" << read;
  EXPECT_EQ(read.find("Carver"), std::string::npos) << read;
}

// Envelopes in the editor: one table a page, the return address in the corner cell and the
// address with its barcode in the cell across from it.
TEST_F(LabelEditorDesktop, TheEnvelopesAreLaidOutOneAPageWithTheReturnAddress) {
  ThreeRecipients();
  settings = {{"mailing-envelope-size", "1"}, {"mailing-envelope-withreturn", "true"},
              {"mailing-envelope-returnaddress", "Benivo Friends{linebreak}1 Main Street"}, {"mailing-envelope-fontsize", "14"}};
  Open("mailing-envelopes.htm");
  ASSERT_NO_FATAL_FAILURE(PreviewInEditor());
  KeepScreen("labeleditor-envelopes.png");
  EXPECT_EQ(Run("byId('message').textContent"), "");
  EXPECT_EQ(editor->LabelCount().ToInt32(), 2);
  EXPECT_EQ(EditorCells(), "Benivo Friends 1 Main Street|/|Zoë Ünal 14 Rue Ampère Springfield, ZZ 55302#"
                           "Benivo Friends 1 Main Street|/|Ms. Ada Byron Flat 2 12 Elm Street Gotham, ZZ 10001");
  EXPECT_EQ(progressTexts.back(), "Envelope 2 of 2 filled in");
  // Zoë's barcode on a line of its own above her name.
  EXPECT_EQ(Run("(function () { var c = document.querySelector('#editorpart .bv-rt-area table').rows[1].cells[1];"
                " return c.querySelector('img') ? c.innerText.split('\\n')[0].trim() : 'no picture'; })()"),
            "");
  EXPECT_TRUE(SettingsPut().empty());
}

// What the editor refuses is said on the page, and the mailing keeps its settings: a run the
// user cancels in the progress window (what was laid out so far stays in the editor), and a
// first label past the sheet's last row.
TEST_F(LabelEditorDesktop, ACancelledRunAndAFirstLabelPastTheSheetAreSaidOnThePage) {
  struct Case {
    const char* startRow;
    int cancelAfter;
    const char* message;
    const char* cells;  // the editor's (closed: "hidden")
  };
  const Case cases[] = {
      {"1", 2,
       "The labels were not all laid out: the run was cancelled. The editor shows what was done; press \"Preview and "
       "edit...\" to lay them all out again.",
       "Zoë Ünal 14 Rue Ampère Springfield, ZZ 55302||||"},
      {"12", -1,
       "The first label is to go in row 12, column 1, but the sheet \"Address labels, 3 across, 10 down (Letter)\" has 10 "
       "rows and 3 columns: choose where the labels start under \"Label sheet...\" first.",
       "hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startRow);
    ThreeRecipients();
    settings = {{"mailing-label-sheet", "5160"}, {"mailing-label-startrow", c.startRow}, {"mailing-label-startcolumn", "1"}};
    cancelAfter = c.cancelAfter;
    progressTexts.clear();
    editor = nullptr;
    Open("mailing-labels.htm");
    ASSERT_NO_FATAL_FAILURE(PreviewInEditor());
    KeepScreen(std::string("labeleditor-refused-") + c.startRow + ".png");
    EXPECT_EQ(Run("byId('message').textContent"), c.message);
    EXPECT_EQ(Run("byId('editorstate').textContent"), "");
    const std::string cells = EditorCells();
    EXPECT_EQ(Run("byId('editorpart').style.display") == "none" ? std::string("hidden") : cells.substr(0, cells.find('/')), c.cells);
    EXPECT_FALSE(progressOpen);
    EXPECT_TRUE(SettingsPut().empty());
  }
}

}  // namespace
}  // namespace donors::module::testmailingprint
