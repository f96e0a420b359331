// The frame that `zsprite bench --dump-frame` writes is the same on every processor, at every
// kernel level it has and on one and on two threads: its checksum is kept here, so that the
// cross builds' runs under qemu (aarch64, armhf) check the same pixels as this machine's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "command_fixture.h"

namespace zsprite {
namespace {

struct Expected {
  char encoding;
  bool mode565;
  uint64_t checksum;  // FNV-1a of the dumped bytes after one run of the 30 frames
};

// Taken from the x86 build, where every level and thread count agree (and agreed with the
// frames of the build that read ground.bmp through Qt).
constexpr Expected expected[] = {
    {'X', false, 0x3861b8a55b7e227bull},
    {'X', true, 0x0706ad06291d02d9ull},
    {'A', false, 0x6f83b7140cf5b252ull},
    {'A', true, 0xf478ab0d4551ec8bull},
};

TEST(FrameChecksum, DumpedFrameIsTheSameAtEveryLevelAndThreadCount) {
  for (const Expected& e : expected) {
    const std::string dir = testing::sample_dir(e.encoding);
    for (SimdLevel level : supported_simd_levels())
      for (const char* threads : {"1", "2"}) {
        testing::ScratchDir out;
        std::vector<std::string> args = {"bench",     "--data", dir, "--runs", "1", "--simd",
                                         simd_level_name(level), "--threads", threads,
                                         "--dump-frame", out.path("frame.raw")};
        if (e.mode565) args.push_back("--rgb565");
        set_random_state(0);  // as a fresh program starts
        const testing::CliResult r = testing::run_cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream in(out.path("frame.raw"), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), size_t{800} * 600 * 2);
        uint64_t hash = 14695981039346656037ull;
        for (char b : bytes) hash = (hash ^ uint8_t(b)) * 1099511628211ull;
        EXPECT_EQ(hash, e.checksum) << "'" << e.encoding << "' " << (e.mode565 ? "5-6-5" : "5-5-5")
                                    << " at " << simd_level_name(level) << " on " << threads
                                    << " threads: 0x" << std::hex << hash;
      }
  }
}

}  // namespace
}  // namespace zsprite
