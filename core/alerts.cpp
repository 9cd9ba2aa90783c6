// Modal alerts and questions. Every prompt goes to the responder; while a script
// runs, or a remote event is handled without leave to wait, questions are not
// asked: they take their default and the question is logged.

#include <cstdio>
#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/responder.h"

namespace {

constexpr std::size_t kPromptLimit = 255;   // alerts and prompts show at most this many characters

std::string Cut(const char* text) {
  std::string s = text ? text : "";
  if (s.size() > kPromptLimit) s.resize(kPromptLimit);
  return s;
}

bool Unattended() { return ScriptExecOn || (AEventOn && !OkWait); }

// The windows that draw pictures are redrawn after a prompt; headless, there is
// nothing to repaint, but the alert flag tells them on their next update.
void RedrawGraphics() { GotAlert = 1; }

}  // namespace

int Alert1(const char* text) {
  if (!EmergencyExit && !InitOn && !CallUser(0)) return 1;
  StopWait();
  const std::string shown = Cut(text);
  GotAlert = 1;
  Interrupted = 1;
  if (Beta && ScriptExecOn) {
    ShowMessage(1, wMessage, shown.c_str());
  } else {
    plat::Prompt p;
    p.kind = plat::PromptKind::Alert;
    p.text = shown;
    p.buttons = {"OK"};
    p.defaultItem = 1;
    ++AlertOn;
    plat::Ask(p);
    --AlertOn;
  }
  if (!EmergencyExit && !InitOn) RedrawGraphics();
  return 1;
}

int RefuseValue(const char* text) {
  Alert1(text);
  TellFailure(text);
  return 0;
}

namespace {

// The question of Answer; writes: its Yes writes a document.
int Ask(const char* question, char d, bool writes) {
  const bool yesDefault = d == 'Y';
  if (Unattended()) {
    char line[kPromptLimit + 8];
    std::snprintf(line, sizeof line, "%s ? %c\r", Cut(question).c_str(), d);
    if (!ScriptExecOn) ShowMessage(1, wMessage, line);
    else if (OutputWindow != wTrace) PrintBehind(wTrace, line);
    return yesDefault ? YES : NO;
  }
  StopWait();
  if (!CallUser(0)) return yesDefault ? YES : NO;
  plat::Prompt p;
  p.kind = plat::PromptKind::Question;
  p.text = Cut((std::string(question ? question : "") + " ?").c_str());
  p.buttons = yesDefault ? std::vector<std::string>{"Yes", "No", "Cancel"}
                         : std::vector<std::string>{"No", "Yes", "Cancel"};
  p.defaultItem = 1;
  p.cancelItem = 3;
  // Nobody answers a batch run: it writes nothing it was not asked to.
  if (writes) p.safeItem = yesDefault ? 2 : 1;
  ++AlertOn;
  const plat::Reply r = plat::Ask(p);
  --AlertOn;
  RedrawGraphics();
  if (r.item == 3 || r.cancelled) return ABORT;
  if (r.item == 2) return yesDefault ? NO : YES;
  return yesDefault ? YES : NO;
}

}  // namespace

int Answer(const char* question, char d) { return Ask(question, d, false); }

int AnswerSave(const char* question, char d) { return Ask(question, d, true); }

ReturnCode AnswerWith(const char* prompt, const char* initial, char* out) {
  // The entry prompt is modal also under scripts.
  plat::Prompt p;
  p.kind = plat::PromptKind::TextEntry;
  p.text = Cut(prompt);
  p.initialText = Cut(initial);
  p.buttons = {"OK", "Cancel"};
  p.defaultItem = 1;
  p.cancelItem = 2;
  EnterOn = 1;
  Interrupted = 1;
  ++AlertOn;
  const plat::Reply r = plat::Ask(p);
  --AlertOn;
  EnterOn = 0;
  if (out) {
    const std::string text = Cut(r.text.c_str());
    std::memcpy(out, text.c_str(), text.size() + 1);
  }
  RedrawGraphics();
  return (r.cancelled || r.item == 2) ? ABORT : OK;
}
