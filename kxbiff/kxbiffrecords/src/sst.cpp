#include "kxbiffrecords/sst.h"

#include <algorithm>

#include "kxbiffrecords/records.h"

namespace kxbiff {

std::uint32_t SST::AddString(std::string_view text) {
  ++total_;
  if ((strings_.size() + 1) * 2 > slots_.size()) Grow();
  const std::uint64_t h = std::hash<std::string_view>{}(text);
  const std::uint64_t tag = h & 0xFFFFFFFF00000000ull;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = h & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) {
      const auto i = static_cast<std::uint32_t>(strings_.size());
      slots_[at] = tag | (i + 1);
      strings_.emplace_back(text);
      return i;
    }
    const auto i = static_cast<std::uint32_t>(slot) - 1;
    if ((slot & 0xFFFFFFFF00000000ull) == tag && strings_[i] == text) return i;
  }
}

void SST::Grow() {
  std::vector<std::uint64_t> slots(std::max<std::size_t>(slots_.size() * 2, 1024), 0);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t i = 0; i < strings_.size(); ++i) {
    const std::uint64_t h = std::hash<std::string_view>{}(strings_[i]);
    std::size_t at = h & mask;
    while (slots[at]) at = (at + 1) & mask;
    slots[at] = (h & 0xFFFFFFFF00000000ull) | (i + 1);
  }
  slots_.swap(slots);
}

void SST::Clear() {
  slots_.clear();
  strings_.clear();
  total_ = 0;
}

// The record's body is built in pieces of at most kMaxRecordBody bytes: the first piece is
// the SST, each further one a CONTINUE. A string's count and option byte never split; its
// characters may, and the CONTINUE then starts with a fresh option byte (UTF-16 strings split
// between whole units).
void SST::Write(BinaryWriter& w, bool withIndex, std::uint32_t total, const std::vector<std::string>& strings) {
  std::size_t recordStart = w.Position();
  std::size_t bodyLength = 8;
  w.U16(sid::kSst);
  w.U16(0);
  w.U32(total);
  w.U32(static_cast<std::uint32_t>(strings.size()));
  auto close = [&] {
    const std::size_t end = w.Position();
    w.SetPosition(static_cast<std::int64_t>(recordStart + 2));
    w.U16(static_cast<std::uint16_t>(bodyLength));
    w.SetPosition(static_cast<std::int64_t>(end));
  };
  auto open = [&] {
    close();
    recordStart = w.Position();
    bodyLength = 0;
    w.U16(sid::kContinue);
    w.U16(0);
  };
  // Every `perBucket`-th string's place for EXTSST: its position in the stream and its offset
  // in the record (SST or CONTINUE) it starts in, header included.
  const std::uint16_t perBucket = ExtSstBucketSize(static_cast<std::uint32_t>(strings.size()));
  std::vector<std::pair<std::uint32_t, std::uint16_t>> buckets;
  std::size_t k = 0;
  for (const std::string& s : strings) {
    // A text longer than the 16-bit count holds is kept to its first 65,535 units.
    BiffString str(s);
    str.CutTo(BiffString::kMaxUnits);
    if (bodyLength + 3 > kMaxRecordBody) open();
    if (k++ % perBucket == 0)
      buckets.emplace_back(static_cast<std::uint32_t>(w.Position()), static_cast<std::uint16_t>(w.Position() - recordStart));
    w.U16(static_cast<std::uint16_t>(str.Count()));
    w.U8(str.Option());
    bodyLength += 3;
    const std::size_t unit = str.compressed ? 1 : 2;
    std::size_t done = 0;
    while (done < str.Count()) {
      std::size_t room = (kMaxRecordBody - bodyLength) / unit;
      if (room == 0) {
        open();
        w.U8(str.Option());
        bodyLength = 1;
        room = (kMaxRecordBody - bodyLength) / unit;
      }
      const std::size_t n = std::min(room, str.Count() - done);
      str.WriteChars(w, done, n);
      bodyLength += n * unit;
      done += n;
    }
  }
  close();
  if (!withIndex || strings.empty()) return;
  w.U16(sid::kExtSst);
  w.U16(static_cast<std::uint16_t>(2 + 8 * buckets.size()));
  w.U16(perBucket);
  for (const auto& [position, offset] : buckets) {
    w.U32(position);
    w.U16(offset);
    w.U16(0);
  }
}

std::uint16_t SST::ExtSstBucketSize(std::uint32_t strings) noexcept {
  // At most 128 buckets, and none smaller than 8 strings.
  return static_cast<std::uint16_t>(std::max<std::uint32_t>(8, (strings + 127) / 128));
}

Bytes SST::Serialize() const {
  BinaryWriter w;
  WriteTo(w);
  return w.Take();
}

}  // namespace kxbiff
