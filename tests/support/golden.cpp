/*
 * Compares test output with the fixtures, as whole text or as pictures. For pictures, a
 * tab-separated list with one line per file is written to a temporary file and handed to a single
 * run of a Python script, where a non-zero exit or any printed text is a failure.
 */
#include "tests/support/golden.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/qm_test.h"

namespace {

std::string FixturePath(const std::string& fixture) { return std::string(QM_FIXTURES_DIR) + "/" + fixture; }

}  // namespace

// Being set is enough: an empty value or 0 also turns refreshing on.
bool RefreshingGoldens() { return std::getenv("QM_REFRESH_GOLDEN") != nullptr; }

void ExpectGolden(const std::string& actual, const std::string& fixture) {
  const std::string path = FixturePath(fixture);
  if (RefreshingGoldens()) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, Slurp(path)) << fixture;
}

void ExpectPngs(const std::vector<PngCheck>& checks) {
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR that isn't an absolute path is ignored in favour of /tmp.
  std::string list = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quelmor-png-XXXXXX";
  // Replaces the X's inside list itself, which from here on holds the real name.
  const int fd = ::mkstemp(list.data());
  ASSERT_GE(fd, 0);
  ::close(fd);
  {
    // The enclosing block closes the stream, so the list is fully written before the script reads
    // it.
    std::ofstream out(list);
    for (const PngCheck& c : checks) {
      if (!c.golden.empty() && RefreshingGoldens()) {
        std::error_code ec;
        // Even when refreshing, the picture still goes through the script, so its size and pixels
        // are checked.
        std::filesystem::copy_file(c.path, FixturePath(c.golden), std::filesystem::copy_options::overwrite_existing,
                                   ec);
        EXPECT_FALSE(ec) << "can't refresh " << c.golden << ": " << ec.message();
      }
      // The dash keeps the golden's column filled, so pixels start at the fifth column.
      out << c.path << '\t' << c.width << '\t' << c.height << '\t'
          << (c.golden.empty() ? "-" : FixturePath(c.golden));
      for (const PngCheck::Pixel& p : c.pixels) {
        char pixel[48];
        std::snprintf(pixel, sizeof pixel, "\t%d,%d=%06X", p.x, p.y, static_cast<unsigned>(p.rgb));
        out << pixel;
      }
      out << '\n';
    }
  }
  const std::string command = "/usr/bin/python3 " + std::string(QM_SOURCE_DIR) + "/tests/support/png_check.py " + list +
                              " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char block[4096];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) output.append(block, n);
  const int status = ::pclose(pipe);
  std::remove(list.c_str());
  EXPECT_EQ(status, 0) << "the PNG reader (python3-pil) failed:\n" << output;
  EXPECT_EQ(output, "");
}
