// Saved reports: a user's named copy of a report's settings, kept as a row of donor_saved_reports
// (creator, key, name, description, shared) and a settings blob under the saved report's key
// "<report>-~|saved~|-<id>". The manager applies no visibility rule and checks no right: a search
// answers the rows its criteria choose, of every user. ReportManage reports its failures through
// Shell.ErrorUnexpected and answers False or no object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "procedures/keyed_items.h"
#include "reports/FieldObject.h"

namespace reports {

class cSavedReport final : public FieldObject<cSavedReport> {
 public:
  std::int32_t Id = 0, UserId = 0;
  std::string ReportKey, Name, Description;
  bool SharedFlag = false;
  com::Variant ReportEngine;
  // Inside the module only: the record has no row yet; a value changed since it was made or read.
  bool IsNew = true, IsDirty = false;

  // A let of a value property, which marks the record changed.
  template <auto M>
  void Let(const com::Variant& v) {
    Assign(this->*M, v.Deref());
    IsDirty = true;
  }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "cSavedReport"; }
};

// The saved reports a search found, each under the key of its id; removed ones are kept in
// DeletedItems for UpdateSavedReports to delete.
class cSavedReports final : public benivo::KeyedCollection {
 public:
  void Add(const com::Variant& oObject, com::Variant& sKey) { benivo::KeyedCollection::Add(oObject, sKey); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "cSavedReports"; }
};

class cSavedReportsCriteria final : public FieldObject<cSavedReportsCriteria> {
 public:
  // Empty adds no condition.
  com::Variant ReportId, UserId, SharedFlag, ReportKey;
  // A condition and an order in SQL that the caller composed (its values through the SQL literal
  // helper); empty text adds nothing.
  com::Variant CustomWhere, CustomOrderBy;
  com::Variant MaxRows;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "cSavedReportsCriteria"; }
};

class ReportManage final : public com::Object {
 public:
  static constexpr const char* kMarker = "~|saved~|";

  com::ComPtr<cSavedReport> GetNewSavedReport();
  com::Variant GetSavedReport(const com::Variant& id);
  com::Variant GetSavedReports();
  com::Variant GetSavedReportsBySearch(const com::Variant& searchClass);
  com::ComPtr<cSavedReportsCriteria> GetNewSavedReportsCriteria();
  bool UpdateSavedReports(const com::Variant& reports);
  bool UpdateSavedReport(const com::Variant& report);
  bool DeleteSavedReport(com::Variant& savedReport);
  static std::string BaseName(const std::string& key);
  static bool IsSavedReportKey(const std::string& key);
  // The id after the marker as text, "" when the key ends there; the number 0 for another key.
  static com::Variant IdOfKey(const std::string& key);
  std::string GetReportBaseName(const std::string& key) { return BaseName(key); }
  bool IsSavedReport(const std::string& key) { return IsSavedReportKey(key); }
  com::Variant GetSavedReportId(const std::string& key) { return IdOfKey(key); }
  static std::string SavedReportKey(const std::string& base, std::int32_t id);
  // The statement a search runs.
  static std::string SearchSql(const cSavedReportsCriteria& criteria);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ReportManage"; }

 private:
  static void Report(const std::string& member, const std::string& description);
  com::ComPtr<cSavedReports> Search(const cSavedReportsCriteria& criteria);
  bool InsertSavedReport(cSavedReport& report);
  bool EditSavedReport(cSavedReport& report);
};

}  // namespace reports
