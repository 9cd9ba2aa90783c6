/*
 * Builds text listings and prints them into the Notice window through Put. Three of the commands
 * follow one path: StartListing empties the window, the pieces are printed in order, and
 * EndListing puts the selection back at the start. The checks that can end a command early come
 * before StartListing, so an early end does not reach the clearing of the window. Such an end
 * returns OK as well.
 */
#include "app/listing_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/name_lists.h"
#include "core/document_windows.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/terminals.h"
#include "grammar/tokens.h"
#include "grammar/variables.h"
#include "midi/note_names.h"
#include "platform/macroman.h"

namespace {

constexpr int kReservedSigns = 19;   // the structure signs listed: Code[0] to Code[18]

// The Notice window emptied, for a listing.
void StartListing() { ClearWindow(0, wNotice); }

// The listing read from its start.
void EndListing() {
  if (TEH[wNotice] != nullptr) SetSelect(0, 0, TEH[wNotice]);
  ShowSelect(1, wNotice);
}

void Put(const std::string& s) { Print(wNotice, s.c_str()); }

// The size of the block bounds the search for the end, so a name that fills its handle without a
// closing NUL is not read past it. A null handle gives an empty string.
std::string Text(CStringHandle h) {
  if (h == nullptr) return "";
  return std::string(*h, strnlen(*h, static_cast<std::size_t>(MyGetHandleSize(h))));
}

// A missing or shorter status table counts as status 0, which passes none of the three tests of
// mCheckVariables, so such a variable stays out of its lists.
int32_t StatusOf(int32_t i) {
  return p_VarStatus != nullptr && i < HandleCount(p_VarStatus) ? (*p_VarStatus)[i] : 0;
}

// "%s " for every variable 1..Jvar whose status passes the test; true when there was one.
template <class Test>
bool PutVariables(Test test, const char* heading) {
  bool any = false;
  // p_Var must not be null here: mCheckVariables tests it before the first call.
  for (int32_t i = 1; i <= Jvar && i < HandleCount(p_Var); ++i) {
    if (!test(StatusOf(i))) continue;
    // The heading waits for the first match, so a list without a match prints nothing.
    if (!any && heading != nullptr) Put(heading);
    any = true;
    Put(Text((*p_Var)[i]) + " ");
  }
  return any;
}

// A name list as it is written: each name with its arguments, then a blank.
void PutNames(const char* heading, const NameList& list) {
  Put(heading);
  for (int j = 0; j < list.count; ++j) Put(NameWithArguments(list, j) + " ");
  Put("\r\r");
}

}  // namespace

ReturnCode mCheckVariables(int /*w*/) {
  if (CompileCheck() != OK) return OK;
  if (p_Var == nullptr) {
    Alert1("No variables found");
    return OK;
  }
  StartListing();
  Put("VARIABLES USED IN GRAMMAR:\r");
  PutVariables([](int32_t s) { return (s & (kVarInLeftArg | kVarInRightArg)) != 0; }, nullptr);
  Put("\r");
  // This test needs the left bit clear and the unreachable one needs it set, so no variable lands
  // in both lists. A variable found on the right and in the glossary counts as defined.
  const auto undefined = [](int32_t s) {
    return (s & kVarInRightArg) && !(s & kVarInLeftArg) && !(s & kVarInGlossary);
  };
  if (PutVariables(undefined, "\rUNDEFINED VARIABLES:\r")) Put("\r");
  PutVariables([](int32_t s) { return (s & kVarInLeftArg) && !(s & kVarInRightArg); },
               "\rUNREACHABLE VARIABLES:\r");
  EndListing();
  return OK;
}

ReturnCode mListTerminals(int /*w*/) {
  // AddVoksInGrammar is called only when the alphabet is compiled and the grammar is not; a result
  // above VoksInGrammar then makes the alphabet out of date.
  if (!CompiledAl || (!CompiledGr && AddVoksInGrammar() > VoksInGrammar)) {
    CompiledAl = 0;
    if (CompileAlphabet() != OK) return OK;
  }
  // Entries 0 and 1 are not listed, so a Jvok of 2 leaves nothing to show; with 5 the loop below
  // prints entries 2, 3 and 4.
  if (Jvok <= 2) {
    Alert1("No terminal symbols found (other than simple notes)");
    return OK;
  }
  StartListing();
  Put("\rTERMINAL SYMBOLS (ALPHABET):\r");
  for (int32_t i = 2; i < Jvok && i < HandleCount(p_Vok); ++i) Put(Text((*p_Vok)[i]) + " ");
  EndListing();
  return OK;
}

ReturnCode mListReserved(int /*w*/) {
  StartListing();
  Put("RESERVED WORDS:\r\r");
  Put("Miscellaneous operators and markers (see doc):\r");
  // The NUL of entry 0 ends its "%c " before the blank: it prints nothing.
  for (int i = 1; i < kReservedSigns; ++i) Put(std::string(1, Code[i]) + " ");
  Put("* \\");
  Put("\r\rNote conventions used in Apple Event 'conv' (not case sensitive): ");
  for (int i = 0; i < kConventions; ++i) Put(std::string(ConventionString[i]) + (i + 1 < kConventions ? ", " : "\r\r"));
  Put("‘INIT:’ for initialisation line on top of grammar\r\r"_mr);
  Put("Subgrammar types: ");
  for (const char* type : SubgramType) Put(std::string(type) + " ");
  Put("\r\rRule operators: ");
  for (const char* arrow : Arrow) Put(std::string(arrow) + " ");
  Put("\r\rRule derive modes: ");
  for (const char* mode : Mode) Put(std::string(mode) + " ");
  Put("\r\r");
  PutNames("Grammar procedures (not case sensitive): ", GrammarProcedures());
  PutNames("Performance control (not case sensitive): ", PerformanceControls());
  Put("Null string (equivalent symbols): ");
  for (const char* nil : NilString) Put(std::string(nil) + " ");
  Put("\r\r");
  Put("Templates in a grammar start on a ‘TEMPLATES:’ header\r"_mr);
  Put("Grammars may terminate on a ‘COMMENTS:’ or ‘DATA:’ header\r"_mr);
  EndListing();
  return OK;
}

ReturnCode mShowMessages(int /*w*/) {
  StartListing();
  Put("LAST MESSAGES:\r");
  const auto entry = [](int i) { return i < HandleCount(p_MessageMem) ? Text((*p_MessageMem)[i]) : std::string(); };
  // Jmessage is the index of the newest entry. With a history of 10 slots and Jmessage at 3, slots
  // 4 to 9 come first, then 0 to 3. While the ring has not wrapped, the slots ahead are empty and
  // skipped.
  if (p_MessageMem != nullptr) {
    // The oldest first: the entries after the newest once the ring has wrapped.
    if (Jmessage <= kMessageHistory - 2)
      for (int i = Jmessage + 1; i < kMessageHistory; ++i)
        if (!entry(i).empty()) Put(entry(i) + "\r");
    for (int i = 0; i <= Jmessage; ++i) Put(entry(i) + "\r");
  }
  Put("\r");
  ShowSelect(1, wNotice);
  for (const int w : {wNotice, wInfo, wMessage}) ShowWindowInFront(w);
  return OK;
}
