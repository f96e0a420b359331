// A set's drawing forms (form_cache.h): its form and grids built once, the palette slots of
// their resolved colours pinned and resolved, and the counts of the paths draws took.
#include "draw/form_cache.h"

#include "draw/encoding_table.h"
#include "levels/level_kernels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace zsprite {
namespace detail {

// Keeps one lazily made DrawingForms per picture set and lends its parts to draws. A draw gets the
// form, pins the slot whose palette equals its own, reads colours derived from that slot, and
// unpins it. When no slot matches, note_miss adds up the pixels drawn and in time has resolve fill
// a slot. Building and resolving share one mutex, while finished parts are read through atomic
// pointers. The build and path counts are kept per thread, so counting needs no synchronisation.
thread_local FormCounters thread_form_counters;

namespace {

// A fingerprint of a palette's contents, to find its slot without comparing every slot and
// to count draws with one palette. Additions and rotations in four independent chains, so that
// it costs little against the draw it goes with.
uint64_t fingerprint(const TPalette16& palette) {
  uint64_t words[64];
  std::memcpy(words, palette.data(), sizeof words);
  uint64_t sum[4] = {0, 0, 0, 0}, mix[4] = {0, 0, 0, 0};
  for (int i = 0; i < 64; i += 4)
    for (int k = 0; k < 4; ++k) {
      sum[k] += words[i + k];
      // The position is added and also sets the rotation, 0 to 63 bits, so the same words in
      // another order usually give another value. Equal fingerprints still prove nothing, which is
      // why pin follows a match with the full comparison in try_pin.
      mix[k] ^= std::rotl(words[i + k] + uint64_t(i + k), i + k);
    }
  return (sum[0] + sum[1] * 3 + sum[2] * 5 + sum[3] * 7) * 0x9E3779B97F4A7C15ull ^
         (mix[0] ^ std::rotl(mix[1], 16) ^ std::rotl(mix[2], 32) ^ std::rotl(mix[3], 48));
}

}  // namespace

// What `built` points to, built by `build` under the mutex at the first call (double-checked,
// so readers after that take no lock); nullptr, and never tried again, when it cannot be.
template <class T, class Build>
static const T* built_once(std::mutex& mutex, std::atomic<const T*>& built,
                           std::atomic<bool>& refused, std::unique_ptr<T>& owned, Build build) {
  // The acquire load pairs with the release store below: a thread that sees the pointer also sees
  // the finished object behind it.
  const T* p = built.load(std::memory_order_acquire);
  if (p || refused.load(std::memory_order_relaxed)) return p;
  std::lock_guard<std::mutex> lock(mutex);
  p = built.load(std::memory_order_relaxed);
  if (p) return p;
  // This runs with the mutex held, and std::mutex is not recursive, so a builder must not call a
  // getter of the same DrawingForms. That is why the getters for derived parts are handed the form
  // instead of fetching it.
  owned = build();
  ++thread_form_counters.builds;
  if (!owned) {
    refused.store(true, std::memory_order_relaxed);
    return nullptr;
  }
  built.store(owned.get(), std::memory_order_release);
  return owned.get();
}

const SetForm* DrawingForms::get_form(const TPicSet& set) {
  return built_once(mutex, form, refused, owned, [&]() -> std::unique_ptr<SetForm> {
    const EncodingKernels* encoding = find_encoding_kernels(set.pic_type);
    return encoding ? build_set_form(set, encoding->build_form) : nullptr;
  });
}

const SetGrids* DrawingForms::get_grids(const TPicSet& set) {
  // Works from the set itself and not from its form, so get_form need not have been called.
  // Encodings without pixel forms return null here, which built_once records as a refusal.
  return built_once(mutex, grids, grids_refused, owned_grids, [&]() -> std::unique_ptr<SetGrids> {
    const EncodingKernels* encoding = find_encoding_kernels(set.pic_type);
    if (!encoding || !encoding->pixel_forms) return nullptr;
    return build_set_grids(set, encoding->encoding.grammar);
  });
}

const MirroredSpans* DrawingForms::get_mirrored_spans(const SetForm& f) {
  return built_once(mutex, mirrored_spans, mirrored_spans_refused, owned_mirrored_spans,
                    [&] { return build_mirrored_spans(f); });
}

const HalvedForm* DrawingForms::get_halved(const SetForm& f) {
  return built_once(mutex, halved, halved_refused, owned_halved,
                    [&] { return build_halved_form(f); });
}

const MaskedRows* DrawingForms::get_masked_rows(const SetForm& f) {
  return built_once(mutex, masked_rows, masked_rows_refused, owned_masked_rows,
                    [&] { return build_masked_rows(f); });
}

int DrawingForms::pin(const TPalette16& palette, uint64_t* print) {
  const int first = int(last_hit.load(std::memory_order_relaxed));
  // A hit here returns before the fingerprint is computed and leaves *print untouched, so callers
  // may read *print only after -1.
  if (try_pin(first, palette)) return first;
  *print = fingerprint(palette);
  for (int i = 0; i < slot_count; ++i) {
    if (i == first || slots[i].print.load(std::memory_order_relaxed) != *print) continue;
    if (try_pin(i, palette)) {
      last_hit.store(uint32_t(i), std::memory_order_relaxed);
      // fetch_add returns the old value, so 1 is added to get this use's own tick. The first tick
      // is therefore 1, later than the 0 of a slot never used.
      slots[i].last_use.store(clock.fetch_add(1, std::memory_order_relaxed) + 1,
                              std::memory_order_relaxed);
      return i;
    }
  }
  return -1;
}

std::atomic<uint32_t>& DrawingForms::reader_count(int i) {
  static std::atomic<uint32_t> threads_seen{0};
  // Threads are numbered as they first arrive and wrap round the shards: with 8 shards, the ninth
  // thread shares the first one's. A pin must be undone on the thread that made it; elsewhere the
  // decrement could hit another shard, wrap it below zero and leave the slot looking busy for
  // good.
  thread_local const uint32_t shard =
      threads_seen.fetch_add(1, std::memory_order_relaxed) % reader_shards;
  return slots[i].readers[shard].count;
}

bool DrawingForms::has_readers(int i) const {
  for (const ReaderShard& r : slots[i].readers)
    if (r.count.load(std::memory_order_seq_cst) != 0) return true;
  return false;
}

static_assert(std::tuple_size_v<TPalette16> == palette_entries);

bool DrawingForms::try_pin(int i, const TPalette16& palette) {
  Slot& s = slots[i];
  if (!s.ready.load(std::memory_order_relaxed)) return false;  // no pinning for an empty slot
  std::atomic<uint32_t>& readers = reader_count(i);
  // The count must go up before ready is read again. In the opposite order, resolve could clear
  // ready and find no reader between the two steps, then overwrite colours this draw is about to
  // use.
  readers.fetch_add(1, std::memory_order_seq_cst);
  if (s.ready.load(std::memory_order_seq_cst) &&
      level_kernels().same_palette(s.palette.data(), palette.data()))
    return true;
  // The slot was emptied or holds another palette, so the count is taken back. While it was up, a
  // resolve running at the same time may have passed this slot over.
  readers.fetch_sub(1, std::memory_order_release);
  return false;
}

const uint16_t* DrawingForms::mirrored_colours(int i, const SetForm& f) {
  Slot& s = slots[i];
  const uint16_t* m = s.mirrored_ready.load(std::memory_order_acquire);
  if (m) return m;
  std::lock_guard<std::mutex> lock(mutex);
  m = s.mirrored_ready.load(std::memory_order_relaxed);
  if (m) return m;
  if (!s.mirrored) s.mirrored.reset(new (std::nothrow) uint16_t[f.indices.size() + 1]);
  if (!s.mirrored) return nullptr;
  // Each span keeps its offset and only its own colours are turned round: with at = 10 and n = 3,
  // colours a, b, c at 10 to 12 become c, b, a in the same places. The pin keeps s.colours from
  // being rewritten meanwhile.
  for (const FormSpan& span : f.spans)
    std::reverse_copy(s.colours.get() + span.at, s.colours.get() + span.at + span.n,
                      s.mirrored.get() + span.at);
  ++thread_form_counters.builds;
  s.mirrored_ready.store(s.mirrored.get(), std::memory_order_release);
  return s.mirrored.get();
}

const uint16_t* DrawingForms::halved_colours(int i, const HalvedForm& h) {
  Slot& s = slots[i];
  const uint16_t* m = s.halved_ready.load(std::memory_order_acquire);
  if (m) return m;
  std::lock_guard<std::mutex> lock(mutex);
  m = s.halved_ready.load(std::memory_order_relaxed);
  if (m) return m;
  if (!s.halved) s.halved.reset(new (std::nothrow) uint16_t[h.colour_count + 1]);
  // A failed allocation is not remembered, unlike a refused form, so the next call tries again.
  if (!s.halved) return nullptr;
  resolve_halved_colours(h, s.colours.get(), s.halved.get());
  ++thread_form_counters.builds;
  s.halved_ready.store(s.halved.get(), std::memory_order_release);
  return s.halved.get();
}

const uint16_t* DrawingForms::masked_colours(int i, const SetForm& f, const MaskedRows& m) {
  Slot& s = slots[i];
  const uint16_t* c = s.masked_ready.load(std::memory_order_acquire);
  if (c) return c;
  std::lock_guard<std::mutex> lock(mutex);
  c = s.masked_ready.load(std::memory_order_relaxed);
  if (c) return c;
  if (!s.masked) s.masked.reset(new (std::nothrow) uint16_t[m.colour_count()]);
  if (!s.masked) return nullptr;
  resolve_masked_colours(m, f, s.colours.get(), s.masked.get());
  ++thread_form_counters.builds;
  s.masked_ready.store(s.masked.get(), std::memory_order_release);
  return s.masked.get();
}

bool DrawingForms::resolve(const SetForm& f, const TPalette16& palette) {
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
  // With last uses 7 and 3 in slots 0 and 1 and slot 2 empty, the order is 2, 1, 0.
  for (int i : order) {
    Slot& s = slots[i];
    // Clearing ready before counting readers is the other half of try_pin's protocol: new draws
    // are turned away first, so a count of zero cannot be followed by a successful pin.
    const uint32_t was_ready = s.ready.exchange(0, std::memory_order_seq_cst);
    if (has_readers(i)) {
      // A draw still holds this slot, so its old state is put back and the next candidate is
      // tried. Pins attempted in between fail and count as misses.
      s.ready.store(was_ready, std::memory_order_release);
      continue;
    }
    // The buffer is kept from one palette to the next, since its size depends only on the form. A
    // slot without one has never been ready, so giving up here loses no resolved palette.
    if (!s.colours) s.colours.reset(new (std::nothrow) uint16_t[f.indices.size() + 1]);
    if (!s.colours) return false;
    // No reader: the reversed, halved and masked colours of the old palette go, to be made again when
    // asked.
    s.mirrored_ready.store(nullptr, std::memory_order_relaxed);
    s.mirrored.reset();
    s.halved_ready.store(nullptr, std::memory_order_relaxed);
    s.halved.reset();
    s.masked_ready.store(nullptr, std::memory_order_relaxed);
    s.masked.reset();
    s.palette = palette;
    s.print.store(fingerprint(palette), std::memory_order_relaxed);
    for (size_t k = 0; k < f.indices.size(); ++k) s.colours[k] = palette[f.indices[k]];
    s.last_use.store(clock.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // This comes after all writes to the slot: a thread that reads 1 here also sees the new
    // palette, the colours and the cleared derived pointers.
    s.ready.store(1, std::memory_order_release);
    last_hit.store(uint32_t(i), std::memory_order_relaxed);
    ++thread_form_counters.builds;
    return true;
  }
  return false;
}

bool DrawingForms::note_miss(const SetForm& f, const TPalette16& palette, uint64_t print,
                             uint64_t pixels) {
  // Plain loads and stores, no read-modify-write: two threads drawing at once may lose a
  // count, which only delays a resolve.
  uint64_t drawn = pixels;
  // Only an unbroken run counts: a miss with a different fingerprint starts again from its own
  // pixels.
  if (candidate_print.load(std::memory_order_relaxed) == print) {
    drawn += candidate_pixels.load(std::memory_order_relaxed);
  } else {
    candidate_print.store(print, std::memory_order_relaxed);
  }
  candidate_pixels.store(drawn, std::memory_order_relaxed);
  // With 1000 indices the threshold is 4000 pixels, so a picture of 30 by 40 (1200 pixels) goes
  // 1200, 2400, 3600, 4800 and resolves at the fourth miss.
  if (drawn < resolve_after * f.indices.size()) return false;
  std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
  if (!lock.owns_lock()) return false;  // another thread is building: draw from the stream
  // Reset before the outcome is known: if every slot has a reader and resolve fails, the palette
  // must earn another full run before the next attempt. When the lock was not free, the count
  // stays and the next miss tries again.
  candidate_pixels.store(0, std::memory_order_relaxed);
  return resolve(f, palette);
}

// Takes no lock, so the total may lag behind a build in progress. The slots themselves, palettes
// included, are in sizeof; the loops add their colour arrays at two bytes a colour.
size_t DrawingForms::bytes() const {
  size_t total = sizeof(*this);
  if (const SetForm* f = form.load(std::memory_order_acquire)) {
    total += f->bytes();
    for (const Slot& s : slots) {
      if (s.ready.load(std::memory_order_acquire)) total += f->indices.size() * 2;
      if (s.mirrored_ready.load(std::memory_order_acquire)) total += f->indices.size() * 2;
    }
    if (const MirroredSpans* m = mirrored_spans.load(std::memory_order_acquire))
      total += m->bytes();
    if (const HalvedForm* h = halved.load(std::memory_order_acquire)) {
      total += h->bytes();
      for (const Slot& s : slots)
        if (s.halved_ready.load(std::memory_order_acquire)) total += size_t(h->colour_count) * 2;
    }
    if (const MaskedRows* m = masked_rows.load(std::memory_order_acquire)) {
      total += m->bytes();
      for (const Slot& s : slots)
        if (s.masked_ready.load(std::memory_order_acquire)) total += m->colour_count() * 2;
    }
  }
  // Outside the block above because grids can exist without a form.
  if (const SetGrids* g = grids.load(std::memory_order_acquire)) total += g->bytes();
  return total;
}

DrawingForms& forms_of(const TPicSet& set) {
  DrawingForms* f = set.forms.forms.load(std::memory_order_acquire);
  if (f) return *f;
  auto made = std::make_unique<DrawingForms>();
  // The strong exchange matters: a weak one may fail with f still null, and the last line would
  // then dereference it. On a real loss f receives the winner's pointer and made frees the spare
  // object.
  if (set.forms.forms.compare_exchange_strong(f, made.get(), std::memory_order_acq_rel,
                                              std::memory_order_acquire))
    return *made.release();
  return *f;  // another thread was first
}

FormCounters form_counters() { return thread_form_counters; }

}  // namespace detail

// No draw may still be using the forms, since readers hold plain pointers into them. Null is
// accepted, as delete ignores it.
void free_drawing_forms(detail::DrawingForms* forms) { delete forms; }

size_t drawing_forms_bytes(const TPicSet& set) {
  // Reads the pointer directly instead of calling forms_of, so asking for the size of a set never
  // drawn does not create its forms.
  const detail::DrawingForms* forms = set.forms.forms.load(std::memory_order_acquire);
  return forms ? forms->bytes() : 0;
}

}  // namespace zsprite
