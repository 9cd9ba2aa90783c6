#pragma once
// The progress line of a long task, on a terminal: when standard error is a terminal
// and a command has run for more than a second, one line (rewritten in place) says
// what it is doing as the system's own progress message says it, the items produced
// so far and the time elapsed; it is cleared when the command ends and before any
// other line is written. Nothing is shown when standard error is not a terminal.

#include <string>

// Watches the long tasks' interrupt poll (installed after start-up); nothing when
// standard error is not a terminal.
void InstallProgressLine();
// A command begins (its text, UTF-8) and ends.
void BeginProgress(const std::string& command);
void EndProgress();
// Clears the line if it is shown, so that the next line written stands alone.
void ClearProgressLine();
