#pragma once
// Result codes shared by every handler and task.
// Tasks pass the negative codes up to the command layer, which hands ABORT, RESUME,
// STOP, UNDO and QUIT on to the event loop.

#include <cstdint>

using ReturnCode = int;

inline constexpr int OK = 1;          // done
inline constexpr int NO = 0;          // nothing done, refused, or "no"
inline constexpr int YES = 1;         // also a flag argument
inline constexpr int UNDO = -2;       // undo one step
inline constexpr int ENDREPEAT = -3;  // leave a repetition
inline constexpr int ABORT = -4;      // cancelled or failed, the message already shown
inline constexpr int QUICK = -5;      // play quickly
inline constexpr int AGAIN = -6;      // run again
inline constexpr int STOP = -7;       // stop the task
inline constexpr int RESUME = -8;     // resume a paused task; also "busy, try later"
inline constexpr int FINISH = -9;     // leave the current subgrammar
inline constexpr int QUIT = -11;      // quit the application

// Sentinels for unlimited and unset values.
inline constexpr int32_t Infpos = 2147483647;
inline constexpr int32_t Infneg = -2147483647 - 1;
inline constexpr int32_t Veryneg = -2147483647;
inline constexpr double Infpos1 = 2147483648.0;
