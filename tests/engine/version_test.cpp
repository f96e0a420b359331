// <zsprite/version.h> against the version in project(), which CMake passes in as
// ZSPRITE_PROJECT_VERSION.
#include <gtest/gtest.h>

#include <string>

#include "zsprite/version.h"

namespace zsprite {
namespace {

TEST(Version, HeaderAndLibraryCarryTheProjectVersion) {
  const std::string parts = std::to_string(ZSPRITE_VERSION_MAJOR) + "." +
                            std::to_string(ZSPRITE_VERSION_MINOR) + "." +
                            std::to_string(ZSPRITE_VERSION_PATCH);
  EXPECT_EQ(parts, ZSPRITE_PROJECT_VERSION);
  EXPECT_STREQ(ZSPRITE_VERSION_STRING, ZSPRITE_PROJECT_VERSION);
  EXPECT_STREQ(version(), ZSPRITE_PROJECT_VERSION);
}

}  // namespace
}  // namespace zsprite
