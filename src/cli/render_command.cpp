// zsprite render: a set's pictures drawn by the engine into one image.
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "cli.h"
#include "colour565.h"
#include "command.h"
#include "input_file.h"
#include "output_file.h"
#include "image_files.h"
#include "zsprite/draw_params.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace zsprite::cli {
namespace {

constexpr const char* footer =
    "Draws with the engine (5-6-5 mode). 'C' pictures are drawn onto the key colour 0x001F, which\n"
    "then shows the background; 'M' masks are drawn as solid black (white on a dark background).\n"
    "--flip, --scale and --rotate turn each picture about its hot spot, in that order, and its\n"
    "cell grows to hold it; --opacity and --modulate apply to A, C, Q and X sets only.";

// Sheet layout, in pixels: every cell is as wide and tall as the largest picture needs.
constexpr int pad = 6;
constexpr int digit_scale = 2;
constexpr int label_height = 5 * digit_scale + 2;
constexpr int sheet_width_goal = 1024;
constexpr int sheet_limit = 32767;  // the clip window refuses columns and rows beyond 32768
constexpr uint16_t grid_colour = 0x8410, box_colour = 0xF81F, origin_colour = 0xF800;
constexpr uint16_t checker_light = 0xEF7D, checker_dark = 0xC618;
constexpr int checker_square = 8;

// Digits 0-9, 3 columns by 5 rows, top row in the high bits.
constexpr uint16_t digit_glyphs[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                       0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

struct RenderOptions {
  std::string set, palette, output;
  std::string background_text;
  bool grid = false;
  int pic = 0;
  bool has_background = false;
  uint16_t background = 0;
  std::string flip, scale_text, modulate_text;
  double rotate = 0;
  std::optional<int> opacity;  // 32 when not given
  TDrawParams params;  // the matrix, opacity and modulation made from the options above
};

// The 5-6-5 colour of "RRGGBB" or "#RRGGBB"; false when the text is not six hex digits.
bool parse_rgb(std::string text, unsigned* rgb);

bool parse_background(const std::string& text, uint16_t* colour) {
  unsigned rgb = 0;
  if (!parse_rgb(text, &rgb)) return false;
  *colour = to565_nearest(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return true;
}

// "SX" or "SX,SY": scales from 1/64 to 64.
bool parse_scale(const std::string& text, double* sx, double* sy) {
  auto number = [](const std::string& part, double* value) {
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), *value);
    return ec == std::errc() && end == part.data() + part.size() && *value >= 1.0 / 64 &&
           *value <= 64;
  };
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return number(text, sx) && (*sy = *sx, true);
  return number(text.substr(0, comma), sx) && number(text.substr(comma + 1), sy);
}

// "RRGGBB" or "#RRGGBB" as three bytes; false when the text is not six hex digits.
bool parse_rgb(std::string text, unsigned* rgb) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *rgb, 16);
  return text.size() == 6 && ec == std::errc() && end == text.data() + text.size();
}

// The draw every picture gets: flipped, then scaled, then turned, each about the hot spot.
TDrawParams draw_params_of(const RenderOptions& options) {
  TDrawParams params;
  double sx = 1, sy = 1;
  if (!options.scale_text.empty()) parse_scale(options.scale_text, &sx, &sy);
  params.inverse = transform_flip(options.flip.find('x') != std::string::npos,
                                  options.flip.find('y') != std::string::npos) *
                   transform_scale(sx, sy) * transform_rotate(options.rotate);
  params.opacity = static_cast<uint8_t>(options.opacity.value_or(32));
  unsigned rgb = 0xFFFFFF;
  if (!options.modulate_text.empty()) parse_rgb(options.modulate_text, &rgb);
  params.modulate_r = static_cast<uint8_t>(rgb >> 16);
  params.modulate_g = static_cast<uint8_t>(rgb >> 8);
  params.modulate_b = static_cast<uint8_t>(rgb);
  return params;
}

// The destination pixels a transformed picture can cover, relative to its hot spot: a pixel
// is drawn when its centre maps into the picture, so the box holds the centres that lie inside
// the picture's rectangle carried forward by the matrix.
struct Box {
  int32_t left = 0, top = 0, dx = 0, dy = 0;
};

// floor(value / 131072): the picture pixel of a doubled, 16.16 coordinate.
int64_t floor_div(int64_t value) {
  return value >= 0 ? value / 131072 : -((-value + 131071) / 131072);
}

Box transformed_box(const TPic& pic, bool applies_offsets, const TTransform& inverse) {
  const double ox = applies_offsets ? pic.ox : 0, oy = applies_offsets ? pic.oy : 0;
  // inverse maps destination offsets (in pixels from the hot spot) to picture offsets; its
  // inverse carries the picture's corners forward.
  const double a = inverse.xx / 65536.0, b = inverse.xy / 65536.0, c = inverse.yx / 65536.0,
               d = inverse.yy / 65536.0;
  const double det = a * d - b * c;
  if (det == 0 || pic.dx == 0 || pic.dy == 0) return {};
  double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  for (double px : {ox, ox + pic.dx})
    for (double py : {oy, oy + pic.dy}) {
      const double x = (d * px - b * py) / det, y = (a * py - c * px) / det;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  // pixel X is covered when X + 0.5 lies in [min, max); the box is taken a little wide for
  // the rounding above, then its edges that no pixel reaches are cut off by the draw's rule.
  constexpr double slack = 1e-3;
  Box box;
  box.left = static_cast<int32_t>(std::ceil(min_x - 0.5 - slack));
  box.top = static_cast<int32_t>(std::ceil(min_y - 0.5 - slack));
  box.dx = static_cast<int32_t>(std::ceil(max_x - 0.5 + slack)) - box.left;
  box.dy = static_cast<int32_t>(std::ceil(max_y - 0.5 + slack)) - box.top;
  // whether the pixel at (X, Y) from the hot spot takes a picture pixel, exactly as drawn
  auto reaches = [&](int64_t X, int64_t Y) {
    const int64_t u = 2 * X + 1, v = 2 * Y + 1;
    const int64_t i =
        floor_div(int64_t{inverse.xx} * u + int64_t{inverse.xy} * v) - static_cast<int64_t>(ox);
    const int64_t j =
        floor_div(int64_t{inverse.yx} * u + int64_t{inverse.yy} * v) - static_cast<int64_t>(oy);
    return i >= 0 && i < pic.dx && j >= 0 && j < pic.dy;
  };
  auto column_reached = [&](int32_t X) {
    for (int32_t Y = box.top; Y < box.top + box.dy; ++Y)
      if (reaches(X, Y)) return true;
    return false;
  };
  auto row_reached = [&](int32_t Y) {
    for (int32_t X = box.left; X < box.left + box.dx; ++X)
      if (reaches(X, Y)) return true;
    return false;
  };
  while (box.dx > 0 && !column_reached(box.left)) ++box.left, --box.dx;
  while (box.dx > 0 && !column_reached(box.left + box.dx - 1)) --box.dx;
  while (box.dy > 0 && !row_reached(box.top)) ++box.top, --box.dy;
  while (box.dy > 0 && !row_reached(box.top + box.dy - 1)) --box.dy;
  if (box.dx <= 0 || box.dy <= 0) return {};
  return box;
}

class Sheet {
 public:
  Sheet(TLayer& layer, const RenderOptions& options) : layer_(layer), options_(options) {
    for (int32_t y = 0; y < layer.dy; ++y)
      for (int32_t x = 0; x < layer.dx; ++x) pixel(x, y) = background_at(x, y);
  }

  uint16_t& pixel(int32_t x, int32_t y) { return layer_.data[y * (layer_.pitch / 2) + x]; }

  uint16_t background_at(int32_t x, int32_t y) const {
    if (options_.has_background) return options_.background;
    return ((x / checker_square + y / checker_square) & 1) ? checker_dark : checker_light;
  }

  bool dark() const {
    uint16_t b = options_.has_background ? options_.background : checker_dark;
    return (b >> 11) * 8 + ((b >> 5) & 0x3F) * 4 + (b & 0x1F) * 8 < 3 * 128;
  }

  void fill(int32_t x, int32_t y, int32_t dx, int32_t dy, uint16_t colour) {
    for (int32_t row = std::max(y, 0); row < std::min(y + dy, layer_.dy); ++row)
      for (int32_t col = std::max(x, 0); col < std::min(x + dx, layer_.dx); ++col)
        pixel(col, row) = colour;
  }

  void number(int32_t x, int32_t y, unsigned n) {
    const uint16_t ink = dark() ? 0xFFFF : 0x0000;
    std::string digits = std::to_string(n);
    for (char d : digits) {
      uint16_t glyph = digit_glyphs[d - '0'];
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (glyph >> (14 - row * 3 - col) & 1)
            fill(x + col * digit_scale, y + row * digit_scale, digit_scale, digit_scale, ink);
      x += 4 * digit_scale;
    }
  }

  void outline(int32_t x, int32_t y, int32_t dx, int32_t dy, uint16_t colour) {
    fill(x, y, dx, 1, colour);
    fill(x, y + dy - 1, dx, 1, colour);
    fill(x, y, 1, dy, colour);
    fill(x + dx - 1, y, 1, dy, colour);
  }

 private:
  TLayer& layer_;
  const RenderOptions& options_;
};

// Draws picture n, transformed, with its box's top-left at (left, top), inside the cell given
// as the clip.
void draw_one(Sheet& sheet, TLayer& layer, const TPicSet& set, uint16_t n,
              const TPalette16* palette, int32_t left, int32_t top, const RenderOptions& options) {
  const Encoding& encoding = *find_encoding(set.pic_type);
  const TPic& pic = set.pics[n - 1u];
  const Box box = transformed_box(pic, encoding.applies_offsets, options.params.inverse);
  const int32_t x = left - box.left, y = top - box.top;  // the hot spot
  if (encoding.draws_bytes) {
    if (box.dx <= 0 || box.dy <= 0) return;
    // The mask's destination is one byte per column: drawn into a scratch layer, then shown.
    auto bytes = create_layer(box.dx, box.dy);
    clear_layer(bytes.get(), 0);
    draw_pic_ex(bytes.get(), -box.left, -box.top, &set, n, nullptr, options.params);
    const uint16_t ink = sheet.dark() ? 0xFFFF : 0x0000;
    for (int32_t r = 0; r < box.dy; ++r) {
      const uint8_t* row = reinterpret_cast<const uint8_t*>(bytes->data) + r * bytes->pitch;
      for (int32_t c = 0; c < box.dx; ++c)
        if (row[c] == 0xFF) sheet.pixel(left + c, top + r) = ink;
    }
  } else if (set.pic_type == 'C') {
    // 'C' stores only onto key_colour, which the cell is filled with; what stays of it shows the
    // background. The letter is asked since the table of encodings has no field for that rule.
    sheet.fill(left, top, box.dx, box.dy, key_colour);
    draw_pic_ex(&layer, x, y, &set, n, palette, options.params);
    for (int32_t r = top; r < top + box.dy; ++r)
      for (int32_t c = left; c < left + box.dx; ++c)
        if (sheet.pixel(c, r) == key_colour) sheet.pixel(c, r) = sheet.background_at(c, r);
  } else {
    draw_pic_ex(&layer, x, y, &set, n, palette, options.params);
  }
  if (options.grid) {
    sheet.outline(left - 1, top - 1, box.dx + 2, box.dy + 2, box_colour);
    const TClip& cell = *layer.clip;
    for (int32_t d = -2; d <= 2; ++d) {
      if (x + d >= cell.x && x + d < cell.x + cell.dx && y >= cell.y && y < cell.y + cell.dy)
        sheet.pixel(x + d, y) = origin_colour;
      if (y + d >= cell.y && y + d < cell.y + cell.dy && x >= cell.x && x < cell.x + cell.dx)
        sheet.pixel(x, y + d) = origin_colour;
    }
  }
}

// How the pictures are laid out: cells of one size, in rows of `columns`.
struct SheetLayout {
  int32_t count = 0;  // pictures drawn
  int32_t label = 0;  // the height of the number above each picture, 0 for one picture alone
  int32_t cell_dx = 0, cell_dy = 0;
  int32_t columns = 1, rows = 1;
  int64_t dx() const { return int64_t{columns} * cell_dx; }
  int64_t dy() const { return int64_t{rows} * cell_dy; }
};

// Every cell as wide and tall as the largest transformed picture needs (with --pic, that
// picture); about as many columns as rows, but no wider than the sheet's goal.
SheetLayout sheet_layout(const TPicSet& set, int pic, const TTransform& inverse) {
  const bool offsets = find_encoding(set.pic_type)->applies_offsets;
  SheetLayout layout;
  layout.count = pic ? 1 : set.pic_count;
  layout.label = pic ? 0 : label_height;
  if (pic) {
    const Box box = transformed_box(set.pics[pic - 1], offsets, inverse);
    layout.cell_dx = box.dx + 2 * pad;
    layout.cell_dy = box.dy + 2 * pad;
  } else {
    int64_t max_dx = 1, max_dy = 1;
    for (const TPic& each : set.pics) {
      const Box box = transformed_box(each, offsets, inverse);
      max_dx = std::max<int64_t>(max_dx, box.dx);
      max_dy = std::max<int64_t>(max_dy, box.dy);
    }
    const int32_t label_dx =
        static_cast<int32_t>(std::to_string(layout.count).size()) * 4 * digit_scale;
    layout.cell_dx = static_cast<int32_t>(std::max<int64_t>(max_dx, label_dx) + 2 * pad);
    layout.cell_dy = static_cast<int32_t>(max_dy + 2 * pad + layout.label);
  }
  while (layout.columns * layout.columns < layout.count) ++layout.columns;
  layout.columns =
      std::max<int32_t>(1, std::min(layout.columns, sheet_width_goal / layout.cell_dx));
  layout.rows = (layout.count + layout.columns - 1) / layout.columns;
  return layout;
}

// The sheet drawn: each cell clips its picture, with its number above it (and its lines with
// --grid) unless one picture is drawn alone.
std::unique_ptr<TLayer> draw_sheet(const TPicSet& set, const TPalette16* palette,
                                   const SheetLayout& layout, const RenderOptions& options) {
  auto layer = create_layer(static_cast<int32_t>(layout.dx()), static_cast<int32_t>(layout.dy()));
  Sheet sheet(*layer, options);
  TClip cell{};
  layer->clip = &cell;
  for (int32_t k = 0; k < layout.count; ++k) {
    const uint16_t n = static_cast<uint16_t>(options.pic ? options.pic : k + 1);
    cell = {k % layout.columns * layout.cell_dx, k / layout.columns * layout.cell_dy,
            layout.cell_dx, layout.cell_dy};
    if (options.grid && !options.pic) sheet.outline(cell.x, cell.y, cell.dx, cell.dy, grid_colour);
    if (!options.pic) sheet.number(cell.x + pad, cell.y + pad / 2, n);
    draw_one(sheet, *layer, set, n, palette, cell.x + pad, cell.y + pad + layout.label, options);
  }
  layer->clip = nullptr;
  return layer;
}

// The letters of the encodings that opacity and modulation apply to: "A, C, Q, X".
std::string colour_encoding_letters() {
  std::string letters;
  for (const Encoding& e : encodings()) {
    if (!e.takes_colour) continue;
    if (!letters.empty()) letters += ", ";
    letters += e.letter;
  }
  return letters;
}

// The layer's 5-6-5 pixels as an image in `format`.
bool encode_layer(const TLayer& layer, const std::string& format, std::vector<uint8_t>* encoded,
                  std::string* error) {
  MemoryBitmap16 bitmap(layer.data, layer.dx, layer.dy, layer.pitch);
  return encode_image(viewable(bitmap), format, encoded, error);
}

int render(RenderOptions& options, const Context& context) {
  if (!options.background_text.empty()) {
    options.has_background = parse_background(options.background_text, &options.background);
  }
  options.params = draw_params_of(options);
  std::string error;
  auto fail = [&](const std::string& why) { return context.failure(why); };

  const std::string format = image_format_for(options.output);
  if (format.empty())
    return context.usage_error(
        "-o " + options.output +
        ": the extension names no image format that can be written (" + writable_image_extensions +
        ")");
  const std::string set_name = input_name(options.set);
  ScopedColourMode mode(true);  // 'A' colour words stay as stored, palettes too
  std::vector<uint8_t> bytes;
  if (!read_input(options.set, context.in, &bytes, &error)) return fail(error);
  std::unique_ptr<TPicSet> set = load_pics_from_memory(std::move(bytes), set_name, &error);
  if (!set) return fail(error);

  const bool indexed = encoding_reads_palette(set->pic_type);
  TPalette16 palette{};
  if (indexed) {
    std::string path;
    if (!palette_file_for(options.set, options.palette, set->pic_type, &path, &error))
      return context.usage_error(error);
    if (!read_palette_file(path, context.in, &palette, &error)) return fail(error);
  }
  // The colour effects need colours; the engine's refusal would name neither option nor set.
  if (const Encoding* encoding = find_encoding(set->pic_type); encoding && !encoding->takes_colour)
    for (const auto& [option, given] : {std::pair{"--opacity", options.opacity.has_value()},
                                        std::pair{"--modulate", !options.modulate_text.empty()}})
      if (given)
        return fail(set_name + ": " + option + " applies to sets with colours (" +
                    colour_encoding_letters() + "), and this set's encoding is '" +
                    static_cast<char>(set->pic_type) + "'");
  if (options.pic > set->pic_count)
    return fail(set_name + ": --pic " + std::to_string(options.pic) + ", but the set holds " +
                std::to_string(set->pic_count) + " pictures");
  if (set->pic_count == 0) return fail(set_name + ": the set holds no pictures");

  const SheetLayout layout = sheet_layout(*set, options.pic, options.params.inverse);
  if (layout.dx() > sheet_limit || layout.dy() > sheet_limit)
    return fail(set_name + ": a sheet of " + std::to_string(layout.dx()) + "x" +
                std::to_string(layout.dy()) +
                " pixels is too large to draw; render single pictures with --pic N");
  std::unique_ptr<TLayer> layer;
  try {
    layer = draw_sheet(*set, indexed ? &palette : nullptr, layout, options);
  } catch (const EPicException& e) {  // colour effects on a set that has no colours
    return fail(set_name + ": " + e.what());
  }

  std::vector<uint8_t> encoded;
  if (!encode_layer(*layer, format, &encoded, &error)) return fail(options.output + ": " + error);
  if (!write_outputs({{options.output, &encoded}}, context.out, &error)) return fail(error);
  // with the image on standard output, the line saying so goes to stderr
  (options.output == "-" ? context.err : context.out)
      << "wrote " << options.output << ": " << layer->dx << "x" << layer->dy << ", " << layout.count
      << (layout.count == 1 ? " picture\n" : " pictures\n");
  return exit_ok;
}

class RenderCommand : public Command {
 public:
  const char* name() const override { return "render"; }
  const char* description() const override {
    return "Draws a set's pictures into one numbered contact sheet, or one picture alone";
  }

  void define(CLI::App& app) override {
    RenderOptions& o = options_;
    app.add_option("SET.gmx", o.set, "The set drawn; - for standard input")
        ->required()
        ->type_name("");
    app.add_option("-p,--palette", o.palette,
                   "Colours of C, Q, X sets (default: the .p16 of the same name beside the set)")
        ->type_name("PALETTE.p16");
    app.add_option("--background", o.background_text,
                   "A plain background instead of the checkerboard")
        ->type_name("RRGGBB")
        ->check(CLI::Validator(
            [](std::string& text) {
              uint16_t colour;
              return parse_background(text, &colour) ? std::string()
                                                     : "needs six hex digits RRGGBB";
            },
            ""));
    app.add_flag(
        "--grid", o.grid,
        "Cell lines, each picture's box, and its origin (the drawing position) as a red cross");
    app.add_option("--flip", o.flip, "Mirror each picture about its hot spot")
        ->type_name("x|y|xy")
        ->check(CLI::IsMember({"x", "y", "xy"}).description(""));
    app.add_option("--scale", o.scale_text,
                   "Scale each picture about its hot spot, SX across and SY down (1/64 to 64; "
                   "nearest pixel)")
        ->type_name("SX[,SY]")
        ->check(CLI::Validator(
            [](std::string& text) {
              double sx, sy;
              return parse_scale(text, &sx, &sy) ? std::string()
                                                 : "needs SX or SX,SY, numbers from 0.015625 to 64";
            },
            ""));
    app.add_option("--rotate", o.rotate, "Turn each picture DEG degrees counter-clockwise")
        ->type_name("DEG")
        ->check(CLI::Validator(
            [](std::string& text) {
              double degrees = 0;
              auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), degrees);
              return ec == std::errc() && end == text.data() + text.size() &&
                             std::abs(degrees) <= 36000
                         ? std::string()
                         : "needs a number of degrees from -36000 to 36000";
            },
            ""));
    app.add_option("--opacity", o.opacity, "Draw at N 32nds of full opacity (A, C, Q, X)")
        ->type_name("N")
        ->check(whole_number(0, 32));
    app.add_option("--modulate", o.modulate_text,
                   "Multiply each colour channel by (M + 1) / 256, M its byte here (A, C, Q, X)")
        ->type_name("RRGGBB")
        ->check(CLI::Validator(
            [](std::string& text) {
              unsigned rgb;
              return parse_rgb(text, &rgb) ? std::string() : "needs six hex digits RRGGBB";
            },
            ""));
    app.add_option("--pic", o.pic, "Only picture N, with a 6-pixel margin and no number")
        ->type_name("N")
        ->check(whole_number(1, 0xFFFF));
    app.add_option(
           "-o,--output", o.output,
           "The image written, in the format of its extension (.png, .bmp, .jpg, .ppm, .tga; PNG "
           "without one); - for PNG on standard output")
        ->type_name("OUT.png")
        ->required();
    app.footer(footer);
  }

  int run(const Context& context) override { return render(options_, context); }

 private:
  RenderOptions options_;
};

}  // namespace

std::unique_ptr<Command> make_render_command() { return std::make_unique<RenderCommand>(); }

}  // namespace zsprite::cli
