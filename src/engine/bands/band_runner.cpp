// The band runner: worker threads that wait for a run, claim its bands one at a time and count
// them done; the caller claims bands too and then waits for the count. Each thread has a share
// of a run's bands, a stretch of consecutive ones, and claims from its own share first, then
// from the others'.
#include "zsprite/band_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace zsprite {
namespace {

using Clock = std::chrono::steady_clock;

// How long a worker keeps spinning for the next run before it sleeps: the gaps between the
// banded stages of a frame are shorter, the time after the last run of a burst is not. Long
// enough to outlast a late band: the workers that wait for it would otherwise fall asleep,
// waking a thread takes much longer than a hand-over to a spinning one (docs/performance.md,
// the band runner), so the next run is late too, more workers fall asleep, and the frames stay
// slow.
constexpr auto worker_spin = std::chrono::microseconds(500);
// Spinning with the pause instruction first, then giving the core away between looks, so that
// a machine with more threads than cores still moves on.
constexpr auto pause_spin = std::chrono::microseconds(20);

inline void cpu_pause() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until done() holds or `limit` has passed: pauses for pause_spin, then yields. True when
// done() held.
template <class Done>
bool spin_until(Done done, std::chrono::microseconds limit) {
  const auto start = Clock::now();
  for (uint32_t i = 1;; ++i) {
    if (done()) return true;
    if (i % 64 != 0) {
      cpu_pause();
      continue;
    }
    auto spent = Clock::now() - start;
    if (spent >= limit) return false;
    if (spent >= pause_spin)
      std::this_thread::yield();
    else
      cpu_pause();
  }
}

int64_t ceil_div(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The processor the calling thread runs on, or -1 where that cannot be told.
int current_cpu() {
#if defined(__linux__)
  return sched_getcpu();
#else
  return -1;
#endif
}

// Keeps a worker off the processor its caller runs on. The kernel may wake a sleeping worker on
// the waker's processor (docs/performance.md, the band runner, says when), and then it waits
// behind the caller, which does its bands and the worker's, and then the two share the
// processor, both spinning, until the load balancer parts them. So a worker about to sleep
// narrows the processors it may be woken on to those it started with, less the caller's; and
// one that finds itself on the caller's processor all the same (the caller moved) moves at
// once.
class CallerAvoidance {
 public:
  CallerAvoidance() {
#if defined(__linux__)
    usable_ = sched_getaffinity(0, sizeof started_with_, &started_with_) == 0;
#endif
  }

  // Before sleeping: not to be woken on caller_cpu.
  void before_sleep(int caller_cpu) { avoid(caller_cpu); }

  // After waking: off caller_cpu if on it.
  void after_wake(int caller_cpu) {
    if (caller_cpu >= 0 && current_cpu() == caller_cpu) {
      avoided_ = -1;
      avoid(caller_cpu);
    }
  }

 private:
  void avoid(int caller_cpu) {
#if defined(__linux__)
    if (!usable_ || caller_cpu < 0 || caller_cpu == avoided_) return;
    if (caller_cpu >= CPU_SETSIZE || !CPU_ISSET(caller_cpu, &started_with_)) return;
    cpu_set_t others = started_with_;
    CPU_CLR(caller_cpu, &others);
    if (CPU_COUNT(&others) > 0 && sched_setaffinity(0, sizeof others, &others) == 0)
      avoided_ = caller_cpu;
#else
    (void)caller_cpu;
#endif
  }

#if defined(__linux__)
  cpu_set_t started_with_{};
  bool usable_ = false;
#endif
  int avoided_ = -1;  // the processor left out of this thread's set, -1 for none
};

}  // namespace

int32_t band_rows(int32_t height, int64_t bytes_per_row, int32_t threads, int64_t cache_bytes) {
  if (height <= 0) return 1;
  threads = std::max(threads, 1);
  int64_t rows = bytes_per_row > 0 ? std::max<int64_t>(cache_bytes / bytes_per_row, 1) : height;
  rows = std::min<int64_t>(rows, height);
  if (threads > 1) {
    rows = std::min(rows, ceil_div(height, threads));
    int64_t bands = ceil_div(height, rows);
    bands = ceil_div(bands, threads) * threads;
    rows = ceil_div(height, bands);
  }
  return static_cast<int32_t>(rows);
}

// The state the caller and the workers share, laid out so that a run crosses between cores in
// as few cache-line transfers as the hand-over allows: what a worker needs to start (the job,
// the band function and its copied context) is in the two lines of `Run`, which only the
// caller writes; a share's cursor is written by its own thread, except when others steal from
// it.
//
// A run of S stages takes the generations g0 .. g0 + S - 1, one a stage. It is published by
// writing the band function, the context, the height and the rows, then `shape` (g0 << 32 |
// S), then `job` (g0 << 32 | bands). Thread t's share (the caller is thread 0) is bands
// [t B / T, (t + 1) B / T) of B bands on T threads, in every stage: the same rows from one
// stage to the next and from one run to the next, so that the rows a thread wrote in one stage
// are still in its core's cache for the next. A share's cursor is (generation << 32 | next
// band); a cursor of an older generation stands for the share's first band, so nobody resets
// the cursors and the owner's claim finds its line in its own cache. A claim moves the cursor
// on by compare-and-swap while the next band lies before the share's end. Once a generation's
// bands are all claimed no cursor of it can move: a thread that claims a band of generation g
// knows that g is still running, so the fields of the job it reads then are g's (the caller
// writes them only between runs).
//
// Between stages, every thread counts the bands it ran off the stage's count of bands left;
// the one that takes it to zero releases the stage, and each thread goes on to the next stage
// as soon as it sees the release: the caller does not hand each stage over.
struct BandRunner::Pool {
  static constexpr size_t line = 64;

  struct alignas(line) Run {
    std::atomic<uint64_t> job{0};    // first generation << 32 | bands
    std::atomic<uint64_t> shape{0};  // first generation << 32 | stages
    std::atomic<StageFunction> function{nullptr};
    std::atomic<void*> context{nullptr};
    std::atomic<int32_t> height{0}, rows{0};
    // The band function's context when it is copied in: read from here, in the lines the
    // worker fetches when it learns of the run, rather than from the caller's stack.
    alignas(16) unsigned char copied[inline_context_bytes];
    // The job's word again, in the second line: the spin reads both lines, so that when the
    // caller rewrites them the two come over together.
    std::atomic<uint64_t> echo{0};
  };
  static_assert(sizeof(Run) == 2 * line);

  struct alignas(line) Share {
    std::atomic<uint64_t> cursor{0};
  };
  struct alignas(line) BandsLeft {
    std::atomic<int32_t> count{0};
  };

  Run job;
  const int32_t threads;
  std::unique_ptr<Share[]> shares;
  BandsLeft left[2];  // bands of a stage not yet done: of the even generations, of the odd
  alignas(line) std::atomic<uint32_t> released{0};  // the newest generation with all bands done
  alignas(line) std::atomic<int32_t> stage_sleepers{0};
  std::atomic<uint32_t> stage_bell{0};            // bumped to wake threads asleep at a stage's end
  alignas(line) std::atomic<int> caller_cpu{-1};  // where the caller ran when it published
  std::atomic<int32_t> sleepers{0};               // workers asleep between runs
  std::atomic<uint32_t> wake{0};                  // bumped to wake them
  alignas(line) std::atomic<bool> stopping{false};
  // A band of this run threw: the run ends after its stage. Set by the band's thread before it
  // counts its bands, read by the stage's releaser and the caller; reset by the caller.
  std::atomic<bool> failed{false};
  alignas(line) std::atomic<bool> running{false};  // the caller's
  uint32_t last_generation = 0;  // the caller's: the last generation of the last run
  uint32_t last_sweep = 0;       // the caller's: generation of the last sweep of old cursors

  std::mutex error_mutex;
  std::exception_ptr error;
  int64_t error_order = 0;  // stage << 32 | band + 1 of the error kept: the lowest

  std::vector<std::thread> workers;

  static uint32_t generation_of(uint64_t word) { return static_cast<uint32_t>(word >> 32); }
  static uint32_t low_of(uint64_t word) { return static_cast<uint32_t>(word); }
  // Whether generation a is b or newer (generations wrap; a cursor older than 2^31 generations
  // is swept back before that matters).
  static bool at_or_after(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) >= 0; }

  explicit Pool(int32_t worker_count)
      : threads(worker_count + 1), shares(std::make_unique<Share[]>(size_t(worker_count) + 1)) {
    caller_cpu.store(current_cpu(), std::memory_order_relaxed);  // most often the caller's
    workers.reserve(static_cast<std::size_t>(worker_count));
    try {
      for (int32_t i = 1; i <= worker_count; ++i) workers.emplace_back([this, i] { work(i); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~Pool() { stop(); }

  void stop() {
    stopping.store(true, std::memory_order_seq_cst);
    const uint64_t word = job.job.load(std::memory_order_relaxed) + (uint64_t{1} << 32);
    job.echo.store(word, std::memory_order_seq_cst);
    job.job.store(word, std::memory_order_seq_cst);
    wake.fetch_add(1, std::memory_order_seq_cst);
    wake.notify_all();
    for (auto& worker : workers) worker.join();
    workers.clear();
  }

  void work(int32_t self) {
    CallerAvoidance avoidance;
    uint32_t seen = 0;
    for (;;) {
      const uint64_t word = next_job(seen, avoidance);
      if (stopping.load(std::memory_order_acquire)) return;
      seen = generation_of(word);
      const uint64_t stages_word = job.shape.load(std::memory_order_acquire);
      // A newer run may have been published since `word` was read: then it is the next one.
      if (generation_of(stages_word) != seen) continue;
      avoidance.after_wake(caller_cpu.load(std::memory_order_relaxed));
      run_stages_of(seen, static_cast<int32_t>(low_of(word)),
                    static_cast<int32_t>(low_of(stages_word)), self, nullptr, nullptr);
    }
  }

  // Waits for a job of a generation other than `seen`, and returns its word: spinning first,
  // then asleep.
  uint64_t next_job(uint32_t seen, CallerAvoidance& avoidance) {
    uint64_t now = 0;
    auto changed = [&] {
      now = job.job.load(std::memory_order_acquire);
      const uint64_t second = job.echo.load(std::memory_order_relaxed);
      return generation_of(now) != seen && second == now;
    };
    if (spin_until(changed, worker_spin)) return now;
    avoidance.before_sleep(caller_cpu.load(std::memory_order_relaxed));
    for (;;) {
      // The caller stores the job, then reads sleepers; a sleeper counts itself, then reads
      // the job. Both in sequential order, one of the two sees the other.
      const uint32_t bell = wake.load(std::memory_order_acquire);
      sleepers.fetch_add(1, std::memory_order_seq_cst);
      if (generation_of(job.job.load(std::memory_order_seq_cst)) == seen)
        wake.wait(bell, std::memory_order_acquire);
      sleepers.fetch_sub(1, std::memory_order_relaxed);
      if (changed()) return now;
    }
  }

  // The first band of thread t's share of `count` bands.
  int32_t share_begin(int32_t t, int64_t count) const {
    return static_cast<int32_t>(t * count / threads);
  }

  // Claims the next band of share t in generation g of `bands` bands: its index, or -1 when
  // the share has none left or a newer stage has begun.
  int32_t claim(int32_t t, uint32_t g, int32_t bands) {
    std::atomic<uint64_t>& cursor = shares[t].cursor;
    const int32_t end = share_begin(t + 1, bands);
    uint64_t c = cursor.load(std::memory_order_acquire);
    for (;;) {
      const uint32_t cg = generation_of(c);
      if (cg != g && at_or_after(cg, g)) return -1;
      const int32_t band = cg == g ? static_cast<int32_t>(low_of(c)) : share_begin(t, bands);
      if (band >= end) return -1;
      if (cursor.compare_exchange_weak(c, uint64_t{g} << 32 | static_cast<uint32_t>(band + 1),
                                       std::memory_order_acq_rel, std::memory_order_acquire))
        return band;
    }
  }

  // Runs bands of generation g until none is left: thread `self`'s share first, then the
  // others' in turn. Returns how many.
  int32_t run_bands_of(uint32_t g, int32_t stage, int32_t bands, int32_t self) {
    int32_t ran = 0;
    for (int32_t k = 0; k < threads; ++k) {
      const int32_t t = (self + k) % threads;
      for (int32_t band; (band = claim(t, g, bands)) >= 0; ++ran) run_band(stage, band);
    }
    return ran;
  }

  // Keeps the exception being handled if it is the first in stage order so far (a hook's,
  // band -1, before its stage's bands). A band's ends the run after its stage: `failed` is
  // published to the stage's releaser by the thread's count of its bands that follows. The caller's
  // hook's does not end the run: the workers may be stages ahead by then.
  void keep_error(int32_t stage, int32_t band) {
    const int64_t order = int64_t{stage} << 32 | (int64_t{band} + 1);
    std::lock_guard<std::mutex> lock(error_mutex);
    if (!error || order < error_order) {
      error = std::current_exception();
      error_order = order;
    }
    if (band >= 0) failed.store(true, std::memory_order_relaxed);
  }

  void run_band(int32_t stage, int32_t index) {
    const int32_t rows = job.rows.load(std::memory_order_relaxed);
    const int32_t height = job.height.load(std::memory_order_relaxed);
    const int32_t y0 = index * rows;
    try {
      job.function.load(std::memory_order_relaxed)(job.context.load(std::memory_order_relaxed),
                                                   stage, y0, std::min(rows, height - y0));
    } catch (...) {
      keep_error(stage, index);
    }
  }

  // Counts `ran` bands of generation g done; the thread that counts the last one releases the
  // stage: `released` becomes g, or the run's last generation when a band of the stage threw,
  // which ends the run for every thread. Then waits until the stage is released.
  void finish_stage(uint32_t g, uint32_t last, int32_t ran, int32_t bands) {
    std::atomic<int32_t>& count = left[g & 1].count;
    if (ran > 0 && count.fetch_sub(ran, std::memory_order_acq_rel) == ran) {
      count.store(bands, std::memory_order_relaxed);  // for generation g + 2
      released.store(failed.load(std::memory_order_relaxed) ? last : g, std::memory_order_seq_cst);
      if (stage_sleepers.load(std::memory_order_seq_cst) > 0) {
        stage_bell.fetch_add(1, std::memory_order_release);
        stage_bell.notify_all();
      }
      return;
    }
    auto is_released = [&] { return at_or_after(released.load(std::memory_order_acquire), g); };
    if (spin_until(is_released, worker_spin)) return;
    for (;;) {
      const uint32_t bell = stage_bell.load(std::memory_order_acquire);
      stage_sleepers.fetch_add(1, std::memory_order_seq_cst);
      if (!at_or_after(released.load(std::memory_order_seq_cst), g))
        stage_bell.wait(bell, std::memory_order_acquire);
      stage_sleepers.fetch_sub(1, std::memory_order_relaxed);
      if (is_released()) return;
    }
  }

  // Thread self's part of the run whose first generation is g0: every stage in turn, except
  // those already released when the thread comes to them (done by the others while it was
  // away, or skipped because the run ended early: a thread late for such a run must not take
  // their bands, which nobody claimed). The caller (self 0) calls before(before_context, s)
  // first in each stage s > 0 and stops once a band's exception has ended the run; the
  // workers go by `released` alone (`failed` is reset by the caller at the next run, which a
  // late worker could not tell from a run without failure).
  void run_stages_of(uint32_t g0, int32_t bands, int32_t stages, int32_t self, StageHook before,
                     void* before_context) {
    const uint32_t last = g0 + static_cast<uint32_t>(stages) - 1;
    for (int32_t s = 0; s < stages; ++s) {
      const uint32_t g = g0 + static_cast<uint32_t>(s);
      if (self == 0 && s > 0) {
        // Ended by a band's exception: the failing stage is released with the last generation
        // (a failure seen before that is of the stage still running, which goes on).
        if (at_or_after(released.load(std::memory_order_acquire), last) &&
            failed.load(std::memory_order_relaxed))
          return;
        if (before) {
          try {
            before(before_context, s);
          } catch (...) {
            keep_error(s, -1);
          }
        }
      }
      if (at_or_after(released.load(std::memory_order_acquire), g)) continue;
      finish_stage(g, last, run_bands_of(g, s, bands, self), bands);
    }
  }

  // Sets every cursor that is 2^30 generations old or more back to "older than g": a share
  // without bands for that long would otherwise, after 2^31, look newer than the runs.
  void sweep_old_cursors(uint32_t g) {
    for (int32_t t = 0; t < threads; ++t) {
      const uint64_t c = shares[t].cursor.load(std::memory_order_relaxed);
      if (g - generation_of(c) >= (1u << 30))
        shares[t].cursor.store(uint64_t{g - 1} << 32, std::memory_order_relaxed);
    }
  }

  void run(int32_t run_height, int32_t run_rows, int32_t stages, StageFunction run_function,
           void* run_context, const void* copy, size_t copy_bytes, StageHook before,
           void* before_context) {
    if (running.exchange(true, std::memory_order_acquire))
      throw std::logic_error("BandRunner::run: called again before it returned");
    const auto bands = static_cast<int32_t>(ceil_div(run_height, run_rows));
    uint32_t g0 = last_generation + 1;
    // 0 is what a new worker has seen, and a run's generations do not wrap past it.
    if (g0 == 0 || g0 + static_cast<uint32_t>(stages) - 1 < g0) g0 = 1;
    last_generation = g0 + static_cast<uint32_t>(stages) - 1;
    if (g0 - last_sweep >= (1u << 20) || g0 < last_sweep) {
      sweep_old_cursors(g0);
      last_sweep = g0;
    }
    if (copy) {
      std::memcpy(job.copied, copy, copy_bytes);
      run_context = job.copied;
    }
    job.function.store(run_function, std::memory_order_relaxed);
    job.context.store(run_context, std::memory_order_relaxed);
    job.height.store(run_height, std::memory_order_relaxed);
    job.rows.store(run_rows, std::memory_order_relaxed);
    left[g0 & 1].count.store(bands, std::memory_order_relaxed);
    left[(g0 + 1) & 1].count.store(bands, std::memory_order_relaxed);
    if (failed.load(std::memory_order_relaxed)) failed.store(false, std::memory_order_relaxed);
    const int cpu = current_cpu();
    if (cpu != caller_cpu.load(std::memory_order_relaxed))
      caller_cpu.store(cpu, std::memory_order_relaxed);
    job.shape.store(uint64_t{g0} << 32 | static_cast<uint32_t>(stages), std::memory_order_relaxed);
    const uint64_t word = uint64_t{g0} << 32 | static_cast<uint32_t>(bands);
    job.echo.store(word, std::memory_order_relaxed);
    job.job.store(word, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) > 0) {
      wake.fetch_add(1, std::memory_order_release);
      wake.notify_all();
    }

    run_stages_of(g0, bands, stages, 0, before, before_context);
    std::exception_ptr thrown = std::move(error);
    error = nullptr;
    running.store(false, std::memory_order_release);
    if (thrown) std::rethrow_exception(thrown);
  }
};

BandRunner::BandRunner(int32_t threads) {
  if (threads < 0) throw std::invalid_argument("BandRunner: threads < 0");
  if (threads == 0)
    threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  threads_ = threads;
  if (threads > 1) pool_ = std::make_unique<Pool>(threads - 1);
}

BandRunner::~BandRunner() = default;

void BandRunner::run_bands(int32_t height, int32_t rows, BandFunction band, void* context) {
  struct Plain {
    BandFunction band;
    void* context;
  } plain{band, context};
  run_staged(
      height, rows, 1,
      [](void* c, int32_t, int32_t y0, int32_t dy) {
        auto* p = static_cast<Plain*>(c);
        p->band(p->context, y0, dy);
      },
      &plain, &plain, sizeof plain, nullptr, nullptr);
}

void BandRunner::run_staged(int32_t height, int32_t rows, int32_t stages, StageFunction band,
                            void* context, const void* copy, size_t copy_bytes, StageHook before,
                            void* before_context) {
  if (stages <= 0 || height <= 0) return;
  if (rows < 1) throw std::invalid_argument("BandRunner::run: rows < 1");
  if (stages > max_stages) throw std::invalid_argument("BandRunner::run_stages: too many stages");
  if (pool_) {
    pool_->run(height, rows, stages, band, context, copy, copy_bytes, before, before_context);
    return;
  }
  // As on several threads: a band's exception ends the run after its stage, the hook's is
  // kept and the stages go on; the first in stage order is rethrown.
  std::exception_ptr kept;
  for (int32_t s = 0; s < stages; ++s) {
    if (before && s > 0) {
      try {
        before(before_context, s);
      } catch (...) {
        if (!kept) kept = std::current_exception();
      }
    }
    try {
      run_stage_inline(height, rows, s, band, context);
    } catch (...) {
      if (!kept) kept = std::current_exception();
      break;
    }
  }
  if (kept) std::rethrow_exception(kept);
}

void BandRunner::run_stage_inline(int32_t height, int32_t rows, int32_t stage, StageFunction band,
                                  void* context) {
  std::exception_ptr first;
  for (int32_t y0 = 0; y0 < height; y0 += std::min(rows, height - y0)) {
    try {
      band(context, stage, y0, std::min(rows, height - y0));
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace zsprite
