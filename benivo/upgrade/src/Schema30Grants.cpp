// "grant management database changes": the grants module's eight lookup lists (five value lists
// opening with the empty default item, the statuses — every one a default, each with its status
// type — and the two donor lists of managers and writers), then the grants table and the grant
// columns of donors, gifts and actions.
#include <string>
#include <vector>

#include "com/variant.h"
#include "procedures/common.h"
#include "upgrade/Schema30.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

struct GrantList {
  const char* table;
  ListShape shape;
  const char* key;
  const char* display;
  const char* description;
  bool special;
  std::int32_t emptyValue;
  const char* updateQuery1;
  const char* updateQuery2;
  std::vector<const char*> values;  // after the empty default item
};

std::string Remap(const char* table, const char* column) {
  return std::string("UPDATE ") + table + " SET " + column + " = ## WHERE " + column + "=%%;";
}

LookupList Make(const GrantList& g) {
  LookupList list;
  list.table = g.table;
  list.shape = g.shape;
  if (g.shape == ListShape::Values) {
    list.seedRows.push_back({"", true, 1, true, {}});
    for (const char* value : g.values)
      list.seedRows.push_back({value, false, static_cast<std::int32_t>(list.seedRows.size()) + 1, true, {}});
  }
  ListRegistration r;
  r.displayName = g.display;
  r.key = g.key;
  r.description = g.description;
  r.table = g.table;
  r.special = g.special;
  r.emptyValue = g.emptyValue;
  r.updateQuery1 = g.updateQuery1;
  r.updateQuery2 = g.updateQuery2;
  r.moduleId = "grants";
  list.registration = r;
  return list;
}

}  // namespace

std::vector<LookupList> GrantLists() {
  static const std::string q[] = {Remap("donor_donors", "FKGrantFunderType"), Remap("donor_donors", "FKGrantRating"),
                                  Remap("donor_grants", "FKGrantRating"),     Remap("donor_grants", "FKGrantType"),
                                  Remap("donor_grants", "FKGrantTarget"),     Remap("donor_grants", "FKGrantStatus"),
                                  Remap("donor_donors", "FKGrantManager"),    Remap("donor_grants", "FKGrantManager"),
                                  Remap("donor_donors", "FKGrantWriter"),     Remap("donor_grants", "FKGrantWriter")};
  const GrantList lists[] = {
      {"donor_list_grant_fundertypes", ListShape::Values, "grantfundertype", "Grant Funder Types", "Types of grant funders",
       false, 1, q[0].c_str(), "",
       {"Foundations-Independent", "Foundations-Family", "Foundations-Community", "Foundations-Corporate",
        "Corporate Giving Programs", "Faith-based", "Associations", "Federal Grants and Loans", "State Grants and Loans"}},
      {"donor_list_grant_ratings", ListShape::Values, "grantrating", "Grant Ratings", "Ratings for a grant", false, 1,
       q[1].c_str(), q[2].c_str(), {"Excellent", "Good", "Fair", "Poor"}},
      {"donor_list_grant_types", ListShape::Values, "granttype", "Grant Types", "Types of grants", false, 1, q[3].c_str(), "",
       {"Advocacy", "Awards/Prizes", "Building Funds", "Capacity Building", "Challenge Grants", "Collaborations/Coalitions",
        "Computers/Software", "Conferences/Seminars/Workshops", "Emergency Funds", "Endowment", "Equipment",
        "Events/Scholarships", "Fellowships", "For-profit Organizations", "General Support", "Grassroots", "In-Kind",
        "Individuals", "Infrastructure", "Internships", "Land/Property Acquisition", "Loans/PRIs", "Matching",
        "Product Donation", "Project Planning", "Project/Program Support", "Research", "Residencies", "Scholarships",
        "Seed Money", "Technical Assistance", "Training Programs", "Travel Expenses"}},
      {"donor_list_grant_targets", ListShape::Values, "granttarget", "Grant Targets", "Targeted populations for grants",
       false, 1, q[4].c_str(), "",
       {"African Americans", "Alaska Natives", "Asian/Pacific Islanders", "Children/Youth", "Disabled", "Gays/Lesbians",
        "Hispanics", "Immigrants/Refugees", "Minorities", "Native Americans", "Seniors/Aging",
        "Veterans/Military Affairs", "Women"}},
      {"donor_list_grant_responsereasons", ListShape::Values, "grantresponsereason", "Grant Response Reasons",
       "Reasons grants are approved or declined", false, 1, "", "",
       {"Does not meet priorities", "Not in geographic funding area", "Proposal not in prescribed format",
        "Proposal poorly written", "Request not within funding range", "Objectives exceed budget and timelines",
        "All money already allocated", "Program not sustainable"}},
      {"donor_list_grant_statuses", ListShape::Values, "grantstatus", "Grant Statuses", "Statuses for the grant process",
       true, 1, q[5].c_str(), "", {}},
      {"donor_list_grant_managers", ListShape::Donors, "grantmanager", "Grant Managers",
       "Grant management specialists, also known as grant coordinators", true, 0, q[6].c_str(), q[7].c_str(), {}},
      {"donor_list_grant_writers", ListShape::Donors, "grantwriter", "Grant Writers",
       "Professionals responsible for writing and developing grant proposals", true, 0, q[8].c_str(), q[9].c_str(), {}},
  };
  std::vector<LookupList> out;
  for (const auto& list : lists) out.push_back(Make(list));
  // The statuses: no empty item, every status a default, each with its type 0 to 6.
  auto& statuses = out[5];
  statuses.extraColumns = {{"statustype", "StatusType", "[int] NULL", "INT DEFAULT 0", "((0))"}};
  statuses.seedRows.clear();
  const char* names[] = {"New", "In Process", "Submitted", "Approved", "Closed-Declined", "Closed-Approved", "Closed"};
  for (std::int32_t i = 0; i < 7; ++i) statuses.seedRows.push_back({names[i], true, i + 1, true, {com::Variant(i)}});
  return out;
}

void InstallGrantLists(SchemaStep& s) {
  std::int16_t gate = 8;
  for (const auto& list : GrantLists())
    if (s.Gate(gate++)) InstallLookupList(list);
}

}  // namespace benivo::modUpgrade

namespace benivo::modUpgrade {

namespace {

bool Server() { return modCommon::IsSqlServerDocument(); }
std::string Number(std::int32_t n) { return VToSQL(com::Variant(n), icNUMBER); }

// A grant column: its name, its server and file definitions and the server's default (empty
// for none).
struct GrantColumn {
  const char* name;
  const char* server;
  const char* jet;
  const char* serverDefault;
};

const GrantColumn kGrantColumns[] = {
    {"FKDonorId", "[int] NULL", "INT NULL DEFAULT 0", "((0))"},
    {"name", "[nvarchar](255) NOT NULL", "TEXT(255) WITH COMPRESSION NOT NULL DEFAULT \"\"", "('')"},
    {"description", "[ntext] NOT NULL", "MEMO WITH COMPRESSION NOT NULL DEFAULT \"\"", "('')"},
    {"FKGrantType", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"FKGrantStatus", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"dueDate", "[datetime] NULL", "DATETIME", ""},
    {"submittedDate", "[datetime] NULL", "DATETIME", ""},
    {"expectedResponseDate", "[datetime] NULL", "DATETIME", ""},
    {"responseDate", "[datetime] NULL", "DATETIME", ""},
    {"responseReason", "[nvarchar](100) NOT NULL", "TEXT(100) WITH COMPRESSION NOT NULL DEFAULT \"\"", "('')"},
    {"FKGrantManager", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"FKGrantWriter", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"FKGrantRating", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"FKGrantTarget", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"requestedAmount", "[money] NULL", "CURRENCY NULL DEFAULT 0", "((0))"},
    {"awardedAmount", "[money] NULL", "CURRENCY NULL DEFAULT 0", "((0))"},
    {"FKFund", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"FKCampaign", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"FKAppeal", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"createUser", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"createDate", "[datetime] NULL", "DATETIME", ""},
    {"lastUpdateUser", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"lastUpdateDate", "[datetime] NULL", "DATETIME", ""},
};

void Index(const std::string& table, const std::string& index, const std::string& column) {
  Execute(Server() ? "CREATE NONCLUSTERED INDEX [" + index + "] ON [dbo].[" + table + "] ([" + column + "] ASC)"
                   : "CREATE INDEX " + index + " ON " + table + " ([" + column + "])");
}

void CreateGrantsTable() {
  TryExecute("DROP TABLE donor_grants");
  std::string columns;
  for (const auto& c : kGrantColumns) columns += std::string(", [") + c.name + "] " + (Server() ? c.server : c.jet);
  if (Server()) {
    Execute("CREATE TABLE [dbo].[donor_grants]([id] [int] IDENTITY(1,1) NOT NULL" + columns +
            ", CONSTRAINT [aaaaadonor_grants_PK] PRIMARY KEY CLUSTERED ([id] Asc))");
    for (const auto& c : kGrantColumns)
      if (*c.serverDefault)
        Execute(std::string("ALTER TABLE [dbo].[donor_grants] ADD  DEFAULT ") + c.serverDefault + " FOR [" + c.name + "]");
  } else {
    Execute("CREATE TABLE donor_grants (Id IDENTITY(1,1)" + columns + ", CONSTRAINT MultiConstraint PRIMARY KEY(Id))");
  }
  for (const char* column : {"FKDonorId", "FKGrantType", "FKGrantStatus", "FKGrantManager", "FKGrantWriter", "FKGrantRating",
                             "FKGrantTarget"})
    Index("donor_grants", std::string("idx_") + column, column);
}

// Every donor back at the lists' empty values: funder type and rating 1 (their lists open with
// the empty item), manager and writer 0.
void AddDonorGrantColumns() {
  const char* columns[] = {"GrantFunder", "FKGrantFunderType", "FKGrantManager", "FKGrantWriter", "FKGrantRating"};
  for (const char* column : columns) DropColumn("donor_donors", column);
  Execute(Server() ? "ALTER TABLE [donor_donors] ADD [grantFunder] [bit] Not NULL DEFAULT (0), [FKGrantFunderType] [int] "
                     "NULL DEFAULT (0), [FKGrantManager] [int] NULL DEFAULT (0), [FKGrantWriter] [int] NULL DEFAULT (0), "
                     "[FKGrantRating] [int] NULL DEFAULT (0)"
                   : "ALTER TABLE [donor_donors] ADD [grantFunder] YESNO, [FKGrantFunderType] int NULL DEFAULT 0, "
                     "[FKGrantManager] int NULL DEFAULT 0, [FKGrantWriter] int NULL DEFAULT 0, [FKGrantRating] int NULL "
                     "DEFAULT 0");
  Execute("UPDATE [donor_donors] SET [grantFunder] = " + VToSQL(com::Variant(false), icBOOLEAN) +
          ", [FKGrantFunderType] = " + Number(1) + ", [FKGrantManager] = " + Number(0) + ", [FKGrantWriter] = " +
          Number(0) + ", [FKGrantRating] = " + Number(1));
  if (Server())
    for (const char* column : columns) Index("donor_donors", std::string("idx_") + column, column);
}

// A grant key on every row of `table`, 0 for none, with its index.
void AddGrantKey(const std::string& table, const std::string& column) {
  AddColumnAfresh(table, column, "int NULL DEFAULT 0", Number(0));
  Index(table, "idx_" + column, column);
}

}  // namespace

void AddGrantTables(SchemaStep& s) {
  if (s.Gate(16)) CreateGrantsTable();
  if (s.Gate(17)) AddDonorGrantColumns();
  if (s.Gate(18)) AddGrantKey("donor_gifts", "FKGrantId");
  if (s.Gate(19)) AddGrantKey("actions_actions", "actionFKGrantId");
}

}  // namespace benivo::modUpgrade
