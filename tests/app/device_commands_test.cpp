// The commands of the Devices menu: the output switches.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "app/device_commands.h"
#include "core/run_switches.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/responder.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"
#include "tests/support/qm_test.h"

namespace {

class DeviceCommands : public QmTest {
 protected:
  static int Choose(const char* item) { return DoCommand(wData, MenuChoiceOf(item)); }
};

TEST_F(DeviceCommands, TheMIDIFileSwitchClosesTheOpenFileWhenItGoesOff) {
  ASSERT_EQ(WriteMIDIfile, 0);
  ASSERT_EQ(Choose("Write MIDI file"), OK);
  EXPECT_EQ(WriteMIDIfile, 1);
  EXPECT_EQ(Dirty[wSettings], 1);
  // The file is asked for when a performance begins; here the dialog makes it.
  plat::Reply r;
  r.item = 1;
  r.path = sandbox + "/work/out.mid";
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", r);
  ASSERT_EQ(MakeMIDIFile(nullptr), OK);
  Dirty[wSettings] = 0;
  ASSERT_EQ(Choose("Write MIDI file"), OK);
  EXPECT_EQ(WriteMIDIfile, 0);
  EXPECT_EQ(Dirty[wSettings], 1);
  EXPECT_EQ(MIDIfileOpened, 0);
  EXPECT_EQ(U8(WindowText(wMessage)), "Closed MIDI file ‘out.mid’");
  EXPECT_EQ(std::filesystem::file_size(r.path), 14u + 8u + 25u);
}

TEST_F(DeviceCommands, TheRealTimeSwitchTurnsTheOutputOnAndOff) {
  ASSERT_EQ(OutMIDI, 1);
  ASSERT_EQ(Choose("Real-time MIDI"), OK);
  EXPECT_EQ(OutMIDI, 0);
  EXPECT_EQ(Dirty[wSettings], 1);
  ASSERT_EQ(Choose("Devices/Real-time MIDI"), OK);
  EXPECT_EQ(OutMIDI, 1);
}

TEST_F(DeviceCommands, TheCsoundScoreSwitch) {
  const int32_t choice = MenuChoiceOf("Write Csound score");
  ASSERT_EQ(choice, MenuChoiceOf("Devices/Write Csound score"));
  ASSERT_TRUE(HasCommand(choice));
  ASSERT_EQ(OutCsound, 0);
  Dirty[wSettings] = 0;
  // On: nothing is asked yet; the score is made when a performance begins.
  EXPECT_EQ(DoCommand(wData, choice), OK);
  EXPECT_EQ(OutCsound, 1);
  EXPECT_EQ(Dirty[wSettings], 1);
  EXPECT_EQ(CsScoreOpened, 0);
  // A performance made a score; switching off ends it under its name.
  plat::Reply r;
  r.path = sandbox + "/work/out.sco";
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", r);
  ASSERT_EQ(PrepareCsFile(), OK);
  EXPECT_EQ(DoCommand(wData, choice), OK);
  EXPECT_EQ(OutCsound, 0);
  EXPECT_EQ(CsScoreOpened, 0);
  std::ifstream in(sandbox + "/work/out.sco", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().substr(0, 17), "; Csound score\r\re");
  EXPECT_EQ(mCsound(wData), OK);
  EXPECT_EQ(OutCsound, 1);
}

}  // namespace
