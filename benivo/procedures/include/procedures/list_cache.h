// The list a user module's list pages walk one record at a time (the donors' and the donations'
// list caches), kept in the host session under four keys so that every cache object and every
// page of the session sees the same list: "<prefix>-id", "<prefix>-class" (the smart list),
// "<prefix>-itemlist" and "<prefix>-recordset". Each cache object knows only whether it built
// the cached list itself; a build that fails part way leaves the object unbuilt, so the next
// request builds again instead of handing out what the failed build left behind.
#pragma once

#include <string>
#include <string_view>

#include "com/object.h"
#include "com/variant.h"

namespace benivo::modModule {

class SessionListCache {
 public:
  enum class State { NotBuilt, Stale, Built };

  explicit SessionListCache(std::string prefix);

  State BuildState() const { return state_; }
  bool Built() const { return state_ == State::Built; }
  // Forces the next request to build the list again.
  void Reset() { state_ = State::Stale; }

  // Starts a build: the object holds no built list until Finish, and the session lets go of the
  // old record set. It is not closed: a page that read it earlier may still be reading it, and
  // its last holder's release ends it.
  void Begin();
  // Stores a built list: the smart list, its id, and its item list with a static, read-only
  // cursor (ADO 3 and 1) and that item list's record set, which it answers. A requested id, when
  // given, is written first and then replaced by the loaded list's id.
  com::Variant Keep(const com::Variant& list, const com::Variant& items, const com::Variant& id,
                    const com::Variant& requested = com::Variant());
  // The build succeeded: the object now holds the cached list.
  void Finish() { state_ = State::Built; }

  com::Variant Id() const { return Entry("-id"); }
  com::Variant ListClass() const { return Entry("-class"); }
  com::Variant Items() const { return Entry("-itemlist"); }
  com::Variant Recordset() const { return Entry("-recordset"); }
  // The value of a field of the record set's current row.
  com::Variant CurrentField(const std::string& name) const;

 private:
  com::Variant Entry(const char* suffix) const;
  void SetEntry(const char* suffix, const com::Variant& value) const;
  std::string prefix_;
  State state_ = State::NotBuilt;
};

// The members every list cache object shares over its session list: Reset, the list verbs
// (Browse, Edit, Report: the cached list's own pages) and the cached list's Name, ItemList and
// ListClass, each of which answers only when CheckCache finds a valid list (it tells the user
// when not; Name then answers "", the others Empty).
class ListCacheObject : public com::Object {
 public:
  using State = SessionListCache::State;

  void Reset(const com::Variant& restore);
  void Browse();
  void Edit();
  void Report();
  com::Variant Name();
  com::Variant ItemList();
  com::Variant ListClass();

  State BuildState() const { return cache_.BuildState(); }

 protected:
  explicit ListCacheObject(std::string prefix) : cache_(std::move(prefix)) {}
  // False (after telling the user) when nothing valid is cached: the member then stops.
  virtual bool CheckCache() = 0;
  // Opens the cached list's page for `verb`: "browse", "edit" or "report".
  virtual void OpenList(std::string_view verb) = 0;

  SessionListCache cache_;
};

}  // namespace benivo::modModule
