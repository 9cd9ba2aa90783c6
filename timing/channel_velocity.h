#pragma once
// The channel and the velocity of a note as the performance sends it: an instance's
// channel byte may name a K parameter, and its velocity scales the velocity written
// in the object's MIDI code, with an optional random spread.

#include <cstdint>

// The MIDI channel of an instance's channel byte (a negative value is taken + 256):
// 0..16 as they are (0: none); 129..255 the value of K parameter code - 128, which
// must be 1..16. ABORT after an alert for anything else.
// Reads ParamValue, ParamControl, ParamKey; sets no global.
int ChannelConvert(int code);

// The velocity of a note: v, the velocity in the MIDI code (127 for a simple note),
// or the value of K parameter velcontrol when that is 0..127; scaled by the
// instance's velocity vinstance, moved at random by up to rndvel (above 127: the
// value of K parameter rndvel - 128) when that is above 0. 0..127.
// Reads ParamValue; sets UsedRandom (and draws from the random sequence) when it spreads.
int ClipVelocity(int v, int vinstance, int velcontrol, int rndvel);
