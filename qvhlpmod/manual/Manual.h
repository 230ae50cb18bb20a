// The Benivo Manual made from the help that comes with the program: a PDF with a title page and
// the contents (each topic with its page, a link to it), then a chapter for each top branch of
// the Help pane's table of contents with its topics in the same order, and last the topics the
// contents do not name (the help's own "missing" page left out). Each chapter and topic is an
// entry of the document's outline.
#pragma once

#include <string>

namespace qvhlpmod {

// Writes the manual of the help folder's "*.qvc" files to `pdfPath`; false with the reason in
// `error` when there is nothing to write or the file cannot be written.
bool WriteManual(const std::string& helpFolder, const std::string& pdfPath, std::string& error);

}  // namespace qvhlpmod
