/*
 * Carries out the commands that bring the program's windows forward. Most of them record a script
 * instruction, activate the window in the full mode and, for the windows that script lines act on,
 * make it the script's target through ScriptW. With the option key, the grammar, alphabet and
 * glossary commands show the compiled result instead, and fall back on the plain window when there
 * is none to show. Where a command activates several windows, the last one ends in front.
 */
#include "app/window_commands.h"

#include <string>
#include <vector>

#include "app/commands.h"
#include "app/help.h"
#include "app/resource_alerts.h"
#include "app/settings_commands.h"
#include "app/window_activation.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/engine_state.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_display.h"
#include "platform/cursors.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/do_script.h"
#include "scripts/script_line.h"

namespace {

constexpr int16_t kAboutAlert = 129;
constexpr int kCreditsButton = 10, kLicenceButton = 11;
constexpr int kRecordGrammar = 27, kRecordAlphabet = 28, kRecordData = 29, kRecordSettings = 30,
              kRecordInteraction = 31, kRecordStartString = 32, kRecordTrace = 34, kRecordGraphic = 35,
              kRecordControlPannel = 36, kRecordScript = 37, kRecordKeyboard = 38, kRecordScrap = 108,
              kRecordNotice = 109, kRecordGlossary = 143, kRecordTimeBase = 173;

// Mode -10 does its work even when w is in front already. The result is dropped: a dialog that
// refuses to be left stays in front, and the command goes on.
void Activate(int w) { QMActivateWindow(-10, w); }

// While a script runs, the window brought forward is the one its next lines act on.
void MakeTarget(int w) {
  if (ScriptExecOn) ScriptW = w;
}

// Brings a document window forward for the script and the user: recorded, activated,
// made the target.
ReturnCode Bring(int instruction, int w) {
  AppendScript(instruction);
  Activate(w);
  MakeTarget(w);
  return OK;
}

// DisplayGrammar is called only after this test, which wants both a table and at least one
// subgrammar in it.
bool HasSubgrammars(const GramRec& g) { return g.p_subgram != nullptr && g.number_gram > 0; }

// A file of the program's folder in the Notice window; told when it isn't there.
void ShowProgramFile(const char* name, const char* otherwise) {
  if (DisplayFile(wNotice, name) == OK) return;
  // The second name is tried only when the first can't be shown; a null one goes straight to the
  // alert.
  if (otherwise != nullptr && DisplayFile(wNotice, otherwise) == OK) return;
  std::string text = "The file ‘"_mr;
  text += name;
  text += "’ is not in the program’s folder"_mr;
  Alert1(text.c_str());
}

}  // namespace

ReturnCode mAbout(int /*w*/) {
  std::string version = "Linux 2.9.8";
  if (Beta) version += " (debug)";
  // __DATE__ is the day this source was compiled, so it does not move when only other sources are
  // rebuilt.
  const std::vector<std::string> params = {version, __DATE__, "Text engine: the styled text of Quelmor's platform layer",
                                           ""};
  plat::SetArrowCursor();
  // Items other than the two buttons just close the alert.
  const int item = app::AskResourceAlert(kAboutAlert, params);
  if (item == kCreditsButton) ShowProgramFile("Credits", "Credits.txt");
  if (item == kLicenceButton) ShowProgramFile("License.txt", nullptr);
  return OK;
}

ReturnCode mGrammar(int /*w*/) {
  AppendScript(kRecordGrammar);
  if (Option) {
    if (!CompiledGr) CompileGrammar(1);
    // A grammar that failed to compile is shown too, as long as errors were counted and some
    // subgrammar was made.
    if ((CompiledGr || N_err > 0) && HasSubgrammars(Gram)) {
      DisplayGrammar(&Gram, wTrace, 0, 1, 1);
      return OK;
    }
    // After this alert the command still opens the grammar window, where the text can be
    // corrected.
    Alert1("No token created in grammar");
  }
  Activate(wGrammar);
  MakeTarget(wGrammar);
  return OK;
}

ReturnCode mAlphabet(int /*w*/) {
  AppendScript(kRecordAlphabet);
  if (Option) {
    // The alphabet is compiled only when it isn't yet; a failure leads to the alert and then to
    // its window.
    if (CompiledAl || CompileAlphabet() == OK) {
      ShowAlphabet();
      return OK;
    }
    Alert1("No token created in alphabet");
  }
  Activate(wAlphabet);
  MakeTarget(wAlphabet);
  return OK;
}

ReturnCode mData(int /*w*/) { return Bring(kRecordData, wData); }

ReturnCode mMiscSettings(int w) {
  AppendScript(kRecordSettings);
  Preamble();
  // Read once, so that both tests below agree whatever the calls between them do to Option.
  const bool option = Option != 0;
  if (!option) {
    mDefaultStrikeMode(w);
    mFileSavePreferences(w);
    mDefaultPerformanceValues(w);
    mTuning(w);
  }
  Activate(wComputationSettings);
  Activate(wSettings);
  // Without the option key the time accuracy dialog ends in front; with it, the settings window
  // does.
  if (!option) Activate(wTimeAccuracy);
  return OK;
}

ReturnCode mTimeBase(int /*w*/) {
  // The metronome goes first so that the time base covers it and becomes the current window.
  Activate(wMetronom);
  Activate(wTimeBase);
  AppendScript(kRecordTimeBase);
  return OK;
}

ReturnCode mInteraction(int /*w*/) { return Bring(kRecordInteraction, wInteraction); }

ReturnCode mScript(int /*w*/) {
  AppendScript(kRecordScript);
  // The dialog is activated before the script text, which so becomes Nw; ScriptW is left as it
  // was.
  Activate(wScriptDialog);
  Activate(wScript);
  return OK;
}

ReturnCode mGlossary(int /*w*/) {
  AppendScript(kRecordGlossary);
  // Unlike the grammar, the glossary is not compiled here: it must be compiled already, and memory
  // must suffice, or its window opens without an alert.
  if (Option && CompiledGl && HasSubgrammars(GlossGram) && CheckMemory() == OK) {
    DisplayGrammar(&GlossGram, wTrace, 0, 0, 0);
    return OK;
  }
  Activate(wGlossary);
  MakeTarget(wGlossary);
  return OK;
}

ReturnCode mKeyboard(int /*w*/) {
  AppendScript(kRecordKeyboard);
  Activate(wKeyboard);
  Preamble();
  return OK;
}

ReturnCode mControlPannel(int /*w*/) {
  AppendScript(kRecordControlPannel);
  // A running script keeps its target, since ScriptW is not changed here.
  Activate(wControlPannel);
  return OK;
}

ReturnCode mGraphic(int /*w*/) {
  AppendScript(kRecordGraphic);
  Activate(wGraphic);
  Preamble();
  return OK;
}

ReturnCode mTrace(int /*w*/) { return Bring(kRecordTrace, wTrace); }
ReturnCode mStartString(int /*w*/) { return Bring(kRecordStartString, wStartString); }
ReturnCode mScrap(int /*w*/) { return Bring(kRecordScrap, wScrap); }

ReturnCode mNotice(int /*w*/) {
  AppendScript(kRecordNotice);
  Activate(wNotice);
  return OK;
}

ReturnCode mFAQ(int /*w*/) {
  if (FAQPtr != nullptr) {
    plat::ShowWindow(FAQPtr);
    plat::SelectWindow(FAQPtr);
  }
  // Set even when there is no FAQ window: the next click on a panel button then shows that
  // button's help instead of switching it, and DoContent clears the flag.
  Help = 1;
  return OK;
}
