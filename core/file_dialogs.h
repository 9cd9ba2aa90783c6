#pragma once
// The open and save dialogs in the standard-file form the document code expects,
// with the save dialog's format menu (own format, HTML, plain text, standard HTML).

#include <cstdint>

#include "core/file_types.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "platform/file_dialogs.h"

// An item of the save dialog's format menu.
struct NavMenuItemSpec {
  uint16_t version = 0;
  OSType menuCreator = 0;
  OSType menuType = 0;
  unsigned char menuItemName[256] = {};   // length-prefixed
};

// The reply of both dialogs; NSWInitReply clears it.
struct FileDialogReply {
  char good = 0;           // a file was chosen
  char replacing = 0;      // it exists and will be replaced
  OSType fileType = 0;
  plat::FSSpec spec;
  int16_t scriptCode = 0;  // of the name
  int16_t finderFlags = 0;
  char isFolder = 0;
  char isVolume = 0;
  plat::NavReply navReply; // the platform's reply
  char dialogUsed = 0;     // made by a dialog
  char releaseReply = 0;   // to be released by NSWCleanupReply
  char saveCompleted = 0;  // the saver finished writing the chosen file
  char saveAsHTML = 0;     // format menu choices
  char saveAsText = 0;
};

struct NSWOptions {
  char message[256] = {};
  char clientName[256] = {};
  int32_t preferenceKey = 1;
  char subject[64] = {};   // save dialog: what it saves ("MIDI file", "grammar")
  Hdl<NavMenuItemSpec> popupExtension = nullptr;   // the format menu, or null
};

ReturnCode MakeFormatMenuItems(int t, Hdl<NavMenuItemSpec>* handle);   // 1; ABORT when memory fails
int PromptForFileFormat(int w, const char* name, int* filetypeindex);   // asks the format; 1
// The save dialog proposing name; 1 with the chosen name and the file in reply; 0 cancelled.
// The dialog says what it saves: subject, or else the kind of filetypeindex ("grammar").
int NewFile(int w, int filetypeindex, FileNameBuffer& name, FileDialogReply* reply, const char* subject = nullptr);
// The open dialog for the types of filetypeindex (w from -1 to 38); 1 with the chosen
// file's name and specification; 0 cancelled. subject: what it opens ("MIDI file"),
// which names the dialog for an answer given beforehand, as a save dialog's does.
int OldFile(int w, int filetypeindex, FileNameBuffer& name, plat::FSSpec* spec, const char* subject = nullptr);
// The open dialog as a loader asks it, the Message window saying `locate` meanwhile,
// and the file chosen opened for reading: 1 with its name, specification and ref
// number; 0, the Message window hidden, when none was chosen or it did not open (told,
// with openCase the case of TellError).
int OpenChosenFile(int w, int filetypeindex, const char* locate, int32_t openCase, FileNameBuffer& name,
                   plat::FSSpec* spec, int16_t* refnum);
int NSWGetFile(FileDialogReply* reply, OSType creator, int count, const OSType* types, void* reserved,
               NSWOptions* options);   // 0 or the error; -1 when several files were chosen
int NSWPutFile(FileDialogReply* reply, OSType creator, OSType type, const char* defaultName,
               NSWOptions* options);
void NSWInitReply(FileDialogReply* reply);
void NSWOptionsInit(NSWOptions* options);
void NSWCleanupReply(FileDialogReply* reply);
bool IsNavServAvailable();
int CheckTextSize();   // always 1

// The format choice picked in the save dialog's menu, as the reply's two bytes.
void SetReplyFormat(FileDialogReply* reply, const char* itemName);
