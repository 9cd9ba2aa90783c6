#pragma once
// Files: the stand-in for the host's file calls. A file is named by a file
// specification (volume, folder id, leaf name) over the host's path tree: there
// is one volume, and every folder gets a stable id the first time it is named.
// Open files are reached through reference numbers (-1: none). There are no
// resource forks; a file's type and creator are told by its name (prefix or
// extension), and by its content for plain text.
//
// Names inside the program are Mac Roman; the host's names are UTF-8. A name in a
// specification is a leaf: '/', "." and ".." are refused (bdNamErr).
//
// Saving goes through BeginReplace: the new content is written into a fresh file
// in the document's folder, and closing it flushes it and renames it over the
// document. A write that failed on that path, or AbandonReplace, deletes the new
// file instead and leaves the document untouched. A document that is read-only
// (no write permission at all) or that this user may not write is refused.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

using OSType = uint32_t;   // a four-character code

constexpr OSType FourCC(const char (&s)[5]) {
  return (static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<OSType>(static_cast<unsigned char>(s[3]));
}
std::string FourCCText(OSType code);   // the four characters

// Error codes (0: none).
inline constexpr int dskFulErr = -34;    // disk full
inline constexpr int nsvErr = -35;       // no such volume
inline constexpr int ioErr = -36;
inline constexpr int bdNamErr = -37;     // not a leaf name, or too long
inline constexpr int fnOpnErr = -38;
inline constexpr int eofErr = -39;       // read or positioned past the end
inline constexpr int posErr = -40;       // positioned before the start
inline constexpr int tmfoErr = -42;      // too many files open
inline constexpr int fnfErr = -43;       // file not found
inline constexpr int wPrErr = -44;       // read-only file system
inline constexpr int fBsyErr = -47;      // file open, or folder not empty
inline constexpr int dupFNErr = -48;     // a file of that name exists
inline constexpr int opWrErr = -49;      // already open for writing
inline constexpr int paramErr = -50;     // a folder or a special file where a file was expected
inline constexpr int rfNumErr = -51;     // bad reference number
inline constexpr int permErr = -54;      // no permission to read
inline constexpr int wrPermErr = -61;    // no permission to write
inline constexpr int dirNFErr = -120;    // folder not found

inline constexpr int16_t kVolume = -1;   // the one volume: the host's file tree
inline constexpr int32_t kRootFolder = 2;

// Permissions of FSpOpenDF: fsCurPerm gives writing when it can, else reading.
inline constexpr int fsCurPerm = 0;
inline constexpr int fsRdPerm = 1;
inline constexpr int fsWrPerm = 2;
inline constexpr int fsRdWrPerm = 3;

// Positioning modes of SetFPos.
inline constexpr int fsAtMark = 0;
inline constexpr int fsFromStart = 1;
inline constexpr int fsFromLEOF = 2;
inline constexpr int fsFromMark = 3;

inline constexpr int kSpecNameSize = 64;

struct FSSpec {
  int16_t vRefNum = 0;
  int32_t parID = 0;
  char name[kSpecNameSize] = {};   // Mac Roman leaf name, at most 63 characters; "" names nothing
};

struct FInfo {
  OSType fdType = 0;
  OSType fdCreator = 0;
  uint16_t fdFlags = 0;
};

// The reason of a failure, as the host tells it ("No space left on device"): the
// host's text of the failure that last gave err here, else the usual text of err.
std::string ErrorText(int err);

// Folders.
int DefaultFolder(int16_t* vRefNum, int32_t* dirID);        // the folder the program started in
int ApplicationFolder(int16_t* vRefNum, int32_t* dirID);    // the help file and start-up files
enum class FolderKind { Preferences, Temporary };
// Preferences: $XDG_CONFIG_HOME, else ~/.config. Temporary: a folder of this user only
// (mode 0700, never a link) under $TMPDIR, else /tmp. 0, fnfErr when missing and not created.
int FindFolder(FolderKind kind, bool create, int16_t* vRefNum, int32_t* dirID);
// The "Quelmor" folder inside the preferences folder: a link to a folder is followed,
// anything else of that name is refused (paramErr).
int QuelmorPreferencesFolder(bool create, int16_t* vRefNum, int32_t* dirID);
std::string QuelmorPreferencesPath();   // where that folder is or would be (UTF-8), for messages
int32_t FolderID(const std::string& utf8Path);               // the id of an existing folder, 0 for none
bool FolderPath(int16_t vRefNum, int32_t dirID, std::string* utf8Path);
// Keeps the folder's id for the runs to come (platform/kept_folders.h): a script that
// names it finds it again. False when it can't be kept.
bool KeepFolderID(int16_t vRefNum, int32_t dirID);

// Specifications. FSMakeFSSpec: 0 when the file exists, fnfErr when it does not yet
// (spec filled all the same), bdNamErr for a bad name, dirNFErr or nsvErr for a bad folder.
// An empty name gives the specification of the folder itself.
int FSMakeFSSpec(int16_t vRefNum, int32_t dirID, const char* name, FSSpec* spec);
int MakeSpecFromPath(const std::string& utf8Path, FSSpec* spec);   // the same for a host path
std::string SpecPath(const FSSpec& spec);                          // UTF-8; empty for a bad folder
bool IsLeafName(std::string_view name);                            // no '/', NUL, "." or ".."
int ResolveAliasFile(FSSpec* spec, bool* isFolder);                // follows a link to its target
int FSpGetFInfo(const FSSpec& spec, FInfo* info);                  // type and creator by name
OSType FileTypeOfName(const char* name);                           // 0 when the name tells nothing

// Files.
int FSpCreate(const FSSpec& spec, OSType creator, OSType type, int16_t script);
// Creates the file exclusively (never through a link) readable by this user only,
// and opens it for writing.
int FSpCreatePrivate(const FSSpec& spec, int16_t* refNum);
int FSpDelete(const FSSpec& spec);                  // fBsyErr while open here
int FSpRename(const FSSpec& spec, const char* newName);
int FSpDirCreate(const FSSpec& spec, int32_t* createdDirID);
// Opens the data of a regular file. Writing is refused (opWrErr) while another path of
// this program writes the same file; fsCurPerm then opens for reading.
int FSpOpenDF(const FSSpec& spec, int permission, int16_t* refNum);
// Reading goes through a block of the file kept for each path, and the mark is kept
// here: a read or a positioning within what this path read or wrote, or up to the end
// the host last told, asks nothing of the host. A write or a shortened end through any
// path of this program is seen at once; what another program changes in a file open
// here is seen when the block is read again or the file is positioned past that end.
int FSRead(int16_t refNum, int32_t* count, void* buffer);         // eofErr with *count read
int FSWrite(int16_t refNum, int32_t* count, const void* buffer);  // *count written
int GetFPos(int16_t refNum, int32_t* position);
int SetFPos(int16_t refNum, int mode, int32_t offset);             // eofErr: left at the end
int GetEOF(int16_t refNum, int32_t* length);
int SetEOF(int16_t refNum, int32_t length);
int FlushFork(int16_t refNum);                       // the file's data reach the disk
int FlushVol(int16_t vRefNum);
int FSClose(int16_t refNum);                         // completes or abandons a replacement
int GetFileSpec(int16_t refNum, FSSpec* spec);       // the file a path is open on
bool CanWrite(int16_t refNum);

// Safe replacement of target (which need not exist): *refNum writes into a new file
// beside it, *tempSpec names that file. FSClose completes the replacement.
int BeginReplace(const FSSpec& target, int16_t* refNum, FSSpec* tempSpec);
int AbandonReplace(int16_t refNum);                  // closes and deletes the new file
bool IsReplacing(int16_t refNum);

// Configuration and tests.
void SetApplicationFolder(const std::string& utf8Path);   // empty: the executable's folder
void SetPreferencesRoot(const std::string& utf8Path);     // empty: $XDG_CONFIG_HOME or ~/.config
void SetTemporaryRoot(const std::string& utf8Path);       // empty: $TMPDIR or /tmp
void SetDefaultFolder(const std::string& utf8Path);       // empty: the working folder at start
// After `bytes` more bytes were written, every write fails with err (a negative
// count: never).
void FailWritesAfter(int64_t bytes, int err = dskFulErr);
void CloseAllFiles();                                      // closes every path, abandons replacements
int OpenFileCount();

}  // namespace plat
