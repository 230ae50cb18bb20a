// The mailing extension objects (App.Modules.Benivo.Mailings): the merge-field schema
// documents modules add for "mailing-fields", and the merge data they register for
// "mailing-data" (select-list and join pieces, field mappings and lookups). The SDK only
// stores them. The merge data lives as long as the root: a module registers its entries under
// the same ids in every preparation, replacing the earlier ones, so the collections do not grow;
// the schema documents are emptied by the raiser (FieldSchema.Init) before it fires.
#pragma once

#include <string>

#include "bvsdk/Record.h"
#include "com/collection.h"

namespace bvsdk {

enum MailingFieldTypes : std::int32_t { MailingField = 1, MailingLookup = 2 };

class MailingQuery : public Record {
 public:
  MailingQuery();
  const com::DispatchTable& Table() const override;
};

class MailingFieldRecord : public Record {
 public:
  MailingFieldRecord();
  const com::DispatchTable& Table() const override;
};

class MailingFields : public Record {
 public:
  MailingFields();
  // Removes every document from Doms.
  void Init();
  const com::DispatchTable& Table() const override;
};

class MailingInfo : public com::Object {
 public:
  void AddQuery(const std::string& id, const std::string& selectString, const std::string& join,
                const com::Variant& name, const com::Variant& mailingTypes);
  void AddFieldMapping(const std::string& fieldId, const std::string& dataField, const com::Variant& formatCurrency,
                       const com::Variant& mailingTypes);
  void AddFieldLookup(const std::string& fieldId, const std::string& dataField, const std::string& dataFormat,
                      const com::Variant& mailingTypes);
  com::Variant FieldMappings() const { return com::Variant(fields_); }
  com::Variant QueryCount() const { return com::Variant(static_cast<std::int32_t>(queries_->Count())); }
  // Members callers of the registry have always found; they leave the entries as they are
  // (modules replace their entries by id instead).
  void Remove(const std::string&) {}
  void RemoveAll() {}
  void Reset() {}
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return queries_->NewEnum(); }

  const com::DispatchTable& Table() const override;

 private:
  // The entry under `id` in `items`; a new T, added under `id`, when there is none.
  template <class T>
  com::Variant FindOrAdd(com::Collection& items, const std::string& id);

  com::ComPtr<com::Collection> queries_ = com::MakeObject<com::Collection>();
  com::ComPtr<com::Collection> fields_ = com::MakeObject<com::Collection>();
};

class Mailings : public Record {
 public:
  Mailings();
  const com::DispatchTable& Table() const override;
};

}  // namespace bvsdk
