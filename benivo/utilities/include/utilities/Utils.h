// The core's utilities object (App.Provider.Utils): the list-item and file managers it keeps,
// new picture and sound-alike objects, RTF to PDF conversion, GUID texts, Atom and formatted
// dates, local time and UTC, a fresh collection and the PDF printer driver's document object.
#pragma once

#include <functional>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

class Utils : public com::Object {
 public:
  // Makers of the objects that belong to other parts of the core (the list-item manager and
  // the sound-alike key); the core module sets them when it starts. Until then reading them
  // raises a clear error.
  using Factory = std::function<com::ComPtr<com::IDispatch>()>;
  static void SetListItemManageFactory(Factory f);
  static void SetSoundexFactory(Factory f);

  com::ComPtr<com::IDispatch> ListItemManage();
  com::ComPtr<com::IDispatch> File();
  com::ComPtr<com::IDispatch> Pictures();
  com::ComPtr<com::IDispatch> Soundex();
  com::Variant ConvertRtfFileToPdfFile(const com::Variant& inFile, com::Variant& outFile, const com::Variant& pdfPassword);
  com::Variant ConvertRtfBufferToPdfFile(const com::Variant& rtf, const com::Variant& outFile,
                                         const com::Variant& pdfPassword);
  com::Variant ConvertRtfBufferToPdfBuffer(const com::Variant& rtf);
  com::Variant GetGUID();
  com::Variant DateToAtomDate(const com::Variant& inDate);
  com::Variant AtomDateToDate(const com::Variant& inDate, com::Variant& millisecondSep);
  com::Date UTCTime();
  com::Date LocalTime();
  com::Variant UTCtoLocal(const com::Variant& tDate);
  com::Variant LocalToUTC(const com::Variant& tDate);
  com::Variant FormatSocialDateTime(const com::Variant& tDate);
  com::Variant GetBasicCollection();
  com::Variant FormatDate(const com::Variant& inputDate, const com::Variant& inputFormat);
  com::Variant GetPdfConverter();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Provider.Utils"; }

 private:
  com::ComPtr<com::IDispatch> listItemManage_;
  com::ComPtr<com::IDispatch> fileManage_;
};

// The date and time conversions behind Utils, on OLE day numbers.
namespace timeconv {
double UTCTime();
double LocalTime();
// Whole seconds; the zone's rule for that date applies.
double UTCtoLocal(double local);
// Raises 5 for a local time that falls in the hour skipped when daylight saving begins.
double LocalToUTC(double local);
}  // namespace timeconv

}  // namespace benivo
