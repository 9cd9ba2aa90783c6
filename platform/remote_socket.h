#pragma once
// The transport of remote control: a Unix-domain stream socket in the user's runtime
// folder ($XDG_RUNTIME_DIR/quelmor/remote; the folder 0700, the socket 0600), one
// framed event per message (platform/remote_framing.h) and its reply. Only a peer of
// the same user is served: the credentials of each connection are checked, and a
// connection of another user is refused, told and closed before anything is read.
// Nothing listens on a network port.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/remote_framing.h"

namespace plat {

// The socket's path, or "" with why when the runtime folder is unknown.
std::string RemoteSocketPath(std::string* why);

// A session's listening socket and its connections.
class RemoteServer {
 public:
  using Runner = std::function<RemoteReply(const HighLevel&)>;   // runs one event
  using Logger = std::function<void(const std::string&)>;        // tells a refusal (UTF-8)

  explicit RemoteServer(Logger log) : log_(std::move(log)) {}
  ~RemoteServer() { Close(); }
  RemoteServer(const RemoteServer&) = delete;
  RemoteServer& operator=(const RemoteServer&) = delete;

  // Makes the folder and the socket: true, or false with why (another session
  // listens already, the folder is not the user's own, the path is too long...).
  bool Open(std::string* why);
  // Waits up to timeoutMs for connections and messages and runs every event that came
  // whole, in order, answering each: the number of events run. A malformed or too
  // large message, or a peer of another user, closes that connection only.
  int Serve(int timeoutMs, const Runner& run);
  void Close();   // the socket closed and its file removed
  const std::string& Path() const { return path_; }
  std::size_t Connections() const { return clients_.size(); }

 private:
  struct Client {
    int fd = -1;
    FrameReader reader;
    bool busy = false;   // one of its events runs (a nested turn leaves it alone)
    bool dead = false;   // to be closed once the outermost turn ends
  };
  void Accept();
  bool ReadFrom(Client& c, const Runner& run, int* ran);   // false: the connection is closed

  Logger log_;
  std::string path_;
  int listener_ = -1;
  std::deque<Client> clients_;   // a deque: a nested turn's accept moves no client that runs
  int depth_ = 0;   // turns of Serve running: an event may run a task that serves again
};

// A client's connection to the session of the same user.
class RemoteClient {
 public:
  ~RemoteClient() { Close(); }
  RemoteClient() = default;
  RemoteClient(const RemoteClient&) = delete;
  RemoteClient& operator=(const RemoteClient&) = delete;
  // Connects to the socket at path (RemoteSocketPath() when empty): true, or false with why.
  bool Connect(std::string* why, const std::string& path = "");
  // Sends the event and waits for its reply: true, or false with why (the
  // connection was closed, a reply that can't be read).
  bool Send(const HighLevel& event, RemoteReply* reply, std::string* why);
  // Sends bytes as they are (a test's malformed message): true when all were written.
  bool SendRaw(const std::string& bytes);
  // Waits for the next reply: true, or false with why.
  bool Receive(RemoteReply* reply, std::string* why);
  void Close();

 private:
  int fd_ = -1;
  FrameReader reader_;
};

}  // namespace plat
