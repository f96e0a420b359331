#pragma once
// Deterministic sample data for the benchmark: a palette, a picture set of small figures and
// objects, and a textured 800x600 ground, all drawn by code here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zsprite {

struct SampleData {
  std::vector<uint8_t> pic_set;     // arab.gmx
  std::vector<uint8_t> palette;     // arab.p16
  std::vector<uint8_t> background;  // ground.bmp, 24-bit
};

constexpr int sample_picture_count = 40;
constexpr int sample_ground_width = 800, sample_ground_height = 600;

// encoding: 'A', 'C', 'M', 'Q', 'S' or 'X'. The same call always gives the same bytes.
SampleData make_sample_data(char encoding);

// The 256 colours of the sample palette, 5-6-5: 16 ramps of 16 shades, dark to light.
std::array<uint16_t, 256> sample_palette();

// What a user runs to make the sample data in dir ("." when empty), as one line to type:
// "run `zsprite sample DIR` to make sample data", DIR quoted for the shell when it needs it.
std::string sample_data_hint(const std::string& dir);

}  // namespace zsprite
