// zsprite info: what a set file holds, and whether the loader takes it.
#include <cstdio>
#include <ostream>
#include <string>

#include "cli.h"
#include "command.h"
#include "input_file.h"
#include "zsprite/draw_params.h"
#include "zsprite/encodings.h"
#include "zsprite/pictures.h"
#include "zsprite/set_file.h"
#include "zsprite/surfaces.h"

namespace zsprite::cli {
namespace {

std::string ratio(const TPic& pic) {
  if (pic.size == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 2.0 * pic.dx * pic.dy / pic.size);
  return text;
}

std::string padded(const std::string& text, size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

struct InfoOptions {
  std::string set;
};

// Lists the set's container as far as it is intact, then the loader's verdict and what
// drawing it keeps beside the set.
int info(const InfoOptions& options, const Context& context) {
  const std::string& path = options.set;
  std::ostream& out = context.out;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_input(path, context.in, &bytes, &error)) {
    return context.failure(error);
  }
  std::unique_ptr<TPicSet> set = load_pics_from_memory(bytes, input_name(path), &error);

  out << input_name(path) << ": " << bytes.size() << " bytes\n";
  // The container as far as it lies inside the file, so a refused file still shows what it
  // holds up to its damage.
  const TSetContainer container = read_set_container(bytes.data(), bytes.size());
  if (container.header_complete) {
    const uint8_t type = container.pic_type;
    const uint16_t count = container.pic_count;
    out << "encoding: ";
    if (type >= 0x20 && type < 0x7F)
      out << "'" << static_cast<char>(type) << "'\n";
    else
      out << "byte " << unsigned{type} << "\n";
    out << "pictures: " << count << "\n";
    const std::vector<TPic>& entries = container.pics;
    if (!entries.empty()) out << "      #       size     offset   stream bytes   ratio\n";
    for (size_t n = 0; n < entries.size(); ++n) {
      const TPic& pic = entries[n];
      std::string offset = std::to_string(pic.ox) + "," + std::to_string(pic.oy);
      out << padded(std::to_string(n + 1), 7)
          << padded(std::to_string(pic.dx) + "x" + std::to_string(pic.dy), 11) << padded(offset, 11)
          << padded(std::to_string(pic.size), 15) << padded(ratio(pic), 8) << "\n";
    }
    if (entries.size() < count)
      out << "(pictures " << entries.size() + 1 << " to " << count
          << " lie past the end of the file)\n";
  }
  if (!set) {
    out << "loader: refused: " << error << "\n";
    return context.failure(error);
  }
  out << "loader: accepted\n";
  // What draw_pic keeps beside the set to draw it (never written to the file).
  prepare_drawing_forms(*set, nullptr);
  const size_t form_bytes = drawing_forms_bytes(*set);
  out << "drawing forms: " << form_bytes << " bytes";
  if (encoding_reads_palette(set->pic_type)) {
    const TPalette16 any_palette{};
    prepare_drawing_forms(*set, &any_palette);
    out << ", and " << drawing_forms_bytes(*set) - form_bytes
        << " per palette drawn with (3 at most)";
  }
  out << "\n";
  // Rotated and sheared draws keep one more form, made at the set's first such draw: one is
  // drawn (onto a pixel it misses) to tell its memory.
  if (std::string("ACQX").find(char(set->pic_type)) != std::string::npos && set->pic_count > 0 &&
      drawing_forms()) {
    const size_t before = drawing_forms_bytes(*set);
    const TPalette16 any_palette{};
    TDrawParams turned;
    turned.inverse = transform_rotate(45);
    draw_pic_ex(create_layer(1, 1).get(), -100000, -100000, set.get(), 1, &any_palette, turned);
    out << "rotated or sheared draws add " << drawing_forms_bytes(*set) - before
        << " bytes of drawing forms\n";
  }
  return exit_ok;
}

class InfoCommand : public Command {
 public:
  const char* name() const override { return "info"; }
  const char* description() const override {
    return "Lists a picture set: encoding, pictures with size, offsets, stream bytes and ratio, "
           "the loader's verdict";
  }

  void define(CLI::App& app) override {
    app.add_option("SET.gmx", options_.set, "The set listed; - for standard input")
        ->required()
        ->type_name("");
    app.footer("Exit status 1 when the file cannot be read or the loader refuses it.");
  }

  int run(const Context& context) override { return info(options_, context); }

 private:
  InfoOptions options_;
};

}  // namespace

std::unique_ptr<Command> make_info_command() { return std::make_unique<InfoCommand>(); }

}  // namespace zsprite::cli
