#pragma once
// Relocatable blocks behind handles: the stand-in for the host's memory manager.
// A handle is a stable pointer to the block's current address; the address may
// change when the block is resized. Two pools: the application heap and
// additional (temporary) memory. By default the host grows memory on demand;
// tests may bound both pools and force failures to reach the shortage paths.

#include <cstdint>

namespace plat {

using Size = int32_t;    // byte counts are signed 32-bit
using Handle = char**;   // null: no block

// Error codes of the last call (0 none).
inline constexpr int noErr = 0;
inline constexpr int memFullErr = -108;
inline constexpr int nilHandleErr = -109;
inline constexpr int memWZErr = -111;   // operation on a block that is not live
inline constexpr int memSCErr = -116;   // bad size
inline constexpr int memLockedErr = -117;

Handle NewBlock(Size n);                  // a block of n bytes from the application heap, or null
Handle NewTempBlock(Size n);              // a block from additional memory, or null
bool ResizeBlock(Handle h, Size n);       // keeps the handle; the address may move
inline Size BlockSize(Handle h);          // 0 for null or a dead handle
bool IsLiveBlock(Handle h);               // h was made here and not yet disposed
bool IsTempBlock(Handle h);               // h lives in additional memory
void DisposeBlock(Handle h);              // sets MemError on a bad handle
bool LockBlock(Handle h, bool high);      // pins the block (a no-op on this host)
bool UnlockBlock(Handle h);
bool AppendToBlock(Handle dst, const char* bytes, Size n);  // grows dst by a copy of n bytes
// The two blocks exchange their contents and sizes, each handle staying where it is;
// false (nothing done) when either is not live, is locked, or lives in the other pool.
bool SwapBlocks(Handle a, Handle b);
int MemError();                           // error of the last call

// Free-space queries of the two pools.
Size HeapFreeSpace();                     // bytes available at once
Size HeapLargestBlock(Size* growth);      // largest block after compaction; *growth: heap growth left
Size TempFreeSpace();
Size TempLargestBlock(Size* growth);

// Test and configuration controls.
void SetUnboundedHeap();                        // the default: memory grows on demand
void SetBoundedHeap(Size heap, Size temp);      // bound both pools (bytes)
bool HeapIsBounded();
void FailNextAllocations(int count);            // the next `count` allocations or growths fail
void ReleaseAllBlocks();                        // frees every live block (test teardown)

// Blocks made once for the whole process: tables that start-up makes from the
// resources and that nothing changes afterwards, so that start-up made again (a new
// input of a fuzz harness) finds them instead of making them anew.
void KeepBlock(Handle h);                       // h outlives ReleaseSessionBlocks
void ReleaseSessionBlocks();                    // frees every live block but the kept ones
// Changes whenever a kept block is freed (by ReleaseAllBlocks or DisposeBlock): a
// holder of kept blocks that remembers it knows whether they are still there.
uint64_t KeptBlocksGeneration();
long LiveBlockCount();
Size HeapBytesInUse();
Size TempBytesInUse();

// The head of a block's record, where its handle points: read inline, because size
// checks run once per element in the play road's inner loops.
struct BlockHead {
  char* data = nullptr;
  Size size = 0;
  uint32_t magic = 0;
};
inline constexpr uint32_t kLiveBlockMagic = 0x51424C4B;  // marks a live block

inline Size BlockSize(Handle h) {
  if (h == nullptr) return 0;
  const auto* head = reinterpret_cast<const BlockHead*>(h);
  return head->magic == kLiveBlockMagic ? head->size : 0;
}

}  // namespace plat
