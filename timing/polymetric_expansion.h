#pragma once
// Polymetric expansion: an expression of fields in braces, separated by commas
// (fields played together, all stretched to one duration) or by periods (beats
// played one after the other, each stretched to a reference beat), is rewritten
// into tokens in which every field carries absolute tempo markers and every
// numeric or undetermined rest has become silences and prolongations; only the
// braces and commas of the structure stay. Its duration in beats comes back as an
// exact ratio.
//
// Words used here: a field's tempo is a scale s and a speed v, one symbol lasting
// s/v beats; it is written as a marker pair, (T0, 21) s or (T0, 24) 1/s, then
// (T0, 11) v or (T0, 25) 1/v, each number as two T1 halves. (s0, v0) is the tempo
// an expression starts with, handed down by its caller (1/1 at the top). A
// capacity is counted in words and kept below the buffer's real size, so that the
// few words written between two checks always fit.

#include <cstdint>

#include "core/return_code.h"
#include "grammar/tokens.h"

// Limits of the exact arithmetic (set at start-up).
extern double MaxTempo;      // largest scale or speed kept exact (100000)
extern double InvMaxTempo;   // a scale below it becomes 0 (1e-5)
extern double MaxFrac;       // limit for reducing durations (1000000)
extern double TokenLimit;    // bound on an incoming speed and on its inverse (2^62)
extern double InvTokenLimit; // 2^-62

// What PolyExpand answers besides OK (1), 0 and the codes it passes up.
inline constexpr ReturnCode kExpandedOneField = 2;        // exactly one field written
inline constexpr ReturnCode kExpandedEmpty = 3;           // every field empty
inline constexpr ReturnCode kExpandedBracesOptional = 4;  // the braces around it may go

// Expands the expression that starts at word *p_srcpos of source (the word after
// its open brace, or the item's start) into *p_output from word outpos, whose
// counted capacity *p_outcapacity grows as needed (the handle may change). The
// expression's duration at (s0, v0) is added to *p_durp / *p_durq. *p_fixed
// becomes 1 when a field holds a speed marker or a fixed field is the reference;
// *p_hasobjects 1 when a field holds objects. mergesilences: a silence that
// follows a silence is written as a prolongation. *p_srcpos is left on the
// expression's close brace (unchanged when the item ends it).
// OK expanded; kExpandedOneField with exactly one field written; kExpandedEmpty every
// field empty (the output holds the end pair alone, at word 0); kExpandedBracesOptional
// like OK or kExpandedOneField, and the braces around the expression may be left out; 0 inconsistent, an open brace left open, or
// braces nested too deeply (told);
// ABORT; AGAIN when the time-accuracy settings changed during a pause; QUIT or the
// pending EventState when the user stopped.
ReturnCode PolyExpand(TokenArray source, TokenArray* p_output, int32_t outpos, int32_t* p_outcapacity,
               int32_t* p_srcpos, double* p_durp, double* p_durq, double v0, char* p_fixed,
               char* p_hasobjects, double s0, int mergesilences);

// 1 when *p_capacity >= n; otherwise *p_handle grows by half and *p_capacity with
// it (once), and 1. ABORT when memory is refused.
ReturnCode CheckSize(int32_t n, int32_t* p_capacity, TokenArray* p_handle);

// CheckSize for entry k of a table of capacities and a table of buffers.
ReturnCode Check_ic(int32_t n, Hdl<int32_t> capacities, int32_t k, Hdl<TokenArray> handles);

// The refusal of an item whose braces don't pair up; 0.
int TellUnbalancedBraces();

// The refusal of an item whose braces nest deeper than kMaxBraceNesting; 0.
int TellTooDeeplyNested();

void InitPolymetricExpansionGlobals();

// ---------------------------------------------------------------------------
// Braces nest at most this deep: the expansion recurses once per level.
inline constexpr int kMaxBraceNesting = 1000;
