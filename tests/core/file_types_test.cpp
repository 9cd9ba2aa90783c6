/*
 * Checks how a file's kind is worked out from its name, its content or its type code, and how
 * default names, project names and format menus follow from that kind. The fixture writes real
 * files into the sandbox's work folder, so the first test exercises name and content together. The
 * later tests call the lookups directly with literal names, codes and indexes. Project names
 * depend on the shared FileName table, which its test fills step by step, so the order of those
 * steps matters.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/memory.h"
#include "tests/support/qm_test.h"

namespace {

using namespace std::string_literals;
using plat::FourCC;

class FileKinds : public QmTest {
 protected:
  // Binary mode keeps '\r' and NUL bytes as given. The temporary stream is destroyed at the end of
  // its statement, so the content is flushed and the file closed before the spec is made. The
  // stream creates no folders: "work" must already exist.
  plat::FSSpec Make(const std::string& name, const std::string& content) {
    const std::string folder = sandbox + "/work";
    std::ofstream(folder + "/" + name, std::ios::binary) << content;
    plat::FSSpec s;
    plat::FSMakeFSSpec(plat::kVolume, plat::FolderID(folder), name.c_str(), &s);
    return s;
  }
};

TEST_F(FileKinds, IdentifiedByTypePrefixAndExtension) {
  struct Case {
    const char* name;
    std::string content;
    int window;
  };
  // The s suffix keeps the NUL inside the string: binary holds three bytes, where a conversion
  // from a plain literal would stop after the first.
  const std::string text = "// a text\r", binary = "\x01\x00\x7F"s;
  // When neither prefix nor extension matches, the content decides: "plain" holds text and is
  // taken as data, while "image.png" holds binary bytes and gives -1.
  const Case cases[] = {
      {"-gr.song", text, wGrammar},           // prefix
      {"song.QMGR", binary, wGrammar},         // extension in capitals, content not text
      {"-GR.song", text, wData},               // a prefix in capitals is no prefix: a text is data
      {"-GR.song2", binary, -1},
      {"-ho.set", text, wAlphabet},
      {"notes.txt", text, wScrap},
      {"score.SCO", text, wScrap},
      {"page.html", text, wScrap},
      {"take.mid", binary, wComputationSettings},
      {"take.midi", binary, wComputationSettings},
      {"run.trace", text, wTrace},
      {"run.qmtr", text, wTrace},
      {"-tr.run", text, wTrace},
      {"-da.items", text, wData},
      {"plain", text, wData},
      {"image.png", binary, -1},
      {"orchestra.qmor", text, wMIDIorchestra},
      {"-md.startup", text, wBuffer},
      {"+sc.startup", text, wScript},
  };
  for (const Case& c : cases) {
    const plat::FSSpec s = Make(c.name, c.content);
    EXPECT_EQ(IdentifyQMFileType(&s), c.window) << c.name;
  }
  // The file is never written, so the spec carries only a name and there is no content to look at.
  plat::FSSpec missing;
  plat::FSMakeFSSpec(plat::kVolume, plat::FolderID(sandbox + "/work"), "gone.qmgr", &missing);
  EXPECT_EQ(IdentifyQMFileType(&missing), wGrammar);   // an unreadable type: the name decides
  EXPECT_EQ(IdentifyQMFileType(nullptr), -1);
}

TEST_F(FileKinds, TypeCodesAndNameMatching) {
  // The index is not simply the number in the code. Indexes 10 and 11 belong to the sound and MIDI
  // types, so QM10 maps to 12 and QM15 to 17, and QM16 skips 18 to reach 19. Unknown codes give 0.
  const std::pair<const char*, int> codes[] = {
      {"AIFC", 10}, {"AIFF", 10}, {"QM02", 2}, {"QM09", 9}, {"QM10", 12}, {"QM15", 17}, {"QM16", 19},
      {"Midi", 11}, {"TEXT", 1},  {"QM01", 0}, {"QM17", 0}, {"abcd", 0},  {"????", 0}};
  for (const auto& [code, index] : codes) {
    // The first character goes into the highest byte, so "TEXT" becomes 0x54455854. The uint8_t
    // casts stop a signed char above 0x7F from spreading its sign bit over the other bytes.
    const OSType c = (OSType(uint8_t(code[0])) << 24) | (OSType(uint8_t(code[1])) << 16) |
                     (OSType(uint8_t(code[2])) << 8) | OSType(uint8_t(code[3]));
    EXPECT_EQ(MapFileTypeCodeToFileTypeIndex(c), index) << code;
  }

  // The extension must end the name, dot included, and letter case is ignored; prefixes, further
  // down, are matched with case.
  EXPECT_EQ(MatchFileNameExtension("a.QmGr", ".qmgr"), 1);
  EXPECT_EQ(MatchFileNameExtension("a.b.qmgr", ".qmgr"), 1);
  EXPECT_EQ(MatchFileNameExtension("a.qmgrx", ".qmgr"), 0);
  EXPECT_EQ(MatchFileNameExtension("qmgr", ".qmgr"), 0);
  EXPECT_EQ(FindMatchingFileNameExtension("noextension"), -1);
  EXPECT_EQ(FindMatchingFileNamePrefix("-gr.x"), wGrammar);
  EXPECT_EQ(FindMatchingFileNamePrefix("-Gr.x"), -1);
  EXPECT_EQ(FindMatchingFileNamePrefix("+sc.x"), wScript);   // not every prefix begins with '-'
  EXPECT_EQ(FindMatchingFileNamePrefix(""), -1);

  OSType creator, type;
  // Index 7 has no type of its own and falls back to TEXT. Indexes 25 and -3 give type 0, yet the
  // creator is still filled in for 25.
  SelectCreatorAndFileType(5, &creator, &type);
  EXPECT_EQ(creator, FourCC("Wox0"));
  EXPECT_EQ(type, FourCC("QM05"));
  SelectCreatorAndFileType(7, &creator, &type);
  EXPECT_EQ(type, FourCC("TEXT"));
  SelectCreatorAndFileType(25, &creator, &type);
  EXPECT_EQ(creator, FourCC("Wox0"));
  EXPECT_EQ(type, 0u);
  SelectCreatorAndFileType(-3, &creator, &type);
  EXPECT_EQ(type, 0u);

  OSType types[kMaxTypeList];
  int count;
  EXPECT_EQ(FillTypeList(0, types, &count), 1);
  EXPECT_EQ(count, -1);   // all files
  // The kind's own type comes first and TEXT second, so plain text files are offered beside
  // grammars.
  EXPECT_EQ(FillTypeList(5, types, &count), 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(types[0], FourCC("QM05"));
  EXPECT_EQ(types[1], FourCC("TEXT"));
  EXPECT_EQ(FillTypeList(18, types, &count), 0);
  EXPECT_EQ(FillTypeList(20, types, &count), 0);
}

TEST_F(FileKinds, DefaultAndProjectBaseNames) {
  FileNameBuffer name;
  ASSERT_EQ(GetDefaultFileName(wGrammar, name), 1);
  EXPECT_STREQ(name, "untitled.qmgr");
  ASSERT_EQ(GetDefaultFileName(wScrap, name), 1);
  EXPECT_STREQ(name, "untitled");
  EXPECT_EQ(GetDefaultFileName(39, name), 0);

  // Names are added without clearing the earlier ones, which shows the precedence: a data name
  // wins over a settings name, and a grammar name over both. Prefix or extension is stripped on
  // the way.
  EXPECT_EQ(GetProjectBaseName(name), 0);   // nothing named
  std::snprintf(FileName[wSettings], kFileNameSize, "-se.studio");
  ASSERT_EQ(GetProjectBaseName(name), 1);
  EXPECT_STREQ(name, "studio");
  std::snprintf(FileName[wData], kFileNameSize, "piece.QMDA");
  ASSERT_EQ(GetProjectBaseName(name), 1);
  EXPECT_STREQ(name, "piece");
  std::snprintf(FileName[wGrammar], kFileNameSize, "-gr.Ruwet");
  ASSERT_EQ(GetProjectBaseName(name), 1);
  EXPECT_STREQ(name, "Ruwet");
  // A base name of 32 characters is refused outright: the data and settings names are still there,
  // but they are not used instead.
  std::snprintf(FileName[wGrammar], kFileNameSize, "%s", std::string(32, 'g').c_str());
  EXPECT_EQ(GetProjectBaseName(name), 0);
}

TEST_F(FileKinds, FormatMenus) {
  // Item names are Pascal strings: byte 0 is the length and the characters start at byte 1,
  // without relying on a closing NUL. The strings are copied out before the handle is disposed of.
  auto names = [](int t) {
    Hdl<NavMenuItemSpec> h = nullptr;
    EXPECT_EQ(MakeFormatMenuItems(t, &h), OK);
    std::vector<std::string> out;
    for (int i = 0; i < HandleCount(h); ++i)
      out.emplace_back(reinterpret_cast<const char*>((*h)[i].menuItemName + 1), (*h)[i].menuItemName[0]);
    MyDisposeHandle(&h);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(5), (V{"QM2 grammar", "QM2 grammar (HTML)", "QM2 text file", "Standard HTML file"}));
  EXPECT_EQ(names(17), (V{"QM2 MIDI orchestra", "QM2 text file"}));
  EXPECT_EQ(names(0), (V{"QM2 text file", "QM2 text file (HTML)", "Standard HTML file"}));
  EXPECT_EQ(names(33), names(1));   // beyond the table counts as a text file

  Hdl<NavMenuItemSpec> h = nullptr;
  // ASSERT stops the test here on failure, since the lines below dereference the handle.
  ASSERT_EQ(MakeFormatMenuItems(5, &h), OK);
  EXPECT_EQ((*h)[1].menuType, FourCC("QM05"));   // the HTML variant keeps the grammar's type
  EXPECT_EQ((*h)[2].menuType, FourCC("TEXT"));
  EXPECT_EQ((*h)[3].menuCreator, 0u);
  MyDisposeHandle(&h);

  EXPECT_TRUE(CanSaveMultipleFormats(wGrammar));
  EXPECT_TRUE(CanSaveMultipleFormats(wMIDIorchestra));
  const int never[] = {wHelp, wNotice, wPrototypes7, wCsoundTables, wGraphic, wTimeBase, -1, 39};
  for (const int w : never)
    EXPECT_FALSE(CanSaveMultipleFormats(w)) << w;
}

}  // namespace
