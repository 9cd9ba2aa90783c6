// The batch command line, run as the built program.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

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
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the program in the test's folder, its own configuration and temporary folders.
  Outcome Quelmor(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {QM_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir + "/config", "TMPDIR=" + dir + "/tmp",
                                    "HOME=" + dir, "PATH=/usr/bin:/bin"};
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const std::string outPath = dir + "/tmp/out", errPath = dir + "/tmp/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    Outcome r;
    if (posix_spawn(&pid, QM_BINARY, &actions, nullptr, cargs.data(), cenv.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    return r;
  }
  std::string dir;
};

// A data document as the program saves it: Mac Roman with CR line ends.
const std::string kData =
    "// Quelmor version QM2.9.8\r"
    "// Data file saved as 'some.qmda'. Date: Tue, Mar 5, 2024 -- 14:07\r"
    "-ho.abc\r"
    "  \x8Et\x8E a b \xC9\r"   // "  été a b …" in Mac Roman
    "\r"
    "c d\r";

TEST_F(CommandLine, DumpsADocumentAsUtf8WithLineFeeds) {
  Put("some.qmda", kData);
  Put("-ho.abc", "// Quelmor version QM2.9.8\r// Alphabet file saved as '-ho.abc'. Date: x\ra\rb\r");
  const Outcome r = Quelmor({"--dump", "Data", "some.qmda", "--dump", "alphabet"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "-ho.abc\n  été a b …\n\nc d\na\nb\n");
}

TEST_F(CommandLine, ReadsHTMLAndDOSDocuments) {
  Put("page.qmgr",
      "<HTML><HEAD><TITLE>page.qmgr</TITLE>\r\n</HEAD><BODY BGCOLOR=\"White\">\r\n"
      "// Quelmor version QM2.9.8<BR>\r\n// Grammar file saved as 'page.qmgr'.<BR>\r\n"
      "S --&gt; a &eacute;<P>A --&gt; b\r\n<HR>\r\n</BODY>\r\n</HTML>\r\n");
  Put("dos.qmda", "caf\x82\r\nna\x8Bve\r\n");
  const Outcome r = Quelmor({"--dump", "Grammar", "--dump", "Data", "page.qmgr", "dos.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "S --> a é\n\nA --> b\ncafé\nnaïve\n");
}

TEST_F(CommandLine, ADocumentThatCantBeReadFails) {
  Put("-ho.abc", "a\r");
  Outcome r = Quelmor({"--dump", "Data", "missing.qmda"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("can't open 'missing.qmda': no such file"), std::string::npos) << r.err;
  // A data document naming an alphabet that is not there.
  Put("d.qmda", "-ho.gone\rx\r");
  r = Quelmor({"d.qmda"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Can't open ‘-ho.gone’"), std::string::npos) << r.err;
  // A folder is not a document.
  fs::create_directory(dir + "/folder.qmda");
  r = Quelmor({"folder.qmda"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("QM2 was unable to open ‘folder.qmda’"), std::string::npos) << r.err;
}

TEST_F(CommandLine, Options) {
  Outcome r = Quelmor({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Quelmor version QM2.9.8\n");
  r = Quelmor({"--dump", "Nowhere"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no text window named 'Nowhere'"), std::string::npos);
  r = Quelmor({"--dump"});
  EXPECT_EQ(r.status, 2);
  r = Quelmor({"--bogus"});
  EXPECT_EQ(r.status, 2);
  r = Quelmor({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--dump WINDOW"), std::string::npos);
  // Nothing to open: a clean run.
  r = Quelmor({"--dump", "Data"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
