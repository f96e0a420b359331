// Loads a picture set from the input and draws every picture of an accepted set into a small
// layer at a position and through a clip rectangle taken from the input's first bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zsprite/global.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace {

struct Placement {
  bool rgb565;
  int32_t x, y;
  zsprite::TClip clip;
  bool use_clip;
};

constexpr int32_t kLayerWidth = 61;  // odd, so rows carry a pad pixel
constexpr int32_t kLayerHeight = 47;
constexpr size_t kPlacementBytes = 7;

// The clip is always inside the layer: draw_pic refuses any other, and that refusal is
// covered by the unit tests; here the blitters are the target.
Placement read_placement(const uint8_t* p) {
  Placement placement{};
  placement.rgb565 = p[0] & 1;
  placement.use_clip = p[0] & 2;
  placement.x = static_cast<int8_t>(p[1]) * 2;
  placement.y = static_cast<int8_t>(p[2]) * 2;
  placement.clip.x = p[3] % kLayerWidth;
  placement.clip.y = p[4] % kLayerHeight;
  placement.clip.dx = p[5] % (kLayerWidth - placement.clip.x + 1);
  placement.clip.dy = p[6] % (kLayerHeight - placement.clip.y + 1);
  return placement;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPlacementBytes) return 0;
  Placement placement = read_placement(data);
  zsprite::rgb565 = placement.rgb565;
  std::vector<uint8_t> file(data + kPlacementBytes, data + size);
  auto set = zsprite::load_pics_from_memory(std::move(file), "fuzz.gmx");
  if (!set) return 0;

  auto layer = zsprite::create_layer(kLayerWidth, kLayerHeight);
  if (placement.use_clip) layer->clip = &placement.clip;
  zsprite::TPalette16 palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint16_t>(i * 257);
  for (uint32_t id = 1; id <= set->pic_count; ++id) {
    try {
      zsprite::draw_pic(layer.get(), placement.x, placement.y, set.get(), static_cast<uint16_t>(id),
                        &palette);
    } catch (const zsprite::EPicException&) {
      // An unknown encoding letter is reported by draw_pic; that is an answer, not a fault.
    }
  }
  return 0;
}
