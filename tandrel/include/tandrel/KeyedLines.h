// The ordered store of the line collections whose members may have a text key: a member
// appended with a key is found by it (case ignored) as well as by its 1-based position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"

namespace tandrel {

// The state a line collection reports: its own, or while that is Clean, Dirty when a line is
// not Clean.
template <class Lines>
std::int32_t StateOfLines(std::int32_t own, const Lines& lines) {
  constexpr std::int32_t kClean = 2, kDirty = 3;
  if (own != kClean) return own;
  for (const auto& line : lines)
    if (line->ObjectState() != kClean) return kDirty;
  return kClean;
}

// A snapshot enumerator over the lines in order.
template <class Lines>
com::ComPtr<com::IEnumVARIANT> EnumOfLines(const Lines& lines) {
  std::vector<com::Variant> items(lines.begin(), lines.end());
  return com::MakeSnapshotEnum(std::move(items));
}

// The currency sum of one amount of every line, in order, as currency arithmetic adds, each
// amount taken away instead where `subtracts` says so for its line (a balance of debits and
// credits): a running sum beyond the currency range raises an overflow (6) with `source`, never
// a wrapped number.
template <class Lines, class Amount, class Subtracts>
com::Currency SumOfLines(const Lines& lines, Amount amount, Subtracts subtracts, const char* source) {
  std::int64_t sum = 0;
  for (const auto& line : lines) {
    const std::int64_t value = amount(*line).scaled;
    const bool overflow = subtracts(*line) ? __builtin_sub_overflow(sum, value, &sum)
                                           : __builtin_add_overflow(sum, value, &sum);
    if (overflow) com::RaiseOverflow(source);
  }
  return com::Currency{sum};
}
template <class Lines, class Amount>
com::Currency SumOfLines(const Lines& lines, Amount amount, const char* source) {
  return SumOfLines(lines, amount, [](const auto&) { return false; }, source);
}

// Drops lines from the end until `count` remain, as the collection's `Remove` of each would
// leave it: `removing` runs once before any line goes, with the collection's own rule for a
// saved collection (it marks it changed, or refuses). No amount event: the owner recomputes
// what its lines sum to when this answers that lines went.
template <class Lines, class Removing>
bool DropLinesFromEnd(Lines& lines, std::size_t count, Removing removing) {
  if (lines.size() <= count) return false;
  removing();
  lines.resize(count);
  return true;
}

template <class T>
class KeyedLines {
 public:
  KeyedLines() = default;
  // A collection whose position out of range is a bad argument (5), not a bad subscript (9).
  struct BadPositionIsArgument {};
  explicit KeyedLines(BadPositionIsArgument) : badPositionIsArgument_(true) {}
  // A key already held raises the duplicate-key error and appends nothing.
  void Append(const com::ComPtr<T>& line, std::optional<std::string> key);
  bool Exists(const com::Variant& key) const;
  const com::ComPtr<T>& At(const com::Variant& key) const { return lines_[Locate(key)]; }
  void Remove(const com::Variant& key);
  void Clear() {
    lines_.clear();
    keys_.clear();
    byKey_.clear();
  }
  std::size_t Size() const { return lines_.size(); }
  const std::vector<com::ComPtr<T>>& Lines() const { return lines_; }
  com::ComPtr<com::IEnumVARIANT> Enum() const { return EnumOfLines(lines_); }

 private:
  std::size_t Locate(const com::Variant& key) const;
  std::vector<com::ComPtr<T>> lines_;
  std::vector<std::optional<std::string>> keys_;
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byKey_;
  bool badPositionIsArgument_ = false;
};

// The members are in src/KeyedLinesImpl.h; each collection instantiates its own.
}  // namespace tandrel
