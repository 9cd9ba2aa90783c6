/*
 * Loads and saves the tick cycles as a text document, one value a line. Loading starts from a copy
 * of the cycles in force, reads the file over that copy, and moves it into the global tables only
 * when the whole document has been read. Saving writes straight from those tables, in the order
 * the reader expects, so ReadCycles and WriteTimeBase must change together. LoadOn and SaveOn are
 * raised around the work and lowered again afterwards.
 */
#include "core/time_base_document.h"

#include <cstdio>
#include <cstring>

#include "core/app_hooks.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/tick_tables.h"
#include "core/value_lines.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"

std::string TimeBaseComment = "[Comment on time base]";

namespace {

constexpr int kTimeBaseFileType = 15;
constexpr int kParameterLines = 7;
// One bit for the tick, then seven each for velocity, channel and key, make 22 bits. Key 60,
// channel 1, velocity 64 is 64 + 16384 x 60 = 983104; doubled, plus the tick bit, the cell is
// 1966209.
constexpr int32_t kLargestCell = (1 << 22) - 1;   // bit 0, then velocity, channel and key
// Documents with a lower version number hold no comment to read.
constexpr int kCommentVersion = 10;

// format must hold exactly one %s, the place of the name; a message longer than the buffer is cut.
std::string WithName(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  return line;
}

// The cycles as a document gives them, taken only when all of it read.
struct Cycles {
  int32_t key[NTICKCYCLES], channel[NTICKCYCLES], velocity[NTICKCYCLES], duration[NTICKCYCLES],
      cycle[NTICKCYCLES], p[NTICKCYCLES], q[NTICKCYCLES];
  int32_t cells[NTICKCYCLES][MAXTICKBEATS];
  std::string comment;
};

// The starting copy matters because a document may give less than the tables hold. One with 2
// cycles of 20 cells leaves the third cycle, and cells 20 to 39 of the first two, as they were.
Cycles InForce() {
  Cycles c;
  for (int i = 0; i < NTICKCYCLES; ++i) {
    c.key[i] = TickKey[i];
    c.channel[i] = TickChannel[i];
    c.velocity[i] = TickVelocity[i];
    c.duration[i] = TickDuration[i];
    c.cycle[i] = TickCycle[i];
    c.p[i] = Ptick[i];
    c.q[i] = Qtick[i];
    for (int j = 0; j < MAXTICKBEATS; ++j) c.cells[i][j] = ThisTick[i][j];
  }
  c.comment = TimeBaseComment;
  return c;
}

// Replaces the tables and works out TickThere afresh from the cells. Bit 0 alone decides: a cell
// of 2 has a click of its own but doesn't tick. Mutes are not part of the document, so they are
// cleared.
void Take(const Cycles& c) {
  TickThere = 0;
  for (int i = 0; i < NTICKCYCLES; ++i) {
    TickKey[i] = c.key[i];
    TickChannel[i] = c.channel[i];
    TickVelocity[i] = c.velocity[i];
    TickDuration[i] = c.duration[i];
    TickCycle[i] = c.cycle[i];
    Ptick[i] = c.p[i];
    Qtick[i] = c.q[i];
    MuteTick[i] = 0;
    for (int j = 0; j < MAXTICKBEATS; ++j) {
      ThisTick[i][j] = c.cells[i][j];
      if (ThisTick[i][j] & 1) TickThere = 1;
    }
  }
  TimeBaseComment = c.comment;
}

enum class Reading { Read, Failed, Refused };

// Fills only *c, never the tick tables, so the caller can drop a half-read result. Failed leaves
// the reason in the reader for the caller's message; Refused means the document has more cycles or
// cells than the tables can hold.
Reading ReadCycles(ValueLines& in, Cycles* c) {
  std::string line;
  if (!in.Header(&line)) return in.Fail("the file is empty"), Reading::Failed;
  int version = 0;
  if (CheckVersion(&version, line.c_str(), FileName[wTimeBase]) != 1) return in.Fail("no version line"), Reading::Failed;
  if (!in.Header(&line)) return in.Fail("the file ends after its version line"), Reading::Failed;
  const std::size_t date = line.find("Date:");
  if (date != std::string::npos && p_FileInfo != nullptr)
    MystrcpyStringToHandle(&(*p_FileInfo)[wTimeBase], line.c_str() + date);
  int32_t ncycles = 0, ncells = 0;
  if (!in.Long(&ncycles, 0, 2147483647L, "the number of tick cycles") ||
      !in.Long(&ncells, 0, 2147483647L, "the number of cells"))
    return Reading::Failed;
  // Must come before the loops, which use these counts to index arrays of fixed size.
  if (ncycles > NTICKCYCLES || ncells > MAXTICKBEATS) return Reading::Refused;
  for (int i = 0; i < ncycles; ++i) {
    int32_t unused = 0, count = 0;
    // WriteTimeBase puts a "1" on this line; its value is read and dropped.
    if (!in.Long(&unused, -2147483647L, 2147483647L, "a cycle's first line") ||
        !in.Long(&count, 4, 64, "the number of a cycle's parameters"))
      return Reading::Failed;
    if (!in.Long(&c->key[i], 0, 127, "TickKey") || !in.Long(&c->channel[i], 1, 16, "TickChannel") ||
        !in.Long(&c->velocity[i], 0, 127, "TickVelocity") || !in.Long(&c->cycle[i], 1, MAXTICKBEATS, "TickCycle"))
      return Reading::Failed;
    // With a count of 4 the speed is one tick a beat and the duration stays the one in force. A
    // count of 7 gives all three values.
    c->p[i] = c->q[i] = 1;
    if (count > 4 && (!in.Long(&c->p[i], 1, 2147483647L, "Ptick") || !in.Long(&c->q[i], 1, 2147483647L, "Qtick")))
      return Reading::Failed;
    if (count > 6 && !in.Long(&c->duration[i], 0, 2147483647L, "TickDuration")) return Reading::Failed;
    // Parameters past the seventh are read and dropped, so that the cells start at the right line:
    // a count of 9 skips two.
    for (int k = kParameterLines; k < count; ++k)
      if (!in.Long(&unused, -2147483647L, 2147483647L, "a cycle's parameter")) return Reading::Failed;
    for (int j = 0; j < ncells; ++j)
      if (!in.Long(&c->cells[i][j], 0, kLargestCell, "a cell")) return Reading::Failed;
  }
  if (version < kCommentVersion) {
    c->comment = "[Comment on time base]";
  } else {
    std::string comment;
    // Reading goes on at in.pos, where the value lines stopped. STOP is accepted as well as 1.
    const int r = ReadLineText(1, 0, in.refnum, 0, LineForm::Complete, &comment, &in.pos);
    if (r != 1 && r != STOP) return in.Fail("the file ends before the comment"), Reading::Failed;
    c->comment = comment;
  }
  return Reading::Read;
}

// The first failure sticks in r, and each later step is skipped. A cycle takes 1 + 8 + 40 = 49
// lines: the "1", the parameter count with its seven values, and the cells, which are written in
// full even when the cycle uses fewer.
ReturnCode WriteTimeBase(int16_t refnum, const plat::FSSpec& spec) {
  int r = WriteHeader(wTimeBase, refnum, spec) == 1 ? OK : ABORT;
  const auto put = [&](const char* s) {
    if (r == OK) r = WriteToFile(0, 0, s, refnum) == 1 ? OK : ABORT;
  };
  char line[256];
  std::snprintf(line, sizeof line, "%d", NTICKCYCLES);
  put(line);
  std::snprintf(line, sizeof line, "%d", MAXTICKBEATS);
  put(line);
  for (int i = 0; i < NTICKCYCLES; ++i) {
    put("1");
    // The \r characters split this one string into eight lines, in the order ReadCycles takes
    // them.
    std::snprintf(line, sizeof line, "%d\r%ld\r%ld\r%ld\r%ld\r%ld\r%ld\r%ld", kParameterLines,
                  static_cast<long>(TickKey[i]), static_cast<long>(TickChannel[i]), static_cast<long>(TickVelocity[i]),
                  static_cast<long>(TickCycle[i]), static_cast<long>(Ptick[i]), static_cast<long>(Qtick[i]),
                  static_cast<long>(TickDuration[i]));
    put(line);
    for (int j = 0; j < MAXTICKBEATS; ++j) {
      std::snprintf(line, sizeof line, "%ld", static_cast<long>(ThisTick[i][j]));
      put(line);
    }
  }
  if (r == OK) r = WriteToFile(1, 0, TimeBaseComment.c_str(), refnum) == 1 ? OK : ABORT;
  if (r == OK) r = WriteEnd(wTimeBase, refnum) == 1 ? OK : ABORT;
  if (r == OK) r = EndWrittenFile(refnum);
  return r;
}

}  // namespace

ReturnCode LoadTimeBase(int16_t refnum) {
  ++LoadOn;
  Dirty[wTimeBase] = 0;
  ValueLines in{refnum, 0, {}};
  Cycles read = InForce();
  const Reading reading = ReadCycles(in, &read);
  int result = 0;
  if (reading == Reading::Read) {
    Take(read);
    result = 1;
  } else if (reading == Reading::Refused) {
    Alert1("This version of QM2 can't read selected ‘-tb.’ file"_mr);
    TellFailure("This version of QM2 can't read selected ‘-tb.’ file"_mr);
  } else {
    const std::string line = WithName("Error reading ‘%s’ time base file…"_mr, FileName[wTimeBase]);
    Alert1(line.c_str());
    TellFailure((in.why.empty() ? line : line + " " + in.why).c_str());
  }
  // Only after the messages above, which still need the name.
  if (result != 1) FileName[wTimeBase][0] = '\0';
  for (const int i : {1, 2, 3, 0}) Hooks.SetTickParameters(i, MAXTICKBEATS);
  // The file is closed whether or not it could be read, and a failed close turns a good load into
  // a failure.
  if (CloseMe(&refnum) != 0) {
    Alert1(WithName("Error closing ‘%s’ time base file…"_mr, FileName[wTimeBase]).c_str());
    result = 0;
  }
  if (result == 1) SetName(wTimeBase, 1, 0);
  Created[wTimeBase] = result == 1 ? 1 : 0;
  HideMessageWindow();
  ResetTickFlag = 1;
  Dirty[wTimeBase] = 0;
  --LoadOn;
  return result;
}

// Works on a copy of the name; FileName, the volume and the folder are updated only once the save
// has succeeded, so a cancelled or failed one leaves them alone.
ReturnCode SaveTimeBase(plat::FSSpec* spec) {
  if (spec == nullptr) return 0;
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[wTimeBase]);
  if (name[0] == '\0') GetDefaultFileName(wTimeBase, name);
  FileDialogReply reply;
  NSWInitReply(&reply);
  int16_t refnum = -1;
  bool inPlace = false;
  // Saving in place needs a document already read or saved, a name, a file spec and a successful
  // open. If one of them is lacking, the dialog is used.
  if (Created[wTimeBase] && FileName[wTimeBase][0] != '\0' &&
      MakeNamedFileSpec(TheVRefNum[wTimeBase], WindowParID[wTimeBase], name, spec) == 0)
    inPlace = OpenForSafeSave(wTimeBase, spec, &refnum) == 0;
  if (!inPlace) {
    if (NewFile(-1, kTimeBaseFileType, name, &reply) != 1) return 0;
    LastOSError = 0;
    if (CreateFile(wTimeBase, -1, kTimeBaseFileType, name, &reply, &refnum) != OK) {
      const std::string line = WithName("Error creating ‘%s’"_mr, name);
      Alert1(line.c_str());
      TellFailure(line.c_str());
      NSWCleanupReply(&reply);
      return 0;
    }
    *spec = reply.spec;
  }
  ++SaveOn;
  LastOSError = 0;
  int r = WriteTimeBase(refnum, *spec);
  // Runs after a failed write too, and is handed its result.
  r = FinishSave(wTimeBase, r, &refnum, spec);
  --SaveOn;
  if (r != OK) {
    Alert1(WithName("Error saving ‘%s’"_mr, name).c_str());
    NSWCleanupReply(&reply);
    return 0;
  }
  reply.saveCompleted = 1;
  NSWCleanupReply(&reply);
  std::snprintf(FileName[wTimeBase], sizeof FileName[wTimeBase], "%s", name);
  TheVRefNum[wTimeBase] = spec->vRefNum;
  WindowParID[wTimeBase] = spec->parID;
  SetName(wTimeBase, 1, 1);
  Created[wTimeBase] = 1;
  Dirty[wTimeBase] = 0;
  return 1;
}
