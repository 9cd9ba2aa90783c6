// The batch command line playing to real MIDI: where MIDI goes, told at start; the
// destination chosen by name, or by a click on its row of the MIDI devices dialog; a short item of the example project played through JACK
// or the ALSA sequencer to a capture client of the test's own.

#include <unistd.h>

#include <signal.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/midi_endpoints.h"
#include "tests/frontends/command_line_fixture.h"
#include "tests/support/midi_capture.h"
#include "tests/support/qm_test.h"

namespace {

using cli_test::CommandLine;
using cli_test::kVirtualMidiStartup;
using cli_test::Outcome;
using cli_test::RunOptions;
namespace fs = std::filesystem;

// Without --midi-log a run plays to real MIDI, where there is some. On the virtual back
// end there is nothing to play to: that is told, Real-time MIDI is off for the run
// (and can't be switched on again), and --midi-to finds nothing.
TEST_F(CommandLine, ARunWithoutAMidiLogTellsWhereMidiGoes) {
  RunOptions told;
  told.keepMidiStartup = true;
  Put("x.qmda", "C4 D4\r");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--menu", "Select all", "--menu", "Play selection", "x.qmda"},
       0,
       kVirtualMidiStartup + std::string("quelmor: alert \"Both MIDI and Csound outputs are inactive. Selection "
                                         "can't be played\" -> OK (default)\n")},
      {{"--menu", "Real-time MIDI", "x.qmda"},
       1,
       kVirtualMidiStartup + std::string("quelmor: 'Real-time MIDI': Real-time MIDI can't be switched on: no MIDI "
                                         "driver is running\n")},
      // The name is looked for once the driver has started.
      {{"--midi-to", "Synth", "x.qmda"},
       2,
       kVirtualMidiStartup + std::string("quelmor: no MIDI destination 'Synth' (the destinations are: none)\n")},
      {{"--midi-list"}, 0, ""},
  };
  for (const auto& c : cases) {
    const Outcome r = Quelmor(c.args, told);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
  }
  EXPECT_EQ(Quelmor({"--midi-to"}).status, 2);
}

// A short item of the example project (three of its chords, voiced by its glossary,
// at four times its tempo), played to a capture client of the test's own chosen by
// --midi-to, with --midi-log as well: the client receives every message of the run's
// log, in order, each within 2 ms of its due time measured from the first of its
// part. The parts: the performance, whose messages are sent ahead of their dates,
// and the controllers' resets after it, sent for now once the driver's clock restarts
// (a message sent for now goes out at the MIDI system's next cycle); the driver's
// waits at the end of a performance leave 400 ms with nothing due between them, where
// the chords of this item follow each other every 250 ms. --midi-list shows the
// client's port. Runs where the MIDI system is there (CI starts a dummy JACK server);
// elsewhere it skips and says so.
class RealMidi : public CommandLine {
 protected:
  void PlaysToACapture(plat::MidiBackendKind kind, const char* setting) {
    const std::string name = "qm-cli-capture-" + std::to_string(::getpid());
    std::unique_ptr<MidiCapture> capture = OpenMidiCapture(kind, name, 4096);
    if (capture == nullptr) GTEST_SKIP() << "no " << plat::MidiBackendName(kind) << " MIDI system here";
    fs::copy_file(std::string(QM_SOURCE_DIR) + "/examples/blues/-gl.blues", dir + "/-gl.blues");
    Put("x.qmda", "-gl.blues\r_mm(240) Dm7 G7 C7\r");
    RunOptions real;
    real.env = {std::string("QUELMOR_MIDI_BACKEND=") + setting};
    real.keepMidiStartup = true;
    Outcome r = Quelmor({"--midi-list"}, real);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("destination: " + capture->PortName() + "\n"), std::string::npos) << r.out;

    r = Quelmor({"--midi-to", name, "--midi-log", "x.log", "--menu", "Select all", "--menu", "Play selection",
                 "x.qmda"},
                real);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("quelmor: Sending Midi to destination: " + capture->PortName() + ".\n"), std::string::npos)
        << r.err;

    struct Logged {
      int64_t ms;
      std::vector<uint8_t> bytes;
    };
    std::vector<Logged> log;
    std::istringstream lines(Slurp(dir + "/x.log"));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      Logged l;
      char colon = 0;
      in >> l.ms >> colon;
      for (unsigned b = 0; in >> std::hex >> b;) l.bytes.push_back(static_cast<uint8_t>(b));
      log.push_back(l);
    }
    const std::vector<MidiCapture::Event> got = capture->Events();
    ASSERT_EQ(got.size(), log.size());
    ASSERT_GT(log.size(), 20u);
    constexpr int64_t kPartGap = 350;   // ms with nothing due that end a part
    std::size_t first = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
      EXPECT_EQ(std::vector<uint8_t>(got[i].bytes, got[i].bytes + got[i].size), log[i].bytes) << "message " << i;
      if (i > 0 && log[i].ms - log[i - 1].ms >= kPartGap) first = i;
      const double late = (static_cast<double>(got[i].host) - static_cast<double>(got[first].host)) / 1e6 -
                          static_cast<double>(log[i].ms - log[first].ms);
      EXPECT_LE(std::abs(late), 2.0) << "message " << i << " due at " << log[i].ms << " ms";
    }
  }
};

// The rows of the MIDI devices dialog are clicked by their text: a destination of the
// test's own is chosen besides the first choice, and the settings are saved with it.
// A row that is not there is a wrong name, told with the rows there are.
TEST_F(RealMidi, TheDevicesDialogIsClickedByRows) {
  const std::string name = "qm-cli-row-" + std::to_string(::getpid());
  std::unique_ptr<MidiCapture> capture = OpenMidiCapture(plat::MidiBackendKind::Jack, name, 16);
  if (capture == nullptr) GTEST_SKIP() << "no JACK MIDI system here";
  RunOptions real;
  real.env = {"QUELMOR_MIDI_BACKEND=jack"};
  const std::string port = capture->PortName();
  const Outcome r = Quelmor({"--click", "MIDI devices/" + port, "--click", "MIDI devices/Save", "--answer",
                             dir + "/-md.mine"},
                            real);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string doc = Slurp(dir + "/-md.mine");
  // Two destinations: the first choice and the row clicked, by unique ID and name.
  const std::string chosen = "\r" + std::to_string(plat::UniqueIDFromName(port)) + "\r" + port + "\r65535\r";
  EXPECT_NE(doc.find("\r65535\r2\r"), std::string::npos) << doc;
  EXPECT_NE(doc.find(chosen), std::string::npos) << doc;
  const Outcome wrong = Quelmor({"--click", "MIDI devices/" + port + "x"}, real);
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("quelmor: no dialog item 'MIDI devices/" + port + "x'"), std::string::npos) << wrong.err;
}

// Ctrl-C in the middle of a performance stops it as the Stop command does: every note
// that sounded is released.
TEST_F(RealMidi, CtrlCReleasesEveryNoteThatSounds) {
  const std::string name = "qm-cli-capture-" + std::to_string(::getpid());
  std::unique_ptr<MidiCapture> capture = OpenMidiCapture(plat::MidiBackendKind::Jack, name, 4096);
  if (capture == nullptr) GTEST_SKIP() << "no JACK MIDI system here";
  RunOptions real;
  real.env = {"QUELMOR_MIDI_BACKEND=jack"};
  const cli_test::Child child =
      Start(QM_BINARY,
            {"--midi-to", name, "--menu", "Produce items", "--menu", "Play selection",
             std::string(QM_SOURCE_DIR) + "/examples/blues/-gr.blues"},
            real);
  // Once the first chord sounds.
  const auto noteOns = [&capture] {
    int n = 0;
    for (const MidiCapture::Event& e : capture->Events()) n += (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
    return n;
  };
  for (int waited = 0; noteOns() < 4 && waited < 20000; waited += 10) ::usleep(10000);
  ASSERT_GE(noteOns(), 4);
  ::kill(child.pid, SIGINT);
  const Outcome r = Finish(child, real);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("quelmor: interrupted"), std::string::npos) << r.err;
  // Each key struck has as many releases after it (a NoteOn of velocity 0, or a NoteOff).
  std::map<int, int> held;
  for (const MidiCapture::Event& e : capture->Events()) {
    const int kind = e.bytes[0] & 0xF0, key = (e.bytes[0] & 0x0F) * 128 + e.bytes[1];
    if (kind == 0x90 && e.bytes[2] > 0) ++held[key];
    else if ((kind == 0x90 || kind == 0x80) && held[key] > 0) --held[key];
  }
  for (const auto& [key, n] : held) EXPECT_EQ(n, 0) << "key " << key % 128 << " of channel " << key / 128 + 1;
}

// Without --midi-to a run plays to the destinations of its MIDI driver settings: a
// "-md." document given with the data chooses the capture client. A name that two
// destinations begin with chooses neither.
TEST_F(RealMidi, TheDriverSettingsChooseWhereARunPlays) {
  const std::string name = "qm-cli-capture-" + std::to_string(::getpid());
  std::unique_ptr<MidiCapture> capture = OpenMidiCapture(plat::MidiBackendKind::Jack, name, 256);
  if (capture == nullptr) GTEST_SKIP() << "no JACK MIDI system here";
  const std::string port = capture->PortName();
  Put("-md.x", "// Quelmor version QM2.9.8\r// File saved as '-md.x'. Date: x\rCoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r" +
                   std::string("0\r1\r") + std::to_string(plat::UniqueIDFromName(port)) + "\r" + port + "\r65535\r");
  Put("x.qmda", "_mm(240) C4 D4\r");
  RunOptions real;
  real.env = {"QUELMOR_MIDI_BACKEND=jack"};
  real.keepMidiStartup = true;
  Outcome r = Quelmor({"--menu", "Select all", "--menu", "Play selection", "-md.x", "x.qmda"}, real);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("quelmor: Sending Midi to destination: " + port + ".\n"), std::string::npos) << r.err;
  int notes = 0;
  for (const MidiCapture::Event& e : capture->Events()) notes += e.bytes[0] == 0x90 && e.bytes[2] > 0;
  EXPECT_EQ(notes, 2);

  std::unique_ptr<MidiCapture> other = OpenMidiCapture(plat::MidiBackendKind::Jack, name + "-2", 16);
  ASSERT_NE(other, nullptr);
  r = Quelmor({"--midi-to", "QM-CLI-CAPTURE-" + std::to_string(::getpid()), "x.qmda"}, real);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("more than one MIDI destination begins with 'QM-CLI-CAPTURE-" + std::to_string(::getpid()) +
                       "': "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(other->PortName()), std::string::npos) << r.err;
}

TEST_F(RealMidi, APlayRunReachesAJackCaptureClientAsItsLogSays) {
  PlaysToACapture(plat::MidiBackendKind::Jack, "jack");
}

TEST_F(RealMidi, APlayRunReachesAnAlsaCaptureClientAsItsLogSays) {
  PlaysToACapture(plat::MidiBackendKind::Alsa, "alsa");
}

}  // namespace
