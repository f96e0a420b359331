// The chart's canvases: text measured and drawn with stb_truetype, an image and SVG markup.
#include "chart_canvas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace zsprite::cli {
namespace {

// Tried in this order for each face separately. The file name is appended as it is, so every entry
// needs its closing slash.
constexpr const char* font_dirs[] = {"/usr/share/fonts/truetype/dejavu/",
                                     "/usr/local/share/fonts/truetype/dejavu/",
                                     "/usr/share/fonts/TTF/"};

// The code points of UTF-8 text; a byte that starts no valid sequence stands for itself.
std::vector<int> code_points(const std::string& utf8) {
  std::vector<int> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow. Anything below 0xC0, a stray continuation byte
    // included, counts as one by itself.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence that would run past the end of the text is not read: in 3 bytes, a lead at index
    // 1 that wants 2 more gives 3 >= 3 and stands for itself. With extra at 0 the test cannot
    // hold.
    if (i + extra >= utf8.size() + (extra ? 0 : 1)) extra = 0;
    // The mask keeps the payload bits of the lead byte, 0x1F, 0x0F or 0x07 for 1, 2 or 3 bytes to
    // follow. The bytes C3 A9 give 3, then 3 << 6 | 0x29 = 0xE9.
    int value = extra ? c & (0x3F >> extra) : c;
    for (int k = 1; k <= extra; ++k) value = value << 6 | (utf8[i + k] & 0x3F);
    out.push_back(value);
    i += 1 + extra;
  }
  return out;
}

std::string hex(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Two decimals always leave a point in the text, so the stripping of zeros stops there and cannot
// eat into whole numbers: 100 goes from "100.00" to "100." to "100", and 12.5 stays "12.5".
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// Works on single bytes, which is fine for UTF-8 because the bytes of longer sequences are all
// 0x80 or above and match none of the cases.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// stb_truetype keeps a pointer into the font's bytes instead of copying them, so file must not
// change or go away while info is in use. The three metrics are in font units and need the scale
// of a pixel size.
struct ChartFonts::Face {
  std::vector<uint8_t> file;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, line_gap = 0;
};

// Gives both faces or nothing: if either is missing, error is set and the half-loaded object is
// dropped with the null return.
std::unique_ptr<ChartFonts> ChartFonts::load(std::string* error) {
  std::unique_ptr<ChartFonts> fonts(new ChartFonts());
  for (auto [name, face] : {std::pair{"DejaVuSans.ttf", &fonts->regular_},
                            std::pair{"DejaVuSans-Bold.ttf", &fonts->bold_}}) {
    for (const char* dir : font_dirs) {
      std::ifstream in(std::string(dir) + name, std::ios::binary);
      if (!in) continue;
      auto f = std::make_unique<Face>();
      f->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // A file that is there but does not parse as a font is passed over like a missing one, and
      // the next folder is tried.
      if (!stbtt_InitFont(&f->info, f->file.data(), stbtt_GetFontOffsetForIndex(f->file.data(), 0)))
        continue;
      stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->line_gap);
      *face = std::move(f);
      break;
    }
    if (!*face) {
      *error = std::string("no font for the chart's text: ") + name +
               " is in none of the font folders (Debian: apt-get install fonts-dejavu-core)";
      return nullptr;
    }
  }
  return fonts;
}

// Defined here because deleting a Face needs its full definition, which only this source has.
ChartFonts::~ChartFonts() = default;

// No null test is needed, as load() hands out an object only once both faces are set.
const ChartFonts::Face& ChartFonts::face(FontStyle style) const {
  return style.bold ? *bold_ : *regular_;
}

// The width in pixels, not rounded, with the kerning between neighbours included. The last
// character has no neighbour, so its own advance ends the sum.
double ChartFonts::advance(const std::string& utf8, FontStyle style) const {
  const Face& f = face(style);
  const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, float(style.pixels));
  const std::vector<int> points = code_points(utf8);
  double width = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&f.info, points[i], &advance, &bearing);
    width += advance * scale;
    if (i + 1 < points.size())
      width += stbtt_GetCodepointKernAdvance(&f.info, points[i], points[i + 1]) * scale;
  }
  return width;
}

double ChartFonts::ascent(FontStyle style) const {
  const Face& f = face(style);
  return f.ascent * stbtt_ScaleForMappingEmToPixels(&f.info, float(style.pixels));
}

// The font gives the descent as a negative number below the baseline; the sign is turned so that
// ascent plus descent is the height of a line.
double ChartFonts::descent(FontStyle style) const {
  const Face& f = face(style);
  return -f.descent * stbtt_ScaleForMappingEmToPixels(&f.info, float(style.pixels));
}

// Returns one coverage byte per pixel, 0 to 255, row after row, with the size and the baseline's
// row in the out parameters. The size is rounded up with a little to spare, because glyphs placed
// at fractions of a pixel can spill over.
std::vector<uint8_t> ChartFonts::rasterise(const std::string& utf8, FontStyle style, int* width,
                                           int* height, int* baseline) const {
  const Face& f = face(style);
  const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, float(style.pixels));
  *baseline = static_cast<int>(std::ceil(ascent(style)));
  *height = *baseline + static_cast<int>(std::ceil(descent(style))) + 1;
  *width = static_cast<int>(std::ceil(advance(utf8, style))) + 2;
  std::vector<uint8_t> coverage(size_t(*width) * size_t(*height), 0);
  const std::vector<int> points = code_points(utf8);
  float pen = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&f.info, points[i], &advance, &bearing);
    // The pen's fraction goes into the glyph's shape and its whole part into the position: at
    // 12.25 the glyph is drawn shifted by 0.25 and placed from column 12.
    const float shift = pen - std::floor(pen);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(&f.info, points[i], scale, scale, shift, 0, &x0, &y0, &x1,
                                        &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // A space has an empty box: nothing is drawn and only the pen moves on.
    if (gw > 0 && gh > 0) {
      std::vector<uint8_t> glyph(size_t(gw) * size_t(gh));
      stbtt_MakeCodepointBitmapSubpixel(&f.info, glyph.data(), gw, gh, gw, scale, scale, shift, 0,
                                        points[i]);
      // y0 counts from the baseline and is negative above it, so with the baseline at row 10 and
      // y0 = -7 the glyph starts at row 3.
      const int left = static_cast<int>(std::floor(pen)) + x0, top = *baseline + y0;
      for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
          const int cx = left + x, cy = top + y;
          if (cx < 0 || cy < 0 || cx >= *width || cy >= *height) continue;
          uint8_t& c = coverage[size_t(cy) * size_t(*width) + size_t(cx)];
          // Neighbouring glyphs may overlap, so coverage is added and held at 255: 200 and 100
          // give 255, where a plain byte would wrap to 44.
          c = static_cast<uint8_t>(std::min(255, c + glyph[size_t(y) * size_t(gw) + size_t(x)]));
        }
    }
    // These are the same steps that advance() sums up for the bitmap's width, so a change to one
    // has to be made in the other, or the text is cut off.
    pen += advance * scale;
    if (i + 1 < points.size())
      pen += stbtt_GetCodepointKernAdvance(&f.info, points[i], points[i + 1]) * scale;
  }
  return coverage;
}

void ChartCanvas::text_in_box(int x, int y, int width, int height, Align align,
                              const std::string& utf8, FontStyle style, Colour colour) {
  const double w = fonts_.advance(utf8, style);
  // With x = 10, width = 100 and a text 40 wide, centred text starts at 40. A text wider than the
  // box is not cut; when centred it sticks out on both sides.
  const double start = align == Align::start    ? x
                       : align == Align::centre ? x + (width - w) / 2
                                                : x + width - w;
  const double a = fonts_.ascent(style), d = fonts_.descent(style);
  // Centres the line's full height and then goes down by the ascent to the baseline: height 20,
  // ascent 11 and descent 3 put it at y + 3 + 11.
  text(std::round(start), std::round(y + (height - (a + d)) / 2 + a), utf8, style, colour);
}

void ChartCanvas::text_up_in_box(int turn_x, int turn_y, int x, int y, int width, int height,
                                 const std::string& utf8, FontStyle style, Colour colour) {
  // Along the turned text u = turn_y - page y, across it v = page x - turn_x.
  const double w = fonts_.advance(utf8, style);
  const double a = fonts_.ascent(style), d = fonts_.descent(style);
  // The box is given in the turned frame, with x and width along the text. From turn_y = 300, a
  // text 80 long in a box with x = 0 and width 200 has u = 60 and starts at page y 240, reading
  // upwards from there.
  const double u = x + (width - w) / 2, v = y + (height - (a + d)) / 2 + a;
  text(std::round(turn_x + v), std::round(turn_y - u), utf8, style, colour, true);
}

void ChartCanvas::wrapped_text(int x, int y, int width, int height, const std::string& utf8,
                               FontStyle style, Colour colour) {
  std::vector<std::string> lines;
  size_t from = 0;
  // The test includes the end of the text, so a closing newline adds an empty line and an empty
  // text still gives one.
  while (from <= utf8.size()) {
    const size_t end = std::min(utf8.find('\n', from), utf8.size());
    const std::string paragraph = utf8.substr(from, end - from);
    std::string line;
    size_t at = 0;
    while (at <= paragraph.size()) {
      size_t space = std::min(paragraph.find(' ', at), paragraph.size());
      const std::string word = paragraph.substr(at, space - at);
      const std::string longer = line.empty() ? word : line + " " + word;
      // A line breaks only before a word, and never while it is empty, so a single word wider than
      // the box keeps a line to itself and is not split.
      if (!line.empty() && fonts_.advance(longer, style) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
      at = space + 1;
    }
    lines.push_back(line);
    from = end + 1;
  }
  const double a = fonts_.ascent(style), d = fonts_.descent(style);
  const int step = static_cast<int>(std::ceil(a + d));
  // Only lines that fit whole are drawn and the rest are dropped: a height of 50 with a step of 16
  // shows 3. The block starts at the top of the box and is not centred in height.
  for (size_t k = 0; k < lines.size() && int(k + 1) * step <= height; ++k) {
    // Leading and doubled spaces are kept by the measure, not by the lines' ends.
    std::string shown = lines[k];
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    text_in_box(x, y + int(k) * step, width, step, Align::centre, shown, style, colour);
  }
}

ImageCanvas::ImageCanvas(const ChartFonts& fonts, int width, int height)
    : ChartCanvas(fonts), image_(width, height, argb(255, 255, 255)) {}

// Mixes the colour over what is there in proportion to coverage. Pixels outside the image are
// skipped, so text may run over the edge.
void ImageCanvas::blend(int x, int y, Colour colour, unsigned coverage) {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || coverage == 0) return;
  Argb& p = image_.row(y)[x];
  // Adding 127 rounds to the nearest value, and full coverage gives exactly the new colour. Black
  // over white at coverage 128 gives (255 * 127 + 127) / 255 = 127.
  auto mix = [coverage](int under, int over) {
    return static_cast<int>((unsigned(under) * (255 - coverage) + unsigned(over) * coverage + 127) /
                            255);
  };
  p = argb(mix(red(p), colour.r), mix(green(p), colour.g), mix(blue(p), colour.b));
}

void ImageCanvas::fill_rect(int x, int y, int width, int height, Colour colour) {
  // Clipped to the image first; a rectangle wholly outside leaves empty ranges and draws nothing.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, image_.width), y1 = std::min(y + height, image_.height);
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) image_.row(j)[i] = argb(colour.r, colour.g, colour.b);
}

// For horizontal and vertical lines only, as x1 is not read when the two y differ. Both ends are
// included: from x 3 to 7 is 5 pixels, in either direction.
void ImageCanvas::line(int x0, int y0, int x1, int y1, Colour colour) {
  if (y0 == y1)
    fill_rect(std::min(x0, x1), y0, std::abs(x1 - x0) + 1, 1, colour);
  else
    fill_rect(x0, std::min(y0, y1), 1, std::abs(y1 - y0) + 1, colour);
}

void ImageCanvas::text(double x, double y, const std::string& utf8, FontStyle style,
                       Colour colour, bool upward) {
  int width = 0, height = 0, baseline = 0;
  const std::vector<uint8_t> coverage = fonts().rasterise(utf8, style, &width, &height, &baseline);
  const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
  for (int v = 0; v < height; ++v)
    for (int u = 0; u < width; ++u) {
      const unsigned c = coverage[size_t(v) * size_t(width) + size_t(u)];
      // Turned a quarter to the left: the text's columns run up the page from py, and its rows run
      // to the right, with the baseline's row landing on column px.
      if (upward)
        blend(px - baseline + v, py - u, colour, c);
      else
        blend(px + u, py - baseline + v, colour, c);
    }
}

// The svg element is left open, because the drawing methods append to body_. Later shapes cover
// earlier ones, so the order of the calls is the order of the layers.
SvgCanvas::SvgCanvas(const ChartFonts& fonts, int width, int height, const std::string& title)
    : ChartCanvas(fonts) {
  body_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
          "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
          "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\">\n<title>" +
          escaped(title) + "</title>\n";
}

void SvgCanvas::fill_rect(int x, int y, int width, int height, Colour colour) {
  body_ += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
           hex(colour) + "\"/>\n";
}

// The square caps add half a pixel at each end, so x 3 to 7 is drawn from 3.5 to 7.5 and covers 3
// to 8, the same 5 pixels as in the image.
void SvgCanvas::line(int x0, int y0, int x1, int y1, Colour colour) {
  // Through the middle of the pixels, as the image's one-pixel lines cover them.
  body_ += "<line x1=\"" + number(x0 + 0.5) + "\" y1=\"" + number(y0 + 0.5) + "\" x2=\"" +
           number(x1 + 0.5) + "\" y2=\"" + number(y1 + 0.5) + "\" stroke=\"" + hex(colour) +
           "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
}

// Takes the same start on the baseline as the image's text, and the turn is about that point, so
// both canvases place upward text alike. Spaces are preserved, since SVG would otherwise fold
// doubled ones and the text would be narrower than measured.
void SvgCanvas::text(double x, double y, const std::string& utf8, FontStyle style, Colour colour,
                     bool upward) {
  body_ += "<text x=\"" + number(x) + "\" y=\"" + number(y) +
           "\" font-family=\"DejaVu Sans\" font-size=\"" + std::to_string(style.pixels) + "\"" +
           (style.bold ? " font-weight=\"bold\"" : "") + " fill=\"" + hex(colour) + "\"" +
           (upward ? " transform=\"rotate(-90 " + number(x) + " " + number(y) + ")\"" : "") +
           " xml:space=\"preserve\">" + escaped(utf8) + "</text>\n";
}

}  // namespace zsprite::cli
