#pragma once
// Blocks that start-up makes once per process at a first size, which a project may
// grow (or write into) but never frees: kept (plat::KeepBlock), they are found again
// by a later start-up while the memory layer keeps every kept block, each back at its
// first size and counted in MemoryUsed as making it anew would count it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memory.h"
#include "core/return_code.h"
#include "core/strings.h"

class KeptBlocks {
 public:
  void Keep(const Handle* blocks, std::size_t count);   // the blocks at the sizes they have now
  bool Found();                                          // false: make them anew (then Keep)
  Handle At(std::size_t i) const { return i < blocks_.size() ? blocks_[i].handle : nullptr; }
  // A table of count strings of size bytes, empty: the one kept found again, each
  // string emptied, or made and kept. ABORT when the space can't be had (the table
  // made so far is in *p_table).
  ReturnCode Strings(CStringTable* p_table, int32_t count, Size size);

 private:
  struct Block {
    Handle handle;
    Size size;
  };
  uint64_t generation_ = 0;   // plat::KeptBlocksGeneration() when kept; 0: none
  std::vector<Block> blocks_;
};
