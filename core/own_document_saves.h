#pragma once
// The save of a document that its own writer writes (not a window's text): into its
// file in place through the safe-save exchange, or into a file the save dialog names,
// then the window named after the file.

#include <cstdint>

#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/return_code.h"
#include "platform/files.h"

struct OwnDocumentSave {
  FileNameBuffer name = "";   // the document's name, then the file's
  plat::FSSpec spec{};
  int16_t refnum = -1;
  FileDialogReply reply{};
};

// Opens the file that w's document goes into: its own file when it was created or
// loaded and ask is off, else the file the save dialog (of file-type index fileType)
// names, proposing the document's name or w's default one. OK with save's file open;
// 0 cancelled; ABORT when the file can't be made ("Error creating ‘%s’" and the
// reason told).
ReturnCode OpenOwnDocumentSave(int w, int fileType, bool ask, OwnDocumentSave* save);

// Ends the save opened above after written (the writer's result): the file completed
// and exchanged, then w takes its name and folder, Created[w] = 1 and Dirty[w] = 0.
// OK; 0 when it was not saved ("Error saving ‘%s’"; the file's own stays whole).
ReturnCode CompleteOwnDocumentSave(int w, ReturnCode written, OwnDocumentSave* save);
