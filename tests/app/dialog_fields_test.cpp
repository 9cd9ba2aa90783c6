// The fields of the settings dialogs as a user fills them: each text is typed into its
// field through the event loop (the field clicked, its text selected, the keys, Tab),
// then the dialog is left (a numbered dialog by bringing another window to the front,
// a floating one by its close box). The table of what each text gives, the value in
// force after it and what the dialog said, is compared with its golden file.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/window_activation.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/file_save_preferences.h"
#include "core/find_replace.h"
#include "core/floating_dialogs.h"
#include "core/input_transposition.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/random.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/rewriting.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/responder.h"
#include "platform/windows.h"
#include "tests/support/golden.h"
#include "tests/support/qm_test.h"
#include "timing/item_timing.h"

namespace {

// Every prompt answered as a user pressing Return would, and written down.
class Recorder : public plat::Responder {
 public:
  plat::Reply Respond(const plat::Prompt& p) override {
    said.push_back(U8(p.text));
    return plat::DefaultReply(p);
  }
  std::vector<std::string> said;
};

std::string Format(const char* format, double x) {
  char s[64];
  std::snprintf(s, sizeof s, format, x);
  return s;
}

std::string Metronome() {
  if (Pclock == 0.) return "no clock, smooth time";
  return Format("%.4f", 60. * Qclock / Pclock) + " beats/mn (Qclock/Pclock = " + Format("%.0f", Qclock) + "/" +
         Format("%.0f", Pclock) + ")";
}

std::string Symbols(int32_t size) { return std::to_string(size / 2 - 1) + " symbols"; }

struct Case {
  const char* dialog;   // as the table names it
  int window;           // -1: the floating dialog below
  plat::DialogPtr* floating;
  int item;
  const char* field;    // its label
  std::string typed;    // UTF-8
  std::function<std::string()> inForce;
  const char* restore = nullptr;   // what the field is given back when the dialog kept it
};

class DialogFields : public QmTest {
 protected:
  static void Drain() {
    while (plat::PendingEventCount() > 0) app::MainEvent();
  }
  // The text typed as the user types it; the dialog then left. Whether it was taken.
  static bool TypeAndLeave(int w, plat::DialogPtr d, int item, const std::string& typed) {
    if (w >= 0) {
      app::QMActivateWindow(-10, w);
    } else {
      plat::ShowWindow(d);
      plat::BringToFront(d);
    }
    plat::ClickDialogItem(d, item);
    Drain();
    plat::SelectDialogItemText(d, item, 0, 32767);
    plat::TypeKeys(MR(typed));
    plat::PostKey('\t');
    Drain();
    if (w >= 0) return app::QMActivateWindow(-10, wData) == OK;
    plat::ClickCloseBox(d);
    Drain();
    return !d->visible;
  }
};

TEST_F(DialogFields, EachTextGivesItsValueOrItsDialogsMessage) {
  const std::string longNumber = std::string(300, '0') + "90";
  const std::string longToken(300, 'x');
  const std::vector<Case> cases = {
      {"Buffer", wBuffer, nullptr, 1, "Buffer size", "1", [] { return Symbols(BufferSize); }},
      {"Buffer", wBuffer, nullptr, 1, "Buffer size", "200000", [] { return Symbols(BufferSize); }},
      {"Buffer", wBuffer, nullptr, 5, "Default size", "5000", [] { return Symbols(DeftBufferSize); }},
      {"Tempo", wMetronom, nullptr, 1, "Metronome", "90", Metronome},
      {"Tempo", wMetronom, nullptr, 1, "Metronome", "0", Metronome},
      {"Tempo", wMetronom, nullptr, 1, "Metronome", "60", Metronome},
      {"Tempo", wMetronom, nullptr, 1, "Metronome", "-5", Metronome},
      {"Tempo", wMetronom, nullptr, 1, "Metronome", "fast", Metronome},
      {"Tempo", wMetronom, nullptr, 1, "Metronome", "0…090 (302 characters)", Metronome},
      {"Graphic settings", wGraphicSettings, nullptr, 1, "Graphic scale", "10",
       [] { return "GraphicScaleP/GraphicScaleQ = " + std::to_string(GraphicScaleP) + "/" + std::to_string(GraphicScaleQ); }},
      {"Graphic settings", wGraphicSettings, nullptr, 1, "Graphic scale", "0",
       [] { return "GraphicScaleP/GraphicScaleQ = " + std::to_string(GraphicScaleP) + "/" + std::to_string(GraphicScaleQ); },
       "10"},
      {"Time accuracy", wTimeAccuracy, nullptr, 1, "Quantization", "5",
       [] { return "Quantization " + std::to_string(Quantization) + " ms"; }},
      {"Time accuracy", wTimeAccuracy, nullptr, 7, "Time resolution", "0",
       [] { return "Time_res " + std::to_string(Time_res) + " ms"; }},
      {"Time accuracy", wTimeAccuracy, nullptr, 10, "Set-up time", "3000",
       [] { return "SetUpTime " + std::to_string(SetUpTime) + " ms"; }},
      {"Random", wRandomSequence, nullptr, 3, "Seed", "40000", [] { return "Seed " + std::to_string(Seed); }, "1"},
      {"Random", wRandomSequence, nullptr, 3, "Seed", "7", [] { return "Seed " + std::to_string(Seed); }},
      {"Control pannel", wControlPannel, nullptr, 19, "19", "-3",
       [] { return "TransposeValue " + std::to_string(TransposeValue); }},
      {"Keyboard", wKeyboard, nullptr, 30, "A", "do", [] { return std::string("token of A: ") + *(*p_Token)[16]; }},
      {"Keyboard", wKeyboard, nullptr, 30, "A", "x…x (300 characters)",
       [] { return std::string("token of A: ") + *(*p_Token)[16]; }, "do"},
      {"Find-replace", wFindReplace, nullptr, 2, "Find", "x…x (300 characters)",
       [] { return "FindString \"" + std::string(FindString) + "\""; }, ""},
      {"Tuning", -1, &TuningPtr, 2, "MIDI key of C4", "1", [] { return "C4key " + std::to_string(C4key); }},
      {"Tuning", -1, &TuningPtr, 2, "MIDI key of C4", "64", [] { return "C4key " + std::to_string(C4key); }},
      {"Tuning", -1, &TuningPtr, 3, "Frequency of A4", "3000", [] { return "A4freq " + Format("%.2f", A4freq); }},
      {"Default performance values", -1, &DefaultPerformanceValuesPtr, 3, "Volume", "200",
       [] { return "DeftVolume " + std::to_string(DeftVolume); }},
      {"Default performance values", -1, &DefaultPerformanceValuesPtr, 3, "Volume", "100",
       [] { return "DeftVolume " + std::to_string(DeftVolume); }},
      {"Default performance values", -1, &DefaultPerformanceValuesPtr, 12, "Sampling rate", "0",
       [] { return "SamplingRate " + std::to_string(SamplingRate); }},
      {"File save preferences", -1, &FileSavePreferencesPtr, 22, "MIDI fade-out", "150",
       [] { return "MIDIfadeOut " + Format("%.2f", MIDIfadeOut) + " s"; }},
      {"File save preferences", -1, &FileSavePreferencesPtr, 22, "MIDI fade-out", "5",
       [] { return "MIDIfadeOut " + Format("%.2f", MIDIfadeOut) + " s"; }},
  };
  Recorder recorder;
  plat::SetResponder(&recorder);
  std::string table =
      "| dialog | field | typed | left | value in force | the dialog said |\n"
      "|---|---|---|---|---|---|\n";
  for (const Case& c : cases) {
    // The long texts are written short in the table.
    std::string typed = c.typed;
    if (typed.rfind("0…", 0) == 0) typed = longNumber;
    else if (typed.rfind("x…", 0) == 0) typed = longToken;
    plat::DialogPtr d = c.window >= 0 ? gpDialogs[c.window] : *c.floating;
    ASSERT_EQ(plat::FieldNamed(d, c.field), c.item) << c.field;
    recorder.said.clear();
    const bool left = TypeAndLeave(c.window, d, c.item, typed);
    std::string said;
    for (const std::string& s : recorder.said) said += (said.empty() ? "" : " / ") + ("“" + s + "”");
    table += std::string("| ") + c.dialog + " | " + c.field + " | " + c.typed + " | " +
             (left ? "left" : "kept in front") + " | " + c.inForce() + " | " + said + " |\n";
    // A dialog kept in front is put right before the next case.
    if (!left && c.window >= 0) {
      if (c.restore != nullptr) SetField(nullptr, c.window, c.item, c.restore);
      ASSERT_EQ(QMActivateWindow(-10, wData), OK) << c.field;
    } else if (!left) {
      ShowFloatingDialog(c.floating == &TuningPtr ? FloatingDialog::Tuning : FloatingDialog::DefaultPerformanceValues,
                         false);
    }
  }
  plat::SetResponder(&responder);
  TakeFailures();
  ExpectGolden(table, "dialogs/field-values.md");
}

}  // namespace
