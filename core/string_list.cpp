/*
 * Keeps a growing list of its own copies of strings and searches it from the start. NrStrings
 * counts the entries in use, SizeStringList the slots, which is taken afresh from the handle at
 * each append. Duplicates are accepted, so a caller that wants a name only once has to ask
 * MemberStringList first.
 */
#include "core/string_list.h"

#include <algorithm>

#include "core/memory.h"
#include "core/strings.h"

CStringTable p_StringList;
int NrStrings;
int SizeStringList;

namespace {

constexpr int kFreshListSize = 10;   // slots of a list made anew

// Sets the list's slot count to n, the new slots empty.
ReturnCode GrowList(int n) {
  const int old = p_StringList ? HandleCount(p_StringList) : 0;
  if (p_StringList == nullptr) {
    p_StringList = GiveSpaceFor<CStringHandle>(n);
    if (p_StringList == nullptr) return ABORT;
  } else if (MySetHandleSize(&p_StringList, static_cast<Size>(n * sizeof(CStringHandle))) != OK) {
    return ABORT;
  }
  // AppendStringList disposes of whatever a slot holds before filling it, so new slots must be
  // null.
  for (int i = old; i < n; ++i) (*p_StringList)[i] = nullptr;
  SizeStringList = n;
  return OK;
}

}  // namespace

ReturnCode AppendStringList(const char* name) {
  if (name == nullptr || name[0] == '\0') return OK;
  if (p_StringList == nullptr) {
    NrStrings = 0;
    if (GrowList(kFreshListSize) != OK) return ABORT;
  }
  SizeStringList = HandleCount(p_StringList);
  if (NrStrings < 0) NrStrings = 0;
  if (NrStrings >= SizeStringList) {
    int32_t n = SizeStringList < 2 ? 2 : SizeStringList;
    ThreeOverTwo(&n);
    if (GrowList(n) != OK) return ABORT;
  }
  CStringHandle copy = nullptr;
  // Copied before the slot is touched, so that a failure leaves the entries and NrStrings
  // unchanged.
  if (MystrcpyStringToHandle(&copy, name) != OK) return ABORT;
  CStringHandle& slot = (*p_StringList)[NrStrings];
  if (slot != nullptr) MyDisposeHandle(&slot);
  slot = copy;
  ++NrStrings;
  return OK;
}

int MemberStringList(const char* name) {
  if (p_StringList == nullptr || name == nullptr) return 0;
  const int n = std::min(NrStrings, HandleCount(p_StringList));
  for (int i = 0; i < n; ++i)
    if ((*p_StringList)[i] != nullptr && Mystrcmp((*p_StringList)[i], name) == 0) return 1;
  return 0;
}
