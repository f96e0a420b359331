#pragma once
// The sprites every contender draws: generated once from fixed seeds, so that every library
// gets the same pixels, the same palette and the same positions.
#include <array>
#include <cstdint>
#include <vector>

namespace peers {

// xorshift32: the same numbers on every compiler and library, unlike <random>'s distributions.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  double unit() { return (next() >> 8) * (1.0 / 16777216.0); }

 private:
  uint32_t state_;
};

constexpr int kSpriteSize = 100;  // every sprite is 100 x 100
constexpr int kSpritePixels = kSpriteSize * kSpriteSize;
constexpr int kSpritesPerSet = 8;  // draws cycle through the set
constexpr int kDraws = 1000;       // draws per benchmark iteration
constexpr int kDestWidth = 800;
constexpr int kDestHeight = 600;
// Colour key of the 16-bit peers (Allegro's 16-bit mask colour); no palette entry holds it.
constexpr uint16_t kKey565 = 0xF81F;

// Hard-edged palette picture: index 0 is transparent, 1..255 are palette colours.
using IndexedSprite = std::vector<uint8_t>;

// Picture with opacity in eighths (0 transparent .. 8 opaque) and a straight 5-6-5 colour.
struct AlphaSprite {
  std::vector<uint16_t> colour565;
  std::vector<uint8_t> eighths;
};

struct Position {
  int x, y;
};

struct SpriteSets {
  std::array<uint16_t, 256> palette565;  // entry 0 unused by the pictures
  std::vector<IndexedSprite> hard;       // varied colours: solid stretches and noisy ones
  std::vector<AlphaSprite> soft;         // opaque body, a 3-pixel alpha ramp at the rim
  std::vector<AlphaSprite> radial;       // opacity falls from the centre to the rim
  std::vector<Position> positions;       // kDraws places, every sprite wholly inside
};

const SpriteSets& sprite_sets();

// 8-bit channels from a 5-6-5 pixel, bits replicated, so that truncating back gives the pixel.
inline uint8_t red8(uint16_t c) { return static_cast<uint8_t>((c >> 11) << 3 | (c >> 13)); }
inline uint8_t green8(uint16_t c) {
  return static_cast<uint8_t>(((c >> 5) & 63) << 2 | ((c >> 9) & 3));
}
inline uint8_t blue8(uint16_t c) { return static_cast<uint8_t>((c & 31) << 3 | ((c >> 2) & 7)); }
// Opacity in eighths as an 8-bit alpha.
inline uint8_t alpha8(uint8_t eighths) { return static_cast<uint8_t>(eighths * 255 / 8); }

// The opaque hard-edged sprite as an alpha sprite (opacity 8 or 0), for the equal-work check.
AlphaSprite opaque_alpha_sprite(const IndexedSprite& sprite,
                                const std::array<uint16_t, 256>& palette565);

// Fraction of transparent pixels over a set, for the report.
double transparent_share(const std::vector<IndexedSprite>& set);
double transparent_share(const std::vector<AlphaSprite>& set);

}  // namespace peers
