// zsprite pack: a picture set from images.
#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"
#include "image_import.h"
#include "input_file.h"
#include "output_file.h"
#include "progress_line.h"
#include "quantize.h"
#include "zsprite/encodings.h"
#include "zsprite/pic_writer.h"

namespace zsprite::cli {
namespace {

constexpr const char* footer =
    "Images are PNG, BMP, GIF, JPEG, TGA, PNM or PSD files, one picture per image in the order\n"
    "given. Without --offset an image's text key hotspot=X,Y gives ox,oy = -X,-Y, else 0,0.\n"
    "'Q' keeps index 0 for transparency and maps colours to 1..255. An option that does not\n"
    "apply to the encoding is a usage error.";

// Pixels whose alpha is above this are opaque (inside, for the mask encodings), in every
// encoding that keeps no alpha.
constexpr int default_threshold = 127;

bool keeps_alpha(const Encoding& e) { return e.grammar == Grammar::alpha_runs; }
bool is_mask(const Encoding& e) { return e.grammar == Grammar::mask_runs; }

// The letters of the encodings `picked` takes, in the table's order, joined by `between` but
// the last two by `last`: "C, Q and X".
template <class Picked>
std::string encoding_letters(Picked picked, const char* between = ", ", const char* last = " and ") {
  std::vector<char> letters;
  for (const Encoding& e : encodings())
    if (picked(e)) letters.push_back(e.letter);
  std::string text;
  for (size_t k = 0; k < letters.size(); ++k) {
    if (k > 0) text += k + 1 == letters.size() ? last : between;
    text += letters[k];
  }
  return text;
}

std::string palette_letters(const char* last = " and ") {
  return encoding_letters([](const Encoding& e) { return e.reads_palette; }, ", ", last);
}

std::string threshold_letters(const char* last = " and ") {
  return encoding_letters([](const Encoding& e) { return !keeps_alpha(e); }, ", ", last);
}

struct PackOptions {
  std::string encoding_letter;
  char encoding = 0;
  std::string palette_in, palette_out, output;
  bool dither = false;
  std::optional<int> threshold;
  std::string offset_text;
  std::optional<Point> offset;
  std::vector<std::string> images;
};

// The number must fill the whole text: "12a", "+5", " 5" and "" all fail, as does a value too
// large for int.
bool parse_int(const std::string& text, int* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

// "X,Y": two whole numbers from -32768 to 32767.
bool parse_offset(const std::string& text, Point* point) {
  size_t comma = text.find(',');
  int x = 0, y = 0;
  if (comma == std::string::npos || !parse_int(text.substr(0, comma), &x) ||
      !parse_int(text.substr(comma + 1), &y) || x < -32768 || x > 32767 || y < -32768 || y > 32767)
    return false;
  *point = Point{x, y};
  return true;
}

// What the parse cannot see: the options that depend on the encoding, and the standard
// streams. An option that does not apply to the encoding is a usage error, never ignored.
// Returns an empty string, or what is wrong.
std::string check(PackOptions* options) {
  options->encoding = options->encoding_letter[0];
  if (!options->offset_text.empty()) {
    Point point;
    parse_offset(options->offset_text, &point);
    options->offset = point;
  }
  const char e = options->encoding;
  const Encoding& encoding = *find_encoding(static_cast<uint8_t>(e));  // -e takes the table's letters
  const bool indexed = encoding.reads_palette;
  if (!options->palette_out.empty() && !palette_making_built())
    return "--make-palette is not in this build (made without libimagequant); give -p PALETTE.p16";
  if (options->images.size() > 0xFFFF) return "more than 65535 images";
  if (indexed && options->palette_in.empty() == options->palette_out.empty())
    return std::string("encoding '") + e +
           "' needs exactly one of -p PALETTE.p16 and --make-palette OUT.p16";
  if (!indexed &&
      (!options->palette_in.empty() || !options->palette_out.empty() || options->dither))
    return "-p, --make-palette and --dither apply to the encodings " + palette_letters() + ", not '" +
           e + "'";
  if (keeps_alpha(encoding) && options->threshold)
    return "--threshold applies to the encodings " + threshold_letters() + ", not '" + e +
           "' (its alpha is kept in eighths)";
  if (std::count(options->images.begin(), options->images.end(), "-") +
          (options->palette_in == "-") >
      1)
    return "standard input (-) can be only one of the images and the palette";
  if (options->output == "-" && options->palette_out == "-")
    return "-o and --make-palette cannot both be standard output (-)";
  return "";
}

// The picture's offsets: --offset for all, else the image's hot spot lands on the drawing
// position, so its offsets are the hot spot negated.
bool offsets_of(const SourceImage& image, const std::optional<Point>& offset, EncodedPicture* pic,
                std::string* error) {
  Point o = offset ? *offset : image.hot_spot ? -*image.hot_spot : Point{0, 0};
  if (o.x < -32768 || o.x > 32767 || o.y < -32768 || o.y > 32767) {
    *error = image.file + ": hot spot " + std::to_string(-o.x) + "," + std::to_string(-o.y) +
             " does not fit a 16-bit offset";
    return false;
  }
  pic->ox = static_cast<int16_t>(o.x);
  pic->oy = static_cast<int16_t>(o.y);
  return true;
}

// Reads the images, makes or reads the palette, encodes each picture and writes the set.
int pack(PackOptions& options, const Context& context) {
  if (std::string problem = check(&options); !problem.empty()) return context.usage_error(problem);
  // When a file goes to standard output, the lines saying what was written go to stderr.
  std::ostream& report =
      options.output == "-" || options.palette_out == "-" ? context.err : context.out;
  std::ostream& err = context.err;
  std::string error;
  // On a terminal, one line says how far the work is; it is erased before a failure's line.
  ProgressLine progress(err, context.err_is_terminal);
  auto fail = [&](const std::string& why) {
    progress.clear();
    return context.failure(why);
  };

  EncodeSettings settings;
  settings.encoding = options.encoding;
  // Alpha below half is transparent, as image tools cut alpha for formats without it: the
  // soft edge of a picture then leaves no fringe of nearly transparent pixels drawn opaque.
  settings.threshold = options.threshold.value_or(default_threshold);
  settings.dither = options.dither;
  IndexPalette palette;
  palette.first =
      find_encoding(static_cast<uint8_t>(options.encoding))->index_zero_transparent ? 1 : 0;
  palette.count = 256 - palette.first;
  if (!options.palette_in.empty() &&
      !read_palette_file(options.palette_in, context.in, &palette.colours565, &error))
    return fail(error);

  const size_t total = options.images.size();
  std::vector<SourceImage> images(total);
  for (size_t n = 0; n < total; ++n) {
    progress.update("zsprite pack: reading image", n + 1, total);
    if (!read_source_image(options.images[n], context.in, &images[n], &error)) return fail(error);
  }

  if (!options.palette_out.empty()) {
    progress.show("zsprite pack: making the palette");
    std::vector<ArgbImage> all;
    for (const SourceImage& image : images) all.push_back(image.pixels);
    if (!make_palette(all, palette.first, settings.threshold, &palette, &error))
      return fail(options.palette_out + ": " + error);
  }

  std::vector<EncodedPicture> pics(total);
  for (size_t n = 0; n < total; ++n) {
    progress.update("zsprite pack: encoding picture", n + 1, total);
    const ArgbImage& pixels = images[n].pixels;
    EncodedPicture& pic = pics[n];
    pic.dx = static_cast<uint16_t>(pixels.width);
    pic.dy = static_cast<uint16_t>(pixels.height);
    if (!offsets_of(images[n], options.offset, &pic, &error)) return fail(error);
    pic.stream = encode_picture(pixels, settings, palette);
  }
  progress.clear();

  // The palette and the set are written together: when either fails, neither appears.
  const std::vector<uint8_t> set = write_pic_set(static_cast<uint8_t>(options.encoding), pics);
  const std::vector<uint8_t> palette_bytes = write_palette(palette.colours565);
  std::vector<Output> outputs;
  if (!options.palette_out.empty()) outputs.push_back({options.palette_out, &palette_bytes});
  outputs.push_back({options.output, &set});
  if (!write_outputs(outputs, context.out, &error)) return fail(error);
  if (!options.palette_out.empty())
    report << "wrote " << options.palette_out << ": " << palette.count << " colours from index "
           << palette.first << "\n";
  report << "wrote " << options.output << ": " << total << (total == 1 ? " picture" : " pictures")
         << ", encoding '" << options.encoding << "', " << set.size() << " bytes\n";
  return exit_ok;
}

class PackCommand : public Command {
 public:
  const char* name() const override { return "pack"; }
  const char* description() const override { return "Makes a picture set from images"; }

  void define(CLI::App& app) override {
    PackOptions& o = options_;
    std::vector<std::string> letters;
    for (const Encoding& e : encodings()) letters.emplace_back(1, e.letter);
    const std::string palette_use = palette_letters(", ") + ": ";
    app.add_option(
           "-e,--encoding", o.encoding_letter,
           "A alpha-blended, C key-colour, M mask, Q raw indexed, S shadow, X run-length indexed")
        ->type_name(encoding_letters([](const Encoding&) { return true; }, "|", "|"))
        ->required()
        ->check(CLI::IsMember(letters).description(""));
    CLI::Option* palette =
        app.add_option("-p,--palette", o.palette_in,
                       palette_use + "map every pixel to the nearest colour of this palette")
            ->type_name("PALETTE.p16");
    CLI::Option* make =
        app.add_option("--make-palette", o.palette_out,
                       palette_use + "make a palette from the images and write it here (exact when "
                                     "they hold few enough colours, else quantized)")
            ->type_name("OUT.p16");
    palette->excludes(make);
    app.add_flag("--dither", o.dither, palette_use + "Floyd-Steinberg dithering while mapping");
    app.add_option(
           "--threshold", o.threshold,
           threshold_letters(", ") + ": pixels with alpha above T (0..254) are opaque, or inside for " +
               encoding_letters(is_mask) + " (default 127: alpha below half is transparent)")
        ->type_name("T")
        ->check(whole_number(0, 254));
    app.add_option("--offset", o.offset_text, "Every picture's ox,oy")
        ->type_name("X,Y")
        ->check(CLI::Validator(
            [](std::string& text) {
              Point point;
              return parse_offset(text, &point)
                         ? std::string()
                         : "needs X,Y, two whole numbers from -32768 to 32767";
            },
            ""));
    app.add_option("-o,--output", o.output, "The set written; - for standard output")
        ->type_name("SET.gmx")
        ->required();
    app.add_option("IMAGE", o.images, "The images, one picture each; - for standard input")
        ->required()
        ->type_name("");
    app.footer(footer);
  }

  int run(const Context& context) override { return pack(options_, context); }

 private:
  PackOptions options_;
};

}  // namespace

std::unique_ptr<Command> make_pack_command() { return std::make_unique<PackCommand>(); }

}  // namespace zsprite::cli
