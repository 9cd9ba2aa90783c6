/*
 * Saves and loads the keyboard document, which holds the token strings and the layout. Saving
 * first takes the window's fields into the token table, then writes to a file reopened in place or
 * chosen in the dialog, and updates the window's name and flags only on success. Loading gathers
 * the whole document in a KeyboardRead before TakeTokens touches the table, so a document that
 * can't be read changes no token. SaveOn is raised during the writing and LoadOn during the load.
 */
#include "core/keyboard_document.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

constexpr int kKeyboardFileType = 2;
constexpr int kRecordTokensOn = 66, kRecordTokensOff = 67;
// Written after the layout; ReadKeyboard stops at the layout and doesn't look at them.
const char* const kConstantLines[] = {"1", "1", "1", "1", "0", "0", "0", "0", ""};

void AlertWithName(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  Alert1(line);
  TellFailure(line);
}

ReturnCode WriteKeyboard(int16_t refnum, const plat::FSSpec& spec) {
  int r = WriteHeader(wKeyboard, refnum, spec);
  char number[16];
  std::snprintf(number, sizeof number, "%d", kTokenCount);
  if (r == OK) r = WriteToFile(0, 0, number, refnum);
  for (int i = 0; r == OK && i < kTokenCount; ++i) {
    CStringHandle h = p_Token != nullptr && i < HandleCount(p_Token) ? (*p_Token)[i] : nullptr;
    r = WriteToFile(1, 0, h != nullptr ? *h : "", refnum);
  }
  std::snprintf(number, sizeof number, "%d", KeyboardType);
  if (r == OK) r = WriteToFile(0, 0, number, refnum);
  for (const char* line : kConstantLines)
    if (r == OK) r = WriteToFile(0, 0, line, refnum);
  if (r == OK) r = WriteEnd(wKeyboard, refnum) == 1 ? OK : ABORT;
  if (r == OK) r = EndWrittenFile(refnum);
  return r == OK ? OK : ABORT;
}

// One line, read back from HTML; false when it did not read.
bool HTMLLine(int16_t refnum, int32_t* p_pos, std::string* out) {
  const int r = ReadLineText(1, 1, refnum, 1, LineForm::Complete, out, p_pos);
  return r == 1 || r == STOP;
}

enum class Reading { Read, Failed, TooMany, Refused };

// What a document gives, held apart from the program's tables until all of it has been read.
struct KeyboardRead {
  std::vector<std::string> tokens;
  int type = 1;
  std::string date;
};

Reading ReadKeyboard(int16_t refnum, KeyboardRead* k) {
  int32_t pos = 0;
  std::string text;
  if (!HTMLLine(refnum, &pos, &text)) return Reading::Failed;
  int version = 0;
  // version starts at 0 and tells two cases apart: still 0 gives Failed, which LoadKeyboard
  // reports; any other value gives Refused, for which it shows no alert of its own.
  if (!CheckVersion(&version, text.c_str(), FileName[wKeyboard])) return version == 0 ? Reading::Failed : Reading::Refused;
  if (!HTMLLine(refnum, &pos, &text)) return Reading::Failed;
  // Without a date the string stays empty, and TakeTokens then leaves the window's file
  // information as it was.
  const std::size_t date = text.find("Date:");
  if (date != std::string::npos) k->date = text.substr(date);
  int count = 0;
  const int r = ReadInteger(refnum, &count, &pos);
  if ((r != 1 && r != STOP) || count < 0) return Reading::Failed;
  if (count > kTokenCount) return Reading::TooMany;
  // A count below 52 is accepted: with 10, TakeTokens replaces the first ten tokens and the other
  // 42 stay.
  for (int i = 0; i < count; ++i) {
    if (!HTMLLine(refnum, &pos, &text) || text.empty() || text.size() >= static_cast<std::size_t>(kFieldSize))
      return Reading::Failed;
    k->tokens.push_back(text);
  }
  const int t = ReadInteger(refnum, &k->type, &pos);
  if ((t != 1 && t != STOP) || k->type < 0 || k->type > 1) return Reading::Failed;
  return Reading::Read;
}

// The tokens read take their places. OK, or ABORT when memory fails (nothing taken).
ReturnCode TakeTokens(const KeyboardRead& k) {
  if (p_Token == nullptr || HandleCount(p_Token) < kTokenCount) return ABORT;
  // All copies are made before any slot changes: if the tenth fails, the nine made are freed and
  // the old tokens remain.
  std::vector<CStringHandle> fresh;
  for (const std::string& t : k.tokens) {
    CStringHandle h = nullptr;
    if (MystrcpyStringToHandle(&h, t.c_str()) != OK) {
      for (CStringHandle& made : fresh) MyDisposeHandle(&made);
      return ABORT;
    }
    fresh.push_back(h);
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    CStringHandle old = (*p_Token)[i];
    MyDisposeHandle(&old);
    (*p_Token)[i] = fresh[i];
  }
  KeyboardType = k.type;
  if (p_FileInfo != nullptr && !k.date.empty()) MystrcpyStringToHandle(&(*p_FileInfo)[wKeyboard], k.date.c_str());
  return OK;
}

}  // namespace

int SaveKeyboard(plat::FSSpec* spec) {
  if (spec == nullptr) return 0;
  // The fields may be newer than the table, so they are fetched before any file is opened; a token
  // too long for its field ends the save here.
  if (GetKeyboard() != OK) return 0;
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[wKeyboard]);
  if (name[0] == '\0') GetDefaultFileName(wKeyboard, name);
  FileDialogReply reply;
  NSWInitReply(&reply);
  int16_t refnum = -1;
  bool inPlace = false;
  // Rewriting in place needs a document already created or loaded, a name and a usable file spec.
  // When one is lacking or the opening fails, the save dialog takes over.
  if (Created[wKeyboard] && FileName[wKeyboard][0] != '\0' &&
      MakeNamedFileSpec(TheVRefNum[wKeyboard], WindowParID[wKeyboard], name, spec) == 0)
    inPlace = OpenForSafeSave(wKeyboard, spec, &refnum) == 0;
  if (!inPlace) {
    if (NewFile(-1, kKeyboardFileType, name, &reply) != 1) return 0;
    LastOSError = 0;
    if (CreateFile(wKeyboard, -1, kKeyboardFileType, name, &reply, &refnum) != OK) {
      AlertWithName("Error creating ‘%s’"_mr, name);
      NSWCleanupReply(&reply);
      return 0;
    }
    *spec = reply.spec;
  }
  ++SaveOn;
  LastOSError = 0;
  int r = WriteKeyboard(refnum, *spec);
  // Called even when the writing failed: it receives the result so far together with the open
  // file.
  r = FinishSave(wKeyboard, r, &refnum, spec);
  --SaveOn;
  if (r != OK) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Error saving ‘%s’"_mr, NameInMessage(name).c_str());
    Alert1(line);
    NSWCleanupReply(&reply);
    return 0;
  }
  reply.saveCompleted = 1;
  NSWCleanupReply(&reply);
  // Only a finished save comes this far, so after a failure the window's file name, location and
  // Dirty flag have not been touched here.
  std::snprintf(FileName[wKeyboard], sizeof FileName[wKeyboard], "%s", name);
  TheVRefNum[wKeyboard] = spec->vRefNum;
  WindowParID[wKeyboard] = spec->parID;
  SetName(wKeyboard, 1, 1);
  Created[wKeyboard] = 1;
  Dirty[wKeyboard] = 0;
  return 1;
}

ReturnCode LoadKeyboard(int16_t refnum) {
  Dirty[wKeyboard] = 0;
  ++LoadOn;
  KeyboardRead k;
  const Reading read = ReadKeyboard(refnum, &k);
  int result = 0;
  if (read == Reading::Read) {
    result = TakeTokens(k);
    // Success becomes 1, the value tested below; ABORT passes through to the caller.
    if (result == OK) result = 1;
  } else if (read == Reading::TooMany) {
    Alert1("This version of QM2 can't read selected ‘-kb.’ file"_mr);
    TellFailure("This version of QM2 can't read selected ‘-kb.’ file"_mr);
  } else if (read == Reading::Failed) {
    AlertWithName("Error reading ‘%s’ keyboard file…"_mr, FileName[wKeyboard]);
  }
  // Cleared only after the alerts above, which still need the name.
  if (result != 1) FileName[wKeyboard][0] = '\0';
  SetKeyboard();
  Hooks.AppendScriptWith(Token ? kRecordTokensOn : kRecordTokensOff, nullptr);
  if (CloseMe(&refnum) != 0) {
    AlertWithName("Error closing ‘%s’ keyboard file…"_mr, FileName[wKeyboard]);
    // A failed close makes the result 0, but the tokens and layout already taken stay.
    if (result == 1) result = 0;
  }
  if (result == 1) SetName(wKeyboard, 1, 0);
  Created[wKeyboard] = result == 1 ? 1 : 0;
  Dirty[wKeyboard] = 0;
  HideMessageWindow();
  --LoadOn;
  return result;
}
