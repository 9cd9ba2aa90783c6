// Launching another program through the user's launch table: the table read, a
// program started without a shell, a name the table does not hold, a program that
// can't run, a table that others may write, and the audio and MIDI set-up command.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "tests/support/qm_test.h"

namespace {

class Launching : public QmTest {
 protected:
  void PutTable(const std::string& text, mode_t mode = 0600) const {
    std::filesystem::create_directories(sandbox + "/config/Quelmor");
    const std::string path = sandbox + "/config/Quelmor/launch-table";
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
  }
  // Waits (a few seconds at most) for a file that a launched program makes.
  static bool Appears(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
      if (std::filesystem::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  static std::string Message() { return U8(WindowText(wMessage)); }
};

TEST_F(Launching, TheTableMapsNamesToProgramsAndArguments) {
  PutTable(
      "# name   program and arguments\n"
      "AMDS     qjackctl --start\n"
      "\n"
      "   'MPG '  \"/opt/my player\" -q 'a b'\n"
      "AMDS     second-of-the-name\n"
      "lonely\n"
      "broken   'x\n");
  std::vector<plat::LaunchEntry> entries;
  std::vector<std::string> problems;
  std::string why;
  ASSERT_EQ(plat::ReadLaunchTable(&entries, &problems, &why), 0) << why;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "AMDS");
  EXPECT_EQ(entries[0].argv, (std::vector<std::string>{"qjackctl", "--start"}));
  EXPECT_EQ(entries[1].name, "MPG ");
  EXPECT_EQ(entries[1].argv, (std::vector<std::string>{"/opt/my player", "-q", "a b"}));
  EXPECT_EQ(entries[1].line, 4);
  EXPECT_EQ(problems, (std::vector<std::string>{"line 6: no program", "line 7: no closing '"}));
  // The first entry of a name counts; a name not in the table is not found.
  plat::LaunchEntry e;
  EXPECT_EQ(plat::FindLaunchEntry("AMDS", &e, &why), 0);
  EXPECT_EQ(e.argv[0], "qjackctl");
  EXPECT_EQ(plat::FindLaunchEntry("amds", &e, &why), plat::fnfErr);
}

TEST_F(Launching, AProgramOfTheTableRunsWithoutAShell) {
  // The argument is no shell text: its ';' and '$' reach the program as they are.
  const std::string made = sandbox + "/work/made; $HOME";
  PutTable("mark /usr/bin/touch '" + made + "'\n");
  plat::LaunchEntry e;
  std::string why;
  ASSERT_EQ(plat::FindLaunchEntry("mark", &e, &why), 0);
  pid_t pid = -1;
  ASSERT_EQ(plat::LaunchProgram(e, &pid, &why), 0) << why;
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(std::filesystem::exists(made));
  // By the program's name, found in PATH, through the launching of the system.
  PutTable("mark touch '" + made + ".2'\n");
  EXPECT_EQ(OpenNamedApplication("mark"), 1);
  EXPECT_TRUE(Appears(made + ".2"));
  EXPECT_TRUE(TakeFailures().empty());
}

TEST_F(Launching, WhatCantBeLaunchedIsTold) {
  // No table at all: the set-up's signature is not found.
  EXPECT_EQ(OpenApplication(plat::FourCC("AMDS")), 0);
  EXPECT_EQ(Message(), "Application 'AMDS' cannot be found. Perhaps you need to add it to the launch table");
  std::vector<std::string> failures = TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(U8(failures[0]),
            Message() + " (" + std::filesystem::canonical(sandbox).string() + "/config/Quelmor/launch-table)");
  // A program that is not there.
  PutTable("ghost /no/such/program\n");
  responder.ExpectAlert("QM2 is unable to open ‘ghost’");
  EXPECT_EQ(OpenNamedApplication("ghost"), 0);
  failures = TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(U8(failures[0]), "QM2 is unable to open ‘ghost’: /no/such/program: No such file or directory");
  // A table that other users may write is not used: whoever writes it chooses what runs.
  PutTable("ghost /usr/bin/true\n", 0666);
  EXPECT_EQ(OpenNamedApplication("ghost"), 0);
  failures = TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(U8(failures[0]).find("other users may change it, so it is not used"), std::string::npos) << U8(failures[0]);
}

TEST_F(Launching, TheAudioAndMidiSetUpIsTheTablesAMDS) {
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Open audio and MIDI set-up")), ABORT);
  EXPECT_EQ(Message(), "Application 'AMDS' cannot be found. Perhaps you need to add it to the launch table");
  TakeFailures();
  PutTable("AMDS /usr/bin/touch " + sandbox + "/work/set-up\n");
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Open audio and MIDI set-up")), OK);
  EXPECT_TRUE(Appears(sandbox + "/work/set-up"));
  EXPECT_TRUE(TakeFailures().empty());
}

}  // namespace
