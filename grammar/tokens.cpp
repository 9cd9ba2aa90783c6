/*
 * Keeps the shared tables and helpers for token arrays: handles to 32-bit words read in pairs, a
 * code and its value, closed by a pair of kEndMark words. The scans stop at that pair or at the
 * end of the handle, whichever comes first. CreateBuffer starts an empty array, CheckBuffer
 * enlarges one as it fills, and CopyBuf measures its source with LengthOf before copying. Large
 * numbers travel as two halves of 31 bits, so that neither word is negative. The remaining tables
 * map token values to printed signs and control indexes.
 */
#include "grammar/tokens.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/app_hooks.h"
#include "core/messages.h"
#include "platform/macroman.h"

namespace {

// Each sign has to be a single byte after _mr, because the table below picks them byte by byte.
constexpr const char* kSigns = "?#+:;=•()S/{},<>…&&!*{}"_mr;   // values 1 to 23

// Shifts the string by one so that a sign's value is its index: c[1] is "?" and c[2] is "#". Entry
// 0 and those after 23 stay 0.
struct SignTable {
  char c[kSignCount]{};
  constexpr SignTable() {
    for (int i = 1; i <= 23; ++i) c[i] = kSigns[i - 1];
  }
};
constexpr SignTable kSignTable{};

const char* const kTooLarge = "Structure is getting too large. Task will be cancelled";

// Number of whole words the handle holds.
int32_t Words(TokenArray h) { return HandleCount(h); }

}  // namespace

// Code can be written to while kSignTable is constant, which lets InitTokenGlobals put the period
// sign back.
char Code[kSignCount] = {
    kSignTable.c[0],  kSignTable.c[1],  kSignTable.c[2],  kSignTable.c[3],  kSignTable.c[4],
    kSignTable.c[5],  kSignTable.c[6],  kSignTable.c[7],  kSignTable.c[8],  kSignTable.c[9],
    kSignTable.c[10], kSignTable.c[11], kSignTable.c[12], kSignTable.c[13], kSignTable.c[14],
    kSignTable.c[15], kSignTable.c[16], kSignTable.c[17], kSignTable.c[18], kSignTable.c[19],
    kSignTable.c[20], kSignTable.c[21], kSignTable.c[22], kSignTable.c[23], 0, 0};

// 0 means no sign, whether the value is out of range or its entry is empty.
char CodeSign(int32_t value) { return value >= 0 && value < kSignCount ? Code[value] : 0; }

// The position is the value of the T12 token, so the entries cannot be sorted or moved: 39 stands
// before 37 and 38. Value 4 gives control 9.
const int T12Control[kT12Count] = {2,  3,  6,  7,  9,  10, 12, 13, 17, 18, 21, 22, 23, 24, 25, 26,
                                   27, 28, 39, 37, 38, 48, 49, 50, 51, 53, 54, 55, 62, 63, 64};

// Only T12 and T20 look at the value: for T20, 3 gives control 19 and -3 gives 20. The result -1
// means that the token names no control.
int PerformanceControlOfToken(int32_t code, int32_t value) {
  switch (code) {
    case T10: return 0;
    case T11: return 1;
    case T12: return value >= 0 && value < kT12Count ? T12Control[value] : -1;
    case T13: return 4;
    case T14: return 5;
    case T15: return 8;
    case T16: return 11;
    case T17: return 14;
    case T18: return 15;
    case T19: return 16;
    case T20: return value < 0 ? 20 : 19;
    case T21: return 29;
    case T22: return 30;
    case T23: return 31;
    case T24: return 32;
    case T26: return 33;
    case T27: return 34;
    case T28: return 35;
    case T29: return 36;
    case T30: return 40;
    case T31: return 41;
    case T32: return 43;
    case T33: return 45;
    case T34: return 46;
    case T35: return 44;
    case T36: return 47;
    case T37: return 52;
    case T38: return 56;
    case T39: return 57;
    case T40: return 58;
    case T41: return 59;
    case T42: return 60;
    case T43: return 61;
    default: return -1;
  }
}

// T40 is not listed although its key part may be a K form, since ControlTokenText tests that part
// in its own case.
bool TokenMayHoldK(int32_t code) {
  switch (code) {
    case T10: case T11: case T16: case T19: case T20:
    case T28: case T29: case T31: case T38: case T39:
      return true;
    default:
      return false;
  }
}

// The high half is 0 or 1 here: 2147483653 splits into 1 and 5.
void SplitNumber(uint32_t n, int32_t* p_hi, int32_t* p_lo) {
  *p_hi = static_cast<int32_t>(n >> 31);
  *p_lo = static_cast<int32_t>(n & 0x7FFFFFFFu);
}

void SplitDouble(double x, int32_t* p_hi, int32_t* p_lo) {
  // A value beyond what two halves can hold keeps the largest halves rather than
  // wrapping into a negative word, which readers would take as malformed.
  if (!(x > 0.0)) {
    *p_hi = *p_lo = 0;
    // Zero, negative values and NaN all end here, because the negated test holds for NaN too.
    return;
  }
  double hi = std::floor(x / kTwoPower31);
  constexpr double kMaxHalf = 2147483647.0;
  if (hi > kMaxHalf) {
    *p_hi = *p_lo = std::numeric_limits<int32_t>::max();
    return;
  }
  double lo = std::floor(x - hi * kTwoPower31);
  if (lo < 0.0) lo = 0.0;
  if (lo > kMaxHalf) lo = kMaxHalf;
  *p_hi = static_cast<int32_t>(hi);
  *p_lo = static_cast<int32_t>(lo);
}

// Joins the halves again: 1 and 5 give 2147483653. Negative halves are not tested here;
// GetScalingValue refuses them before it calls.
double NumberValue(int32_t hi, int32_t lo) { return hi * kTwoPower31 + lo; }

void InitTokenGlobals() {
  BufferSize = DeftBufferSize = kDeftBufferSize;
  Code[kSignPeriod] = kSignTable.c[kSignPeriod];
}

// Counts the words before the end pair, so one token followed by the pair gives 2. An array
// without an end pair gives 0, the same as an empty one, with an alert when Beta is set.
int32_t LengthOf(const TokenArray* p_a) {
  if (p_a == nullptr || *p_a == nullptr) return 0;
  const int32_t words = Words(*p_a);
  const int32_t* a = **p_a;
  for (int32_t i = 0; i + 1 < words; i += 2)
    if (a[i] == kEndMark && a[i + 1] == kEndMark) return i;
  if (Beta) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Err. LengthOf(). i=%ld  imax=%ld", static_cast<long>(words),
                  static_cast<long>(words));
    Alert1(line);
  }
  return 0;
}

int32_t CopyBuf(const TokenArray* p_src, TokenArray* p_dst) {
  if (p_src == nullptr || *p_src == nullptr || p_dst == nullptr || *p_dst == nullptr) {
    if (Beta) Alert1("Err. CopyBuf(). NULL handle");
    return ABORT;
  }
  const int32_t length = LengthOf(p_src);
  const int64_t need = (static_cast<int64_t>(length) + 2) * static_cast<int64_t>(sizeof(int32_t));
  if (MyGetHandleSize(*p_dst) < need) {
    // Half as much again is asked for, which spares a resize when a slightly longer array is
    // copied here later. A length of 10 needs 12 words, 48 bytes, and gets 72.
    const int64_t grown = need * 3 / 2;
    if (grown > std::numeric_limits<Size>::max() || MySetHandleSize(p_dst, static_cast<Size>(grown)) != OK)
      return ABORT;
  }
  // Resizing may move a block, so it is finished before the handles are locked and their raw
  // pointers used.
  MyLock(0, reinterpret_cast<Handle>(*p_src));
  MyLock(0, reinterpret_cast<Handle>(*p_dst));
  // memmove also copes with source and destination being the same block.
  if (length > 0) std::memmove(**p_dst, **p_src, static_cast<std::size_t>(length) * sizeof(int32_t));
  // The end pair is written, not copied: a source without one copies as empty.
  (**p_dst)[length] = (**p_dst)[length + 1] = kEndMark;
  MyUnlock(reinterpret_cast<Handle>(*p_dst));
  MyUnlock(reinterpret_cast<Handle>(*p_src));
  return length;
}

ReturnCode CreateBuffer(TokenArray* p_h) {
  if (p_h == nullptr) return ABORT;
  // The buffer holds at least the words that its capacity counter announces.
  int64_t bytes = kFreshBufferBytes;
  if (static_cast<int64_t>(DeftBufferSize) * 4 > bytes) bytes = static_cast<int64_t>(DeftBufferSize) * 4;
  if (bytes > std::numeric_limits<Size>::max()) {
    Alert1(kTooLarge);
    return ABORT;
  }
  if (MySetHandleSize(p_h, static_cast<Size>(bytes)) != OK) return ABORT;
  (**p_h)[0] = (**p_h)[1] = kEndMark;
  BufferSize = DeftBufferSize;
  // The buffer is complete by now and the result is that of DoSystem, so a result other than OK
  // still leaves the caller a handle to look after.
  return DoSystem();
}

// Raises the capacity by half until it reaches need: from 1000 with 2000 needed it goes to 1500,
// then 2250. Both *p_h and *p_size may change, so the caller must fetch its pointers into the
// buffer again.
ReturnCode CheckBuffer(int32_t need, int32_t* p_size, TokenArray* p_h) {
  if (p_size == nullptr || p_h == nullptr || *p_h == nullptr) return ABORT;
  // Read as unsigned, a capacity above 2147483647 still compares as a large number although it is
  // kept in a signed word.
  uint32_t size = static_cast<uint32_t>(*p_size);
  while (size < static_cast<uint32_t>(need)) {
    double grown = std::floor(static_cast<double>(size) * 3.0 / 2.0);
    // A capacity of 0 or 1 would never grow by half.
    if (grown <= static_cast<double>(size)) grown = static_cast<double>(size) + 1.0;
    // The new capacity must fit in 32 bits before it is converted back from double.
    if (grown >= 4294967295.0) {
      Alert1(kTooLarge);
      return ABORT;
    }
    TokenArray h = IncreaseSpace(*p_h);
    if (h == nullptr) return ABORT;
    *p_h = h;
    // Keep room for every word of the capacity, whatever size the handle started with.
    while (static_cast<double>(MyGetHandleSize(*p_h)) < 4.0 * grown) {
      h = IncreaseSpace(*p_h);
      if (h == nullptr) return ABORT;
      *p_h = h;
    }
    size = static_cast<uint32_t>(grown);
    *p_size = static_cast<int32_t>(size);
  }
  return 1;
}

// With a code at i, the words at i + 3 and i + 5 are the values of the next two pairs; halves 0
// and 3 give 3.0. When the array is too short or a half is negative the result is 1.0, which
// leaves a scaled quantity unchanged.
double GetScalingValue(TokenArray h, int32_t i) {
  if (h == nullptr || i < 0 || static_cast<int64_t>(i) + 5 >= Words(h)) return 1.0;
  const int32_t hi = (*h)[i + 3];
  const int32_t lo = (*h)[i + 5];
  if (hi < 0 || lo < 0) return 1.0;
  return NumberValue(hi, lo);
}

// Code and value are tested together, so a value that happens to equal T0 is not taken for a sign.
int FoundPeriod(const TokenArray* p_a) {
  if (p_a == nullptr || *p_a == nullptr) return 0;
  const int32_t words = Words(*p_a);
  const int32_t* a = **p_a;
  for (int32_t i = 0; i + 1 < words; i += 2) {
    if (a[i] == kEndMark && a[i + 1] == kEndMark) break;
    if (a[i] == T0 && a[i + 1] == kSignPeriod) return 1;
  }
  return 0;
}

// A T5 token counts whatever its value, while T0 counts only with one of two signs. The first
// match ends the scan.
int HasStructure(TokenArray h) {
  if (h == nullptr) return 0;
  const int32_t words = Words(h);
  const int32_t* a = *h;
  for (int32_t i = 0; i + 1 < words; i += 2) {
    if (a[i] == kEndMark && a[i + 1] == kEndMark) break;
    if (a[i] == T5) return 1;
    if (a[i] == T0 && (a[i + 1] == kSignMaster || a[i + 1] == kSignOpenBracket)) return 1;
  }
  return 0;
}
