#pragma once
// Golden files: an output a person can read (a MIDI log, a listing, a score) compared
// whole with its file under tests/fixtures, so that a failure shows the line that
// changed.
//
// Refreshing: when an output changes on purpose, run the suite with QM_REFRESH_GOLDEN
// set in the environment, for instance
//
//     QM_REFRESH_GOLDEN=1 build/test_frontends --gtest_filter='CommandLine.*Midi*'
//
// Each golden the run meets is then written with the new output instead of compared
// (the check passes). Read the change with `git diff tests/fixtures` before it is
// committed: the refresh takes whatever the program wrote, faults included.

#include <string>

// Compares actual with the golden file tests/fixtures/<fixture>, or writes it when
// QM_REFRESH_GOLDEN is set.
void ExpectGolden(const std::string& actual, const std::string& fixture);
