// The audit record of a change: a history entry (who did what to which kind of record, when,
// in a short text), its links to the records it concerns, their two collections, and the
// search criteria of the history list. The four codes are held as text here and as integers
// in the table; properties convert what they are given on assignment.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "services/TemplateCollection.h"

namespace benivo {

BV_TEMPLATE_COLLECTION(HistoryEntries)
BV_TEMPLATE_COLLECTION(HistoryEntities)

// One link of an entry to a record.
class HistoryEntity : public com::Object {
 public:
  std::string ObjectType() const { return "HistoryEntity"; }
  std::int32_t EntityCategory() const { return category_; }
  void SetEntityCategory(std::int32_t v) { category_ = v; }
  std::int32_t EntityId() const { return id_; }
  void SetEntityId(std::int32_t v) { id_ = v; }
  const com::DispatchTable& Table() const override;

 private:
  std::int32_t category_ = 0, id_ = 0;
};

class HistoryEntry : public com::Object {
 public:
  std::string ObjectType() const { return "HistoryEntry"; }
  bool IsDirty() const { return dirty_; }
  void SetIsDirty(bool v) { dirty_ = v; }
  bool IsNew() const { return new_; }
  // Only the history manager sets these two; both mark the entry dirty.
  void SetIsNew(bool v) { new_ = v; dirty_ = true; }
  void SetUserId(std::int32_t v) { userId_ = v; dirty_ = true; }
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; dirty_ = true; }
  std::int32_t UserId() const { return userId_; }
  std::string Username() const { return username_; }
  void SetUsername(const std::string& v) { username_ = v; dirty_ = true; }
  std::string Source() const { return source_; }
  void SetSource(const std::string& v) { source_ = v; dirty_ = true; }
  std::string Group() const { return group_; }
  void SetGroup(const std::string& v) { group_ = v; dirty_ = true; }
  std::string Action() const { return action_; }
  void SetAction(const std::string& v) { action_ = v; dirty_ = true; }
  std::string Target() const { return target_; }
  void SetTarget(const std::string& v) { target_ = v; dirty_ = true; }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& v) { description_ = v; dirty_ = true; }
  com::Date EntryDate() const { return entryDate_; }
  void SetEntryDate(com::Date v) { entryDate_ = v; dirty_ = true; }
  com::ComPtr<HistoryEntities> GetHistoryEntities();
  // Links the record (EntityId, EntityCategory); the same record twice gives two links.
  void AddEntity(std::int32_t EntityId, std::int32_t EntityCategory);

  const com::DispatchTable& Table() const override;

 private:
  bool dirty_ = false, new_ = false;
  std::int32_t id_ = 0, userId_ = 0;
  std::string username_, source_, group_, action_, target_, description_;
  com::Date entryDate_{0};
  com::ComPtr<HistoryEntities> entities_;
};

// The criteria of GetHistory: ten public fields, each any value ("given" when its text is not
// empty). Targets and CustomWhere are kept but not applied.
class HistoryCriteria : public com::Object {
 public:
  com::Variant Sources, Groups, Actions, Targets, FromDate, ToDate, Users, CustomWhere, CustomOrderBy, MaxRows;
  const com::DispatchTable& Table() const override;

#define BV_CRITERIA_FIELD(Name)                        \
  com::Variant Name##Get() const { return Name; }     \
  void Name##Put(const com::Variant& v) { Name = v.Deref(); }
  BV_CRITERIA_FIELD(Sources) BV_CRITERIA_FIELD(Groups) BV_CRITERIA_FIELD(Actions) BV_CRITERIA_FIELD(Targets)
  BV_CRITERIA_FIELD(FromDate) BV_CRITERIA_FIELD(ToDate) BV_CRITERIA_FIELD(Users) BV_CRITERIA_FIELD(CustomWhere)
  BV_CRITERIA_FIELD(CustomOrderBy) BV_CRITERIA_FIELD(MaxRows)
#undef BV_CRITERIA_FIELD
};

}  // namespace benivo
