// Transformed draws through drawing forms (form_transform.h): the level's form walks for flips,
// the span painter of flips and axis-aligned scaling, and the layout of reached pixels for
// other matrices.
//
// A destination row Y takes picture row j = floor(sy / 2^17) - oy, sy = yy (2(Y - y) + 1); a
// destination column X takes picture column i = floor(sx / 2^17) - ox, sx = xx (2(X - x) + 1).
// The columns whose i lies in the source rectangle form one interval [left, right] of the clip
// window; a span of picture columns [a, b] covers the destination columns of that interval
// whose i lies in [a, b]:
//   xx = 65536   i = X - x - ox          X = a + x + ox .. b + x + ox, in column order
//   xx = -65536  i = x - 1 - ox - X      X = x - 1 - ox - b .. x - 1 - ox - a, mirrored
//   xx = 131072  i = i0 + c0 + 2 k at X = left + k: half size, every other picture column
//                (plain colour copies; the others take the map below)
//   otherwise    i from a column map made once per call, and the first destination column of
//                each picture column from a table beside it (nearest: a picture column may
//                cover several destination columns, or none)
#include "draw/form_transform.h"

#include <algorithm>
#include <cstring>

#include "draw/form_cache.h"
#include "draw/thread_scratch.h"
#include "levels/level_kernels.h"

namespace zsprite::detail {
namespace {

// At most eight pixels, by pieces of constant size (a call to memmove would cost more than the
// copy).
static inline void copy_part_group(uint16_t* dst, const uint16_t* src, int32_t n) {
  if (n & 8) std::memcpy(dst, src, 16), dst += 8, src += 8;
  if (n & 4) std::memcpy(dst, src, 8), dst += 4, src += 4;
  if (n & 2) std::memcpy(dst, src, 4), dst += 2, src += 2;
  if (n & 1) *dst = *src;
}

// How the picture columns of a destination span run: dst[q] shows column first + q, first - q,
// or first + map[q].
enum class Order { forward, mirrored, mapped };

// Draws spans at full opacity by the encoding's store rule; below it, a draw's rows are drawn
// by the painter into a copy of the row and mixed over the row (RowMix).
struct SpanPainter {
  const LevelKernels& k;
  const uint16_t* colours;  // colour of span pixel `at`
  const uint16_t* lanes;    // 'A': blended spans (form_walk.h)
  uint16_t* line;           // room for the lanes of the widest destination span
  Modulation modulation;
  bool mode565, key, blends, modulate_words;

  // n >= 1 colours from src onto dst by the encoding's store.
  void store(uint16_t* dst, const uint16_t* src, int32_t n) const {
    (key ? k.span_stores.key : k.span_stores.copy)(dst, src, n);
  }

  // A span of colours: `src` holds the colours of picture columns from the span's first,
  // `readable` of them.
  void colour_span(uint16_t* dst, const uint16_t* src, int32_t readable, int32_t first, int32_t n,
                   Order order, const int32_t* map) const {
    const bool plain = !modulate_words;
    const uint16_t* from = nullptr;
    switch (order) {
      case Order::forward: from = src + first; break;
      case Order::mirrored:
        if (plain && !key) {
          k.transform_spans.copy_reversed(dst, src + (first - n + 1), n);
          return;
        }
        k.transform_spans.copy_reversed(line, src + (first - n + 1), n);
        from = line;
        break;
      case Order::mapped:
        if (plain && !key) {
          k.transform_spans.copy_mapped(dst, src, first, map, n, readable);
          return;
        }
        k.transform_spans.copy_mapped(line, src, first, map, n, readable);
        from = line;
        break;
    }
    if (!plain) {
      (mode565 ? k.transform_spans.modulate565 : k.transform_spans.modulate555)(line, from, n,
                                                                                modulation);
      from = line;
    }
    store(dst, from, n);
  }

  // 'A': a blended span; column c of the span has its colour and opacity in lane c % 8 of
  // group c / 8. A vector level gathers eight columns at a time into a group of its own
  // (modulated there) and blends it in one step; the scalar level goes pixel by pixel. `room`:
  // the destination columns from dst that lie in the clip window (n or more).
  template <bool Rgb565>
  void blended_span(uint16_t* dst, const uint16_t* span_lanes, int32_t first, int32_t n,
                    int32_t room, Order order, const int32_t* map) const {
    auto column = [&](int32_t q) {
      return order == Order::forward    ? first + q
             : order == Order::mirrored ? first - q
                                        : first + map[q];
    };
    const Blend8Fn blend8 = Rgb565 ? k.span_stores.blend565 : k.span_stores.blend555;
    if (blend8 == nullptr) {
      blend_pixels<Rgb565>(dst, span_lanes, n, column);
      return;
    }
    const ModulateLanesFn modulate_lanes =
        Rgb565 ? k.transform_spans.modulate_lanes565 : k.transform_spans.modulate_lanes555;
    int32_t q0 = 0;
    if (order == Order::forward && first % 8 == 0) {
      // The span's groups as they lie (modulated into the line first): whole ones blended
      // straight into the destination.
      const uint16_t* groups = span_lanes + first / 8 * 16;
      if (modulate_words) {
        modulate_lanes(line, groups, (n + 7) / 8, modulation);
        groups = line;
      }
      for (; q0 + 8 <= n; q0 += 8) blend8(dst + q0, groups + 2 * q0);
      if (q0 == n) return;
      if (room - q0 >= 8) {
        // The span ends inside this group, not cut by the clip: its lanes past the end hold
        // colour 0 at opacity 0, which leave the pixels there as they are.
        blend8(dst + q0, groups + 2 * q0);
        return;
      }
      if (modulate_words) {  // the last part group, already modulated
        blend_part_group(dst + q0, groups + 2 * q0, n - q0, blend8);
        return;
      }
    }
    for (; q0 < n; q0 += 8) {
      const int32_t m = std::min<int32_t>(8, n - q0);
      // Lanes past the span's end: colour 0 at opacity 0, which leaves a pixel as it is.
      uint16_t group[16] = {};
      const int32_t c0 = column(q0);
      if (order == Order::forward && c0 % 8 == 0 && m == 8) {
        // A whole group of the form, as it lies.
        const uint16_t* from = span_lanes + c0 / 8 * 16;
        if (modulate_words)
          modulate_lanes(group, from, 1, modulation);
        else
          std::copy_n(from, 16, group);
      } else {
        for (int32_t t = 0; t < m; ++t) {
          const int32_t c = column(q0 + t);
          const uint16_t* from = span_lanes + c / 8 * 16;
          group[t] = from[c % 8];
          group[8 + t] = from[8 + c % 8];
        }
        if (modulate_words) modulate_lanes(group, group, 1, modulation);
      }
      blend_part_group(dst + q0, group, m, blend8);
    }
  }

  // The scalar level's blended span, pixel by pixel; column(q) is the span's column of pixel q.
  template <bool Rgb565, class Column>
  void blend_pixels(uint16_t* dst, const uint16_t* span_lanes, int32_t n,
                    const Column& column) const {
    using Masks = std::conditional_t<Rgb565, AlphaMasks565, AlphaMasks555>;
    for (int32_t q = 0; q < n; ++q) {
      const int32_t c = column(q);
      const uint16_t* group = span_lanes + c / 8 * 16;
      uint16_t colour = group[c % 8];
      if (modulate_words) colour = modulate_colour<Rgb565>(colour, modulation);
      dst[q] = blend_alpha_pixel<Masks>(uint8_t(group[8 + c % 8]), colour, dst[q]);
    }
  }

  // m <= 8 pixels from dst blended with a group of lanes.
  static void blend_part_group(uint16_t* dst, const uint16_t* group, int32_t m, Blend8Fn blend8) {
    uint16_t blended[8] = {};
    copy_part_group(blended, dst, m);
    blend8(blended, group);
    copy_part_group(dst, blended, m);
  }

  // n pixels of span s from dst; columns counted from the span's first; `room` as for
  // blended_span.
  [[gnu::always_inline]] void span(uint16_t* dst, const FormSpan& s, int32_t first, int32_t n,
                                   Order order, const int32_t* map, int32_t room) const {
    if (s.at & edged_span) {
      edged(dst, s, first, n, order, map, room);
      return;
    }
    if (s.at & translucent_span) {
      const uint16_t* l = lanes + (s.at & ~span_kind_bits);
      mode565 ? blended_span<true>(dst, l, first, n, room, order, map)
              : blended_span<false>(dst, l, first, n, room, order, map);
      return;
    }
    colour_span(dst, colours + s.at, s.n, first, n, order, map);
  }

  // An edged span's piece as up to three: the pixels that show its first eight columns and
  // its last eight, each blended from its group as a blended span of eight columns, and the
  // pixels between, copied from its colours. The columns run one way along the piece, so each
  // part is one stretch of it, found from the piece's ends.
  void edged(uint16_t* dst, const FormSpan& s, int32_t first, int32_t n, Order order,
             const int32_t* map, int32_t room) const {
    const uint16_t* l = lanes + (s.at & ~span_kind_bits);
    const int32_t tail = int32_t(s.n) - 8;
    auto column = [&](int32_t q) {
      return order == Order::forward    ? first + q
             : order == Order::mirrored ? first - q
                                        : first + map[q];
    };
    auto part = [&](int32_t c) { return c < 8 ? 0 : c < tail ? 1 : 2; };
    // An end (0: the first eight pixels, 1: the last eight) as a group of lanes, colours then
    // opacities, as the painter blends a blended span's.
    auto end_group = [l](int32_t end, uint16_t(&group)[16]) {
      std::copy_n(l + 16 * end, 16, group);
    };
    auto draw = [&](int32_t q0, int32_t q1) {  // pixels [q0, q1) of the piece, of one part
      if (q0 >= q1) return;
      const int32_t c = column(q0), m = q1 - q0, p = part(c);
      const int32_t* at_map = map ? map + q0 : nullptr;
      if (p == 1) {
        colour_span(dst + q0, l + edged_colours_at, s.n, order == Order::mapped ? first : c, m,
                    order, at_map);
        return;
      }
      uint16_t group[16];
      end_group(p == 0 ? 0 : 1, group);
      const int32_t shift = p == 0 ? 0 : tail;
      const int32_t from = order == Order::mapped ? first - shift : c - shift;
      mode565 ? blended_span<true>(dst + q0, group, from, m, room - q0, order, at_map)
              : blended_span<false>(dst + q0, group, from, m, room - q0, order, at_map);
    };
    if (order == Order::forward && first == 0 && n == s.n) {  // the whole span, in order
      uint16_t head[16], last[16];
      end_group(0, head);
      end_group(1, last);
      mode565 ? blended_span<true>(dst, head, 0, 8, room, order, map)
              : blended_span<false>(dst, head, 0, 8, room, order, map);
      if (n > edged_min_pixels)
        colour_span(dst + 8, l + edged_colours_at, n, 8, n - edged_min_pixels, order, map);
      mode565 ? blended_span<true>(dst + tail, last, 0, 8, room - tail, order, map)
              : blended_span<false>(dst + tail, last, 0, 8, room - tail, order, map);
      return;
    }
    // The first part runs from q = 0 to q0, the last from q1 to n. Forwards and mirrored the
    // columns step by one; with a map the part of column(q) is monotonic in q, so each end is
    // found by halving.
    int32_t q0 = 0, q1 = 0;
    if (order == Order::forward) {
      q0 = std::clamp(8 - first, 0, n);
      q1 = std::clamp(tail - first, q0, n);
    } else if (order == Order::mirrored) {
      q0 = std::clamp(first - tail + 1, 0, n);
      q1 = std::clamp(first - 7, q0, n);
    } else {
      const int32_t p0 = part(column(0)), p1 = part(column(n - 1));
      int32_t lo = 0, hi = n;  // q0: the first q not of part p0
      while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (part(column(mid)) == p0)
          lo = mid + 1;
        else
          hi = mid;
      }
      q0 = q1 = lo;
      if (q0 < n) {  // q1: the first q of part p1 at or after q0
        hi = n - 1;
        while (lo < hi) {
          const int32_t mid = lo + (hi - lo) / 2;
          if (part(column(mid)) == p1)
            hi = mid;
          else
            lo = mid + 1;
        }
        q1 = lo;
      }
    }
    draw(0, q0);
    draw(q0, q1);
    draw(q1, n);
  }
};

// The destination columns (or rows) [lo, hi], within the bounds given, whose picture column
// lies in [first, first + count) when the matrix entry e is +-65536: one picture pixel a
// destination pixel, X = i + x + o or X = x - 1 - o - i, so no division is needed (lo > hi:
// none). False for any other e, with lo and hi untouched.
static inline bool unit_interval(int64_t e, int64_t x, int64_t o, int64_t first, int64_t count,
                                 int64_t& lo, int64_t& hi) {
  if (e == 65536) {
    lo = std::max(lo, first + x + o), hi = std::min(hi, first + count - 1 + x + o);
  } else if (e == -65536) {
    lo = std::max(lo, x - 1 - o - (first + count - 1)), hi = std::min(hi, x - 1 - o - first);
  } else {
    return false;
  }
  return true;
}

struct RowSpans {
  const FormSpan* begin;
  const FormSpan* end;
};

// Each destination row of the clip window whose picture row lies in the source rectangle, top
// to bottom; `columns` draws the spans of that picture row onto it.
template <class Columns>
void for_each_destination_row(const TransformedDraw& d, const PictureRect& r, const SetForm& f,
                              const PicForm& pf, Columns columns) {
  int64_t top = d.clip.y0, bottom = d.clip.y1;
  if (!unit_interval(d.yy, d.y, d.oy, r.j0, r.h, top, bottom) &&
      !solve_linear(picture_coordinate(d, 0, d.yy, 0, 0), 2 * wide{d.yy},
                    first_coordinate(r.j0, d.oy), last_coordinate(r.j0, r.h, d.oy), top, bottom))
    return;
  // Inside [top, bottom] sy stays within the source rows' range and fits 64 bits.
  auto sy = static_cast<int64_t>(picture_coordinate(d, 0, d.yy, 0, top));
  const uint32_t* row_first = f.row_first.data() + pf.first_row;
  for (int64_t Y = top; Y <= bottom; ++Y, sy += 2 * d.yy) {
    const int64_t j = (sy >> 17) - d.oy;
    const RowSpans spans{f.spans.data() + row_first[j], f.spans.data() + row_first[j + 1]};
    if (spans.begin != spans.end)
      columns(reinterpret_cast<uint16_t*>(d.dest + size_t(Y) * d.pitch), spans);
  }
}

// The part of a span one destination row shows: n >= 1 destination columns from column x.
// `first` is the span's pixel the first of them shows (counted as its Order counts them; with a
// column map, the span's pixel of the map's column 0).
struct SpanPiece {
  int64_t x;
  int32_t first, n;
};
enum class PieceIs { shown, hidden, past };  // past: no later span of the row is shown either

// Each kind of column step below gives cut (a span's piece on a row), copy (the piece as a plain
// copy: no key, no modulation, an opaque span) and painted (the piece through the painter; none
// where every piece is a plain copy).

// xx = 65536: X = i + shift.
struct ForwardColumns {
  const SpanPainter& paint;
  SpanCopyFn copy_span;
  int64_t shift, left, right;
  static constexpr bool plain_only = false;
  PieceIs cut(const FormSpan& s, SpanPiece& p) const {
    const int64_t a = std::max<int64_t>(s.x + shift, left);
    const int64_t b = std::min<int64_t>(s.x + s.n - 1 + shift, right);
    if (a > right) return PieceIs::past;
    if (a > b) return PieceIs::hidden;
    p = SpanPiece{a, int32_t(a - shift - s.x), int32_t(b - a + 1)};
    return PieceIs::shown;
  }
  void copy(uint16_t* row, const FormSpan& s, const SpanPiece& p) const {
    copy_span(row + p.x, paint.colours + s.at + p.first, p.n);
  }
  void painted(uint16_t* row, const FormSpan& s, const SpanPiece& p) const {
    paint.span(row + p.x, s, p.first, p.n, Order::forward, nullptr, int32_t(right - p.x + 1));
  }
};

// xx = 65536 below full opacity, where every span is opaque and stored as it is (no key, no
// modulation, no blended spans): each piece mixed over the pixels, without the painter.
struct ForwardMixedColumns : ForwardColumns {
  MixSpanFn mix;
  unsigned opacity;
  static constexpr bool plain_only = true;
  void copy(uint16_t* row, const FormSpan& s, const SpanPiece& p) const {
    mix(row + p.x, paint.colours + s.at + p.first, p.n, opacity);
  }
};

// xx = -65536: X = mirror - i.
struct MirroredColumns {
  const SpanPainter& paint;
  ReversedCopyFn copy_reversed;
  int64_t mirror, left, right;
  static constexpr bool plain_only = false;
  PieceIs cut(const FormSpan& s, SpanPiece& p) const {
    const int64_t a = std::max<int64_t>(mirror - (s.x + s.n - 1), left);
    const int64_t b = std::min<int64_t>(mirror - s.x, right);
    if (b < left) return PieceIs::past;
    if (a > b) return PieceIs::hidden;
    p = SpanPiece{a, int32_t(mirror - a - s.x), int32_t(b - a + 1)};
    return PieceIs::shown;
  }
  void copy(uint16_t* row, const FormSpan& s, const SpanPiece& p) const {
    copy_reversed(row + p.x, paint.colours + s.at + (p.first - p.n + 1), p.n);
  }
  void painted(uint16_t* row, const FormSpan& s, const SpanPiece& p) const {
    paint.span(row + p.x, s, p.first, p.n, Order::mirrored, nullptr, p.n);
  }
};

// xx = 131072, plain copies of spans without blending only: destination column left + k takes
// picture column i0 + c0 + 2 k, so the columns [a, b] of a span cover k from
// ceil((a - i0 - c0) / 2) to floor((b - i0 - c0) / 2), and need no map.
struct HalvedColumns {
  const SpanPainter& paint;
  HalvedCopyFn copy_halved;
  int64_t i0, i1, c0, left, width;
  static constexpr bool plain_only = true;
  PieceIs cut(const FormSpan& s, SpanPiece& p) const {
    const int64_t a = std::max<int64_t>(s.x, i0), b = std::min<int64_t>(s.x + s.n - 1, i1);
    if (a > b) return PieceIs::hidden;
    const int64_t k0 = std::max<int64_t>(0, (a - i0 - c0 + 1) >> 1);
    const int64_t k1 = std::min<int64_t>(width - 1, (b - i0 - c0) >> 1);
    if (k0 > k1) return PieceIs::hidden;
    // first: the span's pixel of column k0.
    p = SpanPiece{left + k0, int32_t(i0 + c0 + 2 * k0 - s.x), int32_t(k1 - k0 + 1)};
    return PieceIs::shown;
  }
  void copy(uint16_t* row, const FormSpan& s, const SpanPiece& p) const {
    copy_halved(row + p.x, paint.colours + s.at + p.first, p.n, int32_t(s.n - p.first));
  }
};

// Any other xx: the column map. column[k] is the picture column of destination column left + k,
// minus i0; first[i - i0] is the first k whose column lies at or past picture column i in the
// map's direction, so that columns [a, b] cover k in [first[a - i0], first[b + 1 - i0])
// (xx > 0) or [first[b + 1 - i0], first[a - i0]) (xx < 0).
struct MappedColumns {
  const SpanPainter& paint;
  MappedCopyFn copy_mapped;
  int64_t i0, i1, left;
  bool ascending;
  const int32_t* column;
  const int32_t* first;
  static constexpr bool plain_only = false;
  PieceIs cut(const FormSpan& s, SpanPiece& p) const {
    const int64_t a = std::max<int64_t>(s.x, i0), b = std::min<int64_t>(s.x + s.n - 1, i1);
    if (a > b) return PieceIs::hidden;
    const int32_t k0 = ascending ? first[a - i0] : first[b + 1 - i0];
    const int32_t k1 = ascending ? first[b + 1 - i0] : first[a - i0];
    if (k0 >= k1) return PieceIs::hidden;
    // x - left indexes the map; first: the map counts from i0.
    p = SpanPiece{left + k0, int32_t(i0 - s.x), k1 - k0};
    return PieceIs::shown;
  }
  void copy(uint16_t* row, const FormSpan& s, const SpanPiece& p) const {
    copy_mapped(row + p.x, paint.colours + s.at, p.first, column + (p.x - left), p.n, s.n);
  }
  void painted(uint16_t* row, const FormSpan& s, const SpanPiece& p) const {
    paint.span(row + p.x, s, p.first, p.n, Order::mapped, column + (p.x - left), p.n);
  }
};

// Below full opacity: forward plain colours (by_span) mix each span straight from the form's
// colours (ForwardMixedColumns). Otherwise a row's pieces are drawn at full opacity into a copy
// of the destination row between its first and last piece, which is then mixed over the row in
// one pass: where no piece drew, the copy holds the pixel itself, and a pixel mixed with itself
// stays as it is. The pieces' columns then count from the row's column `origin`, so that they
// index the copy.
struct RowMix {
  MixSpanFn mix;
  unsigned opacity;  // 1..31
  bool by_span;
  uint16_t* copy;  // room for the destination columns from origin, and eight more
  int64_t origin;
};

// A piece and its span, kept while a row is drawn into its copy.
struct SpanAndPiece {
  const FormSpan* span;
  SpanPiece piece;
};

// Every row the matrix shows, each of its spans cut to its piece and drawn: by a plain copy
// where the painter would make no choice, through the painter otherwise.
template <class Columns>
void draw_pieces(const TransformedDraw& d, const PictureRect& r, const SetForm& f,
                 const PicForm& pf, bool plain, const Columns& columns) {
  for_each_destination_row(d, r, f, pf, [&](uint16_t* row, RowSpans spans) {
    for (const FormSpan* s = spans.begin; s != spans.end; ++s) {
      SpanPiece piece;
      const PieceIs is = columns.cut(*s, piece);
      if (is == PieceIs::past) break;
      if (is == PieceIs::hidden) continue;
      if constexpr (Columns::plain_only)
        columns.copy(row, *s, piece);
      else if (plain && !(s->at & translucent_span))
        columns.copy(row, *s, piece);
      else
        columns.painted(row, *s, piece);
    }
  });
}

// The same into each row's copy, then mixed over the row (RowMix). Not inlined: inside
// draw_spans it moved the code of the draws at full opacity and made them slower.
template <class Columns>
[[gnu::noinline]] void draw_mixed_pieces(const TransformedDraw& d, const PictureRect& r,
                                         const SetForm& f, const PicForm& pf, bool plain,
                                         const Columns& columns, const RowMix& mix) {
  for_each_destination_row(d, r, f, pf, [&](uint16_t* row, RowSpans spans) {
    SpanAndPiece* pieces = thread_scratch<SpanAndPiece, 4>(size_t(spans.end - spans.begin));
    int32_t count = 0;
    int64_t x0 = INT64_MAX, x1 = INT64_MIN;
    for (const FormSpan* s = spans.begin; s != spans.end; ++s) {
      SpanPiece& piece = pieces[count].piece;
      const PieceIs is = columns.cut(*s, piece);
      if (is == PieceIs::past) break;
      if (is == PieceIs::hidden) continue;
      pieces[count++].span = s;
      x0 = std::min(x0, piece.x), x1 = std::max(x1, piece.x + piece.n);
    }
    if (count == 0) return;
    uint16_t* dst = row + mix.origin;
    std::memcpy(mix.copy + x0, dst + x0, size_t(x1 - x0) * 2);
    for (int32_t k = 0; k < count; ++k) {
      const FormSpan& s = *pieces[k].span;
      if constexpr (Columns::plain_only)
        columns.copy(mix.copy, s, pieces[k].piece);
      else if (plain && !(s.at & translucent_span))
        columns.copy(mix.copy, s, pieces[k].piece);
      else
        columns.painted(mix.copy, s, pieces[k].piece);
    }
    mix.mix(dst + x0, mix.copy + x0, int32_t(x1 - x0), mix.opacity);
  });
}

// draw_pieces, or given a RowMix draw_mixed_pieces.
template <class Columns>
void draw_pieces(const TransformedDraw& d, const PictureRect& r, const SetForm& f,
                 const PicForm& pf, bool plain, const Columns& columns, const RowMix* mix) {
  if (mix)
    draw_mixed_pieces(d, r, f, pf, plain, columns, *mix);
  else
    draw_pieces(d, r, f, pf, plain, columns);
}

// The same for plain copies of pictures magnified down (|yy| < 65536), whose consecutive
// destination rows often take one picture row: each row drawn after one of the same picture
// row copies that row's pieces as they lie, with the level's span copy.
template <class Columns>
void draw_repeating_pieces(const TransformedDraw& d, const PictureRect& r, const SetForm& f,
                           const PicForm& pf, const Columns& columns, SpanCopyFn copy) {
  const FormSpan* drawn_row = nullptr;  // the first span of the picture row drawn last
  const uint16_t* drawn_at = nullptr;   // where it went
  SpanPiece* pieces = nullptr;
  int32_t count = 0;
  for_each_destination_row(d, r, f, pf, [&](uint16_t* row, RowSpans spans) {
    if (spans.begin == drawn_row) {
      for (int32_t k = 0; k < count; ++k)
        copy(row + pieces[k].x, drawn_at + pieces[k].x, pieces[k].n);
      return;
    }
    pieces = thread_scratch<SpanPiece, 3>(size_t(spans.end - spans.begin));
    count = 0;
    for (const FormSpan* s = spans.begin; s != spans.end; ++s) {
      SpanPiece& piece = pieces[count];
      const PieceIs is = columns.cut(*s, piece);
      if (is == PieceIs::past) break;
      if (is == PieceIs::hidden) continue;
      columns.copy(row, *s, piece);
      ++count;
    }
    drawn_row = spans.begin;
    drawn_at = row;
  });
}

// The spans of the destination columns [left, right], by `paint` (at full opacity); below it,
// mixed as `mixing` says.
void draw_spans(const TransformedDraw& d, const PictureRect& r, const SetForm& f, const PicForm& pf,
                const SpanPainter& paint, int64_t left, int64_t right, const RowMix* mixing) {
  const int64_t i0 = r.i0, i1 = int64_t{r.i0} + r.w - 1;
  // Plain copies (no key, no modulation) skip the painter's choices.
  const bool plain = !paint.key && !paint.modulate_words;
  const RowMix* mix = mixing && !mixing->by_span ? mixing : nullptr;  // by rows
  const int64_t origin = mix ? mix->origin : 0;
  if (d.xx == 65536) {
    const ForwardColumns forward{paint, paint.k.span_stores.copy, d.x + d.ox - origin,
                                 left - origin, right - origin};
    if (mixing && mixing->by_span)
      draw_pieces(d, r, f, pf, plain, ForwardMixedColumns{forward, mixing->mix, mixing->opacity});
    else
      draw_pieces(d, r, f, pf, plain, forward, mix);
    return;
  }
  if (d.xx == -65536) {
    draw_pieces(d, r, f, pf, plain,
                MirroredColumns{paint, paint.k.transform_spans.copy_reversed,
                                d.x - 1 - d.ox - origin, left - origin, right - origin},
                mix);
    return;
  }
  const int64_t width = right - left + 1;
  if (d.xx == 131072 && plain && !paint.blends) {
    const int64_t c0 = (int64_t(picture_coordinate(d, d.xx, 0, left, 0)) >> 17) - d.ox - i0;
    draw_pieces(
        d, r, f, pf, plain,
        HalvedColumns{paint, paint.k.transform_spans.copy_halved, i0, i1, c0, left - origin, width},
        mix);
    return;
  }
  int32_t* column = thread_scratch<int32_t, 0>(size_t(width));
  int32_t* first = thread_scratch<int32_t, 1>(size_t(r.w) + 1);
  auto sx = static_cast<int64_t>(picture_coordinate(d, d.xx, 0, left, 0));
  for (int64_t k = 0; k < width; ++k, sx += 2 * d.xx) column[k] = int32_t((sx >> 17) - d.ox - i0);
  int64_t p = 0;
  if (d.xx > 0) {
    for (int32_t c = 0; c <= r.w; ++c) {
      while (p < width && column[p] < c) ++p;
      first[c] = int32_t(p);
    }
  } else {
    for (int32_t c = r.w; c >= 0; --c) {
      while (p < width && column[p] >= c) ++p;
      first[c] = int32_t(p);
    }
  }
  const MappedColumns mapped{
      paint, paint.k.transform_spans.copy_mapped, i0, i1, left - origin, d.xx > 0, column, first};
  if (!mix && plain && !paint.blends && d.yy > -65536 && d.yy < 65536)
    draw_repeating_pieces(d, r, f, pf, mapped, paint.k.span_stores.copy);
  else
    draw_pieces(d, r, f, pf, plain, mapped, mix);
}

}  // namespace

void draw_form_walks(const TransformedPlan& p) {
  ++thread_form_counters.transformed;
  const TransformedDraw& d = p.draw;
  const bool mirrored = d.xx < 0, upside_down = d.yy < 0;
  int64_t left = d.clip.x0, right = d.clip.x1, top = d.clip.y0, bottom = d.clip.y1;
  unit_interval(d.xx, d.x, d.ox, p.source.i0, p.source.w, left, right);
  unit_interval(d.yy, d.y, d.oy, p.source.j0, p.source.h, top, bottom);
  if (left > right || top > bottom) return;
  const SetForm& form = *p.forms.form;
  const int64_t dx = p.forms.pic->dx;
  FormDraw f{};
  // Mirrored across, the mirrored spans, each copied forwards from its colours reversed.
  f.spans = mirrored ? p.mirrored_spans->spans.data() : form.spans.data();
  f.row_first = form.row_first.data() + p.forms.pic->first_row;
  f.colours = mirrored ? p.mirrored_colours : p.forms.colours;
  f.lanes = form.lanes.data();
  // Row j lands on Y = j + y + oy, or Y = y - 1 - oy - j upside down; column i on X = i + x + ox,
  // or mirrored across X = x - 1 - ox - i, where the mirrored spans have i' = dx - 1 - i at
  // X = i' + x - ox - dx. Within the clip window these fit 32 bits.
  f.first_row = int32_t(upside_down ? d.y - 1 - d.oy - bottom : top - d.y - d.oy);
  f.rows = int32_t(bottom - top + 1);
  f.dest = d.dest + size_t(upside_down ? bottom : top) * d.pitch;
  f.pitch = upside_down ? -ptrdiff_t(d.pitch) : ptrdiff_t(d.pitch);
  f.px = int32_t(mirrored ? d.x - d.ox - dx : d.x + d.ox);
  f.left = int32_t(left - f.px);
  f.right = int32_t(right - f.px);
  f.whole_rows = f.left == 0 && f.right == int32_t(dx) - 1;
  f.blends_widely = p.forms.pic->blends_widely;
  const FormKernels& k = level_kernels().form_walks;
  if (p.encoding.blends())
    (p.mode565 ? k.alpha565 : k.alpha555)(f);
  else
    (p.encoding.onto_key_colour() ? k.key : k.copy)(f);
}

// With 131072 on the diagonal, destination column X takes picture column i = 2 (X - x) + 1 - ox:
// every i has the parity p of 1 - ox, and half column (i - p) / 2 = X - x + (1 - ox - p) / 2, so
// the halved form of parity p is drawn as a picture at x - (1 - ox - p) / 2; rows likewise.
void draw_halved_walks(const TransformedPlan& p) {
  ++thread_form_counters.transformed;
  const TransformedDraw& d = p.draw;
  const PictureRect& r = p.source;
  const int64_t col_parity = (1 - d.ox) & 1, row_parity = (1 - d.oy) & 1;
  const int64_t px = d.x - ((1 - d.ox - col_parity) >> 1);
  const int64_t py = d.y - ((1 - d.oy - row_parity) >> 1);
  // The half columns and rows of the source rectangle, cut to the clip window.
  const int64_t left = std::max((r.i0 - col_parity + 1) >> 1, d.clip.x0 - px);
  const int64_t right = std::min((r.i0 + r.w - 1 - col_parity) >> 1, d.clip.x1 - px);
  const int64_t top = std::max((r.j0 - row_parity + 1) >> 1, d.clip.y0 - py);
  const int64_t bottom = std::min((r.j0 + r.h - 1 - row_parity) >> 1, d.clip.y1 - py);
  if (left > right || top > bottom) return;
  const PicForm& pic = *p.forms.pic;
  const HalvedForm& h = *p.halved;
  FormDraw f{};
  f.spans = h.spans.data();
  // The rows of parity 1 follow those of parity 0.
  f.row_first = h.row_first.data() + h.pics[size_t(p.pic_id - 1)].first_row[col_parity] +
                (row_parity ? halved_count(pic.dy, 0) : 0);
  f.colours = p.halved_colours;
  f.lanes = nullptr;
  // Within the clip window these fit 32 bits.
  f.first_row = int32_t(top);
  f.rows = int32_t(bottom - top + 1);
  f.dest = d.dest + size_t(top + py) * d.pitch;
  f.pitch = ptrdiff_t(d.pitch);
  f.px = int32_t(px);
  f.left = int32_t(left);
  f.right = int32_t(right);
  f.whole_rows = left == 0 && right == halved_count(pic.dx, col_parity) - 1;
  const FormKernels& k = level_kernels().form_walks;
  (p.encoding.onto_key_colour() ? k.key : k.copy)(f);
}

void draw_form_spans(const TransformedPlan& p) {
  ++thread_form_counters.transformed;
  const TransformedDraw& d = p.draw;
  int64_t left = d.clip.x0, right = d.clip.x1;
  const PictureRect& r = p.source;
  const bool columns = unit_interval(d.xx, d.x, d.ox, r.i0, r.w, left, right)
                           ? left <= right
                           : solve_linear(picture_coordinate(d, d.xx, 0, 0, 0), 2 * wide{d.xx},
                                          first_coordinate(r.i0, d.ox),
                                          last_coordinate(r.i0, r.w, d.ox), left, right);
  if (!columns) return;
  // The painter's line, and a row's copy, one after the other.
  const size_t room = size_t(right - left + 8);
  uint16_t* line = thread_scratch<uint16_t, 2>(3 * room);
  const LevelKernels& k = level_kernels();
  const bool key = p.encoding.onto_key_colour(), blends = p.encoding.blends();
  const bool modulate_words = blends && !p.modulation.is_identity();
  const RowMix mix{p.mode565 ? k.transform_spans.mix565 : k.transform_spans.mix555, p.opacity,
                   d.xx == 65536 && !key && !blends && !modulate_words, line + 2 * room, left};
  const SpanPainter paint{k,    p.forms.colours, p.forms.form->lanes.data(),
                          line, p.modulation,    p.mode565,
                          key,  blends,          modulate_words};
  draw_spans(d, r, *p.forms.form, *p.forms.pic, paint, left, right,
             p.opacity < 32 ? &mix : nullptr);
}

void fill_picture_rect(const PinnedForms& forms, bool alpha, const PictureRect& r,
                       uint16_t (*alpha_colour)(uint16_t, const void*), const void* effect,
                       DecodedPixel* out, DrawnExtent* extents) {
  const SetForm& f = *forms.form;
  const uint32_t* row_first = f.row_first.data() + forms.pic->first_row;
  const int32_t i1 = r.i0 + r.w - 1;
  for (int32_t j = 0; j < r.h; ++j) {
    DecodedPixel* row = out + size_t(j) * size_t(r.w);
    std::fill(row, row + r.w, DecodedPixel{0, 0, 0});
    int32_t first = r.w, last = -1;
    const FormSpan* s = f.spans.data() + row_first[r.j0 + j];
    const FormSpan* const end = f.spans.data() + row_first[r.j0 + j + 1];
    for (; s != end; ++s) {
      const int32_t a = std::max<int32_t>(s->x, r.i0), b = std::min<int32_t>(s->x + s->n - 1, i1);
      if (a > i1) break;
      if (a > b) continue;
      DecodedPixel* to = row - r.i0;  // to[i]: picture column i
      if (!(s->at & translucent_span)) {
        const uint16_t* c = forms.colours + s->at;
        if (alpha) {
          for (int32_t i = a; i <= b; ++i)
            to[i] = DecodedPixel{alpha_colour(c[i - s->x], effect), 1,
                                 alpha_code::pixel | alpha_code::replacing_opacity};
        } else {
          for (int32_t i = a; i <= b; ++i) to[i] = DecodedPixel{c[i - s->x], 1, 0};
        }
      } else {
        for (int32_t i = a; i <= b; ++i) {
          const LanePixel l = lane_pixel(s->at, f.lanes.data(), s->n, i - s->x);
          to[i] = DecodedPixel{alpha_colour(l.colour, effect), 1,
                               uint8_t(alpha_code::pixel | (l.opacity & alpha_code::opacity_bits))};
        }
      }
      first = std::min(first, a - r.i0);
      last = b - r.i0;
    }
    extents[j] = DrawnExtent{first, last};
  }
}

}  // namespace zsprite::detail
