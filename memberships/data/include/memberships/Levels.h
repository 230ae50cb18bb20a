// cLevel: one tier of a membership program (a row of donor_list_membership_levels): its dues,
// its term (Units periods of the Duration code: 1 days, 2 weeks, 3 months, 4 years, 5 lifetime),
// a start code kept as text, description, order, default and visible flags, and its benefits
// (the ids of donor_list_membership_benefits rows), loaded on first read.
// cProgram: a named grouping of levels (donor_list_membership_programs) with the fund, campaign
// and appeal of its memberships' gifts. cLevels, cPrograms: their keyed collections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/variant.h"
#include "kit/FieldRecord.h"
#include "kit/KeyedCollection.h"

namespace memberships {

inline constexpr std::int32_t kLifetime = 5;

// The expiry of a membership at a level that starts on `start`: the end of Units periods less
// one day; months and years that lack the day land on the month's last day. Empty for a
// lifetime level (or a term the level does not give).
com::Variant ExpiryFor(com::Date start, std::int32_t units, std::int32_t duration);

class cLevel : public events::kit::FieldRecord {
 public:
  cLevel();
  std::string SortOrder() const { return events::kit::SortOrderText(Int("Order")); }
  std::string SortValue() const { return Text("Name"); }
  // The level's benefits (a field-item collection of the benefit list's entries, hidden ones
  // included), read on first use and kept: changing its entries changes what the next save
  // links. Nothing once `BenefitsLoaded` was set True before any read.
  com::Variant Benefits();
  bool BenefitsLoaded() const { return benefitsLoaded_; }
  void SetBenefitsLoaded(bool loaded) { benefitsLoaded_ = loaded; }
  // The ids of the benefits the level holds now, in the collection's order.
  std::vector<std::int32_t> BenefitIds();
  // The names of its benefits joined by ", ", a hidden one followed by " (hidden)".
  std::string BenefitsList();
  const com::DispatchTable& Table() const override;

 private:
  com::Variant benefits_ = com::Variant::Nothing();
  bool benefitsLoaded_ = false;
};

// The levels' collection also answers its ObjectType and keeps a Direction for its callers; a
// sort takes a direction and does not use it.
class cLevels : public events::kit::KeyedCollection {
 public:
  cLevels() : KeyedCollection("cLevels", "Name") {}
  const com::DispatchTable& Table() const override;
  std::string ObjectType() const { return "cLevels"; }
  const std::string& Direction() const { return direction_; }
  void SetDirection(const std::string& direction) { direction_ = direction; }
  void SortLevels(const std::string& SortColumn, const com::Variant&) { Sort(SortColumn); }

 private:
  std::string direction_;
};

class cProgram : public events::kit::FieldRecord {
 public:
  cProgram();
  std::string SortOrder() const { return events::kit::SortOrderText(Int("Order")); }
  std::string SortValue() const { return Text("Name"); }
  // The program's levels, hidden ones too, read on first use and kept.
  com::Variant Levels();
  std::string LevelsList();
  const com::DispatchTable& Table() const override;

 private:
  com::Variant levels_;
};

class cPrograms : public events::kit::KeyedCollection {
 public:
  cPrograms() : KeyedCollection("cPrograms", "Name") {}
  const com::DispatchTable& Table() const override;
};

}  // namespace memberships
