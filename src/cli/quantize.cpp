// Palettes for the indexed encodings (quantize.h): made by libimagequant when it is built in,
// and images mapped onto a palette by nearest colour, optionally dithered.
#include "quantize.h"

#if defined(ZSPRITE_IMAGEQUANT)
#include <libimagequant.h>
#endif

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "image_import.h"

namespace zsprite::cli {
namespace {

#if defined(ZSPRITE_IMAGEQUANT)
// One deleter serves all three library handles; overload resolution picks the matching destroy
// call, and unique_ptr skips it for null.
struct LiqDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// The quantizer sees the colours as the 5-6-5 values they will become, weighted by how
// often they occur, so its palette is chosen for what the set can hold.
bool quantize(const std::map<uint16_t, unsigned>& counts, int capacity,
              std::vector<uint16_t>* chosen, std::string* error) {
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  // Ignoring the 2 lowest bits of a channel leaves 6, the precision of 5-6-5's green, its finest
  // channel.
  if (!attr || liq_set_max_colors(attr.get(), capacity) != LIQ_OK ||
      liq_set_min_posterization(attr.get(), 2) != LIQ_OK) {
    *error = "the colour quantizer refused its settings";
    return false;
  }
  std::vector<liq_histogram_entry> entries;
  // The map iterates in ascending colour order, so the same counts always reach the quantizer in
  // the same sequence.
  for (const auto& [colour, count] : counts) {
    Argb rgb = from565(colour);
    liq_histogram_entry entry{};
    entry.color = {static_cast<unsigned char>(red(rgb)), static_cast<unsigned char>(green(rgb)),
                   static_cast<unsigned char>(blue(rgb)), 255};
    entry.count = count;
    entries.push_back(entry);
  }
  std::unique_ptr<liq_histogram, LiqDeleter> histogram(liq_histogram_create(attr.get()));
  liq_result* raw_result = nullptr;
  if (!histogram ||
      liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(),
                               static_cast<int>(entries.size()), 0) != LIQ_OK ||
      liq_histogram_quantize(histogram.get(), attr.get(), &raw_result) != LIQ_OK) {
    *error = "the colour quantizer failed";
    return false;
  }
  // The library owns the palette inside the result, so the result has to outlive the loop that
  // copies the colours out.
  std::unique_ptr<liq_result, LiqDeleter> result(raw_result);
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned n = 0; n < palette->count; ++n) {
    const liq_color& c = palette->entries[n];
    // Rounding back to 5-6-5 can make two entries equal; the nearest-colour search then settles on
    // the lower index.
    chosen->push_back(to565(argb(c.r, c.g, c.b)));
  }
  return true;
}
#else
bool quantize(const std::map<uint16_t, unsigned>&, int, std::vector<uint16_t>*,
              std::string* error) {
  *error = "built without libimagequant: no colour quantizer";
  return false;
}
#endif

// At most 3 * 255 * 255 = 195075 for channels in 0..255, well inside an int.
int squared_distance(int r, int g, int b, Argb c) {
  int dr = r - red(c), dg = g - green(c), db = b - blue(c);
  return dr * dr + dg * dg + db * db;
}

// Searches the palette linearly once per distinct colour and remembers the answer, so repeated
// colours cost one hash lookup. Needs a palette count of at least 1.
class NearestColour {
 public:
  explicit NearestColour(const IndexPalette& palette) : first_(palette.first) {
    for (int n = 0; n < palette.count; ++n)
      expanded_.push_back(from565(palette.colours565[first_ + n]));
  }
  int operator()(int r, int g, int b) {
    // Channels must be in 0..255 or they would overlap in the key: (1, 2, 3) gives 0x010203.
    int key = r << 16 | g << 8 | b;
    auto [at, inserted] = cache_.try_emplace(key, 0);
    if (inserted) {
      int best = 0;
      // The strict comparison keeps the lowest index on a tie.
      for (size_t n = 1; n < expanded_.size(); ++n)
        if (squared_distance(r, g, b, expanded_[n]) < squared_distance(r, g, b, expanded_[best]))
          best = static_cast<int>(n);
      // Cached values are palette indices, not positions in expanded_: with first_ = 1, position 0
      // is stored as 1, so index 0 is never returned.
      at->second = first_ + best;
    }
    return at->second;
  }
  Argb colour(int index) const { return expanded_[index - first_]; }

 private:
  int first_;
  std::vector<Argb> expanded_;
  std::unordered_map<int, int> cache_;
};

}  // namespace

bool palette_making_built() {
#if defined(ZSPRITE_IMAGEQUANT)
  return true;
#else
  return false;
#endif
}

bool make_palette(const std::vector<ArgbImage>& images, int first, int threshold,
                  IndexPalette* palette, std::string* error) {
  // Counting after the reduction to 5-6-5 merges shades the set could not tell apart, and bounds
  // the map at 65536 entries.
  std::map<uint16_t, unsigned> counts;
  for (const ArgbImage& image : images)
    for (int y = 0; y < image.height; ++y) {
      const Argb* row = image.row(y);
      for (int x = 0; x < image.width; ++x)
        if (alpha(row[x]) > threshold) ++counts[to565(row[x])];
    }
  const int capacity = 256 - first;
  std::vector<uint16_t> chosen;
  if (static_cast<int>(counts.size()) <= capacity) {
    for (const auto& entry : counts) chosen.push_back(entry.first);
  } else if (!quantize(counts, capacity, &chosen, error)) {
    // The caller's palette is still untouched here; it is written only once the colours are
    // settled.
    return false;
  }
  palette->colours565.fill(0);
  std::copy(chosen.begin(), chosen.end(), palette->colours565.begin() + first);
  palette->first = first;
  // With no opaque pixel in any image, chosen is empty; a count of 1 keeps one black entry so that
  // the nearest-colour search has a candidate.
  palette->count = std::max<int>(1, static_cast<int>(chosen.size()));
  return true;
}

IndexedPicture map_to_palette(const ArgbImage& pixels, const IndexPalette& palette, int threshold,
                              bool dither) {
  IndexedPicture pic;
  pic.dx = static_cast<uint16_t>(pixels.width);
  pic.dy = static_cast<uint16_t>(pixels.height);
  // Widening to size_t first matters: 65535 * 65535 overflows an int.
  pic.index.reserve(size_t{pic.dx} * pic.dy);
  NearestColour nearest(palette);
  // Floyd-Steinberg: each pixel's error goes 7/16 right, 3/16 down-left, 5/16 down and
  // 1/16 down-right; transparent pixels drop what reaches them. Rows carry a spare entry at
  // each end.
  const int width = pixels.width;
  // Errors are held in sixteenths, three channels per pixel, with pixel x at slot x + 1. Slots 0
  // and width + 1 absorb what falls off the edges, so the inner loop needs no bounds tests.
  std::vector<int> error_now(3 * (width + 2)), error_next(3 * (width + 2));
  for (int y = 0; y < pixels.height; ++y) {
    const Argb* row = pixels.row(y);
    std::fill(error_next.begin(), error_next.end(), 0);
    for (int x = 0; x < width; ++x) {
      if (alpha(row[x]) <= threshold) {
        pic.index.push_back(-1);
        continue;
      }
      int want[3] = {red(row[x]), green(row[x]), blue(row[x])};
      // Division by 16 happens only here, on the accumulated sum, so small shares are not rounded
      // away one by one. The clamp also keeps the lookup key valid.
      if (dither)
        for (int c = 0; c < 3; ++c)
          want[c] = std::clamp(want[c] + error_now[3 * (x + 1) + c] / 16, 0, 255);
      int index = nearest(want[0], want[1], want[2]);
      pic.index.push_back(static_cast<int16_t>(index));
      if (!dither) continue;
      Argb got = nearest.colour(index);
      const int got_channels[3] = {red(got), green(got), blue(got)};
      for (int c = 0; c < 3; ++c) {
        // Wanting 100 and getting 107 gives e = -7: -49 goes right, -21 down-left, -35 down and -7
        // down-right, together 16 * -7. The right neighbour then shifts by -49 / 16 = -3.
        int e = want[c] - got_channels[c];
        error_now[3 * (x + 2) + c] += 7 * e;
        error_next[3 * x + c] += 3 * e;
        error_next[3 * (x + 1) + c] += 5 * e;
        error_next[3 * (x + 2) + c] += e;
      }
    }
    // The row below becomes the current one; the old buffer is cleared at the top of the next
    // pass.
    std::swap(error_now, error_next);
  }
  return pic;
}

std::vector<uint8_t> encode_picture(const ArgbImage& pixels, const EncodeSettings& settings,
                                    const IndexPalette& palette) {
  // 'A' uses neither threshold nor palette, and 'M' and 'S' share one mask stream. 'C' and 'X'
  // both take the default branch.
  switch (settings.encoding) {
    case 'A': return encode_a(colour_picture(pixels));
    case 'M':
    case 'S': return encode_s(mask_picture(pixels, settings.threshold));
    case 'Q': return encode_q(map_to_palette(pixels, palette, settings.threshold, settings.dither));
    default: return encode_x(map_to_palette(pixels, palette, settings.threshold, settings.dither));
  }
}

}  // namespace zsprite::cli
