#pragma once
// More picture families for peers_bench (families.cpp): short runs, the sample set, many small
// pictures of mixed sizes, a clipped case and palette cycling.
#include <array>
#include <cstdint>

namespace peers {

// Builds the families for zsprite and SDL2 and registers their benchmarks. Call after
// zsprite's colour mode is 5-6-5 and before benchmark::Initialize.
void register_family_benchmarks(const std::array<uint16_t, 256>& palette565);

}  // namespace peers
