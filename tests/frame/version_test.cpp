#include <gtest/gtest.h>

#include <string>

#include "moltracore.h"

namespace {

// The header's version, the library's answer and the build's project version
// (MT_PROJECT_VERSION, set by CMake) must all be the same release.
TEST(Version, HeaderLibraryAndBuildAgree) {
  EXPECT_EQ(mt_version(), MT_VERSION_NUMBER);
  EXPECT_EQ(MT_VERSION_NUMBER, MT_VERSION_MAJOR * 10000 + MT_VERSION_MINOR * 100 + MT_VERSION_PATCH);
  const std::string parts = std::to_string(MT_VERSION_MAJOR) + "." +
                            std::to_string(MT_VERSION_MINOR) + "." +
                            std::to_string(MT_VERSION_PATCH);
  EXPECT_EQ(parts, MT_VERSION_STRING);
  EXPECT_EQ(std::string(MT_PROJECT_VERSION), MT_VERSION_STRING);
}

}  // namespace
