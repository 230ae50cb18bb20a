// The volunteers add-in's keyed collections, all on the add-in kit's one collection
// (kit/KeyedCollection.h): items in insertion order under keys "FK=" and a number ("12K" in
// cHours), a new item added with key 0 under the first free negative number (handed back), the
// removed items kept for the owner's save, and a display order that every removal leaves, that
// Move steps through and that Sort sorts by a property's upper-cased text ("10" before "9";
// SortOrder is the padded order for that). RemoveAll is one step. A step the display order cannot
// take is told through the shell's ErrorUnexpected: the skills' and managers' lists fail the call
// with it, the others go on. The projects' and categories' ToString takes their own records only
// (anything else is a type mismatch). The classes differ otherwise in the members they show:
//
//   class             SortedItems Items ToString Move/Sort  extra
//   cVolunteers       yes         yes   -        -
//   cJobs             yes         yes   -        -
//   cSchedules        -           -     -        -
//   cProjects         yes         yes   Name     yes
//   cSkillCategories  yes         yes   Name     yes
//   cSkills           yes         yes   Name     yes
//   cManagers         yes         yes   Display  yes
//   cAssignments      yes         yes   -        -         ActiveCount
//   cHours            -           yes   -        -         keys "12K"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/KeyedCollection.h"

namespace volunteers {

class RecordList : public events::kit::KeyedCollection {
 public:
  // The kit collection's options for the volunteers lists.
  static constexpr benivo::CollectionOptions kOptions{.orderByEntry = true};

  // Adds `item` under the key of `key` (its id).
  void AddKeyed(const com::Variant& item, std::int32_t key);
  // One step of the item in the display order (see the kit collection).
  void Move(const com::Variant& vntIndex, std::int32_t Sort, std::int32_t Direction);
  void MoveByKey(const com::Variant& vntKey, std::int32_t Sort, std::int32_t Direction);
  // The item under the key; Empty when there is none.
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  // Records the removal in the deleted items unless `AddToDeleted` is False or Null.
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted);
  const com::DispatchTable& Table() const override;

 protected:
  // The kit's members `members` in the volunteers lists' order (`itemsFirst`: Items before
  // DeletedItems, as cHours has them).
  static const com::DispatchTable& Members(unsigned members, const std::string& className, bool itemsFirst);
  RecordList(const char* className, const char* textProperty, unsigned members,
             benivo::CollectionOptions options = kOptions)
      : KeyedCollection(className, textProperty, options), members_(members), itemsFirst_(options.suffixKeys) {}
  bool refusedMoveFails_ = false;  // the shell's report of a refused move ends the call
  // ItemByKey and RemoveByKey take the key as a 32-bit number, as Add stores it ("012" and 12.2
  // find "FK=12"); otherwise the key's text as given.
  bool numericKeys_ = false;

 private:
  template <class Step>
  void Stepped(Step&& step);
  com::Variant KeyOf(const com::Variant& vntKey) const;
  unsigned members_;
  bool itemsFirst_;  // cHours (keys "12K") shows Items before DeletedItems
};

namespace detail {
constexpr unsigned kRecordMembers = events::kit::kSortedItemsMember | events::kit::kItemsMember;
constexpr unsigned kListMembers = events::kit::kAllMembers;
}  // namespace detail

class cVolunteers : public RecordList {
 public:
  cVolunteers() : RecordList("cVolunteers", "Display", detail::kRecordMembers) {}
};

class cJobs : public RecordList {
 public:
  cJobs() : RecordList("cJobs", "Title", detail::kRecordMembers) {}
};

class cSchedules : public RecordList {
 public:
  cSchedules() : RecordList("cSchedules", "ScheduleString", 0) {}
};

class cProjects : public RecordList {
 public:
  cProjects() : RecordList("cProjects", "Name", detail::kListMembers) {}
  std::vector<std::optional<std::string>> Texts() const override;
};

class cSkillCategories : public RecordList {
 public:
  cSkillCategories() : RecordList("cSkillCategories", "Name", detail::kListMembers) {}
  std::vector<std::optional<std::string>> Texts() const override;
};

class cSkills : public RecordList {
 public:
  cSkills() : RecordList("cSkills", "Name", detail::kListMembers) { refusedMoveFails_ = numericKeys_ = true; }
};

class cManagers : public RecordList {
 public:
  cManagers() : RecordList("cManagers", "Display", detail::kListMembers) { refusedMoveFails_ = numericKeys_ = true; }
};

class cAssignments : public RecordList {
 public:
  cAssignments() : RecordList("cAssignments", "Id", detail::kRecordMembers) {}
  // The number of assignments not completed.
  std::int32_t ActiveCount() const;
  const com::DispatchTable& Table() const override;
};

class cHours : public RecordList {
 public:
  cHours() : RecordList("cHours", "Id", events::kit::kItemsMember, {.orderByEntry = true, .suffixKeys = true}) {}
};

}  // namespace volunteers
