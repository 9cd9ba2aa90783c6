#pragma once
// The batch command line's pictures (--render WINDOW=FILE.png): at the end of the
// run, the picture that a graphic window shows (the Graphic window with an item or
// its piano roll, the Object Prototypes window with a prototype) is written as PNG.

#include <string>
#include <vector>

// Writes the picture of window w to a host path. False, with the reason in *error,
// when the window shows no picture or the file can't be written (whatever file was
// there is then left as it was); *isDocument is set, and nothing written, when the
// file is one of the run's documents (host paths), which the picture would replace.
bool RenderWindow(int w, const std::string& path, const std::vector<std::string>& documents, bool* isDocument,
                  std::string* error);
