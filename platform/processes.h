#pragma once
// Launching other programs. Nothing is ever run but what the user's launch table
// names: a text file "launch-table" in the Quelmor folder of the preferences, which
// maps a name (an application's four-character signature, such as AMDS for the
// audio and MIDI set-up, or any name a caller looks up) to a program and its
// arguments, one entry a line:
//
//   # name    program            arguments
//   AMDS      qjackctl
//   'MPG '    /usr/bin/mpg123    -q
//
// Fields are separated by blanks; a field that holds blanks is written between
// single or double quotes (no escapes inside). A line whose first field begins
// with '#' is a remark; an entry needs a name and a program. The first entry of a
// name counts. The program runs without a shell, exactly with the arguments written:
// a program name without '/' is looked for in PATH. A table that someone else owns,
// or that other users may write, is not read.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plat {

inline constexpr const char* kLaunchTableName = "launch-table";

struct LaunchEntry {
  std::string name;                // UTF-8, as written
  std::vector<std::string> argv;   // the program, then its arguments
  int line = 0;                    // where the table writes it
};

// Reads a file that chooses what the program may do (the launch table, the remote
// control setting): 0 with its bytes; fnfErr when it is not there; permErr (left
// unread) when someone else owns it or others may write it; another error with *why.
int ReadPrivateFile(const std::string& path, std::string* text, std::string* why);

// The table's path (UTF-8); empty when there is no preferences folder.
std::string LaunchTablePath();

// Reads the launch table: 0 with its entries (none when there is no table); permErr
// (the table is left unread) when it belongs to someone else or others may write it;
// another error when it can't be read. *problems receives the lines it could not take
// ("line 3: no program"), and *why the reason of an error.
int ReadLaunchTable(std::vector<LaunchEntry>* entries, std::vector<std::string>* problems, std::string* why);

// The table's entry of that name: 0; fnfErr when no entry has it (or there is no
// table); another error of ReadLaunchTable, with *why.
int FindLaunchEntry(const std::string& name, LaunchEntry* entry, std::string* why);

// Starts the entry's program in a process group of its own, its standard input and
// output on /dev/null, and does not wait for it. 0, with its process id in *pid when
// pid is not null; otherwise fnfErr (no such program), permErr (it may not be run) or
// ioErr, with the host's reason in *why. Programs launched earlier that have ended
// are reaped first.
int LaunchProgram(const LaunchEntry& entry, pid_t* pid, std::string* why);

// Reads the fields of one table line: false with *why for an unclosed quote.
bool SplitLaunchLine(const std::string& line, std::vector<std::string>* fields, std::string* why);

}  // namespace plat
