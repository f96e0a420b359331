// The implementations of the stb headers the command line uses (Debian's libstb-dev), compiled
// here with the rest of the program rather than taken from libstb.so, so that the sanitizer and
// fuzzing builds instrument the decoders too. Only the formats the command reads are built.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
