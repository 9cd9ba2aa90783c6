/*
 * Puts text into the Message and Info windows and keeps stored messages in a ring of text handles.
 * ShowMessage copies the text into the slot after Jmessage, writes it to the trace file when a
 * script runs with diagnostics on, then replaces the window's contents; FlashInfo goes straight to
 * the window. MessagesSince reads the ring back from an earlier Jmessage. InitMessageGlobals has
 * to run first: while there is no table, storing does nothing and MessagesSince returns an empty
 * list.
 */
#include "core/messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/document_io.h"
#include "core/engine_state.h"
#include "core/kept_blocks.h"
#include "core/memory.h"
#include "core/run_state.h"
#include "core/special_files.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/windows.h"

char Message[kMessageSize];
char LineBuff[kLineBuffSize];
CStringTable p_MessageMem;
int Jmessage;
int Beta;
int TraceMemory;

namespace {

// Copies text into the next history entry, growing the entry when the text is longer.
void StoreInHistory(const char* text) {
  if (p_MessageMem == nullptr) return;
  // The ring wraps at kMessageHistory: entry 69 is followed by entry 0, whose old text is
  // overwritten.
  const int i = (Jmessage + 1) % kMessageHistory;
  if (i >= HandleCount(p_MessageMem)) return;
  // A reference, so that a handle replaced by the resize lands in the table itself.
  CStringHandle& entry = (*p_MessageMem)[i];
  const Size need = static_cast<Size>(std::strlen(text) + 1);
  if (MyGetHandleSize(entry) < need && MySetHandleSize(&entry, need) != OK) {
    TellError(61, plat::memFullErr);
    return;
  }
  std::memcpy(*entry, text, static_cast<std::size_t>(need));
  // Moved only after the copy, so a failed resize leaves Jmessage on the last message stored.
  Jmessage = i;
}

// The history's table and entries are made once for the process: a start-up made
// again (a new input of a fuzz harness) finds them, each entry an input grew back at
// its first size, and empties them.
KeptBlocks gKeptHistory;

// Replaces the whole text of w without taking the focus.
void ReplaceWindowText(int w, const char* text) {
  ShowWindowBehind(w);
  TextHandle th = TEH[w];
  if (th == nullptr) return;
  SelectBehind(0, GetTextHandleLength(th), th);
  th->Delete();
  PrintBehind(w, text);
}

}  // namespace

ReturnCode InitMessageGlobals() {
  Message[0] = '\0';
  LineBuff[0] = '\0';
  Beta = TraceMemory = 0;
  Jmessage = 0;
  LastOSError = 0;
  // The returned list is dropped on purpose: the call empties what earlier commands left.
  TakeFailures();
  if (gKeptHistory.Strings(&p_MessageMem, kMessageHistory, kMessageSize) != OK) return ABORT;
  InitBusyCursors();
  return OK;
}

int ShowMessage(int store, int w, const char* text) {
  if (!IsWindowIndex(w) || !Editable[w]) {
    if (Beta) Alert1("Err. ShowMessage()");
    return 1;
  }
  if (text == nullptr) text = "";
  if (store == 1) StoreInHistory(text);
  if (Beta && ScriptExecOn && TraceRefnum != -1) NoReturnWriteToFile(text, TraceRefnum);
  ReplaceWindowText(w, text);
  return 1;
}

std::vector<std::string> MessagesSince(int mark) {
  std::vector<std::string> out;
  if (p_MessageMem == nullptr || mark < 0 || mark >= kMessageHistory) return out;
  // Begins after mark and ends with Jmessage: mark 68 and Jmessage 1 give entries 69, 0 and 1. A
  // mark equal to Jmessage gives nothing, even if exactly 70 messages were stored in between.
  for (int i = mark; i != Jmessage && static_cast<int>(out.size()) < kMessageHistory;) {
    i = (i + 1) % kMessageHistory;
    if (i >= HandleCount(p_MessageMem) || (*p_MessageMem)[i] == nullptr) break;
    out.emplace_back(*(*p_MessageMem)[i]);
  }
  return out;
}

int ClearMessage() {
  if (TEH[wMessage] == nullptr) return 1;
  SelectBehind(0, GetTextHandleLength(TEH[wMessage]), TEH[wMessage]);
  TEH[wMessage]->Delete();
  return 1;
}

int FlashInfo(const char* text) {
  ReplaceWindowText(wInfo, text ? text : "");
  return 1;
}

int ShowLengthType(int w) {
  if (!IsWindowIndex(w)) return 1;
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "%ld chars.", static_cast<long>(GetTextLength(w)));
  // HTML is tested first, so it hides the Weird flag. strcat checks no bounds; the count and the
  // longest suffix together stay far below kMessageSize.
  if (IsHTML[w]) std::strcat(line, IsText[w] ? "  File format: HTML (text)" : "  File format: HTML (QM2)");
  else if (Weird[w]) std::strcat(line, "  File format: unknown");
  else if (IsText[w]) std::strcat(line, "  File format: plain text");
  ShowMessage(1, wMessage, line);
  return 1;
}


void HideMessageWindow() {
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
}

std::string NameInMessage(const char* name) {
  if (name == nullptr) return {};
  return std::string(name, strnlen(name, 31));
}
