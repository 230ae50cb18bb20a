// The one save of every record kind of the events data access (events, expenses, tasks,
// activities, reservations with their lines, participants with their groups): after the
// caller's right and class checks, the owning event's lock (for a stored record, or always when
// the kind asks), the validation, the event's existence, then the insert or the edit with its
// child rows and note in one document transaction. After an insert the new key is set and both
// flags are cleared; after an edit the changed flag. A failing statement rolls the transaction
// back, is reported ("EventsManage:<member>:<description>", 1717) and answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "kit/DataAccess.h"
#include "kit/FieldRecord.h"

namespace events::data {

struct RecordSave {
  kit::FieldRecord* record = nullptr;
  std::int32_t eventId = 0;  // the owning event: its lock and its existence
  bool lockNew = false;      // take the event's lock for a new record too
  bool requireEvent = true;  // the owning event must still exist (1001)
  std::function<bool()> validate;                         // empty: none
  std::function<void(const com::Variant&)> insert, edit;  // run on the document, in the transaction
  // Whether a new record reads its key back (SELECT @@IDENTITY) after `insert`.
  bool readKey = true;
  const char* insertMember = "Insert";
  const char* editMember = "Edit";
  const char* updateMember = "Update";  // the lock and the existence check
};

// The save; true when it wrote (or had nothing to write), false when it stopped or failed.
bool SaveRecord(const RecordSave& save);

// Whether an action on a record (the event, an expense, ...) may still go ahead: `verbs` names
// the actions this kind takes (an unknown one is reported as "A valid <thing> action must be
// provided."); creating is valid while no record has the id, every other action while one has.
// The message ("The <thing> no longer exists." or "already exists.", "</br>" twice, the
// request line) goes to `errormessage`, the record (or a new one for Create) to `object`, each
// when passed.
struct ActionVerb {
  std::int32_t action;
  const char* verb;
};
bool ValidAction(const std::string& thing, std::span<const ActionVerb> verbs, std::int32_t id, const com::Variant& action,
                 const std::function<com::Variant(std::int32_t)>& load, const std::function<com::Variant()>& create,
                 com::Variant& errormessage, com::Variant& object);

// The event's record lock ("event", id): held while the result lives; Empty when another user
// holds it (the document has shown its message).
com::Variant LockEvent(std::int32_t eventId);

// Reports a failure caught in `member`: "EventsManage:<member>:<description>", code 1717.
void ReportFailure(const std::string& member, const std::string& description);

// The refusal of the right events/edit (every change of an event's parts).
bool EditAllowed();

// The managers' shared procedures, in the add-in kit (kit/DataAccess.h).
using kit::CurrentUserId;
using kit::Document;
using kit::LoadRecords;
using kit::Now;
using kit::RefreshPages;

}  // namespace events::data
