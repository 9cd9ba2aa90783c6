/*
 * Builds the script language's instruction table from a string list and answers the parser's
 * questions about it. LoadScriptCommands takes back the table kept by an earlier start-up, or
 * parses each string with ReadTemplate into the record its leading number picks. It then groups
 * the instructions by the first byte of their first phrase and makes ScriptLine's argument tables,
 * sized by the largest argument count. The accessors at the end read h_Script, ArgKinds and
 * Candidates, which have to describe the same load. Before a load they answer with "", 0, Text or
 * no candidates.
 */
#include "scripts/script_instructions.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/characters.h"
#include "core/kept_blocks.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/string_lists.h"
#include "core/text_editing.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "scripts/script_line.h"

Hdl<ScriptInstruction> h_Script;
Hdl<int32_t> h_ScriptIndex;
int MaxScriptInstructions;
int MaxScriptArgs;

namespace {

// Lies just past the menus 128 to 136 that script_line.cpp reads for command names, so a template
// listed in this menu is not taken there for a menu command.
constexpr int16_t kScriptMenu = 137;
// The MacRoman bytes of the guillemets, written as escapes so that the encoding of the source
// doesn't matter.
constexpr char kOpenSlot = '\xC7', kCloseSlot = '\xC8';   // '«' and '»'

// The argument-type names, in the order they are compared.
struct ArgTypeName {
  const char* name;
  ScriptArgKind kind;
};
// Text has no entry because it is what an unlisted name gets. A template's type name has been
// through Filter before it is compared, so a name added here must be spelled as Filter leaves it.
constexpr ArgTypeName kArgTypeNames[] = {
    {"int", ScriptArgKind::Int},           {"0..127", ScriptArgKind::Range0to127},
    {"1..128", ScriptArgKind::Range1to128}, {"64..95", ScriptArgKind::Range64to95},
    {"1..16", ScriptArgKind::Range1to16},   {"0..16", ScriptArgKind::Range0to16},
    {"long", ScriptArgKind::Long},         {"unsigned", ScriptArgKind::Unsigned},
    {"float", ScriptArgKind::Real},        {"double", ScriptArgKind::Real},
    {"note", ScriptArgKind::Note},         {"Kx", ScriptArgKind::Kx},
    {"Wx", ScriptArgKind::Wx},             {"variable", ScriptArgKind::Variable},
    {"AEclass", ScriptArgKind::AEclass},   {"AEID", ScriptArgKind::AEID},
    {"signature", ScriptArgKind::Signature}, {"script instruction", ScriptArgKind::ScriptInstructionLine},
};

// The match is exact, case included: "int" gives Int, while "Int" falls through to Text. A
// misspelled type therefore raises no error at loading.
ScriptArgKind KindOfTypeName(const std::string& name) {
  for (const ArgTypeName& t : kArgTypeNames)
    if (name == t.name) return t.kind;
  return ScriptArgKind::Text;
}

// The decoded argument kinds of each instruction, and the candidates of each first
// byte: what the parser reads on every line, kept beside the table it is made from.
std::vector<std::vector<ScriptArgKind>> ArgKinds;
// Indexed by the upper-cased first byte of the first phrase. The lists hold instruction numbers in
// ascending order, which decides the winner when several phrases fit a line.
std::array<std::vector<int>, 256> Candidates;

// Null stands for failed memory, even for an empty string, so callers can tell "" from a failure.
CStringHandle NewString(const std::string& s) {
  CStringHandle h = nullptr;
  return MystrcpyStringToHandle(&h, s.c_str()) == OK ? h : nullptr;
}

// Frees the strings before the tables that hold them, then zeroes the record so that ReadTemplate
// can count up from 0. On a record still empty both tables are null and nothing is freed.
void FreeRecord(ScriptInstruction* r) {
  for (CStringTable* t : {&r->phrases, &r->argtypes}) {
    if (*t == nullptr) continue;
    for (int32_t i = 0; i < HandleCount(*t); ++i) MyDisposeHandle(&(**t)[i]);
    MyDisposeHandle(t);
  }
  *r = ScriptInstruction{};
}

// The table is built once at start-up and never changed; a start-up made again
// (the tests') begins from a fresh memory layer, so the old blocks are only forgotten.
void ForgetScriptCommands() {
  // ArgKinds and Candidates keep their contents here, which is why ScriptArgKindOf and
  // ScriptCandidates test h_Script before reading them.
  h_Script = nullptr;
  h_ScriptIndex = nullptr;
}

// The table as the last start-up made it, kept in the memory layer (plat::KeepBlock)
// with the decoded kinds and candidates above: a start-up made again in the same
// process (a new input of a fuzz harness) takes it as it is while the layer holds it.
struct KeptTable {
  uint64_t generation = 0;   // plat::KeptBlocksGeneration() when made; 0: none
  int listID = 0;
  Hdl<ScriptInstruction> script = nullptr;
  Hdl<int32_t> index = nullptr;
  int count = 0, maxArgs = 0;
  int32_t bytes = 0;                // what it counts in MemoryUsed
  // Held in list order, not by instruction number, so that the menu can be rebuilt without reading
  // the string list again.
  std::vector<std::string> items;   // the Script menu's template items
};
KeptTable Kept;

void KeepTable(int listID) {
  // The phrase and type strings are separate blocks reached through each record, so they are kept
  // along with the two main handles. An instruction without arguments has a null argtypes, which
  // is skipped.
  for (int i = 0; i < MaxScriptInstructions; ++i) {
    const ScriptInstruction& r = (*h_Script)[i];
    for (CStringTable t : {r.phrases, r.argtypes})
      if (t != nullptr) KeepHandleTable(t, HandleCount(t));
  }
  KeepHandle(h_Script);
  KeepHandle(h_ScriptIndex);
  Kept.listID = listID;
  Kept.script = h_Script;
  Kept.index = h_ScriptIndex;
  Kept.count = MaxScriptInstructions;
  Kept.maxArgs = MaxScriptArgs;
  // Set last: until then the generation is the 0 that LoadScriptCommands put there, and a load
  // that stopped halfway is not taken for a kept table.
  Kept.generation = plat::KeptBlocksGeneration();
}

bool FoundKeptTable(int listID) {
  // Both must agree: the generation says the blocks are still those of the present memory layer,
  // and the list ID that they were made from the list now asked for.
  if (Kept.generation != plat::KeptBlocksGeneration() || Kept.listID != listID) return false;
  h_Script = Kept.script;
  h_ScriptIndex = Kept.index;
  MaxScriptInstructions = Kept.count;
  MaxScriptArgs = Kept.maxArgs;
  CountKeptSpace(Kept.bytes);
  // The menu is trimmed from its end down to the two fixed items, then refilled. Without the
  // trimming, a repeated start-up would list the templates twice.
  plat::MenuHandle menu = plat::GetMenuHandle(kScriptMenu);
  while (menu != nullptr && plat::CountMenuItems(menu) > 2) plat::DeleteMenuItem(menu, plat::CountMenuItems(menu));
  if (menu != nullptr)
    for (const std::string& item : Kept.items) plat::AppendMenuItem(menu, item);
  return true;
}

// Fills record n from the template text after its number: the phrases and type names
// in turn, each through the typographic filter. ABORT when memory fails.
int ReadTemplate(const std::string& body, ScriptInstruction* r, std::vector<ScriptArgKind>* kinds) {
  // The opening marks are counted first because the tables get their full size at once. The count
  // is an upper limit: two marks with nothing between them are skipped together below and give one
  // argument.
  int32_t slots = 0;
  for (char c : body)
    if (c == kOpenSlot) ++slots;
  r->phrases = GiveSpaceFor<CStringHandle>(slots + 1);
  if (r->phrases == nullptr) return ABORT;
  // The entries are nulled before any string is made: the closing loop finds the unfilled ones by
  // their null.
  for (int32_t i = 0; i <= slots; ++i) (*r->phrases)[i] = nullptr;
  if (slots > 0) {
    r->argtypes = GiveSpaceFor<CStringHandle>(slots);
    if (r->argtypes == nullptr) return ABORT;
    for (int32_t i = 0; i < slots; ++i) (*r->argtypes)[i] = nullptr;
  }
  // For "play «int» times «float»" slots is 2. The first pass stores "play" and "int", the second
  // "times" and "float", and the third skips the last '»' and stops. nphrases and nargs are then
  // 2, and the closing loop puts "" in the third phrase without counting it.
  std::size_t i = 0;
  const std::size_t end = body.size();
  for (;;) {
    while (i < end && (MySpace(body[i]) || body[i] == kCloseSlot)) ++i;
    if (i >= end) break;
    std::string phrase;
    while (i < end && body[i] != kOpenSlot) phrase += Filter(body[i++]);
    while (!phrase.empty() && MySpace(phrase.back())) phrase.pop_back();
    // The bound allows one phrase more than there are slots, which is exactly the size of the
    // table.
    if (r->nphrases <= slots) {
      if (((*r->phrases)[r->nphrases] = NewString(phrase)) == nullptr) return ABORT;
      ++r->nphrases;
    }
    while (i < end && (MySpace(body[i]) || body[i] == kOpenSlot)) ++i;
    if (i >= end) break;
    std::string type;
    while (i < end && body[i] != kCloseSlot) type += Filter(body[i++]);
    if (r->nargs < slots) {
      if (((*r->argtypes)[r->nargs] = NewString(type)) == nullptr) return ABORT;
      // Pushed in step with argtypes, so argument i has its name and its kind at the same index.
      kinds->push_back(KindOfTypeName(type));
      ++r->nargs;
    }
  }
  // An empty slot of phrases (two arguments in a row, or none after the last) reads as "".
  for (int32_t k = 0; k <= slots; ++k)
    if ((*r->phrases)[k] == nullptr && ((*r->phrases)[k] = NewString("")) == nullptr) return ABORT;
  return OK;
}

// The tables of a script line's arguments are made once for the process (a line read
// grows an argument's text, never frees it): a start-up made again for as many slots
// finds them, emptied.
struct KeptLineTables {
  int slots = 0;
  KeptBlocks blocks;
};
KeptLineTables KeptLine;

bool FoundKeptLineTables(int slots) {
  // The slot count must match exactly; a table larger than needed is not reused either.
  if (KeptLine.slots != slots || !KeptLine.blocks.Found()) return false;
  ScriptLine = ScriptLineRec{};
  // The numbers follow the order in which MakeScriptLineTables hands the blocks over: the four
  // tables first, then the texts. The texts need no reattaching, since the kept argtext table
  // still holds their handles.
  ScriptLine.argtext = reinterpret_cast<CStringTable>(KeptLine.blocks.At(0));
  ScriptLine.argint = reinterpret_cast<Hdl<int32_t>>(KeptLine.blocks.At(1));
  ScriptLine.argcode = reinterpret_cast<Hdl<uint32_t>>(KeptLine.blocks.At(2));
  ScriptLine.argreal = reinterpret_cast<Hdl<double>>(KeptLine.blocks.At(3));
  for (int i = 0; i < slots; ++i) {
    (*(*ScriptLine.argtext)[i])[0] = '\0';
    (*ScriptLine.argint)[i] = 0;
    (*ScriptLine.argcode)[i] = 0;
    (*ScriptLine.argreal)[i] = 0.;
  }
  return true;
}

ReturnCode MakeScriptLineTables(int slots) {
  if (FoundKeptLineTables(slots)) return OK;
  ScriptLine = ScriptLineRec{};
  ScriptLine.argtext = GiveSpaceFor<CStringHandle>(slots);
  ScriptLine.argint = GiveSpaceFor<int32_t>(slots);
  ScriptLine.argcode = GiveSpaceFor<uint32_t>(slots);
  ScriptLine.argreal = GiveSpaceFor<double>(slots);
  if (!ScriptLine.argtext || !ScriptLine.argint || !ScriptLine.argcode || !ScriptLine.argreal) return ABORT;
  // All text entries are nulled before the first text is allocated, so a failure partway leaves
  // nulls and not stray pointers.
  for (int i = 0; i < slots; ++i) {
    (*ScriptLine.argtext)[i] = nullptr;
    (*ScriptLine.argint)[i] = 0;
    (*ScriptLine.argcode)[i] = 0;
    (*ScriptLine.argreal)[i] = 0.;
  }
  for (int i = 0; i < slots; ++i) {
    CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(kScriptArgTextSize));
    if (h == nullptr) return ABORT;
    (*h)[0] = '\0';
    (*ScriptLine.argtext)[i] = h;
  }
  std::vector<Handle> blocks{reinterpret_cast<Handle>(ScriptLine.argtext), reinterpret_cast<Handle>(ScriptLine.argint),
                             reinterpret_cast<Handle>(ScriptLine.argcode), reinterpret_cast<Handle>(ScriptLine.argreal)};
  // The texts are separate blocks and have to be kept too, or the kept argtext table would point
  // to blocks the layer no longer holds.
  for (int i = 0; i < slots; ++i) blocks.push_back(reinterpret_cast<Handle>((*ScriptLine.argtext)[i]));
  KeptLine.slots = slots;
  KeptLine.blocks.Keep(blocks.data(), blocks.size());
  return OK;
}

}  // namespace

// Leaves Kept and KeptLine alone, so the next LoadScriptCommands can still reuse their blocks.
void InitScriptInstructionGlobals() {
  ForgetScriptCommands();
  MaxScriptInstructions = MaxScriptArgs = 0;
}

ReturnCode LoadScriptCommands(int listID) {
  ForgetScriptCommands();
  MaxScriptInstructions = MaxScriptArgs = 0;
  // On this path the string list isn't read, and ArgKinds and Candidates are still those decoded
  // with the kept table. The extra slot means there is at least one argument text even if no
  // instruction takes arguments.
  if (FoundKeptTable(listID))
    return MakeScriptLineTables(MaxScriptArgs + 1) == OK
               ? OK
               : ListError("Error string resource list ID %ld. Insufficient memory", listID, 0);
  // From here the kept table counts as gone, and the decoded vectors are emptied with it so that
  // they can't describe a different list than h_Script.
  Kept = KeptTable{};
  ArgKinds.clear();
  for (std::vector<int>& c : Candidates) c.clear();
  const int32_t before = MemoryUsed;
  const plat::StringListResource* list = plat::GetStringList(static_cast<int16_t>(listID));
  if (list == nullptr) return ListError("Error %ld loading resource string list ID %ld", plat::ResError(), listID);
  const int count = static_cast<int>(list->strings.size());
  if (count < 1 || count > 255) return ListError("Error im=%ld loading resource string list ID %ld", count, listID);
  h_Script = GiveSpaceFor<ScriptInstruction>(count);
  h_ScriptIndex = GiveSpaceFor<int32_t>(count);
  if (h_Script == nullptr || h_ScriptIndex == nullptr)
    return ListError("Error string resource list ID %ld. Insufficient memory", listID, 0);
  for (int i = 0; i < count; ++i) {
    (*h_Script)[i] = ScriptInstruction{};
    (*h_ScriptIndex)[i] = i;
  }
  MaxScriptInstructions = count;
  ArgKinds.assign(static_cast<std::size_t>(count), {});
  plat::MenuHandle menu = plat::GetMenuHandle(kScriptMenu);
  // Start-up may run again: the templates after the menu's two fixed items are made anew.
  while (menu != nullptr && plat::CountMenuItems(menu) > 2) plat::DeleteMenuItem(menu, plat::CountMenuItems(menu));
  for (int i = 0; i < count; ++i) {
    const std::string& s = list->strings[static_cast<std::size_t>(i)];
    // Takes one to four digits; a fifth makes the string faulty. In "12 play" digits is 2, n is 12
    // and the body starts at index 3, past one separator. A number with nothing after the
    // separator has an empty body.
    std::size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9' && digits < 4) ++digits;
    if (digits == 0 || (digits < s.size() && s[digits] >= '0' && s[digits] <= '9'))
      return ListError("Error loading %ldth string in resource list ID %ld", i + 1, listID);
    const int n = std::atoi(s.substr(0, digits).c_str());
    // Numbers index a table of count records, so with 10 strings 9 is the highest allowed. The
    // strings may come in any order.
    if (n >= count) return ListError("Error loading %ldth string in resource list ID %ld", i + 1, listID);
    (*h_ScriptIndex)[i] = n;
    const std::string body = digits + 1 < s.size() ? s.substr(digits + 1) : std::string();
    if (menu != nullptr) plat::AppendMenuItem(menu, body);
    Kept.items.push_back(body);
    ScriptInstruction& record = (*h_Script)[n];
    // When two strings give the same number the later one replaces the earlier. Some other number
    // then has no template, and its record stays empty.
    FreeRecord(&record);
    std::vector<ScriptArgKind>& kinds = ArgKinds[static_cast<std::size_t>(n)];
    kinds.clear();
    if (ReadTemplate(body, &record, &kinds) != OK)
      return ListError("Error string resource list ID %ld. Insufficient memory", listID, 0);
    if (record.nargs > MaxScriptArgs) MaxScriptArgs = record.nargs;
  }
  // Done after all templates are read, since they can arrive out of order; going up by n gives the
  // ascending lists. The cast to unsigned char keeps bytes above 127 from becoming negative
  // indexes. Instructions with an empty first phrase are left out.
  for (int n = 0; n < count; ++n) {
    const char* phrase = FirstPhrase(n);
    if (phrase[0] != '\0') Candidates[static_cast<unsigned char>(UpperCase(phrase[0]))].push_back(n);
  }
  // Measured before ScriptLine's tables are made, so those are not part of the figure that a later
  // reuse passes to CountKeptSpace.
  Kept.bytes = MemoryUsed - before;
  KeepTable(listID);
  if (MakeScriptLineTables(MaxScriptArgs + 1) != OK)
    return ListError("Error string resource list ID %ld. Insufficient memory", listID, 0);
  return OK;
}

int ScriptArgCount(int n) {
  if (h_Script == nullptr || n < 0 || n >= HandleCount(h_Script)) return 0;
  return (*h_Script)[n].nargs;
}

// The result points into the table's own block and is not a copy, so callers must not change or
// free it.
const char* ScriptPhrase(int n, int i) {
  if (h_Script == nullptr || n < 0 || n >= HandleCount(h_Script)) return "";
  const ScriptInstruction& r = (*h_Script)[n];
  if (r.phrases == nullptr || i < 0 || i >= HandleCount(r.phrases) || (*r.phrases)[i] == nullptr) return "";
  return *(*r.phrases)[i];
}

const char* FirstPhrase(int n) { return ScriptPhrase(n, 0); }

ScriptArgKind ScriptArgKindOf(int n, int i) {
  if (h_Script == nullptr || n < 0 || static_cast<std::size_t>(n) >= ArgKinds.size()) return ScriptArgKind::Text;
  const std::vector<ScriptArgKind>& kinds = ArgKinds[static_cast<std::size_t>(n)];
  return i >= 0 && static_cast<std::size_t>(i) < kinds.size() ? kinds[static_cast<std::size_t>(i)] : ScriptArgKind::Text;
}

// The array belongs to Candidates and holds until a load rebuilds it. With a count of 0 the
// pointer may be null, so callers go by the count.
const int* ScriptCandidates(unsigned char first, int* p_count) {
  *p_count = 0;
  if (h_Script == nullptr) return nullptr;
  const std::vector<int>& c = Candidates[static_cast<unsigned char>(UpperCase(static_cast<char>(first)))];
  *p_count = static_cast<int>(c.size());
  return c.data();
}
