// The label editor in a real WebKit page under a private Xvfb: a sheet of 3 x 10 labels with
// spacing previewed from 31 RTF label texts and printed to a PDF (two pages, each label's text
// read back with pdftotext), then two envelopes. Pictures are kept in the artefacts folder:
// labels-preview.png, envelopes-preview.png.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include "com/registry.h"
#include "gtk/printing.h"
#include "gtk/web_panel.h"
#include "kxlabel/LabelEditor.h"
#include "testing/page_window.h"
#include "testing/temp_dir.h"
#include "web/resources.h"

namespace kxlabel {
namespace {

using com::Variant;

// Nothing in the page sets counts back to zero, so the exact 31 the sheet test expects holds only
// while no other preview has run on this page before it.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Labels</title>
<link rel="stylesheet" href="res://kxlabel.dll/editor.css">
<script src="res://kxlabel.dll/pagecontrol.js"></script>
<script src="res://kxlabel.dll/bv-kxlabel.js"></script>
<style>html,body{margin:0;height:100%} bv-kxlabel{height:100%}</style></head>
<body><bv-kxlabel id="Labels1"></bv-kxlabel>
<script>
var counts = 0;
function Labels1_FillInCount(n) { counts++; }
function Counted() { return counts; }
function Tables() { return document.querySelectorAll('.bv-rt-area table').length; }
function Shown() { return document.querySelector('.bv-rt-area').innerText; }
</script></body></html>)";

// Holds no reference. It stays null until the page creates its control and the factory below runs.
LabelEditor* g_labels = nullptr;

// The name goes into the RTF unescaped, so it must hold no braces or backslashes. The space after
// \par ends the control word; without it the 12 of the address would be read as its parameter.
std::string Label(const std::string& name) {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + name + "\\par 12 Elm Street\\par Springfield}";
}

// One page and one control serve the whole suite, so what a test sets on the control is still
// there for the next.
class LabelsDesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The static initialiser keeps the registrations to one run per process, even when the suite
    // is set up again, while the page is opened on each set-up.
    static bool once = [] {
      RegisterLabelClasses(com::ClassRegistry::Instance());
      com::ClassRegistry::Instance().Register(LabelEditor::kProgId, com::MakeGuid("6A1F3C58-2D4B-4E7A-9C58-1B2D3E4F5A01"), [] {
        auto e = com::MakeObject<LabelEditor>();
        g_labels = e.get();
        return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(e.get()));
      });
      // The two names make up the address passed to Open, so this has to be registered before the
      // page loads.
      web::ResourceRegistry::Global().Register("labelstest", "labels.html", kPage);
      return true;
    }();
    (void)once;
    page_.Open("LabelsDesktopTest", "Labels", 900, 600, "res://labelstest/labels.html",
               [] { return g_labels != nullptr && g_labels->Attached(); });
  }
  static void TearDownTestSuite() { page_.Close(); }
  static Variant Call(const std::string& name) { return page_.Call(name); }
  static void Pause(int ms) { testing_support::PumpFor(ms); }
  // The labels printed to a PDF and its text; nothing when pdftotext is not installed.
  static std::optional<std::string> Printed(const testing_support::TempDir& dir, const std::string& name) {
    const std::string pdf = (dir / (name + ".pdf")).string();
    // The path has to be in place before PrintLabels. The text is read straight after, with no
    // wait here, so printing must be complete when that call returns.
    gtk::SetPrintToPdf(pdf);
    g_labels->GetPrintSettings()->SetEditorWindow();
    g_labels->PrintLabels();
    gtk::SetPrintToPdf("");
    return testing_support::PdfText(pdf, dir / (name + ".txt"));
  }

  // Static because the suite's set-up and the helpers, themselves static, use it.
  static inline testing_support::PageWindow page_;
};

TEST_F(LabelsDesktopTest, ASheetOfLabelsIsPreviewedAndPrinted) {
  LabelEditor& e = *g_labels;
  e.labelsAcross = 3;
  e.labelsDown = 10;
  // Across, 3 * 3600 + 2 * 180 + 2 * 270 = 11700; down, 10 * 1440 + 2 * 720 = 15840.
  e.labelWidth = 3600;
  e.labelHeight = 1440;
  e.labelHorizontalSpacing = 180;
  e.pageMarginLeft = e.pageMarginRight = 270;
  e.pageMarginTop = e.pageMarginBottom = 720;
  // A sheet takes 3 * 10 = 30 labels, so the 31st starts the second table that the wait below
  // looks for.
  for (int i = 1; i <= 31; ++i) e.AddLabel(Label("Donor " + std::to_string(i)));
  // Called after the labels are added: the 31 counted below rely on Reset keeping them when its
  // argument is empty.
  e.Reset(Variant());
  e.PreviewLabels();
  // The preview may fill in later than the call, so the main loop runs for up to five seconds; the
  // steps after it need both tables.
  ASSERT_TRUE(gtk::RunUntil([&] { return Call("Tables").ToInt32() == 2; }, 5000)) << Call("Tables").ToDisplayString();
  EXPECT_EQ(Call("Counted").ToInt32(), 31);
  Pause(400);
  gtk::SaveWindowPng(page_.window(), std::string(BV_EDITORS_ARTEFACTS) + "/labels-preview.png");
  testing_support::TempDir dir;
  const auto text = Printed(dir, "labels");
  // The preview checks have already run by here; only the checks on the printed text are skipped.
  if (!text) GTEST_SKIP() << "pdftotext is not installed";
  // The space after "Donor 1" keeps "Donor 10" to "Donor 19" from matching; it is found because
  // the next label stands on the same line of text.
  for (const char* want : {"Donor 1 ", "Donor 3", "Donor 30", "Donor 31", "12 Elm Street"})
    EXPECT_NE(text->find(want), std::string::npos) << want << "\n" << *text;
  EXPECT_NE(text->find('\f'), std::string::npos);  // the second sheet on a page of its own
}

TEST_F(LabelsDesktopTest, EnvelopesStandOnePerPage) {
  LabelEditor& e = *g_labels;
  // The control still has the sheet test's labels when that test ran first, so Reset comes before
  // the envelopes are added here, unlike there.
  e.Reset(Variant(true));
  e.paperSize = 20;
  e.pageWidth = 13680;
  e.pageHeight = 5940;
  e.paperOrientation = 2;
  e.returnTop = e.returnLeft = 360;
  e.addresseeTop = 2400;
  e.addresseeLeft = 5400;
  // Set once for the control, while each AddLabel below gives one envelope its addressee.
  e.envelopeReturnAddress = Label("Benivo Trust");
  e.AddLabel(Label("Ada Byron"));
  e.AddLabel(Label("Mary Shelley"));
  e.PreviewEnvelopes();
  ASSERT_TRUE(gtk::RunUntil([&] { return Call("Tables").ToInt32() == 2; }, 5000));
  Pause(400);
  gtk::SaveWindowPng(page_.window(), std::string(BV_EDITORS_ARTEFACTS) + "/envelopes-preview.png");
  testing_support::TempDir dir;
  const auto text = Printed(dir, "envelopes");
  if (!text) GTEST_SKIP() << "pdftotext is not installed";
  for (const char* want : {"Benivo Trust", "Ada Byron", "Mary Shelley"})
    EXPECT_NE(text->find(want), std::string::npos) << want << "\n" << *text;
}

}  // namespace
}  // namespace kxlabel
