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
  // Whether the definition at `path` can be limited to records of `entityType` (its data names a
  // scope of that type, or for one record, its `source`): what the report chooser offers.
  bool DefinitionScoped(const std::string& path, const std::string& entityType, bool smartList);
  // The report chooser for one record or a smart list (`entityId` is the list's id): the address
  // of the chosen report limited to that record or to the list's records, "" when the user
  // chose none.
  std::string ChooseReport(bool isEntitySmartList, const std::string& entityType, std::int32_t entityId,
                           const com::Variant& caption);
  // The address of report `key` (definition `path`) limited as the chooser limits it.
  static std::string ScopedReportUrl(const std::string& key, const std::string& path, bool isEntitySmartList,
                                     const std::string& entityType, std::int32_t entityId, const std::string& caption);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Services"; }

 private:
  com::ComPtr<ReportManage> manage_;
  com::ComPtr<Dialogs> dialogs_;
};

}  // namespace reports
