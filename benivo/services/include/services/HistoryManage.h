// The history manager the services facade hands out as History: makes new entries, stores an
// entry with its links, composes a giving entry, deletes entries, and reads the history of a
// record, the filtered history list and the count back, hiding the grants group while no
// grants module is loaded and money entries from users without the right to view donations.
// It keeps no state.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "services/HistoryEntry.h"

namespace benivo {

class HistoryManage : public com::Object {
 public:
  com::ComPtr<HistoryEntity> GetNewHistoryEntity() { return com::MakeObject<HistoryEntity>(); }
  com::ComPtr<HistoryCriteria> GetNewHistoryCriteria() { return com::MakeObject<HistoryCriteria>(); }
  void AddGivingHistoryEntry(const com::Variant& SourceId, const com::Variant& GroupId, const com::Variant& ActionId,
                             const com::Variant& TargetId, const com::Variant& Description,
                             const com::Variant& EntityId, const com::Variant& EntityCategory,
                             const com::Variant& EntityId2, const com::Variant& EntityCategory2,
                             const com::Variant& EntityId3, const com::Variant& EntityCategory3,
                             const com::Variant& MoneyId);
  // False for the money targets 8, 9, 10, 11 and 13.
  bool IsHistoryEntryAllowed(const com::Variant& TargetId);
  com::ComPtr<HistoryEntries> GetHistoryByEntity(const com::Variant& EntityId, const com::Variant& EntityCategory,
                                                 const com::Variant& Action, const com::Variant& SortOrder);
  com::ComPtr<HistoryEntry> GetNewHistoryEntry();
  com::ComPtr<HistoryEntries> GetNewHistoryEntries() { return com::MakeObject<HistoryEntries>(); }
  // Stores a new entry and its links in one transaction, with the signed-in user and the time
  // of storing; false (after a report) when anything failed, and nothing of it is kept.
  bool InsertHistoryEntry(const com::Variant& oHistoryEntry);
  std::int32_t GetHistoryCount();
  com::ComPtr<HistoryEntries> GetHistory(const com::Variant& SearchObj);
  void UpdateHistory(const com::Variant& oHistoryEntries);
  void DeleteHistory(const com::Variant& oHistoryEntries);
  bool DeleteHistoryEntry(const com::Variant& oHistoryEntry);

  // The statements of the two list queries, for their callers' checks and the benchmark.
  static std::string HistoryByEntitySql(const com::Variant& EntityId, const com::Variant& EntityCategory,
                                        const com::Variant& Action, const com::Variant& SortOrder);
  static std::string HistorySql(const HistoryCriteria& criteria);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.HistoryManage"; }
};

}  // namespace benivo
