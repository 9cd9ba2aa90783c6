/*
 * Turns clicks in the time base dialog and in its Tick settings dialog into changes of the tick
 * cycles. TimeBaseAction reads the fields back first, tries the items that each cycle has, then
 * the single buttons, and hands what is left to CellScan, which looks for a cell box with that
 * number. The two dialogs share the picked cell, iTick and jTick: CellScan sets it before it opens
 * the settings, and the OK button there clears it to -1. ResetTickFlag is raised where playing
 * ticks have to start afresh.
 */
#include <algorithm>
#include <cstdio>

#include "app/dialog_actions.h"
#include "app/file_commands.h"
#include "app/open_file_command.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/tick_tables.h"
#include "core/time_base_document.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/tick_cycles.h"
#include "midi/time_base_dialog.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "scripts/script_line.h"

namespace {

constexpr int kRecordTicksOff = 177, kRecordTicksOn = 178;   // the script instructions of item 5
// The clear buttons are kClearFirst + c, so three cycles take 172 to 174 and a fourth would run
// into kNewItem.
constexpr int kRestartItem = 171, kClearFirst = 172, kNewItem = 175, kOpenItem = 176, kSaveItem = 177;
constexpr int kSaveAsItem = 193, kCaptureItem = 204;
constexpr int kTickOkItem = 1, kTickOn = 3, kTickOff = 4, kCycleValues = 5, kOwnValues = 6, kTickRecord = 13;
constexpr int kChannelField = 7, kKeyField = 8, kVelocityField = 9;

// Both indices are -1 while no cell is picked; this test must come before they are used on
// ThisTick.
bool CellPicked() { return iTick >= 0 && iTick < NTICKCYCLES && jTick >= 0 && jTick < MAXTICKBEATS; }

void Redraw() { SetTickParameters(0, 0); }
void Changed() { UpdateDirty(1, wTimeBase); }

// A refusal that a batch run fails with.
int Refused(const char* text) {
  Alert1(text);
  // The return value only says that the click was used up, so the failure has to be told
  // separately.
  TellFailure(text);
  return kDialogUsed;
}

// The picked cell's box looks as a cell of its cycle's click when it holds no values of its own.
void HighlightPicked() {
  if (!CellPicked() || gpDialogs[wTimeBase] == nullptr) return;
  const plat::DialogItem* it = plat::DialogItemAt(gpDialogs[wTimeBase], TickCellItem(iTick, jTick));
  // Bit 0 is the on state, so 0 and 1 are cells with nothing else stored; from 2 upwards the box
  // is left as it is.
  if (it != nullptr && it->control != nullptr && ThisTick[iTick][jTick] < 2)
    plat::HiliteControl(it->control, plat::kControlCheckBoxPart);
}

// The cell boxes: the one clicked is switched (with the option key, opened in the Tick
// settings dialog), a box beyond its cycle's end offers to lengthen the cycle, and
// TickThere is counted afresh.
int CellScan(int item) {
  TickThere = 0;
  bool switched = false;
  for (int c = 0; c < NTICKCYCLES; ++c) {
    for (int k = 0; k < MAXTICKBEATS; ++k) {
      const bool clicked = item == TickCellItem(c, k);
      if (k < TickCycle[c]) {
        if (clicked) {
          Changed();
          if (Option) {
            // The settings of the cell picked before are read back while iTick and jTick still
            // point to it; once they move, the same reading would go to the new cell.
            if (CellPicked()) {
              GetThisTick();
              HighlightPicked();
            }
            iTick = c;
            jTick = k;
            SetThisTick();
            QMActivateWindow(-10, wTickSettings);
            return kDialogUsed;
          }
          // Flipping bit 0 alone keeps a cell's own values: 2 becomes 3, and 3 becomes 2.
          ThisTick[c][k] ^= 1;
          // The settings dialog may be showing this very cell, so it has to follow the switch.
          if (c == iTick && k == jTick) SetThisTick();
          SetTickParameters(c + 1, 0);
          switched = true;
        }
        if (ThisTick[c][k] & 1) TickThere = 1;
        continue;
      }
      if (!clicked) continue;
      char question[kMessageSize];
      std::snprintf(question, sizeof question, "Increase tick cycle to %ld beats", static_cast<long>(k + 1));
      // A refusal changes nothing, and the scan runs on to the final redraw.
      if (Answer(question, 'Y') != YES) continue;
      const int32_t old = TickCycle[c];
      // With a cycle of 4 beats and a click on k = 6, the length becomes 7. The second pass then
      // finds k = 6 inside the cycle and switches it there, so the question can't come twice for
      // one click.
      TickCycle[c] = k + 1;
      // The clicked cell comes into the cycle off, so that the scan switches it on.
      ThisTick[c][k] &= ~1;
      SetTickParameters(c + 1, old);
      SetTickParameters(0, MAXTICKBEATS);
      Changed();
      ResetTickFlag = 1;
      k = -1;   // this cycle is scanned again from its first cell
    }
  }
  // A switched cell has already had its cycle redrawn.
  if (!switched) Redraw();
  return kDialogUsed;
}

// A new time base: three one-beat cycles, the first one's cell on.
int NewTimeBase() {
  // A cancelled or failed save leaves the present time base untouched.
  if (SaveCheck(wTimeBase) != OK) return kDialogUsed;
  for (int c = 0; c < NTICKCYCLES; ++c) {
    TickCycle[c] = 1;
    // 50 is the floor: a Quantization of 10 gives 50, one of 80 gives 80.
    TickDuration[c] = std::max<int32_t>(Quantization, 50);
    for (int32_t& cell : ThisTick[c]) cell = 0;
    Qtick[c] = Ptick[c] = 1;
    MuteTick[c] = 0;
    SetTickParameters(c + 1, MAXTICKBEATS);
  }
  ThisTick[0][0] = 1;
  TimeBaseComment = "[Comment on time base]";
  SetTickParameters(0, MAXTICKBEATS);
  // The loop showed the first cycle while its cell was still off, so it is shown again now.
  SetTickParameters(1, MAXTICKBEATS);
  ForgetFileName(wTimeBase);
  QMActivateWindow(-10, wTimeBase);
  ResetTickFlag = 1;
  // The item is a button and matches no cell: the scan switches nothing, sets TickThere to 1 from
  // the first cell and redraws.
  return CellScan(kNewItem);
}

}  // namespace

int TimeBaseAction(int item) {
  // A field that is refused stops the click here, before a button can act on half-read values.
  if (GetDialogValues(wTimeBase) != OK) return kDialogUsed;
  for (int c = 0; c < NTICKCYCLES; ++c) {
    if (item == TickRecordItem(c)) {
      RecordTick(0, c);
      Changed();
      Redraw();
      return kDialogUsed;
    }
    if (item == kClearFirst + c) {
      ClearCycle(c);
      Changed();
      SetTickParameters(c + 1, 0);
      return kDialogUsed;
    }
    if (item == TickMuteItem(c)) {
      MuteTick[c] = 1 - MuteTick[c];
      Redraw();
      return kDialogUsed;
    }
  }
  switch (item) {
    case kPlayTicksBox:
      // MIDI output is needed only to switch the ticks on; they can be switched off without it.
      if (!PlayTicks && !OutMIDI) {
        Refused("Can't play ticks because MIDI output is not active");
        Redraw();
        return kDialogUsed;
      }
      PlayTicks = 1 - PlayTicks;
      // Recorded after the switch, so the script gets the new state: going from 0 to 1 writes 178.
      AppendScript(PlayTicks ? kRecordTicksOn : kRecordTicksOff);
      ResetTickFlag = 1;
      Redraw();
      return kDialogUsed;
    case kRestartItem:
      ResetTickFlag = 1;
      return kDialogUsed;
    case kNewItem:
      return NewTimeBase();
    case kOpenItem: {
      const int r = mOpenFile(wTimeBase);
      if (r != OK) return r;
      ResetTickFlag = 1;
      QMActivateWindow(-10, wTimeBase);
      return kDialogUsed;
    }
    case kSaveAsItem:
      // Save as differs from Save only in clearing this flag first.
      Created[wTimeBase] = 0;
      [[fallthrough]];
    case kSaveItem: {
      const int r = mSaveFile(wTimeBase);
      return r != OK ? r : kDialogUsed;
    }
    case kCaptureItem:
      if (!OutMIDI) return Refused("Can't capture ticks because MIDI output is not active");
      CaptureTicks();
      // Capturing may change the cells, so TickThere is counted again.
      return CellScan(item);
    default:
      return CellScan(item);
  }
}

int TickSettingsAction(int item) {
  // Without a picked cell there is nowhere to store what the dialog holds.
  if (!CellPicked()) return ABORT;
  plat::DialogPtr d = gpDialogs[wTickSettings];
  switch (item) {
    case kTickOkItem:
      if (GetThisTick() != OK) return kDialogUsed;
      if (Window[wTickSettings] != nullptr) plat::HideWindow(Window[wTickSettings]);
      QMActivateWindow(-5, wTimeBase);
      HighlightPicked();
      // Cleared last: the activation reads the dialog being left into the picked cell, and
      // HighlightPicked needs the indices too.
      iTick = jTick = -1;
      return kDialogUsed;
    case kTickOn: case kTickOff:
      SwitchOnOff(nullptr, wTickSettings, kTickOn, item == kTickOn ? 1 : 0);
      SwitchOnOff(nullptr, wTickSettings, kTickOff, item == kTickOff ? 1 : 0);
      break;
    case kCycleValues: case kOwnValues:
      SwitchOnOff(nullptr, wTickSettings, kCycleValues, item == kCycleValues ? 1 : 0);
      SwitchOnOff(nullptr, wTickSettings, kOwnValues, item == kOwnValues ? 1 : 0);
      // The three fields count only for a cell with its own values, so they are hidden while it
      // follows its cycle.
      for (const int field : {kVelocityField, kChannelField, kKeyField}) {
        if (d == nullptr) break;
        if (item == kOwnValues) plat::ShowDialogItem(d, field);
        else plat::HideDialogItem(d, field);
      }
      if (item == kOwnValues) SelectField(nullptr, wTickSettings, kChannelField, 1);
      break;
    case kTickRecord:
      RecordTick(3, 0);
      break;
    default:
      break;
  }
  // Except for OK, each click is stored in the cell at once, without waiting for the dialog to
  // close.
  GetThisTick();
  return kDialogUsed;
}
