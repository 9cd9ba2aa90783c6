// The settings document: every value of its line table written and read back, the
// start string in its HTML form, the values the older versions lack, the start-up
// settings in the preferences folder, and documents that are refused whole.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/colors.h"
#include "core/default_performance_values.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/file_save_preferences.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/random.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/settings_document.h"
#include "core/strike_mode.h"
#include "core/tuning.h"
#include "core/windows.h"
#include "platform/windows.h"
#include "tests/core/document_fixture.h"

namespace {

// One value of the settings: how to read it as text, and to set it.
struct Setting {
  const char* name;
  std::function<std::string()> get;
  std::function<void(int)> set;   // a value told apart by its argument
};

std::string Num(double v) { return std::to_string(v); }

std::vector<Setting> Settings() {
  std::vector<Setting> s = {
      {"Quantization", [] { return Num(Quantization); }, [](int k) { Quantization = 20 + k; }},
      {"Time_res", [] { return Num(Time_res); }, [](int k) { Time_res = 2 + k; }},
      {"SetUpTime", [] { return Num(SetUpTime); }, [](int k) { SetUpTime = 300 + k; }},
      {"QuantizeOK", [] { return Num(QuantizeOK); }, [](int k) { QuantizeOK = k % 2; }},
      {"Nature_of_time", [] { return Num(Nature_of_time); }, [](int k) { Nature_of_time = k % 2; }},
      {"Pclock", [] { return Num(Pclock); }, [](int k) { Pclock = 3 + k; }},
      {"Qclock", [] { return Num(Qclock); }, [](int k) { Qclock = 5 + k; }},
      {"SplitTimeObjects", [] { return Num(SplitTimeObjects); }, [](int k) { SplitTimeObjects = k % 2; }},
      {"SplitVariables", [] { return Num(SplitVariables); }, [](int k) { SplitVariables = k % 2; }},
      {"UseTextColor", [] { return Num(UseTextColor); }, [](int k) { UseTextColor = k % 2; }},
      {"DeftBufferSize", [] { return Num(DeftBufferSize); }, [](int k) { DeftBufferSize = 2000 + k; }},
      {"BufferSize", [] { return Num(BufferSize); }, [](int k) { BufferSize = 2000 + k; }},
      {"UseGraphicsColor", [] { return Num(UseGraphicsColor); }, [](int k) { UseGraphicsColor = k % 2; }},
      {"UseBufferLimit", [] { return Num(UseBufferLimit); }, [](int k) { UseBufferLimit = k % 2; }},
      {"TimeMax", [] { return Num(TimeMax); }, [](int k) { TimeMax = 7000 + k; }},
      {"Seed", [] { return Num(Seed); }, [](int k) { Seed = 1234 + k; }},
      {"Token", [] { return Num(Token); }, [](int k) { Token = k % 2; }},
      {"NoteConvention", [] { return Num(NoteConvention); }, [](int k) { NoteConvention = 1 + k % 3; }},
      {"StartFromOne", [] { return Num(StartFromOne); }, [](int k) { StartFromOne = k % 2; }},
      {"SmartCursor", [] { return Num(SmartCursor); }, [](int k) { SmartCursor = k % 2; }},
      {"GraphicScaleP", [] { return Num(GraphicScaleP); }, [](int k) { GraphicScaleP = 2 + k; }},
      {"GraphicScaleQ", [] { return Num(GraphicScaleQ); }, [](int k) { GraphicScaleQ = 7 + k; }},
      {"UseBullet", [] { return Num(UseBullet); }, [](int k) { UseBullet = k % 2; }},
      {"FileSaveMode", [] { return Num(FileSaveMode); }, [](int k) { FileSaveMode = k % 3; }},
      {"FileWriteMode", [] { return Num(FileWriteMode); }, [](int k) { FileWriteMode = k % 2; }},
      {"MIDIfileType", [] { return Num(MIDIfileType); }, [](int k) { MIDIfileType = 1 + k % 2; }},
      {"CsoundFileFormat", [] { return Num(CsoundFileFormat); }, [](int k) { CsoundFileFormat = 1 + k % 2; }},
      {"MIDIfadeOut", [] { return Num(MIDIfadeOut); }, [](int k) { MIDIfadeOut = 3.25f + static_cast<float>(k); }},
      {"C4key", [] { return Num(C4key); }, [](int k) { C4key = 48 + k; }},
      {"A4freq", [] { return Num(A4freq); }, [](int k) { A4freq = 432.5 + k; }},
      {"StrikeAgainDefault", [] { return Num(StrikeAgainDefault); }, [](int k) { StrikeAgainDefault = k % 2; }},
      {"DeftVolume", [] { return Num(DeftVolume); }, [](int k) { DeftVolume = 100 + k; }},
      {"VolumeController", [] { return Num(VolumeController); }, [](int k) { VolumeController = 11 + k; }},
      {"DeftVelocity", [] { return Num(DeftVelocity); }, [](int k) { DeftVelocity = 70 + k; }},
      {"DeftPanoramic", [] { return Num(DeftPanoramic); }, [](int k) { DeftPanoramic = 30 + k; }},
      {"PanoramicController", [] { return Num(PanoramicController); }, [](int k) { PanoramicController = 12 + k; }},
      {"SamplingRate", [] { return Num(SamplingRate); }, [](int k) { SamplingRate = 80 + k; }},
      {"MIDIoutputFilter", [] { return Num(MIDIoutputFilter); }, [](int k) { MIDIoutputFilter = 6 + 8 * k; }},
      {"MIDIinputFilter", [] { return Num(MIDIinputFilter); }, [](int k) { MIDIinputFilter = 0x3FFFE - 16 * k; }},
      {"ShowObjectGraph", [] { return Num(ShowObjectGraph); }, [](int k) { ShowObjectGraph = k % 2; }},
      {"ShowPianoRoll", [] { return Num(ShowPianoRoll); }, [](int k) { ShowPianoRoll = k % 2; }},
      {"NewColors", [] { return Num(NewColors); }, [](int k) { NewColors = 1 - k % 2; }},
  };
  // The run switches that the consistency rules leave as they are set.
  const int switches[] = {2, 4, 10, 11, 15, 17, 19, 20, 21, 22, 23, 25};
  for (const int i : switches)
    s.push_back({"switch", [i] { return Num(*RunSwitch[i]); }, [i](int k) { *RunSwitch[i] = (k + i) % 2; }});
  for (int w : {0, 1, 7, 12})
    s.push_back({"font size", [w] { return Num(WindowTextSize[w]); }, [w](int k) { WindowTextSize[w] = 9 + w + k; }});
  for (int i = 0; i < 12; ++i)
    s.push_back({"NameChoice", [i] { return Num(NameChoice[i]); }, [i](int k) { NameChoice[i] = (k + i) % 2; }});
  for (int i = 0; i < kColors; ++i)
    s.push_back({"Color", [i] { return Num(Color[i].red) + Num(Color[i].green) + Num(Color[i].blue); },
                 [i](int k) { Color[i] = {static_cast<uint16_t>(100 * i + k), 7, static_cast<uint16_t>(65535 - k)}; }});
  return s;
}

class SettingsDocument : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    TakeFailures();
  }
  // Every value set from k; the consistency rules of the switches applied.
  static void SetAll(int k) {
    for (const Setting& s : Settings()) s.set(k);
    SetButtons(1);
    SetSeed();
  }
  static std::vector<std::string> All() {
    std::vector<std::string> out;
    for (const Setting& s : Settings()) out.push_back(std::string(s.name) + "=" + s.get());
    return out;
  }
  // Saves the settings in place into the work folder's file name.
  int SaveAs(const std::string& name) {
    FileNameBuffer n;
    std::snprintf(n, sizeof n, "%s", name.c_str());
    plat::FSSpec spec = Spec(name);
    return SaveSettings(0, 1, n, &spec);
  }
  // Loads the work folder's settings document name as a project's.
  int Load(const std::string& name) {
    std::snprintf(FileName[wSettings], sizeof FileName[wSettings], "%s", name.c_str());
    const plat::FSSpec spec = Spec(name);
    TheVRefNum[wSettings] = spec.vRefNum;
    WindowParID[wSettings] = spec.parID;
    int out = 1;
    const int r = LoadSettings(0, 1, 0, 0, &out);
    EXPECT_EQ(out, 0);
    return r;
  }
  static std::string StartString() { return WindowText(wStartString); }
  // The input filter word as resetting the filters makes it.
  static MIDIFilterWord ResetInputFilter() {
    const MIDIFilterWord in = MIDIinputFilter, out = MIDIoutputFilter;
    Hooks.ResetMIDIFilter();
    const MIDIFilterWord reset = MIDIinputFilter;
    MIDIinputFilter = in;
    MIDIoutputFilter = out;
    return reset;
  }
  // The document's lines (CR ends), and a document made of lines.
  static std::vector<std::string> Lines(const std::string& doc) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t cr; (cr = doc.find('\r', at)) != std::string::npos; at = cr + 1)
      lines.push_back(doc.substr(at, cr - at));
    lines.push_back(doc.substr(at));
    return lines;
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string doc;
    for (std::size_t i = 0; i < lines.size(); ++i) doc += lines[i] + (i + 1 < lines.size() ? "\r" : "");
    return doc;
  }
};

TEST_F(SettingsDocument, EveryValueAndTheStartStringComeBack) {
  SetAll(0);
  const std::string start = MR("S & T < é\r<BR> &amp; x");
  SetText(wStartString, start);
  const std::vector<std::string> saved = All();
  ASSERT_EQ(SaveAs("-se.t"), 1);
  EXPECT_EQ(Dirty[wSettings], 0);
  EXPECT_EQ(FileName[wSettings], std::string("-se.t"));
  const std::string doc = Slurp("-se.t");
  EXPECT_EQ(doc.rfind(Header("General settings", "-se.t"), 0), 0u) << doc;
  EXPECT_NE(doc.find("\rSTARTSTRING:\r<HTML>"), std::string::npos) << doc;

  SetAll(1);
  SetText(wStartString, "X");
  ASSERT_NE(All(), saved);
  EXPECT_EQ(Load("-se.t"), 1);
  EXPECT_EQ(All(), saved);
  EXPECT_EQ(StartString(), start);
  EXPECT_EQ(Created[wSettings], 1);
  EXPECT_EQ(Dirty[wSettings], 0);
  EXPECT_EQ(LoadOn, 0);
  EXPECT_TRUE(TakeFailures().empty());
}

// A document of version QM2.6.3 (index 11): the file save and write modes are its
// latest fields; what came later takes the value the table gives it.
TEST_F(SettingsDocument, AnOlderDocumentGetsTheValuesItLacks) {
  std::string doc = "// Quelmor version QM2.6.3\r// General settings file saved as '-se.old'. x\r1\r \r10\r10\r100\r1\r1\r1\r1\r28\r";
  for (int i = 0; i < 28; ++i) doc += i == 11 ? "0\r" : "0\r";
  doc += "0\r0\r1\r1000\r1\r0\r59944\r1\r0\r0\r1\r0\r1\r1\r<no input device>\r<no output device>\r0\r";
  doc += "2\r0\r";   // FileSaveMode, FileWriteMode
  doc += "39\r";
  for (int w = 0; w < 39; ++w) doc += "10\r";
  doc += "0\r";
  for (int i = 0; i < 12; ++i) doc += "0\r";
  doc += "-1\r0\r0\rSTARTSTRING:\rS";
  Put("-se.old", doc);
  MIDIfileType = CsoundFileFormat = 2;
  StrikeAgainDefault = 0;
  C4key = 60;
  DeftVolume = DeftVelocity = DeftPanoramic = PanoramicController = VolumeController = SamplingRate = 1;
  UseBullet = 0;
  ShowPianoRoll = 1;
  EXPECT_EQ(Load("-se.old"), 1);
  EXPECT_EQ(FileSaveMode, 2);
  EXPECT_EQ(FileWriteMode, 0);
  EXPECT_EQ(MIDIfileType, 0);
  EXPECT_EQ(CsoundFileFormat, 0);
  EXPECT_EQ(StrikeAgainDefault, 1);
  EXPECT_EQ(C4key, 48);
  EXPECT_EQ(A4freq, 220.0);
  EXPECT_EQ(MIDIfadeOut, 2.0f);
  const int performance[] = {DeftVolume, VolumeController, DeftVelocity, DeftPanoramic, PanoramicController,
                             SamplingRate};
  EXPECT_EQ(std::vector<int>(std::begin(performance), std::end(performance)),
            (std::vector<int>{90, 7, 64, 64, 10, 50}));
  EXPECT_EQ(AllowRandomize, 1);   // forced in documents up to QM2.7.2
  EXPECT_EQ(UseBullet, 1);
  EXPECT_EQ(ShowObjectGraph, 1);
  EXPECT_EQ(ShowPianoRoll, 0);
  EXPECT_EQ(StartString(), "S");
}

TEST_F(SettingsDocument, ValuesTheTableCorrectsOnReading) {
  ASSERT_EQ(SaveAs("-se.t"), 1);
  const std::vector<std::string> lines = Lines(Slurp("-se.t"));
  ASSERT_EQ(lines[47], "1");       // the seed
  ASSERT_EQ(lines[63], "2.00");    // the fade-out
  ASSERT_EQ(lines[65], "440.0000");
  const struct {
    int line;
    const char* text;
    std::function<bool()> check;
    const char* alert;
  } cases[] = {
      {65, "0.0000", [] { return A4freq == 440.0; }, nullptr},
      {65, "abc", [] { return A4freq == 440.0; }, nullptr},
      {64, "1", [] { return C4key == 60; }, nullptr},
      {64, "128", [] { return C4key == 60; }, nullptr},
      {62, "0", [] { return ProgNrFrom == 1; }, nullptr},
      {47, "40000", [] { return Seed == 7232; },
       "The random seed 40000 of ‘-se.c’ is outside 0..32767: the seed is 7232"},
      // An input filter of 0 leaves the filter as the reset made it.
      {126, "0", [] { return MIDIinputFilter == ResetInputFilter(); }, nullptr},
      {51, "2", [] { return SmartCursor == 0; }, nullptr},
      {47, "-5", [] { return Seed == 0; }, "The random seed -5 of ‘-se.c’ is outside 0..32767: the seed is 0"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> changed = lines;
    changed[static_cast<std::size_t>(c.line)] = c.text;
    Put("-se.c", Joined(changed));
    C4key = 50;
    A4freq = 300.;
    Seed = 9;
    MIDIinputFilter = 12;
    if (c.alert != nullptr) responder.ExpectAlert(c.alert);
    EXPECT_EQ(Load("-se.c"), 1) << c.text;
    EXPECT_TRUE(c.check()) << "line " << c.line + 1 << ": " << c.text;
    EXPECT_TRUE(responder.Problems().empty()) << c.text;
    responder.Clear();
  }
  // The seed brought into range is the one the next save writes, and reads again.
  ASSERT_EQ(SaveAs("-se.t"), 1);
  EXPECT_EQ(Lines(Slurp("-se.t"))[47], "0");
}

TEST_F(SettingsDocument, ADocumentCutAnywhereChangesNothing) {
  SetAll(0);
  SetText(wStartString, MR("S & é"));
  ASSERT_EQ(SaveAs("-se.t"), 1);
  const std::string doc = Slurp("-se.t");
  SetAll(1);
  SetText(wStartString, "X");
  const std::vector<std::string> before = All();
  // Cut at every line end up to the start string's, and inside the start string.
  std::vector<std::size_t> cuts;
  for (std::size_t at = 0; (at = doc.find('\r', at)) != std::string::npos; ++at) cuts.push_back(at);
  const std::size_t start = doc.find("STARTSTRING:");
  cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [&](std::size_t c) { return c >= start; }), cuts.end());
  cuts.push_back(0);
  cuts.push_back(doc.find("</HTML>"));
  for (const std::size_t cut : cuts) {
    Put("-se.cut", doc.substr(0, cut));
    responder.ExpectAlert("Error reading ‘-se.cut’ settings file…");
    EXPECT_EQ(Load("-se.cut"), 0) << "cut at " << cut;
    EXPECT_EQ(All(), before) << "cut at " << cut;
    EXPECT_EQ(StartString(), "X") << "cut at " << cut;
    EXPECT_EQ(Created[wSettings], 0);
    EXPECT_EQ(LoadOn, 0);
    EXPECT_TRUE(responder.Problems().empty()) << "cut at " << cut;
    responder.Clear();
  }
  EXPECT_EQ(U8(TakeFailures().back()), "Error reading ‘-se.cut’ settings file…");
}

TEST_F(SettingsDocument, AValueOutOfItsRangeChangesNothing) {
  NewEnvironment = 1;
  ChangedCoordinates[wGrammar] = 1;
  NewColors = 1;
  ASSERT_EQ(SaveAs("-se.t"), 1);
  const std::vector<std::string> lines = Lines(Slurp("-se.t"));
  ASSERT_EQ(lines[73], "39");   // the font sizes
  ASSERT_EQ(lines[129], "16");  // the piano-roll colours
  ASSERT_EQ(lines[178], "1");   // the window rectangles follow
  ASSERT_EQ(lines[179], "39");
  ASSERT_EQ(lines[180], "1");   // the Grammar window's
  ASSERT_EQ(lines[223], "11");  // the colours
  const struct {
    int line;
    const char* text;
  } cases[] = {
      {5, "0"},        // a clock unit of nothing
      {10, "0"},       // Qclock 0 with a clock
      {11, "5"},       // fewer switches than the system ever had
      {43, "2"},       // a buffer below 2 symbols
      {49, "4"},       // no such note convention
      {52, "0"},       // a graphic scale of nothing
      {58, "3"},       // no such file save mode
      {60, "3"},       // no such MIDI file type
      {61, "-1"},      // no such score line end
      {63, "101.00"},  // a fade-out above 100 s
      {67, "0"},       // a volume below 1
      {72, "501"},     // a sampling rate above 500
      {73, "40"},      // more font sizes than windows
      {74, "0"},       // a font size of nothing
      {114, "2"},      // no such spelling of a note
      {129, "17"},     // more piano-roll colours than channels
      {130, "65536"},  // a colour component beyond 16 bits
      {179, "40"},     // more windows than there are
      {183, "-40000"}, // a rectangle off any screen
      {181, "900"},    // a rectangle upside down (top below bottom)
      {223, "12"},     // more colours than there are
      {224, "-1"},     // a negative colour component
      {40, "x"},       // a line that is no number where one must be
  };
  SetAll(1);
  SetText(wStartString, "X");
  const std::vector<std::string> before = All();
  for (const auto& c : cases) {
    std::vector<std::string> changed = lines;
    changed[static_cast<std::size_t>(c.line)] = c.text;
    Put("-se.bad", Joined(changed));
    responder.ExpectAlert("Error reading ‘-se.bad’ settings file…");
    EXPECT_EQ(Load("-se.bad"), 0) << "line " << c.line + 1 << ": " << c.text;
    EXPECT_EQ(All(), before) << "line " << c.line + 1 << ": " << c.text;
    EXPECT_EQ(StartString(), "X");
    EXPECT_TRUE(responder.Problems().empty()) << "line " << c.line + 1 << ": " << c.text;
    responder.Clear();
  }
}

TEST_F(SettingsDocument, ANewerVersionIsReadOnlyWhenTheUserSaysSo) {
  SetAll(0);
  ASSERT_EQ(SaveAs("-se.t"), 1);
  std::vector<std::string> lines = Lines(Slurp("-se.t"));
  lines[0] = "// Quelmor version QM3.0";
  Put("-se.new", Joined(lines));
  SetAll(1);
  const std::vector<std::string> before = All();
  const char* question =
      "File ‘-se.new’ was created with a version of QM2 more recent than QM2.9.8. Try to read it anyway (risky) ?";
  responder.ExpectQuestion(question, 1);   // No, the default
  EXPECT_EQ(Load("-se.new"), 0);
  EXPECT_EQ(All(), before);
  EXPECT_TRUE(TakeFailures().empty());   // a refusal, no failure
  responder.ExpectQuestion(question, 2);   // Yes: read as this version
  EXPECT_EQ(Load("-se.new"), 1);
  EXPECT_NE(All(), before);
}

TEST_F(SettingsDocument, MoreSwitchesThanOursOrAnotherEndStillLoad) {
  SetText(wStartString, "S");
  ASSERT_EQ(SaveAs("-se.t"), 1);
  const std::vector<std::string> lines = Lines(Slurp("-se.t"));
  // A later system's document with more switches: the time settings before them are taken.
  std::vector<std::string> more = lines;
  more[4] = "33";
  more[11] = "29";
  Put("-se.more", Joined(more));
  Quantization = 10;
  SplitTimeObjects = 0;
  EXPECT_EQ(Load("-se.more"), 1);
  EXPECT_EQ(Quantization, 33);
  EXPECT_EQ(SplitTimeObjects, 0);
  EXPECT_EQ(StartString(), "");
  // A document whose last line is not "STARTSTRING:" has no start string.
  std::vector<std::string> end = lines;
  end[end.size() - 2] = "START";
  Put("-se.end", Joined(end));
  SetText(wStartString, "X");
  EXPECT_EQ(Load("-se.end"), 1);
  EXPECT_EQ(StartString(), "");
}

TEST_F(SettingsDocument, TheStartUpSettingsLiveInThePreferencesFolder) {
  // None anywhere: the start-up settings are "-se.startup" of the application's folder.
  plat::FSSpec spec;
  ASSERT_EQ(GetStartupSettingsSpec(&spec), 0);
  EXPECT_EQ(plat::SpecPath(spec), sandbox + "/app/-se.startup");
  // Saved as the start-up settings, they go into the preferences folder, made for them.
  Quantization = 40;
  Port = 2;
  FileNameBuffer name = "-se.startup";
  ASSERT_EQ(SaveSettings(1, 1, name, &spec), 1);
  EXPECT_TRUE(std::filesystem::exists(sandbox + "/config/Quelmor/-se.startup"));
  EXPECT_EQ(FileName[wSettings], std::string());   // the start-up settings are no project's document
  // Read at start-up: the port is applied, the filters become the start-up ones.
  Quantization = 10;
  Port = 1;
  MIDIinputFilter = 0x3F;
  const std::vector<std::string> lines = Lines(Slurp("../config/Quelmor/-se.startup"));
  int out = 0;
  EXPECT_EQ(LoadSettings(0, 1, 1, 0, &out), 1);
  EXPECT_EQ(Quantization, 40);
  EXPECT_EQ(Port, 2);
  EXPECT_EQ(Portbit, 32);
  EXPECT_EQ(MIDIinputFilterstartup, MIDIinputFilter);
  EXPECT_EQ(MIDIoutputFilterstartup, MIDIoutputFilter);
  // A project's settings leave the port alone.
  Put("-se.p", Joined(lines));
  Port = 1;
  EXPECT_EQ(Load("-se.p"), 1);
  EXPECT_EQ(Port, 1);
  // The application folder's start-up settings are copied into the preferences folder
  // the first time they are looked for.
  std::filesystem::remove(sandbox + "/config/Quelmor/-se.startup");
  std::filesystem::copy_file(At("-se.p"), sandbox + "/app/-se.startup");
  ASSERT_EQ(GetStartupSettingsSpec(&spec), 0);
  EXPECT_EQ(plat::SpecPath(spec), sandbox + "/config/Quelmor/-se.startup");
  EXPECT_TRUE(std::filesystem::exists(sandbox + "/config/Quelmor/-se.startup"));
}

TEST_F(SettingsDocument, SavingKeepsTheFormerDocumentWhenAWriteFails) {
  Quantization = 30;
  ASSERT_EQ(SaveAs("-se.t"), 1);
  const std::string former = Slurp("-se.t");
  Quantization = 50;
  plat::FailWritesAfter(100);
  responder.ExpectAlert("Error saving ‘-se.t’");
  EXPECT_EQ(SaveAs("-se.t"), 0);
  plat::FailWritesAfter(-1);
  EXPECT_EQ(Slurp("-se.t"), former);
  EXPECT_EQ(SaveOn, 0);
  const std::vector<std::string> failures = TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("Can't save " + At("-se.t"), 0), 0u) << failures[0];
  // While a script runs nothing is written, and that counts as saved.
  std::filesystem::remove(At("-se.t"));
  ++ScriptExecOn;
  EXPECT_EQ(SaveAs("-se.t"), 1);
  --ScriptExecOn;
  EXPECT_FALSE(std::filesystem::exists(At("-se.t")));
}

}  // namespace
