// Printing what a WebKitWebView shows, through WebKit's print operation (to the dialog's
// choice, the default printer, or the PDF file of printing.h), and the print preview window:
// the page as it will print, with Print… and Close. Both wait in GTK's loops with the window
// layer kept alive (modal.h), and every wait has a deadline.
#pragma once

#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWindow GtkWindow;

namespace gtk {

enum class PrintOutcome { Printed, Cancelled, Failed };

// `prompt`: the print dialog first (never when printing to a PDF file). `error` says why a
// job failed.
PrintOutcome PrintView(WebKitWebView* view, GtkWindow* parent, bool prompt, std::string& error);

// Shows the preview (modal to `parent`) until the user closes it or prints from it.
PrintOutcome PreviewView(WebKitWebView* view, GtkWindow* parent, std::string& error);

// The title of the preview window; its buttons are named "print" and "close".
inline constexpr const char kPreviewTitle[] = "Print Preview";

}  // namespace gtk
