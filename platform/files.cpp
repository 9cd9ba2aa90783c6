/*
 * Carries out the classic file calls, which name a file by volume, folder id and leaf name, with
 * the host's POSIX calls. MakeSpecFromPath resolves the folder of a host path, registers it under
 * an id and keeps the leaf in Mac Roman; SpecPath turns such a spec back into a path for the calls
 * that take one. Open files live in a table by reference number, each with its own mark and read
 * block. BeginReplace collects new content in a temporary file, which FSClose renames over the
 * document. Folder ids, settings, the last failure and the table are static and unlocked, so calls
 * must not overlap between threads.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "platform/kept_folders.h"
#include "platform/macroman.h"

namespace plat {
namespace {

// ---------------------------------------------------------------------------
// Folder ids: every folder named gets an id that stays the same for the run.

struct FolderRegistry {
  // A path has one id here, but paths may lead from two ids to the same folder: FolderPath adds an
  // id kept from an earlier run beside one already drawn. The root is in neither map, as Register
  // answers it with kRootFolder at once.
  std::map<std::string, int32_t> ids;
  std::map<int32_t, std::string> paths;
};

FolderRegistry& Folders() {
  static FolderRegistry r;
  return r;
}

// An empty folder string means not set, and the usual place is then worked out at each call.
struct Settings {
  std::string appFolder, prefsRoot, tempRoot, defaultFolder;
  std::string startFolder;                  // the working folder when first asked
  std::map<std::string, std::string> privateTemp;   // root -> private folder made under it
  int64_t writeBudget = -1;                 // forced write failures (tests)
  int writeErr = dskFulErr;
};

Settings& Config() {
  static Settings s;
  return s;
}

// Gives "" when the path does not resolve, with the errno of realpath still in place for
// MakeSpecFromPath to read. The string realpath allocates is freed here.
std::string RealPath(const std::string& p) {
  char* r = ::realpath(p.c_str(), nullptr);
  if (r == nullptr) return "";
  std::string out(r);
  std::free(r);
  return out;
}

// Works on the text alone, without asking the host: "/a/b" gives "/a", "/a" gives "/", and "a"
// gives ".", which lets the recursion of MakeFolders end on a relative path.
std::string Parent(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string Leaf(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& leaf) {
  return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

// The path must already be resolved by RealPath, or one folder reached by two paths would get two
// ids. An id that is taken moves up by one, and from INT32_MAX on to 1000.
int32_t Register(const std::string& canonical) {
  if (canonical == "/") return kRootFolder;
  FolderRegistry& r = Folders();
  auto it = r.ids.find(canonical);
  if (it != r.ids.end()) return it->second;
  // Drawn from the path, so that a folder has the same id in every run; another
  // folder of this run that drew it first moves this one along.
  int32_t id = FolderIDOfPath(canonical);
  while (r.paths.count(id) != 0) id = id == INT32_MAX ? 1000 : id + 1;
  r.ids[canonical] = id;
  r.paths[id] = canonical;
  return id;
}

// The last failure this layer returned, with the host's error number behind it
// (0: a failure of this layer's own, told by its text).
struct LastFailure {
  int err = 0;
  int hostErrno = 0;
  const char* text = nullptr;
};

LastFailure& Last() {
  static LastFailure f;
  return f;
}

constexpr const char* kNotALeafName = "not a plain file name";
constexpr const char* kNameWithoutForm = "the name has characters that no document name can hold";
constexpr const char* kNotAFile = "not a regular file";
constexpr const char* kOpenForWriting = "the file is being written by this program";

// Hands err back so that a return statement can record the failure and report it in one step.
// Success leaves the last failure as it was.
int Failed(int err, int hostErrno) {
  if (err != 0) Last() = LastFailure{err, hostErrno, nullptr};
  return err;
}

// Only the pointer is kept, so text must live for the whole run, as the constants above do.
int FailedWith(int err, const char* text) {
  Last() = LastFailure{err, 0, text};
  return err;
}

// The flag writing changes only the refusals: EACCES and EPERM become wrPermErr for a write and
// permErr for a read. Pass errno before another host call can change it; what goes in is also
// remembered for ErrorText.
int ErrnoToErr(int e, bool writing) {
  int err = 0;
  switch (e) {
    case 0: return 0;
    case ENOENT: err = fnfErr; break;
    case ENOTDIR: err = dirNFErr; break;
    case EEXIST: err = dupFNErr; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: err = dskFulErr; break;
    case EROFS: err = wPrErr; break;
    case EACCES:
    case EPERM: err = writing ? wrPermErr : permErr; break;
    case EMFILE:
    case ENFILE: err = tmfoErr; break;
    case ENAMETOOLONG: err = bdNamErr; break;
    case EISDIR:
    case ELOOP:
    case ENXIO: err = paramErr; break;
    case EBUSY:
    case ENOTEMPTY: err = fBsyErr; break;
    default: err = ioErr; break;
  }
  return Failed(err, e);
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // A relative HOME is ignored and the user database is asked instead; the root is the last
  // resort.
  if (home && home[0] == '/') return home;
  const passwd* pw = ::getpwuid(::geteuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// $XDG_CONFIG_HOME, else ~/.config, unless a test set it.
std::string PreferencesRoot() {
  if (!Config().prefsRoot.empty()) return Config().prefsRoot;
  const char* x = std::getenv("XDG_CONFIG_HOME");
  return (x && x[0] == '/') ? x : Join(HomeFolder(), ".config");
}

// false with errno telling why (ENOTDIR where something else stands in the way).
bool MakeFolders(const std::string& path, mode_t mode) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
    return S_ISDIR(st.st_mode);
  }
  if (path.empty() || path == "/") {
    errno = ENOENT;
    return false;
  }
  // The parents are made first, from the top down: for "/a/b/c" with only "/a" there, "/a/b" is
  // made and then "/a/b/c".
  if (!MakeFolders(Parent(path), mode)) return false;
  // EEXIST counts as done, since another process may have made the folder after the stat above.
  return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// A folder of this user alone: a real folder (not a link), owned by us, mode 0700.
bool IsPrivateFolder(const std::string& path, bool create) {
  struct stat st;
  // lstat does not follow a link, so a link put under this name fails the folder test below
  // instead of leading elsewhere.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT || !create) return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // Looked at again in either case: after EEXIST the thing that appeared has to pass the same
    // tests as a folder found at the start.
    if (::lstat(path.c_str(), &st) != 0) return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // Rights of group and others are taken away rather than refused, which works because the owner
  // was checked just before.
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

// Tries three places in turn: the folder already used under this root, a fixed name with the
// user's number, such as /tmp/quelmor-1000 for user 1000, and a fresh name ending in six
// characters chosen by mkdtemp. Without create the third is not tried, and "" says there is none.
std::string PrivateTemporaryFolder(bool create) {
  Settings& s = Config();
  std::string root = s.tempRoot;
  if (root.empty()) {
    const char* t = std::getenv("TMPDIR");
    root = (t && t[0] == '/') ? t : "/tmp";
  }
  auto it = s.privateTemp.find(root);
  // The remembered folder is tested again at each call, since it may have been removed or changed
  // during the run.
  if (it != s.privateTemp.end() && IsPrivateFolder(it->second, false)) return it->second;
  const std::string wanted = Join(root, "quelmor-" + std::to_string(::geteuid()));
  if (IsPrivateFolder(wanted, create)) return s.privateTemp[root] = wanted;
  if (!create) return "";
  // Someone else holds that name: make a fresh folder of our own instead.
  std::string tmpl = wanted + "-XXXXXX";
  // mkdtemp writes the name it chose over the X's, so it needs a buffer that can be changed and
  // ends in NUL.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) return "";
  return s.privateTemp[root] = std::string(buf.data());
}

// ---------------------------------------------------------------------------
// Types told by names.

struct NameType {
  const char* prefix;      // compared with case
  const char* extension;   // compared without case
  OSType type;
};

// FileTypeOfName tries all the prefixes before any extension and skips the empty ones, which would
// match every name. The order of rows does not matter for extensions: each has a single dot, at
// its start, so a name can end in only one of them.
constexpr NameType kNameTypes[] = {
    {"-kb.", ".qmkb", FourCC("QM02")}, {"-mi.", ".qmmi", FourCC("QM03")},
    {"-gr.", ".qmgr", FourCC("QM05")}, {"-ho.", ".qmho", FourCC("QM06")},
    {"-da.", ".qmda", FourCC("TEXT")}, {"-in.", ".qmin", FourCC("QM08")},
    {"-se.", ".qmse", FourCC("QM09")}, {"-wg.", ".qmwg", FourCC("QM10")},
    {"+sc.", ".qmsc", FourCC("QM11")}, {"-gl.", ".qmgl", FourCC("QM12")},
    {"-tb.", ".qmtb", FourCC("QM13")}, {"-cs.", ".qmcs", FourCC("QM14")},
    {"-or.", ".qmor", FourCC("QM15")}, {"-md.", ".qmmd", FourCC("QM16")},
    {"-tr.", ".qmtr", FourCC("TEXT")}, {"", ".mid", FourCC("Midi")},
    {"", ".midi", FourCC("Midi")},     {"", ".aif", FourCC("AIFF")},
    {"", ".aiff", FourCC("AIFF")},     {"", ".aifc", FourCC("AIFC")},
};

// Only ASCII letters are folded. Bytes from 0x80 up must match exactly, because tolower would
// judge them by the locale and not as Mac Roman.
bool EndsWithNoCase(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = static_cast<unsigned char>(s[s.size() - n + i]);
    const unsigned char b = static_cast<unsigned char>(tail[i]);
    if ((a < 0x80 ? std::tolower(a) : a) != (b < 0x80 ? std::tolower(b) : b)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Open files.

// Reading goes through a block of the file kept per open path: a document read a line
// at a time asks for a few bytes at every line, each of which would be a call to the host.
constexpr int32_t kReadBlockSize = 16384;

// Reads and writes pass mark to pread and pwrite, so the descriptor's own offset plays no part.
// There is no destructor to close fd: code that removes an entry from the table has to close it,
// and a replacement's temporary file needs renaming or deleting as well.
struct OpenFile {
  int fd = -1;
  int64_t mark = 0;           // where the next read or write begins
  int64_t seen = 0;           // the file holds at least this much: bytes read or written here
  int64_t end = -1;           // where the host last said the file ends; -1: since changed here
  std::unique_ptr<char[]> block;   // blockLength bytes of the file from blockStart
  int64_t blockStart = 0;
  int32_t blockLength = 0;
  FSSpec spec;
  std::string path;
  bool canWrite = false;
  // Device and inode tell that two entries are the same file even when they were opened by
  // different paths. AddFile fills them in.
  dev_t dev = 0;
  ino_t ino = 0;
  int writeError = 0;         // the first failed write: a replacement is then abandoned
  bool replacing = false;
  bool abandoned = false;
  std::string targetPath;     // the file the new content replaces
  mode_t targetMode = 0644;
};

constexpr int kMaxOpenFiles = 256;

// The nodes of a std::map stay where they are, so a pointer from Find remains good while other
// files are opened or closed, and ends only with its own entry.
std::map<int16_t, OpenFile>& Files() {
  static std::map<int16_t, OpenFile> f;
  return f;
}

OpenFile* Find(int16_t refNum) {
  auto it = Files().find(refNum);
  return it == Files().end() ? nullptr : &it->second;
}

// The temporary file of a replacement does not count, so it does not block another opening for
// writing.
bool OpenForWriting(dev_t dev, ino_t ino) {
  for (const auto& [ref, f] : Files())
    if (f.canWrite && !f.replacing && f.dev == dev && f.ino == ino) return true;
  return false;
}

// The file of f changed from this program: every path open on it reads it again, and
// none reaches past length (a negative length: the file did not get shorter).
void FileChanged(const OpenFile& f, int64_t length) {
  // The entry of f is in the table too and is reset with the others, so its next read fetches what
  // was just written. Cutting a file to 100 bytes brings a seen of 500 down to 100, which makes
  // SetFPos ask the host again beyond that point.
  for (auto& [ref, other] : Files()) {
    if (other.dev != f.dev || other.ino != f.ino) continue;
    // A length of 0 makes the block count as empty while its memory is kept for the next read.
    other.blockLength = 0;
    other.end = -1;
    if (length >= 0 && other.seen > length) other.seen = length;
  }
}

// The size of the file as the host tells it now.
bool HostSize(OpenFile* f, int64_t* size) {
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return false;
  *size = static_cast<int64_t>(st.st_size);
  // This may also lower seen, when another program has shortened the file.
  f->seen = *size;
  f->end = *size;
  return true;
}

bool OpenAtAll(dev_t dev, ino_t ino) {
  for (const auto& [ref, f] : Files())
    if (f.dev == dev && f.ino == ino) return true;
  return false;
}

// Takes over f.fd, and closes it when the table is full, so callers must not close it again.
// Reference numbers run from 1 to 32000 and start over, which keeps a number just closed from
// being given out at once. The search for a free one ends because at most 256 are in use.
int AddFile(OpenFile f, int16_t* refNum) {
  std::map<int16_t, OpenFile>& files = Files();
  if (static_cast<int>(files.size()) >= kMaxOpenFiles) {
    ::close(f.fd);
    return tmfoErr;
  }
  static int16_t next = 1;
  while (files.count(next)) next = static_cast<int16_t>(next >= 32000 ? 1 : next + 1);
  struct stat st;
  if (::fstat(f.fd, &st) == 0) {
    f.dev = st.st_dev;
    f.ino = st.st_ino;
  }
  *refNum = next;
  files.emplace(next, std::move(f));
  next = static_cast<int16_t>(next >= 32000 ? 1 : next + 1);
  return 0;
}

mode_t CurrentUmask() {
  // umask tells the old value only while setting a new one, so it is set to 0 and put back at
  // once.
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// A rename is sure to outlast a crash only once the folder itself is flushed. A failure is not
// reported, since the document is already in place by then.
void SyncFolder(const std::string& folder) {
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Completes a replacement: the new file is flushed, takes the document's mode and is
// renamed over it. The new file is deleted when a write to it failed.
int FinishReplace(OpenFile& f) {
  const std::string temp = f.path;
  if (f.abandoned || f.writeError != 0) {
    ::close(f.fd);
    ::unlink(temp.c_str());
    // Giving up on purpose is a success; a write that failed earlier is still reported.
    return f.abandoned && f.writeError == 0 ? 0 : f.writeError;
  }
  int err = 0;
  // The content has to be on the disk before the rename, or a crash could leave the document's
  // name on an incomplete file.
  if (::fsync(f.fd) != 0) err = ErrnoToErr(errno, true);
  // The temporary file was made with mode 0600 and takes the document's rights only now that it is
  // complete.
  if (err == 0 && ::fchmod(f.fd, f.targetMode) != 0) err = ErrnoToErr(errno, true);
  // The descriptor is closed even after a failure, and the first error is the one returned.
  if (::close(f.fd) != 0 && err == 0) err = ErrnoToErr(errno, true);
  // A failure from here on keeps the complete new file where it is, beside the
  // untouched document.
  if (err == 0 && ::rename(temp.c_str(), f.targetPath.c_str()) != 0) err = ErrnoToErr(errno, true);
  if (err == 0) SyncFolder(Parent(f.targetPath));
  return err;
}

}  // namespace

std::string ErrorText(int err) {
  if (err == 0) return "";
  // The last failure is used when its code is the one asked about, as it tells more than the code:
  // a dskFulErr that came from EDQUOT is described as a full quota, while the table below knows it
  // only as ENOSPC.
  const LastFailure& last = Last();
  if (last.err == err) return last.text ? last.text : std::strerror(last.hostErrno);
  // A code this layer did not just return: the host's usual text for it.
  struct Usual {
    int err;
    int hostErrno;
    const char* text;
  };
  static const Usual kUsual[] = {
      {dskFulErr, ENOSPC, nullptr}, {nsvErr, ENODEV, nullptr},     {ioErr, EIO, nullptr},
      {bdNamErr, 0, kNotALeafName}, {eofErr, 0, "end of file"},    {posErr, EINVAL, nullptr},
      {tmfoErr, EMFILE, nullptr},   {fnfErr, ENOENT, nullptr},     {wPrErr, EROFS, nullptr},
      {fBsyErr, EBUSY, nullptr},    {dupFNErr, EEXIST, nullptr},   {opWrErr, 0, kOpenForWriting},
      {paramErr, 0, kNotAFile},     {rfNumErr, EBADF, nullptr},    {permErr, EACCES, nullptr},
      {wrPermErr, EACCES, nullptr}, {dirNFErr, ENOENT, nullptr},
  };
  for (const Usual& u : kUsual)
    if (u.err == err) return u.text ? u.text : std::strerror(u.hostErrno);
  return "error " + std::to_string(err);
}

std::string FourCCText(OSType code) {
  std::string s(4, ' ');
  // The high byte comes first, so 0x54455854 gives "TEXT".
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  return s;
}

// ---------------------------------------------------------------------------
// Folders.

int32_t FolderID(const std::string& utf8Path) {
  // Links are resolved before registering, so each path to a folder gives the same id. The result
  // is 0 for a path that is missing or not a folder.
  const std::string real = RealPath(utf8Path);
  struct stat st;
  if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  return Register(real);
}

// A dirID of 0 means the default folder. Other ids are looked up in this run's registry and then
// among the kept folders; an unknown id gives false and leaves utf8Path alone.
bool FolderPath(int16_t vRefNum, int32_t dirID, std::string* utf8Path) {
  if (vRefNum != 0 && vRefNum != kVolume) return false;
  if (dirID == 0) {
    int16_t v;
    if (DefaultFolder(&v, &dirID) != 0) return false;
  }
  if (dirID == kRootFolder) {
    *utf8Path = "/";
    return true;
  }
  const auto& paths = Folders().paths;
  auto it = paths.find(dirID);
  if (it != paths.end()) {
    *utf8Path = it->second;
    return true;
  }
  // A folder that a script of an earlier run names by its id.
  std::string kept;
  struct stat st;
  // A kept path counts only while it is still a folder and resolves to itself; a link now on the
  // way to it would make the id lead to another place.
  if (!KeptFolderPath(dirID, &kept) || RealPath(kept) != kept || ::stat(kept.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  FolderRegistry& r = Folders();
  r.paths[dirID] = kept;
  // emplace leaves an id that this run already drew for the path, so Register goes on giving that
  // one while both ids lead here.
  r.ids.emplace(kept, dirID);
  *utf8Path = kept;
  return true;
}

bool KeepFolderID(int16_t vRefNum, int32_t dirID) {
  std::string path;
  // The root needs no keeping, since its id is a constant, and gives false.
  if (dirID == kRootFolder || !FolderPath(vRefNum, dirID, &path)) return false;
  return KeepFolder(dirID, path);
}

int DefaultFolder(int16_t* vRefNum, int32_t* dirID) {
  Settings& s = Config();
  // The working folder is noted at the first call, so a later chdir does not move the default
  // folder.
  if (s.startFolder.empty()) {
    char buf[PATH_MAX];
    s.startFolder = ::getcwd(buf, sizeof buf) ? buf : "/";
  }
  // FolderID is used here and not FolderPath, which itself calls this function for a dirID of 0
  // and would never return.
  const int32_t id = FolderID(s.defaultFolder.empty() ? s.startFolder : s.defaultFolder);
  *vRefNum = kVolume;
  *dirID = id ? id : kRootFolder;
  // On failure the outputs name the root, yet the error is still returned; FolderPath then gives
  // false.
  return id ? 0 : dirNFErr;
}

int ApplicationFolder(int16_t* vRefNum, int32_t* dirID) {
  Settings& s = Config();
  std::string folder = s.appFolder;
  if (folder.empty()) {
    // On Linux this link leads to the running program, whose folder is the application folder
    // unless one was set.
    const std::string exe = RealPath("/proc/self/exe");
    folder = exe.empty() ? "." : Parent(exe);
  }
  const int32_t id = FolderID(folder);
  *vRefNum = kVolume;
  *dirID = id;
  return id ? 0 : dirNFErr;
}

int FindFolder(FolderKind kind, bool create, int16_t* vRefNum, int32_t* dirID) {
  *vRefNum = kVolume;
  *dirID = 0;
  std::string folder;
  if (kind == FolderKind::Preferences) {
    folder = PreferencesRoot();
    // Missing parents are made with mode 0700 as well. Without create nothing is made, and a
    // missing folder ends in fnfErr below.
    if (create && !MakeFolders(folder, 0700)) return ErrnoToErr(errno, true);
  } else {
    folder = PrivateTemporaryFolder(create);
    if (folder.empty()) return create ? dirNFErr : fnfErr;
  }
  const int32_t id = FolderID(folder);
  if (id == 0) return fnfErr;
  *dirID = id;
  return 0;
}

int QuelmorPreferencesFolder(bool create, int16_t* vRefNum, int32_t* dirID) {
  *vRefNum = kVolume;
  *dirID = 0;
  int16_t v;
  int32_t d;
  int err = FindFolder(FolderKind::Preferences, create, &v, &d);
  std::string root;
  if (err != 0) return err;
  if (!FolderPath(v, d, &root)) return dirNFErr;
  const std::string path = Join(root, "Quelmor");
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return ErrnoToErr(errno, false);
    if (::lstat(path.c_str(), &st) == 0) return paramErr;   // a link to nothing
    if (!create) return fnfErr;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return ErrnoToErr(errno, true);
    // Looked at again after mkdir, because EEXIST may stand for something that is not a folder,
    // which the test below must see.
    if (::stat(path.c_str(), &st) != 0) return ioErr;
  }
  if (!S_ISDIR(st.st_mode)) return Failed(paramErr, ENOTDIR);
  *dirID = FolderID(path);
  return *dirID ? 0 : dirNFErr;
}

// Only puts the path together: nothing is made, resolved or checked.
std::string QuelmorPreferencesPath() { return Join(PreferencesRoot(), "Quelmor"); }

// ---------------------------------------------------------------------------
// Specifications.

bool IsLeafName(std::string_view name) {
  // "." and ".." would lead out of the folder that a spec names, and so would a slash inside the
  // name.
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The name is in Mac Roman. When nothing of that name exists the result is fnfErr with the spec
// filled in, ready for FSpCreate; the errors found before that leave the spec cleared. An empty or
// null name stands for the folder itself.
int FSMakeFSSpec(int16_t vRefNum, int32_t dirID, const char* name, FSSpec* spec) {
  *spec = FSSpec{};
  if (vRefNum != 0 && vRefNum != kVolume) return nsvErr;
  std::string folder;
  if (!FolderPath(vRefNum, dirID, &folder)) return dirNFErr;
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return Failed(dirNFErr, errno);
  if (!S_ISDIR(st.st_mode)) return Failed(dirNFErr, ENOTDIR);
  if (name == nullptr || name[0] == '\0') {
    // The folder itself, named in its parent.
    if (folder == "/") return paramErr;
    return MakeSpecFromPath(folder, spec);
  }
  const std::size_t n = std::strlen(name);
  // A name as long as the field is refused too, since its closing NUL needs a place.
  if (n >= kSpecNameSize) return Failed(bdNamErr, ENAMETOOLONG);
  if (!IsLeafName(std::string_view(name, n))) return FailedWith(bdNamErr, kNotALeafName);
  spec->vRefNum = kVolume;
  spec->parID = Register(folder);
  std::memcpy(spec->name, name, n + 1);
  const std::string path = Join(folder, macroman::ToUtf8(name));
  if (::lstat(path.c_str(), &st) == 0) return 0;
  return ErrnoToErr(errno, false);
}

// Links are resolved in the folder part but not in the last name, so a path to a link gives the
// spec of the link, which ResolveAliasFile can follow. As in FSMakeFSSpec, fnfErr comes with a
// usable spec.
int MakeSpecFromPath(const std::string& utf8Path, FSSpec* spec) {
  *spec = FSSpec{};
  if (utf8Path.empty() || utf8Path.find('\0') != std::string::npos) return paramErr;
  std::string p = utf8Path;
  if (p[0] != '/') {
    int16_t v;
    int32_t d;
    std::string base;
    // A relative path starts from the default folder, which may differ from the process's working
    // folder: "a/b.mid" with a default of "/x" becomes "/x/a/b.mid".
    if (DefaultFolder(&v, &d) != 0 || !FolderPath(v, d, &base)) return dirNFErr;
    p = Join(base, p);
  }
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  std::string leaf = Leaf(p);
  std::string folder = Parent(p);
  if (leaf == "." || leaf == "..") {
    // A folder named by a relative step: name it by its real place.
    const std::string real = RealPath(p);
    if (real.empty() || real == "/") return real.empty() ? dirNFErr : paramErr;
    leaf = Leaf(real);
    folder = Parent(real);
  }
  if (leaf.empty()) return paramErr;
  // Cleared so that an old value is not taken for the reason why RealPath failed.
  errno = 0;
  const std::string realFolder = RealPath(folder);
  if (realFolder.empty()) return Failed(dirNFErr, errno != 0 ? errno : ENOENT);
  struct stat st;
  if (::stat(realFolder.c_str(), &st) != 0) return Failed(dirNFErr, errno);
  if (!S_ISDIR(st.st_mode)) return Failed(dirNFErr, ENOTDIR);
  const std::string name = macroman::FromUtf8(leaf);
  // A name without a Mac Roman form would come back as another name.
  if (macroman::ToUtf8(name) != leaf) return FailedWith(bdNamErr, kNameWithoutForm);
  // The length is that of the Mac Roman form, where an accented letter takes one byte and not the
  // two or more of UTF-8.
  if (name.size() >= kSpecNameSize) return Failed(bdNamErr, ENAMETOOLONG);
  if (!IsLeafName(name)) return FailedWith(bdNamErr, kNotALeafName);
  spec->vRefNum = kVolume;
  spec->parID = Register(realFolder);
  std::memcpy(spec->name, name.c_str(), name.size() + 1);
  if (::lstat(Join(realFolder, leaf).c_str(), &st) == 0) return 0;
  return ErrnoToErr(errno, false);
}

// Gives "" for an unknown folder or a name that is not a plain leaf. An empty name gives the
// folder itself, so callers that need a file test the name separately.
std::string SpecPath(const FSSpec& spec) {
  std::string folder;
  if (!FolderPath(spec.vRefNum, spec.parID, &folder)) return "";
  // Bounded by the field's size, as a spec filled in elsewhere may lack the closing NUL.
  const std::size_t n = strnlen(spec.name, kSpecNameSize);
  if (n == 0) return folder;
  if (n >= kSpecNameSize || !IsLeafName(std::string_view(spec.name, n))) return "";
  return Join(folder, macroman::ToUtf8(std::string_view(spec.name, n)));
}

// A spec that is not a link stays as it is; a link's spec is replaced by that of its target. One
// step is enough, because realpath follows a whole chain of links. A link to nothing gives fnfErr
// with the spec unchanged.
int ResolveAliasFile(FSSpec* spec, bool* isFolder) {
  if (isFolder) *isFolder = false;
  const std::string path = SpecPath(*spec);
  if (path.empty()) return dirNFErr;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return ErrnoToErr(errno, false);
  if (S_ISLNK(st.st_mode)) {
    const std::string target = RealPath(path);
    if (target.empty()) return fnfErr;
    const int err = MakeSpecFromPath(target, spec);
    if (err != 0) return err;
    if (::stat(target.c_str(), &st) != 0) return ErrnoToErr(errno, false);
  }
  if (isFolder) *isFolder = S_ISDIR(st.st_mode);
  return 0;
}

// The prefix wins over the extension: "-da.x.mid" is TEXT and not Midi. An unknown or null name
// gives 0.
OSType FileTypeOfName(const char* name) {
  if (name == nullptr) return 0;
  const std::string s(name);
  for (const NameType& t : kNameTypes)
    if (t.prefix[0] != '\0' && s.compare(0, std::strlen(t.prefix), t.prefix) == 0) return t.type;
  for (const NameType& t : kNameTypes)
    if (EndsWithNoCase(s, t.extension)) return t.type;
  return 0;
}

int FSpGetFInfo(const FSSpec& spec, FInfo* info) {
  *info = FInfo{};
  const std::string path = SpecPath(spec);
  if (path.empty()) return dirNFErr;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ErrnoToErr(errno, false);
  if (S_ISDIR(st.st_mode)) return paramErr;
  info->fdType = FileTypeOfName(spec.name);
  info->fdCreator = info->fdType && info->fdType != FourCC("Midi") && info->fdType != FourCC("AIFF") &&
                            info->fdType != FourCC("AIFC")
                        ? FourCC("Wox0")
                        : FourCC("????");
  if (info->fdType != 0) return 0;
  // Text is told by its content: no NUL in its first block.
  info->fdType = FourCC("????");
  if (!S_ISREG(st.st_mode)) return 0;
  // Without O_NONBLOCK the open would hang if a pipe had taken the file's place since the stat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ErrnoToErr(errno, false);
  char block[1024];
  const ssize_t n = ::read(fd, block, sizeof block);
  ::close(fd);
  if (n < 0) return ioErr;
  // An empty file is text too, since there is no byte to search.
  if (std::memchr(block, '\0', static_cast<std::size_t>(n)) == nullptr) info->fdType = FourCC("TEXT");
  return 0;
}

// ---------------------------------------------------------------------------
// Files.

int FSpCreate(const FSSpec& spec, OSType, OSType, int16_t) {
  // The type and creator given are not stored; FSpGetFInfo works them out from the name and the
  // content.
  const std::string path = SpecPath(spec);
  if (path.empty() || spec.name[0] == '\0') return path.empty() ? dirNFErr : bdNamErr;
  // O_EXCL makes the test for an existing file and the creation one step, so a file already there
  // gives dupFNErr and is not touched.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoToErr(errno, true);
  ::close(fd);
  return 0;
}

// The file is created and opened by a single call, with rights for this user alone, and comes back
// open for reading and writing.
int FSpCreatePrivate(const FSSpec& spec, int16_t* refNum) {
  *refNum = -1;
  const std::string path = SpecPath(spec);
  if (path.empty() || spec.name[0] == '\0') return path.empty() ? dirNFErr : bdNamErr;
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return ErrnoToErr(errno, true);
  OpenFile f;
  f.fd = fd;
  f.spec = spec;
  f.path = path;
  f.canWrite = true;
  return AddFile(std::move(f), refNum);
}

int FSpDelete(const FSSpec& spec) {
  const std::string path = SpecPath(spec);
  if (path.empty()) return dirNFErr;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return ErrnoToErr(errno, true);
  // A link can go even while its target is open, because only the link is removed.
  if (!S_ISLNK(st.st_mode) && OpenAtAll(st.st_dev, st.st_ino)) return fBsyErr;
  // rmdir removes only an empty folder; ENOTEMPTY comes back as fBsyErr.
  const int r = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  return r == 0 ? 0 : ErrnoToErr(errno, true);
}

int FSpRename(const FSSpec& spec, const char* newName) {
  const std::string from = SpecPath(spec);
  if (from.empty()) return dirNFErr;
  if (newName == nullptr || std::strlen(newName) >= kSpecNameSize || !IsLeafName(newName)) return bdNamErr;
  const std::string to = Join(Parent(from), macroman::ToUtf8(newName));
  // The host refuses to replace an existing file here, and EEXIST comes back as dupFNErr.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return ErrnoToErr(errno, true);
  // A file system without the exclusive rename.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return dupFNErr;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : ErrnoToErr(errno, true);
}

int FSpDirCreate(const FSSpec& spec, int32_t* createdDirID) {
  if (createdDirID) *createdDirID = 0;
  const std::string path = SpecPath(spec);
  if (path.empty() || spec.name[0] == '\0') return path.empty() ? dirNFErr : bdNamErr;
  // ENOENT means that the parent is missing, so it is told as a missing folder and not as a
  // missing file.
  if (::mkdir(path.c_str(), 0777) != 0) return errno == ENOENT ? dirNFErr : ErrnoToErr(errno, true);
  if (createdDirID) *createdDirID = FolderID(path);
  return 0;
}

int FSpOpenDF(const FSSpec& spec, int permission, int16_t* refNum) {
  *refNum = -1;
  if (permission < fsCurPerm || permission > fsRdWrPerm) return paramErr;
  const std::string path = SpecPath(spec);
  if (path.empty()) return dirNFErr;
  if (spec.name[0] == '\0') return paramErr;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ErrnoToErr(errno, false);
  if (!S_ISREG(st.st_mode)) return FailedWith(paramErr, kNotAFile);   // a folder, a device or a pipe
  // fsCurPerm asks for as much as can be had: it begins as writing and falls back to reading when
  // this program already writes the file or the host refuses. The other writing modes fail
  // instead.
  bool writing = permission != fsRdPerm;
  if (writing && OpenForWriting(st.st_dev, st.st_ino)) {
    if (permission != fsCurPerm) return opWrErr;
    writing = false;
  }
  // Non-blocking until the file is known to be a regular file (it may have been swapped).
  int fd = ::open(path.c_str(), (writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && permission == fsCurPerm && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writing = false;
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return ErrnoToErr(errno, writing);
  // The descriptor is tested again, as the path may have come to name something else between the
  // stat and the open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return paramErr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenFile f;
  f.fd = fd;
  f.spec = spec;
  f.path = path;
  f.canWrite = writing;
  return AddFile(std::move(f), refNum);
}

// count holds the bytes wanted on entry and the bytes read on return, on errors too. Each turn of
// the loop copies from the block, stops at the known end, or asks the host to fill the block or
// the caller's buffer.
int FSRead(int16_t refNum, int32_t* count, void* buffer) {
  OpenFile* f = Find(refNum);
  const int32_t wanted = *count;
  *count = 0;
  if (f == nullptr) return rfNumErr;
  if (wanted < 0 || (wanted > 0 && buffer == nullptr)) return paramErr;
  char* p = static_cast<char*>(buffer);
  int32_t got = 0;
  while (got < wanted) {
    const int32_t left = wanted - got;
    if (f->blockLength > 0 && f->mark >= f->blockStart && f->mark < f->blockStart + f->blockLength) {
      // With a block of 16384 bytes from 16384 and the mark at 20000, offset is 3616 and up to
      // 12768 bytes can be copied before the host is asked again.
      const int64_t offset = f->mark - f->blockStart;
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(left, f->blockLength - offset));
      std::memcpy(p + got, f->block.get() + offset, static_cast<std::size_t>(n));
      got += n;
      f->mark += n;
      continue;
    }
    // The end the host told: a document read a line at a time asks past it at every line near it.
    if (f->end >= 0 && f->mark >= f->end) break;
    // A large read goes straight to the caller's buffer; the block stays as it is.
    const bool direct = left >= kReadBlockSize;
    if (!direct && f->block == nullptr) f->block.reset(new char[kReadBlockSize]);
    char* into = direct ? p + got : f->block.get();
    const std::size_t size = static_cast<std::size_t>(direct ? left : kReadBlockSize);
    const ssize_t n = ::pread(f->fd, into, size, static_cast<off_t>(f->mark));
    if (n < 0) {
      if (errno == EINTR) continue;
      *count = got;
      return ioErr;
    }
    if (n == 0) {
      // Remembered so that further reads at the end need no host call, until FileChanged or
      // HostSize sets it anew.
      f->end = f->mark;
      break;
    }
    f->seen = std::max<int64_t>(f->seen, f->mark + n);
    if (direct) {
      got += static_cast<int32_t>(n);
      f->mark += n;
    } else {
      // The mark does not move yet: the next turn finds it inside the block and copies from there.
      f->blockStart = f->mark;
      f->blockLength = static_cast<int32_t>(n);
    }
  }
  *count = got;
  // A short read is an error with data: asking for 100 bytes with 40 left gives a count of 40 and
  // eofErr.
  return got < wanted ? eofErr : 0;
}

int FSWrite(int16_t refNum, int32_t* count, const void* buffer) {
  OpenFile* f = Find(refNum);
  const int32_t wanted = *count;
  *count = 0;
  if (f == nullptr) return rfNumErr;
  if (!f->canWrite) return wrPermErr;
  if (wanted < 0 || (wanted > 0 && buffer == nullptr)) return paramErr;
  Settings& s = Config();
  int32_t allowed = wanted;
  // With a budget of 10, a write of 25 bytes puts 10 in the file, reports a count of 10 and fails
  // with the error set by FailWritesAfter. The budget is then 0, so the next write of one byte or
  // more fails at once.
  if (s.writeBudget >= 0 && s.writeBudget < wanted) allowed = static_cast<int32_t>(s.writeBudget);
  const char* p = static_cast<const char*>(buffer);
  int32_t done = 0;
  int err = 0;
  while (done < allowed) {
    // The host may take fewer bytes than offered, so the loop goes on from where it stopped. The
    // mark moves only afterwards, by what was really written.
    const ssize_t n = ::pwrite(f->fd, p + done, static_cast<std::size_t>(allowed - done), static_cast<off_t>(f->mark + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = ErrnoToErr(errno, true);
      break;
    }
    done += static_cast<int32_t>(n);
  }
  if (s.writeBudget >= 0) s.writeBudget -= done;
  if (done > 0) {
    f->mark += done;
    f->seen = std::max(f->seen, f->mark);
    FileChanged(*f, -1);
  }
  // Without a host error only the budget can have left bytes over.
  if (err == 0 && done < wanted) err = Failed(s.writeErr, s.writeErr == dskFulErr ? ENOSPC : EIO);
  *count = done;
  // The first failure stays, even if later writes succeed, and makes FinishReplace delete the new
  // file instead of installing it.
  if (err != 0 && f->writeError == 0) f->writeError = err;
  return err;
}

int GetFPos(int16_t refNum, int32_t* position) {
  *position = 0;
  OpenFile* f = Find(refNum);
  if (f == nullptr) return rfNumErr;
  // Marks have 64 bits but the caller's position has 32; a position that does not fit is an error
  // and not cut short.
  if (f->mark > INT32_MAX) return ioErr;
  *position = static_cast<int32_t>(f->mark);
  return 0;
}

int SetFPos(int16_t refNum, int mode, int32_t offset) {
  OpenFile* f = Find(refNum);
  if (f == nullptr) return rfNumErr;
  int64_t size = 0;
  int64_t target;
  switch (mode) {
    // The offset is ignored in this mode.
    case fsAtMark: return 0;
    case fsFromStart: target = offset; break;
    case fsFromLEOF:
      if (!HostSize(f, &size)) return ioErr;
      target = size + offset;
      break;
    case fsFromMark: target = f->mark + offset; break;
    default: return paramErr;
  }
  // The mark stays where it was.
  if (target < 0) return posErr;
  // Up to what was read or written here the file is known to reach: the host is asked
  // only beyond it.
  if (target > f->seen) {
    if (!HostSize(f, &size)) return ioErr;
    if (target > size) {
      // Past the end the mark stops at the end: a target of 150 in a file of 100 bytes gives a
      // mark of 100 and eofErr.
      f->mark = size;
      return eofErr;
    }
  }
  f->mark = target;
  return 0;
}

int GetEOF(int16_t refNum, int32_t* length) {
  *length = 0;
  OpenFile* f = Find(refNum);
  if (f == nullptr) return rfNumErr;
  int64_t size = 0;
  // The host is asked at each call, so growth by another program is noticed. A size beyond 32 bits
  // gives ioErr and a length of 0.
  if (!HostSize(f, &size) || size > INT32_MAX) return ioErr;
  *length = static_cast<int32_t>(size);
  return 0;
}

int SetEOF(int16_t refNum, int32_t length) {
  OpenFile* f = Find(refNum);
  if (f == nullptr) return rfNumErr;
  if (!f->canWrite) return wrPermErr;
  if (length < 0) return paramErr;
  if (::ftruncate(f->fd, length) != 0) {
    const int err = ErrnoToErr(errno, true);
    if (f->writeError == 0) f->writeError = err;
    return err;
  }
  // Only this entry's mark is pulled back; another entry open on the same file keeps its own, and
  // its reads there meet the end.
  if (f->mark > length) f->mark = length;
  // Lengthening the file does not raise seen, so SetFPos asks the host before it goes into the new
  // part.
  FileChanged(*f, length);
  return 0;
}

int FlushFork(int16_t refNum) {
  OpenFile* f = Find(refNum);
  if (f == nullptr) return rfNumErr;
  if (!f->canWrite) return 0;
  return ::fsync(f->fd) == 0 ? 0 : ioErr;
}

int FlushVol(int16_t vRefNum) {
  // Every written file is flushed when it is completed; nothing is left to do here.
  return vRefNum == 0 || vRefNum == kVolume ? 0 : nsvErr;
}

int FSClose(int16_t refNum) {
  auto it = Files().find(refNum);
  if (it == Files().end()) return rfNumErr;
  // Taken out of the table before the closing work, so the reference number is gone whatever that
  // work returns and the descriptor is not closed twice.
  OpenFile f = std::move(it->second);
  Files().erase(it);
  if (f.replacing) return FinishReplace(f);
  return ::close(f.fd) == 0 ? 0 : ioErr;
}

// For a replacement this is the spec of the temporary file, not of the document.
int GetFileSpec(int16_t refNum, FSSpec* spec) {
  OpenFile* f = Find(refNum);
  if (f == nullptr) return rfNumErr;
  *spec = f->spec;
  return 0;
}

bool CanWrite(int16_t refNum) {
  const OpenFile* f = Find(refNum);
  return f && f->canWrite;
}

// ---------------------------------------------------------------------------
// Safe replacement.

int BeginReplace(const FSSpec& target, int16_t* refNum, FSSpec* tempSpec) {
  *refNum = -1;
  if (tempSpec) *tempSpec = FSSpec{};
  std::string path = SpecPath(target);
  if (path.empty()) return dirNFErr;
  if (target.name[0] == '\0') return paramErr;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A link to the document: the document itself is replaced, the link kept.
    const std::string real = RealPath(path);
    if (!real.empty()) path = real;
  }
  // The mode of a document that does not exist yet: with a umask of 022, 0666 becomes 0644. An
  // existing document's own mode takes its place below.
  mode_t mode = 0666 & ~CurrentUmask();
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return FailedWith(paramErr, kNotAFile);
    if (OpenForWriting(st.st_dev, st.st_ino)) return FailedWith(opWrErr, kOpenForWriting);
    // A file its owner made read-only, or one this user may not write, is not
    // replaced behind its back, whatever the folder allows.
    if ((st.st_mode & 0222) == 0) return Failed(wrPermErr, EACCES);
    if (::access(path.c_str(), W_OK) != 0) return ErrnoToErr(errno, true);
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return ErrnoToErr(errno, true);
  }
  // The temporary file goes into the document's own folder, because a rename cannot cross from one
  // file system to another. The path is the resolved one when the target was a link.
  const std::string folder = Parent(path);
  if (::stat(folder.c_str(), &st) != 0) return Failed(dirNFErr, errno);
  if (!S_ISDIR(st.st_mode)) return Failed(dirNFErr, ENOTDIR);
  const std::string stamp = std::to_string(static_cast<long long>(std::time(nullptr)));
  for (int n = 0; n < 1000; ++n) {
    const std::string leaf = ".QM2." + stamp + "." + std::to_string(n) + ".tmp";
    const std::string temp = Join(folder, leaf);
    const int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      // The name is taken, perhaps by a replacement begun in the same second, so the next number
      // is tried, up to 999.
      if (errno == EEXIST) continue;
      return ErrnoToErr(errno, true);
    }
    OpenFile f;
    f.fd = fd;
    f.path = temp;
    f.canWrite = true;
    f.replacing = true;
    f.targetPath = path;
    f.targetMode = mode;
    f.spec.vRefNum = kVolume;
    f.spec.parID = Register(RealPath(folder));
    std::snprintf(f.spec.name, sizeof f.spec.name, "%s", leaf.c_str());
    if (tempSpec) *tempSpec = f.spec;
    const int err = AddFile(std::move(f), refNum);
    // AddFile has already closed the descriptor, so only the file's name is left to remove.
    if (err != 0) ::unlink(temp.c_str());
    return err;
  }
  return dupFNErr;
}

// FSClose does the work: the flag makes FinishReplace delete the temporary file and leave the
// document alone. Its result is dropped, so the answer is 0 for any open file.
int AbandonReplace(int16_t refNum) {
  OpenFile* f = Find(refNum);
  if (f == nullptr) return rfNumErr;
  f->abandoned = true;
  FSClose(refNum);
  return 0;
}

bool IsReplacing(int16_t refNum) {
  const OpenFile* f = Find(refNum);
  return f && f->replacing;
}

// ---------------------------------------------------------------------------
// Configuration and tests.

void SetApplicationFolder(const std::string& utf8Path) { Config().appFolder = utf8Path; }
// An empty path in these setters brings back the usual place.
void SetPreferencesRoot(const std::string& utf8Path) { Config().prefsRoot = utf8Path; }
void SetTemporaryRoot(const std::string& utf8Path) { Config().tempRoot = utf8Path; }
void SetDefaultFolder(const std::string& utf8Path) { Config().defaultFolder = utf8Path; }

void FailWritesAfter(int64_t bytes, int err) {
  // A negative count turns the forced failures off; 0 makes the next write that has bytes fail.
  Config().writeBudget = bytes < 0 ? -1 : bytes;
  Config().writeErr = err;
}

void CloseAllFiles() {
  for (auto& [ref, f] : Files()) {
    ::close(f.fd);
    // Unfinished replacements are dropped rather than completed, so their documents keep the old
    // content.
    if (f.replacing) ::unlink(f.path.c_str());
  }
  Files().clear();
  FailWritesAfter(-1);
}

int OpenFileCount() { return static_cast<int>(Files().size()); }

}  // namespace plat
