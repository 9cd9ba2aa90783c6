/*
 * Prints by saving a window's text as a UTF-8 file. mPrint picks the window, asks for a file,
 * creates it, writes the converted text and lets FinishSave end the save with the result so far.
 * The reply is cleaned up on each path once a file was chosen.
 */
#include "app/print_commands.h"

#include <cstdio>
#include <string>

#include "core/document_io.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/files.h"
#include "platform/macroman.h"

namespace {

constexpr int kTextFileType = 1;

bool HoldsText(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }

// The name proposed for the printout of w: its document's, or its window's, with ".txt".
void PrintoutName(int w, FileNameBuffer& name) {
  std::string base = FileName[w][0] != '\0' ? FileName[w] : WindowName[w];
  // Five bytes are kept back for ".txt" and the ending zero.
  if (base.size() > static_cast<std::size_t>(kFileNameSize) - 5) base.resize(kFileNameSize - 5);
  std::snprintf(name, sizeof name, "%s.txt", base.c_str());
}

}  // namespace

ReturnCode mPageSetup(int /*w*/) {
  Alert1("Quelmor prints the text of a window into a text file (Print...): there are no pages to set up");
  return OK;
}

ReturnCode mPrint(int w) {
  const int d = HoldsText(w) ? w : LastEditWindow;
  if (!HoldsText(d)) return OK;
  FileNameBuffer name;
  PrintoutName(d, name);
  FileDialogReply reply;
  if (NewFile(-1, kTextFileType, name, &reply, "printout") != 1) return OK;
  int16_t refnum = -1;
  // Cleared first, so that the code told on failure is not left over from an earlier command.
  LastOSError = 0;
  if (CreateFile(-1, -1, kTextFileType, name, &reply, &refnum) != OK) {
    TellFileFailure("Can't print into", plat::SpecPath(reply.spec), LastOSError);
    NSWCleanupReply(&reply);
    return ABORT;
  }
  ++SaveOn;
  const std::string text = macroman::ToUtf8Lines(WindowText(d));
  // An empty text skips the write and goes straight on to ending the file.
  int r = text.empty() ? OK : NoReturnWriteToFile(text.c_str(), refnum);
  if (r == OK) r = EndWrittenFile(refnum);
  // Called after a failed write too, with ABORT in place of whatever code the write gave.
  r = FinishSave(-1, r == OK ? OK : ABORT, &refnum, &reply.spec);
  --SaveOn;
  if (r == OK) {
    reply.saveCompleted = 1;
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Printed the ‘%s’ window into ‘%s’"_mr, WindowName[d], NameInMessage(name).c_str());
    ShowMessage(YES, wMessage, line);
  }
  NSWCleanupReply(&reply);
  return r == OK ? OK : ABORT;
}
