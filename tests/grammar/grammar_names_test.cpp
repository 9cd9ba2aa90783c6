/*
 * Checks the procedure and control name lists that are in place once the fixture has started, then
 * the ways LoadStringResource can fail. The first test copies the names, compares them with fixed
 * indexes and looks for names that would confuse a reader taking the longest match, before
 * ClearLockedSpace empties the tables. The second feeds small resource lists to the loader and
 * follows what it leaves in the caller's handles.
 */
#include <set>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/string_lists.h"
#include "platform/resources.h"
#include "tests/support/qm_test.h"

namespace {

using GrammarNames = QmTest;

// Copies the strings, so the result doesn't depend on the table staying loaded. The count must not
// exceed the table's size, as nothing here checks it.
std::vector<std::string> Names(CStringTable table, int count) {
  std::vector<std::string> v;
  for (int i = 0; i < count; ++i) v.push_back(*(*table)[i]);
  return v;
}

TEST_F(GrammarNames, ListsAreLoadedAtStartUp) {
  // Fatal on purpose: the fixed indexes below, up to 16 and 60, need tables of these sizes.
  ASSERT_EQ(MaxProc, 17);
  ASSERT_EQ(MaxPerformanceControl, 65);
  const std::vector<std::string> procedures = Names(p_GramProcedure, MaxProc);
  const std::vector<std::string> controls = Names(p_PerformanceControl, MaxPerformanceControl);
  for (int i = 0; i < MaxProc; ++i) EXPECT_EQ((*p_ProcNdx)[i], i);
  for (int i = 0; i < MaxPerformanceControl; ++i) EXPECT_EQ((*p_PerfCtrlNdx)[i], i);

  // The names the system's messages and tables give, at their indexes.
  const std::pair<int, const char*> knownProcedures[] = {{0, "_goto"},       {1, "_failed"},  {2, "_repeat"},
                                                         {11, "_destru"},    {12, "_randomize"}, {13, "_mm"},
                                                         {14, "_striated"},  {15, "_smooth"}, {16, "_srand"}};
  for (auto [i, name] : knownProcedures) EXPECT_EQ(procedures[i], name);
  const std::pair<int, const char*> knownControls[] = {
      {0, "_chan"},        {1, "_vel"},         {5, "_mod"},         {8, "_pitchbend"},    {11, "_press"},
      {16, "_volume"},     {19, "_legato"},     {20, "_staccato"},   {29, "_pitchrange"},  {30, "_pitchrate"},
      {31, "_modrate"},    {32, "_pressrate"},  {33, "_transpose"},  {34, "_volumerate"},  {35, "_volumecontrol"},
      {36, "_pan"},        {40, "_panrate"},    {41, "_pancontrol"}, {43, "_ins"},         {44, "_value"},
      {48, "_retro"},      {49, "_rndseq"},     {52, "_keymap"},     {56, "_rndvel"},      {57, "_rotate"},
      {58, "_keyxpand"},   {59, "_rndtime"},    {60, "_srand"}};
  // Collects the names allowed to break the uniqueness and prefix rules below.
  std::set<std::string> given;
  for (auto [i, name] : knownProcedures) given.insert(name);
  for (auto [i, name] : knownControls) {
    EXPECT_EQ(controls[i], name);
    given.insert(name);
  }
  // Argument counts by index: _goto takes 2, _mm 1, _keymap 4 and _retro none.
  EXPECT_EQ((*p_ProcNArg)[0], 2);
  EXPECT_EQ((*p_ProcNArg)[13], 1);
  EXPECT_EQ((*p_PerfCtrlNArg)[52], 4);
  EXPECT_EQ((*p_PerfCtrlNArg)[48], 0);

  // The readers take the longest name: no name chosen here begins another one, and a
  // name shared by both lists is one the system gives.
  std::vector<std::string> all = procedures;
  all.insert(all.end(), controls.begin(), controls.end());
  std::set<std::string> seen;
  for (const std::string& a : all) {
    EXPECT_EQ(a[0], '_') << a;
    for (char c : a) EXPECT_FALSE(c >= 'A' && c <= 'Z') << a;
    // The insertion fails on a name already met. _srand does so, being procedure 16 and control
    // 60, and passes because it is in the given set.
    if (!seen.insert(a).second) {
      EXPECT_TRUE(given.count(a)) << a << " twice";
    }
    for (const std::string& b : all) {
      // True when a is a proper beginning of b, as _pan is of _panrate. The shorter name must then
      // be a given one.
      if (a != b && b.compare(0, a.size(), a) == 0) {
        EXPECT_TRUE(given.count(a)) << a << " begins " << b;
      }
    }
  }

  // Arguments ask for a control before a procedure: no control may hide one.
  for (const std::string& c : controls)
    for (const std::string& p : procedures)
      EXPECT_FALSE(c != p && p.compare(0, c.size(), c) == 0) << c << " hides " << p;

  ASSERT_EQ(ClearLockedSpace(), OK);
  EXPECT_EQ(p_GramProcedure, nullptr);
  EXPECT_EQ(p_PerformanceControl, nullptr);
  EXPECT_EQ(p_ProcNdx, nullptr);
  EXPECT_EQ(p_PerfCtrlNArg, nullptr);
}

TEST_F(GrammarNames, ListsThatCannotBeRead) {
  CStringTable strings = nullptr;
  Hdl<int32_t> index = nullptr, nargs = nullptr;
  int count = -1;
  responder.ExpectAlert("Error -192 loading resource string list ID 999");
  EXPECT_EQ(LoadStringResource(&strings, &index, &nargs, 999, &count, 1), 0);
  // A failed load raises this global flag, so the test clears it by hand before the next load.
  EXPECT_EQ(EmergencyExit, 1);
  EXPECT_EQ(strings, nullptr);

  EmergencyExit = 0;
  // With both index and argument tables requested, a string must start with two numbers. The first
  // does; the "x" makes the second fail, and the handles are expected back null although one
  // string was good.
  plat::AddResourceText("strings 998\n  \"1 2 _fine\"\n  \"x 1 _bad\"\nend\n");
  responder.ExpectAlert("Error loading 2th string in resource list ID 998");
  EXPECT_EQ(LoadStringResource(&strings, &index, &nargs, 998, &count, 1), 0);
  EXPECT_EQ(strings, nullptr);
  EXPECT_EQ(index, nullptr);

  EmergencyExit = 0;
  // With only the index requested, one leading number is enough, so "3 _only an index" passes and
  // "plain text" fails.
  plat::AddResourceText("strings 997\n  \"3 _only an index\"\n  \"plain text\"\nend\n");
  responder.ExpectAlert("Error loading 2th string in resource list ID 997");
  EXPECT_EQ(LoadStringResource(&strings, &index, nullptr, 997, &count, 0), 0);
  EmergencyExit = 0;
  // With no number tables requested, nothing is parsed: the same list now loads, and the leading
  // "3 " stays in the string.
  ASSERT_EQ(LoadStringResource(&strings, nullptr, nullptr, 997, &count, 0), OK);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(*(*strings)[0], "3 _only an index");
  EXPECT_STREQ(*(*strings)[1], "plain text");
  // Undoes the lists added above so that they don't reach later tests.
  plat::ResetResources();
}

}  // namespace
