// The custom-field handlers (BVHandler.cCustomHandler for the donor's fields,
// BVHandler.cCustomDonationHandler for the gift's): a destination custom column gets the source
// value in the stored form of its field's type, list types through the field's lookup table
// (a missing value is added to it). Each class keeps the field definitions of the destination in
// one cache per thread, which the import pages read and edit through the collection members; a
// definition edited there is stored by the first transfer value of its field (SaveField).
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"
#include "importhandlers/LibraryState.h"

namespace ado {
class Connection;
}

namespace bvhandler {

class DestinationConnection;

// One entry of a list field's lookup table.
class cCustomListItem : public com::FieldObject<cCustomListItem> {
 public:
  std::int32_t id = 0;
  std::string value;
  bool Visible = false;
  bool SavedToDb = false;

  const com::DispatchTable& Table() const override;
};

// One custom-field definition. Writing the type, caption, description, default or visibility
// marks it dirty (writing the id does not).
class cCustomField : public com::FieldObject<cCustomField> {
 public:
  std::int32_t id = 0;
  bool Dirty = false;
  bool IsDonationType = false;

  std::int32_t FieldType() const { return fieldType_; }
  void SetFieldType(std::int32_t v) { fieldType_ = v, Dirty = true; }
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v, Dirty = true; }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& v) { description_ = v, Dirty = true; }
  std::string Default() const { return default_; }
  void SetDefault(const std::string& v) { default_ = v, Dirty = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v, Dirty = true; }

  // Keys "FK=" + value; made empty on first use.
  com::ComPtr<com::Collection> ListItems();
  void SetListItems(const com::Variant& items);

  // Adds the stored entries of the lookup table (without its blank first row).
  void LoadList(ado::Connection& cn);
  void LoadListMember(const com::Variant& conn);
  // Drop list: the row id of the value; drop edit: the value's text as stored; other types the
  // value unchanged. A missing value is added to the lookup table.
  com::Variant GetListValue(const com::Variant& context, const com::Variant& value);
  com::Variant GetListValueMember(const com::Variant& value) { return GetListValue(com::Variant(), value); }

  // The lookup table's name: donor_list_custom<id> or donor_list_gifts_custom<id>.
  std::string ListTable() const;

  const com::DispatchTable& Table() const override;

 private:
  std::int32_t InsertListItem(const com::Variant& context, const std::string& value);

  std::int32_t fieldType_ = 0;
  std::string caption_, description_, default_;
  bool visible_ = false;
  com::ComPtr<com::Collection> listItems_;
};

// What the donor and gift handlers share; `gifts` chooses the tables and the cache.
class CustomFieldHandlerBase : public com::Object {
 public:
  explicit CustomFieldHandlerBase(bool gifts);

  void OnInitialize(const com::Variant& app);
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  // Reads every definition into the cache (through the run's connection when `context` is the
  // running import's).
  void LoadFields(const com::Variant& context = com::Variant());
  void LoadFieldsMember() { LoadFields(); }
  void Add(const com::Variant& customField);
  com::ComPtr<com::Collection> Fields();
  void SetDestinationDSN(const com::Variant& dsn);
  void Init(com::Variant& node, std::int16_t importMode) { importMode_ = importMode; }
  void Initialize(const com::Variant& app) { app_ = app; }
  void Remove(const com::Variant& key);
  com::Variant Item(const com::Variant& key) const;
  std::int32_t Count() const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Reset();

 protected:
  template <class C>
  static com::DispatchTable::Builder<C>& Members(com::DispatchTable::Builder<C>& b);

 private:
  // Stores the field's definition in one transaction; on failure nothing is changed and the
  // field stays dirty.
  void SaveField(const com::Variant& context, cCustomField& field);
  cCustomField* Find(const std::string& key) const;

  bool gifts_;
  std::int16_t importMode_ = 0;
  PoolLease lease_;  // keeps the thread's connections open while the handler lives
  com::Variant app_;
};

class cCustomHandler : public CustomFieldHandlerBase {
 public:
  cCustomHandler() : CustomFieldHandlerBase(false) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cCustomHandler"; }
};

class cCustomDonationHandler : public CustomFieldHandlerBase {
 public:
  cCustomDonationHandler() : CustomFieldHandlerBase(true) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cCustomDonationHandler"; }
};

}  // namespace bvhandler
