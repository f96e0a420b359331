// The engine's table of encodings: for each encoding, the code that checks, converts, draws
// and builds forms of its pictures (encoding_table.h).
#include "draw/encoding_table.h"

#include <array>

#include "draw/form_draws.h"
#include "encodings/stream_validation.h"
#include "forms/form_build.h"
#include "levels/stream_kernels.h"

namespace zsprite::detail {
namespace {

const std::array<EncodingKernels, 6>& table() {
  // clang-format off
  static const std::array<EncodingKernels, 6> rows{{
  // encoding             store rule                  pixel forms stream check          to 5-5-5      stream kernel  form builder             form draw
    {*find_encoding('A'), StoreRule::alpha_blend,     true,       alpha_runs_problem,   convert_pic_a, draw_stream_a, build_alpha_form,        draw_form_a},
    {*find_encoding('C'), StoreRule::onto_key_colour, true,       palette_runs_problem, nullptr,       draw_stream_c, build_palette_runs_form, draw_form_c},
    {*find_encoding('M'), StoreRule::mask_byte,       false,      mask_runs_problem,    nullptr,       draw_stream_m, build_mask_runs_form,    draw_form_m},
    {*find_encoding('Q'), StoreRule::colour,          true,       raw_indices_problem,  nullptr,       draw_stream_q, build_raw_indices_form,  draw_form_q},
    {*find_encoding('S'), StoreRule::shade,           false,      mask_runs_problem,    nullptr,       draw_stream_s, build_mask_runs_form,    draw_form_s},
    {*find_encoding('X'), StoreRule::colour,          true,       palette_runs_problem, nullptr,       draw_stream_x, build_palette_runs_form, draw_form_x},
  }};
  // clang-format on
  return rows;
}

}  // namespace

const EncodingKernels* find_encoding_kernels(uint8_t letter) {
  for (const EncodingKernels& entry : table())
    if (static_cast<uint8_t>(entry.encoding.letter) == letter) return &entry;
  return nullptr;
}

std::string stream_problem(uint8_t pic_type, const TPic& pic) {
  const EncodingKernels* entry = find_encoding_kernels(pic_type);
  return entry ? entry->stream_problem(pic, uint64_t{pic.dx} * pic.dy) : std::string();
}

}  // namespace zsprite::detail
