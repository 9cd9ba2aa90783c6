#include <cstdint>
#include <cstring>
#include <map>
#include <random>

#include "app/startup.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"
#include "tests/support/qm_test.h"

namespace {

using MemoryLayer = QmTest;

TEST_F(MemoryLayer, AccountingMatchesLiveBlocks) {
  // Random allocations, resizes, growths and releases: MemoryUsed always moves by
  // exactly the change in size, and the peak never falls behind.
  const int32_t base = MemoryUsed;
  std::map<int, Handle> live;
  std::mt19937 rng(7);
  int64_t expected = 0;
  for (int step = 0; step < 2000; ++step) {
    const int slot = static_cast<int>(rng() % 40);
    Handle& h = live[slot];
    switch (rng() % 4) {
      case 0:
        if (h == nullptr) {
          h = GiveSpace(static_cast<Size>(rng() % 500));
          ASSERT_NE(h, nullptr);
          expected += MyGetHandleSize(h);
        }
        break;
      case 1: {
        const Size n = static_cast<Size>(1 + rng() % 700);
        expected += n - MyGetHandleSize(h);
        ASSERT_EQ(MySetHandleSize(&h, n), OK);
        break;
      }
      case 2:
        if (h != nullptr) {
          const Size before = MyGetHandleSize(h);
          h = IncreaseSpace(h);
          ASSERT_NE(h, nullptr);
          expected += MyGetHandleSize(h) - before;
        }
        break;
      case 3:
        expected -= MyGetHandleSize(h);
        MyDisposeHandle(&h);
        EXPECT_EQ(h, nullptr);
        break;
    }
    ASSERT_EQ(MemoryUsed - base, expected) << "step " << step;
    ASSERT_GE(MaxMemoryUsed, MemoryUsed);
  }
}

TEST_F(MemoryLayer, GrowthRuleAndSizeChanges) {
  Handle h = GiveSpace(1);
  h = IncreaseSpace(h);
  EXPECT_EQ(MyGetHandleSize(h), 3);
  ASSERT_EQ(MySetHandleSize(&h, 100), OK);
  std::memcpy(*h, "keep", 4);
  h = IncreaseSpace(h);
  EXPECT_EQ(MyGetHandleSize(h), 152);
  EXPECT_EQ(std::memcmp(*h, "keep", 4), 0);
  EXPECT_EQ(IncreaseSpace(nullptr), nullptr);

  int32_t capacity = 200;
  ThreeOverTwo(&capacity);
  EXPECT_EQ(capacity, 300);
  capacity = 1;
  ThreeOverTwo(&capacity);
  EXPECT_EQ(capacity, 1);
}

TEST_F(MemoryLayer, TheCountersWrapWhenATaskHoldsMoreThanTheyCount) {
  // Blocks of more than 2 GB in all (an item of long notes, finely quantized): the
  // counters wrap as they grow, and shrink again without overflowing.
  Handle h = GiveSpace(100);
  ASSERT_NE(h, nullptr);
  MemoryUsed = INT32_MIN + 10;
  EXPECT_EQ(MyDisposeHandle(&h), OK);
  EXPECT_EQ(MemoryUsed, INT32_MAX - 89);
}

TEST_F(MemoryLayer, NullAndEmptyBlocks) {
  const int32_t handles = MaxHandles;
  const int32_t used = MemoryUsed;
  Handle empty = GiveSpace(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(MaxHandles, handles + 1);
  const long blocks = plat::LiveBlockCount();
  EXPECT_EQ(MyDisposeHandle(&empty), ABORT);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(plat::LiveBlockCount(), blocks - 1);   // released all the same

  Handle none = nullptr;
  EXPECT_EQ(MyDisposeHandle(&none), OK);
  EXPECT_EQ(MySetHandleSize(&none, 64), OK);
  EXPECT_EQ(MyGetHandleSize(none), 64);
  EXPECT_EQ(MemoryUsed, used + 64);   // counted once
  EXPECT_EQ(MySetHandleSize(static_cast<Handle*>(nullptr), 8), ABORT);
  EXPECT_EQ(MyLock(0, nullptr), ABORT);
  EXPECT_EQ(MyUnlock(nullptr), ABORT);
  EXPECT_EQ(MyLock(1, none), OK);
  EXPECT_EQ(MyUnlock(none), OK);
  // A count whose size passes the largest block is refused without overflowing.
  EXPECT_EQ(GiveSpaceFor<int64_t>(INT64_MAX / 4), nullptr);
  EXPECT_EQ(GiveSpaceFor<int32_t>(-1), nullptr);
}

TEST_F(MemoryLayer, OnDemandHostOnlyReportsFailures) {
  ASSERT_EQ(RunningOnOSX, 1);
  EXPECT_EQ(IsMemoryAvailable(1 << 30), 1);
  EXPECT_EQ(GetMoreSpace(1000), 1);
  plat::FailNextAllocations(1);
  responder.ExpectAlert("QM2 ran out of memory before completing the current task.You may want to save");
  EXPECT_EQ(GiveSpace(10), nullptr);
  Handle h = GiveSpace(10);
  plat::FailNextAllocations(1);
  responder.ExpectAlert("QM2 ran out of memory");
  EXPECT_EQ(MySetHandleSize(&h, 1000), ABORT);
  EXPECT_EQ(MyGetHandleSize(h), 10);   // the old block is untouched
}

TEST_F(MemoryLayer, EmergencyFlagStopsTasks) {
  EXPECT_EQ(CheckEmergency(), 1);
  EmergencyExit = 1;
  responder.ExpectAlert("Out of memory. Save your work and exit…");
  EXPECT_EQ(CheckEmergency(), 0);
}

// ---------------------------------------------------------------------------
// The bounded heap: reserve, additional memory and the shortage dialogue.

TEST_F(BoundedHeapTest, FirstShortageReleasesTheReserveSilently) {
  ASSERT_EQ(RunningOnOSX, 0);
  ASSERT_NE(h_EmergencyMemory, nullptr);
  EXPECT_EQ(IsMemoryAvailable(1000), 1);
  // Fits only once the reserve is gone, with 50000 bytes to spare.
  const Size n = kHeap - plat::HeapBytesInUse() + 100000;
  Handle h = GiveSpace(n);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LowOnMemory, 1);
  EXPECT_EQ(h_EmergencyMemory, nullptr);
  EXPECT_EQ(TempMemory, 0);
  EXPECT_EQ(IsMemoryAvailable(10), 0);

  MyDisposeHandle(&h);
  ShowMessage(0, wMessage, "");
  EXPECT_EQ(RecoverEmergencyMemory(), OK);
  EXPECT_NE(h_EmergencyMemory, nullptr);
  EXPECT_EQ(LowOnMemory, 0);
  EXPECT_EQ(U8(WindowText(wMessage)), "Recovered emergency memory…");
}

TEST_F(BoundedHeapTest, QuestionNamesTheLastRunningTaskAndMovesToAdditionalMemory) {
  ComputeOn = 1;
  SoundOn = 1;
  Handle small = GiveSpace(1000);
  std::memcpy(*small, "bytes", 5);
  Handle filler = GiveSpace(plat::HeapFreeSpace() - 500);
  ASSERT_NE(filler, nullptr);
  const int32_t used = MemoryUsed;

  // The growth does not fit even once the reserve is released: the user is asked,
  // and the block moves into additional memory, bytes and all.
  responder.ExpectQuestion(
      "Need more memory to play sound. Use additional memory (otherwise task will be abandoned) ?", 1);
  responder.ExpectAlert("You should size up the memory allocation for QM2, or increase the quantization");
  const Handle before = small;
  ASSERT_EQ(MySetHandleSize(&small, 300000), OK);
  EXPECT_EQ(LowOnMemory, 1);
  EXPECT_EQ(TempMemory, 1);
  EXPECT_EQ(AskedTempMemory, 1);
  EXPECT_EQ(U8(WindowText(wInfo)), "Using additional memory…");
  EXPECT_NE(small, before);
  EXPECT_TRUE(plat::IsTempBlock(small));
  EXPECT_EQ(std::memcmp(*small, "bytes", 5), 0);
  EXPECT_EQ(MemoryUsed, used + 299000);
  EXPECT_EQ(TempMemoryUsed, 300000);

  // From now on new blocks come from additional memory without asking.
  Handle big = GiveSpace(400000);
  ASSERT_NE(big, nullptr);
  EXPECT_TRUE(plat::IsTempBlock(big));
  EXPECT_EQ(MemoryUsed, used + 699000);
  EXPECT_EQ(TempMemoryUsed, 700000);
  EXPECT_GE(MaxTempMemoryUsed, TempMemoryUsed);
}

TEST_F(BoundedHeapTest, GrowingThroughNoVariableMovesNothing) {
  // Agreed to additional memory, but there is no block to move there.
  responder.ExpectQuestion("Memory is low. Use additional memory (otherwise task will be abandoned) ?", 1);
  responder.ExpectAlert("You should size up the memory allocation for QM2, or increase the quantization");
  EXPECT_EQ(CheckGrowingHandle(nullptr, 10, 2 * kHeap), ABORT);
  EXPECT_EQ(TempMemory, 1);
}

TEST_F(BoundedHeapTest, AFailedCopyIntoAdditionalMemoryKeepsTheBlock) {
  Handle small = GiveSpace(1000);
  std::memcpy(*small, "bytes", 5);
  ASSERT_NE(GiveSpace(plat::HeapFreeSpace() - 500), nullptr);
  plat::SetBoundedHeap(kHeap, 500);   // additional memory can hold no copy of the block
  Beta = 1;
  responder.ExpectQuestion("Memory is low. Use additional memory (otherwise task will be abandoned) ?", 1);
  responder.ExpectAlert("You should size up the memory allocation for QM2, or increase the quantization");
  responder.ExpectAlert("HandAndHand() returned error in MySetHandleSize()");
  const int32_t used = MemoryUsed;
  EXPECT_EQ(MySetHandleSize(&small, 300000), ABORT);
  EXPECT_EQ(TempMemory, 0);
  EXPECT_EQ(TempMemoryUsed, 0);
  ASSERT_TRUE(plat::IsLiveBlock(small));
  EXPECT_FALSE(plat::IsTempBlock(small));
  EXPECT_EQ(MyGetHandleSize(small), 1000);
  EXPECT_EQ(std::memcmp(*small, "bytes", 5), 0);
  EXPECT_EQ(MemoryUsed, used);
  EXPECT_NE(U8(WindowText(wMessage)).find("‘memory full’"), std::string::npos) << U8(WindowText(wMessage));
}

TEST_F(BoundedHeapTest, QuittingAdvisesMoreMemoryOnlyWhenSomeoneCanRead) {
  struct Case {
    int script, remote, emergency;
    bool advised;
  };
  const Case cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {0, 0, 1, false}};
  for (const Case& c : cases) {
    MaxTempMemoryUsed = 2500000;
    ScriptExecOn = c.script;
    AEventOn = c.remote;
    EmergencyExit = c.emergency;
    if (c.advised)
      responder.ExpectAlert(
          "Additional memory was required during this session. You should give QM2 at least 3 more Mbyte(s)");
    Shutdown();
    EXPECT_TRUE(responder.Problems().empty()) << c.script << c.remote << c.emergency;
    Restart();
  }
  EXPECT_EQ(MaxTempMemoryUsed, 0);
  Shutdown();   // nothing was needed: no advice
}

TEST_F(BoundedHeapTest, RefusingTwiceAsksAgainThenAbandons) {
  Handle filler = GiveSpace(kHeap - plat::HeapBytesInUse() - 1000);
  ASSERT_NE(filler, nullptr);
  // First shortage takes the reserve; the second one asks without naming a task.
  Handle h = GiveSpace(150000);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(LowOnMemory, 1);
  const char* q1 = "Use additional memory (otherwise task will be abandoned) ?";
  const char* q2 = "Do you really want to abort this job ?";
  responder.ExpectQuestion(q1, 2);   // No
  responder.ExpectQuestion(q2, 1);   // No (the default): ask again
  responder.ExpectQuestion(q1, 2);   // No
  responder.ExpectQuestion(q2, 2);   // Yes: abandon
  EXPECT_EQ(GiveSpace(100000), nullptr);
  EXPECT_EQ(TempMemory, 0);
  EXPECT_EQ(EmergencyExit, 0);
  // Both cancelled, as a batch run cancels every prompt after a wrong answer: abandoned.
  responder.ExpectQuestion(q1, 3);
  responder.ExpectQuestion(q2, 3);
  EXPECT_EQ(GiveSpace(100000), nullptr);
  EXPECT_EQ(TempMemory, 0);
}

TEST_F(BoundedHeapTest, ScriptsTakeAdditionalMemoryWithoutAsking) {
  Handle filler = GiveSpace(kHeap - plat::HeapBytesInUse() - 1000);
  ASSERT_NE(filler, nullptr);
  ScriptExecOn = 1;
  ASSERT_NE(GiveSpace(150000), nullptr);   // the reserve
  ASSERT_NE(GiveSpace(150000), nullptr);   // additional memory, agreed by default
  EXPECT_EQ(TempMemory, 1);
  // A second shortage in additional memory is fatal.
  responder.ExpectAlert("QM2 didn't get enough additional memory. (Insufficient RAM?)");
  EXPECT_EQ(GiveSpace(kTemp), nullptr);
  EXPECT_EQ(EmergencyExit, 1);
  EXPECT_EQ(TempMemory, 0);
}

TEST_F(BoundedHeapTest, EveryTwoHundredthBlockRemindsOnlyWhenShort) {
  std::vector<Handle> blocks;
  while (MaxHandles % 200 != 199) blocks.push_back(GiveSpace(8));
  blocks.push_back(GiveSpace(8));
  EXPECT_EQ(WindowText(wInfo), "");   // plenty of memory: no reminder

  Handle filler = GiveSpace(kHeap - plat::HeapBytesInUse() - 1000);
  ASSERT_NE(GiveSpace(150000), nullptr);   // releases the reserve
  ASSERT_EQ(LowOnMemory, 1);
  (void)filler;
  while (MaxHandles % 200 != 199) blocks.push_back(GiveSpace(8));
  EXPECT_EQ(WindowText(wInfo), "");
  blocks.push_back(GiveSpace(8));
  EXPECT_EQ(U8(WindowText(wInfo)), "••• Low on memory… Reset project as soon as possible!");
}

}  // namespace
