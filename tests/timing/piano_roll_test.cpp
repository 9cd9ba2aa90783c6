// The geometry of a piano roll: the key range and latest date of an item, the
// margins and size of the picture, and the key scale.

#include <cstdio>
#include <string>
#include <vector>

#include "core/colors.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/memory.h"
#include "core/window_table.h"
#include "soundobjects/prototype_store.h"
#include "tests/support/qm_test.h"
#include "timing/phase_diagram.h"
#include "timing/piano_roll.h"

namespace {

class PianoRoll : public QmTest {
 protected:
  // Instances 2.. with these objects and dates, every transform off.
  struct Object {
    int object;
    int32_t start, end;
    int16_t transposition = 0;
  };
  static int32_t Instances(std::initializer_list<Object> objects) {
    p_Instance = GiveSpaceFor<SoundObjectInstance>(static_cast<int64_t>(objects.size()) + 2);
    for (int k = 0; k < HandleCount(p_Instance); ++k) (*p_Instance)[k] = SoundObjectInstance{};
    int32_t k = 2;
    for (const Object& o : objects) {
      SoundObjectInstance& in = (*p_Instance)[k++];
      in.object = static_cast<int16_t>(o.object);
      in.starttime = o.start;
      in.endtime = o.end;
      in.transposition = o.transposition;
      in.xpandkey = -1;
      in.alpha = in.beta = 1.;
    }
    return k - 1;
  }

  static std::string Scale(const PianoRollFrame& f) {
    std::string out;
    for (const PianoRollScaleLine& l : PianoRollScale(f)) {
      char line[200];
      std::snprintf(line, sizeof line, "%s key %d y %d x %d..%d label %d,%d box %d,%d,%d,%d color %04X/%04X/%04X\n",
                    l.label.c_str(), l.key, l.y, l.fromX, l.toX, l.labelAt.h, l.labelAt.v, l.erased.left,
                    l.erased.top, l.erased.right, l.erased.bottom, l.color.red, l.color.green, l.color.blue);
      out += line;
    }
    return out;
  }
};

TEST_F(PianoRoll, TwoNotes) {
  // C4 and E5, one second each, in the Graphic window's 10-point text (6 pixels a character).
  const int32_t kmax = Instances({{SIMPLENOTE + 60, 0, 1000}, {SIMPLENOTE + 76, 1000, 2000}});
  const PianoRollRange range = FindPianoRollRange(kmax, 0);
  EXPECT_EQ(range.lowest, 60);
  EXPECT_EQ(range.highest, 78);   // 76 rounded down to 72, plus 6
  EXPECT_EQ(range.latest, 2000);
  const PianoRollFrame f = MakePianoRollFrame(range, 0);
  EXPECT_EQ(f.left, 18 + 13);
  EXPECT_EQ(f.backgroundTop, 42);
  EXPECT_EQ(f.top, 51);
  EXPECT_EQ(f.width, 31 + 200 + 50);
  EXPECT_EQ(f.height, 51 + 18 * 3 + 10);
  EXPECT_EQ(Scale(f),
            "c4 key 60 y 106 x 29..254 label 257,109 box 256,99,268,112 color 0000/7530/7530\n"
            "c5 key 72 y 70 x 29..254 label 257,73 box 256,63,268,76 color 0000/7530/7530\n"
            "f#4 key 66 y 88 x 29..254 label 257,91 box 256,81,274,94 color C350/C350/0000\n"
            "f#5 key 78 y 52 x 29..254 label 257,55 box 256,45,274,58 color C350/C350/0000\n");
  // Without graphics colours the lines are black.
  UseGraphicsColor = 0;
  EXPECT_EQ(Scale(f).find("7530"), std::string::npos);
}

TEST_F(PianoRoll, AnItemWithoutNotes) {
  const int32_t kmax = Instances({{1, 0, 500}});   // a silence
  const PianoRollRange range = FindPianoRollRange(kmax, 0);
  EXPECT_EQ(range.lowest, 60);
  EXPECT_EQ(range.highest, 60);
  EXPECT_EQ(range.Keys(), 0);
  const PianoRollFrame f = MakePianoRollFrame(range, 0);
  EXPECT_EQ(f.width, 100);   // never narrower
  EXPECT_EQ(f.height, 51 + 10);
  EXPECT_EQ(Scale(f), "c4 key 60 y 52 x 29..73 label 76,55 box 75,45,87,58 color 0000/7530/7530\n");
}

TEST_F(PianoRoll, TheScaleAndTheTimeOrigin) {
  // An item that starts late, on a finer time scale (5 ms a pixel), with a transposed
  // note and an out-time one.
  GraphicScaleP = 2;
  const int32_t kmax = Instances({{SIMPLENOTE + 40, 3000, 3500, 1200}, {-(SIMPLENOTE + 47), 3000, 3000}});
  const PianoRollRange range = FindPianoRollRange(kmax, 3000);
  EXPECT_EQ(range.lowest, 42);   // 47 rounded down
  EXPECT_EQ(range.highest, 54);  // 40 + 12 = 52, rounded down to 48, plus 6
  EXPECT_EQ(range.latest, 3500);
  const PianoRollFrame f = MakePianoRollFrame(range, 3000);
  EXPECT_EQ(f.left, 18 - 600 + 13);   // the earliest date lies where it lies for an item from 0
  // The picture reaches the latest date, 50 pixels on: 500 ms make 100 pixels.
  EXPECT_EQ(f.width, 18 + 13 + 100 + 50);
  EXPECT_EQ(f.left + GraphicScaled(range.latest), 18 + 13 + 100);
}

TEST_F(PianoRoll, PrototypeKeysAndPostRoll) {
  // Terminal 2 plays NoteOns of keys 50 and 90 (and controllers, which are no keys)
  // and sounds 200 ms past its end.
  Jvok = 3;
  ASSERT_EQ(ResizeObjectSpace(1, 3, 0), OK);
  const int codes[] = {0xB0, 7, 100, 0x90, 50, 64, 0x91, 90, 64, 0x80, 50, 0};
  Hdl<MIDIcode> code = GiveSpaceFor<MIDIcode>(12);
  for (int i = 0; i < 12; ++i) (*code)[i] = MIDIcode{0, codes[i], 0};
  (*pp_MIDIcode)[2] = code;
  (*p_MIDIsize)[2] = 12;
  (*p_PostRoll)[2] = 200;
  (*p_PostRollMode)[2] = -1;
  const int32_t kmax = Instances({{2, 0, 1000}});
  const PianoRollRange range = FindPianoRollRange(kmax, 0);
  EXPECT_EQ(range.lowest, 48);
  EXPECT_EQ(range.highest, 96);
  EXPECT_EQ(range.latest, 800);
  // A post-roll in percent of the object follows its dilation.
  (*p_PostRollMode)[2] = 0;
  (*p_Instance)[2].beta = 2.;
  EXPECT_EQ(FindPianoRollRange(kmax, 0).latest, 600);
}

}  // namespace
