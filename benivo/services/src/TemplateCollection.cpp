// The forwarding collection and its pending items (see TemplateCollection.h).
#include "services/TemplateCollection.h"

#include <charconv>
#include <cmath>

#include "com/error.h"
#include "com/strings.h"

namespace benivo {

using com::Variant;

namespace {

// The key of a stored key text ("FK=12", letters in any case), when it is one that the
// template would have stored for a whole-number key.
std::optional<std::int32_t> KeyOfStored(std::string_view stored) {
  // Fewer than four characters leaves no digit after the prefix, so "FK=" alone is no key.
  if (stored.size() < 4 || !com::EqualsNoCase(stored.substr(0, 3), "FK=")) return std::nullopt;
  const std::string_view digits = stored.substr(3);
  std::int32_t key = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), key);
  // Printing the number back admits only the spelling a whole number would get: "FK=012" parses to
  // 12, but "12" differs from "012", so it is no key. Trailing characters and numbers beyond 32
  // bits are refused too.
  if (ec != std::errc() || end != digits.data() + digits.size() || std::to_string(key) != digits) return std::nullopt;
  return key;
}

// The enumerator over pending items: a snapshot like the template's (later changes to the
// collection are not seen), making each item as it is reached.
class PendingEnum final : public com::Object, public com::IEnumVARIANT {
 public:
  PendingEnum(std::shared_ptr<PendingItems> items, std::size_t pos) : items_(std::move(items)), pos_(pos) {}

  // Both bases bring these three methods; sending them to Object leaves one reference count for
  // the whole enumerator.
  com::HRESULT QueryInterface(const com::IID& which, void** out) override { return Object::QueryInterface(which, out); }
  std::uint32_t AddRef() override { return Object::AddRef(); }
  std::uint32_t Release() override { return Object::Release(); }

  com::HRESULT Next(std::uint32_t count, Variant* out, std::uint32_t* fetched) override {
    if (fetched) *fetched = 0;
    if (count == 0) return com::S_OK;
    if (!out) return com::E_POINTER;
    // pos_ never passes size(), so the subtraction cannot wrap around.
    const std::size_t n = std::min<std::size_t>(count, items_->size() - pos_);
    try {
      for (std::size_t i = 0; i < n; ++i) out[i] = items_->Item(pos_ + i);
    } catch (const com::ComError& e) {
      // pos_ has not moved yet, so the next call starts again at the same item.
      return e.hr();
    }
    pos_ += n;
    if (fetched) *fetched = static_cast<std::uint32_t>(n);
    // With 5 items and pos_ at 3, a request for 4 gives 2 items, leaves pos_ at 5 and answers
    // S_FALSE, which tells the caller that the end was reached.
    return n == count ? com::S_OK : com::S_FALSE;
  }

  com::HRESULT Skip(std::uint32_t count) override {
    const std::size_t left = items_->size() - pos_;
    if (count > left) {
      pos_ = items_->size();
      return com::S_FALSE;
    }
    pos_ += count;
    return com::S_OK;
  }

  com::HRESULT Reset() override {
    pos_ = 0;
    return com::S_OK;
  }

  com::HRESULT Clone(com::IEnumVARIANT** out) override {
    // The clone shares the items but has its own position, starting where this one stands.
    if (!out) return com::E_POINTER;
    *out = Create(items_, pos_).detach();
    return com::S_OK;
  }

  static com::ComPtr<com::IEnumVARIANT> Create(std::shared_ptr<PendingItems> items, std::size_t pos) {
    return com::ComPtr<com::IEnumVARIANT>(static_cast<com::IEnumVARIANT*>(new PendingEnum(std::move(items), pos)));
  }

 protected:
  com::HRESULT QueryExtra(const com::IID& which, void** out) override {
    if (which != com::IID_IEnumVARIANT) return com::E_NOINTERFACE;
    *out = static_cast<com::IEnumVARIANT*>(this);
    // A pointer handed out through COM carries its own reference, which the receiver releases.
    AddRef();
    return com::S_OK;
  }

 private:
  // Shared ownership keeps the items alive after the collection has moved them into its template,
  // so a running for-each can finish.
  std::shared_ptr<PendingItems> items_;
  // Index of the next item to hand out; equal to size() at the end.
  std::size_t pos_;
};

}  // namespace

TemplateCollection::TemplateCollection() : template_(com::MakeObject<CollectionTemplate>()) {
  template_->Initialize();
}

// Pairs with the Initialize call in the constructor.
TemplateCollection::~TemplateCollection() { template_->Terminate(); }

void TemplateCollection::SetPending(std::shared_ptr<PendingItems> items) {
  if (template_->Count() != 0 || pending_) com::Raise(5, "Benivo.TemplateCollection", "The collection is not empty.");
  // A null or empty set is not kept, so a pending_ that is set holds at least one item, and the
  // template answers for an empty collection.
  if (items && items->size() > 0) pending_ = std::move(items);
}

// Moves the collection from pending items to the template, once; after that every call is simply
// forwarded. It is const because reading members such as SortedItems and Items need it too.
// Members that change the collection must call it first, or the template would work without the
// pending items.
void TemplateCollection::Materialize() const {
  if (!pending_) return;
  // Taken out before the loop, so pending_ is already null while items are made and added, and a
  // call that comes back to this collection meanwhile goes to the template.
  const std::shared_ptr<PendingItems> items = std::move(pending_);
  pending_.reset();
  for (std::size_t i = 0; i < items->size(); ++i) {
    Variant key(items->Key(i));
    template_->Add(items->Item(i), key);
  }
}

void TemplateCollection::Add(const Variant& oObject, Variant& sKey) {
  // The pending items go in first, so the new one follows them in order.
  Materialize();
  template_->Add(oObject, sKey);
}

// Pending: what the template's keyed collection would answer, without adding the items to it.
Variant TemplateCollection::Item(const Variant& vntIndex) const {
  if (!pending_) return template_->Item(vntIndex);
  const Variant& index = vntIndex.Deref();
  if (index.IsString()) {
    // A text index is read as a stored key, not as a position: "FK=12" looks for key 12, while
    // "12" has no prefix and raises error 5.
    const auto key = KeyOfStored(index.RawString());
    const auto position = key ? pending_->Find(*key) : std::nullopt;
    if (!position) com::Raise(5);
    return pending_->Item(*position);
  }
  // Numbers round the way the language converts to Long (half to even).
  const double n = std::nearbyint(index.ToDouble());
  // Positions count from 1. An index of 2.5 rounds to 2 and gives the second item; 0.5 rounds to 0
  // and raises error 9. The condition is negated as a whole so that NaN, which fails every
  // comparison, is refused before the cast.
  if (!(n >= 1 && n <= static_cast<double>(pending_->size()))) com::Raise(9);
  return pending_->Item(static_cast<std::size_t>(n) - 1);
}

// Unlike Item, an unknown key gives an Empty value here and not an error.
Variant TemplateCollection::ItemByKey(const Variant& vntKey) const {
  if (!pending_) return template_->ItemByKey(vntKey);
  std::optional<std::int32_t> key;
  try {
    key = KeyOfStored(CollectionTemplate::StoredKey(vntKey));
  } catch (const com::ComError&) {
    // A key that cannot be put in stored form matches no item, so it counts as not found.
    return {};
  }
  const auto position = key ? pending_->Find(*key) : std::nullopt;
  return position ? pending_->Item(*position) : Variant();
}

Variant TemplateCollection::SortedItems() const {
  Materialize();
  return template_->SortedItems();
}

std::int32_t TemplateCollection::Count() const {
  // Answered from the pending set, so asking for the count makes no items.
  return pending_ ? static_cast<std::int32_t>(pending_->size()) : template_->Count();
}

void TemplateCollection::Remove(const Variant& vntIndex) {
  Materialize();
  template_->Remove(vntIndex, Variant(true));
}

void TemplateCollection::RemoveByKey(const Variant& vntKey, const Variant& AddToDeleted) {
  Materialize();
  template_->RemoveByKey(vntKey, AddToDeleted);
}

void TemplateCollection::RemoveAll() {
  // Even items about to go are added first, because the template can only remove what it holds.
  Materialize();
  template_->RemoveAll();
}

com::ComPtr<com::IEnumVARIANT> TemplateCollection::NewEnum() const {
  // For-each over pending items does not fill the template; the enumerator makes each item as it
  // gets there.
  return pending_ ? PendingEnum::Create(pending_, 0) : template_->NewEnum();
}

com::ComPtr<com::Collection> TemplateCollection::Items() const {
  Materialize();
  return template_->Items();
}

void TemplateCollection::Move(const Variant& vntIndex, std::int32_t Sort, std::int32_t Direction) {
  Materialize();
  template_->Move(vntIndex, Sort, Direction);
}

void TemplateCollection::MoveByKey(const Variant& vntKey, std::int32_t Sort, std::int32_t Direction) {
  Materialize();
  template_->MoveByKey(vntKey, Sort, Direction);
}

void TemplateCollection::Sort(const std::string& SortColumn) {
  Materialize();
  template_->Sort(SortColumn);
}

const com::DispatchTable& TemplateCollection::Members() {
  using T = TemplateCollection;
  // Built on the first call and shared by all instances. DISPID_VALUE makes Item the default
  // member, and DISPID_NEWENUM is what for-each asks for.
  static const auto table = com::DispatchTable::Build<T>("TemplateCollection")
                                .Method("Add", &T::Add)
                                .Method("Item", &T::Item, com::DISPID_VALUE)
                                .Method("ItemByKey", &T::ItemByKey)
                                .Get("SortedItems", &T::SortedItems)
                                .Get("Count", &T::Count)
                                .Method("Remove", &T::Remove)
                                .Method("RemoveByKey", &T::RemoveByKey)
                                .Method("RemoveAll", &T::RemoveAll)
                                // The enumerator answers by its name as well as for for-each.
                                .Get("NewEnum", &T::NewEnum, com::DISPID_NEWENUM)
                                .Get("DeletedItems", &T::DeletedItems)
                                .Get("Items", &T::Items)
                                .Method("Move", &T::Move)
                                .Method("MoveByKey", &T::MoveByKey)
                                .Method("Sort", &T::Sort)
                                .Done();
  return table;
}

}  // namespace benivo
