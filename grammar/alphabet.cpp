/*
 * Compiles the text of the Alphabet window into a table of terminal symbols and, for each
 * homomorphism, tables that give a symbol's image. CompileAlphabet reads the same text twice
 * through ReadAlphabet: a counting pass leaves the sizes in Jvok and Jhomo, GetAlphabetSpace
 * allocates from them and sets both back, and a second pass fills the tables. In both passes
 * ReadAlphabet sorts the lines by section and hands lines of symbols to GetVoks, which cuts out
 * names with GetVok. The passes must see the same text and the counters must not be touched
 * between them, since they are sizes first and fill positions afterwards.
 */
#include "grammar/alphabet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/messages.h"
#include "core/replaced_characters.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "grammar/compile_errors.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/homomorphisms.h"
#include "grammar/name_tables.h"
#include "grammar/terminals.h"
#include "midi/orchestra_document.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "soundobjects/prototype_store.h"

namespace {

// Error numbers for ShowError. GetVoks returns some of them, and ReadAlphabet then prints the line
// and shows the error.
constexpr int kIncorrectHomomorphism = 24;
constexpr int kTerminalNameTooLong = 22;
constexpr int kSymbolTooLong = 26;
constexpr int kUnwantedCharacter = 27;

// Raised for the duration of a pass, whichever way it ends.
struct CompileGuard {
  // CompileOn is a count, not a flag, so a pass that ends inside another leaves it raised for the
  // outer one. Copying is deleted because a copy would lower it twice.
  CompileGuard() { ++CompileOn; }
  ~CompileGuard() { --CompileOn; }
  CompileGuard(const CompileGuard&) = delete;
  CompileGuard& operator=(const CompileGuard&) = delete;
};

bool BeginsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// A homomorphism line maps with "-->"; the quoted arrow is the pseudo-terminal "'-->'".
bool HasArrow(const char* line) {
  return std::strstr(line, "-->") != nullptr && std::strstr(line, "'-->'") == nullptr;
}

// The lines of the Alphabet window, comments dropped and continuations joined.
class AlphabetLines {
 public:
  AlphabetLines() : end_(GetTextLength(wAlphabet)) {}
  ~AlphabetLines() { MyDisposeHandle(&line_); }
  AlphabetLines(const AlphabetLines&) = delete;
  AlphabetLines& operator=(const AlphabetLines&) = delete;
  // 1 with the next line, 0 at the end, ABORT.
  ReturnCode Next() {
    start_ = pos_;
    // ReadLine moves pos_ and reports how much it skipped before the line. Reading from 40 with 12
    // skipped gives a start of 52, the offset that RefuseReplacedLine receives.
    const int r = ReadLine(YES, wAlphabet, &pos_, end_, &line_, &skipped_);
    start_ += skipped_;
    return r;
  }
  // The text belongs to this object, and the next call to Next may replace it.
  const char* Line() const { return *line_; }
  int32_t Start() const { return start_; }   // the line's offset in the text

 private:
  int32_t pos_ = 0, end_ = 0, skipped_ = 0, start_ = 0;
  CStringHandle line_ = nullptr;
};

void PrintOffendingLine(const char* line) {
  const std::string s = std::string("??? ") + line + "\r";
  Print(wTrace, s.c_str());
}

// Reads the documents that the alphabet names, each when its name changed.
void TakeUpLinkedDocuments() {
  GetMiName();
  GetKbName(wAlphabet);
  char name[kFileNameSize];
  // The first of the three windows that names such a document wins; the names in the later ones
  // are not looked at.
  for (int w : {wAlphabet, wData, wGrammar}) {
    if (GetLinkedFileName(w, wCsoundInstruments, name)) {
      GetCsName(w);
      break;
    }
  }
  for (int w : {wAlphabet, wData, wGrammar}) {
    if (GetLinkedFileName(w, wMIDIorchestra, name)) {
      GetFileNameAndLoadIt(wMIDIorchestra, w, LoadMIDIorchestra);
      break;
    }
  }
}

void ReleaseImageTable(Hdl<Hdl<int32_t>>* p_table) {
  if (*p_table == nullptr) return;
  const int32_t n = HandleCount(*p_table);
  // The inner handles go first, because the outer table holds the pointers to them.
  for (int32_t h = 0; h < n; ++h) MyDisposeHandle(&(**p_table)[h]);
  MyDisposeHandle(p_table);
}

ReturnCode CreateBuiltIn(const char* s) {
  CStringHandle name = CopyName(s);
  if (name == nullptr) return ABORT;
  const int32_t r = CreateVok(1, 0, name, 0, 0, 0);
  MyDisposeHandle(&name);
  return r < 0 ? ABORT : OK;
}

}  // namespace

void InitAlphabetGlobals() {
  // With NoAlphabet set, CompileAlphabet does not try to load a file for an empty window.
  CompiledAl = 0;
  NoAlphabet = 1;
}

ReturnCode CompileAlphabet() {
  N_err = 0;
  if (GetTuning() != OK || ReleaseObjectPrototypes() != OK) return ABORT;
  ShowMessage(1, wMessage, "Compiling alphabet…"_mr);
  int result = 0;
  if (!NoAlphabet && IsEmpty(wAlphabet) && LoadAlphabet(-1, nullptr) != OK) {
    // Any failure leaves the alphabet uncompiled: the tables of an earlier text go too.
    ReleaseAlphabetSpace();
    result = 0;
  } else {
    TakeUpLinkedDocuments();
    ReleaseAlphabetSpace();
    Jhomo = 0;
    // Two places are counted beforehand for the built-in symbols "_" and "-", which
    // GetAlphabetSpace creates ahead of those in the text.
    Jvok = 2;
    result = ReadAlphabet(1);
    if (result != 1) {
      // The tables were released just above and nothing has been allocated since, so only the
      // counters need clearing.
      Jhomo = Jvok = 0;
    } else {
      VoksInGrammar = AddVoksInGrammar();
      // Symbols that come from the grammar need room in the same table: 2 built in, 3 counted in
      // the text and 4 from the grammar make 9 slots.
      Jvok += VoksInGrammar;
      result = GetAlphabetSpace();
      if (result == OK) result = ReadAlphabet(0);
      if (result == OK) {
        CompiledAl = 1;
        return OK;
      }
      // A failure here can leave the tables partly filled, so they are dropped with their
      // counters.
      ReleaseAlphabetSpace();
    }
  }
  QMActivateWindow(-10, wTrace);
  ShowMessage(1, wMessage, "Can't compile alphabet");
  return result;
}

ReturnCode ReadAlphabet(int countonly) {
  const CompileGuard guard;
  bool homomorphisms = false;
  {
    // Looks ahead through the text for an arrow, since the reading of the very first line depends
    // on it: with homomorphisms it is a section label, without them it holds terminals.
    AlphabetLines lines;
    int r = 0;
    while (!homomorphisms && (r = lines.Next()) == 1) homomorphisms = HasArrow(lines.Line());
    if (!homomorphisms && r == ABORT) return ABORT;
  }

  static const char* const kHeaderPrefixes[] = {"-in.", "-gl.", "-mi.", "-kb.", "-cs.", "-or.", "-tb."};
  bool headerSeen[std::size(kHeaderPrefixes)] = {};
  bool inPatterns = false;   // inside the time-pattern section
  bool labelled = false;     // the current homomorphism section has its label
  bool sectionMaps = false;  // a line of the current section maps with "-->"
  AlphabetLines lines;
  int r = 0;
  while ((r = lines.Next()) == 1) {
    const char* line = lines.Line();
    if (line[0] == '\0') continue;
    if (inPatterns) {
      // The closing "--" line is consumed here, so it does not also end a homomorphism section.
      if (BeginsWith(line, "--")) inPatterns = false;
      continue;
    }
    if (RefuseReplacedLine(wAlphabet, lines.Start(), line)) {
      ++N_err;
      continue;
    }
    bool header = false;
    for (std::size_t k = 0; k < std::size(kHeaderPrefixes) && !header; ++k) {
      // Each prefix is accepted as a header once; a second line with the same prefix is read as
      // ordinary alphabet text.
      if (!headerSeen[k] && BeginsWith(line, kHeaderPrefixes[k])) header = headerSeen[k] = true;
    }
    if (header) continue;
    if (!countonly) {
      const int stop = PollCompileInterrupt();
      if (stop != 0) return stop;
    }
    if (std::strcmp(line, "TIMEPATTERNS:") == 0) {
      inPatterns = true;
      continue;
    }
    // In a text such as "h", "a --> b", "-----", "k", "c --> d", the lines h and k are labels: one
    // is expected at the start and again after each "--" line.
    if (homomorphisms && !labelled) {
      if (HasArrow(line)) {
        const std::string s = std::string("??? ") + line + "  This line is expected to contain a homomorphism label only.\r";
        Print(wTrace, s.c_str());
        ++N_err;
        return ABORT;
      }
      const int code = GetHomomorph(line, countonly);
      if (code > 0) {
        ++N_err;
        PrintOffendingLine(line);
        // Unless ShowError asks to stop, reading goes on, so that one pass can report several
        // errors. N_err makes the pass fail at its end.
        if (ShowError(code, 0, 0)) return ABORT;
      }
      labelled = true;
      sectionMaps = false;
      continue;
    }
    if (!BeginsWith(line, "--")) {
      const int images = HasArrow(line) ? 1 : 0;
      if (images) sectionMaps = true;
      const int code = GetVoks(line, countonly, images);
      if (code != 0) {
        ++N_err;
        if (code == ABORT) return ABORT;
        PrintOffendingLine(line);
        if (ShowError(code, 0, 0)) return ABORT;
      }
      continue;
    }
    // A line beginning "--" ends a homomorphism section.
    if (homomorphisms) {
      if (!sectionMaps) {
        Print(wTrace, "Error in alphabet: section should contain the definition of an homomorphism.\r");
        ++N_err;
        return ABORT;
      }
      labelled = false;
    }
  }
  if (r == ABORT) return ABORT;
  // The two built-in symbols alone do not make an alphabet.
  NoAlphabet = Jvok < 3 ? 1 : 0;
  if (N_err > 0) {
    if (ScriptExecOn) Print(wTrace, "Alphabet is incorrect…\r"_mr);
    else Alert1("Alphabet is incorrect…"_mr);
    return 0;
  }
  return 1;
}

// Reads the names on one line, either a plain list or, with images set, a chain of mappings.
// Returns 0 when the line is accepted, ABORT, or an error number for the caller to show.
int GetVoks(const char* line, int countonly, int images) {
  if (line == nullptr) return 0;
  const int32_t length = static_cast<int32_t>(std::strlen(line));
  int32_t prev = 0;
  int32_t pos = 0;
  while (pos < length) {
    const int32_t n = GetVok(line, &pos);
    if (n > kMaxTerminalName) {
      char text[kMessageSize];
      std::snprintf(text, sizeof text, "\rMaximum length: %ld chars.\r", static_cast<long>(kMaxTerminalName));
      Print(wTrace, text);
      ShowError(kTerminalNameTooLong, 0, 0);
      return kSymbolTooLong;
    }
    if (n < 0) return kUnwantedCharacter;
    const char after = line[pos + n];
    // A name must be followed by a blank or the end of the line: in "'x'y" the name is 3
    // characters long and the y after it is refused.
    if (after != '\0' && !MySpace(after)) {
      char text[kMessageSize];
      std::snprintf(text, sizeof text, "Can't accept character ‘%c’ in alphabet\r"_mr, after);
      Print(wTrace, text);
      return ABORT;
    }
    CStringHandle name = CopyNameOf(line + pos, n);
    if (name == nullptr) return ABORT;
    const int32_t symbol = CreateVok(1, 1, name, countonly, 0, 0);
    MyDisposeHandle(&name);
    if (symbol < 0 || symbol >= kSimpleNoteBase + 128) return ABORT;
    // Here prev is the symbol left of the arrow, 0 while there is none. "a --> b --> c" stores b
    // as the image of a, then c as the image of b, in the homomorphism labelled last, Jhomo - 1.
    if (!countonly && images && prev > 0 && Jhomo > 0) {
      const int32_t h = Jhomo - 1;
      if (prev >= kSimpleNoteBase) {
        // Simple notes have a table of their own, indexed from kSimpleNoteBase: the image of note
        // kSimpleNoteBase + 60 goes to slot 60.
        if (p_NoteImage != nullptr && h < HandleCount(p_NoteImage) && (*p_NoteImage)[h] != nullptr &&
            prev - kSimpleNoteBase < HandleCount((*p_NoteImage)[h]))
          (*(*p_NoteImage)[h])[prev - kSimpleNoteBase] = symbol;
      } else if (p_Image != nullptr && h < HandleCount(p_Image) && (*p_Image)[h] != nullptr &&
                 prev < HandleCount((*p_Image)[h])) {
        (*(*p_Image)[h])[prev] = symbol;
      }
    }
    pos += n;
    while (MySpace(line[pos])) ++pos;
    if (pos >= length) return 0;
    prev = symbol;
    if (!images) continue;
    if (std::strncmp(line + pos, "-->", 3) != 0) {
      Print(wTrace, "'-->' not found!\r");
      return kIncorrectHomomorphism;
    }
    pos += 3;
    // At least two characters must follow the arrow, so "a --> b" passes and "a -->b" does not.
    if (length - pos < 2) return kIncorrectHomomorphism;
  }
  return 0;
}

// Moves *p_pos past blanks to the name and returns its length, or -1 if there is none. From 0 in "
// abc d" it sets the position to 2 and returns 3. A length is at least 1, so the loop in GetVoks
// advances.
int GetVok(const char* line, int32_t* p_pos) {
  if (line == nullptr || p_pos == nullptr) return -1;
  int32_t pos = *p_pos;
  while (MySpace(line[pos])) ++pos;
  *p_pos = pos;
  if (line[pos] == '\0') return -1;
  int32_t i = pos + 1;
  bool refused = false;
  // A quoted name may contain blanks, and both quotes count in its length: "'a b'" gives 5.
  // Without a closing quote it runs to the end of the line.
  if (line[pos] == '\'') {
    while (line[i] != '\0' && line[i] != '\'') ++i;
    if (line[i] == '\'') ++i;
    return i - pos;
  }
  if (OkVokChar(line[pos])) {
    while (OkVokChar2(line[i])) {
      // A hyphen inside an unquoted name refuses the whole word: "ab-c" stops at the hyphen, is
      // quoted in full in the message and gives -1.
      if (line[i] == '-') {
        Print(wTrace, "Found '-' in terminal symbol\r");
        refused = true;
        break;
      }
      ++i;
    }
    if (!refused) return i - pos;
  }
  int32_t e = pos;
  while (line[e] != '\0' && !IsWhiteSpace(line[e]) && !MySpace(line[e]) && e - pos < 200) ++e;
  const std::string text = "Can't make sense of “"_mr + std::string(line + pos, static_cast<std::size_t>(e - pos)) +
                           "”\r"_mr;
  Print(wTrace, text.c_str());
  return -1;
}

ReturnCode GetAlphabetSpace() {
  // Needs the counts of the first pass, built-in symbols included, and the homomorphism tables
  // already released; otherwise the old ones would be overwritten and lost.
  if (Jvok <= 1 || p_Image != nullptr || p_NoteImage != nullptr || p_Homo != nullptr) {
    if (Beta) Alert1("Err. GetAlphabetSpace()");
    return ABORT;
  }
  ReleaseNameTable(&p_Vok);
  p_Vok = GiveSpaceFor<CStringHandle>(Jvok);
  if (p_Vok == nullptr) return ABORT;
  for (int32_t i = 0; i < Jvok; ++i) (*p_Vok)[i] = nullptr;
  if (Jhomo > 0) {
    p_Homo = GiveSpaceFor<HomoName>(Jhomo);
    p_Image = GiveSpaceFor<Hdl<int32_t>>(Jhomo);
    p_NoteImage = GiveSpaceFor<Hdl<int32_t>>(Jhomo);
    if (p_Homo == nullptr || p_Image == nullptr || p_NoteImage == nullptr) return ABORT;
    for (int32_t h = 0; h < Jhomo; ++h) {
      (*p_Homo)[h][0] = '\0';
      (*p_Image)[h] = (*p_NoteImage)[h] = nullptr;
    }
    // Both tables start as the identity, so a symbol without a mapping line is its own image: slot
    // 5 holds 5, and note slot 60 holds kSimpleNoteBase + 60.
    for (int32_t h = 0; h < Jhomo; ++h) {
      Hdl<int32_t> image = GiveSpaceFor<int32_t>(Jvok);
      if (image == nullptr) return ABORT;
      for (int32_t i = 0; i < Jvok; ++i) (*image)[i] = i;
      (*p_Image)[h] = image;
      Hdl<int32_t> notes = GiveSpaceFor<int32_t>(128);
      if (notes == nullptr) return ABORT;
      for (int32_t k = 0; k < 128; ++k) (*notes)[k] = kSimpleNoteBase + k;
      (*p_NoteImage)[h] = notes;
    }
  }
  // The sizes have served their purpose. The second pass counts again from zero, with the built-in
  // symbols taking the first places.
  Jvok = Jhomo = 0;
  if (CreateBuiltIn("_") != OK || CreateBuiltIn("-") != OK) return ABORT;
  return OK;
}

ReturnCode ReleaseAlphabetSpace() {
  // The compiled flags fall before anything is freed, so even the early return below leaves
  // nothing marked as compiled.
  CompiledGl = CompiledGr = CompiledAl = 0;
  NoAlphabet = 1;
  Jfunc = 0;
  ReleaseNameTable(&p_Vok);
  if (DoSystem() != OK) return ABORT;
  ReleaseImageTable(&p_Image);
  ReleaseImageTable(&p_NoteImage);
  MyDisposeHandle(&p_Homo);
  Jhomo = Jvok = 0;
  return OK;
}
