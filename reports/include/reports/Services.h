// The reports module's services object (App.Modules.Reports): the saved-report manager, a new
// report engine per GetReport, the print preview window, the report dialogs opened for pages
// and Dialogs, the factory of the progress, save-report and e-mail dialogs (reports/Dialogs.h).
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "reports/Dialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportManage.h"

namespace reports {

class Services final : public com::Object {
 public:
  com::ComPtr<ReportManage> GetReportManage();
  com::ComPtr<ReportEngine> GetReport() { return com::MakeObject<ReportEngine>(); }
  // The preview window over the grid's rows, or over a text view's HTML passed in its place.
  void PrintPreview(com::Variant& sharpGrid, com::Variant& caption, com::Variant& subCaption,
                    const com::Variant& smartEntry);
  com::Variant CustomizeReportFavorites(const com::Variant& listName, const com::Variant& contentType);
  com::Variant CustomizeReport(com::Variant& engine, const com::Variant& pageHint,
                               const com::Variant& newDateSelection);
  com::Variant GetReportParameters(com::Variant& engine, const com::Variant& sourceValue, const com::Variant& sourceType,
                                   const com::Variant& selectValue, const com::Variant& pageSourceValue);
  com::Variant GetPrintHeadings(const com::Variant& preview, com::Variant& heading, com::Variant& subHeading,
                                const com::Variant& viewType, com::Variant& fitToPage, com::Variant& repeatHeaders,
                                com::Variant& orientation);
  com::ComPtr<Dialogs> GetDialogs();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Services"; }

 private:
  com::ComPtr<ReportManage> manage_;
  com::ComPtr<Dialogs> dialogs_;
};

}  // namespace reports
