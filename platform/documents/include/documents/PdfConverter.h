// The PDF printer driver's document object ("CDIntfEx.Document.5.0"), which the utilities
// hand to pages unchanged. A page names the PDF file (DefaultFileName), makes the driver the
// default printer (SetDefaultPrinter), prints, and puts the old printer back
// (RestoreDefaultPrinter or DriverEnd). Printing to PDF is the desktop back end's work: it
// fills the PdfPrintTarget below (the GTK back end through its print-to-PDF setting), so this
// layer needs no desktop library.
#pragma once

#include <functional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace com { class ClassRegistry; }

namespace documents {

// Sends the desktop's print jobs into the PDF file `path`; an empty path sends them back to
// the printers. Set by the desktop back end; empty where there is none.
using PdfPrintTarget = std::function<void(const std::string& path)>;
void SetPdfPrintTarget(PdfPrintTarget target);

class PdfConverter : public com::Object {
 public:
  ~PdfConverter() override;
  std::string DefaultFileName() const { return fileName_; }
  void SetDefaultFileName(const std::string& v) { fileName_ = v; }
  std::int32_t FileNameOptions() const { return fileNameOptions_; }
  void SetFileNameOptions(std::int32_t v) { fileNameOptions_ = v; }
  void DriverInit(const std::string& printerName);
  void EnablePrinter(const std::string& company, const std::string& code) {}
  // Raises when no PDF file is named or no desktop back end can print to PDF.
  void SetDefaultPrinter();
  void RestoreDefaultPrinter();
  void DriverEnd() { RestoreDefaultPrinter(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "CDIntfEx.Document"; }

 private:
  std::string printerName_;
  std::string fileName_;
  std::int32_t fileNameOptions_ = 0;
  bool redirected_ = false;
};

// Registers CDIntfEx.Document.5.0.
void RegisterDocumentClasses(com::ClassRegistry& registry);

}  // namespace documents
