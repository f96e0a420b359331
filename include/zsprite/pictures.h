#pragma once
// Picture sets (.gmx) and palettes (.p16), draw_pic and the blitters of the six encodings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "zsprite/surfaces.h"

namespace zsprite {

class EPicException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPic {
  uint16_t dx = 0, dy = 0;
  int16_t ox = 0, oy = 0;
  uint32_t size = 0;
  const uint8_t* data = nullptr;  // points into the owning set's image
};

struct TPicSet {
  std::vector<uint8_t> image;  // the whole file as read
  uint16_t pic_count = 0;
  uint8_t pic_type = 0;        // 'A', 'C', 'M', 'Q', 'S' or 'X'
  std::vector<TPic> pics;      // picture n (counted from 1) is pics[n - 1]
};

using TPalette16 = std::array<uint16_t, 256>;

// nullptr when the file cannot be opened or is refused (it does not hold what it claims).
std::unique_ptr<TPicSet> load_pics(const std::string& name);
std::unique_ptr<TPalette16> load_palette(const std::string& name);

// The same, telling why: on nullptr, *error holds one line naming the file (the path opened),
// and for a refused file the picture number and the problem.
std::unique_ptr<TPicSet> load_pics(const std::string& name, std::string* error);
// From bytes already in memory; file_name is used in the error line only.
std::unique_ptr<TPicSet> load_pics_from_memory(std::vector<uint8_t> image,
                                               const std::string& file_name,
                                               std::string* error = nullptr);
std::unique_ptr<TPalette16> load_palette_from_memory(const uint8_t* bytes, size_t size);

uint16_t rgb565to555(uint16_t c);
void convert_pic_a(uint8_t* data, uint32_t size);

void draw_pic(TLayer* dest_layer, int32_t x, int32_t y, const TPicSet* pic_set, uint16_t pic_id,
              const TPalette16* palette);

// The blitters: each draws one picture, clipped, and raises nothing.
void blit_a565(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy);
void blit_a555(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy);
void blit_s565(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy);
void blit_s555(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy);
void blit_m(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
            uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
            uint16_t clip_dx, uint16_t clip_dy);
void blit_c(const uint8_t* data, void* dest_data, uint32_t dest_pitch, const TPalette16* palette,
            int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy,
            uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy);
void blit_q(const uint8_t* data, void* dest_data, uint32_t dest_pitch, const TPalette16* palette,
            int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy,
            uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy);
void blit_x(const uint8_t* data, void* dest_data, uint32_t dest_pitch, const TPalette16* palette,
            int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy,
            uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy);

}  // namespace zsprite
