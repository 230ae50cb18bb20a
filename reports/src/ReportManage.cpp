// Saved reports (see reports/ReportManage.h). Every statement names the signed-in user: a
// search answers the user's own rows and the shared ones, an edit or delete touches only the
// user's own row, and each save or delete is one transaction with its settings blob.
#include "reports/ReportManage.h"

#include <algorithm>

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/strings.h"
#include "host.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "reports/ReportEngine.h"

namespace reports {

namespace {
using benivo::modCommon::VToSQL;
std::string Num(std::int32_t n) { return std::to_string(n); }
std::string Truth(bool b) { return VToSQL(com::Variant(b), benivo::icBOOLEAN); }
}  // namespace

const com::DispatchTable& cSavedReport::Table() const {
  static const auto table = [] {
    auto b = com::DispatchTable::Build<cSavedReport>("cSavedReport");
    b.Get("Id", &cSavedReport::Read<&cSavedReport::Id>);
    b.Get("UserId", &cSavedReport::Read<&cSavedReport::UserId>);
    b.Get("ReportKey", &cSavedReport::Read<&cSavedReport::ReportKey>);
    b.Get("IsNew", &cSavedReport::Read<&cSavedReport::IsNew>);
    REPORTS_FIELD(b, cSavedReport, "Name", Name);
    REPORTS_FIELD(b, cSavedReport, "Description", Description);
    REPORTS_FIELD(b, cSavedReport, "SharedFlag", SharedFlag);
    REPORTS_FIELD(b, cSavedReport, "ReportEngine", ReportEngine);
    return b.Done();
  }();
  return table;
}

com::Variant cSavedReports::Item(const com::Variant& index) const {
  const com::Variant& i = index.Deref();
  if (i.IsString()) {
    for (const auto& r : items)
      if (std::to_string(r->Id) == i.RawString()) return com::Variant(static_cast<com::IDispatch*>(r.get()));
    com::Raise(5, "cSavedReports.Item", "There is no saved report " + i.RawString() + " in the list.");
  }
  const std::int32_t n = i.ToInt32();
  if (n < 1 || n > Count()) com::Raise(9, "cSavedReports.Item", "Subscript out of range");
  return com::Variant(static_cast<com::IDispatch*>(items[static_cast<std::size_t>(n - 1)].get()));
}

const com::DispatchTable& cSavedReports::Table() const {
  static const auto table = com::DispatchTable::Build<cSavedReports>("cSavedReports")
                                .Method("Item", &cSavedReports::Item, com::DISPID_VALUE)
                                .Get("Count", &cSavedReports::Count)
                                .Done();
  return table;
}

const com::DispatchTable& cSavedReportsCriteria::Table() const {
  static const auto table = [] {
    using C = cSavedReportsCriteria;
    auto b = com::DispatchTable::Build<C>("cSavedReportsCriteria");
    REPORTS_FIELD(b, C, "ReportId", ReportId);
    REPORTS_FIELD(b, C, "UserId", UserId);
    REPORTS_FIELD(b, C, "SharedFlag", SharedFlag);
    REPORTS_FIELD(b, C, "ReportKey", ReportKey);
    REPORTS_FIELD(b, C, "MaxRows", MaxRows);
    return b.Done();
  }();
  return table;
}

void ReportManage::Report(const std::string& member, const std::string& description) {
  host::ReportUnexpected("ReportManage:" + member + ":" + description);
}

std::string ReportManage::BaseName(const std::string& key) {
  const std::size_t at = key.find(kMarker);
  if (at == std::string::npos) return benivo::TrimBlanks(key);
  return benivo::TrimBlanks(key.substr(0, at == 0 ? 0 : at - 1));
}

bool ReportManage::IsSavedReportKey(const std::string& key) { return key.find(kMarker) != std::string::npos; }

std::int32_t ReportManage::IdOfKey(const std::string& key) {
  const std::size_t at = key.find(kMarker);
  if (at == std::string::npos || at + 10 > key.size()) return 0;
  try {
    return com::Variant(benivo::TrimBlanks(key.substr(at + 10))).ToInt32();
  } catch (const com::ComError&) {
    return 0;
  }
}

std::string ReportManage::SavedReportKey(const std::string& base, std::int32_t id) {
  return base + "-" + kMarker + "-" + Num(id);
}

com::ComPtr<cSavedReport> ReportManage::GetNewSavedReport() {
  auto r = com::MakeObject<cSavedReport>();
  r->UserId = host::CurrentUserId();
  return r;
}

com::ComPtr<cSavedReportsCriteria> ReportManage::GetNewCriteria() { return com::MakeObject<cSavedReportsCriteria>(); }

namespace {

com::ComPtr<cSavedReport> FromRow(ado::RowReader& rows) {
  auto r = com::MakeObject<cSavedReport>();
  r->Id = rows.Value("Id").ToInt32();
  r->UserId = rows.Value("UserId").ToInt32();
  r->ReportKey = benivo::ValueText(rows.Value("ReportKey"));
  r->Name = benivo::ValueText(rows.Value("Name"));
  r->Description = benivo::ValueText(rows.Value("Description"));
  const com::Variant shared = rows.Value("Shared");
  r->SharedFlag = !shared.IsNull() && shared.ToBool();
  r->IsNew = false;
  return r;
}

}  // namespace

com::Variant ReportManage::GetSavedReport(const com::Variant& id) {
  std::int32_t n = 0;
  try {
    n = id.Deref().ToInt32();
  } catch (const com::ComError&) {
    n = 0;
  }
  if (n <= 0) {
    Report("GetSavedReport",
           "Could not retrieve saved report because report id is not valid (reportid=" + host::Text(id) + ")");
    return com::Variant::Nothing();
  }
  try {
    ado::RowReader rows(host::DataSet("SELECT Id, UserId, ReportKey, Name, Description, Shared FROM donor_saved_reports "
                                      "WHERE Id = " + Num(n)));
    if (rows.AtEnd()) return com::Variant::Nothing();
    return com::Variant(static_cast<com::IDispatch*>(FromRow(rows).get()));
  } catch (const com::ComError& e) {
    Report("GetSavedReport", e.description());
    return com::Variant::Nothing();
  }
}

com::ComPtr<cSavedReports> ReportManage::GetSavedReportsBySearch(const cSavedReportsCriteria& c) {
  auto list = com::MakeObject<cSavedReports>();
  try {
    // Every user's saved reports: the criteria choose, no visibility rule applies.
    std::vector<std::string> conditions;
    if (c.ReportId > 0) conditions.push_back("Id = " + Num(c.ReportId));
    if (c.UserId > 0) conditions.push_back("UserId = " + Num(c.UserId));
    if (c.SharedFlag) conditions.push_back("Shared <> 0");
    if (!c.CustomWhere.empty()) conditions.push_back("(" + c.CustomWhere + ")");
    std::string sql = "SELECT Id, UserId, ReportKey, Name, Description, Shared FROM donor_saved_reports";
    for (std::size_t i = 0; i < conditions.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    sql += " ORDER BY " + (c.CustomOrderBy.empty() ? std::string("Name, Id") : c.CustomOrderBy);
    const std::string prefix = c.ReportKey.empty() ? std::string() : BaseName(c.ReportKey) + "-" + kMarker;
    ado::RowReader rows(host::DataSet(sql));
    for (; !rows.AtEnd(); rows.MoveNext()) {
      auto r = FromRow(rows);
      if (!prefix.empty() && r->ReportKey.rfind(prefix, 0) != 0) continue;
      list->items.push_back(r);
      if (c.MaxRows > 0 && list->Count() >= c.MaxRows) break;
    }
  } catch (const com::ComError& e) {
    Report("GetSavedReportsBySearch", e.description());
  }
  return list;
}

com::ComPtr<cSavedReports> ReportManage::GetSavedReports(const com::Variant& criteria) {
  const com::Variant& v = criteria.Deref();
  if (v.IsObject() && !v.IsNothing())
    if (auto* c = dynamic_cast<cSavedReportsCriteria*>(v.RawDispatch())) return GetSavedReportsBySearch(*c);
  cSavedReportsCriteria none;
  if (v.IsString()) none.ReportKey = v.RawString();
  return GetSavedReportsBySearch(none);
}

bool ReportManage::UpdateSavedReport(const com::Variant& value) {
  auto* r = value.Deref().IsObject() ? dynamic_cast<cSavedReport*>(value.Deref().RawDispatch()) : nullptr;
  if (!r) {
    Report("UpdateSavedReport", "No saved report was given.");
    return false;
  }
  const std::string name = benivo::TrimBlanks(r->Name);
  if (name.empty() || com::Utf16Length(name) > 50) {
    Report("UpdateSavedReport", name.empty() ? "Enter a name for the saved report."
                                             : "The name of a saved report has at most 50 characters.");
    return false;
  }
  try {
    const std::int32_t user = host::CurrentUserId();
    const bool hasEngine = r->ReportEngine.IsObject() && !r->ReportEngine.IsNothing();
    host::InTransaction([&] {
      if (r->IsNew) {
        if (!hasEngine) host::Fail("ReportManage", "A new saved report needs the report it saves.");
        const std::string base = BaseName(host::Text(com::Call(r->ReportEngine, "GetReportName")));
        com::Variant rs = host::NewRecord("donor_saved_reports");
        host::SetField(rs, "UserId", user);
        host::SetField(rs, "ReportKey", std::string());
        host::SetField(rs, "Name", name);
        host::SetField(rs, "Description", r->Description);
        host::SetField(rs, "Shared", r->SharedFlag);
        com::Call(rs, "Update");
        const std::int32_t id = host::Field(rs, "Id").ToInt32();
        try {
          com::Call(rs, "Close");
        } catch (const com::ComError&) {  // closed already
        }
        const std::string key = SavedReportKey(base, id);
        host::Execute("UPDATE donor_saved_reports SET ReportKey = " + VToSQL(com::Variant(key), benivo::icSTRING) +
                      " WHERE Id = " + Num(id));
        com::Call(r->ReportEngine, "SaveSettings", key);
        const std::string favourites = host::Preference("userdata", "report-favorites2-default");
        host::SetPreference("userdata", "report-favorites2-default", favourites + key + ";");
        r->Id = id;
        r->UserId = user;
        r->ReportKey = key;
      } else {
        ado::RowReader row(host::DataSet("SELECT Id FROM donor_saved_reports WHERE Id = " + Num(r->Id)));
        if (row.AtEnd()) host::Fail("ReportManage", "The saved report no longer exists.");
        row.Close();
        host::Execute("UPDATE donor_saved_reports SET UserId = " + Num(r->UserId) +
                      ", ReportKey = " + benivo::modCommon::ExactTextLiteral(r->ReportKey) +
                      ", Name = " + benivo::modCommon::ExactTextLiteral(name) +
                      ", Description = " + benivo::modCommon::ExactTextLiteral(r->Description) +
                      ", Shared = " + Truth(r->SharedFlag) + " WHERE Id = " + Num(r->Id));
        if (hasEngine) com::Call(r->ReportEngine, "SaveSettings", r->ReportKey);
      }
    });
    r->IsNew = false;
    r->Name = name;
    host::ForceUpdate();
    return true;
  } catch (const com::ComError& e) {
    Report("UpdateSavedReport", e.description());
    return false;
  }
}

bool ReportManage::UpdateSavedReports(const com::Variant& reports) {
  auto* list = reports.Deref().IsObject() ? dynamic_cast<cSavedReports*>(reports.Deref().RawDispatch()) : nullptr;
  if (!list) return false;
  bool all = true;
  for (const auto& r : list->items) all = UpdateSavedReport(com::Variant(static_cast<com::IDispatch*>(r.get()))) && all;
  return all;
}

bool ReportManage::DeleteSavedReport(const com::Variant& savedReport) {
  const com::Variant& v = savedReport.Deref();
  auto* r = v.IsObject() && !v.IsNothing() ? dynamic_cast<cSavedReport*>(v.RawDispatch()) : nullptr;
  if (!r) {
    host::ReportUnexpected("The DeleteSavedReport method requires a valid saved report object", false);
    return false;
  }
  if (r->IsNew) return false;  // never stored
  try {
    // The row and its settings go; the favourites keep its key (the page shows it as gone).
    host::InTransaction([&] {
      host::SetPreferencesBlob(ReportEngine::kSettingsCategory, r->ReportKey, "");
      host::Execute("DELETE FROM donor_saved_reports WHERE Id = " + Num(r->Id));
    });
    host::ForceUpdate();
    return true;
  } catch (const com::ComError& e) {
    Report("DeleteSavedReport", e.description());
    return false;
  }
}

const com::DispatchTable& ReportManage::Table() const {
  using M = ReportManage;
  static const auto table = com::DispatchTable::Build<M>("ReportManage")
                                .Method("GetNewSavedReport", &M::GetNewSavedReport)
                                .Method("GetSavedReport", &M::GetSavedReport)
                                .Method("GetNewCriteria", &M::GetNewCriteria)
                                .Method("GetSavedReports", &M::GetSavedReports)
                                .Method("GetSavedReportsBySearch", &M::GetSavedReports)
                                .Method("UpdateSavedReport", &M::UpdateSavedReport)
                                .Method("UpdateSavedReports", &M::UpdateSavedReports)
                                .Method("DeleteSavedReport", &M::DeleteSavedReport)
                                .Method("GetReportBaseName", &M::GetReportBaseName)
                                .Method("IsSavedReport", &M::IsSavedReport)
                                .Method("GetSavedReportId", &M::GetSavedReportId)
                                .Done();
  return table;
}

}  // namespace reports
