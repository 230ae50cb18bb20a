// Printing what a WebKitWebView shows, through WebKit's print operation (to the dialog's
// choice, the default printer, or the PDF file of printing.h), and the print preview window:
// the page as it will print, with Print… and Close. Both wait in GTK's loops with the window
// layer kept alive (modal.h), and every wait has a deadline.
#pragma once

#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkPageSetup GtkPageSetup;
typedef struct _GtkPrintSettings GtkPrintSettings;
typedef struct _WebKitWebContext WebKitWebContext;

namespace gtk {

enum class PrintOutcome { Printed, Cancelled, Failed };

// A page setup of the paper as printed (landscape: wider than high; GTK's paper stands upright
// and is turned by the orientation) and its margins, all in twips; the caller unrefs it.
GtkPageSetup* PageSetupFor(int widthTw, int heightTw, bool landscape, int leftTw, int rightTw, int topTw,
                           int bottomTw);

// Print settings that send a job to GTK's file printer as the PDF file `path`; the caller
// unrefs them.
GtkPrintSettings* PdfSettings(const std::string& path);

// The file a print dialog's "Print to File" offers for a document titled `title`: the title as
// a PDF in the user's documents folder (XDG's, else ~/Documents, else the home folder), never the
// working folder (the program's); characters a file name cannot hold become "-".
std::string DefaultPrintFile(const std::string& title);
// Makes `settings` offer DefaultPrintFile(title) to the dialog's "Print to File".
void OfferDefaultPrintFile(GtkPrintSettings* settings, const std::string& title);

// `prompt`: the print dialog first (never when printing to a PDF file). `error` says why a
// job failed. `setup`, when given, is the job's paper and margins; `printer`, when given, the
// printer the dialog starts on; `pdf`, when given, a PDF file the job goes to without a dialog
// (instead of the process's print destination).
PrintOutcome PrintView(WebKitWebView* view, GtkWindow* parent, bool prompt, std::string& error,
                       GtkPageSetup* setup = nullptr, const std::string& printer = {}, const std::string& pdf = {});

// Shows the preview (modal to `parent`) until the user closes it or prints from it. With a
// `previewTemplate` (a res: page of the process's resources) the preview is that page, given a
// picture of the document and its title (PreviewLoad); without one, or when the process has no
// such page, it is the picture itself with Print… and Close.
// `print`, when given, is what the preview's Print… does instead of printing the view.
PrintOutcome PreviewView(WebKitWebView* view, GtkWindow* parent, const std::string& previewTemplate,
                         std::string& error, const std::function<PrintOutcome()>& print = {});

// A document laid out by WebKit in a window of its own, off screen, for printing.
class OffscreenPage {
 public:
  // `html`: the content is HTML, else plain text; `transparent`: nothing is painted where the
  // content paints nothing (a page laid over others). Waits until it has loaded.
  OffscreenPage(const std::string& content, bool html, bool transparent = false);
  ~OffscreenPage();
  OffscreenPage(const OffscreenPage&) = delete;
  OffscreenPage& operator=(const OffscreenPage&) = delete;
  bool Loaded() const { return loaded_; }
  WebKitWebView* View() const;

 private:
  void* window_ = nullptr;
  void* view_ = nullptr;
  bool loaded_ = false;
};

// The name of the template's web view in the preview window, and the template's message
// handler ("print" and "close").
inline constexpr const char kPreviewPageName[] = "preview-page";
inline constexpr const char kPreviewHandler[] = "preview";

// Serves the process's res: resources to the pages of `context` (once for a context).
void ServeResources(WebKitWebContext* context);

// The title of the preview window; its buttons are named "print" and "close".
inline constexpr const char kPreviewTitle[] = "Print Preview";

}  // namespace gtk
