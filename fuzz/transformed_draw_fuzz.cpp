// Loads a picture set from the input and draws every picture of an accepted set with
// draw_pic_ex: the matrix, source rectangle, opacity, modulation, position and clip come from
// the input's first bytes. The layer's pixels lie between two inaccessible pages, so a write
// or read outside them crashes at once.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zsprite/draw_params.h"
#include "zsprite/global.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace {

// Odd, so rows carry a pad pixel; 64 rows of 64 bytes fill one page exactly, so the pixels
// touch the inaccessible page on both sides.
constexpr int32_t kLayerWidth = 31;
constexpr int32_t kLayerHeight = 64;
constexpr int32_t kPitch = (kLayerWidth + 1) / 2 * 4;
static_assert(kPitch * kLayerHeight % 4096 == 0, "the pixels fill whole pages");
constexpr size_t kHeaderBytes = 36;

// Pixels of kLayerWidth x kLayerHeight that end right before a PROT_NONE page, with another
// PROT_NONE page in front (right before the first pixel when the rows fill whole pages).
class GuardedPixels {
 public:
  GuardedPixels() {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t bytes = size_t{kPitch} * kLayerHeight;
    data_pages_ = (bytes + page_ - 1) / page_;
    length_ = (data_pages_ + 2) * page_;
    void* m = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) std::abort();
    base_ = static_cast<uint8_t*>(m);
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + (data_pages_ + 1) * page_, page_, PROT_NONE);
    pixels_ = reinterpret_cast<uint16_t*>(base_ + (data_pages_ + 1) * page_ - bytes);
  }
  ~GuardedPixels() { munmap(base_, length_); }
  GuardedPixels(const GuardedPixels&) = delete;
  GuardedPixels& operator=(const GuardedPixels&) = delete;
  uint16_t* pixels() { return pixels_; }

 private:
  size_t page_ = 0, data_pages_ = 0, length_ = 0;
  uint8_t* base_ = nullptr;
  uint16_t* pixels_ = nullptr;
};

// A layer over the guarded pixels; it does not own them.
struct BorrowedLayer {
  zsprite::TLayer layer;
  explicit BorrowedLayer(uint16_t* pixels) {
    layer.dx = kLayerWidth;
    layer.dy = kLayerHeight;
    layer.pitch = kPitch;
    layer.data = pixels;
  }
  ~BorrowedLayer() { layer.data = nullptr; }
};

int32_t read_i32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}

int16_t read_i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

struct Draw {
  bool rgb565 = false, use_clip = false;
  int32_t x = 0, y = 0;
  zsprite::TClip clip{};
  zsprite::TDrawParams params;
};

// Header: flags, x, y, clip (4), matrix kind, matrix (16), source (8), opacity, modulation (3).
// The matrix is taken whole, or its entries as 16-bit values (strong magnification, shears),
// or made by the helpers from an angle, a scale and flips. The clip is always inside the layer:
// draw_pic_ex refuses any other, and the unit tests cover that refusal.
Draw read_draw(const uint8_t* p) {
  Draw draw;
  draw.rgb565 = p[0] & 1;
  draw.use_clip = p[0] & 2;
  draw.x = static_cast<int8_t>(p[1]);
  draw.y = static_cast<int8_t>(p[2]);
  draw.clip.x = p[3] % kLayerWidth;
  draw.clip.y = p[4] % kLayerHeight;
  draw.clip.dx = p[5] % (kLayerWidth - draw.clip.x + 1);
  draw.clip.dy = p[6] % (kLayerHeight - draw.clip.y + 1);
  const uint8_t kind = p[7];
  const uint8_t* m = p + 8;
  zsprite::TTransform& t = draw.params.inverse;
  switch (kind % 3) {
    case 0: t = {read_i32(m), read_i32(m + 4), read_i32(m + 8), read_i32(m + 12)}; break;
    case 1: t = {read_i16(m), read_i16(m + 4), read_i16(m + 8), read_i16(m + 12)}; break;
    default:
      t = zsprite::transform_rotate(read_i16(m) / 64.0, 0.25 + m[4] / 32.0) *
          zsprite::transform_flip(kind & 8, kind & 16);
      break;
  }
  const uint8_t* s = p + 24;
  draw.params.source = {read_i16(s), read_i16(s + 2), read_i16(s + 4), read_i16(s + 6)};
  draw.params.opacity = p[32] % 34;  // 33 is refused: draw_pic_ex's answer, not a fault
  draw.params.modulate_r = p[33];
  draw.params.modulate_g = p[34];
  draw.params.modulate_b = p[35];
  return draw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  Draw draw = read_draw(data);
  zsprite::rgb565 = draw.rgb565;
  std::vector<uint8_t> file(data + kHeaderBytes, data + size);
  auto set = zsprite::load_pics_from_memory(std::move(file), "fuzz.gmx");
  if (!set) return 0;

  static GuardedPixels pixels;
  std::memset(pixels.pixels(), 0x5A, size_t{kPitch} * kLayerHeight);
  BorrowedLayer target(pixels.pixels());
  if (draw.use_clip) target.layer.clip = &draw.clip;
  zsprite::TPalette16 palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint16_t>(i * 257);
  for (uint32_t id = 1; id <= set->pic_count; ++id) {
    try {
      zsprite::draw_pic_ex(&target.layer, draw.x, draw.y, set.get(), static_cast<uint16_t>(id),
                           &palette, draw.params);
    } catch (const zsprite::EPicException&) {
      // An unknown encoding letter, an opacity above 32, or colour effects on an 'M' or 'S'
      // set are refused by draw_pic_ex; that is an answer, not a fault.
    }
  }
  return 0;
}
