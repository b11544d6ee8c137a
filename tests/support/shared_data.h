// The shared test data folder (the MT_SHARED_DATA setting) for tests that
// read it. They skip while it is missing, unless MT_REQUIRE_SHARED_DATA is
// on (CI): then the missing folder fails them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace test_support {

inline std::filesystem::path shared_data() { return MT_SHARED_DATA_DIR; }

inline constexpr bool kSharedDataRequired = MT_REQUIRE_SHARED_DATA != 0;

}  // namespace test_support

// Ends the test (skipped, or failed where the data is required) when folder
// is not a directory.
#define MT_NEED_SHARED_FOLDER(folder)                                              \
  do {                                                                             \
    if (!std::filesystem::is_directory(folder)) {                                  \
      if (test_support::kSharedDataRequired) {                                     \
        GTEST_FAIL() << "no shared data at " << (folder)                           \
                     << " (MT_REQUIRE_SHARED_DATA is on)";                         \
      }                                                                            \
      GTEST_SKIP() << "no shared data at " << (folder);                            \
    }                                                                              \
  } while (false)
