#include "grammar/terminals.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/alphabet.h"
#include "grammar/compile_errors.h"
#include "grammar/homomorphisms.h"
#include "grammar/name_tables.h"
#include "grammar/time_patterns.h"
#include "midi/note_name_lookup.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "soundobjects/prototype_store.h"

CStringTable p_Vok;
int32_t Jfunc;

const char* const NilString[kNilStrings] = {"nil", "lambda", "empty", "null"};

namespace {

// ---- Character classes ----------------------------------------------------------

struct Classes {
  std::array<bool, 256> first{}, next{}, word{};
};

constexpr void Range(std::array<bool, 256>& a, int from, int to) {
  for (int c = from; c <= to; ++c) a[c] = true;
}

constexpr Classes MakeClasses() {
  Classes k;
  auto& f = k.first;
  Range(f, 'A', 'Z');
  Range(f, 'a', 'z');
  f[0x23] = f[0x27] = true;
  Range(f, 0x80, 0x9F);
  f[0xA7] = f[0xAE] = f[0xAF] = true;
  Range(f, 0xB4, 0xB9);
  Range(f, 0xBD, 0xBF);
  f[0xC4] = f[0xC6] = true;
  Range(f, 0xCB, 0xCF);
  f[0xD8] = true;

  auto& n = k.next;
  n = f;
  Range(n, '0', '9');
  for (int c : {0x22, 0x24, 0x25, 0x2D, 0x40, 0x60}) n[c] = true;
  Range(n, 0xA0, 0xA4);
  Range(n, 0xA8, 0xAD);
  Range(n, 0xB0, 0xB3);
  for (int c : {0xBB, 0xBC, 0xC0, 0xC1, 0xC3, 0xC7, 0xC8}) n[c] = true;
  Range(n, 0xD2, 0xD7);

  // Words: no control character, no separator, and of the ASCII punctuation only a few.
  auto& w = k.word;
  Range(w, 0x21, 0x7E);
  Range(w, 0x80, 0xFF);
  w[0xCA] = false;
  for (int c = 0x21; c <= 0x7E; ++c) {
    const bool punctuation = (c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || c >= 0x7B;
    if (punctuation) w[c] = false;
  }
  for (int c : {0x22, 0x23, 0x24, 0x25, 0x27, 0x2D, 0x40, 0x5C, 0x5F}) w[c] = true;
  return k;
}

constexpr Classes kClasses = MakeClasses();

// ---- Simple notes ---------------------------------------------------------------

constexpr int32_t kNotFound = -1;

// 16384 + key when the name begins with a note name of the current convention that
// no digit follows; kNotFound; ABORT for a key out of range.
int32_t SimpleNote(const std::string& name) {
  int32_t n = 0;
  const char* note = nullptr;
  const int k = FindNoteName(name.c_str(), &n, &note);
  if (k < 0) return kNotFound;
  const int32_t key = k + C4key - 60;
  if (key < 0 || key >= kNoteCount) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "Simple note ‘%s’ is out of range. (May be check “Tuning”)"_mr, note);
    Alert1(text);
    ShowFloatingDialog(FloatingDialog::Tuning, true);
    return ABORT;
  }
  return kSimpleNoteBase + key;
}

// The text of a name handle, never read past its block.
std::string NameText(CStringHandle h) {
  const int32_t size = HandleCount(h);
  int32_t n = 0;
  while (n < size && (*h)[n] != '\0') ++n;
  return std::string(*h, static_cast<std::size_t>(n));
}

// The name handle holds exactly text; compared in place, since a lookup runs over
// every terminal.
bool HoldsName(CStringHandle h, const std::string& text) {
  const std::size_t n = text.size();
  if (static_cast<std::size_t>(HandleCount(h)) <= n) return false;
  const char* name = *h;
  return name[n] == '\0' && name[0] == text[0] && std::memcmp(name, text.data(), n) == 0;
}

// "_" and "-" are made by name at indexes 0 and 1 before any other terminal.
bool IsBuiltInAt(const std::string& name, int32_t index) {
  return (index == 0 && name == "_") || (index == 1 && name == "-");
}

// Appends "\r" and the name of a grammar's new terminal at the end of the Alphabet
// window; the document's changed flag stays as it was.
void AppendToAlphabetWindow(const std::string& name) {
  TextHandle th = TEH[wAlphabet];
  if (th == nullptr) return;
  const int dirty = Dirty[wAlphabet];
  const int32_t end = GetTextHandleLength(th);
  SelectBehind(end, end, th);
  const std::string line = "\r" + name;
  PrintBehind(wAlphabet, line.c_str());
  Dirty[wAlphabet] = dirty;
}

// ---- Object codes -----------------------------------------------------------------

// The object code that the terminal (or time pattern) of this index gets: terminals
// come first, the time patterns follow them, and the codes from kSimpleNoteBase on
// are simple notes. The compiled patterns move up as terminals are added.
int32_t ObjectCodeOf(int32_t index, int pattern) {
  if (pattern) return Jvok + index;
  return index + (CompiledPt ? Jpatt : 0);
}

// Tells why the name got no index: its object code would read as a note.
void ReportNoObjectCode(const std::string& name, int pattern) {
  const bool patterns = pattern || (CompiledPt && Jpatt > 0);
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "\rCan't create %s ‘%.40s’: the alphabet and the grammar may name at most %ld %s\r"_mr,
                pattern ? "time pattern" : "terminal", name.c_str(), static_cast<long>(kMaxTerminals - 2),
                patterns ? "terminal symbols and time patterns" : "terminal symbols");
  Print(wTrace, line);
}

}  // namespace

int OkVokChar(char c) { return kClasses.first[static_cast<unsigned char>(c)] ? 1 : 0; }
int OkVokChar2(char c) { return kClasses.next[static_cast<unsigned char>(c)] ? 1 : 0; }
int OkChar(char c) { return kClasses.word[static_cast<unsigned char>(c)] ? 1 : 0; }

void InitTerminalGlobals() {
  p_Vok = nullptr;
  Jvok = 0;
  Jfunc = 0;
}

ReturnCode MakeTerminalRoom(int32_t n) {
  const int32_t before = p_Vok == nullptr ? 0 : HandleCount(p_Vok);
  bool grew = before < n;
  if (GrowTableTo(&p_Vok, n, [](int32_t) { return CStringHandle{nullptr}; }) != OK) return ABORT;
  const int32_t homos = p_Image == nullptr ? 0 : HandleCount(p_Image);
  for (int32_t h = 0; h < homos; ++h) {
    Hdl<int32_t>& image = (*p_Image)[h];
    if (image == nullptr || HandleCount(image) < n) grew = true;
    if (GrowTableTo(&image, n, [](int32_t i) { return i; }) != OK) return ABORT;
  }
  // The prototype slots of the time patterns follow the terminals': they move.
  if (grew) CompiledPt = 0;
  return OK;
}

ReturnCode CheckTerminalSpace() {
  if (Jvok > 0 && (p_Vok == nullptr || HandleCount(p_Vok) < Jvok)) {
    if (MakeTerminalRoom(Jvok) != OK) return ABORT;
  }
  if (Jvok <= 1) {
    Jhomo = Jvok = 0;
    for (const char* builtIn : {"_", "-"}) {
      CStringHandle name = CopyName(builtIn);
      if (name == nullptr) return ABORT;
      const int32_t r = CreateVok(1, 0, name, 0, 0, 0);
      MyDisposeHandle(&name);
      if (r < 0) return ABORT;
    }
  }
  return OK;
}

int32_t CreateVok(int resetobjects, int notes, CStringHandle name, int countonly, int append, int pattern) {
  int32_t& count = pattern ? Jpatt : Jvok;
  if (countonly) {
    ++count;
    return 0;
  }
  if (name == nullptr || *name == nullptr) return ABORT;
  const std::string text = NameText(name);

  for (const char* reserved : NilString) {
    if (text == reserved) {
      ShowError(54, 0, 0);
      return ABORT;
    }
  }

  const CStringTable table = pattern ? p_Patt : p_Vok;
  const int32_t slots = table == nullptr ? 0 : HandleCount(table);
  const int32_t known = count < slots ? count : slots;
  for (int32_t i = 0; i < known; ++i) {
    CStringHandle entry = (*table)[i];
    if (entry == nullptr || !HoldsName(entry, text)) continue;
    if (!pattern) return i;
    const std::string line = "\rCan't accept " + text + "\r";
    Print(wTrace, line.c_str());
    ShowError(48, 0, 0);
    return ABORT;
  }

  if (notes && !pattern) {
    const int32_t note = SimpleNote(text);
    if (note != kNotFound) return note;
  }

  // A terminal created before the alphabet space exists needs "_" and "-" first.
  if (!pattern && count < 2 && !IsBuiltInAt(text, count)) {
    if (CheckTerminalSpace() != OK) return ABORT;
  }
  const int32_t index = count;
  if (ObjectCodeOf(index, pattern) >= kMaxTerminals) {
    ReportNoObjectCode(text, pattern);
    return ABORT;
  }
  if (resetobjects) ObjectTry = ObjectMode = 0;
  int alphabetDirty = 0, patternsCompiled = 0;
  if (append && !pattern) {
    if (ReleaseObjectPrototypes() != OK) return ABORT;
    alphabetDirty = Dirty[wAlphabet];
    patternsCompiled = CompiledPt;
  }
  // Room first, whoever calls: the new name is then counted exactly once.
  if ((pattern ? MakePatternRoom(index + 1) : MakeTerminalRoom(index + 1)) != OK) return ABORT;
  CStringHandle copy = CopyName(text.c_str());
  if (copy == nullptr) return ABORT;
  CStringHandle& slot = (*(pattern ? p_Patt : p_Vok))[index];
  MyDisposeHandle(&slot);   // a name left behind by an earlier table
  slot = copy;
  count = index + 1;
  if (pattern) {
    (*p_Ppatt)[index] = (*p_Qpatt)[index] = 0;
    return index;
  }
  if (text == "'-->'") Jfunc = index;
  if (append) {
    AppendToAlphabetWindow(text);
    CompiledAl = 1;
    Dirty[wAlphabet] = alphabetDirty;
    CompiledPt = patternsCompiled;
    ShowMessage(1, wMessage, "New terminal symbols have been created.");
  }
  return index;
}
