// The donors collection over two runtime collections (entries and deleted entries) in the
// language's error flavour: bad positions 9, unknown keys 5, duplicate keys 457.
#include "donors/Donors.h"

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

Donors::Donors()
    : items_(com::MakeObject<com::Collection>(com::CollectionErrors::Language)),
      deleted_(com::MakeObject<com::Collection>(com::CollectionErrors::Language)) {}

void Donors::Add(const com::Variant& oObject, com::Variant& sKey) {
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
  if (id != 0) return items_->Add(std::move(donor), KeyText(id));
  com::Variant key(id);
  Add(donor, key);
}

com::Variant Donors::ItemByKey(const com::Variant& vntKey) const {
  try {
    const com::Variant* found = items_->Find(benivo::CollectionTemplate::StoredKey(vntKey));
    return found ? *found : com::Variant();
  } catch (const com::ComError&) {
    return {};  // a key that is no text or number finds nothing
  }
}

void Donors::Remove(const com::Variant& vntIndex) {
  com::Variant item = items_->Lookup(vntIndex);
  if (vntIndex.Deref().IsString())
    items_->Remove(vntIndex.ToString());
  else
    items_->Remove(static_cast<std::size_t>(vntIndex.ToInt32()));
  deleted_->Add(std::move(item));
}

void Donors::RemoveByKey(const com::Variant& vntKey, const com::Variant& addToDeleted) {
  const std::string key = benivo::CollectionTemplate::StoredKey(vntKey);
  com::Variant item = items_->Item(key);
  items_->Remove(key);
  if (addToDeleted.IsMissing() || addToDeleted.ToBool()) deleted_->Add(std::move(item));
}

void Donors::RemoveAll() {
  // In order: every entry ends among the deleted items in its former order.
  for (const auto& item : items_->Items()) deleted_->Add(item);
  items_->Clear();
}

std::string Donors::ToString(com::Variant& sepChar) const {
  if (sepChar.IsMissing()) sepChar = com::Variant(std::string(", "));
  const std::string sep = sepChar.ToString();
  std::string out;
  for (const auto& item : items_->Items()) out += com::Get(item, "Display").ToString() + sep;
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
