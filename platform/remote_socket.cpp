/*
 * Carries remote events between programs of one user over a local socket in the runtime folder.
 * The server is opened once, and Serve is then called again and again: each turn polls, reads
 * whole frames, runs their events through the given runner, answers on the same connection and
 * lastly accepts newcomers. A runner may call Serve again, which is why clients are marked busy or
 * dead and are removed only by the outermost turn. The client side connects, sends an event and
 * blocks until the reply is there.
 */
#include "platform/remote_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

constexpr char kFolder[] = "quelmor";
constexpr char kSocket[] = "remote";
constexpr std::size_t kMaxClients = 32;   // more at once are refused until one closes

// Reads errno, so it must come right after the call that failed.
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool FillAddress(const std::string& path, sockaddr_un* address, std::string* why) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // A path as long as the array is refused too, because its closing NUL needs a byte.
  if (path.size() >= sizeof address->sun_path) {
    *why = "the socket's path " + path + " is too long for a local socket";
    return false;
  }
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The folder is the user's own and no one else may enter it: made so when missing.
bool OwnFolder(const std::string& folder, std::string* why) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = Reason(("can't make the folder " + folder).c_str());
    return false;
  }
  struct stat st = {};
  // lstat doesn't follow a symbolic link, so a link in the folder's place fails the directory test
  // below, wherever it leads.
  if (::lstat(folder.c_str(), &st) != 0) {
    *why = Reason(("can't read the folder " + folder).c_str());
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    *why = "the folder " + folder + " is not a folder of this user's own";
    return false;
  }
  if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    *why = Reason(("can't close the folder " + folder + " to other users").c_str());
    return false;
  }
  return true;
}

// The kernel tells who is at the other end, so nothing the peer sends has a part in it. *peer is
// filled for another user as well, which lets Accept name that user in the log.
bool SameUser(int fd, uid_t* peer) {
  struct ucred cred = {};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
  *peer = cred.uid;
  return cred.uid == ::geteuid();
}

// One send may take only part of the bytes, so done moves on by what was taken. The server's
// sockets don't block: when one is full, this waits up to 5 seconds for room, each time anew, and
// then gives up. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could
// end the process.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p = {fd, POLLOUT, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
      continue;
    }
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// A runtime folder of /run/user/1000/ gives /run/user/1000/quelmor/remote. Open cuts this at the
// last slash to get the folder it must own.
std::string RemoteSocketPath(std::string* why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') {
    if (why != nullptr) *why = "XDG_RUNTIME_DIR names no folder: remote control lives in the user's runtime folder";
    return "";
  }
  std::string base = runtime;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + kFolder + "/" + kSocket;
}

// why must not be null, as the failures below write to it unasked. The folder is checked before
// anything in it is looked at or made.
bool RemoteServer::Open(std::string* why) {
  Close();
  const std::string path = RemoteSocketPath(why);
  if (path.empty()) return false;
  if (!OwnFolder(path.substr(0, path.rfind('/')), why)) return false;
  sockaddr_un address;
  if (!FillAddress(path, &address, why)) return false;
  struct stat st = {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
      *why = path + " is there and is not a socket of this user's";
      return false;
    }
    // A session that still answers keeps its socket; a stale one is removed.
    RemoteClient probe;
    std::string ignored;
    if (probe.Connect(&ignored, path)) {
      *why = "another session listens on " + path + " already";
      return false;
    }
    ::unlink(path.c_str());
  }
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) {
    *why = Reason("can't make a local socket");
    return false;
  }
  // The socket is made 0600 from its birth, not changed afterwards.
  const mode_t old = ::umask(0177);
  // The result is kept rather than tested here, so the process-wide umask is put back whether or
  // not the bind succeeds.
  const int bound = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(old);
  if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(listener_, 16) != 0) {
    *why = Reason(("can't listen on " + path).c_str());
    ::close(listener_);
    listener_ = -1;
    // Only a socket file that this call made is removed; after a failed bind the path may be
    // someone else's.
    if (bound == 0) ::unlink(path.c_str());
    return false;
  }
  // Set only on success, so Close unlinks a path only when this server listens on it.
  path_ = path;
  return true;
}

void RemoteServer::Close() {
  for (Client& c : clients_) ::close(c.fd);
  clients_.clear();
  if (listener_ >= 0) {
    ::close(listener_);
    listener_ = -1;
    ::unlink(path_.c_str());
  }
  path_.clear();
}

void RemoteServer::Accept() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // The listener doesn't block, so this is how the loop ends once no connection is waiting.
    if (fd < 0) return;
    uid_t peer = 0;
    if (!SameUser(fd, &peer)) {
      log_("refused a remote connection of user " + std::to_string(peer) + ": only this user's own programs may drive the session");
      ::close(fd);
      continue;
    }
    // Accepted first and then closed, because a connection left in the queue would make every
    // later poll return at once.
    if (clients_.size() >= kMaxClients) {
      log_("refused a remote connection: " + std::to_string(kMaxClients) + " are open already");
      ::close(fd);
      continue;
    }
    clients_.push_back(Client{fd, FrameReader()});
  }
}

// Returns false when the connection is finished; Serve then marks the client dead, and the
// descriptor is closed later. First it takes in the bytes that are waiting, then it runs each
// whole event in order, writing one reply before the next event starts. An incomplete frame stays
// in the client's reader for a later turn.
bool RemoteServer::ReadFrom(Client& c, const Runner& run, int* ran) {
  char bytes[65536];
  for (;;) {
    const ssize_t n = ::recv(c.fd, bytes, sizeof bytes, 0);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    c.reader.Append(bytes, static_cast<std::size_t>(n));
    // A read that doesn't fill the block has most likely emptied the socket. If not, the next poll
    // reports the rest.
    if (static_cast<std::size_t>(n) < sizeof bytes) break;
  }
  std::string payload, why;
  for (;;) {
    const FrameReader::Status s = c.reader.Next(&payload, &why);
    if (s == FrameReader::Status::NeedMore) return true;
    if (s == FrameReader::Status::Malformed) {
      log_("closed a remote connection: " + why);
      return false;
    }
    HighLevel event;
    if (!DecodeRemoteEvent(payload, &event, &why)) {
      log_("closed a remote connection: a malformed event (" + why + ")");
      return false;
    }
    // The runner may turn Serve again before it returns; the busy mark keeps that inner turn off
    // this client, so its frames aren't read out of order.
    const RemoteReply reply = run(event);
    // Counted before the reply is written: the event has run even if its sender is gone.
    ++*ran;
    if (!WriteAll(c.fd, EncodeRemoteReply(reply))) return false;
  }
}

int RemoteServer::Serve(int timeoutMs, const Runner& run) {
  if (listener_ < 0) return 0;
  const bool outermost = depth_ == 0;
  std::vector<pollfd> fds;
  std::vector<std::size_t> polled;   // the client of each entry after the listener's
  fds.push_back({listener_, POLLIN, 0});
  for (std::size_t k = 0; k < clients_.size(); ++k) {
    // Skipped clients make the two lists differ. With clients 0, 1 and 2 and 1 busy, polled is {0,
    // 2}, so fds[2], after the listener in fds[0], belongs to client 2.
    if (clients_[k].busy || clients_[k].dead) continue;
    fds.push_back({clients_[k].fd, POLLIN, 0});
    polled.push_back(k);
  }
  if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return 0;
  ++depth_;
  int ran = 0;
  // A nested turn removes no connection, and adding one moves none, so the clients stay where they are.
  for (std::size_t k = 1; k < fds.size(); ++k) {
    // Any flag leads to a read, not just POLLIN: after a hang-up it is the recv that finds the
    // end.
    if (fds[k].revents == 0) continue;
    Client& c = clients_[polled[k - 1]];
    c.busy = true;
    const bool open = ReadFrom(c, run, &ran);
    c.busy = false;
    if (!open) c.dead = true;
  }
  --depth_;
  // An inner turn must not close or erase, since the outer loop still holds a reference to its
  // client and descriptors it has polled. A number closed too early could be given to a new
  // connection.
  if (outermost) {
    for (const Client& c : clients_)
      if (c.dead) ::close(c.fd);
    std::erase_if(clients_, [](const Client& c) { return c.dead; });
  }
  // Comes after the removal, so places just freed count for the newcomers. Their first events are
  // read in a later turn.
  if (fds[0].revents & POLLIN) Accept();
  return ran;
}

bool RemoteClient::Connect(std::string* why, const std::string& given) {
  Close();
  const std::string path = given.empty() ? RemoteSocketPath(why) : given;
  if (path.empty()) return false;
  sockaddr_un address;
  if (!FillAddress(path, &address, why)) return false;
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    *why = Reason("can't make a local socket");
    return false;
  }
  // ENOENT means there is no socket file, ECONNREFUSED that there is one with nobody listening;
  // both are told as no session.
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    *why = errno == ENOENT || errno == ECONNREFUSED ? "no remote session listens on " + path
                                                    : Reason(("can't reach " + path).c_str());
    Close();
    return false;
  }
  // The session too must be the user's own.
  uid_t peer = 0;
  if (!SameUser(fd_, &peer)) {
    *why = "the session on " + path + " is of another user";
    Close();
    return false;
  }
  return true;
}

bool RemoteClient::SendRaw(const std::string& bytes) { return fd_ >= 0 && WriteAll(fd_, bytes); }

// Asks the reader before the socket, because an earlier read may have brought this reply along
// already. The socket blocks, so the wait has no time limit. An unconnected client counts as one
// whose connection was closed.
bool RemoteClient::Receive(RemoteReply* reply, std::string* why) {
  std::string payload;
  for (;;) {
    const FrameReader::Status s = reader_.Next(&payload, why);
    if (s == FrameReader::Status::Malformed) return false;
    if (s == FrameReader::Status::Frame) return DecodeRemoteReply(payload, reply, why);
    char bytes[65536];
    const ssize_t n = fd_ < 0 ? 0 : ::recv(fd_, bytes, sizeof bytes, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *why = "the session closed the connection";
      return false;
    }
    reader_.Append(bytes, static_cast<std::size_t>(n));
  }
}

bool RemoteClient::Send(const HighLevel& event, RemoteReply* reply, std::string* why) {
  if (!SendRaw(EncodeRemoteEvent(event))) {
    *why = "the session closed the connection";
    return false;
  }
  return Receive(reply, why);
}

void RemoteClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Bytes left from the old connection would otherwise be taken for the start of the next one's
  // first frame.
  reader_ = FrameReader();
}

}  // namespace plat
