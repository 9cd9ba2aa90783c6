#include "tests/support/golden.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/qm_test.h"

void ExpectGolden(const std::string& actual, const std::string& fixture) {
  const std::string path = std::string(QM_FIXTURES_DIR) + "/" + fixture;
  if (std::getenv("QM_REFRESH_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, Slurp(path)) << fixture;
}
