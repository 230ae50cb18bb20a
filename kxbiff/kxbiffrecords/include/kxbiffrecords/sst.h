// The shared string table: every text cell's string once, in first-added order, found by a
// hash look-up; written as one SST record continued in CONTINUE records when it passes the
// format's record size, and its index EXTSST.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kxbiffrecords/writer.h"

namespace kxbiff {

class SST {
 public:
  // The 0-based index of `text` among the distinct strings (equal with case), adding it when
  // new; every call counts in the total.
  std::uint32_t AddString(std::string_view text);
  std::uint32_t TotalCount() const noexcept { return total_; }
  std::uint32_t UniqueCount() const noexcept { return static_cast<std::uint32_t>(strings_.size()); }
  const std::string& At(std::uint32_t i) const { return strings_[i]; }
  // Starts over (each save fills the table again).
  void Clear();
  // The SST record and its CONTINUE records.
  void WriteTo(BinaryWriter& w) const { Write(w, false, total_, strings_); }
  // The same, then (when the table holds strings) EXTSST: the place of every bucket's first
  // string, so readers find a string without reading all before it. The positions are the
  // writer's own, so `w` should hold the workbook stream from its start.
  void WriteWithIndex(BinaryWriter& w) const { Write(w, true, total_, strings_); }
  Bytes Serialize() const;
  // An SST record (and its CONTINUE records) of the given strings as they stand, each written
  // in order, repeats included, with `total` as the count of the cells that use them.
  static void WriteStrings(BinaryWriter& w, std::uint32_t total, const std::vector<std::string>& strings) {
    Write(w, false, total, strings);
  }
  // How many strings EXTSST puts in one bucket for a table of `strings`.
  static std::uint16_t ExtSstBucketSize(std::uint32_t strings) noexcept;

 private:
  static void Write(BinaryWriter& w, bool withIndex, std::uint32_t total, const std::vector<std::string>& strings);
  void Grow();
  // An open-addressing table over the strings: each slot holds the string's index + 1 (0
  // free) in its low half and the top of its hash in its high half, so that a look-up reads
  // one slot per probe and rarely touches a string it does not want.
  std::vector<std::uint64_t> slots_;
  std::vector<std::string> strings_;
  std::uint32_t total_ = 0;
};

}  // namespace kxbiff
