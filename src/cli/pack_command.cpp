// zsprite pack -e A|C|M|Q|S|X [-p PALETTE.p16 | --make-palette OUT.p16] [--dither]
//              [--threshold T] [--offset X,Y] -o SET.gmx IMAGE...
#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>

#include "cli.h"
#include "command_support.h"
#include "image_import.h"
#include "input_file.h"
#include "output_file.h"
#include "quantize.h"
#include "zsprite/pic_writer.h"

namespace zsprite::cli {
namespace {

constexpr const char* usage =
    "usage: zsprite pack -e A|C|M|Q|S|X [-p PALETTE.p16 | --make-palette OUT.p16] [--dither]\n"
    "                    [--threshold T] [--offset X,Y] -o SET.gmx IMAGE...\n";

constexpr const char* help =
    "Makes a picture set from images (PNG, BMP, GIF, JPEG, ... anything Qt reads), one picture\n"
    "per image in the order given.\n"
    "  -e LETTER            encoding: A alpha-blended, C key-colour, M mask, Q raw indexed,\n"
    "                       S shadow, X run-length indexed\n"
    "  -p PALETTE.p16       C, Q, X: map every pixel to the nearest colour of this palette\n"
    "  --make-palette OUT   C, Q, X: make a palette from the images and write it to OUT\n"
    "                       (exact when they hold few enough colours, else quantized)\n"
    "  --dither             C, Q, X: Floyd-Steinberg dithering while mapping\n"
    "  --threshold T        M, S: pixels with alpha above T (0..254, default 127) are inside\n"
    "  --offset X,Y         every picture's ox,oy; without it an image's text key\n"
    "                       hotspot=X,Y gives ox,oy = -X,-Y, and 0,0 otherwise\n"
    "  -o SET.gmx           the set written\n"
    "Alpha 0 is transparent; 'Q' keeps index 0 for it and maps colours to 1..255.\n";

struct PackOptions {
  char encoding = 0;
  std::string palette_in, palette_out, output;
  bool dither = false;
  int threshold = 127;
  std::optional<QPoint> offset;
  std::vector<std::string> images;
};

bool parse_int(const std::string& text, int* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Returns an empty string, or what is wrong with the arguments.
std::string parse(const std::vector<std::string>& args, PackOptions* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string* into) {
      if (i + 1 == args.size()) return false;
      *into = args[++i];
      return true;
    };
    std::string text;
    if (arg == "-e" || arg == "--encoding") {
      if (!value(&text) || text.size() != 1 || std::string("ACMQSX").find(text[0]) == std::string::npos)
        return arg + " needs one of A, C, M, Q, S, X";
      options->encoding = text[0];
    } else if (arg == "-p" || arg == "--palette") {
      if (!value(&options->palette_in)) return arg + " needs a palette file";
    } else if (arg == "--make-palette") {
      if (!palette_making_built())
        return "--make-palette is not in this build (made without libimagequant); give -p PALETTE.p16";
      if (!value(&options->palette_out)) return "--make-palette needs a file name";
    } else if (arg == "-o" || arg == "--output") {
      if (!value(&options->output)) return arg + " needs a file name";
    } else if (arg == "--dither") {
      options->dither = true;
    } else if (arg == "--threshold") {
      if (!value(&text) || !parse_int(text, &options->threshold) || options->threshold < 0 ||
          options->threshold > 254)
        return "--threshold needs a whole number from 0 to 254";
    } else if (arg == "--offset") {
      size_t comma = std::string::npos;
      int x = 0, y = 0;
      if (!value(&text) || (comma = text.find(',')) == std::string::npos ||
          !parse_int(text.substr(0, comma), &x) || !parse_int(text.substr(comma + 1), &y) ||
          x < -32768 || x > 32767 || y < -32768 || y > 32767)
        return "--offset needs X,Y, two whole numbers from -32768 to 32767";
      options->offset = QPoint(x, y);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else {
      options->images.push_back(arg);
    }
  }
  const bool indexed = options->encoding == 'C' || options->encoding == 'Q' || options->encoding == 'X';
  if (options->encoding == 0) return "no encoding given (-e A|C|M|Q|S|X)";
  if (options->output.empty()) return "no output given (-o SET.gmx)";
  if (options->images.empty()) return "no images given";
  if (options->images.size() > 0xFFFF) return "more than 65535 images";
  if (indexed && options->palette_in.empty() == options->palette_out.empty())
    return std::string("encoding '") + options->encoding +
           "' needs exactly one of -p PALETTE.p16 and --make-palette OUT.p16";
  if (!indexed && (!options->palette_in.empty() || !options->palette_out.empty() || options->dither))
    return "-p, --make-palette and --dither apply to the encodings C, Q and X only";
  return "";
}

// The picture's offsets: --offset for all, else the image's hot spot lands on the drawing
// position, so its offsets are the hot spot negated.
bool offsets_of(const SourceImage& image, const std::optional<QPoint>& offset, EncodedPicture* pic,
                std::string* error) {
  QPoint o = offset ? *offset : image.hot_spot ? -*image.hot_spot : QPoint(0, 0);
  if (o.x() < -32768 || o.x() > 32767 || o.y() < -32768 || o.y() > 32767) {
    *error = image.file + ": hot spot " + std::to_string(-o.x()) + "," + std::to_string(-o.y()) +
             " does not fit a 16-bit offset";
    return false;
  }
  pic->ox = static_cast<int16_t>(o.x());
  pic->oy = static_cast<int16_t>(o.y());
  return true;
}

}  // namespace

int pack_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (asks_for_help(args)) {
    out << usage << help;
    return exit_ok;
  }
  PackOptions options;
  if (std::string problem = parse(args, &options); !problem.empty()) {
    return usage_error(err, "pack", problem, usage);
  }

  std::string error;
  auto fail = [&](const std::string& why) { return failure(err, "pack", why); };

  IndexPalette palette;
  palette.first = options.encoding == 'Q' ? 1 : 0;
  palette.count = 256 - palette.first;
  if (!options.palette_in.empty() && !read_palette_file(options.palette_in, &palette.colours565, &error))
    return fail(error);

  const size_t total = options.images.size();
  const bool show_progress = total >= 20;
  const size_t progress_step = std::max<size_t>(1, total / 10);
  std::vector<SourceImage> images(total);
  for (size_t n = 0; n < total; ++n) {
    if (!read_source_image(options.images[n], &images[n], &error)) return fail(error);
    if (show_progress && ((n + 1) % progress_step == 0 || n + 1 == total))
      err << "zsprite pack: read " << n + 1 << " of " << total << " images\n";
  }

  if (!options.palette_out.empty()) {
    std::vector<QImage> all;
    for (const SourceImage& image : images) all.push_back(image.pixels);
    if (!make_palette(all, palette.first, &palette, &error)) return fail(options.palette_out + ": " + error);
  }

  std::vector<EncodedPicture> pics(total);
  for (size_t n = 0; n < total; ++n) {
    const QImage& pixels = images[n].pixels;
    EncodedPicture& pic = pics[n];
    pic.dx = static_cast<uint16_t>(pixels.width());
    pic.dy = static_cast<uint16_t>(pixels.height());
    if (!offsets_of(images[n], options.offset, &pic, &error)) return fail(error);
    switch (options.encoding) {
      case 'A': pic.stream = encode_a(colour_picture(pixels)); break;
      case 'M':
      case 'S': pic.stream = encode_s(mask_picture(pixels, options.threshold)); break;
      case 'Q': pic.stream = encode_q(map_to_palette(pixels, palette, options.dither)); break;
      default: pic.stream = encode_x(map_to_palette(pixels, palette, options.dither)); break;
    }
  }

  std::vector<uint8_t> set = write_pic_set(static_cast<uint8_t>(options.encoding), pics);
  if (!options.palette_out.empty()) {
    if (!write_bytes(options.palette_out, write_palette(palette.colours565), &error)) return fail(error);
    out << "wrote " << options.palette_out << ": " << palette.count << " colours from index "
        << palette.first << "\n";
  }
  if (!write_bytes(options.output, set, &error)) return fail(error);
  out << "wrote " << options.output << ": " << total << (total == 1 ? " picture" : " pictures")
      << ", encoding '" << options.encoding << "', " << set.size() << " bytes\n";
  return exit_ok;
}

}  // namespace zsprite::cli
