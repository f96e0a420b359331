// zsprite unpack: every picture of a set as an RGBA PNG that pack turns back into it.
//
// The pictures are drawn by the engine (5-6-5 mode) onto known backgrounds and read back, so
// no stream is decoded here a second time:
//   'A'  on black, the pixel is its colour word; on white, the colour word plus the weighted
//        white, which tells the weight. The straight colour is the one that pack, scaling it
//        by the opacity, turns back into the same colour word.
//   'C'  on the key colour: what changed is opaque.
//   'Q', 'X'  on black and on white: what changed on either is opaque.
//   'S'  on white: what darkened is inside; 'M' into bytes: 0xFF is inside. Both are written
//        as opaque black.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>

#include "cli.h"
#include "command.h"
#include "image_files.h"
#include "image_import.h"
#include "input_file.h"
#include "output_file.h"
#include "progress_line.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace zsprite::cli {
namespace {

// The picture drawn with its top-left pixel at (0, 0) of a layer of its size that held
// `under`; the layer's pixels row by row ('M': its bytes, one per pixel).
std::vector<uint16_t> drawn_on(const TPicSet& set, uint16_t n, const TPalette16* palette,
                               uint16_t under) {
  const TPic& pic = set.pics[n - 1u];
  auto layer = create_layer(pic.dx, pic.dy);
  clear_layer(layer.get(), under);
  const Encoding& encoding = *find_encoding(set.pic_type);
  const bool bytes_drawn = encoding.draws_bytes;
  const bool offsets = encoding.applies_offsets;
  draw_pic(layer.get(), offsets ? -pic.ox : 0, offsets ? -pic.oy : 0, &set, n, palette);
  std::vector<uint16_t> pixels;
  for (int32_t y = 0; y < pic.dy; ++y) {
    const uint16_t* row = layer->data + y * (layer->pitch / 2);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(row);
    for (int32_t x = 0; x < pic.dx; ++x) pixels.push_back(bytes_drawn ? bytes[x] : row[x]);
  }
  return pixels;
}

// What a pixel code of weight w adds of the destination d (5-6-5 masks).
uint16_t weighted(uint16_t d, int w) {
  const uint16_t h = (d & 0xF7DE) >> 1, q = (d & 0xE79C) >> 2, e = (d & 0xC718) >> 3;
  const uint16_t by_weight[9] = {0,
                                 e,
                                 q,
                                 static_cast<uint16_t>(q + e),
                                 h,
                                 static_cast<uint16_t>(h + e),
                                 static_cast<uint16_t>(h + q),
                                 static_cast<uint16_t>(d - e),
                                 d};
  return by_weight[w];
}

// The smallest straight channel value s with s * opacity / 8 == scaled, else the nearest.
unsigned unscaled(unsigned scaled, unsigned opacity, unsigned maximum) {
  for (unsigned s = 0; s <= maximum; ++s)
    if (s * opacity / 8 == scaled) return s;
  return std::min(maximum, scaled * 8 / opacity);
}

Argb alpha_pixel(uint16_t on_black, uint16_t on_white) {
  const uint16_t added = static_cast<uint16_t>(on_white - on_black);
  for (int w = 0; w < 8; ++w) {
    if (weighted(0xFFFF, w) != added) continue;
    const unsigned opacity = 8 - static_cast<unsigned>(w);
    const unsigned r = unscaled(on_black >> 11, opacity, 31),
                   g = unscaled((on_black >> 5) & 0x3F, opacity, 63),
                   b = unscaled(on_black & 0x1F, opacity, 31);
    const Argb colour = from565(static_cast<uint16_t>(r << 11 | g << 5 | b));
    return argb(red(colour), green(colour), blue(colour),
                static_cast<int>((opacity * 255 + 4) / 8));
  }
  // weight 8: the destination stays whole; a colour word added to it has no straight form
  return argb(0, 0, 0, 0);
}

ArgbImage picture_image(const TPicSet& set, uint16_t n, const TPalette16* palette) {
  const TPic& pic = set.pics[n - 1u];
  ArgbImage image(pic.dx, pic.dy);
  const Argb transparent = argb(0, 0, 0, 0), black = argb(0, 0, 0, 255);
  std::function<Argb(size_t)> pixel;
  std::vector<uint16_t> first, second;
  switch (set.pic_type) {
    case 'A':
      first = drawn_on(set, n, palette, 0x0000);
      second = drawn_on(set, n, palette, 0xFFFF);
      pixel = [&](size_t i) { return alpha_pixel(first[i], second[i]); };
      break;
    case 'C':
      first = drawn_on(set, n, palette, key_colour);
      pixel = [&](size_t i) { return first[i] == key_colour ? transparent : from565(first[i]); };
      break;
    case 'S':
      first = drawn_on(set, n, palette, 0xFFFF);
      pixel = [&](size_t i) { return first[i] == 0xFFFF ? transparent : black; };
      break;
    case 'M':
      first = drawn_on(set, n, palette, 0x0000);
      pixel = [&](size_t i) { return first[i] == 0xFF ? black : transparent; };
      break;
    default:  // 'Q', 'X'
      first = drawn_on(set, n, palette, 0x0000);
      second = drawn_on(set, n, palette, 0xFFFF);
      pixel = [&](size_t i) {
        return first[i] == 0x0000 && second[i] == 0xFFFF ? transparent : from565(first[i]);
      };
      break;
  }
  for (int y = 0; y < pic.dy; ++y) {
    Argb* row = image.row(y);
    for (int x = 0; x < pic.dx; ++x) row[x] = pixel(size_t(y) * pic.dx + size_t(x));
  }
  return image;
}

// The text key that pack reads the hot spot from.
TextKeys hot_spot_key(const TPic& pic) {
  return {{"hotspot", std::to_string(-pic.ox) + "," + std::to_string(-pic.oy)}};
}

struct UnpackOptions {
  std::string set, palette, dir;
};

// Draws every picture of the set and writes each as a PNG into the directory.
int unpack(const UnpackOptions& options, const Context& context) {
  std::string error;
  const std::string set_name = input_name(options.set);
  ScopedColourMode mode(true);  // colours as stored
  std::vector<uint8_t> bytes;
  if (!read_input(options.set, context.in, &bytes, &error)) return context.failure(error);
  std::unique_ptr<TPicSet> set = load_pics_from_memory(std::move(bytes), set_name, &error);
  if (!set) return context.failure(error);
  if (!find_encoding(set->pic_type))
    return context.failure(set_name + ": encoding byte " + std::to_string(set->pic_type) +
                           " is not one the engine draws (A, C, M, Q, S, X)");
  const bool indexed = encoding_reads_palette(set->pic_type);
  TPalette16 palette{};
  if (indexed) {
    std::string path;
    if (!palette_file_for(options.set, options.palette, set->pic_type, &path, &error))
      return context.usage_error(error);
    if (!read_palette_file(path, context.in, &palette, &error)) return context.failure(error);
  }

  std::vector<std::vector<uint8_t>> encoded(set->pic_count);
  std::vector<Output> outputs;
  // On a terminal, one line says how far the work is; it is erased before any other line.
  ProgressLine progress(context.err, context.err_is_terminal);
  auto fail = [&](const std::string& why) {
    progress.clear();
    return context.failure(why);
  };
  for (uint16_t n = 1; n <= set->pic_count; ++n) {
    progress.update("zsprite unpack: drawing picture", n, set->pic_count);
    const TPic& pic = set->pics[n - 1u];
    if (pic.dx == 0 || pic.dy == 0)
      return fail(set_name + ": picture " + std::to_string(n) + " is " + std::to_string(pic.dx) +
                  "x" + std::to_string(pic.dy) + " pixels, and an image cannot be empty");
    if (!encode_image(picture_image(*set, n, indexed ? &palette : nullptr), "png", &encoded[n - 1u],
                      &error, hot_spot_key(pic)))
      return fail(set_name + ": picture " + std::to_string(n) + ": " + error);
    char name[16];
    std::snprintf(name, sizeof name, "%05u.png", unsigned{n});
    outputs.push_back({(std::filesystem::path(options.dir) / name).string(), &encoded[n - 1u]});
  }
  progress.show("zsprite unpack: writing " + std::to_string(set->pic_count) + " files");
  std::error_code ec;
  std::filesystem::create_directories(options.dir, ec);
  if (ec) return fail(options.dir + ": " + ec.message());
  if (!write_outputs(outputs, context.out, &error)) return fail(error);
  progress.clear();
  context.out << "wrote " << set->pic_count << (set->pic_count == 1 ? " picture" : " pictures")
              << " of " << set_name << " to " << options.dir << "\n";
  return exit_ok;
}

class UnpackCommand : public Command {
 public:
  const char* name() const override { return "unpack"; }
  const char* description() const override {
    return "Writes every picture of a set as an RGBA PNG with its hot spot, which pack turns back "
           "into the set";
  }

  void define(CLI::App& app) override {
    app.add_option("SET.gmx", options_.set, "The set; - for standard input")
        ->required()
        ->type_name("");
    app.add_option("-p,--palette", options_.palette,
                   "Colours of C, Q, X sets (default: the .p16 of the same name beside the set)")
        ->type_name("PALETTE.p16");
    app.add_option("-o,--output", options_.dir,
                   "Directory written (made when missing): 00001.png, 00002.png, ...")
        ->type_name("DIR")
        ->required();
    app.footer(
        "Each PNG carries the text key hotspot=X,Y with X,Y = -ox,-oy. pack of the PNGs in name\n"
        "order, with the same encoding and palette, gives back the same pictures: the same\n"
        "streams for S and M, the same pixels when drawn for A, C, Q and X.");
  }

  int run(const Context& context) override { return unpack(options_, context); }

 private:
  UnpackOptions options_;
};

}  // namespace

std::unique_ptr<Command> make_unpack_command() { return std::make_unique<UnpackCommand>(); }

}  // namespace zsprite::cli
