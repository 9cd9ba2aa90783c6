#pragma once
// Strings: the handle types that hold nearly all text of the program.

#include "core/memory.h"

using CStringHandle = Hdl<char>;            // a NUL-terminated Mac Roman string
using CStringTable = Hdl<CStringHandle>;    // a handle of such handles
