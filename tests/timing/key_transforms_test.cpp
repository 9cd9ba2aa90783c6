// The key transforms of an instance (simple-note keys, transposition, expansion, key
// maps) and the memory of mapped keys.

#include <string>

#include "core/constants.h"
#include "core/memory.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/k_parameters.h"
#include "tests/support/qm_test.h"
#include "timing/key_transforms.h"

namespace {

class InstanceKeys : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wTrace]->SetText("");
  }
  // Number constants 0 (slot 0), then the factors given.
  static void Factors(std::initializer_list<double> factors) {
    p_NumberConstant = GiveSpaceFor<double>(static_cast<int64_t>(factors.size()) + 1);
    (*p_NumberConstant)[0] = 0.;
    int i = 1;
    for (double f : factors) (*p_NumberConstant)[i++] = f;
  }
  static std::string Trace() { return U8(WindowText(wTrace)); }
};

TEST_F(InstanceKeys, TransposeKeyFoldsByOctavesAndKeepsTheSimpleNoteOffset) {
  struct Case {
    int key;
    int32_t cents;
    int expected;
  } cases[] = {
      {120, 1200, 120},                              // 132 folded down one octave
      {SIMPLENOTE + 2, -500, SIMPLENOTE + 9},        // -3 folded up
      {60, 0, 60},
      {60, 150, 62},                                 // 1.5 semitones round away from zero
      {60, -150, 58},
      {60, 49, 60},
      {127, 100, 116},
      {0, -100, 11},
      {5, -1200, 5},                                 // -7 folded up one octave
      {64, 2147483647, 120},                         // far out, folded at once
  };
  for (const Case& c : cases) {
    int key = c.key;
    EXPECT_EQ(TransposeKey(&key, c.cents), 1);
    EXPECT_EQ(key, c.expected) << c.key << " by " << c.cents;
  }
}

TEST_F(InstanceKeys, ExpandKeySpreadsAroundTheCentre) {
  Factors({2., 0.5, 1e300});
  struct Case {
    int key, centre, factor, expected;
  } cases[] = {
      {64, 60, 1, 68},
      {58, 60, 1, 56},
      {65, 60, 2, 63},                      // 62.5 rounded away from zero
      {SIMPLENOTE + 64, 60, 1, SIMPLENOTE + 68},
      {100, 60, 1, 116},                    // 140 folded into the top octave
      {10, 60, 1, 8},                       // -40 folded up
      {64, -1, 1, 64},                      // no expansion
      {64, -5, 1, 64},                      // a negative centre
      {64, 60, 4, 64},                      // no such factor
      {64, 60, -2, 64},
      {64, 60 + 0x10000, 1, 68},            // 16-bit arguments
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandKey(c.key, c.centre, c.factor), c.expected) << c.key << " around " << c.centre;
  // A factor that sends the key far out still gives a key.
  const int far = ExpandKey(64, 60, 3);
  EXPECT_GE(far, 116);
  EXPECT_LE(far, 127);
}

TEST_F(InstanceKeys, ExpandKeyTakesItsCentreFromAKParameter) {
  Factors({2.});
  ParamValue[5] = 60;
  EXPECT_EQ(ExpandKey(64, 128 + 5, 1), 68);
  // A parameter without a value, or a parameter number past K127, expands nothing.
  ParamValue[5] = kNoParamValue;
  EXPECT_EQ(ExpandKey(64, 128 + 5, 1), 64);
  EXPECT_EQ(ExpandKey(64, 128 + 200, 1), 64);
}

TEST_F(InstanceKeys, GoodKeyFoldsAndTellsTheTrace) {
  EXPECT_EQ(GoodKey(SIMPLENOTE + 60), 60);
  EXPECT_EQ(GoodKey(SIMPLENOTE), 0);
  EXPECT_EQ(GoodKey(SIMPLENOTE + 127), 127);
  EXPECT_EQ(Trace(), "");
  EXPECT_EQ(GoodKey(SIMPLENOTE + 130), 118);
  EXPECT_EQ(GoodKey(SIMPLENOTE - 1), 11);
  EXPECT_EQ(Trace(), "MIDI key out of range\rMIDI key out of range\r");
}

TEST_F(InstanceKeys, KeyImageAndMapThisKey) {
  const KeyMap map{60, 72, 48, 84};
  struct Case {
    int key, expected;
  } cases[] = {{66, 66}, {61, 51}, {59, 59}, {60, 48}, {72, 84}, {73, 73}};
  for (const Case& c : cases) EXPECT_EQ(KeyImage(c.key, &map), c.expected) << c.key;
  // An image beyond the keys is clipped; a map of one key maps nothing.
  const KeyMap steep{60, 62, 0, 400};
  EXPECT_EQ(KeyImage(61, &steep), 127);
  const KeyMap down{60, 62, 10, -400};
  EXPECT_EQ(KeyImage(62, &down), 0);
  const KeyMap single{60, 60, 0, 127};
  EXPECT_EQ(KeyImage(60, &single), 60);

  const KeyMap identity{0, 127, 0, 127};
  const KeyMap octaveUp{0, 115, 12, 127};
  EXPECT_EQ(MapThisKey(66, 0.5, 0, &map, &identity), 66);
  EXPECT_EQ(MapThisKey(61, 0.5, 1, &map, &identity), 51);
  EXPECT_EQ(MapThisKey(61, 0.5, 3, &map, &identity), 51);
  // Type 2: the map halfway between the two, {0, 121, 6, 127}.
  EXPECT_EQ(MapThisKey(60, 0., 2, &identity, &octaveUp), 60);
  EXPECT_EQ(MapThisKey(60, 1., 2, &identity, &octaveUp), 72);
  EXPECT_EQ(MapThisKey(60, 0.5, 2, &identity, &octaveUp), 66);
  EXPECT_EQ(MapThisKey(60, 0.5, 7, &identity, &octaveUp), 60);
}

TEST_F(InstanceKeys, MappedNotesAreReleasedOnTheKeysSent) {
  int32_t size = 2;
  Hdl<MappedKey> table = GiveSpaceFor<MappedKey>(size);
  for (int i = 0; i < size; ++i) (*table)[i] = MappedKey{-1, -1, -1, -1};
  // Two instances map key 60 on channel 0 to different keys at the same time.
  EXPECT_EQ(StoreMappedKey(60, 64, 2, 0, &table, &size), 1);
  EXPECT_EQ(StoreMappedKey(60, 67, 3, 0, &table, &size), 1);
  EXPECT_EQ(size, 2);
  // A full table grows by half, its new entries free.
  EXPECT_EQ(StoreMappedKey(62, 70, 4, 5, &table, &size), 1);
  EXPECT_EQ(size, 3);
  EXPECT_GE(HandleCount(table), 3);
  EXPECT_EQ(RetrieveMappedKey(60, 2, 0, table, size), 64);
  EXPECT_EQ(RetrieveMappedKey(60, 3, 0, table, size), 67);
  EXPECT_EQ(RetrieveMappedKey(62, 4, 5, table, size), 70);
  // Each entry is freed by the release that took it: a second release finds the key itself.
  EXPECT_EQ(RetrieveMappedKey(60, 2, 0, table, size), 60);
  EXPECT_EQ(RetrieveMappedKey(62, 4, 1, table, size), 62);
  // The freed entries are used again before the table grows.
  EXPECT_EQ(StoreMappedKey(50, 51, 9, 1, &table, &size), 1);
  EXPECT_EQ(size, 3);
  EXPECT_EQ((*table)[0].mapped, 51);
  MyDisposeHandle(&table);

  // A table of one entry, or none, still grows.
  size = 0;
  EXPECT_EQ(StoreMappedKey(60, 64, 2, 0, &table, &size), 1);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(StoreMappedKey(61, 65, 2, 0, &table, &size), 1);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(RetrieveMappedKey(61, 2, 0, table, size), 65);
  MyDisposeHandle(&table);
}

}  // namespace
