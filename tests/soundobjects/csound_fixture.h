#pragma once
// Csound scores written as a performance would write them: per-line records with
// their parameters, notes and score lines handed to CscoreWrite, a score file made
// through the save dialog in the test's folder and read back whole.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/default_performance_values.h"
#include "core/file_save_preferences.h"
#include "core/memory.h"
#include "core/metronome_settings.h"
#include "platform/clock.h"
#include "platform/responder.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_mappings.h"
#include "soundobjects/csound_score.h"
#include "soundobjects/csound_score_file.h"
#include "tests/soundobjects/prototype_fixture.h"
#include "timing/performance_params.h"

extern char** environ;

class CsoundTest : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    const plat::DateTime d{2024, 3, 5, 14, 7, 0, 2};
    plat::SetFixedDateTime(&d);
    Pclock = Qclock = 1.;   // 60 beats a minute: a beat is a second
  }
  void TearDown() override {
    plat::SetFixedDateTime(nullptr);
    PrototypeTest::TearDown();
  }

  // The records of `lines` lines, each with `params` parameters, none active.
  Hdl<Hdl<SequencePerformance>> Performance(int lines = 1, int params = kStandardParams) {
    Hdl<Hdl<SequencePerformance>> perf = GiveSpaceFor<Hdl<SequencePerformance>>(lines);
    if (perf == nullptr) return nullptr;
    for (int i = 0; i < lines; ++i) {
      Hdl<SequencePerformance> h = GiveSpaceFor<SequencePerformance>(1);
      if (h == nullptr) return nullptr;
      std::memset(*h, 0, sizeof(SequencePerformance));
      (*h)->params = GiveSpaceFor<ParamPerformance>(params);
      if ((*h)->params == nullptr) return nullptr;
      std::memset(*(*h)->params, 0, sizeof(ParamPerformance) * static_cast<std::size_t>(params));
      (*h)->numberparams = params;
      (*h)->xpandkey = -1;
      (*perf)[i] = h;
    }
    return perf;
  }
  static ParamPerformance& Param(Hdl<Hdl<SequencePerformance>> perf, int line, int index) {
    return (*(*(*perf)[line])->params)[index];
  }
  static SequencePerformance& Line(Hdl<Hdl<SequencePerformance>> perf, int line) { return **(*perf)[line]; }

  static Hdl<Coordinates> Table(const std::vector<std::pair<int32_t, double>>& points) {
    Hdl<Coordinates> h = GiveSpaceFor<Coordinates>(static_cast<int64_t>(points.size()));
    for (std::size_t i = 0; h != nullptr && i < points.size(); ++i) (*h)[i] = {points[i].first, points[i].second};
    return h;
  }
  // Parameter index of perf's line 0 varies from start to end over the streak [from, from + dur]
  // ms along table (mode 2), or stays at start (mode 1).
  static void Vary(Hdl<Hdl<SequencePerformance>> perf, int index, double start, double end, int32_t from,
                   int32_t dur, Hdl<Coordinates> table = nullptr, int16_t mode = 2) {
    ParamPerformance& p = Param(perf, 0, index);
    p.startvalue = start;
    p.endvalue = end;
    p.active = 1;
    p.mode = mode;
    p.imax = table != nullptr ? HandleCount(table) : 0;
    p.coords = table;
    p.starttime = from;
    p.dur = dur;
  }

  // A note of key from start to end ms on line 0, channel 1, the instrument left to the table.
  int Note(Hdl<Hdl<SequencePerformance>> perf, int key, int32_t start, int32_t end, int velocity = 64, int ins = 0,
           int32_t object = 16384 + 60) {
    const int r = CscoreWrite(0, kNoteStart, 1., start, 0, key, velocity, 0, ins, object, 0, perf);
    if (r != OK) return r;
    return CscoreWrite(0, kNoteEnd, 1., end, 0, key, 0, 0, ins, object, 0, perf);
  }

  std::string ScorePath(const std::string& name = "out.sco") const { return sandbox + "/work/" + name; }
  // The save dialog will be answered with the test folder's file name.
  void AnswerSaveDialog(const std::string& name = "out.sco") {
    plat::Reply r;
    r.path = ScorePath(name);
    responder.Expect(plat::PromptKind::SaveFile, "Save file as:", r);
    // A score of that name from an earlier case is replaced, as the user would say.
    if (std::filesystem::exists(r.path))
      responder.ExpectQuestion("“" + name + "” already exists. Do you want to replace it?", 2);
  }
  // As a performance begins: the mappings fitted, the tables numbered from 101.
  void OpenScore(const std::string& name = "out.sco") {
    ASSERT_EQ(CompileRegressions(), OK);
    FunctionTable = 100;
    AnswerSaveDialog(name);
    ASSERT_EQ(MakeCsFile(nullptr), OK);
  }
  std::string CloseAndRead(const std::string& name = "out.sco") {
    CloseCsScore();
    return Slurp(ScorePath(name));
  }
  // A score with CR line ends, as the lines of text are given.
  static std::string CR(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r";
    return s;
  }
  static constexpr const char* kTrailer = "; this score was created by Quelmor QM2 (version QM2.9.8) on "
                                          "Date: Tue, Mar 5, 2024 -- 14:07";

  // The program of that name on the PATH, or "".
  static std::string ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::string dir = dirs.substr(start, end - start);
      const std::string candidate = dir + "/" + name;
      if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return "";
  }
  // Runs a program in the test's temporary folder, without a shell, its output into *output;
  // its exit status, or -1.
  int Run(std::vector<std::string> argv, std::string* output) const {
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const std::string log = sandbox + "/tmp/run.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, (sandbox + "/tmp").c_str());
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargs.data(), environ) == 0) {
      int raw = 0;
      waitpid(pid, &raw, 0);
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (output) *output = Slurp(log);
    return status;
  }

  // Slot j's mapping points of control (x1 x2 x3 y1 y2 y3).
  static void Points(int j, int control, std::vector<double> v) {
    Hdl<double>* points = MappingPointsOf(control);
    for (int k = 0; k < kMappingPoints; ++k) (*points[k])[j] = v[static_cast<std::size_t>(k)];
    CompiledRegressions = 0;
  }
};
