#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "platform/memory.h"

namespace {

class PlatformMemory : public ::testing::Test {
 protected:
  void TearDown() override {
    plat::ReleaseAllBlocks();
    plat::SetUnboundedHeap();
  }
};

TEST_F(PlatformMemory, ResizeKeepsHandleAndBytes) {
  plat::Handle h = plat::NewBlock(4);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h, "abcd", 4);
  ASSERT_TRUE(plat::ResizeBlock(h, 100000));
  EXPECT_EQ(plat::BlockSize(h), 100000);
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  ASSERT_TRUE(plat::ResizeBlock(h, 2));
  EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
  plat::DisposeBlock(h);
  EXPECT_FALSE(plat::IsLiveBlock(h));
  EXPECT_EQ(plat::BlockSize(h), 0);
  plat::DisposeBlock(h);   // a stale handle is reported, not freed twice
  EXPECT_EQ(plat::MemError(), plat::memWZErr);
}

TEST_F(PlatformMemory, SwappedBlocksExchangeContentsAndSizes) {
  plat::Handle a = plat::NewBlock(4);
  plat::Handle b = plat::NewBlock(10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::memcpy(*a, "abcd", 4);
  std::memcpy(*b, "0123456789", 10);
  ASSERT_TRUE(plat::SwapBlocks(a, b));
  EXPECT_EQ(plat::BlockSize(a), 10);
  EXPECT_EQ(plat::BlockSize(b), 4);
  EXPECT_EQ(std::memcmp(*a, "0123456789", 10), 0);
  EXPECT_EQ(std::memcmp(*b, "abcd", 4), 0);
  // Each stays resizable and disposable as its own block.
  ASSERT_TRUE(plat::ResizeBlock(b, 1000));
  EXPECT_EQ(std::memcmp(*b, "abcd", 4), 0);
  // Locked blocks, blocks of the other pool and dead handles are left as they are.
  ASSERT_TRUE(plat::LockBlock(a, false));
  EXPECT_FALSE(plat::SwapBlocks(a, b));
  ASSERT_TRUE(plat::UnlockBlock(a));
  plat::Handle t = plat::NewTempBlock(8);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(plat::SwapBlocks(a, t));
  EXPECT_EQ(plat::BlockSize(t), 8);
  plat::DisposeBlock(b);
  EXPECT_FALSE(plat::SwapBlocks(a, b));
  EXPECT_EQ(plat::MemError(), plat::memWZErr);
  EXPECT_EQ(plat::BlockSize(a), 10);
  plat::DisposeBlock(a);
  plat::DisposeBlock(t);
}

TEST_F(PlatformMemory, EmptyBlockHasAnAddress) {
  plat::Handle h = plat::NewBlock(0);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(*h, nullptr);
  EXPECT_EQ(plat::BlockSize(h), 0);
  EXPECT_EQ(plat::NewBlock(-1), nullptr);
  EXPECT_EQ(plat::MemError(), plat::memSCErr);
}

TEST_F(PlatformMemory, BoundedPoolsAndForcedFailures) {
  plat::SetBoundedHeap(1000, 500);
  plat::Handle a = plat::NewBlock(800);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(plat::HeapFreeSpace(), 200);
  EXPECT_EQ(plat::NewBlock(300), nullptr);
  EXPECT_EQ(plat::MemError(), plat::memFullErr);
  EXPECT_FALSE(plat::ResizeBlock(a, 1001));
  EXPECT_TRUE(plat::ResizeBlock(a, 1000));

  plat::Handle t = plat::NewTempBlock(400);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(plat::IsTempBlock(t));
  EXPECT_EQ(plat::TempFreeSpace(), 100);
  EXPECT_FALSE(plat::AppendToBlock(t, "x", 101));

  plat::SetUnboundedHeap();
  plat::FailNextAllocations(2);
  EXPECT_EQ(plat::NewBlock(1), nullptr);
  EXPECT_FALSE(plat::ResizeBlock(a, 2000));
  EXPECT_NE(plat::NewBlock(1), nullptr);
  EXPECT_TRUE(plat::ResizeBlock(a, 10));   // shrinking never fails
}

TEST_F(PlatformMemory, ReleaseAllFreesEverything) {
  for (int i = 0; i < 10; ++i) plat::NewBlock(10);
  EXPECT_EQ(plat::LiveBlockCount(), 10);
  plat::ReleaseAllBlocks();
  EXPECT_EQ(plat::LiveBlockCount(), 0);
  EXPECT_EQ(plat::HeapBytesInUse(), 0);
}

// Kept blocks outlive a session's release whenever they were made and kept, and
// whichever blocks of the session were disposed before it.
TEST_F(PlatformMemory, SessionReleaseFreesAllButTheKeptBlocks) {
  plat::Handle early = plat::NewBlock(8);
  plat::Handle session = plat::NewBlock(8);
  plat::Handle late = plat::NewBlock(8);
  plat::KeepBlock(late);
  plat::KeepBlock(early);
  plat::KeepBlock(early);
  plat::Handle gone = plat::NewBlock(8);
  plat::Handle after = plat::NewBlock(8);
  plat::DisposeBlock(gone);
  plat::DisposeBlock(late);   // a kept block freed: its holders know from the generation
  const uint64_t generation = plat::KeptBlocksGeneration();
  plat::ReleaseSessionBlocks();
  EXPECT_TRUE(plat::IsLiveBlock(early));
  EXPECT_FALSE(plat::IsLiveBlock(session));
  EXPECT_FALSE(plat::IsLiveBlock(after));
  EXPECT_EQ(plat::LiveBlockCount(), 1);
  EXPECT_EQ(plat::KeptBlocksGeneration(), generation);
  plat::Handle next = plat::NewBlock(8);
  plat::ReleaseSessionBlocks();
  EXPECT_FALSE(plat::IsLiveBlock(next));
  EXPECT_TRUE(plat::IsLiveBlock(early));
  plat::ReleaseAllBlocks();
  EXPECT_EQ(plat::LiveBlockCount(), 0);
  EXPECT_NE(plat::KeptBlocksGeneration(), generation);
}

// Blocks that add up past what one block size can hold are still counted right.
TEST_F(PlatformMemory, UseCountedPastTwoGigabytes) {
  constexpr plat::Size kBig = 900 * 1000 * 1000;  // never touched, so never backed by pages
  plat::Handle h[3] = {};
  for (plat::Handle& b : h) {
    b = plat::NewBlock(kBig);
    ASSERT_NE(b, nullptr);
  }
  EXPECT_EQ(plat::HeapBytesInUse(), std::numeric_limits<plat::Size>::max());
  plat::DisposeBlock(h[0]);
  plat::DisposeBlock(h[1]);
  EXPECT_EQ(plat::HeapBytesInUse(), kBig);
}

}  // namespace
