// ListItem and ListItems (see ListItems.h). The sort array records items as they are added and
// is left alone by removals; sorting normalises the sort values through Info (so every item of
// the range is marked dirty), reads each value once and converts it when a comparison first
// needs it, so a value that does not convert stops the sort where it is.
#include "procedures/ListItems.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "procedures/text.h"
#include "procedures/value_reading.h"

namespace benivo {

using com::Variant;

namespace {

constexpr std::size_t kSortSlack = 100;  // positions the array gets past the count when it is set

ListItem* AsListItem(const Variant& item) {
  return item.IsObject() ? dynamic_cast<ListItem*>(item.RawDispatch()) : nullptr;
}

std::string InfoOf(const Variant& item, const std::string& key) {
  if (ListItem* li = AsListItem(item)) return li->Info(Variant(key));
  return com::Get(item, "Info", key).ToString();
}

// Writes a sort value back through the item's Info, which marks it dirty.
void PutSortValue(const Variant& item, const std::string& key, const std::string& value) {
  if (ListItem* li = AsListItem(item)) return li->SetInfo(Variant(key), Variant(value));
  com::Put(item, "Info", key, value);
}

// A key's text: a whole number's digits written here (as its conversion to text writes them,
// without the conversion's Variants: a mailing's start adds 100,000 items), anything else
// converted.
std::string KeyText(const Variant& key) {
  switch (key.Deref().vt()) {
    case com::VT_I1: case com::VT_UI1: case com::VT_I2: case com::VT_UI2: case com::VT_I4: case com::VT_UI4:
    case com::VT_I8: case com::VT_INT: case com::VT_UINT: {
      char digits[24];
      return std::string(digits, std::to_chars(digits, digits + sizeof digits, key.RawInt()).ptr);
    }
    default: return key.ToString();
  }
}

// `text` is the key's text, which a ListItem takes as it is.
void SetKeyOf(const Variant& item, const Variant& key, const std::string& text) {
  if (ListItem* li = AsListItem(item)) return li->SetKey(text);
  com::Put(item, "Key", key);
}

std::string GivenText(const Variant& v) { return v.IsMissing() || v.IsEmpty() ? std::string() : v.ToString(); }

// One column of Sort: the Info key and the type code ("4" date, "7"/"8" number, else text).
struct SortColumn {
  std::string key;
  std::string type = "1";
  bool given = false;
};

SortColumn ParseColumn(const Variant& spec) {
  SortColumn c;
  if (spec.IsMissing()) return c;
  c.given = true;
  const std::string text = spec.ToString();
  const auto sep = text.find("##");
  if (sep == std::string::npos) {
    c.key = text;
    return c;
  }
  c.key = text.substr(0, sep);
  const auto rest = text.substr(sep + 2);
  c.type = rest.substr(0, rest.find("##"));
  return c;
}

// A sort value read once: a number for dates and numbers, upper-cased text otherwise.
struct SortValue {
  double number = 0;
  std::string text;
};

SortValue ReadSortValue(const std::string& raw, const std::string& type) {
  SortValue v;
  const std::string upper = com::ToUpper(raw);
  if (type == "4" || type == "7" || type == "8") {
    const std::string t = TrimBlanks(upper);
    if (t.empty()) return v;  // the zero date, or 0
    const bool ok = type == "4" ? com::ParseDate(t, v.number) : com::ParseNumber(t, v.number);
    if (!ok) com::RaiseTypeMismatch();
    return v;
  }
  v.text = upper;
  return v;
}

int CompareValue(const SortValue& a, const SortValue& b, const std::string& type) {
  if (type == "4" || type == "7" || type == "8") return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  return com::CompareBinary(a.text, b.text);
}

}  // namespace

// ---- ListItem ----

std::string ListItem::Info(const Variant& key) const {
  if (!info_ && !rows_) return {};
  const std::string k = key.ToString();
  if (info_)
    if (auto it = info_->find(k); it != info_->end()) return it->second;
  if (!rows_) return {};
  if (std::optional<std::string> shared = rows_->Find(row_, k)) return std::move(*shared);
  auto it = under_.find(k);
  return it == under_.end() ? std::string() : it->second;
}

bool ListItem::HasInfo(const std::string& key) const {
  if (info_ && info_->find(key) != info_->end()) return true;
  return rows_ && (rows_->Find(row_, key) || under_.find(key) != under_.end());
}

void ListItem::ShareInfo(std::shared_ptr<const InfoRows> rows, std::size_t row) {
  if (!rows) return;
  if (rows_) {
    // What the item shows now lies under the new row: the earlier row over what lay under it,
    // the values stored since over both.
    rows_->ForEach(row_, [&](std::string_view key, std::string text) { under_[std::string(key)] = std::move(text); });
    if (info_)
      for (auto& [key, value] : *info_) under_[key] = std::move(value);
  } else if (info_) {
    under_ = std::move(*info_);
  }
  info_.reset();
  rows_ = std::move(rows);
  row_ = row;
}

void ListItem::ClearInfo() {
  info_.reset();
  rows_.reset();
  under_.clear();
}

void ListItem::SetInfo(const Variant& key, const Variant& value) {
  try {
    std::string k = key.ToString(), v = value.ToString();
    if (!info_) info_.emplace();
    (*info_)[k] = std::move(v);
  } catch (const com::ComError&) {
    // A key or value without a text form leaves the map as it was; the item is marked anyway.
  }
  isDirty_ = true;
}

void ListItem::PutInfoQuiet(const std::string& key, const std::string& value) {
  if (!info_) info_.emplace();
  (*info_)[key] = value;
}

com::ComPtr<ListItems> ListItem::Items() {
  if (!items_) items_ = com::MakeObject<ListItems>();
  return items_;
}

const com::DispatchTable& ListItem::Table() const {
  using L = ListItem;
  static const auto table = com::DispatchTable::Build<L>("ListItem")
                                .Property("IsNew", &L::IsNew, &L::SetIsNew)
                                .Property("IsDirty", &L::IsDirty, &L::SetIsDirty)
                                .Property("id", &L::id, &L::SetId)
                                .Property("FKEntityId", &L::FKEntityId, &L::SetFKEntityId)
                                .Property("FKListId", &L::FKListId, &L::SetFKListId)
                                .Property("EntityType", &L::EntityType, &L::SetEntityType)
                                .Property("Display", &L::Display, &L::SetDisplay)
                                .Property("FriendlyDisplay", &L::FriendlyDisplay, &L::SetFriendlyDisplay)
                                .Property("Description", &L::Description, &L::SetDescription)
                                .Property("Description2", &L::Description2, &L::SetDescription2)
                                .Property("Info", &L::Info, &L::SetInfo)
                                .Get("Items", &L::Items)
                                .Method("ClearInfo", &L::ClearInfo)
                                .Property("Active", &L::Active, &L::SetActive)
                                .Property("Visible", &L::Visible, &L::SetVisible)
                                .Property("Key", &L::Key, &L::SetKey)
                                .Done();
  return table;
}

// ---- ListItems ----

ListItems::ListItems()
    : items_(com::MakeObject<com::Collection>()), deleted_(com::MakeObject<com::Collection>()) {}

std::int32_t ListItems::AddUnderFreeNegativeKey(const Variant& item) {
  std::int32_t k = autoFloor_ + 1;
  while (items_->Exists("FK=-" + std::to_string(k))) ++k;
  items_->Add(item, "FK=-" + std::to_string(k));
  if (k == autoFloor_ + 1) {
    autoFloor_ = k;
    while (items_->Exists("FK=-" + std::to_string(autoFloor_ + 1))) ++autoFloor_;
  }
  return -k;
}

void ListItems::Add(const Variant& oObject, Variant& sKey, Variant& CreateSortArray) {
  bool autoKey = false;
  if (sKey.IsMissing()) {
    items_->Add(oObject);
  } else {
    // Keys are ids: text that does not read as a number is refused before anything changes.
    const bool name = sKey.IsString() && !com::IsNumeric(sKey);
    if (name && !textKeys_) com::RaiseTypeMismatch(std::string(ErrorSource()));
    if (!name && sKey.ToDouble() == 0) {
      autoKey = true;
      sKey = Variant(AddUnderFreeNegativeKey(oObject));
      SetKeyOf(oObject, sKey, KeyText(sKey));
    } else {
      // The key's text once, for the item and for its place.
      const std::string text = KeyText(sKey);
      SetKeyOf(oObject, sKey, text);
      items_->Add(oObject, "FK=" + text);
    }
  }
  if (!OptionalFlag(CreateSortArray, true)) return;
  const std::size_t count = items_->Count();
  if (!sorted_) {
    if (count != 1) {
      if (autoKey) return;  // the item simply stays out of the sort array
      com::Raise(9, std::string(ErrorSource()));
    }
    sorted_.emplace();
  }
  // Positions 0 … count + 100, keeping what fits: set afresh at the first item, grown when full.
  if (count == 1 || count >= sorted_->size()) sorted_->resize(count + kSortSlack + 1);
  (*sorted_)[count] = oObject;
}

Variant ListItems::Item(const Variant& vntIndex) const { return items_->Lookup(vntIndex); }

Variant ListItems::ItemByKey(const Variant& vntKey) const {
  try {
    const Variant* found = items_->Find("FK=" + vntKey.ToString());
    return found ? *found : Variant();
  } catch (const com::ComError&) {
    return {};
  }
}

ListItem* ListItems::FindListItem(std::string_view key, std::size_t& hint) const {
  std::string stored = "FK=";
  stored += key;
  const Variant* found = nullptr;
  if (hint < items_->Count())
    if (const auto at = items_->KeyOf(hint + 1); at && com::EqualsNoCase(*at, stored)) found = items_->begin() + hint;
  if (!found) found = items_->Find(stored);
  if (!found) return nullptr;
  hint = static_cast<std::size_t>(found - items_->begin()) + 1;
  return found->IsObject() ? dynamic_cast<ListItem*>(found->RawDispatch()) : nullptr;
}

Variant ListItems::SortedItems() const {
  if (!sorted_) return Variant(com::SafeArray::FromVector({}));
  return Variant(com::SafeArray::FromVector(*sorted_));
}

void ListItems::RemoveAt(std::size_t position, bool toDeleted) {
  Variant item = items_->Item(position);
  if (auto key = items_->KeyOf(position); key && key->rfind("FK=-", 0) == 0) {
    const std::int32_t k = std::atoi(std::string(key->substr(4)).c_str());
    if (k > 0 && k <= autoFloor_) autoFloor_ = k - 1;
  }
  items_->Remove(position);  // the sort array keeps its positions as they are
  if (toDeleted) deleted_->Add(item);
}

void ListItems::Remove(const Variant& vntIndexKey, const Variant& AddToDeleted) {
  items_->Lookup(vntIndexKey);  // raises for an absent position or key
  const std::size_t position = vntIndexKey.IsString() ? items_->IndexOf(vntIndexKey.RawString())
                                                      : static_cast<std::size_t>(vntIndexKey.ToInt32());
  RemoveAt(position, OptionalFlag(AddToDeleted, true));
}

void ListItems::RemoveByKey(const Variant& vntKey, const Variant& AddToDeleted) {
  const std::string key = "FK=" + vntKey.ToString();
  items_->Item(key);  // raises for an absent key
  RemoveAt(items_->IndexOf(key), OptionalFlag(AddToDeleted, true));
}

void ListItems::RemoveAll() {
  while (items_->Count() > 0) RemoveAt(1, true);
}

namespace {

// The sort array's range being sorted, with each item's sort values: the texts read once after
// the normalisation, each converted to its column's type the first time a comparison needs it
// (so a value that does not convert fails at the comparison that reads it, the range as far
// sorted as it got).
class RangeSorter {
 public:
  struct Entry {
    Variant item;
    std::string raw[3];
    std::optional<SortValue> value[3];
  };

  RangeSorter(std::vector<Entry>& entries, const SortColumn (&cols)[3]) : a_(entries), cols_(cols) {}

  // Quicksort of positions lo to hi (1-based), the pivot taken from the middle and kept at lo
  // while the range is split.
  void SortRange(std::ptrdiff_t lo, std::ptrdiff_t hi) {
    if (hi <= lo) return;
    const std::ptrdiff_t mid = (lo + hi) / 2;
    std::swap(At(mid), At(lo));
    std::ptrdiff_t i = lo + 1, j = hi;
    do {
      while (i < j && Compare(At(i), At(lo)) <= 0) ++i;
      while (Compare(At(j), At(lo)) > 0) --j;
      if (i < j) std::swap(At(i), At(j));
    } while (i < j);
    std::swap(At(lo), At(j));
    if (lo < j - 1) SortRange(lo, j - 1);
    if (j + 1 < hi) SortRange(j + 1, hi);
  }

 private:
  Entry& At(std::ptrdiff_t position) { return a_[static_cast<std::size_t>(position - 1)]; }

  const SortValue& ValueOf(Entry& e, int c) {
    if (!e.value[c]) e.value[c] = ReadSortValue(e.raw[c], cols_[c].type);
    return *e.value[c];
  }

  // The first of the three columns whose values differ decides; all equal compares equal.
  int Compare(Entry& a, Entry& b) {
    for (int c = 0; c < 3; ++c) {
      const SortValue& x = ValueOf(a, c);
      const SortValue& y = ValueOf(b, c);
      if (int r = CompareValue(x, y, cols_[c].type)) return r;
    }
    return 0;
  }

  std::vector<Entry>& a_;
  const SortColumn (&cols_)[3];
};

}  // namespace

void ListItems::Sort(const Variant& SortColumn1, const Variant& SortColumn2, const Variant& SortColumn3) {
  const SortColumn cols[3] = {ParseColumn(SortColumn1), ParseColumn(SortColumn2), ParseColumn(SortColumn3)};
  const std::size_t count = items_->Count();
  std::vector<RangeSorter::Entry> entries;
  entries.reserve(count);
  // Each item's given columns are normalised through Info (trimmed, a blank as " "); a column
  // not given reads the empty key and compares as text.
  for (std::size_t p = 1; p <= count; ++p) {
    if (!sorted_ || p >= sorted_->size()) com::Raise(9, std::string(ErrorSource()));
    RangeSorter::Entry e;
    e.item = (*sorted_)[p];
    for (int c = 0; c < 3; ++c) {
      std::string value = InfoOf(e.item, cols[c].key);
      if (cols[c].given) {
        value = TrimBlanks(value);
        if (value.empty()) value = " ";
        PutSortValue(e.item, cols[c].key, value);
      }
      e.raw[c] = std::move(value);
    }
    entries.push_back(std::move(e));
  }
  // Whatever the sort got to is what the array holds, also when a value fails to convert.
  struct WriteBack {
    std::vector<RangeSorter::Entry>& entries;
    std::vector<Variant>& array;
    ~WriteBack() {
      for (std::size_t p = 1; p <= entries.size(); ++p) array[p] = entries[p - 1].item;
    }
  };
  if (count < 2) return;
  WriteBack back{entries, *sorted_};
  RangeSorter(entries, cols).SortRange(1, static_cast<std::ptrdiff_t>(count));
}

void ListItems::SortCollection(const Variant& InfoValue, Variant& PropertyName, Variant& KeyField,
                               Variant& blnCompareNumeric) {
  const std::string info = GivenText(InfoValue), property = GivenText(PropertyName), keyField = GivenText(KeyField);
  const bool numeric = OptionalFlag(blnCompareNumeric, false);
  struct Row {
    Variant item;
    std::string value, key;
    double number = 0;
  };
  std::vector<Row> rows;
  rows.reserve(items_->Count());
  for (const Variant& item : items_->Items()) {
    Row row{item, {}, {}, 0};
    row.value = !info.empty() ? InfoOf(item, info) : com::Get(item, property).ToString();
    row.key = !keyField.empty() ? InfoOf(item, keyField) : row.value;
    if (numeric) row.number = LeadingNumber(row.value);
    rows.push_back(std::move(row));
  }
  // Inserting each item before the first greater one is a stable ascending sort.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    return numeric ? a.number < b.number : com::CompareBinary(a.value, b.value) < 0;
  });
  auto rebuilt = com::MakeObject<com::Collection>();
  for (Row& row : rows) rebuilt->Add(std::move(row.item), "FK=" + row.key);  // a duplicate: 457, nothing replaced
  items_ = rebuilt;
  autoFloor_ = 0;
}

const com::DispatchTable& ListItems::Table() const {
  using L = ListItems;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<L>("ListItems");
    return KeyedListMembers<L>(b, "NewEnum")
        .Get("DeletedItems", &L::DeletedItems)
        .Method("Sort", &L::Sort)
        .Method("SortCollection", &L::SortCollection)
        .Done();
  }();
  return table;
}

}  // namespace benivo
