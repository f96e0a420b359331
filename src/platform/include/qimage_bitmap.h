#pragma once
// The platform bitmap on QtGui's QImage: 16-bit pixels, 5-5-5 or 5-6-5 by the colour mode,
// with row addresses for the window surface. Needs no display.
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "zsprite/surfaces.h"

class QImageReader;

namespace zsprite {

/// A Bitmap16 over a QImage.
class QImageBitmap : public Bitmap16 {
 public:
  /// A width x height bitmap in the format of the colour mode in force (rgb565), all pixels 0.
  QImageBitmap(int32_t width, int32_t height);

  int32_t width() const override { return image_.width(); }
  int32_t height() const override { return image_.height(); }
  uint16_t* row(int32_t i) override;

  const QImage& image() const { return image_; }
  QImage& image() { return image_; }

 private:
  QImage image_;
};

/// The 16-bit format of the colour mode in force.
QImage::Format pixel_format();

/// The image reader reads; a null image when it cannot, with *why set to the first complaint the
/// image library printed on standard error (caught there, not shown: libpng's "IHDR: CRC
/// error"), else to the reader's own reason.
QImage read_image(QImageReader& reader, std::string* why);

/// Loads file_name with QImage's reader and draws it unscaled at (0, 0) onto a new
/// width x height bitmap, converting its pixels; what it does not cover stays 0.
/// Throws std::runtime_error "FILE: problem" when the file cannot be read.
std::unique_ptr<Bitmap16> load_background(const std::string& file_name, int32_t width,
                                          int32_t height);

/// The same from bytes in memory (not copied; they must outlive the call). format is a Qt
/// format name such as "bmp" or nullptr to recognise it from the bytes; name stands for the
/// file in the message of the std::runtime_error thrown when the bytes are not an image.
std::unique_ptr<Bitmap16> load_background_from_memory(const uint8_t* data, size_t size,
                                                      const std::string& name, int32_t width,
                                                      int32_t height, const char* format = nullptr);

/// The image format QImage writes for a file name's extension, lower case ("png", "bmp",
/// "jpg", "ppm", ...); "png" for a name without an extension ("-", /dev/stdout); "" when QImage
/// writes no format of that name.
std::string image_format_for(const std::string& file_name);

/// The image encoded in a format of image_format_for, in memory, so that the caller decides
/// where the bytes go and a failed write reports the system's reason. False with *error set
/// to the encoder's reason.
bool encode_image(const QImage& image, const std::string& format, std::vector<uint8_t>* bytes,
                  std::string* error);

/// A 16-bit bitmap as 24-bit colour, which every viewer and every format takes.
QImage viewable(const QImageBitmap& bitmap);

}  // namespace zsprite
