#pragma once
// The open and save dialogs, as requests to the responder (platform/responder.h).
// The open dialog (PromptKind::OpenFile) lists the accepted type codes in `choices`
// (none: all files); its reply's `path` is the chosen file, or several files, one
// path a line. The save dialog (PromptKind::SaveFile) proposes a name in
// `initialText` and offers its format menu in `choices`; its reply gives the path
// and the index of the format chosen; a path naming a file that exists is taken
// only after a question whose default is No (the dialog is shown again). Paths are
// the host's (UTF-8); a cancelled reply or an empty path chooses nothing.

#include <string>
#include <vector>

#include "platform/files.h"

namespace plat {

struct NavReply {
  bool validRecord = false;      // a file was chosen
  bool replacing = false;        // save dialog: the file exists and will be replaced
  std::vector<FSSpec> selection; // the files chosen
  int formatChoice = 0;          // save dialog: index into its format menu
  std::string path;              // the path chosen, also when it names no usable file
};

// Text arguments are Mac Roman. Both give 0 (also when cancelled: no valid record) or
// the error of a chosen path that names no usable file. The open dialog's subject says
// what it opens, as the save dialog's says what it saves.
int NavGetFile(const std::string& prompt, const std::vector<OSType>& types, NavReply* reply,
               const std::string& subject = "");
// The save dialog's subject says what it saves ("MIDI file"), for a responder that
// can't see the dialog.
int NavPutFile(const std::string& prompt, const std::string& defaultName,
               const std::vector<std::string>& formats, int defaultFormat, NavReply* reply,
               const std::string& subject = "");

}  // namespace plat
