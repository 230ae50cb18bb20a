// Where the desktop back end's print jobs go. By default a job shows the desktop's print
// dialog (its "Print to File" makes a PDF), or goes to the default printer when the caller
// asks not to be prompted. With a PDF path set, every job is written straight into that file
// without a dialog: for a desktop without printers, and for tests.
#pragma once

#include <string>

namespace gtk {

void SetPrintToPdf(std::string path);  // empty: back to the dialog
const std::string& PrintToPdf();

}  // namespace gtk
