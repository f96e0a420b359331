#pragma once
// Picture sets (.gmx) and palettes (.p16), draw_pic and the blitters of the six encodings.
#include <array>
#include <atomic>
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

namespace detail {
class DrawingForms;
void free_drawing_forms(DrawingForms* forms);

// A set's drawing forms (made from its streams on first use, see draw_forms.cpp), freed with
// the set. A copy or an assignment starts without forms: they describe the pictures of the
// set they were made for.
class FormsHolder {
 public:
  FormsHolder() = default;
  FormsHolder(const FormsHolder&) noexcept {}
  FormsHolder& operator=(const FormsHolder&) noexcept {
    free_drawing_forms(forms.exchange(nullptr));
    return *this;
  }
  ~FormsHolder() { free_drawing_forms(forms.load(std::memory_order_acquire)); }
  mutable std::atomic<DrawingForms*> forms{nullptr};
};
}  // namespace detail

struct TPicSet {
  std::vector<uint8_t> image;  // the whole file as read
  uint16_t pic_count = 0;
  uint8_t pic_type = 0;        // 'A', 'C', 'M', 'Q', 'S' or 'X'
  std::vector<TPic> pics;      // picture n (counted from 1) is pics[n - 1]
  detail::FormsHolder forms;   // engine-internal acceleration; never part of a file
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

// Drawing forms: per picture, rows of ready-to-copy spans derived from its stream (colours
// resolved through a palette for 'C', 'Q' and 'X'); draw_pic uses them when they exist and
// gives the same pixels as the stream blitters.

/// Turns drawing forms on or off for the whole process (on by default; off: always the stream).
void set_drawing_forms(bool enabled);
/// Whether draw_pic may draw through drawing forms.
bool drawing_forms();
/// Builds the set's forms now, resolved for palette when the encoding reads one (may be nullptr).
void prepare_drawing_forms(const TPicSet& set, const TPalette16* palette);
/// Bytes of memory the set's drawing forms hold now (0 before they are built).
size_t drawing_forms_bytes(const TPicSet& set);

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
