#pragma once
// The Buffer dialog (17): the item buffer's size and its default, in symbols.

// Shows BufferSize and DeftBufferSize as symbol counts (size / 2 - 1) in fields 1 and
// 5, and the limit switch in radios 2 (no limit) and 3 (limit). 1.
int SetBufferSize();
