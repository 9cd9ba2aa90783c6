#include "soundobjects/stream_paste.h"

#include "soundobjects/prototype_store.h"

int ChangedProtoType(int32_t j) {
  if (IsPrototypeSlot(j)) (*p_PasteDone)[j] = 0;
  return 1;
}
