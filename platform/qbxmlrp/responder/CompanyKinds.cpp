// The host, company, preferences and company-activity queries, and the display requests
// (recorded, since there is no screen to show a form on).
#include "DataExt.h"
#include "Kinds.h"

namespace qbxmlrp {
namespace {

// Gives a table's path and value pairs in the order of their position, which is the order the
// reply needs. The table name cannot be bound as a value, so it is joined in; the callers pass
// literals.
std::vector<std::pair<std::string, std::string>> PathRows(Database& db, const std::string& table) {
  std::vector<std::pair<std::string, std::string>> rows;
  auto& s = db.Prepare("SELECT path, value FROM " + table + " ORDER BY position");
  while (s.Step()) rows.emplace_back(s.Text(0), s.Text(1));
  return rows;
}

Status HostQuery(RequestContext& ctx) {
  CompanyFile& c = ctx.company;
  ctx.out.Open("HostRet");
  ctx.out.Leaf("ProductName", c.Setting("ProductName"));
  ctx.out.Leaf("MajorVersion", c.Setting("MajorVersion"));
  ctx.out.Leaf("MinorVersion", c.Setting("MinorVersion"));
  ctx.out.Leaf("Country", c.Setting("Country"));
  std::string list = c.Setting("SupportedQBXMLVersions");
  // Writes one element for each piece between commas. "1.0,1.1" gives "1.0" with start 0 and comma
  // 3, then "1.1" with start 4 and the end 7 standing in for a comma; start becomes 8 and the loop
  // ends. Empty pieces, and so an empty list, write nothing.
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (comma > start) ctx.out.Leaf("SupportedQBXMLVersion", list.substr(start, comma - start));
    start = comma + 1;
  }
  ctx.out.Leaf("IsAutomaticLogin", ctx.session.automaticLogin ? "true" : "false");
  ctx.out.Leaf("QBFileMode", ctx.session.fileMode);
  ctx.out.Close("HostRet");
  return Ok();
}

Status CompanyQuery(RequestContext& ctx) {
  ctx.out.Open("CompanyRet");
  ctx.out.Paths(PathRows(ctx.company.db(), "company_info"));
  // "Company" is the object id under which the data extensions of the company itself are stored;
  // Target in DataExt.cpp gives the same text.
  WriteDataExtRets(ctx, "Company", ChildTexts(ctx.rq, "OwnerID"));
  ctx.out.Close("CompanyRet");
  return Ok();
}

Status PreferencesQuery(RequestContext& ctx) {
  auto rows = PathRows(ctx.company.db(), "preferences");
  // What this application may do, from its access rule.
  bool personal = true, unattended = false;
  // An application without a rule keeps the values set above, personal data allowed and unattended
  // login not, which are also the defaults of the table's columns.
  auto& rule = ctx.company.db().Prepare("SELECT personal_data, allow_unattended FROM access_rules WHERE app_name = ?");
  rule.Bind(1, std::string_view(ctx.session.appName));
  if (rule.Step()) {
    personal = rule.Int(0) != 0;
    unattended = rule.Int(1) != 0;
  }
  rule.Reset();
  // These two depend on the application that asks, so they are added to the rows read, not stored,
  // and come last in the reply.
  rows.emplace_back("CurrentAppAccessRights/IsAutomaticLoginAllowed", unattended ? "true" : "false");
  rows.emplace_back("CurrentAppAccessRights/IsPersonalDataAccessAllowed", personal ? "true" : "false");
  ctx.out.Open("PreferencesRet");
  ctx.out.Paths(rows);
  ctx.out.Close("PreferencesRet");
  return Ok();
}

Status CompanyActivityQuery(RequestContext& ctx) {
  ctx.out.Open("CompanyActivityRet");
  ctx.out.Leaf("LastRestoreTime", ctx.company.Setting("LastRestoreTime"));
  ctx.out.Leaf("LastCondenseTime", ctx.company.Setting("LastCondenseTime"));
  ctx.out.Close("CompanyActivityRet");
  return Ok();
}

// Keeps the request's own text with the time and answers with a bare status. It looks at none of
// the fields, so one handler serves the add and modify forms for both lists and transactions.
Status Display(RequestContext& ctx) {
  ctx.company.db()
      .Prepare("INSERT INTO display_requests(request, time) VALUES(?, ?)")
      .Bind(1, std::string_view(ctx.rq.xml()))
      .Bind(2, std::string_view(ctx.company.NowText()))
      .Run();
  return Ok();
}

}  // namespace

void AddCompanyKinds(Kinds& k) {
  k.Add("HostQueryRq", "IncludeRetElement*:text(50)@4.0", HostQuery);
  k.Add("CompanyQueryRq", "IncludeRetElement*:text(50)@4.0 OwnerID*:guid@2.0", CompanyQuery);
  k.Add("PreferencesQueryRq", "IncludeRetElement*:text(50)@4.0", PreferencesQuery);
  k.Add("CompanyActivityQueryRq", "IncludeRetElement*:text(50)@4.0", CompanyActivityQuery);
  k.Add("TxnDisplayAddRq", "TxnDisplayAddType!", Display);
  k.Add("TxnDisplayModRq", "TxnDisplayModType! TxnID!:id", Display);
  k.Add("ListDisplayAddRq", "ListDisplayAddType!", Display);
  k.Add("ListDisplayModRq", "ListDisplayModType! ListID!:id", Display);
}

}  // namespace qbxmlrp
