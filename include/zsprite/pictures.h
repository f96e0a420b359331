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

#include "zsprite/export.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// Raised by draw_pic for a bad argument; the message reads "draw_pic: " and the problem.
class ZSPRITE_API EPicException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One picture of a set: its size, the offset of its top-left corner from the point it is
/// drawn at, and its stream in the set's encoding.
struct TPic {
  uint16_t dx = 0, dy = 0;
  int16_t ox = 0, oy = 0;
  uint32_t size = 0;
  const uint8_t* data = nullptr;  ///< points into the owning set's image
};

namespace detail {
class DrawingForms;
}  // namespace detail

/// Frees the drawing forms a set holds; TPicSet's destructor calls it, nothing else needs to.
ZSPRITE_API void free_drawing_forms(detail::DrawingForms* forms);

namespace detail {

// A set's drawing forms (made from its streams on first use, see form_build.cpp), freed with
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

/// A loaded picture set. Owns the file image, which every picture's data points into.
struct TPicSet {
  std::vector<uint8_t> image;  ///< the whole file as read
  uint16_t pic_count = 0;
  uint8_t pic_type = 0;       ///< 'A', 'C', 'M', 'Q', 'S' or 'X'
  std::vector<TPic> pics;     ///< picture n (counted from 1) is pics[n - 1]
  detail::FormsHolder forms;  ///< engine-internal acceleration; never part of a file
};

/// 256 colours in the colour mode in force when the palette was loaded.
using TPalette16 = std::array<uint16_t, 256>;

/// Loads the set file data_path + name. nullptr when the file cannot be opened or is refused
/// (it does not hold what it claims).
ZSPRITE_API std::unique_ptr<TPicSet> load_pics(const std::string& name);
/// Loads the palette file data_path + name, converted to 5-5-5 unless rgb565 is set. nullptr
/// when the file cannot be opened or read; entries a short file lacks are 0.
ZSPRITE_API std::unique_ptr<TPalette16> load_palette(const std::string& name);

/// load_pics telling why: on nullptr, *error holds one line naming the file (the path opened),
/// and for a refused file the picture number and the problem.
ZSPRITE_API std::unique_ptr<TPicSet> load_pics(const std::string& name, std::string* error);
/// load_pics from bytes already in memory; file_name is used in the error line only.
ZSPRITE_API std::unique_ptr<TPicSet> load_pics_from_memory(std::vector<uint8_t> image,
                                                           const std::string& file_name,
                                                           std::string* error = nullptr);
/// load_palette from bytes already in memory.
ZSPRITE_API std::unique_ptr<TPalette16> load_palette_from_memory(const uint8_t* bytes, size_t size);

/// A 5-6-5 colour as 5-5-5: the low bit of green is dropped.
ZSPRITE_API uint16_t rgb565to555(uint16_t c);
/// Converts the colour words of an 'A' stream from 5-6-5 to 5-5-5 in place (the loader does
/// this for sets loaded in 5-5-5 mode).
ZSPRITE_API void convert_pic_a(uint8_t* data, uint32_t size);

/// Draws picture pic_id (counted from 1) of pic_set into dest_layer, its origin at (x, y),
/// clipped to the layer's clip (the whole layer when it has none). Does nothing for a null
/// set or a set without pictures; raises EPicException for a null layer, a layer without
/// pixels, pic_id 0 or beyond the set, a clip outside the layer, an unknown encoding, and a
/// null palette for 'C', 'Q' and 'X'.
ZSPRITE_API void draw_pic(TLayer* dest_layer, int32_t x, int32_t y, const TPicSet* pic_set,
                          uint16_t pic_id, const TPalette16* palette);

// Drawing forms: per picture, rows of ready-to-copy spans derived from its stream (colours
// resolved through a palette for 'C', 'Q' and 'X'); draw_pic uses them when they exist and
// gives the same pixels as the stream blitters.

/// Turns drawing forms on or off for the whole process (on by default; off: always the stream).
ZSPRITE_API void set_drawing_forms(bool enabled);
/// Whether draw_pic may draw through drawing forms.
ZSPRITE_API bool drawing_forms();
/// Builds the set's forms now, resolved for palette when the encoding reads one (may be nullptr).
ZSPRITE_API void prepare_drawing_forms(const TPicSet& set, const TPalette16* palette);
/// Bytes of memory the set's drawing forms hold now (0 before they are built).
ZSPRITE_API size_t drawing_forms_bytes(const TPicSet& set);

// The blitters: each draws one picture stream into the pixels at dest_data (rows dest_pitch
// bytes apart), with its origin at (x, y) and its top-left corner at (x + ox, y + oy), clipped
// to the rectangle clip_x, clip_y, clip_dx, clip_dy. They raise nothing and trust the stream:
// give them only streams of a loaded (validated) set.

/// 'A' (alpha-blended pixels) onto 5-6-5 pixels.
ZSPRITE_API void blit_a565(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x,
                           int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy,
                           uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy);
/// 'A' onto 5-5-5 pixels.
ZSPRITE_API void blit_a555(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x,
                           int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy,
                           uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy);
/// 'S' (shadow: inside pixels darkened to three quarters) on 5-6-5 pixels.
ZSPRITE_API void blit_s565(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x,
                           int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy,
                           uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy);
/// 'S' on 5-5-5 pixels.
ZSPRITE_API void blit_s555(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x,
                           int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy,
                           uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy);
/// 'M' (byte mask): inside pixels set their destination byte, one byte per column, to 0xFF.
ZSPRITE_API void blit_m(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x,
                        int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy,
                        uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy);
/// 'C' (palette runs) stored only onto pixels holding the key colour 0x001F.
ZSPRITE_API void blit_c(const uint8_t* data, void* dest_data, uint32_t dest_pitch,
                        const TPalette16* palette, int32_t x, int32_t y, uint16_t dx, uint16_t dy,
                        int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx,
                        uint16_t clip_dy);
/// 'Q' (one palette index a pixel, 0 transparent).
ZSPRITE_API void blit_q(const uint8_t* data, void* dest_data, uint32_t dest_pitch,
                        const TPalette16* palette, int32_t x, int32_t y, uint16_t dx, uint16_t dy,
                        int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx,
                        uint16_t clip_dy);
/// 'X' (palette runs).
ZSPRITE_API void blit_x(const uint8_t* data, void* dest_data, uint32_t dest_pitch,
                        const TPalette16* palette, int32_t x, int32_t y, uint16_t dx, uint16_t dy,
                        int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx,
                        uint16_t clip_dy);

}  // namespace zsprite
