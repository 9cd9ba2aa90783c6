/*
 * Feeds the text of single performance controls, such as _vel(128), to GetPerformanceControl and
 * checks the returned code, the decoded values, the text left over and the exact message in the
 * Trace window. Tests go through Read, which clears the window, runs the parser and leaves its
 * results in the fixture, so assertions after a call describe that call alone. ParamValue and
 * ParamInit are not cleared by Read; the last test relies on this and its calls must stay in
 * order.
 */
#include <string>

#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/k_parameters.h"
#include "grammar/performance_controls.h"
#include "tests/support/qm_test.h"

namespace {

// Holds the outputs of the latest Read beside its returned code. A code of 0 or more names the
// control found; refusals give ABORT or another negative code.
class PerformanceControls : public QmTest {
 protected:
  // Reads one control of an item; the Trace window's text is what it printed.
  int Read(const std::string& utf8, int where = 0) {
    TEH[wTrace]->SetText("");
    // The string must outlive the parser's work: p points into it and is moved forward by the
    // call.
    const std::string text = MR(utf8);
    const char* p = text.c_str();
    // Cleared so that a refused control can't show the numbers of the one read before; keymap is
    // left as it was.
    value = num = den = 0;
    const int r = GetPerformanceControl(&p, where, &value, 0, &num, &den, keymap);
    rest = U8(p);
    return r;
  }
  static std::string Trace() { return U8(WindowText(wTrace)); }

  int32_t value = 0, num = 0, den = 0;
  // The arguments of _keymap(p1,q1,p2,q2) are stored as p1, p2, q1, q2, with the two middle ones
  // exchanged.
  int32_t keymap[4] = {0, 0, 0, 0};
  std::string rest;
};

TEST_F(PerformanceControls, EachRangeIsCheckedWithItsMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Numeric cases such as 17 for 1..16 or 65 for 0..64 stand one step outside a bound, so a limit
  // loosened by one is noticed. The message repeats the control as the parser read it: 127.5 comes
  // back as 127.50.
  const Case cases[] = {
      {"_chan(17)", "\rMIDI channel range is 1..16. Can't accept ‘_chan(17)’"},
      {"_chan(0)", "\rMIDI channel range is 1..16. Can't accept ‘_chan(0)’"},
      {"_vel(128)", "\rVelocity range is 0..127. Can't accept ‘_vel(128)’"},
      {"_rndvel(65)", "\rRandom assignment to velocity range is 0..64. Can't accept ‘_rndvel(65)’"},
      {"_rotate(-129)", "\rRotation range is -128..127. Can't accept ‘_rotate(-129)’"},
      {"_mod(16384)", "\rModulation range is 0..16383. Can't accept ‘_mod(16384)’"},
      {"_press(-1)", "\rPressure range is 0..127. Can't accept ‘_press(-1)’"},
      {"_volume(128)", "\rVolume range is 0..127. Can't accept ‘_volume(128)’"},
      {"_pan(128)", "\rPanoramic range is 0..127. Can't accept ‘_pan(128)’"},
      {"_legato(128)", "\rLegato range is 0..127. Can't accept ‘_legato(128)’"},
      {"_staccato(128)", "\rStaccato range is 0..127. Can't accept ‘_staccato(128)’"},
      {"_pitchrange(16384)", "\rPitchbend range is 0..16383 cents. Can't accept ‘_pitchrange(16384)’"},
      {"_pitchrate(1001)", "\rPitchbend rate range is 0..1000 samples/sec. Can't accept ‘_pitchrate(1001)’"},
      {"_modrate(1001)", "\rModulation rate range is 0..1000 samples/sec. Can't accept ‘_modrate(1001)’"},
      {"_pressrate(1001)", "\rPressure rate range is 0..1000 samples/sec. Can't accept ‘_pressrate(1001)’"},
      {"_volumerate(1001)", "\rVolume rate range is 0..1000 samples/sec. Can't accept ‘_volumerate(1001)’"},
      {"_panrate(1001)", "\rPanoramic rate range is 0..1000 samples/sec. Can't accept ‘_panrate(1001)’"},
      {"_volumecontrol(128)", "\rVolume controller is 0..127. Can't accept ‘_volumecontrol(128)’"},
      {"_pancontrol(128)", "\rPanoramic controller is 0..127. (Generally 10) Can't accept ‘_pancontrol(128)’"},
      {"_rndtime(32768)", "\rRandom timing range is 0..32767 milliseconds. Can't accept ‘_rndtime(32768)’"},
      {"_srand(32768)", "\rRandom seed range is 0..32767. Can't accept ‘_srand(32768)’"},
      {"_pitchbend(16384)", "\rPitchbender range is -16384..+16383. Can't accept ‘_pitchbend(16384)’"},
      {"_transpose(127.5)", "\rTransposition range is -128..127 semitones. Can't accept ‘_transpose(127.50)’"},
      {"_switchon(63,1)", "\rFirst argument of ‘_switchon’ is switch number, range 64..95. Can't accept 63"},
      {"_switchoff(64,17)", "\rSecond argument of ‘_switchoff’ is channel number, range 1..16. Can't accept 17"},
      {"_keymap(0,0,128,0)", "\rIncorrect argument in _keymap(). Key number must be in range 0..127. Can't accept 128…"},
      {"_keymap(5,0,4,0)", "\rIn _keymap(p1,q1,p2,q2), p2 must be greater than p1. Can't accept _keymap(5,0,4,0)"},
      {"_keyxpand(128,1)", "\rIncorrect argument in _keyxpand(). Key number must be in range 0..127. Can't accept 128…"},
      {"_tempo(0)", "\rArgument in ‘_tempo’ must be strictly positive"},
      {"_tempo(-1/2)", "\rArgument in ‘_tempo’ must be strictly positive"},
      // The initial values of K parameters, and the parameter numbers.
      {"_chan(K1=0)", "\rMIDI channel range is 1..16. Can't accept ‘_chan(K1=0)’"},
      {"_vel(K2=128)", "\rVelocity range is 0..127. Can't accept ‘_vel(K2=128)’"},
      {"_rndvel(K2=65)", "\rRandom assignment to velocity range is 0..64. Can't accept ‘_rndvel(K2=65)’"},
      {"_rotate(K2=128)", "\rRotation range is -128..127. Can't accept ‘_rotate(K2=128)’"},
      {"_vel(K128)", "\r<K128> not accepted.  Range [1,127]"},
      {"_pan(K0)", "\r<K0> not accepted.  Range [1,127]"},
      {"_keyxpand(K0,1)", "\r‘K0’ not accepted. Range [1,127]"},
      {"_mod(K1)", "\rIncorrect argument in _mod. Integer value required (0..16383)"},
      {"_rndtime(K1)", "\rIncorrect argument in _rndtime. Integer value required (0..32767)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text), ABORT) << c.text;
    EXPECT_EQ(Trace(), c.message) << c.text;
  }
  // The bounds themselves are accepted; a control without a K range takes any initial value.
  for (const char* text : {"_chan(16)", "_rndvel(64)", "_rotate(-128)", "_pitchbend(-16384)", "_transpose(-128)",
                           "_switchon(95,16)", "_keymap(5,0,5,0)", "_press(K1=1000)"})
    EXPECT_GE(Read(text), 0) << text;
  // Read empties the window first, so this sees only the last text of the loop, _press(K1=1000).
  EXPECT_EQ(Trace(), "");
}

TEST_F(PerformanceControls, SyntaxOfTheArguments) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The carriage return stands before some messages, after others, or is missing. The comparison
  // is exact, so it must be written here as it is printed.
  const Case cases[] = {
      {"_velx", "Expecting ‘(’ after ‘_vel’. Found ‘x’ instead.\r"},
      {"_vel(x)", "\rIncorrect or missing argument after ‘_vel’"},
      {"_retro(", "\rShould not find ‘(’ after ‘_retro’"},
      {"_script(Copy", "\rMissing ‘)’ after ‘_script’"},
      {"_value(abc)", "Missing ‘,’ in ‘_value()’\r"},
      {"_value(abc,1", "Missing ‘)’ in ‘_value()’\r"},
      {"_keyxpand(C4)", "Missing ‘,’ in ‘_keyxpand()’\r"},
      {"_keyxpand(zz,1)", "Incorrect first argument in _keyxpand(). Key number or note name expected…"},
      {"_keymap(x,0,1,1)", "Incorrect argument in _keymap(). Key numbers or note names expected…"},
      {"_keymap(0;0,1,1)", "Incorrect separator between arguments in _keymap()…"},
      {"_keymap(0,0,1;1)", "Expecting ‘,’ after ‘1’. Found ‘;’ instead.\r"},
      {"_keymap(0,0,1,1;", "Expecting ‘)’ after ‘1’. Found ‘;’ instead.\r"},
      {"_transpose(K3)", "\r‘_transpose(Kx)’ is no longer a valid syntax…"},
      {"_switchon(64)", "\rIncorrect or missing argument after ‘_switchon’"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text), ABORT) << c.text;
    EXPECT_EQ(Trace(), c.message) << c.text;
  }
  EXPECT_EQ(Read(std::string("_script(") + std::string(200, 'a') + ")"), ABORT);
  EXPECT_EQ(Trace(), "Too long argument in performance control\r");
  EXPECT_EQ(Read(std::string("_value(a,") + std::string(200, '1') + ")"), ABORT);
  EXPECT_EQ(Trace(), "Too long argument in tool or performance control\r");

  // The longest name wins, whatever the case; no name: -8.
  EXPECT_EQ(Read(" _VOLUMECONTROL(7) a"), 35);
  EXPECT_EQ(value, 7);
  // The parser stops right after the closing parenthesis and leaves the blank to the caller.
  EXPECT_EQ(rest, " a");
  // _volume is also the beginning of _volumecontrol and _volumerate, yet here it must give its own
  // code 16, not 35.
  EXPECT_EQ(Read("_volume(7)"), 16);
  EXPECT_EQ(Read("_pitchbend(-5)"), 8);
  EXPECT_EQ(value, -5);
  EXPECT_EQ(Read("_nothing"), -8);
  // The blank matters: _retro takes no argument and _retro( was refused above, while here the
  // parenthesis belongs to the next part of the item.
  EXPECT_EQ(Read("_retro (= a)"), 48);
  EXPECT_EQ(rest, " (= a)");
  EXPECT_EQ(Read("_keymap(C4, 1, key#2 , 3)"), -4);   // a name of another convention
  EXPECT_EQ(Read("_keymap(C4, 1, D4 , 3)"), 52);
  EXPECT_EQ(keymap[0], 60);
  EXPECT_EQ(keymap[1], 62);
  EXPECT_EQ(keymap[2], 1);
  EXPECT_EQ(keymap[3], 3);
  EXPECT_EQ(Read("_tempo(10/4)"), 61);
  // The ratio 10/4 comes back in lowest terms, 5/2.
  EXPECT_EQ(num, 5);
  EXPECT_EQ(den, 2);

  // Refused in left arguments and glossary variables.
  EXPECT_EQ(Read("_vel(5)", 4), ABORT);
  EXPECT_EQ(Trace(), "\r‘_vel should not appear in the left argument of a rule’");
}

// ParamValue holds the current value and ParamInit the initial one. The calls build on each other,
// since K8 keeps what an earlier Read gave it.
TEST_F(PerformanceControls, InitialValuesOfKParameters) {
  // An item sets the current value only; a grammar sets the first value once.
  EXPECT_EQ(Read("_pan(K8=30)", 0), 36);
  // The control returns a reference to K8 instead of 30: 136 is 128 + 8, outside the plain range
  // 0..127.
  EXPECT_EQ(value, 136);
  EXPECT_EQ(ParamValue[8], 30);
  EXPECT_EQ(ParamInit[8], kNoParamValue);
  EXPECT_EQ(Read("_pan(K8=30)", 2), 36);
  EXPECT_EQ(ParamInit[8], 30);
  // Giving the same initial value again is accepted, even by another control; a different one, 31
  // after 30, is refused.
  EXPECT_EQ(Read("_volume(K8=30)", 8), 16);
  EXPECT_EQ(Read("_volume(K8=31)", 8), ABORT);
  EXPECT_EQ(Trace(), "\rInitial value of ‘<K8>’ already set to 30…");
  // With code 0 the same text passes, because an item isn't held to the initial value.
  EXPECT_EQ(Read("_volume(K8=31)", 0), 16);
  EXPECT_EQ(ParamValue[8], 31);
}

}  // namespace
