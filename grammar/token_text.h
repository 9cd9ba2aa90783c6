#pragma once
// The printed form of the tokens that have a name of their own: the performance
// controls with their arguments (name, "(", argument, ")"), as the item printer
// writes them. The text comes in pieces so that the printer can colour each one.

#include <cstdint>
#include <string>
#include <vector>

// What a piece of text is, for its colour.
enum class PieceKind {
  kControl,     // a control's name and its brackets
  kArgument,    // an argument
  kParameter,   // a K parameter "K%ld" with its value
  kNote,        // a note name
};

struct TextPiece {
  PieceKind kind;
  std::string text;   // Mac Roman
};

// The name of performance control index (0..64) in p_PerformanceControl, or null.
const char* PerformanceControlName(int index);

// The text of the control token (code, value); for the two-pair tokens T37 and T43,
// value2 is the second pair's value. An argument-less control (T12) is its name
// alone. False when the token is no control or a value lies outside its range (the
// printer then shows the token's numbers instead).
bool ControlTokenText(int32_t code, int32_t value, int32_t value2, std::vector<TextPiece>* out);

// "K%ld" for the K form 128 + k, with "=%ld" and the parameter's current value when
// it has one (always with always_value, the value then possibly unset). False when
// value is no K form.
bool KFormText(int32_t value, bool always_value, std::string* out);
