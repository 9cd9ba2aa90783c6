// The batch command line: quelmor [OPTIONS] [DOCUMENT...]

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "app/startup.h"
#include "core/return_code.h"
#include "core/versions.h"
#include "platform/clock.h"
#include "platform/responder.h"

namespace {

void Usage(std::ostream& out) {
  out << "usage: quelmor [OPTIONS] [DOCUMENT...]\n"
         "  --version         print the version and exit\n"
         "  --answer TEXT     queue an answer for the next prompt\n"
         "  --help            this text\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> answers;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--version") {
      std::printf("Quelmor version %s\n", VersionName[Version]);
      return 0;
    }
    if (a == "--help" || a == "-h") {
      Usage(std::cout);
      return 0;
    }
    if (a == "--answer" && i + 1 < argc) {
      answers.emplace_back(argv[++i]);
      continue;
    }
    std::cerr << "quelmor: unknown option '" << a << "'\n";
    Usage(std::cerr);
    return 2;
  }

  plat::UseVirtualClock();
  plat::BatchResponder responder(&std::cerr);
  for (const std::string& a : answers) responder.QueueAnswer(a);
  plat::SetResponder(&responder);

  if (Inits() != OK) {
    std::cerr << "quelmor: start-up failed\n";
    return 1;
  }
  InitOn = 0;
  Shutdown();
  plat::SetResponder(nullptr);
  return 0;
}
