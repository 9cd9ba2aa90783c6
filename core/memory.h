#pragma once
// The memory layer: every growable structure is a handle obtained, resized and
// released here, so that the memory in use is always accounted for and a shortage
// is reported (or, on a bounded heap, met with the reserve and additional memory)
// before the caller sees a failure. Allocators return null after telling the user;
// resizers return OK or ABORT.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/return_code.h"
#include "platform/memory.h"

using Handle = plat::Handle;
using Size = plat::Size;
template <class T>
using Hdl = T**;   // a typed handle: (*h)[i] is element i

// Accounting (bytes; 0 at start-up).
extern int32_t MemoryUsed;         // held in live blocks obtained through the layer
extern int32_t MaxMemoryUsed;      // peak of MemoryUsed
extern int32_t MaxHandles;         // blocks made by GiveSpace
extern int32_t TempMemoryUsed;     // held in additional memory, while TempMemory
extern int32_t MaxTempMemoryUsed;  // peak of TempMemoryUsed
extern int32_t MemoryUsedInit;     // MemoryUsed when the event loop starts

// Modes.
extern int RunningOnOSX;           // the host grows memory on demand: no reserve, no questions
extern Handle h_EmergencyMemory;   // the reserve, made at start-up on a bounded heap
extern int LowOnMemory;            // the reserve has been released
extern int TempMemory;             // new blocks come from additional memory
extern int AskedTempMemory;        // the user agreed to additional memory for this task
extern int EmergencyExit;          // a fatal shortage occurred; stays set until quit
extern int CheckMem;               // memory checks on (1)
extern int32_t MemoryRefusals;     // requests refused since start-up: a task tells a shortage from a stop by it

inline constexpr Size kEmergencyReserve = 200000;

Handle GiveSpace(Size n);                 // a new block of n bytes, or null after the user was told
ReturnCode MySetHandleSize(Handle* p_h, Size n); // OK or ABORT; null or empty blocks are replaced
Handle IncreaseSpace(Handle h);           // grown to size*3/2+2; may be another handle; null on failure
ReturnCode MyDisposeHandle(Handle* p_h);         // OK, or ABORT for a size-0 block or a platform error; *p_h null
inline Size MyGetHandleSize(Handle h) { return plat::BlockSize(h); }  // 0 for null
// The two blocks exchange their contents and sizes (a copy from one to the other that
// moves nothing); false, with nothing done, when they cannot.
bool MySwapHandles(Handle a, Handle b);
ReturnCode MyLock(int high, Handle h);
ReturnCode MyUnlock(Handle h);
ReturnCode ThreeOverTwo(int32_t* p_x);           // *p_x = *p_x * 3 / 2
ReturnCode CheckMemory();                        // one turn of the background service
int CheckEmergency();                     // 1, or 0 after the out-of-memory alert once EmergencyExit
ReturnCode RecoverEmergencyMemory();             // rebuilds the reserve
int GetMoreSpace(Size n);                 // the shortage dialogue: 1 retry, 0 abandon
ReturnCode CheckGrowingHandle(Handle* p_h, Size oldsize, Size newsize);  // 1, or ABORT
ReturnCode ClearLockedSpace();                   // at quit: frees the locked string tables
int IsMemoryAvailable(Size n);

void InitMemoryGlobals();                 // start-up defaults (the reserve is made by Inits)
ReturnCode MakeEmergencyReserve();               // OK, or ABORT when the block can't be had
// Blocks that start-up makes once per process and keeps (plat::KeepBlock): found
// again by a later start-up, their bytes are counted in MemoryUsed as making them
// anew would count them.
void CountKeptSpace(int32_t bytes);

// Keeps h's block for the process (plat::KeepBlock), whatever it holds.
template <class T>
void KeepHandle(Hdl<T> h) {
  plat::KeepBlock(reinterpret_cast<plat::Handle>(h));
}

// Keeps a table of handles: the blocks of its first count handles, and its own.
template <class T>
void KeepHandleTable(Hdl<Hdl<T>> table, int32_t count) {
  if (table == nullptr) return;
  for (int32_t i = 0; i < count; ++i) KeepHandle((*table)[i]);
  KeepHandle(table);
}

// Typed conveniences over the same calls.
template <class T>
Hdl<T> GiveSpaceFor(int64_t count) {
  if (count < 0 || count > std::numeric_limits<Size>::max() / static_cast<int64_t>(sizeof(T))) return nullptr;
  return reinterpret_cast<Hdl<T>>(GiveSpace(static_cast<Size>(count * sizeof(T))));
}
template <class T>
ReturnCode MySetHandleSize(Hdl<T>* p_h, Size n) {
  return MySetHandleSize(reinterpret_cast<Handle*>(p_h), n);
}
template <class T>
ReturnCode MyDisposeHandle(Hdl<T>* p_h) {
  return MyDisposeHandle(reinterpret_cast<Handle*>(p_h));
}
template <class T>
Hdl<T> IncreaseSpace(Hdl<T> h) {
  return reinterpret_cast<Hdl<T>>(IncreaseSpace(reinterpret_cast<Handle>(h)));
}
template <class T>
Size MyGetHandleSize(Hdl<T> h) {
  return MyGetHandleSize(reinterpret_cast<Handle>(h));
}
template <class T>
bool MySwapHandles(Hdl<T> a, Hdl<T> b) {
  return MySwapHandles(reinterpret_cast<Handle>(a), reinterpret_cast<Handle>(b));
}
// Number of T elements a typed handle holds.
template <class T>
int32_t HandleCount(Hdl<T> h) {
  return static_cast<int32_t>(MyGetHandleSize(reinterpret_cast<Handle>(h)) / static_cast<Size>(sizeof(T)));
}
// IncreaseSpace for a table: *p_table is replaced by the grown handle and the new
// slots are value-initialised (null handles, zeros). OK, or ABORT with the table
// as it was.
template <class T>
ReturnCode IncreaseTable(Hdl<T>* p_table) {
  const int32_t old = HandleCount(*p_table);
  Hdl<T> grown = IncreaseSpace(*p_table);
  if (grown == nullptr) return ABORT;
  *p_table = grown;
  for (int32_t i = old; i < HandleCount(grown); ++i) (*grown)[i] = T{};
  return OK;
}
