#pragma once
// Items performed as the play pipeline will perform them: a phase diagram made by
// hand, its instances dated as the time-setting dates them and given the parameters
// that the filling gives them, performed by MakeSound to the virtual MIDI back end.
// What is sent is read as the batch command line's --midi-log writes it: "MS: HEX",
// MS being the date the message is due in ms of the driver clock in force when it
// was sent.

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/default_performance_values.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/alphabet.h"
#include "grammar/time_patterns.h"
#include "midi/midi_driver.h"
#include "platform/midi_virtual.h"
#include "soundobjects/prototype_store.h"
#include "tests/midi/midi_fixture.h"
#include "timing/control_indices.h"
#include "timing/item_timing.h"
#include "timing/performance_engine.h"
#include "timing/phase_diagram.h"

class PerformanceTest : public MidiTest {
 protected:
  static constexpr int32_t a = 2, b = 3, c = 4;   // the prototypes of the terminals a b c

  // A fixture whose MIDI system has a keyboard to play into the program says so.
  virtual bool WithKeyboard() const { return false; }

  void SetUp() override {
    MidiTest::SetUp();
    if (WithKeyboard()) keyboard_ = plat::vmidi::AddSource("Keyboard");
    plat::vmidi::AddDestination("Synth");
    StartDriver();
    plat::vmidi::SetSendObserver([this](const plat::vmidi::SentMessage& m) { log_.push_back(LogLine(m)); });
    TEH[wAlphabet]->SetText("a b c\r");
    ASSERT_EQ(CompileAlphabet(), OK);
    ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
    Maxevent = 32;
    Maxconc = 4;
    ASSERT_EQ(MakeEventSpace(&lastcolumn_), OK);
    kmax_ = 1;
  }
  void TearDown() override {
    plat::vmidi::SetSendObserver(nullptr);
    ReleasePhaseDiagram(0, &lastcolumn_);
    MidiTest::TearDown();
  }

  // A line of the --midi-log.
  static std::string LogLine(const plat::vmidi::SentMessage& m) {
    std::string line = std::to_string((static_cast<int64_t>(m.timeStamp) - static_cast<int64_t>(ClockZero)) / 1000000) + ":";
    for (uint8_t byte : m.bytes) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", byte);
      line += hex;
    }
    return line;
  }

  // The next instance, of object code `object` from start to end ms on line nseq,
  // dated and sized as the time-setting leaves it, with the parameters in force when
  // nothing in the item changes them: the channel's controllers at their defaults.
  int32_t Instance(int object, int32_t start, int32_t end, int channel = 1, int nseq = 0, int velocity = 64,
                   bool controls = true) {
    const int32_t k = ++kmax_;
    SoundObjectInstance& in = (*p_Instance)[k];
    in = SoundObjectInstance{};
    in.object = static_cast<int16_t>(object);
    in.starttime = start;
    in.endtime = end;
    in.nseq = static_cast<int16_t>(nseq);
    in.periods = 1;
    in.seed = -1;
    in.velocity = static_cast<uint8_t>(velocity);
    in.channel = static_cast<uint8_t>(channel);
    in.velcontrol = -1;
    in.xpandkey = -1;
    in.map0 = in.map1 = KeyMap{-1, -1, -1, -1};
    const double reference = object >= SIMPLENOTE ? 1000. : (*p_Dur)[object];
    in.alpha = in.beta = reference > 0. ? (end - start) / reference : 1.;
    if (!controls) return k;
    Hdl<InstanceValue> values = GiveSpaceFor<InstanceValue>(5);
    const double defaults[5] = {8191.5, static_cast<double>(DeftVolume), 0., 0., static_cast<double>(DeftPanoramic)};
    for (int16_t p = 0; p < 5; ++p)
      (*values)[p] = InstanceValue{defaults[p], defaults[p], p, 1, static_cast<int16_t>(channel), -1, 0, nullptr};
    (*p_Instance)[k].contparameters = InstanceParameters{5, values};
    return k;
  }
  int32_t Note(int key, int32_t start, int32_t end, int channel = 1, int nseq = 0, int velocity = 64) {
    return Instance(SIMPLENOTE + key, start, end, channel, nseq, velocity);
  }
  SoundObjectInstance& At(int32_t k) { return (*p_Instance)[k]; }
  // A value of instance k: parameter p from start to end along table, on the instance's channel.
  void AddValue(int32_t k, int16_t p, double start, double end, int16_t mode = 2, Hdl<Coordinates> table = nullptr) {
    InstanceParameters& values = At(k).contparameters;
    const int32_t n = values.number;
    ASSERT_EQ(MySetHandleSize(&values.values, static_cast<Size>(n + 1) * sizeof(InstanceValue)), OK);
    (*values.values)[n] = InstanceValue{start, end, p, mode, static_cast<int16_t>(At(k).channel), -1,
                                        table != nullptr ? HandleCount(table) : 0, table};
    values.number = n + 1;
  }
  // Value p of instance k, which the filling made, changes.
  InstanceValue& Value(int32_t k, int p) { return (*At(k).contparameters.values)[p]; }
  static Hdl<Coordinates> Table(std::initializer_list<Coordinates> points) {
    Hdl<Coordinates> h = GiveSpaceFor<Coordinates>(static_cast<int64_t>(points.size()));
    int i = 0;
    for (const Coordinates& c : points) (*h)[i++] = c;
    return h;
  }
  // What is attached to instance k, made when missing.
  ObjectSpecs& Specs(int32_t k) {
    Hdl<ObjectSpecs>& specs = (*p_ObjectSpecs)[k];
    if (specs == nullptr) {
      specs = GiveSpaceFor<ObjectSpecs>(1);
      **specs = ObjectSpecs{nullptr, nullptr, nullptr};
    }
    return **specs;
  }

  // Prototype j plays these MIDI records (delta form) and lasts dur ms.
  static void GiveMIDI(int32_t j, const std::vector<MIDIcode>& codes, int32_t dur) {
    MyDisposeHandle(&(*pp_MIDIcode)[j]);
    Hdl<MIDIcode> h = GiveSpaceFor<MIDIcode>(static_cast<int64_t>(codes.size()));
    for (std::size_t i = 0; i < codes.size(); ++i) (*h)[i] = codes[i];
    (*pp_MIDIcode)[j] = h;
    (*p_MIDIsize)[j] = static_cast<int32_t>(codes.size());
    (*p_Type)[j] = kMIDISequenceKind;
    (*p_Dur)[j] = dur;
  }

  // MakeSound as the play pipeline calls it for the instances made so far.
  int Perform(int pianoroll = 0) {
    int32_t kmax = kmax_;
    int32_t tmin = Infpos, tmax = 0;
    for (int32_t k = 2; k <= kmax; ++k) {
      tmin = std::min(tmin, At(k).starttime);
      tmax = std::max(tmax, At(k).endtime);
    }
    return MakeSound(nullptr, &kmax, 100, Maxconc, nullptr, tmin, tmax, 1, pianoroll, 0);
  }

  // What was sent, as the --midi-log writes it; and the messages of it that were
  // played, not flushed from the driver's queue before they were due.
  const std::vector<std::string>& Log() const { return log_; }
  std::vector<std::string> Played() const {
    std::vector<std::string> out;
    const std::vector<plat::vmidi::SentMessage> sent = plat::vmidi::Sent();
    for (std::size_t i = 0; i < sent.size() && i < log_.size(); ++i)
      if (!sent[i].flushed) out.push_back(log_[i]);
    return out;
  }
  void ClearLog() {
    log_.clear();
    plat::vmidi::ClearSent();
  }

  // The controllers that an object with the default values sends first on channel 1.
  static std::vector<std::string> DefaultControllers(const std::string& date) {
    return {date + ": B0 07 5A", date + ": B0 0A 40", date + ": E0 7F 3F",
            date + ": D0 00",    date + ": B0 01 00", date + ": B0 21 00"};
  }
  static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  int32_t kmax_ = 1;
  plat::MIDIEndpointRef keyboard_ = 0;
  Hdl<int32_t> lastcolumn_ = nullptr;
  std::vector<std::string> log_;
};
