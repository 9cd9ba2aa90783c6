/*
 * Carries the file preferences between their globals and the File save preferences dialog.
 * SetFileSavePreferences fills in the radios, names and fade-out; GetFileSavePreferences reads
 * back only the names and the fade-out, not the radios. Reading a name can close the open score
 * and start another, through GetCsoundScoreName.
 */
#include "soundobjects/file_save_dialog.h"

#include <cstdio>

#include "core/dialog_items.h"
#include "core/file_save_preferences.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "platform/macroman.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"

namespace {

constexpr int kScoreName = 3, kMIDIfileName = 9, kFadeOut = 22;
// In each radio table the index is the preference's value: FileSaveMode 1 lights radio 5.
constexpr int kSaveModeRadio[3] = {2, 5, 6};
constexpr int kWriteModeRadio[2] = {7, 8};
constexpr int kMIDIfileTypeRadio[3] = {14, 15, 16};
constexpr int kScoreFormatRadio[3] = {18, 19, 20};

// Radio i of the group on and the others off.
template <std::size_t N>
void ShowChoice(const int (&radios)[N], int choice) {
  // A choice outside 0..N-1 leaves the whole group off.
  for (std::size_t i = 0; i < N; ++i)
    SwitchOnOff(FileSavePreferencesPtr, -1, radios[i], static_cast<int>(i) == choice ? 1 : 0);
}

void ShowFadeOut(double seconds) {
  char line[32];
  std::snprintf(line, sizeof line, "%.2f", seconds);
  SetField(FileSavePreferencesPtr, -1, kFadeOut, line);
}

}  // namespace

int SetFileSavePreferences() {
  ShowChoice(kSaveModeRadio, FileSaveMode);
  ShowChoice(kMIDIfileTypeRadio, MIDIfileType);
  ShowChoice(kScoreFormatRadio, CsoundFileFormat);
  ShowChoice(kWriteModeRadio, FileWriteMode);
  if (OutCsound) SetField(FileSavePreferencesPtr, -1, kScoreName, CsFileName);
  if (WriteMIDIfile) SetField(FileSavePreferencesPtr, -1, kMIDIfileName, MIDIfileName);
  ShowFadeOut(MIDIfadeOut);
  return 1;
}

ReturnCode GetFileSavePreferences() {
  if (FileSavePreferencesPtr == nullptr) return OK;
  // A name is in its field only while its output is on.
  if (FileSaveMode == 0 || FileSaveMode == 1) {
    // The result is not looked at, so a refused name does not keep the fade-out from being read.
    if (OutCsound) GetCsoundScoreName();
    if (WriteMIDIfile) GetMIDIfileName();
  }
  long p = 3, q = 1;
  // The field is read as a ratio, 5/2 giving 2.5 seconds. An unreadable field or a zero
  // denominator falls back to 3 seconds, which also avoids dividing by zero.
  if (GetField(FileSavePreferencesPtr, 1, -1, kFadeOut, nullptr, &p, &q) != 1 || q == 0) {
    p = 3;
    q = 1;
  }
  double fade = static_cast<double>(p) / static_cast<double>(q);
  while (fade < 0. || fade > 100.) {
    ShowFloatingDialog(FloatingDialog::FileSavePreferences, true);
    SelectField(FileSavePreferencesPtr, -1, kFadeOut, 1);
    Alert1("Range for MIDI fade out is 0..100 seconds");
    char answer[kFieldSize];
    if (AnswerWith("Set fade out to…"_mr, "0.00", answer) != OK) {
      TellFailure("Range for MIDI fade out is 0..100 seconds");
      SetField(FileSavePreferencesPtr, -1, kFadeOut, "[?]");
      SelectField(FileSavePreferencesPtr, -1, kFadeOut, 1);
      // Cancelling keeps the former MIDIfadeOut, but names taken above stay in force.
      return 0;
    }
    fade = Myatof(answer, nullptr, nullptr);
    ShowFadeOut(fade);
  }
  MIDIfadeOut = static_cast<float>(fade);
  return OK;
}
