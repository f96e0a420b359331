#pragma once
// Helpers shared by the picture tests: a stream placed right before an inaccessible page (a
// read past its end crashes), a 16-bit surface with a known border, calls of the eight
// blitters by encoding letter (from the stream, or through draw_pic and the drawing forms
// made from that stream), and seeded random pictures.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "engine/forms/form_layout.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"

namespace zsprite::test {

// Bytes that end exactly at a PROT_NONE page.
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    data_pages_ = (bytes.size() + page - 1) / page + 1;
    length_ = (data_pages_ + 1) * page;
    void* m = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<uint8_t*>(m);
    mprotect(base_ + data_pages_ * page, page, PROT_NONE);
    data_ = base_ + data_pages_ * page - bytes.size();
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~GuardedBytes() { munmap(base_, length_); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  const uint8_t* data() const { return data_; }
  uint8_t* mutable_data() { return data_; }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t data_pages_ = 0, length_ = 0;
};

// A 16-bit surface; pitch in bytes (may hold padding).
struct Surface {
  int32_t dx, dy;
  uint32_t pitch;
  std::vector<uint16_t> pixels;

  Surface(int32_t w, int32_t h, uint32_t pitch_bytes, uint16_t fill)
      : dx(w), dy(h), pitch(pitch_bytes), pixels(size_t(pitch_bytes / 2) * size_t(h), fill) {}
  uint16_t& at(int32_t c, int32_t r) { return pixels[size_t(r) * (pitch / 2) + size_t(c)]; }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(pixels.data()); }
};

struct Clip16 {
  uint16_t x, y, dx, dy;
};

// How test::blit draws: from the stream by the blitter, or through draw_pic with the picture
// in a set of its own whose drawing forms are made first (then the form path must be taken).
enum class DrawPath { stream, forms };
inline DrawPath& draw_path() {
  static DrawPath path = DrawPath::stream;
  return path;
}
inline const char* draw_path_name(DrawPath path) {
  return path == DrawPath::stream ? "stream" : "forms";
}

// The same picture drawn by draw_pic from a set holding only it, on a layer that is a view of
// dest just large enough for the clip rectangle.
inline void draw_through_forms(char letter, bool mode565, const uint8_t* data, void* dest,
                               uint32_t pitch, const TPalette16* palette, int32_t x, int32_t y,
                               uint16_t dx, uint16_t dy, int16_t ox, int16_t oy, Clip16 c) {
  ScopedColourMode mode(mode565);
  TPicSet set;
  set.pic_type = uint8_t(letter);
  set.pic_count = 1;
  if (letter == 'M') {  // draw_pic places a mask at (x, y) without its offsets
    x += ox;
    y += oy;
    ox = oy = 0;
  }
  set.pics.push_back(TPic{dx, dy, ox, oy, 0, data});
  prepare_drawing_forms(set, palette);
  TClip clip{c.x, c.y, c.dx, c.dy};
  TLayer layer;
  layer.dx = std::max(1, c.x + c.dx);
  layer.dy = std::max(1, c.y + c.dy);
  layer.pitch = int32_t(pitch);
  layer.data = static_cast<uint16_t*>(dest);
  layer.clip = &clip;
  const uint64_t streamed = detail::form_counters().stream;
  draw_pic(&layer, x, y, &set, 1, palette);
  layer.data = nullptr;  // a view: the layer does not own the pixels
  EXPECT_EQ(detail::form_counters().stream, streamed) << "drawn from the stream, not the forms";
}

// Calls the blitter of encoding `letter` (mode565 picks the 'A' and 'S' variant).
inline void blit(char letter, bool mode565, const uint8_t* data, void* dest, uint32_t pitch,
                 const TPalette16* palette, int32_t x, int32_t y, uint16_t dx, uint16_t dy,
                 int16_t ox, int16_t oy, Clip16 c) {
  const bool reads_palette = encoding_reads_palette(uint8_t(letter));
  if (draw_path() != DrawPath::stream && (palette || !reads_palette)) {
    draw_through_forms(letter, mode565, data, dest, pitch, palette, x, y, dx, dy, ox, oy, c);
    return;
  }
  switch (letter) {
    case 'A':
      (mode565 ? blit_a565 : blit_a555)(data, dest, pitch, x, y, dx, dy, ox, oy, c.x, c.y, c.dx,
                                        c.dy);
      break;
    case 'S':
      (mode565 ? blit_s565 : blit_s555)(data, dest, pitch, x, y, dx, dy, ox, oy, c.x, c.y, c.dx,
                                        c.dy);
      break;
    case 'M': blit_m(data, dest, pitch, x, y, dx, dy, ox, oy, c.x, c.y, c.dx, c.dy); break;
    case 'C': blit_c(data, dest, pitch, palette, x, y, dx, dy, ox, oy, c.x, c.y, c.dx, c.dy); break;
    case 'Q': blit_q(data, dest, pitch, palette, x, y, dx, dy, ox, oy, c.x, c.y, c.dx, c.dy); break;
    case 'X': blit_x(data, dest, pitch, palette, x, y, dx, dy, ox, oy, c.x, c.y, c.dx, c.dy); break;
    default: throw std::invalid_argument("no such encoding");
  }
}

// Random pictures made of stretches, so that every kind of run occurs: transparent
// stretches, repeats (fill runs) and noise (literal runs). About a third is transparent.
inline IndexedPicture random_indexed(std::mt19937& rng, uint16_t dx, uint16_t dy, bool q) {
  IndexedPicture p{dx, dy, std::vector<int16_t>(size_t{dx} * dy)};
  size_t i = 0;
  while (i < p.index.size()) {
    size_t n = std::uniform_int_distribution<size_t>(1, rng() % 8 == 0 ? 200 : 12)(rng);
    unsigned kind = rng() % 3;
    int16_t repeat = static_cast<int16_t>(std::uniform_int_distribution<int>(q ? 1 : 0, 255)(rng));
    for (size_t k = 0; k < n && i < p.index.size(); ++k, ++i) {
      if (kind == 0)
        p.index[i] = -1;
      else if (kind == 1)
        p.index[i] = repeat;
      else
        p.index[i] = static_cast<int16_t>(std::uniform_int_distribution<int>(q ? 1 : 0, 255)(rng));
    }
  }
  return p;
}

inline MaskPicture random_mask(std::mt19937& rng, uint16_t dx, uint16_t dy) {
  MaskPicture p{dx, dy, std::vector<uint8_t>(size_t{dx} * dy)};
  size_t i = 0;
  while (i < p.inside.size()) {
    size_t n = std::uniform_int_distribution<size_t>(1, rng() % 8 == 0 ? 300 : 12)(rng);
    uint8_t v = static_cast<uint8_t>(rng() % 2);
    for (size_t k = 0; k < n && i < p.inside.size(); ++k, ++i) p.inside[i] = v;
  }
  return p;
}

inline ColourPicture random_colour(std::mt19937& rng, uint16_t dx, uint16_t dy, bool opaque_only) {
  ColourPicture p{dx, dy, std::vector<uint16_t>(size_t{dx} * dy),
                  std::vector<uint8_t>(size_t{dx} * dy)};
  size_t i = 0;
  while (i < p.colour.size()) {
    size_t n = std::uniform_int_distribution<size_t>(1, rng() % 8 == 0 ? 300 : 12)(rng);
    bool transparent = rng() % 3 == 0;
    for (size_t k = 0; k < n && i < p.colour.size(); ++k, ++i) {
      p.colour[i] = static_cast<uint16_t>(rng());
      p.opacity[i] = transparent ? 0 : opaque_only ? 8 : static_cast<uint8_t>(1 + rng() % 8);
    }
  }
  return p;
}

// Rows of soft-edged stretches: a few translucent pixels (0 to 9), an opaque body (1 to 60
// pixels) and a few translucent again, between transparent gaps, so that the drawing forms
// make rows of edged spans with every width of end, and blended ones where an end is too wide.
inline ColourPicture soft_edged_colour(std::mt19937& rng, uint16_t dx, uint16_t dy) {
  ColourPicture p{dx, dy, std::vector<uint16_t>(size_t{dx} * dy),
                  std::vector<uint8_t>(size_t{dx} * dy)};
  for (size_t j = 0; j < dy; ++j) {
    size_t i = rng() % 4;
    while (i < dx) {
      const size_t ends[2] = {rng() % 10, rng() % 10}, body = 1 + rng() % 60;
      for (size_t part = 0; part < 3; ++part) {
        const size_t n = part == 1 ? body : ends[part / 2];
        for (size_t k = 0; k < n && i < dx; ++k, ++i) {
          p.colour[j * dx + i] = static_cast<uint16_t>(rng());
          p.opacity[j * dx + i] = part == 1 ? 8 : static_cast<uint8_t>(1 + rng() % 7);
        }
      }
      i += rng() % 6;
    }
  }
  return p;
}

inline TPalette16 random_palette(std::mt19937& rng) {
  TPalette16 palette;
  for (uint16_t& c : palette) c = static_cast<uint16_t>(rng());
  return palette;
}

}  // namespace zsprite::test
