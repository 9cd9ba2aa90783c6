#pragma once
// The transport of the browser display: an HTTP and WebSocket server on 127.0.0.1
// (a free port), serving the page's files from one folder and carrying text messages
// between the program and the page. It runs on the main thread: nothing happens
// between calls to Poll, so the program's model is never touched from elsewhere.
//
// Every request and every message must carry the session's random token: a page
// request as "?t=TOKEN", a WebSocket message as its first line. The token is compared
// in constant time; the Host header must name our own address (a page of another site
// can't reach us through a name it made point here), the WebSocket's Origin must be
// our page's, and no cross-origin header is ever sent. Only plain leaf names of the
// page's folder are served.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace plat {

class UiServer {
 public:
  UiServer();
  ~UiServer();
  UiServer(const UiServer&) = delete;
  UiServer& operator=(const UiServer&) = delete;

  // Listens on 127.0.0.1 at a free port, serving the files of pageFolder (index.html
  // with "{{TOKEN}}" replaced by the token). False, with the reason, when it can't.
  bool Start(const std::string& pageFolder, std::string* error);
  uint16_t Port() const;
  const std::string& Token() const { return token_; }
  std::string Address() const;   // http://127.0.0.1:PORT/?t=TOKEN

  // Runs the server's work for up to the given milliseconds, returning early as soon
  // as a message arrived (0: only what is ready now).
  void Poll(int milliseconds);
  // The messages the page sent, without their token line, oldest first.
  bool TakeMessage(std::string* out);
  // Sends a text message to the page (dropped when no page is connected).
  void Send(const std::string& message);
  bool Connected() const;
  // Counts each page connection, so that a new page gets the whole state.
  uint32_t Connections() const;

  struct Impl;   // the sockets (ui_server.cpp)

 private:
  std::unique_ptr<Impl> impl_;
  std::string token_;
};

// A random token of 32 hex digits from the system's generator.
std::string RandomToken();
// Equal texts, compared in time that depends only on their lengths.
bool SameToken(const std::string& a, const std::string& b);

}  // namespace plat
