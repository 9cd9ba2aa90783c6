/*
 * Keeps one flag per key and channel so that a run can refuse to bind the same key twice: the
 * table is made cleared, CheckUsedKey tests and marks it, and it is disposed of at the end.
 */
#include "scripts/used_keys.h"

#include <string>

#include "core/memory.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "scripts/do_script.h"

char** NewUsedKeys() {
  Hdl<char> keys = GiveSpaceFor<char>(kUsedKeyChannels * kUsedKeyKeys);
  if (keys == nullptr) return nullptr;
  for (int i = 0; i < kUsedKeyChannels * kUsedKeyKeys; ++i) (*keys)[i] = 0;
  return keys;
}

void DisposeUsedKeys(char*** p_keys) { MyDisposeHandle(p_keys); }

ReturnCode CheckUsedKey(char** usedKeys, int keyArg, int chanArg) {
  if (usedKeys == nullptr) return 1;
  const int key = ArgInt(keyArg), channel = ArgInt(chanArg);
  // The readers keep keys and channels in range; anything else is no key of these tables.
  if (key < 0 || key >= kUsedKeyKeys || channel < 1 || channel > kUsedKeyChannels) return 0;
  // Channels count from 1 and keys from 0: key 60 on channel 2 is flag 1 * 128 + 60 = 188.
  char& flag = (*usedKeys)[(channel - 1) * kUsedKeyKeys + key];
  if (flag) {
    char note[kNoteTextSize];
    PrintNote(key, channel, -1, note);
    Print(wTrace, (std::string("Key ‘"_mr) + note + "’ is already used.\r"_mr).c_str());
    return 0;
  }
  flag = 1;
  return 1;
}
