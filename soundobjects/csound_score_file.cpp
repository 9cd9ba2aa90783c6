/*
 * Keeps one Csound score open across performances, its state shared through CsRefNum,
 * CsScoreOpened, CsFileName and CsFileReply, which have to change together. PrepareCsFile comes
 * before a performance: it takes the typed name if no score is open, then makes, keeps or replaces
 * the score. MakeCsFile creates the file with its header, and WriteCsoundScoreLine adds the
 * statements. CloseCsScore writes the trailer and gives the file its name, while AbandonScore
 * drops a score that failed.
 */
#include "soundobjects/csound_score_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/date.h"
#include "core/dialog_items.h"
#include "core/document_io.h"
#include "core/file_access.h"
#include "core/file_name_length.h"
#include "core/file_save_preferences.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/script_line.h"

int16_t CsRefNum;
FileNameBuffer CsFileName;
int CsScoreOpened;
FileDialogReply CsFileReply;
int32_t FunctionTable;
int ConvertMIDItoCsound;

namespace {

constexpr int kScoreNameItem = 3;          // field of the File save preferences dialog
constexpr int kTextFileType = 1;           // the file-type index of plain text
constexpr int kNewScoreInstruction = 180;  // the script instruction that makes a score of a given name
constexpr std::size_t kBaseNameRoom = 27;  // a project's name before ".sco"

void ShowScoreName(const char* name) {
  if (FileSavePreferencesPtr != nullptr) SetField(FileSavePreferencesPtr, -1, kScoreNameItem, name);
}

// A null src gives an empty name, and a name too long for the buffer is cut to fit.
void CopyName(FileNameBuffer& dest, const char* src) { std::snprintf(dest, sizeof dest, "%s", src ? src : ""); }

// The name the save dialog proposes.
void ProposedName(const char* name, FileNameBuffer& proposed) {
  if (name != nullptr && name[0] != '\0') {
    CopyName(proposed, name);
    return;
  }
  FileNameBuffer base;
  if (GetProjectBaseName(base) == 1 && base[0] != '\0') {
    std::string s = base;
    // 27 characters and the 4 of ".sco" make 31, the longest name that GetCsoundScoreName accepts.
    if (s.size() > kBaseNameRoom) s.resize(kBaseNameRoom);
    CopyName(proposed, (s + ".sco").c_str());
    return;
  }
  CopyName(proposed, "untitled.sco");
}

// The header: "; Csound score", the lines of the Csound tables window, an empty line.
ReturnCode WriteScoreHeader() {
  if (WriteCsoundScoreLine("; Csound score") != OK) return ABORT;
  const std::string tables = WindowText(wCsoundTables);
  std::size_t start = 0;
  while (start < tables.size()) {
    std::size_t end = start;
    while (end < tables.size() && tables[end] != '\r' && tables[end] != '\n') ++end;
    if (WriteCsoundScoreLine(tables.substr(start, end - start).c_str()) != OK) return ABORT;
    start = end + 1;
    // A carriage return with its line feed is one line end: in "a\r\nb" the first line ends at 1,
    // start becomes 2, then 3. Without this step an empty line would come between a and b.
    if (end < tables.size() && tables[end] == '\r' && start < tables.size() && tables[start] == '\n') ++start;
  }
  return WriteCsoundScoreLine("");
}

// Forgets the open score after a failure: the file beside the user's is removed.
void AbandonScore() {
  AbandonSave(-1, &CsRefNum);
  CsRefNum = -1;
  CsScoreOpened = 0;
  NSWCleanupReply(&CsFileReply);
}

void RecordNewScore(const char* name) {
  if (!ScriptRecOn || ScriptLine.argtext == nullptr) return;
  const std::string quoted = std::string("\"") + name + "\"";
  MystrcpyStringToTable(ScriptLine.argtext, 0, quoted.c_str());
  AppendScript(kNewScoreInstruction);
}

}  // namespace

void InitCsoundScoreGlobals() {
  CsRefNum = -1;
  CsFileName[0] = '\0';
  CsScoreOpened = 0;
  CsFileReply = FileDialogReply{};
  // A new table is numbered FunctionTable + 1, so the first one written is 101.
  FunctionTable = 100;
  ConvertMIDItoCsound = 0;
}

ReturnCode WriteCsoundScoreLine(const char* line) {
  // Conversion is tested first, so it works with no score file open.
  if (ConvertMIDItoCsound) {
    Println(wPrototypes7, line);
    return OK;
  }
  if (!CsScoreOpened || CsRefNum == -1) return NO;
  return WriteToFile(0, CsoundFileFormat, line, CsRefNum) == OK ? OK : ABORT;
}

int GetCsoundScoreName() {
  char name[kFieldSize];
  GetField(FileSavePreferencesPtr, 0, -1, kScoreNameItem, name, nullptr, nullptr);
  if (std::strlen(name) >= 32) {
    TooLongFileName(name, FileSavePreferencesPtr, -1, kScoreNameItem);
    return 0;
  }
  if (std::strcmp(name, CsFileName) == 0) return 1;
  // The close must come before the copy: it names the old score in its message, then empties
  // CsFileName and the dialog field. The typed name survives in the local buffer.
  CloseCsScore();
  CopyName(CsFileName, name);
  if (CsFileName[0] == '\0') return 1;
  // A name under which no score could be made is no new score: the performance stops.
  return MakeCsFile(CsFileName) == OK ? 5 : 0;
}

ReturnCode MakeCsFile(const char* name) {
  ShowMessage(0, wMessage, "Create new Csound score file…"_mr);
  FileNameBuffer chosen;
  // The proposal goes into a buffer of its own because name may be CsFileName itself, which is
  // overwritten further down.
  ProposedName(name, chosen);
  FileDialogReply reply;
  if (NewFile(-1, kTextFileType, chosen, &reply, "Csound score") != 1) {
    ClearMessage();
    return NO;
  }
  int16_t refnum = -1;
  LastOSError = 0;
  if (CreateFile(-1, -1, kTextFileType, chosen, &reply, &refnum) != OK) {
    // No score can be written: the performance that asked for it stops, and says why.
    TellSaveFailure(reply.spec, chosen, LastOSError);
    NSWCleanupReply(&reply);
    ClearMessage();
    return ABORT;
  }
  // These globals are set before the header is written, since WriteCsoundScoreLine returns NO
  // unless CsScoreOpened is set and CsRefNum is not -1. From here CsFileReply holds the reply, for
  // CloseCsScore or AbandonScore to release.
  CsRefNum = refnum;
  CopyName(CsFileName, chosen);
  CsFileReply = reply;
  CsScoreOpened = 1;
  LastOSError = 0;
  if (WriteScoreHeader() != OK) {
    Alert1("Can't write to Csound score file. Unknown error");
    TellSaveFailure(reply.spec, chosen, LastOSError);
    AbandonScore();
    CsFileName[0] = '\0';
    return ABORT;
  }
  ShowScoreName(CsFileName);
  RecordNewScore(CsFileName);
  ClearMessage();
  return OK;
}

ReturnCode PrepareCsFile() {
  if (!CsScoreOpened) {
    const int r = GetCsoundScoreName();
    // 1 means that no file was made yet: the unchanged name is only proposed in the save dialog,
    // or a default one if it is empty.
    if (r == 1) return MakeCsFile(CsFileName);
    if (r != 5) return NO;
  }
  switch (FileSaveMode) {
    case 0:
      return OK;
    case 1: {
      char question[kMessageSize];
      std::snprintf(question, sizeof question, "Current Csound score file is ‘%s’. Change it"_mr, CsFileName);
      const int answer = Answer(question, 'N');
      if (answer == ABORT) return ABORT;
      if (answer != YES) return OK;
      CloseCsScore();
      return MakeCsFile(nullptr);
    }
    default:
      CloseCsScore();
      // With no name passed, the dialog proposes the project's name or "untitled.sco", not the
      // name of the score just closed.
      return MakeCsFile(nullptr);
  }
}

ReturnCode CloseCsScore() {
  if (!CsScoreOpened || CsRefNum == -1) {
    CsScoreOpened = 0;
    CsRefNum = -1;
    return OK;
  }
  char date[kDateSize];
  Date(date);
  char trailer[256];
  std::snprintf(trailer, sizeof trailer, "; this score was created by Quelmor QM2 (version %s) on %s",
                VersionName[Version], date);
  LastOSError = 0;
  bool complete = WriteToFile(0, CsoundFileFormat, "e", CsRefNum) == OK &&
                  WriteToFile(0, CsoundFileFormat, trailer, CsRefNum) == OK;
  int32_t end = 0;
  int err = 0;
  // The file is cut at the write position, so nothing can remain after the trailer. A failing step
  // leaves its code in err for the report below.
  if (complete) complete = (err = plat::GetFPos(CsRefNum, &end)) == 0 && (err = plat::SetEOF(CsRefNum, end)) == 0;
  if (complete) complete = FlushFile(CsRefNum) == 1;
  // Name and spec are copied now because the reply is released before the final message needs
  // them.
  FileNameBuffer name;
  CopyName(name, CsFileName);
  const plat::FSSpec spec = CsFileReply.spec;
  if (complete) {
    // The score takes the user's name only now, whole.
    err = MyFSClose(-1, CsRefNum, &spec);
    // Even when this close fails the score counts as closed, and only the report differs.
    complete = err == 0;
    CsRefNum = -1;
    CsScoreOpened = 0;
    NSWCleanupReply(&CsFileReply);
  } else {
    AbandonScore();
  }
  char line[kMessageSize];
  std::snprintf(line, sizeof line, complete ? "Closed Csound score file ‘%s’"_mr : "Error saving ‘%s’"_mr, name);
  if (complete) {
    ShowMessage(1, wMessage, line);
  } else {
    Alert1(line);
    // err is still 0 if a line or the flush failed; LastOSError, cleared before the first write,
    // is then reported instead.
    TellSaveFailure(spec, name, err != 0 ? err : LastOSError);
  }
  // Name and field are emptied together, so the next GetCsoundScoreName finds them equal and
  // returns 1 without making a score.
  CsFileName[0] = '\0';
  ShowScoreName("");
  return OK;
}

int FixCsoundScoreName() { return 1; }
