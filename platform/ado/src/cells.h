// The cells of a result, row after row, in 16 bytes each: the kind and the value inline for
// numbers, dates, money, Booleans and Null; text in the cells' own arena (no allocation per
// value); anything rarer (bytes, decimals, objects) as a Variant of its own. A record set holds
// its rows in these, so a row costs about what its values do. Reading a cell gives a Variant
// built from it; writing one stores the Variant's value (text written over text no longer than
// the old reuses its bytes, longer text takes new room in the arena until the rows are reloaded).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "com/variant.h"

namespace ado::detail {

class Cells {
 public:
  Cells() = default;
  Cells(Cells&& o) noexcept;
  Cells& operator=(Cells&& o) noexcept;
  Cells(const Cells&) = delete;
  Cells& operator=(const Cells&) = delete;
  ~Cells() { clear(); }

  std::size_t size() const { return size_; }
  // The value of cell `i`, as a Variant of its own.
  com::Variant operator[](std::size_t i) const { return Get(i); }
  com::Variant Get(std::size_t i) const;
  // The kind of cell `i` (VT_NULL, VT_BSTR, …) without building its value.
  com::VARTYPE Kind(std::size_t i) const;
  bool IsNull(std::size_t i) const { return Kind(i) == com::VT_NULL; }
  // Typed reads that build no Variant: the whole number of a cell of an integer kind (VT_I1 …
  // VT_UI4, VT_I8; VT_UI8 as its bits), the number of a VT_R8, VT_R4 or VT_DATE cell, and the
  // text of a VT_BSTR cell (valid while the cell is unchanged). Other kinds give 0 or "".
  std::int64_t IntAt(std::size_t i) const;
  double RealAt(std::size_t i) const;
  std::string_view TextAt(std::size_t i) const;
  // All three at once, with the kind (as Kind gives it).
  struct Typed {
    com::VARTYPE kind;
    std::int64_t integer;
    double real;
    std::string_view text;
  };
  Typed TypedAt(std::size_t i) const;
  void Set(std::size_t i, const com::Variant& v);

  void push_back(const com::Variant& v);
  void push_null();
  void push_text(std::string_view text);
  // A whole number, as the Variant it reads back as: Long when it fits, else a 64-bit integer.
  void push_integer(std::int64_t v);
  // The next cell from what `make()` returns.
  template <class F>
  void emplace_with(F&& make) { push_back(make()); }

  void clear() { truncate(0); }
  // Keeps the first `n` cells (the arena keeps its text until the cells are cleared).
  void truncate(std::size_t n);
  std::vector<com::Variant> Slice(std::size_t from, std::size_t count) const;
  void Store(std::size_t from, std::vector<com::Variant>&& values);
  void Append(std::vector<com::Variant>&& values);

 private:
  // Trivially made: a new block's cells are left as they are, since next() sets each one it
  // hands out (zeroing every block first wrote a wide result's memory twice).
  struct Cell {
    com::VARTYPE vt;
    std::uint16_t pad;
    std::uint32_t size;  // bytes of text
    union {
      std::int64_t i64;
      std::uint64_t u64;
      double r8;
      const char* text;
      com::Variant* boxed;
    };
  };
  static_assert(sizeof(Cell) == 16, "a cell is 16 bytes");
  static_assert(std::is_trivially_default_constructible_v<Cell>, "a block's cells are not written before use");
  // Blocks of cells (growing four times over) and chunks of text (doubling) reach these sizes
  // from the small first ones, so that a result of a few rows takes a few hundred bytes, not a
  // fresh 64 KiB of each (whose pages the allocator hands back on free and the kernel faults in
  // again for the next result).
  static constexpr std::size_t kBlock = 4096;
  static constexpr std::size_t kFirstBlock = 16;
  static constexpr std::size_t kChunk = 64 * 1024;
  static constexpr std::size_t kFirstChunk = 512;

  // A block of cells goes back to its thread's spares when the cells let it go, and the next
  // block of that size a thread asks for is a spare of its own when it has one: results read
  // statement after statement take their blocks without the allocator. The spares' cells hold
  // what they held (next() sets each one it hands out).
  struct BlockReturn {
    std::size_t cells = 0;
    void operator()(Cell* block) const noexcept;
  };
  using Block = std::unique_ptr<Cell[], BlockReturn>;
  static Block NewBlock(std::size_t cells);
  struct Spares {
    static constexpr int kMost = 8;
    Cell* block[kMost] = {};
    std::size_t cells[kMost] = {};
    int count = 0;
    ~Spares();
  };
  static thread_local Spares spares_;
  static thread_local bool sparesGone_;  // the thread's spares are destroyed: blocks go to the heap

  Cell& slot(std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const Cell& slot(std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  Cell& next();
  // Writes `v` into `c` (which holds nothing that needs releasing).
  void Fill(Cell& c, const com::Variant& v);
  void Release(Cell& c) noexcept;
  const char* CopyText(std::string_view text);

  // Every block holds kBlock cells but the first, which holds `first_` until it has grown to
  // kBlock (before any second block is made).
  std::vector<Block> blocks_;
  std::size_t first_ = 0;
  std::size_t size_ = 0;
  std::size_t boxed_ = 0;  // cells holding a Variant of their own
  // The arena: chunks of text; large texts get a chunk of their own.
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  std::size_t chunk_ = 0;  // size of the last shared chunk
};

}  // namespace ado::detail
