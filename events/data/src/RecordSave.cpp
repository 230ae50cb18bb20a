// The records' one save (see data/RecordSave.h).
#include "data/RecordSave.h"

#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/document_transaction.h"

namespace events::data {

bool EditAllowed() {
  if (modkit::IsAllowed(EventsManage::kEditRight)) return true;
  com::Call(modkit::Shell(), "MsgBox",
            "Based on your current security settings, you are not authorized to update an event.  Contact your "
            "database administrator",
            "Not Authorized To Update Event");
  return false;
}

void ReportFailure(const std::string& member, const std::string& description) {
  com::Call(modkit::Shell(), "ErrorUnexpected", "EventsManage:" + member + ":" + description, std::int32_t{1717});
}

com::Variant LockEvent(std::int32_t eventId) { return kit::TakeLock("event", eventId); }

namespace {

// The steps before the write: the lock (held in `lock`), the validation and the existence.
// False when the save stops there.
bool Ready(const RecordSave& s, com::Variant& lock) {
  kit::FieldRecord& r = *s.record;
  if (!r.IsNew() || s.lockNew) {
    try {
      lock = LockEvent(s.eventId);
    } catch (const com::ComError& e) {
      ReportFailure(s.updateMember, e.description());
      return false;
    }
    if (lock.IsEmpty()) return false;
  }
  // A validation report that stops the page goes on to the caller as it is.
  if (s.validate && !s.validate()) return false;
  if (!r.IsNew() && !r.IsDirty()) return true;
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

bool ValidAction(const std::string& thing, std::span<const ActionVerb> verbs, std::int32_t id, const com::Variant& action,
                 const std::function<com::Variant(std::int32_t)>& load, const std::function<com::Variant()>& create,
                 com::Variant& errormessage, com::Variant& object) {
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
  com::Variant found;
  if (id != 0) found = load(id);
  const bool exists = found.IsObject() && !found.IsNothing();
  std::string message;
  if (a != kCreate && !exists) message = "The " + thing + " no longer exists.</br></br>" + request;
  if (a == kCreate && exists) message = "The " + thing + " already exists.</br></br>" + request;
  if (!message.empty()) {
    if (!errormessage.IsMissing()) errormessage.Deref() = com::Variant(message);
    return false;
  }
  if (!object.IsMissing()) object.Deref() = a == kCreate ? create() : found;
  return true;
}

bool SaveRecord(const RecordSave& s) {
  kit::FieldRecord& r = *s.record;
  const bool isNew = r.IsNew();
  com::Variant lock;  // held until the save returns
  if (!Ready(s, lock)) return false;
  if (!isNew && !r.IsDirty()) return true;  // nothing to write
  const com::Variant document = Document();
  com::Variant key;
  try {
    benivo::DocumentTransaction t(document);
    if (isNew) {
      s.insert(document);
      if (s.readKey) key = kit::ReadIdentity(document);
    } else {
      s.edit(document);
    }
    t.Commit();
  } catch (const com::ComError& e) {
    ReportFailure(isNew ? s.insertMember : s.editMember, e.description());
    return false;
  }
  if (isNew) {
    if (!key.IsEmpty() && !key.IsNull()) r.SetId(key);
    r.SetIsNew(com::Variant(false));
  }
  r.SetIsDirty(com::Variant(false));
  return true;
}

}  // namespace events::data
