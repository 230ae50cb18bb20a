// The reports registry (App.Modules.Benivo.Reports): report categories and their reports,
// which modules add when the report pages fire "reports-categories" and
// "reports-categories-reports" (usually from their report-list files), and the address that
// opens one report in the report engine.
#pragma once

#include <string>

#include "bvsdk/Record.h"

namespace bvsdk {

class ReportsCategory : public Record {
 public:
  ReportsCategory();
  const com::DispatchTable& Table() const override;
};

class ReportsCategoryReport : public Record {
 public:
  ReportsCategoryReport();
  const com::DispatchTable& Table() const override;
};

class Reports : public Record {
 public:
  Reports();
  com::ComPtr<ReportsCategory> GetNewCategory();
  com::ComPtr<ReportsCategoryReport> GetNewReport();
  // "quorvane://reports/report-show?report-name=" + Key, then each further argument that has
  // text as its parameter.
  std::string GetReportTaskString(com::Variant& key, com::Variant& path, com::Variant& sourceValue,
                                  com::Variant& sourceType, com::Variant& sourcePage, com::Variant& selectKey,
                                  com::Variant& sharedView, com::Variant& caption, com::Variant& caption2);
  com::ComPtr<com::IDispatch> GetNewChooserDialogEventData();
  // Categories (DoCategories true) or reports from a report-list file; a file that does not
  // load is reported, and a failing statement affects only itself.
  void LoadReportsFromXml(const std::string& xmlFile, bool doCategories);

  const com::DispatchTable& Table() const override;
};

}  // namespace bvsdk
