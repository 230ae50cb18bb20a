// The one save of every record kind of the events data access (events, expenses, tasks,
// activities, reservations with their lines, participants with their groups): after the
// caller's right and class checks, the owning event's lock (for a stored record, or always when
// the kind asks), the validation, the event's existence (asked also when nothing is to be
// written), then the insert or the edit with its child rows and note in one document
// transaction. After an insert the new key is set and the record is no longer new; the changed
// flag stays as it was, after an edit too, so saving the record again writes it again. A
// failing statement rolls the transaction back, is reported ("EventsManage:<member>:<description>",
// 1717) and answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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
  // The record's child rows (a reservation's lines and note), written in the same transaction
  // after its own row, with its key (the new one after an insert); `childrenChanged` tells
  // whether they have anything to write when the record itself is unchanged, and `committed`
  // gives them their stored state (keys, flags) once the transaction is committed.
  std::function<void(const com::Variant& document, const com::Variant& key)> children;
  std::function<bool()> childrenChanged;
  std::function<void()> committed;
  const char* insertMember = "Insert";
  const char* editMember = "Edit";
  const char* updateMember = "Update";  // the lock and the existence check
};

// A rule that only the transaction can check (the places left of an activity, seen after the
// lines are written): a step throws it, the save rolls back, reports it to the user
// (Shell.ErrorUser with its code, stopping or not) and answers false.
struct Refusal {
  std::string message;
  std::int32_t code;
  bool stop;
};

// A failure that a step has told the user about itself: the save rolls back and answers false
// without a report of its own.
struct Reported {};

// The save; true when it wrote (or had nothing to write), false when it stopped or failed.
bool SaveRecord(const RecordSave& save);

// Whether an action on a record (the event, an expense, ...) may still go ahead: `verbs` names
// the actions this kind takes (an unknown one is reported as "A valid <thing> action must be
// provided."); creating is valid while no record has the id, every other action while one has.
// The message ("The <thing> no longer exists." or "already exists.", "</br>" twice, the
// request line) goes to `errormessage`, the record (or a new one for Create, Nothing when none
// was read) to `object`, each when passed. A kind with reasons of its own answers them from
// `reason` (the action, the id, what was read): a text replaces the rule above (the empty text
// for none), nullopt keeps it. The action is checked before the id is read as a whole number, so
// an unknown action is reported whatever the id holds.
struct ActionVerb {
  std::int32_t action;
  const char* verb;
};
using ActionReason = std::function<std::optional<std::string>(std::int32_t action, std::int32_t id, const com::Variant& found)>;
bool ValidAction(const std::string& thing, std::span<const ActionVerb> verbs, const com::Variant& recordId, const com::Variant& action,
                 const std::function<com::Variant(std::int32_t)>& load, const std::function<com::Variant()>& create,
                 com::Variant& errormessage, com::Variant& object, const ActionReason& reason = {});

// A new record for its owner (`owner` put into `ownerField`, 0 when omitted): marked new and
// not changed.
com::Variant NewRecord(const com::ComPtr<kit::FieldRecord>& record, const char* ownerField, const com::Variant& owner);

// A rule's failure told to the user (Shell.ErrorUser with its code, stopping the page or not);
// answers false.
bool RefuseUser(const std::string& message, std::int32_t code, bool stop);

// The event's record lock ("event", id), held while the result lives. When another user holds
// it the document has shown its message and the request fails: with the document's own error,
// or, when the page took the report and the document answered a lock that holds nothing, with
// 1000 "The event is locked by another user." Either way the caller's failure path reports it.
com::Variant LockEvent(std::int32_t eventId);

// Reports a failure caught in `member`: "EventsManage:<member>:<description>", code 1717.
void ReportFailure(const std::string& member, const std::string& description);

// The refusal of the right events/edit (every change of an event's parts).
bool EditAllowed();

// Whether the core's code list `key` ("fund", "campaign", "giftsource"), hidden entries
// included, has an entry `id`.
bool InCodeList(const char* key, std::int32_t id);

// The managers' shared procedures, in the add-in kit (kit/DataAccess.h).
using kit::CurrentUserId;
using kit::Document;
using kit::LoadRecords;
using kit::Now;
using kit::RefreshPages;
using kit::RowValue;

}  // namespace events::data
