// Finding households among the donors: individuals who share a last name and a mailing address
// and who belong to no household yet are offered together, and a household made of such a
// group is one new household donor with each member linked to it as a household member.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace donors::contact {

// One group of donors who look like one household: what they share and who they are.
class HouseholdCandidate : public com::Object {
 public:
  std::string lastName, address, city, zip;
  std::vector<std::int32_t> ids;
  std::vector<std::string> names;

  std::string LastName() const { return lastName; }
  std::string Address() const { return address; }
  std::string City() const { return city; }
  std::string Zip() const { return zip; }
  std::int32_t Count() const { return static_cast<std::int32_t>(ids.size()); }
  std::int32_t MemberId(std::int32_t index) const;        // 1-based
  std::string MemberName(std::int32_t index) const;       // 1-based
  const com::DispatchTable& Table() const override;
};

class HouseholdFinder : public com::Object {
 public:
  // The groups, by last name and then address; a group has two donors or more. Needs
  // "donors/view"; without it the user is told and the answer is empty.
  com::ComPtr<com::Collection> FindHouseholds();
  // Makes the household donor `Name` of the donors whose ids `MemberIds` lists (separated by
  // commas) and links each as "Household Member" to it as "Household", all in one transaction.
  // Answers the household's id, or 0 after telling the user why not.
  std::int32_t CreateHousehold(const com::Variant& MemberIds, const com::Variant& Name);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "HouseholdFinder"; }
};

}  // namespace donors::contact
