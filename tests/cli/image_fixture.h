#pragma once
// Images made in code, written as PNG files into a temporary directory, and the sets that
// `zsprite pack` makes of them, loaded back in 5-6-5 mode.
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/scene_fixture.h"
#include "image_import.h"
#include "input_file.h"
#include "output_file.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"

namespace zsprite::testing {

inline QRgb expand565(uint16_t c, int alpha = 255) {
  unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return qRgba(static_cast<int>(r << 3 | r >> 2), static_cast<int>(g << 2 | g >> 4),
               static_cast<int>(b << 3 | b >> 2), alpha);
}

// An ARGB32 image whose pixel (x, y) is paint(x, y).
inline QImage make_image(int dx, int dy, const std::function<QRgb(int, int)>& paint) {
  QImage image(dx, dy, QImage::Format_ARGB32);
  for (int y = 0; y < dy; ++y)
    for (int x = 0; x < dx; ++x) image.setPixel(x, y, paint(x, y));
  return image;
}

class Workspace {
 public:
  std::string path(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
  }

  std::string save(const std::string& name, const QImage& image) {
    std::string file = path(name);
    if (!image.save(QString::fromStdString(file), "PNG"))
      throw std::runtime_error("cannot save " + file);
    return file;
  }

  std::string save_palette(const std::string& name, const std::array<uint16_t, 256>& colours) {
    std::string file = path(name);
    std::string error;
    if (!cli::write_bytes(file, write_palette(colours), &error)) throw std::runtime_error(error);
    return file;
  }

  // The set in 5-6-5 mode, as the benchmark would load it with rgb565 on.
  std::unique_ptr<TPicSet> load(const std::string& name) const {
    ScopedColourMode mode(true);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!cli::read_input(path(name), std::cin, &bytes, &error)) return nullptr;
    return load_pics_from_memory(std::move(bytes), path(name), &error);
  }

  QStringList files() const {
    return QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }

 private:
  QTemporaryDir dir_;
};

// Picture n drawn with its top-left pixel at (0, 0) of a layer of its size that holds
// `under` everywhere first; the layer's pixels row by row.
inline std::vector<uint16_t> draw_back(const TPicSet& set, uint16_t n, const TPalette16* palette,
                                       const std::function<uint16_t(int, int)>& under) {
  ScopedColourMode mode(true);
  const TPic& pic = set.pics[n - 1u];
  auto layer = create_layer(pic.dx, pic.dy);
  for (int y = 0; y < pic.dy; ++y)
    for (int x = 0; x < pic.dx; ++x) layer->data[y * layer->pitch / 2 + x] = under(x, y);
  const bool offsets = find_encoding(set.pic_type)->applies_offsets;
  const int x = offsets ? -pic.ox : 0, y = offsets ? -pic.oy : 0;
  draw_pic(layer.get(), x, y, &set, n, palette);
  std::vector<uint16_t> pixels;
  for (int row = 0; row < pic.dy; ++row)
    pixels.insert(pixels.end(), layer->data + row * layer->pitch / 2,
                  layer->data + row * layer->pitch / 2 + pic.dx);
  return pixels;
}

}  // namespace zsprite::testing
