// Loads a palette from the input in both colour modes.
#include <cstddef>
#include <cstdint>

#include "zsprite/global.h"
#include "zsprite/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool mode : {false, true}) {
    zsprite::rgb565 = mode;
    auto palette = zsprite::load_palette_from_memory(data, size);
    if (!palette) continue;
    volatile uint16_t sink = 0;
    for (uint16_t colour : *palette) sink = sink ^ colour;  // every entry must be readable
  }
  return 0;
}
