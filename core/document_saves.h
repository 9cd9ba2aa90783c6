#pragma once
// The two save commands of text documents: in place, and under a new name and format.

#include "core/file_types.h"
#include "core/return_code.h"
#include "platform/files.h"

// Saves w's document into the file spec names; for the grammar, offers to save a
// changed alphabet too (name then holds the alphabet's name). 1; 0 not saved.
ReturnCode SaveFile(FileNameBuffer& name, plat::FSSpec* spec, int w);
// Asks for a file and a format and saves w's document there; spec takes the file. 1; 0.
ReturnCode SaveAs(FileNameBuffer& name, plat::FSSpec* spec, int w);
