// The session-kept list of the modules' list caches (list_cache.h), late-bound to
// App.Session.Value(key).
#include "procedures/list_cache.h"

#include "ado/row_reader.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/text.h"

namespace benivo::modModule {

namespace {
com::Variant Session() { return com::Get(com::Variant(RequireApplication()), "Session"); }
}  // namespace

SessionListCache::SessionListCache(std::string prefix) : prefix_(std::move(prefix)) {}

com::Variant SessionListCache::Entry(const char* suffix) const {
  return com::Get(Session(), "Value", prefix_ + suffix);
}

void SessionListCache::SetEntry(const char* suffix, const com::Variant& value) const {
  // Objects go in by reference: every reader works on the one list and record set.
  if (value.Deref().IsObject()) com::PutRef(Session(), "Value", prefix_ + suffix, value);
  else com::Put(Session(), "Value", prefix_ + suffix, value);
}

void SessionListCache::Begin() {
  state_ = State::Stale;
  SetEntry("-recordset", com::Variant::Nothing());
}

com::Variant SessionListCache::Keep(const com::Variant& list, const com::Variant& items, const com::Variant& id,
                                   const com::Variant& requested) {
  com::Put(items, "CursorType", std::int32_t{3});
  com::Put(items, "LockType", std::int32_t{1});
  if (!requested.IsEmpty()) SetEntry("-id", requested);
  SetEntry("-class", list);
  SetEntry("-id", id);
  SetEntry("-itemlist", items);
  SetEntry("-recordset", com::Get(items, "Recordset"));
  return Recordset();
}

com::Variant SessionListCache::CurrentField(const std::string& name) const {
  // The session's record set is read where it stands and left open for the other readers.
  return ado::RowReader(Recordset(), false).Value(name);
}

void ListCacheObject::Reset(const com::Variant&) { cache_.Reset(); }

void ListCacheObject::Browse() {
  if (CheckCache()) OpenList("browse");
}
void ListCacheObject::Edit() {
  if (CheckCache()) OpenList("edit");
}
void ListCacheObject::Report() {
  if (CheckCache()) OpenList("report");
}

com::Variant ListCacheObject::Name() {
  if (!CheckCache()) return com::Variant(std::string());
  return com::Variant(benivo::ValueText(com::Get(cache_.ListClass(), "Name")));
}
com::Variant ListCacheObject::ItemList() { return CheckCache() ? cache_.Items() : com::Variant(); }
com::Variant ListCacheObject::ListClass() { return CheckCache() ? cache_.ListClass() : com::Variant(); }

}  // namespace benivo::modModule
