/*
 * Turns note numbers into names and names back into keys, in the English, French, Indian or
 * key-number convention. FormatNote writes a name for PrintNote and for the tables that MakeTable
 * builds; GetNote reads one back through the same spellings. SetNoteNames must run after
 * InitNoteNameGlobals, which leaves the table pointers null. The tables number notes without the
 * C4key shift, which PrintNote and GetNote apply themselves.
 */
#include "midi/note_names.h"

#include <cstdio>
#include <cstring>

#include "core/characters.h"
#include "core/memory.h"
#include "core/document_windows.h"
#include "core/numbers.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "midi/note_name_lookup.h"
#include "platform/memory.h"

const char ConventionString[kConventions][20] = {"ENGLISH", "FRENCH", "INDIAN", "KEYS"};

const char Englishnote[kPitchClasses][3] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// A second spelling takes the octave of its pitch class, not of its letter: note 60 is C4 or B#4,
// and note 59 is B3 or Cb3.
const char AltEnglishnote[kPitchClasses][3] = {"B#", "Db", "D", "Eb", "Fb", "E#", "Gb", "G", "Ab", "A", "Bb", "Cb"};
const char Frenchnote[kPitchClasses][5] = {"do", "do#", "re", "re#", "mi", "fa", "fa#", "sol", "sol#", "la", "la#", "si"};
const char AltFrenchnote[kPitchClasses][5] = {"si#", "reb", "re", "mib", "fab", "mi#", "solb", "sol", "lab", "la", "sib", "dob"};
const char Indiannote[kPitchClasses][5] = {"sa", "rek", "re", "gak", "ga", "ma", "ma#", "pa", "dhak", "dha", "nik", "ni"};
const char AltIndiannote[kPitchClasses][5] = {"ni#", "sa#", "re", "re#", "mak", "ga#", "pak", "pa", "pa#", "dha", "dha#", "sak"};
const char KeyString[] = "key#";

CStringTable p_NoteName[kConventions];
CStringTable p_AltNoteName[kConventions];
Hdl<int32_t> p_NoteLength[kConventions];
Hdl<int32_t> p_AltNoteLength[kConventions];

namespace {

const char* PitchName(int convention, int pitchClass, int second) {
  switch (convention) {
    case FRENCH: return second ? AltFrenchnote[pitchClass] : Frenchnote[pitchClass];
    case INDIAN: return second ? AltIndiannote[pitchClass] : Indiannote[pitchClass];
    // KEYS also lands here, though its callers treat that convention before asking for a pitch
    // name.
    default: return second ? AltEnglishnote[pitchClass] : Englishnote[pitchClass];
  }
}

// The name of note number n >= 0: pitch class and written octave.
void FormatNote(int convention, int second, long n, char* out, std::size_t size) {
  if (convention == KEYS) {
    std::snprintf(out, size, "%s%ld", KeyString, n);
    return;
  }
  const char* name = PitchName(convention, static_cast<int>(n % 12), second);
  const long o = n / 12;
  // French octaves are written one lower than the others: note 60 is do3. The two octaves below
  // do0 would be negative and are written with zeros, so note 0 is do000, 12 is do00 and 24 is
  // do0.
  if (convention == FRENCH) {
    if (o == 0) std::snprintf(out, size, "%s000", name);
    else if (o == 1) std::snprintf(out, size, "%s00", name);
    else std::snprintf(out, size, "%s%ld", name, o - 2);
  } else {
    // Only the lowest octave needs the double zero here: note 0 is C00, 12 is C0 and 60 is C4.
    if (o == 0) std::snprintf(out, size, "%s00", name);
    else std::snprintf(out, size, "%s%ld", name, o - 1);
  }
}

void ReleaseTable(CStringTable* p_table) {
  if (*p_table == nullptr) return;
  const int32_t n = HandleCount(*p_table);
  // The names are blocks of their own and must go before the table that holds their handles.
  for (int32_t j = 0; j < n; ++j) MyDisposeHandle(&(**p_table)[j]);
  MyDisposeHandle(p_table);
}

// Drops what the two pointers held, then builds the names and their lengths. On ABORT the table
// may be partly filled.
ReturnCode MakeTable(int convention, int second, CStringTable* p_table, Hdl<int32_t>* p_length) {
  ReleaseTable(p_table);
  MyDisposeHandle(p_length);
  *p_table = GiveSpaceFor<CStringHandle>(kNoteCount);
  if (*p_table == nullptr) return ABORT;
  // Cleared before the names are made, so that a table left half built holds null handles rather
  // than garbage when ReleaseTable walks it.
  for (int j = 0; j < kNoteCount; ++j) (**p_table)[j] = nullptr;
  *p_length = GiveSpaceFor<int32_t>(kNoteCount);
  if (*p_length == nullptr) return ABORT;
  for (int j = 0; j < kNoteCount; ++j) {
    CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(kNoteNameRoom));
    if (h == nullptr) return ABORT;
    FormatNote(convention, second, j, *h, kNoteNameRoom);
    (**p_table)[j] = h;
    (**p_length)[j] = static_cast<int32_t>(std::strlen(*h));
  }
  return OK;
}

// The tables never change once made: a start-up made again in the same process (a
// new input of a fuzz harness) takes them as they are, while the memory layer still
// holds them.
struct KeptTables {
  uint64_t generation = 0;   // plat::KeptBlocksGeneration() when made; 0: none
  int32_t bytes = 0;         // what they count in MemoryUsed
  CStringTable names[kConventions] = {}, altNames[kConventions] = {};
  Hdl<int32_t> lengths[kConventions] = {}, altLengths[kConventions] = {};
};
KeptTables gKept;

void KeepTable(CStringTable table, Hdl<int32_t> lengths) {
  KeepHandleTable(table, kNoteCount);
  KeepHandle(lengths);
}

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

}  // namespace

void InitNoteNameGlobals() {
  NoteConvention = ENGLISH;
  C4key = 60;
  for (int16_t& c : NameChoice) c = 0;
  // Only the pointers are cleared. Tables kept from an earlier start-up remain reachable through
  // gKept.
  for (int i = 0; i < kConventions; ++i) {
    p_NoteName[i] = p_AltNoteName[i] = nullptr;
    p_NoteLength[i] = p_AltNoteLength[i] = nullptr;
  }
}

ReturnCode SetNoteNames() {
  // Done before the early returns: every call brings back the first spellings, even when the
  // tables are kept.
  for (int16_t& c : NameChoice) c = 0;
  // An equal generation means that the blocks recorded in gKept are still held by the memory
  // layer; with another one, the handles there must not be used.
  if (gKept.generation == plat::KeptBlocksGeneration()) {
    // Found again by a new start-up; made again later (a glossary's convention given
    // back), they are there already.
    if (p_NoteName[0] == gKept.names[0]) return OK;
    for (int i = 0; i < kConventions; ++i) {
      p_NoteName[i] = gKept.names[i];
      p_AltNoteName[i] = gKept.altNames[i];
      p_NoteLength[i] = gKept.lengths[i];
      p_AltNoteLength[i] = gKept.altLengths[i];
    }
    CountKeptSpace(gKept.bytes);
    return OK;
  }
  // Emptied first, so that a failure on the way leaves generation 0 and no handles to be taken for
  // finished tables.
  gKept = KeptTables{};
  // The index recognises its tables by their handles, and a new table could get the handle of an
  // old one.
  ForgetNoteNameIndex();
  const int32_t before = MemoryUsed;
  for (int i = 0; i < kConventions; ++i) {
    if (MakeTable(i, 0, &p_NoteName[i], &p_NoteLength[i]) != OK) return ABORT;
    if (MakeTable(i, 1, &p_AltNoteName[i], &p_AltNoteLength[i]) != OK) return ABORT;
  }
  for (int i = 0; i < kConventions; ++i) {
    KeepTable(gKept.names[i] = p_NoteName[i], gKept.lengths[i] = p_NoteLength[i]);
    KeepTable(gKept.altNames[i] = p_AltNoteName[i], gKept.altLengths[i] = p_AltNoteLength[i]);
  }
  // The difference covers just the blocks made here, names and lengths together, to be counted
  // again when a later start-up takes them over.
  gKept.bytes = MemoryUsed - before;
  // Set last, once each table is made, marked as kept and recorded.
  gKept.generation = plat::KeptBlocksGeneration();
  return OK;
}

// Writes the name into out, which must have room for kNoteTextSize characters, and with w at 0 or
// more also prints it in that window and marks the window changed. A negative key gives <void>.
int PrintNote(int key, int channel, int w, char* out) {
  if (out == nullptr) return 1;
  if (key < 0) {
    std::snprintf(out, kNoteTextSize, "<void>");
  } else {
    // C4key is the key that bears the name of note 60. With C4key at 48, key 48 gives n = 60 and
    // prints as C4.
    const long n = static_cast<long>(key) - C4key + 60;
    int convention = NoteConvention;
    if (convention < 0 || convention >= kConventions) convention = ENGLISH;
    char name[24];
    // With C4key at 72, key 5 gives n = -7, for which the octave formulas have no text; it prints
    // as key#5.
    if (n < 0) {
      // No name exists below the lowest octave that C4key leaves: the key itself is told.
      std::snprintf(name, sizeof name, "%s%ld", KeyString, static_cast<long>(key));
    } else {
      const int pc = static_cast<int>(n % 12);
      // The choice is made for each pitch class, so Db can be printed next to F#. Key numbers have
      // no second spelling.
      FormatNote(convention, convention != KEYS && NameChoice[pc] == 1, n, name, sizeof name);
    }
    if (channel > 0) std::snprintf(out, kNoteTextSize, "%s channel %ld", name, static_cast<long>(channel));
    else std::snprintf(out, kNoteTextSize, "%s", name);
  }
  if (w >= 0) {
    PrintBehind(w, out);
    UpdateDirty(1, w);
  }
  return 1;
}

// Reads a name, its octave and, unless nochannel is set, the word channel and a number. Answers 1
// on success, else 0. *p_key is already written when the channel part fails.
int GetNote(const char* text, int* p_key, int* p_channel, int nochannel) {
  if (text == nullptr || p_key == nullptr) return 0;
  char line[200];
  // Works on a copy cut at 199 characters, so a longer text is read only up to there.
  std::snprintf(line, sizeof line, "%s", text);
  int32_t pos = 0;
  while (MySpace(line[pos])) ++pos;
  const int convention = (NoteConvention >= 0 && NoteConvention < kConventions) ? NoteConvention : ENGLISH;
  if (convention == KEYS) {
    if (!StartsWith(line + pos, KeyString)) return 0;
    pos += static_cast<int32_t>(std::strlen(KeyString));
    const int32_t k = GetInteger(1, line, &pos);
    if (k == Infpos) return 0;
    *p_key = k;
  } else {
    int pitch = -1;
    for (int p = 0; p < kPitchClasses && pitch < 0; ++p) {
      for (int second = 0; second < 2; ++second) {
        const char* name = PitchName(convention, p, second);
        const std::size_t n = std::strlen(name);
        // The digit test tells a name from a longer one that starts alike: in do#3, do is followed
        // by # and is refused, and the search goes on to do#.
        if (std::strncmp(line + pos, name, n) == 0 && IsDigit(line[pos + n])) {
          pitch = p;
          pos += static_cast<int32_t>(n);
          break;
        }
      }
    }
    if (pitch < 0) return 0;
    long base;
    // Three zeros are tested before two, since do000 also begins with 00 and would come out an
    // octave too high. Both are tested before GetInteger, which would read them as a plain 0.
    if (convention == FRENCH && StartsWith(line + pos, "000")) {
      base = 0;
      pos += 3;
    } else if (convention == FRENCH && StartsWith(line + pos, "00")) {
      base = 12;
      pos += 2;
    } else if (convention != FRENCH && StartsWith(line + pos, "00")) {
      base = 0;
      pos += 2;
    } else {
      const int32_t o = GetInteger(1, line, &pos);
      if (o == Infpos) return 0;
      // Undoes FormatNote's octave: C4 gives 12 * (4 + 1) = 60 and do3 gives 12 * (3 + 2) = 60.
      base = 12L * (o + (convention == FRENCH ? 2 : 1));
    }
    *p_key = static_cast<int>(base + pitch + C4key - 60);
  }
  // Whatever follows the octave is then ignored.
  if (nochannel) return 1;
  while (MySpace(line[pos])) ++pos;
  static const char kChannel[] = "channel";
  // Compared without regard to case. A text that ends early fails here, as its closing zero
  // matches no letter.
  for (int i = 0; kChannel[i] != '\0'; ++i, ++pos)
    if (UpperCase(line[pos]) != UpperCase(kChannel[i])) return 0;
  while (line[pos] != '\0' && !IsDigit(line[pos])) ++pos;
  const int32_t c = GetInteger(1, line, &pos);
  // A caller that asks for the channel must give a place for it; a null pointer counts as a
  // failure.
  if (c == Infpos || p_channel == nullptr) return 0;
  *p_channel = c;
  return 1;
}
