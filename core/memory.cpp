/*
 * Allocates, resizes and frees memory blocks while keeping byte counts in MemoryUsed and
 * TempMemoryUsed. When a bounded heap runs short, GetMoreSpace gives up the emergency reserve,
 * then turns to additional memory with the user's consent, and the caller tries again.
 * RunningOnOSX switches this path off where the heap grows on demand. LowOnMemory, TempMemory,
 * AskedTempMemory and EmergencyExit record how far a shortage has gone and steer later requests.
 * InitMemoryGlobals has to run before MakeEmergencyReserve, since it clears the reserve's handle.
 */
#include "core/memory.h"

#include <cstdio>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/html.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/string_lists.h"
#include "core/windows.h"
#include "platform/macroman.h"

int32_t MemoryUsed;
int32_t MaxMemoryUsed;
int32_t MaxHandles;
int32_t TempMemoryUsed;
int32_t MaxTempMemoryUsed;
int32_t MemoryUsedInit;
int RunningOnOSX;
Handle h_EmergencyMemory;
int LowOnMemory;
int TempMemory;
int AskedTempMemory;
int EmergencyExit;
int CheckMem;
int32_t MemoryRefusals;

namespace {

const char* const kRanOut =
    "QM2 ran out of memory before completing the current task.You may want to save your work before continuing.";

// Accounting of a size change, made exactly once per successful allocation or resize.
void Count(int64_t delta) {
  // Added in 64 bits and then narrowed, so a total beyond 32 bits wraps.
  MemoryUsed = static_cast<int32_t>(MemoryUsed + delta);
  if (MemoryUsed > MaxMemoryUsed) MaxMemoryUsed = MemoryUsed;
  if (TempMemory) {
    TempMemoryUsed = static_cast<int32_t>(TempMemoryUsed + delta);
    if (TempMemoryUsed > MaxTempMemoryUsed) MaxTempMemoryUsed = TempMemoryUsed;
  }
}

// Ends the use of additional memory: later requests go back to the heap, while EmergencyExit stays
// set for CheckEmergency to report.
void NotEnoughAdditionalMemory() {
  EmergencyExit = 1;
  Alert1("QM2 didn't get enough additional memory. (Insufficient RAM?) Save your work and quit");
  TempMemory = 0;
  TempMemoryUsed = 0;
}

// Enough free space in all, or a largest block that can grow to n, will do: for n = 1000, 600 with
// a growth of 500 passes. Free space may be scattered, so a yes is no promise and callers still
// test the allocation itself.
bool HeapCanGive(Size n) {
  Size growth = 0;
  const Size largest = plat::HeapLargestBlock(&growth);
  return plat::HeapFreeSpace() >= n || static_cast<int64_t>(largest) + growth >= n;
}

bool TempCanGive(Size n) {
  Size growth = 0;
  const Size largest = plat::TempLargestBlock(&growth);
  return plat::TempFreeSpace() >= n || static_cast<int64_t>(largest) + growth >= n;
}

// The task named in the shortage question: the last of these whose run flag is set.
const char* TaskName() {
  const char* name = "Memory is low";
  if (SelectOn) name = "Need more memory for playing selection";
  if (ComputeOn) name = "Need more memory for computation";
  if (CompileOn) name = "Need more memory for compilation";
  if (SetTimeOn) name = "Need more memory for time setting";
  if (PolyOn) name = "Need more memory for polymetric expansion";
  if (GraphicOn) name = "Need more memory for graphics";
  if (PrintOn) name = "Need more memory to print";
  if (SoundOn) name = "Need more memory to play sound";
  return name;
}

// The reserve can be given up once: GetMoreSpace sets LowOnMemory when it frees the block, and
// RecoverEmergencyMemory clears it only after getting a new one.
bool ReserveUsable() {
  return h_EmergencyMemory != nullptr && !LowOnMemory && !TempMemory && !InitOn;
}

}  // namespace

void InitMemoryGlobals() {
  MemoryUsed = MaxMemoryUsed = MaxHandles = 0;
  TempMemoryUsed = MaxTempMemoryUsed = MemoryUsedInit = 0;
  LowOnMemory = TempMemory = AskedTempMemory = EmergencyExit = 0;
  MemoryRefusals = 0;
  h_EmergencyMemory = nullptr;
  CheckMem = 1;
  // This host grows memory on demand; the bounded test heap turns the other branch on.
  RunningOnOSX = plat::HeapIsBounded() ? 0 : 1;
}

// Adds the bytes of blocks found again; unlike GiveSpace it leaves MaxHandles alone.
void CountKeptSpace(int32_t bytes) { Count(bytes); }

ReturnCode MakeEmergencyReserve() {
  if (RunningOnOSX) {
    h_EmergencyMemory = nullptr;
    return OK;
  }
  // The reserve is the platform's own block: it is outside the accounting.
  h_EmergencyMemory = plat::NewBlock(kEmergencyReserve);
  return h_EmergencyMemory ? OK : ABORT;
}

namespace {

Handle GiveSpaceOrNull(Size n) {
  if (n < 0) {
    if (Beta) Alert1("Err. GiveSpace(). size < 0");
    return nullptr;
  }
  Handle h = nullptr;
  // Each pass tests TempMemory anew, because GetMoreSpace may just have switched it on; the block
  // then comes from additional memory.
  while (true) {
    if (!RunningOnOSX && TempMemory) {
      if (!TempCanGive(n) || (h = plat::NewTempBlock(n)) == nullptr) {
        NotEnoughAdditionalMemory();
        return nullptr;
      }
      break;
    }
    if (!RunningOnOSX && LowOnMemory && !HeapCanGive(n)) {
      if (GetMoreSpace(n)) continue;
      return nullptr;
    }
    h = plat::NewBlock(n);
    if (h != nullptr) break;
    if (RunningOnOSX) {
      Alert1(kRanOut);
      return nullptr;
    }
    if (!GetMoreSpace(n)) return nullptr;
  }
  ++MaxHandles;
  Count(n);
  if (MaxHandles % 200 == 0) {
    if (TempMemory) FlashInfo("••• Using additional memory…"_mr);
    else if (LowOnMemory) FlashInfo("••• Low on memory… Reset project as soon as possible!"_mr);
  }
  return h;
}

}  // namespace

Handle GiveSpace(Size n) {
  Handle h = GiveSpaceOrNull(n);
  // A negative size is a caller's mistake and not a shortage, so it isn't counted as a refusal.
  if (h == nullptr && n >= 0) ++MemoryRefusals;
  return h;
}

bool MySwapHandles(Handle a, Handle b) { return a != b && plat::SwapBlocks(a, b); }

// A null or empty handle is replaced by a fresh block; any other is resized after
// CheckGrowingHandle, which may put a different handle in *p_h. Only the difference is counted:
// going from 100 to 150 bytes adds 50, and going back takes 50 off.
ReturnCode MySetHandleSize(Handle* p_h, Size n) {
  if (p_h == nullptr) {
    if (Beta) Alert1("Err. MySetHandleSize(). p_h == NULL");
    return ABORT;
  }
  if (n < 0) return ABORT;
  while (true) {
    const Size oldsize = MyGetHandleSize(*p_h);
    if (*p_h == nullptr || oldsize == 0) {
      // A fresh block, counted by GiveSpace and not again here.
      Handle h = GiveSpace(n);
      if (h == nullptr) return ABORT;
      if (*p_h != nullptr) plat::DisposeBlock(*p_h);
      *p_h = h;
      return OK;
    }
    if (CheckGrowingHandle(p_h, oldsize, n) != 1) {
      ++MemoryRefusals;
      return ABORT;
    }
    const Size before = MyGetHandleSize(*p_h);
    if (plat::ResizeBlock(*p_h, n)) {
      Count(static_cast<int64_t>(n) - before);
      return OK;
    }
    if (RunningOnOSX) {
      Alert1(kRanOut);
      ++MemoryRefusals;
      return ABORT;
    }
    if (!GetMoreSpace(n)) {
      ++MemoryRefusals;
      return ABORT;
    }
  }
}

// The caller must go on with the handle returned, since CheckGrowingHandle can move the block to
// additional memory and free the old one.
Handle IncreaseSpace(Handle h) {
  if (h == nullptr) {
    if (Beta) Alert1("Err. IncreaseSpace(). h = NULL");
    return nullptr;
  }
  while (true) {
    const Size oldsize = MyGetHandleSize(h);
    // Half as much again plus 2: 100 bytes become 152, and an empty block gets 2, without which it
    // would never grow. The 64-bit product lets the next test catch a size too large for Size.
    const int64_t wanted = static_cast<int64_t>(oldsize) * 3 / 2 + 2;
    if (wanted > std::numeric_limits<Size>::max()) {
      Alert1(kRanOut);
      ++MemoryRefusals;
      return nullptr;
    }
    const Size newsize = static_cast<Size>(wanted);
    if (CheckGrowingHandle(&h, oldsize, newsize) != 1) {
      ++MemoryRefusals;
      return nullptr;
    }
    const Size before = MyGetHandleSize(h);
    if (plat::ResizeBlock(h, newsize)) {
      Count(static_cast<int64_t>(newsize) - before);
      return h;
    }
    if (RunningOnOSX) {
      Alert1(kRanOut);
      ++MemoryRefusals;
      return nullptr;
    }
    if (!GetMoreSpace(newsize)) {
      ++MemoryRefusals;
      return nullptr;
    }
  }
}

ReturnCode MyDisposeHandle(Handle* p_h) {
  if (p_h == nullptr || *p_h == nullptr) return OK;
  Handle h = *p_h;
  *p_h = nullptr;
  // Read before the disposal, as the counters need it afterwards.
  const Size size = plat::BlockSize(h);
  if (!plat::IsLiveBlock(h)) {
    if (Beta) Alert1("Err. MyDisposeHandle(). dead handle");
    return ABORT;
  }
  if (size < 1) {
    // An empty block is still released, but the caller hears that it was empty.
    if (Beta) Alert1("Err. MyDisposeHandle. size < 1L");
    plat::DisposeBlock(h);
    return ABORT;
  }
  plat::DisposeBlock(h);
  const int err = plat::MemError();
  // The counters wrap as Count makes them: a task may hold more than they count.
  if (TempMemory) TempMemoryUsed = static_cast<int32_t>(TempMemoryUsed - static_cast<int64_t>(size));
  if (Beta && !EmergencyExit && err != plat::noErr) {
    TellError(29, err);
    Alert1("Memory error in MyDisposeHandle()");
    return ABORT;
  }
  MemoryUsed = static_cast<int32_t>(MemoryUsed - static_cast<int64_t>(size));
  return OK;
}

ReturnCode MyLock(int high, Handle h) {
  if (h == nullptr) {
    if (Beta) Alert1("Attempted to lock NIL handle");
    return ABORT;
  }
  if (!plat::LockBlock(h, high != 0)) {
    TellError(30, plat::MemError());
    if (Beta) Alert1("Error locking handle");
    return ABORT;
  }
  return OK;
}

ReturnCode MyUnlock(Handle h) {
  if (h == nullptr) {
    if (Beta) Alert1("Attempted to unlock NIL handle");
    return ABORT;
  }
  if (!plat::UnlockBlock(h)) {
    TellError(31, plat::MemError());
    if (Beta) Alert1("Error unlocking handle");
    return ABORT;
  }
  return OK;
}

ReturnCode ThreeOverTwo(int32_t* p_x) {
  // 7 becomes 10, but 0 and 1 stay as they are, so growth can't start from them.
  if (p_x) *p_x = static_cast<int32_t>(static_cast<int64_t>(*p_x) * 3 / 2);
  return OK;
}

ReturnCode CheckMemory() { return DoSystem(); }

int CheckEmergency() {
  if (!EmergencyExit) return 1;
  Alert1("Out of memory. Save your work and exit…"_mr);
  return 0;
}

ReturnCode RecoverEmergencyMemory() {
  // Nothing to recover where no reserve is used or while it is still held.
  if (RunningOnOSX || h_EmergencyMemory != nullptr) return OK;
  ShowMessage(1, wMessage, "Recovered emergency memory…"_mr);
  h_EmergencyMemory = plat::NewBlock(kEmergencyReserve);
  if (h_EmergencyMemory == nullptr) return ABORT;
  LowOnMemory = 0;
  return OK;
}

// Returns 1 when the caller may go ahead and resize; the size itself isn't changed here. Only the
// growth has to be found: from 1000 to 1500 bytes, 500. If GetMoreSpace turns to additional
// memory, the contents are copied there, the old block is freed and *p_h is replaced, so other
// copies of the old handle go dead.
ReturnCode CheckGrowingHandle(Handle* p_h, Size oldsize, Size newsize) {
  if (RunningOnOSX || newsize < oldsize) return 1;
  const Size d = newsize - oldsize;
  if (TempMemory) {
    if (TempCanGive(d)) return 1;
    NotEnoughAdditionalMemory();
    return ABORT;
  }
  if (HeapCanGive(d)) return 1;
  if (GetMoreSpace(d) == 0) return ABORT;
  if (!TempMemory) return 1;  // the released reserve suffices
  // Additional memory was just granted: move the block there.
  if (p_h == nullptr || *p_h == nullptr) return ABORT;   // nothing to move
  Handle moved = plat::NewTempBlock(0);
  if (moved == nullptr) {
    NotEnoughAdditionalMemory();
    return ABORT;
  }
  // Locked so that the address **p_h holds while the other block grows.
  MyLock(0, *p_h);
  const bool copied = plat::AppendToBlock(moved, **p_h, oldsize);
  const int err = plat::MemError();
  MyUnlock(*p_h);
  if (!copied) {
    plat::DisposeBlock(moved);
    TellError(28, err);
    if (Beta) Alert1("HandAndHand() returned error in MySetHandleSize()");
    TempMemory = 0;
    TempMemoryUsed = 0;
    return ABORT;
  }
  // The old block leaves the heap and its bytes are now held in additional memory.
  plat::DisposeBlock(*p_h);
  *p_h = moved;
  // MemoryUsed stays as it is: the bytes change place, not number.
  TempMemoryUsed = static_cast<int32_t>(TempMemoryUsed + static_cast<int64_t>(oldsize));
  if (TempMemoryUsed > MaxTempMemoryUsed) MaxTempMemoryUsed = TempMemoryUsed;
  return 1;
}

// Returns 1 when the caller should try again, 0 when the task is to be given up. It goes from the
// least to the most intrusive step: free the reserve, use additional memory already agreed to, and
// only then ask the user.
int GetMoreSpace(Size n) {
  if (RunningOnOSX) return 1;
  const char* const useMore = "Use additional memory (otherwise task will be abandoned)";
  char question[256];
  if (ReserveUsable()) {
    plat::DisposeBlock(h_EmergencyMemory);
    h_EmergencyMemory = nullptr;
    LowOnMemory = 1;
    // The reserve alone settles the matter only with 50000 bytes to spare: a request for 10000
    // needs 60000.
    if (HeapCanGive(n + 50000)) return 1;
    if (AskedTempMemory) {
      TempMemory = 1;
      return 1;
    }
    std::snprintf(question, sizeof question, "%s. %s", TaskName(), useMore);
  } else {
    // Additional memory was the last resort; when it fails too, the task is abandoned without a
    // question.
    if (TempMemory) {
      Alert1("Out of memory. Task abandoned. Save your work and quit!");
      EmergencyExit = 1;
      TempMemory = 0;
      TempMemoryUsed = 0;
      return 0;
    }
    if (AskedTempMemory) {
      TempMemory = 1;
      return 1;
    }
    std::snprintf(question, sizeof question, "%s", useMore);
  }
  // Yes leaves the loop. Any other answer leads to the second question, where No brings the first
  // one back.
  while (Answer(question, 'Y') != YES) {
    // A cancel here too abandons the task: asked again, it would be cancelled again.
    if (Answer("Do you really want to abort this job", 'N') != NO) {
      TempMemory = 0;
      TempMemoryUsed = 0;
      return 0;
    }
  }
  FlashInfo("Using additional memory…"_mr);
  if (!ScriptExecOn && ShowGraphic) Alert1("Graphics will not be displayed because of lack of memory");
  ShowWindowInFront(wTimeAccuracy);
  if (!ScriptExecOn) Alert1("You should size up the memory allocation for QM2, or increase the quantization");
  TempMemory = 1;
  // Remembers the consent, so that a later shortage switches over without asking again.
  AskedTempMemory = 1;
  return 1;
}

ReturnCode ClearLockedSpace() {
  // These tables were made outside the accounting; their release bypasses it too.
  auto releaseTable = [](CStringTable* p_table, int count) {
    if (*p_table == nullptr) return;
    // The smaller count bounds the loop, so a table shorter than expected isn't read past its end.
    const int n = HandleCount(*p_table) < count ? HandleCount(*p_table) : count;
    for (int i = 0; i < n; ++i) {
      Handle s = reinterpret_cast<Handle>((**p_table)[i]);
      if (s != nullptr) {
        plat::UnlockBlock(s);
        plat::DisposeBlock(s);
      }
    }
    plat::UnlockBlock(reinterpret_cast<Handle>(*p_table));
    plat::DisposeBlock(reinterpret_cast<Handle>(*p_table));
    *p_table = nullptr;
  };
  releaseTable(&p_GramProcedure, MaxProc);
  releaseTable(&p_PerformanceControl, MaxPerformanceControl);
  for (Hdl<int32_t>* p : {&p_ProcNdx, &p_ProcNArg, &p_PerfCtrlNdx, &p_PerfCtrlNArg, &p_GeneralMIDIpatchNdx}) {
    if (*p == nullptr) continue;
    plat::UnlockBlock(reinterpret_cast<Handle>(*p));
    plat::DisposeBlock(reinterpret_cast<Handle>(*p));
    *p = nullptr;
  }
  releaseTable(&p_GeneralMIDIpatch, MaxGeneralMIDIpatch);
  // Zeroed only now, because the release above needs the count to reach each string.
  MaxGeneralMIDIpatch = 0;
  releaseTable(&p_Diacritical, 62);
  for (Handle* p_h : {&p_HTMLdiacritical, &p_HTMLchar1, &p_HTMLchar2}) {
    if (*p_h == nullptr) continue;
    plat::UnlockBlock(*p_h);
    plat::DisposeBlock(*p_h);
    *p_h = nullptr;
  }
  return OK;
}

// Answers 0 once the reserve can't be used, for instance after it was given up, whatever the heap
// could still provide.
int IsMemoryAvailable(Size n) {
  if (RunningOnOSX) return 1;
  if (!ReserveUsable()) return 0;
  return HeapCanGive(n) ? 1 : 0;
}
