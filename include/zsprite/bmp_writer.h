#pragma once
// A layer, or any 16-bit bitmap, saved as a 24-bit BMP file, which every image viewer opens:
// the pixels converted from 5-5-5 or 5-6-5 to 8 bits a channel.
#include <cstdint>
#include <string>
#include <vector>

#include "zsprite/export.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// The bytes of a 24-bit BMP file (a BITMAPINFOHEADER, no palette, no compression) of the
/// layer's dx x dy pixels; its clip is not looked at. Each pixel is read in the colour mode in
/// force (rgb565: 5-6-5, else 5-5-5 with bit 15 ignored), and each channel is widened to 8 bits
/// with its top bits repeated below it, so that full intensity becomes 255. Rows are stored
/// bottom-up, as BMP files hold them, each padded with zero bytes to a multiple of 4.
/// Throws ELayerException ("encode_bmp: ...") for a layer without pixels (dx or dy 0) and for
/// one too large for a BMP file (4 GiB).
ZSPRITE_API std::vector<uint8_t> encode_bmp(const TLayer& layer);
/// The same of a bitmap's width() x height() pixels (a MemoryBitmap16 over an SDL surface or a
/// framebuffer, ...), read through row().
ZSPRITE_API std::vector<uint8_t> encode_bmp(Bitmap16& bitmap);

/// encode_bmp written to the file `path` (data_path is not put in front). Returns false, with
/// *why = "PATH: the system's reason" when why is given, when the file cannot be written; a
/// file left part-written is removed. Throws as encode_bmp does.
ZSPRITE_API bool write_bmp(const TLayer& layer, const std::string& path,
                           std::string* why = nullptr);
ZSPRITE_API bool write_bmp(Bitmap16& bitmap, const std::string& path, std::string* why = nullptr);

}  // namespace zsprite
