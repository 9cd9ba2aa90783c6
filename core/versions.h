#pragma once
// The version names of the document format. A document's version is the index of
// the name on its first header line; readers take a field only from the version
// that introduced it. Below: finding the version of a file being read line by line,
// and of a document read into a window (whose header lines are then removed).

#include <cstdint>

inline constexpr int kVersionCount = 29;
inline constexpr int kVersionNameSize = 15;
inline constexpr int Version = 28;           // the running version
inline constexpr int kUnknownVersion = 29;   // a name no row holds: newer than any known one
extern const char VersionName[kVersionCount][kVersionNameSize];

// The version name on a header line: after the word "version" when the line holds it,
// else its first word; at most 14 characters. 1, or 0 for an empty or missing line.
int FindVersion(const char* line, char (&name)[kVersionNameSize]);
// The index of the version on the first line of a file read with ReadOne; a newer one
// is read only when the user agrees (then as the running version). 1 with *p_index;
// 0 for an empty line (index 0) or a refusal.
int CheckVersion(int* p_index, const char* line, const char* filename);
// The row of VersionName that is exactly name, or kUnknownVersion.
int VersionIndex(const char* name);

// The header of the document just read into window w is removed from its text: one
// line for the versions up to index 2, two for the later ones, none when its first
// line names no known version. 1; 0 for an empty text or a version newer than this one.
int GetVersion(int w);
// The same for a document appended to w's text at offset from: its header, when it
// has one, is removed from there.
int GetVersionAt(int w, int32_t from);
