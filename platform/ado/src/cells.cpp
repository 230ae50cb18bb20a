// Compact cells: the Variant kinds a result holds mapped to 16-byte cells and back, and the text
// arena.
#include "cells.h"

#include <algorithm>
#include <cstring>

namespace ado::detail {

using com::Variant;

namespace {

// Stores result values as 16-byte cells in blocks and their text in an arena of chunks, and builds
// Variants again on reading. Appends go through next(), which finds room and hands out a blank
// cell, and then Fill or a typed push writes it. A value that doesn't fit a cell is boxed: the
// cell owns a heap Variant, has kBoxed as its stored kind and is counted in boxed_. Cells have no
// destructor, so Release must run before a boxed cell is overwritten or dropped. Freed blocks pass
// through a small per-thread store, which next() can draw on again.
constexpr com::VARTYPE kBoxed = 0xFFFF;
constexpr std::size_t kOwnChunk = 4 * 1024;  // texts this long or longer get a chunk of their own

}  // namespace

Cells::Cells(Cells&& o) noexcept
    : blocks_(std::move(o.blocks_)), first_(o.first_), size_(o.size_), boxed_(o.boxed_), chunks_(std::move(o.chunks_)),
      free_(o.free_), left_(o.left_), chunk_(o.chunk_) {
  // The source must end up empty in its counts as well as its vectors, or its destructor would go
  // looking for cells in blocks it no longer has.
  o.first_ = o.size_ = o.boxed_ = o.left_ = o.chunk_ = 0;
  o.free_ = nullptr;
}

Cells& Cells::operator=(Cells&& o) noexcept {
  if (this != &o) {
    // Frees this object's boxed Variants while its blocks are still there; replacing the blocks
    // alone would leak them.
    clear();
    blocks_ = std::move(o.blocks_);
    chunks_ = std::move(o.chunks_);
    first_ = o.first_;
    size_ = o.size_;
    boxed_ = o.boxed_;
    free_ = o.free_;
    left_ = o.left_;
    chunk_ = o.chunk_;
    o.first_ = o.size_ = o.boxed_ = o.left_ = o.chunk_ = 0;
    o.free_ = nullptr;
  }
  return *this;
}

// Returned pointers stay good as the arena grows, because a chunk is never resized or moved.
const char* Cells::CopyText(std::string_view text) {
  // Empty text takes no room and is stored as a null pointer, which the readers turn back into "".
  if (text.empty()) return nullptr;
  // free_ and left_ aren't touched here, so the shared chunk goes on being filled after a large
  // text.
  if (text.size() >= kOwnChunk) {
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    std::memcpy(chunks_.back().get(), text.data(), text.size());
    return chunks_.back().get();
  }
  // What is left of the old chunk is given up. Shared chunks normally double from 512 bytes to 64
  // KiB; a 3000-byte text arriving first gets a chunk of exactly 3000, and the next one is 6000.
  if (left_ < text.size()) {
    // Shorter than kOwnChunk, so a chunk of the next size holds it.
    chunk_ = std::max(text.size(), std::min(kChunk, std::max(kFirstChunk, chunk_ * 2)));
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk_));
    free_ = chunks_.back().get();
    left_ = chunk_;
  }
  char* at = free_;
  std::memcpy(at, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return at;
}

// The reference holds until the next call, which may move the first block's cells.
Cells::Cell& Cells::next() {
  if (size_ < kBlock) {
    // The first block grows through 16, 64, 256, 1024 and 4096 cells. At 4096 it is a full block,
    // and later ones are added without moving anything.
    if (size_ == first_) {
      // The first block is full (or not there yet): one four times its size takes its cells.
      const std::size_t grown = std::min(kBlock, std::max(kFirstBlock, first_ * 4));
      Block block = NewBlock(grown);
      // A plain copy hands over the boxed pointers too. The old block then goes without Release,
      // so each Variant still has one owner.
      if (size_ > 0) std::copy(blocks_[0].get(), blocks_[0].get() + size_, block.get());
      if (blocks_.empty()) blocks_.push_back(std::move(block));
      else blocks_[0] = std::move(block);
      first_ = grown;
    }
  } else if (size_ % kBlock == 0 && size_ / kBlock == blocks_.size()) {
    blocks_.push_back(NewBlock(kBlock));
  }
  Cell& c = slot(size_++);
  // The block may be a reused one with old contents, so the cell is blanked before anyone reads or
  // releases it.
  c.vt = com::VT_EMPTY;
  c.size = 0;
  c.i64 = 0;
  return c;
}

thread_local Cells::Spares Cells::spares_;
thread_local bool Cells::sparesGone_ = false;

Cells::Spares::~Spares() {
  // Set first, so that cells destroyed later in the thread's shutdown send their blocks to the
  // heap and not into this store.
  sparesGone_ = true;
  for (int i = 0; i < count; ++i) delete[] block[i];
}

Cells::Block Cells::NewBlock(std::size_t cells) {
  if (!sparesGone_) {
    Spares& s = spares_;
    for (int i = s.count - 1; i >= 0; --i)
      if (s.cells[i] == cells) {
        Cell* block = s.block[i];
        --s.count;
        // The last spare moves into the gap, which keeps the used entries together at the front.
        s.block[i] = s.block[s.count];
        s.cells[i] = s.cells[s.count];
        return Block(block, BlockReturn{cells});
      }
  }
  return Block(new Cell[cells], BlockReturn{cells});
}

// The block goes to the spares of the thread that frees it, which need not be the one that made
// it.
void Cells::BlockReturn::operator()(Cell* block) const noexcept {
  if (!block) return;
  if (!sparesGone_) {
    Spares& s = spares_;
    // With 8 spares of at most 4096 * 16 bytes, a thread keeps up to 512 KiB.
    if (s.count < Spares::kMost) {
      s.block[s.count] = block;
      s.cells[s.count] = cells;
      ++s.count;
      return;
    }
  }
  delete[] block;
}

void Cells::Fill(Cell& c, const Variant& in) {
  const Variant& v = in.Deref();
  c.vt = v.vt();
  c.size = 0;
  switch (v.vt()) {
    case com::VT_EMPTY: case com::VT_NULL: c.i64 = 0; return;
    case com::VT_R8: case com::VT_R4: c.r8 = v.RawDouble(); return;
    case com::VT_DATE: c.r8 = v.RawDate().days; return;
    case com::VT_CY: c.i64 = v.RawCurrency().scaled; return;
    case com::VT_BOOL: c.i64 = v.RawBool() ? -1 : 0; return;
    case com::VT_ERROR: c.i64 = v.RawError(); return;
    case com::VT_I1: case com::VT_I2: case com::VT_I4: case com::VT_I8:
    case com::VT_UI1: case com::VT_UI2: case com::VT_UI4:
      c.i64 = v.RawInt();
      return;
    case com::VT_UI8: c.u64 = v.RawUInt(); return;
    case com::VT_BSTR: {
      const std::string& s = v.RawString();
      // A cell's size field has 32 bits, so longer text breaks out of the switch and is boxed.
      if (s.size() <= 0xFFFFFFFFu) {
        c.size = static_cast<std::uint32_t>(s.size());
        c.text = CopyText(s);
        return;
      }
      break;
    }
    default: break;
  }
  c.vt = kBoxed;
  c.boxed = new Variant(v);
  ++boxed_;
}

// Text needs no work here: its bytes stay in the arena until the cells are emptied.
void Cells::Release(Cell& c) noexcept {
  if (c.vt == kBoxed) {
    delete c.boxed;
    --boxed_;
  }
  c.vt = com::VT_EMPTY;
  c.i64 = 0;
}

Variant Cells::Get(std::size_t i) const {
  const Cell& c = slot(i);
  switch (c.vt) {
    case com::VT_EMPTY: return Variant();
    case com::VT_NULL: return Variant::Null();
    case com::VT_BSTR: return Variant(std::string_view(c.text ? c.text : "", c.size));
    case com::VT_I4: return Variant(static_cast<std::int32_t>(c.i64));
    case com::VT_R8: return Variant(c.r8);
    case com::VT_R4: return Variant(static_cast<float>(c.r8));
    case com::VT_DATE: return Variant::FromDate(c.r8);
    case com::VT_CY: return Variant::FromCurrencyScaled(c.i64);
    case com::VT_BOOL: return Variant(c.i64 != 0);
    case com::VT_ERROR: return Variant::Error(static_cast<com::HRESULT>(c.i64));
    case com::VT_I1: return Variant(static_cast<std::int8_t>(c.i64));
    case com::VT_I2: return Variant(static_cast<std::int16_t>(c.i64));
    case com::VT_I8: return Variant(static_cast<long long>(c.i64));
    case com::VT_UI1: return Variant(static_cast<std::uint8_t>(c.i64));
    case com::VT_UI2: return Variant(static_cast<std::uint16_t>(c.i64));
    case com::VT_UI4: return Variant(static_cast<std::uint32_t>(c.i64));
    case com::VT_UI8: return Variant(static_cast<unsigned long long>(c.u64));
    // Fill stores no other kinds inline, so what arrives here is a boxed cell.
    default: return *c.boxed;
  }
}

// Gives the boxed Variant's own kind, so kBoxed doesn't reach callers.
com::VARTYPE Cells::Kind(std::size_t i) const {
  const Cell& c = slot(i);
  return c.vt == kBoxed ? c.boxed->vt() : c.vt;
}

// Booleans, currency and errors also use i64 but give 0 here, since their kinds aren't integer
// ones.
std::int64_t Cells::IntAt(std::size_t i) const {
  const Cell& c = slot(i);
  switch (c.vt) {
    case com::VT_I1: case com::VT_I2: case com::VT_I4: case com::VT_I8:
    case com::VT_UI1: case com::VT_UI2: case com::VT_UI4: case com::VT_UI8:
      return c.i64;
    default: return 0;
  }
}

double Cells::RealAt(std::size_t i) const {
  const Cell& c = slot(i);
  return c.vt == com::VT_R8 || c.vt == com::VT_R4 || c.vt == com::VT_DATE ? c.r8 : 0.0;
}

std::string_view Cells::TextAt(std::size_t i) const {
  const Cell& c = slot(i);
  return c.vt == com::VT_BSTR && c.text ? std::string_view(c.text, c.size) : std::string_view();
}

Cells::Typed Cells::TypedAt(std::size_t i) const {
  const Cell& c = slot(i);
  Typed t{c.vt, 0, 0.0, {}};
  switch (c.vt) {
    case com::VT_I1: case com::VT_I2: case com::VT_I4: case com::VT_I8:
    case com::VT_UI1: case com::VT_UI2: case com::VT_UI4: case com::VT_UI8:
      t.integer = c.i64;
      break;
    case com::VT_R8: case com::VT_R4: case com::VT_DATE: t.real = c.r8; break;
    case com::VT_BSTR: t.text = c.text ? std::string_view(c.text, c.size) : std::string_view(); break;
    case kBoxed: t.kind = c.boxed->vt(); break;
    default: break;
  }
  return t;
}

void Cells::Set(std::size_t i, const Variant& in) {
  Cell& c = slot(i);
  const Variant& v = in.Deref();
  // Text over text no longer than the old keeps to the old bytes.
  if (c.vt == com::VT_BSTR && v.vt() == com::VT_BSTR && v.RawString().size() <= c.size) {
    const std::string& s = v.RawString();
    // When the old text was empty, c.text is null; the new text is then empty too, and the copy is
    // skipped.
    if (!s.empty()) std::memcpy(const_cast<char*>(c.text), s.data(), s.size());
    // The shorter size becomes the new limit: after "abcdef" is replaced by "ab", writing "abcd"
    // takes new room.
    c.size = static_cast<std::uint32_t>(s.size());
    return;
  }
  Release(c);
  Fill(c, v);
}

void Cells::push_back(const Variant& v) { Fill(next(), v); }

void Cells::push_null() { next().vt = com::VT_NULL; }

void Cells::push_text(std::string_view text) {
  Cell& c = next();
  c.vt = com::VT_BSTR;
  c.size = static_cast<std::uint32_t>(text.size());
  c.text = CopyText(text);
}

void Cells::push_integer(std::int64_t v) {
  Cell& c = next();
  // 2147483647 is stored as VT_I4, 2147483648 as VT_I8.
  c.vt = v >= INT32_MIN && v <= INT32_MAX ? com::VT_I4 : com::VT_I8;
  c.i64 = v;
}

void Cells::truncate(std::size_t n) {
  // Boxed Variants are the one thing a dropped cell must free, so without any the loop is skipped.
  if (boxed_ > 0)
    for (std::size_t i = n; i < size_; ++i) Release(slot(i));
  size_ = std::min(size_, n);
  // Rounds up to whole blocks: 4096 cells keep one block, 4097 keep two and 0 keep none.
  blocks_.resize((size_ + kBlock - 1) / kBlock);
  if (size_ == 0) {
    first_ = 0;
    chunks_.clear();
    free_ = nullptr;
    left_ = 0;
    chunk_ = 0;
  }
}

std::vector<Variant> Cells::Slice(std::size_t from, std::size_t count) const {
  std::vector<Variant> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(Get(from + i));
  return out;
}

// Overwrites cells that already exist; the range must lie within size(), as Set doesn't extend it.
void Cells::Store(std::size_t from, std::vector<Variant>&& values) {
  for (std::size_t i = 0; i < values.size(); ++i) Set(from + i, values[i]);
}

void Cells::Append(std::vector<Variant>&& values) {
  for (const auto& v : values) push_back(v);
}

}  // namespace ado::detail
