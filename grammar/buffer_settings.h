#pragma once
// The Buffer dialog (17): the item buffer's size and its default, in symbols, and
// whether the buffer is limited.

#include "core/return_code.h"

// Shows BufferSize and DeftBufferSize as symbol counts (size / 2 - 1) in fields 1 and
// 5, and the limit switch in radios 2 (no limit) and 3 (limit). 1.
int SetBufferSize();

// When the dialog was edited (Dirty[17]), takes both fields as numbers of symbols n
// and stores 2 n + 2. A size below 2 ("Minimum initial buffer size: 2 symbols") or
// above 100,000 ("Maximum initial buffer size: 100,000 symbols. (It may be expanded
// during computation)") is told and brought into that range. The settings are
// marked changed. OK.
ReturnCode GetBufferSize();
