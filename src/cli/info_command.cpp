// zsprite info: what a set file holds, and whether the loader takes it.
#include <cstdio>
#include <ostream>

#include "cli.h"
#include "command.h"
#include "input_file.h"
#include "zsprite/pictures.h"

namespace zsprite::cli {
namespace {

uint32_t read_le(const std::vector<uint8_t>& bytes, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | bytes[at + i];
  return v;
}

// The entries as far as they lie inside the file, read without the loader's checks, so a
// refused file still shows what it holds up to its damage.
std::vector<TPic> entries_within(const std::vector<uint8_t>& bytes, uint16_t count, size_t cursor) {
  std::vector<TPic> entries;
  for (uint32_t n = 0; n < count; ++n) {
    if (cursor + 2 > bytes.size()) break;
    TPic pic;
    const uint32_t info_length = read_le(bytes, cursor, 2);
    if (cursor + 2 + info_length + 8 > bytes.size()) break;
    if (info_length >= 4) {
      pic.ox = static_cast<int16_t>(read_le(bytes, cursor + 2, 2));
      pic.oy = static_cast<int16_t>(read_le(bytes, cursor + 4, 2));
    }
    cursor += 2 + info_length;
    pic.dx = static_cast<uint16_t>(read_le(bytes, cursor, 2));
    pic.dy = static_cast<uint16_t>(read_le(bytes, cursor + 2, 2));
    pic.size = read_le(bytes, cursor + 4, 4);
    cursor += 8;
    entries.push_back(pic);
    if (cursor + pic.size > bytes.size()) break;
    cursor += pic.size;
  }
  return entries;
}

std::string ratio(const TPic& pic) {
  if (pic.size == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 2.0 * pic.dx * pic.dy / pic.size);
  return text;
}

std::string padded(const std::string& text, size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

class InfoCommand : public Command {
 public:
  const char* name() const override { return "info"; }
  const char* description() const override {
    return "Lists a picture set: encoding, pictures with size, offsets, stream bytes and ratio, the loader's verdict";
  }

  void define(CLI::App& app) override {
    app.add_option("SET.gmx", path_, "The set listed; - for standard input")->required()->type_name("");
    app.footer("Exit status 1 when the file cannot be read or the loader refuses it.");
  }

  int run(const Context& context) override;

 private:
  std::string path_;
};

int InfoCommand::run(const Context& context) {
  const std::string& path = path_;
  std::ostream& out = context.out;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_input(path, context.in, &bytes, &error)) {
    return context.failure(error);
  }
  std::unique_ptr<TPicSet> set = load_pics_from_memory(bytes, input_name(path), &error);

  out << input_name(path) << ": " << bytes.size() << " bytes\n";
  if (bytes.size() >= 9 && 9 + read_le(bytes, 4, 2) <= bytes.size()) {
    const size_t header_length = read_le(bytes, 4, 2);
    const uint8_t type = bytes[6 + header_length];
    const uint16_t count = static_cast<uint16_t>(read_le(bytes, 7 + header_length, 2));
    out << "encoding: ";
    if (type >= 0x20 && type < 0x7F) out << "'" << static_cast<char>(type) << "'\n";
    else out << "byte " << unsigned{type} << "\n";
    out << "pictures: " << count << "\n";
    std::vector<TPic> entries = entries_within(bytes, count, 9 + header_length);
    if (!entries.empty())
      out << "      #       size     offset   stream bytes   ratio\n";
    for (size_t n = 0; n < entries.size(); ++n) {
      const TPic& pic = entries[n];
      std::string offset = std::to_string(pic.ox) + "," + std::to_string(pic.oy);
      out << padded(std::to_string(n + 1), 7)
          << padded(std::to_string(pic.dx) + "x" + std::to_string(pic.dy), 11) << padded(offset, 11)
          << padded(std::to_string(pic.size), 15) << padded(ratio(pic), 8) << "\n";
    }
    if (entries.size() < count)
      out << "(pictures " << entries.size() + 1 << " to " << count << " lie past the end of the file)\n";
  }
  if (!set) {
    out << "loader: refused: " << error << "\n";
    return context.failure(error);
  }
  out << "loader: accepted\n";
  return exit_ok;
}

}  // namespace

std::unique_ptr<Command> make_info_command() { return std::make_unique<InfoCommand>(); }

}  // namespace zsprite::cli
