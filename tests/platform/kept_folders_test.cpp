// Folder ids that last from one run to the next: drawn from the folder's path, and
// kept in the preferences for the folders a recorded script names by number.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/kept_folders.h"
#include "tests/support/qm_test.h"

namespace {

class KeptFolders : public QmTest {};

TEST_F(KeptFolders, AFoldersIdComesFromItsPathAndAKeptOneIsFoundInALaterRun) {
  const std::string folder = std::filesystem::canonical(sandbox + "/work").string() + "/songs";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(plat::FolderID(folder), plat::FolderIDOfPath(folder));
  EXPECT_TRUE(plat::KeepFolderID(plat::kVolume, plat::FolderID(folder)));
  EXPECT_TRUE(plat::KeepFolderID(plat::kVolume, plat::FolderID(folder)));   // kept once
  // An id that this run has not met: what a script of an earlier run holds.
  const int32_t earlier = 1234567;
  ASSERT_TRUE(plat::KeepFolder(earlier, folder));
  std::string path;
  EXPECT_TRUE(plat::FolderPath(plat::kVolume, earlier, &path));
  EXPECT_EQ(path, folder);
  std::ifstream in(sandbox + "/config/Quelmor/folder-ids");
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, std::to_string(plat::FolderIDOfPath(folder)) + "\t" + folder + "\n" + std::to_string(earlier) +
                      "\t" + folder + "\n");
  // Unknown, or kept for a folder gone: no folder.
  EXPECT_FALSE(plat::FolderPath(plat::kVolume, 7654321, &path));
  ASSERT_TRUE(plat::KeepFolder(7654321, folder + "/gone"));
  EXPECT_FALSE(plat::FolderPath(plat::kVolume, 7654321, &path));
}

TEST_F(KeptFolders, AFileOthersMayWriteIsNotUsed) {
  const std::string folder = std::filesystem::canonical(sandbox + "/work").string();
  ASSERT_TRUE(plat::KeepFolder(2345678, folder));
  const std::string file = sandbox + "/config/Quelmor/folder-ids";
  ASSERT_EQ(::chmod(file.c_str(), 0622), 0);
  std::string path;
  EXPECT_FALSE(plat::KeptFolderPath(2345678, &path));
  EXPECT_FALSE(plat::KeepFolder(3456789, folder));   // nor written to
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  EXPECT_TRUE(plat::KeptFolderPath(2345678, &path));
}

}  // namespace
