#pragma once
// The Windows menu's command that opens the sound-object prototype editor. It takes
// the window it acts on and returns a ReturnCode.

#include "core/return_code.h"

// Object prototypes: after the compilation of what is out of date, the prototypes of
// the alphabet (the document it names, or, after the user's No, the default
// prototype of every terminal and time pattern) are shown in the editor, at the
// current prototype. OK (also when the compilation failed, which told why); ABORT
// when the question was cancelled; the failing step's code.
ReturnCode mObjectPrototypes(int w);
