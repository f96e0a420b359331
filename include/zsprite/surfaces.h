#pragma once
// Layers of 16-bit pixels, z-layers of 32-bit entries (colour in bits 0-15, depth in bits
// 16-31), the window surface over a platform bitmap's rows, and the operations between them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "zsprite/export.h"

namespace zsprite {

/// Raised by the surface operations for a null argument or an empty window transfer; the
/// message names the operation and the problem ("clear_layer: layer=nil").
class ZSPRITE_API ELayerException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The part of a layer that draw_pic may write; must lie inside its layer (draw_pic checks).
struct TClip {
  int32_t x, y, dx, dy;
};

/// A surface of 16-bit pixels. pitch = 4 * ceil(dx / 2): rows hold an even number of pixels
/// (a pad pixel for odd dx). data is nullptr when the layer has zero bytes. The layer owns
/// data; clip is borrowed.
struct ZSPRITE_API TLayer {
  int32_t dx = 0, dy = 0, pitch = 0;
  uint16_t* data = nullptr;
  TClip* clip = nullptr;

  TLayer() = default;
  ~TLayer();  ///< frees data
  TLayer(const TLayer&) = delete;
  TLayer& operator=(const TLayer&) = delete;
};

/// A surface of 32-bit entries, depth << 16 | colour; 0 is empty. pitch = 4 * dx: rows are
/// unpadded, so the whole surface is one run of dx * dy entries. Owns data.
struct ZSPRITE_API TZLayer {
  int32_t dx = 0, dy = 0, pitch = 0;
  uint32_t* data = nullptr;
  TClip* clip = nullptr;           ///< read by no operation
  int32_t field6 = 1, field7 = 0;  ///< set at creation, read by no operation

  TZLayer() = default;
  ~TZLayer();  ///< frees data
  TZLayer(const TZLayer&) = delete;
  TZLayer& operator=(const TZLayer&) = delete;
};

/// The row addresses of a window surface: a table of its own, or a run of another window's
/// table that it borrows (a row view, <zsprite/row_views.h>). Indexed and sized like a
/// std::vector<uint16_t*>; growing a borrowed table first copies it into one of its own.
class TRowTable {
 public:
  TRowTable() = default;
  TRowTable(const TRowTable& other) { *this = other; }
  TRowTable(TRowTable&& other) noexcept { *this = std::move(other); }
  TRowTable& operator=(const TRowTable& other) {
    if (this == &other) return *this;
    if (other.borrowed_) {
      own_.clear();
      first_ = other.first_;
      count_ = other.count_;
      borrowed_ = true;
    } else {
      own_ = other.own_;
      adopt_own();
    }
    return *this;
  }
  TRowTable& operator=(TRowTable&& other) noexcept {
    if (this == &other) return *this;
    own_ = std::move(other.own_);  // a moved vector keeps its buffer, so first_ stays valid
    first_ = other.first_;
    count_ = other.count_;
    borrowed_ = other.borrowed_;
    other.own_.clear();
    other.first_ = nullptr;
    other.count_ = 0;
    other.borrowed_ = false;
    return *this;
  }

  /// A table over count addresses from first, which must outlive it; writing an entry writes
  /// the lender's.
  static TRowTable borrow(uint16_t** first, std::size_t count) {
    TRowTable table;
    table.first_ = count ? first : nullptr;
    table.count_ = count;
    table.borrowed_ = true;
    return table;
  }
  bool borrowed() const { return borrowed_; }

  uint16_t*& operator[](std::size_t i) { return first_[i]; }
  uint16_t* operator[](std::size_t i) const { return first_[i]; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  uint16_t** data() { return first_; }
  uint16_t* const* data() const { return first_; }
  uint16_t** begin() { return first_; }
  uint16_t** end() { return first_ + count_; }
  uint16_t* const* begin() const { return first_; }
  uint16_t* const* end() const { return first_ + count_; }

  void resize(std::size_t count) {
    own_from_borrowed();
    own_.resize(count);
    adopt_own();
  }
  void push_back(uint16_t* row) {
    own_from_borrowed();
    own_.push_back(row);
    adopt_own();
  }
  void clear() {
    own_.clear();
    adopt_own();
  }

 private:
  void own_from_borrowed() {
    if (borrowed_) own_.assign(first_, first_ + count_);
  }
  void adopt_own() {
    first_ = own_.empty() ? nullptr : own_.data();
    count_ = own_.size();
    borrowed_ = false;
  }

  std::vector<uint16_t*> own_;
  uint16_t** first_ = nullptr;
  std::size_t count_ = 0;
  bool borrowed_ = false;
};

/// A view over a platform bitmap's rows; rows[i] is the first pixel of row i (0 = top).
/// Valid only while the bitmap keeps its size and format.
struct TWin {
  int32_t x = 0, y = 0, dx = 0, dy = 0;
  uint16_t w = 0, h = 0;
  TRowTable rows;
};

/// What the engine needs of a platform bitmap of 16-bit pixels; implement it over your own
/// pixels to give create_win() a target.
class ZSPRITE_API Bitmap16 {
 public:
  virtual ~Bitmap16() = default;
  virtual int32_t width() const = 0;     ///< in pixels
  virtual int32_t height() const = 0;    ///< in rows
  virtual uint16_t* row(int32_t i) = 0;  ///< address of the first pixel of row i (0 = top)
};

// Sizes are meant to be 0 or more; what the others give (none writes outside an allocation):
// - A negative size is stored as given. With one size negative the record has no bytes
//   (data nullptr); with both negative it has |pitch * dy| bytes. Clearing fills exactly
//   those bytes; the z-pastes and the window transfers see an empty overlap (the transfers
//   raise "len=0" for a negative width); draw_pic raises "draw_pic: dx or dy <1".
// - A size whose bytes cannot be allocated, or a width whose pitch does not fit an int32
//   (above 2^31 - 1 bytes a row), throws std::bad_alloc and creates nothing.

/// A dx x dy layer; its pixels are not cleared.
ZSPRITE_API std::unique_ptr<TLayer> create_layer(int32_t dx, int32_t dy);
/// A dx x dy z-layer; its entries are not cleared.
ZSPRITE_API std::unique_ptr<TZLayer> create_zlayer(int32_t dx, int32_t dy);
/// A window surface over the bitmap's rows. A bitmap of more than 65535 rows or columns is
/// seen through the 16-bit truncation of its size (w, h): the transfers then cover fewer rows
/// or columns than it has, never more.
ZSPRITE_API std::unique_ptr<TWin> create_win(Bitmap16& bitmap);
/// Frees the window surface and leaves win empty.
ZSPRITE_API void free_win(std::unique_ptr<TWin>& win);

/// Sets every pixel of the layer, pad pixels included, to colour.
ZSPRITE_API void clear_layer(TLayer* layer, uint16_t colour);
/// Mode 0: every entry becomes value1 << 16 | value2; mode 1: the colours become value1;
/// mode 2: the depths become value2; other modes write nothing.
ZSPRITE_API void clear_zlayer(TZLayer* zlayer, uint16_t value1, uint16_t value2, int32_t mode);
/// Copies the layer into the window's rows, row i to row i: as many rows as both have, and
/// the narrower width rounded down to even. Raises "paste_layer2win: len=0" when that is none.
ZSPRITE_API void paste_layer2win(TLayer* layer, TWin* win);
/// The same copy the other way, from the window's rows into the layer.
ZSPRITE_API void paste_win2layer(TWin* win, TLayer* layer);

// The z-pastes place the source's top-left item at (x, y) of the destination and write only
// the overlap of the two surfaces; they read neither surface's clip, so a clip that does not
// lie inside its surface changes nothing here (draw_pic is the one reader of a layer's clip,
// and raises "draw_pic: crazy cliper!" for a clip outside the layer).

/// Stamps the layer's non-zero pixels at depth z: each entry becomes the larger of itself and
/// z << 16 | pixel.
ZSPRITE_API void paste_layer2zlayer(int32_t x, int32_t y, TLayer* layer, uint16_t z,
                                    TZLayer* zlayer);
/// Merges layer into zlayer: each entry becomes the larger of the two, as unsigned numbers.
ZSPRITE_API void paste_zlayer2zlayer(int32_t x, int32_t y, TZLayer* layer, TZLayer* zlayer);
/// Flattens: each pixel of the layer becomes the colour (low 16 bits) of its entry.
ZSPRITE_API void paste_zlayer2layer(int32_t x, int32_t y, TZLayer* zlayer, TLayer* layer);

}  // namespace zsprite
