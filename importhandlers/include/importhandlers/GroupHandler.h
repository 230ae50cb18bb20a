// The group handlers (BVHandler.cGroupHandler, BVHandler.cGroupHandlerOutlook): a destination
// field that holds a donor group gets the id of the group named by a source column, a fixed name
// in the map file, or the contact folder of the current contact; a missing group is added to
// donor_list_group. Both classes share the thread's group cache, so a group one of them creates
// the other finds.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"
#include "importhandlers/LibraryState.h"

namespace bvhandler {

// One group of the cache.
class cGroup : public com::FieldObject<cGroup> {
 public:
  std::int32_t GroupId = 0;
  std::string GroupName, GroupDescription;
  bool SavedToDb = false;

  const com::DispatchTable& Table() const override;
};

// The members both group handlers share: the cache's collection members, Add, Reset, Init.
class GroupHandlerBase : public com::Object {
 public:
  GroupHandlerBase();

  void Init(com::Variant& node, std::int16_t importMode) { importMode_ = importMode; }
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}
  void Add(const std::string& groupName, const std::string& groupDescription, std::int32_t groupId);
  void RemoveAll();
  void Remove(const com::Variant& key);
  com::Variant Item(const com::Variant& key) const;
  std::int32_t Count() const;
  bool GroupsLoaded() const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Reset();

 protected:
  // Reads donor_list_group into the cache (the value, description and id columns).
  // Through the run's connection when `context` is the running import's.
  void Load(const std::string& destination, const std::string& table, const std::string& field,
            const com::Variant& context = com::Variant());
  // The id of the group `name`, created when the cache has none saved; 0 when the creation fails.
  std::int32_t IdOf(const com::Variant& context, const std::string& name);
  // Copies OutDSN and loads the cache when it is not loaded or was read from another destination.
  void Prepare(const com::Variant& context);

  std::int16_t importMode_ = 0;
  PoolLease lease_;  // keeps the thread's connections open while the handler lives
};

class cGroupHandler : public GroupHandlerBase {
 public:
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  void LoadGroups(const com::Variant& source, const com::Variant& sourceTable, const com::Variant& sourceField,
                  const std::string& destination, const std::string& destinationTable,
                  const std::string& destinationField) {
    Load(destination, destinationTable, destinationField);
  }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cGroupHandler"; }
};

class cGroupHandlerOutlook : public GroupHandlerBase {
 public:
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  void LoadGroups(const std::string& destination, const std::string& destinationTable,
                  const std::string& destinationField) {
    Load(destination, destinationTable, destinationField);
  }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cGroupHandlerOutlook"; }
};

}  // namespace bvhandler
