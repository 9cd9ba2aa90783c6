// The transport of remote control: frames and their decoding, and the local socket
// with its folder, its modes and its refusals.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/remote_events.h"
#include "platform/remote_framing.h"
#include "platform/remote_socket.h"

namespace {

// Four bytes, the highest first: 1000000 is 0x000F4240 and gives 00 0F 42 40. The braces make a
// string of exactly these characters, so zero bytes stay in it.
std::string U32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

// FourCharCode is given an array of five characters, four and the ending NUL, and a pointer has
// lost that size, so the cast restores it. Both codes must therefore be exactly four characters
// long; a shorter one would be read past its end.
plat::HighLevel Event(const char* cls, const char* id, std::string text = "", std::vector<std::string> files = {}) {
  plat::HighLevel e;
  e.eventClass = plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(cls));
  e.eventId = plat::FourCharCode(*reinterpret_cast<const char(*)[5]>(id));
  e.text = std::move(text);
  e.files = std::move(files);
  return e;
}

// The payload of a frame, its length taken off.
std::string PayloadOf(const std::string& frame) { return frame.substr(4); }

// The three events cover the three forms of parameter: none, a text, and a list of files.
TEST(RemoteFraming, EventsAndRepliesComeBackAsTheyWent) {
  for (const plat::HighLevel& e : {Event("Wox0", "beep"), Event("Wox0", "gram", "S --> a b\r"),
                                   Event("aevt", "odoc", "", {"/a/-gr.x", "/b/c d.qmda"})}) {
    const std::string frame = plat::EncodeRemoteEvent(e);
    plat::FrameReader reader;
    // A frame that comes a byte at a time is whole only with its last byte.
    std::string payload, why;
    // Stops one short of the end, so every proper prefix must ask for more, also those that break
    // off inside the four bytes of the length.
    for (std::size_t k = 0; k + 1 < frame.size(); ++k) {
      reader.Append(&frame[k], 1);
      ASSERT_EQ(reader.Next(&payload, &why), plat::FrameReader::Status::NeedMore);
    }
    reader.Append(&frame.back(), 1);
    ASSERT_EQ(reader.Next(&payload, &why), plat::FrameReader::Status::Frame);
    plat::HighLevel back;
    ASSERT_TRUE(plat::DecodeRemoteEvent(payload, &back, &why)) << why;
    EXPECT_EQ(back.eventClass, e.eventClass);
    EXPECT_EQ(back.eventId, e.eventId);
    EXPECT_EQ(back.text, e.text);
    EXPECT_EQ(back.files, e.files);
  }
  plat::RemoteReply reply{-43, "not found"}, back;
  std::string why;
  // The decoder takes the payload alone, so the length is cut off first. The negative code shows
  // that the sign survives the bytes.
  ASSERT_TRUE(plat::DecodeRemoteReply(PayloadOf(plat::EncodeRemoteReply(reply)), &back, &why));
  EXPECT_EQ(back.error, -43);
  EXPECT_EQ(back.text, "not found");
}

// A payload is the class and the id, four characters each, then a byte for the kind: 0 nothing, 1
// text, 2 files. A file list has a count, then a length before each name, so U32(1) + U32(9) +
// "abc" promises nine bytes and holds three. The text with a NUL is built with its length, 3, as a
// plain literal would end at the NUL.
TEST(RemoteFraming, MalformedPayloadsAreRefusedWithTheirReason) {
  const std::string head = "Wox0gram";
  struct Case {
    std::string payload;
    const char* why;
  } cases[] = {
      {"Wox0", "the event is cut short"},
      {head + '\x00' + "x", "an event without parameter carries bytes"},
      {head + '\x01', "the text parameter is empty"},
      {head + '\x01' + std::string("a\0b", 3), "the text holds a NUL character"},
      {head + '\x02' + U32(0), "the file list is cut short or empty"},
      {head + '\x02' + U32(1000000), "the file list counts more files than it holds"},
      {head + '\x02' + U32(1) + U32(9) + "abc", "a file name is cut short"},
      {head + '\x02' + U32(1) + U32(1) + "a" + "z", "bytes follow the file list"},
      {head + '\x07', "the parameter kind is unknown"},
  };
  for (const Case& c : cases) {
    std::string why;
    // No place is given for the event, so a decoder that wrote to it before its checks were over
    // would crash here.
    EXPECT_FALSE(plat::DecodeRemoteEvent(c.payload, nullptr, &why)) << c.why;
    EXPECT_EQ(why, c.why);
  }
}

TEST(RemoteFraming, AFrameAboveTheBoundOrEmptyIsMalformed) {
  // Zero, one above the bound, and the largest a length can be. Only the four length bytes are
  // appended: the reader must refuse on these alone and not wait for a payload.
  for (const uint32_t size : {0u, static_cast<uint32_t>(plat::kMaxRemoteMessage) + 1, 0xFFFFFFFFu}) {
    plat::FrameReader reader;
    const std::string length = U32(size);
    reader.Append(length.data(), length.size());
    std::string payload, why;
    EXPECT_EQ(reader.Next(&payload, &why), plat::FrameReader::Status::Malformed) << size;
    EXPECT_FALSE(why.empty());
  }
  // The bound itself is taken.
  plat::FrameReader reader;
  const std::string frame = U32(plat::kMaxRemoteMessage) + std::string(plat::kMaxRemoteMessage, 'x');
  reader.Append(frame.data(), frame.size());
  std::string payload, why;
  EXPECT_EQ(reader.Next(&payload, &why), plat::FrameReader::Status::Frame);
  EXPECT_EQ(payload.size(), plat::kMaxRemoteMessage);
}

// Each test gets a new folder under /tmp as its XDG_RUNTIME_DIR, so the socket of a session really
// running is not touched.
class RemoteSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = "/tmp/quelmor-socket-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the string must be writable and is copied
    // to dir only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may make the pointer from getenv invalid. The flag tells a
    // variable that was unset from one that was empty.
    saved = old ? old : "";
    had = old != nullptr;
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  void TearDown() override {
    if (had) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    // With an error code remove_all reports a failure to delete there in place of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Serves until the child that sends ends: the events it ran.
  int ServeUntilExit(plat::RemoteServer& server, pid_t child, const plat::RemoteServer::Runner& run, int* status) {
    int ran = 0;
    for (;;) {
      // Serving and waiting share one thread, so waitpid must not block: a child waiting for its
      // reply would never end if nobody served it.
      ran += server.Serve(20, run);
      if (::waitpid(child, status, WNOHANG) == child) return ran;
    }
  }
  std::string dir, saved;
  bool had = false;
  std::vector<std::string> log;
};

// The code is the length of the text, so "abc" must come back with 3 and an event without text
// with 0. A reply that matches shows that the text arrived.
plat::RemoteReply Echo(const plat::HighLevel& e) { return {static_cast<int32_t>(e.text.size()), e.text}; }

TEST_F(RemoteSocket, TheFolderAndTheSocketAreTheUsersAlone) {
  plat::RemoteServer server([this](const std::string& l) { log.push_back(l); });
  std::string why;
  ASSERT_TRUE(server.Open(&why)) << why;
  struct stat st = {};
  ASSERT_EQ(::stat((dir + "/quelmor").c_str(), &st), 0);
  // The mask leaves the permission bits and drops the file type.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat(server.Path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second session does not take the socket of one that listens.
  plat::RemoteServer second([](const std::string&) {});
  // Refused while the first server is open, and the reason must say so, since Open could fail for
  // other causes.
  EXPECT_FALSE(second.Open(&why));
  EXPECT_NE(why.find("another session listens"), std::string::npos) << why;
  server.Close();
  // Closing removes the socket from the folder, so looking it up fails.
  EXPECT_NE(::lstat((dir + "/quelmor/remote").c_str(), &st), 0);
}

TEST_F(RemoteSocket, AFolderOfSomeoneElsesModeIsClosedAndAFileInTheWayIsRefused) {
  // The mode given to mkdir is cut by the umask, so chmod follows to make the folder open to all
  // in fact. Open must then narrow it to 0700.
  ASSERT_EQ(::mkdir((dir + "/quelmor").c_str(), 0777), 0);
  ::chmod((dir + "/quelmor").c_str(), 0777);
  {
    // The block ends this server before a plain file is written at the path its socket had.
    plat::RemoteServer server([](const std::string&) {});
    std::string why;
    ASSERT_TRUE(server.Open(&why)) << why;
    struct stat st = {};
    ::stat((dir + "/quelmor").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  { std::ofstream((dir + "/quelmor/remote").c_str()) << "x"; }
  plat::RemoteServer server([](const std::string&) {});
  std::string why;
  EXPECT_FALSE(server.Open(&why));
  EXPECT_NE(why.find("is not a socket"), std::string::npos) << why;
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_FALSE(server.Open(&why));
  EXPECT_NE(why.find("XDG_RUNTIME_DIR"), std::string::npos);
}

TEST_F(RemoteSocket, ASecondProcessGetsAReplyToEachEventAndAMalformedOneClosesOnlyItsConnection) {
  plat::RemoteServer server([this](const std::string& l) { log.push_back(l); });
  std::string why;
  ASSERT_TRUE(server.Open(&why)) << why;
  // The child is the client and the parent serves. The child tells its result by its exit code, 0
  // when all steps went well, and leaves by _exit so that it runs neither the fixture's TearDown
  // nor the remaining tests.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::RemoteClient c;
    std::string w;
    plat::RemoteReply r;
    bool ok = c.Connect(&w) && c.Send(Event("Wox0", "data", "abc"), &r, &w) && r.error == 3 && r.text == "abc";
    // Garbage ends that connection: no reply comes.
    ok = ok && c.SendRaw(U32(5) + "Wox0b") && !c.Receive(&r, &w);
    // A new connection is served as before.
    ok = ok && c.Connect(&w) && c.Send(Event("Wox0", "beep"), &r, &w) && r.error == 0;
    // Only a length is sent, 2000000, which is above the bound: the connection must end without
    // the payload having come.
    ok = ok && c.Connect(&w) && c.SendRaw(U32(2000000)) && !c.Receive(&r, &w);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  // The two events that ran are "data" and "beep"; the malformed frames reach no runner but leave
  // one log line each, in the order sent.
  EXPECT_EQ(ServeUntilExit(server, child, Echo, &status), 2);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("a malformed event"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("above the bound of 1 MB"), std::string::npos) << log[1];
}

TEST_F(RemoteSocket, AnotherUsersConnectionIsRefusedAndNothingRuns) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's connection can be made only by root, which this run is not";
  plat::RemoteServer server([this](const std::string& l) { log.push_back(l); });
  std::string why;
  ASSERT_TRUE(server.Open(&why)) << why;
  // The folder and the socket opened to all, so that only the credentials check is left.
  ::chmod((dir + "/quelmor").c_str(), 0755);
  ::chmod(dir.c_str(), 0755);
  ::chmod(server.Path().c_str(), 0666);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, it may not be changed. Exit code 2
    // marks a failed switch, 1 a wrong answer from Connect.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    plat::RemoteClient c;
    std::string w;
    plat::RemoteReply r;
    // The client's own check of the session refuses it first; the raw send shows the session's.
    const bool connected = c.Connect(&w);
    ::_exit(!connected && w.find("of another user") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  int ran = 0;
  for (;;) {
    ran += server.Serve(20, [](const plat::HighLevel&) { return plat::RemoteReply{}; });
    if (::waitpid(child, &status, WNOHANG) == child) break;
  }
  // One more round after the child has ended, for a connection it made just before that and the
  // loop had not yet seen.
  server.Serve(50, [](const plat::HighLevel&) { return plat::RemoteReply{}; });
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  ASSERT_EQ(log.size(), 1u);
  // The server logs the refusal too, so the connection did reach it although the client gave up by
  // its own check.
  EXPECT_NE(log[0].find("refused a remote connection of user 65534"), std::string::npos) << log[0];
  EXPECT_EQ(server.Connections(), 0u);
}

}  // namespace
