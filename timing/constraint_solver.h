#pragma once
// The constraint solver. Once the sizing has fixed the ideal start and end dates of
// the objects of one line (sequence) of the phase diagram, Locate walks the line from
// left to right and repairs, object by object, every start that its prototype does
// not accept: an overlap beyond what may be covered, or a gap where continuity is
// asked. Each violation gets one of five remedies: shift the object, break the tempo
// (delay it and everything after it), truncate its beginning, truncate the end of
// the object before it, or revise the objects before it. The search is depth first;
// when every canonic solution is to be shown, it enumerates the solutions by
// replaying a stack of decisions, and the user accepts one.
//
// Words used here. Columns index everything: an object is named by the column where
// it starts on line nseq; its instance is the cell's value k and its prototype j =
// |object| (a simple note: j >= SIMPLENOTE). Per column, t1 and t2 are the object's
// start and end before correction (fixed date + DELTA, the tempo delay carried from
// the columns before), ts1 and ts2 its start and end as chosen, Ts the date from
// which the line is free when it starts (the latest ts2 before it), prevcover the
// earliest start that the ends of the objects before allow, maxstart the latest
// start that continuity after the object before allows. For the object at column i,
// d = Ts - t1: d > 0 it starts d ms before the line is free (it must spend d ms),
// d < 0 it starts -d ms after (it must save -d ms).
//
// Side 1 is the object in trouble; side 2 the object before it, asked for a change.
//
// Every date is computed in 64 bits and checked before it is stored in 32; a date
// beyond the 32-bit range ends the time-setting with a message (DateOutOfRange). The
// search is bounded: a line that takes too many steps without a solution has none,
// and a step-by-step prompt answered again and again with a key it does not take
// ends as a quit.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"

extern int CoverOK;           // the overlapping constraint is released
extern int DiscontinuityOK;   // the continuity constraint is released
extern int StackFlag;         // decisions are recorded, so that the solutions can be enumerated
extern int AllSolTimeSet;     // every canonic solution is shown for the user to accept one

// The remedies, in the order they are tried.
inline constexpr int kShift = 0;
inline constexpr int kBreakTempo = 1;
inline constexpr int kTruncateBeginning = 2;
inline constexpr int kTruncateEnd = 3;
inline constexpr int kRevise = 4;
inline constexpr int kRemedies = 5;

// Solves line nseq: its objects' dates (starttime, endtime, TrBeg, TrEnd) and, per
// column 1 to its last one, the tempo delay its breaks added (drift), as the
// solution accepted left them (after every canonic solution was shown: the last). fixedstart, fixedend: the dates of Fix; the six limit
// tables of SetLimits; nature: 1 striated, 0 smooth; dated: per column, the column
// has its date (smooth time); firsttime: line 0 is solved for the first time, which
// in smooth time dates the end of the line. *p_t0: the driver date the time limit
// counts from. 1 solved; 0 no solution with the current constraints; -1 every
// canonic solution was shown; ABORT; or a stop code of the polls passed up.
int Locate(int32_t nseq, Hdl<int32_t> p_lastcolumn, int32_t kmax, Hdl<int32_t> drift,
           uint32_t* p_t0, Hdl<int32_t> fixedstart, Hdl<int32_t> fixedend, Hdl<int32_t> coverbeg,
           Hdl<int32_t> coverend, Hdl<int32_t> beggap, Hdl<int32_t> endgap, Hdl<int32_t> truncbeg,
           Hdl<int32_t> truncend, int nature, int firsttime, Hdl<char> dated);

// Locate keeps its work tables from one call to the next, the lines of one
// time-setting; this frees them (SetTimeObjects does when it ends).
void ReleaseLocateSpace();

// 1 when the object of prototype j at column i may start where it does (d as above),
// 0 when it needs a correction.
int Situation_ok(int32_t nseq, int32_t i, int32_t i0, int32_t j, int32_t d, Hdl<int32_t> t1, Hdl<int32_t> t2,
                 Hdl<int32_t> Ts, Hdl<int32_t> prevcover, Hdl<int32_t> maxstart, Hdl<int32_t> beggap,
                 Hdl<int32_t> coverbeg, Hdl<char> dated, int nature);

// The remedies open for the object at column i (instance k, prototype j) asked to
// change by d (side 1: itself; side 2: as the object before the one in trouble),
// one flag per remedy in sol_set. The number of open remedies (break tempo counts
// twice in smooth time when it is open for both reasons).
int Possible_choices(char* sol_set, Hdl<char> breakable, int32_t i, int32_t i0, int32_t j, int32_t k, int32_t nseq,
                     Hdl<char> dated, int nature, Hdl<int32_t> ts1, Hdl<int32_t> ts2, int32_t d, Hdl<int32_t> Ts,
                     Hdl<int32_t> truncbeg, Hdl<int32_t> truncend, int side);

// The remedy to apply: the first open one, or in step mode the user's choice. 0 to
// 4; ABORT when the user quits; -8 when none is open.
int Next_choice(const char* sol_set, int32_t nseq, int32_t i, int32_t i0, int32_t j, Hdl<int32_t> Ts,
                Hdl<int32_t> t1, Hdl<int32_t> t2, int32_t d, int side);

// A record of the decision stack: the remedy chosen for the object at column as side.
struct Decision {
  int32_t remedy;
  int32_t side;
  int32_t column;
  Hdl<Decision> next;   // the decision taken after it, or null
};

// The decision replayed from the stack that starts at *p_bottom: *p_top is the
// record to replay, for the object at column i as side. While it has a next record
// its remedy is given again and the top moves on; at the last record the next open
// remedy of sol_set after the stored one replaces it and the replay ends (*p_replay
// 0). -1 when that decision is exhausted (it is popped, the one below becomes the
// last); -4 when nothing is left below.
int Get_choice(const char* sol_set, Hdl<Decision>* p_top, Hdl<Decision>* p_bottom, int* p_replay, int32_t* p_depth,
               int side, int32_t i);

// Records a decision after the top when more than one remedy was open. 1 or ABORT.
ReturnCode Store(int remedy, int open, int side, int32_t* p_depth, Hdl<Decision>* p_top, Hdl<Decision>* p_bottom, int32_t i);

// Keeps the first n records of the stack, frees the rest; *p_depth = n. 1 or ABORT.
ReturnCode Erase_stack(int32_t n, int32_t* p_depth, Hdl<Decision>* p_bottom);

// After the object at column i (before the one in trouble) was moved, what the
// objects before it must still change (0 nothing): d is Ts - ts1 at i. A covering of
// the end of earlier objects is first removed by truncating its beginning when it
// may be.
int32_t Alternate_correction1(int32_t i, int32_t i0, int32_t nseq, int32_t d, Hdl<int32_t> ts1, Hdl<int32_t> ts2,
                              Hdl<int32_t> maxstart, Hdl<int32_t> prevcover, Hdl<int32_t> beggap,
                              Hdl<int32_t> coverbeg, Hdl<int32_t> truncbeg);

// Shows solution nsol of line nseq (with DisplayTimeSet: the line drawn, its listing
// in the Trace window) and asks the user when the mode wants it. 1 accepted; 0 look
// for another; ABORT.
ReturnCode Solution_is_accepted(int32_t nsol, int32_t nseq, Hdl<int32_t> p_lastcolumn, int32_t kmax, Hdl<int32_t> ts1,
                         Hdl<int32_t> ts2, Hdl<int32_t> delta, Hdl<int32_t> DELTA, Hdl<int32_t> break1,
                         Hdl<int32_t> break2);

// In step mode, the user's key among accepted (upper case): GetCap again after a
// beep for any other key. Refused too often in a row, it is taken as 'Q'.
char GetAnswerKey(const char* accepted);
inline constexpr int kMaxRefusedKeys = 20;

// A date computed in 64 bits, into *p_out when an int32 holds it. Otherwise the
// time-setting can't go on: told once per time-setting, and false.
bool StoreDate(int64_t date, int32_t* p_out);
// The message of a date beyond the 32-bit range, told once until ResetDateCheck.
ReturnCode DateOutOfRange(int64_t date);
void ResetDateCheck();

void InitConstraintSolverGlobals();
