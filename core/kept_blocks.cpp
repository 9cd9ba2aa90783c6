/*
 * Remembers a set of memory blocks with their sizes so that a later start-up can use them again
 * instead of allocating anew. Keep records them with the platform's generation number; Found
 * checks that number and brings each block back to its recorded size. Strings joins the two for a
 * table of strings, with the table's own block first.
 */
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
  // Counted after the loop, so a failed resize adds nothing to the accounting.
  CountKeptSpace(static_cast<int32_t>(bytes));
  return true;
}

ReturnCode KeptBlocks::Strings(CStringTable* p_table, int32_t count, Size size) {
  // One block for the table plus one per string: 3 strings need 4 recorded blocks.
  if (blocks_.size() == static_cast<std::size_t>(count) + 1 && Found()) {
    *p_table = reinterpret_cast<CStringTable>(At(0));
    for (int32_t i = 0; i < count; ++i) (*(**p_table)[i])[0] = '\0';
    return OK;
  }
  *p_table = GiveSpaceFor<CStringHandle>(count);
  if (*p_table == nullptr) return ABORT;
  for (int32_t i = 0; i < count; ++i) (**p_table)[i] = nullptr;
  std::vector<Handle> blocks{reinterpret_cast<Handle>(*p_table)};
  for (int32_t i = 0; i < count; ++i) {
    const CStringHandle h = GiveSpaceFor<char>(size);
    if (h == nullptr) return ABORT;
    (*h)[0] = '\0';
    (**p_table)[i] = h;
    blocks.push_back(reinterpret_cast<Handle>(h));
  }
  Keep(blocks.data(), blocks.size());
  return OK;
}
