// Generated sprites. Shapes are wobbly discs of radius about 46 on a 100 x 100 square, which
// leaves about a third of each sprite transparent.
#include "sprites.h"

#include <algorithm>
#include <cmath>

namespace peers {
namespace {

constexpr double kPi = 3.14159265358979323846;
// With 100 pixels this is 49.5, between the two middle pixels, so the shapes sit evenly in the
// square.
constexpr double kCentre = (kSpriteSize - 1) / 2.0;

// Distance from the centre and how far inside the rim a pixel lies (negative: outside).
struct Blob {
  double radius, wobble1, lobes1, phase1, wobble2, lobes2, phase2;

  // Members are initialised in the order they are declared, and each wobble, lobe count and phase
  // takes a number from the generator. Reordering them changes this shape and the sprites after
  // it. The lobe counts are whole, 3 to 6 and 7 to 11, so the rim closes without a step where the
  // angle wraps round.
  explicit Blob(Rng& rng)
      : radius(45.0),
        wobble1(0.04 + 0.06 * rng.unit()),
        lobes1(3 + rng.below(4)),
        phase1(2 * kPi * rng.unit()),
        wobble2(0.02 + 0.03 * rng.unit()),
        lobes2(7 + rng.below(5)),
        phase2(2 * kPi * rng.unit()) {}

  double depth(int i, int j) const {
    double x = i - kCentre, y = j - kCentre;
    double angle = std::atan2(y, x);
    double rim = radius * (1 + wobble1 * std::sin(lobes1 * angle + phase1) +
                           wobble2 * std::sin(lobes2 * angle + phase2));
    return rim - std::sqrt(x * x + y * y);
  }
};

std::array<uint16_t, 256> make_palette(Rng& rng) {
  std::array<uint16_t, 256> palette{};
  for (auto& c : palette) {
    // Draws again on the key colour, so a 16-bit sprite that marks its gaps with kKey565 has no
    // opaque pixel of that colour.
    do {
      c = static_cast<uint16_t>(rng.next());
    } while (c == kKey565);
  }
  return palette;
}

// Row-major stretches, alternately solid (one index, 3..30 pixels) and noisy (a new index per
// pixel, 1..10 pixels), so that run-length encoders see both fill and literal runs.
IndexedSprite make_hard(Rng& rng) {
  Blob blob(rng);
  IndexedSprite sprite(kSpritePixels);
  int left = 0;
  bool solid = false;
  uint8_t index = 1;
  for (int k = 0; k < kSpritePixels; ++k) {
    if (left == 0) {
      solid = rng.below(2) == 0;
      left = solid ? 3 + rng.below(28) : 1 + rng.below(10);
      index = static_cast<uint8_t>(1 + rng.below(255));
    }
    --left;
    // Indices run from 1 to 255, leaving 0 for pixels outside the shape. Noisy pixels take a
    // number even outside it, and stretches continue across row ends.
    uint8_t here = solid ? index : static_cast<uint8_t>(1 + rng.below(255));
    sprite[k] = blob.depth(k % kSpriteSize, k / kSpriteSize) > 0 ? here : 0;
  }
  return sprite;
}

// A smooth colour field with a little noise.
uint16_t field_colour(Rng& rng, int i, int j, int tint) {
  int r = std::clamp(i * 31 / 99 + rng.below(5) - 2, 0, 31);
  int g = std::clamp(j * 63 / 99 + rng.below(9) - 4, 0, 63);
  int b = std::clamp(tint + (i + j) * 10 / 198 + rng.below(5) - 2, 0, 31);
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

AlphaSprite make_soft(Rng& rng) {
  Blob blob(rng);
  // At most 21, so that with the gradient's 10 the blue channel reaches 31, its maximum, before
  // noise; field_colour clamps the rest.
  int tint = rng.below(22);
  AlphaSprite sprite{std::vector<uint16_t>(kSpritePixels), std::vector<uint8_t>(kSpritePixels)};
  constexpr double kRamp = 3.0;  // pixels from transparent to opaque
  for (int k = 0; k < kSpritePixels; ++k) {
    int i = k % kSpriteSize, j = k / kSpriteSize;
    double inside = blob.depth(i, j);
    // Opacity rises over the 3 pixels inside the rim: a depth of 1.5 gives 8 * 1.5 / 3 = 4
    // eighths, 3 or more gives 8, and outside gives 0.
    sprite.eighths[k] = static_cast<uint8_t>(std::clamp(std::lround(8 * inside / kRamp), 0L, 8L));
    sprite.colour565[k] = field_colour(rng, i, j, tint);
  }
  return sprite;
}

AlphaSprite make_radial(Rng& rng) {
  int tint = rng.below(22);
  AlphaSprite sprite{std::vector<uint16_t>(kSpritePixels), std::vector<uint8_t>(kSpritePixels)};
  constexpr double kRadius = 46.0;
  for (int k = 0; k < kSpritePixels; ++k) {
    int i = k % kSpriteSize, j = k / kSpriteSize;
    double d = std::hypot(i - kCentre, j - kCentre);
    // Rounding up keeps at least one eighth everywhere inside the radius. At d = 23 it is 8 * (1 -
    // 0.5) = 4; next to the centre it is 8.
    sprite.eighths[k] =
        d >= kRadius ? 0
                     : static_cast<uint8_t>(std::clamp(std::ceil(8 * (1 - d / kRadius)), 1.0, 8.0));
    sprite.colour565[k] = field_colour(rng, i, j, tint);
  }
  return sprite;
}

// The seed is fixed and one generator serves the palette, sprites and positions in turn, so a
// change to any step alters what follows it.
SpriteSets generate() {
  SpriteSets sets;
  Rng rng(0x5eed1234u);
  sets.palette565 = make_palette(rng);
  for (int n = 0; n < kSpritesPerSet; ++n) {
    sets.hard.push_back(make_hard(rng));
    sets.soft.push_back(make_soft(rng));
    sets.radial.push_back(make_radial(rng));
  }
  for (int n = 0; n < kDraws; ++n) {
    // The + 1 admits the last place that fits, x = 700 and y = 500, so no sprite is ever clipped.
    int x = rng.below(kDestWidth - kSpriteSize + 1);
    int y = rng.below(kDestHeight - kSpriteSize + 1);
    sets.positions.push_back({x, y});
  }
  return sets;
}

}  // namespace

// Generated at the first call and shared afterwards, so references into it stay valid during the
// run.
const SpriteSets& sprite_sets() {
  static const SpriteSets sets = generate();
  return sets;
}

AlphaSprite opaque_alpha_sprite(const IndexedSprite& sprite,
                                const std::array<uint16_t, 256>& palette565) {
  AlphaSprite out{std::vector<uint16_t>(sprite.size()), std::vector<uint8_t>(sprite.size())};
  for (size_t k = 0; k < sprite.size(); ++k) {
    // Transparent pixels get colour 0 and opacity 0; palette entry 0 is not used.
    out.colour565[k] = sprite[k] ? palette565[sprite[k]] : 0;
    out.eighths[k] = sprite[k] ? 8 : 0;
  }
  return out;
}

double transparent_share(const std::vector<IndexedSprite>& set) {
  size_t clear = 0, all = 0;
  for (const auto& s : set) {
    clear += static_cast<size_t>(std::count(s.begin(), s.end(), 0));
    all += s.size();
  }
  // An empty set gives 0 instead of a division by zero.
  return all ? double(clear) / double(all) : 0;
}

double transparent_share(const std::vector<AlphaSprite>& set) {
  size_t clear = 0, all = 0;
  for (const auto& s : set) {
    clear += static_cast<size_t>(std::count(s.eighths.begin(), s.eighths.end(), 0));
    all += s.eighths.size();
  }
  return all ? double(clear) / double(all) : 0;
}

}  // namespace peers
