#pragma once
// The engine's side of each encoding: the public entry (zsprite/encodings.h) with how its
// pixels meet the destination, what its drawing forms hold, and the code that checks, loads,
// builds and draws its pictures. Whatever differs between encodings is asked of an entry; no
// code compares encoding letters.
#include <cstdint>
#include <string>

#include "encodings/clip_window.h"
#include "forms/form_build.h"
#include "zsprite/encodings.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

struct SetForm;
struct FormScratch;
struct FormUse;

// Draws a picture from its stream inside a settled window. palette: the colours of an
// encoding that reads one (not read by the others).
using StreamKernelFn = void (*)(const uint8_t* stream, uint8_t* dest, uint32_t pitch,
                                const uint16_t* palette, const ClipWindow& w);
// Empty when the stream covers the picture's `pixels` within its size bytes; otherwise what
// it lacks, in a few words (stream_validation.h).
using StreamCheckFn = std::string (*)(const TPic& pic, uint64_t pixels);
// Converts the colour words of a stream from 5-6-5 to 5-5-5 in place.
using ColourConversionFn = void (*)(uint8_t* data, uint32_t size);
// Draws one picture through its form; false when it must be drawn from the stream.
using FormDrawFn = bool (*)(const FormUse& use);

// How a picture pixel that draws meets the destination pixel: draw_pic's rule, which a
// transformed draw follows too (transform/pixel_effects.h has each in plain code).
enum class StoreRule : uint8_t {
  colour,           // the colour, whatever the pixel held
  onto_key_colour,  // the colour, only where the pixel holds key_colour
  alpha_blend,      // the colour word added to the pixel weighted by the code's opacity
  shade,            // the pixel darkened to three quarters
  mask_byte,        // the byte becomes 0xFF
};

struct EncodingKernels {
  const Encoding& encoding;
  StoreRule store;
  // Whether the set's drawing forms hold its pixels: spans of drawn pixels, and a picture grid
  // for rotations and shears (otherwise the forms hold a row index only, and transformed draws
  // decode the stream).
  bool pixel_forms;
  StreamCheckFn stream_problem;
  ColourConversionFn to_555;  // nullptr: the stream holds no colours
  StreamKernelFn draw_stream;
  FormBuilderFn build_form;
  FormDrawFn draw_form;

  bool onto_key_colour() const { return store == StoreRule::onto_key_colour; }
  bool blends() const { return store == StoreRule::alpha_blend; }
};

// The entry of an encoding letter, or nullptr when the byte names no encoding.
const EncodingKernels* find_encoding_kernels(uint8_t letter);

// Empty when the stream of encoding pic_type covers the picture's dx * dy pixels within its
// size bytes (encodings/stream_validation.h); otherwise the problem, in a few words. Encodings
// other than the six are not looked at.
std::string stream_problem(uint8_t pic_type, const TPic& pic);

}  // namespace zsprite::detail
