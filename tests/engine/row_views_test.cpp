// Row views: an operation done band by band through views of the destination's rows, with its
// y moved up by each band's first row, leaves every byte as the operation on the whole surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "zsprite/global.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"
#include "zsprite/row_views.h"
#include "zsprite/surfaces.h"

namespace zsprite {
namespace {

// Band cuttings of a height: fixed rows per band (1 row, a few, more than the height), and
// random edges.
std::vector<std::vector<int32_t>> band_edges(int32_t height, std::mt19937& rng) {
  std::vector<std::vector<int32_t>> cuttings;
  for (int32_t rows : {1, 3, 7, height + 5}) {
    std::vector<int32_t> edges;
    for (int32_t y = 0; y < height; y += rows) edges.push_back(y);
    edges.push_back(height);
    cuttings.push_back(edges);
  }
  std::vector<int32_t> edges{0};
  while (edges.back() < height)
    edges.push_back(std::min(height, edges.back() + 1 + int32_t(rng() % 13)));
  cuttings.push_back(edges);
  return cuttings;
}

void fill_random(TLayer& layer, std::mt19937& rng) {
  for (int64_t i = 0; i < int64_t{layer.pitch} / 2 * layer.dy; ++i)
    layer.data[i] = rng() % 4 == 0 ? 0 : uint16_t(rng());
}
void fill_random(TZLayer& zlayer, std::mt19937& rng) {
  for (int64_t i = 0; i < int64_t{zlayer.dx} * zlayer.dy; ++i)
    zlayer.data[i] = rng() % 4 == 0 ? 0 : (rng() % 8) << 16 | (rng() & 0xFFFF);
}

template <class Surface>
std::vector<unsigned char> bytes_of(const Surface& s) {
  auto* p = reinterpret_cast<const unsigned char*>(s.data);
  return std::vector<unsigned char>(p, p + int64_t{s.pitch} * s.dy);
}
template <class Surface>
void restore(Surface& s, const std::vector<unsigned char>& bytes) {
  if (!bytes.empty()) std::memcpy(s.data, bytes.data(), bytes.size());
}

// Applies op(x, y, destination) to the whole destination and, from the same start, band by
// band to views of it; the destination's bytes must match for every cutting.
template <class Surface, class Op>
void expect_banded_equals_whole(Surface& dest, int32_t x, int32_t y, std::mt19937& rng, Op op) {
  const auto start = bytes_of(dest);
  op(x, y, &dest);
  const auto whole = bytes_of(dest);
  for (const auto& edges : band_edges(dest.dy, rng)) {
    restore(dest, start);
    for (size_t b = 0; b + 1 < edges.size(); ++b) {
      auto band = row_view(dest, edges[b], edges[b + 1] - edges[b]);
      op(x, y - edges[b], &band);
    }
    ASSERT_EQ(bytes_of(dest), whole)
        << "at (" << x << ", " << y << "), " << edges.size() - 1 << " bands";
  }
}

struct Size {
  int32_t dx, dy;
};
// Odd and even widths, a destination smaller and larger than the source.
const Size dest_sizes[] = {{37, 29}, {40, 33}, {9, 64}};
const Size source_sizes[] = {{11, 7}, {24, 24}, {50, 40}, {1, 1}};

// Positions that place the source across the destination's edges and band edges, fully
// outside, and at (0, 0).
std::vector<std::pair<int32_t, int32_t>> positions(Size dest, Size source, std::mt19937& rng) {
  std::vector<std::pair<int32_t, int32_t>> list{{0, 0},       {-source.dx, 0}, {0, -source.dy},
                                                {dest.dx, 0}, {0, dest.dy},    {-3, -5}};
  for (int i = 0; i < 12; ++i)
    list.push_back({int32_t(rng() % (dest.dx + source.dx + 4)) - source.dx - 2,
                    int32_t(rng() % (dest.dy + source.dy + 4)) - source.dy - 2});
  return list;
}

TEST(RowViews, ZPastesBandByBandEqualTheWholeSurface) {
  std::mt19937 rng(20);
  for (Size d : dest_sizes)
    for (Size s : source_sizes) {
      SCOPED_TRACE(std::to_string(s.dx) + "x" + std::to_string(s.dy) + " into " +
                   std::to_string(d.dx) + "x" + std::to_string(d.dy));
      auto layer = create_layer(s.dx, s.dy);
      auto zsource = create_zlayer(s.dx, s.dy);
      auto zdest = create_zlayer(d.dx, d.dy);
      auto flat = create_layer(d.dx, d.dy);
      fill_random(*layer, rng);
      fill_random(*zsource, rng);
      fill_random(*zdest, rng);
      fill_random(*flat, rng);
      for (auto [x, y] : positions(d, s, rng)) {
        expect_banded_equals_whole(*zdest, x, y, rng, [&](int32_t px, int32_t py, TZLayer* dst) {
          paste_layer2zlayer(px, py, layer.get(), 5, dst);
        });
        expect_banded_equals_whole(*zdest, x, y, rng, [&](int32_t px, int32_t py, TZLayer* dst) {
          paste_zlayer2zlayer(px, py, zsource.get(), dst);
        });
        expect_banded_equals_whole(*flat, x, y, rng, [&](int32_t px, int32_t py, TLayer* dst) {
          paste_zlayer2layer(px, py, zsource.get(), dst);
        });
      }
    }
}

// Equal sizes at (0, 0) take the one-run path; through views of both surfaces it must cover
// only the band's rows (and with an odd width, still leave the pad pixels alone).
TEST(RowViews, FullSizeMergeAndFlattenThroughViewsOfBoth) {
  std::mt19937 rng(21);
  for (Size d : {Size{40, 33}, Size{37, 29}}) {
    auto zsource = create_zlayer(d.dx, d.dy);
    auto zdest = create_zlayer(d.dx, d.dy);
    auto flat = create_layer(d.dx, d.dy);
    fill_random(*zsource, rng);
    fill_random(*zdest, rng);
    fill_random(*flat, rng);
    expect_banded_equals_whole(*zdest, 0, 0, rng, [&](int32_t, int32_t y, TZLayer* dst) {
      auto source = row_view(*zsource, -y, dst->dy);  // y is minus the band's first row
      paste_zlayer2zlayer(0, 0, &source, dst);
    });
    expect_banded_equals_whole(*flat, 0, 0, rng, [&](int32_t, int32_t y, TLayer* dst) {
      auto source = row_view(*zsource, -y, dst->dy);
      paste_zlayer2layer(0, 0, &source, dst);
    });
  }
}

TEST(RowViews, ClearsBandByBandEqualTheWholeSurface) {
  std::mt19937 rng(22);
  for (Size d : dest_sizes) {
    auto layer = create_layer(d.dx, d.dy);
    auto zlayer = create_zlayer(d.dx, d.dy);
    fill_random(*layer, rng);
    fill_random(*zlayer, rng);
    expect_banded_equals_whole(*layer, 0, 0, rng,
                               [](int32_t, int32_t, TLayer* dst) { clear_layer(dst, 0x7C1F); });
    for (int32_t mode : {0, 1, 2, 3})
      expect_banded_equals_whole(*zlayer, 0, 0, rng, [mode](int32_t, int32_t, TZLayer* dst) {
        clear_zlayer(dst, 0x1234, 0xABCD, mode);
      });
  }
}

// A window over rows of a bitmap stored bottom-up with gaps between rows.
struct Screen : Bitmap16 {
  int32_t w, h, stride;
  std::vector<uint16_t> pixels;
  Screen(int32_t width, int32_t height)
      : w(width), h(height), stride(width + 3), pixels(size_t(stride) * height) {}
  int32_t width() const override { return w; }
  int32_t height() const override { return h; }
  uint16_t* row(int32_t i) override { return pixels.data() + size_t(h - 1 - i) * stride; }
};

// The transfers take rows and columns up to the smaller of both surfaces and the window's h
// and w, so the cases differ in those: a layer shorter, taller, narrower or wider than the
// window, and a window whose h and w are less than its rows and width (as a bitmap of more than
// 65535 rows or columns is seen).
TEST(RowViews, WindowTransfersBandByBandEqualTheWholeWindow) {
  std::mt19937 rng(23);
  struct Case {
    Size layer, screen;
    uint16_t w, h;
  };
  const Case cases[] = {{{40, 30}, {40, 30}, 40, 30},
                        {{25, 20}, {40, 30}, 40, 30},
                        {{41, 45}, {33, 30}, 33, 30},
                        {{40, 30}, {40, 30}, 31, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE("layer " + std::to_string(c.layer.dx) + "x" + std::to_string(c.layer.dy) + ", h " +
                 std::to_string(c.h));
    Screen screen(c.screen.dx, c.screen.dy);
    auto win = create_win(screen);
    win->w = c.w;
    win->h = c.h;
    auto layer = create_layer(c.layer.dx, c.layer.dy);
    const int32_t height = std::max(c.layer.dy, c.screen.dy);
    for (bool to_window : {true, false}) {
      for (uint16_t& p : screen.pixels) p = uint16_t(rng());
      fill_random(*layer, rng);
      const auto screen_start = screen.pixels;
      const auto layer_start = bytes_of(*layer);
      auto transfer = [&](TLayer* l, TWin* w) {
        if (to_window)
          paste_layer2win(l, w);
        else
          paste_win2layer(w, l);
      };
      transfer(layer.get(), win.get());
      const auto screen_whole = screen.pixels;
      const auto layer_whole = bytes_of(*layer);
      for (const auto& edges : band_edges(height, rng)) {
        screen.pixels = screen_start;
        restore(*layer, layer_start);
        for (size_t b = 0; b + 1 < edges.size(); ++b) {
          auto layer_band = row_view(*layer, edges[b], edges[b + 1] - edges[b]);
          auto win_band = row_view(*win, edges[b], edges[b + 1] - edges[b]);
          transfer(&layer_band, &win_band);
        }
        ASSERT_EQ(screen.pixels, screen_whole) << (to_window ? "to window" : "from window");
        ASSERT_EQ(bytes_of(*layer), layer_whole) << (to_window ? "to window" : "from window");
      }
    }
  }
}

TEST(RowViews, ViewsShareRowsAndOwnNothing) {
  auto layer = create_layer(5, 10);
  {
    auto band = row_view(*layer, 4, 3);
    EXPECT_EQ(band.dx, 5);
    EXPECT_EQ(band.dy, 3);
    EXPECT_EQ(band.pitch, layer->pitch);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(band.data),
              reinterpret_cast<unsigned char*>(layer->data) + 4 * layer->pitch);
    auto inner = row_view(band, 1, 10);  // a view of a view; the end is cut to the rows it has
    EXPECT_EQ(inner.dy, 2);
    EXPECT_EQ(inner.data, band.data + layer->pitch / 2);
  }
  clear_layer(layer.get(), 1);  // still owned by the layer after the views went
  auto past_end = row_view(*layer, 10, 4);
  EXPECT_EQ(past_end.dy, 0);
  EXPECT_EQ(past_end.data, nullptr);
  EXPECT_THROW(row_view(*layer, -1, 2), ELayerException);
  EXPECT_THROW(row_view(*layer, 0, -1), ELayerException);

  Screen screen(8, 6);
  auto win = create_win(screen);
  auto win_band = row_view(*win, 2, 3);
  ASSERT_EQ(win_band.rows.size(), 3u);
  EXPECT_TRUE(win_band.rows.borrowed());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(win_band.rows[i], screen.row(int32_t(i) + 2));
  TWin copy = win_band;  // a copy of a view borrows the same rows
  EXPECT_EQ(copy.rows.data(), win->rows.data() + 2);
  copy.rows.push_back(nullptr);  // growing makes a table of its own
  EXPECT_FALSE(copy.rows.borrowed());
  EXPECT_EQ(copy.rows.size(), 4u);
  EXPECT_EQ(copy.rows[0], screen.row(2));
  EXPECT_EQ(win->rows.size(), 6u);
  TWin moved = std::move(copy);
  EXPECT_EQ(moved.rows.size(), 4u);
  EXPECT_EQ(moved.rows[1], screen.row(3));
}

// The clip of a view: the layer's clip cut to the band and moved up; a clip outside the layer
// is only moved, so draw_pic refuses it in every band as it does in the whole layer.
TEST(RowViews, ClipIsCutToTheBand) {
  auto layer = create_layer(20, 20);
  TClip clip{2, 3, 10, 5};
  layer->clip = &clip;
  struct Case {
    int32_t y0, dy;
    TClip expected;
  };
  const Case cases[] = {{0, 4, {2, 3, 10, 1}},  {4, 6, {2, 0, 10, 4}}, {10, 10, {2, 0, 10, 0}},
                        {0, 20, {2, 3, 10, 5}}, {5, 1, {2, 0, 10, 1}}, {0, 3, {2, 3, 10, 0}}};
  for (const Case& c : cases) {
    auto band = row_view(*layer, c.y0, c.dy);
    ASSERT_NE(band.clip, nullptr);
    EXPECT_EQ(std::vector<int32_t>({band.clip->x, band.clip->y, band.clip->dx, band.clip->dy}),
              std::vector<int32_t>({c.expected.x, c.expected.y, c.expected.dx, c.expected.dy}))
        << "band " << c.y0 << "+" << c.dy;
  }
  clip = {2, 15, 10, 8};  // runs past the bottom
  auto band = row_view(*layer, 10, 10);
  EXPECT_EQ(band.clip->y, 5);
  EXPECT_EQ(band.clip->dy, 8);
  layer->clip = nullptr;
  EXPECT_EQ(row_view(*layer, 3, 4).clip, nullptr);
}

// draw_pic through views with a clip, every encoding, both colour modes: the clip cut to each
// band and the picture's y moved up draw exactly the whole draw's pixels.
TEST(RowViews, DrawPicBandByBandEqualsTheWholeLayer) {
  std::mt19937 rng(24);
  TPalette16 palette;
  for (uint16_t& c : palette) c = uint16_t(rng());
  for (bool mode565 : {false, true}) {
    ScopedColourMode mode(mode565);
    for (char letter : {'A', 'C', 'M', 'Q', 'S', 'X'}) {
      SCOPED_TRACE(std::string(1, letter) + (mode565 ? " 5-6-5" : " 5-5-5"));
      std::vector<EncodedPicture> pics;
      for (int i = 0; i < 3; ++i) {
        uint16_t dx = uint16_t(5 + rng() % 30), dy = uint16_t(5 + rng() % 30);
        std::vector<uint8_t> stream;
        if (letter == 'A') {
          ColourPicture p{dx, dy, std::vector<uint16_t>(size_t{dx} * dy),
                          std::vector<uint8_t>(size_t{dx} * dy)};
          for (size_t k = 0; k < p.colour.size(); ++k) {
            p.colour[k] = uint16_t(rng());
            p.opacity[k] = uint8_t(rng() % 9);
          }
          stream = encode_a(p);
        } else if (letter == 'M' || letter == 'S') {
          MaskPicture p{dx, dy, std::vector<uint8_t>(size_t{dx} * dy)};
          for (auto& v : p.inside) v = uint8_t(rng() % 3 != 0);
          stream = encode_s(p);
        } else {
          IndexedPicture p{dx, dy, std::vector<int16_t>(size_t{dx} * dy)};
          for (auto& v : p.index) v = rng() % 3 == 0 ? int16_t(-1) : int16_t(1 + rng() % 255);
          stream = letter == 'Q' ? encode_q(p) : encode_x(p);
        }
        pics.push_back({dx, dy, int16_t(int(rng() % 7) - 3), int16_t(int(rng() % 7) - 3), stream});
      }
      auto set = load_pics_from_memory(write_pic_set(uint8_t(letter), pics), "test", nullptr);
      ASSERT_NE(set, nullptr);
      auto layer = create_layer(47, 41);
      TClip clip{3, 4, 40, 33};
      for (TClip* c : {static_cast<TClip*>(nullptr), &clip}) {
        layer->clip = c;
        for (int i = 0; i < 10; ++i) {
          fill_random(*layer, rng);
          // 'C' draws only onto the key colour: give it some.
          for (int64_t k = 0; k < layer->pitch / 2 * layer->dy; k += 2) layer->data[k] = 0x001F;
          const int32_t x = int32_t(rng() % 60) - 10, y = int32_t(rng() % 60) - 10;
          const auto id = uint16_t(1 + rng() % 3);
          expect_banded_equals_whole(*layer, x, y, rng, [&](int32_t px, int32_t py, TLayer* dst) {
            draw_pic(dst, px, py, set.get(), id, &palette);
          });
        }
      }
    }
  }
}

}  // namespace
}  // namespace zsprite
