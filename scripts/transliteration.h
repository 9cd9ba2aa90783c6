#pragma once
// Transliteration of text files: chosen fields of every record of a text file (a
// record is a line, its fields are separated by tabs) are rewritten through the
// compiled grammar, and the result goes to a new file. Each character of a field
// becomes a terminal named by a prefix letter (the first letter of the first terminal
// of a left argument of the field's first subgrammar) and the character's code, as a
// table's ASCII cells do ("a97" for a); the string is derived through a range of
// subgrammars and its terminals are read back as characters. Up to 13 fields are
// rewritten, each into the output field of its choice; the others are copied.
//
// The new file is written through a safe save (a fresh file beside the one chosen,
// renamed over it once complete) and never over the file being read. It keeps the
// source's line ends; one with LF or CR LF line ends is written in UTF-8.

#include <cstdint>
#include <string>

#include "core/return_code.h"

inline constexpr int16_t kTransliterationDialog = 567;
inline constexpr int kTransliteratedRows = 13;    // rows of the dialog
inline constexpr int kFieldEntries = 60;          // entries of the field table

// One entry of the field table; -1 is unset.
struct FieldEntry {
  int32_t source = -1;   // input field, 1 = first
  int32_t target = -1;   // output field
  int32_t first = -1;    // first subgrammar; unset: the field is copied unchanged
  int32_t last = -1;     // last subgrammar
};

// Asks for the file, the fields and the new file's name, then writes the new file.
// 1 done (also for an empty file or a cancelled save dialog); 0 the file not opened
// or not closed; ABORT when a dialog or question was cancelled, a write failed or
// memory is short; the result of the record that ended the work. Sets ComputeOn
// while it works; writes the Trace and Info windows.
ReturnCode TransliterateFile();

// Writes one output record of the line through the table's count output fields (a
// tab between two, a line end after the last); *incomplete counts the fields whose
// derivation gave 0. The last output field's result (1 when it has no derivation),
// ABORT or QUIT. Reads and writes nothing but the line and out.
ReturnCode TransliterateRecord(const std::string& line, const FieldEntry* table, int32_t count, std::string* out,
                               int32_t* incomplete);

// Codes text into terminals, derives it through subgrammars first to last of the
// compiled grammar and decodes the result into text. 1 converted; Compute's result
// when that is not 1 (the text unchanged); ABORT when memory fails or the first
// subgrammar has no rule with a terminal in its left argument ("No valid rule in
// first subgrammar (n)..." in the Trace window).
ReturnCode ComputeField(std::string* text, int32_t first, int32_t last);
