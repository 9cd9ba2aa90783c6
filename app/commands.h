#pragma once
// The command table and its dispatch. A menu choice is the menu id in the high 16
// bits and the item in the low 16 bits; the menus 129 to 136 have their handlers at
// (id - 128) x 26 + item in Menu. A handler takes the window it acts on (the front
// window for a menu choice) and returns a ReturnCode.

#include <array>
#include <cstdint>

#include "core/app_hooks.h"
#include "core/return_code.h"

using CommandHandler = int (*)(int w);

inline constexpr int kMenuItemsPerMenu = 26;   // slots of one menu: item 0 to 25
inline constexpr int kMenuTableSize = 234;     // menus 128 to 136
extern const std::array<CommandHandler, kMenuTableSize> Menu;   // null: no command at that slot

// The lower layers (a script line that names a command) reach these two through
// core's hook table (core/app_hooks.h), whose functions of the same names forward here.
namespace app {

// Runs the menu choice in window w: NO for an invalid choice; QUIT, RESUME, STOP,
// ABORT or UNDO when the command passed one up; OK otherwise (also for a refusal,
// which told the user, and for an empty slot).
int DoCommand(int w, int32_t choice);

// The menu choice whose item text is text (Mac Roman), or "Menu title/Item text";
// 0 when no menu of the bar has it.
int32_t MenuChoiceOf(const char* text);

}  // namespace app

// True when this version has a handler for the menu choice.
bool HasCommand(int32_t choice);

// A command whose task this version can't do yet: "<what> is not available in this
// version" in the Message window, and the command fails (ABORT).
ReturnCode NotInThisVersion(const char* what);

// A command that can't do what it was chosen for says why (Mac Roman) in the Message
// window and fails (ABORT), so that nobody is left thinking it was done.
ReturnCode RefuseCommand(const char* why);

// The first step of most handlers: keyboard typing from MIDI and the capture of a
// control's argument are cancelled, the Message window hidden.
void Preamble();

// Records script instruction n with text as its argument, in double quotes as the
// instruction takes it ("\"%s\""); nothing is recorded unless a script is.
void RecordInstruction(int n, const char* text);
