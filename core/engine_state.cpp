/*
 * Gives the shared engine variables their one definition; none has an initialiser, so the plain
 * numbers are zero until the owners' init functions run, which matters where the resting value
 * differs, such as the -1 of an unbound ParamKey or ParamControl slot.
 */
#include "core/engine_state.h"

int ScriptExecOn, ScriptRecOn, AEventOn, SkipFlag, OkWait;
int CompiledGr, CompiledGl, CompiledAl, NoAlphabet, CompiledPt, CompiledIn, LoadedIn;
int NeedAlphabet, ObjectTry, ObjectMode, CompiledCsObjects, CompiledRegressions;
int32_t Jvok;
int iProto;
int ItemNumber;
int UndoFlag;
int PlayTicks, ResetTickFlag, NotSaidKpress, ToldAboutPianoRoll, IgnoreUndefinedVariables;
Hdl<int32_t> p_Initbuff;
int32_t Quantization, SetUpTime, Time_res, BufferSize, DeftBufferSize, TimeMax;
int QuantizeOK, UseBufferLimit, NoteConvention;
int16_t NameChoice[kPitchClasses];
MIDIFilterWord MIDIinputFilter, MIDIoutputFilter, MIDIinputFilterstartup, MIDIoutputFilterstartup;
int ParamKey[kKParameterSlots], ParamControl[kKParameterSlots];
int VolumeControl[kChannelSlots], PanoramicControl[kChannelSlots], PitchbendRange[kChannelSlots];
