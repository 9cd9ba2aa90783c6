#pragma once
// The clipboard hooks through which the text engine and the edit commands reach
// the system clipboard.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "platform/text_engine.h"

int CCUZeroScrap();                                            // empties the clipboard; the platform's status
// The size of the clipboard data of a flavour (0 none); with p_h, its block is resized and filled.
int32_t CCUGetScrap(Handle* p_h, uint32_t flavor, int32_t* offset);
int CCUPutScrap(int32_t length, uint32_t flavor, const char* data);
int CCUTEToScrap();                                            // exports the dialog fields' clipboard
ReturnCode CheckScrapContents();

// The hooks every text engine instance uses.
plat::ClipboardHooks* SystemClipboardHooks();
