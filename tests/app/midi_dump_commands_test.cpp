// The MIDI data commands of the File menu on the virtual MIDI back end: a dump
// received from a device into a file, a dump file sent to a destination, a time
// pattern played on a keyboard; and the other capture tools fed the same way: a
// recording made a prototype's MIDI code, a control's argument, numbers sent as bytes.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/midi_dump_commands.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/time_patterns.h"
#include "midi/control_capture.h"
#include "midi/midi_capture.h"
#include "midi/midi_driver.h"
#include "midi/note_names.h"
#include "platform/memory.h"
#include "platform/events.h"
#include "platform/midi_virtual.h"
#include "scripts/recording.h"
#include "soundobjects/prototype_store.h"
#include "tests/core/document_fixture.h"

namespace {

constexpr const char* kReceiving = "Receiving MIDI data. Click mouse when completed.";
constexpr const char* kPlaying = "Play notes.  Click mouse to terminate.";

// The device at the other end: it plays its bytes when the capture waits for the
// n-th time (each wait is 10 ms of the clock), and the user clicks once the last came.
class Device : public plat::Responder {
 public:
  Device(plat::Responder* user, const char* waiting, std::map<int, std::vector<uint8_t>> played)
      : user_(user), waiting_(MR(waiting)), played_(std::move(played)) {}
  plat::Reply Respond(const plat::Prompt& p) override {
    if (p.kind != plat::PromptKind::Alert || p.text != waiting_) return user_->Respond(p);
    plat::Reply r;
    r.item = 1;
    const auto bytes = played_.find(waits_++);
    if (bytes != played_.end()) {
      plat::vmidi::InjectInput(source, bytes->second, 0);
      plat::vmidi::WaitForInput();
      if (onPlay) onPlay();
    }
    // Someone is there until everything was played.
    r.cancelled = waits_ <= played_.rbegin()->first + 1;
    return r;
  }
  plat::MIDIEndpointRef source = 0;
  std::function<void()> onPlay;   // after each time the device played

 private:
  plat::Responder* user_;
  std::string waiting_;
  std::map<int, std::vector<uint8_t>> played_;
  int waits_ = 0;
};

class MidiDumpCommands : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    TakeFailures();
  }
  void TearDown() override {
    plat::SetResponder(&responder);
    plat::vmidi::SetSendObserver(nullptr);
    if (CMClient != 0) plat::MIDIClientDispose(CMClient);
    CMClient = 0;
    plat::vmidi::Reset();
    DocumentTest::TearDown();
  }
  // The driver on the virtual back end, a keyboard as its source and a synthesizer as its destination.
  plat::MIDIEndpointRef StartDriver() {
    plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
    plat::vmidi::Reset();
    const plat::MIDIEndpointRef keyboard = plat::vmidi::AddSource("Keyboard");
    plat::vmidi::AddDestination("Synth");
    EXPECT_EQ(InitCoreMidiDriver(), 0);
    OutMIDI = 1;
    return keyboard;
  }
  plat::Reply File(const std::string& name) const {
    plat::Reply r;
    r.path = At(name);
    return r;
  }
  // A time pattern of the grammar "S --> a" is played by device, once the pattern's
  // insertion is accepted.
  void PlayPatternInto(Device* device) {
    device->source = StartDriver();
    plat::SetResponder(device);
    TEH[wGrammar]->SetText("S --> a\r");
    TEH[wAlphabet]->SetText("a\r");
    QMActivateWindow(-10, wGrammar);
    responder.ExpectQuestion("Insert pattern\rin current grammar", 1);
    responder.ExpectAlert("Click ‘OK’. Then play notes on MIDI keyboard. Click mouse to terminate");
  }
  // The text typed into a field of the pattern dialog.
  static plat::Reply Field(int item, const char* text) {
    plat::Reply r;
    r.fieldItem = item;
    r.text = text;
    return r;
  }
  // The bytes sent, each with the date it is due (ms of the driver clock).
  static std::vector<std::pair<int64_t, int>> Sent() {
    std::vector<std::pair<int64_t, int>> out;
    for (const auto& m : plat::vmidi::Sent())
      for (const uint8_t b : m.bytes) out.emplace_back(static_cast<int64_t>((m.timeStamp - ClockZero) / 1000000u), b);
    return out;
  }
};

TEST_F(MidiDumpCommands, ADumpReceivedIsWrittenIntoAFile) {
  Device device(&responder, kReceiving, {{0, {0xF0, 0x43, 0x10, 0x01, 0xF7}}, {3, {0xB0, 7, 100}}, {4, {0xFE}}});
  device.source = StartDriver();
  plat::SetResponder(&device);
  responder.ExpectQuestion("Load and save MIDI data from device", 1);
  responder.Expect(plat::PromptKind::SaveFile, "", File("bulk.txt"));
  EXPECT_EQ(mReceiveMIDI(wData), OK);
  // Every kind of byte is taken, active sensing too, in the order it came.
  EXPECT_EQ(Slurp("bulk.txt"), "QM2 decimal MIDI dump\r9\r240\r67\r16\r1\r247\r176\r7\r100\r254\r");
  EXPECT_EQ(p_Code, nullptr);
  EXPECT_TRUE(responder.Problems().empty());
  EXPECT_TRUE(TakeFailures().empty());
}

TEST_F(MidiDumpCommands, ADumpIsSentAboutOneByteAMillisecond) {
  // System exclusive: the bytes before the first 240 are not sent.
  std::string dump = "QM2 decimal MIDI dump\r5000\r1\r2\r240\r";
  for (int i = 3; i < 5000; ++i) dump += std::to_string(i % 128) + "\r";
  Put("big.txt", dump);
  StartDriver();
  // When each byte is handed over, the driver clock is no more than some 2000 bytes behind.
  std::vector<int64_t> clock;
  plat::vmidi::SetSendObserver([&clock](const plat::vmidi::SentMessage&) {
    clock.push_back(static_cast<int64_t>(GetDriverTime()) * Time_res);
  });
  responder.Expect(plat::PromptKind::OpenFile, "", File("big.txt"));
  responder.ExpectQuestion("Is it system exclusive data", 1);
  responder.ExpectAlert("Set MIDI device ready to ‘receive’ mode and click ‘OK’");
  responder.ExpectAlert("5000 bytes have been sent. Check result on MIDI device");
  EXPECT_EQ(mSendMIDI(wData), OK);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 4998u);
  EXPECT_EQ(sent[0], (std::pair<int64_t, int>{0, 240}));
  EXPECT_EQ(sent[1], (std::pair<int64_t, int>{0, 3}));
  EXPECT_EQ(sent[8], (std::pair<int64_t, int>{10, 10}));
  EXPECT_EQ(sent.back(), (std::pair<int64_t, int>{4990, 4999 % 128}));
  // The first 4046 go at once; the next waits until the clock reaches the date of the
  // byte that made the count pass 2022 (record 2025, due at 2020 ms).
  ASSERT_EQ(clock.size(), sent.size());
  EXPECT_LT(clock[4045], 2020);
  EXPECT_GE(clock[4046], 2020);
  EXPECT_EQ(p_Code, nullptr);
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(MidiDumpCommands, ADumpThatDoesNotHoldItsCountSendsNothing) {
  const std::string kShort = "Couldn't read enough bytes from this file. Check its format";
  const struct {
    const char* what;
    std::string bytes;
    bool notADump;
  } cases[] = {
      {"fewer lines than the count", "QM2 decimal MIDI dump\r4\r240\r1\r", false},
      {"a count larger than the file could hold", "QM2 decimal MIDI dump\r2147483647\r1\r", false},
      {"a line that is no number", "QM2 decimal MIDI dump\r3\r240\rx\r247\r", false},
      {"no count", "QM2 decimal MIDI dump\r", false},
      {"another title", "QM2 decimal MIDI\r1\r240\r", true},
  };
  StartDriver();
  for (const auto& c : cases) {
    Put("d.txt", c.bytes);
    plat::vmidi::ClearSent();
    responder.Expect(plat::PromptKind::OpenFile, "", File("d.txt"));
    const bool read = std::string(c.what) == "a line that is no number";
    if (read) {
      responder.ExpectQuestion("Is it system exclusive data", 1);
      responder.ExpectAlert("Set MIDI device ready to ‘receive’ mode and click ‘OK’");
    }
    if (c.notADump) responder.ExpectAlert("This file does not contain appropriate (decimal) code");
    responder.ExpectAlert(kShort);
    EXPECT_EQ(mSendMIDI(wData), NO) << c.what;
    EXPECT_TRUE(plat::vmidi::Sent().empty()) << c.what;
    EXPECT_EQ(TakeFailures(), std::vector<std::string>{kShort}) << c.what;
    EXPECT_EQ(p_Code, nullptr) << c.what;
  }
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(MidiDumpCommands, ATimePatternPlayedOnTheKeyboard) {
  // Four notes, the second 500 ms after the first, the others 250 ms apart, a chord on the last.
  Device device(&responder, kPlaying,
                {{0, {0x90, 60, 64}}, {50, {0x80, 60, 0, 0x90, 62, 64}}, {75, {0x90, 64, 64}},
                 {100, {0x90, 65, 64, 0x90, 69, 64}}});
  PlayPatternInto(&device);
  responder.Expect(plat::PromptKind::Question, "Time pattern", Field(3, "Walk"));
  responder.Expect(plat::PromptKind::Question, "Time pattern", Field(5, "4"));
  plat::Reply ok;
  ok.item = 1;   // OK, Cancel
  responder.Expect(plat::PromptKind::Question, "Time pattern", ok);
  EXPECT_EQ(mLoadTimePattern(wGrammar), OK);
  EXPECT_EQ(U8(WindowText(wGrammar)), "S --> a\r\rWalk --> t1 t2 t3\rTIMEPATTERNS:\rt1 = 2/1  t2 = 1/1  t3 = 1/1  \r------------");
  EXPECT_EQ(ReadKeyBoardOn, 0);
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(MidiDumpCommands, ThePatternDialogRefusesABadNameOrDurationAndComesBack) {
  Device device(&responder, kPlaying, {{0, {0x90, 60, 64}}, {50, {0x90, 62, 64}}});
  PlayPatternInto(&device);
  plat::Reply ok, cancel;
  ok.item = 1;
  cancel.item = 7;
  const struct {
    int item;
    const char* text;
    const char* refusal;
  } tries[] = {
      {3, "walk", "Pattern name is a variable and should start with uppercase character"},
      {3, "Wa lk", "Space or incorrect character in name.  Can't accept ‘ ’"},
      {5, "4x", "Unexpected character ‘x’.\rThe symbolic duration must be a positive integer."},
      {5, "0", "The symbolic duration must be a positive integer."},
  };
  responder.Expect(plat::PromptKind::Question, "Time pattern", Field(3, "Walk"));
  for (const auto& t : tries) {
    responder.Expect(plat::PromptKind::Question, "Time pattern", Field(t.item, t.text));
    responder.Expect(plat::PromptKind::Question, "Time pattern", ok);
    responder.ExpectAlert(t.refusal);
    if (t.item == 3) responder.Expect(plat::PromptKind::Question, "Time pattern", Field(3, "Walk"));
  }
  responder.Expect(plat::PromptKind::Question, "Time pattern", cancel);
  EXPECT_EQ(mLoadTimePattern(wGrammar), OK);
  // Cancelled: the section is there, without a pattern.
  EXPECT_EQ(U8(WindowText(wGrammar)), "S --> a\r\rTIMEPATTERNS:\r------------");
}

std::string Codes(int32_t j) {
  std::string out;
  for (int32_t i = 0; i < (*p_MIDIsize)[j]; ++i) {
    const MIDIcode& c = (*(*pp_MIDIcode)[j])[i];
    out += std::to_string(c.time) + ":" + std::to_string(c.byte) + " ";
  }
  return out;
}

TEST_F(MidiDumpCommands, ARecordingBecomesAPrototype) {
  // A NoteOn, a second one 200 ms later, both released 300 ms after under running status.
  Device device(&responder, kReceiving,
                {{0, {0x90, 60, 64}}, {20, {0x90, 62, 64}}, {50, {0x80, 60, 0, 62, 0, 0xFE}}});
  device.source = StartDriver();
  TEH[wAlphabet]->SetText("a b\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  const int32_t a = 2;
  plat::SetResponder(&device);
  EXPECT_EQ(LoadMIDIprototype(a, 10), OK);
  // Delays from the record before; active sensing dropped; the first byte's date is the origin.
  EXPECT_EQ(Codes(a), "0:144 0:60 0:64 200:144 0:62 0:64 300:128 0:60 0:0 0:128 0:62 0:0 ");
  EXPECT_EQ((*p_Dur)[a], 500);
  EXPECT_EQ((*p_Type)[a] & kMIDISequenceKind, kMIDISequenceKind);
  EXPECT_EQ(PointMIDI, 0);
  EXPECT_EQ(p_Code, nullptr);
  EXPECT_TRUE(TakeFailures().empty());

  // A buffer that can't grow: the capture stops, told, and what came is kept.
  Device full(&responder, kReceiving, {{0, {0x90, 64, 80, 66, 80}}});
  full.source = device.source;
  full.onPlay = [] { plat::FailNextAllocations(1); };
  plat::SetResponder(&full);
  const char* stopped = "The MIDI capture buffer is full: the capture stops with the 3 bytes received";
  responder.ExpectAlert("QM2 ran out of memory before completing the current task.You may want to save your work before continuing.");
  responder.ExpectAlert(stopped);
  EXPECT_EQ(LoadMIDIprototype(a, 3), OK);
  EXPECT_EQ(Codes(a), "0:144 0:64 0:80 ");
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{stopped});

  // Refusals: nothing received, and no such prototype.
  Device silent(&responder, kReceiving, {{0, {0xFE}}});
  silent.source = device.source;
  plat::SetResponder(&silent);
  responder.ExpectAlert("No data received…");
  EXPECT_EQ(LoadMIDIprototype(a, 10), 0);
  EXPECT_EQ(Codes(a), "0:144 0:64 0:80 ");
  SoundOn = 1;
  responder.ExpectAlert("A recording can't start while a performance runs");
  EXPECT_EQ(LoadMIDIprototype(a, 10), 0);
  SoundOn = 0;
  responder.ExpectAlert("There is no sound-object prototype 99 to receive the MIDI code");
  const MIDIcode one[] = {{0, 0x90, 0}, {0, 60, 0}, {0, 64, 0}};
  EXPECT_EQ(MIDItoPrototype(1, 1, 99, one, 3), 0);
  EXPECT_EQ(TakeFailures(), (std::vector<std::string>{MR("No data received…"),
                                                      "A recording can't start while a performance runs",
                                                      "There is no sound-object prototype 99 to receive the MIDI code"}));
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(MidiDumpCommands, ARecordingPlaysTheTicksOfThePrototypesPeriod) {
  Device device(&responder, kReceiving, {{0, {0x90, 60, 64}}, {1, {0x80, 60, 0}}});
  device.source = StartDriver();
  TEH[wAlphabet]->SetText("a\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  const int32_t a = 2;
  (*p_Tref)[a] = 500;
  PrototypeTickKey = 76;
  PrototypeTickChannel = 10;
  PrototypeTickVelocity = 90;
  SwitchOn(nullptr, wPrototypes5, 38);
  plat::SetResponder(&device);
  const struct {
    const char* tref;
    const char* asked;   // the alert or question, with No for a question
    ReturnCode result;
    std::vector<std::pair<int64_t, int>> ticks;
  } cases[] = {
      {"500", nullptr, OK, {{0, 0x99}, {0, 76}, {0, 90}, {250, 0x99}, {250, 76}, {250, 0}}},
      {"2", "You can't play ticks because Tref is only 2ms", OK, {}},
      {"400", "You want to play ticks although this object is not striated. Proceed anyway?", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tref);
    plat::vmidi::ClearSent();
    OutMIDI = 0;   // switched on by the recording
    ASSERT_EQ(SetField(nullptr, wPrototypes5, 6, c.tref), OK);
    if (c.asked != nullptr && c.result == OK) responder.ExpectAlert(c.asked);
    if (c.asked != nullptr && c.result != OK) responder.ExpectQuestion(c.asked, 2);
    Device played(&responder, kReceiving, {{0, {0x90, 60, 64}}, {1, {0x80, 60, 0}}});
    played.source = device.source;
    plat::SetResponder(&played);
    EXPECT_EQ(LoadMIDIprototype(a, 10), c.result);
    EXPECT_EQ(OutMIDI, 1);
    // The first tick: its NoteOn and its NoteOff, bytes with their dates from the NoteOn.
    std::vector<std::pair<int64_t, int>> ticks;
    const auto sent = Sent();
    for (std::size_t i = 0; i + 2 < sent.size() && ticks.size() < 6; i += 3)
      if (sent[i].second == 0x99) ticks.insert(ticks.end(), sent.begin() + static_cast<std::ptrdiff_t>(i),
                                               sent.begin() + static_cast<std::ptrdiff_t>(i + 3));
    const int64_t origin = ticks.empty() ? 0 : ticks.front().first;
    for (auto& t : ticks) t.first -= origin;
    EXPECT_EQ(ticks, c.ticks);
  }
  TakeFailures();
}

TEST_F(MidiDumpCommands, AControlArgumentTakenFromMessages) {
  StartDriver();
  const struct {
    const char* text;     // the line, the argument's place after "("
    const char* typed;
    const char* waiting;
    std::vector<std::vector<int>> messages;   // status, data 1, data 2
    const char* result;
  } cases[] = {
      {"_pitchrange(200) _pitchbend(0)", "_pitchbend(", "Move the pitch bender…",
       {{0xE0, 0, 0}, {0xE0, 127, 127}}, "_pitchrange(200) _pitchbend(200)"},
      {"_vel(64)", "_vel(", "Waiting for NoteOn message indicating velocity…",
       {{0x90, 60, 0}, {0x90, 60, 99}}, "_vel(99)"},
      {"_chan(1)", "_chan(", "Waiting for MIDI message indicating channel…", {{0xB4, 7, 1}}, "_chan(5)"},
      {"_mod(0)", "_mod(", "Move the modulation bender…", {{0xB0, 1, 2}, {0xB0, 33, 5}}, "_mod(261)"},
      {"_volumecontrol(11) _volume(0)", "_volume(", "Move the volume pedal…",
       {{0xB0, 7, 50}, {0xB0, 11, 90}}, "_volumecontrol(11) _volume(90)"},
      {"_press(0)", "_press(", "Play a note and adjust pressure…", {{0x90, 60, 64}, {0xD0, 0, 77}}, "_press(77)"},
      {"_volumecontrol(7)", "_volumecontrol(", "Move the controller you are using for volume…", {{0xB2, 11, 3}},
       "_volumecontrol(11)"},
      {"_pancontrol(10) _pan(64)", "_pan(", "Move the panoramic controller…", {{0xB0, 7, 1}, {0xB0, 10, 20}},
       "_pancontrol(10) _pan(20)"},
      {"_pancontrol(10)", "_pancontrol(", "Move the controller you are using for panoramic…", {{0xB0, 8, 1}},
       "_pancontrol(8)"},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    // Each message's value replaces the last one: the pitch bend case shows two.
    const std::size_t open = text.rfind('(') + 1;
    TEH[wData]->SetText(text);
    SetSelect(static_cast<int32_t>(open), static_cast<int32_t>(open), TEH[wData]);
    LastEditWindow = wData;
    ASSERT_EQ(SelectControlArgument(wData, c.typed), OK) << c.text;
    EXPECT_EQ(U8(WindowText(wMessage)), c.waiting);
    std::vector<std::string> shown;
    for (const auto& m : c.messages) {
      ReadMIDIparameter(m[0], m[1], m[2]);
      shown.push_back(U8(WindowText(wData)));
    }
    EXPECT_EQ(shown.back(), c.result) << c.text;
    if (std::string(c.typed) == "_pitchbend(") {
      EXPECT_EQ(shown[0], "_pitchrange(200) _pitchbend(-200)");
    }
  }
  // Refusals: a range out of bounds, a control that takes no MIDI value, no ")" after it.
  TEH[wData]->SetText("_pitchrange(20000) _pitchbend(0)");
  SetSelect(30, 30, TEH[wData]);
  responder.ExpectAlert("Range for _pitchrange(x) is 0..16383. Can't accept 20000");
  EXPECT_EQ(SelectControlArgument(wData, "_pitchbend("), 0);
  EXPECT_EQ(Jcontrol, -1);
  for (const char* line : {"_volumecontrol(128) _volume(0)", "_pancontrol(200) _pan(0)"}) {
    TEH[wData]->SetText(line);
    const int32_t open = static_cast<int32_t>(std::string(line).rfind('(')) + 1;
    SetSelect(open, open, TEH[wData]);
    const bool volume = std::string(line).find("_volume(") != std::string::npos;
    responder.ExpectAlert(volume ? "Range for _volumecontrol(x) is 0..127. Can't accept 128"
                                 : "Range for _pancontrol(x) is 0..127. Can't accept 200");
    EXPECT_EQ(SelectControlArgument(wData, volume ? "_volume(" : "_pan("), 0);
  }
  EXPECT_EQ(SelectControlArgument(wData, "_transpose("), 0);
  TEH[wData]->SetText("_vel(");
  SetSelect(5, 5, TEH[wData]);
  EXPECT_EQ(SelectControlArgument(wData, "_vel("), 0);
  EXPECT_EQ(TakeFailures(), (std::vector<std::string>{"Range for _pitchrange(x) is 0..16383. Can't accept 20000",
                                                      "Range for _volumecontrol(x) is 0..127. Can't accept 128",
                                                      "Range for _pancontrol(x) is 0..127. Can't accept 200"}));
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(MidiDumpCommands, NumbersSentAsBytes) {
  StartDriver();
  EXPECT_EQ(SendMIDIstream(0, "144 60 64 300", NO), 0);
  ASSERT_EQ(plat::vmidi::Sent().size(), 3u);
  EXPECT_EQ(plat::vmidi::Sent()[2].bytes, std::vector<uint8_t>{64});
  EXPECT_NE(U8(WindowText(wTrace)).find("\rCan't send 300 as MIDI data.\r"), std::string::npos);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{"Can't send 300 as MIDI data."});
  plat::vmidi::ClearSent();
  EXPECT_EQ(SendMIDIstream(0, "90 3c 40 zz 7F", YES), OK);
  ASSERT_EQ(plat::vmidi::Sent().size(), 3u);
  EXPECT_EQ(plat::vmidi::Sent()[1].bytes, std::vector<uint8_t>{0x3C});
  EXPECT_EQ(SendMIDIstream(0, "  ", NO), 0);
}

// The keyboard player at the Sync button: at each key wait it plays its next bytes,
// or types its key when it has no bytes left; the user clicks once all was done.
class SyncPlayer : public plat::Responder {
 public:
  SyncPlayer(plat::Responder* user, std::vector<std::vector<uint8_t>> played, std::string key)
      : user_(user), played_(std::move(played)), key_(std::move(key)) {}
  plat::Reply Respond(const plat::Prompt& p) override {
    if (p.kind != plat::PromptKind::KeyWait) return user_->Respond(p);
    ++waits;
    plat::Reply r;
    if (next_ < played_.size()) {
      plat::vmidi::InjectInput(source, played_[next_++], 0);
      plat::vmidi::WaitForInput();
      r.cancelled = true;   // still waiting
      return r;
    }
    if (commandKey != 0) {
      // Typed on the keyboard: the key comes as an event.
      plat::PostKey(commandKey, plat::cmdKey);
      commandKey = 0;
      r.cancelled = true;
      return r;
    }
    r.text = key_;
    r.unanswered = key_.empty();
    return r;
  }
  plat::MIDIEndpointRef source = 0;
  char commandKey = 0;   // typed with the command key once the bytes were played
  int waits = 0;

 private:
  plat::Responder* user_;
  std::vector<std::vector<uint8_t>> played_;
  std::string key_;
  std::size_t next_ = 0;
};

TEST_F(MidiDumpCommands, TheSyncButtonRecordsTheNoteOrTheKeyWaitedFor) {
  const plat::MIDIEndpointRef keyboard = StartDriver();
  TEH[wScript]->SetText("");
  responder.ExpectAlert("‘REC’ should be on");
  EXPECT_EQ(WaitForSyncScript(), OK);
  InitWriteScript();
  const struct {
    const char* what;
    int convention;
    std::vector<std::vector<uint8_t>> played;
    std::string key;
    int waits;   // the key waits until the wait ended
    const char* recorded;
  } cases[] = {
      // A release, a NoteOn of velocity 0 and a controller are passed by; the NoteOn
      // that comes under running status is the one.
      {"a note", FRENCH, {{0x81, 62, 0, 0x91, 62, 0}, {0xB1, 7, 100, 0x91, 60, 0, 62, 90}}, "", 2,
       "French note convention\nWait for re3 channel 2 \n"},
      {"a note in key numbers", KEYS, {{0x9F, 127, 1}}, "", 1, "Key numbers\nWait for key#127 channel 16 \n"},
      {"the space bar", ENGLISH, {}, " ", 1, "Wait for space \n"},
      {"a key", ENGLISH, {{0xFE}}, "x", 2, "Wait for x \n"},
      {"the return key, which a line can't name", ENGLISH, {}, "\r", 1, ""},
      {"nothing", ENGLISH, {}, "", 1, ""},
  };
  for (const auto& c : cases) {
    TEH[wScript]->SetText("");
    NoteConvention = c.convention;
    SyncPlayer player(&responder, c.played, c.key);
    player.source = keyboard;
    plat::SetResponder(&player);
    responder.ExpectQuestion("Define MIDI synchronisation code or key stroke", 1);
    EXPECT_EQ(WaitForSyncScript(), OK) << c.what;
    EXPECT_EQ(WindowLines(wScript), c.recorded) << c.what;
    EXPECT_EQ(player.waits, c.waits) << c.what;
    EXPECT_EQ(ReadKeyBoardOn, 0) << c.what;
    EXPECT_EQ(GetCtrlValue(wScriptDialog, 6), 0) << c.what;
  }
  NoteConvention = ENGLISH;
  // A key typed with the command key comes through the event queue.
  TEH[wScript]->SetText("");
  SyncPlayer typist(&responder, {}, "");
  typist.commandKey = 'p';
  plat::SetResponder(&typist);
  responder.ExpectQuestion("Define MIDI synchronisation code or key stroke", 1);
  EXPECT_EQ(WaitForSyncScript(), OK);
  EXPECT_EQ(WindowLines(wScript), "Wait for cmd-p \n");
  EXPECT_EQ(typist.waits, 1);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{"That key has no name a script can wait for: nothing was recorded"});
  EndWriteScript();
  EXPECT_TRUE(responder.Problems().empty());
}

}  // namespace
