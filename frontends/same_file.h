#pragma once
// Whether two host paths name one file, so that an output of the run (the MIDI log, a
// picture) never replaces one of the run's documents, whatever path names it.

#include <string>

// True when both paths exist and are the same file (the same device and inode).
bool SameFile(const std::string& a, const std::string& b);
