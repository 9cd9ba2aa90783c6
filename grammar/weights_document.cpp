/*
 * Writes the weights of the compiled grammar's rules as decimal lines and reads them back. Saving
 * and loading both refuse while a task runs, check that the grammar compiles, then walk the rules
 * through EachWeight, so the order written is the order read. A weight belongs to a rule only by
 * its position, which is why the compile date is stored and compared. Loading gathers all the
 * numbers first and changes the rules in a second walk.
 */
#include "grammar/weights_document.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_weights.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

constexpr int kWeightsFileType = 12;

// Calls f on the weight of every rule, in the document's order.
template <class F>
bool EachWeight(F f) {
  if (Gram.p_subgram == nullptr) return true;
  const int32_t subgrams = HandleCount(Gram.p_subgram);
  // Subgrammars and rules count from 1, and both the recorded count and the handle's size bound
  // the walk. It ends as soon as f returns false.
  for (int32_t i = 1; i <= Gram.number_gram && i < subgrams; ++i) {
    const SubgramRec& sub = (*Gram.p_subgram)[i];
    if (sub.p_rule == nullptr) continue;
    const int32_t rules = HandleCount(sub.p_rule);
    for (int32_t j = 1; j <= sub.number_rule && j < rules; ++j)
      if (!f((*sub.p_rule)[j].weight)) return false;
  }
  return true;
}

// One line as text; false when it could not be read.
bool NextLine(int16_t refnum, std::string* p_text, int32_t* p_pos) {
  const int r = ReadLineText(0, 0, refnum, 1, LineForm::Trimmed, p_text, p_pos);
  return r == 1 || r == STOP;
}

// A decimal number making up the whole line; false otherwise.
bool LineNumber(const std::string& text, long long* p_value) {
  const char* s = text.c_str();
  while (*s == ' ' || *s == '\t') ++s;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  *p_value = v;
  return true;
}

}  // namespace

ReturnCode SaveWeights() {
  if (TaskIsBusy()) return RESUME;
  if (CompileCheck() != OK) return 0;
  ShowMessage(1, wMessage, "Creating weight file…"_mr);
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[wRandomSequence]);
  if (name[0] == '\0') GetDefaultFileName(wRandomSequence, name);
  FileDialogReply reply;
  if (NewFile(-1, kWeightsFileType, name, &reply) != 1) return 0;
  int16_t refnum = -1;
  LastOSError = 0;
  if (CreateFile(-1, -1, kWeightsFileType, name, &reply, &refnum) != OK) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Error creating ‘%.31s’"_mr, name);
    Alert1(line);
    TellFileFailure("Can't save", plat::SpecPath(reply.spec), LastOSError);
    NSWCleanupReply(&reply);
    return 0;
  }
  // SaveOn stays raised until FinishSave is done; an early return before the decrement would leave
  // it up.
  ++SaveOn;
  int r = WriteHeader(wRandomSequence, refnum, reply.spec);
  char number[32];
  std::snprintf(number, sizeof number, "%ld", CompileDate);
  if (r == OK) r = WriteToFile(0, 0, number, refnum);
  // The first failed write makes the lambda return false, which stops the walk and becomes ABORT.
  if (r == OK && !EachWeight([&](int32_t w) {
        std::snprintf(number, sizeof number, "%ld", static_cast<long>(w));
        return WriteToFile(0, 0, number, refnum) == OK;
      }))
    r = ABORT;
  if (r == OK && FlushFile(refnum) != 1) r = ABORT;
  // Runs after a failed write too, with r passed in; its own result replaces r and decides the
  // outcome.
  r = FinishSave(-1, r, &refnum, &reply.spec);
  --SaveOn;
  if (r != OK) {
    // The new file was not complete: the former document stays as it was.
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Error creating ‘%.31s’"_mr, name);
    Alert1(line);
    NSWCleanupReply(&reply);
    return 0;
  }
  reply.saveCompleted = 1;
  NSWCleanupReply(&reply);
  std::snprintf(FileName[wRandomSequence], sizeof FileName[wRandomSequence], "%s", name);
  HideMessageWindow();
  return 1;
}

int LoadWeights() {
  if (TaskIsBusy()) return RESUME;
  if (CompileCheck() != OK) return 0;
  ++LoadOn;
  // The destructor lowers LoadOn whichever return below is taken.
  struct Lower {
    ~Lower() { --LoadOn; }
  } lower;
  FileNameBuffer name = "";
  plat::FSSpec spec;
  int16_t refnum = -1;
  if (!OpenChosenFile(wRandomSequence, kWeightsFileType, "Locate ‘-wg.’ file…"_mr, 32, name, &spec, &refnum))
    return 0;
  // Nothing is taken from a document that is not read whole.
  auto fail = [&]() {
    Alert1("Can't read weight file…"_mr);
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Can't read weight file ‘%.31s’"_mr, name);
    TellFailure(line);
    CloseMe(&refnum);
    HideMessageWindow();
    return 0;
  };
  int32_t pos = 0;
  std::string text;
  if (!NextLine(refnum, &text, &pos)) return fail();
  int version = 0;
  if (!CheckVersion(&version, text.c_str(), name)) {
    // A refused line that left version at 0 is reported as unreadable; with a version set, the
    // load ends without that message.
    if (version == 0) return fail();
    CloseMe(&refnum);
    HideMessageWindow();
    return 0;
  }
  long long date = 0;
  // The first of these two reads skips a line: its text is overwritten by the second, which must
  // hold the date.
  if (!NextLine(refnum, &text, &pos) || !NextLine(refnum, &text, &pos) || !LineNumber(text, &date)) return fail();
  if (date != CompileDate &&
      Answer("Grammar may have changed. Non-matching grammars may yield unpredictable results. Load anyway", 'N') !=
          YES) {
    CloseMe(&refnum);
    HideMessageWindow();
    return 0;
  }
  // A weight is 0 or more (2147483647 is infinite).
  std::vector<int32_t> weights;
  // The current grammar sets how many lines are read: three rules need three valid numbers, and
  // lines after them are not looked at. The range is tested on the wide value, before the cast
  // could alter it.
  const bool complete = EachWeight([&](int32_t) {
    long long v = 0;
    if (!NextLine(refnum, &text, &pos) || !LineNumber(text, &v) || v < 0 || v > 2147483647LL) return false;
    weights.push_back(static_cast<int32_t>(v));
    return true;
  });
  if (!complete) return fail();
  std::size_t k = 0;
  // Repeats the same walk over unchanged rules, so k meets exactly as many weights as were
  // gathered; the int32_t& parameter lets the assignment reach the rule.
  EachWeight([&](int32_t& w) {
    w = weights[k++];
    return true;
  });
  CloseMe(&refnum);
  AdjustWeights();
  std::snprintf(FileName[wRandomSequence], sizeof FileName[wRandomSequence], "%s", name);
  HideMessageWindow();
  if (Window[wInfo] != nullptr && GetTextLength(wInfo) > 0) ShowWindowInFront(wInfo);
  return 1;
}
