// The block pool: blocks handed out side by side, taken back and handed out again, the slabs
// given back when the last block comes home; and the pooled classes going through it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tandrel/Address.h"
#include "tandrel/BlockPool.h"
#include "tandrel/LibraryState.h"
#include "tandrel/base/txnItemLine.h"
#include "tandrel/qcListObjectRef.h"

namespace tandrel {
namespace {

std::uintptr_t At(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(BlockPool, HandsOutNeighbouringAlignedBlocksAndReusesTheLastTakenBack) {
  BlockPool pool(100, 4);
  EXPECT_EQ(pool.BlockBytes() % alignof(std::max_align_t), 0u);
  EXPECT_GE(pool.BlockBytes(), 100u);
  std::vector<void*> blocks;
  for (int i = 0; i < 6; ++i) blocks.push_back(pool.Allocate());
  EXPECT_EQ(pool.InUse(), 6u);
  EXPECT_EQ(pool.Slabs(), 2u);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(At(blocks[i]) % alignof(std::max_align_t), 0u) << i;
    // Within a slab each block follows the one before it.
    if (i % 4 != 0) EXPECT_EQ(At(blocks[i]) - At(blocks[i - 1]), pool.BlockBytes()) << i;
  }
  pool.Free(blocks[1]);
  pool.Free(blocks[4]);
  EXPECT_EQ(pool.Allocate(), blocks[4]);
  EXPECT_EQ(pool.Allocate(), blocks[1]);
  // Past the blocks taken back, the newest slab's unused ones.
  EXPECT_EQ(At(pool.Allocate()) - At(blocks[5]), pool.BlockBytes());
  EXPECT_EQ(pool.InUse(), 7u);
  pool.Free(nullptr);
  EXPECT_EQ(pool.InUse(), 7u);
}

TEST(BlockPool, GivesItsSlabsBackWhenTheLastBlockComesBack) {
  BlockPool pool(sizeof(void*) / 2, 2);  // a block is never smaller than the link it holds when free
  EXPECT_GE(pool.BlockBytes(), sizeof(void*));
  void* a = pool.Allocate();
  void* b = pool.Allocate();
  void* c = pool.Allocate();
  EXPECT_EQ(pool.Slabs(), 2u);
  pool.Free(b);
  pool.Free(a);
  EXPECT_EQ(pool.Slabs(), 2u);
  pool.Free(c);
  EXPECT_EQ(pool.InUse(), 0u);
  EXPECT_EQ(pool.Slabs(), 0u);
  // The next block starts a fresh slab, and the free list of the old ones is gone with them.
  void* d = pool.Allocate();
  void* e = pool.Allocate();
  EXPECT_EQ(pool.Slabs(), 1u);
  EXPECT_EQ(At(e) - At(d), pool.BlockBytes());
  pool.Free(d);
  pool.Free(e);
}

template <class T>
void ExpectPooled() {
  BlockPool& pool = PooledAllocation<T>::Pool();
  const std::size_t before = pool.InUse();
  {
    std::vector<com::ComPtr<T>> made;
    for (int i = 0; i < 3; ++i) made.push_back(com::MakeObject<T>());
    EXPECT_EQ(pool.InUse(), before + 3);
  }
  EXPECT_EQ(pool.InUse(), before);
}

TEST(BlockPool, LinesAddressesAndReferencesComeFromTheirPools) {
  ResetLibraryState();
  ExpectPooled<txnItemLine>();
  ExpectPooled<Address>();
  ExpectPooled<qcListObjectRef>();
  ResetLibraryState();
}

}  // namespace
}  // namespace tandrel
