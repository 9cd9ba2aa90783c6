#pragma once
// What every fuzz harness shares: one session of the program with folders of its
// own (the example projects and the seeds copied into its work folder, so that the
// documents an input names may be there), the virtual clock, prompts answered by
// their defaults without a word, a bounded heap, so that an item that grows without
// end meets the out-of-memory path, and a time budget for each command, after which
// a stop request ends it. Each input starts a new project.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/responder.h"

namespace fuzz {

// A responder whose open dialog chooses the file at path; every other prompt takes
// its default.
class OpenResponder : public plat::Responder {
 public:
  std::string path;
  plat::Reply Respond(const plat::Prompt& p) override;
};

// Once, before the first input.
void StartSession();

// Before each input: every file closed, every block freed but the tables that
// start-up keeps for the process, start-up run again (RestartSession).
// False when start-up failed.
bool NewProject();

// What the project made, released (EndSession): the input leaves the heap as it
// found it, so that the leak check has no reason to run it again.
void EndProject();

// One input's project: a new project made, and released however the input ends.
class Project {
 public:
  Project() : started_(NewProject()) {}
  ~Project() { EndProject(); }
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;
  bool Started() const { return started_; }

 private:
  bool started_;
};

// The bytes, written into a file of that name in the work folder; its path.
std::string WriteFile(const std::string& name, const uint8_t* data, std::size_t size);

// The path of a file of that name in the work folder.
std::string WorkPath(const std::string& name);

// Opens the files of the work folder named, as the command line does.
void Open(const std::vector<std::string>& names);

// Runs run, stopped after two seconds of computing as a command is.
void WithinBudget(const std::function<void()>& run);

// Runs the menu command whose item text is text, as the menu would; stopped after
// two seconds of computing.
void Choose(const char* text);

}  // namespace fuzz
