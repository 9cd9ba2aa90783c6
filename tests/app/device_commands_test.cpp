// The commands of the Devices menu.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "app/device_commands.h"
#include "core/run_switches.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/responder.h"
#include "soundobjects/csound_score_file.h"
#include "tests/support/qm_test.h"

namespace {

using DeviceCommands = QmTest;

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
