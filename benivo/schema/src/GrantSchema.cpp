// The grants module's schema as the step to schema 30 and new databases install it: its eight
// lookup lists (five value lists opening with the empty default item, the statuses — every one
// a default, each with its status type — and the two donor lists of managers and writers), the
// grants table and the grant summary view.
#include "schema/GrantSchema.h"

#include <cctype>
#include <string>
#include <vector>

#include "com/variant.h"
#include "schema/KeyedTable.h"
#include "schema/ViewSql.h"

namespace benivo::schema {

namespace {

// Builds the SQL text that installs the grants module, in the server's dialect or the file
// engine's; nothing here runs it. A compact row per lookup list is expanded by Make into seed rows
// and a catalogue registration, and GrantLists then reshapes the statuses. GrantSchemaStatements
// joins the pieces in a fixed order: lists, the grants table, then the view that reads the table.
// The table and the view are each preceded by a DROP, which RunStatements issues through
// TryExecute, so a first install can pass over it.
struct GrantList {
  const char* table;
  ListShape shape;
  const char* key;
  const char* display;
  const char* description;
  bool special;
  // 1 for the value lists, where it matches the number of the first seed row, and 0 for the two
  // donor lists, which seed no rows.
  std::int32_t emptyValue;
  // Statements that move rows from one item to another; the second is filled where two tables
  // point at the list, and an empty string means there is none.
  const char* updateQuery1;
  const char* updateQuery2;
  std::vector<const char*> values;  // after the empty default item
};

// Leaves ## and %% in the text as placeholders for the new and the old key. Remap("donor_grants",
// "FKGrantType") gives "UPDATE donor_grants SET FKGrantType = ## WHERE FKGrantType=%%;".
std::string Remap(const char* table, const char* column) {
  return std::string("UPDATE ") + table + " SET " + column + " = ## WHERE " + column + "=%%;";
}

// Turns one compact row into a list with its registration. Seed rows are made for the Values shape
// alone, so a Donors list leaves with none whatever its values hold.
LookupList Make(const GrantList& g) {
  LookupList list;
  list.table = g.table;
  list.shape = g.shape;
  if (g.shape == ListShape::Values) {
    // The empty item takes number 1 and is the default. Each value after it is numbered from the
    // size before its own push, so the ratings run "Excellent" 2, "Good" 3, "Fair" 4, "Poor" 5.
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

// Returns the lists in the order of the table below, which is also the order GrantSchemaStatements
// installs them in.
std::vector<LookupList> GrantLists() {
  // GrantList holds bare pointers taken with c_str(), so these strings must outlive the table that
  // refers to them; static storage sees to that. The rows below pick them by index, so a query
  // inserted in the middle shifts the references after it.
  static const std::string q[] = {Remap("donor_donors", "FKGrantFunderType"), Remap("donor_donors", "FKGrantRating"),
                                  Remap("donor_grants", "FKGrantRating"),     Remap("donor_grants", "FKGrantType"),
                                  Remap("donor_grants", "FKGrantTarget"),     Remap("donor_grants", "FKGrantStatus"),
                                  Remap("donor_donors", "FKGrantManager"),    Remap("donor_grants", "FKGrantManager"),
                                  Remap("donor_donors", "FKGrantWriter"),     Remap("donor_grants", "FKGrantWriter")};
  // Position matters, because the statuses are picked out as out[5] below; a new list belongs
  // after them, or that index must move too. Ratings, managers and writers carry two queries, as
  // both donors and grants point at them. The response reasons carry none: donor_grants keeps
  // responseReason as text, not as a key.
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
  // The statuses: no empty item, every status a default, seven statuses from "New" (type 0, item 1,
  // where a new grant starts) to "Closed" (type 6); a grant's state follows the type.
  auto& statuses = out[5];
  // The value for this extra column comes from the last field of each seed row, so the two must
  // stay in step: one extra column, one Variant per row.
  statuses.extraColumns = {{"statustype", "StatusType", "[int] NULL", "INT DEFAULT 0", "((0))"}};
  // Make has already seeded the empty item because the shape is Values; without the clear it would
  // stay as item 1 and push "New" to second place.
  statuses.seedRows.clear();
  // The position in this array is the status type, so reordering the names changes what type a
  // grant's status carries.
  const char* names[] = {"New", "In Process", "Submitted", "Approved", "Closed-Declined", "Closed-Approved", "Closed"};
  // The type counts from 0 and the item number from 1: "Approved", at i = 3, becomes item 4 with
  // type 3. The bound 7 is the length of names and has to change with it.
  for (std::int32_t i = 0; i < 7; ++i) statuses.seedRows.push_back({names[i], true, i + 1, true, {com::Variant(i)}});
  return out;
}

namespace {

// Each row holds the column name, the server declaration, the file engine's declaration with its
// default inline, and the server default. KeyedTableStatements puts the key column in front, so it
// is not listed here. The dates have an empty server default, which produces no ADD DEFAULT
// statement and leaves them null until set.
const std::vector<KeyedColumn> kGrantColumns = {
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

// The grant summary: each grant once, its donor, its received and pledged money, the next
// payment due and the next task (the earliest, then the smallest key), written in each dialect's
// idiom over the same sources.
}  // namespace

// Composes the view from the inside out. Payments and tasks are first reduced to one group per
// grant in derived tables and then left-joined; joining the raw rows to the grant directly would
// repeat the grant and inflate the sums.
std::string GrantsView(bool server) {
  const std::string join = server ? " LEFT OUTER JOIN " : " LEFT JOIN ";
  const std::string t = server ? "dbo." : "";
  // Replaces a null by the given literal. The file engine's form has to name the expression twice:
  // zero("gp.totalPledged", "0") gives ISNULL(gp.totalPledged,0) on the server and
  // IIf(IsNull(gp.totalPledged),0,gp.totalPledged) in a file.
  auto zero = [&](const std::string& e, const char* none) {
    return server ? "ISNULL(" + e + "," + none + ")" : "IIf(IsNull(" + e + ")," + none + "," + e + ")";
  };
  // The date a payment was made, or the expected date while it is unpaid. IsDate is compared with
  // 0 throughout, because true is 1 on SQL Server but -1 in Access.
  const std::string paymentDate = server ? "CASE WHEN IsDate(dgp.actualDate) = 0 THEN dgp.expectedDate ELSE dgp.actualDate END"
                                         : "IIf(IsDate(dgp.actualDate)=0,dgp.expectedDate,dgp.actualDate)";
  // Shared source of the three payment summaries: payments of undeleted gifts tied to a grant. It
  // ends inside the WHERE clause, so each user appends its own " AND ..." and then the GROUP BY.
  const std::string gifts = " FROM " + t + "donor_gifts_payments dgp INNER JOIN " + t +
                            "donor_gifts dg ON dg.id = dgp.giftId WHERE dg.deleted = 0 AND dg.FKGrantId <> 0";
  // Used in both task queries below under the same aliases aa and aas. The two must filter alike:
  // otherwise the earliest date could come from a task that the second query rejects, and the
  // grant would show no next task.
  const std::string qualifying = "aas.assignIsUser = 0 AND aa.actionFKGrantId <> 0 AND aa.actionType = 2 AND "
                                 "aa.actionState <> 16 AND aas.assignState <> 8";
  // Money received: payments without an actual date are left out. Count runs over payments, not
  // gifts, so one gift paid in three instalments counts as 3.
  const std::string gg = "(SELECT dg.FKGrantId, Sum(dgp.actualAmount) AS receivedAmount, Count(dgp.id) AS numberDonations, "
                         "Max(dgp.actualAmount) AS largestDonation, Avg(dgp.actualAmount) AS averageDonation" + gifts +
                         " AND IsDate(dgp.actualDate) <> 0 GROUP BY dg.FKGrantId) gg";
  // Covers paid and unpaid instalments of pledges. With instalments expected on 1 March and 1
  // April and the first paid on 5 March, the first payment is 5 March and the last 1 April.
  const std::string gp = "(SELECT dg.FKGrantId, Sum(dgp.expectedAmount) AS totalPledged, Min(" + paymentDate +
                         ") AS firstPledgePayment, Max(" + paymentDate + ") AS lastPledgePayment" + gifts +
                         " AND dg.pledge <> 0 GROUP BY dg.FKGrantId) gp";
  // Looks at unpaid instalments alone, so a grant whose pledges are fully paid has no row here and
  // its next due date stays null.
  const std::string gpd = "(SELECT dg.FKGrantId, Min(dgp.expectedDate) AS nextPaymentDue" + gifts +
                          " AND dg.pledge <> 0 AND IsDate(dgp.actualDate) = 0 GROUP BY dg.FKGrantId) gpd";
  const std::string gtd = "(SELECT aa.actionFKGrantId, Min(aa.actionDateTimePrimary) AS minTaskDate FROM " + t +
                          "actions_actions aa INNER JOIN " + t + "actions_assignments aas ON aa.actionId = "
                          "aas.assignFKActionId WHERE " + qualifying + " GROUP BY aa.actionFKGrantId) gtd";
  // Settles ties on the earliest date: of tasks 12 and 15 due at the same moment, 12 is kept.
  // Grouping also folds an action with several qualifying assignments into one. The left join
  // gives no extra rows, since the WHERE tests columns of aas and drops the unmatched.
  const std::string gtid = "(SELECT aa.actionFKGrantId, Min(aa.actionId) AS minTaskId FROM (" + t + "actions_actions aa" +
                           join + t + "actions_assignments aas ON aa.actionId = aas.assignFKActionId) INNER JOIN " + gtd +
                           " ON (aa.actionDateTimePrimary = gtd.minTaskDate AND aa.actionFKGrantId = gtd.actionFKGrantId) "
                           "WHERE " + qualifying + " GROUP BY aa.actionFKGrantId) gtid";
  // Goes back to the actions by the chosen key, because the title cannot be taken from a query
  // grouped by grant.
  const std::string gt = "(SELECT aa.actionFKGrantId, aa.actionDateTimePrimary AS nextTaskDate, aa.actionTitle AS nextTask "
                         "FROM " + t + "actions_actions aa INNER JOIN " + gtid + " ON aa.actionId = gtid.minTaskId) gt";
  std::string columns;
  auto add = [&](const std::string& e, const std::string& alias) { columns += (columns.empty() ? "" : ", ") + e + " AS " + alias; };
  for (const char* c : {"id", "FKDonorId", "name", "description", "FKGrantType", "FKGrantStatus", "dueDate", "submittedDate",
                        "expectedResponseDate", "responseDate", "responseReason", "FKGrantManager", "FKGrantWriter",
                        "FKGrantRating", "FKGrantTarget", "requestedAmount", "awardedAmount"}) {
    // Index 5 is the first letter after "grant", raised so that dueDate becomes grantDueDate;
    // FKGrantType already starts with a capital and becomes grantFKGrantType.
    std::string alias = std::string("grant") + c;
    alias[5] = static_cast<char>(std::toupper(static_cast<unsigned char>(alias[5])));
    add(std::string("dgr.") + c, std::string(c) == "id" ? "grantId" : alias);
  }
  add(zero("gg.receivedAmount", "0"), "grantReceivedAmount");
  // The null replacement keeps a grant with no payments from showing a null balance: 5000 awarded
  // and nothing received gives 5000, and with 2000 received it gives 3000. A null award still
  // gives null.
  add("dgr.awardedAmount - " + zero("gg.receivedAmount", "0"), "grantOutstandingAmount");
  add(zero("gg.numberDonations", "0"), "grantNumberDonations");
  add(zero("gg.largestDonation", "0"), "grantLargestDonation");
  add(zero("gg.averageDonation", "0"), "grantAverageDonation");
  add(zero("gp.totalPledged", "0"), "grantTotalPledged");
  // Dates are passed through without a replacement, so null means there is no such payment; the
  // same holds for the next task's date.
  add("gpd.nextPaymentDue", "grantNextPaymentDue");
  add("gp.firstPledgePayment", "grantFirstPledgePayment");
  add("gp.lastPledgePayment", "grantLastPledgePayment");
  add("dgr.FKFund", "grantFKFund");
  add("dgr.FKCampaign", "grantFKCampaign");
  add("dgr.FKAppeal", "grantFKAppeal");
  add("gt.nextTaskDate", "grantNextTaskDate");
  add(zero("gt.nextTask", "''"), "grantNextTask");
  for (const auto& [c, alias] : {std::pair<const char*, const char*>{"createUser", "grantCreateUser"},
                                 {"createDate", "grantCreateDate"}, {"lastUpdateUser", "grantLastUpdateUser"},
                                 {"lastUpdateDate", "grantLastUpdateDate"}})
    add(std::string("dgr.") + c, alias);
  // The donor is left-joined, so a grant with no matching donor stays in the view with an empty
  // donorName and a null donorId.
  add(zero("dd.display", "''"), "donorName");
  add("dd.id", "donorId");
  // Access accepts several joins only when they are nested in parentheses: five joins here, four
  // opening parentheses. Another join needs one more at the front and its closing partner after
  // the preceding ON condition.
  const std::string from = server ? t + "donor_grants dgr" + join + t + "donor_donors dd ON dgr.FKDonorId = dd.id" + join +
                                        gg + " ON dgr.id = gg.FKGrantId" + join + gp + " ON dgr.id = gp.FKGrantId" + join +
                                        gpd + " ON dgr.id = gpd.FKGrantId" + join + gt + " ON dgr.id = gt.actionFKGrantId"
                                  : "((((donor_grants dgr" + join + "donor_donors dd ON dgr.FKDonorId = dd.id)" + join + gg +
                                        " ON dgr.id = gg.FKGrantId)" + join + gp + " ON dgr.id = gp.FKGrantId)" + join +
                                        gpd + " ON dgr.id = gpd.FKGrantId)" + join + gt + " ON dgr.id = gt.actionFKGrantId";
  // In a file the view is stored as a procedure whose text ends in a semicolon; the server gets a
  // plain view without one.
  return (server ? "CREATE VIEW dbo.vw_donor_grants AS " : "CREATE PROCEDURE vw_donor_grants AS ") + std::string("SELECT ") +
         columns + " FROM " + from + (server ? "" : ";");
}

std::vector<std::string> GrantsTableStatements(const Target& target) {
  // The indexed columns are the donor and the six list keys; fund, campaign and appeal get no
  // index. The last argument names the key column of the file's table.
  return KeyedTableStatements(target, "donor_grants", kGrantColumns,
                              {"FKDonorId", "FKGrantType", "FKGrantStatus", "FKGrantManager", "FKGrantWriter",
                               "FKGrantRating", "FKGrantTarget"},
                              "id");
}

std::vector<std::string> GrantsViewStatements(const Target& target) {
  return {"DROP VIEW vw_donor_grants", GrantsView(target.server)};
}

std::string GiftGrantKeyIndexStatement(const Target& target) {
  // Serves the column by which the view's payment summaries group gifts. GrantSchemaStatements
  // does not include this statement, so a caller has to issue it separately, once donor_gifts has
  // the column.
  return ColumnIndexStatement(target, "donor_gifts", "FKGrantId");
}

std::vector<std::string> GrantSchemaStatements(const Target& target) {
  std::vector<std::string> out;
  for (const auto& list : GrantLists())
    for (auto& s : InstallLookupListStatements(list, target)) out.push_back(std::move(s));
  for (auto& s : GrantsTableStatements(target)) out.push_back(std::move(s));
  // Kept last: SQL Server refuses to create a view over a table that does not exist yet. The gift,
  // payment, action and donor tables it reads must be there beforehand too.
  for (auto& s : GrantsViewStatements(target)) out.push_back(std::move(s));
  return out;
}

}  // namespace benivo::schema
