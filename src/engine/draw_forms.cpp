// Drawing forms (layout in draw_forms.h): building them from the streams, the cache of
// palette-resolved colours, and the draw.
//
// Threads. A set's forms are made once under its mutex and published by an atomic pointer;
// draws read them without a lock. Resolved colours live in a few slots per set, each with a
// reader count: a draw pins a slot (count up), checks that it is ready and holds its palette,
// draws, and unpins. A build takes a slot only after marking it not ready and then seeing no
// reader (both sequentially consistent, so either the reader sees "not ready" or the builder
// sees the reader), and publishes it ready with a release store.
//
// Palettes. A slot belongs to the contents of one palette, compared in full (512 bytes) on
// every draw; other slots are looked at only when their fingerprint matches. A palette that
// has no slot is drawn from the stream (through the row index) until draws with it, in a
// row, have covered resolve_after times the pixels resolving would write; so a program that
// changes its palette all the time pays the comparison, not the resolving.
#include "scalar_reference.h"

#include "draw_forms.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "alpha_blend.h"
#include "dispatch.h"
#include "form_walk.h"
#include "mask_runs.h"
#include "run_decoder.h"
#include "shade.h"
#include "zsprite/global.h"
#include "zsprite/pictures.h"

namespace zsprite {
namespace detail {
namespace {

// ---- the scalar level: the rules, one pixel at a time -------------------------------------

void copy_span_plain(uint16_t* dst, const uint16_t* src, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dst[i] = src[i];
}

void key_span_plain(uint16_t* dst, const uint16_t* src, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (dst[i] == key_colour) dst[i] = src[i];
}

struct SetMaskBytesPlain {
  static void inside(uint8_t* row, int32_t c, int32_t n) { std::memset(row + c, 0xFF, size_t(n)); }
};

// Everything a form draw may call, for one level.
struct Kernels {
  FormKernels form;
  SpanStores stores;
  PaletteRunKernels runs;  // 'C', 'X' from the row index
  ColourModeKernels shadow, alpha;
  RunWalkFn mask = nullptr;
};

Kernels scalar_kernels() {
  return {
      {walk_copy_spans<copy_span_plain, false>, walk_copy_spans<key_span_plain, false>,
       walk_alpha_spans<AlphaMasks565, copy_span_plain, nullptr>,
       walk_alpha_spans<AlphaMasks555, copy_span_plain, nullptr>},
      {copy_span_plain, key_span_plain, nullptr, nullptr},
      {draw_palette_runs<StoreAlways>, draw_palette_runs<StoreOnKey>},
      {draw_mask_runs<ShadeWith<shade_span_plain<half_mask_565>>>,
       draw_mask_runs<ShadeWith<shade_span_plain<half_mask_555>>>},
      {draw_alpha_runs<AlphaMasks565, OneAlphaCode>, draw_alpha_runs<AlphaMasks555, OneAlphaCode>},
      draw_mask_runs<SetMaskBytesPlain>};
}

#if defined(ZSPRITE_X86)
Kernels sse2_kernels() {
  return {form_kernels_sse2(),   span_stores_sse2(),   palette_run_kernels_sse2(),
          shadow_kernels_sse2(), alpha_kernels_sse2(), mask_kernel_sse2()};
}

Kernels avx2_kernels() {
  return {form_kernels_avx2(),   span_stores_avx2(),   palette_run_kernels_avx2(),
          shadow_kernels_avx2(), alpha_kernels_avx2(), mask_kernel_avx2()};
}
#endif

KernelTable<Kernels> kernel_table(scalar_kernels, ZSPRITE_X86_KERNELS(sse2_kernels, avx2_kernels));

// ---- the forms of a set ---------------------------------------------------------------------

// The run holding a row's first pixel: its control byte, and its pixels before the row.
struct RowStart {
  uint32_t offset, carry;
};

struct PicForm {
  const uint8_t* data = nullptr;  // the stream it was made from; nullptr: no form
  uint16_t dx = 0, dy = 0;
  uint32_t first_row = 0;  // this picture's row_first entries: dy + 1 from here
  uint32_t start_row = 0;  // its row_start entries: dy from here (run encodings)
};

struct SetForm {
  uint8_t type = 0;
  std::vector<PicForm> pics;
  std::vector<uint32_t> row_first;
  std::vector<RowStart> row_start;
  std::vector<FormSpan> spans;
  std::vector<uint8_t> indices;   // 'C', 'Q', 'X': palette index of every span pixel
  std::vector<uint16_t> colours;  // 'A': colour word of every opaque span pixel
  std::vector<uint16_t> lanes;    // 'A': blended spans in lanes of eight (form_walk.h)

  size_t bytes() const {
    return sizeof(*this) + pics.capacity() * sizeof(PicForm) +
           row_first.capacity() * sizeof(uint32_t) + row_start.capacity() * sizeof(RowStart) +
           spans.capacity() * sizeof(FormSpan) + indices.capacity() + colours.capacity() * 2 +
           lanes.capacity() * 2;
  }
};

bool reads_palette(uint8_t type) { return type == 'C' || type == 'Q' || type == 'X'; }
bool has_spans(uint8_t type) { return type != 'S' && type != 'M'; }
bool has_row_starts(uint8_t type) { return type != 'Q' && type != 'A'; }

// Pictures larger than this are drawn from their streams: building would need a pixel table
// of their size.
constexpr uint64_t max_form_pixels = uint64_t{1} << 26;

// One pixel while building: transparent, a palette index, or the offset of an 'A' pixel code
// (opaque: of opacity 8).
struct BuildPixel {
  enum Kind : uint8_t { none, index, opaque, translucent } kind = none;
  uint32_t value = 0;
};

// Decodes one picture's stream (never further than a whole draw reads) into pixels and the
// row index.
void decode_picture(uint8_t type, const TPic& pic, std::vector<BuildPixel>& px,
                    std::vector<RowStart>& starts) {
  const uint64_t dx = pic.dx, total = uint64_t{pic.dx} * pic.dy;
  const uint8_t* const data = pic.data;
  px.assign(has_spans(type) ? total : 0, BuildPixel{});
  starts.assign(has_row_starts(type) ? pic.dy : 0, RowStart{0, 0});
  // Rows whose first pixel lies in the run of n pixels from p that begins at `offset`.
  auto note_run = [&](uint32_t offset, uint64_t p, uint64_t n) {
    for (uint64_t j = (p + dx - 1) / dx; j < pic.dy && j * dx < p + n; ++j)
      starts[j] = RowStart{offset, uint32_t(j * dx - p)};
  };
  const uint8_t* s = data;
  uint64_t p = 0;
  switch (type) {
    case 'Q':
      for (uint64_t i = 0; i < total; ++i)
        if (data[i]) px[i] = {BuildPixel::index, data[i]};
      return;
    case 'C':
    case 'X':
      while (p < total) {
        const uint32_t offset = uint32_t(s - data);
        const uint8_t b = *s++;
        uint64_t n;
        if (b < 0x80) {
          n = b;
        } else if (b & 0x40) {
          n = b & 0x3F;
          const uint64_t used = std::min(n, total - p);
          for (uint64_t k = 0; k < used; ++k) px[p + k] = {BuildPixel::index, s[k]};
          s += used;
        } else {
          n = b & 0x3F;
          const uint8_t index = *s++;
          for (uint64_t k = 0; k < n && p + k < total; ++k) px[p + k] = {BuildPixel::index, index};
        }
        if (n) note_run(offset, p, n);
        p += n;
      }
      return;
    case 'S':
    case 'M':
      while (p < total) {
        const uint32_t offset = uint32_t(s - data);
        const uint64_t n = *s++ & 0x7F;
        if (n) note_run(offset, p, n);
        p += n;
      }
      return;
    case 'A':
      while (p < total) {
        const uint32_t offset = uint32_t(s - data);
        const uint8_t b = *s++;
        if (b & 0x80) {
          s += 2;
          // Opacity 8 leaves nothing of the destination: the colour word is the pixel.
          px[p] =
              BuildPixel{(b & 0x0F) == 8 ? BuildPixel::opaque : BuildPixel::translucent, offset};
          p += 1;
        } else {
          p += b ? b : 128;
        }
      }
      return;
  }
}

// Opaque stretches shorter than this stay inside a blended span: copying them on their own
// costs a span more (its branches mispredicted as often as not) than blending them in the
// vector lanes along with their translucent neighbours (measured on peers_bench's families:
// 16 against 8 and 24).
constexpr uint32_t min_opaque_span = 16;

// One row of an 'A' picture: every stretch of pixel codes becomes opaque spans (its opaque
// stretches of min_opaque_span or more) and blended spans (the rest, codes copied in order).
void add_alpha_row(SetForm& form, const uint8_t* stream, const BuildPixel* row, uint32_t dx) {
  std::vector<uint32_t> opaque_from(dx + 1, 0);  // opaque pixels from column i on
  for (uint32_t i = dx; i-- > 0;)
    opaque_from[i] = row[i].kind == BuildPixel::opaque ? opaque_from[i + 1] + 1 : 0;
  auto long_opaque = [&](uint32_t i) { return opaque_from[i] >= min_opaque_span; };
  for (uint32_t i = 0; i < dx;) {
    if (row[i].kind == BuildPixel::none) {
      ++i;
      continue;
    }
    uint32_t end = i + 1;
    if (long_opaque(i)) {
      end = i + opaque_from[i];
      form.spans.push_back(FormSpan{uint16_t(i), uint16_t(end - i), uint32_t(form.colours.size())});
      for (uint32_t k = i; k < end; ++k) {
        const uint8_t* code = stream + row[k].value;
        form.colours.push_back(uint16_t(code[1] | code[2] << 8));
      }
    } else {
      while (end < dx && row[end].kind != BuildPixel::none && !long_opaque(end)) ++end;
      // Colours and opacities in lanes of eight (form_walk.h), next to each other in span
      // order: in the stream a row's codes lie apart.
      form.spans.push_back(
          FormSpan{uint16_t(i), uint16_t(end - i), translucent_span | uint32_t(form.lanes.size())});
      const uint32_t groups = (end - i + 7) / 8;
      const size_t first = form.lanes.size();
      form.lanes.resize(first + 16 * size_t(groups), 0);
      for (uint32_t k = i; k < end; ++k) {
        const uint8_t* code = stream + row[k].value;
        const size_t group = first + (k - i) / 8 * 16, lane = (k - i) % 8;
        form.lanes[group + lane] = uint16_t(code[1] | code[2] << 8);
        form.lanes[group + 8 + lane] = uint16_t((code[0] & 0x0F) * 0x0101);
      }
    }
    i = end;
  }
}

// Appends one picture's spans (and row index) to the set's form.
bool add_picture(SetForm& form, const TPic& pic, std::vector<BuildPixel>& px,
                 std::vector<RowStart>& starts) {
  PicForm pf;
  if (uint64_t{pic.dx} * pic.dy > max_form_pixels || pic.size >= translucent_span) {
    form.pics.push_back(pf);
    return true;
  }
  decode_picture(form.type, pic, px, starts);
  pf.data = pic.data;
  pf.dx = pic.dx;
  pf.dy = pic.dy;
  pf.first_row = uint32_t(form.row_first.size());
  pf.start_row = uint32_t(form.row_start.size());
  form.row_start.insert(form.row_start.end(), starts.begin(), starts.end());
  if (has_spans(form.type)) {
    for (uint32_t j = 0; j < pic.dy; ++j) {
      form.row_first.push_back(uint32_t(form.spans.size()));
      const BuildPixel* row = px.data() + size_t(j) * pic.dx;
      if (form.type == 'A') {
        add_alpha_row(form, pic.data, row, pic.dx);
        continue;
      }
      for (uint32_t i = 0; i < pic.dx;) {
        if (row[i].kind == BuildPixel::none) {
          ++i;
          continue;
        }
        uint32_t end = i + 1;
        while (end < pic.dx && row[end].kind != BuildPixel::none) ++end;
        form.spans.push_back(
            FormSpan{uint16_t(i), uint16_t(end - i), uint32_t(form.indices.size())});
        for (uint32_t k = i; k < end; ++k) form.indices.push_back(uint8_t(row[k].value));
        i = end;
      }
    }
    form.row_first.push_back(uint32_t(form.spans.size()));
  }

  form.pics.push_back(pf);
  // Span pixels are numbered in 32 bits, below the translucent flag.
  return form.indices.size() < translucent_span && form.colours.size() < translucent_span &&
         form.lanes.size() < translucent_span && form.spans.size() < translucent_span;
}

std::unique_ptr<SetForm> build_set_form(const TPicSet& set) {
  auto form = std::make_unique<SetForm>();
  form->type = set.pic_type;
  std::vector<BuildPixel> px;
  std::vector<RowStart> starts;
  for (const TPic& pic : set.pics)
    if (!add_picture(*form, pic, px, starts)) return nullptr;
  form->row_first.shrink_to_fit();
  form->row_start.shrink_to_fit();
  form->spans.shrink_to_fit();
  form->indices.shrink_to_fit();
  form->colours.shrink_to_fit();
  form->lanes.shrink_to_fit();
  return form;
}

// A fingerprint of a palette's contents, to find its slot without comparing every slot and
// to count draws with one palette. Additions and rotations in four independent chains: a
// few tens of cycles, small against the draw it goes with.
uint64_t fingerprint(const TPalette16& palette) {
  uint64_t words[64];
  std::memcpy(words, palette.data(), sizeof words);
  uint64_t sum[4] = {0, 0, 0, 0}, mix[4] = {0, 0, 0, 0};
  for (int i = 0; i < 64; i += 4)
    for (int k = 0; k < 4; ++k) {
      sum[k] += words[i + k];
      mix[k] ^= std::rotl(words[i + k] + uint64_t(i + k), i + k);
    }
  return (sum[0] + sum[1] * 3 + sum[2] * 5 + sum[3] * 7) * 0x9E3779B97F4A7C15ull ^
         (mix[0] ^ std::rotl(mix[1], 16) ^ std::rotl(mix[2], 32) ^ std::rotl(mix[3], 48));
}

// Draws in a row with one palette, counted in picture pixels, before its colours are
// resolved: a multiple of the pixels resolving writes.
constexpr uint64_t resolve_after = 4;
constexpr int slot_count = 3;

thread_local FormCounters counters;

}  // namespace

class DrawingForms {
 public:
  struct alignas(64) Slot {
    std::atomic<uint32_t> readers{0};
    std::atomic<uint32_t> ready{0};
    std::atomic<uint64_t> last_use{0};
    std::atomic<uint64_t> print{0};  // fingerprint of palette
    TPalette16 palette{};
    std::unique_ptr<uint16_t[]> colours;
  };

  std::mutex mutex;  // building only
  std::atomic<const SetForm*> form{nullptr};
  std::atomic<bool> refused{false};  // the set cannot have forms
  std::unique_ptr<SetForm> owned;
  Slot slots[slot_count];
  std::atomic<uint32_t> last_hit{0};
  std::atomic<uint64_t> clock{0};
  // The fingerprint of the palette drawn from the stream lately, and the pixels drawn with it
  // in a row. A fingerprint shared by two palettes only makes one of them resolve sooner.
  std::atomic<uint64_t> candidate_print{0};
  std::atomic<uint64_t> candidate_pixels{0};

  // The set's form, built now when there is none yet; nullptr when it cannot be.
  const SetForm* get_form(const TPicSet& set) {
    const SetForm* f = form.load(std::memory_order_acquire);
    if (f || refused.load(std::memory_order_relaxed)) return f;
    std::lock_guard<std::mutex> lock(mutex);
    f = form.load(std::memory_order_relaxed);
    if (f) return f;
    owned = build_set_form(set);
    ++counters.builds;
    if (!owned) {
      refused.store(true, std::memory_order_relaxed);
      return nullptr;
    }
    form.store(owned.get(), std::memory_order_release);
    return owned.get();
  }

  // Pins the slot resolved for `palette`; -1 when there is none, with *print the palette's
  // fingerprint. The slot used last is tried first with a full comparison; the others only
  // when their fingerprint matches, so a palette that has no slot costs no pinning.
  int pin(const TPalette16& palette, uint64_t* print) {
    const int first = int(last_hit.load(std::memory_order_relaxed));
    if (try_pin(first, palette)) return first;
    *print = fingerprint(palette);
    for (int i = 0; i < slot_count; ++i) {
      if (i == first || slots[i].print.load(std::memory_order_relaxed) != *print) continue;
      if (try_pin(i, palette)) {
        last_hit.store(uint32_t(i), std::memory_order_relaxed);
        slots[i].last_use.store(clock.fetch_add(1, std::memory_order_relaxed) + 1,
                                std::memory_order_relaxed);
        return i;
      }
    }
    return -1;
  }
  bool try_pin(int i, const TPalette16& palette) {
    Slot& s = slots[i];
    if (!s.ready.load(std::memory_order_relaxed)) return false;  // no pinning for an empty slot
    s.readers.fetch_add(1, std::memory_order_seq_cst);
    if (s.ready.load(std::memory_order_seq_cst) &&
        std::memcmp(s.palette.data(), palette.data(), sizeof palette) == 0)
      return true;
    s.readers.fetch_sub(1, std::memory_order_release);
    return false;
  }
  void unpin(int i) { slots[i].readers.fetch_sub(1, std::memory_order_release); }

  // Resolves the form's colours for palette into a slot no draw is using. Under the mutex.
  bool resolve(const SetForm& f, const TPalette16& palette) {
    int order[slot_count];
    for (int i = 0; i < slot_count; ++i) order[i] = i;
    // Empty slots first, then the least recently used.
    std::sort(order, order + slot_count, [this](int a, int b) {
      const bool ra = slots[a].ready.load(std::memory_order_relaxed) != 0;
      const bool rb = slots[b].ready.load(std::memory_order_relaxed) != 0;
      if (ra != rb) return !ra;
      return slots[a].last_use.load(std::memory_order_relaxed) <
             slots[b].last_use.load(std::memory_order_relaxed);
    });
    for (int i : order) {
      Slot& s = slots[i];
      const uint32_t was_ready = s.ready.exchange(0, std::memory_order_seq_cst);
      if (s.readers.load(std::memory_order_seq_cst) != 0) {
        s.ready.store(was_ready, std::memory_order_release);
        continue;
      }
      if (!s.colours) s.colours.reset(new (std::nothrow) uint16_t[f.indices.size() + 1]);
      if (!s.colours) return false;
      s.palette = palette;
      s.print.store(fingerprint(palette), std::memory_order_relaxed);
      for (size_t k = 0; k < f.indices.size(); ++k) s.colours[k] = palette[f.indices[k]];
      s.last_use.store(clock.fetch_add(1, std::memory_order_relaxed) + 1,
                       std::memory_order_relaxed);
      s.ready.store(1, std::memory_order_release);
      last_hit.store(uint32_t(i), std::memory_order_relaxed);
      ++counters.builds;
      return true;
    }
    return false;
  }

  // A draw with a palette that has no slot: counts it, and resolves once the palette has
  // been drawn with long enough. True when a slot was resolved.
  bool note_miss(const SetForm& f, const TPalette16& palette, uint64_t print, uint64_t pixels) {
    // Plain loads and stores, no read-modify-write: two threads drawing at once may lose a
    // count, which only delays a resolve.
    uint64_t drawn = pixels;
    if (candidate_print.load(std::memory_order_relaxed) == print) {
      drawn += candidate_pixels.load(std::memory_order_relaxed);
    } else {
      candidate_print.store(print, std::memory_order_relaxed);
    }
    candidate_pixels.store(drawn, std::memory_order_relaxed);
    if (drawn < resolve_after * f.indices.size()) return false;
    std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;  // another thread is building: draw from the stream
    candidate_pixels.store(0, std::memory_order_relaxed);
    return resolve(f, palette);
  }

  size_t bytes() const {
    size_t total = sizeof(*this);
    if (const SetForm* f = form.load(std::memory_order_acquire)) {
      total += f->bytes();
      for (const Slot& s : slots)
        if (s.ready.load(std::memory_order_acquire)) total += f->indices.size() * 2;
    }
    return total;
  }
};


namespace {

// On unless the environment says ZSPRITE_FORMS=off (to compare a whole program with the
// stream path).
bool forms_from_environment() {
  const char* wanted = std::getenv("ZSPRITE_FORMS");
  return !(wanted && std::strcmp(wanted, "off") == 0);
}
std::atomic<bool> forms_enabled{forms_from_environment()};

DrawingForms& forms_of(const TPicSet& set) {
  DrawingForms* f = set.forms.forms.load(std::memory_order_acquire);
  if (f) return *f;
  auto made = std::make_unique<DrawingForms>();
  if (set.forms.forms.compare_exchange_strong(f, made.get(), std::memory_order_acq_rel,
                                              std::memory_order_acquire))
    return *made.release();
  return *f;  // another thread was first
}

}  // namespace

FormKernels form_kernels() { return kernel_table.get().form; }
SpanStores span_stores() { return kernel_table.get().stores; }
FormCounters form_counters() { return counters; }

bool draw_from_forms(uint8_t* dest, uint32_t pitch, const TPicSet& set, uint16_t pic_id,
                     const TPalette16* palette, const TClipArgs& a) {
  if (!forms_enabled.load(std::memory_order_relaxed)) return false;
  DrawingForms& forms = forms_of(set);
  const SetForm* f = forms.get_form(set);
  const uint8_t type = set.pic_type;
  if (!f || f->type != type || pic_id - 1u >= f->pics.size()) {
    ++counters.stream;
    return false;
  }
  const TPic& pic = set.pics[pic_id - 1];
  const PicForm& pf = f->pics[pic_id - 1];
  if (!pf.data || pf.data != pic.data || pf.dx != pic.dx || pf.dy != pic.dy) {
    ++counters.stream;
    return false;
  }
  const int16_t ox = type == 'M' ? 0 : pic.ox, oy = type == 'M' ? 0 : pic.oy;
  ClipWindow w;
  if (!compute_clip_window(a.x, a.y, pic.dx, pic.dy, ox, oy, a.clip_x, a.clip_y, a.clip_dx,
                           a.clip_dy, w))
    return true;
  const int32_t px = int32_t(int64_t{a.x} + ox), py = int32_t(int64_t{a.y} + oy);
  const int32_t first_row = w.top - py;
  const Kernels& k = kernel_table.get();

  // The stream kernels from the row index: the first visible row's run, with its pixels
  // before the row passed over as part of the left overhang.
  auto from_row_index = [&](auto kernel, auto... palette_arg) {
    const RowStart rs = f->row_start[pf.start_row + uint32_t(first_row)];
    ClipWindow from_row = w;
    from_row.skip_first = int64_t{rs.carry} + (w.left - px);
    kernel(pic.data + rs.offset, dest, pitch, palette_arg..., from_row);
    ++counters.row_index;
    return true;
  };
  if (type == 'S') return from_row_index(rgb565 ? k.shadow.rgb565 : k.shadow.rgb555);
  if (type == 'M') return from_row_index(k.mask);

  FormDraw d{};
  d.spans = f->spans.data();
  d.row_first = f->row_first.data() + pf.first_row;
  d.lanes = f->lanes.data();
  d.dest = dest + size_t(w.top) * pitch;
  d.pitch = pitch;
  d.px = px;
  d.first_row = first_row;
  d.rows = w.bottom - w.top + 1;
  d.left = w.left - px;
  d.right = w.right - px;
  d.whole_rows = d.left == 0 && d.right == pic.dx - 1;
  if (type == 'A') {
    d.colours = f->colours.data();
    (rgb565 ? k.form.alpha565 : k.form.alpha555)(d);
    ++counters.spans;
    return true;
  }

  // 'C', 'Q', 'X': spans when this palette's colours are resolved.
  uint64_t print = 0;
  int slot = forms.pin(*palette, &print);
  if (slot < 0 && forms.note_miss(*f, *palette, print, uint64_t{pic.dx} * pic.dy))
    slot = forms.pin(*palette, &print);
  if (slot < 0) {
    if (type == 'Q') {
      ++counters.stream;
      return false;
    }
    return from_row_index(type == 'X' ? k.runs.x : k.runs.c, palette->data());
  }
  d.colours = forms.slots[slot].colours.get();
  (type == 'C' ? k.form.key : k.form.copy)(d);
  forms.unpin(slot);
  ++counters.spans;
  return true;
}

}  // namespace detail

void free_drawing_forms(detail::DrawingForms* forms) { delete forms; }

void set_drawing_forms(bool enabled) {
  detail::forms_enabled.store(enabled, std::memory_order_relaxed);
}

bool drawing_forms() { return detail::forms_enabled.load(std::memory_order_relaxed); }

void prepare_drawing_forms(const TPicSet& set, const TPalette16* palette) {
  detail::DrawingForms& forms = detail::forms_of(set);
  const detail::SetForm* f = forms.get_form(set);
  if (!f || !palette || !detail::reads_palette(set.pic_type)) return;
  uint64_t print = 0;
  const int slot = forms.pin(*palette, &print);
  if (slot >= 0) {
    forms.unpin(slot);
    return;
  }
  std::lock_guard<std::mutex> lock(forms.mutex);
  forms.resolve(*f, *palette);
}

size_t drawing_forms_bytes(const TPicSet& set) {
  const detail::DrawingForms* forms = set.forms.forms.load(std::memory_order_acquire);
  return forms ? forms->bytes() : 0;
}

}  // namespace zsprite
