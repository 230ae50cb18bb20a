// The criteria of a saved list: one criterion (ListFilter, a row of donor_saved_lists_filters),
// the criteria of one set (ListFilters), one include or exclude set (ListFilterSet) and the
// sets of a list (ListFilterSets, reached as SmartList.FilterSets). Sets have no row of their
// own: they are the rows sharing a list id and a set number.
//
// A criterion whose module is not loaded is kept aside, never deleted: the list that holds it
// cannot run (SmartList.IsValid answers false and the SQL generation refuses it), and saving
// the list leaves its row alone unless its whole set is removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/enum.h"

namespace sievra {

class SmartList;

class ListFilter : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListFilter"; }

  std::int32_t id = 0, setId = 0, parent = 0;
  bool includes = true;
  std::string description, filter, context, moduleId, moduleDisplay;
  bool isNew = true, isDirty = true;

  // Reads the fields from the current row (Null columns leave them), or writes them.
  void ExchangeRecord(const com::Variant& recordset, bool save);
  // Stores the criterion when dirty; a new one gets the key the database assigns.
  void Update();
  void Delete();
  // Whether the modules the criterion depends on are loaded.
  bool IsFilterValid() const;
  // The description with its typed value macros shown in the user's locale.
  std::string Description() const;

 private:
  std::int32_t GetId() const { return id; }
  void SetId(std::int32_t v) { id = v; isDirty = true; }
  std::int32_t GetSetId() const { return setId; }
  void SetSetId(std::int32_t v) { setId = v; isDirty = true; }
  std::int32_t GetParent() const { return parent; }
  void SetParent(std::int32_t v) { parent = v; isDirty = true; }
  bool GetIncludes() const { return includes; }
  void SetIncludes(bool v) { includes = v; isDirty = true; }
  void SetDescription(const std::string& v) { description = v; isDirty = true; }
  std::string GetFilter() const { return filter; }
  void SetFilter(const std::string& v) { filter = v; isDirty = true; }
  std::string GetContext() const { return context; }
  void SetContext(const std::string& v) { context = v; isDirty = true; }
  std::string GetModuleId() const { return moduleId; }
  void SetModuleId(const std::string& v) { moduleId = v; }
  std::string GetModuleDisplay() const { return moduleDisplay; }
  void SetModuleDisplay(const std::string& v) { moduleDisplay = v; }
  bool GetIsDirty() const { return isDirty; }
};

class ListFilters : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListFilters"; }

  bool loaded = false;
  std::vector<com::ComPtr<ListFilter>> items;
  std::vector<com::ComPtr<ListFilter>> removed;
  // Criteria whose module is not loaded: kept out of the list and out of every save.
  std::vector<com::ComPtr<ListFilter>> unavailable;
  std::int32_t counter = 0;
  bool includes = false;

  void Load(std::int32_t listId, std::int32_t setId);
  void Update(std::int32_t listId, std::int32_t setId, bool includes);
  void UpdateIncludes(std::int32_t listId, std::int32_t setId, bool includes);
  com::Variant Add(const std::string& key, const std::string& data, const com::Variant& description,
                   const com::Variant& moduleId, const com::Variant& moduleDisplay);
  void Remove(std::int32_t filterId);
  void RemoveAll();
  com::ComPtr<ListFilter> GetItemById(std::int32_t filterId, com::Variant& index) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items.size()); }
  // Whether the set these criteria belong to refuses further criteria (see ListFilters.Add).
  bool IsExclusive() const;

 private:
  com::Variant Item(const com::Variant& index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  bool GetIncludes() const { return includes; }
  void SetIncludes(bool v) { includes = v; }
  com::ComPtr<ListFilter> ItemById(const com::Variant& filterId, com::Variant& index);
  com::Variant AddMember(const std::string& key, const com::Variant& data, const com::Variant& description,
                         const com::Variant& moduleId, const com::Variant& moduleDisplay);
};

class ListFilterSet : public com::Object {
 public:
  ListFilterSet();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListFilterSet"; }

  std::int32_t id = 0, parent = 0;
  bool includes = true, activeSet = true, isNew = true, isDirty = false;
  com::ComPtr<ListFilters> filters;

  void Load(std::int32_t listId, std::int32_t setId);
  void Update(std::int32_t listId, std::int32_t setId);
  void UpdateIncludes(std::int32_t listId, std::int32_t setId);
  void Delete();

 private:
  std::int32_t GetId() const { return id; }
  void SetId(std::int32_t v) { id = v; isDirty = true; }
  std::int32_t GetParent() const { return parent; }
  void SetParent(std::int32_t v) { parent = v; isDirty = true; }
  bool GetIncludes() const { return includes; }
  void SetIncludes(bool v) { includes = v; isDirty = true; }
  bool GetActive() const { return activeSet; }
  void SetActive(bool v) { activeSet = v; }
  bool GetDirty() const { return isDirty; }
  void SetDirty(bool v) { isDirty = v; }
  com::ComPtr<ListFilters> GetFilters() const { return filters; }
};

class ListFilterSets : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListFilterSets"; }

  bool loaded = false;
  std::vector<com::ComPtr<ListFilterSet>> items;
  std::vector<com::ComPtr<ListFilterSet>> removed;
  std::int32_t counter = 0, listId = 0, activeCount = 0;

  // Reads the list's sets (none for a new list).
  void Load(std::int32_t listId, bool listIsNew);
  // Deletes removed sets, numbers new ones, stores every set under the list id (a new one
  // whether or not it is dirty: a copied list's sets are new and clean).
  void Update(std::int32_t listId);
  void UpdateIncludes(std::int32_t listId);
  com::ComPtr<ListFilterSet> Add(bool includes);
  void Remove(std::int32_t setId);
  void RemoveAll();
  void PurgeFilter(std::int32_t setId, std::int32_t filterId);
  // True when any set is dirty.
  bool AnyDirty() const;
  // The module display name of the first criterion that cannot be used now, or "".
  std::string UnavailableModule() const;

 private:
  com::Variant Item(const com::Variant& index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items.size()); }
  std::int32_t ActiveCount() const { return activeCount; }
  com::Variant GetItemId(std::int32_t setId) const;
  com::ComPtr<ListFilterSet> GetItemById(const com::Variant& setId, const com::Variant& listId, com::Variant& index);
};

}  // namespace sievra
