// The events add-in's lookup entries and their lists: event categories, statuses, locations,
// coordinators (donors who coordinate events), invitation groups, and the values of an
// attribute table. One record class and one list class serve all six kinds; each kind has its
// own class name, fields and ToString property. ObjectType never marks an entry changed; every
// other write does. IsNew and IsDirty are the add-in's own (not on the interface).
#pragma once

#include <cstdint>
#include <string>

#include "kit/FieldRecord.h"
#include "kit/KeyedCollection.h"

namespace events {

enum class LookupKind { Category, Status, Location, Coordinator, InvitationGroup, AttributeValue };

class LookupRecord : public kit::FieldRecord {
 public:
  explicit LookupRecord(LookupKind kind);
  LookupKind Kind() const { return kind_; }
  // Order as decimal text padded with zeros to 15 characters (7 → 000000000000007).
  std::string SortOrder() const;
  const com::DispatchTable& Table() const override;

 private:
  LookupKind kind_;
};

class LookupList : public kit::KeyedCollection {
 public:
  explicit LookupList(LookupKind kind);
  LookupKind Kind() const { return kind_; }
  const com::DispatchTable& Table() const override;

 private:
  LookupKind kind_;
};

// The class names of a kind's record and list ("cEventCategory", "cEventCategories").
const char* RecordClassName(LookupKind kind);
const char* ListClassName(LookupKind kind);

}  // namespace events
