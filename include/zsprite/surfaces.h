#pragma once
// Layers of 16-bit pixels, z-layers of 32-bit entries (colour in bits 0-15, depth in bits
// 16-31), the window surface over a platform bitmap's rows, and the operations between them.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zsprite {

class ELayerException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The part of a layer that draw_pic may write; must lie inside its layer (draw_pic checks).
struct TClip {
  int32_t x, y, dx, dy;
};

// pitch = 4 * ceil(dx / 2): rows hold an even number of pixels (a pad pixel for odd dx).
// data is nullptr when the layer has zero bytes. The layer owns data; clip is borrowed.
struct TLayer {
  int32_t dx = 0, dy = 0, pitch = 0;
  uint16_t* data = nullptr;
  TClip* clip = nullptr;

  TLayer() = default;
  ~TLayer();
  TLayer(const TLayer&) = delete;
  TLayer& operator=(const TLayer&) = delete;
};

// pitch = 4 * dx: rows are unpadded, so the whole surface is one run of dx * dy entries.
struct TZLayer {
  int32_t dx = 0, dy = 0, pitch = 0;
  uint32_t* data = nullptr;
  TClip* clip = nullptr;  // read by no operation
  int32_t field6 = 1, field7 = 0;  // set at creation, read by no operation

  TZLayer() = default;
  ~TZLayer();
  TZLayer(const TZLayer&) = delete;
  TZLayer& operator=(const TZLayer&) = delete;
};

// A view over a platform bitmap's rows; rows[i] is the first pixel of row i (0 = top).
// Valid only while the bitmap keeps its size and format.
struct TWin {
  int32_t x = 0, y = 0, dx = 0, dy = 0;
  uint16_t w = 0, h = 0;
  std::vector<uint16_t*> rows;
};

// What the engine needs of a platform bitmap of 16-bit pixels.
class Bitmap16 {
 public:
  virtual ~Bitmap16() = default;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  virtual uint16_t* row(int32_t i) = 0;  // address of the first pixel of row i (0 = top)
};

// Sizes are meant to be 0 or more; what the others give (none writes outside an allocation):
// - A negative size is stored as given. With one size negative the record has no bytes
//   (data nullptr); with both negative it has |pitch * dy| bytes. Clearing fills exactly
//   those bytes; the z-pastes and the window transfers see an empty overlap (the transfers
//   raise "len=0" for a negative width); draw_pic raises "draw_pic: dx or dy <1".
// - A size whose bytes cannot be allocated, or a width whose pitch does not fit an int32
//   (above 2^31 - 1 bytes a row), throws std::bad_alloc and creates nothing.
std::unique_ptr<TLayer> create_layer(int32_t dx, int32_t dy);
std::unique_ptr<TZLayer> create_zlayer(int32_t dx, int32_t dy);
// A bitmap of more than 65535 rows or columns is seen through the 16-bit truncation of its
// size (w, h): the transfers then cover fewer rows or columns than it has, never more.
std::unique_ptr<TWin> create_win(Bitmap16& bitmap);
void free_win(std::unique_ptr<TWin>& win);  // frees and leaves it empty

void clear_layer(TLayer* layer, uint16_t colour);
void clear_zlayer(TZLayer* zlayer, uint16_t value1, uint16_t value2, int32_t mode);
void paste_layer2win(TLayer* layer, TWin* win);
void paste_win2layer(TWin* win, TLayer* layer);
// The z-pastes place the source's top-left item at (x, y) of the destination and write only
// the overlap of the two surfaces; they read neither surface's clip, so a clip that does not
// lie inside its surface changes nothing here (draw_pic is the one reader of a layer's clip,
// and raises "draw_pic: crazy cliper!" for a clip outside the layer).
void paste_layer2zlayer(int32_t x, int32_t y, TLayer* layer, uint16_t z, TZLayer* zlayer);
void paste_zlayer2zlayer(int32_t x, int32_t y, TZLayer* layer, TZLayer* zlayer);
void paste_zlayer2layer(int32_t x, int32_t y, TZLayer* zlayer, TLayer* layer);

}  // namespace zsprite
