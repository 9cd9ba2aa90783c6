/*
 * Compiles the text of the Interaction window into the interaction tables and prints those tables
 * back as text. Compilation saves the tables, clears them, scans the whole text for instructions
 * that don't belong, then executes it line by line as script lines; a failure puts the saved
 * tables back. Printing goes the other way, from the tables to script phrases, headed by a note
 * convention line so that the key names below it can be read back. CompiledIn and LoadedIn tell
 * the update whether there is a document to reprint and whether it must be compiled first.
 */
#include "midi/interaction.h"

#include <cstdio>
#include <string>

#include "core/app_hooks.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/used_keys.h"
#include "scripts/script_instructions.h"
#include "scripts/script_line.h"

void InitInteractionGlobals() {
  OkWait = 1;
  CompiledIn = LoadedIn = 0;
  InitInteractionTables();
}

ReturnCode ResetInteraction() {
  ClearInteractionTables();
  return DoSystem();
}

// Gates the whole document: RefuseOtherInstructions stops a compilation at an instruction not
// listed here, so a new kind of binding must be added here before a document can hold it.
bool IsInteractionInstruction(int n) {
  return n == 1 || n == 2 || n == 3 || n == 88 || n == kScriptHeaderInstruction || n == 15 || (n >= 89 && n <= 107) ||
         n == 161 || n == 188 || n == 189;
}

namespace {

// The first line of the Interaction window that holds another instruction, refused
// with its number and text: OK when there is none, else ABORT.
ReturnCode RefuseOtherInstructions() {
  const std::string text = WindowText(wInteraction);
  std::size_t start = 0;
  long number = 0;
  // The test is <= so that an empty text, or what follows a final return, still goes through once
  // as an empty line; start then becomes size + 1 and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    ++number;
    const std::string line = text.substr(start, end - start);
    std::string rest;
    const int n = ParseScriptLine(line.c_str(), wInteraction, &rest);
    if (n != kEmptyLine && n != kNoInstruction && !IsInteractionInstruction(n)) {
      char head[160];
      std::snprintf(head, sizeof head,
                    "\rAn interaction document holds only bindings and note conventions. Line %ld is refused: "_mr,
                    number);
      const std::string message = head + line.substr(0, 200);
      Println(wTrace, message.c_str());
      // The + 1 skips the return that heads the message in the Trace window.
      TellFailure(message.c_str() + 1);
      return ABORT;
    }
    start = end + 1;
  }
  return OK;
}

// Runs each line of the Interaction window as a script line of that window, in order,
// whether or not a script runs (a task may compile the interaction from a script):
// OK, or the result of the line that failed. A convention line holds for the lines
// after it; the convention in force before is given back.
ReturnCode RunInteractionLines() {
  // Both are saved because a convention line changes the convention only for this run; they are
  // put back below whether the lines succeed or fail.
  const int convention = NoteConvention, settingsChanged = Dirty[wSettings];
  char** usedKeys = NewUsedKeys();
  if (usedKeys == nullptr) return ABORT;
  const std::string text = WindowText(wInteraction);
  CStringHandle line = nullptr;
  int result = OK;
  for (std::size_t start = 0; start < text.size() && result == OK;) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    const std::string one = text.substr(start, end - start);
    if (!one.empty()) {
      if (MystrcpyStringToHandle(&line, one.c_str()) != OK) {
        // Leaves by break, not return, since the handle, the key table and the convention must
        // still be given back below.
        result = ABORT;
        break;
      }
      const int r = ExecScriptLine(usedKeys, wInteraction, kRunLine, 0, line, static_cast<int32_t>(start), nullptr,
                                   nullptr, nullptr);
      // FINISH is not stored in result, which is still OK here: the lines after it are skipped and
      // the compilation counts as a success.
      if (r == FINISH) break;
      result = r;
    }
    start = end + 1;
  }
  MyDisposeHandle(&line);
  DisposeUsedKeys(&usedKeys);
  NoteConvention = convention;
  Dirty[wSettings] = settingsChanged;
  return result;
}

// The note of key on channel (channel 0: no suffix), in the current convention.
std::string Note(int32_t key, int32_t channel) {
  char name[kNoteTextSize];
  PrintNote(key, channel > 0 ? channel : 0, -1, name);
  return name;
}

std::string Phrase(int n, int i) { return ScriptPhrase(n, i); }

std::string Number(const char* format, double v) {
  char s[64];
  std::snprintf(s, sizeof s, format, v);
  return s;
}

std::string Long(long v) {
  char s[32];
  std::snprintf(s, sizeof s, "%ld", v);
  return s;
}

}  // namespace

ReturnCode CompileInteraction() {
  // Taken before ResetInteraction, which clears the very tables that a failure must give back.
  const InteractionSnapshot before = SaveInteractionTables();
  ResetInteraction();
  CompiledIn = 1;
  ++CompileOn;
  int r = RefuseOtherInstructions();
  if (r == OK) r = RunInteractionLines();
  // The test keeps the counter from going below zero if something run above has already brought it
  // to 0.
  if (CompileOn > 0) --CompileOn;
  if (r == QUIT) return r;
  if (r == OK) {
    if (TEH[wInteraction] != nullptr) SetSelect(0, 0, TEH[wInteraction]);
  } else {
    Print(wTrace, "\rStopped compiling interaction.\r");
    // A document that does not compile leaves the bindings that were in force.
    RestoreInteractionTables(before);
    CompiledIn = 0;
  }
  ShowSelect(1, wInteraction);
  return r;
}

ReturnCode PrintInteraction(int w) {
  if (w < 0 || w > 38 || TEH[w] == nullptr) return 0;
  SetSelect(0, GetTextLength(w), TEH[w]);
  TextDelete(w);
  std::string out = Phrase(kScriptHeaderInstruction, 0) + "\r";
  // Indexed by the value of the convention: 0 prints instruction 2, 1 prints 1, 2 prints 88 and 3
  // prints 3. A value outside the table is printed as ENGLISH.
  static const int kConventionInstruction[kConventions] = {2, 1, 88, 3};
  const int convention = NoteConvention >= 0 && NoteConvention < kConventions ? NoteConvention : ENGLISH;
  out += Phrase(kConventionInstruction[convention], 0) + "\r";
  for (const InteractionAction& a : InteractionActions) {
    if (*a.chan == -1) continue;
    out += Phrase(a.instruction, 0) + " " + Note(*a.key, *a.chan) + "\r";
  }
  if (SpeedChan != -1)
    out += Phrase(98, 0) + " " + Long(SpeedCtrl) + " " + Phrase(98, 1) + " " + Long(SpeedChan) + " " + Phrase(98, 2) +
           " " + Number("%f", SpeedRange) + "\r";
  if (TclockChan != -1) {
    // The low key is cut at its first space to leave a bare note name; the channel is written
    // once, with the high key that ends the line.
    std::string low = Note(MinTclockKey, 0);
    out += Phrase(106, 0) + " " + Number("%.0f", MinQclock) + " " + Phrase(106, 1) + " " + Number("%.0f", MinPclock) +
           " " + Phrase(106, 2) + " " + low.substr(0, low.find(' ')) + " " + Phrase(106, 3) + " " +
           Number("%.0f", MaxQclock) + " " + Phrase(106, 4) + " " + Number("%.0f", MaxPclock) + " " + Phrase(106, 5) +
           " " + Note(MaxTclockKey, TclockChan) + "\r";
  }
  for (int i = 1; i <= MAXWAIT; ++i) {
    if (WaitChan[i] == -1 || WaitKey[i] == -1) continue;
    out += Phrase(104, 0) + " W" + Long(i) + " " + Phrase(104, 1) + " " + Note(WaitKey[i], WaitChan[i]) + "\r";
  }
  // One parameter can give two lines, both on ParamChan: with controller 7 and key 60 on channel
  // 2, K3 prints a 105 line and then a 15 line.
  for (int i = 1; i <= MAXPARAMCTRL; ++i) {
    if (ParamChan[i] == -1) continue;
    if (ParamControl[i] != -1)
      out += Phrase(105, 0) + " K" + Long(i) + " " + Phrase(105, 1) + Long(ParamControl[i]) + " " + Phrase(105, 2) +
             " " + Long(ParamChan[i]) + "\r";
    if (ParamKey[i] != -1)
      out += Phrase(15, 0) + " K" + Long(i) + " " + Phrase(15, 1) + " " + Note(ParamKey[i], ParamChan[i]) + "\r";
  }
  // Entries count from 1. The size of the handle bounds the index as well as Jinscript does, and
  // an entry on channel -1 is unbound and leaves no line.
  for (int32_t j = 1; p_INscript != nullptr && j <= Jinscript && j < HandleCount(p_INscript); ++j) {
    const INscriptEntry& e = (*p_INscript)[j];
    if (e.chan == -1) continue;
    const std::string line = e.line != nullptr ? std::string(*e.line).substr(0, 200) : std::string();
    out += Phrase(161, 0) + " " + Note(e.key, e.chan) + " " + Phrase(161, 2) + " " + line + "\r";
  }
  Print(w, out.c_str());
  SetSelect(0, 0, TEH[w]);
  ShowSelect(1, w);
  // Cleared last, after the deletion and the printing, so that the rewrite does not count as an
  // edit.
  Dirty[w] = 0;
  return 1;
}

ReturnCode UpdateInteraction() {
  if (!LoadedIn) return 1;
  // The bindings are those of the document as it was read; printed again in the new names.
  if (!CompiledIn && CompileInteraction() != OK) return 0;
  return PrintInteraction(wInteraction);
}
