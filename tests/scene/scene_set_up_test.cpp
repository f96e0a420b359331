// The scene's set-up on data that no run can use: the set is refused in one line naming the
// file, and every run after says the same, whatever else the set-up found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmark.h"
#include "sample_data.h"
#include "zsprite/pic_writer.h"

namespace zsprite {
namespace {

// A data directory of its own, removed at the end.
class DataDir {
 public:
  DataDir() {
    // The random suffix keeps test processes running at the same time out of each other's files,
    // which matters because the destructor deletes the whole directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("zsprite-set-up-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  ~DataDir() { std::filesystem::remove_all(dir_); }
  std::string path() const { return dir_.string(); }
  void write(const char* name, const std::vector<uint8_t>& bytes) const {
    // Opening for output truncates, so writing a name again replaces the file's content; the
    // second test relies on this to swap its empty set for a usable one.
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path dir_;
};

class OwnedBitmap : public Bitmap16 {
 public:
  OwnedBitmap(int32_t width, int32_t height)
      : width_(width), pixels_(size_t(width) * size_t(height)), height_(height) {}
  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  // Rows lie end to end with no padding: at width 320, row 2 starts at element 640. The index is
  // not checked, so it must stay within 0 to height - 1.
  uint16_t* row(int32_t i) override { return pixels_.data() + size_t(i) * size_t(width_); }

 private:
  int32_t width_;
  std::vector<uint16_t> pixels_;
  int32_t height_;
};

// The path is ignored and the vector zero-fills its pixels, so no background file has to exist.
std::unique_ptr<Bitmap16> plain_background(const std::string&, int32_t width, int32_t height) {
  return std::make_unique<OwnedBitmap>(width, height);
}

TEST(SceneSetUp, RefusesASetOfNoPicturesNamingItsFile) {
  const DataDir data;
  data.write("arab.gmx", write_pic_set('X', {}));
  const SampleData sample = make_sample_data('X');
  struct Case {
    const char* what;
    bool palette;
    std::string dir;  // as given
  };
  for (const Case& c : {Case{"with its palette", true, data.path()},
                        Case{"the directory given with a slash", true, data.path() + "/"},
                        Case{"without its palette", false, data.path()}}) {
    SCOPED_TRACE(c.what);
    // An earlier case leaves its palette behind, and the last case needs it gone. Removing a file
    // that isn't there is no error, so the first pass goes through too.
    std::filesystem::remove(std::filesystem::path(data.path()) / "arab.p16");
    if (c.palette) data.write("arab.p16", sample.palette);
    OwnedBitmap screen(320, 200);
    Benchmark benchmark;
    benchmark.data_dir = c.dir;
    benchmark.set_up(screen, plain_background);
    // Built from the plain path, not from c.dir, so the case with the trailing slash must still
    // give a single slash before the file name.
    const std::string expected = data.path() + "/arab.gmx: the set holds no pictures";
    EXPECT_EQ(benchmark.refusal(), expected);
    // Other warnings may appear, but none may repeat the refusal.
    for (const std::string& warning : benchmark.warnings())
      EXPECT_EQ(warning.find("no pictures"), std::string::npos) << warning;
    // The second press shows that the first throw did not use up the refusal.
    for (int press = 0; press < 2; ++press) {
      try {
        benchmark.run();
        ADD_FAILURE() << "the run went through";
      } catch (const std::runtime_error& e) {
        // One side is a std::string, so this compares the text and not pointers.
        EXPECT_EQ(e.what(), expected);
      }
    }
  }
}

// The refusal belongs to one set-up: set up again on usable data, the runs go.
TEST(SceneSetUp, SetUpAgainOnUsableDataRuns) {
  const DataDir data;
  data.write("arab.gmx", write_pic_set('X', {}));
  OwnedBitmap screen(320, 200);
  Benchmark benchmark;
  benchmark.data_dir = data.path();
  benchmark.set_up(screen, plain_background);
  // Stops here if nothing was refused, since the second set-up would then have no refusal to
  // clear.
  ASSERT_FALSE(benchmark.refusal().empty());
  const SampleData sample = make_sample_data('X');
  data.write("arab.gmx", sample.pic_set);
  data.write("arab.p16", sample.palette);
  benchmark.set_up(screen, plain_background);
  EXPECT_EQ(benchmark.refusal(), "");
  EXPECT_NO_THROW(benchmark.run());
}

}  // namespace
}  // namespace zsprite
