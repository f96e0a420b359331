// Drawing forms: the span stores of every level against the plain ones, and draws through
// the forms against draws from the stream where the forms' own state could go wrong:
// palettes changing under them, sets replaced at the same address, runs carried across row
// ends into a clipped draw, and two threads drawing one set.
#include <gtest/gtest.h>

#include <new>
#include <random>
#include <thread>

#include "engine/encodings/alpha_runs.h"
#include "engine/forms/form_layout.h"
#include "engine/levels/level_kernels.h"
#include "form_span_checks.h"
#include "picture_fixtures.h"
#include "simd_levels.h"
#include "zsprite/cpu.h"
#include "zsprite/global.h"

namespace zsprite {
namespace {

using test::Clip16;
using test::Surface;

// A view of a Surface as a layer: draw_pic needs one, and the pixels stay the surface's.
struct LayerView {
  TLayer layer;
  explicit LayerView(Surface& s, TClip* clip = nullptr) {
    layer.dx = s.dx;
    layer.dy = s.dy;
    layer.pitch = int32_t(s.pitch);
    layer.data = s.pixels.data();
    layer.clip = clip;
  }
  ~LayerView() { layer.data = nullptr; }
};

std::unique_ptr<TPicSet> make_set(uint8_t type, const std::vector<EncodedPicture>& pics) {
  std::string error;
  auto set = load_pics_from_memory(write_pic_set(type, pics), "forms", &error);
  if (!set) throw std::runtime_error(error);
  return set;
}

std::vector<EncodedPicture> random_indexed_pictures(std::mt19937& rng, char letter, int count) {
  std::vector<EncodedPicture> pics;
  for (int i = 0; i < count; ++i) {
    const uint16_t dx = uint16_t(1 + rng() % 40), dy = uint16_t(1 + rng() % 30);
    IndexedPicture p = test::random_indexed(rng, dx, dy, letter == 'Q');
    pics.push_back({dx, dy, int16_t(int(rng() % 7) - 3), int16_t(int(rng() % 7) - 3),
                    letter == 'Q' ? encode_q(p) : encode_x(p)});
  }
  return pics;
}

// Draws every picture of the set at a few places, through draw_pic, and returns the pixels.
std::vector<uint16_t> draw_all(const TPicSet& set, const TPalette16* palette, uint32_t seed) {
  Surface s(70, 50, 70 * 2, 0);
  std::mt19937 rng(seed);
  for (uint16_t& p : s.pixels) p = rng() % 2 ? 0x001F : uint16_t(rng());
  TClip clip{3, 2, 60, 45};
  LayerView view(s, &clip);
  for (uint16_t id = 1; id <= set.pic_count; ++id)
    draw_pic(&view.layer, int32_t(rng() % 80) - 10, int32_t(rng() % 60) - 10, &set, id, palette);
  return s.pixels;
}

std::vector<uint16_t> draw_all_from_stream(const TPicSet& set, const TPalette16* palette,
                                           uint32_t seed) {
  set_drawing_forms(false);
  std::vector<uint16_t> px = draw_all(set, palette, seed);
  set_drawing_forms(true);
  return px;
}

class FormSpans : public test::EveryLevel {
 protected:
  const detail::LevelKernels& kernels() const { return detail::level_kernels(GetParam()); }
  const char* name() const { return simd_level_name(GetParam()); }
};

TEST_P(FormSpans, MatchPlainForEveryLengthAndOffset) {
  test::check_span_stores(kernels().span_stores, name());
}
TEST_P(FormSpans, BlendedLanesMatchTheRule) { test::check_blend8(kernels().span_stores, name()); }
TEST_P(FormSpans, WalksReadAndWriteNothingPastTheSpan) {
  test::check_form_walks(kernels().form_walks, name());
}

INSTANTIATE_TEST_SUITE_P(AllLevels, FormSpans, ::testing::ValuesIn(test::all_simd_levels()),
                         test::level_test_name);

// The palette's contents change between draws while its address stays: every draw must show
// the colours the palette holds at that moment. Then two palettes in turn, long enough for
// both to be resolved.
TEST(DrawingForms, FollowPaletteContentsNotItsAddress) {
  for (char letter : {'C', 'Q', 'X'}) {
    SCOPED_TRACE(std::string(1, letter));
    std::mt19937 rng(11);
    auto set = make_set(uint8_t(letter), random_indexed_pictures(rng, letter, 6));
    TPalette16 palette = test::random_palette(rng);
    prepare_drawing_forms(*set, &palette);
    const uint64_t spans = detail::form_counters().spans;
    EXPECT_EQ(draw_all(*set, &palette, 1), draw_all_from_stream(*set, &palette, 1));
    EXPECT_GT(detail::form_counters().spans, spans) << "the prepared forms were not used";
    for (int change = 0; change < 3; ++change) {
      palette[size_t(rng() % 256)] ^= 0x0421;
      palette[255] = uint16_t(rng());
      EXPECT_EQ(draw_all(*set, &palette, 2), draw_all_from_stream(*set, &palette, 2));
    }

    const TPalette16 first = test::random_palette(rng), second = test::random_palette(rng);
    const uint64_t before = detail::form_counters().spans;
    for (int turn = 0; turn < 40; ++turn) {
      const TPalette16& p = turn % 16 < 8 ? first : second;
      ASSERT_EQ(draw_all(*set, &p, uint32_t(turn)), draw_all_from_stream(*set, &p, uint32_t(turn)))
          << "turn " << turn;
    }
    EXPECT_GT(detail::form_counters().spans, before) << "palettes in turn never got forms";
    EXPECT_GT(drawing_forms_bytes(*set), 0u);
  }
}

// A set freed and another loaded in its place, at the same address: the new set's pictures
// are drawn, never forms left by the old one.
TEST(DrawingForms, ASetLoadedWhereAnotherWasFreedDrawsItsOwnPictures) {
  std::mt19937 rng(3);
  TPalette16 palette = test::random_palette(rng);
  alignas(TPicSet) unsigned char storage[sizeof(TPicSet)];
  for (int generation = 0; generation < 3; ++generation) {
    auto loaded = make_set('X', random_indexed_pictures(rng, 'X', 5));
    TPicSet* set = new (storage) TPicSet(*loaded);
    for (TPic& pic : set->pics)  // the copy's pictures point into its own image
      pic.data = set->image.data() + (pic.data - loaded->image.data());
    loaded.reset();
    prepare_drawing_forms(*set, &palette);
    EXPECT_EQ(draw_all(*set, &palette, 4), draw_all_from_stream(*set, &palette, 4));
    set->~TPicSet();
  }
}

// Runs that go on across row ends, starting at every column, drawn with every top row cut
// off (the row index must carry the run's remainder into the first visible row) and with
// the left and right columns cut.
TEST(DrawingForms, RunsAcrossRowEndsFromEveryColumnWithEveryTopRowCut) {
  const uint16_t w = 13, h = 6;
  auto picture = [&](char letter, int k) {
    std::vector<uint8_t> s;
    s.reserve(size_t{w} * h * 2);  // also keeps GCC's -Wstringop-overflow from a false alarm
    if (k) s.push_back(uint8_t(k));
    int left = w * h - k;
    auto transparent_rest = [&] {
      while (left > 0) {
        int n = std::min(left, 127);
        s.push_back(uint8_t(n));
        left -= n;
      }
    };
    switch (letter) {
      case 'C':
      case 'X':
        s.push_back(0x80 | 29);  // a fill run over three rows
        s.push_back(7);
        s.push_back(0xC0 | 20);  // a literal run over two rows
        for (int i = 0; i < 20; ++i) s.push_back(uint8_t(40 + i));
        left -= 49;
        break;
      case 'S':
      case 'M':
        s.push_back(0x80 | 29);
        s.push_back(0x80 | 20);
        left -= 49;
        break;
      case 'A':
        for (int i = 0; i < 29; ++i) {  // opaque and translucent pixel codes, then a long gap
          s.push_back(uint8_t(0x80 | (i == 0 || i == 28 ? 3 : 8)));
          s.push_back(uint8_t(i * 7));
          s.push_back(uint8_t(i));
        }
        s.push_back(30);
        left -= 59;
        break;
    }
    transparent_rest();
    return s;
  };
  std::mt19937 rng(9);
  const TPalette16 palette = test::random_palette(rng);
  const uint64_t spans = detail::form_counters().spans;
  for (char letter : {'A', 'C', 'M', 'S', 'X'})
    for (int k = 0; k < w; ++k) {
      const std::vector<uint8_t> stream = picture(letter, k);
      test::GuardedBytes bytes(stream);
      for (uint16_t top = 0; top < h; ++top)
        for (uint16_t cut : {0, 1, 5}) {
          SCOPED_TRACE(std::string(1, letter) + " run from column " + std::to_string(k) + ", top " +
                       std::to_string(top) + ", cut " + std::to_string(cut));
          const Clip16 clip{uint16_t(2 + cut), uint16_t(2 + top), uint16_t(w - cut - cut / 2),
                            uint16_t(h - top)};
          Surface expected(w + 4, h + 4, (w + 4) * 2, 0x001F);
          for (uint16_t& p : expected.pixels) p = rng() % 3 ? 0x001F : uint16_t(rng());
          Surface got = expected;
          test::draw_path() = test::DrawPath::stream;
          test::blit(letter, true, bytes.data(), expected.bytes(), expected.pitch, &palette, 2, 2,
                     w, h, 0, 0, clip);
          for (SimdLevel level : supported_simd_levels()) {
            ScopedSimdLevel forced(level);
            Surface through = got;
            test::draw_path() = test::DrawPath::forms;
            test::blit(letter, true, bytes.data(), through.bytes(), through.pitch, &palette, 2, 2,
                       w, h, 0, 0, clip);
            test::draw_path() = test::DrawPath::stream;
            ASSERT_EQ(through.pixels, expected.pixels) << simd_level_name(level);
          }
        }
    }
  EXPECT_GT(detail::form_counters().spans, spans) << "no draw went through spans";
}

TEST(DrawingForms, SwitchedOffDrawsFromTheStream) {
  std::mt19937 rng(21);
  auto set = make_set('X', random_indexed_pictures(rng, 'X', 3));
  TPalette16 palette = test::random_palette(rng);
  EXPECT_EQ(drawing_forms_bytes(*set), 0u);
  set_drawing_forms(false);
  EXPECT_FALSE(drawing_forms());
  const detail::FormCounters before = detail::form_counters();
  draw_all(*set, &palette, 1);
  const detail::FormCounters after = detail::form_counters();
  EXPECT_EQ(after.spans + after.row_index + after.builds,
            before.spans + before.row_index + before.builds);
  EXPECT_EQ(drawing_forms_bytes(*set), 0u);
  set_drawing_forms(true);
  prepare_drawing_forms(*set, &palette);
  EXPECT_GT(drawing_forms_bytes(*set), 0u);
}

// Two threads draw one set at once, each changing between palettes of its own, so that
// colours are resolved and slots taken over while the other thread draws from them. Run
// under ThreadSanitizer by scripts/tsan.sh.
TEST(DrawingForms, TwoThreadsDrawOneSetWhilePalettesChange) {
  for (char letter : {'C', 'X'}) {
    SCOPED_TRACE(std::string(1, letter));
    std::mt19937 rng(17);
    auto set = make_set(uint8_t(letter), random_indexed_pictures(rng, letter, 4));
    TPalette16 palettes[2][2];
    std::vector<uint16_t> expected[2][2];
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < 2; ++k) {
        palettes[t][k] = test::random_palette(rng);
        expected[t][k] = draw_all_from_stream(*set, &palettes[t][k], uint32_t(10 * t + k));
      }
    draw_all(*set, &palettes[0][0], 0);  // kernel tables are chosen once, before the threads
    bool wrong[2] = {false, false};
    auto work = [&](int t) {
      for (int turn = 0; turn < 120 && !wrong[t]; ++turn) {
        const int k = turn / 15 % 2;
        wrong[t] = draw_all(*set, &palettes[t][k], uint32_t(10 * t + k)) != expected[t][k];
      }
    };
    std::thread first(work, 0), second(work, 1);
    first.join();
    second.join();
    EXPECT_FALSE(wrong[0]);
    EXPECT_FALSE(wrong[1]);
  }
}

}  // namespace
}  // namespace zsprite
