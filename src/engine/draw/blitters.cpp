// Drawing a picture from its stream: the stream kernel of each encoding (the encoding table
// names them), and the public blitters, which settle their clip window and call the level's
// kernel. The stream layouts are at the top of alpha_runs.h ('A'), palette_run_reader.h ('C', 'X'),
// mask_runs.h ('M', 'S') and raw_indices.h ('Q').
#include "draw/encoding_table.h"
#include "encodings/raw_indices.h"
#include "levels/level_kernels.h"
#include "levels/stream_kernels.h"
#include "zsprite/global.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace detail {

// The palette parameter is unnamed because this encoding's kernels take none; it stays in the
// signature so that every stream kernel can be called the same way. The colour mode is read from
// rgb565 at each call, whereas blit_a565 and blit_a555 fix it by name.
void draw_stream_a(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t*,
                   const ClipWindow& w) {
  const ColourModeKernels& k = level_kernels().alpha;
  (rgb565 ? k.rgb565 : k.rgb555)(stream, dest, pitch, w);
}

void draw_stream_s(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t*,
                   const ClipWindow& w) {
  // Both the level and the colour mode are settled here, once for the whole picture.
  const ColourModeKernels& k = level_kernels().shadow;
  (rgb565 ? k.rgb565 : k.rgb555)(stream, dest, pitch, w);
}

void draw_stream_m(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t*,
                   const ClipWindow& w) {
  // One kernel serves both colour modes, so rgb565 is not consulted.
  level_kernels().mask(stream, dest, pitch, w);
}

// The palette goes on as it came, and blit_stream passes nullptr when its caller gave none.
void draw_stream_c(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
                   const ClipWindow& w) {
  level_kernels().palette_runs.c(stream, dest, pitch, palette, w);
}

void draw_stream_x(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
                   const ClipWindow& w) {
  level_kernels().palette_runs.x(stream, dest, pitch, palette, w);
}

// Walks the window's rows here and leaves only the pixels of a row to the level's kernel. The
// reader hands each row's indices to RowKernel, which turns them into a call of that kernel.
void draw_stream_q(const uint8_t* stream, uint8_t* dest, uint32_t pitch, const uint16_t* palette,
                   const ClipWindow& w) {
  struct RowKernel {
    RawRowFn draw_row;
    uint16_t* row;
    const uint16_t* palette;
    void indices(int32_t c, const uint8_t* indices, int32_t n) {
      // c counts pixels from the start of the destination row, not from the window's left edge, so
      // it is added to row directly.
      draw_row(row + c, indices, palette, n);
    }
  };
  // Fetched once before the rows, so the table is not looked up again for each of them.
  const RawRowFn draw_row = level_kernels().raw_row;
  // w.right is the last column drawn, so end is one past it: a window from 10 to 19 gives the
  // range 10 to 20, ten pixels.
  const int32_t left = w.left, end = w.right + 1;  // read once: the row kernel is an opaque call
  RawIndexReader reader{stream};
  for_each_window_row(reader, w, [&](int32_t r) {
    // pitch is in bytes, so the row is found on the byte pointer before the cast: row 3 at pitch
    // 2048 starts at byte 6144, and column 10 lies 20 bytes further. Widening r first keeps the
    // product from wrapping at 32 bits.
    RowKernel kernel{draw_row, reinterpret_cast<uint16_t*>(dest + size_t(r) * pitch), palette};
    reader.take(left, end, kernel);
  });
}

namespace {

// The blitters' common part: the clip window settled before the first pixel, then one call.
void blit_walk(RunWalkFn walk, const uint8_t* data, void* dest, uint32_t pitch, int32_t x,
               int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x,
               uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy) {
  // Filled by compute_clip_window and read only when that returns true; otherwise the destination
  // is left untouched.
  ClipWindow w;
  if (compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    walk(data, static_cast<uint8_t*>(dest), pitch, w);
}

// The counterpart of blit_walk for encodings drawn with a palette. The kernels passed in are the
// draw_stream functions, which look up the level themselves, so that happens only once the window
// is known to hold something.
void blit_stream(StreamKernelFn kernel, const uint8_t* data, void* dest, uint32_t pitch,
                 const TPalette16* palette, int32_t x, int32_t y, uint16_t dx, uint16_t dy,
                 int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y, uint16_t clip_dx,
                 uint16_t clip_dy) {
  ClipWindow w;
  if (compute_clip_window(x, y, dx, dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy, w))
    kernel(data, static_cast<uint8_t*>(dest), pitch, palette ? palette->data() : nullptr, w);
}

}  // namespace
}  // namespace detail

// Draws in the 565 mode whatever rgb565 says. No destination size is passed, so the caller must
// give a clip rectangle that lies inside the destination. Unlike draw_checked_pic, the blitters
// make no note_changed_box call and check no pointers.
void blit_a565(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  detail::blit_walk(detail::level_kernels().alpha.rgb565, data, dest_data, dest_pitch, x, y, dx, dy,
                    ox, oy, clip_x, clip_y, clip_dx, clip_dy);
}

void blit_a555(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  // Differs from blit_a565 only in the kernel chosen; the caller must match it to the
  // destination's pixel format.
  detail::blit_walk(detail::level_kernels().alpha.rgb555, data, dest_data, dest_pitch, x, y, dx, dy,
                    ox, oy, clip_x, clip_y, clip_dx, clip_dy);
}

void blit_s565(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  detail::blit_walk(detail::level_kernels().shadow.rgb565, data, dest_data, dest_pitch, x, y, dx,
                    dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy);
}

void blit_s555(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
               uint16_t clip_dx, uint16_t clip_dy) {
  detail::blit_walk(detail::level_kernels().shadow.rgb555, data, dest_data, dest_pitch, x, y, dx,
                    dy, ox, oy, clip_x, clip_y, clip_dx, clip_dy);
}

void blit_m(const uint8_t* data, void* dest_data, uint32_t dest_pitch, int32_t x, int32_t y,
            uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x, uint16_t clip_y,
            uint16_t clip_dx, uint16_t clip_dy) {
  // The mask entry is a single kernel rather than a pair, hence one blitter where the alpha and
  // shadow encodings have two.
  detail::blit_walk(detail::level_kernels().mask, data, dest_data, dest_pitch, x, y, dx, dy, ox, oy,
                    clip_x, clip_y, clip_dx, clip_dy);
}

// A null palette is passed on as nullptr, without the exception check_draw can raise for draw_pic.
void blit_c(const uint8_t* data, void* dest_data, uint32_t dest_pitch, const TPalette16* palette,
            int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x,
            uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy) {
  detail::blit_stream(detail::draw_stream_c, data, dest_data, dest_pitch, palette, x, y, dx, dy, ox,
                      oy, clip_x, clip_y, clip_dx, clip_dy);
}

void blit_q(const uint8_t* data, void* dest_data, uint32_t dest_pitch, const TPalette16* palette,
            int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x,
            uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy) {
  // Goes through draw_stream_q because the level supplies only a row kernel here, not a walk of
  // the whole stream.
  detail::blit_stream(detail::draw_stream_q, data, dest_data, dest_pitch, palette, x, y, dx, dy, ox,
                      oy, clip_x, clip_y, clip_dx, clip_dy);
}

void blit_x(const uint8_t* data, void* dest_data, uint32_t dest_pitch, const TPalette16* palette,
            int32_t x, int32_t y, uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, uint16_t clip_x,
            uint16_t clip_y, uint16_t clip_dx, uint16_t clip_dy) {
  detail::blit_stream(detail::draw_stream_x, data, dest_data, dest_pitch, palette, x, y, dx, dy, ox,
                      oy, clip_x, clip_y, clip_dx, clip_dy);
}

}  // namespace zsprite
