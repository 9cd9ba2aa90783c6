#include "core/kept_blocks.h"

#include "core/memory.h"
#include "platform/memory.h"

void KeptBlocks::Keep(const Handle* blocks, std::size_t count) {
  blocks_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    plat::KeepBlock(blocks[i]);
    blocks_.push_back({blocks[i], plat::BlockSize(blocks[i])});
  }
  generation_ = plat::KeptBlocksGeneration();
}

bool KeptBlocks::Found() {
  // A kept block freed by anyone changes the generation.
  if (generation_ == 0 || generation_ != plat::KeptBlocksGeneration()) return false;
  int64_t bytes = 0;
  for (const Block& b : blocks_) {
    if (plat::BlockSize(b.handle) != b.size && !plat::ResizeBlock(b.handle, b.size)) return false;
    bytes += b.size;
  }
  CountKeptSpace(static_cast<int32_t>(bytes));
  return true;
}
