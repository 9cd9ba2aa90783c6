#pragma once
// File kinds: the file-type index (0 to 19) that ties each document kind to its
// format name, the type and creator it is saved with, the types the open dialog
// accepts and its window; and the identification of a file's kind by its type,
// its name prefix ("-gr." ...) and its extension (".qmgr" ...).

#include <cstdint>

#include "core/window_table.h"
#include "platform/files.h"

using plat::OSType;

inline constexpr int kFileTypeCount = 20;
inline constexpr int kFormatNameSize = 30;
inline constexpr int kMaxTypeList = 4;        // room for the type list of any index
inline constexpr int kStandardHTML = 18;      // the "Standard HTML file" index
inline constexpr OSType kQMCreator = plat::FourCC("Wox0");
inline constexpr OSType kTextType = plat::FourCC("TEXT");

// A document name as the file functions take it: Mac Roman, NUL-terminated,
// at most kFileNameSize - 1 characters.
using FileNameBuffer = char[kFileNameSize];

extern const char FormatNames[kFileTypeCount][kFormatNameSize];   // "QM2 grammar" ...
extern const int FileTypeIndexToWindowFileIndex[kFileTypeCount];  // its window, -1 none

// Creator and type to save a document of index t with; t outside 0..19: 'Wox0', no type.
void SelectCreatorAndFileType(int t, OSType* creator, OSType* type);
// The types the open dialog accepts for t, and their count (-1: all files). 1; 0 for
// index 18, which is never opened, or an index outside the table.
int FillTypeList(int t, OSType types[kMaxTypeList], int* count);
int MapFileTypeCodeToFileTypeIndex(OSType code);   // 0 for a code of no kind

int FindMatchingFileNamePrefix(const char* name);   // first window whose prefix begins name (with case); -1
int MatchFileNameExtension(const char* name, const char* extension);   // 1: same extension, any case
int FindMatchingFileNameExtension(const char* name);   // first window whose extension ends name; -1
int IdentifyQMFileType(const plat::FSSpec* spec);   // the window of the file's kind, or -1

// "untitled" and the window's extension; 1; 0 for a window outside the table.
int GetDefaultFileName(int w, FileNameBuffer& name);
// The first name of the Grammar, Data, Alphabet and General settings documents
// without its prefix and extension; 1, or 0 when none is named or it is too long.
int GetProjectBaseName(FileNameBuffer& name);
bool CanSaveMultipleFormats(int w);   // the save dialog offers the format menu
