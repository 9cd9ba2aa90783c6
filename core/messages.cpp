#include "core/messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/run_state.h"
#include "core/memory.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/interaction.h"
#include "platform/macroman.h"
#include "platform/responder.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"

char Message[kMessageSize];
char LineBuff[kLineBuffSize];
CStringTable p_MessageMem;
int Jmessage;
int Beta;
int TraceMemory;

namespace {

constexpr int kPromptLimit = 255;   // alerts and prompts show at most this many characters

// Until windows hold texts, the Message and Info windows keep what was shown last.
std::string gShown[WMAX];

std::string Cut(const char* text) {
  std::string s = text ? text : "";
  if (s.size() > kPromptLimit) s.resize(kPromptLimit);
  return s;
}

// Copies text into history entry i, growing the entry when the text is longer.
void StoreInHistory(const char* text) {
  if (p_MessageMem == nullptr) return;
  const int i = (Jmessage + 1) % kMessageHistory;
  if (i >= HandleCount(p_MessageMem)) return;
  CStringHandle& entry = (*p_MessageMem)[i];
  const Size need = static_cast<Size>(std::strlen(text) + 1);
  if (MyGetHandleSize(entry) < need && MySetHandleSize(&entry, need) != OK) {
    TellError(61, plat::memFullErr);
    return;
  }
  std::memcpy(*entry, text, static_cast<std::size_t>(need));
  Jmessage = i;
}

}  // namespace

int InitMessageGlobals() {
  for (std::string& s : gShown) s.clear();
  Message[0] = '\0';
  LineBuff[0] = '\0';
  Beta = TraceMemory = 0;
  Jmessage = 0;
  p_MessageMem = GiveSpaceFor<CStringHandle>(kMessageHistory);
  if (p_MessageMem == nullptr) return ABORT;
  for (int i = 0; i < kMessageHistory; ++i) (*p_MessageMem)[i] = nullptr;
  for (int i = 0; i < kMessageHistory; ++i) {
    CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(kMessageSize));
    if (h == nullptr) return ABORT;
    (*h)[0] = '\0';
    (*p_MessageMem)[i] = h;
  }
  return OK;
}

int ShowMessage(int store, int w, const char* text) {
  if (!IsWindowIndex(w)) {
    if (Beta) Alert1("Err. ShowMessage()");
    return 1;
  }
  if (text == nullptr) text = "";
  if (store == 1) StoreInHistory(text);
  gShown[w] = text;
  return 1;
}

int ClearMessage() {
  gShown[wMessage].clear();
  return 1;
}

int FlashInfo(const char* text) {
  gShown[wInfo] = text ? text : "";
  return 1;
}

const char* ShownText(int w) { return IsWindowIndex(w) ? gShown[w].c_str() : ""; }

int Alert1(const char* text) {
  const std::string shown = Cut(text);
  GotAlert = 1;
  Interrupted = 1;
  if (Beta && ScriptExecOn) {
    ShowMessage(1, wMessage, shown.c_str());
    return 1;
  }
  plat::Prompt p;
  p.kind = plat::PromptKind::Alert;
  p.text = shown;
  p.buttons = {"OK"};
  p.defaultItem = 1;
  ++AlertOn;
  plat::Ask(p);
  --AlertOn;
  return 1;
}

int Answer(const char* question, char d) {
  const bool yesDefault = d == 'Y';
  if (ScriptExecOn || (AEventOn && !OkWait)) {
    char line[kPromptLimit + 8];
    std::snprintf(line, sizeof line, "%s ? %c\r", Cut(question).c_str(), d);
    if (!ScriptExecOn) ShowMessage(1, wMessage, line);
    // Under a script the line joins the Trace window with the print family.
    return yesDefault ? YES : NO;
  }
  plat::Prompt p;
  p.kind = plat::PromptKind::Question;
  p.text = Cut((std::string(question ? question : "") + " ?").c_str());
  p.buttons = yesDefault ? std::vector<std::string>{"Yes", "No", "Cancel"}
                         : std::vector<std::string>{"No", "Yes", "Cancel"};
  p.defaultItem = 1;
  p.cancelItem = 3;
  ++AlertOn;
  const plat::Reply r = plat::Ask(p);
  --AlertOn;
  GotAlert = 1;
  if (r.item == 3 || r.cancelled) return ABORT;
  if (r.item == 2) return yesDefault ? NO : YES;
  return yesDefault ? YES : NO;
}

const char* TellErrorText(int32_t code) {
  struct Entry {
    int32_t code;
    const char* text;
  };
  static const Entry kTable[] = {
      {-1717, "Unexpected error: ‘no handler in the dispatch tables fits the parameters to AEGetEventHandler or AEGetCoercionHandler’."_mr},
      {-1716, "Unknown Apple Event address type."},
      {-1715, "Unexpected error: ‘a required parameter was not accessed’ in Apple Event handling."_mr},
      {-1712, "Apple Event error timed out."},
      {-1710, "Unknown Apple Event sending mode."},
      {-1709, "Unexpected error: ‘AEResetTimer was passed an invalid reply parameter’."_mr},
      {-1708, "Unexpected error: ‘Event was not handled by an Apple Event handler’."_mr},
      {-1707, "Unexpected error: ‘Event is not Apple Event’."_mr},
      {-1706, "Version of Apple Event Manager is too old. Event couldn't be handled."},
      {-1702, "Unexpected error: ‘Data in an Apple Event could not be read’."_mr},
      {-1701, "Unexpected error: ‘Apple Event descriptor not found’."_mr},
      {-919, "Unexpected error: ‘PPC record is invalid’"_mr},
      {-609, "Apple Event error: invalid connection."},
      {-600, "Process not found"},
      {-117, "Unexpected error: ‘memLockedErr’. Ignored…"_mr},
      {-116, "Unexpected error: ‘memSCErr’. Ignored…"_mr},
      {-115, "Unexpected error: ‘memBCErr’. Ignored…"_mr},
      {-114, "Unexpected error: ‘memPCErr’. Ignored…"_mr},
      {-113, "Unexpected error: ‘memAZErr’. Ignored…"_mr},
      {-112, "Unexpected error: ‘illegal operation on a locked block’"_mr},
      {-111, "Unexpected error: ‘illegal operation on a free block’"_mr},
      {-110, "Unexpected error: ‘memAdrErr’. Ignored…"_mr},
      {-109, "Unexpected error: ‘illegal operation on a NIL handle’"_mr},
      {-108, "Unexpected ‘memory full’ error… You should resize ‘QM2’."_mr},
      {-61, "Write permission denied"},
      {-58, "External file system"},
      {-51, "Bad file reference number"},
      {-50, "paramErr: attempting to open folder instead of file, or ‘inOutCount’ was negative, or no default volume, or process serial number is invalid"_mr},
      {-49, "File already open for writing"},
      {-46, "Volume is locked"},
      {-45, "File is locked"},
      {-44, "Disk is write-protected"},
      {-43, "File was not found"},
      {-42, "Too many files open"},
      {-40, "‘posErr’ error: attempt to position before start of file"_mr},
      {-39, "End of file error"},
      {-38, "File was not open"},
      {-37, "Incorrect file name"},
      {-36, "Input/output error"},
      {-35, "No such volume"},
      {-34, "Disk full"},
      {-28, "‘notOpenErr’ error: driver is closed"_mr},
      {-22, "‘UnitEmptyErr’ error: refNum specifies NIL handle in unit table"_mr},
      {-21, "‘badUnitErr’ error: refNum doesn't match unit table"_mr},
      {-19, "‘readErr’ error: driver can't respond to Read"_mr},
  };
  for (const Entry& e : kTable)
    if (e.code == code) return e.text;
  return nullptr;
}

int TellError(int32_t caseNumber, int32_t code) {
  (void)caseNumber;  // written to the trace and temporary files once they exist
  if (code == 0) return 1;
  const char* known = TellErrorText(code);
  char text[kMessageSize];
  if (known) std::snprintf(text, sizeof text, "%s", known);
  else std::snprintf(text, sizeof text, "Unknown OS error #%ld. Ignored…"_mr, static_cast<long>(code));
  if (!InitOn) ShowMessage(1, wMessage, text);
  if (code == -108) EmergencyExit = 1;
  return known ? ABORT : 0;
}

int ShowLengthType(int w) {
  if (!IsWindowIndex(w)) return 1;
  char line[kMessageSize];
  int n = std::snprintf(line, sizeof line, "%ld chars.", static_cast<long>(GetTextLength(w)));
  const char* format = IsHTML[w] ? (IsText[w] ? "  File format: HTML (text)" : "  File format: HTML (QM2)")
                       : Weird[w]  ? "  File format: unknown"
                       : IsText[w] ? "  File format: plain text"
                                   : "";
  std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "%s", format);
  return ShowMessage(1, wMessage, line);
}
