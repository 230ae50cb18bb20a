// Custom field categories: donor fields and gift fields are each grouped into categories with
// a name, a description, a display order and two flags. CustomFieldCategory is one, its keyed
// collection CustomFieldCategories, and AttributeManage loads, creates, saves and deletes them
// (custom type -1: donor_field_categories, 2: donor_field_gifts_categories).
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "services/TemplateCollection.h"

namespace benivo {

// Category values live in memory behind setters that note a change in a dirty flag, while loading
// and storing go through a manager that keeps no fields of its own. The manager is therefore told
// the custom field type on every call, and a category carries its type as text besides. Both
// classes publish their members to late binders through Table().
BV_TEMPLATE_COLLECTION(CustomFieldCategories)

class CustomFieldCategory : public com::Object {
 public:
  std::string CustomFieldType() const { return type_; }
  // Leaves the dirty flag alone, unlike the setters of the stored values, so tagging a category
  // with its type doesn't make it look edited.
  void SetCustomFieldType(const std::string& v) { type_ = v; }
  bool IsDirty() const { return dirty_; }
  // The one way to lower the flag. It has to come after the other setters: SetId(12) and then
  // SetIsDirty(false) ends clean, the reverse order ends dirty.
  void SetIsDirty(bool v) { dirty_ = v; }
  bool IsNew() const { return new_; }
  // Passing false raises the dirty flag too, so clearing both marks means calling this first and
  // SetIsDirty(false) second.
  void SetIsNew(bool v) { new_ = v; dirty_ = true; }  // the manager only
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; dirty_ = true; }
  std::string Name() const { return name_; }
  // No comparison with the old value is made: assigning the same name again still counts as a
  // change.
  void SetName(const std::string& v) { name_ = v; dirty_ = true; }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& v) { description_ = v; dirty_ = true; }
  std::int32_t Order() const { return order_; }
  void SetOrder(std::int32_t v) { order_ = v; dirty_ = true; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; dirty_ = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; dirty_ = true; }
  std::int32_t CollectionId() const { return collectionId_; }
  void SetCollectionId(std::int32_t v) { collectionId_ = v; dirty_ = true; }
  const com::DispatchTable& Table() const override;

 private:
  std::string type_, name_, description_;
  // A category just constructed is clean, not new and hidden; being new is a mark that must be set
  // explicitly, not inferred from id 0.
  bool dirty_ = false, new_ = false, default_ = false, visible_ = false;
  std::int32_t id_ = 0, order_ = 0, collectionId_ = 0;
};

class AttributeManage : public com::Object {
 public:
  com::ComPtr<CustomFieldCategories> GetCustomFieldCategories(const com::Variant& pCustomFieldType,
                                                              const com::Variant& pIncludeHidden);
  com::ComPtr<CustomFieldCategory> GetCustomFieldCategory(const com::Variant& pCustomFieldType, std::int32_t pId);
  com::ComPtr<CustomFieldCategory> GetNewCustomFieldCategory(const com::Variant& pCustomFieldType);
  void UpdateCustomFieldCategories(const com::Variant& pCustomFieldType, const com::Variant& pCustomFieldCategories);
  void UpdateCustomFieldCategory(const com::Variant& pCustomFieldType, const com::Variant& pCustomFieldCategory);
  void DeleteCustomFieldCategory(const com::Variant& pCustomFieldType, const com::Variant& pCustomFieldCategory);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "AttributeManage"; }
};

}  // namespace benivo
