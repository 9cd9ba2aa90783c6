// The layer check: layer_check ROOT LAYER...
//
// Each LAYER is the comma-separated list of the folders of one layer, lowest first
// (CMakeLists.txt passes them from QM_LAYERS). Every .h and .cpp file under those
// folders may include headers of its own layer and of the layers before it; an
// include of a header of a later layer is reported as "file:line: ..." and makes the
// exit status 1. Folders of one layer include each other freely.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

bool IsSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// The folders a layer may include, for the report.
std::string Allowed(const std::vector<std::vector<std::string>>& layers, std::size_t rank) {
  std::string text;
  for (std::size_t r = rank + 1; r-- > 0;)
    for (const std::string& dir : layers[r]) text += (text.empty() ? "" : " ") + dir + "/";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: layer_check ROOT LAYER... (each LAYER: folders joined by ',', lowest first)\n";
    return 2;
  }
  const fs::path root = argv[1];
  std::vector<std::vector<std::string>> layers;
  std::map<std::string, std::size_t> rankOf;   // folder -> its layer's position
  for (int i = 2; i < argc; ++i) {
    layers.push_back(Split(argv[i], ','));
    for (const std::string& dir : layers.back()) rankOf[dir] = layers.size() - 1;
  }

  // #include "folder/...": the folder is the first component of the quoted path.
  const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
  int violations = 0;
  std::vector<fs::path> files;
  for (const auto& [dir, rank] : rankOf) {
    const fs::path folder = root / dir;
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string relative = fs::relative(file, root).generic_string();
    const std::size_t own = rankOf.at(relative.substr(0, relative.find('/')));
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const auto target = rankOf.find(m[1].str());
      if (target == rankOf.end() || target->second <= own) continue;
      std::cout << relative << ":" << number << ": includes \"" << m[0].str().substr(m[0].str().find('"') + 1)
                << " from a higher layer (" << relative.substr(0, relative.find('/')) << "/ includes only "
                << Allowed(layers, own) << ")\n";
      ++violations;
    }
  }
  if (violations > 0) {
    std::cout << violations << (violations == 1 ? " include points" : " includes point")
              << " up the layers (see QM_LAYERS in CMakeLists.txt)\n";
    return 1;
  }
  std::cout << files.size() << " files checked: every include points down the layers\n";
  return 0;
}
