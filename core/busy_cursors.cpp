// The busy cursors: the disk while documents load or save, the walking feet for
// other long tasks, the wheel while a script runs.

#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/cursors.h"

int NoCursor;
int Jdisk, Jfeet, Jwheel;

namespace {

constexpr int kDiskFrames = 2;
constexpr int kFeetFrames = 8;
constexpr int kWheelFrames = 4;

// Each step shows the previous frame: 1, 0, 1 ... for the disk; 7, 6 ... 0, 7 for the feet.
int Step(int* frame, int frames) {
  *frame = (*frame - 1 + frames) % frames;
  return *frame;
}

}  // namespace

void InitBusyCursors() {
  NoCursor = 1;
  Jdisk = 0;
  Jfeet = 0;
  Jwheel = 0;
}

int MoveDisk() {
  if (!NoCursor) plat::SetBusyCursor(plat::BusyCursor::Disk, Step(&Jdisk, kDiskFrames));
  return 1;
}

int MoveFeet() {
  if (!NoCursor) plat::SetBusyCursor(plat::BusyCursor::Feet, Step(&Jfeet, kFeetFrames));
  return 1;
}

int TurnWheel() {
  // The wheel is shown only while a script runs.
  if (!NoCursor && ScriptExecOn) plat::SetBusyCursor(plat::BusyCursor::Wheel, Step(&Jwheel, kWheelFrames));
  return 1;
}

int PleaseWait() {
  if (ScriptExecOn) return TurnWheel();
  if ((LoadOn || SaveOn) && !InitOn) return MoveDisk();
  return MoveFeet();
}

int StopWait() {
  if (!(ScriptExecOn && !ResumeStopOn)) plat::SetArrowCursor();
  return 1;
}
