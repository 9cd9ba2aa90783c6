#pragma once
// The graphic of a time-set item in the Graphic window: a time ruler in seconds,
// the column (streak) lines of the phase diagram with their beat numbers, and one
// box per sound-object instance (its label inside or below it, its pivot, its
// truncated ends and its period marks), packed on as few rows as the labels allow.
//
// Words: a line is a line of the phase diagram (p_Seq); a row is a strip of the
// drawing, boxHeight high plus a label height for each row of labels below its
// boxes; a line takes one row or more. Dates are ms; a date t lies
// GraphicScaleP * t / GraphicScaleQ / 10 pixels right of the date 0 (x0).
// Reads the phase diagram (p_Seq, p_T, p_Instance, p_ObjectSpecs), the item timing
// (Ratio, Kpress, CorrectionFactor, Maxevent), the metronome, the prototypes, the
// colours and the graphic settings; sets GraphicOn while it draws.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "platform/geometry.h"
#include "platform/pictures.h"

struct SoundObjectInstance;

namespace app {

// The time ruler and the column lines over frame: the axis labelHeight + 2 below the
// top, ticks every 100 ms of the scale (or 10 ms, 1 s... as the scale asks), labels
// in seconds, and for columns 1..n (their dates from p_T, shifted by columnShift[i]
// when given) gray lines, solid and numbered at beats, from topMargin - boxHeight
// down to the frame's bottom. *axisY gets the axis; an overflowing picture sets
// *overflow and ends the drawing (OK). OK, or the stop code of InterruptDraw.
ReturnCode DrawItemBackground(const plat::LongRect& frame, int32_t n, int labelHeight, int boxHeight, int32_t x0,
                       int clickStops, Hdl<int32_t> columnShift, int32_t* axisY, int32_t topMargin, int* overflow);

// One instance box of object (a prototype index, or SIMPLENOTE + key) at
// (x0 + startX .. x0 + endX, top .. top + boxHeight); pivotX from the box's left.
// *labelBelow is set when the label went below the box; *rightX and *bottomY get
// what the box and its label take. OK; ABORT when Panic is set or pic overflowed.
ReturnCode DrawObject(int32_t object, const char* label, double beta, int32_t top, int boxHeight, int labelHeight,
               int32_t x0, int32_t pivotX, int32_t startX, int32_t endX, int32_t trBegX, int32_t trEndX,
               int* labelBelow, int32_t* rightX, int32_t* bottomY, plat::PicHandle pic);

// Lines firstLine..lastLine of the phase diagram, columns 1..n at most (below
// columnCounts[line]), dated from tmin to tmax, drawn in window w: dates from the
// instances when datesFromInstances, else startDates[k] and endDates[k] by column.
// OK (also when nothing is to be drawn), ABORT, or a stop code.
ReturnCode DrawItem(int w, Hdl<SoundObjectInstance> instances, Hdl<int32_t> startDates, Hdl<int32_t> endDates, int32_t tmin,
             int32_t tmax, int32_t n, int32_t firstLine, int32_t lastLine, Hdl<int32_t> columnCounts,
             int datesFromInstances, int clickStops, Hdl<int32_t> columnShift);

// One line of the phase diagram with the dates the time-setting tries, in the
// Graphic window (columns shifted by shift1 + shift2 + shift3); OK at once while
// graphics are off. DrawItem's result.
ReturnCode DrawSequence(int32_t line, Hdl<SoundObjectInstance> instances, Hdl<int32_t> startDates, Hdl<int32_t> endDates,
                 int32_t kmax, int32_t n, Hdl<int32_t> columnCounts, int datesFromInstances, Hdl<int32_t> shift1,
                 Hdl<int32_t> shift2, Hdl<int32_t> shift3);

// The hook's form of DrawItem, for the play road: every line 0..nmax, dated by the
// instances, a click stops it.
ReturnCode DrawItemHook(int w, Hdl<SoundObjectInstance> instances, int32_t kmax, int32_t tmin, int32_t tmax, int32_t maxseq,
                 int32_t nmax, Hdl<int32_t> lastcolumn);

}  // namespace app
