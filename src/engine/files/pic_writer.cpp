// Encoding pictures into the six streams and writing set and palette files. The streams'
// tables are at the top of alpha_runs.h, palette_run_reader.h, mask_runs.h and raw_indices.h; the
// container is described in zsprite/set_file.h.
//
// Runs are split for drawing speed: transparent stretches use the longest runs (crossed in
// one step each), repeats of three or more pixels become fill runs (one lookup, a vector
// store), and everything else goes into literal runs as long as the grammar allows, so that
// short repeats do not break a literal stretch into many runs.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/byte_order.h"
#include "encodings/stream_codes.h"
#include "zsprite/pic_writer.h"

namespace zsprite {
namespace {

namespace alpha_code = detail::alpha_code;
namespace mask_code = detail::mask_code;
namespace palette_code = detail::palette_code;

constexpr int32_t transparent_index = -1;

void expect_pixels(size_t got, uint16_t dx, uint16_t dy, const char* what) {
  if (got != size_t{dx} * dy)
    throw std::invalid_argument(std::string(what) + ": " + std::to_string(got) + " entries for a " +
                                std::to_string(dx) + "x" + std::to_string(dy) + " picture");
}

// Each channel of a 5-6-5 colour times opacity/8, truncated; with the blend's weight of
// (8 - opacity)/8 on the destination, no channel of the sum can overflow.
uint16_t scale565(uint16_t c, unsigned opacity) {
  unsigned r = (c >> 11) * opacity / 8, g = ((c >> 5) & 0x3F) * opacity / 8,
           b = (c & 0x1F) * opacity / 8;
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

struct Segment {
  size_t begin, length;
  int32_t index;
  bool fill;
};

}  // namespace

std::vector<uint8_t> encode_x(const IndexedPicture& pic) {
  expect_pixels(pic.index.size(), pic.dx, pic.dy, "encode_x");
  for (size_t i = 0; i < pic.index.size(); ++i)
    if (pic.index[i] < transparent_index || pic.index[i] > 255)
      throw std::invalid_argument("encode_x: index " + std::to_string(pic.index[i]) + " at pixel " +
                                  std::to_string(i) + " is not -1..255");

  // Maximal stretches of one value; then which opaque ones are worth a fill run.
  std::vector<Segment> segments;
  for (size_t i = 0; i < pic.index.size();) {
    size_t j = i;
    while (j < pic.index.size() && pic.index[j] == pic.index[i]) ++j;
    segments.push_back({i, j - i, pic.index[i], pic.index[i] != transparent_index && j - i >= 3});
    i = j;
  }
  auto short_opaque = [&](size_t k) {
    return k < segments.size() && segments[k].index != transparent_index && !segments[k].fill;
  };
  // A pair alone between transparent or fill runs costs as many runs either way, and a fill
  // run is one byte shorter.
  for (size_t k = 0; k < segments.size(); ++k)
    if (segments[k].index != transparent_index && segments[k].length == 2 &&
        !(k > 0 && short_opaque(k - 1)) && !short_opaque(k + 1))
      segments[k].fill = true;

  std::vector<uint8_t> out;
  std::vector<uint8_t> literal;
  auto flush_literal = [&] {
    for (size_t at = 0; at < literal.size(); at += palette_code::longest_opaque) {
      size_t n = std::min<size_t>(palette_code::longest_opaque, literal.size() - at);
      out.push_back(static_cast<uint8_t>(palette_code::opaque | palette_code::literal | n));
      out.insert(out.end(), literal.begin() + at, literal.begin() + at + n);
    }
    literal.clear();
  };
  for (const Segment& s : segments) {
    if (s.index == transparent_index) {
      flush_literal();
      for (size_t left = s.length; left > 0;) {
        size_t n = std::min<size_t>(palette_code::longest_transparent, left);
        out.push_back(static_cast<uint8_t>(n));
        left -= n;
      }
    } else if (s.fill) {
      flush_literal();
      for (size_t left = s.length; left > 0;) {
        size_t n = std::min<size_t>(palette_code::longest_opaque, left);
        out.push_back(static_cast<uint8_t>(palette_code::opaque | n));
        out.push_back(static_cast<uint8_t>(s.index));
        left -= n;
      }
    } else {
      literal.insert(literal.end(), s.length, static_cast<uint8_t>(s.index));
    }
  }
  flush_literal();
  return out;
}

std::vector<uint8_t> encode_q(const IndexedPicture& pic) {
  expect_pixels(pic.index.size(), pic.dx, pic.dy, "encode_q");
  std::vector<uint8_t> out;
  out.reserve(pic.index.size());
  for (size_t i = 0; i < pic.index.size(); ++i) {
    int16_t v = pic.index[i];
    if (v != transparent_index && (v < 1 || v > 255))
      throw std::invalid_argument("encode_q: index " + std::to_string(v) + " at pixel " +
                                  std::to_string(i) + " is not -1 or 1..255 (0 is transparent)");
    out.push_back(v == transparent_index ? 0 : static_cast<uint8_t>(v));
  }
  return out;
}

std::vector<uint8_t> encode_a(const ColourPicture& pic) {
  expect_pixels(pic.colour.size(), pic.dx, pic.dy, "encode_a");
  expect_pixels(pic.opacity.size(), pic.dx, pic.dy, "encode_a");
  std::vector<uint8_t> out;
  size_t transparent = 0;
  auto flush_transparent = [&] {
    for (; transparent >= alpha_code::zero_run_length; transparent -= alpha_code::zero_run_length)
      out.push_back(0x00);
    if (transparent > 0) out.push_back(static_cast<uint8_t>(transparent));
    transparent = 0;
  };
  for (size_t i = 0; i < pic.colour.size(); ++i) {
    unsigned opacity = pic.opacity[i];
    if (opacity > 8)
      throw std::invalid_argument("encode_a: opacity " + std::to_string(opacity) + " at pixel " +
                                  std::to_string(i) + " is not 0..8");
    if (opacity == 0) {
      ++transparent;
      continue;
    }
    flush_transparent();
    out.push_back(static_cast<uint8_t>(alpha_code::pixel | opacity));
    detail::put_le16(out, scale565(pic.colour[i], opacity));
  }
  flush_transparent();
  return out;
}

std::vector<uint8_t> encode_s(const MaskPicture& pic) {
  expect_pixels(pic.inside.size(), pic.dx, pic.dy, "encode_s");
  std::vector<uint8_t> out;
  for (size_t i = 0; i < pic.inside.size();) {
    bool inside = pic.inside[i] != 0;
    size_t n = 0;
    while (i < pic.inside.size() && (pic.inside[i] != 0) == inside && n < mask_code::longest)
      ++i, ++n;
    out.push_back(static_cast<uint8_t>((inside ? mask_code::inside : 0) | n));
  }
  return out;
}

std::vector<uint8_t> write_pic_set(uint8_t pic_type, const std::vector<EncodedPicture>& pics) {
  if (pics.size() > 0xFFFF)
    throw std::invalid_argument("write_pic_set: " + std::to_string(pics.size()) +
                                " pictures, at most 65535 fit a set");
  std::vector<uint8_t> out = {'Z', 'S', 'P', 'S'};
  detail::put_le16(out, 0);  // no header block
  out.push_back(pic_type);
  detail::put_le16(out, static_cast<uint16_t>(pics.size()));
  for (const EncodedPicture& p : pics) {
    if (p.stream.size() > 0xFFFFFFFFu)
      throw std::invalid_argument("write_pic_set: a stream of more than 4 GiB");
    if (p.ox != 0 || p.oy != 0) {
      detail::put_le16(out, 4);
      detail::put_le16(out, static_cast<uint16_t>(p.ox));
      detail::put_le16(out, static_cast<uint16_t>(p.oy));
    } else {
      detail::put_le16(out, 0);
    }
    detail::put_le16(out, p.dx);
    detail::put_le16(out, p.dy);
    detail::put_le32(out, static_cast<uint32_t>(p.stream.size()));
    out.insert(out.end(), p.stream.begin(), p.stream.end());
  }
  return out;
}

std::vector<uint8_t> write_palette(const std::array<uint16_t, 256>& colours565) {
  std::vector<uint8_t> out;
  out.reserve(512);
  for (uint16_t c : colours565) detail::put_le16(out, c);
  return out;
}

}  // namespace zsprite
