// Reads the input as a BMP with QImage's reader, converts it onto a 40 x 30 bitmap of the
// colour mode the first byte picks and pastes that into a layer whose size the next two bytes
// pick, then back onto the window: the path the benchmark's set-up takes with its background.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <QImageReader>
#include <QtGlobal>

#include "qimage_bitmap.h"
#include "zsprite/global.h"
#include "zsprite/surfaces.h"

// Qt's reader warns on stderr about most malformed files, and a header may claim an image of
// up to the reader's allocation limit, which is then allocated and filled: both would make
// most of the work. 4 MiB still holds every picture the seeds grow into.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QImageReader::setAllocationLimit(4);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  zsprite::rgb565 = (data[0] & 1) != 0;
  int32_t layer_dx = data[1] % 64, layer_dy = data[2] % 48;
  std::unique_ptr<zsprite::Bitmap16> bitmap;
  try {
    bitmap = zsprite::load_background_from_memory(data + 3, size - 3, "fuzz", 40, 30, "bmp");
  } catch (const std::runtime_error&) {
    return 0;
  }
  auto win = zsprite::create_win(*bitmap);
  auto layer = zsprite::create_layer(layer_dx, layer_dy);
  try {
    zsprite::paste_win2layer(win.get(), layer.get());
    zsprite::paste_layer2win(layer.get(), win.get());
  } catch (const zsprite::ELayerException&) {
    // a layer narrower than two pixels has nothing to transfer
  }
  return 0;
}
