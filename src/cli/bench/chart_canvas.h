#pragma once
// What the chart is drawn on: filled rectangles, one-pixel lines across or down, and text
// along or up the page, in DejaVu Sans measured and rasterised by stb_truetype. Two canvases
// take the same calls: an image (anti-aliased text) and SVG markup, so both files show the
// same layout.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "argb_image.h"

namespace zsprite::cli {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

struct FontStyle {
  int pixels = 12;  // the em square's height
  bool bold = false;
};

// DejaVu Sans and DejaVu Sans Bold from the system's fonts (Debian: fonts-dejavu-core).
class ChartFonts {
 public:
  // Null with *error set when either file cannot be read.
  static std::unique_ptr<ChartFonts> load(std::string* error);
  ~ChartFonts();

  double advance(const std::string& utf8, FontStyle style) const;
  double ascent(FontStyle style) const;
  double descent(FontStyle style) const;  // positive, below the baseline
  // Coverage (0..255) of the text along a line: advance wide (rounded up), ascent + descent
  // high, the baseline `ascent` rows down; pen starts at x = 0.
  std::vector<uint8_t> rasterise(const std::string& utf8, FontStyle style, int* width,
                                 int* height, int* baseline) const;

 private:
  struct Face;
  ChartFonts() = default;
  const Face& face(FontStyle style) const;
  std::unique_ptr<Face> regular_, bold_;
};

enum class Align { start, centre, end };

class ChartCanvas {
 public:
  explicit ChartCanvas(const ChartFonts& fonts) : fonts_(fonts) {}
  virtual ~ChartCanvas() = default;
  virtual void fill_rect(int x, int y, int width, int height, Colour colour) = 0;
  // Across (y0 == y1) or down (x0 == x1), both ends included.
  virtual void line(int x0, int y0, int x1, int y1, Colour colour) = 0;
  // The text from its baseline's start at (x, y), along the page or, upward, turned a quarter
  // counter-clockwise (its top to the left).
  virtual void text(double x, double y, const std::string& utf8, FontStyle style, Colour colour,
                    bool upward = false) = 0;

  const ChartFonts& fonts() const { return fonts_; }
  // One line of text placed in a box (x, y, width, height) as the alignments say, vertically
  // centred; upward, the box is measured along the turned text (x along it, y across it) from
  // the turning point (turn_x, turn_y).
  void text_in_box(int x, int y, int width, int height, Align align, const std::string& utf8,
                   FontStyle style, Colour colour);
  void text_up_in_box(int turn_x, int turn_y, int x, int y, int width, int height,
                      const std::string& utf8, FontStyle style, Colour colour);
  // Text broken at spaces into lines no wider than the box, and at '\n', each line centred,
  // from the top of the box down; lines that do not fit the box's height are left out.
  void wrapped_text(int x, int y, int width, int height, const std::string& utf8, FontStyle style,
                    Colour colour);

 private:
  const ChartFonts& fonts_;
};

// An opaque width x height image, white at first.
class ImageCanvas : public ChartCanvas {
 public:
  ImageCanvas(const ChartFonts& fonts, int width, int height);
  void fill_rect(int x, int y, int width, int height, Colour colour) override;
  void line(int x0, int y0, int x1, int y1, Colour colour) override;
  void text(double x, double y, const std::string& utf8, FontStyle style, Colour colour,
            bool upward) override;
  const ArgbImage& image() const { return image_; }

 private:
  void blend(int x, int y, Colour colour, unsigned coverage);
  ArgbImage image_;
};

// SVG markup of a width x height drawing.
class SvgCanvas : public ChartCanvas {
 public:
  SvgCanvas(const ChartFonts& fonts, int width, int height, const std::string& title);
  void fill_rect(int x, int y, int width, int height, Colour colour) override;
  void line(int x0, int y0, int x1, int y1, Colour colour) override;
  void text(double x, double y, const std::string& utf8, FontStyle style, Colour colour,
            bool upward) override;
  // The whole document.
  std::string markup() const { return body_ + "</svg>\n"; }

 private:
  std::string body_;
};

}  // namespace zsprite::cli
