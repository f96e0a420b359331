#pragma once
// The drawing forms of one picture set: its form, built once, and the palette slots that hold
// the form's colours resolved through a palette.
//
// Threads. A set's forms are made once under its mutex and published by an atomic pointer;
// draws read them without a lock. Resolved colours live in a few slots per set, each with a
// reader count: a draw pins a slot (count up), checks that it is ready and holds its palette,
// draws, and unpins. A build takes a slot only after marking it not ready and then seeing no
// reader (both sequentially consistent, so either the reader sees "not ready" or the builder
// sees the reader), and publishes it ready with a release store. The count is kept in shards,
// each in a cache line of its own, a thread always counting in the same one: threads that draw
// one set at once then do not pass a line to and fro at every draw, and the line of the slot's
// palette, which every draw compares, stays shared.
//
// Mirrored and half-size draws. A slot's colours with each span reversed, and its colours of
// the set's halved form (halved_form.h), are made at the first draw mirrored across, or at half
// size, with it, under the mutex, and published like the form (as are the set's mirrored spans
// and halved form, which serve every palette); a pinned slot is not resolved again, so they
// stay valid while the draw uses them.
//
// Palettes. A slot belongs to the contents of one palette, compared in full (512 bytes) on
// every draw; other slots are looked at only when their fingerprint matches. A palette that
// has no slot is drawn from the stream (through the row index) until draws with it, in a
// row, have covered resolve_after times the pixels resolving would write; so a program that
// changes its palette all the time pays the comparison, not the resolving.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "forms/form_build.h"
#include "forms/halved_form.h"
#include "forms/masked_rows.h"
#include "forms/mirrored_spans.h"
#include "transform/picture_grid.h"
#include "zsprite/pictures.h"

namespace zsprite::detail {

// Consecutive draws with one palette, counted in picture pixels, before its colours are
// resolved: a multiple of the pixels resolving writes.
constexpr uint64_t resolve_after = 4;
constexpr int slot_count = 3;

constexpr int reader_shards = 8;

class DrawingForms {
 public:
  struct alignas(64) ReaderShard {
    std::atomic<uint32_t> count{0};
  };
  struct alignas(64) Slot {
    ReaderShard readers[reader_shards];
    std::atomic<uint32_t> ready{0};
    std::atomic<uint64_t> last_use{0};
    std::atomic<uint64_t> print{0};  // fingerprint of palette
    TPalette16 palette{};
    std::unique_ptr<uint16_t[]> colours;
    // The same colours with each span's reversed, for draws mirrored across (made at the first
    // such draw, under the mutex; freed when the slot is resolved again).
    std::unique_ptr<uint16_t[]> mirrored;
    std::atomic<const uint16_t*> mirrored_ready{nullptr};
    // The colours of the set's halved form, for draws at half size (made and freed likewise).
    std::unique_ptr<uint16_t[]> halved;
    std::atomic<const uint16_t*> halved_ready{nullptr};
    // The colours of the set's masked rows, for text (made and freed likewise).
    std::unique_ptr<uint16_t[]> masked;
    std::atomic<const uint16_t*> masked_ready{nullptr};
  };

  std::mutex mutex;  // building only
  std::atomic<const SetForm*> form{nullptr};
  std::atomic<bool> refused{false};  // the set cannot have forms
  std::unique_ptr<SetForm> owned;
  Slot slots[slot_count];
  std::atomic<uint32_t> last_hit{0};
  std::atomic<uint64_t> clock{0};
  // The fingerprint of the palette drawn from the stream lately, and the pixels drawn with it
  // one draw after another. A fingerprint shared by two palettes only makes one of them
  // resolve sooner.
  std::atomic<uint64_t> candidate_print{0};
  std::atomic<uint64_t> candidate_pixels{0};
  // The set's picture grids (picture_grid.h), made at its first rotated or sheared draw.
  std::atomic<const SetGrids*> grids{nullptr};
  std::atomic<bool> grids_refused{false};
  std::unique_ptr<SetGrids> owned_grids;
  // The set's spans mirrored across (mirrored_spans.h), made at its first draw mirrored across.
  std::atomic<const MirroredSpans*> mirrored_spans{nullptr};
  std::atomic<bool> mirrored_spans_refused{false};
  std::unique_ptr<MirroredSpans> owned_mirrored_spans;
  // The set's halved form (halved_form.h), made at its first draw at half size.
  std::atomic<const HalvedForm*> halved{nullptr};
  std::atomic<bool> halved_refused{false};
  std::unique_ptr<HalvedForm> owned_halved;
  // The set's masked rows (masked_rows.h), made at its first draw of text.
  std::atomic<const MaskedRows*> masked_rows{nullptr};
  std::atomic<bool> masked_rows_refused{false};
  std::unique_ptr<MaskedRows> owned_masked_rows;

  // The set's form, built now when there is none yet; nullptr when it cannot be.
  const SetForm* get_form(const TPicSet& set);

  // The set's grids, built now when there are none yet; nullptr when it cannot have them (its
  // encoding keeps no pixels in its forms).
  const SetGrids* get_grids(const TPicSet& set);

  // Pins the slot resolved for `palette`; -1 when there is none, with *print the palette's
  // fingerprint. The slot used last is tried first with a full comparison; the others only
  // when their fingerprint matches, so a palette that has no slot costs no pinning.
  int pin(const TPalette16& palette, uint64_t* print);
  bool try_pin(int i, const TPalette16& palette);
  void unpin(int i) { reader_count(i).fetch_sub(1, std::memory_order_release); }
  // The shard of slot i's reader count that this thread counts in.
  std::atomic<uint32_t>& reader_count(int i);
  // Whether slot i has a reader (sequentially consistent loads of every shard).
  bool has_readers(int i) const;

  // Slot i's colours with each span's reversed, made now when there are none yet; nullptr
  // when they cannot be. The slot must be pinned.
  const uint16_t* mirrored_colours(int i, const SetForm& f);

  // The spans of the set's form f mirrored across, built now when there are none yet.
  const MirroredSpans* get_mirrored_spans(const SetForm& f);

  // The halved form of the set's form f, built now when there is none yet; nullptr when it
  // cannot be.
  const HalvedForm* get_halved(const SetForm& f);
  // Slot i's colours of the halved form h, made now when there are none yet; nullptr when they
  // cannot be. The slot must be pinned.
  const uint16_t* halved_colours(int i, const HalvedForm& h);

  // The masked rows of the set's form f, built now when there are none yet.
  const MaskedRows* get_masked_rows(const SetForm& f);
  // Slot i's colours of the masked rows m of form f, made now when there are none yet; nullptr
  // when they cannot be. The slot must be pinned.
  const uint16_t* masked_colours(int i, const SetForm& f, const MaskedRows& m);

  // Resolves the form's colours for palette into a slot no draw is using. Under the mutex.
  bool resolve(const SetForm& f, const TPalette16& palette);

  // A draw with a palette that has no slot: counts it, and resolves once the palette has
  // been drawn with long enough. True when a slot was resolved.
  bool note_miss(const SetForm& f, const TPalette16& palette, uint64_t print, uint64_t pixels);

  size_t bytes() const;
};

// The set's drawing forms, made (empty) at its first use.
DrawingForms& forms_of(const TPicSet& set);

// Picture pic_id's entry (a PicForm, a PicGrid) in what was made of `set` (its SetForm, its
// SetGrids), or nullptr when nothing was made (made is nullptr), or nothing for that picture,
// or what was made came from a picture other than the one the set holds now.
template <class Made>
auto entry_for(const Made* made, const TPicSet& set, uint16_t pic_id) -> decltype(&made->pics[0]) {
  if (!made || made->type != set.pic_type || pic_id - 1u >= made->pics.size()) return nullptr;
  const TPic& pic = set.pics[pic_id - 1];
  const auto& entry = made->pics[pic_id - 1];
  if (!entry.data || entry.data != pic.data || entry.dx != pic.dx || entry.dy != pic.dy)
    return nullptr;
  return &entry;
}

// The counts form_counters() reports, of this thread.
extern thread_local FormCounters thread_form_counters;

}  // namespace zsprite::detail
