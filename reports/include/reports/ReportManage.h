// Saved reports: a user's named copy of a report's settings, kept as a row of donor_saved_reports
// (owner, key, name, description, shared) and a settings blob under the saved report's key
// "<report>-~|saved~|-<id>". Everyone finds their own saved reports and those shared with them;
// only the owner changes or deletes one. ReportManage reports its failures through
// Shell.ErrorUnexpected and answers False or no object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "reports/FieldObject.h"

namespace reports {

class cSavedReport final : public FieldObject<cSavedReport> {
 public:
  std::int32_t Id = 0, UserId = 0;
  std::string ReportKey, Name, Description;
  bool SharedFlag = false, IsNew = true;
  com::Variant ReportEngine;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "cSavedReport"; }
};

class cSavedReports final : public com::Object {
 public:
  std::vector<com::ComPtr<cSavedReport>> items;
  std::int32_t Count() const { return static_cast<std::int32_t>(items.size()); }
  com::Variant Item(const com::Variant& index) const;  // 1-based position, or the id as text

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "cSavedReports"; }
};

class cSavedReportsCriteria final : public FieldObject<cSavedReportsCriteria> {
 public:
  std::int32_t ReportId = 0, UserId = 0, MaxRows = 0;
  bool SharedFlag = false;
  std::string ReportKey;
  // Conditions and order in SQL, for callers inside the program only (no automation member).
  std::string CustomWhere, CustomOrderBy;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "cSavedReportsCriteria"; }
};

class ReportManage final : public com::Object {
 public:
  static constexpr const char* kMarker = "~|saved~|";

  com::ComPtr<cSavedReport> GetNewSavedReport();
  com::Variant GetSavedReport(const com::Variant& id);
  com::ComPtr<cSavedReportsCriteria> GetNewCriteria();
  com::ComPtr<cSavedReports> GetSavedReports(const com::Variant& criteria);
  com::ComPtr<cSavedReports> GetSavedReportsBySearch(const cSavedReportsCriteria& criteria);
  bool UpdateSavedReport(const com::Variant& report);
  bool UpdateSavedReports(const com::Variant& reports);
  bool DeleteSavedReport(const com::Variant& savedReport);
  static std::string BaseName(const std::string& key);
  static bool IsSavedReportKey(const std::string& key);
  static std::int32_t IdOfKey(const std::string& key);
  std::string GetReportBaseName(const std::string& key) { return BaseName(key); }
  bool IsSavedReport(const std::string& key) { return IsSavedReportKey(key); }
  std::int32_t GetSavedReportId(const std::string& key) { return IdOfKey(key); }
  static std::string SavedReportKey(const std::string& base, std::int32_t id);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ReportManage"; }

 private:
  static void Report(const std::string& member, const std::string& description);
};

}  // namespace reports
