#include "app/device_commands.h"

#include "app/commands.h"
#include "core/run_switches.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "scripts/script_line.h"
#include "soundobjects/csound_score_file.h"

namespace {

constexpr int kRecordCsoundOn = 22;    // the script instructions of the switch
constexpr int kRecordCsoundOff = 23;

}  // namespace

// The score file itself is made when the next performance begins: its name is asked
// then, in the save dialog.
int mCsound(int /*w*/) {
  OutCsound = !OutCsound;
  if (!OutCsound) {
    AppendScript(kRecordCsoundOff);
    CloseCsScore();
  } else {
    AppendScript(kRecordCsoundOn);
  }
  Dirty[wSettings] = 1;
  Preamble();
  SetButtons(1);
  return OK;
}
