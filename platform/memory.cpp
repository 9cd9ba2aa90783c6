#include "platform/memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include <malloc.h>

namespace plat {
namespace {

// The tables of a production grow to hundreds of thousands of entries and are made
// anew for the next one. Keeping freed memory in the process, instead of giving it
// back to the system and faulting it in again page by page, spares most of that
// cost; large blocks stay in the heap for the same reason.
struct HeapPolicy {
  HeapPolicy() {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
  }
};
const HeapPolicy kHeapPolicy;

constexpr uint32_t kLiveMagic = kLiveBlockMagic;
constexpr uint32_t kDeadMagic = 0xDEADB10C;

// The handle is the address of `head.data`, the block record's first member, so that
// *h is the block's current address.
struct Block {
  BlockHead head{nullptr, 0, kLiveMagic};
  bool temp = false;
  bool kept = false;   // outlives ReleaseSessionBlocks
  int locks = 0;
  Block* prev = nullptr;
  Block* next = nullptr;
};
static_assert(offsetof(Block, head) == 0 && offsetof(BlockHead, data) == 0);

// Block records are made a slab at a time and never given back: a program whose
// count of live blocks reaches a new height now and then would otherwise make a
// record or two at each, and keep them.
constexpr std::size_t kSlabRecords = 4096;
struct Slab {
  Slab* next = nullptr;
  Block records[kSlabRecords];
};

// The live blocks in a list, the kept ones last (KeepBlock moves a block there), so
// that ReleaseSessionBlocks stops at the first kept one.
struct Heap {
  Block* first = nullptr;
  Block* last = nullptr;
  Block* spare = nullptr;  // dead records, reused so that a stale handle never points at freed memory
  Slab* slabs = nullptr;   // every record's slab, held from its start for the leak checker
  long live = 0;
  int64_t appUsed = 0;  // wider than a block size: many blocks may add up past 2 GiB
  int64_t tempUsed = 0;
  bool bounded = false;
  Size appLimit = std::numeric_limits<Size>::max();
  Size tempLimit = std::numeric_limits<Size>::max();
  int failures = 0;
  int lastError = noErr;
  uint64_t keptGeneration = 1;
};

Heap& heap() {
  static Heap h;
  return h;
}

// Freed buffers of small blocks, kept by size class for the next blocks of their
// class: an item makes and releases a few blocks per object, thousands at a time, and
// the allocator's sorting of its bins for each of them was a tenth of the play road.
// Off under the address sanitizer, whose quarantine must see every release.
#if defined(__SANITIZE_ADDRESS__)
#define QM_RECYCLE_BUFFERS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_RECYCLE_BUFFERS 0
#endif
#endif
#ifndef QM_RECYCLE_BUFFERS
#define QM_RECYCLE_BUFFERS 1
#endif

constexpr Size kClassBytes = 16;
constexpr Size kRecycledClasses = 32;           // blocks of 1 to 512 bytes
constexpr int32_t kKeptPerClass = 1 << 15;

struct Recycler {
  char* kept[kRecycledClasses] = {};             // each buffer holds the next one's address
  int32_t count[kRecycledClasses] = {};
};

Recycler& recycler() {
  static Recycler r;
  return r;
}

// The class of a block of n bytes, -1 for one not recycled.
int ClassOf(Size n) {
  if (!QM_RECYCLE_BUFFERS || n <= 0 || n > kClassBytes * kRecycledClasses) return -1;
  return (n - 1) / kClassBytes;
}

// Bytes asked of the allocator for a block of n: a whole class for a recycled size,
// so that any buffer of the class fits any block of it.
std::size_t Capacity(Size n) {
  const int c = ClassOf(n);
  if (c >= 0) return static_cast<std::size_t>(c + 1) * kClassBytes;
  return n > 0 ? static_cast<std::size_t>(n) : 1;
}

char* Allocate(Size n) {
  const int c = ClassOf(n);
  if (c >= 0 && recycler().kept[c] != nullptr) {
    Recycler& r = recycler();
    char* data = r.kept[c];
    std::memcpy(&r.kept[c], data, sizeof(char*));
    --r.count[c];
    return data;
  }
  return static_cast<char*>(std::malloc(Capacity(n)));
}

void Release(char* data, Size n) {
  const int c = ClassOf(n);
  Recycler& r = recycler();
  if (c < 0 || r.count[c] >= kKeptPerClass) {
    std::free(data);
    return;
  }
  std::memcpy(data, &r.kept[c], sizeof(char*));
  r.kept[c] = data;
  ++r.count[c];
}

void Unlink(Block* b) {
  Heap& hp = heap();
  if (b->prev) b->prev->next = b->next;
  else hp.first = b->next;
  if (b->next) b->next->prev = b->prev;
  else hp.last = b->prev;
}

Block* BlockOf(Handle h) {
  if (h == nullptr) return nullptr;
  auto* b = reinterpret_cast<Block*>(h);
  return b->head.magic == kLiveMagic ? b : nullptr;
}

Size ClampToSize(int64_t n) {
  return static_cast<Size>(std::clamp<int64_t>(n, std::numeric_limits<Size>::min(), std::numeric_limits<Size>::max()));
}

bool ForcedFailure() {
  Heap& hp = heap();
  if (hp.failures > 0) {
    --hp.failures;
    return true;
  }
  return false;
}

bool Fits(bool temp, int64_t extra) {
  const Heap& hp = heap();
  if (!hp.bounded) return true;
  if (temp) return hp.tempUsed + extra <= hp.tempLimit;
  return hp.appUsed + extra <= hp.appLimit;
}

void Charge(bool temp, int64_t delta) {
  Heap& hp = heap();
  (temp ? hp.tempUsed : hp.appUsed) += delta;
}

Handle Make(Size n, bool temp) {
  Heap& hp = heap();
  if (n < 0) {
    hp.lastError = memSCErr;
    return nullptr;
  }
  if (ForcedFailure() || !Fits(temp, n)) {
    hp.lastError = memFullErr;
    return nullptr;
  }
  // Keep a real address even for an empty block, so that *h is never null.
  char* data = Allocate(n);
  if (data == nullptr) {
    hp.lastError = memFullErr;
    return nullptr;
  }
  if (hp.spare == nullptr) {
    Slab* slab = new Slab;
    slab->next = hp.slabs;
    hp.slabs = slab;
    for (Block& r : slab->records) {
      r.head.magic = kDeadMagic;
      r.next = hp.spare;
      hp.spare = &r;
    }
  }
  Block* b = hp.spare;
  hp.spare = b->next;
  *b = Block{};
  b->head.data = data;
  b->head.size = n;
  b->temp = temp;
  b->next = hp.first;
  if (hp.first) hp.first->prev = b;
  else hp.last = b;
  hp.first = b;
  ++hp.live;
  Charge(temp, n);
  hp.lastError = noErr;
  return &b->head.data;
}

}  // namespace

Handle NewBlock(Size n) { return Make(n, false); }
Handle NewTempBlock(Size n) { return Make(n, true); }

bool ResizeBlock(Handle h, Size n) {
  Heap& hp = heap();
  Block* b = BlockOf(h);
  if (b == nullptr) {
    hp.lastError = h ? memWZErr : nilHandleErr;
    return false;
  }
  if (n < 0) {
    hp.lastError = memSCErr;
    return false;
  }
  const int64_t delta = static_cast<int64_t>(n) - b->head.size;
  if (delta > 0 && (ForcedFailure() || !Fits(b->temp, delta))) {
    hp.lastError = memFullErr;
    return false;
  }
  char* data = static_cast<char*>(std::realloc(b->head.data, Capacity(n)));
  if (data == nullptr) {
    hp.lastError = memFullErr;
    return false;
  }
  b->head.data = data;
  b->head.size = n;
  Charge(b->temp, delta);
  hp.lastError = noErr;
  return true;
}

bool IsLiveBlock(Handle h) { return BlockOf(h) != nullptr; }

bool IsTempBlock(Handle h) {
  const Block* b = BlockOf(h);
  return b && b->temp;
}

void DisposeBlock(Handle h) {
  Heap& hp = heap();
  Block* b = BlockOf(h);
  if (b == nullptr) {
    hp.lastError = h ? memWZErr : nilHandleErr;
    return;
  }
  Unlink(b);
  Charge(b->temp, -static_cast<int64_t>(b->head.size));
  --hp.live;
  if (b->kept) ++hp.keptGeneration;
  Release(b->head.data, b->head.size);
  b->head.data = nullptr;
  b->head.magic = kDeadMagic;
  b->prev = nullptr;
  b->next = hp.spare;
  hp.spare = b;
  hp.lastError = noErr;
}

bool LockBlock(Handle h, bool /*high*/) {
  Block* b = BlockOf(h);
  if (b == nullptr) {
    heap().lastError = h ? memWZErr : nilHandleErr;
    return false;
  }
  ++b->locks;
  heap().lastError = noErr;
  return true;
}

bool UnlockBlock(Handle h) {
  Block* b = BlockOf(h);
  if (b == nullptr) {
    heap().lastError = h ? memWZErr : nilHandleErr;
    return false;
  }
  if (b->locks > 0) --b->locks;
  heap().lastError = noErr;
  return true;
}

bool AppendToBlock(Handle dst, const char* bytes, Size n) {
  Block* b = BlockOf(dst);
  if (b == nullptr || n < 0) {
    heap().lastError = dst ? memWZErr : nilHandleErr;
    return false;
  }
  const Size old = b->head.size;
  if (static_cast<int64_t>(old) + n > std::numeric_limits<Size>::max()) {
    heap().lastError = memFullErr;
    return false;
  }
  if (!ResizeBlock(dst, old + n)) return false;
  if (n > 0) std::memmove(*dst + old, bytes, static_cast<std::size_t>(n));
  return true;
}

bool SwapBlocks(Handle a, Handle b) {
  Heap& hp = heap();
  Block* x = BlockOf(a);
  Block* y = BlockOf(b);
  if (x == nullptr || y == nullptr) {
    hp.lastError = (a == nullptr || b == nullptr) ? nilHandleErr : memWZErr;
    return false;
  }
  hp.lastError = noErr;
  // Each pool's count of bytes in use stays right only when both are of one pool.
  if (x->temp != y->temp || x->locks > 0 || y->locks > 0) return false;
  std::swap(x->head.data, y->head.data);
  std::swap(x->head.size, y->head.size);
  return true;
}

int MemError() { return heap().lastError; }

Size HeapFreeSpace() {
  const Heap& hp = heap();
  return hp.bounded ? ClampToSize(hp.appLimit - hp.appUsed) : std::numeric_limits<Size>::max();
}

Size HeapLargestBlock(Size* growth) {
  if (growth) *growth = 0;  // the bounded heap never grows
  return HeapFreeSpace();
}

Size TempFreeSpace() {
  const Heap& hp = heap();
  return hp.bounded ? ClampToSize(hp.tempLimit - hp.tempUsed) : std::numeric_limits<Size>::max();
}

Size TempLargestBlock(Size* growth) {
  if (growth) *growth = 0;
  return TempFreeSpace();
}

void SetUnboundedHeap() {
  Heap& hp = heap();
  hp.bounded = false;
  hp.appLimit = hp.tempLimit = std::numeric_limits<Size>::max();
}

void SetBoundedHeap(Size app, Size temp) {
  Heap& hp = heap();
  hp.bounded = true;
  hp.appLimit = app;
  hp.tempLimit = temp;
}

bool HeapIsBounded() { return heap().bounded; }

void FailNextAllocations(int count) { heap().failures = count > 0 ? count : 0; }

void ReleaseAllBlocks() {
  Heap& hp = heap();
  while (hp.first) DisposeBlock(&hp.first->head.data);
  hp.failures = 0;
  hp.lastError = noErr;
}

void KeepBlock(Handle h) {
  Block* b = BlockOf(h);
  if (b == nullptr || b->kept) return;
  b->kept = true;
  Heap& hp = heap();
  Unlink(b);
  b->next = nullptr;
  b->prev = hp.last;
  if (hp.last) hp.last->next = b;
  else hp.first = b;
  hp.last = b;
}

void ReleaseSessionBlocks() {
  Heap& hp = heap();
  while (hp.first != nullptr && !hp.first->kept) DisposeBlock(&hp.first->head.data);
  hp.failures = 0;
  hp.lastError = noErr;
}

uint64_t KeptBlocksGeneration() { return heap().keptGeneration; }

long LiveBlockCount() { return heap().live; }
Size HeapBytesInUse() { return ClampToSize(heap().appUsed); }
Size TempBytesInUse() { return ClampToSize(heap().tempUsed); }

}  // namespace plat
