// The attribute handler (BVHandler.cAttribHandler): a destination field that holds an item of
// one of the database's code lists gets the id of the item whose text a source column, a fixed
// text in the map file or a contact property gives; a missing item is added to the list's table,
// which donor_lists names for the list kind written in the handler text. cAttribs holds the
// items of one list, cAttrib is one item.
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

class cAttrib : public com::FieldObject<cAttrib> {
 public:
  std::int32_t AttribId = 0;
  std::string AttribName;
  bool SavedToDb = false;

  const com::DispatchTable& Table() const override;
};

// The items of one list, by text (keys ignore case).
class cAttribs : public com::Object {
 public:
  cAttribs();

  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  // Through the run's connection when `context` is the running import's.
  void LoadAttribs(const std::string& destination, const std::string& destinationTable,
                   const std::string& destinationField, const com::Variant& context);
  void LoadAttribsMember(const std::string& destination, const std::string& destinationTable,
                         const std::string& destinationField) {
    LoadAttribs(destination, destinationTable, destinationField, com::Variant());
  }
  // A key already present changes nothing: the first item stays.
  void Add(const std::string& attribName, std::int32_t attribId);
  void Remove(const com::Variant& key) { items_->RemoveMember(key); }
  com::Variant Item(const com::Variant& key) const { return items_->Lookup(key); }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  bool AttribsLoaded() const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  void Init(com::Variant& node) {}
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cAttribs"; }

 private:
  std::int32_t Insert(const com::Variant& context, const std::string& kind, const std::string& table,
                      const std::string& text);

  com::ComPtr<com::Collection> items_ = com::MakeObject<com::Collection>();
  std::string destinationDsn_;
  PoolLease lease_;
};

class cAttribHandler : public com::Object {
 public:
  cAttribHandler();

  void Init(com::Variant& node, std::int16_t importMode) { importMode_ = importMode; }
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  void Remove(const com::Variant& key) { lists_->RemoveMember(key); }
  com::Variant Item(const com::Variant& key) const { return lists_->Lookup(key); }
  std::int32_t Count() const { return static_cast<std::int32_t>(lists_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return lists_->NewEnum(); }
  // Changes nothing GetValue reads: the lists and the donor-list table cache stay.
  void Reset();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cAttribHandler"; }

 private:
  std::int16_t importMode_ = 0;
  PoolLease lease_;  // keeps the thread's connections open while the handler lives
  com::ComPtr<com::Collection> lists_ = com::MakeObject<com::Collection>();
  std::string listsDsn_;
};

// The list kind of a handler text (its fifth part, upper-cased); "DONORRECEIPTGROUP" is the
// receipt-group list.
std::string AttribKind(const std::string& handler);

}  // namespace bvhandler
