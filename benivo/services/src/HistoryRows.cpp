// History query rows into entries (see history_rows.h).
//
// A history list can run to tens of thousands of rows while a page shows a few of them, so the
// collection holds the record set's rows (typed cells, no Variant per value) and the position of
// each id, and an entry is made the first time it is asked for. What decides the result (which
// rows are visible, their order and keys) is settled while the rows are read, so the collection
// answers Count, Item, ItemByKey and For Each as if every entry had been added.
#include <limits>
#include <unordered_map>

#include "com/error.h"
#include "history_rows.h"
#include "store.h"

namespace benivo::history {

using com::Variant;

namespace {

// The text of a column value: numbers without the general conversion, which the loop would
// otherwise pay for on every code of every row.
std::string TextOf(const Variant& v) {
  switch (v.Deref().vt()) {
    case com::VT_I2:
    case com::VT_I4:
    case com::VT_I8:
      return std::to_string(v.RawInt());
    case com::VT_BSTR:
      return v.RawString();
    default:
      return v.ToString();
  }
}

// The money rule: a money row is visible when the user may view donations, asked once, when the
// first money row comes.
class MoneyRule {
 public:
  bool Visible(std::int32_t target) {
    if (!IsMoneyTarget(target)) return true;
    if (allowed_ < 0) allowed_ = services::IsAllowed("donations/view") ? 1 : 0;
    return allowed_ == 1;
  }

 private:
  int allowed_ = -1;  // unknown until asked
};

bool IsWhole(com::VARTYPE kind) {
  return kind == com::VT_I1 || kind == com::VT_I2 || kind == com::VT_I4 || kind == com::VT_I8 || kind == com::VT_UI1 ||
         kind == com::VT_UI2 || kind == com::VT_UI4;
}

// A value the plain form reads as a 32-bit whole number without conversion.
bool IsInt32(const ado::RowBlock::Typed& v) {
  return IsWhole(v.kind) && v.integer >= std::numeric_limits<std::int32_t>::min() &&
         v.integer <= std::numeric_limits<std::int32_t>::max();
}

// The visible rows of a block whose cells are all of the plain kinds, with the position of each
// id; the ids are distinct and none is 0.
class HistoryRows final : public PendingItems {
 public:
  HistoryRows(ado::RowBlock rows, const Columns& c, std::vector<std::uint32_t> visible, std::vector<std::int32_t> ids)
      : rows_(std::move(rows)), c_(c), visible_(std::move(visible)), ids_(std::move(ids)), made_(visible_.size()) {}

  // Builds the key index; false when two rows share an id.
  bool Index() {
    if (ids_.empty()) return true;
    std::int32_t low = std::numeric_limits<std::int32_t>::max(), high = std::numeric_limits<std::int32_t>::min();
    for (const std::int32_t id : ids_) {
      low = std::min(low, id);
      high = std::max(high, id);
    }
    const std::int64_t span = static_cast<std::int64_t>(high) - low + 1;
    if (span <= static_cast<std::int64_t>(4 * visible_.size() + 64)) {  // ids close together: a table
      low_ = low;
      dense_.assign(static_cast<std::size_t>(span), kNone);
      for (std::size_t i = 0; i < visible_.size(); ++i) {
        std::uint32_t& slot = dense_[static_cast<std::size_t>(Key(i) - low)];
        if (slot != kNone) return false;
        slot = static_cast<std::uint32_t>(i);
      }
      return true;
    }
    sparse_.reserve(visible_.size());
    for (std::size_t i = 0; i < visible_.size(); ++i)
      if (!sparse_.emplace(Key(i), static_cast<std::uint32_t>(i)).second) return false;
    return true;
  }

  std::size_t size() const override { return visible_.size(); }

  std::int32_t Key(std::size_t position) const override { return ids_[position]; }

  std::optional<std::size_t> Find(std::int32_t key) const override {
    if (!dense_.empty()) {
      const std::int64_t at = static_cast<std::int64_t>(key) - low_;
      if (at < 0 || at >= static_cast<std::int64_t>(dense_.size()) || dense_[static_cast<std::size_t>(at)] == kNone)
        return std::nullopt;
      return dense_[static_cast<std::size_t>(at)];
    }
    auto it = sparse_.find(key);
    if (it == sparse_.end()) return std::nullopt;
    return it->second;
  }

  Variant Item(std::size_t position) override {
    auto& entry = made_[position];
    if (!entry) entry = Make(visible_[position]);
    return Variant(entry);
  }

 private:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  // A column's text as the eager form gives it (TextOf), or nothing for Null.
  bool Text(std::size_t r, std::size_t c, std::string& out) const {
    switch (rows_.Kind(r, c)) {
      case com::VT_NULL: return false;
      case com::VT_I2:
      case com::VT_I4:
      case com::VT_I8: out = std::to_string(rows_.Int(r, c)); return true;
      case com::VT_BSTR: out = rows_.Text(r, c); return true;
      default: out = TextOf(rows_.Value(r, c)); return true;
    }
  }

  com::ComPtr<HistoryEntry> Make(std::size_t r) const {
    auto entry = com::MakeObject<HistoryEntry>();
    entry->SetId(static_cast<std::int32_t>(rows_.Int(r, c_.id)));
    if (!rows_.IsNull(r, c_.user)) entry->SetUserId(static_cast<std::int32_t>(rows_.Int(r, c_.user)));
    std::string text;
    if (Text(r, c_.name, text)) entry->SetUsername(text);
    if (Text(r, c_.source, text)) entry->SetSource(text);
    if (Text(r, c_.group, text)) entry->SetGroup(text);
    if (Text(r, c_.action, text)) entry->SetAction(text);
    if (Text(r, c_.target, text)) entry->SetTarget(text);
    if (Text(r, c_.description, text)) entry->SetDescription(text);
    if (!rows_.IsNull(r, c_.date)) entry->SetEntryDate(com::Date{rows_.Real(r, c_.date)});
    entry->SetIsNew(false);
    entry->SetIsDirty(false);
    return entry;
  }

  ado::RowBlock rows_;
  Columns c_;
  std::vector<std::uint32_t> visible_;  // rows of rows_, in collection order
  std::vector<std::int32_t> ids_;       // their ids
  std::vector<com::ComPtr<HistoryEntry>> made_;
  std::int32_t low_ = 0;
  std::vector<std::uint32_t> dense_;  // id - low_ → position, or kNone
  std::unordered_map<std::int32_t, std::uint32_t> sparse_;
};

com::ComPtr<HistoryEntries> EagerEntries(const ado::RowBlock& rows, const Columns& c, MoneyRule& money) {
  auto result = com::MakeObject<HistoryEntries>();
  // An entry joined twice comes in two neighbouring rows (same date, same id).
  bool first = true;
  std::int32_t previous = 0;
  for (std::size_t r = 0; r < rows.rows(); ++r) {
    const Variant target = rows.Value(r, c.target);
    // A row without a target counts as target 0, the column's default.
    if (!target.IsNull() && !money.Visible(target.ToInt32())) continue;
    auto entry = com::MakeObject<HistoryEntry>();
    if (const Variant v = rows.Value(r, c.id); !v.IsNull()) entry->SetId(v.ToInt32());
    if (const Variant v = rows.Value(r, c.user); !v.IsNull()) entry->SetUserId(v.ToInt32());
    if (const Variant v = rows.Value(r, c.name); !v.IsNull()) entry->SetUsername(TextOf(v));
    if (const Variant v = rows.Value(r, c.source); !v.IsNull()) entry->SetSource(TextOf(v));
    if (const Variant v = rows.Value(r, c.group); !v.IsNull()) entry->SetGroup(TextOf(v));
    if (const Variant v = rows.Value(r, c.action); !v.IsNull()) entry->SetAction(TextOf(v));
    if (!target.IsNull()) entry->SetTarget(TextOf(target));
    if (const Variant v = rows.Value(r, c.description); !v.IsNull()) entry->SetDescription(TextOf(v));
    if (const Variant v = rows.Value(r, c.date); !v.IsNull()) entry->SetEntryDate(v.ToDate());
    entry->SetIsNew(false);
    entry->SetIsDirty(false);
    if (!first && entry->id() == previous) continue;
    first = false;
    previous = entry->id();
    Variant key(entry->id());
    result->Add(Variant(entry), key);
  }
  return result;
}

}  // namespace

bool IsMoneyTarget(std::int32_t target) {
  return target == 8 || target == 9 || target == 10 || target == 11 || target == 13;
}

Columns ColumnsOf(const ado::Recordset& rs) {
  using services::ColumnIndex;
  return Columns{ColumnIndex(rs, "Id"),     ColumnIndex(rs, "UserId"), ColumnIndex(rs, "fullname"),
                 ColumnIndex(rs, "Source"), ColumnIndex(rs, "Group"),  ColumnIndex(rs, "Action"),
                 ColumnIndex(rs, "Target"), ColumnIndex(rs, "Description"), ColumnIndex(rs, "EntryDate")};
}

com::ComPtr<HistoryEntries> EagerEntries(const ado::RowBlock& rows, const Columns& c) {
  MoneyRule money;
  return EagerEntries(rows, c, money);
}

com::ComPtr<HistoryEntries> Entries(const ado::RowBlock& rows, const Columns& c) {
  // One pass settles the result: the visible rows and their ids. The plain form needs ids and
  // users that are whole numbers (ids never Null or 0), targets whole numbers and dates dates;
  // any other row gives the eager form, which asks no right a second time.
  MoneyRule money;
  std::vector<std::uint32_t> visible;
  std::vector<std::int32_t> ids;
  visible.reserve(rows.rows());
  ids.reserve(rows.rows());
  const std::size_t read[] = {c.id, c.user, c.target, c.date};
  ado::RowBlock::Typed got[4];
  const auto &id = got[0], &user = got[1], &target = got[2], &date = got[3];
  for (std::size_t r = 0; r < rows.rows(); ++r) {
    rows.Read(r, read, got);
    const bool plain = IsInt32(id) && id.integer != 0 && (user.kind == com::VT_NULL || IsInt32(user)) &&
                       (target.kind == com::VT_NULL || IsInt32(target)) &&
                       (date.kind == com::VT_NULL || date.kind == com::VT_DATE);
    if (!plain) return EagerEntries(rows, c, money);
    if (target.kind != com::VT_NULL && !money.Visible(static_cast<std::int32_t>(target.integer))) continue;
    // An entry joined twice comes in two neighbouring rows (same date, same id).
    const auto entryId = static_cast<std::int32_t>(id.integer);
    if (!ids.empty() && entryId == ids.back()) continue;
    visible.push_back(static_cast<std::uint32_t>(r));
    ids.push_back(entryId);
  }
  auto result = com::MakeObject<HistoryEntries>();
  auto pending = std::make_shared<HistoryRows>(rows, c, std::move(visible), std::move(ids));
  if (!pending->Index()) return EagerEntries(rows, c, money);
  result->SetPending(std::move(pending));
  return result;
}

}  // namespace benivo::history
