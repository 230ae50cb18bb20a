// The list catalogue (ListManager, App.Modules.Sievra.ListManager): creating, copying,
// loading and listing saved lists, named lists of the session, list types and settings,
// custom fields in use, and the list categories (Category, Categories).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"

namespace sievra {

// Keeps the list categories and offers the catalogue calls on saved lists. ListManager takes ids
// or identifiers and hands back SmartList objects, collections or variants; the only state it
// holds between calls is its reference to the list builder. GetCategories answers with a
// Categories object, which keeps current and deleted entries in two separate collections. A
// Category is a plain record whose setters note that it has changed.
class SmartList;
class ListBuilder;

// The fields are public, and writing one directly leaves isDirty alone, while the setters write
// the field and raise the flag. A category whose name is assigned straight to the field still
// reads as clean.
class Category : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Category"; }
  std::int32_t id = 0, order = 0;
  std::string name, description;
  bool isDefault = false, visible = false, reserved = false, isNew = false, isDirty = false;
  // Raises isDirty for false as well as true, so code that marks a category as stored must clear
  // isDirty after this call, not before it.
  void SetIsNew(bool v) { isNew = v; isDirty = true; }

 private:
  std::string ObjectType() const { return "listcategory"; }
  bool GetIsDirty() const { return isDirty; }
  void SetIsDirty(bool v) { isDirty = v; }
  bool GetIsNew() const { return isNew; }
  std::int32_t GetId() const { return id; }
  void SetId(std::int32_t v) { id = v; isDirty = true; }
  std::string GetName() const { return name; }
  void SetName(const std::string& v) { name = v; isDirty = true; }
  std::string GetDescription() const { return description; }
  void SetDescription(const std::string& v) { description = v; isDirty = true; }
  std::int32_t GetOrder() const { return order; }
  void SetOrder(std::int32_t v) { order = v; isDirty = true; }
  bool GetDefault() const { return isDefault; }
  void SetDefault(bool v) { isDefault = v; isDirty = true; }
  bool GetVisible() const { return visible; }
  void SetVisible(bool v) { visible = v; isDirty = true; }
  bool GetReserved() const { return reserved; }
  void SetReserved(bool v) { reserved = v; isDirty = true; }
};

class Categories : public com::Object {
 public:
  Categories();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Categories"; }

  void Add(const com::Variant& category, com::Variant& key);
  // Positions are 16-bit here and in Item, so 32767 is the highest one a caller can name, although
  // Count answers in 32 bits.
  void Remove(std::int16_t index);
  void RemoveByKey(const std::string& key);
  com::Variant Item(std::int16_t index) const;
  com::Variant ItemByKey(const std::string& key) const;
  // Counts items_ alone: entries held in deleted_ appear neither here nor in NewEnum.
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  void RemoveAll();
  bool Contains(std::int32_t id) const;
  // Hands out the collection itself, not a copy, so a change the caller makes to it changes what
  // this object holds as deleted.
  com::ComPtr<com::Collection> DeletedItems() const { return deleted_; }
  std::string ToString() const;

 private:
  com::ComPtr<com::Collection> items_, deleted_;
};

class ListManager : public com::Object {
 public:
  ListManager();
  // Declared rather than left implicit, so that builder_ is released where the destructor is
  // defined and users of this header need only the forward declaration of ListBuilder.
  ~ListManager() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListManager"; }

  com::ComPtr<SmartList> CreateList(const com::Variant& fromId);
  com::ComPtr<SmartList> GetList(std::int32_t listId);
  com::Variant CopyList(std::int32_t fromId, const com::Variant& newName, const com::Variant& saveList,
                        const com::Variant& description, const com::Variant& category);
  com::ComPtr<SmartList> CopyTemplateList(std::int32_t fromId);
  com::ComPtr<com::Collection> GetLists(const com::Variant& userId, const com::Variant& listType, const com::Variant& category,
                                        const com::Variant& onlyAllowed, const com::Variant& sort, const com::Variant& onlyOthers);
  void DeleteUnpublishedLists(std::int32_t userId);
  void SaveTempListAs(std::int32_t listId, std::int32_t tempListId);
  com::Variant GetNamedList(const std::string& identifier);
  void DeleteNamedList(const std::string& identifier);
  com::Variant ListTypeToName(const com::Variant& listType);
  com::Variant GetListType(const com::Variant& listId);
  std::string GetListSettingsXML(const com::Variant& listId);
  bool IsValidList(const com::Variant& listId);
  // `lists` is not const: it is a second result beside the yes or no answer, so the caller passes
  // a variable of its own.
  bool IsCustomFieldUsedAsFilter(const com::Variant& customType, std::int32_t id, com::Variant& lists);
  com::ComPtr<Categories> GetCategories(const com::Variant& visible, const com::Variant& includeReserved);
  com::Variant GetCategory(std::int32_t id, const com::Variant& setNew);
  com::ComPtr<ListBuilder> Builder();
  void SetBuilder(com::IDispatch* builder);

 private:
  com::ComPtr<ListBuilder> builder_;
};

}  // namespace sievra
