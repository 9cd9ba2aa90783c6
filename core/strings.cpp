/*
 * Copies, compares and trims text kept in handles, tables of handles, plain buffers and
 * length-prefixed strings. MyHandleLen is the base of the handle work: it stops one byte short of
 * the block's end, so a NUL can be written at the length it returns. Copies into a buffer or a
 * table entry are cut to the room there, while MystrcpyStringToHandle and MystrcpyHandleToHandle
 * make or grow their destination. CopyLock holds a block during a copy and unlocks it on every
 * return path.
 */
#include "core/strings.h"

#include <algorithm>
#include <cstring>

#include "core/characters.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/memory.h"

namespace {

// Holds a block still while it is copied; a platform error left by the unlock is
// reported with the caller's case number.
class CopyLock {
 public:
  CopyLock(Handle h, int32_t caseNumber) : h_(h), case_(caseNumber) {
    if (h_) MyLock(0, h_);
  }
  ~CopyLock() {
    if (!h_) return;
    MyUnlock(h_);
    // Read straight after the unlock, before another memory call can change the error.
    if (const int err = plat::MemError(); err != plat::noErr) TellError(case_, err);
  }
  // A copy would unlock the same block a second time.
  CopyLock(const CopyLock&) = delete;
  CopyLock& operator=(const CopyLock&) = delete;

 private:
  Handle h_;
  int32_t case_;
};

Handle AsHandle(CStringHandle h) { return reinterpret_cast<Handle>(h); }

// The characters of a NUL-terminated buffer without leading and trailing white space.
void StripRange(char* s, int32_t length) {
  // s[length] must be writable. "  ab " with length 5 gives start 2 and end 4: two characters move
  // to the front and the NUL goes to s[2]. With nothing but white space, start and end both reach
  // length and s becomes empty.
  int32_t start = 0;
  while (start < length && IsWhiteSpace(s[start])) ++start;
  int32_t end = length;
  while (end > start && IsWhiteSpace(s[end - 1])) --end;
  if (start > 0) std::memmove(s, s + start, static_cast<std::size_t>(end - start));
  s[end - start] = '\0';
}

}  // namespace

// Moves the length byte and the characters it counts, so dst needs src[0] + 1 bytes, 256 at most.
int CopyPString(const unsigned char* src, unsigned char* dst) {
  if (src == nullptr || dst == nullptr) return 1;
  std::memmove(dst, src, static_cast<std::size_t>(src[0]) + 1);
  return 1;
}

int MyPtoCstr(int n, const unsigned char* src, char* dst) {
  if (dst == nullptr) return 1;
  // A null src empties dst, but a negative n leaves it untouched, as there is no room even for the
  // NUL.
  if (src == nullptr || n < 0) {
    if (n >= 0) dst[0] = '\0';
    return 1;
  }
  int len = src[0];
  // With n = 3 and a source of 5 characters, 3 are copied and the NUL goes to dst[3].
  if (len > n) {
    if (Beta) Alert1("Err. MyPtoCstr(). len > max");
    len = n;
  }
  for (int i = 0; i < len; ++i) {
    const char c = static_cast<char>(src[i + 1]);
    dst[i] = MySpace(c) ? ' ' : c;
  }
  dst[len] = '\0';
  return 1;
}

// Needs no extra room: the length byte takes the place the NUL gives up. "abc" in 4 bytes becomes
// 3, 'a', 'b', 'c', and the result is no longer NUL-terminated.
unsigned char* in_place_c2pstr(char* s) {
  if (s == nullptr) return nullptr;
  const std::size_t len = std::min<std::size_t>(std::strlen(s), 255);
  // The characters must move before the length is stored, which overwrites s[0]; the ranges
  // overlap, hence memmove.
  std::memmove(s + 1, s, len);
  s[0] = static_cast<char>(len);
  return reinterpret_cast<unsigned char*>(s);
}

int Pstrcmp(const unsigned char* a, const unsigned char* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : -1;
  // Different lengths end the comparison here, so memcmp stays within both strings.
  if (a[0] != b[0]) return -1;
  return std::memcmp(a + 1, b + 1, a[0]) == 0 ? 0 : -1;
}

// The entry must already exist and isn't grown: a block of 8 bytes takes 7 characters and the NUL.
int MystrcpyStringToTable(CStringTable table, int32_t index, const char* s) {
  if (table == nullptr) return 0;
  if (index < 0 || index >= HandleCount(table) || (*table)[index] == nullptr) {
    if (Beta) Alert1("Err. MystrcpyStringToTable(). index");
    return 0;
  }
  if (s == nullptr) s = "";
  CStringHandle entry = (*table)[index];
  const Size size = MyGetHandleSize(entry);
  if (size < 1) return 0;
  CopyLock lock(AsHandle(entry), 59);
  std::size_t n = std::strlen(s);
  if (n > static_cast<std::size_t>(size - 1)) {
    if (Beta) Alert1("Err. MystrcpyStringToTable(). s[i] incomplete");
    n = static_cast<std::size_t>(size - 1);
  }
  std::memcpy(*entry, s, n);
  (*entry)[n] = '\0';
  return 1;
}

int MystrcpyTableToString(int32_t n, char* dst, CStringTable table, int32_t index) {
  if (table == nullptr) return 0;
  if (dst == nullptr || n < 1) return 1;
  // Emptied before the index is tested, so a bad index (0) and a null entry (1) both leave an
  // empty string.
  dst[0] = '\0';
  if (index < 0 || index >= HandleCount(table)) {
    if (Beta) Alert1("Err. MystrcpyTableToString(). index");
    return 0;
  }
  CStringHandle entry = (*table)[index];
  if (entry == nullptr) return 1;
  CopyLock lock(AsHandle(entry), 60);
  const int32_t len = std::min(MyHandleLen(entry), n - 1);
  std::memcpy(dst, *entry, static_cast<std::size_t>(len));
  dst[len] = '\0';
  return 1;
}

// An existing block that is large enough is kept at its size, so the block's size says nothing
// about the text's length.
ReturnCode MystrcpyStringToHandle(CStringHandle* p_h, const char* s) {
  if (p_h == nullptr) return ABORT;
  if (s == nullptr) s = "";
  const std::size_t len = std::strlen(s);
  if (len + 1 > static_cast<std::size_t>(INT32_MAX)) return ABORT;
  const Size need = static_cast<Size>(len + 1);
  if (*p_h == nullptr) {
    *p_h = reinterpret_cast<CStringHandle>(GiveSpace(need));
    if (*p_h == nullptr) return ABORT;
  } else if (MyGetHandleSize(*p_h) < need) {
    if (MySetHandleSize(p_h, need) != OK) return ABORT;
  }
  CopyLock lock(AsHandle(*p_h), 61);
  std::memcpy(**p_h, s, len + 1);
  return OK;
}

// From "abcdef" with start 3 and n 3 the result is "de": three characters remain, but one byte is
// for the NUL. A start outside the text leaves dst empty and still returns 1.
int MystrcpyHandleToString(int32_t n, int32_t start, char* dst, CStringHandle h) {
  if (dst == nullptr || n < 1) return 1;
  dst[0] = '\0';
  if (h == nullptr) return 1;
  const int32_t len = MyHandleLen(h);
  if (start < 0 || start >= len) return 1;
  CopyLock lock(AsHandle(h), 62);
  const int32_t count = std::min(len - start, n - 1);
  std::memcpy(dst, *h + start, static_cast<std::size_t>(count));
  dst[count] = '\0';
  return 1;
}

int MystrcpyHandleToHandle(int32_t start, CStringHandle* p_dst, CStringHandle src) {
  if (p_dst == nullptr) return ABORT;
  // Makes the destination an empty string, creating a block of one byte if there is none. It
  // serves a null source and a start at or past the end.
  auto empty = [&]() {
    if (*p_dst == nullptr) {
      *p_dst = reinterpret_cast<CStringHandle>(GiveSpace(1));
      if (*p_dst == nullptr) return ABORT;
    }
    if (MyGetHandleSize(*p_dst) > 0) (**p_dst)[0] = '\0';
    return OK;
  };
  if (src == nullptr) {
    if (Beta) Alert1("Err. MystrcpyHandleToHandle(). p_t = NULL");
    return empty();
  }
  const int32_t len = MyHandleLen(src);
  if (start < 0) start = 0;
  if (start >= len) return empty();
  const int32_t count = len - start;
  const Size need = count + 1;
  // Must come before the general copy, whose memcpy doesn't allow overlapping ranges. The tail is
  // no longer than the text, so the block needs no growth.
  if (*p_dst == src) {
    // Copying a handle's tail onto itself: move it down in place.
    std::memmove(*src, *src + start, static_cast<std::size_t>(count));
    (*src)[count] = '\0';
    return OK;
  }
  if (*p_dst == nullptr) {
    *p_dst = reinterpret_cast<CStringHandle>(GiveSpace(need));
    if (*p_dst == nullptr) return ABORT;
  } else if (MyGetHandleSize(*p_dst) < need) {
    // Growth comes before the source is locked and dereferenced, so no pointer into a block is
    // held across it.
    if (MySetHandleSize(p_dst, need) != OK) return ABORT;
  }
  CopyLock lock(AsHandle(src), 63);
  std::memcpy(**p_dst, *src + start, static_cast<std::size_t>(count));
  (**p_dst)[count] = '\0';
  return OK;
}

int Mystrcmp(CStringHandle h, const char* s) {
  if (h == nullptr || s == nullptr) return 1;
  CopyLock lock(AsHandle(h), 64);
  const int32_t len = MyHandleLen(h);
  // Compared first, so that memcmp reads no further than either text.
  if (std::strlen(s) != static_cast<std::size_t>(len)) return 1;
  return std::memcmp(*h, s, static_cast<std::size_t>(len)) == 0 ? 0 : 1;
}

int MyHandlecmp(CStringHandle a, CStringHandle b) {
  // A null counts as equal here but as different in Mystrcmp, so one can't stand in for the other.
  if (a == nullptr || b == nullptr) return 0;
  CopyLock lockA(AsHandle(a), 65);
  const int32_t la = MyHandleLen(a);
  const int32_t lb = MyHandleLen(b);
  if (la != lb) return 1;
  return std::memcmp(*a, *b, static_cast<std::size_t>(la)) == 0 ? 0 : 1;
}

// A block of 8 bytes without any NUL gives 7, not 8.
int32_t MyHandleLen(CStringHandle h) {
  if (h == nullptr) return 0;
  const Size size = MyGetHandleSize(h);
  if (size < 1) return 0;
  return static_cast<int32_t>(strnlen(*h, static_cast<std::size_t>(size - 1)));
}

int StripHandle(CStringHandle h) {
  if (h == nullptr) return 1;
  const Size size = MyGetHandleSize(h);
  // StripRange writes at least a NUL, so a block without a byte is left alone.
  if (size < 1) return 1;
  CopyLock lock(AsHandle(h), 68);
  StripRange(*h, MyHandleLen(h));
  return 1;
}

int Strip(char* s) {
  if (s == nullptr) return 1;
  StripRange(s, static_cast<int32_t>(std::strlen(s)));
  return 1;
}

ReturnCode GetTextHandle(CStringHandle* p_h, int w) {
  if (p_h == nullptr || !IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  const int32_t length = GetTextHandleLength(TEH[w]);
  const Size need = length + 1;
  if (*p_h == nullptr) {
    *p_h = reinterpret_cast<CStringHandle>(GiveSpace(need));
    if (*p_h == nullptr) return ABORT;
  } else if (MySetHandleSize(p_h, need) != OK) {
    return ABORT;
  }
  std::memcpy(**p_h, WindowTextHandle(TEH[w]), static_cast<std::size_t>(length));
  (**p_h)[length] = '\0';
  StripHandle(*p_h);
  return OK;
}
