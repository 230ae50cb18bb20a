// The thin collection classes of these services (history entries and their links, custom
// field categories): each makes one CollectionTemplate when it is created, initialises it,
// terminates it when it ends, and forwards every member to it unchanged; Remove asks the
// template to take the item out of its ordered array as well.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "procedures/CollectionTemplate.h"

namespace benivo {

class TemplateCollection : public com::Object {
 public:
  TemplateCollection();
  ~TemplateCollection() override;

  void Add(const com::Variant& oObject, com::Variant& sKey) { template_->Add(oObject, sKey); }
  com::Variant Item(const com::Variant& vntIndex) const { return template_->Item(vntIndex); }
  com::Variant ItemByKey(const com::Variant& vntKey) const { return template_->ItemByKey(vntKey); }
  com::Variant SortedItems() const { return template_->SortedItems(); }
  std::int32_t Count() const { return template_->Count(); }
  void Remove(const com::Variant& vntIndex) { template_->Remove(vntIndex, com::Variant(true)); }
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted) {
    template_->RemoveByKey(vntKey, AddToDeleted);
  }
  void RemoveAll() { template_->RemoveAll(); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return template_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return template_->DeletedItems(); }
  com::ComPtr<com::Collection> Items() const { return template_->Items(); }
  void Move(const com::Variant& vntIndex, std::int32_t Sort, std::int32_t Direction) {
    template_->Move(vntIndex, Sort, Direction);
  }
  void MoveByKey(const com::Variant& vntKey, std::int32_t Sort, std::int32_t Direction) {
    template_->MoveByKey(vntKey, Sort, Direction);
  }
  void Sort(const std::string& SortColumn) { template_->Sort(SortColumn); }

  // The members above, for the tables of the named classes.
  static const com::DispatchTable& Members();
  const com::DispatchTable& Table() const override { return Members(); }

 private:
  com::ComPtr<CollectionTemplate> template_;
};

// One named class per collection, so that each reports its own type name.
#define BV_TEMPLATE_COLLECTION(Name)                                                      \
  class Name : public TemplateCollection {                                               \
   public:                                                                               \
    const com::DispatchTable& Table() const override {                                   \
      static const auto table = com::DispatchTable::Build<Name>(#Name).Inherit(Members()).Done(); \
      return table;                                                                      \
    }                                                                                    \
  };

}  // namespace benivo
