// The output switches of the Devices menu.

#include <filesystem>
#include <string>

#include "app/commands.h"
#include "app/run_switches.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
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

}  // namespace
