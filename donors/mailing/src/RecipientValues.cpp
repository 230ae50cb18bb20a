// The recipients' shared merge values (see RecipientValues.h).
#include "RecipientValues.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "RecipientRows.h"
#include "com/error.h"

namespace donors::mailing {

namespace {

constexpr std::size_t kTextBlock = 256 * 1024;

std::string Digits(std::int64_t number) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
  // out of room here. It writes no terminator; the returned pointer marks the end.
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

}  // namespace

RecipientValues::RecipientValues(std::vector<std::string> keys, std::size_t rows)
    : keys_(std::move(keys)), column_(keys_.size(), kOwn), ownAt_(keys_.size()), ownCount_(keys_.size()), expected_(rows) {
  // Walking backwards puts the highest cell first in each key's list: keys {display, address,
  // Display} give {2, 0} under display, so cell 0 answers only while cell 2 has no value.
  for (std::size_t i = keys_.size(); i-- > 0;) byKey_[keys_[i]].push_back(static_cast<std::uint32_t>(i));
  for (std::size_t i = 0; i < keys_.size(); ++i) ownAt_[i] = i;
}

void RecipientValues::ReadFrom(ado::RowBlock block, const std::vector<std::size_t>& columns) {
  block_ = std::move(block);
  ownCount_ = 0;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    column_[i] = i < columns.size() ? columns[i] : kOwn;
    // Copied cells are numbered without gaps: columns {kOwn, 5, kOwn} give places {0, kOwn, 1} and
    // a row width of 2 in own_.
    ownAt_[i] = column_[i] == kOwn ? ownCount_++ : kOwn;
  }
}

std::size_t RecipientValues::AddRow(std::size_t blockRow) {
  // Reserving waits for the first row because ReadFrom may still change ownCount_. From then on
  // the width must stay fixed, since own_ is indexed by row * ownCount_.
  if (rows_.empty()) {
    rows_.reserve(expected_);
    own_.reserve(expected_ * ownCount_);
  }
  rows_.push_back({static_cast<std::uint32_t>(blockRow), 0});
  // New entries start as kAbsent, so a cell passed without a write reads as no value.
  own_.resize(own_.size() + ownCount_);
  return rows_.size() - 1;
}

void RecipientValues::PutText(std::size_t cell, std::string_view text) {
  Own& c = Last(cell);
  c.kind = Own::kText;
  c.size = static_cast<std::uint32_t>(text.size());
  // A text that does not fit leaves the current block's rest unused. One of 300000 bytes gets a
  // block of exactly that size, and left_ ends at 0.
  if (text.size() > left_) {
    const std::size_t bytes = std::max(kTextBlock, text.size());
    texts_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    next_ = texts_.back().get();
    left_ = bytes;
  }
  // next_ is still null when the very first text is empty, and memcpy must not be given a null
  // pointer.
  if (!text.empty()) std::memcpy(next_, text.data(), text.size());
  c.text = next_;
  next_ += text.size();
  left_ -= text.size();
  Reach(cell);
}

void RecipientValues::PutWhole(std::size_t cell, std::int64_t number) {
  Own& c = Last(cell);
  c.kind = Own::kWhole;
  c.whole = number;
  Reach(cell);
}

std::optional<std::string> RecipientValues::Text(std::size_t row, std::size_t cell) const {
  const Row& r = rows_[row];
  // A block column is filled before the copy comes to it; this check hides it until then.
  if (cell >= r.reached) return std::nullopt;
  if (const std::size_t column = column_[cell]; column != kOwn) {
    const com::VARTYPE kind = block_.Kind(r.blockRow, column);
    if (kind == com::VT_NULL) return std::nullopt;
    if (kind == com::VT_BSTR) return std::string(block_.Text(r.blockRow, column));
    if (IsWholeKind(kind)) return Digits(block_.Int(r.blockRow, column));
    try {
      return block_.Value(r.blockRow, column).ToString();
    } catch (const com::ComError&) {
      return std::nullopt;  // no text form: the key keeps what the item held
    }
  }
  const Own& c = own_[row * ownCount_ + ownAt_[cell]];
  if (c.kind == Own::kAbsent) return std::nullopt;
  if (c.kind == Own::kText) return std::string(c.text, c.size);
  return Digits(c.whole);
}

std::optional<std::string> RecipientValues::Find(std::size_t row, std::string_view key) const {
  const auto it = byKey_.find(key);
  if (it == byKey_.end()) return std::nullopt;
  for (std::uint32_t cell : it->second)
    if (std::optional<std::string> text = Text(row, cell)) return text;
  return std::nullopt;
}

void RecipientValues::ForEach(std::size_t row,
                              const std::function<void(std::string_view key, std::string text)>& each) const {
  // Stopping at the first cell with a value hands over each key at most once, in the map's
  // unspecified order.
  for (const auto& [key, cells] : byKey_)
    for (std::uint32_t cell : cells)
      if (std::optional<std::string> text = Text(row, cell)) {
        each(key, std::move(*text));
        break;
      }
}

}  // namespace donors::mailing
