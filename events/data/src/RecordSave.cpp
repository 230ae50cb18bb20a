// The records' one save (see data/RecordSave.h).
#include "data/RecordSave.h"

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/clock.h"
#include "procedures/document_transaction.h"

namespace events::data {

com::Variant Document() { return com::Get(kit::RequireApplication(), "Document"); }

void RefreshPages() {
  try {
    com::Call(Document(), "ForceUpdate");
  } catch (const com::ComError& e) {
    if (e.number() != 438) throw;
  }
}

std::int32_t CurrentUserId() {
  return com::Get(com::Get(com::Get(kit::RequireApplication(), "Security"), "CurrentUser"), "Id").ToInt32();
}

com::Date Now() { return com::Date{benivo::clock::Now()}; }

void ReportFailure(const std::string& member, const std::string& description) {
  com::Call(modkit::Shell(), "ErrorUnexpected", "EventsManage:" + member + ":" + description, std::int32_t{1717});
}

com::Variant LockEvent(std::int32_t eventId) {
  com::Variant message;
  com::Variant lock = com::Call(Document(), "GetLock", "event", eventId, com::Variant::ByRef(message), true);
  if (!lock.IsObject() || lock.IsNothing() || !com::Get(lock, "Locked").ToBool()) return {};
  return lock;
}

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
      if (s.readKey) {
        ado::RowReader k(com::Call(document, "GetDataSet", std::string("SELECT @@IDENTITY"), std::int32_t{3}));
        if (!k.AtEnd()) key = k.Value(std::size_t{0});
      }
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
