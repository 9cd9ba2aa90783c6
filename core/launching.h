#pragma once
// Bringing the application to the front, the short waits that hand the time to
// others, and launching other applications. An application is known by its
// signature (four characters, such as 'AMDS' for the audio and MIDI set-up) or by a
// name; the user's launch table (platform/processes.h) says which program each one
// is, and nothing else is ever run. The script instructions that launch an
// application or send it an event call OpenApplication.

#include <cstdint>

#include "core/return_code.h"
#include "platform/processes.h"

// Before a prompt: brings the application to the front and asks leave to interact;
// 1 when the user can be reached, else 0.
int CallUser(int beeps);

// Waits ms milliseconds on the clock (on the virtual clock of tests and batch runs the
// time just moves on), handling no event. OK.
ReturnCode WaitABit(int32_t ms);

// The program the launch table names for name (a signature's four characters or
// another name): 1 with its entry; 0 when the table does not name it, also when the
// table can't be read (its reason in *why when why is not null).
int FindApplication(const char* name, plat::LaunchEntry* entry, std::string* why = nullptr);

// Starts the entry's program: 1 when launched; 0 after the alert "QM2 is unable to
// open ‘name’" (the reason is told as the command's failure).
ReturnCode LaunchAnApplication(const plat::LaunchEntry& entry);

// The application of that signature, or of that name, launched: LaunchAnApplication's
// result, or 0 with "Application '…' cannot be found…" in the Message window when the
// launch table does not name it.
ReturnCode OpenApplication(uint32_t creator);
ReturnCode OpenNamedApplication(const char* name);

// The command that opens the audio and MIDI set-up: OpenApplication's result.
ReturnCode LaunchOSXApplication(uint32_t creator);

// The four characters of a signature, as the launch table writes them.
std::string SignatureText(uint32_t creator);
