#include "midi/control_capture.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/default_performance_values.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/performance_controls.h"
#include "grammar/token_text.h"
#include "platform/macroman.h"

int32_t OldModulation = 0;

namespace {

struct Armed {
  int control;
  const char* waiting;
};

// The controls whose argument a message can give, and what the user is asked to do.
constexpr Armed kArmed[] = {
    {kCtrlChan, "Waiting for MIDI message indicating channel…"_mr},
    {kCtrlVel, "Waiting for NoteOn message indicating velocity…"_mr},
    {kCtrlMod, "Move the modulation bender…"_mr},
    {kCtrlPitchbend, "Move the pitch bender…"_mr},
    {kCtrlPress, "Play a note and adjust pressure…"_mr},
    {kCtrlVolume, "Move the volume pedal…"_mr},
    {kCtrlVolumecontrol, "Move the controller you are using for volume…"_mr},
    {kCtrlPan, "Move the panoramic controller…"_mr},
    {kCtrlPancontrol, "Move the controller you are using for panoramic…"_mr},
};

constexpr int kControlChange = 0xB0, kNoteOn = 0x90, kPitchBend = 0xE0, kChannelPressure = 0xD0;
constexpr int kModulationCoarse = 1, kModulationFine = 33;

// The value x of "name(x)" in line, the last one written; false when there is none.
bool ArgumentIn(const std::string& line, const char* name, long* value) {
  const std::string key = std::string(name) + "(";
  const std::size_t at = line.rfind(key);
  if (at == std::string::npos) return false;
  const char* p = line.c_str() + at + key.size();
  char* end = nullptr;
  const long v = std::strtol(p, &end, 10);
  if (end == p) return false;
  *value = v;
  return true;
}

// One capture setting from the line: false (told) when its value is out of range.
bool TakeSetting(const std::string& line, int control, long top, const char* range, int* setting) {
  long v = 0;
  const char* name = PerformanceControlName(control);
  if (name == nullptr || !ArgumentIn(line, name, &v)) return true;
  if (v < 0 || v > top) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, range, v);
    Alert1(text);
    TellFailure(text);
    return false;
  }
  *setting = static_cast<int>(v);
  return true;
}

// The end of the argument's place after a "(" typed at `from`: the ")" that closes it
// on its line, with nothing between but what an argument is written with; otherwise
// `from` itself, an empty place that the value is written into.
std::size_t TypedArgumentEnd(const std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ')') return i;
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == ' ')) break;
  }
  return from;
}

// Arms the capture of the argument of control `name` ("_vel(") in w, whose place runs
// from the selection's end to the next ")" (typed: as TypedArgumentEnd finds it).
ReturnCode Arm(int w, const char* name, bool typed) {
  Jcontrol = -1;
  if (name == nullptr || !IsWindowIndex(w) || TEH[w] == nullptr) return 0;
  std::string word = name;
  if (word.empty()) return 0;
  word.pop_back();   // the "(" typed after the name
  for (int i = 0; i < kPerformanceControls; ++i) {
    const char* known = PerformanceControlName(i);
    if (known != nullptr && word == known) {
      Jcontrol = i;
      break;
    }
  }
  const Armed* armed = nullptr;
  for (const Armed& a : kArmed)
    if (a.control == Jcontrol) armed = &a;
  if (armed == nullptr) {
    Jcontrol = -1;
    return 0;
  }
  const std::string text = WindowText(w);
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  if (end < 0 || static_cast<std::size_t>(end) > text.size()) end = static_cast<int32_t>(text.size());
  const std::size_t close =
      typed ? TypedArgumentEnd(text, static_cast<std::size_t>(end)) : text.find(')', static_cast<std::size_t>(end));
  if (close == std::string::npos) {
    Jcontrol = -1;
    return 0;
  }
  // The controls written before it on its line give the capture's settings.
  const std::size_t lineStart = text.rfind('\r', end > 0 ? static_cast<std::size_t>(end - 1) : 0);
  const std::string line =
      text.substr(lineStart == std::string::npos || end == 0 ? 0 : lineStart + 1,
                  static_cast<std::size_t>(end) - (lineStart == std::string::npos || end == 0 ? 0 : lineStart + 1));
  bool good = true;
  if (Jcontrol == kCtrlPitchbend) {
    PitchbendRange[0] = DeftPitchbendRange;
    good = TakeSetting(line, kCtrlPitchrange, 16383, "Range for _pitchrange(x) is 0..16383. Can't accept %ld",
                       &PitchbendRange[0]);
  } else if (Jcontrol == kCtrlVolume) {
    VolumeControl[0] = VolumeController;
    good = TakeSetting(line, kCtrlVolumecontrol, 127, "Range for _volumecontrol(x) is 0..127. Can't accept %ld",
                       &VolumeControl[0]);
  } else if (Jcontrol == kCtrlPan) {
    PanoramicControl[0] = PanoramicController;
    good = TakeSetting(line, kCtrlPancontrol, 127, "Range for _pancontrol(x) is 0..127. Can't accept %ld",
                       &PanoramicControl[0]);
  }
  if (!good) {
    Jcontrol = -1;
    return 0;
  }
  SetSelect(end, static_cast<int32_t>(close), TEH[w]);
  QMActivateWindow(-10, w);
  ShowMessage(YES, wMessage, armed->waiting);
  return OK;
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

ReturnCode SelectControlArgument(int w, const char* name) { return Arm(w, name, /*typed=*/false); }

ReturnCode CaptureControlAfterTyping(int w, char c) {
  if (c != '(') {
    // Typing on ends a capture: the argument is the user's to write now.
    Jcontrol = -1;
    return OK;
  }
  if (!ReadKeyBoardOn || w == wScript || !IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return OK;
  const std::string text = WindowText(w);
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  const std::size_t caret = static_cast<std::size_t>(start);
  if (start != end || caret < 2 || caret > text.size() || text[caret - 1] != '(') return OK;
  // The control's name: letters and digits after its "_", right before the "(".
  std::size_t a = caret - 1;
  while (a > 0 && IsNameCharacter(text[a - 1])) --a;
  if (a == 0 || text[a - 1] != '_' || a == caret - 1) return OK;
  const std::string word = text.substr(a - 1, caret - (a - 1));
  Arm(w, word.c_str(), /*typed=*/true);
  return OK;
}

ReturnCode ReadMIDIparameter(int status, int d1, int d2) {
  const int kind = status & 0xF0, ch = status & 0x0F;
  d1 &= 0x7F;
  d2 &= 0x7F;
  long value = 0;
  switch (Jcontrol) {
    case kCtrlChan: value = ch + 1; break;
    case kCtrlVel:
      if (kind != kNoteOn || d2 == 0) return 0;
      value = d2;
      break;
    case kCtrlMod:
      if (kind != kControlChange) return 0;
      if (d1 == kModulationCoarse) {
        OldModulation = d2 * 128;
        value = OldModulation;
      } else if (d1 == kModulationFine) {
        value = d2 + OldModulation;
      } else {
        return 0;
      }
      break;
    case kCtrlPitchbend: {
      if (kind != kPitchBend) return 0;
      value = d1 + 128L * d2;
      const int r = PitchbendRange[0];
      if (r > 0) value = static_cast<long>(std::trunc(r * (static_cast<double>(value) - 8191.5) / 8191.5));
      break;
    }
    case kCtrlPress:
      if (kind != kChannelPressure) return 0;
      value = d2;   // a two-byte message's data byte
      break;
    case kCtrlVolume:
      if (kind != kControlChange || d1 != VolumeControl[0]) return 0;
      value = d2;
      break;
    case kCtrlVolumecontrol:
    case kCtrlPancontrol:
      if (kind != kControlChange) return 0;
      value = d1;
      break;
    case kCtrlPan:
      if (kind != kControlChange || d1 != PanoramicControl[0]) return 0;
      value = d2;
      break;
    default: return 0;
  }
  const int w = LastEditWindow;
  if (!IsWindowIndex(w) || TEH[w] == nullptr) return 0;
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  TextDelete(w);
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  TextInsert(text, length, TEH[w]);
  SetSelect(start, start + length, TEH[w]);
  UpdateDirty(YES, w);
  return OK;
}
