// The grants module's eight lookup lists, installed at the start of "grant management database
// changes": five value lists opening with the empty default item, the statuses (every one a
// default, each with its status type) and the two donor lists of managers and writers.
#include <string>
#include <vector>

#include "upgrade/Schema30.h"
#include "upgrade/SchemaStep.h"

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
