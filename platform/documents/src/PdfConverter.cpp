// The PDF printer driver's document object over the desktop back end's print-to-PDF (see
// PdfConverter.h).
#include "documents/PdfConverter.h"

#include <mutex>

#include "com/error.h"
#include "com/hresult.h"
#include "com/registry.h"

namespace documents {

namespace {

// The page's calls arrive through the dispatch table, and switching printers comes down to calling
// one process-wide function with a file path or with an empty string. That function sits in a slot
// behind a mutex and is shared by all converter objects; an object itself remembers just its
// settings and whether it has redirected. The file name must be set before SetDefaultPrinter,
// which hands it over once, so a later change of name waits for the next call.
constexpr com::CLSID kClsidPdfConverter = com::MakeGuid("B2D6E1F3-5A84-4C7E-9D03-1E6F2A8C4B95");
constexpr const char* kSource = "CDIntfEx.Document";

struct TargetSlot {
  std::mutex mutex;
  PdfPrintTarget target;
};
TargetSlot& Slot() {
  static TargetSlot s;
  return s;
}

// Hands out a copy, so the callers run the function after the lock is released; a target that
// itself called SetPdfPrintTarget would otherwise block on this mutex.
PdfPrintTarget CurrentTarget() {
  std::lock_guard lock(Slot().mutex);
  return Slot().target;
}

}  // namespace

void SetPdfPrintTarget(PdfPrintTarget target) {
  std::lock_guard lock(Slot().mutex);
  Slot().target = std::move(target);
}

PdfConverter::~PdfConverter() {
  // A driver left as the default printer is put back when its object goes.
  try {
    RestoreDefaultPrinter();
  } catch (...) {  // ignored on purpose: nothing may escape a destructor
  }
}

void PdfConverter::DriverInit(const std::string& printerName) { printerName_ = printerName; }

void PdfConverter::SetDefaultPrinter() {
  if (fileName_.empty()) throw com::ComError(com::E_INVALIDARG, kSource, "No PDF file is named: set DefaultFileName first.");
  PdfPrintTarget target = CurrentTarget();
  if (!target) throw com::ComError(com::E_FAIL, kSource, "Printing to PDF needs the desktop, which is not running.");
  target(fileName_);
  // Set after the call, so a target that throws leaves the object not redirected.
  redirected_ = true;
}

void PdfConverter::RestoreDefaultPrinter() {
  if (!redirected_) return;
  // Cleared before the call, so RestoreDefaultPrinter, then DriverEnd, then the destructor send
  // one empty path between them.
  redirected_ = false;
  if (PdfPrintTarget target = CurrentTarget()) target(std::string());
}

const com::DispatchTable& PdfConverter::Table() const {
  static const auto table = com::DispatchTable::Build<PdfConverter>("Document")
      .Property("DefaultFileName", &PdfConverter::DefaultFileName, &PdfConverter::SetDefaultFileName)
      .Property("FileNameOptions", &PdfConverter::FileNameOptions, &PdfConverter::SetFileNameOptions)
      .Method("DriverInit", &PdfConverter::DriverInit)
      .Method("EnablePrinter", &PdfConverter::EnablePrinter)
      .Method("SetDefaultPrinter", &PdfConverter::SetDefaultPrinter)
      .Method("RestoreDefaultPrinter", &PdfConverter::RestoreDefaultPrinter)
      .Method("DriverEnd", &PdfConverter::DriverEnd)
      .Done();
  return table;
}

void RegisterDocumentClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<PdfConverter>("CDIntfEx.Document.5.0", kClsidPdfConverter);
}

}  // namespace documents

BV_EXPORT_CLASSES(documents::RegisterDocumentClasses)
