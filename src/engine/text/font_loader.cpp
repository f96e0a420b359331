// Loading fonts: the font file (text/font_file.h) and the picture set it names. Every field is
// checked before the font is made, so that drawing can trust it: counts against the file's
// size (in 64 bits), codes ascending and in Unicode's range, picture ids within the set, the
// replacement and every kerning pair's members among the glyphs.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "text/font_file.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/text.h"

namespace zsprite {
namespace {

std::string code_name(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

// No font file is this long: 0x110000 glyphs and a pair for each take 19 MiB. Reading stops
// here, so that a name like /dev/zero is refused instead of read without end.
constexpr size_t max_font_file_bytes = size_t{64} << 20;

// False with a reason when the file cannot be opened or read, or is longer than a font can be.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    reason = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  uint8_t chunk[16384];
  size_t got;
  while (bytes.size() <= max_font_file_bytes && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  const int read_errno = errno;
  std::fclose(file);
  if (failed) {
    reason = std::string("cannot read: ") + std::strerror(read_errno);
    return false;
  }
  if (bytes.size() > max_font_file_bytes) {
    reason = "longer than 64 MiB, more than any font file";
    return false;
  }
  return true;
}

// The font's fields; an empty string when they are sound, else the first problem. Without a
// set (nullptr) the picture ids are not checked: everything else the file holds is.
std::string read_font(const uint8_t* bytes, size_t size, const TPicSet* set, TFont& font) {
  using namespace detail;
  if (size < font_file::header_bytes)
    return "file of " + std::to_string(size) + " bytes is too short for a font header (" +
           std::to_string(font_file::header_bytes) + " bytes)";
  if (std::memcmp(bytes, font_file::magic, sizeof font_file::magic) != 0)
    return "not a font file (it does not begin with ZFNT)";
  const uint16_t version = read_le16(bytes + 4);
  if (version != font_file::version)
    return "font file version " + std::to_string(version) + "; this engine reads version " +
           std::to_string(font_file::version);
  const uint16_t line_height = read_le16(bytes + 6), ascent = read_le16(bytes + 8);
  if (line_height < 1 || line_height > font_file::max_metric)
    return "line height " + std::to_string(line_height) + " is not in 1..32767";
  if (ascent > font_file::max_metric) return "ascent " + std::to_string(ascent) + " is not in 0..32767";
  const uint32_t replacement = read_le32(bytes + 10);
  const uint64_t glyph_count = read_le32(bytes + 14), kerning_count = read_le32(bytes + 18);
  const size_t name_length = bytes[22];
  const uint64_t needed = font_file::header_bytes + name_length +
                          glyph_count * font_file::glyph_bytes +
                          kerning_count * font_file::kerning_bytes;
  if (needed != size)
    return "a set name of " + std::to_string(name_length) + " bytes, " +
           std::to_string(glyph_count) + " glyphs and " + std::to_string(kerning_count) +
           " kerning pairs take " + std::to_string(needed) + " bytes, but the file holds " +
           std::to_string(size);
  if (!font_file::is_plain_file_name(reinterpret_cast<const char*>(bytes + 23), name_length))
    return "the picture set's name is not a plain file name";

  const uint8_t* record = bytes + font_file::header_bytes + name_length;
  font.glyphs.resize(glyph_count);
  for (uint64_t n = 0; n < glyph_count; ++n, record += font_file::glyph_bytes) {
    TFontGlyph& g = font.glyphs[n];
    const uint32_t code = read_le32(record);
    const std::string which = "glyph " + std::to_string(n + 1) + " (" + code_name(code) + ")";
    if (!font_file::is_scalar_value(code)) return which + ": not a Unicode scalar value";
    if (n > 0 && code <= font.glyphs[n - 1].code)
      return which + ": codes must ascend, and " + code_name(font.glyphs[n - 1].code) +
             " comes before it";
    g.code = code;
    g.glyph.pic_id = read_le16(record + 4);
    g.glyph.advance = static_cast<int16_t>(read_le16(record + 6));
    if (set && (g.glyph.pic_id < 1 || g.glyph.pic_id > set->pic_count))
      return which + ": picture " + std::to_string(g.glyph.pic_id) + ", but the set holds " +
             std::to_string(set->pic_count) + " pictures";
  }
  auto find = [&](uint32_t code) {
    auto it = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), code,
                               [](const TFontGlyph& g, uint32_t c) { return g.code < c; });
    return it != font.glyphs.end() && it->code == code ? it : font.glyphs.end();
  };
  const auto replacement_glyph = find(replacement);
  if (replacement_glyph == font.glyphs.end())
    return "the replacement " + code_name(replacement) + " has no glyph";
  font.replacement_index = static_cast<uint32_t>(replacement_glyph - font.glyphs.begin());

  font.kerning.resize(kerning_count);
  for (uint64_t n = 0; n < kerning_count; ++n, record += font_file::kerning_bytes) {
    TKerningPair& k = font.kerning[n];
    k.left = read_le32(record);
    k.right = read_le32(record + 4);
    k.amount = static_cast<int16_t>(read_le16(record + 8));
    const std::string which = "kerning pair " + std::to_string(n + 1) + " (" +
                              code_name(k.left) + ", " + code_name(k.right) + ")";
    if (n > 0) {
      const TKerningPair& before = font.kerning[n - 1];
      if (k.left < before.left || (k.left == before.left && k.right <= before.right))
        return which + ": pairs must ascend by left, then right code";
    }
    const auto left = find(k.left);
    if (left == font.glyphs.end() || find(k.right) == font.glyphs.end())
      return which + ": both codes need glyphs";
    if (left->kerning_count++ == 0) left->kerning_first = static_cast<uint32_t>(n);
  }

  for (uint32_t i = 0; i < font.glyphs.size() && font.glyphs[i].code < font.latin1.size(); ++i)
    font.latin1[font.glyphs[i].code] = i + 1;
  font.line_height = line_height;
  font.ascent = ascent;
  return "";
}

std::unique_ptr<TFont> refuse(std::string* why, const std::string& line) {
  if (why) *why = line;
  return nullptr;
}

}  // namespace

std::unique_ptr<TFont> load_font_from_memory(const uint8_t* bytes, size_t size,
                                             std::unique_ptr<TPicSet> pictures,
                                             const std::string& file_name, std::string* why) {
  if (!pictures) return refuse(why, file_name + ": no picture set");
  if (!find_encoding(pictures->pic_type))
    return refuse(why, file_name + ": its picture set's encoding is none the engine draws");
  auto font = std::make_unique<TFont>();
  const std::string problem = read_font(bytes, size, pictures.get(), *font);
  if (!problem.empty()) return refuse(why, file_name + ": " + problem);
  font->pictures = std::move(pictures);
  return font;
}

std::unique_ptr<TFont> load_font(const std::string& name, std::string* why) {
  const std::string path = data_path + name;
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!read_whole_file(path, bytes, reason)) return refuse(why, path + ": " + reason);
  // Everything but the picture ids first, so that a broken file is named for its first problem
  // before its set is opened.
  TFont probe;
  const std::string problem = read_font(bytes.data(), bytes.size(), nullptr, probe);
  if (!problem.empty()) return refuse(why, path + ": " + problem);
  const std::string set_name(reinterpret_cast<const char*>(bytes.data() + 23), bytes[22]);
  const size_t slash = name.find_last_of('/');
  const std::string set_file = (slash == std::string::npos ? "" : name.substr(0, slash + 1)) + set_name;
  std::string set_why;
  std::unique_ptr<TPicSet> set = load_pics(set_file, &set_why);
  if (!set) return refuse(why, path + ": its picture set " + set_why);
  return load_font_from_memory(bytes.data(), bytes.size(), std::move(set), path, why);
}

}  // namespace zsprite
