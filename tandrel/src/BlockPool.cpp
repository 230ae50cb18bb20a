#include "tandrel/BlockPool.h"

#include <new>

namespace tandrel {

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);

std::size_t Rounded(std::size_t bytes) {
  const std::size_t at_least = bytes < sizeof(void*) ? sizeof(void*) : bytes;
  return (at_least + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

BlockPool::BlockPool(std::size_t blockBytes, std::size_t slabBlocks)
    : blockBytes_(Rounded(blockBytes)), slabBlocks_(slabBlocks == 0 ? 1 : slabBlocks) {}

void* BlockPool::Allocate() {
  const std::lock_guard lock(mutex_);
  if (free_) {
    FreeBlock* block = free_;
    free_ = block->next;
    ++inUse_;
    return block;
  }
  if (fresh_ == freshEnd_) {
    // operator new[] of std::byte gives memory aligned for any object of fundamental alignment.
    slabs_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockBytes_ * slabBlocks_));
    fresh_ = slabs_.back().get();
    freshEnd_ = fresh_ + blockBytes_ * slabBlocks_;
  }
  void* block = fresh_;
  fresh_ += blockBytes_;
  ++inUse_;
  return block;
}

void BlockPool::Free(void* block) noexcept {
  if (!block) return;
  const std::lock_guard lock(mutex_);
  if (--inUse_ == 0) {
    // Nothing lives in the slabs any more: they go, and the next block starts a fresh one.
    free_ = nullptr;
    fresh_ = freshEnd_ = nullptr;
    slabs_.clear();
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = free_;
  free_ = freed;
}

std::size_t BlockPool::InUse() const {
  const std::lock_guard lock(mutex_);
  return inUse_;
}

std::size_t BlockPool::Slabs() const {
  const std::lock_guard lock(mutex_);
  return slabs_.size();
}

}  // namespace tandrel
