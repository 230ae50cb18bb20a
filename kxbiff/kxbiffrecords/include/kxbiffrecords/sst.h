// The shared string table: every text cell's string once, in first-added order, found by a
// hash look-up; written as one SST record continued in CONTINUE records when it passes the
// format's record size.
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
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const;

 private:
  void Grow();
  // An open-addressing table over the strings: each slot holds the string's index + 1 (0
  // free) in its low half and the top of its hash in its high half, so that a look-up reads
  // one slot per probe and rarely touches a string it does not want.
  std::vector<std::uint64_t> slots_;
  std::vector<std::string> strings_;
  std::uint32_t total_ = 0;
};

}  // namespace kxbiff
