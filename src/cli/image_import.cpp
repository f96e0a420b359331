/*
 * Reads an image file and turns it into the 16-bit or mask pictures used further on. The bytes
 * first pass a check of PNG chunk lengths, then Qt decodes them to 32-bit pixels, and a "hotspot"
 * text in the image becomes an optional point. colour_picture() and mask_picture() then work on
 * those pixels, relying on the format and the size limit set by the decoding. Decoding problems
 * come back as false with a message that starts with the input's name.
 */
#include "image_import.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QStringList>
#include <algorithm>

#include "colour565.h"
#include "input_file.h"
#include "qimage_bitmap.h"

namespace zsprite::cli {
namespace {

// "X,Y" with two whole numbers, or nothing.
std::optional<QPoint> parse_point(const QString& text) {
  // Spaces around the numbers and negative values are accepted: "3, -4" is (3, -4). "1,2,3" is
  // not.
  QStringList parts = text.split(',');
  if (parts.size() != 2) return std::nullopt;
  bool ok_x = false, ok_y = false;
  int x = parts[0].trimmed().toInt(&ok_x), y = parts[1].trimmed().toInt(&ok_y);
  if (!ok_x || !ok_y) return std::nullopt;
  return QPoint(x, y);
}

// libpng allocates and reads what a chunk's length field claims before it finds the data
// missing, so a tiny file claiming a huge chunk costs time and memory out of all proportion to
// its size. A PNG whose chunks run past
// the end of the bytes is refused before it reaches the reader. Returns the problem, or "".
std::string png_chunks_problem(const std::vector<uint8_t>& bytes) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Anything without the PNG signature is left for the image reader to judge.
  if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin())) return "";
  size_t at = 8;
  // Eight bytes are needed for a chunk's length and type. at never passes the end, since each step
  // was checked first, so the subtraction cannot wrap.
  while (bytes.size() - at >= 8) {
    // The length is stored high byte first. Held in 64 bits, even 0xFFFFFFFF plus 12 does not
    // overflow.
    const uint64_t length = uint64_t{bytes[at]} << 24 | uint64_t{bytes[at + 1]} << 16 |
                            uint64_t{bytes[at + 2]} << 8 | bytes[at + 3];
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    // The 12 are the length, type and checksum fields of 4 bytes each. A 13-byte IHDR at 8 takes
    // 25 bytes, so the next chunk is at 33.
    if (length + 12 > bytes.size() - at)
      return "PNG chunk '" + type + "' at byte " + std::to_string(at) + " claims " +
             std::to_string(length) + " bytes, more than the file holds";
    if (type == "IEND") break;
    at += 12 + length;
  }
  return "";
}

}  // namespace

// Use *image only after true: a bad hot spot is found when the name has already been stored.
bool decode_source_image(const std::vector<uint8_t>& bytes, const std::string& name,
                         SourceImage* image, std::string* error) {
  if (std::string problem = png_chunks_problem(bytes); !problem.empty()) {
    *error = name + ": " + problem;
    return false;
  }
  // fromRawData does not copy, so bytes must stay unchanged while the reader is in use.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  std::string why;
  QImage loaded = read_image(reader, &why);
  if (loaded.isNull()) {
    *error = name + ": " + why;
    return false;
  }
  // The pictures keep their sides in 16 bits; a width of 65536 would turn into 0 there.
  if (loaded.width() > 0xFFFF || loaded.height() > 0xFFFF) {
    *error = name + ": " + std::to_string(loaded.width()) + "x" + std::to_string(loaded.height()) +
             " is larger than a picture can be (65535 pixels a side)";
    return false;
  }
  image->file = name;
  image->hot_spot.reset();
  QString hot_spot = loaded.text("hotspot");
  if (!hot_spot.isEmpty()) {
    image->hot_spot = parse_point(hot_spot);
    if (!image->hot_spot) {
      *error = name + ": text key hotspot '" + hot_spot.toStdString() + "' is not X,Y";
      return false;
    }
  }
  // In this format each pixel is one QRgb with colour not multiplied by alpha, as the row casts
  // below expect.
  image->pixels = loaded.convertToFormat(QImage::Format_ARGB32);
  return true;
}

bool read_source_image(const std::string& file, std::istream& standard_input, SourceImage* image,
                       std::string* error) {
  std::vector<uint8_t> bytes;
  if (!read_input(file, standard_input, &bytes, error)) return false;
  return decode_source_image(bytes, input_name(file), image, error);
}

uint16_t to565(QRgb colour) {
  return to565_nearest(static_cast<unsigned>(qRed(colour)), static_cast<unsigned>(qGreen(colour)),
                       static_cast<unsigned>(qBlue(colour)));
}

// The top bits are repeated in the low ones so that full scale stays full: 31 gives 248 + 7 = 255,
// and 16 gives 128 + 4 = 132.
QRgb from565(uint16_t colour) {
  unsigned r = colour >> 11, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
  return qRgb(static_cast<int>(r << 3 | r >> 2), static_cast<int>(g << 2 | g >> 4),
              static_cast<int>(b << 3 | b >> 2));
}

ColourPicture colour_picture(const QImage& pixels) {
  ColourPicture pic;
  pic.dx = static_cast<uint16_t>(pixels.width());
  pic.dy = static_cast<uint16_t>(pixels.height());
  for (int y = 0; y < pixels.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      pic.colour.push_back(to565(row[x]));
      // Alpha to the nearest of nine steps, 0 to 8: 15 gives 0, 16 gives 1, 128 gives 4 and 255
      // gives 8.
      pic.opacity.push_back(static_cast<uint8_t>((qAlpha(row[x]) * 8 + 127) / 255));
    }
  }
  return pic;
}

// Only alpha counts, and it must exceed the threshold: with 127, alpha 127 is outside and 128
// inside.
MaskPicture mask_picture(const QImage& pixels, int threshold) {
  MaskPicture pic;
  pic.dx = static_cast<uint16_t>(pixels.width());
  pic.dy = static_cast<uint16_t>(pixels.height());
  for (int y = 0; y < pixels.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) pic.inside.push_back(qAlpha(row[x]) > threshold);
  }
  return pic;
}

}  // namespace zsprite::cli
