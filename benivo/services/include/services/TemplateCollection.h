// The thin collection classes of these services (history entries and their links, custom
// field categories): each makes one CollectionTemplate when it is created, initialises it,
// terminates it when it ends, and forwards every member to it unchanged; Remove asks the
// template to take the item out of its ordered array as well.
//
// A collection filled from many rows can instead hold them as pending items (SetPending): the
// item of a row is made only when a caller asks for it (Item, ItemByKey, the enumerator) and is
// the same object every time; Count answers from the rows. Every other member first adds all
// items to the template, keyed as the rows say, exactly as if they had been added one by one,
// and from then on the collection is a plain one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "com/dispatch.h"
#include "procedures/CollectionTemplate.h"

namespace benivo {

// Items not made yet, in collection order, each under a whole-number key of its own.
class PendingItems {
 public:
  virtual ~PendingItems() = default;
  virtual std::size_t size() const = 0;
  // The item at 0-based `position`: made on the first call, the same object after.
  virtual com::Variant Item(std::size_t position) = 0;
  virtual std::int32_t Key(std::size_t position) const = 0;
  // The position of the item keyed `key`, or nullopt.
  virtual std::optional<std::size_t> Find(std::int32_t key) const = 0;
};

class TemplateCollection : public com::Object {
 public:
  TemplateCollection();
  ~TemplateCollection() override;

  void Add(const com::Variant& oObject, com::Variant& sKey);
  com::Variant Item(const com::Variant& vntIndex) const;
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  com::Variant SortedItems() const;
  std::int32_t Count() const;
  void Remove(const com::Variant& vntIndex);
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted);
  void RemoveAll();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  com::ComPtr<com::Collection> DeletedItems() const { return template_->DeletedItems(); }
  com::ComPtr<com::Collection> Items() const;
  void Move(const com::Variant& vntIndex, std::int32_t Sort, std::int32_t Direction);
  void MoveByKey(const com::Variant& vntKey, std::int32_t Sort, std::int32_t Direction);
  void Sort(const std::string& SortColumn);

  // Hands the collection, still empty, items to make on demand (keys distinct, none 0: a key
  // of 0 would ask the template for a new negative one).
  void SetPending(std::shared_ptr<PendingItems> items);
  // Whether items are still pending (for tests).
  bool HasPending() const { return pending_ != nullptr; }

  // The members above, for the tables of the named classes.
  static const com::DispatchTable& Members();
  const com::DispatchTable& Table() const override { return Members(); }

 private:
  // Adds the pending items to the template; the collection is a plain one after.
  void Materialize() const;

  com::ComPtr<CollectionTemplate> template_;
  mutable std::shared_ptr<PendingItems> pending_;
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
