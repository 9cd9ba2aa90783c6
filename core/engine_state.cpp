#include "core/engine_state.h"

int ScriptExecOn, ScriptRecOn, AEventOn, SkipFlag, OkWait;
int CompiledGr, CompiledGl, CompiledAl, NoAlphabet, CompiledPt, CompiledIn, LoadedIn;
int NeedAlphabet, ObjectTry, ObjectMode, CompiledCsObjects, CompiledRegressions;
int32_t Jvok;
int iProto;
int ItemNumber;
int UndoFlag;
int ToldAboutPianoRoll;
