#pragma once
// Running one piece of work over the horizontal bands of a height on several threads: a fixed
// set of worker threads, made once, and the calling thread; run() returns when every band is
// done. With row views (<zsprite/row_views.h>) each band draws into its own rows of the shared
// surfaces, so the pixels are those of one thread.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "zsprite/export.h"

namespace zsprite {

/// The bytes one band should touch, across all the surfaces of its work: a quarter of the
/// smallest level-2 cache of current x86 cores (512 KiB), so that the band stays in the core's
/// own cache from one stage of a frame to the next.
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
  template <class Band>
  void run(int32_t height, int32_t rows, Band&& band) {
    using Callable = std::remove_reference_t<Band>;
    run_bands(
        height, rows,
        [](void* context, int32_t y0, int32_t dy) { (*static_cast<Callable*>(context))(y0, dy); },
        const_cast<void*>(static_cast<const volatile void*>(&band)));
  }

  /// The same with a plain function and its context.
  void run_bands(int32_t height, int32_t rows, BandFunction band, void* context);

 private:
  struct Pool;
  int32_t threads_;
  std::unique_ptr<Pool> pool_;  // nullptr with one thread
};

}  // namespace zsprite
