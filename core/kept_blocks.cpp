#include "core/kept_blocks.h"

#include <vector>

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

void KeptBlocks::KeepStrings(CStringTable table, int32_t count) {
  std::vector<Handle> blocks{reinterpret_cast<Handle>(table)};
  for (int32_t i = 0; i < count; ++i) blocks.push_back(reinterpret_cast<Handle>((*table)[i]));
  Keep(blocks.data(), blocks.size());
}

CStringTable KeptBlocks::FoundStrings(int32_t count) {
  if (blocks_.size() != static_cast<std::size_t>(count) + 1 || !Found()) return nullptr;
  const CStringTable table = reinterpret_cast<CStringTable>(At(0));
  for (int32_t i = 0; i < count; ++i) (*(*table)[i])[0] = '\0';
  return table;
}
