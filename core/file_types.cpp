/*
 * Maps between format indexes, four-character file types, window numbers and file names. An index
 * selects the same format in FormatNames, FileTypeIndexToWindowFileIndex, kSavedType and
 * kOpenTypes, so a new format needs an entry at the same place in all four. Saving and opening
 * look types up by index; IdentifyQMFileType goes the other way, from a file's type, then its
 * name, to a window. The name tests use FilePrefix and FileExtension, where an empty entry matches
 * nothing.
 */
#include "core/file_types.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

using plat::FourCC;

const char FormatNames[kFileTypeCount][kFormatNameSize] = {
    "QM2 text file",         "QM2 text file",        "QM2 keyboard",     "QM2 sound-object prototypes",
    "QM2 decisions",         "QM2 grammar",          "QM2 alphabet",     "QM2 data",
    "QM2 interaction",       "QM2 settings",         "AIFF-C sound file", "QM2 MIDI file",
    "QM2 weights",           "QM2 script",           "QM2 glossary",     "QM2 time-base",
    "QM2 Csound instruments", "QM2 MIDI orchestra",  "Standard HTML file", "QM2 MIDI driver settings"};

// -1 marks a format that doesn't settle the window by itself, such as plain text;
// IdentifyQMFileType then turns to the file name.
const int FileTypeIndexToWindowFileIndex[kFileTypeCount] = {
    -1, -1, wKeyboard, wPrototypes, wTimeAccuracy, wGrammar, wAlphabet, wData, wInteraction, wSettings,
    -1, wComputationSettings, wRandomSequence, wScript, wGlossary, wTimeBase, wCsoundInstruments,
    wMIDIorchestra, -1, wBuffer};

namespace {

// Indexes 10 and 11 are taken by sound and MIDI files, so QM10 to QM15 sit two places further on,
// at 12 to 17.
constexpr OSType kSavedType[kFileTypeCount] = {
    FourCC("TEXT"), FourCC("TEXT"), FourCC("QM02"), FourCC("QM03"), FourCC("QM04"),
    FourCC("QM05"), FourCC("QM06"), FourCC("TEXT"), FourCC("QM08"), FourCC("QM09"),
    FourCC("AIFC"), FourCC("Midi"), FourCC("QM10"), FourCC("QM11"), FourCC("QM12"),
    FourCC("QM13"), FourCC("QM14"), FourCC("QM15"), FourCC("TEXT"), FourCC("QM16")};

// The types shown in the open dialog; an empty first entry with -1 shows all files.
struct TypeList {
  int count;
  OSType types[2];
};
// A list can offer more than the saved type: data is saved as TEXT, yet QM07 files are shown too.
constexpr TypeList kOpenTypes[kFileTypeCount] = {
    {-1, {0, 0}},
    {1, {FourCC("TEXT"), 0}},
    {1, {FourCC("QM02"), 0}},
    {1, {FourCC("QM03"), 0}},
    {1, {FourCC("QM04"), 0}},
    {2, {FourCC("QM05"), FourCC("TEXT")}},
    {2, {FourCC("QM06"), FourCC("TEXT")}},
    {2, {FourCC("TEXT"), FourCC("QM07")}},
    {2, {FourCC("QM08"), FourCC("TEXT")}},
    {1, {FourCC("QM09"), 0}},
    {2, {FourCC("AIFF"), FourCC("AIFC")}},
    {1, {FourCC("Midi"), 0}},
    {1, {FourCC("QM10"), 0}},
    {2, {FourCC("QM11"), FourCC("TEXT")}},
    {2, {FourCC("QM12"), FourCC("TEXT")}},
    {1, {FourCC("QM13"), 0}},
    {1, {FourCC("QM14"), 0}},
    {2, {FourCC("QM15"), FourCC("TEXT")}},
    {0, {0, 0}},
    {1, {FourCC("QM16"), 0}},
};

bool BeginsWith(const char* s, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  // Without the length test an empty prefix would match every name.
  return n > 0 && std::strncmp(s, prefix, n) == 0;
}

void CopyName(FileNameBuffer& dest, const char* src) {
  std::snprintf(dest, sizeof dest, "%s", src);
}

}  // namespace

void SelectCreatorAndFileType(int t, OSType* creator, OSType* type) {
  *creator = kQMCreator;
  *type = 0;
  if (t < 0 || t >= kFileTypeCount) return;
  *type = kSavedType[t];
  // Standard HTML belongs to no application here.
  if (t == kStandardHTML) *creator = 0;
}

int FillTypeList(int t, OSType types[kMaxTypeList], int* count) {
  *count = 0;
  if (t < 0 || t >= kFileTypeCount || t == kStandardHTML) return 0;
  *count = kOpenTypes[t].count;
  // With a count of -1 the loop doesn't run, and types keeps the caller's values.
  for (int i = 0; i < kOpenTypes[t].count; ++i) types[i] = kOpenTypes[t].types[i];
  return 1;
}

int MapFileTypeCodeToFileTypeIndex(OSType code) {
  if (code == FourCC("AIFC") || code == FourCC("AIFF")) return 10;
  if (code == FourCC("Midi")) return 11;
  if (code == FourCC("TEXT")) return 1;
  if (code == FourCC("QM16")) return 19;
  // The mask compares the letters QM and leaves two digits to check: QM05 gives 5 and QM12 gives
  // 14. QM16 is caught above because its index, 19, breaks the n + 2 step.
  if ((code & 0xFFFF0000u) == (FourCC("QM00") & 0xFFFF0000u)) {
    const int hi = static_cast<int>((code >> 8) & 0xFF) - '0';
    const int lo = static_cast<int>(code & 0xFF) - '0';
    if (hi >= 0 && hi <= 9 && lo >= 0 && lo <= 9) {
      const int n = hi * 10 + lo;
      if (n >= 2 && n <= 9) return n;
      if (n >= 10 && n <= 15) return n + 2;
    }
  }
  return 0;
}

int FindMatchingFileNamePrefix(const char* name) {
  if (name == nullptr) return -1;
  // Most names and lines begin with no prefix's first character: one look tells.
  static const std::array<bool, 256> kFirst = [] {
    std::array<bool, 256> first{};
    // An empty prefix stores false in slot 0, so an empty name is turned away by the same look.
    for (const char* prefix : FilePrefix) first[static_cast<unsigned char>(prefix[0])] = prefix[0] != '\0';
    return first;
  }();
  if (!kFirst[static_cast<unsigned char>(name[0])]) return -1;
  for (int w = 0; w < WMAX; ++w)
    if (BeginsWith(name, FilePrefix[w])) return w;
  return -1;
}

int MatchFileNameExtension(const char* name, const char* extension) {
  if (name == nullptr || extension == nullptr) return 0;
  // The comparison starts at the last dot, so extension must include its own: "take.1.MID" matches
  // ".mid".
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr || std::strlen(dot) != std::strlen(extension)) return 0;
  for (std::size_t i = 0; dot[i] != '\0'; ++i) {
    const auto a = static_cast<unsigned char>(dot[i]);
    const auto b = static_cast<unsigned char>(extension[i]);
    // Case is ignored for ASCII letters only; bytes from 0x80 up must be equal, whatever the
    // locale.
    if ((a < 0x80 ? std::tolower(a) : a) != (b < 0x80 ? std::tolower(b) : b)) return 0;
  }
  return 1;
}

int FindMatchingFileNameExtension(const char* name) {
  if (name == nullptr || std::strchr(name, '.') == nullptr) return -1;
  for (int w = 0; w < WMAX; ++w)
    if (FileExtension[w][0] != '\0' && MatchFileNameExtension(name, FileExtension[w])) return w;
  return -1;
}

int IdentifyQMFileType(const plat::FSSpec* spec) {
  if (spec == nullptr) return -1;
  plat::FInfo info;
  // A file whose info can't be read gets a type that maps to index 0, which has no window, so its
  // name decides.
  const OSType type = plat::FSpGetFInfo(*spec, &info) == 0 ? info.fdType : FourCC("????");
  const int t = MapFileTypeCodeToFileTypeIndex(type);
  if (FileTypeIndexToWindowFileIndex[t] >= 0) return FileTypeIndexToWindowFileIndex[t];
  const char* name = spec->name;
  int w = FindMatchingFileNamePrefix(name);
  if (w >= 0) return w;
  w = FindMatchingFileNameExtension(name);
  if (w >= 0) return w;
  if (MatchFileNameExtension(name, ".mid") || MatchFileNameExtension(name, ".midi")) return wComputationSettings;
  if (MatchFileNameExtension(name, ".trace")) return wTrace;
  for (const char* ext : {".txt", ".sco", ".htm", ".html"})
    if (MatchFileNameExtension(name, ext)) return wScrap;
  // This comes last so that a TEXT file goes by its name first and counts as data only when the
  // name tells nothing.
  if (type == kTextType) return wData;
  return -1;
}

int GetDefaultFileName(int w, FileNameBuffer& name) {
  if (!IsWindowIndex(w)) return 0;
  // This host tells kinds by extensions, as the later systems did: no prefix form.
  std::snprintf(name, sizeof name, "untitled%s", FileExtension[w]);
  return 1;
}

// The first window in this order that has a file name decides. If that name has 32 characters or
// more the result is 0 with name empty, and the next window isn't tried.
int GetProjectBaseName(FileNameBuffer& name) {
  name[0] = '\0';
  for (const int w : {wGrammar, wData, wAlphabet, wSettings}) {
    if (FileName[w][0] == '\0') continue;
    if (strnlen(FileName[w], kFileNameSize) >= 32) return 0;
    char base[kFileNameSize];
    CopyName(base, FileName[w]);
    const std::size_t n = std::strlen(base), e = std::strlen(FileExtension[w]);
    // n - e is where the extension starts: a 9-character name with a 3-character extension is cut
    // at 6. The prefix is skipped afterwards, on the shortened name.
    if (e > 0 && n >= e && MatchFileNameExtension(base, FileExtension[w])) base[n - e] = '\0';
    const char* rest = BeginsWith(base, FilePrefix[w]) ? base + std::strlen(FilePrefix[w]) : base;
    CopyName(name, rest);
    return 1;
  }
  return 0;
}

bool CanSaveMultipleFormats(int w) {
  // Tested before Editable, so the MIDI orchestra gets the format menu whatever that flag says.
  if (w == wMIDIorchestra) return true;
  if (!IsWindowIndex(w) || !Editable[w]) return false;
  return w != wHelp && w != wNotice && w != wPrototypes7 && w != wCsoundTables;
}
