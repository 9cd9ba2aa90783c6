#pragma once
// The script instruction table: the vocabulary of the script language, read at
// start-up from string list 303 of the resource file. Each string is a template,
// "N phrase «type» phrase «type» ...": the instruction number N (0 to 192 have a
// meaning, ScriptInstructionNumber), then the literal phrases a line is made of and
// the typed argument slots between them. Phrase i precedes argument i; the first
// phrase is the words that begin a line of instruction N.

#include <cstdint>
#include <string>

#include "core/return_code.h"
#include "core/strings.h"

// One instruction of h_Script.
struct ScriptInstruction {
  int32_t nphrases = 0;            // literal phrases (nargs + 1 at most)
  int32_t nargs = 0;               // argument slots
  CStringTable phrases = nullptr;  // nargs + 1 string handles; the last holds the text after the last argument
  CStringTable argtypes = nullptr; // nargs string handles (the type names), null when nargs is 0
};

inline constexpr int kScriptInstructionList = 303;   // the string list of the templates
inline constexpr int kScriptInstructionCount = 193;  // the numbers the system gives a meaning, 0 to 192

extern Hdl<ScriptInstruction> h_Script;   // by instruction number; fields zero until loaded
extern Hdl<int32_t> h_ScriptIndex;        // list position to instruction number
extern int MaxScriptInstructions;         // strings in list 303 (1 to 255)
extern int MaxScriptArgs;                 // the largest nargs of the list

// How an argument slot is read: its type name decoded once at loading (the names are
// compared exactly, in the order of the argument-type table).
enum class ScriptArgKind : uint8_t {
  Int, Range0to127, Range1to128, Range64to95, Range1to16, Range0to16, Long, Unsigned, Real, Note, Kx, Wx,
  Variable, AEclass, AEID, Signature, ScriptInstructionLine, Text
};

// Builds h_Script, h_ScriptIndex, MaxScriptInstructions, the Script menu's template
// items and the argument tables of ScriptLine from string list listID. OK; 0 after
// the stop alert of a faulty list (EmergencyExit set); ABORT when memory fails.
ReturnCode LoadScriptCommands(int listID);

// The first phrase of instruction n, the words that begin its lines; "" for a number
// outside the table or an instruction without phrases.
const char* FirstPhrase(int n);
// Phrase i of instruction n ("" when it has none), and the kind of its argument i.
const char* ScriptPhrase(int n, int i);
ScriptArgKind ScriptArgKindOf(int n, int i);
int ScriptArgCount(int n);   // nargs of n, 0 outside the table

// The instructions whose first phrase could begin text (its first byte, case aside),
// lowest number first: the candidates the parser tries in order.
const int* ScriptCandidates(unsigned char first, int* p_count);

void InitScriptInstructionGlobals();

// Instructions that other parts of the system name.
inline constexpr int kScriptHeaderInstruction = 110;        // the line that begins a script text
inline constexpr int kGlossaryDefinitionInstruction = 144;  // a definition line of the glossary
inline constexpr int kPlayItemInstruction = 85;             // written before the item of an INIT: line
inline constexpr int kSynchroTagInstruction = 104;          // named when a 'W' tag is missing
inline constexpr int kKParameterInstruction = 105;          // named when a 'K' parameter is missing
