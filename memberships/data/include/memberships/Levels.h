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

// The levels' and the programs' collections also answer their ObjectType and keep a Direction
// for their callers; a sort takes a direction and does not use it.
class DirectedCollection : public events::kit::KeyedCollection {
 public:
  explicit DirectedCollection(const char* className) : KeyedCollection(className, "Name"), objectType_(className) {}
  const std::string& ObjectType() const { return objectType_; }
  const std::string& Direction() const { return direction_; }
  void SetDirection(const std::string& direction) { direction_ = direction; }
  void SortBy(const std::string& SortColumn, const com::Variant&) { Sort(SortColumn); }

 protected:
  // The members of such a collection, in their order.
  static const com::DispatchTable& DirectedMembers();

 private:
  std::string objectType_, direction_;
};

class cLevels : public DirectedCollection {
 public:
  cLevels() : DirectedCollection("cLevels") {}
  const com::DispatchTable& Table() const override;
};

class cProgram : public events::kit::FieldRecord {
 public:
  cProgram();
  std::string SortOrder() const { return events::kit::SortOrderText(Int("Order")); }
  std::string SortValue() const { return Text("Name"); }
  // The program's levels, hidden ones too, read on first use and kept until `LevelsLoaded` is
  // set False: the next read then reads them anew.
  com::Variant Levels();
  bool LevelsLoaded() const { return levelsLoaded_; }
  void SetLevelsLoaded(bool loaded) { levelsLoaded_ = loaded; }
  // The levels' names by their order, a hidden one followed by " (hidden)", joined by ", ".
  std::string LevelsList();
  const com::DispatchTable& Table() const override;

 private:
  com::Variant levels_;
  bool levelsLoaded_ = false;
};

class cPrograms : public DirectedCollection {
 public:
  cPrograms() : DirectedCollection("cPrograms") {}
  const com::DispatchTable& Table() const override;
};

}  // namespace memberships
