#pragma once
// Golden files: outputs a person can read or look at (a MIDI log, a listing, a score,
// a picture) compared whole with their files under tests/fixtures, so that a failure
// shows what changed.
//
// Refreshing: when an output changes on purpose, run the suite with QM_REFRESH_GOLDEN
// set in the environment (`make golden` runs every suite so), for instance
//
//     QM_REFRESH_GOLDEN=1 build/test_frontends --gtest_filter='CommandLine.*Midi*'
//
// Each golden the run meets is then written with the new output instead of compared
// (the check passes). Read the change with `git diff tests/fixtures`, or look at each
// changed picture, before it is committed: the refresh takes whatever the program
// wrote, faults included.
//
// Pictures are PNG files, which a reader other than ours checks: PIL, run with
// /usr/bin/python3 (python3-pil, installed by tools/install-deps.sh), reads every
// file a test writes, checks its size and the pixels the test names, and compares it
// pixel for pixel with its golden when it has one (tests/support/png_check.py).

#include <cstdint>
#include <string>
#include <vector>

// True while the goldens are being refreshed.
bool RefreshingGoldens();

// Compares actual with the golden file tests/fixtures/<fixture>, or writes it when
// QM_REFRESH_GOLDEN is set.
void ExpectGolden(const std::string& actual, const std::string& fixture);

// One PNG file to check: its size, some pixels (0xRRGGBB), and the golden picture
// tests/fixtures/<golden> it must equal (empty: none).
struct PngCheck {
  struct Pixel {
    int32_t x, y;
    uint32_t rgb;
  };
  std::string path;
  int32_t width = 0, height = 0;
  std::vector<Pixel> pixels;
  std::string golden;
};

// Checks the files with PIL in one run of the reader; every problem it finds is a
// failure of the test, and so is a reader that can't be run.
void ExpectPngs(const std::vector<PngCheck>& checks);
