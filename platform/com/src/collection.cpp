// Collection: items in a vector shared copy-on-write with enumerators, keys in a flat hash
// table (KeyTable) that maps each to its item's position. See collection.h for the contract.
#include "com/collection.h"

#include <cassert>
#include <cmath>

#include "com/enum.h"

namespace com {
namespace {

// An argument the caller left out: omitted (Missing) or Empty, as script engines pass it.
bool Omitted(const Variant& v) noexcept { return v.IsMissing() || v.IsEmpty(); }

// Room for one more element, growing geometrically (reserve(size + 1) would reallocate on
// every Add).
template <class V>
void ReserveOneMore(V& v) {
  if (v.size() == v.capacity()) v.reserve(v.capacity() < 8 ? 8 : v.capacity() * 2);
}

}  // namespace

Collection::Collection(CollectionErrors errors)
    : errors_(errors), items_(std::make_shared<std::vector<Variant>>()) {}

Collection::~Collection() = default;

// ---- internals ----

void Collection::Unshare() {
  if (items_.use_count() > 1) items_ = std::make_shared<std::vector<Variant>>(*items_);
}

Collection::Fault Collection::InsertAt(std::size_t pos, Variant&& item, std::optional<std::string_view> key) {
  Unshare();
  // Everything that can throw comes before the first change; the key's slot is the first
  // change, made by the one look-up that also finds a duplicate.
  ReserveOneMore(*items_);
  if (!keys_.Insert(pos, key)) return Fault::DuplicateKey;
  items_->insert(items_->begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
  return Fault::None;
}

Variant Collection::EraseAt(std::size_t pos) {
  Unshare();
  // The caller releases the item once the collection is consistent again: an object's
  // destructor may reach back into this collection.
  Variant removed = std::move((*items_)[pos]);
  keys_.Erase(pos);
  items_->erase(items_->begin() + static_cast<std::ptrdiff_t>(pos));
  return removed;
}

Collection::Fault Collection::Locate(const Variant& index, std::size_t& pos) const {
  const Variant& v = index.Deref();
  if (v.IsString()) {
    pos = keys_.Find(v.RawString());
    return pos == KeyTable::npos ? Fault::UnknownKey : Fault::None;
  }
  // Numbers round the way the language converts to Long (half to even).
  double n = std::nearbyint(v.ToDouble());
  if (!(n >= 1 && n <= static_cast<double>(items_->size()))) return Fault::BadIndex;
  pos = static_cast<std::size_t>(n) - 1;
  return Fault::None;
}

void Collection::Throw(Fault f) const {
  if (errors_ == CollectionErrors::Host) throw ComError(E_INVALIDARG);
  switch (f) {
    case Fault::BadIndex: Raise(9);
    case Fault::DuplicateKey: Raise(457);
    case Fault::UnknownKey:
    case Fault::BothPositions:
    case Fault::None: break;
  }
  Raise(5);
}

HRESULT Collection::Answer(Fault f) const {
  if (f == Fault::None) return S_OK;
  if (errors_ == CollectionErrors::Host) return E_INVALIDARG;
  Throw(f);
}

// ---- typed API ----

void Collection::Add(Variant item) {
  Fault f = InsertAt(items_->size(), std::move(item), std::nullopt);
  assert(f == Fault::None);
  (void)f;
}

void Collection::Add(Variant item, std::string_view key) {
  if (Fault f = InsertAt(items_->size(), std::move(item), key); f != Fault::None) Throw(f);
}

void Collection::Insert(std::size_t position, Variant item, std::optional<std::string_view> key) {
  if (position < 1 || position > items_->size() + 1) Throw(Fault::BadIndex);
  if (Fault f = InsertAt(position - 1, std::move(item), key); f != Fault::None) Throw(f);
}

const Variant& Collection::Item(std::size_t index) const {
  if (index < 1 || index > items_->size()) Throw(Fault::BadIndex);
  return (*items_)[index - 1];
}

const Variant& Collection::Item(std::string_view key) const {
  const Variant* v = Find(key);
  if (!v) Throw(Fault::UnknownKey);
  return *v;
}

const Variant& Collection::Lookup(const Variant& index) const {
  std::size_t pos = 0;
  if (Fault f = Locate(index, pos); f != Fault::None) Throw(f);
  return (*items_)[pos];
}

const Variant* Collection::Find(std::string_view key) const noexcept {
  const std::size_t pos = keys_.Find(key);
  return pos == KeyTable::npos ? nullptr : &(*items_)[pos];
}

std::size_t Collection::IndexOf(std::string_view key) const noexcept {
  const std::size_t pos = keys_.Find(key);
  return pos == KeyTable::npos ? 0 : pos + 1;
}

std::optional<std::string_view> Collection::KeyOf(std::size_t index) const {
  if (index < 1 || index > items_->size()) Throw(Fault::BadIndex);
  return keys_.KeyAt(index - 1);
}

void Collection::Remove(std::size_t index) {
  if (index < 1 || index > items_->size()) Throw(Fault::BadIndex);
  EraseAt(index - 1);
}

void Collection::Remove(std::string_view key) {
  const std::size_t pos = keys_.Find(key);
  if (pos == KeyTable::npos) Throw(Fault::UnknownKey);
  EraseAt(pos);
}

void Collection::Clear() {
  auto old = std::move(items_);
  items_ = std::make_shared<std::vector<Variant>>();
  keys_.Clear();
  // `old` (and the objects only it held) goes last, with the collection already empty.
}

std::vector<Variant> Collection::TakeAll() {
  // Items an enumerator still shares are copied for it; the collection's own are moved out.
  std::vector<Variant> taken = items_.use_count() > 1 ? *items_ : std::move(*items_);
  items_ = std::make_shared<std::vector<Variant>>();
  keys_.Clear();
  return taken;
}

ComPtr<IEnumVARIANT> Collection::NewEnum() const {
  return MakeSnapshotEnum(std::shared_ptr<const std::vector<Variant>>(items_));
}

// ---- automation ----

const DispatchTable& Collection::Members() {
  static const DispatchTable table = DispatchTable::Build<Collection>("Collection")
      .Method("Add", &Collection::AddMember)
      .Method("Item", &Collection::ItemMember, DISPID_VALUE)
      .Get("Count", &Collection::CountMember)
      .Method("Remove", &Collection::RemoveMember)
      .NewEnum(&Collection::NewEnumMember)
      .Done();
  return table;
}

const DispatchTable& Collection::Table() const { return Members(); }

Status Collection::AddMember(const Variant& item, const Variant& key, const Variant& before,
                             const Variant& after) {
  std::optional<std::string_view> keyText;
  if (!Omitted(key)) {
    if (!key.IsString()) RaiseTypeMismatch();
    keyText = key.RawString();
  }
  std::size_t pos = items_->size();
  if (!Omitted(before) && !Omitted(after)) return Answer(Fault::BothPositions);
  if (!Omitted(before) || !Omitted(after)) {
    std::size_t at = 0;
    if (Fault f = Locate(Omitted(before) ? after : before, at); f != Fault::None) return Answer(f);
    pos = Omitted(before) ? at + 1 : at;
  }
  // A by-reference item is added by value.
  return Answer(InsertAt(pos, Variant(item.Deref()), keyText));
}

WithStatus<Variant> Collection::ItemMember(const Variant& index) const {
  std::size_t pos = 0;
  if (Fault f = Locate(index, pos); f != Fault::None) return {Answer(f), {}};
  return {S_OK, (*items_)[pos]};
}

std::int32_t Collection::CountMember() const { return static_cast<std::int32_t>(items_->size()); }

Status Collection::RemoveMember(const Variant& index) {
  std::size_t pos = 0;
  if (Fault f = Locate(index, pos); f != Fault::None) return Answer(f);
  EraseAt(pos);
  return S_OK;
}

ComPtr<IEnumVARIANT> Collection::NewEnumMember() const { return NewEnum(); }

}  // namespace com
