/*
 * Saves the decision stacks of a derivation with the grammar's text, and loads them back for a
 * replay. Writing and reading go through the same sequence of lines, so WriteDecisions and
 * ReadSteps must change together. Loading first gathers the steps in a local DecisionsRead, then
 * settles which grammar is in force and has it compiled, then checks each step against it, and
 * fills the stacks last. ReadSteps stops right after the last step, which leaves the file where
 * LoadGrammar can go on with the grammar's text.
 */
#include "grammar/decisions_document.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_loaders.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/messages.h"
#include "core/project_reset.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_compiler.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

constexpr int kDecisionsFileType = 4;
constexpr int32_t kLeastStacks = 200;
// The fewest bytes a step takes: three one-digit numbers and their line ends.
constexpr int32_t kLeastStepBytes = 6;
const char kComplete[] = "END";

void InfoToFront() {
  if (Window[wInfo] != nullptr && GetTextLength(wInfo) > 0) ShowWindowInFront(wInfo);
}

ReturnCode WriteNumber(long v, int16_t refnum) {
  char s[32];
  std::snprintf(s, sizeof s, "%ld", v);
  return WriteToFile(0, 0, s, refnum);
}

// A missing stack or entry is written as 0; as a subgrammar or rule number, 0 is turned down by
// FirstMismatch when the document is loaded.
int32_t At(Hdl<int32_t> h, int32_t i) { return h != nullptr && i < HandleCount(h) ? (*h)[i] : 0; }

ReturnCode WriteDecisions(int16_t refnum, const plat::FSSpec& spec) {
  int r = ComputeOn ? OK : WriteToFile(0, 0, kComplete, refnum);
  if (r == OK) r = WriteHeader(-1, refnum, spec);
  if (r == OK) r = WriteNumber(CompileDate, refnum);
  // The depth can be -1, which Compute takes as "can't repeat"; it is saved as a document with no
  // steps.
  const int32_t depth = std::max<int32_t>(ProduceStackDepth, 0);
  if (r == OK) r = WriteNumber(depth, refnum);
  for (int32_t i = 0; r == OK && i < depth; ++i) {
    r = WriteNumber(At(p_MemGram, i), refnum);
    if (r == OK) r = WriteNumber(At(p_MemRul, i), refnum);
    if (r == OK) r = WriteNumber(At(p_MemPos, i), refnum);
  }
  // The grammar as its window holds it, whatever format its document has.
  const int html = IsHTML[wGrammar];
  IsHTML[wGrammar] = 0;
  if (r == OK) r = WriteHeader(wGrammar, refnum, spec);
  if (r == OK && GetTextLength(wGrammar) > 0) r = WriteFile(0, 0, refnum, wGrammar, GetTextLength(wGrammar));
  // Put back even after a failed write: a failure makes the later writes be skipped and does not
  // return early, so this line is reached either way.
  IsHTML[wGrammar] = html;
  if (r == OK) r = EndWrittenFile(refnum);
  return r == OK ? OK : ABORT;
}

// One line, trimmed; false when it did not read.
bool Line(int16_t refnum, int32_t* p_pos, std::string* out) {
  const int r = ReadLineText(0, 0, refnum, 1, LineForm::Trimmed, out, p_pos);
  return r == 1 || r == STOP;
}

// A decimal number making up the whole line.
bool Number(int16_t refnum, int32_t* p_pos, long long* p_value) {
  std::string text;
  if (!Line(refnum, p_pos, &text)) return false;
  const char* s = text.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would make
  // a good number fail. The test below also turns down an empty line, where end stays at s, and
  // trailing text such as "12a".
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || errno == ERANGE || *end != '\0') return false;
  *p_value = v;
  return true;
}

struct Step {
  int32_t gram = 0, rule = 0, pos = 0;
};

// What the document holds before the step table is checked; the global stacks are not touched
// while it is being filled.
struct DecisionsRead {
  bool complete = false;
  long long date = 0;
  std::vector<Step> steps;
};

// Failed makes LoadDecisions alert that the file can't be read; Refused makes it close the file
// and leave without that alert.
enum class Reading { Read, Failed, Refused };

Reading ReadSteps(int16_t refnum, const char* name, DecisionsRead* d) {
  int32_t pos = 0;
  std::string text;
  if (!Line(refnum, &pos, &text)) return Reading::Failed;
  // The "END" line is optional. Without it, the line just read is already the start of the header,
  // so another is read only when it was there.
  if (text == kComplete) {
    d->complete = true;
    if (!Line(refnum, &pos, &text)) return Reading::Failed;
  }
  int version = 0;
  if (!CheckVersion(&version, text.c_str(), name)) return version == 0 ? Reading::Failed : Reading::Refused;
  long long depth = 0;
  // The header takes a second line, which is read and dropped to reach the date.
  if (!Line(refnum, &pos, &text) || !Number(refnum, &pos, &d->date) || !Number(refnum, &pos, &depth))
    return Reading::Failed;
  // The steps that the rest of the file can hold, at most.
  int32_t length = 0;
  // Tested before the reserve below, so that a damaged count can't ask for a huge block. With 600
  // bytes left, for example, a depth above 100 fails.
  if (plat::GetEOF(refnum, &length) != 0 || depth < 0 || depth > (length - pos) / kLeastStepBytes)
    return Reading::Failed;
  d->steps.reserve(static_cast<std::size_t>(depth));
  for (long long i = 0; i < depth; ++i) {
    long long g = 0, r = 0, p = 0;
    if (!Number(refnum, &pos, &g) || !Number(refnum, &pos, &r) || !Number(refnum, &pos, &p)) return Reading::Failed;
    // Checked while the values are still 64 bits wide, since the casts below could turn an
    // oversized number into a plausible one.
    if (g < INT32_MIN || g > INT32_MAX || r < INT32_MIN || r > INT32_MAX || p < INT32_MIN || p > INT32_MAX)
      return Reading::Failed;
    d->steps.push_back(Step{static_cast<int32_t>(g), static_cast<int32_t>(r), static_cast<int32_t>(p)});
  }
  return Reading::Read;
}

// The first step that the compiled grammar has no subgrammar, rule or position for, or -1.
long long FirstMismatch(const std::vector<Step>& steps) {
  // Positions must be even because a token takes two words. Their upper bound depends on the work
  // string at that step, so it is left to the replay, which compares it with the current length.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (Gram.p_subgram == nullptr || s.gram < 1 || s.gram > Gram.number_gram || s.gram >= HandleCount(Gram.p_subgram))
      return static_cast<long long>(i);
    const SubgramRec& sub = (*Gram.p_subgram)[s.gram];
    if (sub.p_rule == nullptr || s.rule < 1 || s.rule > sub.number_rule || s.rule >= HandleCount(sub.p_rule) ||
        s.pos < 0 || (s.pos & 1) != 0)
      return static_cast<long long>(i);
  }
  return -1;
}

// The stacks take the decisions. OK or ABORT.
ReturnCode TakeSteps(const DecisionsRead& d) {
  const int32_t depth = static_cast<int32_t>(d.steps.size());
  // Up to 200 steps, the stacks are kept and room for 200 is asked for; 350 steps release them and
  // ask for 350.
  if (depth > kLeastStacks) ReleaseProduceStackSpace();
  if (MakeComputeSpace(std::max(depth, kLeastStacks)) == ABORT) return ABORT;
  if (p_MemGram == nullptr || p_MemRul == nullptr || p_MemPos == nullptr || HandleCount(p_MemGram) < depth ||
      HandleCount(p_MemRul) < depth || HandleCount(p_MemPos) < depth)
    return ABORT;
  for (int32_t i = 0; i < depth; ++i) {
    (*p_MemGram)[i] = d.steps[static_cast<std::size_t>(i)].gram;
    (*p_MemRul)[i] = d.steps[static_cast<std::size_t>(i)].rule;
    (*p_MemPos)[i] = d.steps[static_cast<std::size_t>(i)].pos;
  }
  ProduceStackDepth = depth;
  // The replay starts from the first step.
  ProduceStackIndex = 0;
  // At the end of the steps, a replay of complete decisions goes on without a question; otherwise
  // the user is asked whether to continue.
  CompleteDecisions = d.complete ? 1 : 0;
  return OK;
}

}  // namespace

int SaveDecisions() {
  ShowMessage(1, wMessage, "Creating decision file…"_mr);
  FileNameBuffer name = "";
  FileDialogReply reply;
  if (NewFile(-1, kDecisionsFileType, name, &reply) != 1) {
    HideMessageWindow();
    return 0;
  }
  int16_t refnum = -1;
  LastOSError = 0;
  char line[kMessageSize];
  if (CreateFile(-1, -1, kDecisionsFileType, name, &reply, &refnum) != OK) {
    std::snprintf(line, sizeof line, "Error creating ‘%.31s’"_mr, name);
    Alert1(line);
    TellFileFailure("Can't save", plat::SpecPath(reply.spec), LastOSError);
    NSWCleanupReply(&reply);
    return 0;
  }
  ++SaveOn;
  LastOSError = 0;
  int r = WriteDecisions(refnum, reply.spec);
  r = FinishSave(-1, r, &refnum, &reply.spec);
  --SaveOn;
  if (r != OK) {
    std::snprintf(line, sizeof line, "Error saving ‘%.31s’"_mr, name);
    Alert1(line);
    NSWCleanupReply(&reply);
    return 0;
  }
  reply.saveCompleted = 1;
  NSWCleanupReply(&reply);
  HideMessageWindow();
  return 1;
}

int LoadDecisions(int withgrammar) {
  FileNameBuffer name = "";
  plat::FSSpec spec;
  int16_t refnum = -1;
  if (!OpenChosenFile(-1, kDecisionsFileType, "Locate decision file…"_mr, 34, name, &spec, &refnum)) return 0;
  // Both endings capture refnum by reference, so they act on its value at the time of the call,
  // including the -1 set once the loader has taken over the file.
  auto fail = [&]() {
    Alert1("Can't read decision file…"_mr);
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Can't read decision file ‘%.31s’"_mr, name);
    TellFailure(line);
    CloseMe(&refnum);
    HideMessageWindow();
    return 0;
  };
  auto stop = [&]() {
    CloseMe(&refnum);
    HideMessageWindow();
    return 0;
  };
  DecisionsRead d;
  const Reading read = ReadSteps(refnum, name, &d);
  if (read == Reading::Failed) return fail();
  if (read == Reading::Refused) return stop();
  // YES resets the project and goes on as if withgrammar had been asked for. Any answer other than
  // YES or ABORT keeps the present grammar, and the steps must still pass FirstMismatch.
  if (!withgrammar && d.date != CompileDate) {
    const int r = Answer("Grammar may have changed.\rLoad old version from decision file", 'Y');
    if (r == ABORT) return stop();
    if (r == YES) {
      if (ResetProject(0) != OK) return stop();
      withgrammar = 1;
    } else {
      Alert1("Non-matching grammars may yield unpredictable results. (Including bomb)");
    }
  }
  if (withgrammar) {
    // The rest of the file is the grammar; the loader closes the file.
    const int loaded = LoadGrammar(&spec, refnum);
    // The loader has closed the file, so fail() must not be left with the old reference number.
    refnum = -1;
    if (loaded != 1 || LoadAlphabet(wGrammar, &spec) != 1 || CompileGrammar(1) != 1) return fail();
    // With the document's date in force, loading the same document again raises no question until
    // CompileDate changes.
    CompileDate = static_cast<long>(d.date);
  } else {
    CloseMe(&refnum);
    // FirstMismatch reads the compiled tables, so the grammar must be compiled before the steps
    // are checked.
    if (!CompiledGr && CompileCheck() != OK) {
      HideMessageWindow();
      return 0;
    }
  }
  // A replay follows the steps blindly: each must be one the compiled grammar can take.
  const long long bad = FirstMismatch(d.steps);
  if (bad >= 0) {
    const Step& s = d.steps[static_cast<std::size_t>(bad)];
    char line[kMessageSize];
    std::snprintf(line, sizeof line,
                  "Step %lld of ‘%.31s’ (subgrammar %ld, rule %ld, position %ld) does not match the grammar: the "
                  "decisions were not loaded"_mr,
                  bad + 1, name, static_cast<long>(s.gram), static_cast<long>(s.rule), static_cast<long>(s.pos));
    Alert1(line);
    TellFailure(line);
    HideMessageWindow();
    return 0;
  }
  if (TakeSteps(d) != OK) {
    HideMessageWindow();
    return 0;
  }
  HideMessageWindow();
  InfoToFront();
  return 1;
}
