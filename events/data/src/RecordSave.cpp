// The records' one save (see data/RecordSave.h).
#include "data/RecordSave.h"

#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/document_transaction.h"

#include <string_view>
#include <utility>

namespace events::data {

// On a refusal the user has already been told when false comes back, so a caller only has to stop.
bool EditAllowed() {
  if (modkit::IsAllowed(EventsManage::kEditRight)) return true;
  com::Call(modkit::Shell(), "MsgBox",
            "Based on your current security settings, you are not authorized to update an event.  Contact your "
            "database administrator",
            "Not Authorized To Update Event");
  return false;
}

// Looks for the id in the host's code list first and asks a database table only when that list
// can't be had.
bool InCodeList(const char* key, std::int32_t id) {
  const com::Variant codes = com::Get(com::Get(com::Get(kit::RequireApplication(), "Modules"), "Provider"), "Codes");
  com::Variant list;
  try {
    list = com::Call(codes, "GetList", key, true);
  } catch (const com::ComError& e) {
    // A database whose code registry does not hold the gift lists (they are the donations
    // module's tables): the entry is looked for in its table.
    static constexpr std::pair<std::string_view, const char*> kTables[] = {
        {"fund", "donor_funds"}, {"campaign", "donor_campaigns"}, {"giftsource", "donor_list_gifts_sources"}};
    // Only error 9 leads to the tables; any other failure goes on to the caller.
    if (e.number() != 9) throw;
    // With key "fund" and id 7 the answer is whether donor_funds holds id 7. A key outside the
    // three rethrows the list's own error.
    for (const auto& [name, table] : kTables)
      if (name == key) return EventsManage::RecordExists(table, "id", id);
    throw;
  }
  bool found = false;
  com::ForEach(list, [&](const com::Variant& item) {
    if (!found && com::Get(item, "Id").ToInt32() == id) found = true;
  });
  return found;
}

// A missing owner is stored as 0. The changed flag is cleared after the fields are put, so the
// record starts unchanged, yet Pending still counts it because it is new.
com::Variant NewRecord(const com::ComPtr<kit::FieldRecord>& record, const char* ownerField, const com::Variant& owner) {
  record->Put(ownerField, owner.IsMissing() ? com::Variant(std::int32_t{0}) : owner.Deref());
  record->SetIsNew(com::Variant(true));
  record->SetIsDirty(com::Variant(false));
  return com::Variant(record.get());
}

// The result is false in both cases, so a check can report and fail in one return statement. The
// stop argument is passed on only when it is false.
bool RefuseUser(const std::string& message, std::int32_t code, bool stop) {
  if (stop)
    com::Call(modkit::Shell(), "ErrorUser", message, code);
  else
    com::Call(modkit::Shell(), "ErrorUser", message, code, false);
  return false;
}

void ReportFailure(const std::string& member, const std::string& description) {
  com::Call(modkit::Shell(), "ErrorUnexpected", "EventsManage:" + member + ":" + description, std::int32_t{1717});
}

// Keep the returned value for as long as the event must stay locked; SaveRecord holds it in a
// local across the whole write.
com::Variant LockEvent(std::int32_t eventId) {
  return kit::HeldLock("event", eventId, "EventsManage", "The event is locked by another user.");
}

namespace {

// Whether the save has anything to write: a new record, a changed one, or changed children.
bool Pending(const RecordSave& s) {
  const kit::FieldRecord& r = *s.record;
  return r.IsNew() || r.IsDirty() || (s.childrenChanged && s.childrenChanged());
}

// The steps before the write: the lock (held in `lock`), the validation and the existence.
// False when the save stops there.
bool Ready(const RecordSave& s, com::Variant& lock) {
  kit::FieldRecord& r = *s.record;
  // A stored record takes the lock in every case, a new one only when lockNew asks for it. It
  // comes before the checks so that they run with the lock held.
  if (!r.IsNew() || s.lockNew) {
    try {
      lock = LockEvent(s.eventId);
    } catch (const com::ComError& e) {
      ReportFailure(s.updateMember, e.description());
      return false;
    }
  }
  // A validation report that stops the page goes on to the caller as it is. The event's
  // existence is asked even when there is nothing to write.
  if (s.validate && !s.validate()) return false;
  try {
    if (s.requireEvent && !EventsManage::EventExists(s.eventId)) {
      com::Call(modkit::Shell(), "ErrorUser", "The event does not exist.  It may have been deleted by another user.",
                std::int32_t{1001}, false);
      return false;
    }
  } catch (const com::ComError& e) {
    ReportFailure(s.updateMember, e.description());
    return false;
  }
  return true;
}

}  // namespace

// Turns a requested action into the object to work on, or into a message handed back through
// errormessage. On a refusal the object argument is left as it was.
bool ValidAction(const std::string& thing, std::span<const ActionVerb> verbs, const com::Variant& recordId, const com::Variant& action,
                 const std::function<com::Variant(std::int32_t)>& load, const std::function<com::Variant()>& create,
                 com::Variant& errormessage, com::Variant& object, const ActionReason& reason) {
  const std::int32_t a = action.Deref().ToInt32();
  const char* verb = nullptr;
  for (const ActionVerb& v : verbs)
    if (v.action == a) verb = v.verb;
  if (!verb) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "A valid " + thing + " action must be provided.");
    return false;
  }
  constexpr std::int32_t kCreate = 1;
  const std::string request = std::string("The request to ") + verb + " the " + thing + " is no longer valid.";
  const std::int32_t id = recordId.Deref().ToInt32();
  com::Variant found = com::Variant::Nothing();
  // Id 0 means no record and skips the load, so action 1 with id 0 passes the existence rules and
  // ends in create().
  if (id != 0) found = load(id);
  const bool exists = found.IsObject() && !found.IsNothing();
  std::string why;
  if (a != kCreate && !exists) why = "The " + thing + " no longer exists.";
  if (a == kCreate && exists) why = "The " + thing + " already exists.";
  // The caller's reason runs last and replaces the text found above; an empty text it returns
  // lifts the refusal, while no value keeps it.
  if (reason)
    if (std::optional<std::string> own = reason(a, id, found)) why = *own;
  const std::string message = why.empty() ? std::string() : why + "</br></br>" + request;
  if (!message.empty()) {
    if (!errormessage.IsMissing()) errormessage.Deref() = com::Variant(message);
    return false;
  }
  if (!object.IsMissing()) object.Deref() = a == kCreate ? create() : found;
  return true;
}

// True also means that there was nothing to write.
bool SaveRecord(const RecordSave& s) {
  kit::FieldRecord& r = *s.record;
  const bool isNew = r.IsNew();
  com::Variant lock;  // held until the save returns
  if (!Ready(s, lock)) return false;
  if (!Pending(s)) return true;  // nothing to write
  const com::Variant document = Document();
  com::Variant key;
  try {
    // Declared inside the try so that leaving by an exception ends the transaction before a
    // handler reports to the user.
    benivo::DocumentTransaction t(document);
    if (isNew) {
      s.insert(document);
      // Read before the children are written: they need it as their owner's id, and their own
      // inserts could yield a newer identity.
      if (s.readKey) key = kit::ReadIdentity(document);
    } else {
      s.edit(document);
    }
    if (s.children) s.children(document, isNew ? key : r.Field("Id"));
    t.Commit();
  } catch (const com::ComError& e) {
    ReportFailure(isNew ? s.insertMember : s.editMember, e.description());
    return false;
  } catch (const Refusal& no) {  // rolled back by now
    return RefuseUser(no.message, no.code, no.stop);
  } catch (const Reported&) {  // rolled back by now
    return false;
  }
  // The id and the new flag change only after the commit, so a failed save leaves the record new
  // and it can be saved again.
  if (isNew) {
    if (!key.IsEmpty() && !key.IsNull()) r.SetId(key);
    r.SetIsNew(com::Variant(false));
  }
  // Runs outside the try: an error here reaches the caller with the rows already stored.
  if (s.committed) s.committed();
  return true;
}

}  // namespace events::data
