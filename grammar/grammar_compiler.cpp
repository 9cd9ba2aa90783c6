#include "grammar/grammar_compiler.h"

#include "app/event_loop.h"
#include "app/run_state.h"
#include "core/return_code.h"

int NotFoundMetronom;
int NotFoundNatureTime;
long CompileDate;

void InitGrammarCompilerGlobals() {
  NotFoundMetronom = NotFoundNatureTime = 1;
  CompileDate = 0;
}

int InterruptCompile() {
  Interrupted = 1;
  // The pause runs the event loop until Resume, Stop or Quit; until that loop
  // exists the compilation resumes at once.
  return OK;
}

int PollCompileInterrupt() {
  int r = MyButton(1);
  if (r == 1) {
    r = InterruptCompile();
    if (r == OK) r = 0;
  }
  if (r != 0) return r;
  return EventState;
}
