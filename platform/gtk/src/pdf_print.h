// A document of several parts, each on a paper of its own (win::PrintJob::parts): WebKit
// takes one page setup for a whole print operation, so each part is printed by WebKit into a
// PDF of its own on its paper, its overlay page (the part's header and footer) is laid over
// each of its pages, the PDFs are joined page by page, each page keeping its size, and the
// one PDF goes out as one job: into the process's PDF file (printing.h), or to the printer
// chosen in GTK's print dialog. qpdf does the laying over and the joining.
#pragma once

#include <string>
#include <vector>

#include "print_job.h"
#include "win/ui.h"

typedef struct _GtkPageSetup GtkPageSetup;

namespace gtk {

// The job's parts printed as one (the preview, when asked, shows `job.content` first).
PrintOutcome PrintParts(const win::PrintJob& job, GtkWindow* parent, std::string& error);

// A page setup of this paper (as printed: landscape is wider than high) and margins, in twips;
// the caller unrefs it.


// qpdf's two steps: `files` joined in order into `out`; the first page of `overlay` laid over
// every page of `body` into `out`. False with `error` set when qpdf failed.
bool JoinPdfs(const std::vector<std::string>& files, const std::string& out, std::string& error);
bool OverlayPdf(const std::string& body, const std::string& overlay, const std::string& out, std::string& error);

}  // namespace gtk
