// The Misc menu's commands of text sizes and colours.

#include <string>

#include "app/commands.h"
#include "app/display_commands.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/responder.h"
#include "platform/text_engine.h"
#include "tests/support/qm_test.h"

namespace {

class DisplayCommands : public QmTest {
 protected:
  static int Choose(int w, const char* item) { return DoCommand(w, MenuChoiceOf(MR(item).c_str())); }

  // The colour alert's buttons in their item order: OK, Variables, Terminals,
  // Homomorphisms, Time patterns, Flags, Performance controls, Synchronisation tags,
  // Object boxes, Beat lines, Pivots, Simple notes.
  static constexpr int kDone = 1, kTerminals = 3, kBeatLines = 10, kSimpleNotes = 12;
  void Click(int button) {
    plat::Reply r;
    r.item = button;
    responder.Expect(plat::PromptKind::Alert, "Choose a colour to change", r);
  }
  void Pick(const std::string& prompt, uint32_t rgb, bool cancel = false) {
    plat::Reply r;
    r.item = cancel ? 2 : 1;
    r.cancelled = cancel;
    r.color = rgb;
    responder.Expect(plat::PromptKind::Color, prompt, r);
  }
};

TEST_F(DisplayCommands, ColoursChosenInTheColourAlert) {
  Click(kTerminals);
  Pick("Color for terminal symbols", 0x123456);
  Click(kBeatLines);
  Pick("Color for streaks (graphic)", 0xABCDEF, /*cancel=*/true);
  Click(kSimpleNotes);
  Pick("Color for simple notes", 0x00FF00);
  Click(kDone);
  EXPECT_EQ(Choose(wData, "Change colours..."), OK);
  EXPECT_EQ(Color[kTerminalColor], (plat::RGBColor{0x1212, 0x3434, 0x5656}));
  EXPECT_EQ(Color[kStreakColor], (plat::RGBColor{0, 0, 0x7530}));   // cancelled: unchanged
  EXPECT_EQ(Color[kNoteColor], (plat::RGBColor{0, 0xFFFF, 0}));
  EXPECT_EQ(NewColors, 1);
  EXPECT_EQ(Dirty[wSettings], 1);
  // The picker opens on the entry's colour.
  EXPECT_EQ(responder.Seen()[1].initialColor, 0x794A00u);
  // Closing the alert at once changes nothing.
  InitColors();
  Dirty[wSettings] = 0;
  Click(kDone);
  EXPECT_EQ(Choose(wData, "Change colours..."), OK);
  EXPECT_EQ(NewColors, 0);
  EXPECT_EQ(Dirty[wSettings], 0);
  EXPECT_EQ(CopyColor(Black, kColors), NO);
  EXPECT_EQ(CopyColor(Black, -1), NO);
}

TEST_F(DisplayCommands, TextSizesAndTheColourSwitches) {
  TEH[wData]->SetText("C4 D4");
  EXPECT_EQ(Choose(wData, "12 points"), OK);
  EXPECT_EQ(WindowTextSize[wData], 12);
  EXPECT_EQ(TEH[wData]->StyleAt(3).size, 12);
  EXPECT_EQ(Choose(wGraphic, "18 points"), OK);
  EXPECT_EQ(WindowTextSize[wGraphic], 18);
  EXPECT_EQ(m9pt(WMAX), NO);
  EXPECT_EQ(Choose(wData, "Use graphics colours"), OK);
  EXPECT_EQ(UseGraphicsColor, 0);
  EXPECT_EQ(Choose(wData, "Use graphics colours"), OK);
  EXPECT_EQ(UseGraphicsColor, 1);
  EXPECT_EQ(Choose(wData, "Use text colours"), OK);
  EXPECT_EQ(UseTextColor, 0);
}

}  // namespace
