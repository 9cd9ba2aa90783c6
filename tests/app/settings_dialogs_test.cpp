// The settings dialogs' pairs: each Set shows its globals in the dialog's items, each
// Get reads them back, refusing values out of range with their messages.

#include <cmath>
#include <string>

#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/file_save_preferences.h"
#include "core/floating_dialogs.h"
#include "core/graphic_settings.h"
#include "core/input_transposition.h"
#include "core/keyboard_tokens.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/strike_mode.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/buffer_settings.h"
#include "grammar/grammar_compiler.h"
#include "grammar/metronome_procedures.h"
#include "grammar/tokens.h"
#include "midi/midi_driver.h"
#include "midi/note_name_choice.h"
#include "midi/note_names.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/file_save_dialog.h"
#include "tests/support/qm_test.h"
#include "timing/item_timing.h"
#include "timing/time_accuracy_settings.h"

namespace {

// Drives the settings dialogs without going through the menus: a test fills in fields, calls a
// dialog's Set or Get function, and compares the globals, field texts and buttons. Numbered
// dialogs are reached through gpDialogs, floating ones through their own pointers, and for some
// numbered dialogs Dirty decides whether Get reads the fields at all. An alert or question is
// queued on the responder before the call that raises it. The globals carry over from step to step
// within a test, so the order of the steps matters.
class SettingsDialogs : public QmTest {
 protected:
  // The text of an item of a numbered dialog or of a floating one.
  static std::string Item(int w, int item) { return plat::GetDialogItemText(gpDialogs[w], item); }
  static std::string Item(plat::DialogPtr d, int item) { return plat::GetDialogItemText(d, item); }
  // What the user types into a field of a numbered dialog: its text, and the dialog marked edited.
  static void Type(int w, int item, const char* text) {
    // A numbered dialog is named by its window index with a null pointer; the overload for
    // floating dialogs passes the pointer and -1 instead, and sets no Dirty flag.
    SetField(nullptr, w, item, text);
    Dirty[w] = 1;
  }
  static void Type(plat::DialogPtr d, int item, const char* text) { SetField(d, -1, item, text); }
  static bool Shown(plat::DialogPtr d) { return d != nullptr && d->visible; }
};

TEST_F(SettingsDialogs, Metronome) {
  EXPECT_EQ(SetTempo(), 1);
  EXPECT_EQ(Item(wMetronom, 1), "60.0000");
  EXPECT_EQ(GetCtrlValue(wMetronom, 3), 1);   // striated
  // Not edited: nothing is read.
  SetField(nullptr, wMetronom, 1, "120");
  // Dirty is still 0, so the 120 typed above is ignored and the ratio stays 1.
  EXPECT_EQ(GetTempo(), OK);
  EXPECT_EQ(Qclock / Pclock, 1.0);
  Type(wMetronom, 1, "90");
  EXPECT_EQ(GetTempo(), OK);
  // The tempo is kept as a reduced ratio: 90 / 60 = 3 / 2, hence Qclock 3 and Pclock 2.
  EXPECT_EQ(Qclock, 3.);
  EXPECT_EQ(Pclock, 2.);
  EXPECT_EQ(Item(wMetronom, 1), "90.0000");
  // A successful reading clears the mark, so a second GetTempo would read nothing until the dialog
  // is edited again.
  EXPECT_EQ(Dirty[wMetronom], 0);
  // No clock: smooth time.
  Type(wMetronom, 1, "0");
  EXPECT_EQ(GetTempo(), OK);
  // Pclock 0 is the state without a clock. Qclock goes back to 1, and time turns smooth, which
  // button 2 shows.
  EXPECT_EQ(Pclock, 0.);
  EXPECT_EQ(Qclock, 1.);
  EXPECT_EQ(Item(wMetronom, 1), "[no clock]");
  EXPECT_EQ(Nature_of_time, 0);
  EXPECT_EQ(GetCtrlValue(wMetronom, 2), 1);
  // Typing a tempo is enough to leave the state without a clock, and a fractional one keeps its
  // decimals.
  Type(wMetronom, 1, "72.5");
  EXPECT_EQ(GetTempo(), OK);
  EXPECT_EQ(Item(wMetronom, 1), "72.5000");
}

TEST_F(SettingsDialogs, MetronomeRefusals) {
  // A text that is no number is refused once; the dialog is no longer marked edited.
  Type(wMetronom, 1, "fast");
  responder.ExpectAlert("Incorrect numerical value");
  EXPECT_EQ(GetTempo(), 0);
  EXPECT_EQ(Dirty[wMetronom], 0);
  // The first call cleared Dirty although it failed, so this one skips the bad text and succeeds
  // with no second alert. The clock has kept its old 1 / 1.
  EXPECT_EQ(GetTempo(), OK);
  EXPECT_EQ(Pclock, 1.);
  EXPECT_EQ(Qclock, 1.);
  // A negative metronome, typed or asked for by a grammar.
  Type(wMetronom, 1, "-60");
  responder.ExpectAlert("Metronome cannot be set to negative value. ‘-60.0000’ not accepted");
  EXPECT_EQ(GetTempo(), 0);
  EXPECT_EQ(Pclock, 1.);
  responder.ExpectAlert("Metronome cannot be set to negative value. ‘-5.0000’ not accepted");
  // The same refusal is reported as ABORT to a grammar, where the dialog's GetTempo returns 0.
  EXPECT_EQ(ChangeMetronom(13, -5.), ABORT);
  EXPECT_EQ(Qclock / Pclock, 1.);
  // Striated time without a clock, once the grammar set no clock.
  EXPECT_EQ(ChangeMetronom(13, 0.), OK);
  NotFoundMetronom = 0;
  responder.ExpectAlert("Setting time to ‘striated’ is inconsistent with having no clock");
  // Code 14 asks for striated time. The request is turned down with an alert only: the result is
  // still OK and time stays smooth.
  EXPECT_EQ(ChangeMetronom(14, 0.), OK);
  EXPECT_EQ(Nature_of_time, 0);
}

TEST_F(SettingsDialogs, AGrammarTempoChangesTheMetronome) {
  // Cleared so that the flag shows whether the tempo really changed the settings; it is reset
  // again before the repeated tempo.
  Dirty[wSettings] = 0;
  EXPECT_EQ(ChangeMetronom(13, 120.), OK);
  EXPECT_EQ(Qclock / Pclock, 2.);
  EXPECT_EQ(Item(wMetronom, 1), "120.0000");
  EXPECT_TRUE(Window[wMetronom]->visible);
  EXPECT_EQ(Dirty[wSettings], 1);
  // The same tempo again changes nothing.
  Dirty[wSettings] = 0;
  EXPECT_EQ(ChangeMetronom(13, 120.), OK);
  EXPECT_EQ(Dirty[wSettings], 0);
  // Code 15 asks for smooth time and takes no account of a tempo here; a real change marks the
  // settings as edited.
  EXPECT_EQ(ChangeMetronom(15, 0.), OK);
  EXPECT_EQ(Nature_of_time, 0);
  EXPECT_EQ(Dirty[wSettings], 1);
}

TEST_F(SettingsDialogs, BufferSize) {
  EXPECT_EQ(SetBufferSize(), 1);
  // The default size of 1000 is shown as (1000 - 2) / 2 = 499 symbols.
  EXPECT_EQ(Item(wBuffer, 1), "499");
  EXPECT_EQ(Item(wBuffer, 5), "499");
  EXPECT_EQ(GetCtrlValue(wBuffer, 2), 1);
  struct Case {
    const char* typed;
    // BufferSize after reading, twice the symbols plus 2: 500 gives 1002. Values out of range are
    // clamped first, so 1 becomes 2 and is stored as 6, and 200000 becomes 100000 and is stored as
    // 200002.
    int32_t stored;
    // Null where the typed value is accepted and no alert may come.
    const char* message;
  };
  const Case cases[] = {{"1", 6, "Minimum initial buffer size: 2 symbols"},
                        {"2", 6, nullptr},
                        {"500", 1002, nullptr},
                        {"100000", 200002, nullptr},
                        {"200000", 200002, "Maximum initial buffer size: 100,000 symbols. (It may be expanded during computation)"},
                        {"-3", 6, "Minimum initial buffer size: 2 symbols"}};
  for (const Case& c : cases) {
    Type(wBuffer, 1, c.typed);
    // Field 5 is the default size; typing 499 again keeps DeftBufferSize at 2 * 499 + 2 = 1000
    // whatever field 1 holds.
    SetField(nullptr, wBuffer, 5, "499");
    Dirty[wSettings] = 0;
    if (c.message != nullptr) responder.ExpectAlert(c.message);
    // A clamped value still counts as success, unlike the refusals of other dialogs, which return
    // 0.
    EXPECT_EQ(GetBufferSize(), OK) << c.typed;
    EXPECT_EQ(BufferSize, c.stored) << c.typed;
    EXPECT_EQ(DeftBufferSize, 1000) << c.typed;
    EXPECT_EQ(Dirty[wSettings], 1);
  }
  // Not edited: nothing is read.
  SetField(nullptr, wBuffer, 1, "7");
  EXPECT_EQ(GetBufferSize(), OK);
  // The 6 left by the last case remains; reading the 7 would have given 16.
  EXPECT_EQ(BufferSize, 6);
}

TEST_F(SettingsDialogs, GraphicScale) {
  EXPECT_EQ(SetGraphicSettings(), 1);
  EXPECT_EQ(Item(wGraphicSettings, 1), "5");
  EXPECT_EQ(GetCtrlValue(wGraphicSettings, 5), 1);   // beats from 1
  SetField(nullptr, wGraphicSettings, 1, "10");
  // Read although Dirty was not set by the test: this dialog doesn't depend on the mark as the
  // metronome and buffer dialogs do.
  EXPECT_EQ(GetGraphicSettings(), OK);
  // The ratio P / Q is 5 divided by the typed scale: 5 / 10 = 1 / 2 here, and 5 / 2.5 = 2 / 1
  // below.
  EXPECT_EQ(GraphicScaleP, 1);
  EXPECT_EQ(GraphicScaleQ, 2);
  EXPECT_EQ(Dirty[wSettings], 1);
  SetField(nullptr, wGraphicSettings, 1, "2.5");
  EXPECT_EQ(GetGraphicSettings(), OK);
  EXPECT_EQ(GraphicScaleP, 2);
  EXPECT_EQ(GraphicScaleQ, 1);
  EXPECT_EQ(SetGraphicSettings(), 1);
  EXPECT_EQ(Item(wGraphicSettings, 1), "2.50");
  // Zero, a negative number, a word and an empty field get the same refusal, and the ratio of 2 /
  // 1 from the last good value is kept.
  for (const char* refused : {"0", "-4", "wide", ""}) {
    SetField(nullptr, wGraphicSettings, 1, refused);
    responder.ExpectAlert("Scale out of range");
    EXPECT_EQ(GetGraphicSettings(), 0) << refused;
    EXPECT_EQ(GraphicScaleP, 2);
    EXPECT_EQ(GraphicScaleQ, 1);
  }
}

TEST_F(SettingsDialogs, TimeAccuracy) {
  EXPECT_EQ(SetTimeAccuracy(), 1);
  EXPECT_EQ(Item(wTimeAccuracy, 7), "10");
  EXPECT_EQ(Item(wTimeAccuracy, 1), "10");
  EXPECT_EQ(Item(wTimeAccuracy, 10), "100");
  EXPECT_EQ(GetCtrlValue(wTimeAccuracy, 3), 1);
  EXPECT_EQ(GetTimeAccuracy(), OK);
  // Reading back unchanged values must not mark the dialog as edited.
  EXPECT_EQ(Dirty[wTimeAccuracy], 0);
  // The set-up time is clamped, and the reading goes on.
  SetField(nullptr, wTimeAccuracy, 10, "3000");
  SetField(nullptr, wTimeAccuracy, 1, "20");
  responder.ExpectAlert("Range of set-up time: 0 - 2000ms");
  EXPECT_EQ(GetTimeAccuracy(), OK);
  EXPECT_EQ(SetUpTime, 2000);
  // The quantization typed together with the bad set-up time is still taken, because clamping does
  // not stop the reading.
  EXPECT_EQ(Quantization, 20);
  EXPECT_EQ(Dirty[wTimeAccuracy], 1);
  SetField(nullptr, wTimeAccuracy, 10, "-5");
  responder.ExpectAlert("Range of set-up time: 0 - 2000ms");
  EXPECT_EQ(GetTimeAccuracy(), OK);
  EXPECT_EQ(SetUpTime, 0);
  // A resolution of 0 is refused and the field shows 1.
  SetField(nullptr, wTimeAccuracy, 10, "100");
  SetField(nullptr, wTimeAccuracy, 7, "0");
  responder.ExpectAlert("Minimum time resolution: 1ms");
  EXPECT_EQ(GetTimeAccuracy(), 0);
  EXPECT_EQ(Time_res, 1);
  EXPECT_EQ(Item(wTimeAccuracy, 7), "1");
  // A quantization below the resolution is refused and the field shows the resolution.
  SetField(nullptr, wTimeAccuracy, 7, "10");
  SetField(nullptr, wTimeAccuracy, 1, "5");
  responder.ExpectAlert("Minimum quantization: 10ms");
  EXPECT_EQ(GetTimeAccuracy(), 0);
  // The resolution was stored before the quantization was refused, so the call returns 0 and yet
  // has changed Time_res from 1 to 10.
  EXPECT_EQ(Time_res, 10);
  EXPECT_EQ(Quantization, 10);
  EXPECT_EQ(Item(wTimeAccuracy, 1), "10");
}

TEST_F(SettingsDialogs, QuantizingWithoutAMetronomeSetsOne) {
  // No clock, while the default quantization is still on: showing the dialog has to supply a
  // tempo, and it brings the metronome window to the current place.
  Pclock = 0.;
  responder.ExpectAlert("Quantization requires a metronom value. It has been set to mm = 60");
  EXPECT_EQ(SetTimeAccuracy(), 1);
  EXPECT_EQ(Pclock, 1000.);
  EXPECT_EQ(Item(wMetronom, 1), "60.0000");
  EXPECT_EQ(Nw, wMetronom);
}

TEST_F(SettingsDialogs, DefaultPerformanceValues) {
  EXPECT_EQ(SetDefaultPerformanceValues(), 1);
  plat::DialogPtr d = DefaultPerformanceValuesPtr;
  const std::pair<int, const char*> shown[] = {{3, "90"}, {4, "64"}, {7, "64"}, {8, "10"}, {10, "7"}, {12, "50"}};
  for (const auto& [item, text] : shown) EXPECT_EQ(Item(d, item), text) << item;
  EXPECT_EQ(GetDefaultPerformanceValues(), OK);
  struct Case {
    int item;
    const char* typed;
    const char* message;
    const char* typical;
  };
  const Case cases[] = {
      {3, "0", "Default volume should be in range 1..127 (typ. 90). Can't accept 0", "90"},
      {4, "128", "Default velocity should be in range 1..127 (typ. 64). Can't accept 128", "64"},
      {7, "-1", "Default panoramic should be in range 0..127 (typ. 64). Can't accept -1", "64"},
      {8, "200", "Panoramic control index should be in range 0..127 (typ. 10). Can't accept 200", "10"},
      {10, "300", "Volume control index should be in range 0..127 (typ. 7). Can't accept 300", "7"},
      {12, "501", "Default sample rate should be in range 1..500 (typ. 50). Can't accept 501", "50"},
  };
  for (const Case& c : cases) {
    // The fields before the refused one are stored; the refused global keeps its value.
    Restart();
    // Fetched again after Restart, since the pointer taken before it may no longer be the current
    // dialog.
    d = DefaultPerformanceValuesPtr;
    // The volume is read first. When a later field is refused, this 100 has already been stored;
    // when the volume itself is the case, the next line overwrites it and the global stays 90.
    Type(d, 3, "100");
    Type(d, c.item, c.typed);
    responder.ExpectAlert(c.message);
    EXPECT_EQ(GetDefaultPerformanceValues(), 0) << c.message;
    // The refused text is replaced by the typical value in the field only; the failed call does
    // not go on to store it.
    EXPECT_EQ(Item(d, c.item), c.typical);
    EXPECT_EQ(DeftVolume, c.item == 3 ? 90 : 100) << c.message;
    EXPECT_TRUE(Shown(d));
  }
  Restart();
  d = DefaultPerformanceValuesPtr;
  Type(d, 4, "100");
  // The fraction is cut off, not rounded: 12.9 becomes 12.
  Type(d, 12, "12.9");
  EXPECT_EQ(GetDefaultPerformanceValues(), OK);
  EXPECT_EQ(DeftVelocity, 100);
  EXPECT_EQ(SamplingRate, 12);
}

TEST_F(SettingsDialogs, StrikeMode) {
  EXPECT_EQ(StrikeAgainDefault, 1);
  // Buttons 2 and 4 are a pair of which one is on: 2 for a StrikeAgainDefault of 1, 4 for 0.
  EXPECT_EQ(SetDefaultStrikeMode(), 1);
  EXPECT_EQ(plat::GetControlValue(plat::DialogItemAt(StrikeModePtr, 2)->control), 1);
  EXPECT_EQ(plat::GetControlValue(plat::DialogItemAt(StrikeModePtr, 4)->control), 0);
  StrikeAgainDefault = 0;
  SetDefaultStrikeMode();
  EXPECT_EQ(plat::GetControlValue(plat::DialogItemAt(StrikeModePtr, 2)->control), 0);
  EXPECT_EQ(plat::GetControlValue(plat::DialogItemAt(StrikeModePtr, 4)->control), 1);
}

TEST_F(SettingsDialogs, Tuning) {
  EXPECT_EQ(SetTuning(), 1);
  EXPECT_EQ(Item(TuningPtr, 2), "60");
  EXPECT_EQ(Item(TuningPtr, 3), "440.0000");
  EXPECT_EQ(GetTuning(), OK);
  // A value the settings or a script gave stays while the field is not typed into.
  C4key = 48;
  // The field still shows 60 at this point; reading it regardless would overwrite the 48.
  EXPECT_EQ(GetTuning(), OK);
  EXPECT_EQ(C4key, 48);
  // Typed: a new C4 key makes the grammar and the glossary uncompiled.
  CompiledGr = CompiledGl = 1;
  Type(TuningPtr, 2, "62");
  Type(TuningPtr, 3, "415.3");
  EXPECT_EQ(GetTuning(), OK);
  EXPECT_EQ(C4key, 62);
  EXPECT_NEAR(A4freq, 415.3, 1e-9);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(CompiledGl, 0);
  // Refused: the dialog comes up with "[?]" in the field; a refused key leaves the
  // frequency unread.
  Type(TuningPtr, 2, "200");
  // Also out of range, yet only the key's alert is queued: the reading must stop at the key and
  // never reach this field.
  Type(TuningPtr, 3, "10");
  responder.ExpectAlert("Key for C4 should be in range 2..127 (typ. 60). Can't accept 200");
  EXPECT_EQ(GetTuning(), 0);
  EXPECT_EQ(C4key, 62);
  EXPECT_EQ(Item(TuningPtr, 2), "[?]");
  EXPECT_TRUE(Shown(TuningPtr));
  Type(TuningPtr, 2, "60");
  responder.ExpectAlert("Frequency for A4 should be in range 25..2000 (typ. 440). Can't accept 10.00");
  EXPECT_EQ(GetTuning(), 0);
  // The key was accepted before the frequency failed, so it is stored even though the call returns
  // 0.
  EXPECT_EQ(C4key, 60);
  EXPECT_NEAR(A4freq, 415.3, 1e-9);
  EXPECT_EQ(Item(TuningPtr, 3), "[?]");
}

TEST_F(SettingsDialogs, FileSavePreferences) {
  EXPECT_EQ(SetFileSavePreferences(), 1);
  plat::DialogPtr d = FileSavePreferencesPtr;
  const auto value = [d](int item) { return plat::GetControlValue(plat::DialogItemAt(d, item)->control); };
  EXPECT_EQ(value(5), 1);    // ask whether to change the file
  EXPECT_EQ(value(8), 1);    // without real-time output
  EXPECT_EQ(value(14), 1);   // type 0
  EXPECT_EQ(value(18), 1);   // CR
  // The remaining buttons of the groups must be off; one sum checks them together.
  EXPECT_EQ(value(2) + value(6) + value(7) + value(15) + value(16) + value(19) + value(20), 0);
  EXPECT_EQ(Item(d, 22), "2.00");
  Type(d, 22, "7.5");
  EXPECT_EQ(GetFileSavePreferences(), OK);
  EXPECT_FLOAT_EQ(MIDIfadeOut, 7.5f);
  // Out of range: asked again; cancelled, the field shows "[?]" and nothing is taken.
  Type(d, 22, "150");
  responder.ExpectAlert("Range for MIDI fade out is 0..100 seconds");
  plat::Reply cancel;
  cancel.item = 2;
  // The alert comes first, then the prompt for a new value; item 2 is its cancel button.
  responder.Expect(plat::PromptKind::TextEntry, "Set fade out to…", cancel);
  EXPECT_EQ(GetFileSavePreferences(), 0);
  EXPECT_EQ(Item(d, 22), "[?]");
  EXPECT_FLOAT_EQ(MIDIfadeOut, 7.5f);
  // Answered: checked again, then taken.
  Type(d, 22, "150");
  plat::Reply answer;
  answer.item = 1;
  // Still above 100, so the first answer leads to a second alert and prompt, where 4 is accepted.
  // The alerts and prompts are queued in the order they must appear.
  answer.text = "200";
  responder.ExpectAlert("Range for MIDI fade out is 0..100 seconds");
  responder.Expect(plat::PromptKind::TextEntry, "Set fade out to…", answer);
  answer.text = "4";
  responder.ExpectAlert("Range for MIDI fade out is 0..100 seconds");
  responder.Expect(plat::PromptKind::TextEntry, "Set fade out to…", answer);
  EXPECT_EQ(GetFileSavePreferences(), OK);
  EXPECT_FLOAT_EQ(MIDIfadeOut, 4.f);
  EXPECT_EQ(Item(d, 22), "4.00");
}

TEST_F(SettingsDialogs, InputTransposition) {
  const struct {
    const char* typed;
    // Fractions are cut toward zero, so -3.7 gives -3 and not -4; an empty field counts as 0.
    int value;
  } cases[] = {{"5", 5}, {"-3.7", -3}, {"2.5", 2}, {"", 0}};
  for (const auto& c : cases) {
    SetField(nullptr, wControlPannel, 19, c.typed);
    EXPECT_EQ(GetControlParameters(), OK);
    EXPECT_EQ(TransposeValue, c.value) << c.typed;
  }
  // While transposed notes are typed, a new transposition is typed too.
  TEH[wData]->SetText("C4");
  // The caret goes after "C4", where the new text is to be inserted.
  SetSelect(2, 2, TEH[wData]);
  LastEditWindow = wData;
  ReadKeyBoardOn = TransposeInput = 1;
  EmptyBeat = 0;
  // The last case above left the transposition at 0, so 2 is a change. It is typed with the
  // opposite sign, as _transpose(-2).
  SetField(nullptr, wControlPannel, 19, "2");
  EXPECT_EQ(GetControlParameters(), OK);
  EXPECT_EQ(WindowText(wData), "C4 _transpose(-2)");
  // Unchanged, nothing more is typed.
  EXPECT_EQ(GetControlParameters(), OK);
  EXPECT_EQ(WindowText(wData), "C4 _transpose(-2)");
}

TEST_F(SettingsDialogs, KeyboardTokens) {
  // Fields start at 30, one for each key: 30 is A, 31 is B.
  SetField(nullptr, wKeyboard, 30 + 1, "do");   // the key B types "do"
  EXPECT_EQ(GetKeyboard(), OK);
  EXPECT_STREQ(*(*p_Token)[1], "do");
  // Under the default QWERTY layout the fields of A and Q hold each other's tokens.
  EXPECT_EQ(Key(0, 1), 16);
  SetField(nullptr, wKeyboard, 30, "qq");
  EXPECT_EQ(GetKeyboard(), OK);
  EXPECT_STREQ(*(*p_Token)[16], "qq");
  // Emptied so that the "qq" found afterwards must have been written by SetKeyboard, which uses
  // the same exchange of A and Q as GetKeyboard.
  SetField(nullptr, wKeyboard, 30, "");
  EXPECT_EQ(SetKeyboard(), 1);
  EXPECT_EQ(Item(wKeyboard, 30), "qq");
  EXPECT_EQ(Item(wKeyboard, 31), "do");
  // Answered No, nothing changes.
  responder.ExpectQuestion("Suppress all tokens", 1);   // No
  Token = 1;
  EXPECT_EQ(ResetKeyboard(0), NO);
  EXPECT_STREQ(*(*p_Token)[1], "do");
  EXPECT_EQ(Token, 1);
  // The argument 1 resets without asking: no question is queued for this call. The tokens return
  // to the key names and Token is switched off.
  EXPECT_EQ(ResetKeyboard(1), OK);
  EXPECT_STREQ(*(*p_Token)[1], "B");
  EXPECT_STREQ(*(*p_Token)[26], ".");
  EXPECT_EQ(Token, 0);
}

TEST_F(SettingsDialogs, NoteNameChoice) {
  NoteConvention = FRENCH;
  // Picks the second name for note 1, "reb" rather than "do#".
  NameChoice[1] = 1;
  EXPECT_EQ(ShowMIDIkeyboard(), OK);
  plat::DialogPtr d = MIDIkeyboardPtr;
  EXPECT_TRUE(Shown(d));
  EXPECT_EQ(Item(d, 1), "do");
  // Items 1 to 12 hold the first names of notes 0 to 11, and the second names begin at 13, so note
  // n has items 1 + n and 13 + n.
  EXPECT_EQ(Item(d, 13), "si#");
  EXPECT_EQ(Item(d, 14), "reb");
  // Notes 2, 7 and 9 (re, sol, la) have no second name, so items 13 + 2, 13 + 7 and 13 + 9 are
  // hidden.
  for (int hidden : {15, 20, 22}) EXPECT_FALSE(plat::DialogItemAt(d, hidden)->visible) << hidden;
  EXPECT_TRUE(plat::DialogItemAt(d, 14)->visible);
  EXPECT_EQ(plat::GetControlValue(plat::DialogItemAt(d, 2)->control), 0);
  EXPECT_EQ(plat::GetControlValue(plat::DialogItemAt(d, 14)->control), 1);
  EXPECT_EQ(plat::GetControlValue(plat::DialogItemAt(d, 1)->control), 1);
}

}  // namespace
