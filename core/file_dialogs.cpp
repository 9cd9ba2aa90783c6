/*
 * Asks the user which file to open or save and turns the platform's answer into a FileDialogReply.
 * NewFile builds the format menu, runs NSWPutFile and learns the picked format from the item's
 * text, so MakeFormatMenuItems and SetReplyFormat must agree on the wording. OldFile fills the
 * type list, runs NSWGetFile and sets IsText for the window; OpenChosenFile adds the message and
 * the opening. AlertOn is raised only around the calls that put the question. A reply goes through
 * NSWInitReply before a dialog and NSWCleanupReply after it.
 */
#include "core/file_dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/file_access.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "platform/macroman.h"
#include "platform/responder.h"
#include "platform/sound.h"

namespace {

constexpr OSType kAnyType = plat::FourCC("****");

void SetItem(NavMenuItemSpec* item, int t, const char* name) {
  *item = NavMenuItemSpec{};
  SelectCreatorAndFileType(t, &item->menuCreator, &item->menuType);
  // The length has to fit the single byte in front of the text.
  const std::size_t n = std::min<std::size_t>(std::strlen(name), 255);
  item->menuItemName[0] = static_cast<unsigned char>(n);
  std::memcpy(item->menuItemName + 1, name, n);
}

std::string ItemName(const NavMenuItemSpec& item) {
  return std::string(reinterpret_cast<const char*>(item.menuItemName + 1), item.menuItemName[0]);
}

// What a file of format t holds, as its format name says it without the program's
// name ("QM2 grammar": "grammar").
const char* KindOfFormat(int t) {
  // An index out of range gives an empty subject; a name without the prefix, such as "AIFF-C sound
  // file", comes back whole.
  if (t < 0 || t >= kFileTypeCount) return "";
  const char* name = FormatNames[t];
  return std::strncmp(name, "QM2 ", 4) == 0 ? name + 4 : name;
}

std::string Cut(const char* s, std::size_t n) {
  std::string out = s ? s : "";
  if (out.size() > n) out.resize(n);
  return out;
}

}  // namespace

// Builds the menu for format t, own format first; an index out of range counts as plain text.
// Index 5 gives "QM2 grammar", "QM2 grammar (HTML)", "QM2 text file" and "Standard HTML file". A
// handle passed in is resized and reused, so *handle must be null or valid.
ReturnCode MakeFormatMenuItems(int t, Hdl<NavMenuItemSpec>* handle) {
  if (t < 0 || t >= kFileTypeCount) t = 1;
  struct Entry {
    int type;
    std::string name;
  };
  std::vector<Entry> items;
  const std::string own = FormatNames[t];
  if (t == 17) {
    items = {{17, own}, {1, FormatNames[1]}};
  } else if (t <= 1) {
    items = {{t, own}, {t, own + " (HTML)"}, {kStandardHTML, FormatNames[kStandardHTML]}};
  } else {
    items = {{t, own}, {t, own + " (HTML)"}, {1, FormatNames[1]}, {kStandardHTML, FormatNames[kStandardHTML]}};
  }
  const Size size = static_cast<Size>(items.size() * sizeof(NavMenuItemSpec));
  if (*handle == nullptr) *handle = GiveSpaceFor<NavMenuItemSpec>(static_cast<int64_t>(items.size()));
  else if (MySetHandleSize(handle, size) != OK) return ABORT;
  if (*handle == nullptr) return ABORT;
  for (std::size_t i = 0; i < items.size(); ++i) SetItem(&(**handle)[i], items[i].type, items[i].name.c_str());
  return OK;
}

// "QM2 text file" sets saveAsText, "QM2 grammar (HTML)" sets saveAsHTML, "Standard HTML file" sets
// both; other names leave both 0, which means the own format.
void SetReplyFormat(FileDialogReply* reply, const char* itemName) {
  const std::string name = itemName ? itemName : "";
  reply->saveAsHTML = reply->saveAsText = 0;
  if (name == FormatNames[kStandardHTML]) {
    reply->saveAsHTML = reply->saveAsText = 1;
  } else if (name == FormatNames[1]) {
    reply->saveAsText = 1;
  } else if (name.find(" (HTML)") != std::string::npos) {
    reply->saveAsHTML = 1;
  }
}

int PromptForFileFormat(int w, const char* name, int* filetypeindex) {
  if (!IsWindowIndex(w)) return 0;
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Saving %s…  In which format?"_mr, Cut(name, 63).c_str());
  ShowMessage(1, wMessage, line);
  // Both flags are cleared first, so the own format can fall through the switch with nothing to
  // set.
  IsText[w] = IsHTML[w] = 0;
  // Our layout of the format alert: its fourth button stands for the standard HTML
  // button (item 5) of the format alert's item numbering.
  plat::Prompt p;
  p.kind = plat::PromptKind::Alert;
  p.text = line;
  p.buttons = {"Own format", "Plain text", "HTML", "Standard HTML"};
  p.defaultItem = 1;
  ++AlertOn;
  const plat::Reply r = plat::Ask(p);
  --AlertOn;
  const int item = r.item == 4 ? 5 : r.item;
  switch (item) {
    // HTML keeps the document's own type, so filetypeindex stays as it was; the two cases below
    // change it.
    case 3:
      IsHTML[w] = 1;
      break;
    case 5:
      IsText[w] = IsHTML[w] = 1;
      *filetypeindex = kStandardHTML;
      break;
    case 2:
      IsText[w] = 1;
      *filetypeindex = 1;
      break;
    default:
      break;
  }
  Weird[w] = 0;
  return 1;
}

void NSWInitReply(FileDialogReply* reply) { *reply = FileDialogReply{}; }

void NSWOptionsInit(NSWOptions* options) { *options = NSWOptions{}; }

bool IsNavServAvailable() {
  // The responder always answers: a dialog service is there.
  static const bool available = true;
  return available;
}

int CheckTextSize() { return 1; }

// Clears only navReply; spec, good and the format flags stay usable. releaseReply, set by both
// dialogs, makes a second call do nothing.
void NSWCleanupReply(FileDialogReply* reply) {
  if (!IsNavServAvailable()) return;
  // Completing a save asks nothing of this host; releasing forgets the platform's reply.
  if (reply->releaseReply) {
    reply->navReply = plat::NavReply{};
    reply->releaseReply = 0;
  }
}

int NSWGetFile(FileDialogReply* reply, OSType, int count, const OSType* types, void*, NSWOptions* options) {
  reply->dialogUsed = 1;
  reply->good = 0;
  std::vector<OSType> list;
  // A count of -1, which FillTypeList gives for index 0, leaves the list empty.
  if (count > 0 && types != nullptr)
    for (int i = 0; i < count && i < kMaxTypeList; ++i) list.push_back(types[i]);
  const int err = plat::NavGetFile(options ? options->message : "", list, &reply->navReply, options ? options->subject : "");
  reply->releaseReply = 1;
  // An invalid record without an error returns 0 with good still 0, so callers must test good as
  // well as the result.
  if (err != 0 || !reply->navReply.validRecord) return err;
  // The reply holds one spec; -1 is the result that OldFile passes over without an error message.
  if (reply->navReply.selection.size() > 1) {
    plat::SysBeep(30);
    return -1;
  }
  reply->spec = reply->navReply.selection[0];
  reply->good = 1;
  reply->replacing = 0;
  reply->scriptCode = 0;
  plat::FInfo info;
  // good is already 1 here, yet an error reading the file's info is returned and makes OldFile
  // refuse the file.
  const int ierr = plat::FSpGetFInfo(reply->spec, &info);
  reply->fileType = ierr == 0 ? info.fdType : 0;
  reply->finderFlags = ierr == 0 ? static_cast<int16_t>(info.fdFlags) : 0;
  return ierr;
}

int NSWPutFile(FileDialogReply* reply, OSType, OSType, const char* defaultName, NSWOptions* options) {
  reply->dialogUsed = 1;
  reply->good = 0;
  std::vector<std::string> formats;
  const Hdl<NavMenuItemSpec> menu = options ? options->popupExtension : nullptr;
  // The menu's order is kept because formatChoice indexes this list below.
  for (int i = 0; i < HandleCount(menu); ++i) formats.push_back(ItemName((*menu)[i]));
  const int err = plat::NavPutFile(options ? options->message : "", defaultName ? defaultName : "", formats, 0,
                                   &reply->navReply, options ? options->subject : "");
  reply->releaseReply = 1;
  if (err != 0 || !reply->navReply.validRecord) return err;
  reply->spec = reply->navReply.selection[0];
  reply->good = 1;
  reply->replacing = reply->navReply.replacing ? 1 : 0;
  reply->scriptCode = 0;
  reply->finderFlags = 0;
  reply->fileType = 0;
  if (!formats.empty())
    SetReplyFormat(reply, formats[static_cast<std::size_t>(reply->navReply.formatChoice)].c_str());
  return 0;
}

// The reply is cleared before the first exit, so the caller can read it after a 0. On success it
// is not released here: NSWCleanupReply is left to the caller.
int NewFile(int w, int filetypeindex, FileNameBuffer& name, FileDialogReply* reply, const char* subject) {
  NSWInitReply(reply);
  if (!CallUser(1)) return 0;
  NSWOptions options;
  NSWOptionsInit(&options);
  std::snprintf(options.clientName, sizeof options.clientName, "Quelmor");
  std::snprintf(options.message, sizeof options.message, "Save file as:");
  std::snprintf(options.subject, sizeof options.subject, "%s", subject != nullptr ? subject : KindOfFormat(filetypeindex));
  OSType creator = kAnyType, type = kAnyType;
  // With a format menu the type depends on the user's pick, so creator and type stay "****";
  // otherwise they follow filetypeindex.
  if (CanSaveMultipleFormats(w)) {
    if (MakeFormatMenuItems(filetypeindex, &options.popupExtension) != OK) return 0;
  } else {
    SelectCreatorAndFileType(filetypeindex, &creator, &type);
  }
  ++AlertOn;
  const int err = NSWPutFile(reply, creator, type, name, &options);
  --AlertOn;
  // NSWPutFile has copied the item names by now, and disposing here covers success, cancel and
  // error alike.
  MyDisposeHandle(&options.popupExtension);
  if (err != 0 || !reply->good) {
    if (err != 0) {
      TellError(87, err);
      TellFileFailure("Can't save", reply->navReply.path, err);
    }
    NSWCleanupReply(reply);
    return 0;
  }
  std::snprintf(name, sizeof name, "%s", reply->spec.name);
  return 1;
}

// w is -1 when no window is concerned, and IsText is then left alone. name and *spec are written
// only once a file is accepted.
int OldFile(int w, int filetypeindex, FileNameBuffer& name, plat::FSSpec* spec, const char* subject) {
  if (!CallUser(1)) return 0;
  if (w < -1 || w >= WMAX) return 0;
  OSType types[kMaxTypeList] = {};
  int count = 0;
  // Standard HTML has no open list, so it ends here before a dialog is shown.
  if (FillTypeList(filetypeindex, types, &count) != 1) return 0;
  NSWOptions options;
  NSWOptionsInit(&options);
  std::snprintf(options.clientName, sizeof options.clientName, "Quelmor");
  std::snprintf(options.message, sizeof options.message, "Select a file:");
  if (subject != nullptr) std::snprintf(options.subject, sizeof options.subject, "%s", subject);
  FileDialogReply reply;
  NSWInitReply(&reply);
  ++AlertOn;
  const int err = NSWGetFile(&reply, kQMCreator, count, types, nullptr, &options);
  --AlertOn;
  // Copied now because the cleanup clears navReply, while the failure message still needs the
  // path.
  const std::string path = reply.navReply.path;
  NSWCleanupReply(&reply);
  if (err > 0 || err < -1) {
    // A file that can't be opened is no cancel: the command fails with the path and the reason.
    TellError(88, err);
    TellFileFailure("Can't open", path, err);
  }
  if (err != 0 || !reply.good) return 0;
  *spec = reply.spec;
  // A TEXT file chosen for an editable window marks it as plain text. After an all-files list
  // (count -1) the flag is 0 whatever the type.
  if (w >= 0) IsText[w] = (reply.fileType == kTextType && Editable[w] && count != -1) ? 1 : 0;
  std::snprintf(name, sizeof name, "%s", spec->name);
  Hooks.RecordVrefInScript(*spec);
  return 1;
}

// On success the locate message stays up and the caller has an open refnum to close; both failure
// paths hide the window.
int OpenChosenFile(int w, int filetypeindex, const char* locate, int32_t openCase, FileNameBuffer& name,
                   plat::FSSpec* spec, int16_t* refnum) {
  ShowMessage(1, wMessage, locate);
  if (OldFile(w, filetypeindex, name, spec) != 1) {
    HideMessageWindow();
    return 0;
  }
  if (const int err = MyOpen(spec, plat::fsRdPerm, refnum); err != 0) {
    TellError(openCase, err);
    TellFileFailure("Can't open", plat::SpecPath(*spec), err);
    HideMessageWindow();
    return 0;
  }
  return 1;
}
