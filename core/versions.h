#pragma once
// The version names of the document format. A document's version is the index of
// the name on its first header line; readers take a field only from the version
// that introduced it.

inline constexpr int kVersionCount = 29;
inline constexpr int Version = 28;   // the running version
extern const char VersionName[kVersionCount][15];
