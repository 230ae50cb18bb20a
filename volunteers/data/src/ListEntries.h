// The saves and deletes of the lookup entries that ListManage's members share, each inside the
// caller's unit (one document transaction), and the list save that runs them for a whole list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Access.h"
#include "kit/FieldRecord.h"

namespace volunteers {
class RecordList;
class cManager;
class cProject;
class cSkill;
class cSkillCategory;
}  // namespace volunteers

namespace volunteers::detail {

// Inserts a new entry (reading its key back when `readKey`) or updates a changed one; its flags
// (and key) follow the commit. Answers whether a statement ran.
bool SaveEntry(events::kit::FieldRecord& entry, const std::string& insert, const std::string& update, bool readKey,
               Unit& unit);

bool SaveProject(cProject& project, Unit& unit);
// The project's row; the jobs of the project are left without one.
void RemoveProject(cProject& project);
bool SaveManager(cManager& manager, const std::string& list, Unit& unit);
bool SaveSkill(cSkill& skill, Unit& unit);
// The skill's row and every volunteer's and job's use of it.
void RemoveSkill(std::int32_t id);
bool SaveCategory(cSkillCategory& category, Unit& unit);
// The category with all its skills (hidden ones too) and their uses.
void RemoveCategory(std::int32_t id);

// One entry's save in its own unit: answers whether a statement ran; a failure is reported with
// `failure`, the description and ")" (1717) and answers false.
bool SaveOne(const std::string& failure, const std::function<bool(Unit&)>& save);
// One entry's deletion in its own unit: a new entry has no row and answers false; a failure is
// reported as for a save.
bool RemoveOne(const events::kit::FieldRecord& entry, const std::string& failure,
               const std::function<void(Unit&)>& remove);

// A whole list's save in one unit: the removed entries with `remove` and the held ones with
// `save` (saving first when `savesFirst`). The first failure is reported with `failure(entry,
// deleting)`, the description and ")" (code 1717), and nothing of the list is kept.
using EntryWork = std::function<void(events::kit::FieldRecord&, Unit&)>;
void SaveList(RecordList& list, const EntryWork& remove, const EntryWork& save,
              const std::function<std::string(events::kit::FieldRecord&, bool)>& failure, bool savesFirst = false);

}  // namespace volunteers::detail
