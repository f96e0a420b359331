// Building drawing forms: each picture's stream decoded once by its grammar's reader into
// pixels and a row index, then cut into spans row by row.
#include "forms/form_build.h"

#include <algorithm>

#include "encodings/alpha_runs.h"
#include "encodings/mask_runs.h"
#include "encodings/palette_run_reader.h"
#include "encodings/raw_indices.h"

namespace zsprite::detail {
namespace {

// Pictures larger than this are drawn from their streams: building would need a pixel table
// of their size.
constexpr uint64_t max_form_pixels = uint64_t{1} << 26;

// Opaque stretches shorter than this stay inside a blended span: copying them on their own
// costs a span more, with branches that go either way about as often, than blending them in
// the vector lanes along with their translucent neighbours.
constexpr uint32_t min_opaque_span = 16;

// Row index entries for the rows whose first pixel lies in the run of n pixels from pixel p
// whose control byte is at `offset`.
void note_run(std::vector<RowStart>& starts, const TPic& pic, uint32_t offset, uint64_t p,
              uint64_t n) {
  const uint64_t dx = pic.dx;
  for (uint64_t j = (p + dx - 1) / dx; j < pic.dy && j * dx < p + n; ++j)
    starts[j] = RowStart{offset, uint32_t(j * dx - p)};
}

// The sink part of a palette run or mask run reader's that notes the row index entries of every
// run read, when the reader takes a whole picture from its first pixel.
struct RowIndexNotes {
  const TPic& pic;
  std::vector<RowStart>& starts;
  void run_starts(const uint8_t* control, int32_t k, int32_t count) {
    if (count) note_run(starts, pic, uint32_t(control - pic.data), uint64_t(k), uint64_t(count));
  }
};

void append_row_starts(SetForm& form, const std::vector<RowStart>& starts) {
  form.row_start.insert(form.row_start.end(), starts.begin(), starts.end());
}

// Spans of consecutive palette indices, row by row.
void append_index_spans(SetForm& form, const TPic& pic, const std::vector<BuildPixel>& px) {
  for (uint32_t j = 0; j < pic.dy; ++j) {
    form.row_first.push_back(uint32_t(form.spans.size()));
    const BuildPixel* row = px.data() + size_t(j) * pic.dx;
    for (uint32_t i = 0; i < pic.dx;) {
      if (row[i].kind == BuildPixel::none) {
        ++i;
        continue;
      }
      uint32_t end = i + 1;
      while (end < pic.dx && row[end].kind != BuildPixel::none) ++end;
      form.spans.push_back(FormSpan{uint16_t(i), uint16_t(end - i), uint32_t(form.indices.size())});
      for (uint32_t k = i; k < end; ++k) form.indices.push_back(uint8_t(row[k].value));
      i = end;
    }
  }
  form.row_first.push_back(uint32_t(form.spans.size()));
}

// Lanes from the pixels [k, k + m) of a row: colour words from `colours` on, opacities (in
// both bytes) from `opacities` on; lanes past m stay colour 0 and opacity 0.
void fill_lanes(uint16_t* colours, uint16_t* opacities, const uint8_t* stream,
                const BuildPixel* row, uint32_t k, uint32_t m) {
  for (uint32_t lane = 0; lane < m; ++lane) {
    const uint8_t* code = stream + row[k + lane].value;
    colours[lane] = colour_word(code);
    opacities[lane] = uint16_t(opacity_of(code[0]) * 0x0101);
  }
}

// One piece of an 'A' row: columns [a, b), copied, blended, or edged (form_layout.h).
struct AlphaPiece {
  enum Kind { opaque, blended, edged } kind;
  uint32_t a, b;
};

void append_alpha_piece(SetForm& form, const uint8_t* stream, const BuildPixel* row,
                        const AlphaPiece& p) {
  const uint32_t n = p.b - p.a;
  switch (p.kind) {
    case AlphaPiece::opaque:
      form.spans.push_back(FormSpan{uint16_t(p.a), uint16_t(n), uint32_t(form.colours.size())});
      for (uint32_t k = p.a; k < p.b; ++k)
        form.colours.push_back(colour_word(stream + row[k].value));
      return;
    case AlphaPiece::blended: {
      // Colours and opacities in lanes of eight (form_walk.h), next to each other in span
      // order: in the stream a row's codes lie apart.
      form.spans.push_back(
          FormSpan{uint16_t(p.a), uint16_t(n), translucent_span | uint32_t(form.lanes.size())});
      const size_t first = form.lanes.size();
      form.lanes.resize(first + 16 * size_t((n + 7) / 8), 0);
      for (uint32_t k = p.a; k < p.b; k += 8) {
        uint16_t* group = form.lanes.data() + first + (k - p.a) * 2;
        fill_lanes(group, group + 8, stream, row, k, std::min<uint32_t>(8, p.b - k));
      }
      return;
    }
    case AlphaPiece::edged: {
      form.spans.push_back(FormSpan{uint16_t(p.a), uint16_t(n),
                                    translucent_span | edged_span | uint32_t(form.lanes.size())});
      const size_t first = form.lanes.size();
      form.lanes.resize(first + edged_colours_at, 0);
      uint16_t* ends = form.lanes.data() + first;
      fill_lanes(ends, ends + 8, stream, row, p.a, 8);
      fill_lanes(ends + 16, ends + 24, stream, row, p.b - 8, 8);
      for (uint32_t k = p.a; k < p.b; ++k) form.lanes.push_back(colour_word(stream + row[k].value));
      uint32_t head = 0, tail = 0;  // the rims
      for (uint32_t k = 0; k < 8; ++k) {
        if (row[p.a + k].kind != BuildPixel::opaque) head = k + 1;
        if (row[p.b - 1 - k].kind != BuildPixel::opaque) tail = k + 1;
      }
      form.lanes.push_back(uint16_t(head | tail << 8));
      return;
    }
  }
}

// One row of an 'A' picture: every stretch of pixel codes is cut into opaque pieces (its
// opaque stretches of min_opaque_span or more) and blended ones (the rest, codes in order).
// An opaque piece with a blended neighbour of at most eight pixels on each side then takes both
// as the ends of an edged piece: a soft-edged row (rim, body, rim) becomes one span, its rims
// blended in the same vector as the first and last body pixels. With one such neighbour the
// pieces stay apart: an edged span would blend an end of opaque pixels for nothing.
void append_alpha_row(SetForm& form, const uint8_t* stream, const BuildPixel* row, uint32_t dx,
                      std::vector<AlphaPiece>& pieces) {
  std::vector<uint32_t> opaque_from(dx + 1, 0);  // opaque pixels from column i on
  for (uint32_t i = dx; i-- > 0;)
    opaque_from[i] = row[i].kind == BuildPixel::opaque ? opaque_from[i + 1] + 1 : 0;
  auto long_opaque = [&](uint32_t i) { return opaque_from[i] >= min_opaque_span; };
  pieces.clear();
  for (uint32_t i = 0; i < dx;) {
    if (row[i].kind == BuildPixel::none) {
      ++i;
      continue;
    }
    uint32_t end = i + 1;
    if (long_opaque(i)) {
      end = i + opaque_from[i];
      pieces.push_back(AlphaPiece{AlphaPiece::opaque, i, end});
    } else {
      while (end < dx && row[end].kind != BuildPixel::none && !long_opaque(end)) ++end;
      pieces.push_back(AlphaPiece{AlphaPiece::blended, i, end});
    }
    i = end;
  }
  // Blended pieces of at most eight pixels right beside an opaque one on both sides become
  // its ends.
  auto short_blend = [](const AlphaPiece& p) {
    return p.kind == AlphaPiece::blended && p.b - p.a <= 8;
  };
  size_t out = 0;
  for (size_t k = 0; k < pieces.size(); ++k) {
    AlphaPiece p = pieces[k];
    if (p.kind == AlphaPiece::opaque) {
      const bool before = out > 0 && short_blend(pieces[out - 1]) && pieces[out - 1].b == p.a;
      const bool after =
          k + 1 < pieces.size() && short_blend(pieces[k + 1]) && pieces[k + 1].a == p.b;
      if (before && after) {
        p.a = pieces[--out].a;
        p.b = pieces[++k].b;
        p.kind = AlphaPiece::edged;
      }
    }
    pieces[out++] = p;
  }
  pieces.resize(out);
  for (const AlphaPiece& p : pieces) append_alpha_piece(form, stream, row, p);
}

}  // namespace

size_t SetForm::bytes() const {
  return sizeof(*this) + pics.capacity() * sizeof(PicForm) +
         row_first.capacity() * sizeof(uint32_t) + row_start.capacity() * sizeof(RowStart) +
         spans.capacity() * sizeof(FormSpan) + indices.capacity() + colours.capacity() * 2 +
         lanes.capacity() * 2;
}

// The builders read a stream with its grammar's reader, over the picture's pixels: never
// further than a whole draw reads.

void build_palette_runs_form(SetForm& form, const TPic& pic, FormScratch& scratch) {
  const uint64_t total = uint64_t{pic.dx} * pic.dy;
  std::vector<BuildPixel>& px = scratch.pixels;
  px.assign(total, BuildPixel{});
  scratch.starts.assign(pic.dy, RowStart{0, 0});
  struct Pixels : RowIndexNotes {
    BuildPixel* px;
    void transparent(int32_t, int32_t) {}
    void fill(int32_t k, uint8_t index, int32_t t) {
      std::fill_n(px + k, t, BuildPixel{BuildPixel::index, index});
    }
    void literal(int32_t k, const uint8_t* indices, int32_t t) {
      for (int32_t e = 0; e < t; ++e) px[k + e] = BuildPixel{BuildPixel::index, indices[e]};
    }
  } pixels{{pic, scratch.starts}, px.data()};
  PaletteRunReader reader{pic.data};
  reader.take(0, int32_t(total), pixels);
  append_row_starts(form, scratch.starts);
  append_index_spans(form, pic, px);
}

void build_mask_runs_form(SetForm& form, const TPic& pic, FormScratch& scratch) {
  const uint64_t total = uint64_t{pic.dx} * pic.dy;
  scratch.starts.assign(pic.dy, RowStart{0, 0});
  struct Runs : RowIndexNotes {
    void inside(int32_t, int32_t) {}
    void outside(int32_t, int32_t) {}
  } runs{{pic, scratch.starts}};
  MaskRunReader reader{pic.data};
  reader.take(0, int32_t(total), runs);
  append_row_starts(form, scratch.starts);
}

void build_alpha_form(SetForm& form, const TPic& pic, FormScratch& scratch) {
  const uint64_t total = uint64_t{pic.dx} * pic.dy;
  std::vector<BuildPixel>& px = scratch.pixels;
  px.assign(total, BuildPixel{});
  struct Codes {
    const uint8_t* data;
    BuildPixel* px;
    int32_t pixels(int32_t k, const uint8_t* code, int32_t) {
      // Opacity 8 leaves nothing of the destination: the colour word is the pixel.
      px[k] = BuildPixel{opacity_of(code[0]) == 8 ? BuildPixel::opaque : BuildPixel::translucent,
                         uint32_t(code - data)};
      return 1;
    }
    void transparent(int32_t, int32_t) {}
  } codes{pic.data, px.data()};
  AlphaRunReader reader{pic.data};
  reader.take(0, int32_t(total), codes);
  std::vector<AlphaPiece> pieces;
  uint64_t drawn = 0, blended = 0;
  for (uint32_t j = 0; j < pic.dy; ++j) {
    form.row_first.push_back(uint32_t(form.spans.size()));
    append_alpha_row(form, pic.data, px.data() + size_t(j) * pic.dx, pic.dx, pieces);
    for (const AlphaPiece& p : pieces) {
      drawn += p.b - p.a;
      if (p.kind == AlphaPiece::blended) blended += p.b - p.a;
    }
  }
  scratch.blends_widely = 2 * blended >= drawn && blended > 0;
  form.row_first.push_back(uint32_t(form.spans.size()));
}

void build_raw_indices_form(SetForm& form, const TPic& pic, FormScratch& scratch) {
  const uint64_t total = uint64_t{pic.dx} * pic.dy;
  std::vector<BuildPixel>& px = scratch.pixels;
  px.assign(total, BuildPixel{});
  struct Indices {
    BuildPixel* px;
    void indices(int32_t k, const uint8_t* indices, int32_t n) {
      for (int32_t e = 0; e < n; ++e)
        if (is_drawn_index(indices[e])) px[k + e] = BuildPixel{BuildPixel::index, indices[e]};
    }
  } indices{px.data()};
  RawIndexReader reader{pic.data};
  reader.take(0, int32_t(total), indices);
  append_index_spans(form, pic, px);
}

std::unique_ptr<SetForm> build_set_form(const TPicSet& set, FormBuilderFn build) {
  auto form = std::make_unique<SetForm>();
  form->type = set.pic_type;
  FormScratch scratch;
  for (const TPic& pic : set.pics) {
    PicForm pf;
    if (uint64_t{pic.dx} * pic.dy <= max_form_pixels && pic.size < translucent_span) {
      pf.data = pic.data;
      pf.dx = pic.dx;
      pf.dy = pic.dy;
      pf.first_row = uint32_t(form->row_first.size());
      pf.start_row = uint32_t(form->row_start.size());
      scratch.blends_widely = false;
      build(*form, pic, scratch);
      pf.blends_widely = scratch.blends_widely;
    }
    form->pics.push_back(pf);
    // Span pixels are numbered in 32 bits, below the kinds' bits.
    if (form->indices.size() >= edged_span || form->colours.size() >= edged_span ||
        form->lanes.size() >= edged_span || form->spans.size() >= edged_span)
      return nullptr;
  }
  form->row_first.shrink_to_fit();
  form->row_start.shrink_to_fit();
  form->spans.shrink_to_fit();
  form->indices.shrink_to_fit();
  form->colours.shrink_to_fit();
  form->lanes.shrink_to_fit();
  return form;
}

}  // namespace zsprite::detail
