/*
 * Turns the user's actions into lines at the end of the Script window while ScriptRecOn is set.
 * Whole instructions go through the shared argument slots of ScriptLine: a recorder fills them,
 * then AppendScript joins them with the instruction's phrases. Typed text takes another path: its
 * characters are added one by one to an open line, and TypeScript tells that this line still lacks
 * its return. InitWriteScript has to come first, since it also sets the folder that later file
 * records are compared with.
 */
#include "scripts/recording.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/dialog_items.h"
#include "core/engine_state.h"
#include "core/file_save_preferences.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/sync_capture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/text_engine.h"
#include "scripts/execution.h"
#include "scripts/script_instructions.h"
#include "scripts/script_line.h"
#include "scripts/timed_wait.h"

// 1 while the script ends in an open typing line, to which the next character is added directly.
int TypeScript;

namespace {

constexpr int kRecordActivate = 42, kRecordSelectionStart = 59, kRecordSelectionEnd = 60, kRecordType = 16,
              kRecordBackspace = 19, kRecordVolume = 39, kRecordFolder = 70;
constexpr int kRecButton = 5, kSyncButton = 6;   // of the Script dialog
constexpr char kReturnKey = '\r', kBackspace = '\b';

// Goes up for each line written by AppendScript or RecordMenuChoice; typed characters leave it as
// it is.
int64_t RecordedLines = 0;

// The box index of the control panel to its instructions off and on; 0 0 for none.
struct BoxInstructions {
  int off, on;
};
// The position in the list is the button's index, so entries can't be moved or dropped: button 9
// switched on gives 122. The on number is not always off + 1, as {187, 186} shows.
constexpr BoxInstructions kBoxes[] = {
    {113, 114}, {115, 116}, {117, 118}, {119, 120}, {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0},
    {121, 122}, {123, 124}, {125, 126}, {152, 153}, {154, 155}, {156, 157}, {187, 186}, {127, 128}, {129, 130},
    {111, 112}, {131, 132}, {133, 134}, {135, 136}, {141, 142}, {137, 138}, {185, 184}, {139, 140}, {23, 22},
    {0, 0}};

// Does nothing when the slot is missing or smaller than kScriptArgTextSize, and the slot then
// keeps its earlier text; a longer text is cut to fit.
void SetArgument(int i, const char* text) {
  if (ScriptLine.argtext == nullptr || i >= HandleCount(ScriptLine.argtext)) return;
  CStringHandle slot = (*ScriptLine.argtext)[i];
  if (slot == nullptr || MyGetHandleSize(slot) < kScriptArgTextSize) return;
  std::snprintf(*slot, kScriptArgTextSize, "%s", text);
}

void RecordWithText(int n, const char* text) {
  SetArgument(0, text);
  AppendScript(n);
}

// Text written at the end of the Script window, which is not brought to the front.
void WriteAtEnd(const char* text) {
  if (TEH[wScript] == nullptr) return;
  const int32_t end = GetTextLength(wScript);
  SelectBehind(end, end, TEH[wScript]);
  PrintBehind(wScript, text);
}

void ShowEnd() {
  if (TEH[wScript] == nullptr) return;
  const int32_t end = GetTextLength(wScript);
  SelectBehind(end, end, TEH[wScript]);
  ShowSelect(1, wScript);
}

// The open "Type" line ends with a return.
void EndTypedLine() {
  if (!TypeScript) return;
  TypeScript = 0;
  WriteAtEnd("\r");
}

// The Script window is left out because a key typed there would otherwise be written a second time
// at its end.
bool TakesTyping(int w) { return IsWindowIndex(w) && Editable[w] && w != wScript && TEH[w] != nullptr; }

}  // namespace

void InitRecordingGlobals() { TypeScript = 0; }

int64_t RecordedLineCount() { return RecordedLines; }

// Phrases and arguments alternate, phrase first, with a space on both sides of each argument:
// phrases P and Q with the argument 5 give "P 5 Q" and a return. The result is 1 even when nothing
// is written.
int AppendScript(int n) {
  // Comes before the test of ScriptRecOn, so a running count ends even when no line is recorded.
  StopCount(n);
  if (!ScriptRecOn || n < 0 || n >= kScriptInstructionCount || TEH[wScript] == nullptr) return 1;
  std::string line;
  const int nargs = ScriptArgCount(n);
  const int nphrases = h_Script != nullptr && n < HandleCount(h_Script) ? (*h_Script)[n].nphrases : 0;
  for (int i = 0; i < nphrases || i < nargs; ++i) {
    if (i < nphrases) line += ScriptPhrase(n, i);
    if (i < nargs) {
      const char* arg = ScriptLine.argtext != nullptr && i < HandleCount(ScriptLine.argtext) &&
                                (*ScriptLine.argtext)[i] != nullptr
                            ? *(*ScriptLine.argtext)[i]
                            : "";
      line += ' ';
      line += arg;
      line += ' ';
    }
  }
  line += kReturnKey;
  WriteAtEnd(line.c_str());
  ShowEnd();
  ++RecordedLines;
  return 1;
}

// With a null argument, slot 0 is used as the caller left it.
int AppendScriptWith(int n, const char* argument) {
  if (argument != nullptr) SetArgument(0, argument);
  return AppendScript(n);
}

ReturnCode EndTypedScriptLine() {
  EndTypedLine();
  return OK;
}

ReturnCode InitWriteScript() {
  CountOn = 0;
  Hooks.ResetMIDI(1);
  QMActivateWindow(-10, wScript);
  ScriptRecOn = 1;
  TypeScript = 0;
  SwitchOn(nullptr, wScriptDialog, kRecButton);
  if (TEH[wScript] != nullptr) {
    int32_t end = GetTextLength(wScript);
    int32_t keep = end;
    // Blanks of the space class, returns included.
    const auto blank = [](char c) { return MySpace(c) || c == '\r' || c == '\n'; };
    while (keep > 0 && blank(GetTextChar(wScript, keep - 1))) --keep;
    // Trailing blanks are removed and one return put back, so that recording starts on a fresh
    // line; a script of blanks alone becomes empty and gets no leading return.
    if (keep < end) {
      TEH[wScript]->SetSelection(keep, end);
      TEH[wScript]->Delete();
    }
    if (keep > 0) WriteAtEnd("\r");
    ShowEnd();
  }
  // Files in the script's own folder then need no volume or folder line.
  CurrentVref = TheVRefNum[wScript];
  CurrentDir = WindowParID[wScript];
  return OK;
}

// A typed line still open stays without its return; the next InitWriteScript supplies one.
ReturnCode EndWriteScript() {
  ScriptRecOn = 0;
  TypeScript = 0;
  SwitchOff(nullptr, wScriptDialog, kRecButton);
  return OK;
}

// Writes three lines, the window's name in quotes and then the two ends of its selection, so that
// a replay starts from the same place. A caret at 12 gives 12 twice.
ReturnCode RecordEditWindow(int w) {
  if (!IsWindowIndex(w) || !Editable[w] || w == wScript) return 0;
  if (!ScriptRecOn || TEH[w] == nullptr) return OK;
  char text[kScriptArgTextSize];
  std::snprintf(text, sizeof text, "\"%s\"", WindowName[w]);
  RecordWithText(kRecordActivate, text);
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(start));
  RecordWithText(kRecordSelectionStart, text);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(end));
  RecordWithText(kRecordSelectionEnd, text);
  ShowEnd();
  return OK;
}

// The first character records the window and selection and opens a typing line; the next ones only
// extend it. Typing "ab" and return gives the three position lines, one line with ab, and one with
// <return>. The selection is read as it stands at the call, so a call made after the key had
// changed the text would record a later position.
ReturnCode ScriptKeyStroke(int w, const plat::Event& keyEvent) {
  if (!ScriptRecOn || (keyEvent.modifiers & plat::cmdKey)) return OK;
  if (!TakesTyping(w)) return 0;
  // The character code is the low byte of the message. Codes above 127 may be negative as char,
  // hence the unsigned cast in the control key test: without it accented letters could pass for
  // control keys.
  const char c = static_cast<char>(keyEvent.message & 0xFF);
  // The arrows and other control keys move the caret: the next typing records where it went.
  if (static_cast<unsigned char>(c) < 32 && c != kBackspace && c != kReturnKey) {
    if (TypeScript) EndTypedLine();
    return OK;
  }
  if (c == kBackspace) {
    if (TypeScript) EndTypedLine();
    else RecordEditWindow(w);
    RecordWithText(kRecordBackspace, "1");
    return OK;
  }
  if (c == kReturnKey) {
    if (TypeScript) EndTypedLine();
    else RecordEditWindow(w);
    TypeScript = 0;
    if (Nw != wScript) RecordWithText(kRecordType, "<return>");
    return OK;
  }
  if (!TypeScript) {
    RecordEditWindow(w);
    WriteAtEnd((std::string(FirstPhrase(kRecordType)) + " ").c_str());
    TypeScript = 1;
  }
  const char typed[2] = {c, '\0'};
  WriteAtEnd(typed);
  return OK;
}

// CurrentVref and CurrentDir hold the last place recorded, so two files taken in turn from one
// folder give a single folder line.
ReturnCode RecordVrefInScript(const plat::FSSpec& spec) {
  if (!ScriptRecOn) return OK;
  char text[32];
  if (spec.vRefNum != CurrentVref) {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(spec.vRefNum));
    RecordWithText(kRecordVolume, text);
    CurrentVref = spec.vRefNum;
  }
  if (spec.parID != CurrentDir) {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(spec.parID));
    RecordWithText(kRecordFolder, text);
    CurrentDir = spec.parID;
    // The number names the folder in later runs too, once it is kept.
    if (!plat::KeepFolderID(spec.vRefNum, spec.parID)) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line,
                    "The folder of ‘%.63s’ could not be kept for later runs: the line “Folder %ld” finds it in this run only"_mr,
                    spec.name, static_cast<long>(spec.parID));
      ShowMessage(YES, wMessage, line);
    }
  }
  return OK;
}

// Buttons outside the table or with a 0 entry are ignored; whether recording is on is left to
// AppendScript.
ReturnCode RecordButtonClick(int button, int on) {
  if (button < 0 || button >= static_cast<int>(std::size(kBoxes))) return OK;
  const int n = on ? kBoxes[button].on : kBoxes[button].off;
  if (n > 0) AppendScript(n);
  return OK;
}

// mark is a value of RecordedLines from before the command: if the count has moved since, the
// command has written its own line and the menu text would repeat it. The choice holds the menu's
// ID in its high 16 bits and the item, from 1, in the low ones: 0x00810003 is item 3 of menu 129.
ReturnCode RecordMenuChoice(int32_t choice, int64_t mark) {
  if (!ScriptRecOn || RecordedLines != mark || TEH[wScript] == nullptr) return OK;
  const plat::MenuResource* menu = plat::GetMenuResource(static_cast<int16_t>(static_cast<uint32_t>(choice) >> 16));
  const int item = choice & 0xFFFF;
  if (menu == nullptr || item < 1 || item > static_cast<int>(menu->items.size())) return OK;
  const std::string& text = menu->items[static_cast<std::size_t>(item - 1)].text;
  // Only a text that a script line runs as this command is worth writing.
  if (ParseScriptLine(text.c_str(), wScript, nullptr) != kMenuItemLine) return OK;
  // -1 is no instruction, so it can't be taken for typing, and an open typed line is ended when no
  // count is running.
  StopCount(-1);
  WriteAtEnd((text + "\r").c_str());
  ShowEnd();
  ++RecordedLines;
  return OK;
}

// Gives OK when the message became a line, 0 when it was passed over. Channels are written from 1:
// status 0xB2 is a controller on channel 3.
int RecordMIDIMessage(int status, int data1, int data2) {
  if (!ScriptRecOn || ScriptExecOn || status < 0x80 || status > 0xEF) return 0;
  const int kind = status & 0xF0, channel = (status & 0x0F) + 1;
  const auto record = [](int n, std::initializer_list<int> arguments) {
    int i = 0;
    for (const int a : arguments) SetArgument(i++, std::to_string(a).c_str());
    AppendScript(n);
    return OK;
  };
  // The program instruction sends on the script's channel: the channel comes first,
  // so that the change replays on the channel it was heard on.
  if (kind == 0xC0) {
    record(146, {channel});
    return record(71, {data1 + ProgNrFrom});
  }
  if (kind != 0xB0 || data1 < 64 || data1 > 127) return 0;
  // Controllers 64 to 95 are recorded as switches: any value but 0 counts as on, and the value
  // itself is not kept.
  if (data1 <= 95) return record(data2 != 0 ? 86 : 87, {data1, channel});
  if (data1 <= 121) return record(75, {data1, data2, channel});
  switch (data1) {
    case 122:
      if (data2 == 0) return record(76, {channel});
      if (data2 == 127) return record(77, {channel});
      return 0;
    case 123: return 0;
    case 124:
    case 125:
    case 127:
      if (data2 == 0) {
        if (data1 == 124) return record(79, {channel});
        if (data1 == 125) return record(80, {channel});
        return record(82, {channel});
      }
      return record(81, {data2, channel});
    default: return record(81, {data2, channel});   // 126: mono mode
  }
}

// The result is OK in every case, so the caller can't tell a refusal from a definition.
ReturnCode WaitForSyncScript() {
  if (!ScriptRecOn) {
    Alert1("‘REC’ should be on"_mr);
    return OK;
  }
  if (Answer("Define MIDI synchronisation code or key stroke", 'Y') != YES) return OK;
  SwitchOn(nullptr, wScriptDialog, kSyncButton);
  LoadMIDIsyncOrKey();
  SwitchOff(nullptr, wScriptDialog, kSyncButton);
  return OK;
}

// A count already running keeps its start date, so repeated calls don't shorten it.
int StartCount() {
  if (!CountOn) {
    WaitStartDate = plat::TickCount();
    CountOn = 1;
    LapWait = 0;
  }
  return 1;
}

int StopCount(int n) {
  if (CountOn) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(ItemNumber - 1));
    SetArgument(0, text);
    CountOn = 0;
  } else if (ScriptRecOn && TypeScript && n != kRecordType) {
    // Without this return the next instruction would run on from the typed text.
    EndTypedLine();
  }
  return 1;
}
