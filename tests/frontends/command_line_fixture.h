#pragma once
// The batch command line run as the built program, in a sandbox folder of its own
// (configuration, temporary folder, HOME): the fixture the command-line suites share.

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/qm_test.h"

extern char** environ;

namespace cli {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;   // the exit status; -1 when a signal ended the program
  int signal = 0;    // that signal
  std::string out, err;
};

// How a run is set up beyond its arguments.
struct RunOptions {
  long fileSizeLimit = -1;   // bytes a file may grow to (-1: no limit): a larger write fails as on a full disk
  bool noOverride = false;   // the run may not write where permissions forbid it, even as root
  std::string stdoutPath;    // standard output goes there instead of the test's file
  bool stdoutPipe = false;   // standard output goes into a pipe the test reads (or doesn't)
  unsigned timeLimit = 0;    // seconds after which the run is ended (SIGALRM), for a run that may never end; 0: none
};

struct Child {
  pid_t pid = -1;
  int outPipe = -1;          // the read end, with stdoutPipe
};

struct RunCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string err;   // the whole standard error, "{dir}" for the folder
  const char* out;
  const char* readOnly = nullptr;   // a file made read-only (0444) for the run
  RunOptions options = {};
  std::vector<std::pair<std::string, std::string>> more = {};   // files put beside the project
};

// "{dir}" in an expected text stands for the test folder's real path.
inline std::string InDir(std::string text, const std::string& dir) {
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size()))
    text.replace(at, 5, dir);
  return text;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quelmor-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    for (const char* sub : {"config", "tmp"}) fs::create_directory(dir + "/" + sub);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  // Starts a program in the test's folder, with its own configuration and temporary folders.
  Child Start(const std::string& program, const std::vector<std::string>& args, const RunOptions& o = {}) const {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir + "/config", "TMPDIR=" + dir + "/tmp",
                                    "HOME=" + dir, "PATH=/usr/bin:/bin"};
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const std::string outPath = o.stdoutPath.empty() ? dir + "/tmp/out" : o.stdoutPath;
    const std::string errPath = dir + "/tmp/err";
    int pipeEnds[2] = {-1, -1};
    if (o.stdoutPipe && ::pipe(pipeEnds) != 0) return {};
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
      // Only async-signal-safe calls until the program runs.
      if (o.fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(o.fileSizeLimit), static_cast<rlim_t>(o.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, nullptr);   // a write too large then fails with EFBIG
      }
      if (o.timeLimit > 0) ::alarm(o.timeLimit);
      if (o.noOverride)
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
      const int out = o.stdoutPipe ? pipeEnds[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
      if (o.stdoutPipe) ::close(pipeEnds[0]);
      ::execve(program.c_str(), cargs.data(), cenv.data());
      ::_exit(127);
    }
    if (o.stdoutPipe) {
      ::close(pipeEnds[1]);
      c.outPipe = pipeEnds[0];
    }
    return c;
  }
  // Waits for the end of a started program.
  Outcome Finish(const Child& c, const RunOptions& o = {}) const {
    Outcome r;
    if (c.outPipe >= 0) {
      char block[4096];
      ssize_t n;
      while ((n = ::read(c.outPipe, block, sizeof block)) > 0) r.out.append(block, static_cast<std::size_t>(n));
      ::close(c.outPipe);
    }
    int status = 0;
    if (c.pid > 0 && ::waitpid(c.pid, &status, 0) == c.pid) {
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    if (c.outPipe < 0 && o.stdoutPath.empty()) r.out = Slurp(dir + "/tmp/out");
    r.err = Slurp(dir + "/tmp/err");
    return r;
  }
  Outcome Quelmor(const std::vector<std::string>& args, const RunOptions& o = {}) const {
    return Finish(Start(QM_BINARY, args, o), o);
  }
  // An output compared whole with its golden file in tests/fixtures; with
  // QM_REFRESH_GOLDEN set in the environment the file is written instead (read the
  // change before it is committed).
  static void ExpectGolden(const std::string& actual, const std::string& fixture) {
    const std::string path = std::string(QM_FIXTURES_DIR) + "/" + fixture;
    if (std::getenv("QM_REFRESH_GOLDEN") != nullptr) {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    EXPECT_EQ(actual, Slurp(path)) << fixture;
  }
  // Every file of the test's folder and of its folders but the run's own, with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = fs::relative(it->path(), dir).string();
      if (name == "config" || name == "tmp") {
        it.disable_recursion_pending();
        continue;
      }
      files[name] = it->is_directory() ? "(folder)" : Slurp(it->path().string());
    }
    return files;
  }
  // The folder's real path, as the program names it in its messages.
  std::string RealDir() const { return fs::canonical(dir).string(); }
  // A small project: a grammar that names its alphabet, the alphabet, a glossary and an
  // interaction document that the grammar does not name, and a file of another kind.
  void PutProject() const {
    Put("g.qmgr", "-ho.t\rS --> a b\r");
    Put("-ho.t", "a b\r");
    Put("-gl.t", "X --> a\r");
    Put("-in.t", "QM2 script\rIN something\r");
    Put("README.txt", "Read me.\n");
  }
  // Runs each case on a fresh project; none asked to save, so the folder must be as it was.
  void ExpectNothingWritten(const std::vector<RunCase>& cases) const {
    for (const RunCase& c : cases) {
      PutProject();
      for (const auto& [name, bytes] : c.more) Put(name, bytes);
      if (c.readOnly) ::chmod((dir + "/" + c.readOnly).c_str(), 0444);
      const auto before = Files();
      const Outcome r = Quelmor(c.args, c.options);
      EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
      EXPECT_EQ(r.err, InDir(c.err, RealDir())) << c.what;
      EXPECT_EQ(r.out, c.out) << c.what;
      EXPECT_EQ(Files(), before) << c.what;
      if (c.readOnly) ::chmod((dir + "/" + c.readOnly).c_str(), 0644);
    }
  }
  // Writes the alphabet "-ho.t" and the grammar "g.qmgr" that names it (texts with
  // CR line ends), then produces one item and dumps the Data window.
  Outcome Produce(const std::string& alphabet, const std::string& grammar, std::vector<std::string> more = {}) const {
    Put("-ho.t", alphabet);
    Put("g.qmgr", "-ho.t\r" + grammar);
    std::vector<std::string> args = std::move(more);
    for (const char* a : {"--menu", "Produce items", "--dump", "Data", "g.qmgr"}) args.emplace_back(a);
    return Quelmor(args);
  }
  std::string dir;
};

}  // namespace cli
