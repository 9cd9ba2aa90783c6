// The Csound instruments document: the table saved and read back whole, the older
// forms of the document, and the documents refused without a change to the
// instruments in force.

#include <cstdio>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/numbers.h"
#include "core/versions.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_instruments_dialog.h"
#include "soundobjects/csound_instruments_document.h"
#include "tests/core/document_fixture.h"

namespace {

// A document written line by line, in the form of a given version.
struct Parameter {
  std::string name, comment;
  // A parameter built with four values, such as volume in OlderDocuments, takes the rest from here
  // and from the two lines below: table -1, default 0.000, GEN 7 and combination 1.
  int start = -1, end = -1, table = -1;
  std::string deflt = "0.000";
  // A combination of 0 reads back as MULT, and 2 is refused by the loader.
  int gen = 7, combination = 1;
};
// The five controls keep one order in every list: pitch bend, volume, pressure, modulation,
// panoramic. Starts {8, 5, -1, -1, -1} thus mean pitch bend from argument 8, volume from argument
// 5 and no argument for the others. Text lists must keep these lengths, as the reader goes by line
// position alone.
struct Instrument {
  std::string name = "i", comment;
  int iargmax = 10, number = 1, dilation = -1, attack = -1, release = -1, pitch = 4, format = 0;
  std::string range = "-1.0000";
  // Two flags for each control, x then y, so the leading 1, 1 makes pitch bend logarithmic on both
  // axes.
  std::vector<int> logs = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<int> starts = {8, 5, -1, -1, -1}, ends = {9, 6, -1, -1, -1}, tables = {10, 7, -1, -1, -1};
  std::vector<int> gens = {7, 7, 7, 7, 7};
  // x1 of the five controls, then x2 ... y3.
  std::vector<std::string> points = {"0",    "0",          "0",          "0",          "0",
                                     "8191.50", "64",       "64",         "8192",       "64",
                                     "16383", "127",       "127",        "16383",      "127",
                                     "-200", "2147483647", "2147483647", "2147483647", "2147483647",
                                     "0",    "2147483647", "2147483647", "2147483647", "2147483647",
                                     "200",  "2147483647", "2147483647", "2147483647", "2147483647"};
  std::vector<Parameter> parameters;
};
// With its defaults this is a document that loads, so a test changes just the member it is about.
// Counts are members of their own, apart from the lists they describe, which lets a test declare
// 12 channels or a million instruments while the lines that follow stay as they were.
struct Document {
  std::string version = "QM2.9.8";
  int channelCount = 16;
  std::vector<int> channels = std::vector<int>(16, -1);
  std::string orchestra = "piece.orc";
  std::vector<Instrument> instruments = {Instrument{}};
  int count = -1;   // the instrument count written, -1: as many as there are
  std::string tables = "_begin tables\r<HTML>f1 0 4096 10 1</HTML>";

  // Text compares this position in VersionName with 12, 13 and 14 to choose the lines it writes. A
  // version not among the first 29 names gives 29, and so takes the newest form.
  int Index() const {
    for (int i = 0; i < 29; ++i)
      if (version == VersionName[i]) return i;
    return 29;
  }
  std::string Text() const {
    std::string s = "// Quelmor version " + version + "\r// Csound instruments file saved as '-cs.t'. Date: now\r";
    const auto line = [&s](const std::string& l) { s += l + "\r"; };
    const auto number = [&line](long v) { line(std::to_string(v)); };
    number(channelCount);
    for (int c : channels) number(c);
    // The orchestra line comes in at index 12. Below that, the instrument count follows straight
    // after the channels.
    if (Index() >= 12) line(orchestra);
    number(count >= 0 ? count : static_cast<long>(instruments.size()));
    for (const Instrument& in : instruments) {
      line(in.name);
      line(in.comment);
      for (int v : {in.iargmax, in.number, in.dilation, in.attack, in.release, in.pitch, in.format}) number(v);
      line(in.range);
      for (int v : in.logs) number(v);
      // All five starts are written first, then all five ends, then all five tables, not three
      // numbers for each control in turn.
      for (const std::vector<int>* list : {&in.starts, &in.ends, &in.tables})
        for (int v : *list) number(v);
      if (Index() >= 14)
        for (int v : in.gens) number(v);
      // Thirty lines, grouped by coordinate: x1 of the five controls, then x2 of the five, and so
      // on to y3.
      for (const std::string& p : in.points) line(p);
      number(static_cast<long>(in.parameters.size()));
      for (const Parameter& p : in.parameters) {
        line(p.name);
        line(p.comment);
        number(p.start);
        number(p.end);
        // Below index 13 a parameter is only its name, comment, start and end. From 13 on it has
        // eight lines.
        if (Index() < 13) continue;
        number(p.table);
        line(p.deflt);
        number(p.gen);
        number(p.combination);
      }
    }
    // The tables are added as they stand, with no line end after them, so an empty string gives a
    // document without a tables line at all.
    return s + tables;
  }
};

class CsoundDocument : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // Messages left by the set-up are dropped here, so that a test which counts failures sees only
    // its own.
    TakeFailures();
  }

  // Reads the file as a project's header line would have it read.
  int Load(const std::string& name) {
    // The name is set before the file is read, as a project would have done. A refused document
    // must then clear it, which ABadDocumentChangesNothing checks.
    std::snprintf(FileName[wCsoundInstruments], sizeof FileName[wCsoundInstruments], "%s", name.c_str());
    const int16_t ref = Open(name);
    // The loader answers 1 for a document read and 0 for one refused. -100 is neither, so a file
    // that did not open cannot pass for a refusal.
    return ref == -1 ? -100 : LoadCsoundInstruments(ref, 0);
  }
  int LoadText(const std::string& text, const std::string& name = "-cs.t") {
    Put(name, text);
    return Load(name);
  }
  // Saves through the save dialog, answered with name.
  int SaveAs(const std::string& name) {
    plat::Reply chosen;
    chosen.path = At(name);
    responder.Expect(plat::PromptKind::SaveFile, "", chosen);
    // The argument 1 goes through the save dialog. The tests pass 0 to save again under the name
    // in force, with no dialog expected.
    return SaveCsoundInstruments(1);
  }

  // Everything the document holds, as this test reads it from the table.
  static std::string Listing() {
    // Two listings are compared as text, before and after a load, so whatever is left out here
    // could change without a test noticing. A new field of the table belongs in this listing too.
    std::string s = "channels";
    for (int c = 1; c <= 16; ++c) s += " " + std::to_string(WhichCsoundInstrument[c]);
    s += "\rorchestra " + std::string(CsoundOrchestraName) + "\r";
    char line[400];
    for (int j = 0; j < Jinstr; ++j) {
      const CsoundInstrument& in = (*p_CsInstrument)[j];
      // The comment's handle is followed without a check, so each slot needs at least an empty
      // comment. A line longer than the buffer would be cut short.
      std::snprintf(line, sizeof line, "#%d \"%s\" \"%s\" args %d pitch %d format %d range %.4f dil %d att %d rel %d\r",
                    (*p_CsInstrumentIndex)[j], InstrumentName(j), *(*pp_CsInstrumentComment)[j], in.iargmax,
                    (*p_CsPitchIndex)[j], (*p_CsPitchFormat)[j], in.pitchbendrange, (*p_CsDilationRatioIndex)[j],
                    (*p_CsAttackVelocityIndex)[j], (*p_CsReleaseVelocityIndex)[j]);
      s += line;
      // Each entry of kCsoundControls points to its own index arrays and its own members of the
      // instrument, so one loop body serves every control.
      for (const CsoundControl& c : kCsoundControls) {
        const Regression* r = RegressionOf(j, c.control);
        std::snprintf(line, sizeof line, "  %s %d %d table %d GEN %d log %d %d points", c.name, (**c.start)[j],
                      (**c.end)[j], in.*c.table, in.*c.gen, r->xlog, r->ylog);
        s += line;
        for (int k = 0; k < kMappingPoints; ++k) {
          const double v = (*MappingPointsOf(c.control)[k])[j];
          // Any value from Infpos up prints as a dash, so the listings compare whether a point is
          // unset and not the exact large number that marks it.
          s += v >= Infpos ? std::string(" -") : " " + FixedText(v, 2);
        }
        s += "\r";
      }
      // An instrument without further parameters has a null list, and ipmax tells how many entries
      // of a list are in use.
      for (int ip = 0; in.paramlist != nullptr && ip < in.ipmax; ++ip) {
        const CsoundParameter& p = (*in.paramlist)[ip];
        // A null name or comment prints like an empty one, so a comment that was never given
        // compares equal to an empty line read from the file. The name index shows whether the
        // name was registered again on loading.
        std::snprintf(line, sizeof line, "  parameter \"%s\" \"%s\" %d %d table %d GEN %d default %.3f %s index %d\r",
                      p.name ? *p.name : "", p.comment ? *p.comment : "", p.startindex, p.endindex, p.table, p.GENtype,
                      p.defaultvalue, p.combinationtype == MULT ? "MULT" : "ADD", p.nameindex);
        s += line;
      }
    }
    return s + "tables " + WindowText(wCsoundTables);
  }

  // Three instruments, unset mapping points among them, the second with two further parameters.
  static void MakeThree() {
    // The assertions in this helper end only the helper, not the test that called it.
    ASSERT_EQ(ResizeCsoundInstrumentsSpace(3), OK);
    // The ampersand and angle brackets in the second name would break the HTML coding of the
    // document unless they were escaped on saving.
    const char* names[] = {"flute", "bell & <gong>", "bass"};
    for (int j = 0; j < 3; ++j) {
      (*p_CsInstrumentIndex)[j] = j + 1;
      ASSERT_EQ(MystrcpyStringToHandle(&(*pp_CsInstrumentName)[j], MR(names[j]).c_str()), OK);
    }
    ASSERT_EQ(MystrcpyStringToHandle(&(*pp_CsInstrumentComment)[1], MR("struck, then left to ring…").c_str()), OK);
    (*p_CsPitchFormat)[1] = CPS;
    (*p_CsInstrument)[1].pitchbendrange = 200.;
    (*p_CsPitchBendStartIndex)[1] = (*p_CsPitchBendEndIndex)[1] = -1;
    (*p_CsInstrument)[1].pitchbendtable = -1;
    (*p_CsInstrument)[1].iargmax = 13;
    (*p_CsVolume[3])[0] = 0.;
    (*p_CsVolume[4])[0] = 0.15;
    (*p_CsVolume[5])[0] = 0.4;
    (*p_CsPanoramic[1])[2] = Infpos1;   // an x unset too
    (*p_CsAttackVelocityIndex)[2] = 11;
    (*p_CsInstrument)[2].volumeGEN = 5;
    // Set on the third slot only, so a flag read into the wrong slot would show in the listing.
    RegressionOf(2, IVOLUME)->xlog = 1;
    CsoundInstrument& bell = (*p_CsInstrument)[1];
    // The list has room for IPMAX entries although only two are used.
    bell.paramlist = GiveSpaceFor<CsoundParameter>(IPMAX);
    ASSERT_NE(bell.paramlist, nullptr);
    bell.ipmax = 2;
    // Every entry first gets defined values, with null name and comment handles, before strings
    // are copied into the first two.
    for (int ip = 0; ip < IPMAX; ++ip) {
      CsoundParameter p{};
      p.combinationtype = ADD;
      p.startindex = p.endindex = p.table = p.nameindex = -1;
      p.GENtype = 7;
      (*(*p_CsInstrument)[1].paramlist)[ip] = p;
    }
    CsoundParameter& brightness = (*(*p_CsInstrument)[1].paramlist)[0];
    brightness.name = nullptr;
    ASSERT_EQ(MystrcpyStringToHandle(&brightness.name, "brightness"), OK);
    ASSERT_EQ(MystrcpyStringToHandle(&brightness.comment, "index of modulation"), OK);
    char name[] = "brightness";
    // The same name must give the same index each time it is looked up. The round trip relies on
    // this when it asks for detune again after loading.
    brightness.nameindex = FixStringConstant(name);
    brightness.startindex = 6;
    brightness.endindex = 7;
    brightness.table = 8;
    brightness.defaultvalue = 0.5;
    brightness.GENtype = 5;
    brightness.combinationtype = MULT;
    // This one keeps a null comment and most defaults, to go through the document beside a
    // parameter with every field set.
    CsoundParameter& detune = (*(*p_CsInstrument)[1].paramlist)[1];
    ASSERT_EQ(MystrcpyStringToHandle(&detune.name, "detune"), OK);
    char other[] = "detune";
    detune.nameindex = FixStringConstant(other);
    detune.startindex = 9;
    // Channels count from 1 and hold instrument numbers, not slots: channel 1 plays instrument 1,
    // which is in slot 0. Together with channel 10 this leaves unset channels between set ones.
    for (int c : {1, 2}) WhichCsoundInstrument[c] = c;
    WhichCsoundInstrument[10] = 3;
    std::snprintf(CsoundOrchestraName, sizeof CsoundOrchestraName, "piece.orc");
    // The CR between the two table lines has to come out as an HTML line break when the document
    // is saved.
    TEH[wCsoundTables]->SetText("f1 0 4096 10 1\rf2 0 16 -2 0 1 2");
  }
};

TEST_F(CsoundDocument, ThreeInstrumentsSavedAndReadBackIdentical) {
  MakeThree();
  const std::string before = Listing();
  ASSERT_EQ(SaveAs("-cs.piece"), 1);
  EXPECT_EQ(FileName[wCsoundInstruments], std::string("-cs.piece"));
  EXPECT_EQ(Created[wCsoundInstruments], 1);
  const std::string doc = Slurp("-cs.piece");
  // The header, the channels, the names in the HTML coding, an unset point as 2147483647,
  // the tables at the end.
  EXPECT_EQ(doc.rfind(Header("Csound instruments", "-cs.piece") + "16\r1\r2\r-1\r", 0), 0u) << doc;
  // The 13 and 2 after the comment are the instrument's argument count and its number.
  EXPECT_NE(doc.find("\r<HTML>bell &amp; &lt;gong&gt;</HTML>\r<HTML>struck, then left to ring&hellip;</HTML>\r13\r2\r"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("\r2147483647\r"), std::string::npos);
  // Taking everything from the marker to the end also proves that nothing is written after the
  // tables.
  EXPECT_EQ(doc.substr(doc.find("\r_begin tables\r")),
            "\r_begin tables\r<HTML>f1 0 4096 10 1<BR>f2 0 16 -2 0 1 2</HTML>");

  // Another table in force, then the document read: the three instruments back.
  ClearCsoundInstruments();
  // Clearing leaves one default slot, so the three instruments found below can only come from the
  // file.
  ASSERT_EQ(Jinstr, 1);
  ASSERT_EQ(Load("-cs.piece"), 1);
  EXPECT_EQ(U8(Listing()), U8(before));
  EXPECT_EQ(Jinstr, 3);
  EXPECT_EQ(LoadedCsoundInstruments, 1);
  EXPECT_EQ(Created[wCsoundInstruments], 1);
  // A load leaves the window unmodified, LoadOn back at zero and the first slot current.
  EXPECT_EQ(Dirty[wCsoundInstruments], 0);
  EXPECT_EQ(LoadOn, 0);
  EXPECT_EQ(iCsoundInstrument, 0);
  // The lookup by name gives the instrument's number, 2, and not its slot, 1.
  EXPECT_EQ(FindCsoundInstrument(MR("bell & <gong>").c_str()), 2);
  // The further parameters are known by their names again.
  char name[] = "detune";
  EXPECT_EQ((*(*p_CsInstrument)[1].paramlist)[1].nameindex, FixStringConstant(name));
  // Saved again in place: the same bytes.
  ASSERT_EQ(SaveCsoundInstruments(0), 1);
  // Equal bytes show that reading and writing agree on every line, including those the listing
  // does not print.
  EXPECT_EQ(Slurp("-cs.piece"), doc);
  EXPECT_TRUE(TakeFailures().empty());
}

TEST_F(CsoundDocument, ADocumentKeepsTheFormItWasReadIn) {
  // UTF-8 with LF line ends, as a text editor of this system writes it.
  Document d;
  // The name goes in as plain text, without the HTML coding that the save below will give it.
  d.instruments[0].name = MR("flûte");
  std::string text = d.Text();
  for (char& c : text)
    if (c == '\r') c = '\n';
  text = U8(text);
  ASSERT_EQ(LoadText(text), 1);
  EXPECT_EQ(U8(InstrumentName(0)), "flûte");
  ASSERT_EQ(SaveCsoundInstruments(0), 1);
  const std::string saved = Slurp("-cs.t");
  // The line ends found on loading are kept on saving, so no CR may appear anywhere.
  EXPECT_EQ(saved.find('\r'), std::string::npos);
  // The accented letter becomes an HTML entity whatever the coding of the file read. The empty
  // comment stays an empty line without tags, followed by the argument count 10 and the number 1.
  EXPECT_NE(saved.find("\n<HTML>fl&ucirc;te</HTML>\n\n10\n1\n"), std::string::npos) << saved;
  // Read back, the same instrument.
  ASSERT_EQ(Load("-cs.t"), 1);
  EXPECT_EQ(U8(InstrumentName(0)), "flûte");
}

// One document is taken back through the versions step by step, so each part starts from what the
// part before it left in d.
TEST_F(CsoundDocument, OlderDocuments) {
  // QM2.7.1: no GEN lines; its parameters have their table, default, GEN and combination.
  Document d;
  d.version = "QM2.7.1";
  // At this version Text leaves these values out. Three GENs that add up to 21, 7 each, show that
  // the defaults were used, where values of 3 would have given 9.
  d.instruments[0].gens = {3, 3, 3, 3, 3};
  // With combination 0, which is MULT, the default of 0.005 is not kept: the loader alerts and
  // stores 1.
  d.instruments[0].parameters = {Parameter{"grain", "", 11, 12, 13, "0.005", 5, 0}};
  responder.ExpectAlert("In instrument 1 a default parameter value ‘0.005’ was replaced with ‘1’ because its "
                        "combination mode is multiplicative");
  ASSERT_EQ(LoadText(d.Text()), 1);
  const CsoundInstrument& in = (*p_CsInstrument)[0];
  EXPECT_EQ(in.pitchbendGEN + in.volumeGEN + in.panoramicGEN, 21);
  // This is y3 of pitch bend, the 26th of the thirty point lines. A reader that expected five GEN
  // lines here would take its points from the wrong place.
  EXPECT_EQ((*p_CsPitchBend[5])[0], 200.);
  ASSERT_EQ(in.ipmax, 1);
  EXPECT_EQ((*in.paramlist)[0].table, 13);
  EXPECT_EQ((*in.paramlist)[0].defaultvalue, 1.);
  EXPECT_EQ((*in.paramlist)[0].combinationtype, MULT);
  EXPECT_EQ(std::string(CsoundOrchestraName), "piece.orc");

  // QM2.7: parameters of four lines, which take the defaults of the rest.
  d.version = "QM2.7";
  // The table 13, default 0.5, GEN 5 and combination 0 are not written in this form. Finding -1,
  // 0, 7 and ADD below shows that they were filled in and not read from the lines that follow.
  d.instruments[0].parameters = {Parameter{"grain", "fine", 11, -1, 13, "0.5", 5, 0},
                                 Parameter{"volume", "", 12, -1}};
  ASSERT_EQ(LoadText(d.Text()), 1);
  const CsoundParameter& grain = (*(*p_CsInstrument)[0].paramlist)[0];
  EXPECT_EQ(grain.table, -1);
  EXPECT_EQ(grain.defaultvalue, 0.);
  EXPECT_EQ(grain.GENtype, 7);
  EXPECT_EQ(grain.combinationtype, ADD);
  // A parameter named after a standard control is read with that control's index.
  EXPECT_EQ((*(*p_CsInstrument)[0].paramlist)[1].nameindex, IVOLUME);

  // Before QM2.7: no orchestra line, the instrument count follows the channels.
  d.version = "QM2.6.3";
  // The list counts from 0 and the table of channels from 1, so entry 4 is channel 5.
  d.channels[4] = 1;
  ASSERT_EQ(LoadText(d.Text()), 1);
  // The loads above left piece.orc here, so an empty name shows that a document without the line
  // clears it.
  EXPECT_EQ(std::string(CsoundOrchestraName), "");
  EXPECT_EQ(WhichCsoundInstrument[5], 1);
  // Without the tables' line, the tables are the window's default text.
  d.tables = "";
  ASSERT_EQ(LoadText(d.Text()), 1);
  EXPECT_EQ(U8(WindowText(wCsoundTables)), "f1 0 256 10 1 ; This table may be changed\r\r");
}

TEST_F(CsoundDocument, MoreThanSixParametersNeverMisalignTheReader) {
  Document d;
  Instrument first;
  // Eight parameters are more than IPMAX, and each takes eight lines. The reader has to go through
  // the lines of those it drops, or the second instrument's name would be taken from the middle of
  // a parameter.
  for (int ip = 0; ip < 8; ++ip) first.parameters.push_back(Parameter{"p" + std::to_string(ip), "", 11 + ip});
  Instrument second;
  second.name = "second";
  second.number = 2;
  // It differs from the usual 10, so the check below cannot be met by a default.
  second.iargmax = 12;
  d.instruments = {first, second};
  responder.ExpectAlert("This ‘-cs’ file was created by a newer version of QM2. Some parameters may be ignored");
  ASSERT_EQ(LoadText(d.Text()), 1);
  ASSERT_EQ(Jinstr, 2);
  EXPECT_EQ((*p_CsInstrument)[0].ipmax, IPMAX);
  EXPECT_EQ(std::string(*(*(*p_CsInstrument)[0].paramlist)[5].name), "p5");
  EXPECT_EQ(InstrumentName(1), std::string("second"));
  EXPECT_EQ((*p_CsInstrumentIndex)[1], 2);
  EXPECT_EQ((*p_CsInstrument)[1].iargmax, 12);
  // The tables come last, so their text is right only if every line before them was counted
  // correctly.
  EXPECT_EQ(U8(WindowText(wCsoundTables)), "f1 0 4096 10 1");
}

// A document that does not read is told, and the instruments in force stay as they were.
TEST_F(CsoundDocument, ABadDocumentChangesNothing) {
  MakeThree();
  const std::string inForce = Listing();
  // Gives the text before the first match, which for goodText lies in the first of its two
  // instruments. If there is no match the whole text comes back.
  const auto cut = [](std::string s, const std::string& from) { return s.substr(0, s.find(from)); };
  Document good;
  good.instruments.push_back(Instrument{});
  good.instruments[1].number = 2;
  const std::string goodText = good.Text();
  // The tests expect this message for an empty file, a wrong channel count and a count of no
  // instruments. The other one is for a document that goes wrong while its lines are read.
  const std::string unknown = "This file is empty or in an unknown format";
  const std::string error = "Error reading ‘-cs.t’ Csound instrument file…";
  struct Case {
    const char* what;
    std::string text;
    std::string said;
  };
  // Each text comes from a fresh Document with one thing wrong. Where a member cannot express the
  // fault, the finished text is edited: a replacement of 3 characters swaps a zero with its two
  // line ends, and one of 9 swaps -1.0000 with its own. The last zero before the tables is the
  // parameter count, which is why it is searched from the end.
  std::vector<Case> cases = {
      {"empty", "", unknown},
      {"no channel count", Header("Csound instruments", "-cs.t"), error},
      {"12 channels", [] { Document d; d.channelCount = 12; return d.Text(); }(), unknown},
      {"no instrument", [] { Document d; d.count = 0; return d.Text(); }(), unknown},
      {"more instruments than the file holds", [] { Document d; d.count = 1000000; return d.Text(); }(), error},
      {"cut inside an instrument", cut(goodText, "\r8191.50\r64\r64\r8192\r64\r16383\r127\r127\r16383\r127\r-200"),
       error},
      {"a number line of letters", [] { Document d; d.instruments[0].iargmax = 0; std::string t = d.Text(); t.replace(t.find("\r0\r1\r-1\r"), 3, "\rten\r"); return t; }(), error},
      {"an empty number line", [] { Document d; std::string t = d.Text(); t.replace(t.find("\r-1.0000\r"), 9, "\r\r"); return t; }(), error},
      {"a pitch format of 3", [] { Document d; d.instruments[0].format = 3; return d.Text(); }(), error},
      {"an argument beyond 10000", [] { Document d; d.instruments[0].pitch = 10001; return d.Text(); }(), error},
      {"a negative parameter count", [] { Document d; std::string t = d.Text(); t.replace(t.rfind("\r0\r_begin"), 3, "\r-1\r"); return t; }(), error},
      {"more parameters than the file holds", [] { Document d; std::string t = d.Text(); t.replace(t.rfind("\r0\r_begin"), 3, "\r99999\r"); return t; }(), error},
      {"a combination type of 2", [] { Document d; d.instruments[0].parameters = {Parameter{"p", "", 11, -1, -1, "1.000", 7, 2}}; return d.Text(); }(), error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    responder.ExpectAlert(c.said);
    EXPECT_EQ(LoadText(c.text), 0);
    // The same listing after every case means that nothing is taken over until the whole document
    // has been read.
    EXPECT_EQ(U8(Listing()), U8(inForce));
    EXPECT_EQ(FileName[wCsoundInstruments][0], '\0');
    // LoadOn has to return to zero on the failing paths too.
    EXPECT_EQ(LoadOn, 0);
    const std::vector<std::string> failures = TakeFailures();
    // One refusal gives one message. Taking the failures empties the list for the next case.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(U8(failures[0]).find(c.said), std::string::npos) << U8(failures[0]);
  }
  // A document of a version more recent than this one is read only when the user agrees.
  responder.ExpectQuestion("File ‘-cs.t’ was created with a version of QM2 more recent than QM2.9.8. Try to read it "
                           "anyway (risky)",
                           1);   // No, the default
  responder.ExpectAlert("‘-cs.t’ was not read: it was made by a more recent version of QM2");
  // A text with no version line is treated like one from a more recent version, so the question
  // comes before any attempt to read it.
  EXPECT_EQ(LoadText("Some notes\rof mine\r"), 0);
  EXPECT_EQ(U8(Listing()), U8(inForce));
}

}  // namespace
