#pragma once
// More picture families for peers_bench (families.cpp): short runs, the sample set, many small
// pictures of mixed sizes, small pictures of blocks of a few pixels, a clipped case and palette
// cycling.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sprites.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"

namespace peers {

// One picture: palette indices (0 transparent) and, for the alpha version, opacity in eighths
// with a straight 5-6-5 colour.
struct Picture {
  int w, h;
  std::vector<uint8_t> index;
  std::vector<uint8_t> eighths;
  std::vector<uint16_t> colour565;
};

struct Family {
  std::string name;
  std::vector<Picture> pictures;
  std::vector<Position> positions;  // kDraws, picture n % count at positions[n]
};

// A family's pictures written as encodings 'X' (also read as 'C': they share their stream),
// 'Q' and 'A'.
struct EncodedFamily {
  std::vector<zsprite::EncodedPicture> x, q, a;
};
EncodedFamily encode_family(const Family& f);

// A set written by the picture writer and loaded as a user loads it; exits with a message
// when it does not load.
std::unique_ptr<zsprite::TPicSet> load_set(uint8_t type,
                                           const std::vector<zsprite::EncodedPicture>& pics);

// The four families (short, sample, mixed, blocks), the same on every call.
std::vector<Family> make_families(const std::array<uint16_t, 256>& palette565);

// Registers the transformed draws (transformed.cpp) on the families.
void register_transformed_benchmarks(const std::array<uint16_t, 256>& palette565);

// Registers the filled rectangles and lines (shapes.cpp); exits when a contender's check scene
// does not agree with zsprite's.
void register_shape_benchmarks();

// Builds the families for zsprite and SDL2 and registers their benchmarks. Call after
// zsprite's colour mode is 5-6-5 and before benchmark::Initialize.
void register_family_benchmarks(const std::array<uint16_t, 256>& palette565);

}  // namespace peers
