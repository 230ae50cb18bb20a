// Several parts on papers of their own printed as one job (pdf_print.h).
#include "pdf_print.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>
#include <system_error>

#include "gtk/loop.h"
#include "gtk/printing.h"
#include "modal.h"

namespace gtk {
namespace {

constexpr int kSendMs = 60000;  // handing the PDF to the printer

// Runs `tool` with these arguments (never through a shell); true when it ends with one of the
// exit codes `fine`. `out`, when given, gets what it writes.
bool RunTool(const std::string& tool, std::vector<std::string> args, std::initializer_list<int> fine, std::string& error,
             std::string* out = nullptr) {
  args.insert(args.begin(), tool);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar* err = nullptr;
  gchar* written = nullptr;
  gint status = 0;
  GError* spawnError = nullptr;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | (out ? 0 : G_SPAWN_STDOUT_TO_DEV_NULL));
  const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, out ? &written : nullptr, &err,
                                    &status, &spawnError);
  const std::string said = err ? err : "";
  g_free(err);
  if (out) *out = written ? written : "";
  g_free(written);
  if (!ran) {
    error = tool + " could not be started: " + (spawnError ? spawnError->message : "unknown") +
            " (scripts/install-deps installs it)";
    if (spawnError) g_error_free(spawnError);
    return false;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (std::find(fine.begin(), fine.end(), code) != fine.end()) return true;
  error = tool + " failed: " + said;
  return false;
}

// qpdf; its exit 3 is "done, with warnings".
bool Qpdf(std::vector<std::string> args, std::string& error, std::string* out = nullptr) {
  return RunTool("qpdf", std::move(args), {0, 3}, error, out);
}

// A folder of its own for the job's files, gone with the job.
class TempFolder {
 public:
  TempFolder() {
    if (gchar* made = g_dir_make_tmp("benivo-print-XXXXXX", nullptr)) {
      path_ = made;
      g_free(made);
    }
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  bool Made() const { return !path_.empty(); }
  std::string File(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

 private:
  std::string path_;
};

// One HTML page printed by WebKit into `pdf` on this paper.
bool PrintHtmlToPdf(const std::string& html, GtkPageSetup* setup, GtkWindow* parent, const std::string& pdf,
                    std::string& error, bool transparent = false) {
  OffscreenPage page(html, true, transparent);
  if (!page.Loaded()) {
    error = "The document to print did not load in time";
    return false;
  }
  return PrintView(page.View(), parent, false, error, setup, {}, pdf) == PrintOutcome::Printed;
}

// The parts into one PDF: `out`.
bool MakeJoinedPdf(const win::PrintJob& job, GtkWindow* parent, const TempFolder& folder, std::string& out,
                   std::string& error) {
  std::vector<std::string> pages;
  for (std::size_t i = 0; i < job.parts.size(); ++i) {
    const win::PrintJob::Part& part = job.parts[i];
    const std::string n = std::to_string(i);
    GtkPageSetup* setup = PageSetupFor(part.paperWidthTw, part.paperHeightTw, part.landscape, part.marginLeftTw,
                                       part.marginRightTw, part.marginTopTw, part.marginBottomTw);
    std::string body = folder.File("part-" + n + ".pdf");
    bool ok = PrintHtmlToPdf(part.content, setup, parent, body, error);
    g_object_unref(setup);
    if (!ok) return false;
    if (!part.overlay.empty()) {
      GtkPageSetup* bare = PageSetupFor(part.paperWidthTw, part.paperHeightTw, part.landscape, 0, 0, 0, 0);
      const std::string overlay = folder.File("overlay-" + n + ".pdf"), laid = folder.File("laid-" + n + ".pdf");
      // Laid over the text, the page must hide nothing of it.
      ok = PrintHtmlToPdf(part.overlay, bare, parent, overlay, error, true) && OverlayPdf(body, overlay, laid, error);
      g_object_unref(bare);
      if (!ok) return false;
      body = laid;
    }
    pages.push_back(body);
  }
  if (pages.size() == 1) {
    out = pages.front();
    return true;
  }
  out = folder.File("document.pdf");
  return JoinPdfs(pages, out, error);
}

// GTK's print dialog, starting on `printer`; the printer chosen and its settings, or nothing
// when cancelled.
struct Target {
  GtkPrinter* printer = nullptr;
  GtkPrintSettings* settings = nullptr;
  GtkPageSetup* setup = nullptr;
  ~Target() {
    if (printer) g_object_unref(printer);
    if (settings) g_object_unref(settings);
    if (setup) g_object_unref(setup);
  }
};

bool ChooseTarget(GtkWindow* parent, const std::string& printer, const std::string& title, Target& target) {
  GtkWidget* dialog = gtk_print_unix_dialog_new("Print", parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // As WebKit's own print dialog: the paper on its page, copies and order offered.
  gtk_print_unix_dialog_set_embed_page_setup(GTK_PRINT_UNIX_DIALOG(dialog), TRUE);
  gtk_print_unix_dialog_set_manual_capabilities(
      GTK_PRINT_UNIX_DIALOG(dialog),
      static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                                        GTK_PRINT_CAPABILITY_GENERATE_PDF));
  {
    GtkPrintSettings* settings = gtk_print_settings_new();
    if (!printer.empty()) gtk_print_settings_set_printer(settings, printer.c_str());
    // "Print to File" offers a file in the user's documents folder.
    OfferDefaultPrintFile(settings, title);
    gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(dialog), settings);
    g_object_unref(settings);
  }
  int answer;
  {
    LayerPump pump([dialog] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); });
    answer = gtk_dialog_run(GTK_DIALOG(dialog));
  }
  bool chosen = false;
  if (answer == GTK_RESPONSE_OK) {
    if (GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog))) {
      target.printer = GTK_PRINTER(g_object_ref(p));
      target.settings = gtk_print_unix_dialog_get_settings(GTK_PRINT_UNIX_DIALOG(dialog));
      target.setup = GTK_PAGE_SETUP(g_object_ref(gtk_print_unix_dialog_get_page_setup(GTK_PRINT_UNIX_DIALOG(dialog))));
      chosen = true;
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

// Copies `pdf` to `file`.
PrintOutcome CopyPdf(const std::string& pdf, const std::string& file, std::string& error) {
  std::error_code ec;
  std::filesystem::copy_file(pdf, file, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) return PrintOutcome::Printed;
  error = "The PDF could not be written to " + file + ": " + ec.message();
  return PrintOutcome::Failed;
}

// The pages the dialog's settings ask for (a range, the order turned), as qpdf's page list;
// empty for all of them in order.
std::string PagesAsked(GtkPrintSettings* settings, const std::string& pdf, std::string& error) {
  std::vector<int> pages;
  std::string count;
  if (!Qpdf({"--show-npages", pdf}, error, &count)) return {};
  const int n = std::atoi(count.c_str());
  if (gtk_print_settings_get_print_pages(settings) == GTK_PRINT_PAGES_RANGES) {
    gint ranges = 0;
    GtkPageRange* r = gtk_print_settings_get_page_ranges(settings, &ranges);
    for (gint i = 0; i < ranges; ++i)
      for (int p = r[i].start; p <= (r[i].end < 0 ? n - 1 : r[i].end) && p < n; ++p) pages.push_back(p + 1);
    g_free(r);
  } else {
    for (int p = 1; p <= n; ++p) pages.push_back(p);
  }
  if (gtk_print_settings_get_reverse(settings)) std::reverse(pages.begin(), pages.end());
  std::string list;
  for (int p : pages) list += (list.empty() ? "" : ",") + std::to_string(p);
  return list;
}

// The one PDF as one job to the chosen printer; the dialog's "Print to File" takes it as the
// file named there, with the pages and the order asked for.
PrintOutcome SendPdf(const std::string& pdf, const Target& target, const std::string& title, std::string& error) {
  if (gtk_printer_is_virtual(target.printer)) {
    const char* format = gtk_print_settings_get(target.settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
    if (format && std::string(format) != "pdf") {
      error = "The document can be printed to a PDF file only";
      return PrintOutcome::Failed;
    }
    const char* uri = gtk_print_settings_get(target.settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    std::string file = path ? path : "";
    g_free(path);
    if (file.empty()) file = DefaultPrintFile(title);
    const std::string pages = PagesAsked(target.settings, pdf, error);
    if (!error.empty()) return PrintOutcome::Failed;
    if (pages.empty()) {
      error = "None of the pages asked for is in the document";
      return PrintOutcome::Failed;
    }
    const std::string chosen = pdf + ".pages.pdf";
    if (!Qpdf({"--empty", "--pages", pdf, pages, "--", chosen}, error)) return PrintOutcome::Failed;
    return CopyPdf(chosen, file, error);
  }
  if (!gtk_printer_accepts_pdf(target.printer)) {
    error = std::string("The printer ") + gtk_printer_get_name(target.printer) + " does not take PDF documents";
    return PrintOutcome::Failed;
  }
  GtkPrintJob* job = gtk_print_job_new(title.empty() ? "Document" : title.c_str(), target.printer, target.settings, target.setup);
  GError* e = nullptr;
  if (!gtk_print_job_set_source_file(job, pdf.c_str(), &e)) {
    error = e ? e->message : "The document could not be handed to the printer";
    if (e) g_error_free(e);
    g_object_unref(job);
    return PrintOutcome::Failed;
  }
  struct Sent {
    bool done = false;
    std::string error;
  } sent;
  gtk_print_job_send(job, +[](GtkPrintJob*, gpointer d, const GError* err) {
    auto* s = static_cast<Sent*>(d);
    if (err) s->error = err->message;
    s->done = true;
  }, &sent, nullptr);
  {
    LayerPump pump;
    if (!RunUntil([&] { return sent.done; }, kSendMs)) sent.error = "The print job did not finish in time";
  }
  g_object_unref(job);
  if (!sent.error.empty()) {
    error = sent.error;
    return PrintOutcome::Failed;
  }
  return PrintOutcome::Printed;
}

PrintOutcome PrintJoined(const win::PrintJob& job, GtkWindow* parent, std::string& error) {
  // The dialog first (not when the process prints into its PDF file).
  const std::string& file = PrintToPdf();
  Target target;
  if (file.empty() && !ChooseTarget(parent, job.printer, job.title, target)) return PrintOutcome::Cancelled;
  TempFolder folder;
  if (!folder.Made()) {
    error = "No folder for the print job's files";
    return PrintOutcome::Failed;
  }
  std::string pdf;
  if (!MakeJoinedPdf(job, parent, folder, pdf, error)) return PrintOutcome::Failed;
  return file.empty() ? SendPdf(pdf, target, job.title, error) : CopyPdf(pdf, file, error);
}

}  // namespace

bool JoinPdfs(const std::vector<std::string>& files, const std::string& out, std::string& error) {
  std::vector<std::string> args{"--empty", "--pages"};
  args.insert(args.end(), files.begin(), files.end());
  args.insert(args.end(), {"--", out});
  return Qpdf(std::move(args), error);
}

bool OverlayPdf(const std::string& body, const std::string& overlay, const std::string& out, std::string& error) {
  // The overlay's first page over every page of the body.
  return Qpdf({body, "--overlay", overlay, "--from=", "--repeat=1", "--", out}, error);
}

// The pages of `pdf` as pictures on a grey desk, one under the other, as they come out of the
// printer (poppler's pdftoppm draws them, the longer side 740 pixels).
bool PagesAsPictures(const std::string& pdf, const TempFolder& folder, const std::string& title, std::string& html,
                     std::string& error) {
  const std::string prefix = folder.File("sheet");
  if (!RunTool("pdftoppm", {"-png", "-scale-to", "740", pdf, prefix}, {0}, error)) return false;
  std::vector<std::filesystem::path> pictures;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(prefix).parent_path(), ec))
    if (entry.path().filename().string().rfind("sheet-", 0) == 0 && entry.path().extension() == ".png")
      pictures.push_back(entry.path());
  // pdftoppm numbers the pages with as many digits as the last one has.
  std::sort(pictures.begin(), pictures.end());
  if (pictures.empty()) {
    error = "pdftoppm drew no page";
    return false;
  }
  gchar* escaped = g_markup_escape_text(title.c_str(), -1);
  html = std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + escaped +
         "</title><style>body { margin: 0; padding: 18px 0 0; background: #8a8f96; }"
         " img { display: block; margin: 0 auto 18px; max-width: calc(100% - 24px); background: #fff;"
         " box-shadow: 0 2px 6px rgba(0, 0, 0, 0.45); }</style></head><body>";
  g_free(escaped);
  for (const auto& picture : pictures) {
    gchar* bytes = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(picture.c_str(), &bytes, &length, nullptr)) {
      error = "A page's picture could not be read";
      return false;
    }
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes), length);
    html += std::string("<img alt=\"\" decoding=\"sync\" src=\"data:image/png;base64,") + base64 + "\">";
    g_free(base64);
    g_free(bytes);
  }
  html += "</body></html>";
  return true;
}

PrintOutcome PrintParts(const win::PrintJob& job, GtkWindow* parent, std::string& error) {
  if (!job.preview) return PrintJoined(job, parent, error);
  // The preview shows the pages as they print: each part on its paper, within its margins,
  // its header and footer over it.
  {
    TempFolder folder;
    std::string pdf, html;
    if (folder.Made() && MakeJoinedPdf(job, parent, folder, pdf, error) &&
        PagesAsPictures(pdf, folder, job.title, html, error)) {
      OffscreenPage sheets(html, true);
      {
        // The pictures are painted once decoded, a moment after the page has loaded.
        LayerPump pump;
        RunUntil([] { return false; }, 400);
      }
      if (sheets.Loaded())
        return PreviewView(sheets.View(), parent, {}, error, [&] { return PrintJoined(job, parent, error); });
    }
    g_message("The pages could not be drawn for the preview (%s); it shows the document as one page", error.c_str());
    error.clear();
  }
  OffscreenPage page(job.content, true);
  if (!page.Loaded()) {
    error = "The document to preview did not load in time";
    return PrintOutcome::Failed;
  }
  return PreviewView(page.View(), parent, {}, error, [&] { return PrintJoined(job, parent, error); });
}

}  // namespace gtk
