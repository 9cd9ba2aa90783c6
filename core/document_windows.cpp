/*
 * Keeps the documents' links in two forms at once: the file names held in FileName, and the header
 * lines inside the window texts that name those files. Naming a document writes its line into the
 * texts that refer to it, and forgetting it takes the line out; reading goes the other way, from a
 * text's header lines through a small cache into FileName, after which the linked document is
 * opened or marked as not loaded. Clearing a window, marking it changed and titling it share the
 * same Dirty, Created, Compiled and Loaded flags, so the order in which a step edits a text and
 * sets its flags matters.
 */
#include "core/document_windows.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/dialog_items.h"
#include "core/document_loaders.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/file_name_length.h"
#include "core/file_types.h"
#include "core/keyboard_document.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/time_base_document.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/windows.h"

namespace {

constexpr int kCsoundFileField = 44;   // the prototype editor's field naming the Csound instruments

bool BeginsIgnoringCase(const char* s, const char* prefix) {
  for (; *prefix != '\0'; ++s, ++prefix)
    if (UpperCase(*s) != UpperCase(*prefix)) return false;
  return true;
}

bool BeginsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool IsLineEndChar(char c) { return c == '\r' || c == '\n'; }

// A line of a window text: [start, end) without its line end, next after it.
struct TextLine {
  // end equals next only for a last line without line end. For "ab\r\ncd" the first line has start
  // 0, end 2, next 4, and the second has start 4, end 6, next 6.
  std::size_t start = 0, end = 0, next = 0;
};

// The first line of text that begins with prefix and passes accept; false when none.
template <class Accept>
bool FindLine(const std::string& text, const std::string& prefix, Accept accept, TextLine* out) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsLineEndChar(text[end])) ++end;
    std::size_t next = end;
    // CR LF counts as one line end and is skipped whole; otherwise the LF would show up as an
    // empty line of its own, and removing a line would leave it behind.
    if (next < text.size()) next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    if (text.compare(start, prefix.size(), prefix) == 0 && accept(text.substr(start, end - start))) {
      *out = TextLine{start, end, next};
      return true;
    }
    if (end >= text.size()) break;
    start = next;
  }
  return false;
}

bool IsPlaceholderMark(char c) { return c == '<' || c == '\xDC'; }   // '<' or '‹'

// Takes 64 bits so that a text offset plus a length difference can't overflow before it is brought
// into range.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v); }

// The compiled flag that a changed header line must not disturb.
int* CompiledFlagOf(int w) {
  // Callers save the flag through this pointer before editing and put it back afterwards, since
  // UpdateDirty sets it to 0; null means that the window has no flag to keep.
  if (w == wGrammar) return &CompiledGr;
  if (w == wAlphabet) return &CompiledAl;
  return nullptr;
}

void StoreName(int kind, const char* name) { std::snprintf(FileName[kind], sizeof FileName[kind], "%s", name); }

// The name of kind linked by w's text when it differs from the one held; stored. true then.
bool NewLinkedName(int kind, int w, char (&name)[kFileNameSize]) {
  // An unchanged name gives false, which is what stops a linked document from being loaded again
  // each time its text is read. The new name is stored before anything is opened because
  // OpenLinkedDocument takes the name from FileName.
  if (!GetLinkedFileName(w, kind, name)) return false;
  if (std::strcmp(name, FileName[kind]) == 0) return false;
  StoreName(kind, name);
  return true;
}

// Opens the linked document of kind: in its folder, else located by the user. 1 opened.
int OpenLinkedDocument(int kind, int16_t* refnum) {
  *refnum = -1;
  plat::FSSpec spec;
  const int err = MakeNamedFileSpec(TheVRefNum[kind], WindowParID[kind], FileName[kind], &spec);
  if (err == 0 && MyOpen(&spec, plat::fsRdPerm, refnum) == 0) return 1;
  if (err == plat::bdNamErr) return 0;   // refused, and told: nothing is offered in its place
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[kind]);
  return CheckFileName(kind, name, &spec, refnum, gFileType[kind], 1) == 1 ? 1 : 0;
}

// The windows whose texts receive (or lose) the header line of w.
struct Receivers {
  int count = 0;
  int w[3] = {};
};

// Writing and removing differ on purpose of the table: a keyboard's line is written into the data
// and the alphabet but also removed from the grammar, and a prototypes line is written into the
// alphabet alone but removed from all three texts. A window not listed gets a count of 0, so the
// callers' loops do nothing.
Receivers ReceiversOf(int w, bool removing) {
  switch (w) {
    case wAlphabet: case wGlossary: case wInteraction: case wTimeBase: case wBuffer:
      return {2, {wGrammar, wData}};
    case wSettings:
      // Only the project reset takes the settings line away.
      return removing ? Receivers{} : Receivers{2, {wGrammar, wData}};
    case wKeyboard:
      return removing ? Receivers{3, {wAlphabet, wData, wGrammar}} : Receivers{2, {wData, wAlphabet}};
    case wPrototypes:
      return removing ? Receivers{3, {wAlphabet, wData, wGrammar}} : Receivers{1, {wAlphabet}};
    case wCsoundInstruments: case wMIDIorchestra:
      return {3, {wGrammar, wData, wAlphabet}};
    default:
      return {};
  }
}

void ShowCsoundFileName(const char* name) {
  if (gpDialogs[wPrototypes] != nullptr) SetField(gpDialogs[wPrototypes], wPrototypes, kCsoundFileField, name);
}

// The window-menu entry of w: its menu and item, or false for a window without one.
bool MenuEntryOf(int w, int16_t* menu, int* item) {
  // The items are positions in their menus, so inserting or moving a menu entry means changing the
  // numbers here too.
  static const struct {
    int w;
    int16_t menu;
    int item;
  } kEntries[] = {{wGrammar, 136, 1},     {wAlphabet, 136, 2},  {wData, 136, 3},
                  {wPrototypes, 136, 5},  {wTimeBase, 136, 6},  {wInteraction, 136, 7},
                  {wScript, 136, 8},      {wGlossary, 136, 9},  {wKeyboard, 136, 10},
                  {wMIDIorchestra, 135, 10}, {wCsoundInstruments, 135, 11}};
  for (const auto& e : kEntries)
    if (e.w == w) {
      *menu = e.menu;
      *item = e.item;
      return true;
    }
  return false;
}

void SetTitle(int w, const char* title) {
  if (Window[w] != nullptr && title != nullptr && title[0] != '\0') plat::SetWTitle(Window[w], title);
}

void ShowSaveSettingsItem() {
  plat::MenuHandle file = plat::GetMenuHandle(129);
  if (file == nullptr) return;
  std::string text = "Save settings";
  // Both conditions are needed: a settings name taken from a header line is stored while Created
  // is still 0, and the item keeps its general wording until the settings exist.
  if (Created[wSettings] && FileName[wSettings][0] != '\0') {
    char item[kMessageSize];
    std::snprintf(item, sizeof item, "Save ‘%s’"_mr, FileName[wSettings]);
    text = item;
  }
  plat::SetMenuItemText(file, 13, text);
}

}  // namespace

int UpdateDirty(int force, int w) {
  if (!IsWindowIndex(w)) return 1;
  // While a script runs, edits neither mark a window changed nor drop compiled results, even with
  // force set, unless ResumeStopOn is set.
  if (ScriptExecOn && !ResumeStopOn) return 1;
  // An untouched text has nothing to mark. Windows with fields go on regardless, since the
  // modification count covers the text alone.
  if (!force && Editable[w] && !HasFields[w] && TEH[w] != nullptr && TEH[w]->ModificationCount() == 0) return 1;
  switch (w) {
    case wGrammar:
      NeedAlphabet = CompiledPt = CompiledGr = 0;
      break;
    case wAlphabet:
      // A changed alphabet invalidates the glossary and grammar as well as itself, whereas a
      // changed grammar leaves the compiled alphabet and glossary valid.
      NeedAlphabet = CompiledPt = CompiledGl = CompiledGr = CompiledAl = 0;
      break;
    case wGlossary:
      CompiledGl = 0;
      // An edited glossary counts as loaded. Without this, LoadGlossary would not return early: it
      // would delete the typed text and read the file in its place.
      LoadedGl = 1;
      break;
    case wInteraction:
      CompiledIn = 0;
      LoadedIn = 1;
      break;
    case wPrototypes7:
      Hooks.ForgetCompiledCsoundScore(iProto);
      CompiledCsObjects = 0;
      break;
    case wCsoundInstruments: case wCsoundTables:
      CompiledRegressions = 0;
      Hooks.ForgetCompiledCsoundScore(iProto);
      CompiledCsObjects = 0;
      break;
    default:
      break;
  }
  // The prototype pages (and the score page) count as the prototypes, the tables as the instruments.
  const int owner = w == wPrototypes7 ? wPrototypes : FindGoodIndex(w);
  if (!IsWindowIndex(owner)) return 1;
  // Settings are marked whatever their state. Another owner is marked when it is not yet dirty, is
  // not locked, and either needs saving or has fields.
  if (owner == wSettings || (!Dirty[owner] && !LockedWindow[owner] && (NeedSave[owner] || HasFields[owner])))
    Dirty[owner] = 1;
  MaintainMenus();
  return 1;
}

namespace {

struct DefaultContent {
  std::string text;
  int32_t selStart = 0;   // -1: the end of the text
  int32_t selEnd = 0;     // -1: the end of the text
};

DefaultContent DefaultOf(int w) {
  // snprintf cuts what does not fit, so a template that grows beyond 511 bytes needs a larger
  // buffer.
  char text[512];
  switch (w) {
    case wGrammar:
      // The '<' right after each prefix marks a placeholder: LinkedNamesOf takes no name from such
      // a line and RemoveFirstLine leaves it alone, while PutFirstLine overwrites it once there is
      // a real name.
      std::snprintf(text, sizeof text,
                    "%s<alphabet>\r%s<interactive code file>\r%s<settings file>\r%s<glossary file>\r%s<time base file>\r"
                    "%s<MIDI orchestra file>\r\r// Put grammar rules here\r\rCOMMENT:\rThis is an empty grammar…"_mr,
                    "-ho.", "-in.", "-se.", "-gl.", "-tb.", "-or.");
      return {text, 0, -1};
    case wAlphabet:
      std::snprintf(text, sizeof text, "%s<sound-object file>\r%s<keyboard file>\r%s<interactive code file>\r%s<MIDI orchestra file>\r",
                    "-mi.", "-kb.", "-in.", "-or.");
      return {text, 0, -1};
    case wStartString:
      return {"S\r", -1, -1};
    case wData:
      std::snprintf(text, sizeof text,
                    "%s<alphabet>\r%s<interactive code file>\r%s<settings file>\r%s<glossary file>\r%s<time base file>\r"
                    "%s<MIDI orchestra file>\r<Generate or type items here>\r",
                    "-ho.", "-in.", "-se.", "-gl.", "-tb.", "-or.");
      return {text, 0, -1};
    case wScript:
      std::snprintf(text, sizeof text,
                    "QM2 script\r// Here you may write a script (See ‘Script’ menu) or load a ‘%s’ script file.\r"_mr, "+sc.");
      // "QM2 script" and its CR take 11 characters, so the selection starts at the second line:
      // typing replaces the explanation and keeps the script's first line. The glossary and
      // interaction texts use the same offset and must begin with the same line.
      return {text, 11, -1};
    case wGlossary:
      std::snprintf(text, sizeof text,
                    "QM2 script\r// Here you may write the glossary (‘Define…’ instructions) or load a ‘%s’ glossary file.\r"_mr,
                    "-gl.");
      return {text, 11, -1};
    case wInteraction:
      std::snprintf(text, sizeof text,
                    "QM2 script\r// Here you may write a script fixing the interactive environment (IN... instructions) or "
                    "load a ‘%s’ interactive code file.\r"_mr,
                    "-in.");
      return {text, 11, -1};
    case wCsoundTables:
      return {"f1 0 256 10 1 ; This table may be changed\r\r", 0, -1};
    default:
      return {"", 0, 0};
  }
}

void ClearText(int flag, int w) {
  TextHandle th = TEH[w];
  SelectBehind(0, GetTextHandleLength(th), th);
  th->Delete();
  SelectBehind(0, 0, th);
  WindowFullAlertLevel[w] = 0;
  ReadForm[w] = DocumentForm{};   // what is typed next has no form of its own yet
  if (flag) {
    const DefaultContent d = DefaultOf(w);
    TextInsert(d.text.data(), static_cast<int32_t>(d.text.size()), th);
    // The -1 ends of the selection can be resolved only after the insertion, from the length the
    // text then has.
    const int32_t len = GetTextHandleLength(th);
    SelectBehind(d.selStart < 0 ? len : d.selStart, d.selEnd < 0 ? len : d.selEnd, th);
  }
  if (vScroll[w]) plat::SetControlValue(vScroll[w], 0);
  SetVScroll(w);
  AdjustTextInWindow(w);
}

}  // namespace

// The save question comes before anything is erased, so when SaveCheck gives other than 1 the
// text, name and flags stay, and that result goes back to the caller. ReadKeyBoardOn and Jcontrol
// are reset even then. While a script runs there is no question and unsaved text is dropped.
ReturnCode ClearWindow(int flag, int w) {
  if (!IsWindowIndex(w)) return 0;
  ReadKeyBoardOn = 0;
  Jcontrol = -1;
  if (!ScriptExecOn) {
    const int r = SaveCheck(w);
    if (r != 1) return r;
  }
  if (Editable[w] && !LockedWindow[w] && w != wMessage && TEH[w] != nullptr) {
    // The trace keeps its text during a script, and the call still reports success.
    if (ScriptExecOn && w == wTrace) return 1;
    ClearText(flag, w);
  }
  bool skipKinds = false;
  if (GrafWindow[w]) {
    if (flag || w == wPrototypes) KillDiagrams(w);
    skipKinds = w == wPrototypes;
  }
  if (!skipKinds) {
    switch (w) {
      case wGrammar:
        NeedAlphabet = CompiledGr = 0;
        break;
      case wAlphabet:
        NeedAlphabet = CompiledGl = CompiledGr = CompiledAl = 0;
        if (!ScriptExecOn) {
          // The prototypes follow the alphabet, unless the user keeps them.
          if (SaveCheck(wPrototypes) == 1) {
            // This inner call ends there, since clearing the prototypes clears no further window.
            // Forgetting the name afterwards also takes the prototypes line out of the texts that
            // carry it.
            ClearWindow(0, wPrototypes);
            ForgetFileName(wPrototypes);
          } else {
            // The alphabet text has just been emptied, so the link to the prototypes that were
            // kept is written into it again.
            TellOthersMyName(wPrototypes);
          }
        }
        break;
      case wData:
        ItemNumber = 0;
        break;
      case wGlossary:
        CompiledGl = LoadedGl = 0;
        break;
      case wInteraction:
        CompiledIn = LoadedIn = 0;
        break;
      case wCsoundInstruments:
        Hooks.ClearCsoundInstruments();
        break;
      case wCsoundTables:
        Created[wCsoundInstruments] = Dirty[wCsoundInstruments] = 0;
        break;
      case wMIDIorchestra:
        Hooks.ClearOrchestra();
        break;
      default:
        break;
    }
  }
  // These come last because writing the prototypes line above may have marked the alphabet as
  // changed.
  Created[w] = 0;
  Dirty[w] = 0;
  return 1;
}

int ForgetFileName(int w) {
  if (!IsWindowIndex(w)) return 1;
  // Lines are found by prefix, not by name. Once the name is empty, SetName falls back to the
  // default title, and its tell argument has no effect because TellOthersMyName returns on an
  // empty name.
  RemoveWindowName(w);
  FileName[w][0] = '\0';
  SetName(w, 1, 1);
  Weird[w] = IsText[w] = IsHTML[w] = Created[w] = 0;
  // Put back at once, since the line above clears it when w is the tables window itself.
  IsHTML[wCsoundTables] = 1;
  ReadForm[w] = DocumentForm{};
  return 1;
}

// Without force, an unnamed window just gets its default title and its menu entry stays as it was;
// with force, the menu entry goes back to WindowName too. The loaders pass tell as 0, because
// telling edits the other texts and can mark them changed.
int SetName(int w, int force, int tell) {
  if (!IsWindowIndex(w)) return 1;
  const bool named = FileName[w][0] != '\0';
  if (force || named) {
    switch (w) {
      case wStartString: case wTrace: case wScrap: case wHelp: case wNotice: case wPrototypes7: case wCsoundTables:
        SetTitle(w, DeftName[w]);
        break;
      case wSettings:
        break;
      default: {
        SetTitle(w, named ? FileName[w] : DeftName[w]);
        int16_t menu = 0;
        int item = 0;
        if (MenuEntryOf(w, &menu, &item)) {
          if (plat::MenuHandle m = plat::GetMenuHandle(menu))
            plat::SetMenuItemText(m, item, std::string(" ") + (named ? FileName[w] : WindowName[w]));
          plat::DrawMenuBar();
        }
        break;
      }
    }
    if (w == wSettings) ShowSaveSettingsItem();
  } else if (w == wSettings) {
    ShowSaveSettingsItem();
  } else {
    SetTitle(w, DeftName[w]);
  }
  if (tell) TellOthersMyName(w);
  return 1;
}

namespace {

// Whether w's text holds nothing but header lines; false in *read when a line could
// not be read (no memory for it).
int HoldsNoContent(int w, bool* read) {
  *read = true;
  // The score page has no header lines to pass over, so one character that is not white space
  // makes it non-empty.
  if (w == wPrototypes7) {
    const std::string text = WindowText(w);
    for (char c : text)
      if (!IsWhiteSpace(c)) return 0;
    return 1;
  }
  const bool script = w == wScript || w == wGlossary || w == wInteraction;
  const int32_t end = GetTextLength(w);
  int32_t pos = 0, skipped = 0;
  CStringHandle line = nullptr;
  int empty = 1;
  ReturnCode r = OK;
  while ((r = ReadLine(YES, w, &pos, end, &line, &skipped)) == 1) {
    const char* s = *line;
    if (s[0] == '\0') continue;
    if (FindMatchingFileNamePrefix(s) >= 0) continue;
    // The script header line (the first phrase of the script instruction that begins a script).
    if (script && BeginsIgnoringCase(s, "QM2 script")) continue;
    // Nothing from this line on counts as content, so the scan stops with the answer still
    // "empty".
    if (w == wGrammar && BeginsIgnoringCase(s, "COMMENT:")) break;
    empty = 0;
    break;
  }
  *read = r != ABORT;
  MyDisposeHandle(&line);
  return empty;
}

}  // namespace

int IsEmpty(int w) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  // The menus ask at every poll: the answer is kept while the text stays as it was.
  static struct {
    // One answer is kept, so asking about two windows in turn reads the text each time. The window
    // is part of the key because the same text can be empty as a script and not as another kind;
    // -1 matches no valid window.
    uint64_t revision = 0;
    int w = -1;
    int empty = 0;
  } kept;
  const uint64_t revision = TextRevision(TEH[w]);
  if (kept.revision == revision && kept.w == w) return kept.empty;
  bool read = true;
  const int empty = HoldsNoContent(w, &read);
  // After a failed read the answer is a guess, so it is returned but not kept, and the next call
  // reads the text again.
  if (read) kept = {revision, w, empty};
  return empty;
}

// Replaces the first line that begins with prefix, placeholder or not, or inserts one at the top
// when there is none. The result is 1 even when nothing was done, so it says nothing about
// success.
int PutFirstLine(int w, const char* name, const char* prefix) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr || name == nullptr || prefix == nullptr ||
      prefix[0] == '\0')
    return 1;
  TextHandle th = TEH[w];
  const std::string p = prefix;
  // With the prefix "-gl.", the name "abc" becomes "-gl.:abc", while "-gl.abc" is written as it
  // is. LinkedNamesOf reads both back to the name given here.
  const std::string line = BeginsWith(name, p) ? std::string(name) : p + ":" + name;
  int32_t s0 = 0, s1 = 0;
  TextGetSelection(&s0, &s1, th);
  // Emptiness and the Dirty flag have to be taken before the edit, which changes both.
  const int wasEmpty = IsEmpty(w);
  const int dirty = Dirty[w];
  int* compiled = CompiledFlagOf(w);
  const int wasCompiled = compiled ? *compiled : 0;
  const std::string text = WindowText(w);
  TextLine found;
  const bool replaced = FindLine(text, p, [](const std::string&) { return true; }, &found);
  if (!replaced) {
    const std::string inserted = line + "\r";
    SelectBehind(0, 0, th);
    TextInsert(inserted.data(), static_cast<int32_t>(inserted.size()), th);
    // The selection stays on the same characters: inserting "-gl.:abc" and its CR, 9 characters,
    // moves a selection of 10 to 12 to 19 to 21.
    s0 += static_cast<int32_t>(inserted.size());
    s1 += static_cast<int32_t>(inserted.size());
  } else {
    const std::string old = text.substr(found.start, found.end - found.start);
    // The line already gives this name, so text, flags and selection stay untouched. A blank may
    // follow the name: "-gl.:abc old" matches "-gl.:abc", but "-gl.:abcd" does not.
    if (BeginsWith(old, line) && (old.size() == line.size() || old[line.size()] == ' ')) return 1;
    SelectBehind(static_cast<int32_t>(found.start), static_cast<int32_t>(found.end), th);
    TextInsert(line.data(), static_cast<int32_t>(line.size()), th);
    const int64_t delta = static_cast<int64_t>(line.size()) - static_cast<int64_t>(old.size());
    // An end of the selection at or after the line's start moves by the change in length, but
    // never before that start. When a line at 0 shrinks from 11 to 8 characters, 20 becomes 17 and
    // 2 becomes 0.
    if (s0 >= static_cast<int32_t>(found.start)) s0 = Clamp(s0 + delta, static_cast<int32_t>(found.start), INT32_MAX);
    if (s1 >= static_cast<int32_t>(found.start)) s1 = Clamp(s1 + delta, static_cast<int32_t>(found.start), INT32_MAX);
  }
  UpdateDirty(1, w);
  // A window holding nothing but header lines keeps its former Dirty state, so a link written into
  // it does not by itself call for a save.
  if (wasEmpty) Dirty[w] = dirty;
  // A changed header line does not make the grammar or alphabet recompile.
  if (replaced && compiled) *compiled = wasCompiled;
  const int32_t len = GetTextHandleLength(th);
  SelectBehind(Clamp(s0, 0, len), Clamp(s1, 0, len), th);
  return 1;
}

int RemoveFirstLine(int w, const char* prefix) {
  if (prefix == nullptr || prefix[0] == '\0' || !IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 1;
  TextHandle th = TEH[w];
  const std::string p = prefix;
  const std::string text = WindowText(w);
  TextLine found;
  // Placeholder lines are passed over and the search goes on to a line with a real name. The
  // length test comes first because a line may consist of the prefix alone.
  auto notPlaceholder = [&](const std::string& l) { return l.size() <= p.size() || !IsPlaceholderMark(l[p.size()]); };
  if (!FindLine(text, p, notPlaceholder, &found)) return 1;
  int32_t s0 = 0, s1 = 0;
  TextGetSelection(&s0, &s1, th);
  int* compiled = CompiledFlagOf(w);
  const int wasCompiled = compiled ? *compiled : 0;
  const int32_t start = static_cast<int32_t>(found.start);
  // Counts the line end as well, so no empty line remains.
  const int32_t removed = static_cast<int32_t>(found.next - found.start);
  SelectBehind(start, start + removed, th);
  th->Delete();
  // The grammar, alphabet and data are not marked changed by losing a link, and these are the
  // windows that RemoveWindowName works on.
  if (w != wGrammar && w != wAlphabet && w != wData) UpdateDirty(1, w);
  Created[w] = 0;
  if (compiled) *compiled = wasCompiled;
  // The selection keeps its place in the text that stays.
  auto moved = [&](int32_t s) { return s >= start + removed ? s - removed : s > start ? start : s; };
  // With a line at 10 and 11 characters removed, 30 becomes 19, 15 becomes 10 and 4 stays.
  s0 = moved(s0);
  s1 = moved(s1);
  if (s1 < s0) s1 = s0;
  const int32_t len = GetTextHandleLength(th);
  SetSelect(Clamp(s0, 0, len), Clamp(s1, 0, len), th);
  return 1;
}

int TellOthersMyName(int w) {
  // An empty name writes nothing and leaves old lines standing; RemoveWindowName is what takes
  // them out.
  if (!IsWindowIndex(w) || FileName[w][0] == '\0') return 1;
  const Receivers r = ReceiversOf(w, false);
  for (int i = 0; i < r.count; ++i) PutFirstLine(r.w[i], FileName[w], FilePrefix[w]);
  if (w == wCsoundInstruments) ShowCsoundFileName(FileName[w]);
  return 1;
}

int RemoveWindowName(int w) {
  if (!IsWindowIndex(w)) return 1;
  const Receivers r = ReceiversOf(w, true);
  for (int i = 0; i < r.count; ++i) RemoveFirstLine(r.w[i], FilePrefix[w]);
  if (w == wCsoundInstruments) ShowCsoundFileName("[no file]");
  return 1;
}

namespace {

// The names that a text's header lines give each kind of document, read in one pass
// and kept while the text stays as it was: opening one document asks for them kind
// by kind a score of times, of the grammar's and the data's texts in turn.
constexpr std::size_t kLinkedNameSize = 32;   // a longer name is no linked name
// An empty string in name means that the text links no document of that kind. An entry whose
// revision is 0 is free.
struct LinkedNames {
  uint64_t revision = 0;   // the text's revision when read; 0 before any
  char name[WMAX][kLinkedNameSize] = {};
  // What each header line that begins with a prefix names, in order, where that is
  // longer than a document name may be.
  std::vector<std::string> tooLong;
};

// The last texts read, kept until the project ends (ForgetLinkedNames).
LinkedNames kept[4];
// The entry to overwrite next, taken in turn 0, 1, 2, 3, 0; finding an entry does not renew it.
std::size_t oldest = 0;

// The header lines end at the first line that begins with "--"; in each, a kind's
// prefix, alone or with ':', then the name (a placeholder names nothing).
const LinkedNames& LinkedNamesOf(int w) {
  // The revision alone is the key, so this relies on two different texts not sharing one. The
  // reference returned points into kept, and a later call may refill that entry, so callers copy
  // what they need at once.
  const uint64_t revision = TextRevision(TEH[w]);
  for (const LinkedNames& k : kept)
    if (k.revision == revision) return k;
  LinkedNames& names = kept[oldest];
  oldest = (oldest + 1) % std::size(kept);
  names = LinkedNames{};
  const int32_t end = GetTextLength(w);
  int32_t pos = 0;
  char buf[200];
  while (ReadLine1(0, w, &pos, end, buf, sizeof buf) == 1) {
    if (std::strncmp(buf, "--", 2) == 0) break;
    // The first kind whose prefix the line begins with; most lines begin with none.
    const int found = FindMatchingFileNamePrefix(buf);
    if (found < 0) continue;
    // Several kinds may share a prefix, so the kinds after the first match are tried too and each
    // one that fits gets the name.
    for (int kind = found; kind < WMAX; ++kind) {
      const char* prefix = FilePrefix[kind];
      const std::size_t length = std::strlen(prefix);
      if (length == 0 || std::strncmp(buf, prefix, length) != 0) continue;
      const char next = buf[length];
      if (IsPlaceholderMark(next)) continue;
      // "-gl.:abc" names "abc"; without the colon the prefix belongs to the name, so "-gl.abc"
      // names "-gl.abc".
      const char* name = next == ':' ? buf + length + 1 : buf;
      const std::size_t size = std::strlen(name);
      // Tested for the first matching kind alone, so that a prefix shared by several kinds lists
      // the name once.
      if (kind == found && size > static_cast<std::size_t>(kMaxDocumentName)) names.tooLong.emplace_back(name);
      // The first usable name for a kind wins. An empty name or one of 32 bytes or more is passed
      // over, and a later line may still supply the name.
      if (names.name[kind][0] != '\0' || size == 0 || size >= kLinkedNameSize) continue;
      std::memcpy(names.name[kind], name, size + 1);
    }
  }
  // Set last, so that an entry still being filled has revision 0 and can't pass for a finished
  // one.
  names.revision = revision;
  return names;
}

}  // namespace

void ForgetLinkedNames() {
  for (LinkedNames& k : kept) k = LinkedNames{};
  oldest = 0;
}

int LinkedNamesKept() {
  int count = 0;
  for (const LinkedNames& k : kept) count += k.revision != 0 ? 1 : 0;
  return count;
}

int GetLinkedFileName(int w, int kind, char (&out)[kFileNameSize]) {
  // Emptied first, so out is a valid empty string whenever the result is 0.
  out[0] = '\0';
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) {
    if (Beta) Alert1("Err. GetLinkedFileName(). Bad window index.");
    return 0;
  }
  if (!IsWindowIndex(kind) || FilePrefix[kind][0] == '\0') {
    if (Beta) Alert1("Err. GetLinkedFileName(). Bad document index.");
    return 0;
  }
  const char* name = LinkedNamesOf(w).name[kind];
  if (name[0] == '\0') return 0;
  std::snprintf(out, sizeof out, "%s", name);
  return 1;
}

int TellLongLinkedNames(int w) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  int told = 0;
  // A copy: telling may change what is kept.
  const std::vector<std::string> names = LinkedNamesOf(w).tooLong;
  for (const std::string& name : names)
    if (CheckFileNameLength(name.c_str()) != OK) ++told;
  return told;
}

int GetAlphaName(int w) {
  char name[kFileNameSize];
  // When the text links no alphabet, the former name and NoAlphabet stay as they are. On success
  // the name is only stored; reading the file is left to LoadAlphabet.
  if (!GetLinkedFileName(w, wAlphabet, name)) return 0;
  StoreName(wAlphabet, name);
  NoAlphabet = 0;
  return 1;
}

int GetMiName() {
  char name[kFileNameSize];
  if (!GetLinkedFileName(wAlphabet, wPrototypes, name)) return 0;
  if (std::strcmp(name, FileName[wPrototypes]) != 0) {
    StoreName(wPrototypes, name);
    ObjectTry = ObjectMode = 0;
  }
  return 1;
}

int GetInName(int w) {
  char name[kFileNameSize];
  if (!GetLinkedFileName(w, wInteraction, name)) return 0;
  if (std::strcmp(name, FileName[wInteraction]) != 0) {
    StoreName(wInteraction, name);
    // Clearing these with the new name marks the interaction in memory as belonging to another
    // file; with an unchanged name it stays loaded and compiled.
    CompiledIn = LoadedIn = 0;
  }
  return 1;
}

int GetGlName(int w) {
  char name[kFileNameSize];
  if (!GetLinkedFileName(w, wGlossary, name)) return 0;
  if (std::strcmp(name, FileName[wGlossary]) != 0) {
    StoreName(wGlossary, name);
    // LoadGlossary returns at once while LoadedGl is set, so this is what makes it read the newly
    // named file when it is next called.
    CompiledGl = LoadedGl = 0;
  }
  return 1;
}

int GetSeName(int w) {
  char name[kFileNameSize];
  if (!GetLinkedFileName(w, wSettings, name)) return 0;
  // The name already held is passed over only while the settings are unchanged; with changes
  // pending the result is 1, and LoadGrammar then loads the settings again.
  if (std::strcmp(name, FileName[wSettings]) == 0 && !Dirty[wSettings]) return 0;
  StoreName(wSettings, name);
  Created[wSettings] = 0;
  // The settings line goes into both the grammar and the data, so the text that did not supply the
  // name now agrees with the one that did.
  TellOthersMyName(wSettings);
  return 1;
}

// Loads the keyboard when the name is new, and keeps Token consistent with having one. The result
// is LoadKeyboard's, 0 when nothing was opened, or ABORT when tokens were on with neither a link
// nor a stored name.
ReturnCode GetKbName(int w) {
  char name[kFileNameSize];
  const bool found = GetLinkedFileName(w, wKeyboard, name);
  int result = 0;
  if (found && std::strcmp(name, FileName[wKeyboard]) != 0) {
    StoreName(wKeyboard, name);
    if (!Token && !ScriptExecOn &&
        Answer("Alphabet file indicated keyboard encoding.\rType tokens instead of normal text", 'N') == YES)
      Token = 1;
    int16_t refnum = -1;
    if (OpenLinkedDocument(wKeyboard, &refnum)) result = LoadKeyboard(refnum);
  } else if (Token && !found && FileName[wKeyboard][0] == '\0') {
    if (!ScriptExecOn) Alert1("You can't use tokens (‘Misc’ menu) unless you define ‘-kb.’ file in alphabet"_mr);
    Token = 0;
    result = ABORT;
  }
  // While a document is loading, as LoadAlphabet signals through LoadOn, a missing keyboard line
  // turns tokens off even if an earlier keyboard name is still stored.
  if (LoadOn && !found) {
    Token = 0;
    MaintainMenus();
  }
  return result;
}

ReturnCode GetCsName(int w) {
  char name[kFileNameSize];
  if (!NewLinkedName(wCsoundInstruments, w, name)) return 0;
  int16_t refnum = -1;
  // Gives 0 both when there is no new name and when the file was not opened; GetFileNameAndLoadIt
  // tells the second case apart with ABORT.
  if (!OpenLinkedDocument(wCsoundInstruments, &refnum)) return 0;
  const int r = Hooks.LoadCsoundInstruments(refnum, 0);
  if (r == OK) SetName(wCsoundInstruments, 1, 0);
  return r;
}

int GetTimeBaseName(int w) {
  char name[kFileNameSize];
  if (!NewLinkedName(wTimeBase, w, name)) return 0;
  int16_t refnum = -1;
  if (!OpenLinkedDocument(wTimeBase, &refnum)) return 0;
  // LoadTimeBase's result is not passed on: 1 means that a newly named file was opened.
  LoadTimeBase(refnum);
  return 1;
}

ReturnCode GetFileNameAndLoadIt(int kind, int w, DocumentLoader loader) {
  // A missing loader is refused before the name is stored; otherwise a later call with a loader
  // would find the name unchanged and load nothing.
  if (!IsWindowIndex(kind) || loader == nullptr) return 0;
  char name[kFileNameSize];
  if (!NewLinkedName(kind, w, name)) return 0;
  int16_t refnum = -1;
  if (!OpenLinkedDocument(kind, &refnum)) return ABORT;
  const int r = loader(refnum, 0);
  // The title and menu take the name once the load has succeeded; tell is 0 because the name came
  // from a header line.
  if (r == OK) SetName(kind, 1, 0);
  return r;
}
