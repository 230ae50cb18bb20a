// The grants module's entry ("GrantsModule.Module", module name "grants"): the route table of its
// pages, the services object (App.Modules.grants) and the host events it answers (its security
// zone and the shared settings operation, the donors' and donations' smart-list criteria and
// columns, its report category and the chooser's reports, the mailings' merge fields and data,
// the "Recent Grants" widget). It adds no toolbar button and answers no broadcast: users reach its
// pages from a donor's page (its grants figures and "Grants…"), the start page's widget and the
// pages' own links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "grantsmodule/Services.h"
#include "modkit/UserModule.h"

namespace grants::module {

// What the module adds to a mailing's merge: a query (its select list and join on the merge's base
// query T1) or a field mapping (a merge field's id and the data field it reads), with the mailing
// types it serves.
struct GrantMailingEntry {
  enum Kind { Query, FieldMapping } kind;
  std::string id, first, join;  // Query: id, select list, join; FieldMapping: field id, data field
  std::string_view mailingTypes;
};
// The queries, then the field mappings, in the dialect of the document (`sqlServer`).
std::vector<GrantMailingEntry> GrantMailingEntries(bool sqlServer);

// A report the chooser offers: key, name and the right it needs (empty: none).
struct ChooserReport {
  std::string_view key, name, operation;
};
// The chooser's reports, in order, for an entity type (exactly, with case) of a smart list
// (`smartList`) or of one record: the donor set for "donors", the donation set for a "donations"
// list, the grant set for one grant ("grants"); nothing for anything else.
std::vector<ChooserReport> ChooserReports(std::string_view entityType, bool smartList);

class Module : public modkit::UserModuleWith<Services> {
 public:
  Module();
  bool RunNavigate(const std::string& url) override;  // answers SaveTask
  void LoadSecurityZones();
  // The donors' smart-list criteria on a funder's grants, merged into the donors' builder schema
  // from the module's builder file of the document's dialect.
  void ModifySmartListTypes();
  // The donor, donation and pledge lists' grant columns from the module's column file of the list
  // type (one that does not parse is reported and gives none).
  void AddSmartListColumns();
  // The report centre's category and reports from "grants-reports.xml"; a report whose path is
  // the marker "#grantmodulepath#" (any module's, in any case) gets the module's folder.
  void LoadReportCategories();
  void LoadCategoryReports();
  // The chooser's grants reports for a donor, a donor or donation list, or a grant.
  void AddChooserReports();
  // The merge-field schema "template-fields.xml" (skipped when the file is not there) and the
  // merge queries and field mappings.
  void LoadMailingFields();
  void LoadMailingData();

 protected:
  void OnInitialize() override;
  void OnEvent(const std::string& key) override;

 private:
  // A content request for the "Recent Grants" box while the page shows no such element.
  static bool RecentGrantsBoxMissing();
};

}  // namespace grants::module
