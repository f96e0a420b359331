#pragma once
// Running one piece of work over the horizontal bands of a height on several threads: a fixed
// set of worker threads, made once, and the calling thread; run() returns when every band is
// done. With row views (<zsprite/row_views.h>) each band draws into its own rows of the shared
// surfaces, so the pixels are those of one thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "zsprite/export.h"

namespace zsprite {

/// The bytes one band should touch, across all the surfaces of its work: a small part of a
/// core's level-2 cache, so that the band stays in the core's own cache from one stage of a
/// frame to the next (docs/performance.md gives the caches it is chosen for).
constexpr int64_t band_cache_bytes = 128 * 1024;

/// Rows per band for `height` rows when each row of the work touches `bytes_per_row` bytes
/// (summed over the surfaces read and written) on `threads` threads:
/// - as many rows as fit cache_bytes (at least 1);
/// - with more than one thread, at most height / threads rounded up, so every thread has a
///   band; then evened out so that the number of bands is a multiple of the threads where the
///   height allows it, and the bands differ by at most the last one's shortfall.
/// A height of 0 or less gives 1.
ZSPRITE_API int32_t band_rows(int32_t height, int64_t bytes_per_row, int32_t threads,
                              int64_t cache_bytes = band_cache_bytes);

/// A fixed set of threads - 1 worker threads and the caller. run(height, rows, band) calls
/// band(y0, dy) once for each band [y0, y0 + dy) of [0, height), bands of `rows` rows (the last
/// one shorter), in no particular order and on any of the threads, and returns when all are
/// done. Each thread takes the bands of its own share of the height first (the caller the top
/// one), so that a thread meets the rows it wrote in the run before, then any left. Workers
/// that wait for work spin for a short while (about 500 microseconds, yielding the core
/// between looks after the first 20) before they sleep, so consecutive runs of a frame hand
/// over without a system call, even when one band of a run is late. On Linux a worker
/// keeps off the processor the caller runs from (it narrows its own affinity), so that a woken
/// worker does not share the caller's core. With one thread no
/// worker exists and run() calls band() on the caller's thread, in order, with no
/// synchronisation.
///
/// An exception thrown by band() does not stop the other bands: when all are done, run()
/// rethrows the exception of the lowest band that threw. One thread at a time may call run(),
/// and not from inside a band: another call while a run is in progress throws std::logic_error
/// (with one thread, a nested call simply runs).
class ZSPRITE_API BandRunner {
 public:
  using BandFunction = void (*)(void* context, int32_t y0, int32_t dy);

  /// threads: 1 or more; 0 means one per core (std::thread::hardware_concurrency(), 1 when it
  /// is unknown). Throws std::invalid_argument for a negative count, std::system_error when a
  /// thread cannot be started.
  explicit BandRunner(int32_t threads = 1);
  ~BandRunner();  ///< stops and joins the workers
  BandRunner(const BandRunner&) = delete;
  BandRunner& operator=(const BandRunner&) = delete;

  /// The threads that run bands, the caller included.
  int32_t threads() const { return threads_; }

  /// Calls band(y0, dy) for every band; band must be callable from several threads at once.
  /// Throws std::invalid_argument for rows < 1 when height > 0; a height of 0 or less runs
  /// nothing.
  ///
  /// A band that is trivially copyable and at most inline_context_bytes large (a lambda that
  /// captures a few pointers and numbers by value) is copied into the runner, where a worker
  /// finds it in the same cache-line transfer that tells it of the run; a larger one is read
  /// from the caller's stack. Whatever the band refers to on the caller's stack (a lambda's
  /// captures by reference) costs a worker one transfer from the caller's core a cache line
  /// before it can start.
  template <class Band>
  void run(int32_t height, int32_t rows, Band&& band) {
    using Callable = std::remove_reference_t<Band>;
    auto no_hook = [](int32_t) {};
    if constexpr (copied_in<Callable>)
      run_stages(
          height, rows, 1, [band](int32_t, int32_t y0, int32_t dy) { band(y0, dy); }, no_hook);
    else
      run_stages(
          height, rows, 1, [&band](int32_t, int32_t y0, int32_t dy) { band(y0, dy); }, no_hook);
  }

  /// Runs `stages` stages one after another over the same bands: band(stage, y0, dy) for every
  /// band of stage 0, then of stage 1, and so on; no band of a stage starts before every band of
  /// the stage before is done. A thread that has done its part of a stage goes on to the next
  /// as soon as the last band of the stage is done, on whichever thread: the caller does not
  /// hand each stage over, so a chain of short stages costs one cross-core hand-over, not one
  /// a stage. Each thread takes its own share of the bands in every stage, the same rows each
  /// time. before_stage(s) is called on the calling thread before it begins stage s, for s from
  /// 1, once stage s - 1 is done (other threads may then have begun stage s): for the caller's
  /// own bookkeeping between stages, such as timers, not for anything a band reads.
  ///
  /// An exception thrown by a band ends the run after the stage it was thrown in: that stage's
  /// other bands still run, later stages do not. One thrown by before_stage does not stop the
  /// stages (other threads may be a stage ahead by then). When the run ends, run_stages
  /// rethrows the first of them in stage order, before_stage(s) counting as before stage s's
  /// bands and the lowest band first within a stage; the same with any thread count. Throws
  /// std::invalid_argument for rows < 1 or more than max_stages stages; no stages, or a height
  /// of 0 or less, run nothing.
  template <class Band, class BeforeStage>
  void run_stages(int32_t height, int32_t rows, int32_t stages, Band&& band,
                  BeforeStage&& before_stage) {
    using Callable = std::remove_reference_t<Band>;
    using Hook = std::remove_reference_t<BeforeStage>;
    void* context = const_cast<void*>(static_cast<const volatile void*>(&band));
    StageFunction call = [](void* c, int32_t stage, int32_t y0, int32_t dy) {
      (*static_cast<Callable*>(c))(stage, y0, dy);
    };
    StageHook hook = [](void* c, int32_t stage) { (*static_cast<Hook*>(c))(stage); };
    void* hook_context = const_cast<void*>(static_cast<const volatile void*>(&before_stage));
    if constexpr (copied_in<Callable>)
      run_staged(height, rows, stages, call, context, context, sizeof(Callable), hook,
                 hook_context);
    else
      run_staged(height, rows, stages, call, context, nullptr, 0, hook, hook_context);
  }

  /// run() with a plain function and its context.
  void run_bands(int32_t height, int32_t rows, BandFunction band, void* context);

  /// The most stages one run_stages() call takes (std::invalid_argument beyond).
  static constexpr int32_t max_stages = 1 << 20;

  /// The largest band (in bytes) that run() and run_stages() copy.
  static constexpr size_t inline_context_bytes = 72;

 private:
  template <class Callable>
  static constexpr bool copied_in = std::is_trivially_copyable_v<Callable> &&
                                    sizeof(Callable) <= inline_context_bytes &&
                                    alignof(Callable) <= 16;
  using StageFunction = void (*)(void* context, int32_t stage, int32_t y0, int32_t dy);
  using StageHook = void (*)(void* context, int32_t stage);
  // The stages, with the context's `copy_bytes` bytes at `copy` copied into the runner first
  // when several threads run (copy null: none).
  void run_staged(int32_t height, int32_t rows, int32_t stages, StageFunction band, void* context,
                  const void* copy, size_t copy_bytes, StageHook before, void* before_context);
  static void run_stage_inline(int32_t height, int32_t rows, int32_t stage, StageFunction band,
                               void* context);
  struct Pool;
  int32_t threads_;
  std::unique_ptr<Pool> pool_;  // nullptr with one thread
};

}  // namespace zsprite
