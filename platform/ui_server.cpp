/*
 * Serves a page's files over HTTP on the loopback address and exchanges text messages with that
 * page over a WebSocket. Each accepted connection becomes an HttpSession, which answers file
 * requests one after another or hands its socket to a WsSession on an upgrade. Incoming messages
 * wait in the inbox of Impl until TakeMessage, and outgoing ones in the queue of the current
 * client. Completion handlers run only inside Poll, so the owner must keep calling it after Start.
 * A session lives as long as a pending handler, or the client pointer, holds it.
 */
#include "platform/ui_server.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

namespace plat {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr std::size_t kRequestLimit = 8 * 1024;        // the page only asks for its files
constexpr std::size_t kMessageLimit = 1024 * 1024;     // a text typed or pasted at once

// Goes by the last dot and is case-sensitive: "app.min.js" gives ".js", while "A.PNG" falls
// through to the binary type. Replies carry nosniff, so a script or style sheet with an extension
// not listed here would be refused by the browser.
const char* ContentType(const std::string& leaf) {
  const std::size_t dot = leaf.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : leaf.substr(dot);
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

// A plain leaf name of the page's folder: letters, digits, '.', '-', '_', never a
// hidden file, never a path.
bool PlainLeaf(const std::string& leaf) {
  // The leading-dot test also refuses ".." and the character list has no '/', so the joined path
  // names a direct entry of the folder.
  if (leaf.empty() || leaf[0] == '.' || leaf.size() > 64) return false;
  for (const char c : leaf) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The value of parameter name in the query of target ("" when absent).
std::string QueryValue(const std::string& target, const std::string& name) {
  const std::size_t q = target.find('?');
  if (q == std::string::npos) return "";
  std::size_t at = q + 1;
  while (at <= target.size()) {
    std::size_t end = target.find('&', at);
    if (end == std::string::npos) end = target.size();
    const std::string pair = target.substr(at, end - at);
    // The '=' is part of the comparison, so "t" doesn't match "token=1". In "/?t=ab&x=1" the first
    // pair is "t=ab" and the result "ab". Nothing is percent-decoded; the hex token needs none.
    if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return "";
}

std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

bool ReadWholeFile(const std::string& path, std::string* out) {
  struct stat st {};
  // Directories and pipes are refused before opening, since a pipe could block the read.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

}  // namespace

// 16 random bytes become 32 hex digits, high half first (0xa7 gives "a7"), which need no escaping
// in an address or in the page. A short or interrupted getrandom adds what it got and the loop
// asks for the rest.
std::string RandomToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

// Gathers the differences of all characters instead of stopping at the first, so the time taken
// doesn't tell how much of a guess was right.
bool SameToken(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff = static_cast<unsigned char>(diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  return diff == 0;
}

class WsSession;

struct UiServer::Impl {
  // Declared first so that it is destroyed last: the acceptor and the client's socket depend on
  // it.
  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  std::string folder;
  std::string token;
  uint16_t port = 0;
  std::deque<std::string> inbox;
  std::shared_ptr<WsSession> client;
  // Completed socket handshakes so far; a disconnect doesn't lower it.
  uint32_t connections = 0;
  bool polling = false;

  std::string OwnHost() const { return "127.0.0.1:" + std::to_string(port); }
  void Accept();
  void Arrived(std::string message) {
    inbox.push_back(std::move(message));
    // Ends the wait in Poll at once, so a message isn't held until the time runs out. Outside that
    // wait there is nothing to cut short.
    if (polling) ioc.stop();
  }
};

// The page's socket: text messages both ways, written one at a time in order.
class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(tcp::socket&& socket, UiServer::Impl* server) : ws_(std::move(socket)), server_(server) {}

  void Run(http::request<http::string_body> request) {
    ws_.read_message_max(kMessageLimit);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      // The newest page wins. The older session's pending read then fails and calls Gone, which
      // leaves the new client in place because it compares pointers first.
      if (self->server_->client) self->server_->client->Close();
      self->server_->client = self;
      ++self->server_->connections;
      self->Read();
    });
  }

  void Send(const std::string& message) {
    queue_.push_back(message);
    // A WebSocket stream allows one write at a time. A size of 1 means none was under way;
    // otherwise the handler in Write sends this message in its turn.
    if (queue_.size() == 1) Write();
  }

  // Closes the TCP socket without a WebSocket closing handshake; pending operations then complete
  // with an error in a later Poll.
  void Close() {
    closed_ = true;
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec) return Gone();
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    // A message is the token, a newline, then the content: only the first newline separates, so
    // the content may hold more of them.
    const std::size_t nl = text.find('\n');
    // A message without the session's token ends the connection.
    if (nl == std::string::npos || !SameToken(text.substr(0, nl), server_->token)) {
      Close();
      return Gone();
    }
    server_->Arrived(text.substr(nl + 1));
    Read();
  }

  void Write() {
    ws_.text(true);
    ws_.async_write(net::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Gone();
      // The write buffer only refers to the front string, so it is popped after the write has
      // completed.
      self->queue_.pop_front();
      if (!self->queue_.empty()) self->Write();
    });
  }

  void Gone() {
    queue_.clear();
    if (server_->client.get() == this) server_->client.reset();
  }

  websocket::stream<beast::tcp_stream> ws_;
  UiServer::Impl* server_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool closed_ = false;
};

// One HTTP connection: the page's files, or the upgrade to the page's socket.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, UiServer::Impl* server) : stream_(std::move(socket)), server_(server) {}

  void Read() {
    // A parser handles a single request, so each one gets a new parser. buffer_ is kept, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(kRequestLimit);
    parser_->header_limit(kRequestLimit);
    // The deadline covers the reply too, and is set again for each request on a kept connection.
    stream_.expires_after(std::chrono::seconds(30));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

 private:
  void OnRead(beast::error_code ec) {
    if (ec) return;
    http::request<http::string_body> req = parser_->release();
    const std::string target(req.target());
    // The Host must be the literal address and port, so a page under another name that resolves to
    // this machine is refused.
    const bool allowed = std::string(req[http::field::host]) == server_->OwnHost() &&
                         SameToken(QueryValue(target, "t"), server_->token);
    // Browsers don't hold WebSocket handshakes to the same-origin rule but do send Origin, so it
    // is checked here.
    if (websocket::is_upgrade(req)) {
      // The socket is our own page's: the token, our origin, our address.
      if (!allowed || PathOf(target) != "/ws" ||
          std::string(req[http::field::origin]) != "http://" + server_->OwnHost())
        return Reply(req, http::status::forbidden, "text/plain", "forbidden\n");
      // The stream's deadline would otherwise outlast the handover; WsSession sets timeouts of its
      // own.
      stream_.expires_never();
      std::make_shared<WsSession>(stream_.release_socket(), server_)->Run(std::move(req));
      return;
    }
    if (!allowed) return Reply(req, http::status::forbidden, "text/plain", "forbidden\n");
    if (req.method() != http::verb::get && req.method() != http::verb::head)
      return Reply(req, http::status::method_not_allowed, "text/plain", "not allowed\n");
    // "/app.js" becomes "app.js", and "/" becomes empty and so the index page.
    std::string leaf = PathOf(target).substr(1);
    if (leaf.empty()) leaf = "index.html";
    std::string body;
    if (!PlainLeaf(leaf) || !ReadWholeFile(server_->folder + "/" + leaf, &body))
      return Reply(req, http::status::not_found, "text/plain", "not found\n");
    if (leaf == "index.html") {
      // Each file request needs the token, so the index page has it filled in wherever the
      // 9-character marker stands. The hex token can't contain the marker, so the loop ends.
      for (std::size_t at = body.find("{{TOKEN}}"); at != std::string::npos; at = body.find("{{TOKEN}}", at))
        body.replace(at, 9, server_->token);
    }
    Reply(req, http::status::ok, ContentType(leaf), std::move(body));
  }

  void Reply(const http::request<http::string_body>& req, http::status status, const char* type, std::string body) {
    // Shared with the write handler because async_write uses the response until it completes.
    auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
    res->set(http::field::content_type, type);
    res->set(http::field::cache_control, "no-store");
    res->set("X-Content-Type-Options", "nosniff");
    res->set("Referrer-Policy", "no-referrer");
    res->set("Content-Security-Policy",
             "default-src 'self'; img-src 'self' data:; connect-src ws://" + server_->OwnHost() +
                 "; frame-ancestors 'none'");
    res->keep_alive(req.keep_alive() && status == http::status::ok);
    res->body() = std::move(body);
    // Derives Content-Length from the body, so it must follow the body's assignment.
    res->prepare_payload();
    http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
      if (ec) return;
      // The next request is read only after this reply is written, which keeps replies in order.
      if (res->keep_alive()) self->Read();
      else {
        beast::error_code ignored;
        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      }
    });
  }

  beast::tcp_stream stream_;
  UiServer::Impl* server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

void UiServer::Impl::Accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (!ec) {
      // Our messages are small and answer the page at once: waiting to fill a packet
      // (with the page's delayed acknowledgement) would add tens of milliseconds to a key.
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpSession>(std::move(socket), this)->Read();
    }
    // One accept is pending at a time, and its handler starts the next until the acceptor is
    // closed.
    if (acceptor.is_open()) Accept();
  });
}

UiServer::UiServer() : impl_(std::make_unique<Impl>()), token_(RandomToken()) { impl_->token = token_; }

UiServer::~UiServer() {
  beast::error_code ec;
  impl_->acceptor.close(ec);
  if (impl_->client) impl_->client->Close();
  impl_->client.reset();
}

bool UiServer::Start(const std::string& pageFolder, std::string* error) {
  impl_->folder = pageFolder;
  // Read only to report a wrong folder before a port is opened; requests read the file afresh.
  std::string probe;
  if (!ReadWholeFile(pageFolder + "/index.html", &probe)) {
    *error = "the page's files are not in " + pageFolder;
    return false;
  }
  beast::error_code ec;
  // Port 0 lets the system choose a free one, which is read back after listening. Each step runs
  // only if those before it succeeded, so ec holds the first failure.
  const tcp::endpoint loopback(net::ip::make_address_v4("127.0.0.1"), 0);
  impl_->acceptor.open(loopback.protocol(), ec);
  if (!ec) impl_->acceptor.bind(loopback, ec);
  if (!ec) impl_->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    *error = "can't listen on 127.0.0.1: " + ec.message();
    return false;
  }
  impl_->port = impl_->acceptor.local_endpoint().port();
  impl_->Accept();
  return true;
}

uint16_t UiServer::Port() const { return impl_->port; }

std::string UiServer::Address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?t=" + token_;
}

void UiServer::Poll(int milliseconds) {
  // Once stopped or out of work, an io_context returns immediately from later runs until it is
  // restarted.
  impl_->ioc.restart();
  // With a message already waiting, only the handlers that are ready run, so the caller gets to it
  // without delay.
  if (milliseconds <= 0 || !impl_->inbox.empty()) {
    impl_->ioc.poll();
    return;
  }
  impl_->polling = true;
  impl_->ioc.run_for(std::chrono::milliseconds(milliseconds));
  impl_->polling = false;
}

// Gives messages in order of arrival; out is untouched when there is none.
bool UiServer::TakeMessage(std::string* out) {
  if (impl_->inbox.empty()) return false;
  *out = std::move(impl_->inbox.front());
  impl_->inbox.pop_front();
  return true;
}

// Without a connected page the message is dropped, not kept for the next one.
void UiServer::Send(const std::string& message) {
  if (impl_->client) impl_->client->Send(message);
}

// A lost page counts as connected until Poll runs the handler of its failed read or write.
bool UiServer::Connected() const { return impl_->client != nullptr; }

uint32_t UiServer::Connections() const { return impl_->connections; }

}  // namespace plat
