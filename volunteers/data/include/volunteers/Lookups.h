// The entries of the volunteers add-in's lookup lists: a project jobs belong to (cProject), a
// job or volunteer manager, who is a donor (cManager, keyed by the donor id), a skill of a
// category (cSkill) and a skill category with its skills (cSkillCategory). Plain data: a write
// converts and marks the entry changed (a manager's ObjectType and a category's Skills do not);
// SortOrder is Order as 15-character zero-padded text. IsNew and IsDirty are the add-in's own.
#pragma once

#include <string>

#include "com/variant.h"
#include "kit/FieldRecord.h"

namespace volunteers {

// What the four entries share: their field table and the sort key.
class ListEntry : public events::kit::FieldRecord {
 public:
  std::string SortOrder() const { return events::kit::SortOrderText(Int("Order")); }

 protected:
  using FieldRecord::FieldRecord;
  // SortOrder numbered `place` after the last of `fields`.
  static const com::DispatchTable& SortOrderAfter(std::span<const events::kit::FieldDef> fields, int place);
};

class cProject : public ListEntry {
 public:
  cProject();
  const com::DispatchTable& Table() const override;
};

// ObjectType names the manager's list: "jobmanager" or "volunteermanager".
class cManager : public ListEntry {
 public:
  cManager();
  const com::DispatchTable& Table() const override;
};

class cSkill : public ListEntry {
 public:
  cSkill();
  const com::DispatchTable& Table() const override;
};

class cSkillCategory : public ListEntry {
 public:
  cSkillCategory();
  // The category's skills, an empty cSkills made on first read; assigning takes a cSkills and
  // leaves the entry unchanged.
  com::Variant Skills();
  void SetSkills(const com::Variant& skills);
  const com::DispatchTable& Table() const override;

 private:
  com::Variant skills_;
};

}  // namespace volunteers
