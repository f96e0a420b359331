#pragma once
// The span stores and walks of the drawing forms against the plain ones. Each check takes the
// kernels under test and a name for its messages, so that a level's table and a model of it
// run the same checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/encodings/alpha_runs.h"
#include "engine/forms/form_layout.h"
#include "engine/levels/level_kernels.h"
#include "picture_fixtures.h"
#include "zsprite/cpu.h"

namespace zsprite::test {

inline void check_span_stores(const detail::SpanStores& got, const char* name) {
  std::mt19937 rng(5);
  std::vector<uint16_t> src(400);
  for (uint16_t& c : src) c = uint16_t(rng());
  {
    const detail::SpanStores plain = detail::level_kernels(SimdLevel::scalar).span_stores;
    for (int32_t n = 1; n <= 300; ++n)
      for (int32_t offset = 0; offset < 16; ++offset) {
        std::vector<uint16_t> dest(340);
        for (uint16_t& d : dest) d = rng() % 2 ? 0x001F : uint16_t(rng());
        for (bool key : {false, true}) {
          std::vector<uint16_t> a = dest, b = dest;
          (key ? got.key : got.copy)(a.data() + 8 + offset, src.data() + offset, n);
          (key ? plain.key : plain.copy)(b.data() + 8 + offset, src.data() + offset, n);
          ASSERT_EQ(a, b) << name << (key ? " key" : " copy") << " n " << n << " offset " << offset;
        }
      }
  }
}

// A group of eight blended lanes against the rule, pixel by pixel, for every opacity and
// every number of lanes in use (unused lanes hold colour 0 and opacity 0 and must leave the
// destination as it was).
inline void check_blend8(const detail::SpanStores& stores, const char* name) {
  std::mt19937 rng(8);
  {
    for (bool mode565 : {false, true}) {
      const detail::Blend8Fn blend8 = mode565 ? stores.blend565 : stores.blend555;
      if (!blend8) continue;
      for (int trial = 0; trial < 2000; ++trial) {
        const int used = 1 + trial % 8;
        uint16_t lanes[16] = {};
        uint16_t dest[10], want[10];
        for (int i = 0; i < 10; ++i) dest[i] = want[i] = uint16_t(rng());
        for (int i = 0; i < used; ++i) {
          const uint8_t control = uint8_t(0x80 | (rng() & 0x7F));
          lanes[i] = uint16_t(rng());
          lanes[8 + i] = uint16_t((control & 0x0F) * 0x0101);
          want[1 + i] = mode565 ? detail::blend_alpha_pixel<detail::AlphaMasks565>(
                                      control, lanes[i], dest[1 + i])
                                : detail::blend_alpha_pixel<detail::AlphaMasks555>(
                                      control, lanes[i], dest[1 + i]);
        }
        blend8(dest + 1, lanes);
        ASSERT_TRUE(std::equal(dest, dest + 10, want))
            << name << (mode565 ? " 565" : " 555") << " lanes " << used;
      }
    }
  }
}

// Spans that end at an inaccessible page, in the destination, the colours and the lanes: a
// store or load past a span's last pixel (or past its last group of lanes) crashes. Each span
// is drawn by the level's walks from a hand-made form of one row, whole and cut on the left
// and right, against the scalar walks. The span starts
// at the row's first column, or after 7 columns without spans, whose pixels a walk may pass
// through (a blended span's last group may end with the span) but must keep. Spans of 16 or
// more pixels are also drawn as edged spans, their lanes of their own.
inline void check_form_walks(const detail::FormKernels& got, const char* name) {
  const detail::FormKernels plain = detail::level_kernels(SimdLevel::scalar).form_walks;
  std::mt19937 rng(21);
  for (int32_t lead : {0, 7})
    for (int32_t n = 1; n <= 80; ++n) {
      const int32_t groups = (n + 7) / 8, w = lead + n;
      std::vector<uint16_t> colours(static_cast<size_t>(n)), dest(static_cast<size_t>(w));
      std::vector<uint16_t> lanes(static_cast<size_t>(groups) * 16, 0);
      for (uint16_t& c : colours) c = uint16_t(rng());
      for (int32_t i = 0; i < n; ++i) {
        lanes[size_t(i / 8 * 16 + i % 8)] = uint16_t(rng());
        lanes[size_t(i / 8 * 16 + 8 + i % 8)] = uint16_t((rng() & 0x0F) * 0x0101);
      }
      for (uint16_t& d : dest) d = rng() % 2 ? 0x001F : uint16_t(rng());
      auto bytes_of = [](const std::vector<uint16_t>& v) {
        std::vector<uint8_t> b(v.size() * 2);
        std::memcpy(b.data(), v.data(), b.size());
        return b;
      };
      // An edged span's lanes: the colours of its first and last eight pixels, their
      // opacities, its colours and its rims: rims of 0 to 8 pixels at each end, of any
      // opacity, the other pixels of the ends opaque in their colours.
      std::vector<uint16_t> edged(detail::edged_colours_at + size_t(n) + 1);
      uint16_t* const edged_colours = edged.data() + detail::edged_colours_at;
      for (int32_t i = 0; i < n; ++i) edged_colours[i] = uint16_t(rng());
      const int32_t rims[2] = {int32_t(rng() % 9), int32_t(rng() % 9)};
      for (int32_t end = 0; end < 2 && n >= detail::edged_min_pixels; ++end)
        for (int32_t lane = 0; lane < 8; ++lane) {
          const int32_t k = end == 0 ? lane : n - 8 + lane;  // the span's pixel
          const bool rim = end == 0 ? k < rims[0] : k >= n - rims[1];
          edged[size_t(16 * end + lane)] = edged_colours[k];
          edged[size_t(16 * end + 8 + lane)] = uint16_t((rim ? rng() & 0x0F : 8) * 0x0101);
        }
      edged.back() = uint16_t(rims[0] | rims[1] << 8);
      test::GuardedBytes guarded_colours(bytes_of(colours)), guarded_lanes(bytes_of(lanes)),
          guarded_edged(bytes_of(edged));
      for (uint32_t at : {0u, detail::translucent_span, detail::span_kind_bits}) {
        if (at == detail::span_kind_bits && n < detail::edged_min_pixels) continue;
        const detail::FormSpan span{uint16_t(lead), uint16_t(n), at};
        const uint32_t row_first[2] = {0, 1};
        for (int32_t left : {0, 1, 3, 8, 9}) {
          for (int32_t right : {w - 1, w - 2, w - 7, w - 9}) {
            if (left > right) continue;
            test::GuardedBytes a(bytes_of(dest)), b(bytes_of(dest));
            detail::FormDraw f{};
            f.spans = &span;
            f.row_first = row_first;
            f.colours = reinterpret_cast<const uint16_t*>(guarded_colours.data());
            f.lanes = reinterpret_cast<const uint16_t*>(
                at == detail::span_kind_bits ? guarded_edged.data() : guarded_lanes.data());
            f.pitch = 2 * w;
            f.px = 0;
            f.first_row = 0;
            f.rows = 1;
            f.left = left;
            f.right = right;
            f.whole_rows = left == 0 && right == w - 1;
            for (bool mode565 : {false, true}) {
              for (const char* store : {"copy", "key"}) {
                const bool key = store[0] == 'k';
                if (at && key) continue;
                auto walk = [&](const detail::FormKernels& k) {
                  return at ? (mode565 ? k.alpha565 : k.alpha555) : key ? k.key : k.copy;
                };
                f.dest = a.mutable_data();
                walk(got)(f);
                f.dest = b.mutable_data();
                walk(plain)(f);
                ASSERT_EQ(0, std::memcmp(a.data(), b.data(), size_t(2 * w)))
                    << name << " "
                    << (at == detail::span_kind_bits ? "edged"
                        : at                         ? "blended"
                                                     : store)
                    << (mode565 ? " 565" : " 555") << " n " << n << " after " << lead
                    << " columns, columns " << left << ".." << right;
              }
            }
          }
        }
      }
    }
}

}  // namespace zsprite::test
