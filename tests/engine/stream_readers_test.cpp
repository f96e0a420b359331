// The grammar readers, which every draw, builder and decoder reads its stream with: passing
// over and taking pixels in pieces of any size gives the pixels of the whole stream, with the
// run in progress carried from one piece to the next, and no byte after the code of the last
// pixel is read (the streams end at an inaccessible page).
#include <gtest/gtest.h>

#include "engine/encodings/alpha_runs.h"
#include "engine/encodings/mask_runs.h"
#include "engine/encodings/palette_run_reader.h"
#include "engine/encodings/raw_indices.h"
#include "picture_fixtures.h"

namespace zsprite {
namespace {

using test::GuardedBytes;

constexpr int transparent = -1;

// Pixels as the sinks see them: a palette index, 1 for inside, an 'A' pixel code as
// control << 16 | colour word, or `transparent`.
struct Recorder {
  std::vector<int>& out;
  void put(int32_t p, int32_t t, int value) {
    for (int32_t e = 0; e < t; ++e) out[size_t(p + e)] = value;
  }
  void transparent(int32_t p, int32_t t) { put(p, t, zsprite::transparent); }
  void fill(int32_t p, uint8_t index, int32_t t) { put(p, t, index); }
  void literal(int32_t p, const uint8_t* indices, int32_t t) {
    for (int32_t e = 0; e < t; ++e) out[size_t(p + e)] = indices[e];
  }
  void inside(int32_t p, int32_t t) { put(p, t, 1); }
  void outside(int32_t p, int32_t t) { put(p, t, zsprite::transparent); }
  void run_starts(const uint8_t*, int32_t, int32_t) {}
  void indices(int32_t p, const uint8_t* indices, int32_t n) {
    for (int32_t e = 0; e < n; ++e)
      out[size_t(p + e)] = detail::is_drawn_index(indices[e]) ? indices[e] : zsprite::transparent;
  }
  // 'A': one pixel code at a time, or, as a vector level does, all consecutive pixel codes up to
  // the room left.
  bool greedy = false;
  int32_t pixels(int32_t p, const uint8_t* code, int32_t room) {
    int32_t k = 0;
    do {
      out[size_t(p + k)] = code[0] << 16 | detail::colour_word(code);
      code += detail::pixel_code_bytes;
      ++k;
    } while (greedy && k < room && detail::is_pixel_code(code[0]));
    return k;
  }
};

struct ReaderCase {
  const char* what;
  std::vector<uint8_t> stream;  // holds exactly the pixels, nothing after the last code
  std::vector<int> pixels;
};

std::vector<int> repeat(int value, size_t n) { return std::vector<int>(n, value); }
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// For every split of the pixels into a part passed over and two parts taken, the two parts
// hold the case's pixels, and the reader ends on the stream's end.
template <class Reader>
void check_every_split(const ReaderCase& c, bool greedy = false) {
  SCOPED_TRACE(c.what);
  GuardedBytes bytes(c.stream);
  const auto n = int32_t(c.pixels.size());
  for (int32_t a = 0; a <= n; ++a)
    for (int32_t b = a; b <= n; ++b) {
      std::vector<int> got(c.pixels.size(), -2);
      Recorder sink{got};
      sink.greedy = greedy;
      Reader reader{bytes.data()};
      reader.pass_over(a);
      reader.take(a, b, sink);
      reader.take(b, n, sink);
      for (int32_t p = a; p < n; ++p)
        ASSERT_EQ(got[size_t(p)], c.pixels[size_t(p)])
            << "pixel " << p << " after passing over " << a << ", taking up to " << b;
      ASSERT_EQ(reader.at, bytes.data() + c.stream.size())
          << "after passing over " << a << ", taking up to " << b;
    }
}

TEST(StreamReaders, PaletteRunsInPiecesOfEverySize) {
  std::vector<uint8_t> longest = {0x7F, 0xBF, 4, 0xFF};
  std::vector<int> longest_literal;
  for (int i = 0; i < 63; ++i) {
    longest.push_back(uint8_t(100 + i));
    longest_literal.push_back(100 + i);
  }
  const ReaderCase cases[] = {
      {"fill, literal and transparent runs",
       {0x83, 7, 0xC3, 1, 2, 3, 0x03, 0x81, 9},
       repeat(7, 3) + std::vector<int>{1, 2, 3} + repeat(transparent, 3) + repeat(9, 1)},
      {"empty runs of each kind, a fill's index byte read",
       {0x00, 0xC0, 0x82, 5, 0x80, 9, 0xC1, 0},
       std::vector<int>{5, 5, 0}},
      {"longest runs", longest, repeat(transparent, 127) + repeat(4, 63) + longest_literal},
  };
  for (const ReaderCase& c : cases) check_every_split<detail::PaletteRunReader>(c);
}

TEST(StreamReaders, MaskRunsInPiecesOfEverySize) {
  const ReaderCase cases[] = {
      {"inside and outside runs, empty ones among them",
       {0x83, 0x02, 0x80, 0x00, 0x81, 0x01},
       repeat(1, 3) + repeat(transparent, 2) + repeat(1, 1) + repeat(transparent, 1)},
      {"longest runs", {0xFF, 0x7F}, repeat(1, 127) + repeat(transparent, 127)},
  };
  for (const ReaderCase& c : cases) check_every_split<detail::MaskRunReader>(c);
}

TEST(StreamReaders, AlphaCodesInPiecesOfEverySize) {
  const ReaderCase cases[] = {
      {"runs of 0 (128 pixels) and 127 between pixel codes",
       {0x02, 0x88, 0x34, 0x12, 0x00, 0x83, 0xFF, 0x00, 0x7F, 0x80, 0x01, 0x02},
       repeat(transparent, 2) + repeat(0x881234, 1) + repeat(transparent, 128) +
           repeat(0x8300FF, 1) + repeat(transparent, 127) + repeat(0x800201, 1)},
      {"consecutive pixel codes",
       {0x01, 0x81, 1, 0, 0x8F, 2, 0, 0xC8, 3, 0, 0x01},
       repeat(transparent, 1) + std::vector<int>{0x810001, 0x8F0002, 0xC80003} +
           repeat(transparent, 1)},
  };
  for (const ReaderCase& c : cases) {
    check_every_split<detail::AlphaRunReader>(c);
    check_every_split<detail::AlphaRunReader>(c, /*greedy=*/true);
  }
}

TEST(StreamReaders, RawIndicesInPiecesOfEverySize) {
  check_every_split<detail::RawIndexReader>(
      {"index 0 transparent", {0, 5, 0, 7, 255}, {transparent, 5, transparent, 7, 255}});
}

}  // namespace
}  // namespace zsprite
