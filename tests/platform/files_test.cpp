/*
 * Runs the file layer against real files in a sandbox folder and checks each outcome twice where
 * it can, by the code returned and by what the disk then holds. The fixture turns a leaf name into
 * a specification inside the work folder, and the tests open, write, replace or delete through it,
 * while small helpers look at the disk without the layer. Most tests are one long sequence: a step
 * relies on the bytes, the mark or the open references that the steps before it left. Forced write
 * failures and folder roots are set for the whole layer, not for one file.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/qm_test.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Resolves links, so that a sandbox reached through one still compares equal to the paths the
// layer gives back. It throws when the path does not exist.
std::string RealPathOf(const std::string& p) { return fs::canonical(p).string(); }
std::string Parent(const std::string& p) { return fs::path(p).parent_path().string(); }

// Writes without the layer, as another program would, and replaces what the file held. The stream
// closes on return, so the bytes can be read back at once.
void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Does not follow a link, so a link reports its own mode. The mask drops the file type and keeps
// the permission bits; -1 means there is nothing at the path.
int Mode(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Counts hidden names too, but not "." and "..", and does not go into subfolders. A temporary file
// left behind therefore shows as one entry too many.
int EntryCount(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

class Files : public QmTest {
 protected:
  std::string work() const { return sandbox + "/work"; }
  // The result is not looked at: a name not yet on disk gives fnfErr but still fills the
  // specification, which is what a later FSpCreate needs.
  plat::FSSpec Spec(const std::string& name) {
    plat::FSSpec s;
    plat::FSMakeFSSpec(plat::kVolume, plat::FolderID(work()), name.c_str(), &s);
    return s;
  }
  // The file must exist already. The reference comes back open with its mark after the written
  // bytes, and closing it is up to the caller. EXPECT is used because ASSERT cannot stand in a
  // function that returns a value.
  int16_t Write(const plat::FSSpec& s, const std::string& bytes) {
    int16_t ref = -1;
    EXPECT_EQ(plat::FSpOpenDF(s, plat::fsRdWrPerm, &ref), 0);
    int32_t n = static_cast<int32_t>(bytes.size());
    EXPECT_EQ(plat::FSWrite(ref, &n, bytes.data()), 0);
    return ref;
  }
};

TEST_F(Files, SpecificationsNameLeavesOnly) {
  const int32_t dir = plat::FolderID(work());
  ASSERT_NE(dir, 0);
  EXPECT_EQ(plat::FolderID(work() + "/../work"), dir);   // one id per folder
  plat::FSSpec s;
  // fnfErr is no refusal here: the specification is filled all the same, as the next two checks
  // show.
  EXPECT_EQ(plat::FSMakeFSSpec(plat::kVolume, dir, "-gr.new", &s), plat::fnfErr);
  EXPECT_STREQ(s.name, "-gr.new");
  EXPECT_EQ(plat::SpecPath(s), RealPathOf(work()) + "/-gr.new");
  // These are refused for their form, not for being absent: "." and ".." do exist. A specification
  // can thus not lead out of its folder.
  for (const char* bad : {"../x", "a/b", "..", ".", "/etc/passwd"})
    EXPECT_EQ(plat::FSMakeFSSpec(plat::kVolume, dir, bad, &s), plat::bdNamErr) << bad;
  EXPECT_EQ(plat::FSMakeFSSpec(plat::kVolume, dir, std::string(64, 'a').c_str(), &s), plat::bdNamErr);
  EXPECT_EQ(plat::FSMakeFSSpec(plat::kVolume, 99999, "x", &s), plat::dirNFErr);
  EXPECT_EQ(plat::FSMakeFSSpec(7, dir, "x", &s), plat::nsvErr);

  // Names are Mac Roman inside, UTF-8 on disk; a host name without a Mac Roman form is refused.
  ASSERT_EQ(plat::FSpCreate(Spec(MR("café")), 0, 0, 0), 0);
  EXPECT_TRUE(fs::exists(work() + "/café"));
  EXPECT_EQ(plat::MakeSpecFromPath(work() + "/café", &s), 0);
  // The accented letter takes one byte in Mac Roman and two in UTF-8, so this compares the
  // converted name, not the bytes on disk.
  EXPECT_EQ(std::string(s.name), MR("café"));
  EXPECT_EQ(plat::MakeSpecFromPath(work() + "/雪", &s), plat::bdNamErr);
  EXPECT_EQ(plat::MakeSpecFromPath(work() + "/missing/x", &s), plat::dirNFErr);
  EXPECT_EQ(plat::FSpCreate(Spec(MR("café")), 0, 0, 0), plat::dupFNErr);
}

TEST_F(Files, ReadWritePositionAndEnd) {
  const plat::FSSpec s = Spec("data");
  ASSERT_EQ(plat::FSpCreate(s, 0, 0, 0), 0);
  const int16_t ref = Write(s, "abcdefgh");
  int32_t pos = 0, eof = 0;
  EXPECT_EQ(plat::GetFPos(ref, &pos), 0);
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(plat::SetFPos(ref, plat::fsFromStart, -1), plat::posErr);
  EXPECT_EQ(plat::SetFPos(ref, plat::fsFromStart, 20), plat::eofErr);   // left at the end
  EXPECT_EQ(plat::GetFPos(ref, &pos), 0);
  EXPECT_EQ(pos, 8);
  // 3 back from the end at 8 puts the mark at 5. Of the 10 bytes asked for only "fgh" is left, so
  // the read returns eofErr but delivers those bytes and sets n to 3.
  EXPECT_EQ(plat::SetFPos(ref, plat::fsFromLEOF, -3), 0);
  char buf[16] = {};
  int32_t n = 10;
  EXPECT_EQ(plat::FSRead(ref, &n, buf), plat::eofErr);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(std::string(buf, 3), "fgh");
  EXPECT_EQ(plat::SetEOF(ref, 5), 0);
  EXPECT_EQ(plat::GetEOF(ref, &eof), 0);
  EXPECT_EQ(eof, 5);
  EXPECT_EQ(plat::GetFPos(ref, &pos), 0);
  EXPECT_EQ(pos, 5);   // the mark follows a shortened end
  // A file with an open reference cannot be deleted; after the close below, the renamed file can.
  EXPECT_EQ(plat::FSpDelete(s), plat::fBsyErr);
  EXPECT_EQ(plat::FSClose(ref), 0);
  EXPECT_EQ(plat::FSClose(ref), plat::rfNumErr);
  EXPECT_EQ(Slurp(work() + "/data"), "abcde");
  EXPECT_EQ(plat::FSpRename(s, "../data2"), plat::bdNamErr);
  ASSERT_EQ(plat::FSpCreate(Spec("other"), 0, 0, 0), 0);
  EXPECT_EQ(plat::FSpRename(s, "other"), plat::dupFNErr);
  EXPECT_EQ(plat::FSpRename(s, "data2"), 0);
  EXPECT_EQ(plat::FSpDelete(Spec("data2")), 0);
  EXPECT_EQ(plat::FSpDelete(Spec("data2")), plat::fnfErr);

  int16_t none;
  EXPECT_EQ(plat::FSpOpenDF(Spec("nothing"), plat::fsRdPerm, &none), plat::fnfErr);
  // The variable was never set before the call, so the -1 comes from the failed open itself.
  EXPECT_EQ(none, -1);
  fs::create_directory(work() + "/folder");
  EXPECT_EQ(plat::FSpOpenDF(Spec("folder"), plat::fsRdPerm, &none), plat::paramErr);
  // On POSIX a plain open of a pipe for reading waits for a writer, so a layer that opened it that
  // way would hang here.
  ASSERT_EQ(::mkfifo((work() + "/pipe").c_str(), 0600), 0);
  EXPECT_EQ(plat::FSpOpenDF(Spec("pipe"), plat::fsRdPerm, &none), plat::paramErr);   // never blocks
}

TEST_F(Files, ReadsThroughTheBlockSeeEveryChange) {
  std::string bytes(40000, ' ');
  // The letters repeat every 23 bytes, and no power of two is a multiple of 23. Bytes taken from a
  // wrong block of such a size would not compare equal.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  Spit(work() + "/big", bytes);
  int16_t ref = -1;
  ASSERT_EQ(plat::FSpOpenDF(Spec("big"), plat::fsRdPerm, &ref), 0);
  // Pieces within a block, across blocks and larger than one, to the end.
  std::vector<char> buf(bytes.size() + 10);
  int32_t at = 0;
  // The first five pieces add up to 33588, leaving 6412 of the 40000 bytes. The last piece asks
  // for 10000, so it gets 6412 and eofErr.
  for (const int32_t size : {1, 199, 16383, 5, 17000, 10000}) {
    int32_t n = size;
    const int err = plat::FSRead(ref, &n, buf.data());
    const int32_t left = static_cast<int32_t>(bytes.size()) - at;
    EXPECT_EQ(err, size <= left ? 0 : plat::eofErr) << size;
    ASSERT_EQ(n, std::min(size, left)) << size;
    EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(n)), bytes.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(n)));
    at += n;
    int32_t pos = -1;
    EXPECT_EQ(plat::GetFPos(ref, &pos), 0);
    EXPECT_EQ(pos, at);
  }
  // 40000 - 39997 = 3, which leads from the end of the file back into its beginning, far from the
  // bytes read last.
  ASSERT_EQ(plat::SetFPos(ref, plat::fsFromMark, -39997), 0);
  int32_t n = 4;
  EXPECT_EQ(plat::FSRead(ref, &n, buf.data()), 0);
  EXPECT_EQ(std::string(buf.data(), 4), bytes.substr(3, 4));
  EXPECT_EQ(plat::SetFPos(ref, plat::fsFromStart, 40001), plat::eofErr);
  // Grown by another program: the end is asked again past what was read.
  std::ofstream(work() + "/big", std::ios::binary | std::ios::app) << "XYZ";
  // The file is now 40003 bytes long, so the position refused above is valid. Bytes 40001 and
  // 40002 are left, the "YZ" read next.
  EXPECT_EQ(plat::SetFPos(ref, plat::fsFromStart, 40001), 0);
  n = 10;
  EXPECT_EQ(plat::FSRead(ref, &n, buf.data()), plat::eofErr);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(n)), "YZ");
  EXPECT_EQ(plat::FSClose(ref), 0);

  // Another path writes the file a reader holds a block of, then shortens it.
  const plat::FSSpec s = Spec("shared");
  ASSERT_EQ(plat::FSpCreate(s, 0, 0, 0), 0);
  const int16_t writer = Write(s, "abcdefghijklmnop");
  ASSERT_EQ(plat::FSpOpenDF(s, plat::fsRdPerm, &ref), 0);
  n = 4;
  EXPECT_EQ(plat::FSRead(ref, &n, buf.data()), 0);
  EXPECT_EQ(std::string(buf.data(), 4), "abcd");
  // Bytes 1 and 2 change after the reader has already read them. It must see "aXYd", not the
  // "abcd" it got before.
  ASSERT_EQ(plat::SetFPos(writer, plat::fsFromStart, 1), 0);
  n = 2;
  ASSERT_EQ(plat::FSWrite(writer, &n, "XY"), 0);
  ASSERT_EQ(plat::SetFPos(ref, plat::fsFromStart, 0), 0);
  n = 4;
  EXPECT_EQ(plat::FSRead(ref, &n, buf.data()), 0);
  EXPECT_EQ(std::string(buf.data(), 4), "aXYd");
  // Cuts the file to "aXYdefghij". The reader's move to 12 is then refused and leaves its mark at
  // the new end, 10.
  ASSERT_EQ(plat::SetEOF(writer, 10), 0);
  EXPECT_EQ(plat::SetFPos(ref, plat::fsFromStart, 12), plat::eofErr);
  int32_t pos = -1;
  EXPECT_EQ(plat::GetFPos(ref, &pos), 0);
  EXPECT_EQ(pos, 10);
  // The same path reads, writes where the reading stopped, and reads what it wrote.
  ASSERT_EQ(plat::SetFPos(writer, plat::fsFromStart, 0), 0);
  n = 3;
  EXPECT_EQ(plat::FSRead(writer, &n, buf.data()), 0);
  n = 2;
  // The mark counts the bytes handed out, not those fetched ahead: after a read of 3 the write
  // lands on bytes 3 and 4, and the mark moves to 5.
  ASSERT_EQ(plat::FSWrite(writer, &n, "ZZ"), 0);
  EXPECT_EQ(plat::GetFPos(writer, &pos), 0);
  EXPECT_EQ(pos, 5);
  ASSERT_EQ(plat::SetFPos(writer, plat::fsFromStart, 0), 0);
  n = 20;
  EXPECT_EQ(plat::FSRead(writer, &n, buf.data()), plat::eofErr);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(n)), "aXYZZfghij");
  // Written on past the end it had read to: the reader at that end reads on.
  n = 2;
  ASSERT_EQ(plat::FSWrite(writer, &n, "kl"), 0);
  n = 5;
  // The reader's mark has stood at 10 since its refused move, so of the 5 bytes asked for it gets
  // the 2 just added.
  EXPECT_EQ(plat::FSRead(ref, &n, buf.data()), plat::eofErr);
  EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(n)), "kl");
  EXPECT_EQ(plat::FSClose(writer), 0);
  EXPECT_EQ(plat::FSClose(ref), 0);
  EXPECT_EQ(Slurp(work() + "/shared"), "aXYZZfghijkl");
}

TEST_F(Files, OneWriterAtATime) {
  const plat::FSSpec s = Spec("doc");
  ASSERT_EQ(plat::FSpCreate(s, 0, 0, 0), 0);
  const int16_t writer = Write(s, "xyz");
  int16_t other = -1;
  EXPECT_EQ(plat::FSpOpenDF(s, plat::fsWrPerm, &other), plat::opWrErr);
  EXPECT_EQ(other, -1);
  // fsCurPerm takes the access that can be had. While a writer is open that is reading, where
  // fsWrPerm above fails outright.
  ASSERT_EQ(plat::FSpOpenDF(s, plat::fsCurPerm, &other), 0);   // reading only
  EXPECT_NE(other, writer);
  EXPECT_FALSE(plat::CanWrite(other));
  int32_t n = 1;
  EXPECT_EQ(plat::FSWrite(other, &n, "q"), plat::wrPermErr);
  EXPECT_EQ(plat::OpenFileCount(), 2);
}

// BeginReplace opens a temporary file, and FSClose decides its fate: it takes the document's
// place, or, if any write failed, it is removed and the close returns that write's error.
// AbandonReplace drops it without an error. The entry counts show that no temporary file stays
// behind.
TEST_F(Files, ReplacementIsWholeOrNothing) {
  const std::string path = work() + "/-gr.song";
  Spit(path, "old content");
  ::chmod(path.c_str(), 0640);
  const plat::FSSpec s = Spec("-gr.song");

  // Complete: the new content takes the document's place and mode; nothing else remains.
  int16_t ref = -1;
  plat::FSSpec temp;
  ASSERT_EQ(plat::BeginReplace(s, &ref, &temp), 0);
  // A POSIX rename cannot cross file systems, so a temporary file has to lie in the document's own
  // folder to take its place in one step.
  EXPECT_EQ(temp.parID, s.parID);   // beside the document
  // While it is being written the new content is open to its owner only, even though the document
  // is 0640; it gets the document's mode at the close.
  EXPECT_EQ(Mode(plat::SpecPath(temp)), 0600);
  int32_t n = 11;
  ASSERT_EQ(plat::FSWrite(ref, &n, "new content"), 0);
  EXPECT_EQ(Slurp(path), "old content");   // untouched until the end
  EXPECT_EQ(plat::FSClose(ref), 0);
  EXPECT_EQ(Slurp(path), "new content");
  EXPECT_EQ(Mode(path), 0640);
  EXPECT_EQ(EntryCount(work()), 1);

  // A write that fails midway: the document stays, the partial file goes.
  plat::FailWritesAfter(4);
  ASSERT_EQ(plat::BeginReplace(s, &ref, &temp), 0);
  n = 12;
  // Four bytes are let through before the forced failure, so n comes back as 4 out of 12.
  EXPECT_EQ(plat::FSWrite(ref, &n, "newer, whole"), plat::dskFulErr);
  EXPECT_EQ(n, 4);
  // The setting names no file and lasts until it is changed, so it must be taken back before any
  // write that should succeed.
  plat::FailWritesAfter(-1);
  n = 3;
  EXPECT_EQ(plat::FSWrite(ref, &n, "end"), 0);   // a later success does not make it whole
  EXPECT_EQ(plat::FSClose(ref), plat::dskFulErr);
  EXPECT_EQ(Slurp(path), "new content");
  EXPECT_EQ(EntryCount(work()), 1);

  // Abandoned; and a new file that is written whole appears only at the end.
  ASSERT_EQ(plat::BeginReplace(s, &ref, &temp), 0);
  EXPECT_EQ(plat::AbandonReplace(ref), 0);
  EXPECT_EQ(Slurp(path), "new content");
  // The document need not exist beforehand. Until the close its name is not on disk.
  ASSERT_EQ(plat::BeginReplace(Spec("fresh"), &ref, &temp), 0);
  EXPECT_FALSE(fs::exists(work() + "/fresh"));
  EXPECT_EQ(plat::FSClose(ref), 0);
  EXPECT_TRUE(fs::exists(work() + "/fresh"));
  EXPECT_EQ(EntryCount(work()), 2);

  // A document reached through a link: the document is replaced, the link kept.
  fs::create_directory(work() + "/real");
  Spit(work() + "/real/doc", "linked old");
  fs::create_symlink(work() + "/real/doc", work() + "/link");
  ASSERT_EQ(plat::BeginReplace(Spec("link"), &ref, &temp), 0);
  n = 10;
  ASSERT_EQ(plat::FSWrite(ref, &n, "linked new"), 0);
  EXPECT_EQ(plat::FSClose(ref), 0);
  // Replacing the link itself would leave a plain file here and the old text in real/doc, so both
  // this and the next check are needed.
  EXPECT_TRUE(fs::is_symlink(work() + "/link"));
  EXPECT_EQ(Slurp(work() + "/real/doc"), "linked new");
}

// On POSIX the right to rename over a file comes from its folder, not from the file's own mode. A
// read-only document is kept only because BeginReplace refuses it.
TEST_F(Files, AReadOnlyDocumentIsNotReplaced) {
  const std::string path = work() + "/-gr.song";
  Spit(path, "old content");
  ::chmod(path.c_str(), 0444);
  int16_t ref = -1;
  plat::FSSpec temp;
  // Whoever runs it, root included, and whatever the folder allows.
  EXPECT_EQ(plat::BeginReplace(Spec("-gr.song"), &ref, &temp), plat::wrPermErr);
  EXPECT_EQ(ref, -1);
  EXPECT_EQ(plat::ErrorText(plat::wrPermErr), "Permission denied");
  EXPECT_EQ(Slurp(path), "old content");
  // The refusal leaves no temporary file: the document is the only entry.
  EXPECT_EQ(EntryCount(work()), 1);
  ::chmod(path.c_str(), 0644);
}

// ErrorText gives the particular reason when asked for the code of the last failure, and a fixed
// text for another code. It has to be asked before another call fails.
TEST_F(Files, FailuresCarryTheHostsReason) {
  plat::FSSpec s;
  // The reason of the failure just returned, as the host tells it.
  EXPECT_EQ(plat::MakeSpecFromPath(work() + "/nowhere/x", &s), plat::dirNFErr);
  EXPECT_EQ(plat::ErrorText(plat::dirNFErr), "No such file or directory");
  EXPECT_EQ(plat::MakeSpecFromPath(work() + "/" + std::string(70, 'x'), &s), plat::bdNamErr);
  EXPECT_EQ(plat::ErrorText(plat::bdNamErr), "File name too long");
  // The same code as for the long name above, but with another reason, so the text cannot come
  // from the code alone.
  EXPECT_EQ(plat::MakeSpecFromPath(work() + "/\xE4\xB8\xAD", &s), plat::bdNamErr);
  EXPECT_EQ(plat::ErrorText(plat::bdNamErr), "the name has characters that no document name can hold");
  // A forced failure tells what it stands for.
  int16_t ref = -1;
  plat::FSSpec temp;
  ASSERT_EQ(plat::BeginReplace(Spec("doc"), &ref, &temp), 0);
  plat::FailWritesAfter(2);
  int32_t n = 5;
  EXPECT_EQ(plat::FSWrite(ref, &n, "bytes"), plat::dskFulErr);
  plat::FailWritesAfter(-1);
  EXPECT_EQ(plat::ErrorText(plat::dskFulErr), "No space left on device");
  EXPECT_EQ(plat::FSClose(ref), plat::dskFulErr);
  // Another code: its usual text.
  EXPECT_EQ(plat::ErrorText(plat::fnfErr), "No such file or directory");
  EXPECT_EQ(plat::ErrorText(plat::paramErr), "not a regular file");
  EXPECT_EQ(plat::ErrorText(0), "");
}

// Covers the folder for temporary files and the files made in it, both of which must belong to
// this user alone: 0700 for the folder, 0600 for a file.
TEST_F(Files, PrivateTemporaryFolder) {
  int16_t v;
  int32_t d;
  ASSERT_EQ(plat::FindFolder(plat::FolderKind::Temporary, true, &v, &d), 0);
  std::string folder;
  ASSERT_TRUE(plat::FolderPath(v, d, &folder));
  EXPECT_EQ(Mode(folder), 0700);
  EXPECT_EQ(Parent(folder), RealPathOf(sandbox + "/tmp"));

  // A private file is made afresh, never through a link or over a file.
  plat::FSSpec s;
  plat::FSMakeFSSpec(v, d, "QM2.trace", &s);
  const std::string victim = sandbox + "/victim";
  Spit(victim, "keep");
  fs::create_symlink(victim, folder + "/QM2.trace");
  int16_t ref;
  // The link counts as a file already there. Following it would have emptied or overwritten the
  // file it points to.
  EXPECT_EQ(plat::FSpCreatePrivate(s, &ref), plat::dupFNErr);
  EXPECT_EQ(Slurp(victim), "keep");
  ASSERT_EQ(plat::FSpDelete(s), 0);   // removes the link, not its target
  EXPECT_TRUE(fs::exists(victim));
  ASSERT_EQ(plat::FSpCreatePrivate(s, &ref), 0);
  EXPECT_EQ(Mode(folder + "/QM2.trace"), 0600);

  // A name taken by a link (or another user) under the temporary root is not used.
  const std::string root = sandbox + "/tmp2";
  fs::create_directory(root);
  fs::create_directory(sandbox + "/elsewhere");
  // Takes a name made of the effective user id before the folder is first asked for under the new
  // root. FindFolder must then settle on a real folder under that root and put nothing where the
  // link leads.
  fs::create_symlink(sandbox + "/elsewhere", root + "/quelmor-" + std::to_string(::geteuid()));
  plat::SetTemporaryRoot(root);
  ASSERT_EQ(plat::FindFolder(plat::FolderKind::Temporary, true, &v, &d), 0);
  ASSERT_TRUE(plat::FolderPath(v, d, &folder));
  EXPECT_EQ(Parent(folder), RealPathOf(root));
  EXPECT_FALSE(fs::is_symlink(folder));
  EXPECT_EQ(Mode(folder), 0700);
  EXPECT_EQ(EntryCount(sandbox + "/elsewhere"), 0);
}

// Puts an environment variable back as it was, however the test ends.
struct EnvGuard {
  explicit EnvGuard(const char* n) : name(n) {
    // The text is copied into value because a later setenv may change or free what getenv points
    // to.
    const char* v = std::getenv(n);
    // Tells an unset variable from one set to an empty text, so that the destructor can unset it
    // again.
    had = v != nullptr;
    if (v) value = v;
  }
  ~EnvGuard() {
    if (had) ::setenv(name, value.c_str(), 1);
    else ::unsetenv(name);
  }
  // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
  const char* name;
  bool had;
  std::string value;
};

TEST_F(Files, PreferencesFolderFollowsXdg) {
  // Made before the first setenv, so that they hold the values from outside the test. They restore
  // them even when an ASSERT returns early.
  const EnvGuard xdg("XDG_CONFIG_HOME"), home("HOME");
  plat::SetPreferencesRoot("");
  int16_t v;
  int32_t d;
  std::string folder;

  ::setenv("XDG_CONFIG_HOME", (sandbox + "/xdg").c_str(), 1);
  // Without leave to create, a missing folder is an error; the same call with true makes it.
  EXPECT_EQ(plat::FindFolder(plat::FolderKind::Preferences, false, &v, &d), plat::fnfErr);
  ASSERT_EQ(plat::FindFolder(plat::FolderKind::Preferences, true, &v, &d), 0);
  ASSERT_TRUE(plat::FolderPath(v, d, &folder));
  EXPECT_EQ(folder, RealPathOf(sandbox + "/xdg"));

  EXPECT_EQ(plat::QuelmorPreferencesFolder(false, &v, &d), plat::fnfErr);
  ASSERT_EQ(plat::QuelmorPreferencesFolder(true, &v, &d), 0);
  ASSERT_TRUE(plat::FolderPath(v, d, &folder));
  EXPECT_EQ(folder, RealPathOf(sandbox + "/xdg/Quelmor"));
  fs::remove(sandbox + "/xdg/Quelmor");
  Spit(sandbox + "/xdg/Quelmor", "not a folder");
  // A plain file in the folder's place is an error even with leave to create, and is not replaced.
  EXPECT_EQ(plat::QuelmorPreferencesFolder(true, &v, &d), plat::paramErr);
  fs::remove(sandbox + "/xdg/Quelmor");
  fs::create_directory(sandbox + "/prefs-elsewhere");
  // Here a link is followed, unlike in the temporary root: a user may keep the preferences
  // elsewhere.
  fs::create_directory_symlink(sandbox + "/prefs-elsewhere", sandbox + "/xdg/Quelmor");
  ASSERT_EQ(plat::QuelmorPreferencesFolder(true, &v, &d), 0);
  ASSERT_TRUE(plat::FolderPath(v, d, &folder));
  EXPECT_EQ(folder, RealPathOf(sandbox + "/prefs-elsewhere"));

  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  ::setenv("HOME", (sandbox + "/home").c_str(), 1);
  ASSERT_EQ(plat::FindFolder(plat::FolderKind::Preferences, true, &v, &d), 0);
  ASSERT_TRUE(plat::FolderPath(v, d, &folder));
  // XDG paths must be absolute, so the relative one is passed over and .config under HOME is used.
  EXPECT_EQ(folder, RealPathOf(sandbox + "/home/.config"));
}

TEST_F(Files, TypesAreToldByNames) {
  struct Case {
    const char* name;
    // A std::string, since some contents hold a zero byte that would end a C string.
    std::string content;
    const char* type;
  };
  const Case cases[] = {
      {"-gr.song", "S --> a", "QM05"}, {"song.QMGR", "\0\1"s, "QM05"}, {"-GR.song", "text", "TEXT"},
      {"take.mid", "MThd", "Midi"},    {"x.aiff", "FORM", "AIFF"},    {"blob", "\x01\x00\x02"s, "????"},
      {"-da.items", "a b", "TEXT"},    {"empty", "", "TEXT"},
  };
  for (const Case& c : cases) {
    Spit(work() + "/" + c.name, c.content);
    plat::FInfo info;
    ASSERT_EQ(plat::FSpGetFInfo(Spec(c.name), &info), 0) << c.name;
    EXPECT_EQ(plat::FourCCText(info.fdType), c.type) << c.name;
  }
  plat::FInfo info;
  EXPECT_EQ(plat::FSpGetFInfo(Spec("none"), &info), plat::fnfErr);
}

}  // namespace
