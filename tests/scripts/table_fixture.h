#pragma once
// The tables and text files of the table and transliteration tests, answered as a
// batch run answers: the open and save dialogs take paths, the dialogs their
// buttons' titles and "FIELD=TEXT", every prompt logged.

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "core/window_table.h"
#include "platform/responder.h"
#include "tests/support/qm_test.h"

class TableTest : public FixedDateTest {
 protected:
  void SetUp() override {
    FixedDateTest::SetUp();
    plat::SetResponder(&batch);
  }
  // A file of the test's folder: its path.
  std::string Put(const std::string& name, const std::string& bytes) const {
    const std::string path = sandbox + "/work/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void Answers(std::initializer_list<std::string> answers) {
    for (const std::string& a : answers) batch.QueueAnswer(a);
  }
  // The prompts met, one a line, without the program's name.
  std::string Prompts() {
    std::string text = log.str(), out;
    log.str("");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out += line.substr(line.find(' ') + 1) + "\n";
    return out;
  }
  std::ostringstream log;
  plat::BatchResponder batch{&log};
};
