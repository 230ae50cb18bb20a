// Fixed-size blocks carved from large slabs, for objects that are made, walked and dropped by
// the thousand (a commit's lines). Blocks of one pool lie side by side, apart from the small
// allocations made between them, so a walk over objects made one after the other reads
// neighbouring memory instead of wherever the heap had a hole.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace tandrel {

class BlockPool {
 public:
  // `blockBytes` is the size of every block; a slab holds `slabBlocks` of them.
  BlockPool(std::size_t blockBytes, std::size_t slabBlocks);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  std::size_t BlockBytes() const { return blockBytes_; }
  // A block of `BlockBytes()`, suitably aligned for any object; throws std::bad_alloc.
  void* Allocate();
  // Takes back a block `Allocate` gave. When the last block in use comes back the slabs go
  // back to the heap, so a pool holds memory only while its objects live.
  void Free(void* block) noexcept;
  // Blocks handed out and not yet taken back, and slabs held.
  std::size_t InUse() const;
  std::size_t Slabs() const;

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  const std::size_t blockBytes_, slabBlocks_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<std::byte[]>> slabs_;
  FreeBlock* free_ = nullptr;      // blocks taken back, the last first
  std::byte* fresh_ = nullptr;     // the next block of the newest slab never handed out
  std::byte* freshEnd_ = nullptr;
  std::size_t inUse_ = 0;
};

// Class-specific allocation from one pool per class: a class `T` derives from
// `PooledAllocation<T>` and its objects (not those of classes derived from it with another
// size) come from the pool. The pool lives as long as the program, so objects dropped while
// the program ends still find it.
template <class T, std::size_t SlabBlocks = 256>
struct PooledAllocation {
  static BlockPool& Pool() {
    static BlockPool* const pool = new BlockPool(sizeof(T), SlabBlocks);
    return *pool;
  }
  static void* operator new(std::size_t bytes) {
    return bytes == sizeof(T) ? Pool().Allocate() : ::operator new(bytes);
  }
  static void operator delete(void* at, std::size_t bytes) noexcept {
    if (bytes == sizeof(T)) Pool().Free(at);
    else ::operator delete(at);
  }
};

}  // namespace tandrel
