#pragma once
// The list of running script names (p_StringList, owned by the script engine).

// Appends a copy of a non-empty name, growing the list by half; OK, or ABORT when memory fails.
int AppendStringList(const char* name);
// 1 when the name equals an entry of the list exactly, else 0.
int MemberStringList(const char* name);
