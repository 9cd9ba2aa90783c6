// The browser display's server: what it serves and to whom, and the token line that
// every socket message carries. A client on its own thread speaks to the server,
// which the test's thread polls as the program's event loop does.

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui_server.h"
#include "tests/support/qm_test.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

class UiServerTest : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    folder = sandbox + "/web";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/index.html") << "<body data-token=\"{{TOKEN}}\">";
    std::ofstream(folder + "/display.js") << "// page";
    std::ofstream(folder + "/.hidden") << "secret";
    std::ofstream(sandbox + "/outside.txt") << "secret";
    std::string error;
    ASSERT_TRUE(server.Start(folder, &error)) << error;
    host = "127.0.0.1:" + std::to_string(server.Port());
  }

  // Runs the client on its own thread while the server is polled here, as the event loop polls it.
  void WithClient(const std::function<void()>& client) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      client();
      done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) server.Poll(5);
    t.join();
  }

  struct Answer {
    int status = 0;
    std::string body;
    bool crossOrigin = false;   // an Access-Control-* header was sent
    std::string nosniff;
  };
  // One GET of target with that Host header.
  Answer Get(const std::string& target, const std::string& hostHeader, http::verb verb = http::verb::get) {
    Answer a;
    WithClient([&] {
      boost::asio::io_context ioc;
      beast::tcp_stream stream(ioc);
      beast::error_code ec;
      stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server.Port()), ec);
      if (ec) return;
      http::request<http::string_body> req{verb, target, 11};
      req.set(http::field::host, hostHeader);
      http::write(stream, req, ec);
      beast::flat_buffer buffer;
      http::response<http::string_body> res;
      http::read(stream, buffer, res, ec);
      if (ec) return;
      a.status = static_cast<int>(res.result_int());
      a.body = res.body();
      for (const auto& field : res)
        if (std::string(field.name_string()).rfind("Access-Control", 0) == 0) a.crossOrigin = true;
      a.nosniff = std::string(res["X-Content-Type-Options"]);
    });
    return a;
  }

  plat::UiServer server;
  std::string folder;
  std::string host;
};

TEST_F(UiServerTest, ThePageIsServedOnlyWithTheTokenToOurOwnAddress) {
  const std::string t = "?t=" + server.Token();
  const Answer page = Get("/" + t, host);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<body data-token=\"" + server.Token() + "\">");
  EXPECT_EQ(page.nosniff, "nosniff");
  EXPECT_FALSE(page.crossOrigin);
  EXPECT_EQ(Get("/display.js" + t, host).body, "// page");

  std::string wrong = server.Token();
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  struct Case {
    std::string target, host;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {"/", host, 403},                                   // no token
           {"/?t=" + wrong, host, 403},                        // another token of the same length
           {"/?t=" + server.Token().substr(1), host, 403},     // a shorter one
           {"/" + t, "localhost:" + std::to_string(server.Port()), 403},   // a name made to point here
           {"/" + t, "evil.example", 403},
           {"/../outside.txt" + t, host, 404},
           {"/%2e%2e/outside.txt" + t, host, 404},
           {"/.hidden" + t, host, 404},
           {"/missing.js" + t, host, 404},
       }) {
    const Answer a = Get(c.target, c.host);
    EXPECT_EQ(a.status, c.status) << c.target << " for " << c.host;
    EXPECT_EQ(a.body.find("secret"), std::string::npos) << c.target;
    EXPECT_FALSE(a.crossOrigin) << c.target;
  }
  EXPECT_EQ(Get("/" + t, host, http::verb::post).status, 405);
}

TEST_F(UiServerTest, ARequestOverItsLimitIsNotServed) {
  const Answer a = Get("/?t=" + server.Token() + "&x=" + std::string(9000, 'x'), host);
  EXPECT_NE(a.status, 200);
}

// The page's socket: opened from our own origin only; each message begins with the
// token line, which the program never sees; one without it ends the connection.
TEST_F(UiServerTest, SocketMessagesCarryTheTokenLine) {
  const auto open = [&](const std::string& origin, websocket::stream<tcp::socket>* ws) {
    beast::error_code ec;
    beast::get_lowest_layer(*ws).connect(
        tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server.Port()), ec);
    if (ec) return false;
    ws->set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& req) { req.set(http::field::origin, origin); }));
    ws->handshake(host, "/ws?t=" + server.Token(), ec);
    return !ec;
  };
  bool foreignOpened = true;
  WithClient([&] {
    boost::asio::io_context ioc;
    websocket::stream<tcp::socket> ws(ioc);
    foreignOpened = open("http://evil.example", &ws);
  });
  EXPECT_FALSE(foreignOpened);
  EXPECT_FALSE(server.Connected());

  // Our page: a message in, one out, then a message without the token.
  boost::asio::io_context ioc;
  websocket::stream<tcp::socket> ws(ioc);
  bool opened = false;
  WithClient([&] { opened = open("http://" + host, &ws); });
  ASSERT_TRUE(opened);
  for (int k = 0; k < 20 && !server.Connected(); ++k) server.Poll(5);
  ASSERT_TRUE(server.Connected());
  EXPECT_EQ(server.Connections(), 1u);

  WithClient([&] { ws.write(boost::asio::buffer(server.Token() + "\nmenu\t129\t3")); });
  server.Poll(50);
  std::string message;
  ASSERT_TRUE(server.TakeMessage(&message));
  EXPECT_EQ(message, "menu\t129\t3");

  std::string received;
  server.Send("{\"type\":\"state\"}");
  WithClient([&] {
    beast::flat_buffer buffer;
    beast::error_code ec;
    ws.read(buffer, ec);
    if (!ec) received = beast::buffers_to_string(buffer.data());
  });
  EXPECT_EQ(received, "{\"type\":\"state\"}");

  bool closed = false;
  WithClient([&] {
    beast::error_code ec;
    ws.write(boost::asio::buffer("0123\nquit"), ec);
    beast::flat_buffer buffer;
    ws.read(buffer, ec);
    closed = static_cast<bool>(ec);
  });
  EXPECT_TRUE(closed);
  server.Poll(0);
  EXPECT_FALSE(server.TakeMessage(&message));
  EXPECT_FALSE(server.Connected());
}

TEST_F(UiServerTest, RandomTokensCompareOnlyWhenEqual) {
  const std::string a = plat::RandomToken(), b = plat::RandomToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_TRUE(plat::SameToken(a, a));
  EXPECT_FALSE(plat::SameToken(a, b));
  EXPECT_FALSE(plat::SameToken(a, a.substr(0, 31)));
  EXPECT_FALSE(plat::SameToken("", a));
}

}  // namespace
