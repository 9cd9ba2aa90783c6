#pragma once
// The fixture of the command-line tests: each case runs the built program in a
// folder of its own (its configuration, temporary folder and HOME inside it) and
// compares whole outputs: the exit status, standard output and error, and the
// folder's files after the run.

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/qm_test.h"

namespace cli_test {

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
  std::string stderrPath;    // standard error goes there instead of the test's file
  bool stdoutPipe = false;   // standard output goes into a pipe the test reads (or doesn't)
  std::vector<std::string> env = {};   // more of the environment, "NAME=VALUE"
  bool stderrTerminal = false;         // standard error is a terminal (a pseudo-terminal the test reads)
  unsigned timeLimit = 0;   // seconds after which the run is ended (SIGALRM), for a run that may never end; 0: none
  // Whether the driver's start-up lines on the virtual back end stay in the standard
  // error read back (see kVirtualMidiStartup).
  bool keepMidiStartup = false;
};

// A run plays on the virtual MIDI back end (QUELMOR_MIDI_BACKEND=virtual) unless a
// test's env says otherwise. Every such run without --midi-log tells first that there
// is nothing there: Finish takes that off the standard error, since nearly every test
// compares the whole of it; the tests of real MIDI keep it.
inline constexpr char kVirtualMidiStartup[] =
    "quelmor: Signed into CoreMIDI.\nquelmor: No MIDI destinations present.\nquelmor: No MIDI sources present.\n";

struct Child {
  pid_t pid = -1;
  int outPipe = -1;          // the read end, with stdoutPipe
  int errTerminal = -1;      // the terminal's master side, with stderrTerminal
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

// The commands that change the front window's document without changing its text (the
// whole text pasted over itself), so that Save, which waits for a change, may be chosen;
// then args.
inline std::vector<std::string> Touched(std::vector<std::string> args) {
  std::vector<std::string> touched = {"--menu", "Select all", "--menu", "Copy", "--menu", "Paste"};
  touched.insert(touched.end(), args.begin(), args.end());
  return touched;
}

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
                                    "HOME=" + dir, "PATH=/usr/bin:/bin", "QUELMOR_MIDI_BACKEND=virtual"};
    // More of the environment; a name given again takes the new value.
    for (const std::string& more : o.env) {
      const std::string name = more.substr(0, more.find('=') + 1);
      std::erase_if(env, [&name](const std::string& e) { return e.rfind(name, 0) == 0; });
      env.push_back(more);
    }
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const std::string outPath = o.stdoutPath.empty() ? dir + "/tmp/out" : o.stdoutPath;
    const std::string errPath = o.stderrPath.empty() ? dir + "/tmp/err" : o.stderrPath;
    int pipeEnds[2] = {-1, -1};
    if (o.stdoutPipe && ::pipe(pipeEnds) != 0) return {};
    int master = -1;
    std::string slave;
    if (o.stderrTerminal) {
      master = ::posix_openpt(O_RDWR | O_NOCTTY);
      if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname(master) == nullptr) return {};
      slave = ::ptsname(master);
    }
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
      const int err = o.stderrTerminal ? ::open(slave.c_str(), O_RDWR | O_NOCTTY)
                                       : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
      if (o.stdoutPipe) ::close(pipeEnds[0]);
      ::execve(program.c_str(), cargs.data(), cenv.data());
      ::_exit(127);
    }
    if (o.stdoutPipe) {
      ::close(pipeEnds[1]);
      c.outPipe = pipeEnds[0];
    }
    c.errTerminal = master;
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
    if (c.errTerminal >= 0) {
      // What is left on the terminal; reading ends (EIO) once the program has closed it.
      char block[4096];
      ssize_t n;
      while ((n = ::read(c.errTerminal, block, sizeof block)) > 0) r.err.append(block, static_cast<std::size_t>(n));
      ::close(c.errTerminal);
    } else {
      r.err = Slurp(o.stderrPath.empty() ? dir + "/tmp/err" : o.stderrPath);
    }
    if (const std::size_t at = r.err.find(kVirtualMidiStartup); !o.keepMidiStartup && at != std::string::npos)
      r.err.erase(at, sizeof kVirtualMidiStartup - 1);
    return r;
  }
  Outcome Quelmor(const std::vector<std::string>& args, const RunOptions& o = {}) const {
    return Finish(Start(QM_BINARY, args, o), o);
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
    Put("-in.t", "QM2 script\rIN Start play C4 channel 1\r");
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

}  // namespace cli_test

using cli_test::Child;
using cli_test::CommandLine;
using cli_test::InDir;
using cli_test::Outcome;
using cli_test::RunCase;
using cli_test::RunOptions;
using cli_test::Touched;
