#pragma once
// The readers of grammar lines and items report into the Trace window; their
// messages carry names and numbers.

// Formats the message (Mac Roman, printf style) and prints it at the end of the
// Trace window, on a line of its own: after text that does not end with a return,
// one is written first. 1.
int PrintTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
