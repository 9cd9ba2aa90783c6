#pragma once
// Token arrays: the one encoded form of rule arguments, remote contexts, items,
// work strings, glossary lines and templates. A TokenArray is a handle of signed
// 32-bit words read in pairs (code, value) from word 0 and ended by the pair
// (-1, -1); the handle may be longer than its content. Positions and lengths are
// word indices, two words a pair. Produced items are built in item buffers that
// grow by half.

#include <cstdint>

#include "core/engine_state.h"  // BufferSize, DeftBufferSize
#include "core/memory.h"
#include "core/return_code.h"

using TokenArray = Hdl<int32_t>;   // pairs (code, value) ended by (-1, -1)

// The token codes; the only ones produced are T0 to T43.
enum TokenCode : int32_t {
  T0 = 0,  // structure sign: value 0..25 into Code
  T1,      // half of a number: two T1 pairs (hi, lo) make hi * 2^31 + lo
  T2,      // master (0) or slave (n >= 1) marker, right after (T0, 8)
  T3,      // terminal symbol, index into p_Vok
  T4,      // variable, index into p_Var
  T5,      // homomorphism, index into p_Homo
  T6,      // numbered wildcard ?n, n 0..32
  T7,      // out-time object: terminal index, or 16384 + key
  T8,      // synchronisation tag n, 0..64
  T9,      // time pattern, index into p_Patt
  T10,     // _chan
  T11,     // _vel
  T12,     // performance control without argument: value 0..30, see T12Control
  T13,     // script-line control, index into p_Script
  T14,     // _mod
  T15,     // _pitchbend
  T16,     // _press
  T17,     // switch-on control: switch + 128 * channel
  T18,     // switch-off control: as T17
  T19,     // _volume
  T20,     // _legato, or _staccato negated
  T21,     // _pitchrange
  T22,     // _pitchrate
  T23,     // _modrate
  T24,     // _pressrate
  T25,     // simple note, MIDI key 0..127
  T26,     // _transpose, hundredths of a semitone
  T27,     // _volumerate
  T28,     // _volumecontrol
  T29,     // _pan
  T30,     // _panrate
  T31,     // _pancontrol
  T32,     // _ins, Csound instrument number
  T33,     // control 45: index into p_StringConstant
  T34,     // control 46: as T33
  T35,     // _value: number-constant index * 256 + string-constant index
  T36,     // control 47: as T33
  T37,     // _keymap: two consecutive pairs q * 128 + p
  T38,     // _rndvel
  T39,     // _rotate
  T40,     // _keyxpand: number-constant index * 256 + key (or 128 + k)
  T41,     // _rndtime
  T42,     // _srand
  T43,     // tempo ratio: two consecutive pairs (T43, p) (T43, q)
};
inline constexpr int32_t kMaxTokenCode = 43;
inline constexpr int32_t kEndMark = -1;   // both words of the end pair

// The values of T0, each a sign of the item syntax.
enum SignValue : int32_t {
  kSignNone = 0,
  kSignWildcard = 1,      // "?"
  kSignNegation = 2,      // "#"
  kSignPlus = 3,          // "+"
  kSignSlave = 4,         // ":" before Recode makes it T2
  kSignSemicolon = 5,     // ";"
  kSignMaster = 6,        // "=" before Recode makes it T2
  kSignPeriod = 7,        // "•"
  kSignOpenBracket = 8,   // "("
  kSignCloseBracket = 9,  // ")"
  kSignStart = 10,        // "S"
  kSignSpeed = 11,        // "/" n
  kSignOpenBrace = 12,    // "{"
  kSignCloseBrace = 13,   // "}"
  kSignComma = 14,        // ","
  kSignLess = 15,         // "<"
  kSignGreater = 16,      // ">"
  kSignRest = 17,         // "…" undetermined rest
  kSignTie = 18,          // "&" right after a note or terminal
  kSignTieEnd = 19,       // any other "&"
  kSignBang = 20,         // "!"
  kSignScale = 21,        // "*" n
  kSignBufferOpen = 22,   // "{" added in token-buffer mode
  kSignBufferClose = 23,  // "}" added in token-buffer mode
  kSignInverseScale = 24, // "**" n
  kSignInverseSpeed = 25, // "\" n
};
inline constexpr int kSignCount = 26;

// The sign characters of T0 values 0 to 25 (Mac Roman); 0 where the printer writes
// the sign out itself (24, 25) and for the unused value 0. The period sign (7) is the
// bullet "•", or "." once the bullet is switched off ("Print periods as bullets").
extern char Code[kSignCount];
char CodeSign(int32_t value);   // Code[value], or 0 outside the table

// The performance-control index of each T12 value 0..30.
inline constexpr int kT12Count = 31;
extern const int T12Control[kT12Count];
// The performance-control index a control token stands for, or -1 for a token
// that is no control (T12 reads its value; T20 is _staccato when negative).
int PerformanceControlOfToken(int32_t code, int32_t value);
// True for the codes whose value may be a K form 128 + k.
bool TokenMayHoldK(int32_t code);
inline constexpr int32_t kKFormBase = 128;   // value 128 + k names K parameter k

// Numbers: two (T1, hi) (T1, lo) pairs, value hi * 2^31 + lo, 0 <= lo < 2^31.
inline constexpr double kTwoPower31 = 2147483648.0;
void SplitNumber(uint32_t n, int32_t* p_hi, int32_t* p_lo);   // the encoder's halves
void SplitDouble(double x, int32_t* p_hi, int32_t* p_lo);     // other writers' halves
double NumberValue(int32_t hi, int32_t lo);                   // hi * 2^31 + lo

// Item buffers: capacity in words kept apart from the handle.
// BufferSize and DeftBufferSize, the item buffer's capacity in words, are in core/engine_state.h.

int32_t LengthOf(const TokenArray* p_a);                  // words before the end pair; 0 for null or no end pair
int32_t CopyBuf(const TokenArray* p_src, TokenArray* p_dst);  // words copied, or ABORT
ReturnCode CreateBuffer(TokenArray* p_h);                        // a fresh item buffer; DoSystem's result or ABORT
ReturnCode CheckBuffer(int32_t need, int32_t* p_size, TokenArray* p_h);  // grows by half until size >= need; 1 or ABORT
double GetScalingValue(TokenArray h, int32_t i);          // the number after the tempo sign at word i; 1.0 if malformed
int FoundPeriod(const TokenArray* p_a);                   // 1 when the array holds (T0, 7)
int HasStructure(TokenArray h);                           // 1 when it holds T5, (T0, 6) or (T0, 8)

void InitTokenGlobals();

// ---------------------------------------------------------------------------
inline constexpr int32_t kFreshBufferBytes = 4000;   // a fresh item buffer
inline constexpr int32_t kDeftBufferSize = 1000;     // words
