// A recorded script that opens a file of another folder replays in a later run: the
// folder's number in its "Folder" line names the same folder there.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"

namespace {

TEST_F(CommandLine, AFolderRecordedInOneRunIsFoundAgainInTheNext) {
  std::filesystem::create_directory(dir + "/songs");
  Put("songs/-gr.song", "S --> a b\r");
  const Outcome recorded = Quelmor({"--click", "Script dialog/REC", "--menu", "Grammar", "--menu", "Open file...",
                                    "--answer", dir + "/songs/-gr.song", "--click", "Script dialog/REC", "--dump",
                                    "Script"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const std::size_t folder = recorded.out.find("\nFolder ");
  ASSERT_NE(folder, std::string::npos) << recorded.out;
  ASSERT_NE(recorded.out.find("\nLoad file \"-gr.song\" \n", folder), std::string::npos) << recorded.out;
  // The recorded lines as a script document of the next run, which has not met the folder.
  std::string script = recorded.out.substr(folder + 1);
  for (char& c : script)
    if (c == '\n') c = '\r';
  Put("+sc.replay", script);
  Outcome replayed = Quelmor({"+sc.replay", "--menu", "Execute script", "--dump", "Grammar"});
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.out, "S --> a b\n");
  // Where the folders were not kept, the line can't name it, and the run says so.
  std::filesystem::remove(dir + "/config/Quelmor/folder-ids");
  replayed = Quelmor({"+sc.replay", "--menu", "Execute script", "--dump", "Grammar"});
  EXPECT_EQ(replayed.status, 1);
  EXPECT_NE(replayed.err.find("Can't find ‘-gr.song’"), std::string::npos) << replayed.err;
}

}  // namespace
