// Collection: the one generic 1-based collection with optional keys, for C++ code and for
// scripts alike. Specific collections build on it: derive and add members to its table
// (DispatchTable::Build<Derived>(...)....Inherit(Collection::Members())), or hold one and
// forward to it.
//
// Automation members: Add(Item, [Key], [Before], [After]), Item(Index) (the default member),
// Count, Remove(Index), _NewEnum. An Index is a number (1-based) or a key text; keys are
// compared without regard to case. _NewEnum walks a copy: items added or removed afterwards
// are not seen by an enumerator already taken.
//
// Errors come in two flavours, chosen at construction:
//   Language  like the basic language's Collection: bad index → Subscript out of range (9),
//             unknown key or both Before and After → Invalid procedure call or argument (5),
//             duplicate key → This key is already associated with an element of this
//             collection (457); raised as errors (Invoke answers DISP_E_EXCEPTION).
//   Host      like the host's collections: any bad index, unknown or duplicate key, or both
//             Before and After, is a plain E_INVALIDARG that Invoke answers, with no text.
// In both, a Key that is not text raises Type mismatch (13); an omitted or Empty Key, Before
// or After counts as not given.
//
// Lookups by position and by key are O(1); Add at the end is O(1) amortized; inserting with
// Before/After and Remove are O(n). Not thread-safe: a collection belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/key_table.h"
#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"

namespace com {

enum class CollectionErrors { Language, Host };

class Collection : public Object {
 public:
  explicit Collection(CollectionErrors errors = CollectionErrors::Language);
  ~Collection() override;

  CollectionErrors errors() const noexcept { return errors_; }

  // ---- typed API (positions are 1-based; failures throw ComError in the flavour's form) ----

  std::size_t Count() const noexcept { return items_->size(); }
  bool empty() const noexcept { return items_->empty(); }

  // Appends `item`, with `key` when given.
  void Add(Variant item);
  void Add(Variant item, std::string_view key);
  // Inserts `item` so that it becomes number `position` (1 … Count + 1).
  void Insert(std::size_t position, Variant item, std::optional<std::string_view> key = std::nullopt);

  const Variant& Item(std::size_t index) const;
  const Variant& Item(std::string_view key) const;
  // By an automation Index: a number or a key text.
  const Variant& Lookup(const Variant& index) const;
  // The item with `key`, or null.
  const Variant* Find(std::string_view key) const noexcept;
  bool Exists(std::string_view key) const noexcept { return Find(key) != nullptr; }
  // The position of `key`, or 0 when no item has it.
  std::size_t IndexOf(std::string_view key) const noexcept;
  // The key of item `index` (as given to Add), or nullopt when it has none.
  std::optional<std::string_view> KeyOf(std::size_t index) const;

  void Remove(std::size_t index);
  void Remove(std::string_view key);
  void Clear();
  // Every item, in order, moved out (no item is copied or released), leaving the collection
  // empty.
  std::vector<Variant> TakeAll();

  std::span<const Variant> Items() const noexcept { return *items_; }
  const Variant* begin() const noexcept { return items_->data(); }
  const Variant* end() const noexcept { return items_->data() + items_->size(); }

  // An enumerator over the items as they are now.
  ComPtr<IEnumVARIANT> NewEnum() const;

  // ---- automation ----

  // The members above by their automation names; a derived class's table inherits them.
  static const DispatchTable& Members();
  const DispatchTable& Table() const override;

  Status AddMember(const Variant& item, const Variant& key, const Variant& before, const Variant& after);
  WithStatus<Variant> ItemMember(const Variant& index) const;
  std::int32_t CountMember() const;
  Status RemoveMember(const Variant& index);
  ComPtr<IEnumVARIANT> NewEnumMember() const;

 private:
  enum class Fault { None, BadIndex, UnknownKey, DuplicateKey, BothPositions };

  // The 0-based position of an automation Index, or why there is none.
  Fault Locate(const Variant& index, std::size_t& pos) const;
  // Language: raises the fault's error. Host: throws ComError(E_INVALIDARG).
  [[noreturn]] void Throw(Fault f) const;
  // Language: raises; Host: the HRESULT for Invoke to answer.
  HRESULT Answer(Fault f) const;
  Fault InsertAt(std::size_t pos, Variant&& item, std::optional<std::string_view> key);
  Variant EraseAt(std::size_t pos);
  void Unshare();

  CollectionErrors errors_;
  // Shared with enumerators until the next change (copy on write).
  std::shared_ptr<std::vector<Variant>> items_;
  KeyTable keys_;  // key → 0-based position, a key per item or none
};

}  // namespace com
