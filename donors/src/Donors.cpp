// The donors collection over two runtime collections (entries and deleted entries) in the
// language's error flavour: bad positions 9, unknown keys 5, duplicate keys 457.
#include "donors/Donors.h"

#include "donors/Donor.h"

#include <charconv>
#include <cstring>

#include "com/error.h"
#include "com/late.h"
#include "procedures/CollectionTemplate.h"

namespace donors {

namespace {
// "FK=" and the id, without a heap string.
struct KeyText {
  explicit KeyText(std::int32_t key) {
    std::memcpy(text, "FK=", 3);
    size = static_cast<std::size_t>(std::to_chars(text + 3, text + sizeof text, key).ptr - text);
  }
  operator std::string_view() const { return {text, size}; }
  char text[16];
  std::size_t size;
};
}  // namespace

Donors::Donors() : items_(com::MakeObject<com::Collection>(com::CollectionErrors::Language)) {}

const com::ComPtr<com::Collection>& Donors::Deleted() const {
  if (!deleted_) deleted_ = com::MakeObject<com::Collection>(com::CollectionErrors::Language);
  return deleted_;
}

void Donors::KeyRows() const {
  if (unkeyed_.empty()) return;
  // The collection takes keys only with its entries: every entry goes out and back in order,
  // each with the key it had or its row's id.
  const std::size_t keyed = items_->Count() - unkeyed_.size();
  std::vector<std::string> keys;
  keys.reserve(keyed);
  for (std::size_t i = 1; i <= keyed; ++i) keys.emplace_back(items_->KeyOf(i).value_or(std::string_view()));
  std::vector<com::Variant> items = items_->TakeAll();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i >= keyed) {
      // A repeated id (which a table's key never gives) leaves the later entry without a key.
      if (const KeyText key(unkeyed_[i - keyed]); !items_->Exists(key))
        items_->Add(std::move(items[i]), key);
      else
        items_->Add(std::move(items[i]));
    } else if (!keys[i].empty())
      items_->Add(std::move(items[i]), keys[i]);
    else
      items_->Add(std::move(items[i]));
  }
  unkeyed_.clear();
}

com::Variant Donors::Item(const com::Variant& vntIndex) const {
  if (vntIndex.IsString()) KeyRows();
  return items_->Lookup(vntIndex);
}

void Donors::Add(const com::Variant& oObject, com::Variant& sKey) {
  KeyRows();
  if (sKey.IsMissing()) {
    items_->Add(oObject);
    return;
  }
  const std::int32_t key = sKey.ToInt32();
  if (key != 0) {
    items_->Add(oObject, KeyText(key));
    return;
  }
  // A provisional key: the first of -1, -2, … that no entry holds.
  std::int32_t provisional = -1;
  while (items_->Exists(KeyText(provisional))) --provisional;
  items_->Add(oObject, KeyText(provisional));
  sKey = com::Variant(provisional);
}

void Donors::AddUnderId(com::Variant donor, std::int32_t id) {
  KeyRows();
  if (id != 0) return items_->Add(std::move(donor), KeyText(id));
  com::Variant key(id);
  Add(donor, key);
}

void Donors::AddRowUnderId(com::Variant donor, std::int32_t id) {
  if (id == 0) return AddUnderId(std::move(donor), id);
  if (unkeyed_.empty()) unkeyed_.reserve(64);
  items_->Add(std::move(donor));
  unkeyed_.push_back(id);
}

com::Variant Donors::ItemByKey(const com::Variant& vntKey) const {
  KeyRows();
  try {
    const com::Variant* found = items_->Find(benivo::CollectionTemplate::StoredKey(vntKey));
    return found ? *found : com::Variant();
  } catch (const com::ComError&) {
    return {};  // a key that is no text or number finds nothing
  }
}

void Donors::Remove(const com::Variant& vntIndex) {
  KeyRows();
  com::Variant item = items_->Lookup(vntIndex);
  if (vntIndex.Deref().IsString())
    items_->Remove(vntIndex.ToString());
  else
    items_->Remove(static_cast<std::size_t>(vntIndex.ToInt32()));
  Deleted()->Add(std::move(item));
}

void Donors::RemoveByKey(const com::Variant& vntKey, const com::Variant& addToDeleted) {
  KeyRows();
  const std::string key = benivo::CollectionTemplate::StoredKey(vntKey);
  com::Variant item = items_->Item(key);
  items_->Remove(key);
  if (addToDeleted.IsMissing() || addToDeleted.ToBool()) Deleted()->Add(std::move(item));
}

void Donors::RemoveAll() {
  // In order: every entry ends among the deleted items in its former order.
  for (const auto& item : items_->Items()) Deleted()->Add(item);
  items_->Clear();
  unkeyed_.clear();
}

std::string Donors::ToString(com::Variant& sepChar) const {
  if (sepChar.IsMissing()) sepChar = com::Variant(std::string(", "));
  const std::string sep = sepChar.ToString();
  std::string out;
  // The entries are read as donors: an entry of another class is a type mismatch.
  for (const auto& item : items_->Items()) {
    const Donor* donor = item.IsObject() ? dynamic_cast<const Donor*>(item.RawDispatch()) : nullptr;
    if (!donor) com::RaiseTypeMismatch(std::string(ErrorSource()));
    out += com::Get(item, "Display").ToString() + sep;
  }
  if (!items_->empty() && !sep.empty() && out.size() >= sep.size() && out.compare(out.size() - sep.size(), sep.size(), sep) == 0)
    out.resize(out.size() - sep.size());
  return out;
}

const com::DispatchTable& Donors::Table() const {
  static const auto table = com::DispatchTable::Build<Donors>("Donors")
                                .Method("Add", &Donors::Add)
                                .Get("Item", &Donors::Item, com::DISPID_VALUE)
                                .Get("ItemByKey", &Donors::ItemByKey)
                                .Get("Count", &Donors::Count)
                                .Method("Remove", &Donors::Remove)
                                .Method("RemoveByKey", &Donors::RemoveByKey)
                                .Method("RemoveAll", &Donors::RemoveAll)
                                .Get("NewEnum", &Donors::NewEnum, com::DISPID_NEWENUM)
                                .Get("DeletedItems", &Donors::DeletedItems)
                                .Method("ToString", &Donors::ToString)
                                .Done();
  return table;
}

}  // namespace donors
