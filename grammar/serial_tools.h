#pragma once
// Serial tools: the elements of a field of an item reordered by the tool tokens a
// grammar writes: retrograde (T12, 21), random order (T12, 22), written order
// (T12, 24) and rotation (T39). An element (a chunk) is a symbol with its
// prolongations, a T6 or T7 pair, a number, a whole braced expression, or the rest
// of the field that a tool governs; everything else keeps its place. The tools are
// removed as they are applied; the seed tokens (T12, 23) and T42 stay.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "grammar/tokens.h"

// One chunk of a field: its first word and the word after it.
struct Chunk {
  int32_t start;
  int32_t end;
};

// Rebuilds in place the field of *pp_item that starts at *p_pos, with the order the
// flags ask for: retro reverses it, rndseq shuffles it, rotation rotates it by that
// many places. inner: the field is inside braces. seed: -1 none, -2 from the clock,
// else a _srand seed for the shuffle. After a ',' *p_pos is after it; after a '}' or
// at the end of the item *p_level drops by 1 and *p_pos is after it (inner) or at
// it. OK or ABORT.
ReturnCode Zouleb(TokenArray* pp_item, int* p_level, int32_t* p_pos, int retro, int rndseq, int rotation, int replay,
           int inner, int seed);

// Appends the chunk (start, end) to the table, grown by half when full. OK or ABORT.
ReturnCode StoreChunk(Hdl<Chunk>* pp_table, int32_t* p_count, int32_t* p_capacity, int32_t start, int32_t end);

// Appends to the rebuilt field at *p_windex the chunk that goes into slot *p_counter
// (reversed with retro, mapped through the sequence when there is one), without its
// unprinted braces when strip allows it (*p_sizechange counts the words removed),
// and moves *p_pos past the chunk that stood in that slot. OK or ABORT.
ReturnCode GetChunk(Hdl<Chunk> p_table, int32_t* p_counter, int32_t count, int unused1, int retro, int unused2,
             int32_t* p_windex, int32_t* p_capacity, int32_t* p_pos, TokenArray item, TokenArray* pp_field,
             Hdl<int32_t> p_sequence, int strip, int32_t* p_sizechange);

// *pp_sequence (made for n entries when null) becomes i -> (k' + i) mod n, k' = k mod
// n made non-negative. n <= 0 does nothing. OK or ABORT.
ReturnCode RotateSequence(Hdl<int32_t>* pp_sequence, int32_t n, int32_t k);

// *pp_sequence (made for n entries when null) becomes a random permutation of 0..n-1
// built by insertion. replay: the places come from the decision stack; record: the
// places drawn are pushed on it. OK; ABORT when memory fails or a replay runs past
// its decisions and the user does not go on.
ReturnCode MakeRandomSequence(Hdl<int32_t>* pp_sequence, int32_t n, int replay, int record);
