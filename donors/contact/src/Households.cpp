// Finding and making households (see Households.h). The candidates come from one statement over
// the stored mailing columns; grouping compares last name, first address line and postcode
// without regard to case or surrounding blanks.
#include "contact/Households.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <tuple>

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/fold.h"
#include "com/late.h"
#include "donors/NameTexts.h"
#include "ContactHost.h"

namespace donors::contact {

using com::Variant;

namespace {

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string Folded(std::string s) {
  s = Trimmed(s);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string TextOf(const Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); }

// The id of the family role `name` (type 3), or 0.
std::int32_t FamilyRole(const std::string& name) {
  const Variant id = Scalar("SELECT id FROM donor_list_roles WHERE [type] = 3 AND [value] = " + Text(Variant(name)));
  return id.IsEmpty() || id.IsNull() ? 0 : id.ToInt32();
}

// The ids of "1, 2,3": whole numbers only, each once.
std::vector<std::int32_t> ParseIds(const std::string& text) {
  std::vector<std::int32_t> ids;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    const std::string p = Folded(part);
    if (p.empty()) continue;
    if (!std::all_of(p.begin(), p.end(), [](unsigned char c) { return std::isdigit(c); }) || p.size() > 9) return {};
    const std::int32_t id = std::stoi(p);
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

// Donors who are members of a household donor already.
constexpr const char* kInHousehold =
    "SELECT r.FKDonorId FROM donor_donor_relationships r INNER JOIN donor_donors h ON h.id = r.FKRelatedToId "
    "WHERE h.profile = 3 AND h.deleted = 0";

// The name parts the household's texts are made from. A household of two is a couple: its
// first member is the person and the second the second person, so it is greeted as both
// ("Ann and Bob Smith"); a larger one is greeted by its last name alone.
names::NameParts HouseholdNameParts(const std::vector<std::int32_t>& ids, const std::string& last) {
  names::NameParts p;
  p.last = last;
  if (ids.size() != 2) return p;
  std::map<std::int32_t, names::NameParts> people;
  ForEachRow("SELECT id, title, fName, mName, lName, suffix FROM donor_donors WHERE id IN (" + Id(ids[0]) + "," +
                 Id(ids[1]) + ")",
             [&](ado::RowReader& rows) {
               auto& person = people[rows.Value(std::int32_t{0}).ToInt32()];
               person.prefix = Trimmed(TextOf(rows.Value(std::int32_t{1})));
               person.first = Trimmed(TextOf(rows.Value(std::int32_t{2})));
               person.middle = Trimmed(TextOf(rows.Value(std::int32_t{3})));
               person.last = Trimmed(TextOf(rows.Value(std::int32_t{4})));
               person.suffix = Trimmed(TextOf(rows.Value(std::int32_t{5})));
             });
  // The form "Mr and Mrs John Smith" names the man: a couple whose first member is not the "Mr"
  // while the second is gets its two members the other way round.
  auto isMister = [](const std::string& prefix) { return Folded(prefix) == "MR" || Folded(prefix) == "MR."; };
  const bool swap = !isMister(people[ids[0]].prefix) && isMister(people[ids[1]].prefix);
  const names::NameParts one = people[ids[swap ? 1 : 0]], two = people[ids[swap ? 0 : 1]];
  p.prefix = one.prefix;
  p.first = one.first;
  p.middle = one.middle;
  p.last = one.last.empty() ? last : one.last;
  p.suffix = one.suffix;
  p.spousePrefix = two.prefix;
  p.spouseFirst = two.first;
  p.spouseMiddle = two.middle;
  // One family name told once, however its case was typed.
  p.spouseLast = Folded(two.last) == Folded(p.last) ? p.last : two.last;
  p.spouseSuffix = two.suffix;
  return p;
}

// The primary address of the donor `from`, copied into the new donor `to` as its primary one.
void CopyPrimaryAddress(std::int32_t from, const Variant& to) {
  const Variant primary = Scalar("SELECT FKPrimary FROM donor_donors WHERE id = " + Id(from));
  if (primary.IsEmpty() || primary.IsNull() || primary.ToInt32() <= 0) return;
  Variant contacts = ServicesMember("ContactManage");
  const Variant address = com::Call(contacts, "GetAddress", primary.ToInt32());
  if (!address.IsObject() || address.IsNothing()) return;
  Variant copy = com::Call(contacts, "GetNewContact", "address");
  com::Call(copy, "CopyFrom", address);
  com::Put(copy, "Order", 1);
  Variant key(0);
  com::Call(com::Get(to, "Addresses"), "Add", copy, com::Ref(key));
  com::Put(copy, "id", key);
  com::Put(to, "FKprimary", key);
}

}  // namespace

std::int32_t HouseholdCandidate::MemberId(std::int32_t index) const {
  if (index < 1 || index > Count()) com::Raise(9, "HouseholdCandidate", "Subscript out of range");
  return ids[static_cast<std::size_t>(index - 1)];
}

std::string HouseholdCandidate::MemberName(std::int32_t index) const {
  if (index < 1 || index > Count()) com::Raise(9, "HouseholdCandidate", "Subscript out of range");
  return names[static_cast<std::size_t>(index - 1)];
}

const com::DispatchTable& HouseholdCandidate::Table() const {
  using H = HouseholdCandidate;
  static const auto table = com::DispatchTable::Build<H>("HouseholdCandidate")
                                .Get("LastName", &H::LastName)
                                .Get("Address", &H::Address)
                                .Get("City", &H::City)
                                .Get("Zip", &H::Zip)
                                .Get("Count", &H::Count)
                                .Method("MemberId", &H::MemberId)
                                .Method("MemberName", &H::MemberName)
                                .Done();
  return table;
}

com::ComPtr<com::Collection> HouseholdFinder::FindHouseholds() {
  auto found = com::MakeObject<com::Collection>();
  if (!CheckRight("donors/view", "view donors", "View Donors")) return found;
  std::map<std::tuple<std::string, std::string, std::string>, com::ComPtr<HouseholdCandidate>> groups;
  ForEachRow(std::string("SELECT d.id, d.display, d.lName, d.address1, d.city, d.zip FROM donor_donors d "
                         "WHERE d.deleted = 0 AND (d.profile = 0 OR d.profile IS NULL) AND NOT d.id IN (") +
                 kInHousehold + ") ORDER BY d.id",
             [&](ado::RowReader& rows) {
               const std::string last = TextOf(rows.Value(std::int32_t{2})), line = TextOf(rows.Value(std::int32_t{3}));
               const std::string zip = TextOf(rows.Value(std::int32_t{5}));
               if (Folded(last).empty() || Folded(line).empty()) return;
               // Written with or without accents, one name at one address.
               auto& g = groups[{com::FoldForSearch(Trimmed(last)), com::FoldForSearch(Trimmed(line)), Folded(zip)}];
               if (!g) {
                 g = com::MakeObject<HouseholdCandidate>();
                 g->lastName = Trimmed(last);
                 g->address = line;
                 g->city = TextOf(rows.Value(std::int32_t{4}));
                 g->zip = zip;
               }
               g->ids.push_back(rows.Value(std::int32_t{0}).ToInt32());
               g->names.push_back(TextOf(rows.Value(std::int32_t{1})));
             });
  for (const auto& [key, g] : groups)
    if (g->ids.size() > 1) found->Add(Variant(g));
  return found;
}

std::int32_t HouseholdFinder::CreateHousehold(const Variant& MemberIds, const Variant& Name) {
  if (!CheckRight("donors/edit", "add a household", "Add Household")) return 0;
  const std::string name = Folded(TextOf(Name)).empty() ? std::string() : TextOf(Name);
  const std::vector<std::int32_t> ids = ParseIds(TextOf(MemberIds));
  if (ids.size() < 2) {
    ReportUser("Choose two donors or more for the household.", 1723);
    return 0;
  }
  if (name.empty()) {
    ReportUser("Type the household's name.", 1723);
    return 0;
  }
  const std::int32_t memberRole = FamilyRole("Household Member"), homeRole = FamilyRole("Household");
  if (!memberRole || !homeRole) {
    ReportUser("The relationship roles \"Household\" and \"Household Member\" are missing.", 1723);
    return 0;
  }
  std::string list;
  for (std::int32_t id : ids) list += (list.empty() ? "" : ",") + Id(id);
  // Every member must still be an individual who belongs to no household.
  const Variant free = Scalar("SELECT COUNT(*) FROM donor_donors WHERE id IN (" + list +
                              ") AND deleted = 0 AND (profile = 0 OR profile IS NULL) AND NOT id IN (" + kInHousehold + ")");
  if (free.IsEmpty() || free.ToInt32() != static_cast<std::int32_t>(ids.size())) {
    ReportUser("Some of these donors were deleted or have joined a household since the search. Search again.", 1723);
    return 0;
  }
  std::int32_t household = 0;
  const std::string last = Trimmed(TextOf(Scalar("SELECT lName FROM donor_donors WHERE id = " + Id(ids.front()))));
  try {
  InTransaction([&] {
    Variant manage = ServicesMember("DonorManage");
    Variant donor = com::Call(manage, "GetNewDonor");
    com::Put(donor, "Profile", 3);
    com::Put(donor, "LName", last);
    com::Put(donor, "Display", name);
    // Its salutations and addressees, as a household entered on the donor pages gets them.
    FillEmptyNameTexts(manage, donor, HouseholdNameParts(ids, last));
    // The members' address (they share it: that made them a household) is the household's.
    CopyPrimaryAddress(ids.front(), donor);
    const Variant saved = com::Call(manage, "UpdateDonor", donor, false, true, false);
    household = com::Get(donor, "id").ToInt32();
    if ((!saved.IsEmpty() && !saved.ToBool()) || household <= 0)
      com::Raise(1717, "HouseholdFinder", "The household donor could not be saved.");
    Variant relationships = ServicesMember("Relationship");
    for (std::int32_t id : ids) {
      Variant rel = com::Call(relationships, "GetNewRelationship");
      com::Put(rel, "DonorId", id);
      com::Put(rel, "RelDonorId", household);
      com::Put(rel, "DonorRoleId", memberRole);
      com::Put(rel, "RelDonorRoleId", homeRole);
      if (!com::Call(relationships, "InsertRelationship", rel, false).ToBool())
        com::Raise(1717, "HouseholdFinder", "A member could not be linked to the household.");
    }
  });
  } catch (const com::ComError& e) {
    // Rolled back: nothing of the household stays. The reason goes to the user.
    ReportUnexpected(SourceMessage("CreateHousehold", e));
    return 0;
  }
  return household;
}

const com::DispatchTable& HouseholdFinder::Table() const {
  using H = HouseholdFinder;
  static const auto table = com::DispatchTable::Build<H>("HouseholdFinder")
                                .Method("FindHouseholds", &H::FindHouseholds)
                                .Method("CreateHousehold", &H::CreateHousehold)
                                .Done();
  return table;
}

}  // namespace donors::contact
