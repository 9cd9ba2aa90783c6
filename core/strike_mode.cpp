/*
 * Shows the stored default as a pair of opposite radios; any value other than 1 appears as don't
 * strike again.
 */
#include "core/strike_mode.h"

#include "core/dialog_items.h"
#include "core/floating_dialogs.h"

int StrikeAgainDefault;

namespace {

constexpr int kStrikeAgain = 2;
constexpr int kDontStrikeAgain = 4;

}  // namespace

void InitStrikeMode() { StrikeAgainDefault = 1; }

int SetDefaultStrikeMode() {
  SwitchOnOff(StrikeModePtr, -1, kStrikeAgain, StrikeAgainDefault == 1 ? 1 : 0);
  SwitchOnOff(StrikeModePtr, -1, kDontStrikeAgain, StrikeAgainDefault == 1 ? 0 : 1);
  return 1;
}
