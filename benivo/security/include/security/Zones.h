// The rights the modules declare at run time: zones, each with its operations, each operation
// with the module pages (tasks) it guards and the operations it depends on. One tree per
// process, rebuilt whenever the zones are loaded (the event security-zones-load); nothing of it
// is stored. Keys are lower case and compared without regard to case; the first Add of a key
// wins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

class ZoneTask : public com::Object {
 public:
  ZoneTask(std::string module, std::string name)
      : key_(module + "/" + name), name_(std::move(name)), module_(std::move(module)) {}
  const com::DispatchTable& Table() const override;
  std::string Key() const { return key_; }
  com::Variant Name() const { return com::Variant(name_); }
  std::string Module() const { return module_; }

 private:
  std::string key_, name_, module_;
};

class ZoneTasks : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  com::ComPtr<ZoneTask> Add(const std::string& module, const std::string& name);
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  com::Variant Item(std::int32_t index) const { return items_->Item(static_cast<std::size_t>(index)); }
  com::Variant ItemByKey(const com::Variant& key) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  std::vector<com::ComPtr<ZoneTask>> All() const;

 private:
  com::ComPtr<com::Collection> items_ = com::MakeObject<com::Collection>();
};

// The keyed list and the sort array both Zones and ZoneOperations keep.
class SortedKeyedList : public com::Object {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  com::Variant Item(std::int32_t index) const { return items_->Item(static_cast<std::size_t>(index)); }
  com::Variant ItemByKey(const com::Variant& key) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  // A 1-based array of the items in sort order.
  com::Variant SortedItems() const;
  // Sorts the sort array by the items' property `column` read by name, as upper-case text.
  void Sort(const com::Variant& column);

 protected:
  // The stored order of a new item: 1000000 + order, or 9000000 + the count before it when the
  // order is omitted or 0; a Null order fails (94).
  std::int32_t EncodeOrder(const com::Variant& order) const;
  const com::Variant* Find(const std::string& key) const { return items_->Find(key); }
  void Append(const com::Variant& item, const std::string& key);
  const com::Collection& items() const { return *items_; }

 private:
  com::ComPtr<com::Collection> items_ = com::MakeObject<com::Collection>();
  std::vector<com::Variant> sorted_;
};

class ZoneOperation : public com::Object {
 public:
  ZoneOperation(std::string name, std::string key, std::int32_t order, std::int32_t defaultRole, bool readOnly,
                std::string zoneKey)
      : key_(std::move(key)), name_(std::move(name)), zoneKey_(std::move(zoneKey)), order_(order),
        defaultRole_(defaultRole), readOnly_(readOnly) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ZoneOperation"; }

  std::string Key() const { return key_; }
  com::Variant Name() const { return com::Variant(name_); }
  std::string Order() const { return std::to_string(order_); }
  std::int32_t DefaultRole() const { return defaultRole_; }
  com::ComPtr<ZoneTasks> Tasks();
  std::string ZoneKey() const { return zoneKey_; }
  bool ReadOnly() const { return readOnly_; }
  bool IsAllowedForRole(std::int32_t forRole, std::int32_t userId, const com::Variant& enforceDependencies);
  void AllowForRole(std::int32_t forRole, bool permit);
  void AddDependency(const com::Variant& zoneKey, const com::Variant& operationKey);
  // The operations this one needs, directly or through others, each once under its full key
  // ("zone/operation"). A dependency cycle ends where it comes back to an operation already
  // listed.
  com::ComPtr<com::Collection> Dependencies() const;
  // "zone/operation".
  std::string FullKey() const { return zoneKey_ + "/" + key_; }
  const std::vector<std::string>& DependencyKeys() const { return dependencies_; }

 private:
  std::string key_, name_, zoneKey_;
  std::int32_t order_, defaultRole_;
  bool readOnly_;
  com::ComPtr<ZoneTasks> tasks_;
  std::vector<std::string> dependencies_;
};

class ZoneOperations : public SortedKeyedList {
 public:
  explicit ZoneOperations(std::string zoneKey) : zoneKey_(std::move(zoneKey)) {}
  const com::DispatchTable& Table() const override;
  com::ComPtr<ZoneOperation> Add(const com::Variant& name, const com::Variant& key, const com::Variant& defaultRole,
                                 const com::Variant& readOnly, const com::Variant& order);
  std::string ZoneKey() const { return zoneKey_; }
  // The operation under `key`, or null.
  com::ComPtr<ZoneOperation> Lookup(const std::string& key) const;
  std::vector<com::ComPtr<ZoneOperation>> All() const;

 private:
  std::string zoneKey_;
};

class Zone : public com::Object {
 public:
  Zone(std::string name, std::string key, std::int32_t order)
      : key_(std::move(key)), name_(std::move(name)), order_(order), operations_(com::MakeObject<ZoneOperations>(key_)) {}
  const com::DispatchTable& Table() const override;
  std::string Key() const { return key_; }
  std::string Name() const { return name_; }
  std::string Order() const { return std::to_string(order_); }
  com::ComPtr<ZoneOperations> Operations() const { return operations_; }

 private:
  std::string key_, name_;
  std::int32_t order_;
  com::ComPtr<ZoneOperations> operations_;
};

class Zones : public SortedKeyedList {
 public:
  const com::DispatchTable& Table() const override;
  com::ComPtr<Zone> Add(const com::Variant& name, const com::Variant& key, const com::Variant& order);
  com::ComPtr<Zone> Lookup(const std::string& key) const;
  std::vector<com::ComPtr<Zone>> All() const;
};

}  // namespace benivo
