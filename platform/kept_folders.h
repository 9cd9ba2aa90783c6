#pragma once

// Folder ids that last from one run to the next, as a disk's folder numbers did: a
// script that names a folder by its number ("Folder 1234567") finds it again in a
// later run. A folder's id is drawn from its path, so it is the same in every run;
// the folders whose ids a recorded script holds are kept in the file "folder-ids" of
// the Quelmor preferences folder, which tells the path of an id not met yet in a run.

#include <cstdint>
#include <string>

namespace plat {

// The id a folder's canonical path is given first (1000 and above, never 0 or the root's).
int32_t FolderIDOfPath(const std::string& canonical);

// Keeps the folder of id and path in "folder-ids" (once). False when it can't be written.
bool KeepFolder(int32_t id, const std::string& canonical);

// The path that "folder-ids" keeps for id; false when it keeps none (or the file is
// not the user's own, or others may write it: then it is not used).
bool KeptFolderPath(int32_t id, std::string* canonical);

}  // namespace plat
