/*
 * Converts a prototype's stored MIDI records, each timed as a delay from the one before, into a
 * vector with absolute dates, and converts such a vector back into delays. The edit functions work
 * between CodeInPointForm and StoreCode. The predicates and MessageLength only read the vector, so
 * a caller can walk it message by message.
 */
#include "soundobjects/prototype_code.h"

#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "soundobjects/prototype_store.h"

namespace {

constexpr int64_t kLatestDate = 2147483647;

}  // namespace

PointCode CodeInPointForm(int32_t j) {
  PointCode code;
  const int32_t n = UsableMIDIsize(j);
  if (n <= 0) return code;
  code.reserve(static_cast<std::size_t>(n));
  const MIDIcode* in = *(*pp_MIDIcode)[j];
  int64_t date = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Delays of 100, 0 and 50 ms become the dates 100, 100 and 150.
    date += in[i].time;
    code.push_back(CodeRecord{date, in[i].byte, in[i].sequence});
  }
  return code;
}

ReturnCode StoreCode(int32_t j, const PointCode& code) {
  if (!IsPrototypeSlot(j)) return ABORT;
  int64_t before = 0;
  for (const CodeRecord& r : code) {
    // Checked for the whole code before anything is touched. Dates that never decrease also keep
    // each delay below at 0 or more and within 32 bits.
    if (r.time < 0 || r.time > kLatestDate || r.time < before) return ABORT;
    before = r.time;
  }
  Hdl<MIDIcode>& old = (*pp_MIDIcode)[j];
  if (code.empty()) {
    MyDisposeHandle(&old);
    (*p_MIDIsize)[j] = 0;
    return OK;
  }
  // The new block is obtained before the old one is freed, so a failure here leaves the prototype
  // intact.
  Hdl<MIDIcode> fresh = GiveSpaceFor<MIDIcode>(static_cast<int64_t>(code.size()));
  if (fresh == nullptr) return ABORT;
  before = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    (*fresh)[i] = MIDIcode{static_cast<int32_t>(code[i].time - before), code[i].byte, code[i].sequence};
    before = code[i].time;
  }
  MyDisposeHandle(&old);
  (*pp_MIDIcode)[j] = fresh;
  (*p_MIDIsize)[j] = static_cast<int32_t>(code.size());
  return OK;
}

int64_t LastDate(const PointCode& code) { return code.empty() ? 0 : code.back().time; }

bool IsNoteOnAt(const PointCode& code, std::size_t i) {
  if (i + 2 >= code.size()) return false;
  const int32_t b = code[i].byte;
  return b >= 0x90 && b <= 0x9F && code[i + 2].byte > 0;
}

bool IsNoteOffAt(const PointCode& code, std::size_t i) {
  if (i + 2 >= code.size()) return false;
  const int32_t b = code[i].byte;
  return (b >= 0x80 && b <= 0x8F) || (b >= 0x90 && b <= 0x9F && code[i + 2].byte == 0);
}

bool IsAllNotesOffAt(const PointCode& code, std::size_t i) {
  if (i + 2 >= code.size()) return false;
  const int32_t b = code[i].byte;
  return b >= 0xB0 && b <= 0xBF && code[i + 1].byte == 123 && code[i + 2].byte == 0;
}

std::size_t MessageLength(const PointCode& code, std::size_t i) {
  // Stops at the next status byte or at the end.
  std::size_t n = 1;
  while (i + n < code.size() && code[i + n].byte < 0x80) ++n;
  return n;
}
